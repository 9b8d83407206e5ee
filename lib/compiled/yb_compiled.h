// Compiled statements: the fast tier for a program held in memory.
//
// How compiled code and the text path meet:
// - The text path (the run loop and the statement handlers reading lexemes)
//   is the reference for every behaviour.  It runs each statement first and
//   leaves what it learnt in the lexeme cache: the expressions it evaluated,
//   where an assignment's expression begins, the parts of an IF, the counter
//   of a NEXT, the ends of skipped blocks.
// - The next time the run loop stands on that statement it asks the tier,
//   which translates the statement from those records into a yb_cstatement:
//   variables resolved to their value slots, literals converted, every
//   operation typed, jumps resolved to offsets, the pure built-ins and the
//   host's functions called directly.  A statement the tier does not know
//   (DIM) is not translated and always runs from its text.  The compiled statements live beside the lexeme cache, in the
//   interpreter, and hold for the cache's present text only.
// - A chain of compiled statements then runs back to back, each naming the
//   statement that follows it.  The lexer stands still meanwhile; when the
//   chain ends, the stream is put at the offset where the text path would
//   stand after the last statement run, and the lexeme there is read.
// - The chain ends in front of a statement that has no compiled form, was
//   compiled for other tables (a variable made or deleted, DIM, a new host
//   function, STOP, a new load, a change of line breakpoints; a NEXT binds
//   the new loop record of its counter in place), carries a break flag, or
//   meets a pause of the budget or an interrupt.  A statement with a line
//   breakpoint is not compiled at all: the run stops in front of it every
//   time.
// - A statement gives up (its outcome giveup) when a check fails before it
//   has changed anything (division by zero, an index out of range, RETURN
//   without GOSUB, the GOSUB stack full, a place the text has not shown it
//   yet): the text path runs it again and raises the error where the text
//   raises it.  A statement that has had an effect when it fails (PRINT
//   that has written, READ that has read an item, a host function or the
//   host's file policy called, KILL that has removed a file) cannot run
//   again: it raises the error itself, with the lexer put where the text
//   path stands when it raises it.
// - A loop whose NEXT (or GOTO back) the chain runs is laid out, its body's
//   statements and the NEXT, as one stream of instructions (flatten.cpp)
//   that the chain's executor runs turn after turn, without a statement's
//   dispatch or checks between them; the stream hands the chain back in
//   front of anything it has not laid out.
// - The statements that run from their text evaluate their recorded
//   expressions as units, expressions compiled on their own and run by the
//   same executor; a unit that cannot run one (a host function's call, a
//   guard) leaves it to the text.  Units run in step mode and with compiled
//   statements turned off too.
// - In step mode (the run stops at every line end) no compiled statement
//   runs.
#ifndef YB_COMPILED_H
#define YB_COMPILED_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "../foundation/yb_memory.h"
#include "../lexer/yb_par.h"
#include "../variables/yb_holder.h"

class yb_lex;
class yb_ybasic;

// The bounds of compiled code, for the compiler and the chain alike: slots
// of a statement's operand stack (every expression of it, and the values
// it keeps there meanwhile), arguments of a call, items of a PRINT, targets
// of a READ or INPUT, texts a statement makes (joined strings, the results of calls).  A statement the
// compiler finds beyond them runs from its text; a statement that makes
// more texts than the bound gives up and runs from its text.
const unsigned yb_cmaxdepth = 16;
const unsigned yb_cmaxarguments = 8;
const unsigned yb_cmaxprintitems = 16;
const unsigned yb_cmaxtexts = 16;
const unsigned yb_cmaxreadtargets = 16;
// Channel numbers of a CLOSE, file names of a KILL.
const unsigned yb_cmaxfileitems = 4;
class yb_operator;
class yb_vararray;
class yb_varone;
class yb_type_string;
struct yb_lexentry;
struct yb_exprrecord;
struct yb_cassign;

