// Line breakpoints: the run stops in front of the first statement of the
// line, however it gets there, every time, compiled or from the text.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "test_support.h"
#include "ybasic.h"

namespace {

const char* const program = "S% = 0\n"                 // 1
                            "\n"                       // 2
                            "FOR I% = 1 TO 4\n"        // 3
                            "GOSUB 100\n"              // 4
                            "NEXT I%\n"                // 5
                            "END\n"                    // 6
                            "100 S% = S% + I%\n"       // 7
                            "IF I% > 2 THEN GOTO 200\n" // 8
                            "RETURN\n"                 // 9
                            "200 RETURN\n";            // 10

// How a program stopped, run after run: the stop, the line and S%.
struct runner {
    runner(int kind, const std::string& text)
        : source(ybtest::makeprogram(kind != 0, text)), basic(nullptr, &out, nullptr)
    {
        basic.setcompiled(kind == 2);
        basic.load(source.get(), 1);
    }
    std::string stops(int calls)
    {
        std::string t;
        for (int k = 0; k < calls; ++k) {
            int stop = basic.run();
            int s = 0;
            basic.readvar("S%", &s);
            t += std::to_string(stop) + "@" + std::to_string(yb_linenumber(source.get())) + ":" +
                 std::to_string(s) + " ";
            if (stop == ENDFILEEND || stop == ENDOPERATORDETECT)
                break;
        }
        return t;
    }
    std::unique_ptr<std::istream> source;
    std::ostringstream out;
    yb_ybasic basic;
};

// A string stream, a memory stream from the text, and one that runs compiled.
class LineBreak : public ::testing::TestWithParam<int> {};

TEST_P(LineBreak, StopsAtEveryPassByLineEndOrJump)
{
    runner r(GetParam(), program);
    EXPECT_TRUE(r.basic.setlinebreak(7, true));
    EXPECT_TRUE(r.basic.setlinebreak(10, true));
    // In front of line 7 four times (reached by GOSUB), of line 10 twice (by
    // GOTO); the line numbers are those of the low-level line count, which
    // does not count the empty line 2.  END clears the variables.
    EXPECT_EQ(r.stops(10), "11@6:0 11@6:1 11@6:3 11@9:6 11@6:6 11@9:10 2@5:0 ");
}

TEST_P(LineBreak, LinesWithoutAStatementAndRemoval)
{
    runner r(GetParam(), program);
    EXPECT_FALSE(r.basic.setlinebreak(2, true)); // empty
    EXPECT_FALSE(r.basic.setlinebreak(40, true)); // beyond the text
    EXPECT_TRUE(r.basic.setlinebreak(4, true));
    EXPECT_TRUE(r.basic.setlinebreak(5, true));
    EXPECT_TRUE(r.basic.setlinebreak(5, false));
    EXPECT_EQ(r.stops(2), "11@3:0 11@3:1 ");
    r.basic.clearlinebreaks();
    EXPECT_EQ(r.stops(2), "2@5:0 ");
}

// A budget or a break flag stopping in front of the same statement does not
// make the breakpoint stop twice; a line that jumps to itself stops at every
// pass.
TEST_P(LineBreak, OtherStopsAtTheSameStatement)
{
    runner r(GetParam(), "10 X% = X% + 1\nIF X% < 3 THEN GOTO 10\n");
    r.basic.setlinebreak(1, true);
    r.basic.setbreak("IF", flbreak_on, flbreak_off);
    r.basic.setbudget(1);
    std::string t;
    for (int k = 0; k < 20; ++k) {
        int stop = r.basic.run();
        int x = 0;
        r.basic.readvar("X%", &x);
        t += std::to_string(stop) + ":" + std::to_string(x) + " ";
        if (stop == ENDFILEEND)
            break;
    }
    // Line break, budget (after X%), break before IF, budget (after IF, in
    // front of its GOTO), line break again: each stop once.
    EXPECT_EQ(t, "11:0 8:1 6:1 8:1 11:1 8:2 6:2 8:2 11:2 8:3 6:3 1:3 ");
    runner self(GetParam(), "10 GOTO 10\n");
    self.basic.setlinebreak(1, true);
    EXPECT_EQ(self.stops(3), "11@1:0 11@1:0 11@1:0 ");
}

TEST_P(LineBreak, PlacedAgainAtLoadWithEditorLines)
{
    runner r(GetParam(), "X = 1\r\n\r\nY = 2\r\n");
    EXPECT_TRUE(r.basic.setlinebreak(3, true));
    EXPECT_EQ(r.basic.run(), LINEBREAKEND);
    EXPECT_EQ(r.basic.gettypevar("Y"), 3);
    std::unique_ptr<std::istream> other = ybtest::makeprogram(GetParam() != 0, "A = 1\nB = 2\nC = 3\n");
    r.basic.load(other.get(), 1);
    EXPECT_EQ(r.basic.run(), LINEBREAKEND);
    EXPECT_EQ(r.basic.gettypevar("B"), 0);
    EXPECT_EQ(r.basic.gettypevar("C"), 3);
    EXPECT_EQ(r.basic.run(), ENDFILEEND);
}

// An INPUT that waits for input runs again from its start once it has come:
// its breakpoint stopped in front of it already.
TEST_P(LineBreak, AnInputThatWaitedDoesNotStopAgain)
{
    std::stringstream input;
    runner r(GetParam(), "INPUT A%\nB% = A% * 2\n");
    r.basic.lexinput.setin(&input);
    r.basic.setinputwait(true);
    r.basic.setlinebreak(1, true);
    EXPECT_EQ(r.basic.run(), LINEBREAKEND);
    EXPECT_EQ(r.basic.run(), INPUTWAITEND);
    input << "21\n";
    EXPECT_EQ(r.basic.run(), ENDFILEEND);
    int b = 0;
    r.basic.readvar("B%", &b);
    EXPECT_EQ(b, 42);
    // The statements a run used of its budget, whatever the budget is now.
    r.basic.clearlinebreaks();
    r.basic.setbudget(1);
    std::unique_ptr<std::istream> text = ybtest::makeprogram(GetParam() != 0, "X = 1\nY = 2\n");
    r.basic.load(text.get(), 1);
    EXPECT_EQ(r.basic.run(), BUDGETEND);
    r.basic.setbudget(100);
    EXPECT_EQ(r.basic.budgetused(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LineBreak, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 0 ? "StringStream" : info.param == 1 ? "Text" : "Compiled");
                         });

} // namespace
