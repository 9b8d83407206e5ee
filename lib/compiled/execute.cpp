// The chain of compiled statements: each runs on typed slots and names the
// statement after it; the lexer is brought back only where the chain ends.
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "../interpreter/ybasic.h"
#include "../statements/yb_forlabel.h"
#include "../values/yb_arith.h"
#include "../values/yb_print.h"
#include "../values/yb_text.h"
#include "yb_compiled.h"

namespace {

// A value on the stack: an int or a float, or a view of a terminated text
// (length characters before the terminator).
struct slot {
    union {
        int i;
        float f;
        const char* text;
    };
    unsigned length;
};

// What a statement tells the chain: go on at resume[0] or resume[1] (the
// numbers are their indices), or it gave up before it changed anything:
// the text path runs the statement instead and raises any error where the
// text raises it.  unlearnt: it gave up for a resume it does not know yet;
// it is compiled again once the text path has run it.
// last: the statement ran and the chain ends behind it (END).  returned: a
// RETURN ran; the chain goes on where its GOSUB was.  The outcomes past
// otherwise are rare, and the chain tests for them all at once.
// spun: a NEXT's spin ran the statements of its loop's body and stopped
// behind one of them.
enum outcome : int { onward = 0, otherwise = 1, giveup, unlearnt, last, returned, spun };

// Where a statement gives up deep inside an expression (a division by zero,
// an index out of range, a built-in that fails, no room for a text), it
// throws guard, the one exception compiled code throws; the statement's
// outcome is giveup.
struct guard {};

// The element the int indices on top of the stack select, or null where the
// text path raises an error; values holds the indices as unsigned.
inline yb_holder* element(yb_vararray* array, const slot* indices, unsigned count, unsigned* values)
{
    unsigned linear;
    for (unsigned k = 0; k < count; ++k)
        if (!yb_vararray::index(indices[k].i, &values[k]))
            return nullptr;
    return array->find(values, count, &linear) == 0 ? array->select(linear) : nullptr;
}

// The same, out of line: the evaluation loop keeps its registers.  One and
// two indices, the common counts, have the selection unrolled.
[[gnu::noinline]] yb_holder* element(yb_vararray* array, const slot* indices, unsigned count)
{
    unsigned values[yb_maxarraydimention];
    if (count == 1)
        return element(array, indices, 1, values);
    if (count == 2)
        return element(array, indices, 2, values);
    return element(array, indices, count, values);
}

// The element of an assignment whose indices are one or two int scalars
// (byscalar), or null where the text path raises an error.
[[gnu::always_inline]] inline yb_holder* byscalars(const yb_cassign& a)
{
    slot indices[2];
    unsigned values[2];
    indices[0].i = *a.byscalar[0];
    if (!a.byscalar[1])
        return element(a.array, indices, 1, values);
    indices[1].i = *a.byscalar[1];
    return element(a.array, indices, 2, values);
}

void view(slot& s, const yb_type_string& text)
{
    s.text = text.getdata();
    s.length = text.getcount() - 1;
}

// A division as the evaluator divides: by zero it fails.
int divide(int a, int b)
{
    if (b == 0)
        throw guard();
    return yb_arith::div(a, b);
}

float divide(float a, float b)
{
    if (b == 0.0f)
        throw guard();
    return a / b;
}

} // namespace

class yb_tier::chain {
public:
    chain(yb_ybasic& basic, yb_compiledprogram& program) : basic(basic), program(program) {}

    // The texts a statement makes (joined strings, the results and
    // arguments of calls) live until the statement ends.
    class texts {
    public:
        ~texts() { release(); }
        yb_type_string& fresh()
        {
            if (used == count)
                throw guard();
            return made[used++];
        }
        // The text made for the view, null when it views another one.
        yb_type_string* owner(const slot& v)
        {
            for (unsigned k = 0; k < used; ++k)
                if (made[k].getdata() == v.text && made[k].getcount() == v.length + 1)
                    return &made[k];
            return nullptr;
        }
        void release()
        {
            if (used)
                releaseall();
        }
        void releaseall()
        {
            for (unsigned k = 0; k < used; ++k)
                made[k].recount(0);
            used = 0;
        }

    private:
        static const unsigned count = yb_cmaxtexts;
        yb_type_string made[count];
        unsigned used = 0;
    };

    // Runs the instructions of an expression, leaving their results on the
    // stack, and answers the new top; a guard that fails throws guard.
    slot* evaluate(const yb_cinstr* ip, const yb_cinstr* end, slot* sp)
    {
        expression none;
        return operate(ip, end, sp, none);
    }

    // How the executor runs: an expression has no statements; a flattened
    // loop's stream (see flat) has, and notes where it is.
    struct expression {
        static const bool statements = false;
    };
    template <bool counted>
    struct stream {
        static const bool statements = true, counts = counted;
        const chain& c;
        const yb_cflat& flat;
        const yb_cinstr* base;
        const yb_cnext* next;  // the loop's NEXT, null for a GOTO
        yb_lex& lex;
        // The statement run last (its number in the stream) and its
        // outcome; the last one with a keyword.
        unsigned ran;
        outcome which;
        unsigned noted;
        // Where a RETURN run last returned to.
        std::uint32_t returnto;
        // The assignment calling a host function last begun, and the loops'
        // generation the stream began in.
        unsigned hosting;
        std::uint64_t jumps;
        // Notes the statement that ended; under a budget it is counted, and
        // true when the spin stops in front of the next one.
        bool ended(const yb_cinstr& i, outcome o)
        {
            ran = i.types;
            which = o;
            if (!counted)
                return false;
            --c.basic.remaining;
            return c.spent();
        }
    };