// One instruction of a typed expression.  The operands live on a small
// stack of int, float or string slots; the types are known when it is
// compiled.  A string slot is a view of a variable's text, a literal or a
// text the statement made.
struct yb_cinstr {
    enum code : std::uint8_t {
        pushint, pushfloat, pushstr,  // a literal
        loadint, loadfloat, loadstr,  // a scalar's value
        elemint, elemfloat, elemstr,  // an element: count indices on the stack
        tofloat, tofloatunder,        // int to float: the top slot, the one below
        toindex,                      // float to int as an index is converted
        addi, subi, muli, divi, powi, negi,
        addf, subf, mulf, divf, powf, negf,
        concat,
        lenstr,                       // LEN% of one text
        // An operation whose right operand is a literal (c) or a scalar (v)
        // of the same type, fused with its push or load.
        addic, subic, mulic, divic, addiv, subiv, muliv, diviv,
        addfc, subfc, mulfc, divfc, addfv, subfv, mulfv, divfv,
        // The same with the literal or scalar as the left operand (a
        // literal or scalar minus the value on top, a float scalar plus or
        // times it), where the right operand took instructions of its own.
        rsubic, rsubiv, rsubfc, raddfv, rsubfv, rmulfv,
        // An int scalar's value plus or minus a literal (right.constant),
        // fused from its load and addic or subic: the common I% + 1 is one
        // instruction, read in place.  loadaddiv: plus another int scalar
        // (right.scalar), fused from its load and addiv.
        loadaddi, loadsubi, loadaddiv,
        // An element of a one-dimensional array whose index is an int
        // scalar (right.scalar), fused from the index's load and the
        // element's selection.
        elemintv, elemfloatv, elemstrv,
        // An element of a two-dimensional array whose second index is an
        // int scalar (right.scalar) plus the literal types (read as a
        // signed 16-bit number), the first index on top of the stack: fused
        // from the second index's load (loadint, loadaddi, loadsubi) and the
        // element's selection, as in B%(I% - 1, J% + 1).
        elemint2v, elemfloat2v, elemstr2v,
        callfloat, callint, callstr,  // a built-in: count arguments on the stack
        // A host function (or RND): count arguments on the stack, arg.i its
        // call in the program's list.  It may change anything, so the
        // statement cannot give up once it has called: everything after the
        // call is an operation that cannot fail.
        callhostfloat, callhostint, callhoststr,
        // The statements of a loop's body and its NEXT laid out as one
        // stream (see flatten.cpp): each statement's expressions, then the
        // code that ends it, which notes the statement (types: its number
        // in the stream's list) as the one run last.
        storeint, storefloat,         // the value on top into the scalar arg.target
        // The scalar arg.target plus or minus the value on top, into it
        // (X = X + expression, the scalar still on the left).
        addtoint, subfromint, addtofloat, subfromfloat,
        incint,                       // the int scalar arg.target plus right.constant, into it
        // The value on top into the element of arg.array that the count
        // int indices below it select (none: the statement gives up).
        storeelemint, storeelemfloat,
        // The value on top into the element that the int scalars of the
        // assignment arg.assign (byscalar) select.
        storeelemintv, storeelemfloatv,
        store,                        // any other assignment, arg.assign, out of line
        // IF: the two values on top, or the int on top and the literal
        // right.constant or the int scalar right.scalar, compared by the
        // relation count & 7; when it does not hold, the stream goes on at
        // arg.i, or (count & 8: that way is not known yet) the chain takes
        // over in front of the IF.  A text comparison, and one of numbers
        // with count & 16, gives back the texts its sides made.
        testint, testfloat, teststr, testintc, testintv,
        mark,                         // a statement without work
        // GOSUB: its place to return to (right.constant) kept, unless the
        // stack is full (the chain takes over in front of it).
        gosub,
        // RETURN: where it returns to taken from the stack (none: the chain
        // takes over in front of it); the place it landed last
        // (right.constant) goes on at arg.i, any other hands the chain back.
        ret,
        note,                         // an assignment's keyword (LET) noted
        // An assignment that calls a host function: hosting in front of it
        // notes it (types) as the one whose error the call raises; hosted
        // behind it hands the chain back behind it when the call changed
        // what the stream stands on (the tables, the labels, the loops, a
        // break flag of one of its keywords, step mode, compiled code
        // allowed) or asked for attention (an interrupt, the budget).
        hosting, hosted,
        release,                      // the texts the statement made given back
        jump,                         // on at arg.i
        loopnext,                     // the NEXT: back to the stream's start while the loop goes on
        loopback,                     // a GOTO back to the stream's start
        handback                      // the way on is not in the stream: the chain takes over
    };
    bool callshost() const { return op == callhostfloat || op == callhostint || op == callhoststr; }
    code op;
    std::uint8_t count;
    std::uint16_t types; // a call: the type of argument k in bits 2k and 2k+1
    union {
        int i;
        float f;
        const int* pi;
        const float* pf;
        const yb_type_string* ps;
        const yb_countedstring* literal;
        void* target;             // a store's scalar
        const yb_cassign* assign;
        yb_vararray* array;
        yb_funfloat ff;
        yb_funint fi;
        yb_funstring fs;
    } arg;
    // The right operand of a fused instruction.
    union {
        std::int32_t constant;
        const int* scalar;
    } right;
};

