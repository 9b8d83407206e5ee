// The expression evaluator: each operand is evaluated as soon as it has been
// read; there is no expression tree.
#include <cstring>

#include "../interpreter/ybasic.h"
#include "yb_lex.h"

namespace {

// Nesting of primaries on this thread: parentheses, unary operators, calls,
// index lists and host callbacks all pass through a primary.
thread_local unsigned exprdepth = 0;

// The constructor and destructor pair up as a scoped counter, so the depth drops again on every
// way out of primary, including an exception.
class depthguard {
public:
    depthguard()
    {
        // The test comes before the increment: when a constructor throws, its destructor does not
        // run, and an increment already made would stay in exprdepth for good.
        if (exprdepth >= yb_maxexprdepth)
            yb_errorgeneration(yb_errnesting);
        ++exprdepth;
    }
    ~depthguard() { --exprdepth; }
    // A copy would lower the counter a second time for a single increment.
    depthguard(const depthguard&) = delete;
    depthguard& operator=(const depthguard&) = delete;
};

// Applies the operator to the two holders; the result ends in left, the
// other operand is destroyed.
void combine(yb_holder* left, yb_holder* right, yb_exprop::code op)
{
    // The operation returns the object that holds the result. If that is not l, it is taken to be
    // the right operand's object, and its ownership moves to left.
    yb_var* l = left->getptr();
    yb_var* res = yb_apply(l, right->getptr(), op);
    if (res == l) {
        right->clear();
    } else {
        left->clear();
        left->setptr(right->release());
    }
}

} // namespace

// Every code without a case of its own ends in pwwv, so only the five binary operators may be
// passed.
yb_var* yb_apply(yb_var* l, yb_var* r, yb_exprop::code op)
{
    switch (op) {
    case yb_exprop::add: return l->addv(r);
    case yb_exprop::sub: return l->subv(r);
    case yb_exprop::mul: return l->mulv(r);
    case yb_exprop::div:
        if (r->eq())
            yb_errorgeneration(yb_err1);
        return l->divv(r);
    default: return l->pwwv(r);
    }
}

// The loop groups from the left: 10 - 4 - 3 holds 10, then 6, then 3 in result.
void yb_lex::exprsum(yb_holder* result)
{
    exprproduct(result);
    while (type == lex_plus || type == lex_minus) {
        // The operator is taken from type before get_lex overwrites it.
        yb_exprop::code op = type == lex_plus ? yb_exprop::add : yb_exprop::sub;
        get_lex();
        yb_holder right;
        exprproduct(&right);
        // Recording after both operands gives postfix order: 1 + 2 * 3 is noted as 1, 2, 3, mul,
        // add.
        record(op);
        combine(result, &right, op);
    }
}

void yb_lex::exprproduct(yb_holder* result)
{
    exprpower(result);
    while (type == lex_asterisk || type == lex_slash) {
        yb_exprop::code op = type == lex_asterisk ? yb_exprop::mul : yb_exprop::div;
        get_lex();
        yb_holder right;
        exprpower(&right);
        record(op);
        combine(result, &right, op);
    }
}

// Powers group from the left too: 2 ^ 3 ^ 2 is 8 ^ 2, which is 64.
void yb_lex::exprpower(yb_holder* result)
{
    primary(result);
    while (type == lex_pow) {
        get_lex();
        yb_holder right;
        primary(&right);
        record(yb_exprop::pow);
        combine(result, &right, yb_exprop::pow);
    }
}

void yb_lex::primary(yb_holder* result)
{
    depthguard guard;
    // The result holder must arrive empty.
    if (result->getptr())
        yb_errorgeneration(yb_err64);
    refreshname();
    switch (type) {
    // In 5 * +2 - 3 the plus takes 2 - 3, so the product is 5 * -1, which is -5.
    case lex_plus: // unary plus takes a whole sum
        get_lex();
        expr(result);
        return;
    // The power is worked out before the sign: -2 ^ 2 gives -4.
    case lex_minus: // unary minus takes a power-level expression
        get_lex();
        exprpower(result);
        record(yb_exprop::neg);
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
        recordedcall(foundfun, result);
        return;
    case lex_variable: {
        yb_varone* var = foundvar;
        if (recorder) {
            recorder->ops.push_back(yb_exprop{yb_exprop::loadvar, 0, {0}});
            recorder->ops.back().arg.var = var;
        }
        // A duplicate is needed because combine may leave its result in the left operand, which
        // would otherwise change the variable itself.
        result->setptr(var->get()->getptr()->duplicate());
        get_lex();
        return;
    }
    case lex_array: {
        // Kept in a local because names read inside the index list overwrite foundarray.
        yb_vararray* array = foundarray;
        unsigned indices[yb_maxarraydimention];
        unsigned count;
        readindexlist(indices, &count);
        if (recorder) {
            recorder->ops.push_back(yb_exprop{yb_exprop::loadelem, static_cast<std::uint8_t>(count), {0}});
            recorder->ops.back().arg.array = array;
        }
        // Selecting the element waits until all indices are evaluated: in a(a(1)) the inner read
        // calls setsize on the same array.
        array->setsize(indices, count);
        result->setptr(array->get()->getptr()->duplicate());
        get_lex();
        return;
    }
    case lex_undefined:
        yb_errorgeneration(yb_err7);
    default:
        literal(result);
    }
}

