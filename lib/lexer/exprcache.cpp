// Expressions of a program in memory are recorded the first time they are
// evaluated from their text: the literals, variable reads, operations and
// calls, in the order the evaluator performed them.  The record is what the
// compiled tier translates: later evaluations run the expression as
// compiled code (the tier's units) and then read the lexeme that ended it,
// so every result and the lexer's state are what the text gives.  Where
// the compiled code cannot run it (no compiled form, a host function's
// call, a guard that fails), the expression is evaluated from its text
// again, which raises any error exactly where the text does.
#include <memory>

#include "../builtins/yb_builtins.h"
#include "../interpreter/ybasic.h"
#include "yb_lex.h"

void yb_lex::expr(yb_holder* result)
{
    if (recorder || !current || !basic) {
        exprsum(result);
        return;
    }
    std::uint32_t number = cache->entry(current).expr;
    if (number) {
        const yb_exprrecord& code = cache->exprs[number - 1];
        if (textonly(code) || code.generation == basic->tablegeneration) {
            if (!valuecompiled(number, result))
                exprsum(result);
            return;
        }
    }
    evaluate(result);
}

// The recorded expression run as compiled code, the lexeme that ended it
// read; false, with nothing changed, when it cannot run so.
bool yb_lex::valuecompiled(std::uint32_t number, yb_holder* result)
{
    std::uint32_t end = cache->exprs[number - 1].end;
    if (!basic->compiledvalue(*this, number, result))
        return false;
    memory->setoffset(end);
    get_lex();
    return true;
}

// Whether an expression is evaluated without recording it again: a record
// that ended oddly stays as it is, and so does any record made for the
// tables as they are.  A record holding a call is made again when the
// tables change, so that the compiled code finds it current.
bool yb_lex::textonly(const yb_exprrecord& code) const
{
    return code.never && (code.oddend || code.generation == basic->tablegeneration);
}

// Runs body with code as the record being made.
template <class F>
void yb_lex::recording(yb_exprrecord& code, F body)
{
    recorder = &code;
    try {
        body();
    } catch (...) {
        recorder = nullptr;
        throw;
    }
    recorder = nullptr;
}

// The record of the given number, when it holds no call and is valid for
// the tables as they are now.
yb_exprrecord* yb_lex::recorded(std::uint32_t number)
{
    if (!number)
        return nullptr;
    yb_exprrecord* code = &cache->exprs[number - 1];
    if (code->never || code->generation != basic->tablegeneration)
        return nullptr;
    return code;
}

void yb_lex::store(std::uint32_t* slot, yb_exprrecord&& code)
{
    code.generation = basic->tablegeneration;
    if (*slot) {
        cache->exprs[*slot - 1] = std::move(code);
    } else {
        cache->exprs.push_back(std::move(code));
        *slot = static_cast<std::uint32_t>(cache->exprs.size());
    }
}

// The number of the record of the expression whose first lexeme begins at
// the offset, 0 when there is none.
std::uint32_t yb_lex::recordnumberat(std::uint32_t exprstart) const
{
    std::uint32_t first = cache->find(exprstart);
    return first ? cache->entry(first).expr : 0;
}

// An assignment whose expression was recorded (numbered so), run as
// compiled code.  False when it cannot be: the statement is then read from
// its text.
bool yb_lex::assignrecorded(std::uint32_t number, yb_holder* target)
{
    // A number into a variable of its type: no value is made.
    if (!basic->compiledassign(*this, number, target))
        return assignvalue(number, target);
    memory->setoffset(cache->exprs[number - 1].end);
    get_lex();
    return true;
}

// The value made, then assigned as the text assigns it.
bool yb_lex::assignvalue(std::uint32_t number, yb_holder* target)
{
    yb_holder value;
    if (!valuecompiled(number, &value))
        return false;
    target->asg(&value);
    keepterminated(target);
    return true;
}

// The index list behind an array name, run as compiled code when it was
// recorded.
void yb_lex::readindexlist(unsigned* values, unsigned* count)
{
    if (recorder || !current || !basic) {
        readindexlisttext(values, count);
        return;
    }
    std::uint32_t name = current;
    std::uint32_t number = cache->entry(name).indexlist;
    if (number) {
        const yb_exprrecord& code = cache->exprs[number - 1];
        if (textonly(code) || code.generation == basic->tablegeneration) {
            unsigned n = code.count;
            std::uint32_t end = code.end;
            if (onescalar(number, values) || basic->compiledindices(*this, number, n, values)) {
                *count = n;
                memory->setoffset(end);
                get_lex();
                return;
            }
            readindexlisttext(values, count);
            return;
        }
    }
    yb_exprrecord code;
    recording(code, [&] { readindexlisttext(values, count); });
    if (!usablecache())
        return;
    code.count = static_cast<std::uint8_t>(*count);
    code.end = static_cast<std::uint32_t>(std::streamoff(putbackpos));
    store(&cache->entry(name).indexlist, std::move(code));
}

