// The parameter block of a call.
#include <memory>
#include <vector>

#include "../interpreter/ybasic.h"
#include "yb_par.h"

// The storage of one block: its arrays and both streams.
struct yb_parstorage {
    float floatval[yb_maxnumpar];
    int intval[yb_maxnumpar];
    unsigned floatpos[yb_maxnumpar + 1];
    unsigned intpos[yb_maxnumpar + 1];
    unsigned strpos[yb_maxnumpar + 1];
    yb_parstream argtext;
    yb_parstream strval;
    // The streams' buffers, charged to the interpreter that fills them:
    // arguments can be long texts, and calls nest.
    yb_memheld held;
    void charge()
    {
        std::size_t now = argtext.capacity() + strval.capacity();
        if (now > held.size())
            held.grow(now - held.size());
    }
};

namespace {

// Setting up the streams costs far more than a call's arguments, so the
// storage of released blocks waits here for the next call on this thread.
class storageshelf {
public:
    ~storageshelf()
    {
        for (yb_parstorage* s : shelf)
            delete s;
    }
    yb_parstorage* take()
    {
        if (shelf.empty())
            return new yb_parstorage;
        yb_parstorage* s = shelf.back();
        shelf.pop_back();
        return s;
    }
    void give(yb_parstorage* s)
    {
        if (shelf.size() >= limit) {
            delete s;
            return;
        }
        s->argtext.reset();
        s->strval.reset();
        s->argtext.trim(keptbuffer);
        s->strval.trim(keptbuffer);
        s->held.clear();
        try {
            shelf.push_back(s);
        } catch (...) {
            delete s;
        }
    }

private:
    static const std::size_t limit = 16;
    static const std::size_t keptbuffer = 64 * 1024;
    std::vector<yb_parstorage*> shelf;
};

thread_local storageshelf shelf;

} // namespace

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
        shelf.give(storage);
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

void yb_par::allocate()
{
    deletepar();
    storage = shelf.take();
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
    allocate();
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
        storage->charge();
        ++i;
    }
    yb_rawput(argtext, yb_const_endstring);
    yb_rawput(strval, yb_const_endstring);
    // A text that could not grow is lost: the call must not see it cut.
    if (argtext->bad() || strval->bad())
        yb_errorgeneration(yb_errnomemory);
}
