// The lexer: reads one lexeme at a time straight from an input stream.  The
// same class carries the expression evaluator, the variable references and
// the statement handlers, all of which read their operands through it.
#ifndef YB_LEX_H
#define YB_LEX_H

#include <atomic>
#include <cstring>
#include <istream>
#include <memory>
#include <string>

#include "../foundation/yb_memorybuf.h"
#include "../foundation/yb_string.h"
#include "../variables/yb_variables.h"
#include "yb_keywords.h"
#include "yb_lexcache.h"

class yb_ybasic;
class yb_parshelf;
class yb_inputundo;

// The urgency flag of a lexer without an interpreter: never raised.
inline const std::atomic<bool> yb_neverurgent{false};
class yb_operator;
class yb_userfun;
class yb_label;
class yb_forlabel;

enum {
    lex_plus = 0,
    lex_minus = 1,
    lex_asterisk = 2,
    lex_slash = 3,
    lex_pow = 4,
    lex_equ = 5,
    lex_lp = 6,
    lex_rp = 7,
    lex_string = 8,
    lex_sc = 9,
    lex_comma = 10,
    lex_endfile = 11,
    lex_eol = 12,
    lex_less = 13,
    lex_greater = 14,
    lex_sharp = 15,
    lex_at = 16,
    lex_decimal = 17,
    lex_hex = 18,
    lex_float = 19,
    lex_function = 20,
    lex_operator = 21,
    lex_variable = 22,
    lex_array = 23,
    lex_undefined = 24,
    lex_other = 25
};

// Repositions a stream after clearing its state flags.
void yb_seekg(std::istream* in, std::streampos pos);

class yb_lex {
public:
    yb_lex(std::istream* in, yb_ybasic* basic);
    yb_lex(const yb_lex&) = delete;
    yb_lex& operator=(const yb_lex&) = delete;
    ~yb_lex();

    void setin(std::istream* in);
    void setbasicptr(yb_ybasic* basic);
    // The interpreter's kept parameter blocks; null without an interpreter.
    yb_parshelf* parshelf();

    // Reads the next lexeme; a lexeme of a program in memory that was read
    // before comes from the cache without a call.
    int get_lex()
    {
        // Every loop whose length a program controls reads lexemes, so this
        // is where a statement or a load notices an interrupt or the end of
        // its time; one relaxed load while nothing is urgent.
        if (urgent->load(std::memory_order_relaxed))
            lookinside();
        if (cacheready()) {
            std::size_t start = static_cast<std::size_t>(memory->offset());
            std::uint32_t n = cache->find(start);
            if (n) {
                putbackpos = std::streampos(std::streamoff(start));
                current = n;
                return type = cachehit(cache->entry(n));
            }
        }
        return get_lexslow();
    }
    int gettype() const { return type; }
    // Current position of the stream: just behind the current lexeme.
    std::streampos getptr() const;
    void putbacklex();
    // For an evaluation on the host's behalf: from here on a call of anything
    // but a built-in that only computes from its arguments is yb_errnocall.
    void onlypurecalls() { purecalls = true; }
    // After a failed statement: when the current lexeme is the line end that
    // ended it and the stream has just passed it, stands in front of it, so
    // that the lines around the stream are those of the failed statement.
    // Never throws.
    void backoverlineend() noexcept;
    const char* text() const { return lexbuf.getdata(); }
    // Whether the current lexeme's text is the keyword (whatever its kind).
    bool is(const yb_keyword& keyword) const
    {
        if (name.getcount() != keyword.count)
            return false;
        for (unsigned i = 0; i < keyword.count; ++i)
            if (name[i] != keyword.text[i])
                return false;
        return true;
    }

    // Expressions.
    void expr(yb_holder* result);
    // The value of the expression for a reader that neither keeps nor
    // changes it: a recorded read of one scalar is that variable's own
    // value, anything else is evaluated into scratch.
    yb_var* exprinplace(yb_holder* scratch);
    int exprtoint();

    // Variable references.
    yb_varbase* extractvar();
    yb_varbase* extractvarwithoutcreate();
    void workvariable(yb_holder* target);
    void getsizearray(yb_indexvect* vect);

