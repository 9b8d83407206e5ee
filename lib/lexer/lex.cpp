// Reading lexemes: the characters come straight from the stream buffer, so
// that a lexeme costs no formatted-input sentry per character.
#include <cstring>

#include "../foundation/yb_err.h"
#include "../interpreter/ybasic.h"
#include "yb_lex.h"

namespace {

bool isnameletter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isdecimaldigit(int c) { return c >= yb_const_0 && c <= yb_const_9; }
bool ishexletter(int c) { return (c >= yb_const_a && c <= yb_const_f) || (c >= yb_const_A && c <= yb_const_F); }
bool isnamechar(int c)
{
    return isnameletter(c) || isdecimaldigit(c) || c == yb_const_underscore || c == yb_const_strlabel || c == yb_const_intlabel;
}

// Kinds of the one-character lexemes, -1 for every other character.
struct singlechars {
    signed char kind[256];
    singlechars()
    {
        for (signed char& k : kind)
            k = -1;
        kind[static_cast<unsigned char>(yb_const_plus)] = lex_plus;
        kind[static_cast<unsigned char>(yb_const_minus)] = lex_minus;
        kind[static_cast<unsigned char>(yb_const_asterisk)] = lex_asterisk;
        kind[static_cast<unsigned char>(yb_const_slash)] = lex_slash;
        kind[static_cast<unsigned char>(yb_const_pow)] = lex_pow;
        kind[static_cast<unsigned char>(yb_const_equ)] = lex_equ;
        kind[static_cast<unsigned char>(yb_const_lp)] = lex_lp;
        kind[static_cast<unsigned char>(yb_const_rp)] = lex_rp;
        kind[static_cast<unsigned char>(yb_const_sc)] = lex_sc;
        kind[static_cast<unsigned char>(yb_const_comma)] = lex_comma;
        kind[static_cast<unsigned char>(yb_const_lp1)] = lex_less;
        kind[static_cast<unsigned char>(yb_const_rp1)] = lex_greater;
        kind[static_cast<unsigned char>(yb_const_sharp)] = lex_sharp;
        kind[static_cast<unsigned char>(yb_const_at)] = lex_at;
    }
};
const singlechars single;

const int eof = std::char_traits<char>::eof();
// Longest number or name: the 4096th character fails.
const unsigned maxlexeme = yb_maxlengthstring - 1;
// Most characters between the quotes of a string literal.
const unsigned maxliteral = yb_maxlengthstring - 3;

// The lexemes kept of a program take at most a quarter of the room the
// memory limit leaves once the program's index is made: a program with
// more lexemes than that runs partly from its text instead of failing.
std::size_t cachebudget(const yb_memaccount& account)
{
    std::size_t limit = account.getlimit();
    if (limit == 0)
        return static_cast<std::size_t>(-1);
    std::size_t used = account.getused();
    return used < limit ? (limit - used) / 4 : 0;
}

} // namespace

// Sets state flags of the stream; a host stream that throws on them (its
// exception mask) keeps the flags, and the lexer reports in its own way.
void yb_lex::markstate(std::ios_base::iostate flags)
{
    try {
        in->clear(in->rdstate() | flags);
    } catch (...) {
    }
}

// A stream buffer that throws, or the end of the stream with the bad flag
// set on the stream, is a failed read: error 9.
int yb_lex::readchar()
{
    int c;
    try {
        c = in->rdbuf()->sbumpc();
    } catch (...) {
        markstate(std::ios_base::badbit);
        yb_errorgeneration(yb_err9);
    }
    if (c == eof) {
        if (in->rdstate() & std::ios_base::badbit)
            yb_errorgeneration(yb_err9);
        markstate(std::ios_base::eofbit | std::ios_base::failbit);
    }
    return c;
}

int yb_lex::peekchar()
{
    int c;
    try {
        c = in->rdbuf()->sgetc();
    } catch (...) {
        markstate(std::ios_base::badbit);
        yb_errorgeneration(yb_err9);
    }
    if (c == eof && (in->rdstate() & std::ios_base::badbit))
        yb_errorgeneration(yb_err9);
    return c;
}

