// The 18 built-in functions.  They see exactly what a host function sees;
// text results are fresh new[] buffers that the interpreter releases.
#include "yb_builtins.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <locale>
#include <memory>
#include <sstream>

#include "../interpreter/ybasic.h"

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
    return static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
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

char* yb_fun_digit2str(ARGS)
{
    textresult r(yb_maxlengthstring);
    if (floatpos[0])
        r.stream() << floatval[0];
    else if (intpos[0])
        r.stream() << intval[0];
    return r.release();
}

char* yb_fun_digit2hexstr(ARGS)
{
    textresult r(yb_maxlengthstring);
    if (intpos[0])
        r.stream() << "0x" << std::hex << static_cast<unsigned>(intval[0]);
    return r.release();
}

namespace {
// The first string read as the formatted extraction of T reads it; 0 when
// there is no string or no number.
template <class T>
T extractnumber(const unsigned* strpos, const char* strval)
{
    if (strpos[0] == 0)
        return 0;
    std::istringstream in(strval);
    in.imbue(std::locale::classic());
    T v = 0;
    if (!(in >> v))
        return 0;
    return v;
}
}

float str2flo(ARGS)
{
    return extractnumber<float>(strpos, strval);
}

int str2int(ARGS)
{
    return extractnumber<int>(strpos, strval);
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
