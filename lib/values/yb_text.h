// The operations on texts, shared by the value classes and the compiled
// statements, so that both compare and join every text alike.  A text is
// its characters and their count, without the terminator.
#ifndef YB_TEXT_H
#define YB_TEXT_H

#include <cstring>

#include "../foundation/mstore.h"
#include "../foundation/yb_const.h"

namespace yb_text {

// The relations of IF, numbered as for numbers (see yb_arith::relation).
// Less and greater are the language's own order: every common character
// less (or greater), not a lexicographic order.
inline bool relation(const char* a, unsigned la, const char* b, unsigned lb, int code)
{
    switch (code) {
    case 0: return compareless(a, b, la, lb);
    case 1: return comparegreat(a, b, la, lb);
    case 2: return la == lb && std::memcmp(a, b, la) == 0;
    case 3: return !comparegreat(a, b, la, lb);
    case 4: return !compareless(a, b, la, lb);
    default: return !(la == lb && std::memcmp(a, b, la) == 0);
    }
}

// Whether two texts joined stay within the longest string value.
inline bool joinfits(unsigned la, unsigned lb) { return la + lb <= yb_maxstringvalue; }

// The two texts joined into out, which holds la + lb characters and a
// terminator.
inline void join(char* out, const char* a, unsigned la, const char* b, unsigned lb)
{
    std::memcpy(out, a, la);
    std::memcpy(out + la, b, lb);
    out[la + lb] = yb_const_endstring;
}

} // namespace yb_text

#endif