    // The executor: runs instructions from ip to end (an expression), or a
    // loop's stream until it leaves the stream, and answers the stack's
    // new top.  A guard that fails throws guard.
    template <class Flow>
    [[gnu::always_inline]] slot* operate(const yb_cinstr* ip, const yb_cinstr* end, slot* sp, Flow& flow)
    {
        for (; ip != end; ++ip) {
            switch (ip->op) {
            case yb_cinstr::pushint: (sp++)->i = ip->arg.i; break;
            case yb_cinstr::pushfloat: (sp++)->f = ip->arg.f; break;
            case yb_cinstr::pushstr:
                sp->text = ip->arg.literal->c_str();
                sp->length = static_cast<unsigned>(ip->arg.literal->size());
                ++sp;
                break;
            case yb_cinstr::lenstr: sp[-1].i = static_cast<int>(std::strlen(sp[-1].text)); break;
            case yb_cinstr::loadint: (sp++)->i = *ip->arg.pi; break;
            case yb_cinstr::loadaddi: (sp++)->i = yb_arith::add(*ip->arg.pi, ip->right.constant); break;
            case yb_cinstr::loadsubi: (sp++)->i = yb_arith::sub(*ip->arg.pi, ip->right.constant); break;
            case yb_cinstr::loadaddiv: (sp++)->i = yb_arith::add(*ip->arg.pi, *ip->right.scalar); break;
            case yb_cinstr::elemintv: (sp++)->i = selected(*ip)->value; break;
            case yb_cinstr::elemfloatv: (sp++)->f = selected<yb_float>(*ip)->value; break;
            case yb_cinstr::elemstrv: view(*sp++, selected<yb_str>(*ip)->text); break;
            case yb_cinstr::elemint2v: sp[-1].i = paired(*ip, sp[-1])->value; break;
            case yb_cinstr::elemfloat2v: sp[-1].f = paired<yb_float>(*ip, sp[-1])->value; break;
            case yb_cinstr::elemstr2v: view(sp[-1], paired<yb_str>(*ip, sp[-1])->text); break;
            case yb_cinstr::loadfloat: (sp++)->f = *ip->arg.pf; break;
            case yb_cinstr::loadstr: view(*sp++, *ip->arg.ps); break;
            case yb_cinstr::elemint:
            case yb_cinstr::elemfloat:
            case yb_cinstr::elemstr: {
                sp -= ip->count;
                unsigned values[2];
                yb_holder* h = ip->count == 2 ? element(ip->arg.array, sp, 2, values)
                                              : element(ip->arg.array, sp, ip->count);
                if (!h)
                    throw guard();
                if (ip->op == yb_cinstr::elemint)
                    sp->i = static_cast<yb_int*>(h->getptr())->value;
                else if (ip->op == yb_cinstr::elemfloat)
                    sp->f = static_cast<yb_float*>(h->getptr())->value;
                else
                    view(*sp, static_cast<yb_str*>(h->getptr())->text);
                ++sp;
                break;
            }
            case yb_cinstr::tofloat: sp[-1].f = static_cast<float>(sp[-1].i); break;
            case yb_cinstr::tofloatunder: sp[-2].f = static_cast<float>(sp[-2].i); break;
            case yb_cinstr::toindex: {
                slot& s = sp[-1 - ip->count];
                s.i = yb_floattoint(s.f);
                break;
            }
            case yb_cinstr::addi: --sp; sp[-1].i = yb_arith::add(sp[-1].i, sp[0].i); break;
            case yb_cinstr::subi: --sp; sp[-1].i = yb_arith::sub(sp[-1].i, sp[0].i); break;
            case yb_cinstr::muli: --sp; sp[-1].i = yb_arith::mul(sp[-1].i, sp[0].i); break;
            case yb_cinstr::divi: --sp; sp[-1].i = divide(sp[-1].i, sp[0].i); break;
            case yb_cinstr::powi:
                --sp;
                sp[-1].i = yb_floattoint(yb_arith::power(static_cast<float>(sp[-1].i), static_cast<float>(sp[0].i)));
                break;
            case yb_cinstr::negi: sp[-1].i = yb_arith::sub(0, sp[-1].i); break;
            case yb_cinstr::addf: --sp; sp[-1].f = sp[-1].f + sp[0].f; break;
            case yb_cinstr::subf: --sp; sp[-1].f = sp[-1].f - sp[0].f; break;
            case yb_cinstr::mulf: --sp; sp[-1].f = sp[-1].f * sp[0].f; break;
            case yb_cinstr::divf: --sp; sp[-1].f = divide(sp[-1].f, sp[0].f); break;
            case yb_cinstr::powf: --sp; sp[-1].f = yb_arith::power(sp[-1].f, sp[0].f); break;
            case yb_cinstr::negf: sp[-1].f = -sp[-1].f; break;
            case yb_cinstr::addic: sp[-1].i = yb_arith::add(sp[-1].i, ip->arg.i); break;
            case yb_cinstr::subic: sp[-1].i = yb_arith::sub(sp[-1].i, ip->arg.i); break;
            case yb_cinstr::mulic: sp[-1].i = yb_arith::mul(sp[-1].i, ip->arg.i); break;
            case yb_cinstr::divic: sp[-1].i = divide(sp[-1].i, ip->arg.i); break;
            case yb_cinstr::addiv: sp[-1].i = yb_arith::add(sp[-1].i, *ip->arg.pi); break;
            case yb_cinstr::subiv: sp[-1].i = yb_arith::sub(sp[-1].i, *ip->arg.pi); break;
            case yb_cinstr::muliv: sp[-1].i = yb_arith::mul(sp[-1].i, *ip->arg.pi); break;
            case yb_cinstr::diviv: sp[-1].i = divide(sp[-1].i, *ip->arg.pi); break;
            case yb_cinstr::addfc: sp[-1].f = sp[-1].f + ip->arg.f; break;
            case yb_cinstr::subfc: sp[-1].f = sp[-1].f - ip->arg.f; break;
            case yb_cinstr::mulfc: sp[-1].f = sp[-1].f * ip->arg.f; break;
            case yb_cinstr::divfc: sp[-1].f = divide(sp[-1].f, ip->arg.f); break;
            case yb_cinstr::addfv: sp[-1].f = sp[-1].f + *ip->arg.pf; break;
            case yb_cinstr::subfv: sp[-1].f = sp[-1].f - *ip->arg.pf; break;
            case yb_cinstr::mulfv: sp[-1].f = sp[-1].f * *ip->arg.pf; break;
            case yb_cinstr::divfv: sp[-1].f = divide(sp[-1].f, *ip->arg.pf); break;
            case yb_cinstr::rsubic: sp[-1].i = yb_arith::sub(ip->arg.i, sp[-1].i); break;
            case yb_cinstr::rsubiv: sp[-1].i = yb_arith::sub(*ip->arg.pi, sp[-1].i); break;
            case yb_cinstr::rsubfc: sp[-1].f = ip->arg.f - sp[-1].f; break;
            case yb_cinstr::raddfv: sp[-1].f = *ip->arg.pf + sp[-1].f; break;
            case yb_cinstr::rsubfv: sp[-1].f = *ip->arg.pf - sp[-1].f; break;
            case yb_cinstr::rmulfv: sp[-1].f = *ip->arg.pf * sp[-1].f; break;
            case yb_cinstr::concat: --sp; join(sp[-1], sp[0]); break;
            case yb_cinstr::callfloat:
            case yb_cinstr::callint:
            case yb_cinstr::callstr:
            case yb_cinstr::callhostfloat:
            case yb_cinstr::callhostint:
            case yb_cinstr::callhoststr: sp -= ip->count; call(*ip, *sp); ++sp; break;
            case yb_cinstr::storeint:
                if constexpr (Flow::statements) {
                    *static_cast<int*>(ip->arg.target) = (--sp)->i;
                    if (flow.ended(*ip, onward))
                        return sp;
                }
                break;
            case yb_cinstr::storefloat:
                if constexpr (Flow::statements) {
                    *static_cast<float*>(ip->arg.target) = (--sp)->f;
                    if (flow.ended(*ip, onward))
                        return sp;
                }
                break;
            case yb_cinstr::addtoint:
            case yb_cinstr::subfromint:
            case yb_cinstr::incint:
                if constexpr (Flow::statements) {
                    int& to = *static_cast<int*>(ip->arg.target);
                    if (ip->op == yb_cinstr::incint)
                        to = yb_arith::add(to, ip->right.constant);
                    else if (ip->op == yb_cinstr::addtoint)
                        to = yb_arith::add(to, (--sp)->i);
                    else
                        to = yb_arith::sub(to, (--sp)->i);
                    if (flow.ended(*ip, onward))
                        return sp;
                }
                break;
            case yb_cinstr::addtofloat:
            case yb_cinstr::subfromfloat:
                if constexpr (Flow::statements) {
                    float& to = *static_cast<float*>(ip->arg.target);
                    --sp;
                    to = ip->op == yb_cinstr::addtofloat ? to + sp->f : to - sp->f;
                    if (flow.ended(*ip, onward))
                        return sp;
                }
                break;
            case yb_cinstr::storeelemint:
            case yb_cinstr::storeelemfloat:
                if constexpr (Flow::statements) {
                    sp -= ip->count + 1;
                    unsigned values[2];
                    yb_holder* h = ip->count == 2 ? element(ip->arg.array, sp, 2, values)
                                                  : element(ip->arg.array, sp, ip->count);
                    if (!h)
                        throw guard();
                    setnumber(h, ip->op == yb_cinstr::storeelemint, sp[ip->count]);
                    if (flow.ended(*ip, onward))
                        return sp;
                }
                break;
            case yb_cinstr::storeelemintv:
            case yb_cinstr::storeelemfloatv:
                if constexpr (Flow::statements) {
                    yb_holder* h = byscalars(*ip->arg.assign);
                    if (!h)
                        throw guard();
                    setnumber(h, ip->op == yb_cinstr::storeelemintv, *--sp);
                    if (flow.ended(*ip, onward))
                        return sp;
                }
                break;
            case yb_cinstr::store:
                if constexpr (Flow::statements) {
                    sp = storeany(*ip->arg.assign, sp, flow.lex);
                    if (flow.ended(*ip, onward))
                        return sp;
                }
                break;
            case yb_cinstr::testint:
            case yb_cinstr::testfloat:
            case yb_cinstr::teststr:
            case yb_cinstr::testintc:
            case yb_cinstr::testintv:
                if constexpr (Flow::statements) {
                    bool holds;
                    int relation = ip->count & 7;
                    switch (ip->op) {
                    case yb_cinstr::testintc: holds = yb_arith::relation((--sp)->i, ip->right.constant, relation); break;
                    case yb_cinstr::testintv: holds = yb_arith::relation((--sp)->i, *ip->right.scalar, relation); break;
                    case yb_cinstr::testint:
                        sp -= 2;
                        holds = yb_arith::relation(sp[0].i, sp[1].i, relation);
                        if (ip->count & 16)
                            made.release();
                        break;
                    case yb_cinstr::testfloat:
                        sp -= 2;
                        holds = yb_arith::relation(sp[0].f, sp[1].f, relation);
                        if (ip->count & 16)
                            made.release();
                        break;
                    default:
                        sp -= 2;
                        holds = yb_text::relation(sp[0].text, sp[0].length, sp[1].text, sp[1].length, relation);
                        made.release();
                    }
                    // A false IF whose way on the text has not shown yet
                    // runs from its text: the chain takes over in front of it.
                    if (!holds && (ip->count & 8))
                        return sp;
                    flow.noted = ip->types;
                    if (flow.ended(*ip, holds ? onward : otherwise))
                        return sp;
                    if (!holds)
                        ip = flow.base + ip->arg.i - 1;
                }
                break;
            case yb_cinstr::gosub:
                if constexpr (Flow::statements) {
                    if (!basic.gosubroom())
                        return sp;
                    basic.pushgosub(std::streampos(std::streamoff(static_cast<std::uint32_t>(ip->right.constant))));
                    if (flow.ended(*ip, onward))
                        return sp;
                }
                break;
            case yb_cinstr::ret:
                if constexpr (Flow::statements) {
                    std::streampos to;
                    if (!basic.popgosub(&to))
                        return sp;
                    flow.returnto = static_cast<std::uint32_t>(std::streamoff(to));
                    if (flow.ended(*ip, returned) || flow.returnto != static_cast<std::uint32_t>(ip->right.constant) ||
                        (!Flow::counts && basic.attention.load(std::memory_order_relaxed)))
                        return sp;
                    ip = flow.base + ip->arg.i - 1;
                }
                break;
            case yb_cinstr::mark:
                if constexpr (Flow::statements) {
                    flow.noted = ip->types;
                    if (flow.ended(*ip, onward))
                        return sp;
                }
                break;
            case yb_cinstr::note:
                if constexpr (Flow::statements)
                    flow.noted = ip->types;
                break;
            case yb_cinstr::release: made.release(); break;
            case yb_cinstr::hosting:
                if constexpr (Flow::statements)
                    flow.hosting = ip->types;
                break;
            case yb_cinstr::hosted:
                if constexpr (Flow::statements) {
                    raising = false;
                    if (unsettled(flow.flat, flow.jumps))
                        return sp;
                }
                break;
            case yb_cinstr::jump:
                if constexpr (Flow::statements)
                    ip = flow.base + ip->arg.i - 1;
                break;
            case yb_cinstr::loopnext:
                if constexpr (Flow::statements) {
                    outcome o = next(*flow.next);
                    flow.noted = ip->types;
                    if (flow.ended(*ip, o) || o == otherwise ||
                        (!Flow::counts && basic.attention.load(std::memory_order_relaxed)))
                        return sp;
                    ip = flow.base;
                }
                break;
            case yb_cinstr::loopback:
                if constexpr (Flow::statements) {
                    flow.noted = ip->types;
                    if (flow.ended(*ip, onward) || (!Flow::counts && basic.attention.load(std::memory_order_relaxed)))
                        return sp;
                    ip = flow.base;
                }
                break;
            case yb_cinstr::handback: return sp;
            // Every code is a case above: no range check in front of the
            // jump.
            default: __builtin_unreachable();
            }
        }
        return sp;
    }

