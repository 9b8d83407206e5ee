// Translation of a statement into its compiled form, from what the text path
// recorded when it ran the statement: nothing here reads the program text
// again except the lexemes the cache already holds.
#include <cstring>

#include "../interpreter/ybasic.h"
#include "../statements/yb_forlabel.h"
#include "yb_compiled.h"

namespace {

// Operand stacks of compiled expressions hold at most this many slots; an
// expression that needs more runs from its text.
const unsigned maxdepth = 16;

// The slot of a scalar's value and whether it is an int; null for a string.
void* valueslot(yb_var* value, bool* isint)
{
    switch (value->isA()) {
    case isa_int: *isint = true; return &static_cast<yb_int*>(value)->value;
    case isa_float: *isint = false; return &static_cast<yb_float*>(value)->value;
    default: return nullptr;
    }
}

} // namespace

// Builds one statement; every step answers false when the statement cannot
// be compiled now (the text path runs it meanwhile).
class yb_tiercompiler {
public:
    yb_tiercompiler(yb_lex& lex, std::uint32_t entry, std::uint32_t offset)
        : lex(lex), cache(*lex.cache), basic(*lex.basic), program(cache.compiled), number(entry), start(offset)
    {
    }
    std::uint32_t build();

private:
    yb_lex& lex;
    yb_lexcache& cache;
    yb_ybasic& basic;
    yb_compiledprogram& program;
    std::uint32_t number;
    std::uint32_t start;
    yb_cstatement s{};
    // The instructions of this statement, copied into the program at the end.
    std::vector<yb_cinstr> code;

    yb_lexentry& entry() { return cache.entry(number); }
    const yb_lexentry* entryat(std::uint32_t offset) const
    {
        std::uint32_t n = cache.find(offset);
        return n ? &cache.entry(n) : nullptr;
    }
    const yb_compiledexpr* recordat(std::uint32_t offset) const;
    const yb_compiledexpr* valid(std::uint32_t number) const;
    bool expression(const yb_compiledexpr& record, unsigned results, yb_cexpr* out, bool indexlist = false);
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
    bool jump(bool gosub);
    std::uint32_t store();
};

// The record of the expression whose first lexeme begins at offset, when it
// is valid for the tables as they are.
const yb_compiledexpr* yb_tiercompiler::recordat(std::uint32_t offset) const
{
    const yb_lexentry* e = entryat(offset);
    return e ? valid(e->expr) : nullptr;
}

const yb_compiledexpr* yb_tiercompiler::valid(std::uint32_t n) const
{
    if (!n)
        return nullptr;
    const yb_compiledexpr& r = cache.exprs[n - 1];
    return r.never || r.generation != basic.tablegeneration ? nullptr : &r;
}

