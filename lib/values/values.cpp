// The operations between values: the second-stage methods hold the whole
// typing table of the language.
#include <cmath>
#include <limits>

#include "../foundation/yb_err.h"
#include "yb_arith.h"
#include "yb_text.h"
#include "yb_var.h"

namespace {

int wrapadd(int a, int b) { return yb_arith::add(a, b); }
int wrapsub(int a, int b) { return yb_arith::sub(a, b); }
int wrapmul(int a, int b) { return yb_arith::mul(a, b); }
// Integer division truncates toward zero, so -7 / 2 gives -3. The zero test has to come first
// because yb_arith::div requires a nonzero divisor. The float divisions further down make no such
// test.
int wrapdiv(int a, int b)
{
    if (b == 0)
        yb_errorgeneration(yb_err1);
    return yb_arith::div(a, b);
}

float floatpower(float a, float b) { return yb_arith::power(a, b); }

// Every numeric comparison below goes through here. The operand types pick the yb_arith overload:
// two ints are compared exactly, but an int beside a float is converted first, so 16777217 counts
// as equal to 16777216.0.
template <class A, class B>
bool relation(A a, B b, yb_var::yb_type_if code)
{
    // yb_arith::relation treats any unknown code as "not equal", so a code out of range has to be
    // stopped here. The test relies on if_less being the lowest code and if_notequ the highest.
    if (code < yb_var::if_less || code > yb_var::if_notequ)
        yb_errorgeneration(yb_err2);
    return yb_arith::relation(a, b, code);
}

// Being noreturn lets the pointer-returning operators below consist of this call alone, without a
// return statement.
[[noreturn]] void stringarith() { yb_errorgeneration(yb_err52); }
[[noreturn]] void mixedcompare() { yb_errorgeneration(yb_err53); }

} // namespace

