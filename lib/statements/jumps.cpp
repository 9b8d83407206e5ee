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

// A jump read before knows its label, where its number ends and where the
// statement after the label begins, while the label table is unchanged: the
// number and the label line need not be read again.
void yb_lex::op_jump(bool gosub)
{
    std::uint32_t keyword = current;
    if (keyword && basic) {
        const yb_lexentry& e = cache->entry(keyword);
        if (e.target && e.targetgeneration == basic->jumpgeneration && (!gosub || basic->gosubroom())) {
            // Read before get_lex, which may move the entries.
            std::uint32_t landing = e.landing;
            if (gosub)
                basic->pushgosub(std::streampos(std::streamoff(e.nextafter)));
            bool pass = passeslines();
            jumpto(pass && landing ? std::streampos(std::streamoff(landing))
                                   : static_cast<yb_label*>(e.target)->getpos());
            get_lex();
            if (pass)
                passlines(landing ? 0 : keyword);
            return;
        }
    }
    if (get_lex() != lex_decimal)
        yb_errorgeneration(yb_err16);
    yb_label* label = findtarget<yb_label>([this] { return yb_findcommon<yb_label>(name, basic->labeltable); });
    if (!label)
        yb_errorgeneration(yb_err12);
    std::streampos after = getptr();
    if (gosub)
        basic->pushgosub(after);
    bool known = keyword && usablecache() && current;
    if (known) {
        yb_lexentry& e = cache->entry(keyword);
        e.target = label;
        e.targetgeneration = basic->jumpgeneration;
        e.nextafter = static_cast<std::uint32_t>(std::streamoff(after));
        e.landing = 0;
    }
    jumpto(label->getpos());
    get_lex();
    // The statement the label leads to is kept for the next pass.
    if (passeslines())
        passlines(known ? keyword : 0);
}

// A RETURN lands behind the number of its GOSUB, in front of a line end as
// a rule.  Once a RETURN has passed that line end, the statement after it is
// kept with it, and the next RETURN there goes straight to that statement.
void yb_lex::op_return()
{
    std::streampos pos;
    if (!basic->popgosub(&pos))
        yb_errorgeneration(yb_err17);
    bool pass = passeslines();
    if (pass && cacheready()) {
        // Only a line end's landing is the RETURN's: a GOSUB, GOTO or NEXT
        // right behind the number keeps a landing of its own.
        std::uint32_t n = cache->find(static_cast<std::size_t>(std::streamoff(pos)));
        const yb_lexentry* e = n ? &cache->entry(n) : nullptr;
        if (std::uint32_t landing = e && e->kind == lex_eol ? e->landing : 0) {
            memory->setoffset(landing);
            get_lex();
            return;
        }
    }
    jumpto(pos);
    get_lex();
    if (pass && type == lex_eol)
        passlines(current);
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