// A typed expression: a stretch of the program's instructions leaving
// results slots (more than one for an index list) of the type type (an isa
// code: 0 float, 1 int, 2 string).
struct yb_cexpr {
    std::uint32_t first;
    std::uint16_t length;
    std::uint8_t results;
    std::uint8_t type;
};

// One record type per kind of statement.
struct yb_cassign {
    yb_cexpr value;
    yb_cexpr indices;      // an element target: its index list
    yb_vararray* array;    // null for a scalar target
    // An element of an array of one or two dimensions whose indices are
    // int scalars: those scalars (read after the value, which cannot change
    // them), the second null for one dimension.
    const int* byscalar[2];
    void* slot;            // a scalar target: its int, float or holder (string)
    std::uint8_t target;   // the type the target holds
};

struct yb_cbranch {
    yb_cexpr left, right;
    std::uint8_t relation;
    std::uint8_t type;     // both sides int: compared as ints; strings; else as floats
};

// FOR with a scalar counter: the start value, the limit and the step (none:
// the int 1), then a loop record made as the text makes it.
// A loop counter's name is the key of its loop record; its table hash is
// made once, when the statement is compiled.
struct yb_cfor {
    yb_cexpr start, limit, step;
    bool stepgiven;
    yb_varone* counter;
    std::uint64_t counterhash;
    bool intcounter;
};

struct yb_cnext {
    yb_varone* countervar;
    std::uint64_t counterhash;
    void* counter;         // the counter's int or float
    bool intcounter, intstep, intlimit;
    // The condition one of a FOR's two (down: the counter at least its
    // limit) and all three ints, or a float counter: the common loops,
    // tested first.  A float counter's step and limit are kept as floats
    // too, converted as the counter's addition and test convert them.
    bool allint, floatloop, down;
    std::uint8_t condition;
    union {
        int i;
        float f;
    } step, limit;
    float floatstep, floatlimit;
    // Whether its loop neither has a stream nor spins (see spin in
    // execute.cpp), as found in the program's shape checkedshape (the low
    // bits of its count; 0: not looked at): a cache.
    mutable bool nospin;
    mutable std::uint32_t checkedshape;
};

// A host function's call: the function, the source texts of its arguments
// as the function receives them (each followed by a NUL, one more NUL at
// the end), and where its closing parenthesis begins (where the text path
// stands when the function raises an error).  keeps: a text function that
// keeps the text it returns (else the caller frees it).
struct yb_chostcall {
    union {
        yb_funint fi;
        yb_funfloat ff;
        yb_funstring fs;
    } function;
    yb_countedstring texts;
    std::uint32_t close;
    bool keeps;
    // A call whose arguments are all numbers: the positions of its block
    // (the float and int arguments' numbers, each list led by its count),
    // laid out when it is compiled, so that a call fills in the values only.
    bool numbers;
    unsigned floatpos[yb_cmaxarguments + 1];
    unsigned intpos[yb_cmaxarguments + 1];
};

// One item of a compiled PRINT: the TABs of the commas in front of it, its
// value, and where the lexeme after it begins (where the text path stands
// when it writes the value).
struct yb_cprintitem {
    yb_cexpr value;
    std::uint32_t end;
    std::uint8_t tabs;
};

