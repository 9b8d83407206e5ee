// Translation of a statement into its compiled form, from what the text path
// recorded when it ran the statement: nothing here reads the program text
// again except the lexemes the cache already holds.
#include <algorithm>
#include <iterator>
#include <cstring>

#include "../builtins/yb_builtins.h"
#include "../interpreter/ybasic.h"
#include "../statements/yb_forlabel.h"
#include "../values/yb_arith.h"
#include "yb_compiled.h"

namespace {

// The type of a value (an isa code) and where a scalar keeps it: the int or
// float inside it, or the string value itself.
void* valueslot(yb_var* value, std::uint8_t* type)
{
    *type = static_cast<std::uint8_t>(value->isA());
    switch (*type) {
    case isa_int: return &static_cast<yb_int*>(value)->value;
    case isa_float: return &static_cast<yb_float*>(value)->value;
    default: return &static_cast<yb_str*>(value)->text;
    }
}

// The built-ins a compiled expression calls directly: they only compute
// from their arguments.  A host function, or one that replaced a built-in,
// is called from the text.
bool purebuiltin(yb_userfun* fun, yb_cinstr* call, std::uint8_t* type)
{
    if (!yb_ispurebuiltin(fun))
        return false;
    if (auto* f = dynamic_cast<yb_userfunfloat*>(fun)) {
        call->op = yb_cinstr::callfloat;
        call->arg.ff = f->function();
        *type = isa_float;
    } else if (auto* i = dynamic_cast<yb_userfunint*>(fun)) {
        call->op = yb_cinstr::callint;
        call->arg.fi = i->function();
        *type = isa_int;
    } else {
        call->op = yb_cinstr::callstr;
        call->arg.fs = static_cast<yb_userfunstring*>(fun)->function();
        *type = isa_string;
    }
    return true;
}

// Room for extra more elements, growing as push_back grows.
template <class V>
void room(V& v, std::size_t extra)
{
    if (v.capacity() - v.size() < extra)
        v.reserve(std::max(v.capacity() * 2, v.size() + extra));
}

// A function of the host (or RND), called directly in a statement that
// allows it.
bool hostfunction(yb_userfun* fun, yb_cinstr* call, std::uint8_t* type)
{
    if (dynamic_cast<yb_userfunfloat*>(fun)) {
        call->op = yb_cinstr::callhostfloat;
        *type = isa_float;
    } else if (dynamic_cast<yb_userfunint*>(fun)) {
        call->op = yb_cinstr::callhostint;
        *type = isa_int;
    } else if (dynamic_cast<yb_userfunstring*>(fun)) {
        call->op = yb_cinstr::callhoststr;
        *type = isa_string;
    } else {
        return false;
    }
    return true;
}

// The texts an instruction may make at most (joined strings, argument
// blocks, results of calls).
unsigned textsmade(const yb_cinstr& i)
{
    switch (i.op) {
    case yb_cinstr::concat: return 1;
    case yb_cinstr::callfloat:
    case yb_cinstr::callint:
    case yb_cinstr::callstr:
    case yb_cinstr::callhostfloat:
    case yb_cinstr::callhostint:
    case yb_cinstr::callhoststr: return 2;
    default: return 0;
    }
}

// Whether the instruction cannot fail: once a host function has been
// called, the statement can only go on.
bool infallible(const yb_cinstr& i)
{
    switch (i.op) {
    case yb_cinstr::pushint:
    case yb_cinstr::pushfloat:
    case yb_cinstr::loadint:
    case yb_cinstr::loadaddi:
    case yb_cinstr::loadsubi:
    case yb_cinstr::loadaddiv:
    case yb_cinstr::loadfloat:
    case yb_cinstr::tofloat:
    case yb_cinstr::tofloatunder:
    case yb_cinstr::addi:
    case yb_cinstr::subi:
    case yb_cinstr::muli:
    case yb_cinstr::powi:
    case yb_cinstr::negi:
    case yb_cinstr::addf:
    case yb_cinstr::subf:
    case yb_cinstr::mulf:
    case yb_cinstr::powf:
    case yb_cinstr::negf:
    case yb_cinstr::addic:
    case yb_cinstr::subic:
    case yb_cinstr::mulic:
    case yb_cinstr::addiv:
    case yb_cinstr::subiv:
    case yb_cinstr::muliv:
    case yb_cinstr::addfc:
    case yb_cinstr::subfc:
    case yb_cinstr::mulfc:
    case yb_cinstr::addfv:
    case yb_cinstr::subfv:
    case yb_cinstr::mulfv:
    case yb_cinstr::rsubic:
    case yb_cinstr::rsubiv:
    case yb_cinstr::rsubfc:
    case yb_cinstr::raddfv:
    case yb_cinstr::rsubfv:
    case yb_cinstr::rmulfv:
    case yb_cinstr::toindex:
    case yb_cinstr::pushstr:
    case yb_cinstr::loadstr:
    case yb_cinstr::lenstr:
    case yb_cinstr::callhostfloat:
    case yb_cinstr::callhostint:
    case yb_cinstr::callhoststr: return true;
    default: return false;
    }
}

// Whether a host function's call would find a view of a variable's text on
// the stack below its arguments: the function may change that variable,
// which frees the text viewed.  Its own arguments are copied before it is
// called.  The statement's expressions run one after another on one stack.
bool viewsacrosscall(const std::vector<yb_cinstr>& code)
{
    bool view[yb_cmaxdepth];
    unsigned depth = 0;
    for (const yb_cinstr& i : code) {
        unsigned pops;
        switch (i.op) {
        case yb_cinstr::pushint:
        case yb_cinstr::pushfloat:
        case yb_cinstr::pushstr:
        case yb_cinstr::loadint:
        case yb_cinstr::loadaddi:
        case yb_cinstr::loadsubi:
        case yb_cinstr::loadaddiv:
        case yb_cinstr::elemintv:
        case yb_cinstr::elemfloatv:
        case yb_cinstr::elemstrv:
        case yb_cinstr::loadfloat:
        case yb_cinstr::loadstr: pops = 0; break;
        case yb_cinstr::callhostfloat:
        case yb_cinstr::callhostint:
        case yb_cinstr::callhoststr:
            for (unsigned k = 0; k + i.count < depth; ++k)
                if (view[k])
                    return true;
            pops = i.count;
            break;
        case yb_cinstr::elemint:
        case yb_cinstr::elemfloat:
        case yb_cinstr::elemstr:
        case yb_cinstr::callfloat:
        case yb_cinstr::callint:
        case yb_cinstr::callstr: pops = i.count; break;
        case yb_cinstr::addi:
        case yb_cinstr::subi:
        case yb_cinstr::muli:
        case yb_cinstr::divi:
        case yb_cinstr::powi:
        case yb_cinstr::addf:
        case yb_cinstr::subf:
        case yb_cinstr::mulf:
        case yb_cinstr::divf:
        case yb_cinstr::powf:
        case yb_cinstr::concat: pops = 2; break;
        // The rest change numbers in place, or give LEN% of the top text.
        default: pops = 1;
        }
        if (pops > depth || depth - pops == yb_cmaxdepth)
            return true;
        depth -= pops;
        view[depth++] = i.op == yb_cinstr::loadstr || i.op == yb_cinstr::elemstr || i.op == yb_cinstr::elemstrv ||
                        i.op == yb_cinstr::elemstr2v;
    }
    return false;
}

// Whether the instruction reads the scalar slot (or calls a function).
bool reads(const yb_cinstr& i, const void* slot)
{
    switch (i.op) {
    case yb_cinstr::loadint:
    case yb_cinstr::loadaddi:
    case yb_cinstr::loadsubi:
    case yb_cinstr::addiv:
    case yb_cinstr::subiv:
    case yb_cinstr::muliv:
    case yb_cinstr::diviv:
    case yb_cinstr::rsubiv: return i.arg.pi == slot;
    case yb_cinstr::loadaddiv: return i.arg.pi == slot || i.right.scalar == slot;
    case yb_cinstr::elemintv:
    case yb_cinstr::elemfloatv:
    case yb_cinstr::elemstrv:
    case yb_cinstr::elemint2v:
    case yb_cinstr::elemfloat2v:
    case yb_cinstr::elemstr2v: return i.right.scalar == slot;
    case yb_cinstr::loadfloat:
    case yb_cinstr::addfv:
    case yb_cinstr::subfv:
    case yb_cinstr::mulfv:
    case yb_cinstr::divfv:
    case yb_cinstr::raddfv:
    case yb_cinstr::rsubfv:
    case yb_cinstr::rmulfv: return i.arg.pf == slot;
    case yb_cinstr::callfloat:
    case yb_cinstr::callint:
    case yb_cinstr::callstr:
    case yb_cinstr::callhostfloat:
    case yb_cinstr::callhostint:
    case yb_cinstr::callhoststr: return true;
    default: return false;
    }
}

// Whether the value classes assign a value of this type to a target of that
// one: numbers to numbers (converted), strings to strings.
bool assignable(std::uint8_t target, std::uint8_t value)
{
    return (target == isa_string) == (value == isa_string);
}

// The table hash of a scalar counter's name, the key of its loop records.
std::uint64_t counterhash(const yb_varone* counter)
{
    return yb_tablekey(yb_type_namestatic(counter->getdata(), counter->getcount())).tablehash();
}

} // namespace

