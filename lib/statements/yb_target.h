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

// Whether a jump may pass the line ends in front of its landing in the run
// loop's place (see yb_ybasic::runloop).
inline bool yb_lex::passeslines() const
{
    return basic && basic->stepmode != 1 && basic->curoperator && basic->curoperator->after != flbreak_on;
}

// Passes them; the place of the statement reached is kept as the landing
// of the keeper entry, when there is one and the statement came from the
// cache without keeping the previous text.
inline void yb_lex::passlines(std::uint32_t keeper)
{
    while (type == lex_eol || type == lex_decimal)
        get_lex();
    if (keeper && current && type != lex_other && usablecache())
        cache->entry(keeper).landing = static_cast<std::uint32_t>(std::streamoff(putbackpos));
}

#endif
