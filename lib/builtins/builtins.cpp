// The 18 built-in functions.  They see exactly what a host function sees;
// text results are fresh new[] buffers that the interpreter releases.
#include "yb_builtins.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <sstream>

#include "../interpreter/ybasic.h"
#include "../values/yb_floatchars.h"

// Every built-in has the host-function argument list; most use only part of
// it.
#define ARGS                                                                                                    \
    yb_ybasic *, const char *, [[maybe_unused]] const unsigned *floatpos, [[maybe_unused]] const unsigned *intpos, \
        [[maybe_unused]] const unsigned *strpos, [[maybe_unused]] const float *floatval,                        \
        [[maybe_unused]] const int *intval, [[maybe_unused]] const char *strval

namespace {

// Exactly one number, no string: error 23 otherwise.
float onenumber(const unsigned* floatpos, const unsigned* intpos, const unsigned* strpos, const float* floatval,
                const int* intval)
{
    if (floatpos[0] + intpos[0] + strpos[0] != 1 || strpos[0] != 0)
        yb_errorgeneration(yb_err23);
    return floatpos[0] ? floatval[0] : static_cast<float>(intval[0]);
}

// Writes through a fixed-size string stream into a fresh buffer of size n.
class textresult {
public:
    explicit textresult(unsigned n) : buffer(new char[n]), size(n) { buffer[0] = yb_const_endstring; }
    std::ostream& stream() { return text; }
    char* release()
    {
        std::string s = text.str();
        if (s.size() > size - 1)
            s.resize(size - 1);
        std::memcpy(buffer.get(), s.c_str(), s.size() + 1);
        return buffer.release();
    }

private:
    std::unique_ptr<char[]> buffer;
    unsigned size;
    std::ostringstream text;
};

std::tm localnow()
{
    std::time_t t = std::time(nullptr);
    std::tm parts{};
    localtime_r(&t, &parts);
    return parts;
}

} // namespace

#define MATH1(name, expression)                                                     \
    float name(ARGS)                                                                \
    {                                                                               \
        float x = onenumber(floatpos, intpos, strpos, floatval, intval);            \
        return static_cast<float>(expression);                                      \
    }

MATH1(yb_fun_abs, std::fabs(x))
MATH1(yb_fun_sin, std::sin(x))
MATH1(yb_fun_cos, std::cos(x))
MATH1(yb_fun_atn, std::atan(x))
MATH1(yb_fun_sqr, std::sqrt(x))
MATH1(yb_fun_exp, std::exp(x))
MATH1(yb_fun_log, std::log(x))
MATH1(yb_fun_log10, std::log10(x))

float yb_fun_rnd(ARGS)
{
    return static_cast<float>(yb_randomdraw()) / static_cast<float>(yb_randommax);
}

// The ceiling, not the floor.
int yb_fun_int(ARGS)
{
    return yb_floattoint(std::ceil(onenumber(floatpos, intpos, strpos, floatval, intval)));
}

int yb_fun_sgn(ARGS)
{
    float x = onenumber(floatpos, intpos, strpos, floatval, intval);
    if (x > 0)
        return 1;
    return x == 0 ? 0 : -1;
}

int yb_fun_len(ARGS)
{
    if (strpos[0] == 0)
        yb_errorgeneration(yb_err23);
    return static_cast<int>(std::strlen(strval));
}

char* yb_fun_dat(ARGS)
{
    std::tm t = localnow();
    textresult r(yb_timedatasize);
    r.stream() << t.tm_mon + 1 << '-' << t.tm_mday << '-' << t.tm_year + 1900;
    return r.release();
}

char* yb_fun_clk(ARGS)
{
    std::tm t = localnow();
    textresult r(yb_timedatasize);
    r.stream() << t.tm_hour << ':' << t.tm_min << ':' << t.tm_sec;
    return r.release();
}