    // A number stored in an element as the value classes store it (the
    // value is of the element's type).
    static void setnumber(yb_holder* h, bool isint, const slot& v)
    {
        if (isint)
            static_cast<yb_int*>(h->getptr())->value = v.i;
        else
            static_cast<yb_float*>(h->getptr())->value = v.f;
    }

    // An assignment of a flattened loop that is not a number to a scalar
    // or an element of one or two dimensions: its indices (if any) and value
    // on the stack are taken off, the element selected, the value stored.
    [[gnu::noinline]] slot* storeany(const yb_cassign& a, slot* sp, yb_lex& lex)
    {
        const slot& value = *--sp;
        yb_holder* target = nullptr;
        if (a.array) {
            unsigned count = a.indices.results;
            sp -= count;
            if (!(target = element(a.array, sp, count)))
                throw guard();
        }
        store(a, target, value, lex);
        made.release();
        return sp;
    }

    // The value of the element an elem*v instruction selects by the int
    // scalar it names; a guard where the text path raises an error.
    template <class V = yb_int>
    static V* selected(const yb_cinstr& i)
    {
        slot index;
        index.i = *i.right.scalar;
        yb_holder* h = element(i.arg.array, &index, 1);
        if (!h)
            throw guard();
        return static_cast<V*>(h->getptr());
    }

    // The value of the element an elem*2v instruction selects by the first
    // index and the int scalar plus the literal it names.
    template <class V = yb_int>
    static V* paired(const yb_cinstr& i, slot first)
    {
        slot indices[2];
        unsigned values[2];
        indices[0] = first;
        indices[1].i = yb_arith::add(*i.right.scalar, static_cast<std::int16_t>(i.types));
        yb_holder* h = element(i.arg.array, indices, 2, values);
        if (!h)
            throw guard();
        return static_cast<V*>(h->getptr());
    }

    // The two texts joined, as one value of at most the longest string.
    void join(slot& l, const slot& r)
    {
        if (!yb_text::joinfits(l.length, r.length))
            throw guard();
        yb_type_string& t = made.fresh();
        t.recount(l.length + r.length + 1);
        yb_text::join(t.getdata(), l.text, l.length, r.text, r.length);
        view(l, t);
    }

    // A built-in called with its arguments laid out as a call's parameter
    // block lays them out (a text up to its first NUL); the result replaces
    // the first argument.  Kept out of the evaluation loop, whose registers
    // it would take.
    [[gnu::noinline]] void call(const yb_cinstr& c, slot& first)
    {
        if (c.callshost()) {
            const yb_chostcall& h = program.hostcalls[static_cast<unsigned>(c.arg.i)];
            if (h.numbers)
                return callnumbers(c, first, h);
        }
        unsigned floatpos[yb_cmaxarguments + 1], intpos[yb_cmaxarguments + 1], strpos[yb_cmaxarguments + 1];
        float floatval[yb_cmaxarguments];
        int intval[yb_cmaxarguments];
        floatpos[0] = intpos[0] = strpos[0] = 0;
        std::size_t textsize = 1;
        unsigned texts = 0;
        for (unsigned k = 0; k < c.count; ++k)
            if (((c.types >> (2 * k)) & 3) == isa_string) {
                textsize += std::strlen((&first)[k].text) + 1;
                ++texts;
            }
        // One text is passed in place: the pure built-ins read their first
        // text only, up to its NUL.  Several are laid out one after another.
        bool host = c.callshost();
        char none[1];
        char* out = none;
        const char* single = nullptr;
        if (texts > 1 || (host && texts > 0)) {
            yb_type_string& strings = made.fresh();
            strings.recount(static_cast<unsigned>(textsize));
            out = strings.getdata();
        }
        const char* s = out;
        for (unsigned k = 0; k < c.count; ++k) {
            const slot& a = (&first)[k];
            switch ((c.types >> (2 * k)) & 3) {
            case isa_int:
                intval[intpos[0]] = a.i;
                intpos[++intpos[0]] = k;
                break;
            case isa_float:
                floatval[floatpos[0]] = a.f;
                floatpos[++floatpos[0]] = k;
                break;
            default: {
                strpos[++strpos[0]] = k;
                if (texts == 1 && !host) {
                    single = a.text;
                    break;
                }
                std::size_t n = std::strlen(a.text) + 1;
                std::memcpy(out, a.text, n);
                out += n;
            }
            }
        }
        *out = yb_const_endstring;
        if (single)
            s = single;
        if (host) {
            callhost(c, first, floatpos, intpos, strpos, floatval, intval, s);
            return;
        }
        try {
            switch (c.op) {
            case yb_cinstr::callint: first.i = c.arg.fi(&basic, "", floatpos, intpos, strpos, floatval, intval, s); break;
            case yb_cinstr::callfloat:
                first.f = c.arg.ff(&basic, "", floatpos, intpos, strpos, floatval, intval, s);
                break;
            default: {
                std::unique_ptr<char[]> r(c.arg.fs(&basic, "", floatpos, intpos, strpos, floatval, intval, s));
                if (!r)
                    throw guard();
                yb_type_string& t = made.fresh();
                yb_boundedcopy(t, r.get());
                view(first, t);
            }
            }
        } catch (const yb_err&) {
            throw guard();
        }
    }

    // A host function whose arguments are all numbers, called with the
    // block laid out when it was compiled: only the values are filled in.
    void callnumbers(const yb_cinstr& c, slot& first, const yb_chostcall& h)
    {
        static const unsigned notexts[1] = {0};
        float floatval[yb_cmaxarguments];
        int intval[yb_cmaxarguments];
        for (unsigned k = 1; k <= h.intpos[0]; ++k)
            intval[k - 1] = (&first)[h.intpos[k]].i;
        for (unsigned k = 1; k <= h.floatpos[0]; ++k)
            floatval[k - 1] = (&first)[h.floatpos[k]].f;
        callhost(c, first, h.floatpos, h.intpos, notexts, floatval, intval, "");
    }

