// The arithmetic of ints and floats, shared by the value classes and the
// compiled statements, so that both give the same bits for every operand.
#ifndef YB_ARITH_H
#define YB_ARITH_H

#include <cmath>

namespace yb_arith {

// 32-bit two's-complement arithmetic without signed overflow.
inline int add(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b)); }
inline int sub(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) - static_cast<unsigned>(b)); }
inline int mul(int a, int b) { return static_cast<int>(static_cast<unsigned>(a) * static_cast<unsigned>(b)); }
// b is not 0; INT_MIN / -1 wraps to INT_MIN.
inline int div(int a, int b) { return b == -1 ? sub(0, a) : a / b; }

// A power is computed in double and rounded to float.
inline float power(float a, float b)
{
    return static_cast<float>(std::pow(static_cast<double>(a), static_cast<double>(b)));
}

// The relations of IF and NEXT, numbered as yb_var::yb_type_if numbers them:
// less, greater, equal, less or equal, greater or equal, not equal.
template <class T>
inline bool relation(T a, T b, int code)
{
    switch (code) {
    case 0: return a < b;
    case 1: return a > b;
    case 2: return a == b;
    case 3: return a <= b;
    case 4: return a >= b;
    default: return a != b;
    }
}

// An int compared with a float is compared as a float.
inline bool relation(int a, float b, int code) { return relation(static_cast<float>(a), b, code); }
inline bool relation(float a, int b, int code) { return relation(a, static_cast<float>(b), code); }

// The test that keeps a FOR loop going: the counter at most its limit, or
// at least it when the step is negative.
inline int loopcondition(bool negativestep) { return negativestep ? 4 : 3; }

} // namespace yb_arith

#endif
