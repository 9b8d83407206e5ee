// Flattened loops: the body of a loop (a FOR's up to its NEXT, or the
// statements a GOTO goes back to) laid out with the NEXT or the GOTO as one
// stream of instructions, which the chain's executor runs turn after turn
// without a statement's dispatch and checks between them.  Assignments,
// IFs and the ends of blocks are laid out; a way to any other statement
// hands the chain back.
//
// The statements are laid out in the order of the text, which every way
// through the body follows: each one's expressions, copied from its code,
// then the instruction that ends it.  A way to the statement laid out next
// costs nothing, any other is a jump.  The stream begins with one handback,
// where every way the chain has not followed yet (or one going back) leads,
// and ends with the NEXT (loopnext) or the GOTO (loopback); the body
// begins at 1.  A stream copies code and points to the
// statements, so it holds for the shape of the program it was laid out in
// (no statement stored, no way learnt since) and for its tables.
#include <algorithm>
#include <new>

#include "yb_compiled.h"

namespace {

class flattener {
public:
    flattener(yb_compiledprogram& program, std::uint32_t self, std::uint64_t tables)
        : program(program), all(program.statements.data()), self(self), tables(tables)
    {
    }

    // The stream, or false when the body cannot be laid out.
    bool layout(std::vector<yb_cinstr, yb_countedallocator<yb_cinstr>>& out)
    {
        if (!collect())
            return false;
        std::sort(body, body + count, [this](std::uint32_t a, std::uint32_t b) {
            return all[a - 1].start < all[b - 1].start;
        });
        out.push_back(op(yb_cinstr::handback));
        for (unsigned k = 0; k < count; ++k) {
            at[k] = static_cast<std::uint32_t>(out.size());
            statement(out, k);
        }
        loopnextat = static_cast<std::uint32_t>(out.size());
        const yb_cstatement& closing = all[self - 1];
        out.push_back(op(closing.kind == yb_ckind::next ? yb_cinstr::loopnext : yb_cinstr::loopback, &closing));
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
                    pending[waiting++] = st.follow[k];
                }
        }
        return true;
    }

    // Whether the statement can be laid out: an assignment, an IF or a
    // statement without work, calling no host function, compiled for the
    // tables; an IF comparing numbers makes no texts (a text comparison
    // gives them back).
    bool fits(const yb_cstatement& s) const
    {
        if (s.callshost || s.tables != tables)
            return false;
        switch (s.kind) {
        case yb_ckind::assign:
        case yb_ckind::pass: return true;
        case yb_ckind::branch: return s.u.branch.type == isa_string || !makestexts(s.codefirst, s.codelength);
        default: return false;
        }
    }

    static unsigned ways(const yb_cstatement& s) { return s.kind == yb_ckind::branch ? 2 : 1; }

    // Whether way k of the statement leads to a statement of the body.
    bool inside(const yb_cstatement& s, unsigned k) const
    {
        return s.follow[k] && s.follow[k] != self && s.resume[k] > s.start;
    }

    bool makestexts(std::uint32_t first, std::uint32_t length) const
    {
        const yb_cinstr* code = program.code.data() + first;
        return std::any_of(code, code + length, [](const yb_cinstr& i) {
            return i.op == yb_cinstr::concat || i.op == yb_cinstr::callfloat || i.op == yb_cinstr::callint ||
                   i.op == yb_cinstr::callstr;
        });
    }

    void statement(std::vector<yb_cinstr, yb_countedallocator<yb_cinstr>>& out, unsigned k)
    {
        const yb_cstatement& s = all[body[k] - 1];
        switch (s.kind) {
        case yb_ckind::assign: assignment(out, s); break;
        case yb_ckind::branch: {
            copy(out, s.u.branch.left);
            copy(out, s.u.branch.right);
            static const yb_cinstr::code tests[] = {yb_cinstr::testfloat, yb_cinstr::testint, yb_cinstr::teststr};
            yb_cinstr test = op(tests[s.u.branch.type], &s);
            test.count = s.u.branch.relation;
            // Where a false IF goes on is not known yet: the text path runs
            // it (and learns it) when it is false.
            test.types = s.resume[1] == yb_cstatement::unknown;
            out.push_back(test);
            patches.push_back({static_cast<std::uint32_t>(out.size() - 1), way(s, 1)});
            break;
        }
        default: out.push_back(op(yb_cinstr::mark, &s));
        }
        // The way on when it is not the statement laid out next.
        std::uint32_t on = way(s, 0);
        if (on != (k + 1 < count ? body[k + 1] : self)) {
            out.push_back(op(yb_cinstr::jump));
            patches.push_back({static_cast<std::uint32_t>(out.size() - 1), on});
        }
    }

    // The indices of an element first, then the value converted to the
    // target's type, then the store; an assignment with a keyword (LET)
    // notes it, and the texts made for a number are given back.
    void assignment(std::vector<yb_cinstr, yb_countedallocator<yb_cinstr>>& out, const yb_cstatement& s)
    {
        const yb_cassign& a = s.u.assign;
        if (a.array)
            copy(out, a.indices);
        copy(out, a.value);
        if (a.target == isa_string) {
            out.push_back(op(yb_cinstr::store, &s));
        } else {
            if (a.value.type != a.target)
                out.push_back(op(a.target == isa_int ? yb_cinstr::toindex : yb_cinstr::tofloat));
            yb_cinstr store;
            if (a.array) {
                store = op(a.target == isa_int ? yb_cinstr::storeelemint : yb_cinstr::storeelemfloat, &s);
                store.arg.array = a.array;
                store.count = a.indices.results;
            } else {
                store = op(a.target == isa_int ? yb_cinstr::storeint : yb_cinstr::storefloat, &s);
                store.arg.target = a.slot;
            }
            out.push_back(store);
            if (makestexts(s.codefirst, s.codelength))
                out.push_back(op(yb_cinstr::release));
        }
        if (s.keyword)
            out.push_back(op(yb_cinstr::note, &s));
    }

    void copy(std::vector<yb_cinstr, yb_countedallocator<yb_cinstr>>& out, const yb_cexpr& e) const
    {
        const yb_cinstr* code = program.code.data() + e.first;
        out.insert(out.end(), code, code + e.length);
    }

    static yb_cinstr op(yb_cinstr::code code, const yb_cstatement* s = nullptr)
    {
        yb_cinstr i{};
        i.op = code;
        i.right.statement = s;
        return i;
    }

    bool laid(std::uint32_t s) const { return std::find(body, body + count, s) != body + count; }

    // Where way k of the statement leads: a statement of the body, the
    // NEXT (self), or the chain (0).
    std::uint32_t way(const yb_cstatement& s, unsigned k) const
    {
        if (s.follow[k] == self)
            return self;
        return inside(s, k) && laid(s.follow[k]) ? s.follow[k] : 0;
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
    std::vector<patch> patches;
};

} // namespace

const yb_cflat* yb_flatten(yb_compiledprogram& program, std::uint32_t self, std::uint64_t tables)
{
    try {
        if (program.flats.size() < self)
            program.flats.resize(self);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    yb_cflat& f = program.flats[self - 1];
    f.code.clear();
    f.shape = program.shape;
    f.tables = tables;
    try {
        if (flattener(program, self, tables).layout(f.code))
            return &f;
    } catch (const std::bad_alloc&) {
    }
    f.code.clear();
    return nullptr;
}
