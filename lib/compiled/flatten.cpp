// Flattened loops: the body of a loop (a FOR's up to its NEXT, or the
// statements a GOTO goes back to) laid out with the NEXT or the GOTO as one
// stream of instructions, which the chain's executor runs turn after turn
// without a statement's dispatch and checks between them.  Assignments,
// IFs, the ends of blocks, GOSUBs and RETURNs are laid out; a way to any
// other statement hands the chain back.  An assignment to a scalar that
// calls a host function is laid out too: behind it the stream looks whether
// the call changed anything it stands on, and hands the chain back if so.
//
// The statements are laid out in the order of the text, which every way
// through the body but a RETURN's follows: each one's expressions, copied
// from its code, then the instruction that ends it.  A way to the
// statement laid out next costs nothing, any other is a jump.  The stream
// begins with one handback, where every way the chain has not followed yet
// (or one going back) leads, and ends with the NEXT (loopnext) or the GOTO
// (loopback); the body begins at 1.  A stream copies code and points to
// the statements, so it holds for the shape of the program it was laid out
// in (no statement stored, no way learnt since), for its tables and for
// its labels.
#include <algorithm>
#include <new>

#include "yb_compiled.h"

namespace {

class flattener {
public:
    typedef std::vector<yb_cinstr, yb_countedallocator<yb_cinstr>> code;
    typedef std::vector<const yb_cstatement*, yb_countedallocator<const yb_cstatement*>> statements;

    flattener(yb_compiledprogram& program, std::uint32_t self, std::uint64_t tables)
        : program(program), all(program.statements.data()), self(self), tables(tables)
    {
    }

    // The stream and its statements, or false when the body cannot be laid
    // out.
    bool layout(code& out, statements& list)
    {
        if (!collect())
            return false;
        std::sort(body, body + count, [this](std::uint32_t a, std::uint32_t b) {
            return all[a - 1].start < all[b - 1].start;
        });
        out.push_back(op(yb_cinstr::handback, count));
        for (unsigned k = 0; k < count; ++k) {
            at[k] = static_cast<std::uint32_t>(out.size());
            statement(out, k);
            list.push_back(&all[body[k] - 1]);
        }
        loopnextat = static_cast<std::uint32_t>(out.size());
        const yb_cstatement& closing = all[self - 1];
        out.push_back(op(closing.kind == yb_ckind::next ? yb_cinstr::loopnext : yb_cinstr::loopback, count));
        list.push_back(&closing);
        for (const patch& p : patches)
            out[p.at].arg.i = static_cast<int>(place(p.way));
        return true;
    }

private:
    // The statements of the body, found from the NEXT's way back into it;
    // a way to a statement that cannot be laid out hands the chain back.
    // False when the first one cannot.
    bool collect()
    {
        std::uint32_t pending[maxbody];
        unsigned waiting = 0;
        pending[waiting++] = all[self - 1].follow[0];
        while (waiting) {
            std::uint32_t s = pending[--waiting];
            if (s == self || laid(s))
                continue;
            const yb_cstatement& st = all[s - 1];
            if (count == maxbody || !fits(st)) {
                if (count == 0)
                    return false;
                continue;
            }
            body[count++] = s;
            for (unsigned k = 0; k < ways(st); ++k)
                if (inside(st, k)) {
                    if (waiting == maxbody)
                        return false;
                    pending[waiting++] = target(st, k);
                }
        }
        return true;
    }

    // Whether the statement can be laid out: an assignment, an IF, a GOSUB
    // (to the labels as they are), a RETURN or a statement without work,
    // compiled for the tables; of those calling a host function, only an
    // assignment to a scalar.
    bool fits(const yb_cstatement& s) const
    {
        if (s.tables != tables)
            return false;
        // A host function may change anything: the stream looks behind the
        // assignment whether it can go on.
        if (s.callshost)
            return s.kind == yb_ckind::assign && !s.u.assign.array;
        switch (s.kind) {
        case yb_ckind::assign:
        case yb_ckind::pass:
        case yb_ckind::ret: return true;
        case yb_ckind::gosub: return s.jumps == *s.jumpsource;
        case yb_ckind::branch: return true;
        default: return false;
        }
    }

    static unsigned ways(const yb_cstatement& s) { return s.kind == yb_ckind::branch ? 2 : 1; }

