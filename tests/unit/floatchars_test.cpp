// The float reader used where the C++ library has no floating-point
// from_chars: on this build the library has one, so the reader is checked
// against it text by text, on chosen edge cases and on generated texts.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "../../lib/values/yb_floatchars.h"

namespace {

struct reading {
    std::ptrdiff_t length;
    std::errc ec;
    float value;
};

const float untouched = -7.25f;

reading fallback(const std::string& text)
{
    float v = untouched;
    std::from_chars_result r = yb_fromchars_float(text.data(), text.data() + text.size(), v);
    return {r.ptr - text.data(), r.ec, v};
}

#if defined(__cpp_lib_to_chars)
reading reference(const std::string& text)
{
    float v = untouched;
    std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(), v);
    return {r.ptr - text.data(), r.ec, v};
}

void expectsame(const std::string& text)
{
    reading want = reference(text);
    reading got = fallback(text);
    EXPECT_EQ(got.length, want.length) << '"' << text << '"';
    EXPECT_EQ(static_cast<int>(got.ec), static_cast<int>(want.ec)) << '"' << text << '"';
    if (std::isnan(want.value)) {
        EXPECT_TRUE(std::isnan(got.value)) << '"' << text << '"';
        EXPECT_EQ(std::signbit(got.value), std::signbit(want.value)) << '"' << text << '"';
    } else {
        EXPECT_EQ(std::memcmp(&got.value, &want.value, sizeof(float)), 0)
            << '"' << text << "\" gives " << got.value << ", from_chars " << want.value;
    }
}

TEST(FloatChars, EdgeCasesReadAsFromCharsReadsThem)
{
    const char* texts[] = {
        "0", "-0", "1", "-1", "3.5", ".5", "5.", ".", "-", "-.", "-.e1", "e5", "", " 1", "+1", "1 ",
        "00012.5e-0001", "1e", "1e+", "1e-", "1E3", "1.5e+3x", "2e-3.5", "1..2", "1.2.3", "12abc",
        "0x1p3", "0X10", "1,5", "0.1", "0.2", "0.3", "16777217", "16777219", "3.4028235e38",
        "3.40282356e38", "3.40282357e38", "3.4028236e38", "1e39", "-1e39", "1e400000000000000000000",
        "1.17549435e-38", "1e-40", "1e-45", "7.006e-46", "7e-46", "1e-50", "0e999999",
        "0.0000e-99999", "-0.0e-5000",
        "0.000000000000000000000000000000000000000000001401298464324817",
        "1.00000005960464477539062500000000000000000000000000000001",
        "1.000000059604644775390625", "1.000000178813934326171875",
        "inf", "INF", "-inf", "infinity", "Infinity", "-inFinITy", "infinit", "INFx", "in", "nan",
        "-nan", "NaN", "nan(", "nan()", "nan(abc_1)", "NaN()x", "nan(a-b)", "nanx", "na"};
    for (const char* t : texts)
        expectsame(t);
}

// Texts put together from the pieces a number is made of, junk included,
// so that every path through the grammar meets its neighbours.
TEST(FloatChars, GeneratedTextsReadAsFromCharsReadsThem)
{
    const std::vector<std::string> pieces = {"0", "1", "9", "000", "12345678", "4999999999",
                                             ".", "e", "E", "+", "-", "e-", "e+", "x", " ",
                                             "inf", "nan", "(", ")", "_", "38", "39", "45", "46"};
    std::mt19937 random(20240515);
    std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
    std::uniform_int_distribution<int> count(1, 7);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        for (int n = count(random); n > 0; --n)
            text += pieces[pick(random)];
        expectsame(text);
        if (::testing::Test::HasFailure())
            break;
    }
}
#endif

// What the library relies on whatever from_chars exists: the end of the
// number is found exactly, the output is left alone where nothing was read,
// and a point stays a point.
TEST(FloatChars, ReportsLengthErrorAndValue)
{
    reading r = fallback("-12.5e1;");
    EXPECT_EQ(r.length, 7);
    EXPECT_EQ(r.ec, std::errc());
    EXPECT_EQ(r.value, -125.0f);

    r = fallback("abc");
    EXPECT_EQ(r.length, 0);
    EXPECT_EQ(r.ec, std::errc::invalid_argument);
    EXPECT_EQ(r.value, untouched);

    r = fallback("1e50");
    EXPECT_EQ(r.ec, std::errc::result_out_of_range);
    EXPECT_EQ(r.value, untouched);

    EXPECT_EQ(fallback("0.1").value, 0.1f);
    EXPECT_EQ(fallback("1,5").length, 1);
}

} // namespace