// PRINT: the channel's number (PRINT #; none: the console), its items (in
// the program's item list), then the TABs of trailing commas and, unless a
// separator ends it, a line end.
struct yb_cprint {
    yb_cexpr channel;
    bool tochannel;
    std::uint32_t firstitem;
    std::uint8_t count;
    std::uint8_t trailingtabs;
    bool newline;
};

// READ and INPUT: their targets (in the program's list), each a scalar's
// holder and where its name begins (where the text path stands while it
// reads that item), or an element.
struct yb_creadtarget {
    yb_holder* holder;     // a scalar's, null for an element
    std::uint32_t at;
    // An element of a one-dimensional array: its index (an expression that
    // cannot fail), selected before the item is read as the text selects
    // it; at is then where its closing parenthesis begins.
    yb_vararray* array;
    yb_cexpr index;
};

// READ and INPUT: their targets in the program's list; INPUT # the
// channel's number; INPUT where the text path stands while it reads the
// first lexeme of its input.
struct yb_cread {
    std::uint32_t first;
    std::uint32_t from;
    std::uint8_t count;
    bool tochannel;
    yb_cexpr channel;
};

// CLOSE (count 0: every channel) and KILL: the channel numbers or file
// names, each with where the lexeme after it begins (where the text path
// stands while it closes or removes that one).
struct yb_cfiles {
    yb_cexpr value[yb_cmaxfileitems];
    std::uint32_t end[yb_cmaxfileitems];
    std::uint8_t count;
};

// OPEN name FOR INPUT|OUTPUT AS FILE #number: the name, the number and
// where the lexeme after the number begins (where the text path stands
// while it opens the file).
struct yb_copen {
    yb_cexpr name, number;
    std::uint32_t numberend;
    bool output;
};

enum class yb_ckind : std::uint8_t {
    assign, branch, loop, next, jump, gosub, ret, pass, print, read, restore,
    end, stop, close, kill, open, input
};

struct yb_cstatement {
    yb_ckind kind;
    // The deepest its operand stack goes, at most yb_cmaxdepth.
    std::uint8_t stack;
    // Whether it calls host functions, and which of the program's list.
    bool callshost;
    std::uint8_t hostcount;
    std::uint32_t firsthost;
    yb_operator* keyword;   // the statement's keyword, null for an assignment
    std::uint32_t start;    // offset of its first lexeme
    // The generations it was compiled for: the tables of variables, arrays
    // and functions, and the one jumpsource points to (the loop table for
    // NEXT, the label table for GOTO and GOSUB, else the first one again).
    // tables is stale when a resume it needed was unknown: the statement is
    // compiled again after the text path has run it.
    std::uint64_t tables, jumps;
    const std::uint64_t* jumpsource;
    static const std::uint64_t stale = ~std::uint64_t(0);
    // Where the text path goes on after it: resume[0] as a rule, resume[1]
    // for a false IF and a NEXT that leaves its loop (unknown: the chain
    // ends there); follow[] the compiled statements found there, from 1.
    static const std::uint32_t unknown = 0xffffffff;
    std::uint32_t resume[2];
    std::uint32_t follow[2];
    // Its instructions in the program's code.
    std::uint32_t codefirst, codelength;
    union {
        yb_cassign assign;
        yb_cbranch branch;
        yb_cfor loop;
        yb_cnext next;
        yb_cprint print;
        yb_cread read;
        yb_cfiles files;
        yb_copen open;
        std::uint32_t returnto; // GOSUB: where its RETURN lands
        // RETURN: where it landed last and the compiled statement found
        // there (0: none yet), found again only for another landing.
        struct {
            std::uint32_t landing, statement;
        } lastreturn;
    } u;
};

// Calls f with every expression of the statement.
template <class F>
void yb_eachexpr(yb_cstatement& s, F f)
{
    switch (s.kind) {
    case yb_ckind::assign:
        f(s.u.assign.value);
        f(s.u.assign.indices);
        break;
    case yb_ckind::branch:
        f(s.u.branch.left);
        f(s.u.branch.right);
        break;
    case yb_ckind::loop:
        f(s.u.loop.start);
        f(s.u.loop.limit);
        f(s.u.loop.step);
        break;
    case yb_ckind::print:
        if (s.u.print.tochannel)
            f(s.u.print.channel);
        break;
    case yb_ckind::input:
        if (s.u.read.tochannel)
            f(s.u.read.channel);
        break;
    case yb_ckind::close:
    case yb_ckind::kill:
        for (unsigned k = 0; k < s.u.files.count; ++k)
            f(s.u.files.value[k]);
        break;
    case yb_ckind::open:
        f(s.u.open.name);
        f(s.u.open.number);
        break;
    default: break;
    }
}

