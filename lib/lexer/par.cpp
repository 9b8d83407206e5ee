// The parameter block of a call.
#include <memory>
#include <vector>

#include "../interpreter/ybasic.h"
#include "yb_par.h"

namespace {

// Setting up a stream costs far more than a call's arguments, so released
// streams wait here for the next call on this thread.
class streamshelf {
public:
    ~streamshelf()
    {
        for (yb_parstream* s : shelf)
            delete s;
    }
    yb_parstream* take()
    {
        if (shelf.empty())
            return new yb_parstream;
        yb_parstream* s = shelf.back();
        shelf.pop_back();
        return s;
    }
    void give(yb_parstream* s)
    {
        if (!s)
            return;
        if (shelf.size() >= limit) {
            delete s;
            return;
        }
        s->reset();
        shelf.push_back(s);
    }

private:
    static const std::size_t limit = 16;
    std::vector<yb_parstream*> shelf;
};

thread_local streamshelf shelf;

void release(yb_parstream* s)
{
    try {
        shelf.give(s);
    } catch (...) {
        delete s;
    }
}

} // namespace

void yb_par::initpar()
{
    floatpos = intpos = strpos = nullptr;
    argtext = strval = nullptr;
    floatval = nullptr;
    intval = nullptr;
}

void yb_par::deletepar()
{
    delete[] floatpos;
    delete[] intpos;
    delete[] strpos;
    release(argtext);
    release(strval);
    delete[] floatval;
    delete[] intval;
    initpar();
}

// Each pointer is stored as soon as its storage exists, so that a failed
// allocation leaves nothing unowned.
void yb_par::allocate()
{
    deletepar();
    argtext = shelf.take();
    strval = shelf.take();
    floatval = new float[yb_maxnumpar];
    intval = new int[yb_maxnumpar];
    floatpos = new unsigned[yb_maxnumpar + 1];
    intpos = new unsigned[yb_maxnumpar + 1];
    strpos = new unsigned[yb_maxnumpar + 1];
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
        // Slot 64 stays free: at most 63 arguments.
        if (i == yb_maxnumpar - 1)
            yb_errorgeneration(yb_err41);
        yb_holder value;
        lex->expr(&value);
        value.getptr()->topar(this, i);
        lex->partostream(argtext, &start);
        ++i;
    }
    argtext->put(yb_const_endstring);
    strval->put(yb_const_endstring);
}
