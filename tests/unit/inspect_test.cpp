// What a debugger reads at a stop: the GOSUBs not returned, the loops not
// ended, and expressions evaluated in the program's state without changing
// it.
#include <gtest/gtest.h>

#include <sstream>

#include "test_support.h"
#include "ybasic.h"

namespace {

const char* const program = "A$ = \"abc\"\n"         // 1
                            "FOR I% = 1 TO 3\n"       // 2
                            "FOR J = 10 TO 0 STEP -5\n" // 3
                            "IF I% = 2 THEN GOSUB 100\n" // 4
                            "NEXT J\n"                // 5
                            "NEXT I%\n"               // 6
                            "FOR K% = 5 TO 1\n"       // 7
                            "NEXT K%\n"               // 8
                            "END\n"                   // 9
                            "100 GOSUB 200\n"         // 10
                            "RETURN\n"                // 11
                            "200 @\n"                 // 12
                            "RETURN\n";               // 13

float twice(yb_ybasic*, const char*, const unsigned* floatpos, const unsigned* intpos, const unsigned*,
            const float* floatval, const int* intval, const char*)
{
    return floatpos[0] ? 2 * floatval[0] : intpos[0] ? 2.0f * static_cast<float>(intval[0]) : 0.0f;
}

class Inspect : public ::testing::TestWithParam<bool> {
protected:
    Inspect() : text(ybtest::makeprogram(GetParam(), program)), basic(nullptr, &out, nullptr)
    {
        basic.setuserfunfloat("TWICE", twice);
        basic.load(text.get(), 1);
    }
    std::unique_ptr<std::istream> text;
    std::ostringstream out;
    yb_ybasic basic;
};

TEST_P(Inspect, FramesAtABreakpointInnermostFirst)
{
    EXPECT_EQ(basic.gosubframes().size(), 0u);
    ASSERT_EQ(basic.run(), BREAKPOINTEND);
    std::vector<yb_gosubframe> calls = basic.gosubframes();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].line, 10u);
    EXPECT_EQ(calls[1].line, 4u);
    std::vector<yb_forframe> loops = basic.forframes();
    ASSERT_EQ(loops.size(), 2u);
    EXPECT_EQ(loops[0].counter, "J");
    EXPECT_EQ(loops[0].limit, "0");
    EXPECT_EQ(loops[0].step, "-5");
    EXPECT_EQ(loops[0].line, 3u);
    EXPECT_EQ(loops[1].counter, "I%");
    EXPECT_EQ(loops[1].step, "1");
    EXPECT_EQ(loops[1].line, 2u);
    // Looking changes nothing: the run goes on as it would (the breakpoint
    // is met once for every pass of J while I% is 2).
    EXPECT_EQ(basic.run(), BREAKPOINTEND);
    EXPECT_EQ(basic.forframes()[0].counter, "J");
    EXPECT_EQ(basic.run(), BREAKPOINTEND);
    EXPECT_EQ(basic.run(), ENDOPERATORDETECT);
    // Ended loops, and the one never entered, are not shown.
    EXPECT_EQ(basic.forframes().size(), 0u);
    EXPECT_EQ(basic.gosubframes().size(), 0u);
}

TEST_P(Inspect, EvaluatesInTheProgramsState)
{
    ASSERT_EQ(basic.run(), BREAKPOINTEND);
    yb_evalresult r = basic.evalexpr("I% * 10 + LEN%(A$ + \"de\")");
    EXPECT_EQ(r.type, isa_int);
    EXPECT_EQ(r.i, 25);
    EXPECT_EQ(r.text, "25");
    r = basic.evalexpr(" A$ + D2STR$(J / 4) ");
    EXPECT_EQ(r.type, isa_string);
    EXPECT_EQ(r.text, "abc2.5");
    r = basic.evalexpr("TWICE(J)", true);
    EXPECT_EQ(r.f, 20.0f);
    const struct {
        const char* text;
        unsigned code;
    } failures[] = {
        {"1 / (I% - 2)", 1}, {"NOSUCH + 1", 7}, {"I% = 2", 3}, {"", 5},
        {"TWICE(1)", yb_errnocall}, {"RND", yb_errnocall},
    };
    for (const auto& f : failures)
        EXPECT_EQ(ybtest::errorcode([&] { basic.evalexpr(f.text); }), f.code) << f.text;
    EXPECT_EQ(basic.gettypevar("NOSUCH"), 3);
    int stop;
    while ((stop = basic.run()) == BREAKPOINTEND) {
    }
    EXPECT_EQ(stop, ENDOPERATORDETECT);
}

// Lines are counted as an editor counts them, empty lines and CR LF pairs
// included, as line breakpoints count them.
TEST_P(Inspect, LinesAsAnEditorCountsThem)
{
    std::unique_ptr<std::istream> spaced =
        ybtest::makeprogram(GetParam(), "\r\n\r\nFOR I% = 1 TO 2\r\n\r\nGOSUB 10\r\nNEXT I%\r\nEND\r\n10 @\r\nRETURN\r\n");
    basic.load(spaced.get(), 1);
    ASSERT_EQ(basic.run(), BREAKPOINTEND);
    ASSERT_EQ(basic.gosubframes().size(), 1u);
    EXPECT_EQ(basic.gosubframes()[0].line, 5u);
    ASSERT_EQ(basic.forframes().size(), 1u);
    EXPECT_EQ(basic.forframes()[0].line, 3u);
}

// From a host function while the program runs, the stream is the run's.
float peek(yb_ybasic* basic, const char*, const unsigned*, const unsigned*, const unsigned*, const float*,
           const int*, const char*)
{
    basic->gosubframes();
    return 0;
}

TEST_P(Inspect, NotWhileRunning)
{
    std::unique_ptr<std::istream> calling = ybtest::makeprogram(GetParam(), "X = PEEK\n");
    basic.setuserfunfloat("PEEK", peek);
    basic.load(calling.get(), 1);
    EXPECT_EQ(ybtest::errorcode([&] { basic.run(); }), yb_errbusy);
}

INSTANTIATE_TEST_SUITE_P(Streams, Inspect, ::testing::Bool(), ybtest::streamname);

} // namespace