    // A host function, called with its block as the text path lays it out.
    // From here on the statement has had an effect: an error the function
    // raises is the statement's own, raised where the text path raises it.
    void callhost(const yb_cinstr& c, slot& result, const unsigned* floatpos, const unsigned* intpos,
                  const unsigned* strpos, const float* floatval, const int* intval, const char* strval)
    {
        const yb_chostcall& h = program.hostcalls[static_cast<unsigned>(c.arg.i)];
        // A text's room is taken before the call, which cannot give up.
        yb_type_string* text = c.op == yb_cinstr::callhoststr ? &made.fresh() : nullptr;
        raising = true;
        raisingat = h.close;
        const char* texts = h.texts.c_str();
        switch (c.op) {
        case yb_cinstr::callhostint:
            result.i = h.function.fi(&basic, texts, floatpos, intpos, strpos, floatval, intval, strval);
            break;
        case yb_cinstr::callhostfloat:
            result.f = h.function.ff(&basic, texts, floatpos, intpos, strpos, floatval, intval, strval);
            break;
        default: {
            char* r = h.function.fs(&basic, texts, floatpos, intpos, strpos, floatval, intval, strval);
            std::unique_ptr<char[]> owned(h.keeps ? nullptr : r);
            if (!r)
                yb_errorgeneration(yb_errnotext);
            yb_boundedcopy(*text, r);
            view(result, *text);
        }
        }
    }

    // The value of an instruction that pushes one without failing (a
    // literal, a scalar, a scalar plus or minus a literal or a scalar) in
    // v; false for any other instruction.
    static bool pushed(const yb_cinstr& i, slot& v)
    {
        switch (i.op) {
        case yb_cinstr::pushint: v.i = i.arg.i; return true;
        case yb_cinstr::loadint: v.i = *i.arg.pi; return true;
        case yb_cinstr::loadaddi: v.i = yb_arith::add(*i.arg.pi, i.right.constant); return true;
        case yb_cinstr::loadsubi: v.i = yb_arith::sub(*i.arg.pi, i.right.constant); return true;
        case yb_cinstr::loadaddiv: v.i = yb_arith::add(*i.arg.pi, *i.right.scalar); return true;
        case yb_cinstr::loadstr: view(v, *i.arg.ps); return true;
        case yb_cinstr::pushfloat: v.f = i.arg.f; return true;
        case yb_cinstr::loadfloat: v.f = *i.arg.pf; return true;
        default: return false;
        }
    }

    // An expression of one instruction that pushes a value (the above, or
    // an element by a scalar index) is read in place.
    void run(const yb_cexpr& e, slot*& sp) { run(program.code.data() + e.first, e.length, sp); }
    void run(const yb_cinstr* first, unsigned length, slot*& sp)
    {
        if (length == 1) {
            if (pushed(*first, *sp)) {
                ++sp;
                return;
            }
            switch (first->op) {
            case yb_cinstr::elemintv: (sp++)->i = selected(*first)->value; return;
            case yb_cinstr::elemfloatv: (sp++)->f = selected<yb_float>(*first)->value; return;
            case yb_cinstr::elemstrv: view(*sp++, selected<yb_str>(*first)->text); return;
            default: break;
            }
        }
        sp = evaluate(first, first + length, sp);
    }

    // Stores the value in the target as the value classes assign it.
    void store(const yb_cassign& a, yb_holder* element, const slot& v, yb_lex& lex)
    {
        yb_var* target = element ? element->getptr() : nullptr;
        switch (a.target) {
        case isa_int: {
            int& to = target ? static_cast<yb_int*>(target)->value : *static_cast<int*>(a.slot);
            to = a.value.type == isa_int ? v.i : yb_floattoint(v.f);
            break;
        }
        case isa_float: {
            float& to = target ? static_cast<yb_float*>(target)->value : *static_cast<float*>(a.slot);
            to = a.value.type == isa_int ? static_cast<float>(v.i) : v.f;
            break;
        }
        default: {
            yb_holder* holder = element ? element : static_cast<yb_holder*>(a.slot);
            yb_type_string& to = static_cast<yb_str*>(holder->getptr())->text;
            if (yb_type_string* own = made.owner(v)) {
                to.recount(0);
                to.transfer(*own);
            } else {
                yb_type_string text(v.text, v.length + 1);
                to.recount(0);
                to.transfer(text);
            }
            lex.keepterminated(holder);
        }
        }
    }

    outcome assign(const yb_cassign& a, yb_lex& lex)
    {
        if (a.array)
            return assignelement(a, lex);
        slot stack[yb_cmaxdepth];
        slot* sp = stack;
        run(a.value, sp);
        store(a, nullptr, sp[-1], lex);
        return onward;
    }

    // An element's assignment, out of line: the chain's registers stay
    // with the chain.
    [[gnu::noinline]] outcome assignelement(const yb_cassign& a, yb_lex& lex)
    {
        slot stack[yb_cmaxdepth];
        slot* sp = stack;
        yb_holder* target;
        if (a.byscalar[0]) {
            run(a.value, sp);
            target = byscalars(a);
        } else {
            run(a.indices, sp);
            unsigned count = a.indices.results;
            sp -= count;
            // The element is selected after the expression, as the text
            // selects it again before it stores.
            slot indices[yb_maxarraydimention];
            for (unsigned k = 0; k < count; ++k)
                indices[k] = sp[k];
            run(a.value, sp);
            target = element(a.array, indices, count);
        }
        if (!target)
            return giveup;
        store(a, target, sp[-1], lex);
        return onward;
    }

    [[gnu::always_inline]] outcome branch(const yb_cstatement& s)
    {
        const yb_cbranch& b = s.u.branch;
        slot stack[yb_cmaxdepth];
        slot* sp = stack;
        run(b.left, sp);
        run(b.right, sp);
        bool holds;
        switch (b.type) {
        case isa_int: holds = yb_arith::relation(stack[0].i, stack[1].i, b.relation); break;
        case isa_float: holds = yb_arith::relation(stack[0].f, stack[1].f, b.relation); break;
        default: holds = yb_text::relation(stack[0].text, stack[0].length, stack[1].text, stack[1].length, b.relation);
        }
        return known(s, holds ? onward : otherwise);
    }

    // The outcome, when the statement knows where it leads.
    static outcome known(const yb_cstatement& s, outcome o)
    {
        return s.resume[o] == yb_cstatement::unknown ? unlearnt : o;
    }

    // FOR: the values first, then the loop record, then the counter, so that
    // a failure changes nothing.  resume[0] enters the body, resume[1] passes
    // over the loop.  Out of line: it runs once a loop, and its frame would
    // weigh on every statement.
    [[gnu::noinline]] outcome loop(const yb_cstatement& s)
    {
        const yb_cfor& f = s.u.loop;
        // The start and the limit stay below the step's own stack.
        slot stack[yb_cmaxdepth];
        slot* sp = stack;
        run(f.start, sp);
        run(f.limit, sp);
        if (f.stepgiven)
            run(f.step, sp);
        else
            sp++->i = 1;
        const slot &start = stack[0], &limit = stack[1], &step = stack[2];
        std::uint8_t steptype = f.stepgiven ? f.step.type : static_cast<std::uint8_t>(isa_int);
        bool down = steptype == isa_int ? step.i < 0 : step.f < 0.0f;
        int condition = yb_arith::loopcondition(down);
        slot counter;
        if (f.intcounter)
            counter.i = f.start.type == isa_int ? start.i : yb_floattoint(start.f);
        else
            counter.f = f.start.type == isa_int ? static_cast<float>(start.i) : start.f;
        outcome o = known(s, holds(f.intcounter, counter, f.limit.type == isa_int, limit, condition) ? onward : otherwise);
        if (o == unlearnt)
            return o;
        if (!renew(s, limit, steptype, step, condition)) {
            std::unique_ptr<yb_var> limitvalue(number(f.limit.type, limit));
            std::unique_ptr<yb_var> stepvalue(number(steptype, step));
            std::unique_ptr<yb_forlabel> record(new yb_forlabel(*f.counter, std::streampos(std::streamoff(s.resume[0])),
                                                                limitvalue.get(), stepvalue.get(),
                                                                static_cast<yb_var::yb_type_if>(condition)));
            limitvalue.release();
            stepvalue.release();
            basic.putfor(record.release(), f.counterhash);
        }
        yb_var* value = f.counter->get()->getptr();
        if (f.intcounter)
            static_cast<yb_int*>(value)->value = counter.i;
        else
            static_cast<yb_float*>(value)->value = counter.f;
        return o;
    }