void yb_lex::skipchar()
{
    readchar();
}

void yb_lex::failat(unsigned code)
{
    yb_seekg(in, putbackpos);
    yb_errorgeneration(code);
}

void yb_lex::setname(unsigned length)
{
    lexbuf[length] = yb_const_endstring;
    name.set(lexbuf.getdata(), length + 1);
}

int yb_lex::get_lexslow()
{
    std::streambuf* sb;
    if (!in || !(sb = in->rdbuf()))
        yb_errorgeneration(yb_err9);
    std::ios_base::iostate st = in->rdstate();
    current = 0;
    putbackpos = getptr();
    if (st & std::ios_base::badbit)
        yb_errorgeneration(yb_err9);
    if (st & std::ios_base::eofbit)
        return type = lex_endfile;
    if (st & std::ios_base::failbit)
        yb_errorgeneration(yb_err9);
    // The load's scans keep no lexemes: the cache holds what runs.
    if (memory && sb == memory && basic && !basic->loading && memory->size() <= yb_lexcache::maxprogram) {
        if (!cache)
            cache.reset(new yb_lexcache);
        if (!cache->covers(memory->textid())) {
            cache->attach(memory->textid(), memory->size());
            cache->setroom(cachebudget(basic->memory));
        }
        return type = cachedlexeme();
    }
    std::streamoff textstart;
    return type = readlexeme(&textstart);
}

// A name is classified when it is read, and keeps that kind: the first item
// of the DATA pool, read at load time, names no variable even when READ runs
// after the program has assigned it, and neither does a word of the console
// input read before INPUT created the variable it names.  But a lexer on the
// console input or the DATA pool keeps its lexeme from one statement to the
// next, and STOP deletes every variable in between: the entry the name found
// is looked up again, in the table of its kind, before it is used.  A name
// whose entry is gone reads as undefined.
void yb_lex::refreshentry()
{
    classgen = *tablegen;
    bool found = true;
    switch (type) {
    case lex_function: found = (foundfun = yb_findcommon<yb_userfun>(name, basic->funtable)); break;
    case lex_variable: found = (foundvar = yb_findcommon<yb_varone>(name, basic->vartable)); break;
    case lex_array: found = (foundarray = yb_findcommon<yb_vararray>(name, basic->arraytable)); break;
    default: break;
    }
    if (!found)
        type = lex_undefined;
}

// A cached name looked up again: the tables have changed since it was read.
int yb_lex::cachedname(yb_lexentry& e)
{
    classifyname();
    remember(&e);
    return type;
}

// Reads a lexeme from the memory buffer and enters it into the cache.
int yb_lex::cachedlexeme()
{
    std::size_t start = static_cast<std::size_t>(memory->offset());
    std::streamoff textstart;
    int kind = readlexeme(&textstart);
    if (kind == lex_endfile || !basic)
        return kind;
    yb_lexentry e{};
    e.end = static_cast<std::uint32_t>(memory->offset());
    e.textoff = static_cast<std::uint32_t>(textstart);
    e.textlen = static_cast<std::uint16_t>(kind == lex_other ? 0 : name.getcount() - 1);
    e.name = kind == lex_operator || kind == lex_function || kind == lex_variable || kind == lex_array ||
             kind == lex_undefined;
    e.kind = static_cast<std::uint8_t>(e.name ? lex_undefined : kind);
    if (e.textlen < sizeof e.shorttext)
        std::memcpy(e.shorttext, lexbuf.getdata(), e.textlen + 1u);
    current = cache->add(start, e);
    if (current && e.name) {
        type = kind;
        remember(&cache->entry(current));
    }
    return kind;
}

// The cache, when the stream still reads the text it covers.
yb_lexcache* yb_lex::usablecache()
{
    if (!cache || !memory || in->rdbuf() != memory || !cache->covers(memory->textid()))
        return nullptr;
    return cache.get();
}

