// LET, IF, ELSE and ENDIF.  Skipping a branch reads the text forward.
#include "../interpreter/ybasic.h"

// LET and ENDIF: the run loop performs the assignment that follows LET.
void yb_lex::op_let()
{
    get_lex();
}

void yb_lex::op_if()
{
    if (ifknown())
        return;
    std::uint32_t keyword = current;
    get_lex();
    std::streamoff leftstart = std::streamoff(putbackpos);
    yb_holder left;
    expr(&left);
    yb_var::yb_type_if code;
    switch (type) {
    case lex_equ:
        code = yb_var::if_equ;
        get_lex();
        break;
    case lex_less:
        code = yb_var::if_less;
        if (get_lex() == lex_equ) {
            code = yb_var::if_lessequ;
            get_lex();
        } else if (type == lex_greater) {
            code = yb_var::if_notequ;
            get_lex();
        }
        break;
    case lex_greater:
        code = yb_var::if_great;
        if (get_lex() == lex_equ) {
            code = yb_var::if_greatequ;
            get_lex();
        }
        break;
    default:
        yb_errorgeneration(yb_err13);
    }
    std::streamoff rightstart = std::streamoff(putbackpos);
    yb_holder right;
    expr(&right);
    if (!is(yb_kw_then))
        yb_errorgeneration(yb_err14);
    bool block = get_lex() == lex_eol;
    std::streamoff after = std::streamoff(putbackpos);
    bool holds = left.getptr()->compare(right.getptr(), code);
    rememberif(keyword, yb_ifknown{static_cast<std::uint32_t>(leftstart), static_cast<std::uint32_t>(rightstart),
                                   static_cast<std::uint32_t>(after), static_cast<std::uint8_t>(code)});
    ifcontinue(holds, block);
}

// With the lexeme after THEN current: on with the statement after THEN, or
// past the rest of the line, or past the block.
void yb_lex::ifcontinue(bool holds, bool block)
{
    if (holds)
        return;
    if (block)
        skipifblock(&yb_kw_else, &yb_kw_endif);
    else
        op_rem();
}

void yb_lex::op_else()
{
    skipifblock(&yb_kw_endif, nullptr);
}

// Scans forward to the first target at nesting depth zero and consumes it.
// A THEN at the end of its line opens a nested block; REM lines are skipped
// whole.
void yb_lex::skipifblock(const yb_keyword* first, const yb_keyword* second)
{
    std::streampos start = getptr();
    const yb_lexcache::skipkind skipkind = second ? yb_lexcache::skipiffalse : yb_lexcache::skipelse;
    std::size_t end;
    yb_lexcache* known = usablecache();
    if (known && known->findskip(static_cast<std::size_t>(start), skipkind, &end)) {
        memory->setoffset(static_cast<std::streamoff>(end));
        get_lex();
        return;
    }
    unsigned depth = 0;
    for (;;) {
        get_lex();
        if (type == lex_operator && is(yb_kw_rem)) {
            op_rem();
            continue;
        }
        if (type == lex_endfile) {
            yb_seekg(in, start);
            yb_errorgeneration(yb_err70);
        }
        if (depth == 0 && (is(*first) || (second && is(*second)))) {
            if (known)
                known->addskip(static_cast<std::size_t>(start), skipkind, static_cast<std::size_t>(getptr()));
            get_lex();
            return;
        }
        if (is(yb_kw_then) && get_lex() == lex_eol)
            ++depth;
        if (is(yb_kw_endif) && depth > 0)
            --depth;
    }
}