    // A loop begun again whose record of the counter's name is still kept
    // with values of the same types: the record takes the new values in
    // place, which spares making one and freeing the old (an inner loop
    // begins once for every turn of the loop around it).  False when
    // there is no such record.
    bool renew(const yb_cstatement& s, const slot& limit, std::uint8_t steptype, const slot& step, int condition)
    {
        const yb_cfor& f = s.u.loop;
        yb_forlabel* kept = static_cast<yb_forlabel*>(
            basic.findfor(yb_type_namestatic(f.counter->getdata(), f.counter->getcount()), f.counterhash));
        if (!kept || !settable(kept->limit, f.limit.type) || !settable(kept->step, steptype))
            return false;
        set(kept->limit, limit);
        set(kept->step, step);
        kept->condition = static_cast<yb_var::yb_type_if>(condition);
        kept->set(std::streampos(std::streamoff(s.resume[0])));
        // The copy of the step that the text's NEXT adds is made again.
        delete kept->work;
        kept->work = nullptr;
        basic.renewfor(kept);
        return true;
    }

    static bool settable(const yb_var* v, std::uint8_t type)
    {
        return v->isA() == type && (type == isa_int || type == isa_float);
    }

    static void set(yb_var* v, const slot& value)
    {
        if (v->isA() == isa_int)
            static_cast<yb_int*>(v)->value = value.i;
        else
            static_cast<yb_float*>(v)->value = value.f;
    }

    static yb_var* number(std::uint8_t type, const slot& v)
    {
        if (type == isa_int)
            return new yb_int(v.i);
        return new yb_float(v.f);
    }

    // The counter compared with the limit as the value classes compare them.
    static bool holds(bool intcounter, const slot& c, bool intlimit, const slot& limit, int condition)
    {
        if (intcounter)
            return intlimit ? yb_arith::relation(c.i, limit.i, condition) : yb_arith::relation(c.i, limit.f, condition);
        return intlimit ? yb_arith::relation(c.f, limit.i, condition) : yb_arith::relation(c.f, limit.f, condition);
    }

    // The counter takes the step in its own type, then is compared with the
    // limit: resume[0] goes back into the body, resume[1] leaves the loop.
    static outcome next(const yb_cnext& n)
    {
        bool holds;
        if (n.allint) {
            int& c = *static_cast<int*>(n.counter);
            c = yb_arith::add(c, n.step.i);
            holds = n.down ? yb_arith::relation(c, n.limit.i, yb_arith::loopcondition(true))
                           : yb_arith::relation(c, n.limit.i, yb_arith::loopcondition(false));
        } else if (n.floatloop) {
            float& c = *static_cast<float*>(n.counter);
            c = c + n.floatstep;
            holds = n.down ? yb_arith::relation(c, n.floatlimit, yb_arith::loopcondition(true))
                           : yb_arith::relation(c, n.floatlimit, yb_arith::loopcondition(false));
        } else if (n.intcounter) {
            int& c = *static_cast<int*>(n.counter);
            c = n.intstep ? yb_arith::add(c, n.step.i) : yb_floattoint(static_cast<float>(c) + n.step.f);
            holds = n.intlimit ? yb_arith::relation(c, n.limit.i, n.condition)
                               : yb_arith::relation(c, n.limit.f, n.condition);
        } else {
            float& c = *static_cast<float*>(n.counter);
            c = n.intstep ? c + static_cast<float>(n.step.i) : c + n.step.f;
            holds = n.intlimit ? yb_arith::relation(c, n.limit.i, n.condition)
                               : yb_arith::relation(c, n.limit.f, n.condition);
        }
        return holds ? onward : otherwise;
    }

    outcome gosub(const yb_cstatement& s) const
    {
        if (!basic.gosubroom())
            return giveup;
        basic.pushgosub(std::streampos(std::streamoff(s.u.returnto)));
        return onward;
    }

    outcome ret(std::uint32_t* returnto) const
    {
        std::streampos pos;
        if (!basic.popgosub(&pos))
            return giveup;
        *returnto = static_cast<std::uint32_t>(std::streamoff(pos));
        return returned;
    }

    // Spinning: a loop entered by a NEXT that went back into it runs turn
    // after turn in its stream (see flatten.cpp), without the chain's
    // checks between its statements: none of those laid out can change the
    // tables, the loop records or the break flags.  Without a budget an
    // interrupt is looked for at the end of every turn; under a budget the
    // stream counts every statement as the chain counts it (the NEXT that
    // began the spin is the chain's to count).  The stream hands the chain
    // back in front of anything else (a statement it has not laid out, one
    // that gives up, a way not known yet, the budget's end), as if the
    // chain had run the same statements: onward and otherwise are the last
    // NEXT's outcomes; spun: the chain goes on behind the statement spunat,
    // which ran with the outcome spunwhich.  A loop without a stream is not
    // looked at again until the program's shape changes.
    [[gnu::noinline]] outcome spin(const yb_cstatement& next, yb_lex& lex)
    {
        const std::uint32_t self = static_cast<std::uint32_t>(&next - program.statements.data()) + 1;
        if (flaggedany())
            return onward;
        if (const yb_cflat* f = flattened(self))
            return runflat(next, *f, lex);
        next.u.next.nospin = true;
        next.u.next.checkedshape = static_cast<std::uint32_t>(program.shape);
        return onward;
    }

    // Whether the loop of the NEXT was found to have no stream in the
    // program's present shape.
    bool quiet(const yb_cnext& n) const
    {
        return n.nospin && n.checkedshape == static_cast<std::uint32_t>(program.shape);
    }

    // A GOTO back: the statements it goes back to spin in their stream,
    // when they can be laid out.
    [[gnu::noinline]] outcome goback(const yb_cstatement& jump, yb_lex& lex)
    {
        const std::uint32_t self = static_cast<std::uint32_t>(&jump - program.statements.data()) + 1;
        if (flaggedany())
            return onward;
        const yb_cflat* f = flattened(self);
        return f ? runflat(jump, *f, lex) : onward;
    }

    outcome runflat(const yb_cstatement& closing, const yb_cflat& f, yb_lex& lex)
    {
        return basic.attention.load(std::memory_order_relaxed) ? flat<true>(closing, f, lex)
                                                               : flat<false>(closing, f, lex);
    }

    // The loop's stream, laid out again when the program's shape or the
    // tables have changed; null when its body cannot be laid out.
    const yb_cflat* flattened(std::uint32_t self)
    {
        if (self <= program.flats.size()) {
            const yb_cflat& f = program.flats[self - 1];
            if (f.shape == program.shape && f.tables == basic.tablegeneration && f.labels == basic.labelgeneration)
                return f.code.empty() ? nullptr : &f;
        }
        return yb_flatten(program, self, basic.tablegeneration, basic.labelgeneration);
    }

    // The turns of a spin in the loop's stream, until the loop ends, an
    // interrupt comes, or the stream hands the chain back (a way it has not
    // laid out, a statement that gives up): the spin's outcomes.
    template <bool counted>
    outcome flat(const yb_cstatement& next, const yb_cflat& f, yb_lex& lex)
    {
        if (counted && spent())
            return onward;
        const yb_cinstr* base = f.code.data();
        const yb_cnext* loop = next.kind == yb_ckind::next ? &next.u.next : nullptr;
        const unsigned closing = static_cast<unsigned>(f.statements.size() - 1);
        stream<counted> flow{*this, f, base, loop, lex, closing, onward, closing, 0, 0, basic.jumpgeneration};
        slot stack[yb_cmaxdepth];
        try {
            operate(base + 1, nullptr, stack, flow);
        } catch (const guard&) {
            made.release();
        } catch (const std::bad_alloc&) {
            made.release();
            // After a host function's call the assignment cannot run again
            // from its text: it fails where the text would.
            if (raising) {
                note(f.statements[flow.noted]);
                raise(lex, *f.statements[flow.hosting]);
            }
        } catch (...) {
            made.release();
            note(f.statements[flow.noted]);
            if (raising)
                raise(lex, *f.statements[flow.hosting]);
            throw;
        }
        // A budget may have ended the stream behind an assignment that
        // called a host function, in front of its hosted.
        raising = false;
        note(f.statements[flow.noted]);
        if (flow.ran == closing)
            return flow.which;
        spunat = static_cast<std::uint32_t>(f.statements[flow.ran] - program.statements.data()) + 1;
        spunwhich = flow.which;
        spunreturn = flow.returnto;
        return spun;
    }

    // Whether a stream cannot go on behind an assignment that called a host
    // function: the call changed what it was laid out for or what the
    // chain looks at between statements, or asked for attention.
    bool unsettled(const yb_cflat& f, std::uint64_t jumps) const
    {
        if (basic.attention.load(std::memory_order_relaxed) || !allowed(basic) ||
            basic.tablegeneration != f.tables || basic.labelgeneration != f.labels || program.shape != f.shape ||
            basic.jumpgeneration != jumps)
            return true;
        for (const yb_cstatement* s : f.statements)
            if (s->keyword && (s->keyword->before != flbreak_off || s->keyword->after != flbreak_off))
                return true;
        return false;
    }

