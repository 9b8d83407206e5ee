// Labels and loop records found once per lexeme and kept in the lexeme cache
// while the label and loop tables stay as they were, and the passing of line
// ends after a jump.
#ifndef YB_TARGET_H
#define YB_TARGET_H

#include "../interpreter/ybasic.h"

template <class T, class F>
T* yb_lex::findtarget(F find)
{
    yb_lexentry* e = knownentry();
    if (!e)
        return find();
    yb_targetknown& k = e->keep(yb_lexentry::targetrole).targetknown;
    if (k.target && k.generation == basic->jumpgeneration)
        return static_cast<T*>(k.target);
    T* found = find();
    k = yb_targetknown{found, basic->jumpgeneration};
    return found;
}

// Whether a jump may pass the line ends in front of its landing in the run
// loop's place (see yb_ybasic::runloop).
inline bool yb_lex::passeslines() const
{
    return basic && basic->stepmode != 1 && basic->curoperator && basic->curoperator->after != flbreak_on;
}

// Passes them; answers where the statement reached begins, for a jump to
// keep as its landing, when it came from the cache without keeping the
// previous text (0 otherwise).
inline std::uint32_t yb_lex::passlines()
{
    while (type == lex_eol || type == lex_decimal)
        get_lex();
    if (current && type != lex_other && usablecache())
        return static_cast<std::uint32_t>(std::streamoff(putbackpos));
    return 0;
}

#endif
