// The parameter block of a call.
#include <memory>
#include <vector>

#include "../interpreter/ybasic.h"
#include "yb_par.h"

// The storage of one block: its arrays and both streams, charged to the
// interpreter whose shelf it comes from.
struct yb_parstorage : yb_counted {
    explicit yb_parstorage(yb_parshelf* home) : home(home) {}
    float floatval[yb_maxnumpar];
    int intval[yb_maxnumpar];
    unsigned floatpos[yb_maxnumpar + 1];
    unsigned intpos[yb_maxnumpar + 1];
    unsigned strpos[yb_maxnumpar + 1];
    yb_parstream argtext;
    yb_parstream strval;
    // Where it goes back to; null: deleted after the call.
    yb_parshelf* home;
};

namespace {

const std::size_t keptblocks = 16;
// A large buffer is given back before its block is kept.
const std::size_t keptbuffer = 64 * 1024;

} // namespace

yb_parstorage* yb_parshelf::take()
{
    if (kept.empty())
        return new yb_parstorage(this);
    yb_parstorage* s = kept.back();
    kept.pop_back();
    return s;
}

void yb_parshelf::give(yb_parstorage* s)
{
    if (kept.size() >= keptblocks) {
        delete s;
        return;
    }
    s->argtext.reset();
    s->strval.reset();
    s->argtext.trim(keptbuffer);
    s->strval.trim(keptbuffer);
    try {
        kept.push_back(s);
    } catch (...) {
        delete s;
    }
}

void yb_parshelf::clear()
{
    for (yb_parstorage* s : kept)
        delete s;
    kept.clear();
    kept.shrink_to_fit();
}

void yb_par::initpar()
{
    storage = nullptr;
    floatpos = intpos = strpos = nullptr;
    argtext = strval = nullptr;
    floatval = nullptr;
    intval = nullptr;
}

void yb_par::deletepar()
{
    if (storage) {
        if (storage->home)
            storage->home->give(storage);
        else
            delete storage;
    } else {
        delete[] floatpos;
        delete[] intpos;
        delete[] strpos;
        delete argtext;
        delete strval;
        delete[] floatval;
        delete[] intval;
    }
    initpar();
}

yb_parshelf* yb_lex::parshelf()
{
    return basic ? &basic->parshelf : nullptr;
}

void yb_par::allocate(yb_parshelf* shelf)
{
    deletepar();
    storage = shelf ? shelf->take() : new yb_parstorage(nullptr);
    argtext = &storage->argtext;
    strval = &storage->strval;
    floatval = storage->floatval;
    intval = storage->intval;
    floatpos = storage->floatpos;
    intpos = storage->intpos;
    strpos = storage->strpos;
    floatpos[0] = intpos[0] = strpos[0] = 0;
}

void yb_par::work(yb_lex* lex)
{
    allocate(lex->parshelf());
    lex->get_lex();
    yb_label start(lex->getptr());
    if (lex->gettype() == lex_lp)
        lex->get_lex();
    for (unsigned i = 0;;) {
        // At most 63 arguments: the 64th is read and stored in the last
        // slot, and only then does the call fail.
        if (i == yb_maxnumpar)
            yb_errorgeneration(yb_err41);
        int t = lex->gettype();
        if (t == lex_rp)
            break;
        if (t == lex_eol) {
            lex->putbacklex();
            break;
        }
        if (t == lex_comma) {
            start.set(lex->getptr());
            lex->get_lex();
        }
        yb_holder value;
        lex->exprinplace(&value)->topar(this, i);
        lex->partostream(argtext, &start);
        ++i;
    }
    yb_rawput(argtext, yb_const_endstring);
    yb_rawput(strval, yb_const_endstring);
    // A text that could not grow is lost: the call must not see it cut.
    if (argtext->overlimit() || strval->overlimit())
        yb_errorgeneration(yb_errmemlimit);
    if (argtext->bad() || strval->bad())
        yb_errorgeneration(yb_errnomemory);
}
