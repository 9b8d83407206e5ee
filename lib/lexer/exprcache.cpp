// Expressions of a program in memory are recorded the first time they are
// evaluated from their text: the literals, variable reads and operations,
// in the order the evaluator performed them.  Later evaluations replay the
// record with the same value operations and then read the lexeme that ended
// the expression, so every result and the lexer's state are what the text
// gives.  A record of an expression holding a call is never replayed (the
// call reads its arguments from the text); it notes where the call stands,
// and each argument has a record of its own.  When a
// replay meets an error, the expression is evaluated again from its text,
// which raises that error exactly where the text does.
#include <memory>

#include "../builtins/yb_builtins.h"
#include "../interpreter/ybasic.h"
#include "yb_lex.h"

namespace {
bool updatesfirst(const decltype(yb_exprrecord::ops)& ops);
}

void yb_lex::expr(yb_holder* result)
{
    if (recorder || !current || !basic) {
        exprsum(result);
        return;
    }
    std::uint32_t first = current;
    std::streamoff start = std::streamoff(putbackpos);
    std::uint32_t number = cache->entry(first).expr;
    if (number) {
        const yb_exprrecord& code = cache->exprs[number - 1];
        if (textonly(code)) {
            exprsum(result);
            return;
        }
        if (!code.never && code.generation == basic->tablegeneration) {
            if (replayinto(code, result))
                return;
            memory->setoffset(start);
            get_lex();
            exprsum(result);
            return;
        }
    }
    evaluate(result);
}

// Whether an expression is evaluated from its text without recording it
// again: its record is never replayed and stays as it is.  A record holding
// a call is made again when the tables change, so that the compiled
// statements find it current.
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

// The record of the given number, when it is valid for the tables as they
// are now.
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
    code.updates = !code.never && updatesfirst(code.ops);
    if (*slot) {
        cache->exprs[*slot - 1] = std::move(code);
    } else {
        cache->exprs.push_back(std::move(code));
        *slot = static_cast<std::uint32_t>(cache->exprs.size());
    }
}

// The valid record of the expression whose first lexeme begins at the
// offset, null when there is none.
yb_exprrecord* yb_lex::recordat(std::uint32_t exprstart)
{
    std::uint32_t first = cache->find(exprstart);
    return first ? recorded(cache->entry(first).expr) : nullptr;
}

// An assignment whose expression was recorded: replayed, or evaluated from
// its text when the replay meets an error.  False when there is no record.
bool yb_lex::assignrecorded(std::uint32_t exprstart, yb_holder* target)
{
    yb_exprrecord* code = recordat(exprstart);
    if (!code)
        return false;
    if (code->updates && code->ops[0].arg.var->get() == target && updaterecorded(*code, target)) {
        keepterminated(target);
        return true;
    }
    if (code->ops.size() == 1 && assignliteral(*code, target))
        return true;
    yb_holder value;
    if (!replayinto(*code, &value)) {
        memory->setoffset(exprstart);
        get_lex();
        exprsum(&value);
    }
    target->asg(&value);
    keepterminated(target);
    return true;
}