void yb_lex::literal(yb_holder* result)
{
    switch (type) {
    // The count in name covers both quotes and the terminator: for "ab" it is 5, so content is 2
    // and three bytes are copied.
    case lex_string: {
        // Between the quotes: the closing quote's place takes the terminator.
        unsigned content = name.getcount() - 3;
        if (std::memchr(lexbuf.getdata() + 1, yb_const_endstring, content))
            nultext = true;
        yb_str* s = new yb_str(lexbuf.getdata() + 1, content + 1);
        s->text[content] = yb_const_endstring;
        result->setptr(s);
        if (recorder) {
            recorder->strings.emplace_back(lexbuf.getdata() + 1, content);
            recorder->ops.push_back(yb_exprop{yb_exprop::pushstr, 0, {0}});
            recorder->ops.back().arg.str = static_cast<std::uint32_t>(recorder->strings.size() - 1);
        }
        break;
    }
    case lex_decimal:
    case lex_hex:
    case lex_float: result->setptr(number()); break;
    default: yb_errorgeneration(yb_err5);
    }
    // The next lexeme is read only now, since the value is made from lexbuf and current.
    get_lex();
}

// The value of a number literal; a literal read from the cache converts its
// text once.
yb_var* yb_lex::number()
{
    yb_lexentry* e = current ? &cache->entry(current) : nullptr;
    if (type == lex_float) {
        float v = e && e->hasvalue ? e->value.f : yb_parsefloat(lexbuf.getdata());
        if (e && !e->hasvalue) {
            e->value.f = v;
            e->hasvalue = true;
        }
        if (recorder) {
            recorder->ops.push_back(yb_exprop{yb_exprop::pushfloat, 0, {0}});
            recorder->ops.back().arg.f = v;
        }
        return new yb_float(v);
    }
    int v;
    // A separate flag marks the value as converted, so a literal 0 is kept as well.
    if (e && e->hasvalue)
        v = e->value.i;
    else
        v = type == lex_hex ? yb_hexconvert(lexbuf.getdata()) : yb_parseint(lexbuf.getdata());
    if (e && !e->hasvalue) {
        e->value.i = v;
        e->hasvalue = true;
    }
    if (recorder) {
        recorder->ops.push_back(yb_exprop{yb_exprop::pushint, 0, {0}});
        recorder->ops.back().arg.i = v;
    }
    return new yb_int(v);
}

int yb_lex::exprtoint()
{
    yb_holder value;
    expr(&value);
    int v;
    value.getptr()->cast(&v);
    return v;
}

// The list is read in full into a local array first, so an error in it leaves vect as it was.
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
void yb_lex::readindexlisttext(unsigned* values, unsigned* count)
{
    if (get_lex() != lex_lp)
        yb_errorgeneration(yb_err72);
    if (get_lex() == lex_rp)
        yb_errorgeneration(yb_err31);
    unsigned n = 0;
    for (;;) {
        // Checked before the next value is stored, as values has room for yb_maxarraydimention
        // entries only.
        if (n == yb_maxarraydimention)
            yb_errorgeneration(yb_err26);
        if (!yb_vararray::index(exprtoint(), &values[n++]))
            yb_errorgeneration(yb_err29);
        // The expression has left the lexeme that ended it current: (2, 3) meets the comma, then
        // the parenthesis, and n is 2.
        if (type == lex_rp)
            break;
        if (type != lex_comma)
            yb_errorgeneration(yb_err27);
        get_lex();
    }
    *count = n;
}