// Evaluates from the text, recording what is done.
void yb_lex::evaluate(yb_holder* result)
{
    std::uint32_t first = current;
    yb_exprrecord code;
    recording(code, [&] { exprsum(result); });
    if (!usablecache())
        return;
    // A lexeme that keeps the previous text ends the expression: compiled
    // code could not give it the text it would have.
    if (type == lex_other)
        code.never = code.oddend = true;
    code.end = static_cast<std::uint32_t>(std::streamoff(putbackpos));
    store(&cache->entry(first).expr, std::move(code));
}

void yb_lex::record(yb_exprop::code op)
{
    if (recorder)
        recorder->ops.push_back(yb_exprop{op, 0, {0}});
}

// A call runs host code and reads its argument texts from the stream: the
// expression is always evaluated from its text.  The record notes where the
// function's name begins; the arguments, evaluated meanwhile, are recorded
// as expressions of their own.
void yb_lex::recordedcall(yb_userfun* fun, yb_holder* result)
{
    if (purecalls && !yb_ispurebuiltin(fun))
        yb_errorgeneration(yb_errnocall);
    yb_exprrecord* outer = recorder;
    if (outer) {
        outer->never = true;
        outer->ops.push_back(yb_exprop{yb_exprop::call, 0, {0}});
        outer->ops.back().arg.str = static_cast<std::uint32_t>(std::streamoff(putbackpos));
        recorder = nullptr;
    }
    callfunction(fun, result);
    recorder = outer;
}

namespace {

// The value a record computes when all it does is read one scalar: that
// variable's own value, for readers that neither keep nor change it.
yb_var* scalarread(const yb_exprrecord& code)
{
    if (code.ops.size() != 1 || code.ops[0].op != yb_exprop::loadvar)
        return nullptr;
    return code.ops[0].arg.var->get()->getptr();
}

} // namespace

// An index list of one scalar read: its value as the index, without a copy.
// False when the list is another one or the index is below 1.
bool yb_lex::onescalar(std::uint32_t number, unsigned* values)
{
    const yb_exprrecord* code = recorded(number);
    yb_var* own = code && code->count == 1 ? scalarread(*code) : nullptr;
    if (!own)
        return false;
    int v;
    own->cast(&v);
    return yb_vararray::index(v, values);
}

yb_var* yb_lex::exprinplace(yb_holder* scratch)
{
    if (!recorder && current && basic) {
        if (const yb_exprrecord* code = recorded(cache->entry(current).expr)) {
            if (yb_var* own = scalarread(*code)) {
                memory->setoffset(code->end);
                get_lex();
                return own;
            }
        }
    }
    expr(scratch);
    return scratch->getptr();
}

// The value of a recorded expression, without reading any lexeme: the
// variable's own value for a read of one scalar, otherwise the compiled
// code's result in scratch.  Null when it cannot run so.
yb_var* yb_lex::valuerecorded(std::uint32_t exprstart, yb_holder* scratch)
{
    std::uint32_t number = recordnumberat(exprstart);
    if (const yb_exprrecord* code = recorded(number))
        if (yb_var* own = scalarread(*code))
            return own;
    if (!number || !basic->compiledvalue(*this, number, scratch))
        return nullptr;
    return scratch->getptr();
}

// An IF statement whose parts were recorded: both expressions run and
// compared, then the lexeme after THEN read.  -1 when the statement must be
// read from its text (an expression that cannot run compiled, or a
// comparison that fails, which the text raises where it stands);
// otherwise whether the relation holds.
int yb_lex::ifrecorded(const yb_ifknown& k)
{
    std::uint32_t left = recordnumberat(k.left), right = recordnumberat(k.right);
    int holds = left && right ? basic->compiledcompare(*this, left, right, k.relation) : -1;
    if (holds >= 0) {
        memory->setoffset(k.after);
        get_lex();
        return holds;
    }
    return ifvalues(k);
}

// The same with the values of both sides made (an expression that cannot
// run compiled, or sides the compiled code does not compare).
int yb_lex::ifvalues(const yb_ifknown& k)
{
    yb_holder lefthold, righthold;
    yb_var* left = valuerecorded(k.left, &lefthold);
    yb_var* right = left ? valuerecorded(k.right, &righthold) : nullptr;
    if (!right)
        return -1;
    bool holds;
    try {
        holds = left->compare(right, static_cast<yb_var::yb_type_if>(k.relation));
    } catch (const yb_err&) {
        return -1;
    }
    memory->setoffset(k.after);
    get_lex();
    return holds ? 1 : 0;
}