// The index list behind an array name, replayed when it was recorded.
void yb_lex::readindexlist(unsigned* values, unsigned* count)
{
    if (recorder || !current || !basic) {
        readindexlisttext(values, count);
        return;
    }
    std::uint32_t name = current;
    std::streamoff start = std::streamoff(putbackpos);
    std::uint32_t number = cache->entry(name).indexlist;
    if (yb_exprrecord* code = recorded(number)) {
        if (runindexlist(*code, values)) {
            *count = code->count;
            return;
        }
        memory->setoffset(start);
        get_lex();
        readindexlisttext(values, count);
        return;
    }
    if (number && textonly(cache->exprs[number - 1])) {
        readindexlisttext(values, count);
        return;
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
    // A lexeme that keeps the previous text ends the expression: replaying
    // could not give it the text it would have.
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

// Owns the values on the replay stack; a record never needs more than one
// slot per operation.
class valuestack {
public:
    explicit valuestack(std::size_t capacity)
        : values(capacity <= inlineslots ? slots : new yb_var*[capacity]), count(0) {}
    ~valuestack()
    {
        while (count)
            delete values[--count];
        if (values != slots)
            delete[] values;
    }
    valuestack(const valuestack&) = delete;
    valuestack& operator=(const valuestack&) = delete;
    void push(yb_var* v) { values[count++] = v; }
    void replacetop(yb_var* v)
    {
        delete values[count - 1];
        values[count - 1] = v;
    }
    yb_var* pop() { return values[--count]; }
    yb_var* top() const { return values[count - 1]; }
    yb_var* at(std::size_t fromtop) const { return values[count - 1 - fromtop]; }

private:
    static const std::size_t inlineslots = 16;
    yb_var* slots[inlineslots];
    yb_var** values;
    std::size_t count;
};

// The two top values combined as the evaluator combines them; the one that
// does not hold the result is destroyed.
void combine(valuestack& stack, yb_exprop::code op)
{
    yb_var* r = stack.at(0);
    yb_var* l = stack.at(1);
    yb_var* res = yb_apply(l, r, op);
    stack.pop();
    stack.pop();
    stack.push(res);
    delete (res == l ? r : l);
}

// The top count values as indices, each an integer of at least 1.
void indexvalues(valuestack& stack, unsigned* indices, unsigned count)
{
    for (unsigned k = count; k-- > 0;) {
        int v;
        stack.top()->cast(&v);
        if (!yb_vararray::index(v, &indices[k]))
            yb_errorgeneration(yb_err29);
        delete stack.pop();
    }
}

yb_var* element(valuestack& stack, yb_vararray* array, unsigned count)
{
    unsigned indices[yb_maxarraydimention];
    indexvalues(stack, indices, count);
    array->setsize(indices, count);
    return array->get()->getptr()->duplicate();
}

// Calls f with the numeric literal the operation pushes, made on the stack;
// false for any other operation.
template <class F>
bool withliteral(const yb_exprop& op, F f)
{
    if (op.op == yb_exprop::pushint) {
        yb_int literal(op.arg.i);
        f(&literal);
        return true;
    }
    if (op.op == yb_exprop::pushfloat) {
        yb_float literal(op.arg.f);
        f(&literal);
        return true;
    }
    return false;
}

bool isbinary(yb_exprop::code op)
{
    return op >= yb_exprop::add && op != yb_exprop::neg;
}

// The top value combined with a literal right operand made on the stack.
// When the literal holds the result, a copy of it replaces the top value.
void combineliteral(valuestack& stack, const yb_exprop& literal, yb_exprop::code op)
{
    withliteral(literal, [&stack, op](yb_var* r) {
        yb_var* l = stack.top();
        if (yb_apply(l, r, op) != l)
            stack.replacetop(r->duplicate());
    });
}

// Performs the recorded operations from first up to last; the values are
// left on the stack.
void replay(const yb_exprrecord& code, const yb_exprop* first, const yb_exprop* last, valuestack& stack)
{
    for (; first != last; ++first) {
        const yb_exprop& op = *first;
        if ((op.op == yb_exprop::pushint || op.op == yb_exprop::pushfloat) && first + 1 != last &&
            isbinary(first[1].op)) {
            combineliteral(stack, op, first[1].op);
            ++first;
            continue;
        }
        switch (op.op) {
        case yb_exprop::pushint: stack.push(new yb_int(op.arg.i)); break;
        case yb_exprop::pushfloat: stack.push(new yb_float(op.arg.f)); break;
        case yb_exprop::pushstr: {
            const yb_countedstring& s = code.strings[op.arg.str];
            stack.push(new yb_str(s.c_str(), static_cast<unsigned>(s.size() + 1)));
            break;
        }
        case yb_exprop::loadvar: stack.push(op.arg.var->get()->getptr()->duplicate()); break;
        case yb_exprop::loadelem: stack.push(element(stack, op.arg.array, op.count)); break;
        case yb_exprop::neg: stack.top()->uniminus(); break;
        default: combine(stack, op.op); break;
        }
    }
}

void replay(const yb_exprrecord& code, valuestack& stack)
{
    replay(code, code.ops.data(), code.ops.data() + code.ops.size(), stack);
}

// x = x op r in x's own value; r, owned by the caller, may be changed.
void update(yb_var* x, yb_var* r, yb_exprop::code op)
{
    if (yb_apply(x, r, op) != x)
        x->asgtake(r);
}

// Whether the operations begin with a read of one scalar that no operation
// but the last one uses, and that one combines it with all the rest.
bool updatesfirst(const decltype(yb_exprrecord::ops)& ops)
{
    std::size_t n = ops.size();
    if (n < 3 || ops[0].op != yb_exprop::loadvar || ops[n - 1].op < yb_exprop::add || ops[n - 1].op == yb_exprop::neg)
        return false;
    std::size_t depth = 1;
    for (std::size_t k = 1; k + 1 < n; ++k) {
        switch (ops[k].op) {
        case yb_exprop::pushint:
        case yb_exprop::pushfloat:
        case yb_exprop::pushstr:
        case yb_exprop::loadvar: ++depth; break;
        case yb_exprop::loadelem: depth = depth + 1 - ops[k].count; break;
        case yb_exprop::neg: break;
        default: --depth; break;
        }
        if (depth < 2)
            return false;
    }
    return depth == 2;
}

// The value a record computes when all it does is read one scalar: that
// variable's own value, for readers that neither keep nor change it.
yb_var* scalarread(const yb_exprrecord& code)
{
    if (code.ops.size() != 1 || code.ops[0].op != yb_exprop::loadvar)
        return nullptr;
    return code.ops[0].arg.var->get()->getptr();
}

} // namespace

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

// Runs the replay in body.  An error in it, or a body that answers false,
// answers false with the stream where it was, so that the caller can read
// the text, which raises the error where the text does.  Otherwise the
// lexeme that ended the expression is read.
template <class F>
bool yb_lex::replayed(const yb_exprrecord& code, F body)
{
    std::uint32_t end = code.end;
    try {
        if (!body())
            return false;
    } catch (const yb_err&) {
        return false;
    }
    memory->setoffset(end);
    get_lex();
    return true;
}

bool yb_lex::replayinto(const yb_exprrecord& code, yb_holder* result)
{
    return replayed(code, [&] {
        valuestack stack(code.ops.size());
        replay(code, stack);
        result->setptr(stack.pop());
        return true;
    });
}

// X = X op rest, with X's own value as the left operand: no copy of X is
// made, and a literal operand lives on the stack.  An operation that fails
// leaves X as it was, so the text can still be evaluated.
bool yb_lex::updaterecorded(const yb_exprrecord& code, yb_holder* target)
{
    return replayed(code, [&] {
        const yb_exprop* last = code.ops.data() + code.ops.size() - 1;
        yb_var* x = target->getptr();
        auto byliteral = [x, last](yb_var* literal) { update(x, literal, last->op); };
        if (code.ops.size() != 3 || !withliteral(code.ops[1], byliteral)) {
            valuestack stack(code.ops.size());
            replay(code, code.ops.data() + 1, last, stack);
            update(x, stack.top(), last->op);
        }
        return true;
    });
}

// X = literal, without a value object on the heap.  False, with X as it
// was, when there is no numeric literal or the assignment fails.
bool yb_lex::assignliteral(const yb_exprrecord& code, yb_holder* target)
{
    yb_var* x = target->getptr();
    return replayed(code, [&] { return withliteral(code.ops[0], [x](yb_var* literal) { x->asgtake(literal); }); });
}

bool yb_lex::runindexlist(const yb_exprrecord& code, unsigned* values)
{
    return replayed(code, [&] {
        // One index read from a scalar: no copy of it is made.
        if (yb_var* own = code.count == 1 ? scalarread(code) : nullptr) {
            int v;
            own->cast(&v);
            values[0] = static_cast<unsigned>(v);
            return v > 0;
        }
        valuestack stack(code.ops.size());
        replay(code, stack);
        indexvalues(stack, values, code.count);
        return true;
    });
}

// The value of a recorded expression, without reading any lexeme: the
// variable's own value for a read of one scalar, otherwise the replay's
// result in scratch.  Null when there is no valid record or its replay
// meets an error.
yb_var* yb_lex::valuerecorded(std::uint32_t exprstart, yb_holder* scratch)
{
    const yb_exprrecord* code = recordat(exprstart);
    if (!code)
        return nullptr;
    if (yb_var* own = scalarread(*code))
        return own;
    try {
        valuestack stack(code->ops.size());
        replay(*code, stack);
        scratch->setptr(stack.pop());
    } catch (const yb_err&) {
        return nullptr;
    }
    return scratch->getptr();
}

// An IF statement whose parts were recorded: both expressions replayed and
// compared, then the lexeme after THEN read.  -1 when the statement must be
// read from its text (no valid records, or an error that the text raises
// where it stands); otherwise whether the relation holds.
int yb_lex::ifrecorded(const yb_ifknown& k)
{
    std::uint32_t after = k.after;
    std::uint32_t rightstart = k.right;
    yb_var::yb_type_if relation = static_cast<yb_var::yb_type_if>(k.relation);
    yb_holder lefthold, righthold;
    yb_var* left = valuerecorded(k.left, &lefthold);
    if (!left)
        return -1;
    bool holds;
    try {
        // A numeric literal on the right is compared from the stack.
        const yb_exprrecord* code = recordat(rightstart);
        if (!code || code->ops.size() != 1 ||
            !withliteral(code->ops[0], [&](yb_var* right) { holds = left->compare(right, relation); })) {
            yb_var* right = valuerecorded(rightstart, &righthold);
            if (!right)
                return -1;
            holds = left->compare(right, relation);
        }
    } catch (const yb_err&) {
        return -1;
    }
    memory->setoffset(after);
    get_lex();
    return holds ? 1 : 0;
}