    void note(const yb_cstatement* s)
    {
        basic.curoperator = s->keyword;
        basic.stopcode = 0;
    }

    // Whether a spin under a budget stops in front of the next statement,
    // as the chain stops: the budget is spent (one statement, the NEXT that
    // began the spin, is still to be counted) or an interrupt came.
    bool spent() const
    {
        return !basic.budget || basic.remaining <= 1 || basic.interrupted.load();
    }

    // Where a spin handed the chain back behind a statement of the body
    // (a RETURN: where it returned to).
    std::uint32_t spunat = 0;
    outcome spunwhich = onward;
    std::uint32_t spunreturn = 0;
    // Whether a keyword carries a break flag: no spin then.  Looked at when
    // a spin begins, once for the chain and again after a host function's
    // call (the host sets the flags, between runs or from its functions).
    bool flaggedany()
    {
        if (!flagsknown) {
            flags = flagged(basic);
            flagsknown = true;
        }
        return flags;
    }
    bool flags = false, flagsknown = false;

    // Runs one statement: its outcome; a guard, or an allocation that
    // failed, gives up.  The texts it made are given back either way.  A
    // statement that fails once it has written raises its error itself.
    outcome execute(const yb_cstatement& s, std::uint32_t* returnto, yb_lex& lex)
    {
        return guarded(s, lex, [&] { return dispatch(s, returnto, lex); });
    }

    // Runs the statement s as run() does: a guard, or an allocation that
    // failed, gives up; every exception gives the texts back.
    template <class F>
    outcome guarded(const yb_cstatement& s, yb_lex& lex, F run)
    {
        try {
            outcome o = run();
            made.release();
            return o;
        } catch (const guard&) {
            made.release();
            return giveup;
        } catch (const std::bad_alloc&) {
            made.release();
            if (raising)
                raise(lex, s);
            return giveup;
        } catch (...) {
            made.release();
            if (raising)
                raise(lex, s);
            throw;
        }
    }

    outcome dispatch(const yb_cstatement& s, std::uint32_t* returnto, yb_lex& lex)
    {
        switch (s.kind) {
        case yb_ckind::assign: return assign(s.u.assign, lex);
        case yb_ckind::branch: return branch(s);
        case yb_ckind::next: {
            outcome o = next(s.u.next);
            return o == onward && s.follow[0] && !quiet(s.u.next) ? spin(s, lex) : o;
        }
        case yb_ckind::loop: return loop(s);
        case yb_ckind::gosub: return gosub(s);
        case yb_ckind::print: return print(s);
        case yb_ckind::ret: return ret(returnto);
        case yb_ckind::read: return read(s);
        case yb_ckind::restore: return restore(s);
        case yb_ckind::end:
        case yb_ckind::stop: return finish(s);
        case yb_ckind::close: return close(s.u.files);
        case yb_ckind::kill: return kill(s.u.files);
        case yb_ckind::open: return open(s.u.open);
        case yb_ckind::input: return input(s);
        case yb_ckind::jump: return s.resume[0] <= s.start && s.follow[0] ? goback(s, lex) : onward;
        case yb_ckind::pass: return onward;
        // Every kind is a case above: no range check in front of the jump.
        default: __builtin_unreachable();
        }
    }

    // PRINT: every value first, so that a guard failing leaves nothing
    // written for the text path to write again; then the values, each only
    // to a stream in a good state, as the text writes them.  Kept out of
    // the dispatch, whose frame it would grow.
    [[gnu::noinline]] outcome print(const yb_cstatement& s)
    {
        const yb_cprint& p = s.u.print;
        std::ostream* out = p.tochannel ? channel(p.channel) : basic.out;
        if (!out)
            return giveup;
        slot values[yb_cmaxprintitems];
        const yb_cprintitem* items = program.printitems.data() + p.firstitem;
        for (unsigned k = 0; k < p.count; ++k) {
            slot stack[yb_cmaxdepth];
            slot* sp = stack;
            run(items[k].value, sp);
            values[k] = sp[-1];
        }
        // From here on a failure is the statement's own: it has written.  A
        // stream gone bad fails as the value classes fail, with 81; one that
        // throws passes its exception on.
        raising = true;
        for (unsigned k = 0; k < p.count; ++k) {
            const yb_cprintitem& item = items[k];
            raisingat = item.end;
            tabs(*out, item.tabs);
            if (!yb_print::writable(out))
                yb_errorgeneration(yb_err81);
            switch (item.value.type) {
            case isa_int: yb_print::number(*out, values[k].i); break;
            case isa_float: yb_print::number(*out, values[k].f); break;
            default: yb_print::text(*out, values[k].text);
            }
        }
        raisingat = s.resume[0];
        tabs(*out, p.trailingtabs);
        if (p.newline) {
            out->put(yb_const_lf);
            out->flush();
        }
        raising = false;
        return onward;
    }

    // READ: each item read by the DATA pool's lexer, into the target's
    // holder.  The first item read is an effect: from there on an error is
    // the statement's own, raised with the lexer on the name whose item
    // failed.
    [[gnu::noinline]] outcome read(const yb_cstatement& s)
    {
        raising = true;
        readinto(basic.lexdata, s.u.read);
        raising = false;
        return onward;
    }

    // INPUT: from the console, or from a channel through a lexer of its own
    // as the text reads it (one opened for output has nothing to read and
    // is left failed).  The first lexeme read is an effect: from there on
    // an error is the statement's own.  A console whose host adds input as
    // it comes (the run then waits for it) is left to the text path.
    [[gnu::noinline]] outcome input(const yb_cstatement& s)
    {
        const yb_cread& in = s.u.read;
        yb_lex* source = &basic.lexinput;
        std::optional<yb_lex> channellexer;
        std::optional<std::istringstream> nothing;
        if (in.tochannel) {
            yb_filechannel* channel = basic.getchannel(number(in.channel));
            if (!channel)
                return giveup;
            channellexer.emplace(nullptr, &basic);
            if (channel->output) {
                channel->setstate(std::ios_base::eofbit | std::ios_base::failbit);
                nothing.emplace();
            }
            channellexer->setin(nothing ? static_cast<std::istream*>(&*nothing) : channel);
            source = &*channellexer;
        } else if (basic.inputwait && source->in) {
            return giveup;
        }
        raising = true;
        raisingat = in.from;
        source->get_lex();
        readinto(*source, in);
        raising = false;
        return onward;
    }

    // Each target's item read by the source's lexer as the text reads it.
    // Past the last item the rest of the list is passed over, as the text
    // passes it.
    void readinto(yb_lex& source, const yb_cread& r)
    {
        const yb_creadtarget* targets = program.readtargets.data() + r.first;
        for (unsigned k = 0; k < r.count; ++k) {
            const yb_creadtarget& t = targets[k];
            raisingat = t.at;
            yb_holder* target = t.array ? select(t) : t.holder;
            if (source.gettype() == lex_comma || source.gettype() == lex_eol)
                source.get_lex();
            if (source.gettype() == lex_endfile)
                break;
            yb_holder value;
            source.expr(&value);
            target->asg(&value);
            source.keepterminated(target);
        }
    }

    // The element a target names, selected as the text selects it: an index
    // below 1 is error 29, the rest the selection's own errors.
    yb_holder* select(const yb_creadtarget& t)
    {
        slot stack[yb_cmaxdepth];
        slot* sp = stack;
        run(t.index, sp);
        unsigned index, linear;
        if (!yb_vararray::index(stack[0].i, &index))
            yb_errorgeneration(yb_err29);
        if (unsigned code = t.array->find(&index, 1, &linear))
            yb_errorgeneration(code);
        return t.array->select(linear);
    }

    // RESTORE: the DATA pool's lexer back on its first item, as the text
    // puts it; a failure there is the statement's own.
    [[gnu::noinline]] outcome restore(const yb_cstatement& s)
    {
        yb_lex& data = basic.lexdata;
        raising = true;
        raisingat = s.start;
        if (data.in)
            yb_seekg(data.in, data.startpos);
        data.get_lex();
        raising = false;
        return onward;
    }

    // END and STOP forget the variables, arrays, loops and channels as the
    // text does; after END the run ends.
    [[gnu::noinline]] outcome finish(const yb_cstatement& s)
    {
        bool ends = s.kind == yb_ckind::end;
        if (ends)
            basic.endflag = true;
        basic.clear(1);
        return ends ? last : onward;
    }

