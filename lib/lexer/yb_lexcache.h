// Lexemes already read from a program held in a yb_memorybuf, keyed by the
// offset at which get_lex began.  The cache belongs to the interpreter's
// memory: its containers charge the memory limit.  A hit restores the lexeme and moves the
// buffer past it without reading a character again.  A name's
// classification is kept with the tables' generation: it is reused only
// while no table of variables, arrays or functions has changed since.
#ifndef YB_LEXCACHE_H
#define YB_LEXCACHE_H

#include <atomic>
#include <cstdint>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "../foundation/yb_memory.h"

class yb_operator;
class yb_label;
class yb_forlabel;
class yb_userfun;
class yb_varone;
class yb_vararray;

class yb_var;

// One step of a recorded expression: a literal, a variable read or an
// operation.
struct yb_exprop {
    enum code : std::uint8_t { pushint, pushfloat, pushstr, loadvar, loadelem, call, add, sub, mul, div, pow, neg };
    code op;
    std::uint8_t count; // indices of loadelem
    union {
        int i;
        float f;
        std::uint32_t str;    // pushstr: the string; call: offset of the function's name
        yb_varone* var;
        yb_vararray* array;
    } arg;
};

// The binary operation of an operator code on two values, as the evaluator
// performs it: the result is held by one of them, which
// is returned.  An operation that fails leaves both unchanged, and one that
// returns the right value leaves the left one unchanged.
yb_var* yb_apply(yb_var* l, yb_var* r, yb_exprop::code op);

// An expression as the evaluator last computed it, in evaluation order: the
// literals, variable reads and operations it performed, and where the lexeme
// that ended it begins.  It holds table entries, so it is valid only for the
// tables' generation it was recorded in.
struct yb_exprrecord {
    std::uint64_t generation = 0;
    std::uint32_t end = 0;  // offset of the lexeme that ended the expression
    bool never = false;     // holds a call or ends oddly: always evaluated from text
    bool oddend = false;    // ended by a lexeme that keeps the previous text
    std::uint8_t count = 0; // values of an index list
    std::vector<yb_exprop, yb_countedallocator<yb_exprop>> ops;
    std::vector<yb_countedstring, yb_countedallocator<yb_countedstring>> strings;
};

// What the text path learnt of a statement, kept at its first lexeme for
// the next time it runs; one record per kind of statement.  An offset of 0
// means unknown.

// An IF: where its two expressions begin, its relation, and where the
// lexeme after THEN begins.
struct yb_ifknown {
    std::uint32_t left, right, after;
    std::uint8_t relation;
};

// A GOTO or GOSUB: its label (for the label table's generation), where the
// label number ends (a GOSUB's return position) and the statement it lands
// on.
struct yb_jumpknown {
    yb_label* label;
    std::uint64_t generation;
    std::uint32_t after, landing;
};

// A NEXT with a scalar counter: the counter (for the tables' generation),
// its loop record (for the loop table's generation), where the lexeme after
// the counter begins and the first statement of the loop body.
struct yb_nextknown {
    yb_varone* counter;
    std::uint64_t tables;
    yb_forlabel* loop;
    std::uint64_t jumps;
    std::uint32_t after, landing;
};

// A name before "=": where the assigned expression begins and the number
// of that expression's record (0 while it has none).
struct yb_assignknown {
    std::uint32_t start, expr;
};

// A label number or a loop counter: the label or loop record it names, for
// the generation of the label and loop tables it was found in.
struct yb_targetknown {
    yb_label* target;
    std::uint64_t generation;
};

struct yb_lexentry {
    // The lexeme.
    std::uint32_t end;     // offset behind the lexeme
    std::uint32_t textoff; // offset of its text in the program
    std::uint16_t textlen;
    std::uint8_t kind;     // the kind, lex_undefined for every name
    bool name;
    bool hasvalue;         // value holds the literal's number
    union {
        int i;
        float f;
    } value;
    char shorttext[16];    // the text when it is shorter than 16 characters
    // A name's classification, for the tables' generation.
    std::uint64_t generation;
    int classified;
    yb_operator* foundoperator;
    yb_userfun* foundfun;
    yb_varone* foundvar;
    yb_vararray* foundarray;
    // The records of expressions beginning here, from 1.
    std::uint32_t expr;      // an expression
    std::uint32_t indexlist; // the index list following this name
    // What the text path learnt of the statement or target at this lexeme:
    // one record, of the lexeme's role.  A record of another role reads as
    // none (all zero); keeping one replaces the record of another role.
    enum role : std::uint8_t { norole, assignrole, ifrole, jumprole, nextrole, targetrole, landingrole };
    role learnt;
    union known {
        yb_assignknown assignknown;  // a name before "="
        yb_ifknown ifknown;          // an IF keyword
        yb_jumpknown jumpknown;      // a GOTO or GOSUB keyword
        yb_nextknown nextknown;      // a NEXT keyword
        yb_targetknown targetknown;  // a label number or a loop counter
        std::uint32_t returnlanding; // a line end RETURN reached: the statement after it
    } record;