// Builds one statement; every step answers false when the statement cannot
// be compiled now (the text path runs it meanwhile).
class yb_tiercompiler {
public:
    yb_tiercompiler(yb_lex& lex, std::uint32_t entry, std::uint32_t offset)
        : lex(lex), cache(*lex.cache), basic(*lex.basic), program(*basic.compiledcode), number(entry), start(offset)
    {
    }
    std::uint32_t build();
    bool unit(const yb_exprrecord& record, unsigned results, bool indexlist, yb_cunit* u);

private:
    yb_lex& lex;
    yb_lexcache& cache;
    yb_ybasic& basic;
    yb_compiledprogram& program;
    std::uint32_t number;
    std::uint32_t start;
    yb_cstatement s{};
    // The instructions of this statement, and the items of a PRINT, copied
    // into the program at the end.
    std::vector<yb_cinstr> code;
    std::vector<yb_cprintitem> items;
    std::vector<yb_creadtarget> targets;
    // Host functions may be called only where nothing can fail after them:
    // the value of an assignment to a scalar, an IF's condition, the first
    // item of a PRINT to the console.
    bool hostallowed = false;
    std::vector<yb_chostcall> hosts;

    yb_lexentry& entry() { return cache.entry(number); }
    const yb_lexentry* entryat(std::uint32_t offset) const
    {
        std::uint32_t n = cache.find(offset);
        return n ? &cache.entry(n) : nullptr;
    }
    const yb_exprrecord* recordat(std::uint32_t offset) const;
    const yb_exprrecord* valid(std::uint32_t number) const;
    // The types of the values an expression's code leaves on the stack.
    // An expression evaluated while base values of its statement are on
    // the stack begins at that depth, so that the deepest point of every
    // statement is known here and stays within the bound.
    struct typestack {
        explicit typestack(unsigned base) : base(base), depth(base), deepest(base) {}
        std::uint8_t type[yb_cmaxdepth];
        // A value pushed by one instruction (a literal or a scalar's load):
        // where that instruction is in the code; else none.
        static const std::size_t none = ~std::size_t(0);
        std::size_t single[yb_cmaxdepth];
        unsigned base;
        unsigned depth;
        unsigned deepest;
        void push(std::uint8_t t, std::size_t at = none)
        {
            single[depth] = at;
            type[depth++] = t;
            if (depth > deepest)
                deepest = depth;
        }
        std::uint8_t top() const { return type[depth - 1]; }
    };
    bool expression(const yb_exprrecord& record, unsigned results, yb_cexpr* out, bool indexlist = false,
                    unsigned base = 0);
    bool operations(const yb_exprrecord& record, typestack& t, unsigned nesting);
    static bool nearscalar(const yb_cinstr& i, std::int16_t* offset);
    bool element(const yb_exprop& op, typestack& t);
    bool binary(yb_exprop::code op, typestack& t);
    bool fuse(unsigned k, std::uint8_t l, std::uint8_t r);
    bool reverse(unsigned k, std::uint8_t l, std::uint8_t r, std::size_t left);
    bool call(std::uint32_t at, typestack& t, unsigned nesting);
    bool hostcall(yb_cinstr& instr, yb_userfun* fun, const yb_lexentry* open, std::uint32_t close);
    bool callsfinal() const;
    void emit(yb_cinstr::code op, std::uint8_t count = 0)
    {
        yb_cinstr i{};
        i.op = op;
        i.count = count;
        code.push_back(i);
    }
    bool lineend(std::uint32_t from, std::uint32_t* at) const;
    bool keyword();
    bool assignment();
    bool elementtarget();
    bool branch();
    bool next();
    bool loop();
    bool textis(const yb_lexentry* e, const yb_keyword& keyword) const;
    bool jump(bool gosub);
    bool jumpto();
    bool gosub();
    bool rem();
    bool elsepart();
    bool ret();
    bool print();
    bool read();
    bool input();
    bool targetlist(std::uint32_t offset);
    bool readelement(const yb_lexentry& name);
    bool close();
    bool kill();
    bool open();
    bool fileitem(std::uint32_t offset, bool text);
    bool statementend(const yb_lexentry* e) const;
    std::uint32_t store();
    void storeitems(const yb_cstatement* old, std::uint32_t codebase);
    void storehosts(const yb_cstatement* old, std::uint32_t codebase);
    void storetargets(const yb_cstatement* old, std::uint32_t codebase);
};

// The record of the expression whose first lexeme begins at offset, when it
// is valid for the tables as they are.
const yb_exprrecord* yb_tiercompiler::recordat(std::uint32_t offset) const
{
    const yb_lexentry* e = entryat(offset);
    return e ? valid(e->expr) : nullptr;
}

// A record the tier can type: made for the tables as they are, and ended
// where the text path could read on.  A record holding a call is one: it
// notes the call, and the arguments have records of their own.
const yb_exprrecord* yb_tiercompiler::valid(std::uint32_t n) const
{
    if (!n)
        return nullptr;
    const yb_exprrecord& r = cache.exprs[n - 1];
    return r.oddend || r.generation != basic.tablegeneration ? nullptr : &r;
}

