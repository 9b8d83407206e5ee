// The lines a host shows for an error are those around the statement that
// raised it, also when the error is found only at the line end that ended
// the statement.  Every case runs over both kinds of program stream and with
// both kinds of line end.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "test_support.h"
#include "ybasic.h"

namespace {

using ybtest::makeprogram;

struct failingline {
    const char* what;
    const char* first;  // line 1
    const char* line3;  // the failing statement
    unsigned code;
};

const failingline cases[] = {
    {"division by zero", "A = 1", "PRINT 1 / 0", yb_err1},
    {"division by zero in an assignment", "A = 1", "X = A / 0", yb_err1},
    {"undefined variable", "A = 1", "X = A + NOTSET", yb_err7},
    {"missing parenthesis", "A = 1", "X = (A + 2", yb_err4},
    {"index beyond the array", "DIM B(3)", "X = B(5)", yb_err59},
    {"failing built-in call", "A = 1", "X = LEN%(A)", yb_err23},
    {"string arithmetic", "A$ = 'a'", "X$ = A$ - A$", yb_err52},
    {"host function failing", "A = 1", "X = FAIL(A)", yb_err2},
};

float failingfunction(yb_ybasic*, const char*, const unsigned*, const unsigned*, const unsigned*, const float*,
                      const int*, const char*)
{
    yb_errorgeneration(yb_err2);
}

class ErrorLine : public ::testing::TestWithParam<std::tuple<bool, const char*>> {};

TEST_P(ErrorLine, ShowsTheLineOfTheFailingStatement)
{
    const bool memory = std::get<0>(GetParam());
    const std::string eol = std::get<1>(GetParam());
    for (const failingline& c : cases) {
        // Line 2 opens an IF block, so that line 3 runs inside it.
        std::string text = std::string(c.first) + eol + "IF 1 = 1 THEN" + eol + c.line3 + eol + "ENDIF" + eol +
                           "PRINT 'after'" + eol;
        std::unique_ptr<std::istream> program = makeprogram(memory, text);
        std::ostringstream out;
        yb_ybasic basic(nullptr, &out, nullptr);
        basic.setuserfunfloat("FAIL", failingfunction);
        basic.load(program.get(), 1);
        EXPECT_EQ(c.code, ybtest::errorcode([&] { basic.run(); })) << c.what;
        char before[256], current[256], after[256];
        yb_loadbreakstr(program.get(), sizeof before, before, current, after);
        EXPECT_STREQ("IF 1 = 1 THEN", before) << c.what;
        EXPECT_STREQ(c.line3, current) << c.what;
        EXPECT_STREQ("ENDIF", after) << c.what;
        EXPECT_EQ(3u, yb_linenumber(program.get())) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, ErrorLine,
                         ::testing::Combine(::testing::Bool(), ::testing::Values("\n", "\r\n")),
                         [](const ::testing::TestParamInfo<ErrorLine::ParamType>& info) {
                             return std::string(std::get<0>(info.param) ? "MemoryStream" : "StringStream") +
                                    (std::string(std::get<1>(info.param)).size() == 2 ? "CRLF" : "LF");
                         });

} // namespace
