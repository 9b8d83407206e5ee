// The expression evaluator: each operand is evaluated as soon as it has been
// read; there is no expression tree.
#include "../interpreter/ybasic.h"
#include "yb_lex.h"

namespace {

// Nesting of primaries on this thread: parentheses, unary operators, calls,
// index lists and host callbacks all pass through a primary.
thread_local unsigned exprdepth = 0;

class depthguard {
public:
    depthguard()
    {
        if (exprdepth >= yb_maxexprdepth)
            yb_errorgeneration(yb_errnesting);
        ++exprdepth;
    }
    ~depthguard() { --exprdepth; }
    depthguard(const depthguard&) = delete;
    depthguard& operator=(const depthguard&) = delete;
};

// Applies the operator of the lexeme kind to the two holders; the result ends
// in left, the other operand is destroyed.
void combine(yb_holder* left, yb_holder* right, int op)
{
    yb_var* l = left->getptr();
    yb_var* r = right->getptr();
    yb_var* res;
    switch (op) {
    case lex_plus: res = l->addv(r); break;
    case lex_minus: res = l->subv(r); break;
    case lex_asterisk: res = l->mulv(r); break;
    case lex_slash:
        if (r->eq())
            yb_errorgeneration(yb_err1);
        res = l->divv(r);
        break;
    default: res = l->pwwv(r); break;
    }
    if (res == l) {
        right->clear();
    } else {
        left->clear();
        left->setptr(right->release());
    }
}

} // namespace

void yb_lex::expr(yb_holder* result)
{
    exprsum(result);
}

void yb_lex::exprsum(yb_holder* result)
{
    exprproduct(result);
    while (type == lex_plus || type == lex_minus) {
        int op = type;
        get_lex();
        yb_holder right;
        exprproduct(&right);
        combine(result, &right, op);
    }
}

void yb_lex::exprproduct(yb_holder* result)
{
    exprpower(result);
    while (type == lex_asterisk || type == lex_slash) {
        int op = type;
        get_lex();
        yb_holder right;
        exprpower(&right);
        combine(result, &right, op);
    }
}

void yb_lex::exprpower(yb_holder* result)
{
    primary(result);
    while (type == lex_pow) {
        get_lex();
        yb_holder right;
        primary(&right);
        combine(result, &right, lex_pow);
    }
}

void yb_lex::primary(yb_holder* result)
{
    depthguard guard;
    if (result->getptr())
        yb_errorgeneration(yb_err64);
    switch (type) {
    case lex_plus: // unary plus takes a whole sum
        get_lex();
        expr(result);
        return;
    case lex_minus: // unary minus takes a power-level expression
        get_lex();
        exprpower(result);
        result->getptr()->uniminus();
        return;
    case lex_lp:
        get_lex();
        expr(result);
        if (type != lex_rp)
            yb_errorgeneration(yb_err4);
        get_lex();
        return;
    case lex_function:
        callfunction(foundfun, result);
        return;
    case lex_variable:
    case lex_array:
        result->setptr(extractvar()->get()->getptr()->duplicate());
        get_lex();
        return;
    case lex_undefined:
        yb_errorgeneration(yb_err7);
    default:
        literal(result);
    }
}

void yb_lex::literal(yb_holder* result)
{
    switch (type) {
    case lex_string: {
        // Between the quotes: the closing quote's place takes the terminator.
        unsigned content = name.getcount() - 3;
        yb_str* s = new yb_str(lexbuf.getdata() + 1, content + 1);
        s->text[content] = yb_const_endstring;
        result->setptr(s);
        break;
    }
    case lex_decimal: result->setptr(new yb_int(lexbuf.getdata())); break;
    case lex_hex: result->setptr(new yb_int(yb_hexconvert(lexbuf.getdata()))); break;
    case lex_float: result->setptr(new yb_float(lexbuf.getdata())); break;
    default: yb_errorgeneration(yb_err5);
    }
    get_lex();
}

int yb_lex::exprtoint()
{
    yb_holder value;
    expr(&value);
    int v;
    value.getptr()->cast(&v);
    return v;
}

void yb_lex::getsizearray(yb_indexvect* vect)
{
    unsigned values[yb_maxarraydimention];
    unsigned n;
    readindexlist(values, &n);
    vect->recount(n);
    mstore_copy(vect->getdata(), values, n);
}

// "(" value, value, ... ")" into values; the closing parenthesis stays
// current.
void yb_lex::readindexlist(unsigned* values, unsigned* count)
{
    if (get_lex() != lex_lp)
        yb_errorgeneration(yb_err72);
    if (get_lex() == lex_rp)
        yb_errorgeneration(yb_err31);
    unsigned n = 0;
    for (;;) {
        if (n == yb_maxarraydimention)
            yb_errorgeneration(yb_err26);
        int v = exprtoint();
        if (v <= 0)
            yb_errorgeneration(yb_err29);
        values[n++] = static_cast<unsigned>(v);
        if (type == lex_rp)
            break;
        if (type != lex_comma)
            yb_errorgeneration(yb_err27);
        get_lex();
    }
    *count = n;
}