    // The statement way k of a statement leads to (0: not known yet): a
    // RETURN's is where it landed last.
    static std::uint32_t target(const yb_cstatement& s, unsigned k)
    {
        return s.kind == yb_ckind::ret ? s.u.lastreturn.statement : s.follow[k];
    }

    // Whether way k of the statement leads on to a statement of the body:
    // forward, or for a RETURN to a statement behind the body's first.
    bool inside(const yb_cstatement& s, unsigned k) const
    {
        std::uint32_t t = target(s, k);
        if (!t || t == self)
            return false;
        if (s.kind == yb_ckind::ret)
            return all[t - 1].start > all[all[self - 1].follow[0] - 1].start;
        return s.resume[k] > s.start;
    }

    bool makestexts(std::uint32_t first, std::uint32_t length) const
    {
        const yb_cinstr* code = program.code.data() + first;
        return std::any_of(code, code + length, [](const yb_cinstr& i) {
            return i.op == yb_cinstr::concat || i.op == yb_cinstr::callfloat || i.op == yb_cinstr::callint ||
                   i.op == yb_cinstr::callstr || i.callshost();
        });
    }

    void statement(code& out, unsigned k)
    {
        const yb_cstatement& s = all[body[k] - 1];
        switch (s.kind) {
        case yb_ckind::assign:
            if (s.callshost) {
                out.push_back(op(yb_cinstr::hosting, k));
                assignment(out, s, k);
                out.push_back(op(yb_cinstr::hosted, k));
            } else {
                assignment(out, s, k);
            }
            break;
        case yb_ckind::branch: branch(out, s, k); break;
        case yb_ckind::gosub: {
            yb_cinstr g = op(yb_cinstr::gosub, k);
            g.right.constant = static_cast<std::int32_t>(s.u.returnto);
            out.push_back(g);
            break;
        }
        case yb_ckind::ret: {
            // Where it landed last, and the statement there when it is laid
            // out: a RETURN to another place hands the chain back.
            yb_cinstr r = op(yb_cinstr::ret, k);
            bool known = way(s, 0) != 0;
            r.right.constant = static_cast<std::int32_t>(known ? s.u.lastreturn.landing : yb_cstatement::unknown);
            out.push_back(r);
            patches.push_back({static_cast<std::uint32_t>(out.size() - 1), way(s, 0)});
            return;
        }
        default: out.push_back(op(yb_cinstr::mark, k));
        }
        // The way on when it is not the statement laid out next.
        std::uint32_t on = way(s, 0);
        if (on != (k + 1 < count ? body[k + 1] : self)) {
            out.push_back(op(yb_cinstr::jump, k));
            patches.push_back({static_cast<std::uint32_t>(out.size() - 1), on});
        }
    }

    // IF: both sides, then the test; an int side on the right that is a
    // literal or a scalar is read by the test itself.
    void branch(code& out, const yb_cstatement& s, unsigned k)
    {
        const yb_cbranch& b = s.u.branch;
        copy(out, b.left);
        const yb_cinstr& right = program.code[b.right.first];
        bool texts = b.type != isa_string && makestexts(s.codefirst, s.codelength);
        yb_cinstr test;
        if (texts) {
            // A comparison of numbers whose sides make texts gives them back.
            copy(out, b.right);
            test = op(b.type == isa_int ? yb_cinstr::testint : yb_cinstr::testfloat, k);
            test.count = 16;
        } else if (b.type == isa_int && b.right.length == 1 && right.op == yb_cinstr::pushint) {
            test = op(yb_cinstr::testintc, k);
            test.right.constant = right.arg.i;
        } else if (b.type == isa_int && b.right.length == 1 && right.op == yb_cinstr::loadint) {
            test = op(yb_cinstr::testintv, k);
            test.right.scalar = right.arg.pi;
        } else {
            copy(out, b.right);
            static const yb_cinstr::code tests[] = {yb_cinstr::testfloat, yb_cinstr::testint, yb_cinstr::teststr};
            test = op(tests[b.type], k);
        }
        test.count |= b.relation;
        // Where a false IF goes on is not known yet: the text path runs it
        // (and learns it) when it is false.
        if (s.resume[1] == yb_cstatement::unknown)
            test.count |= 8;
        out.push_back(test);
        patches.push_back({static_cast<std::uint32_t>(out.size() - 1), way(s, 1)});
    }