bool yb_tiercompiler::expression(const yb_exprrecord& record, unsigned results, yb_cexpr* out, bool indexlist,
                                 unsigned base)
{
    typestack types(base);
    out->first = static_cast<std::uint32_t>(code.size());
    if (!operations(record, types, 0) || types.depth != base + results)
        return false;
    // An index list converts every value to an int.
    if (indexlist)
        for (unsigned k = 0; k < results; ++k) {
            std::uint8_t& t = types.type[types.depth - 1 - k];
            if (t == isa_string)
                return false;
            if (t == isa_float)
                emit(yb_cinstr::toindex, static_cast<std::uint8_t>(k));
            t = isa_int;
        }
    out->length = static_cast<std::uint16_t>(code.size() - out->first);
    out->type = types.type[base];
    out->results = static_cast<std::uint8_t>(results);
    if (types.deepest > s.stack)
        s.stack = static_cast<std::uint8_t>(types.deepest);
    return code.size() < 0xffff;
}

// The recorded operations, typed, appended to the code.  Mixed int and
// float operands are converted as the value classes convert them; an
// operation the value classes refuse (string arithmetic) is not compiled.
bool yb_tiercompiler::operations(const yb_exprrecord& record, typestack& t, unsigned nesting)
{
    for (const yb_exprop& op : record.ops) {
        if (t.depth == yb_cmaxdepth)
            return false;
        switch (op.op) {
        case yb_exprop::pushint:
        case yb_exprop::pushfloat:
            emit(op.op == yb_exprop::pushint ? yb_cinstr::pushint : yb_cinstr::pushfloat);
            code.back().arg.i = op.arg.i; // the union's bits, int or float
            t.push(op.op == yb_exprop::pushint ? isa_int : isa_float, code.size() - 1);
            break;
        case yb_exprop::pushstr: {
            const yb_countedstring& text = record.strings[op.arg.str];
            if (text.find(yb_const_endstring) != std::string::npos)
                return false;
            emit(yb_cinstr::pushstr);
            code.back().arg.literal = &text;
            t.push(isa_string);
            break;
        }
        case yb_exprop::loadvar: {
            std::uint8_t type;
            void* slot = valueslot(op.arg.var->get()->getptr(), &type);
            static const yb_cinstr::code loads[] = {yb_cinstr::loadfloat, yb_cinstr::loadint, yb_cinstr::loadstr};
            emit(loads[type]);
            if (type == isa_int)
                code.back().arg.pi = static_cast<int*>(slot);
            else if (type == isa_float)
                code.back().arg.pf = static_cast<float*>(slot);
            else
                code.back().arg.ps = static_cast<yb_type_string*>(slot);
            t.push(type, code.size() - 1);
            break;
        }
        case yb_exprop::loadelem:
            if (!element(op, t))
                return false;
            break;
        case yb_exprop::call:
            if (nesting > 4 || !call(op.arg.str, t, nesting))
                return false;
            break;
        case yb_exprop::neg:
            if (t.depth == t.base || t.top() == isa_string)
                return false;
            emit(t.top() == isa_int ? yb_cinstr::negi : yb_cinstr::negf);
            t.single[t.depth - 1] = typestack::none;
            break;
        default:
            if (!binary(op.op, t))
                return false;
        }
    }
    return true;
}

bool yb_tiercompiler::element(const yb_exprop& op, typestack& t)
{
    unsigned n = op.count;
    unsigned dims;
    op.arg.array->getsize(&dims);
    if (n == 0 || n > t.depth - t.base || n != dims)
        return false;
    for (unsigned k = 0; k < n; ++k) {
        std::uint8_t& index = t.type[t.depth - 1 - k];
        if (index == isa_string)
            return false;
        if (index == isa_float)
            emit(yb_cinstr::toindex, static_cast<std::uint8_t>(k));
    }
    std::uint8_t type;
    valueslot(op.arg.array->get()->getptr(), &type);
    static const yb_cinstr::code elems[] = {yb_cinstr::elemfloat, yb_cinstr::elemint, yb_cinstr::elemstr};
    static const yb_cinstr::code byscalar[] = {yb_cinstr::elemfloatv, yb_cinstr::elemintv, yb_cinstr::elemstrv};
    static const yb_cinstr::code second[] = {yb_cinstr::elemfloat2v, yb_cinstr::elemint2v, yb_cinstr::elemstr2v};
    std::int16_t offset;
    // An index that is an int scalar just loaded joins the selection; so
    // does a second one, plus or minus a small literal.
    if (n == 1 && !code.empty() && code.back().op == yb_cinstr::loadint) {
        yb_cinstr& load = code.back();
        load.right.scalar = load.arg.pi;
        load.op = byscalar[type];
    } else if (n == 2 && !code.empty() && nearscalar(code.back(), &offset)) {
        yb_cinstr& load = code.back();
        load.right.scalar = load.arg.pi;
        load.types = static_cast<std::uint16_t>(offset);
        load.count = 0;
        load.op = second[type];
    } else {
        emit(elems[type], static_cast<std::uint8_t>(n));
    }
    code.back().arg.array = op.arg.array;
    t.depth -= n;
    t.push(type);
    return true;
}

// Whether the instruction loads an int scalar plus or minus a literal that
// fits offset (a scalar alone: 0).
bool yb_tiercompiler::nearscalar(const yb_cinstr& i, std::int16_t* offset)
{
    long long by;
    switch (i.op) {
    case yb_cinstr::loadint: by = 0; break;
    case yb_cinstr::loadaddi: by = i.right.constant; break;
    case yb_cinstr::loadsubi: by = -static_cast<long long>(i.right.constant); break;
    default: return false;
    }
    if (by < INT16_MIN || by > INT16_MAX)
        return false;
    *offset = static_cast<std::int16_t>(by);
    return true;
}

bool yb_tiercompiler::binary(yb_exprop::code op, typestack& t)
{
    if (t.depth < t.base + 2)
        return false;
    std::uint8_t l = t.type[t.depth - 2], r = t.top();
    if (l == isa_string || r == isa_string) {
        if (l != r || op != yb_exprop::add)
            return false;
        emit(yb_cinstr::concat);
        --t.depth;
        return true;
    }
    bool both = l == isa_int && r == isa_int;
    unsigned k = op - yb_exprop::add;
    // The result is no single instruction's.
    std::size_t left = t.single[t.depth - 2];
    t.single[t.depth - 2] = typestack::none;
    if (fuse(k, l, r) || reverse(k, l, r, left)) {
        --t.depth;
        return true;
    }
    if (!both && l == isa_int)
        emit(yb_cinstr::tofloatunder);
    if (!both && r == isa_int)
        emit(yb_cinstr::tofloat);
    static const yb_cinstr::code ints[] = {yb_cinstr::addi, yb_cinstr::subi, yb_cinstr::muli, yb_cinstr::divi,
                                           yb_cinstr::powi};
    static const yb_cinstr::code floats[] = {yb_cinstr::addf, yb_cinstr::subf, yb_cinstr::mulf, yb_cinstr::divf,
                                             yb_cinstr::powf};
    emit(both ? ints[k] : floats[k]);
    --t.depth;
    t.type[t.depth - 1] = both ? isa_int : isa_float;
    return true;
}

