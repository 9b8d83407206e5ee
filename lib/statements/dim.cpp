// DIM: (re)creates arrays; an array is replaced only after its whole size
// list has been read.
#include "../interpreter/ybasic.h"

void yb_lex::op_dim()
{
    do {
        get_lex();
        if (type != lex_array && type != lex_undefined)
            yb_errorgeneration(yb_err24);
        yb_type_name arrayname(name);
        yb_indexvect sizes;
        getsizearray(&sizes);
        basic->definearray(yb_type_namestatic(arrayname.getdata(), arrayname.getcount()), &sizes);
    } while (get_lex() == lex_comma);
}