// The recorded operations typed.  Strings are left to the text path.
bool yb_tiercompiler::expression(const yb_compiledexpr& record, unsigned results, yb_cexpr* out, bool indexlist)
{
    bool isint[maxdepth];
    unsigned depth = 0;
    out->first = static_cast<std::uint32_t>(code.size());
    for (const yb_exprop& op : record.ops) {
        switch (op.op) {
        case yb_exprop::pushint:
        case yb_exprop::pushfloat:
            if (depth == maxdepth)
                return false;
            emit(op.op == yb_exprop::pushint ? yb_cinstr::pushint : yb_cinstr::pushfloat);
            code.back().arg.i = op.arg.i; // the union's bits, int or float
            isint[depth++] = op.op == yb_exprop::pushint;
            break;
        case yb_exprop::loadvar: {
            bool i;
            void* slot = valueslot(op.arg.var->get()->getptr(), &i);
            if (!slot || depth == maxdepth)
                return false;
            emit(i ? yb_cinstr::loadint : yb_cinstr::loadfloat);
            if (i)
                code.back().arg.pi = static_cast<int*>(slot);
            else
                code.back().arg.pf = static_cast<float*>(slot);
            isint[depth++] = i;
            break;
        }
        case yb_exprop::loadelem: {
            unsigned n = op.count;
            unsigned dims;
            op.arg.array->getsize(&dims);
            if (n == 0 || n > depth || n != dims)
                return false;
            for (unsigned k = 0; k < n; ++k)
                if (!isint[depth - 1 - k]) {
                    emit(yb_cinstr::toindex, static_cast<std::uint8_t>(k));
                    isint[depth - 1 - k] = true;
                }
            bool i;
            if (!valueslot(op.arg.array->get()->getptr(), &i))
                return false;
            emit(i ? yb_cinstr::elemint : yb_cinstr::elemfloat, static_cast<std::uint8_t>(n));
            code.back().arg.array = op.arg.array;
            depth -= n;
            isint[depth++] = i;
            break;
        }
        case yb_exprop::neg:
            if (depth == 0)
                return false;
            emit(isint[depth - 1] ? yb_cinstr::negi : yb_cinstr::negf);
            break;
        case yb_exprop::pushstr:
            return false;
        default: {
            if (depth < 2)
                return false;
            bool both = isint[depth - 1] && isint[depth - 2];
            if (!both && isint[depth - 2])
                emit(yb_cinstr::tofloatunder);
            if (!both && isint[depth - 1])
                emit(yb_cinstr::tofloat);
            static const yb_cinstr::code ints[] = {yb_cinstr::addi, yb_cinstr::subi, yb_cinstr::muli, yb_cinstr::divi,
                                                   yb_cinstr::powi};
            static const yb_cinstr::code floats[] = {yb_cinstr::addf, yb_cinstr::subf, yb_cinstr::mulf,
                                                     yb_cinstr::divf, yb_cinstr::powf};
            unsigned k = op.op - yb_exprop::add;
            emit(both ? ints[k] : floats[k]);
            --depth;
            isint[depth - 1] = both;
            break;
        }
        }
    }
    if (depth != results)
        return false;
    // An index list converts every value to an int.
    if (indexlist)
        for (unsigned k = 0; k < results; ++k)
            if (!isint[depth - 1 - k])
                emit(yb_cinstr::toindex, static_cast<std::uint8_t>(k));
    out->length = static_cast<std::uint16_t>(code.size() - out->first);
    out->isint = isint[0];
    out->results = static_cast<std::uint8_t>(results);
    return code.size() < 0xffff;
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
    yb_operator* op = entry().foundoperator;
    s.keyword = op;
    yb_handler h = op->handler;
    std::uint32_t after = entry().end;
    if (h == &yb_lex::op_let) {
        s.kind = yb_ckind::pass;
        s.resume[0] = after;
        return true;
    }
    if (h == &yb_lex::op_rem) {
        s.kind = yb_ckind::pass;
        return lineend(after, &s.resume[0]);
    }
    if (h == &yb_lex::op_else) {
        s.kind = yb_ckind::pass;
        std::size_t end;
        if (!cache.findskip(after, 2, &end))
            return false;
        s.resume[0] = static_cast<std::uint32_t>(end);
        return true;
    }
    if (h == &yb_lex::op_return) {
        s.kind = yb_ckind::ret;
        return true;
    }
    if (h == &yb_lex::op_if)
        return branch();
    if (h == &yb_lex::op_next)
        return next();
    if (h == &yb_lex::op_goto)
        return jump(false);
    if (h == &yb_lex::op_gosub)
        return jump(true);
    return false;
}

// X = expression.
bool yb_tiercompiler::assignment()
{
    const yb_lexentry& e = entry();
    bool isint = false;
    void* slot = valueslot(e.foundvar->get()->getptr(), &isint);
    const yb_compiledexpr* value = e.assignstart ? recordat(e.assignstart) : nullptr;
    if (!slot || !value || !expression(*value, 1, &s.u.assign.value))
        return false;
    s.kind = yb_ckind::assign;
    s.u.assign.slot = slot;
    s.u.assign.intarget = isint;
    s.resume[0] = value->end;
    return true;
}

// A(I, J) = expression: the index list is evaluated before the expression.
bool yb_tiercompiler::elementtarget()
{
    const yb_lexentry& e = entry();
    yb_vararray* array = e.foundarray;
    const yb_compiledexpr* indices = valid(e.indexlist);
    if (!indices)
        return false;
    const yb_lexentry* close = entryat(indices->end);
    const yb_compiledexpr* value = close && close->assignstart ? recordat(close->assignstart) : nullptr;
    unsigned dims;
    array->getsize(&dims);
    bool isint = false;
    if (!value || indices->count != dims || !valueslot(array->get()->getptr(), &isint))
        return false;
    if (!expression(*indices, indices->count, &s.u.assign.indices, true) || !expression(*value, 1, &s.u.assign.value))
        return false;
    s.kind = yb_ckind::assign;
    s.u.assign.array = array;
    s.u.assign.intarget = isint;
    s.resume[0] = value->end;
    return true;
}