// An addition, subtraction, multiplication or division of two ints or two
// floats whose right operand is the literal or scalar just pushed: the push
// becomes the operation.  An int literal added to or subtracted from the
// int scalar just loaded, or another int scalar added to it, joins the load.
bool yb_tiercompiler::fuse(unsigned k, std::uint8_t l, std::uint8_t r)
{
    if (k > 3 || l != r || l == isa_string || code.empty())
        return false;
    static const yb_cinstr::code fused[2][2][4] = {
        {{yb_cinstr::addfc, yb_cinstr::subfc, yb_cinstr::mulfc, yb_cinstr::divfc},
         {yb_cinstr::addfv, yb_cinstr::subfv, yb_cinstr::mulfv, yb_cinstr::divfv}},
        {{yb_cinstr::addic, yb_cinstr::subic, yb_cinstr::mulic, yb_cinstr::divic},
         {yb_cinstr::addiv, yb_cinstr::subiv, yb_cinstr::muliv, yb_cinstr::diviv}}};
    yb_cinstr& last = code.back();
    int scalar;
    switch (last.op) {
    case yb_cinstr::pushint:
    case yb_cinstr::pushfloat: scalar = 0; break;
    case yb_cinstr::loadint:
    case yb_cinstr::loadfloat: scalar = 1; break;
    default: return false;
    }
    last.op = fused[l == isa_int][scalar][k];
    std::size_t n = code.size();
    if (l != isa_int || n < 2 || code[n - 2].op != yb_cinstr::loadint)
        return true;
    yb_cinstr& load = code[n - 2];
    if (scalar == 0 && k < 2) {
        load.op = k == 0 ? yb_cinstr::loadaddi : yb_cinstr::loadsubi;
        load.right.constant = last.arg.i;
        code.pop_back();
    } else if (scalar == 1 && k == 0) {
        load.op = yb_cinstr::loadaddiv;
        load.right.scalar = last.arg.pi;
        code.pop_back();
    }
    return true;
}

// An addition, subtraction or multiplication of two ints or two floats
// whose left operand is a literal or a scalar pushed by one instruction and
// whose right operand took instructions of its own: the push leaves its
// place and becomes the operation, with its operand still on the left.  The
// scalar is then read after the right operand, which cannot matter unless
// the right operand calls a host function (it may change the scalar).  Int
// addition and multiplication commute exactly and keep their fused forms,
// so does a float one with a literal; with a float scalar (which may be a
// NaN, whose sign a float operation takes from its left operand) they have
// forms of their own.
bool yb_tiercompiler::reverse(unsigned k, std::uint8_t l, std::uint8_t r, std::size_t left)
{
    if (left == typestack::none || k > 2 || l != r || l == isa_string || code.size() - left < 2)
        return false;
    for (std::size_t n = left + 1; n < code.size(); ++n)
        if (code[n].callshost())
            return false;
    static const yb_cinstr::code reversed[2][2][3] = {
        {{yb_cinstr::addfc, yb_cinstr::rsubfc, yb_cinstr::mulfc},
         {yb_cinstr::raddfv, yb_cinstr::rsubfv, yb_cinstr::rmulfv}},
        {{yb_cinstr::addic, yb_cinstr::rsubic, yb_cinstr::mulic},
         {yb_cinstr::addiv, yb_cinstr::rsubiv, yb_cinstr::muliv}}};
    yb_cinstr moved = code[left];
    bool scalar = moved.op == yb_cinstr::loadint || moved.op == yb_cinstr::loadfloat;
    code.erase(code.begin() + static_cast<std::ptrdiff_t>(left));
    moved.op = reversed[l == isa_int][scalar][k];
    code.push_back(moved);
    return true;
}

// A call of a pure built-in, NAME(argument, ...), read from the cached
// lexemes around the argument records: the arguments' code, then the call.
bool yb_tiercompiler::call(std::uint32_t at, typestack& t, unsigned nesting)
{
    const yb_lexentry* name = entryat(at);
    if (!name || !name->name || name->generation != basic.tablegeneration || name->classified != lex_function)
        return false;
    yb_cinstr instr{};
    std::uint8_t result;
    if (!purebuiltin(name->foundfun, &instr, &result) &&
        !(hostallowed && hostfunction(name->foundfun, &instr, &result)))
        return false;
    const yb_lexentry* open = entryat(name->end);
    if (!open || open->name || open->kind != lex_lp)
        return false;
    std::uint32_t offset = open->end;
    unsigned count = 0;
    std::uint16_t types = 0;
    for (;;) {
        const yb_lexentry* e = entryat(offset);
        if (!e)
            return false;
        if (!e->name && e->kind == lex_rp && count == 0)
            break;
        const yb_exprrecord* argument = valid(e->expr);
        unsigned before = t.depth;
        if (!argument || count == yb_cmaxarguments || !operations(*argument, t, nesting + 1) || t.depth != before + 1)
            return false;
        types = static_cast<std::uint16_t>(types | (t.top() << (2 * count)));
        ++count;
        const yb_lexentry* after = entryat(argument->end);
        if (!after || after->name || (after->kind != lex_comma && after->kind != lex_rp))
            return false;
        if (after->kind == lex_rp) {
            offset = argument->end;
            break;
        }
        offset = after->end;
    }
    instr.count = static_cast<std::uint8_t>(count);
    instr.types = types;
    if (instr.callshost() && !hostcall(instr, name->foundfun, open, offset))
        return false;
    if (instr.op == yb_cinstr::callint && instr.arg.fi == yb_fun_len && count == 1 && types == isa_string)
        emit(yb_cinstr::lenstr); // the built-in's strlen of its one text
    else
        code.push_back(instr);
    t.depth -= count;
    t.push(result);
    return true;
}

// A host function's call: its texts as the text path gives them, each
// argument's source from behind the parenthesis or comma in front of it up
// to the comma or parenthesis behind it; close is where that parenthesis
// begins.
bool yb_tiercompiler::hostcall(yb_cinstr& instr, yb_userfun* fun, const yb_lexentry* open, std::uint32_t close)
{
    yb_chostcall c{};
    if (instr.op == yb_cinstr::callhostint) {
        c.function.fi = static_cast<yb_userfunint*>(fun)->function();
    } else if (instr.op == yb_cinstr::callhostfloat) {
        c.function.ff = static_cast<yb_userfunfloat*>(fun)->function();
    } else {
        auto* text = static_cast<yb_userfunstring*>(fun);
        c.function.fs = text->function();
        c.keeps = text->keeps();
    }
    const char* base = lex.memory->base();
    std::uint32_t from = open->end;
    for (unsigned k = 0; k < instr.count; ++k) {
        const yb_lexentry* e = entryat(from);
        const yb_exprrecord* argument = e ? valid(e->expr) : nullptr;
        const yb_lexentry* after = argument ? entryat(argument->end) : nullptr;
        if (!after)
            return false;
        std::uint32_t last = after->end - 1;
        if (last > from)
            c.texts.append(base + from, last - from);
        c.texts.push_back(yb_const_endstring);
        from = after->end;
    }
    c.texts.push_back(yb_const_endstring);
    c.close = close;
    // The block of a call without texts, laid out once.
    c.numbers = true;
    for (unsigned k = 0; k < instr.count; ++k) {
        std::uint8_t type = (instr.types >> (2 * k)) & 3;
        if (type == isa_string) {
            c.numbers = false;
            break;
        }
        unsigned* positions = type == isa_int ? c.intpos : c.floatpos;
        positions[++positions[0]] = k;
    }
    if (hosts.size() == 0xff)
        return false;
    instr.arg.i = static_cast<int>(hosts.size());
    hosts.push_back(std::move(c));
    s.callshost = true;
    return true;
}