    // The indices of an element first (unless they are int scalars, read by
    // the store), then the value converted to the target's type, then the
    // store; an assignment with a keyword (LET) notes it, and the texts made
    // for a number are given back.
    void assignment(code& out, const yb_cstatement& s, unsigned k)
    {
        const yb_cassign& a = s.u.assign;
        bool numeric = a.target != isa_string;
        bool byscalar = numeric && a.array && a.byscalar[0];
        if (a.array && !byscalar)
            copy(out, a.indices);
        yb_cinstr store;
        if (!numeric) {
            copy(out, a.value);
            store = op(yb_cinstr::store, k);
            store.arg.assign = &a;
        } else if (!a.array && !s.callshost && accumulates(out, a, k)) {
            store = out.back();
            out.pop_back();
        } else {
            copy(out, a.value);
            bool toint = a.target == isa_int;
            if (a.value.type != a.target)
                out.push_back(op(toint ? yb_cinstr::toindex : yb_cinstr::tofloat, k));
            if (byscalar) {
                store = op(toint ? yb_cinstr::storeelemintv : yb_cinstr::storeelemfloatv, k);
                store.arg.assign = &a;
            } else if (a.array) {
                store = op(toint ? yb_cinstr::storeelemint : yb_cinstr::storeelemfloat, k);
                store.arg.array = a.array;
                store.count = a.indices.results;
            } else {
                store = op(toint ? yb_cinstr::storeint : yb_cinstr::storefloat, k);
                store.arg.target = a.slot;
            }
        }
        out.push_back(store);
        if (numeric && makestexts(s.codefirst, s.codelength))
            out.push_back(op(yb_cinstr::release, k));
        if (s.keyword)
            out.push_back(op(yb_cinstr::note, k));
    }

    // X = X + expression or X = X - expression of the target's own type
    // (its scalar loaded first, the sum or difference last, nothing between
    // touching it; or the scalar read by the last instruction, on the
    // left), and X% = X% + literal: the expression, then one
    // instruction that adds it to the scalar in place (left in out, to be
    // taken as the store).  False, with nothing added, for any other value.
    bool accumulates(code& out, const yb_cassign& a, unsigned k) const
    {
        const yb_cinstr* v = program.code.data() + a.value.first;
        unsigned n = a.value.length;
        if (a.value.type != a.target)
            return false;
        yb_cinstr acc = op(yb_cinstr::incint, k);
        acc.arg.target = a.slot;
        if (n == 1 && (v[0].op == yb_cinstr::loadaddi || v[0].op == yb_cinstr::loadsubi) && v[0].arg.pi == a.slot) {
            std::uint32_t c = static_cast<std::uint32_t>(v[0].right.constant);
            acc.right.constant = static_cast<std::int32_t>(v[0].op == yb_cinstr::loadaddi ? c : 0u - c);
            out.push_back(acc);
            return true;
        }
        // The scalar read by the last instruction, on the left: the rest
        // is the expression.
        const yb_cinstr& last = v[n - 1];
        if (n >= 2) {
            static const yb_cinstr::code lasts[] = {yb_cinstr::raddfv, yb_cinstr::rsubfv, yb_cinstr::addiv,
                                                    yb_cinstr::rsubiv};
            static const yb_cinstr::code ops[] = {yb_cinstr::addtofloat, yb_cinstr::subfromfloat,
                                                  yb_cinstr::addtoint, yb_cinstr::subfromint};
            for (unsigned j = 0; j < 4; ++j)
                if (last.op == lasts[j] && (j >= 2) == (a.target == isa_int) && last.arg.pf == a.slot) {
                    out.insert(out.end(), v, v + n - 1);
                    acc.op = ops[j];
                    out.push_back(acc);
                    return true;
                }
        }
        static const yb_cinstr::code from[] = {yb_cinstr::loadfloat, yb_cinstr::loadint};
        static const yb_cinstr::code adds[] = {yb_cinstr::addf, yb_cinstr::addi};
        static const yb_cinstr::code subs[] = {yb_cinstr::subf, yb_cinstr::subi};
        static const yb_cinstr::code to[2][2] = {{yb_cinstr::addtofloat, yb_cinstr::subfromfloat},
                                                 {yb_cinstr::addtoint, yb_cinstr::subfromint}};
        unsigned t = a.target == isa_int;
        if (n < 3 || v[0].op != from[t] || v[0].arg.pf != a.slot || (v[n - 1].op != adds[t] && v[n - 1].op != subs[t]))
            return false;
        unsigned depth = 1;
        for (unsigned j = 1; j + 1 < n; ++j)
            if (!above(v[j], depth))
                return false;
        if (depth != 2)
            return false;
        out.insert(out.end(), v + 1, v + n - 1);
        acc.op = to[t][v[n - 1].op == subs[t]];
        out.push_back(acc);
        return true;
    }