void yb_lex::remember(yb_lexentry* e)
{
    e->generation = basic->tablegeneration;
    e->classified = type;
    e->foundoperator = foundoperator;
    e->foundfun = foundfun;
    e->foundvar = foundvar;
    e->foundarray = foundarray;
}

// Reads one lexeme from the stream; textstart receives the offset of its
// first character when the stream is a memory buffer.
int yb_lex::readlexeme(std::streamoff* textstart)
{
    int c;
    do {
        c = readchar();
        if (c == eof)
            return lex_endfile;
    } while (c == yb_const_space || c == yb_const_tab || c == yb_const_ff);
    if (memory)
        *textstart = memory->offset() - 1;

    if (c == yb_const_lf || c == yb_const_cr) {
        int partner = c == yb_const_lf ? yb_const_cr : yb_const_lf;
        if (peekchar() == partner)
            skipchar();
        lexbuf[0] = static_cast<char>(c);
        setname(1);
        return lex_eol;
    }
    int kind = single.kind[static_cast<unsigned char>(c)];
    if (kind >= 0) {
        lexbuf[0] = static_cast<char>(c);
        setname(1);
        return kind;
    }
    if (c == yb_const_quotes || c == yb_const_quotes1)
        return lexstring(c);
    if (isdecimaldigit(c) || c == yb_const_point)
        return lexnumber(c);
    if (isnameletter(c))
        return lexname(c);
    return lex_other;
}

// Every byte up to the same quote belongs to the literal: line ends, the
// other quote, NUL.
int yb_lex::lexstring(int quote)
{
    unsigned n = 0;
    lexbuf[n++] = static_cast<char>(quote);
    for (;;) {
        int c = readchar();
        if (c == eof)
            failat(yb_err57);
        if (c != quote && n - 1 == maxliteral)
            failat(yb_err6);
        lexbuf[n++] = static_cast<char>(c);
        if (c == quote)
            break;
    }
    setname(n);
    return lex_string;
}

int yb_lex::lexnumber(int c)
{
    bool point = c == yb_const_point;
    bool hex = false;
    unsigned n = 0;
    lexbuf[n++] = static_cast<char>(c);
    for (;;) {
        c = peekchar();
        if (c == yb_const_point) {
            skipchar();
            if (point)
                yb_errorgeneration(yb_err54);
            point = true;
            if (hex)
                yb_errorgeneration(yb_err56);
        } else if (c == yb_const_hex || c == yb_const_HEX) {
            skipchar();
            if (hex || n != 1 || lexbuf[0] != yb_const_0)
                yb_errorgeneration(yb_err55);
            hex = true;
        } else if (isdecimaldigit(c) || (hex && ishexletter(c))) {
            skipchar();
        } else {
            break;
        }
        if (n == maxlexeme)
            failat(yb_err6);
        lexbuf[n++] = static_cast<char>(c);
    }
    setname(n);
    if (point)
        return lex_float;
    return hex ? lex_hex : lex_decimal;
}

int yb_lex::lexname(int c)
{
    unsigned n = 0;
    lexbuf[n++] = static_cast<char>(c);
    while (isnamechar(c = peekchar())) {
        skipchar();
        if (n == maxlexeme)
            failat(yb_err6);
        lexbuf[n++] = static_cast<char>(c);
    }
    setname(n);
    classifyname();
    return type;
}

yb_lex::~yb_lex() = default;

// The first table holding the name gives the kind: statements, functions,
// scalars, arrays.
void yb_lex::classifyname()
{
    if (!basic) {
        type = lex_undefined;
        return;
    }
    classgen = *tablegen;
    if ((foundoperator = basic->findoperator(name))) {
        type = lex_operator;
        return;
    }
    yb_tablekey key(name);
    if ((foundfun = yb_findcommon<yb_userfun>(key, basic->funtable))) {
        type = lex_function;
        return;
    }
    if ((foundvar = yb_findcommon<yb_varone>(key, basic->vartable))) {
        type = lex_variable;
        return;
    }
    if ((foundarray = yb_findcommon<yb_vararray>(key, basic->arraytable))) {
        type = lex_array;
        return;
    }
    type = lex_undefined;
}
