// D2STR$, D2HEXSTR$, STR2INT% and STR2FLOAT work without streams; each is
// checked against what a string stream writes or reads, on chosen edge cases
// and on generated values.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../../lib/builtins/yb_builtins.h"

namespace {

// ---- the stream-based reference ---------------------------------------------

std::string streamtext(float x)
{
    std::ostringstream os;
    os << x;
    return os.str();
}

std::string streamtext(int x)
{
    std::ostringstream os;
    os << x;
    return os.str();
}

std::string streamhex(int x)
{
    std::ostringstream os;
    // The prefix is plain text, so zero gives 0x0, where showbase would leave zero without a
    // prefix. A negative value shows its 32-bit pattern: -1 gives 0xffffffff.
    os << "0x" << std::hex << static_cast<unsigned>(x);
    return os.str();
}

// The first number of the text as formatted extraction reads it; 0 when the
// read fails.
template <class T>
T streamread(const std::string& text)
{
    std::istringstream in(text);
    // Pins the decimal point to '.' whatever the global locale is, so "1,5" reads as 1.
    in.imbue(std::locale::classic());
    T v = 0;
    // A value out of range also sets the fail state, although the stream then stores the nearest
    // limit in v. Returning 0 hides that limit: "2147483648" read as int gives 0, not 2147483647.
    if (!(in >> v))
        return 0;
    return v;
}

// ---- calling the built-ins --------------------------------------------------

// The argument arrays of a call with at most one float, one int and one
// string.
struct call {
    // Each position array holds 1 in its first entry when an argument of that type is set, and 0
    // otherwise; the second entry stays 0. Positions do not record order, so with a float and an
    // int set both arrays say 1.
    unsigned floatpos[2] = {0, 0};
    unsigned intpos[2] = {0, 0};
    unsigned strpos[2] = {0, 0};
    float floatval[1] = {0};
    int intval[1] = {0};
    std::string strval;

    // The setters return the object itself, so a whole call can be built on one temporary, which
    // lives until the built-in has returned.
    call& withfloat(float x)
    {
        floatpos[0] = 1;
        floatval[0] = x;
        return *this;
    }
    call& withint(int x)
    {
        intpos[0] = 1;
        intval[0] = x;
        return *this;
    }
    call& withstring(const std::string& s)
    {
        strpos[0] = 1;
        strval = s;
        return *this;
    }