// Whether every operation after the first host function's call cannot fail:
// none gives up, and the texts the statement makes stay within the bound,
// so that none finds its room taken.
bool yb_tiercompiler::callsfinal() const
{
    if (viewsacrosscall(code))
        return false;
    std::size_t k = 0;
    unsigned texts = 0;
    for (; k < code.size() && !code[k].callshost(); ++k)
        texts += textsmade(code[k]);
    if (k == code.size())
        return true;
    for (; k < code.size(); ++k) {
        texts += textsmade(code[k]);
        if (!infallible(code[k]))
            return false;
    }
    return texts <= yb_cmaxtexts;
}

// Where the line that the lexeme after from belongs to ends: the offset of
// its line end, as REM reads on to it.  False when a lexeme on the way is
// not in the cache yet.
bool yb_tiercompiler::lineend(std::uint32_t from, std::uint32_t* at) const
{
    for (;;) {
        const yb_lexentry* e = entryat(from);
        if (!e)
            return false;
        if (!e->name && e->kind == lex_eol) {
            *at = from;
            return true;
        }
        from = e->end;
    }
}

std::uint32_t yb_tiercompiler::build()
{
    yb_lexentry& e = entry();
    if (!e.name || e.generation != basic.tablegeneration)
        return 0;
    // The run stops in front of a statement with a line breakpoint, which
    // the text path does; compiled, the chain would have to look at every
    // statement.
    if (basic.islinebreak(start))
        return 0;
    s.start = start;
    s.tables = s.jumps = basic.tablegeneration;
    s.jumpsource = &basic.tablegeneration;
    s.resume[0] = s.resume[1] = yb_cstatement::unknown;
    bool ok;
    switch (e.classified) {
    case lex_operator: ok = keyword(); break;
    case lex_variable: ok = assignment(); break;
    case lex_array: ok = elementtarget(); break;
    default: ok = false;
    }
    return ok ? store() : 0;
}

bool yb_tiercompiler::keyword()
{
    // The keywords whose statement is only its keyword: the text goes on right
    // behind it.
    static const struct {
        yb_handler handler;
        yb_ckind kind;
    } wordonly[] = {
        {&yb_lex::op_let, yb_ckind::pass},   {&yb_lex::op_restore, yb_ckind::restore},
        {&yb_lex::op_end, yb_ckind::end},    {&yb_lex::op_stop, yb_ckind::stop},
    };

    // The keywords whose statement the compiler reads further.
    static const struct {
        yb_handler handler;
        bool (yb_tiercompiler::*build)();
    } builders[] = {
        {&yb_lex::op_if, &yb_tiercompiler::branch}, {&yb_lex::op_next, &yb_tiercompiler::next},
        {&yb_lex::op_for, &yb_tiercompiler::loop},  {&yb_lex::op_goto, &yb_tiercompiler::jumpto},
        {&yb_lex::op_gosub, &yb_tiercompiler::gosub}, {&yb_lex::op_print, &yb_tiercompiler::print},
        {&yb_lex::op_read, &yb_tiercompiler::read}, {&yb_lex::op_input, &yb_tiercompiler::input},
        {&yb_lex::op_close, &yb_tiercompiler::close}, {&yb_lex::op_kill, &yb_tiercompiler::kill},
        {&yb_lex::op_open, &yb_tiercompiler::open},  {&yb_lex::op_rem, &yb_tiercompiler::rem},
        {&yb_lex::op_else, &yb_tiercompiler::elsepart}, {&yb_lex::op_return, &yb_tiercompiler::ret},
    };
    yb_operator* op = entry().foundoperator;
    s.keyword = op;
    yb_handler h = op->handler;
    for (const auto& w : wordonly)
        if (h == w.handler) {
            s.kind = w.kind;
            s.resume[0] = entry().end;
            return true;
        }
    for (const auto& b : builders)
        if (h == b.handler)
            return (this->*b.build)();
    return false;
}

// REM passes over the rest of its line.
bool yb_tiercompiler::rem()
{
    s.kind = yb_ckind::pass;
    return lineend(entry().end, &s.resume[0]);
}

// ELSE, reached from the block before it, passes over its own block.
bool yb_tiercompiler::elsepart()
{
    s.kind = yb_ckind::pass;
    std::size_t end;
    if (!cache.findskip(entry().end, yb_lexcache::skipelse, &end))
        return false;
    s.resume[0] = static_cast<std::uint32_t>(end);
    return true;
}

bool yb_tiercompiler::ret()
{
    s.kind = yb_ckind::ret;
    s.u.lastreturn.landing = yb_cstatement::unknown;
    s.u.lastreturn.statement = 0;
    return true;
}

bool yb_tiercompiler::jumpto() { return jump(false); }
bool yb_tiercompiler::gosub() { return jump(true); }

// X = expression.
bool yb_tiercompiler::assignment()
{
    const yb_lexentry& e = entry();
    std::uint8_t type;
    void* slot = valueslot(e.foundvar->get()->getptr(), &type);
    const yb_exprrecord* value = e.assignstart() ? recordat(e.assignstart()) : nullptr;
    hostallowed = true;
    if (!value || !expression(*value, 1, &s.u.assign.value) || !assignable(type, s.u.assign.value.type) ||
        !callsfinal())
        return false;
    s.kind = yb_ckind::assign;
    // A string target is its holder: the text it holds is replaced.
    s.u.assign.slot = type == isa_string ? static_cast<void*>(e.foundvar->get()) : slot;
    s.u.assign.target = type;
    s.resume[0] = value->end;
    return true;
}

// A(I, J) = expression: the index list is evaluated before the expression.
bool yb_tiercompiler::elementtarget()
{
    const yb_lexentry& e = entry();
    yb_vararray* array = e.foundarray;
    const yb_exprrecord* indices = valid(e.indexlist);
    if (!indices)
        return false;
    const yb_lexentry* close = entryat(indices->end);
    const yb_exprrecord* value = close && close->assignstart() ? recordat(close->assignstart()) : nullptr;
    unsigned dims;
    array->getsize(&dims);
    std::uint8_t type;
    if (!value || indices->count != dims)
        return false;
    valueslot(array->get()->getptr(), &type);
    if (!expression(*indices, indices->count, &s.u.assign.indices, true) ||
        !expression(*value, 1, &s.u.assign.value) || !assignable(type, s.u.assign.value.type))
        return false;
    s.kind = yb_ckind::assign;
    s.u.assign.array = array;
    s.u.assign.target = type;
    const yb_cinstr* index = &code[s.u.assign.indices.first];
    if (dims <= 2 && s.u.assign.indices.length == dims &&
        std::all_of(index, index + dims, [](const yb_cinstr& i) { return i.op == yb_cinstr::loadint; }))
        for (unsigned k = 0; k < dims; ++k)
            s.u.assign.byscalar[k] = index[k].arg.pi;
    s.resume[0] = value->end;
    return true;
}

