// How values enter and leave the value classes: literals, casts, stream
// output, parameter blocks and copies.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <stdlib.h>
#include <string>

#include "../foundation/yb_err.h"
#include "../lexer/yb_par.h"
#include "yb_floatchars.h"
#include "yb_print.h"
#include "yb_var.h"

namespace {

// Skips leading white space and one plus sign, as formatted extraction does
// (from_chars accepts a minus sign itself).
const char* skiplead(const char* p)
{
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    if (*p == '+' && (std::isdigit(static_cast<unsigned char>(p[1])) || p[1] == '.'))
        ++p;
    return p;
}

bool isdigitchar(char c) { return c >= '0' && c <= '9'; }

// Reads the letters of word (lower case) in any case; p moves behind them.
bool matchword(const char*& p, const char* last, const char* word)
{
    const char* q = p;
    for (; *word; ++word, ++q)
        if (q == last || (*q | 0x20) != *word)
            return false;
    p = q;
    return true;
}

// inf, infinity, nan or nan(letters, digits, underscores) behind the sign.
bool readspecial(const char*& p, const char* last, bool negative, float& value)
{
    if (matchword(p, last, "inf")) {
        matchword(p, last, "inity");
        value = negative ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
        return true;
    }
    if (!matchword(p, last, "nan"))
        return false;
    const char* q = p;
    if (q != last && *q == '(') {
        ++q;
        while (q != last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_'))
            ++q;
        if (q != last && *q == ')')
            p = q + 1;
    }
    value = negative ? -std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::quiet_NaN();
    return true;
}

// Moves p over decimal digits; notes whether there was one and a nonzero one.
const char* skipdigits(const char* p, const char* last, bool& any, bool& nonzero)
{
    for (; p != last && isdigitchar(*p); ++p) {
        any = true;
        nonzero = nonzero || *p != '0';
    }
    return p;
}

// Digits with at most one point, then an exponent only if it has a digit;
// returns the end of the number, or null when there is no digit.  nonzero
// tells whether a mantissa digit is not 0.
const char* scannumber(const char* p, const char* last, bool& nonzero)
{
    bool digits = false;
    nonzero = false;
    p = skipdigits(p, last, digits, nonzero);
    if (p != last && *p == '.')
        p = skipdigits(p + 1, last, digits, nonzero);
    if (!digits)
        return nullptr;
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q != last && (*q == '+' || *q == '-'))
            ++q;
        bool expdigits = false, expnonzero = false;
        q = skipdigits(q, last, expdigits, expnonzero);
        if (expdigits)
            p = q;
    }
    return p;
}

// The C library's correctly rounded conversion, always in the "C" locale so
// that the point is a point.
float cfloat(const std::string& text)
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return strtof_l(text.c_str(), nullptr, c);
}

void checkstream(std::ostream* os)
{
    if (!yb_print::writable(os))
        yb_errorgeneration(yb_err81);
}

} // namespace

// A literal beyond the int range saturates; text without a number gives 0.
int yb_parseint(const char* text)
{
    const char* p = skiplead(text);
    const char* end = p + std::strlen(p);
    int v = 0;
    std::from_chars_result r = std::from_chars(p, end, v);
    if (r.ec == std::errc::result_out_of_range)
        return *p == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    return r.ec == std::errc() ? v : 0;
}

// A literal beyond the float range gives an infinity (or rounds to zero);
// text without a number gives 0.
float yb_parsefloat(const char* text)
{
    const char* p = skiplead(text);
    const char* end = p + std::strlen(p);
    float v = 0.0f;
#if defined(__cpp_lib_to_chars)
    std::from_chars_result r = std::from_chars(p, end, v);
#else
    std::from_chars_result r = yb_fromchars_float(p, end, v);
#endif
    if (r.ec == std::errc::result_out_of_range)
        return std::strtof(p, nullptr);
    return r.ec == std::errc() ? v : 0.0f;
}

std::from_chars_result yb_fromchars_float(const char* first, const char* last, float& value)
{
    const char* p = first;
    bool negative = p != last && *p == '-';
    if (negative)
        ++p;
    if (readspecial(p, last, negative, value))
        return {p, std::errc()};
    bool nonzero;
    const char* end = scannumber(p, last, nonzero);
    if (!end)
        return {first, std::errc::invalid_argument};
    float v = cfloat(std::string(first, end));
    if (std::isinf(v) || (v == 0.0f && nonzero))
        return {end, std::errc::result_out_of_range};
    value = v;
    return {end, std::errc()};
}

yb_str::yb_str() : text(1u)
{
    text[0] = yb_const_endstring;
}

// ---- cast ------------------------------------------------------------------

void yb_int::cast(float* out) { *out = static_cast<float>(value); }
void yb_int::cast(int* out) { *out = value; }
void yb_int::cast(char**) { yb_errorgeneration(yb_err74); }

void yb_float::cast(float* out) { *out = value; }
void yb_float::cast(int* out) { *out = yb_floattoint(value); }
void yb_float::cast(char**) { yb_errorgeneration(yb_err73); }

void yb_str::cast(float*) { yb_errorgeneration(yb_err75); }
void yb_str::cast(int*) { yb_errorgeneration(yb_err76); }
void yb_str::cast(char** out) { *out = text.getdata(); }

// ---- tostream --------------------------------------------------------------

std::ostream* yb_int::tostream(std::ostream* os)
{
    checkstream(os);
    yb_print::number(*os, value);
    return os;
}

std::ostream* yb_float::tostream(std::ostream* os)
{
    checkstream(os);
    yb_print::number(*os, value);
    return os;
}

std::ostream* yb_str::tostream(std::ostream* os)
{
    checkstream(os);
    yb_print::text(*os, text.getdata());
    return os;
}

// ---- topar -----------------------------------------------------------------

void yb_int::topar(yb_par* block, unsigned position)
{
    unsigned n = block->intpos[0];
    block->intval[n] = value;
    block->intpos[0] = ++n;
    block->intpos[n] = position;
}

void yb_float::topar(yb_par* block, unsigned position)
{
    unsigned n = block->floatpos[0];
    block->floatval[n] = value;
    block->floatpos[0] = ++n;
    block->floatpos[n] = position;
}

void yb_str::topar(yb_par* block, unsigned position)
{
    // The text with its NUL.
    yb_rawwrite(block->strval, text.getdata(), static_cast<std::streamsize>(std::strlen(text.getdata()) + 1));
    unsigned n = ++block->strpos[0];
    block->strpos[n] = position;
}

// ---- duplicate and size ----------------------------------------------------

yb_var* yb_int::duplicate() { return new yb_int(value); }
yb_var* yb_float::duplicate() { return new yb_float(value); }
// A string is copied whole, however long: a value of a variable must read
// back as it was stored.
yb_var* yb_str::duplicate() { return new yb_str(text.getdata(), text.getcount()); }

unsigned yb_int::size() { return 4; }
unsigned yb_float::size() { return 4; }
unsigned yb_str::size() { return text.getcount() - 1; }