    // Function calls.
    void partostream(std::ostream* out, const yb_label* from);
    void callfunction(yb_userfun* fun, yb_holder* result);

    // Statement handlers: entered with the keyword current, they return with
    // the first lexeme after the statement current.
    void op_print();
    void op_input();
    void op_if();
    void op_for();
    void op_next();
    void op_goto();
    void op_gosub();
    void op_jump(bool gosub);
    void op_return();
    void op_let();
    void op_dim();
    void op_stop();
    void op_end();
    void op_rem();
    void op_open();
    void op_close();
    void op_kill();
    void op_read();
    void op_restore();
    void op_randomize();
    void op_else();

    void skipifblock(const yb_keyword* first, const yb_keyword* second);
    bool passeslines() const;
    std::uint32_t passlines();
    bool inputvariables(yb_lex* source, yb_inputundo* undo = nullptr);
    void inputorwait(std::streampos statement);
    // Cuts a string stored in target at its first NUL, once this lexer has
    // read a literal that holds one.
    void keepterminated(yb_holder* target) const
    {
        if (nultext)
            cutatnul(target);
    }

    // Fields read directly by the run loop, the handlers and the host API.
    yb_ybasic* basic;
    int type;
    yb_type_string lexbuf;
    yb_type_namestatic name;
    yb_operator* foundoperator;
    yb_userfun* foundfun;
    yb_varone* foundvar;
    yb_vararray* foundarray;
    std::streampos putbackpos;
    std::streampos startpos;
    std::istream* in;

private:
    friend class yb_tier;
    friend class yb_tiercompiler;
    // Set when the stream reads a yb_memorybuf: positions come from its
    // pointers without a virtual call.  ios is the stream's state, reached
    // without going through the virtual base each time.
    yb_memorybuf* memory;
    std::ios* ios = nullptr;
    // Set once a string literal with a NUL before its closing quote has been
    // read: only then can a value hold text behind its terminator.
    bool nultext = false;
    static void cutatnul(yb_holder* target);
    // Reused for the loop keys of array elements.
    std::string keyscratch;
    yb_type_namestatic forkey(yb_varbase* counter);
    std::unique_ptr<yb_lexcache> cache;
    // The interpreter's table generation, null without an interpreter, and
    // the generation in which the current name was classified.
    const std::uint64_t* tablegen = nullptr;
    // The interpreter's urgency flag (yb_neverurgent without one).
    const std::atomic<bool>* urgent = &yb_neverurgent;
    void lookinside();
    std::uint64_t classgen = 0;
    // The check is inline: the tables rarely change between the read of a
    // name and its use.
    void refreshname()
    {
        if (tablegen && classgen != *tablegen)
            refreshentry();
    }
    void refreshentry();
    // The cache entry of the current lexeme, 0 when it was read without.
    std::uint32_t current = 0;
    int get_lexslow();
    // Whether the stream reads the text the cache covers, in a good state.
    bool cacheready() const
    {
        return memory && ios->rdbuf() == memory && ios->rdstate() == std::ios_base::goodbit && cache &&
               cache->covers(memory->textid());
    }
    int cachehit(yb_lexentry& e)
    {
        memory->setoffset(e.end);
        if (e.kind != lex_other) {
            char* buf = lexbuf.getdata();
            // A short text is copied whole: a fixed size copies fastest.
            if (e.textlen < sizeof e.shorttext)
                std::memcpy(buf, e.shorttext, sizeof e.shorttext);
            else
                std::memcpy(buf, e.text(memory->base()), e.textlen);
            buf[e.textlen] = yb_const_endstring;
            name.set(buf, e.textlen + 1u);
        }
        if (!e.name)
            return e.kind;
        if (tablegen && e.generation == *tablegen) {
            restore(e);
            return e.classified;
        }
        return cachedname(e);
    }
    // The fields a fresh lookup would have written, for the kind it found.
    void restore(const yb_lexentry& e)
    {
        classgen = e.generation;
        foundoperator = e.foundoperator;
        if (e.classified == lex_operator)
            return;
        foundfun = e.foundfun;
        if (e.classified == lex_function)
            return;
        foundvar = e.foundvar;
        if (e.classified == lex_variable)
            return;
        foundarray = e.foundarray;
    }
    int cachedname(yb_lexentry& e);
    // The entry of the label or loop table the current lexeme names, from
    // the cache while those tables are unchanged.
    template <class T, class F>
    T* findtarget(F find);
    // yb_seekg, with a move of the pointers when the stream reads memory.
    void jumpto(std::streampos pos)
    {
        std::streamoff off = pos;
        if (memory && ios->rdbuf() == memory && off >= 0 && static_cast<std::size_t>(off) <= memory->size() &&
            ios->rdstate() == std::ios_base::goodbit) {
            memory->setoffset(off);
            return;
        }
        jumpslow(pos);
    }
    void jumpslow(std::streampos pos);
    // The expression being recorded, null when none is.
    yb_exprrecord* recorder = nullptr;
    bool purecalls = false;
    bool valuecompiled(std::uint32_t number, yb_holder* result);
    bool onescalar(std::uint32_t number, unsigned* values);
    bool assignrecorded(std::uint32_t number, yb_holder* target);
    [[gnu::noinline]] bool assignvalue(std::uint32_t number, yb_holder* target);
    yb_var* valuerecorded(std::uint32_t exprstart, yb_holder* scratch);
    int ifrecorded(const yb_ifknown& k);
    int ifvalues(const yb_ifknown& k);
    // The statements' fast paths and what they keep (statementcache.cpp).
    // The entry of the current lexeme, when it came from the cache.
    yb_lexentry* knownentry() { return current && basic ? &cache->entry(current) : nullptr; }
    yb_lexentry* rememberable(std::uint32_t number);
    bool assignknown(yb_holder* target);
    void rememberassign(std::uint32_t before, std::streamoff exprstart);
    bool ifknown();
    void rememberif(std::uint32_t keyword, const yb_ifknown& known);
    bool nextknown();
    void remembernext(std::uint32_t keyword, yb_varone* counter, yb_forlabel* loop, std::streamoff after);
    void remembernextlanding(std::uint32_t keyword, std::uint32_t landing);
    bool jumpknown(bool gosub);
    void rememberjump(std::uint32_t keyword, yb_label* label, std::streampos after);
    void rememberjumplanding(std::uint32_t keyword, std::uint32_t landing);
    bool returnknown(std::streampos pos);
    void rememberreturn(std::uint32_t lineend, std::uint32_t landing);
    void ifcontinue(bool holds, bool block);
    bool nextstep(yb_varbase* counter, yb_forlabel* record);
    void readindexlisttext(unsigned* values, unsigned* count);
    yb_exprrecord* recorded(std::uint32_t number);
    bool textonly(const yb_exprrecord& code) const;
    std::uint32_t recordnumberat(std::uint32_t exprstart) const;
    void store(std::uint32_t* slot, yb_exprrecord&& code);
    void record(yb_exprop::code op);
    void recordedcall(yb_userfun* fun, yb_holder* result);
    void evaluate(yb_holder* result);
    template <class F>
    void recording(yb_exprrecord& code, F body);
    int readlexeme(std::streamoff* textstart);
    int cachedlexeme();
    yb_lexcache* usablecache();
    void readindexlist(unsigned* values, unsigned* count);
    void remember(yb_lexentry* e);

    int readchar();
    void markstate(std::ios_base::iostate flags);
    int peekchar();
    void skipchar();
    [[noreturn]] void failat(unsigned code);
    int lexnumber(int c);
    int lexname(int c);
    int lexstring(int quote);
    void classifyname();
    void setname(unsigned length);

    void exprsum(yb_holder* result);
    void exprproduct(yb_holder* result);
    void exprpower(yb_holder* result);
    void primary(yb_holder* result);
    void literal(yb_holder* result);
    yb_var* number();
    void skipforloop(const yb_type_name& key, bool scalar);
};

#endif