    yb_assignknown assignknown() const { return learnt == assignrole ? record.assignknown : yb_assignknown{}; }
    std::uint32_t assignstart() const { return assignknown().start; }
    yb_ifknown ifknown() const { return learnt == ifrole ? record.ifknown : yb_ifknown{}; }
    yb_jumpknown jumpknown() const { return learnt == jumprole ? record.jumpknown : yb_jumpknown{}; }
    yb_nextknown nextknown() const { return learnt == nextrole ? record.nextknown : yb_nextknown{}; }
    yb_targetknown targetknown() const { return learnt == targetrole ? record.targetknown : yb_targetknown{}; }
    std::uint32_t returnlanding() const { return learnt == landingrole ? record.returnlanding : 0; }
    // The record of the role, made empty when the lexeme held another one.
    known& keep(role r)
    {
        if (learnt == r)
            return record;
        learnt = r;
        switch (r) {
        case ifrole: record.ifknown = yb_ifknown{}; break;
        case jumprole: record.jumpknown = yb_jumpknown{}; break;
        case nextrole: record.nextknown = yb_nextknown{}; break;
        case targetrole: record.targetknown = yb_targetknown{}; break;
        case landingrole: record.returnlanding = 0; break;
        default: record.assignknown = yb_assignknown{};
        }
        return record;
    }

    // The lexeme's text (textlen characters) in the program at base.
    const char* text(const char* base) const { return textlen < sizeof shorttext ? shorttext : base + textoff; }
};

class yb_lexcache : public yb_counted {
public:
    // Programs above this size are read without a cache.
    static const std::size_t maxprogram = 16u << 20;

    // Forgets everything unless the cache already covers this text.  The
    // lexemes of a new text may take no room until setroom.
    void attach(std::uint64_t id, std::size_t size)
    {
        if (id == textid)
            return;
        textid = id;
        stamp = ++attachments;
        // The storage of the previous text is given back before the new
        // index is made: both count against the memory limit.
        decltype(entries)().swap(entries);
        decltype(index)().swap(index);
        decltype(skips)().swap(skips);
        decltype(exprs)().swap(exprs);
        room = 0;
        full = false;
        index.assign(size + 1, 0);
    }
    // The bytes the lexemes of this text may take.
    void setroom(std::size_t bytes) { room = bytes; }
    bool covers(std::uint64_t id) const { return id == textid; }
    // Whether a lexeme of this text found no room: compiled statements chain
    // from lexeme to lexeme and run only over a text kept whole.
    bool partial() const { return full; }
    // Entry numbers count from 1; 0 means none.
    std::uint32_t find(std::size_t offset) const { return offset < index.size() ? index[offset] : 0; }
    yb_lexentry& entry(std::uint32_t number) { return entries[number - 1]; }
    // Enters a lexeme; 0 when its room has no place for it, and the lexeme
    // is read from the text each time.
    std::uint32_t add(std::size_t offset, const yb_lexentry& e)
    {
        if (entries.size() == entries.capacity()) {
            std::size_t grown = entries.capacity() ? entries.capacity() * 2 : 1;
            if (grown > room / sizeof(yb_lexentry)) {
                full = true;
                return 0;
            }
            // Nor is a lexeme kept that the memory limit has no room for.
            try {
                entries.reserve(grown);
            } catch (const std::bad_alloc&) {
                full = true;
                return 0;
            }
        }
        entries.push_back(e);
        return index[offset] = static_cast<std::uint32_t>(entries.size());
    }

    std::vector<yb_exprrecord, yb_countedallocator<yb_exprrecord>> exprs;

    // Which attachment the entries belong to: code made from them (the
    // compiled statements, kept beside the cache) holds for that one only.
    std::uint64_t attachment() const { return stamp; }
    std::uint32_t count() const { return static_cast<std::uint32_t>(entries.size()); }

    // The forward scans the text path makes and the cache remembers: a
    // false IF's block (to its ELSE or ENDIF), an ELSE block (to its ENDIF),
    // and a loop that is not entered (past its NEXT).
    enum skipkind : unsigned { skipiffalse = 1, skipelse = 2, skiploop = 3 };

    // Where a skip of the given kind that begins at offset ends.  A skip of
    // an IF or ELSE block reads only text, so its end never changes; the
    // skip of a loop that is not entered also depends on how the names after
    // NEXT are classified, and holds for the tables' generation given.
    bool findskip(std::size_t offset, skipkind kind, std::size_t* end, std::uint64_t generation = 0) const
    {
        auto i = skips.find(offset * 4 + kind);
        if (i == skips.end() || i->second.generation != generation)
            return false;
        *end = i->second.end;
        return true;
    }
    void addskip(std::size_t offset, skipkind kind, std::size_t end, std::uint64_t generation = 0)
    {
        skips[offset * 4 + kind] = skipend{end, generation};
    }

private:
    // Stamps unique in the process, so that no two attachments of any cache
    // share one.
    static inline std::atomic<std::uint64_t> attachments{0};
    std::uint64_t stamp = 0;
    std::uint64_t textid = 0;
    // Bytes the lexemes may take.
    std::size_t room = 0;
    bool full = false;
    std::vector<std::uint32_t, yb_countedallocator<std::uint32_t>> index;
    std::vector<yb_lexentry, yb_countedallocator<yb_lexentry>> entries;
    struct skipend {
        std::size_t end;
        std::uint64_t generation;
    };
    std::unordered_map<std::size_t, skipend, std::hash<std::size_t>, std::equal_to<std::size_t>,
                       yb_countedallocator<std::pair<const std::size_t, skipend>>>
        skips;
};

#endif
