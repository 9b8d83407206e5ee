// The fast paths of the statements that a program in memory repeats: each
// handler begins with `if (...known()) return;` and ends its text path with
// a remember...() call that keeps what the text taught.  A fast path runs
// the statement from what was kept, with the same value operations as the
// text path, and answers false (having changed nothing) when it cannot: no
// record, tables changed since, or an error that the text must raise where
// it stands.
#include "../interpreter/ybasic.h"
#include "../statements/yb_forlabel.h"
#include "../statements/yb_target.h"

// The entry the text path may keep what it learnt in: the lexeme came from
// the cache, and the stream still reads the text the cache covers.
yb_lexentry* yb_lex::rememberable(std::uint32_t number)
{
    return number && current && usablecache() ? &cache->entry(number) : nullptr;
}

bool yb_lex::assignknown(yb_holder* target)
{
    yb_lexentry* e = knownentry();
    if (!e || e->learnt != yb_lexentry::assignrole)
        return false;
    std::uint32_t number = e->record.assignknown.expr;
    return number && assignrecorded(number, target);
}

// The expression's record is numbered once it exists: an assignment run
// again need not look it up by where it begins.  Until it has one, the
// assignment is read from its text and remembered again.
void yb_lex::rememberassign(std::uint32_t before, std::streamoff exprstart)
{
    if (yb_lexentry* e = rememberable(before)) {
        std::uint32_t start = static_cast<std::uint32_t>(exprstart);
        e->keep(yb_lexentry::assignrole).assignknown = yb_assignknown{start, recordnumberat(start)};
    }
}

bool yb_lex::ifknown()
{
    yb_lexentry* e = knownentry();
    if (!e || e->learnt != yb_lexentry::ifrole || !e->record.ifknown.after)
        return false;
    int holds = ifrecorded(e->record.ifknown);
    if (holds < 0)
        return false;
    ifcontinue(holds != 0, type == lex_eol);
    return true;
}

void yb_lex::rememberif(std::uint32_t keyword, const yb_ifknown& known)
{
    if (yb_lexentry* e = rememberable(keyword))
        e->keep(yb_lexentry::ifrole).ifknown = known;
}

// A NEXT with a scalar counter knows its counter and loop record while the
// tables are unchanged; the counter's name need not be read again.  Back
// in the body, it goes straight to the body's first statement when the run
// loop would pass over the line end in front of it.
bool yb_lex::nextknown()
{
    yb_lexentry* e = knownentry();
    if (!e || e->learnt != yb_lexentry::nextrole)
        return false;
    const yb_nextknown& k = e->record.nextknown;
    if (!k.counter || k.tables != basic->tablegeneration || !k.loop || k.jumps != basic->jumpgeneration)
        return false;
    // Read before get_lex, which may move the entries.
    std::uint32_t keyword = current;
    std::uint32_t after = k.after;
    std::uint32_t landing = k.landing;
    if (!nextstep(k.counter, k.loop)) {
        memory->setoffset(after);
        get_lex();
        return true;
    }
    bool pass = passeslines();
    if (pass && landing)
        memory->setoffset(landing);
    get_lex();
    if (pass && !landing)
        remembernextlanding(keyword, passlines());
    return true;
}

void yb_lex::remembernext(std::uint32_t keyword, yb_varone* counter, yb_forlabel* loop, std::streamoff after)
{
    if (yb_lexentry* e = rememberable(keyword))
        e->keep(yb_lexentry::nextrole).nextknown = yb_nextknown{counter, basic->tablegeneration, loop, basic->jumpgeneration,
                                    static_cast<std::uint32_t>(after), 0};
}

void yb_lex::remembernextlanding(std::uint32_t keyword, std::uint32_t landing)
{
    if (landing)
        if (yb_lexentry* e = rememberable(keyword))
            e->keep(yb_lexentry::nextrole).nextknown.landing = landing;
}

// A jump read before knows its label, where its number ends and where the
// statement after the label begins, while the label table is unchanged: the
// number and the label line need not be read again.
bool yb_lex::jumpknown(bool gosub)
{
    yb_lexentry* e = knownentry();
    if (!e || e->learnt != yb_lexentry::jumprole)
        return false;
    const yb_jumpknown& k = e->record.jumpknown;
    if (!k.label || k.generation != basic->jumpgeneration || (gosub && !basic->gosubroom()))
        return false;
    std::uint32_t keyword = current;
    std::uint32_t landing = k.landing;
    std::streampos target = k.label->getpos();
    if (gosub)
        basic->pushgosub(std::streampos(std::streamoff(k.after)));
    bool pass = passeslines();
    jumpto(pass && landing ? std::streampos(std::streamoff(landing)) : target);
    get_lex();
    if (pass && !landing)
        rememberjumplanding(keyword, passlines());
    return true;
}

void yb_lex::rememberjump(std::uint32_t keyword, yb_label* label, std::streampos after)
{
    if (yb_lexentry* e = rememberable(keyword))
        e->keep(yb_lexentry::jumprole).jumpknown = yb_jumpknown{label, basic->jumpgeneration, static_cast<std::uint32_t>(std::streamoff(after)), 0};
}

void yb_lex::rememberjumplanding(std::uint32_t keyword, std::uint32_t landing)
{
    if (landing)
        if (yb_lexentry* e = rememberable(keyword))
            e->keep(yb_lexentry::jumprole).jumpknown.landing = landing;
}

// A RETURN lands behind the number of its GOSUB, in front of a line end as
// a rule.  Once a RETURN has passed that line end, the statement after it is
// kept with it, and the next RETURN there goes straight to that statement.
// Only a line end's landing is the RETURN's: a GOSUB, GOTO or NEXT right
// behind the number keeps a landing of its own.
bool yb_lex::returnknown(std::streampos pos)
{
    if (!passeslines() || !cacheready())
        return false;
    std::uint32_t n = cache->find(static_cast<std::size_t>(std::streamoff(pos)));
    const yb_lexentry* e = n ? &cache->entry(n) : nullptr;
    std::uint32_t landing = e && e->kind == lex_eol ? e->returnlanding() : 0;
    if (!landing)
        return false;
    memory->setoffset(landing);
    get_lex();
    return true;
}

void yb_lex::rememberreturn(std::uint32_t lineend, std::uint32_t landing)
{
    if (landing)
        if (yb_lexentry* e = rememberable(lineend))
            e->keep(yb_lexentry::landingrole).returnlanding = landing;
}