    // CLOSE: every number first, so that a guard failing leaves every
    // channel open for the text path to close; closing cannot fail.
    [[gnu::noinline]] outcome close(const yb_cfiles& f)
    {
        if (f.count == 0) {
            basic.closeallchannels();
            return onward;
        }
        int numbers[yb_cmaxfileitems];
        for (unsigned k = 0; k < f.count; ++k)
            numbers[k] = number(f.value[k]);
        for (unsigned k = 0; k < f.count; ++k)
            basic.closechannel(numbers[k]);
        return onward;
    }

    // KILL: each name made and copied just before its file is removed, as
    // the text removes it (the host's policy, asked for each file, may
    // change the variables the names come from).  From the first name on,
    // a failure is the statement's own; a later name cannot fail.
    [[gnu::noinline]] outcome kill(const yb_cfiles& f)
    {
        std::string name = text(f.value[0]);
        raising = true;
        for (unsigned k = 0; k < f.count; ++k) {
            raisingat = f.end[k];
            if (k > 0)
                name = text(f.value[k]);
            if (name.size() < yb_maxlengthstring)
                basic.removefile(basic.permitfile(name, yb_fileremove));
        }
        raising = false;
        return onward;
    }

    // OPEN: the name and number first; a name too long is left to the text
    // path, which refuses it.  Opening closes the channel of the number
    // first: a failure there on is the statement's own.
    [[gnu::noinline]] outcome open(const yb_copen& o)
    {
        std::string name = text(o.name);
        if (name.size() >= yb_maxlengthstring)
            return giveup;
        int channel = number(o.number);
        raising = true;
        raisingat = o.numberend;
        std::string path = basic.permitfile(name, o.output ? yb_filewrite : yb_fileread);
        basic.openchannel(channel, name, path.c_str(), o.output);
        raising = false;
        return onward;
    }

    // A channel's number, converted as the text converts it.
    int number(const yb_cexpr& e)
    {
        slot stack[yb_cmaxdepth];
        slot* sp = stack;
        run(e, sp);
        return e.type == isa_int ? stack[0].i : yb_floattoint(stack[0].f);
    }

    // A text's value up to its terminator, as a file name is taken.
    std::string text(const yb_cexpr& e)
    {
        slot stack[yb_cmaxdepth];
        slot* sp = stack;
        run(e, sp);
        return std::string(stack[0].text);
    }

    // A statement that fails once it has written output cannot run again
    // from its text: the interpreter and the lexer are put as the text path
    // leaves them when it fails there (the lexeme at raisingat read), and the
    // exception in flight goes on to the run loop.
    [[noreturn, gnu::noinline]] void raise(yb_lex& lex, const yb_cstatement& s)
    {
        raising = false;
        if (basic.attention.load(std::memory_order_relaxed))
            --basic.remaining;
        if (s.keyword) {
            basic.curoperator = s.keyword;
            basic.stopcode = 0;
        }
        lex.memory->setoffset(raisingat);
        lex.get_lex();
        throw;
    }

    // The open channel of the number the expression gives, converted as
    // the text converts it; null where the text path raises an error.
    std::ostream* channel(const yb_cexpr& e) { return basic.getchannel(number(e)); }

    static void tabs(std::ostream& out, unsigned count)
    {
        for (unsigned k = 0; k < count; ++k)
            out.put(yb_const_tab);
    }

    // Set while a statement can no longer run again from its text, and
    // where the text path stands meanwhile.
    bool raising = false;
    std::uint32_t raisingat = 0;

    // Runs a unit's code with its results from sp on; a guard that fails
    // throws guard.
    void evaluate(const yb_cunit& u, slot* sp) { run(program.unitcode.data() + u.expr.first, u.expr.length, sp); }
    // Gives back the texts the last unit made.
    void released() { made.release(); }

private:
    yb_ybasic& basic;
    yb_compiledprogram& program;
    texts made;
};


// A statement is compiled once the text path has run it and left its
// records; one that still fails after a few attempts in the same tables'
// generation is not tried again until they change.
std::uint32_t yb_tier::attempt(yb_lex& lex, std::uint32_t entry, std::uint32_t offset)
{
    yb_compiledprogram& program = *lex.basic->compiledcode;
    std::uint64_t generation = lex.basic->tablegeneration;
    std::uint32_t n = 0;
    try {
        yb_compiledprogram::entrystate& e = program.grow(entry);
        if (e.failedin != generation) {
            e.failedin = generation;
            e.failures = 0;
        }
        if (e.failures >= maxattempts)
            return 0;
        n = compile(lex, entry, offset);
        if (!n)
            ++program.grow(entry).failures;
    } catch (const std::bad_alloc&) {
    }
    return n;
}

std::uint32_t yb_tier::statementat(yb_lex& lex, std::uint32_t offset)
{
    yb_lexcache& cache = *lex.cache;
    const yb_compiledprogram& program = *lex.basic->compiledcode;
    for (;;) {
        std::uint32_t n = cache.find(offset);
        if (!n)
            return 0;
        const yb_lexentry& e = cache.entry(n);
        if (e.name) {
            const yb_compiledprogram::entrystate* known = program.state(n);
            return known && known->statement ? known->statement : attempt(lex, n, offset);
        }
        if (e.kind != lex_eol && e.kind != lex_decimal)
            return 0;
        offset = e.end;
    }
}

// The compiled statement where the RETURN numbered ret lands: a subroutine
// mostly returns to one place, so the last landing's is kept.
std::uint32_t yb_tier::landing(yb_lex& lex, std::uint32_t ret, std::uint32_t returnto)
{
    yb_compiledprogram& program = *lex.basic->compiledcode;
    const auto& last = program.statements[ret - 1].u.lastreturn;
    if (last.landing == returnto && last.statement)
        return last.statement;
    std::uint32_t found = statementat(lex, returnto);
    // Looked up again: a statement compiled there may have moved the list.
    auto& kept = program.statements[ret - 1].u.lastreturn;
    kept.landing = returnto;
    kept.statement = found;
    return found;
}

// Whether compiled statements may run at all: not when the host turned them
// off, not in step mode (the run stops at every line end, which a chain
// passes), and not for the statement a break before it stopped at (the text
// path runs that one without stopping again).
bool yb_tier::allowed(const yb_ybasic& basic)
{
    return basic.compiling && basic.stepmode != 1 && basic.stopcode != BREAKBEFOREOPERATOR;
}

// Whether the tier may have something for the statement the lexer stands
// on: a statement it has given up on costs this one test.
bool yb_tier::worthtrying(const yb_lex& lex)
{
    if (!lex.current || !lex.basic || !allowed(*lex.basic) || lex.cache->partial())
        return false;
    yb_compiledprogram& program = *lex.basic->compiledcode;
    program.follow(lex.cache->attachment());
    const yb_compiledprogram::entrystate* e = program.state(lex.current);
    return !e || e->statement || e->failures < maxattempts || e->failedin != lex.basic->tablegeneration;
}

// What the run loop notes of a statement it has run: one statement of the
// budget, and the keyword that ran last.
void yb_tier::ranone(yb_ybasic& basic, const yb_cstatement& s, bool counted)
{
    if (counted)
        --basic.remaining;
    if (s.keyword) {
        basic.curoperator = s.keyword;
        basic.stopcode = 0;
    }
}

// Whether any keyword carries a break flag.
bool yb_tier::flagged(const yb_ybasic& basic)
{
    for (unsigned k = 0; k < yb_maxnumoperator && basic.operators[k].name.getcount() != 0; ++k)
        if (basic.operators[k].before != flbreak_off || basic.operators[k].after != flbreak_off)
            return true;
    return false;
}

// The statement as it may run in the present tables: a NEXT binds the new
// loop record that every FOR makes; any other change of its tables compiles
// it again.  Null when it cannot run compiled.
const yb_cstatement* yb_tier::current(yb_lex& lex, std::uint32_t s)
{
    yb_ybasic& basic = *lex.basic;
    yb_compiledprogram& program = *basic.compiledcode;
    yb_cstatement& st = program.statements[s - 1];
    if (st.kind == yb_ckind::next && st.tables == basic.tablegeneration && bind(basic, st))
        return &st;
    std::uint32_t start = st.start;
    std::uint32_t n = lex.cache->find(start);
    if (!n || !attempt(lex, n, start))
        return nullptr;
    return &program.statements[s - 1];
}