    // R is deduced from the built-in passed in: char* for the formatting functions, int or float
    // for the reading ones. The interpreter pointer is null, so only built-ins that do without an
    // interpreter can be called this way.
    template <class R>
    R operator()(R (*f)(yb_ybasic*, const char*, const unsigned*, const unsigned*, const unsigned*, const float*,
                        const int*, const char*)) const
    {
        return f(nullptr, "", floatpos, intpos, strpos, floatval, intval, strval.c_str());
    }
    std::string text(char* (*f)(yb_ybasic*, const char*, const unsigned*, const unsigned*, const unsigned*,
                                const float*, const int*, const char*)) const
    {
        // The caller owns the returned array, which must come from new[] and must not be null,
        // even when there was no argument to format. It is copied before it is released.
        char* result = (*this)(f);
        std::string s(result);
        delete[] result;
        return s;
    }
};

std::string d2str(float x) { return call().withfloat(x).text(yb_fun_digit2str); }
std::string d2str(int x) { return call().withint(x).text(yb_fun_digit2str); }
std::string d2hexstr(int x) { return call().withint(x).text(yb_fun_digit2hexstr); }
int readint(const std::string& s) { return call().withstring(s)(str2int); }
float readfloat(const std::string& s) { return call().withstring(s)(str2flo); }

float floatfrombits(std::uint32_t bits)
{
    float x;
    // Copying the bytes keeps every pattern intact, NaN payloads included, and avoids reading an
    // object through a pointer of another type.
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

std::uint32_t bitsof(float x)
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

std::string shown(const std::string& text)
{
    std::string s = "\"";
    // With a signed char, the byte \xa0 would be negative and print as ffffffa0; as unsigned char
    // it prints as \xa0.
    for (unsigned char c : text) {
        if (c >= ' ' && c < 127) {
            s += static_cast<char>(c);
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", c);
            s += code;
        }
    }
    return s + '"';
}

void expectsameformat(float x)
{
    // Texts are compared, not values, so NaN needs no special case. The bits go into the message
    // because six digits do not identify a float.
    std::string want = streamtext(x);
    EXPECT_EQ(d2str(x), want) << "bits " << std::hex << bitsof(x);
    // Where the library has no floating-point to_chars, D2STR$ formats with
    // snprintf; it must agree as well.
    char text[64];
    std::snprintf(text, sizeof text, "%.6g", static_cast<double>(x));
    EXPECT_EQ(text, want) << "bits " << std::hex << bitsof(x);
}

void expectsameformat(int x)
{
    EXPECT_EQ(d2str(x), streamtext(x));
    EXPECT_EQ(d2hexstr(x), streamhex(x));
}

// Bit for bit, so that the sign of a zero counts.
void expectsameread(const std::string& text)
{
    EXPECT_EQ(readint(text), streamread<int>(text)) << shown(text);
    EXPECT_EQ(bitsof(readfloat(text)), bitsof(streamread<float>(text)))
        << shown(text) << " gives " << readfloat(text) << ", the stream " << streamread<float>(text);
}

// ---- formatting ---------------------------------------------------------------

TEST(NumText, D2StrWritesAsTheStreamWrites)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Many of these sit where the notation changes: 999999 is written in full but 1000000 as
    // 1e+06, and 0.0001 in full but 0.00001 as 1e-05. The rest are limits, subnormals, signed
    // zeros and NaNs with different signs and payloads.
    const float floats[] = {0.0f, -0.0f, 1.0f, -1.0f, 2.5f, 3.5f, 0.1f, 1.0f / 3, 100000.0f, 999999.0f,
                            999999.5f, 1000000.0f, 1234567.0f, 123456.5f, 9.999995f, 9.999996f, 0.0001f,
                            0.00009999995f, 0.00001f, 1e-5f, 16777216.0f, 16777217.0f, 1e38f,
                            std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(),
                            -std::numeric_limits<float>::denorm_min(), floatfrombits(0x007fffffu), inf, -inf,
                            nan, -nan, floatfrombits(0x7f800001u), floatfrombits(0xffc12345u)};
    for (float x : floats)
        expectsameformat(x);
    // INT_MIN matters because its magnitude does not fit in an int.
    const int ints[] = {0, 1, -1, 9, 10, 255, -255, 65535, INT_MAX, INT_MIN, INT_MIN + 1, 0x7fffff00};
    for (int x : ints)
        expectsameformat(x);

    // A float comes first, then an int; nothing else is written.
    EXPECT_EQ(call().withint(7).withfloat(0.5f).text(yb_fun_digit2str), "0.5");
    // A string argument is ignored. Without any number the result is an empty string, not a null
    // pointer.
    EXPECT_EQ(call().withstring("x").withint(-3).text(yb_fun_digit2str), "-3");
    EXPECT_EQ(call().text(yb_fun_digit2str), "");
    EXPECT_EQ(call().withstring("12").text(yb_fun_digit2str), "");
}

TEST(NumText, D2HexStrWritesAsTheStreamWrites)
{
    // Fixed expectations come first, so that these cases do not depend on the reference function.
    EXPECT_EQ(d2hexstr(255), "0xff");
    EXPECT_EQ(d2hexstr(-1), "0xffffffff");
    EXPECT_EQ(d2hexstr(0), "0x0");
    const int ints[] = {1, 15, 16, 0xabc, 0x10000, INT_MAX, INT_MIN, -16};
    for (int x : ints)
        EXPECT_EQ(d2hexstr(x), streamhex(x));
    EXPECT_EQ(call().withfloat(2.5f).text(yb_fun_digit2hexstr), "");
    EXPECT_EQ(call().text(yb_fun_digit2hexstr), "");
}

TEST(NumText, GeneratedNumbersWriteAsTheStreamWrites)
{
    // The seed is fixed and the standard defines this generator's output, so a failing value comes
    // back on the next run.
    std::mt19937 random(20240611);
    // Each draw is a full 32-bit pattern, so infinities, NaNs and subnormals turn up too. The loop
    // ends at the first failure instead of flooding the log.
    for (int i = 0; i < 300000 && !::testing::Test::HasFailure(); ++i)
        expectsameformat(floatfrombits(random()));
    for (int i = 0; i < 100000 && !::testing::Test::HasFailure(); ++i)
        expectsameformat(static_cast<int>(random()));
}

// ---- reading ------------------------------------------------------------------

TEST(NumText, Str2IntReadsAsTheStreamReads)
{
    // The literal "\xa0" "5" is split because a hex escape takes every hex digit that follows it.
    // Reading is decimal and stops at the first character that does not fit: "0x1F" gives 0,
    // "12.7" gives 12 and "1e5" gives 1.
    const char* texts[] = {"", " ", "0", "-0", "+0", "42", "  42abc", "\t\n\v\f\r7", "12.7", "0x1F", "-5",
                           "+5", "+-5", "-+5", "- 5", "+", "-", "--1", "++1", "abc", "1e5", "007",
                           "2147483647", "2147483648", "-2147483648", "-2147483649", "99999999999999999999",
                           "-99999999999999999999", "000000000000000000000000000042", "\xa0" "5", "5\xa0",
                           "1 2", ".5"};
    for (const char* t : texts)
        EXPECT_EQ(readint(t), streamread<int>(t)) << shown(t);
    EXPECT_EQ(readint("  42abc"), 42);
    EXPECT_EQ(readint("2147483648"), 0);
    // Without a string argument the result is 0, and an int argument is not used in its place.
    EXPECT_EQ(call()(str2int), 0);
    EXPECT_EQ(call().withint(42)(str2int), 0);
}

TEST(NumText, Str2FloatReadsAsTheStreamReads)
{
    // The last entry, 1 + 2^-24, lies exactly between two floats and rounds to the even one, 1.
    // The entry before it is slightly larger and must round up, which a detour through double
    // would lose. Near the top, 3.40282356e38 still rounds to the largest float while
    // 3.40282357e38 overflows. Long digit runs with opposite exponents ensure that neither part
    // alone decides the magnitude.
    const char* texts[] = {
        "", " ", "abc", "0", "-0", "+0", "-0.0", "2.5", " 2.5e2x", "-1.25", ".5", "-.5", "+.5", "5.", ".", "-.",
        "+.", ".e1", "e5", "1e", "1E", "1e+", "1e-", "1.e", "1.e5", "1e5e3", "1e+-5", "1e.5", "1.2.3", "1..2",
        "0x1F", "+-1", "-+1", "inf", "-inf", "nan", "1,5", "\t\r\n\v\f3", "\xa0" "3", "12abc",
        "16777217", "3.4028235e38", "3.40282356e38", "3.40282357e38", "3.4028236e38", "-3.4028236e38", "1e39",
        "-1e39", "1e400000000000000000000", "-1e400000000000000000000", "1e-40", "-1e-40", "1e-45", "-1.4e-45",
        "7.006e-46", "7e-46", "-7e-46", "1e-50", "-1e-50", "-1e-400000000000000000000", "0e999999", "-0e999999",
        "-0.0000e-99999", "-1000000000000000000000000000000000000000000000000000000000e-100",
        "-0.0000000000000000000000000000000000000000000000000000000001e5",
        "-100000000000000000000000000000000000000000000000000000000e-30",
        "-0.00000000000000000000000000000000000000000000000000000001e90",
        "-1e9223372036854775807", "-1e-9223372036854775808", "-1e99999999999999999999999",
        "0.000000000000000000000000000000000000000000001401298464324817",
        "1.00000005960464477539062500000000000000000000000000000001", "1.000000059604644775390625"};
    for (const char* t : texts)
        expectsameread(t);
    EXPECT_EQ(readfloat(" 2.5e2x"), 250.0f);
    // An exponent letter without digits makes the whole read fail; the leading 1 is not kept.
    EXPECT_EQ(readfloat("1e"), 0.0f);
    // Underflow keeps the sign and gives -0, whereas overflow is a failed read and gives plain +0.
    EXPECT_TRUE(std::signbit(readfloat("-1e-50")));
    EXPECT_FALSE(std::signbit(readfloat("-1e50")));
    EXPECT_EQ(call()(str2flo), 0.0f);
    EXPECT_EQ(call().withfloat(2.5f)(str2flo), 0.0f);
}

// Texts drawn from the characters of numbers and their neighbours, with a few
// longer pieces so that exponents reach beyond the float range; then the
// texts of random floats written with nine digits, which must read back
// exactly.
TEST(NumText, GeneratedTextsReadAsTheStreamReads)
{
    // Repeated entries are drawn more often. Pieces combine freely: "9", "e4" and "99999" make
    // 9e499999.
    const std::vector<std::string> pieces = {
        "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "1", "5", "9", "+", "-", " ", "\t", ".", ".",
        "e", "E", "x", "X", "a", "f", "i", "n", "z", "\xa0", "e-5", "e4", "e+6", "000", "99999"};
    // The standard leaves the distributions' algorithm open, so another library may build
    // different texts from the same seed.
    std::mt19937 random(20240612);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    // A count of 0 is possible, so the empty text is drawn as well.
    std::uniform_int_distribution<int> count(0, 9);
    for (int i = 0; i < 300000 && !::testing::Test::HasFailure(); ++i) {
        std::string text;
        for (int n = count(random); n > 0; --n)
            text += pieces[pick(random)];
        expectsameread(text);
    }
    for (int i = 0; i < 100000 && !::testing::Test::HasFailure(); ++i) {
        float x = floatfrombits(random());
        char text[64];
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(x));
        expectsameread(text);
        // Infinities and NaNs are written as words, which read as 0, so they cannot make the round
        // trip and are only compared with the stream.
        if (std::isfinite(x)) {
            EXPECT_EQ(bitsof(readfloat(text)), bitsof(x)) << text;
        }
    }
}

} // namespace
