// How values enter and leave the value classes: literals, casts, stream
// output, parameter blocks and copies.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "../foundation/yb_err.h"
#include "../lexer/yb_par.h"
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

void checkstream(std::ostream* os)
{
    if (!os || !os->good())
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
    std::from_chars_result r = std::from_chars(p, end, v);
    if (r.ec == std::errc::result_out_of_range)
        return std::strtof(p, nullptr);
    return r.ec == std::errc() ? v : 0.0f;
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
    *os << value;
    return os;
}

std::ostream* yb_float::tostream(std::ostream* os)
{
    checkstream(os);
    *os << value;
    return os;
}

std::ostream* yb_str::tostream(std::ostream* os)
{
    checkstream(os);
    os->write(text.getdata(), std::strlen(text.getdata()));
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
