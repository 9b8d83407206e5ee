/*
 * Decides purity by identity: the function object is cast to its result type and its function
 * pointer compared with that type's fixed list.
 */
#include <initializer_list>

#include "../lexer/yb_userfun.h"
#include "yb_builtins.h"

namespace {

// Whether p is one of the functions listed.
template <class F>
bool listed(F p, std::initializer_list<F> functions)
{
    for (F known : functions)
        if (p == known)
            return true;
    return false;
}

} // namespace

bool yb_ispurebuiltin(const yb_userfun* fun)
{
    if (auto* f = dynamic_cast<const yb_userfunfloat*>(fun))
        return listed(f->function(), {yb_fun_abs, yb_fun_sin, yb_fun_cos, yb_fun_atn, yb_fun_sqr, yb_fun_exp,
                                      yb_fun_log, yb_fun_log10, str2flo});
    if (auto* i = dynamic_cast<const yb_userfunint*>(fun))
        return listed(i->function(), {yb_fun_int, yb_fun_sgn, yb_fun_len, str2int});
    // When keeps() is true the answer is false, even for a listed pointer.
    if (auto* t = dynamic_cast<const yb_userfunstring*>(fun))
        return !t->keeps() && listed(t->function(), {yb_fun_digit2str, yb_fun_digit2hexstr});
    // No cast matched, as with a null fun: the answer is not pure.
    return false;
}