    // Whether the instruction of an expression, run with depth values on
    // the stack, leaves the first of them alone; depth becomes the depth
    // behind it.
    static bool above(const yb_cinstr& i, unsigned& depth)
    {
        unsigned taken, lowest;
        switch (i.op) {
        case yb_cinstr::pushint: case yb_cinstr::pushfloat: case yb_cinstr::pushstr:
        case yb_cinstr::loadint: case yb_cinstr::loadfloat: case yb_cinstr::loadstr:
        case yb_cinstr::loadaddi: case yb_cinstr::loadsubi: case yb_cinstr::loadaddiv:
        case yb_cinstr::elemintv: case yb_cinstr::elemfloatv: case yb_cinstr::elemstrv:
            ++depth;
            return true;
        case yb_cinstr::elemint: case yb_cinstr::elemfloat: case yb_cinstr::elemstr:
        case yb_cinstr::callfloat: case yb_cinstr::callint: case yb_cinstr::callstr:
        case yb_cinstr::callhostfloat: case yb_cinstr::callhostint: case yb_cinstr::callhoststr:
            taken = i.count;
            lowest = depth - taken;
            break;
        case yb_cinstr::addi: case yb_cinstr::subi: case yb_cinstr::muli: case yb_cinstr::divi:
        case yb_cinstr::powi: case yb_cinstr::addf: case yb_cinstr::subf: case yb_cinstr::mulf:
        case yb_cinstr::divf: case yb_cinstr::powf: case yb_cinstr::concat:
            taken = 2;
            lowest = depth - 2;
            break;
        case yb_cinstr::tofloatunder:
            taken = 1;
            lowest = depth - 2;
            break;
        case yb_cinstr::toindex:
            taken = 1;
            lowest = depth - 1 - i.count;
            break;
        default: // an operation on the value on top, in place
            taken = 1;
            lowest = depth - 1;
        }
        if (taken > depth || lowest < 1 || lowest > depth)
            return false;
        depth = depth - taken + 1;
        return true;
    }

    void copy(code& out, const yb_cexpr& e) const
    {
        const yb_cinstr* first = program.code.data() + e.first;
        out.insert(out.end(), first, first + e.length);
    }

    // An instruction of the stream, ending (or belonging to) the statement
    // numbered k in the stream.
    static yb_cinstr op(yb_cinstr::code code, unsigned k)
    {
        yb_cinstr i{};
        i.op = code;
        i.types = static_cast<std::uint16_t>(k);
        return i;
    }

    bool laid(std::uint32_t s) const { return std::find(body, body + count, s) != body + count; }

    // Where way k of the statement leads: a statement of the body, the
    // NEXT (self), or the chain (0).
    std::uint32_t way(const yb_cstatement& s, unsigned k) const
    {
        if (target(s, k) == self)
            return self;
        return inside(s, k) && laid(target(s, k)) ? target(s, k) : 0;
    }

    // The place in the stream of a way's end.
    std::uint32_t place(std::uint32_t way) const
    {
        if (way == self)
            return loopnextat;
        if (way == 0)
            return 0;
        return at[std::find(body, body + count, way) - body];
    }

    static const unsigned maxbody = 32;
    struct patch {
        std::uint32_t at, way;
    };

    yb_compiledprogram& program;
    const yb_cstatement* all;
    std::uint32_t self;
    std::uint64_t tables;
    std::uint32_t body[maxbody];
    std::uint32_t at[maxbody];
    unsigned count = 0;
    std::uint32_t loopnextat = 0;
    std::vector<patch, yb_countedallocator<patch>> patches;
};

} // namespace

const yb_cflat* yb_flatten(yb_compiledprogram& program, std::uint32_t self, std::uint64_t tables,
                           std::uint64_t labels)
{
    try {
        if (program.flats.size() < self)
            program.flats.resize(self);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    yb_cflat& f = program.flats[self - 1];
    f.code.clear();
    f.statements.clear();
    f.shape = program.shape;
    f.tables = tables;
    f.labels = labels;
    try {
        if (flattener(program, self, tables).layout(f.code, f.statements))
            return &f;
    } catch (const std::bad_alloc&) {
    }
    f.code.clear();
    f.statements.clear();
    return nullptr;
}