// IF left relation right THEN: resume[0] is the lexeme after THEN, resume[1]
// where a false condition goes on (past the block or the line), when known.
bool yb_tiercompiler::branch()
{
    const yb_lexentry& e = entry();
    const yb_ifknown known = e.ifknown();
    if (!known.after)
        return false;
    const yb_exprrecord* left = recordat(known.left);
    const yb_exprrecord* right = recordat(known.right);
    const yb_lexentry* after = entryat(known.after);
    std::uint32_t ifafter = known.after;
    std::uint8_t relation = known.relation;
    hostallowed = true;
    if (!left || !right || !after || !expression(*left, 1, &s.u.branch.left))
        return false;
    std::uint8_t l = s.u.branch.left.type;
    if (!expression(*right, 1, &s.u.branch.right, false, 1))
        return false;
    std::uint8_t r = s.u.branch.right.type;
    // A string is compared with a string only.
    if ((l == isa_string || r == isa_string) && l != r)
        return false;
    s.kind = yb_ckind::branch;
    s.u.branch.relation = relation;
    s.u.branch.type = l == r ? l : static_cast<std::uint8_t>(isa_float);
    // Mixed sides compare as floats; the left one is converted after the
    // right has been pushed.
    if (l != r && l == isa_int)
        emit(yb_cinstr::tofloatunder);
    if (l != r && r == isa_int)
        emit(yb_cinstr::tofloat);
    s.u.branch.right.length = static_cast<std::uint16_t>(code.size() - s.u.branch.right.first);
    s.resume[0] = ifafter;
    std::size_t end;
    if (!after->name && after->kind == lex_eol) {
        if (cache.findskip(after->end, yb_lexcache::skipiffalse, &end))
            s.resume[1] = static_cast<std::uint32_t>(end);
    } else {
        lineend(after->end, &s.resume[1]);
    }
    // A condition that calls the host cannot give up after the call: both
    // ways on must be known, and nothing after the call may fail.
    return !s.callshost || (s.resume[1] != yb_cstatement::unknown && callsfinal());
}

// The loop record of the counter bound into a compiled NEXT: its step,
// limit, condition and body.  False when there is none or it holds a string.
bool yb_tier::bind(yb_ybasic& basic, yb_cstatement& s)
{
    yb_cnext& n = s.u.next;
    yb_varone* counter = n.countervar;
    yb_forlabel* record = static_cast<yb_forlabel*>(
        basic.findfor(yb_type_namestatic(counter->getdata(), counter->getcount()), n.counterhash));
    if (!record || record->step->isA() == isa_string || record->limit->isA() == isa_string)
        return false;
    n.intstep = record->step->isA() == isa_int;
    n.intlimit = record->limit->isA() == isa_int;
    n.condition = static_cast<std::uint8_t>(record->condition);
    n.down = n.condition == yb_arith::loopcondition(true);
    bool forcondition = n.down || n.condition == yb_arith::loopcondition(false);
    n.allint = n.intcounter && n.intstep && n.intlimit && forcondition;
    n.floatloop = !n.intcounter && forcondition;
    if (n.intstep)
        record->step->cast(&n.step.i);
    else
        record->step->cast(&n.step.f);
    if (n.intlimit)
        record->limit->cast(&n.limit.i);
    else
        record->limit->cast(&n.limit.f);
    n.floatstep = n.intstep ? static_cast<float>(n.step.i) : n.step.f;
    n.floatlimit = n.intlimit ? static_cast<float>(n.limit.i) : n.limit.f;
    std::uint32_t body = static_cast<std::uint32_t>(std::streamoff(record->getpos()));
    if (s.resume[0] != body) {
        s.follow[0] = 0;
        n.nospin = false;
        n.checkedshape = 0;
        ++basic.compiledcode->shape;
    }
    s.resume[0] = body;
    s.jumps = basic.jumpgeneration;
    return true;
}

// NEXT with a scalar counter, bound to the loop record of that counter.
bool yb_tiercompiler::next()
{
    const yb_lexentry& e = entry();
    const yb_nextknown known = e.nextknown();
    if (!known.counter || known.tables != basic.tablegeneration)
        return false;
    std::uint8_t counting;
    void* slot = valueslot(known.counter->get()->getptr(), &counting);
    if (counting == isa_string || !known.after)
        return false;
    yb_cnext& n = s.u.next;
    n.countervar = known.counter;
    n.counterhash = counterhash(n.countervar);
    n.counter = slot;
    n.intcounter = counting == isa_int;
    s.kind = yb_ckind::next;
    s.jumpsource = &basic.jumpgeneration;
    s.resume[1] = known.after;
    return yb_tier::bind(basic, s);
}

// Whether the lexeme's text is the keyword, as the lexer's is() asks.
bool yb_tiercompiler::textis(const yb_lexentry* e, const yb_keyword& keyword) const
{
    if (!e || e->textlen + 1u != keyword.count)
        return false;
    return std::memcmp(e->text(lex.memory->base()), keyword.text, e->textlen) == 0;
}

// FOR X = start TO limit [STEP step] with a numeric scalar X: resume[0] is
// the loop's body, resume[1] behind the NEXT that ends a loop not entered
// (known once the text path has skipped it).
bool yb_tiercompiler::loop()
{
    const yb_lexentry* name = entryat(entry().end);
    if (!name || !name->name || name->generation != basic.tablegeneration || name->classified != lex_variable ||
        !name->assignstart())
        return false;
    yb_cfor& f = s.u.loop;
    f.counter = name->foundvar;
    f.counterhash = counterhash(f.counter);
    std::uint8_t type;
    void* slot = valueslot(f.counter->get()->getptr(), &type);
    const yb_exprrecord* start = recordat(name->assignstart());
    if (type == isa_string || !start || !expression(*start, 1, &f.start) || f.start.type == isa_string)
        return false;
    f.intcounter = type == isa_int;
    const yb_lexentry* to = entryat(start->end);
    if (!textis(to, yb_kw_to))
        return false;
    const yb_exprrecord* limit = recordat(to->end);
    if (!limit || !expression(*limit, 1, &f.limit, false, 1) || f.limit.type == isa_string)
        return false;
    std::uint32_t body = limit->end;
    const yb_lexentry* step = entryat(limit->end);
    f.stepgiven = textis(step, yb_kw_step);
    if (f.stepgiven) {
        const yb_exprrecord* by = recordat(step->end);
        if (!by || !expression(*by, 1, &f.step, false, 2) || f.step.type == isa_string)
            return false;
        body = by->end;
    }
    // The limit and the step are evaluated after the counter is set: one
    // that reads the counter is left to the text.
    for (std::size_t k = f.limit.first; k < code.size(); ++k)
        if (reads(code[k], slot))
            return false;
    s.kind = yb_ckind::loop;
    s.resume[0] = body;
    std::size_t end;
    const yb_lexentry* first = entryat(body);
    if (first && cache.findskip(first->end, yb_lexcache::skiploop, &end, basic.tablegeneration))
        s.resume[1] = static_cast<std::uint32_t>(end);
    return true;
}

