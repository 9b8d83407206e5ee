// Labels and loop records found once per lexeme and kept in the lexeme cache
// while the label and loop tables stay as they were.
#ifndef YB_TARGET_H
#define YB_TARGET_H

#include "../interpreter/ybasic.h"

template <class T, class F>
T* yb_lex::findtarget(F find)
{
    if (!current || !basic)
        return find();
    yb_lexentry& e = cache->entry(current);
    if (e.target && e.targetgeneration == basic->jumpgeneration)
        return static_cast<T*>(e.target);
    T* found = find();
    e.target = found;
    e.targetgeneration = basic->jumpgeneration;
    return found;
}

#endif