// IF left relation right THEN: resume[0] is the lexeme after THEN, resume[1]
// where a false condition goes on (past the block or the line), when known.
bool yb_tiercompiler::branch()
{
    const yb_lexentry& e = entry();
    if (!e.ifafter)
        return false;
    const yb_compiledexpr* left = recordat(e.ifleft);
    const yb_compiledexpr* right = recordat(e.ifright);
    const yb_lexentry* after = entryat(e.ifafter);
    std::uint32_t ifafter = e.ifafter;
    std::uint8_t relation = e.ifrelation;
    if (!left || !right || !after || !expression(*left, 1, &s.u.branch.left))
        return false;
    bool leftint = s.u.branch.left.isint;
    if (!expression(*right, 1, &s.u.branch.right))
        return false;
    bool rightint = s.u.branch.right.isint;
    s.kind = yb_ckind::branch;
    s.u.branch.relation = relation;
    s.u.branch.isint = leftint && rightint;
    // Mixed sides compare as floats; the left one is converted after the
    // right has been pushed.
    if (!s.u.branch.isint && leftint)
        emit(yb_cinstr::tofloatunder);
    if (!s.u.branch.isint && rightint)
        emit(yb_cinstr::tofloat);
    s.u.branch.right.length = static_cast<std::uint16_t>(code.size() - s.u.branch.right.first);
    s.resume[0] = ifafter;
    std::size_t end;
    if (!after->name && after->kind == lex_eol) {
        if (cache.findskip(after->end, 1, &end))
            s.resume[1] = static_cast<std::uint32_t>(end);
    } else {
        lineend(after->end, &s.resume[1]);
    }
    return true;
}

// NEXT with a scalar counter, bound to the loop record of that counter.
bool yb_tiercompiler::next()
{
    const yb_lexentry& e = entry();
    if (!e.nextcounter || e.nextgeneration != basic.tablegeneration)
        return false;
    yb_varone* counter = e.nextcounter;
    yb_forlabel* record = yb_findcommon<yb_forlabel>(
        yb_type_namestatic(counter->getdata(), counter->getcount()), basic.fortable);
    bool intcounter, intstep, intlimit;
    void* slot = valueslot(counter->get()->getptr(), &intcounter);
    if (!record || !slot || !valueslot(record->step, &intstep) || !valueslot(record->limit, &intlimit))
        return false;
    yb_cnext& n = s.u.next;
    n.counter = slot;
    n.intcounter = intcounter;
    n.intstep = intstep;
    n.intlimit = intlimit;
    n.condition = static_cast<std::uint8_t>(record->condition);
    if (intstep)
        record->step->cast(&n.step.i);
    else
        record->step->cast(&n.step.f);
    if (intlimit)
        record->limit->cast(&n.limit.i);
    else
        record->limit->cast(&n.limit.f);
    s.kind = yb_ckind::next;
    s.jumps = basic.jumpgeneration;
    s.jumpsource = &basic.jumpgeneration;
    s.resume[0] = static_cast<std::uint32_t>(std::streamoff(record->getpos()));
    s.resume[1] = e.nextafter;
    return e.nextafter != 0;
}

// GOTO and GOSUB with the label number behind the keyword.
bool yb_tiercompiler::jump(bool gosub)
{
    const yb_lexentry* number = entryat(entry().end);
    if (!number || number->name || number->kind != lex_decimal)
        return false;
    char text[yb_maxlengthstring];
    const char* from = number->textlen < sizeof number->shorttext ? number->shorttext
                                                                   : lex.memory->base() + number->textoff;
    std::memcpy(text, from, number->textlen);
    text[number->textlen] = yb_const_endstring;
    yb_label* label = yb_findcommon<yb_label>(yb_type_namestatic(text, number->textlen + 1u), basic.labeltable);
    if (!label)
        return false;
    s.kind = gosub ? yb_ckind::gosub : yb_ckind::jump;
    s.jumps = basic.labelgeneration;
    s.jumpsource = &basic.labelgeneration;
    s.resume[0] = static_cast<std::uint32_t>(std::streamoff(label->getpos()));
    s.u.returnto = number->end;
    return true;
}

// Into the program: a statement compiled before keeps its number, and its
// code its place when the new code fits there.
std::uint32_t yb_tiercompiler::store()
{
    std::uint32_t size = static_cast<std::uint32_t>(code.size());
    std::uint32_t existing = entry().statement;
    std::uint32_t base = static_cast<std::uint32_t>(program.code.size());
    if (existing) {
        const yb_cstatement& old = program.statements[existing - 1];
        if (old.codelength >= size)
            base = old.codefirst;
    }
    if (base == program.code.size())
        program.code.insert(program.code.end(), code.begin(), code.end());
    else
        std::copy(code.begin(), code.end(), program.code.begin() + base);
    s.codefirst = base;
    s.codelength = size;
    if (s.kind == yb_ckind::assign) {
        s.u.assign.value.first += base;
        s.u.assign.indices.first += base;
    } else if (s.kind == yb_ckind::branch) {
        s.u.branch.left.first += base;
        s.u.branch.right.first += base;
    }
    if (existing) {
        program.statements[existing - 1] = s;
        return existing;
    }
    program.statements.push_back(s);
    std::uint32_t n = static_cast<std::uint32_t>(program.statements.size());
    entry().statement = n;
    return n;
}

std::uint32_t yb_tier::compile(yb_lex& lex, std::uint32_t entry, std::uint32_t offset)
{
    return yb_tiercompiler(lex, entry, offset).build();
}
