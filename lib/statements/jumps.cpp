// GOTO, GOSUB, RETURN, STOP, END and REM.
#include "../interpreter/ybasic.h"
#include "yb_target.h"

void yb_lex::op_goto()
{
    op_jump(false);
}

void yb_lex::op_gosub()
{
    op_jump(true);
}

void yb_lex::op_jump(bool gosub)
{
    if (jumpknown(gosub))
        return;
    std::uint32_t keyword = current;
    if (get_lex() != lex_decimal)
        yb_errorgeneration(yb_err16);
    yb_label* label = findtarget<yb_label>([this] { return basic->findlabel(name); });
    if (!label)
        yb_errorgeneration(yb_err12);
    std::streampos after = getptr();
    if (gosub)
        basic->pushgosub(after);
    rememberjump(keyword, label, after);
    jumpto(label->getpos());
    get_lex();
    // The statement the label leads to is kept for the next pass.
    if (passeslines())
        rememberjumplanding(keyword, passlines());
}

void yb_lex::op_return()
{
    std::streampos pos;
    if (!basic->popgosub(&pos))
        yb_errorgeneration(yb_err17);
    if (returnknown(pos))
        return;
    jumpto(pos);
    get_lex();
    if (passeslines() && type == lex_eol) {
        std::uint32_t lineend = current;
        rememberreturn(lineend, passlines());
    }
}

void yb_lex::op_stop()
{
    basic->clear(1);
    get_lex();
}

void yb_lex::op_end()
{
    basic->endflag = true;
    basic->clear(1);
    get_lex();
}

// The comment goes through the lexer: a quote in it opens a string literal.
void yb_lex::op_rem()
{
    do
        get_lex();
    while (type != lex_eol && type != lex_endfile);
}