// GOTO and GOSUB with the label number behind the keyword.
bool yb_tiercompiler::jump(bool gosub)
{
    const yb_lexentry* number = entryat(entry().end);
    if (!number || number->name || number->kind != lex_decimal)
        return false;
    char text[yb_maxlengthstring];
    std::memcpy(text, number->text(lex.memory->base()), number->textlen);
    text[number->textlen] = yb_const_endstring;
    yb_label* label = basic.findlabel(yb_type_namestatic(text, number->textlen + 1u));
    if (!label)
        return false;
    s.kind = gosub ? yb_ckind::gosub : yb_ckind::jump;
    s.jumps = basic.labelgeneration;
    s.jumpsource = &basic.labelgeneration;
    s.resume[0] = static_cast<std::uint32_t>(std::streamoff(label->getpos()));
    s.u.returnto = number->end;
    return true;
}

// Whether a PRINT ends at the lexeme: a line end, the program's end, or a
// statement keyword, which the run loop reads again or executes.
bool yb_tiercompiler::statementend(const yb_lexentry* e) const
{
    if (!e->name)
        return e->kind == lex_eol || e->kind == lex_endfile;
    return e->generation == basic.tablegeneration && e->classified == lex_operator;
}

// PRINT [# channel]: the channel's number, then for each item the TABs of
// the commas in front of it, its value and where it ends.  The statement
// ends where the text path hands back to the run loop; a separator just in
// front of that keeps the line open.
bool yb_tiercompiler::print()
{
    std::uint32_t offset = entry().end;
    const yb_lexentry* first = entryat(offset);
    if (!first)
        return false;
    s.u.print.tochannel = !first->name && first->kind == lex_sharp;
    if (s.u.print.tochannel) {
        const yb_exprrecord* number = recordat(first->end);
        if (!number || !expression(*number, 1, &s.u.print.channel) || s.u.print.channel.type == isa_string)
            return false;
        offset = number->end;
    }
    for (;;) {
        unsigned tabs = 0;
        bool separated = false;
        const yb_lexentry* e;
        while ((e = entryat(offset)) && !e->name && (e->kind == lex_sc || e->kind == lex_comma)) {
            separated = true;
            tabs += e->kind == lex_comma;
            offset = e->end;
        }
        if (!e || tabs > 0xff)
            return false;
        if (statementend(e)) {
            s.kind = yb_ckind::print;
            s.u.print.trailingtabs = static_cast<std::uint8_t>(tabs);
            s.u.print.newline = !separated;
            s.u.print.count = static_cast<std::uint8_t>(items.size());
            s.resume[0] = offset;
            return !s.callshost || callsfinal();
        }
        const yb_exprrecord* value = recordat(offset);
        if (!value || items.size() == yb_cmaxprintitems)
            return false;
        yb_cprintitem item{};
        // The values are all made before the first is written, where the
        // text writes each before it makes the next: a host function, which
        // may write to the console itself, is called only in the first item
        // of a PRINT to the console, with nothing written before it.
        hostallowed = items.empty() && tabs == 0 && !s.u.print.tochannel;
        if (!expression(*value, 1, &item.value))
            return false;
        item.tabs = static_cast<std::uint8_t>(tabs);
        item.end = value->end;
        items.push_back(item);
        offset = value->end;
    }
}

// READ with a list of scalars, commas between them optional, as the text
// reads them; a name not yet a variable, an element or anything else is
// left to the text.
bool yb_tiercompiler::read()
{
    s.kind = yb_ckind::read;
    return targetlist(entry().end);
}

// INPUT [#number,] with a list of scalars, as READ.
bool yb_tiercompiler::input()
{
    std::uint32_t offset = entry().end;
    const yb_lexentry* first = entryat(offset);
    if (!first)
        return false;
    yb_cread& in = s.u.read;
    in.tochannel = !first->name && first->kind == lex_sharp;
    if (in.tochannel) {
        const yb_exprrecord* number = recordat(first->end);
        if (!number || !expression(*number, 1, &in.channel) || in.channel.type == isa_string)
            return false;
        offset = number->end;
    }
    in.from = offset;
    s.kind = yb_ckind::input;
    return targetlist(offset);
}

// An element of a one-dimensional array read into: its index is evaluated
// once the statement has had an effect, so it must be an expression that
// cannot fail; the selection itself fails as the text's does.
bool yb_tiercompiler::readelement(const yb_lexentry& name)
{
    yb_vararray* array = name.foundarray;
    const yb_exprrecord* index = valid(name.indexlist);
    unsigned dims;
    array->getsize(&dims);
    yb_creadtarget t{nullptr, 0, array, {}};
    if (!index || index->count != 1 || dims != 1 || !expression(*index, 1, &t.index, true))
        return false;
    for (std::size_t k = t.index.first; k < code.size(); ++k)
        if (!infallible(code[k]))
            return false;
    t.at = index->end;
    targets.push_back(t);
    return true;
}

bool yb_tiercompiler::targetlist(std::uint32_t offset)
{
    for (;;) {
        const yb_lexentry* e = entryat(offset);
        if (!e)
            return false;
        if (!e->name && e->kind == lex_comma) {
            offset = e->end;
            continue;
        }
        if (statementend(e))
            break;
        if (!e->name || e->generation != basic.tablegeneration || targets.size() == yb_cmaxreadtargets)
            return false;
        if (e->classified == lex_array) {
            if (!readelement(*e))
                return false;
            offset = targets.back().at;
            e = entryat(offset);
            if (!e)
                return false;
        } else if (e->classified == lex_variable) {
            targets.push_back(yb_creadtarget{e->foundvar->get(), offset, nullptr, {}});
        } else {
            return false;
        }
        offset = e->end;
    }
    if (targets.empty())
        return false;
    s.u.read.count = static_cast<std::uint8_t>(targets.size());
    s.resume[0] = offset;
    return true;
}

// One more channel number (text false) or file name of a CLOSE or KILL,
// its expression beginning at offset.
bool yb_tiercompiler::fileitem(std::uint32_t offset, bool text)
{
    yb_cfiles& f = s.u.files;
    const yb_exprrecord* value = recordat(offset);
    if (!value || f.count == yb_cmaxfileitems || !expression(*value, 1, &f.value[f.count]) ||
        (f.value[f.count].type == isa_string) != text)
        return false;
    f.end[f.count++] = value->end;
    return true;
}

// CLOSE with a line end right behind it closes every channel; else it
// closes a list of numbers, each with or without #, as the text reads them:
// the statement ends at the first lexeme after a number that is no comma.
bool yb_tiercompiler::close()
{
    std::uint32_t offset = entry().end;
    const yb_lexentry* e = entryat(offset);
    s.kind = yb_ckind::close;
    s.resume[0] = offset;
    if (e && !e->name && e->kind == lex_eol)
        return true;
    for (;;) {
        if (!e)
            return false;
        if (!e->name && e->kind == lex_sharp)
            offset = e->end;
        if (!fileitem(offset, false))
            return false;
        offset = s.u.files.end[s.u.files.count - 1];
        e = entryat(offset);
        if (!e)
            return false;
        if (e->name || e->kind != lex_comma)
            break;
        e = entryat(offset = e->end);
    }
    s.resume[0] = offset;
    return true;
}