bool yb_tier::run(yb_lex& lex)
{
    if (!worthtrying(lex))
        return false;
    yb_ybasic& basic = *lex.basic;
    yb_compiledprogram& program = *basic.compiledcode;
    chain c(basic, program);
    std::uint32_t s = statementat(lex, static_cast<std::uint32_t>(std::streamoff(lex.putbackpos)));
    std::uint32_t leave = 0;
    bool ran = false;
    while (s) {
        const yb_cstatement* st = &program.statements[s - 1];
        if (st->tables != basic.tablegeneration || st->jumps != *st->jumpsource) {
            std::uint32_t start = st->start;
            if (!(st = current(lex, s))) {
                leave = start;
                break;
            }
        }
        bool counted = basic.attention.load(std::memory_order_relaxed);
        if ((st->keyword && (st->keyword->before != flbreak_off || st->keyword->after != flbreak_off)) ||
            (counted && (!basic.budget || basic.remaining == 0 || basic.interrupted.load()))) {
            leave = st->start;
            break;
        }
        std::uint32_t returnto = 0;
        outcome which = c.execute(*st, &returnto, lex);
        if (which == spun) {
            // The NEXT has run, and its loop's statements up to this one (the
            // spin has noted their keywords and counted them; the NEXT is the
            // chain's to count).
            s = c.spunat;
            st = &program.statements[s - 1];
            which = c.spunwhich;
            returnto = c.spunreturn;
        }
        if (which > otherwise) {
            if (which == returned) {
                ran = true;
                ranone(basic, *st, counted);
                leave = returnto;
                s = landing(lex, s, returnto);
                continue;
            }
            leave = st->start;
            if (which == unlearnt) {
                // Where the text goes on is not known yet: the text path
                // runs the statement and learns it, and it is compiled again.
                program.statements[s - 1].tables = yb_cstatement::stale;
            } else if (which == last) {
                ran = true;
                ranone(basic, *st, counted);
                leave = st->resume[0];
            }
            break;
        }
        ran = true;
        ranone(basic, *st, counted);
        leave = st->resume[which];
        bool hosted = st->callshost;
        std::uint32_t follow = st->follow[which];
        if (!follow) {
            follow = statementat(lex, leave);
            program.statements[s - 1].follow[which] = follow;
            ++program.shape;
        }
        s = follow;
        // A host function's call is over, and it may have turned step mode
        // on, compiled code off, or a break flag on.
        if (hosted) {
            c.raising = false;
            if (!allowed(basic))
                break;
            c.flagsknown = false;
        }
    }
    if (!ran)
        return false;
    lex.memory->setoffset(leave);
    lex.get_lex();
    return true;
}

// The executor the units of a program run on, made once: a unit runs one
// expression at a time, far more often than a chain begins.
struct yb_unitchain : yb_counted {
    yb_unitchain(yb_ybasic& basic, yb_compiledprogram& program) : c(basic, program) {}
    yb_tier::chain c;
};

void yb_unitchaindelete::operator()(yb_unitchain* u) const { delete u; }

// The unit of the record, compiled now when the tables have changed since;
// null when the record has none (in these tables).  Only the program's own
// lexer has units: they belong with the compiled statements of its cache,
// whose attachment no other lexer's cache shares.
inline const yb_cunit* yb_tier::unit(yb_lex& lex, std::uint32_t record, unsigned results, bool indexlist)
{
    yb_ybasic& basic = *lex.basic;
    const yb_compiledprogram& program = *basic.compiledcode;
    if (program.reaches(record) && program.follows(lex.cache->attachment())) {
        const yb_cunit& u = program.units[record - 1];
        if (u.generation == basic.tablegeneration)
            return u.compiled ? &u : nullptr;
    }
    return newunit(lex, record, results, indexlist);
}

const yb_cunit* yb_tier::newunit(yb_lex& lex, std::uint32_t record, unsigned results, bool indexlist)
{
    yb_ybasic& basic = *lex.basic;
    if (&lex != &basic.lexprog)
        return nullptr;
    yb_compiledprogram& program = *basic.compiledcode;
    program.follow(lex.cache->attachment());
    const yb_exprrecord& code = lex.cache->exprs[record - 1];
    if (code.oddend || code.generation != basic.tablegeneration)
        return nullptr;
    try {
        if (record > program.units.size())
            program.units.resize(record);
        yb_cunit& u = program.units[record - 1];
        // Nothing of an older generation may run should compiling fail.
        u.generation = basic.tablegeneration;
        u.compiled = false;
        if (!program.unitchain)
            program.unitchain.reset(new yb_unitchain(basic, program));
        u.compiled = compileunit(lex, code, results, indexlist, &u);
        return u.compiled ? &u : nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}


// Made with the program's first unit, so that every unit finds it.
yb_tier::chain& yb_tier::unitchain(yb_lex& lex)
{
    return lex.basic->compiledcode->unitchain->c;
}

namespace {

// Whether the relation holds between the two values on the stack, of the
// types l and r: texts with texts, ints as ints, else as floats.
bool compared(const slot* sides, std::uint8_t l, std::uint8_t r, int relation)
{
    if (l == isa_string)
        return yb_text::relation(sides[0].text, sides[0].length, sides[1].text, sides[1].length, relation);
    if (l == isa_int && r == isa_int)
        return yb_arith::relation(sides[0].i, sides[1].i, relation);
    float a = l == isa_int ? static_cast<float>(sides[0].i) : sides[0].f;
    float b = r == isa_int ? static_cast<float>(sides[1].i) : sides[1].f;
    return yb_arith::relation(a, b, relation);
}

// Runs a unit's evaluation in body on the executor c: false when a guard
// or an allocation failed.  The texts it made are given back either way.
template <class C, class F>
bool ranunit(C& c, F body)
{
    struct released {
        C& c;
        ~released() { c.released(); }
    } done{c};
    try {
        body();
    } catch (const guard&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The unit's one result in v, run on the executor c; false when a guard or
// an allocation failed.
template <class C>
[[gnu::noinline]] bool evaluated(C& c, const yb_cunit& u, slot& v)
{
    slot stack[yb_cmaxdepth];
    if (!ranunit(c, [&] { c.evaluate(u, stack); }))
        return false;
    v = stack[0];
    return true;
}

} // namespace

bool yb_tier::value(yb_lex& lex, std::uint32_t record, yb_holder* result)
{
    const yb_cunit* u = unit(lex, record, 1, false);
    if (!u)
        return false;
    chain& c = unitchain(lex);
    slot stack[yb_cmaxdepth];
    return ranunit(c, [&] {
        c.evaluate(*u, stack);
        switch (u->expr.type) {
        case isa_int: result->setptr(new yb_int(stack[0].i)); break;
        case isa_float: result->setptr(new yb_float(stack[0].f)); break;
        default: result->setptr(new yb_str(stack[0].text, stack[0].length + 1));
        }
    });
}

bool yb_tier::assign(yb_lex& lex, std::uint32_t record, yb_holder* target)
{
    yb_var* own = target->getptr();
    std::uint8_t type = static_cast<std::uint8_t>(own->isA());
    if (type == isa_string)
        return false;
    const yb_cunit* u = unit(lex, record, 1, false);
    if (!u || type != u->expr.type)
        return false;
    // A value that one instruction pushes without failing needs neither the
    // executor nor its guard.
    slot v;
    bool one = u->expr.length == 1 && chain::pushed(lex.basic->compiledcode->unitcode[u->expr.first], v);
    if (!one && !evaluated(unitchain(lex), *u, v))
        return false;
    if (type == isa_int)
        static_cast<yb_int*>(own)->value = v.i;
    else
        static_cast<yb_float*>(own)->value = v.f;
    return true;
}

int yb_tier::compare(yb_lex& lex, std::uint32_t left, std::uint32_t right, int relation)
{
    // A copy of the left unit: compiling the right one may move the list.
    const yb_cunit* found = unit(lex, left, 1, false);
    if (!found)
        return -1;
    const yb_cunit l = *found;
    const yb_cunit* r = unit(lex, right, 1, false);
    if (!r)
        return -1;
    std::uint8_t lt = l.expr.type, rt = r->expr.type;
    if ((lt == isa_string || rt == isa_string) && lt != rt)
        return -1;
    chain& c = unitchain(lex);
    // The right side's code begins at the second slot: one more than a
    // unit's deepest.  Texts are compared before the executor gives the
    // texts its units made back.
    slot stack[yb_cmaxdepth + 1];
    stack[0] = stack[1] = slot{};
    int holds = -1;
    ranunit(c, [&] {
        c.evaluate(l, stack);
        c.evaluate(*r, stack + 1);
        holds = compared(stack, lt, rt, relation);
    });
    return holds;
}

bool yb_tier::indices(yb_lex& lex, std::uint32_t record, unsigned count, unsigned* values)
{
    const yb_cunit* u = unit(lex, record, count, true);
    if (!u)
        return false;
    chain& c = unitchain(lex);
    slot stack[yb_cmaxdepth];
    if (!ranunit(c, [&] { c.evaluate(*u, stack); }))
        return false;
    for (unsigned k = 0; k < count; ++k)
        if (!yb_vararray::index(stack[k].i, &values[k]))
            return false;
    return true;
}
