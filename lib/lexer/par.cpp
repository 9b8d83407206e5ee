// The parameter block of a call.
#include "../interpreter/ybasic.h"
#include "yb_par.h"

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
    delete argtext;
    delete strval;
    delete[] floatval;
    delete[] intval;
    initpar();
}

// Each pointer is stored as soon as its storage exists, so that a failed
// allocation leaves nothing unowned.
void yb_par::allocate()
{
    deletepar();
    argtext = new std::ostringstream;
    strval = new std::ostringstream;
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