// Truncates toward zero and saturates at the int limits: 2.9 gives 2, -2.9 gives -2 and 3e9 gives
// 2147483647. The parameter is a double because a float cannot hold the bounds exactly.
int yb_floattoint(double v)
{
    // NaN fails both range tests below and would reach the cast, whose result is then undefined.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483648.0)
        return std::numeric_limits<int>::max();
    // The bound lies one below INT_MIN because the cast drops the fraction: -2147483648.5 still
    // becomes -2147483648, which fits.
    if (v <= -2147483649.0)
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// ---- right operand int -----------------------------------------------------

yb_var* yb_int::addv(yb_int* l) { l->value = wrapadd(l->value, value); return l; }
// The object called is the right operand and l the left one, so the order matters here: 7 - 2
// arrives with l holding 7. The result overwrites l, which is returned.
yb_var* yb_int::subv(yb_int* l) { l->value = wrapsub(l->value, value); return l; }
yb_var* yb_int::mulv(yb_int* l) { l->value = wrapmul(l->value, value); return l; }
yb_var* yb_int::divv(yb_int* l) { l->value = wrapdiv(l->value, value); return l; }
yb_var* yb_int::pwwv(yb_int* l)
{
    // The power is computed in floating point and then converted back: 2 to the power -1 is 0.5
    // and becomes 0, while 2 to the power 31 saturates at 2147483647 where mulv would wrap.
    // Results beyond 24 bits may be rounded.
    l->value = yb_floattoint(floatpower(static_cast<float>(l->value), static_cast<float>(value)));
    return l;
}
yb_var* yb_int::asgv(yb_int* l) { l->value = value; return l; }
bool yb_int::compare(yb_int* l, yb_type_if code) { return relation(l->value, value, code); }

yb_var* yb_int::addv(yb_float* l) { l->value = l->value + static_cast<float>(value); return l; }
yb_var* yb_int::subv(yb_float* l) { l->value = l->value - static_cast<float>(value); return l; }
yb_var* yb_int::mulv(yb_float* l) { l->value = l->value * static_cast<float>(value); return l; }
yb_var* yb_int::divv(yb_float* l) { l->value = l->value / static_cast<float>(value); return l; }
yb_var* yb_int::pwwv(yb_float* l) { l->value = floatpower(l->value, static_cast<float>(value)); return l; }
// Assignment converts to the type of the left side, which keeps its own type.
yb_var* yb_int::asgv(yb_float* l) { l->value = static_cast<float>(value); return l; }
bool yb_int::compare(yb_float* l, yb_type_if code) { return relation(l->value, value, code); }

yb_var* yb_int::addv(yb_str*) { stringarith(); }
yb_var* yb_int::subv(yb_str*) { stringarith(); }
yb_var* yb_int::mulv(yb_str*) { stringarith(); }
yb_var* yb_int::divv(yb_str*) { stringarith(); }
yb_var* yb_int::pwwv(yb_str*) { stringarith(); }
yb_var* yb_int::asgv(yb_str*) { stringarith(); }
bool yb_int::compare(yb_str*, yb_type_if) { mixedcompare(); }

// ---- right operand float ---------------------------------------------------

yb_var* yb_float::addv(yb_int* l) { value = static_cast<float>(l->value) + value; return this; }
// With an int on the left and a float on the right, the result is kept in the right operand, since
// l cannot hold a fraction: 7 - 2.5 leaves 4.5 here. Callers must therefore go on with the
// returned pointer, not with l.
yb_var* yb_float::subv(yb_int* l) { value = static_cast<float>(l->value) - value; return this; }
yb_var* yb_float::mulv(yb_int* l) { value = static_cast<float>(l->value) * value; return this; }
yb_var* yb_float::divv(yb_int* l) { value = static_cast<float>(l->value) / value; return this; }
yb_var* yb_float::pwwv(yb_int* l) { value = floatpower(static_cast<float>(l->value), value); return this; }
// Unlike the arithmetic above, this writes to l, the target of the assignment: 2.9 is stored as 2
// and NaN as 0.
yb_var* yb_float::asgv(yb_int* l) { l->value = yb_floattoint(value); return l; }
bool yb_float::compare(yb_int* l, yb_type_if code) { return relation(l->value, value, code); }

yb_var* yb_float::addv(yb_float* l) { l->value = l->value + value; return l; }
yb_var* yb_float::subv(yb_float* l) { l->value = l->value - value; return l; }
yb_var* yb_float::mulv(yb_float* l) { l->value = l->value * value; return l; }
yb_var* yb_float::divv(yb_float* l) { l->value = l->value / value; return l; }
yb_var* yb_float::pwwv(yb_float* l) { l->value = floatpower(l->value, value); return l; }
yb_var* yb_float::asgv(yb_float* l) { l->value = value; return l; }
bool yb_float::compare(yb_float* l, yb_type_if code) { return relation(l->value, value, code); }

yb_var* yb_float::addv(yb_str*) { stringarith(); }
yb_var* yb_float::subv(yb_str*) { stringarith(); }
yb_var* yb_float::mulv(yb_str*) { stringarith(); }
yb_var* yb_float::divv(yb_str*) { stringarith(); }
yb_var* yb_float::pwwv(yb_str*) { stringarith(); }
yb_var* yb_float::asgv(yb_str*) { stringarith(); }
bool yb_float::compare(yb_str*, yb_type_if) { mixedcompare(); }

// ---- right operand string --------------------------------------------------

yb_var* yb_str::addv(yb_int*) { stringarith(); }
yb_var* yb_str::subv(yb_int*) { stringarith(); }
yb_var* yb_str::mulv(yb_int*) { stringarith(); }
yb_var* yb_str::divv(yb_int*) { stringarith(); }
yb_var* yb_str::pwwv(yb_int*) { stringarith(); }
yb_var* yb_str::asgv(yb_int*) { stringarith(); }
bool yb_str::compare(yb_int*, yb_type_if) { mixedcompare(); }

yb_var* yb_str::addv(yb_float*) { stringarith(); }
yb_var* yb_str::subv(yb_float*) { stringarith(); }
yb_var* yb_str::mulv(yb_float*) { stringarith(); }
yb_var* yb_str::divv(yb_float*) { stringarith(); }
yb_var* yb_str::pwwv(yb_float*) { stringarith(); }
yb_var* yb_str::asgv(yb_float*) { stringarith(); }
bool yb_str::compare(yb_float*, yb_type_if) { mixedcompare(); }

// Concatenation: one new buffer of exactly the combined size.
yb_var* yb_str::addv(yb_str* l)
{
    // getcount includes the closing NUL, so "AB" and "CDE" give lengths 2 and 3 and a buffer of 6.
    unsigned lc = l->text.getcount() - 1;
    unsigned rc = text.getcount() - 1;
    if (!yb_text::joinfits(lc, rc))
        yb_errorgeneration(yb_errstringlength);
    yb_type_string joined(lc + rc + 1);
    yb_text::join(joined.getdata(), l->text.getdata(), lc, text.getdata(), rc);
    // l's old text may be given up only now, after join has read it.
    l->text.recount(0);
    l->text.transfer(joined);
    return l;
}
yb_var* yb_str::subv(yb_str*) { stringarith(); }
yb_var* yb_str::mulv(yb_str*) { stringarith(); }
yb_var* yb_str::divv(yb_str*) { stringarith(); }
yb_var* yb_str::pwwv(yb_str*) { stringarith(); }
yb_var* yb_str::asgv(yb_str* l)
{
    // Copies, so the right operand keeps its text; asgtake is the variant for a right operand that
    // is no longer needed.
    l->text = text;
    return l;
}

// The right text is about to be destroyed: the two texts change places.
yb_var* yb_str::asgtake(yb_str* l)
{
    yb_type_string old;
    // l's text must be moved aside before the right text takes its place.
    old.transfer(l->text);
    l->text.transfer(text);
    text.transfer(old);
    return l;
}
bool yb_str::compare(yb_str* l, yb_type_if code)
{
    // Repeats the range test of relation(), which string comparisons do not pass through.
    if (code < if_less || code > if_notequ)
        yb_errorgeneration(yb_err2);
    return yb_text::relation(l->text.getdata(), l->text.getcount() - 1, text.getdata(), text.getcount() - 1, code);
}

// ---- unary operations ------------------------------------------------------

yb_var* yb_int::uniminus() { value = wrapsub(0, value); return this; }
yb_var* yb_float::uniminus() { value = -value; return this; }
yb_var* yb_str::uniminus() { yb_errorgeneration(yb_err50); }

// Tests a value against zero rather than against another value. For floats, -0.0 counts as zero
// and NaN does not.
bool yb_int::eq() const { return value == 0; }
bool yb_float::eq() const { return value == 0.0f; }
bool yb_str::eq() const { yb_errorgeneration(yb_err51); }

int yb_int::isA() const { return isa_int; }
int yb_float::isA() const { return isa_float; }
int yb_str::isA() const { return isa_string; }
