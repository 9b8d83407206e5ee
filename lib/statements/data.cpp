// READ, RESTORE and RANDOMIZE; DATA itself runs as REM.
#include <cstdlib>
#include <ctime>

#include "../interpreter/ybasic.h"

void yb_lex::op_read()
{
    get_lex();
    inputvariables(&basic->lexdata);
}

void yb_lex::op_restore()
{
    yb_lex& data = basic->lexdata;
    if (data.in)
        yb_seekg(data.in, data.startpos);
    data.get_lex();
    get_lex();
}

void yb_lex::op_randomize()
{
    yb_seedrandom(static_cast<unsigned>(std::time(nullptr)));
    get_lex();
}