// A loop's body and its NEXT laid out as one stream of instructions, made
// for one shape of the program and one generation of the tables and the
// labels; code is empty when the body cannot be laid out in them.
struct yb_cflat {
    std::vector<yb_cinstr, yb_countedallocator<yb_cinstr>> code;
    // Its statements by their number in the stream: the body's, then the
    // NEXT or GOTO that closes it.
    std::vector<const yb_cstatement*, yb_countedallocator<const yb_cstatement*>> statements;
    std::uint64_t shape = 0, tables = 0, labels = 0;
};

// An expression compiled on its own, for the text path: a statement that
// runs from its text evaluates a recorded expression (an index list too)
// with it, so that an expression runs from its text the first time and as
// compiled code after, whether statements run compiled or not.  Kept by the
// record's number; it holds for one generation of the tables.
struct yb_cunit {
    yb_cexpr expr;
    std::uint64_t generation = 0;
    bool compiled = false; // false: the record has no compiled form in that generation
};

// The executor units run on, kept by their program (execute.cpp).
struct yb_unitchain;
struct yb_unitchaindelete {
    void operator()(yb_unitchain* u) const;
};

class yb_compiledprogram;
// Lays out the body of the loop whose NEXT (or GOTO back) is numbered
// self, as it stands in the tables' generation tables, in
// program.flats[self - 1]; null when it cannot be (or there was no room).
const yb_cflat* yb_flatten(yb_compiledprogram& program, std::uint32_t self, std::uint64_t tables,
                           std::uint64_t labels);

// The compiled statements of one program text, kept by the interpreter
// beside the lexeme cache they were made from: they hold for one attachment
// of the cache, whose entry numbers they use.
class yb_compiledprogram {
public:
    std::vector<yb_cstatement, yb_countedallocator<yb_cstatement>> statements;
    std::vector<yb_cinstr, yb_countedallocator<yb_cinstr>> code;
    std::vector<yb_cprintitem, yb_countedallocator<yb_cprintitem>> printitems;
    std::vector<yb_chostcall, yb_countedallocator<yb_chostcall>> hostcalls;
    std::vector<yb_creadtarget, yb_countedallocator<yb_creadtarget>> readtargets;
    // The loops laid out as one stream, by their NEXT's number (from 1).
    std::vector<yb_cflat, yb_countedallocator<yb_cflat>> flats;
    // The expressions compiled on their own, by their record's number (from
    // 1), and their code, kept apart from the statements' code: a unit is
    // compiled while the text path runs, which may be in the middle of a
    // compiled statement (a READ's DATA lexer), whose code must not move.
    std::vector<yb_cunit, yb_countedallocator<yb_cunit>> units;
    std::vector<yb_cinstr, yb_countedallocator<yb_cinstr>> unitcode;
    std::unique_ptr<yb_unitchain, yb_unitchaindelete> unitchain;
    // Whether the list reaches the unit of record (from 1): the bound is
    // tested in bytes, which spares the text path's most frequent lookup a
    // division.
    bool reaches(std::uint32_t record) const
    {
        return static_cast<std::size_t>(record - 1) * sizeof(yb_cunit) < units.size() * sizeof(yb_cunit);
    }
    // Counts the changes of the statements' list and the ways between
    // them: a stream holds for the shape it was laid out in.
    std::uint64_t shape = 1;

    // What the tier knows of a lexeme entry: the compiled statement
    // beginning there (from 1; 0 none), and the failed attempts to compile
    // it in the tables' generation failedin (after a few, it is left to the
    // text path until the tables change).
    struct entrystate {
        std::uint32_t statement;
        std::uint8_t failures;
        std::uint64_t failedin;
    };
    // The state of entry n (from 1), null when the tier has not seen it.
    const entrystate* state(std::uint32_t n) const { return n <= entries.size() ? &entries[n - 1] : nullptr; }
    entrystate& grow(std::uint32_t n)
    {
        if (n > entries.size())
            entries.resize(n);
        return entries[n - 1];
    }