// KILL with a list of file names, as CLOSE reads its numbers.  Each name
// is made just before its file is removed, as the text makes it (the
// host's policy, asked for each file, may change a variable a later name
// comes from): a name after the first must be one that cannot fail.
bool yb_tiercompiler::kill()
{
    std::uint32_t offset = entry().end;
    for (;;) {
        std::size_t from = code.size();
        if (!fileitem(offset, true))
            return false;
        for (std::size_t k = from; k < code.size() && s.u.files.count > 1; ++k)
            if (!infallible(code[k]))
                return false;
        offset = s.u.files.end[s.u.files.count - 1];
        const yb_lexentry* e = entryat(offset);
        if (!e)
            return false;
        if (e->name || e->kind != lex_comma)
            break;
        offset = e->end;
    }
    s.kind = yb_ckind::kill;
    s.resume[0] = offset;
    return true;
}

// OPEN "name" FOR INPUT|OUTPUT AS FILE #number.  The name's expression
// begins with a string literal, which the text path has checked (it
// records the expression only then); the words between are read as the
// text reads them.
bool yb_tiercompiler::open()
{
    yb_copen& o = s.u.open;
    std::uint32_t offset = entry().end;
    const yb_lexentry* first = entryat(offset);
    const yb_exprrecord* name = first && !first->name && first->kind == lex_string ? recordat(offset) : nullptr;
    if (!name || !expression(*name, 1, &o.name) || o.name.type != isa_string)
        return false;
    const yb_lexentry* e = entryat(name->end);
    if (!textis(e, yb_kw_for))
        return false;
    e = entryat(e->end);
    o.output = textis(e, yb_kw_output);
    if (!o.output && !textis(e, yb_kw_input))
        return false;
    for (const yb_keyword* word : {&yb_kw_as, &yb_kw_file, &yb_kw_sharp}) {
        e = entryat(e->end);
        if (!textis(e, *word))
            return false;
    }
    const yb_exprrecord* number = recordat(e->end);
    if (!number || !expression(*number, 1, &o.number) || o.number.type == isa_string)
        return false;
    o.numberend = number->end;
    s.kind = yb_ckind::open;
    s.resume[0] = number->end;
    return true;
}

// New records of a statement into one of the program's lists, in the place
// of its old ones when they fit there; answers where they begin.  They are
// moved, so that with the room reserved nothing here allocates.
template <class V, class N>
std::uint32_t placein(V& list, bool fits, std::uint32_t oldfirst, N& fresh)
{
    std::uint32_t base = fits ? oldfirst : static_cast<std::uint32_t>(list.size());
    if (base == list.size())
        list.insert(list.end(), std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    else
        std::move(fresh.begin(), fresh.end(), list.begin() + base);
    return base;
}

// A PRINT's items into the program's list; their code moved with the
// statement's.
void yb_tiercompiler::storeitems(const yb_cstatement* old, std::uint32_t codebase)
{
    for (yb_cprintitem& item : items)
        item.value.first += codebase;
    bool fits = old && old->kind == yb_ckind::print && old->u.print.count >= items.size();
    s.u.print.firstitem = placein(program.printitems, fits, fits ? old->u.print.firstitem : 0, items);
}

// The targets of a READ or INPUT into the program's list.
void yb_tiercompiler::storetargets(const yb_cstatement* old, std::uint32_t codebase)
{
    for (yb_creadtarget& t : targets)
        if (t.array)
            t.index.first += codebase;
    bool fits = old && (old->kind == yb_ckind::read || old->kind == yb_ckind::input) &&
                old->u.read.count >= targets.size();
    s.u.read.first = placein(program.readtargets, fits, fits ? old->u.read.first : 0, targets);
}

// A statement's host function calls into the program's list, in the place
// of its old ones when they fit there; its calls renumbered.
void yb_tiercompiler::storehosts(const yb_cstatement* old, std::uint32_t codebase)
{
    bool fits = old && old->hostcount >= hosts.size();
    std::uint32_t base = placein(program.hostcalls, fits, fits ? old->firsthost : 0, hosts);
    for (std::size_t k = codebase; k < codebase + code.size(); ++k) {
        yb_cinstr& i = program.code[k];
        if (i.callshost())
            i.arg.i += static_cast<int>(base);
    }
    s.firsthost = base;
    s.hostcount = static_cast<std::uint8_t>(hosts.size());
}

// Into the program: a statement compiled before keeps its number, and its
// code its place when the new code fits there.
std::uint32_t yb_tiercompiler::store()
{
    std::uint32_t size = static_cast<std::uint32_t>(code.size());
    std::uint32_t existing = program.grow(number).statement;
    std::uint32_t base = static_cast<std::uint32_t>(program.code.size());
    // Room for everything first: from here on nothing can fail, so that a
    // statement is either stored whole or left as it was.
    room(program.code, size);
    room(program.printitems, items.size());
    room(program.hostcalls, hosts.size());
    room(program.readtargets, targets.size());
    room(program.statements, 1);
    const yb_cstatement* old = existing ? &program.statements[existing - 1] : nullptr;
    if (old && old->codelength >= size)
        base = old->codefirst;
    if (s.kind == yb_ckind::print)
        storeitems(old, base);
    if (s.kind == yb_ckind::read || s.kind == yb_ckind::input)
        storetargets(old, base);
    if (base == program.code.size())
        program.code.insert(program.code.end(), code.begin(), code.end());
    else
        std::copy(code.begin(), code.end(), program.code.begin() + base);
    s.codefirst = base;
    s.codelength = size;
    if (!hosts.empty())
        storehosts(old, base);
    yb_eachexpr(s, [base](yb_cexpr& e) { e.first += base; });
    ++program.shape;
    if (existing) {
        program.statements[existing - 1] = s;
        return existing;
    }
    program.statements.push_back(s);
    std::uint32_t n = static_cast<std::uint32_t>(program.statements.size());
    program.grow(number).statement = n;
    return n;
}

std::uint32_t yb_tier::compile(yb_lex& lex, std::uint32_t entry, std::uint32_t offset)
{
    return yb_tiercompiler(lex, entry, offset).build();
}

// An expression on its own: no host function is called (the text path
// calls them from the text), and its code goes where the unit's old code
// was when it fits there.
bool yb_tiercompiler::unit(const yb_exprrecord& record, unsigned results, bool indexlist, yb_cunit* u)
{
    yb_cexpr e;
    if (!expression(record, results, &e, indexlist))
        return false;
    std::uint32_t base = static_cast<std::uint32_t>(program.unitcode.size());
    if (u->expr.length >= code.size())
        base = u->expr.first;
    if (base == program.unitcode.size())
        program.unitcode.insert(program.unitcode.end(), code.begin(), code.end());
    else
        std::copy(code.begin(), code.end(), program.unitcode.begin() + base);
    e.first = base;
    u->expr = e;
    return true;
}

bool yb_tier::compileunit(yb_lex& lex, const yb_exprrecord& record, unsigned results, bool indexlist, yb_cunit* u)
{
    return yb_tiercompiler(lex, 0, 0).unit(record, results, indexlist, u);
}