namespace {

bool isdigitchar(char c) { return c >= '0' && c <= '9'; }

// The white space that formatted extraction skips in the classic locale.
bool isspacechar(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

const char* skipdigits(const char* p)
{
    while (isdigitchar(*p))
        ++p;
    return p;
}

const char* skipspace(const char* p)
{
    while (isspacechar(*p))
        ++p;
    return p;
}

// A float as an output stream writes it with its default settings: %g of
// the value as double, six significant digits, "inf", "-inf", "nan" and
// "-nan" for the specials.  to_chars always writes a point; where the
// library has no floating-point to_chars (emscripten's libc++), snprintf is
// used, and that C library writes a point whatever the locale.
char* writefloat(char* first, char* last, float x)
{
#if defined(__cpp_lib_to_chars)
    return std::to_chars(first, last, x, std::chars_format::general, 6).ptr;
#else
    int n = std::snprintf(first, static_cast<std::size_t>(last - first), "%.6g", static_cast<double>(x));
    return first + n;
#endif
}

std::from_chars_result readfloatchars(const char* first, const char* last, float& value)
{
#if defined(__cpp_lib_to_chars)
    return std::from_chars(first, last, value);
#else
    return yb_fromchars_float(first, last, value);
#endif
}

// Whether a number that from_chars found out of range is too large rather
// than too small: the power of ten of its first nonzero digit, exponent
// included, is not negative.  The mantissa has a nonzero digit, or it would
// have read as zero.
bool toolarge(const char* mantissa, const char* point, const char* exponent, const char* end)
{
    const char* first = mantissa;
    while (*first == '0' || *first == '.')
        ++first;
    long long power = first < point ? point - first - 1 : point - first;
    if (!exponent)
        return power >= 0;
    if (*exponent == '+')
        ++exponent;
    long long e = 0;
    if (std::from_chars(exponent, end, e).ec != std::errc())
        return *exponent != '-';
    return e >= -power;
}

// The first number of the text as `stream >> float` reads it: white space,
// a sign, digits with at most one point, then an exponent if an e follows
// the digits.  The stream takes all of that before it converts, so an e
// without exponent digits ("1e", "1e+") fails the whole read; so does a
// value beyond the float range.  A value too small for a float reads as the
// zero of its sign.  A failed read gives 0.
float readfloat(const char* text)
{
    const char* sign = skipspace(text);
    const char* mantissa = sign + (*sign == '+' || *sign == '-');
    const char* point = skipdigits(mantissa);
    const char* end = *point == '.' ? skipdigits(point + 1) : point;
    if (point == mantissa && end - point <= 1)
        return 0;
    const char* exponent = nullptr;
    if (*end == 'e' || *end == 'E') {
        exponent = end + 1;
        const char* digits = exponent + (*exponent == '+' || *exponent == '-');
        if (!isdigitchar(*digits))
            return 0;
        end = skipdigits(digits);
    }
    // from_chars takes a minus sign but no plus.
    float v = 0;
    std::from_chars_result r = readfloatchars(*sign == '-' ? sign : mantissa, end, v);
    if (r.ec == std::errc())
        return v;
    if (*sign == '-' && !toolarge(mantissa, point, exponent, end))
        return -0.0f;
    return 0;
}

// The first number of the text as `stream >> int` reads it: white space, a
// sign, decimal digits.  A value beyond the int range fails, and a failed
// read gives 0.
int readint(const char* text)
{
    const char* p = skipspace(text);
    // from_chars takes a minus sign but no plus.
    if (*p == '+' && isdigitchar(p[1]))
        ++p;
    int v = 0;
    if (std::from_chars(p, skipdigits(p + (*p == '-')), v).ec != std::errc())
        return 0;
    return v;
}

} // namespace

// The number is written straight into the result buffer; at most a dozen
// characters of it are ever used.
char* yb_fun_digit2str(ARGS)
{
    char* text = new char[yb_maxlengthstring];
    char* last = text + yb_maxlengthstring - 1;
    char* end = text;
    if (floatpos[0])
        end = writefloat(text, last, floatval[0]);
    else if (intpos[0])
        end = std::to_chars(text, last, intval[0]).ptr;
    *end = yb_const_endstring;
    return text;
}

char* yb_fun_digit2hexstr(ARGS)
{
    char* text = new char[yb_maxlengthstring];
    char* end = text;
    if (intpos[0]) {
        text[0] = '0';
        text[1] = 'x';
        end = std::to_chars(text + 2, text + yb_maxlengthstring - 1, static_cast<unsigned>(intval[0]), 16).ptr;
    }
    *end = yb_const_endstring;
    return text;
}

float str2flo(ARGS)
{
    return strpos[0] ? readfloat(strval) : 0;
}

int str2int(ARGS)
{
    return strpos[0] ? readint(strval) : 0;
}

void yb_registerbuiltins(yb_ybasic* basic)
{
    basic->setuserfunfloat("RND", yb_fun_rnd);
    basic->setuserfunfloat("ABS", yb_fun_abs);
    basic->setuserfunfloat("SIN", yb_fun_sin);
    basic->setuserfunfloat("COS", yb_fun_cos);
    basic->setuserfunfloat("ATN", yb_fun_atn);
    basic->setuserfunfloat("SQR", yb_fun_sqr);
    basic->setuserfunfloat("EXP", yb_fun_exp);
    basic->setuserfunfloat("LOG", yb_fun_log);
    basic->setuserfunfloat("LOG10", yb_fun_log10);
    basic->setuserfunint("INT%", yb_fun_int);
    basic->setuserfunint("SGN%", yb_fun_sgn);
    basic->setuserfunint("LEN%", yb_fun_len);
    basic->setuserfunstring("DAT$", yb_fun_dat, 0);
    basic->setuserfunstring("CLK$", yb_fun_clk, 0);
    basic->setuserfunstring("D2STR$", yb_fun_digit2str, 0);
    basic->setuserfunfloat("STR2FLOAT", str2flo);
    basic->setuserfunint("STR2INT%", str2int);
    basic->setuserfunstring("D2HEXSTR$", yb_fun_digit2hexstr, 0);
}