    bool follows(std::uint64_t cacheattachment) const { return attachment == cacheattachment; }
    // Forgets everything made for another attachment of the cache.
    void follow(std::uint64_t cacheattachment)
    {
        if (attachment != cacheattachment) {
            clear();
            attachment = cacheattachment;
        }
    }
    void clear()
    {
        decltype(statements)().swap(statements);
        decltype(code)().swap(code);
        decltype(printitems)().swap(printitems);
        decltype(hostcalls)().swap(hostcalls);
        decltype(readtargets)().swap(readtargets);
        decltype(flats)().swap(flats);
        decltype(units)().swap(units);
        decltype(unitcode)().swap(unitcode);
        ++shape;
        decltype(entries)().swap(entries);
        attachment = 0;
    }

private:
    std::vector<entrystate, yb_countedallocator<entrystate>> entries;
    std::uint64_t attachment = 0;
};

// The tier's two halves: translation (compile.cpp) and the chain
// (execute.cpp).  Both work on the lexer's cache and the interpreter.
class yb_tier {
public:
    // Runs compiled statements from the lexer's current lexeme, a statement
    // start, while it can; the run loop calls it in front of each statement.  True when at least one ran: the lexer then stands
    // on the lexeme where the text path goes on.  False: nothing ran and the
    // lexer is untouched.
    static bool run(yb_lex& lex);
    // Attempts to compile a statement in one generation of the tables.
    static const std::uint8_t maxattempts = 3;
    // The recorded expression numbered record (from 1) in the lexer's
    // cache, run as compiled code for the text path: its value in result,
    // or its count indices, each at least 1, in values.  False, with nothing
    // changed, when it has no compiled form or a guard fails: the text path
    // then evaluates it from its text, which raises any error where the
    // text raises it.  The lexer is not moved either way.
    static bool value(yb_lex& lex, std::uint32_t record, yb_holder* result);
    static bool indices(yb_lex& lex, std::uint32_t record, unsigned count, unsigned* values);
    // The same for an assignment into the int or float value the target
    // holds, when the expression gives that type (no value is made), and
    // for an IF's two sides compared by the relation: whether it holds, -1
    // when it cannot run so.
    static bool assign(yb_lex& lex, std::uint32_t record, yb_holder* target);
    static int compare(yb_lex& lex, std::uint32_t left, std::uint32_t right, int relation);

private:
    friend class yb_tiercompiler;
    friend struct yb_unitchain;
    class chain;
    static chain& unitchain(yb_lex& lex);
    // The compiled statement beginning at the offset (passing line ends and
    // label numbers first, as the run loop does), compiled now when it can
    // be; 0 when there is none.
    static std::uint32_t statementat(yb_lex& lex, std::uint32_t offset);
    static std::uint32_t landing(yb_lex& lex, std::uint32_t ret, std::uint32_t returnto);
    static std::uint32_t attempt(yb_lex& lex, std::uint32_t entry, std::uint32_t offset);
    static std::uint32_t compile(yb_lex& lex, std::uint32_t entry, std::uint32_t offset);
    static const yb_cunit* unit(yb_lex& lex, std::uint32_t record, unsigned results, bool indexlist);
    [[gnu::noinline]] static const yb_cunit* newunit(yb_lex& lex, std::uint32_t record, unsigned results,
                                                     bool indexlist);
    static bool compileunit(yb_lex& lex, const yb_exprrecord& record, unsigned results, bool indexlist,
                            yb_cunit* unit);
    [[gnu::noinline]] static const yb_cstatement* current(yb_lex& lex, std::uint32_t s);
    static bool bind(yb_ybasic& basic, yb_cstatement& s);
    static bool allowed(const yb_ybasic& basic);
    static bool worthtrying(const yb_lex& lex);
    static void ranone(yb_ybasic& basic, const yb_cstatement& s, bool counted);
    static bool flagged(const yb_ybasic& basic);
};

#endif
