// An INPUT that waits for its input: a host that adds console input as it
// comes (a page, a game, a server) asks for it with setinputwait.  Every
// test runs over both kinds of program stream.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "test_support.h"
#include "ybasic.h"

namespace {

using ybtest::makeprogram;
using ybtest::streamname;

class InputWait : public ::testing::TestWithParam<bool> {
protected:
    InputWait() : basic(nullptr, &out, &input) { basic.setinputwait(true); }

    void load(const std::string& text)
    {
        prog = makeprogram(GetParam(), text);
        basic.load(prog.get(), 1);
    }
    // What the host does when the person types a line.
    void type(const std::string& line)
    {
        input.clear();
        input.seekp(0, std::ios_base::end);
        input << line << '\n';
    }

    std::unique_ptr<std::istream> prog;
    std::ostringstream out;
    std::stringstream input;
    yb_ybasic basic;
};

TEST_P(InputWait, AnInputWithoutInputWaitsInFrontOfItself)
{
    load("A = 7\nINPUT A\nPRINT A\n");
    EXPECT_EQ(INPUTWAITEND, basic.run());
    // Asked again with nothing added, it waits again.
    EXPECT_EQ(INPUTWAITEND, basic.run());
    EXPECT_EQ("", out.str());
    type("5");
    EXPECT_EQ(ENDFILEEND, basic.run());
    EXPECT_EQ("5\n", out.str());
}

// A list that runs out part way takes nothing: the values it had assigned
// are put back, and once the rest is typed every value is read once.
TEST_P(InputWait, SeveralVariablesWaitForAllTheirValues)
{
    load("A = 7\nB$ = 'old'\nINPUT A, B$, C%\nPRINT A; B$; C%\nINPUT D\nPRINT D\n");
    type("1");
    EXPECT_EQ(INPUTWAITEND, basic.run());
    float a = 0;
    std::string b;
    ASSERT_TRUE(basic.readvar("A", &a));
    ASSERT_TRUE(basic.readvar("B$", &b));
    EXPECT_EQ(7.0f, a);
    EXPECT_EQ("old", b);
    type("'x', 3");
    EXPECT_EQ(INPUTWAITEND, basic.run());
    EXPECT_EQ("1x3\n", out.str());
    type("4");
    EXPECT_EQ(ENDFILEEND, basic.run());
    EXPECT_EQ("1x3\n4\n", out.str());
}

// A guessing game: the loop around the INPUT runs compiled between waits.
TEST_P(InputWait, AGuessingGameIsPlayedOneLineAtATime)
{
    load("N% = 0\n10 INPUT G%\nN% = N% + 1\nIF G% = 5 THEN GOTO 20\nPRINT 'no'\nGOTO 10\n20 PRINT 'yes'; N%\n");
    for (const char* guess : {"1", "9", "3", "5"}) {
        EXPECT_EQ(INPUTWAITEND, basic.run()) << guess;
        type(guess);
    }
    EXPECT_EQ(ENDFILEEND, basic.run());
    EXPECT_EQ("no\nno\nno\nyes4\n", out.str());
}

// Values typed beyond what one INPUT needs are kept for the next one, as
// without waiting.
TEST_P(InputWait, ValuesLeftOnALineGoToTheNextInput)
{
    load("INPUT A\nINPUT B\nPRINT A + B\n");
    type("1, 2");
    EXPECT_EQ(ENDFILEEND, basic.run());
    EXPECT_EQ("3\n", out.str());
}

TEST_P(InputWait, ABudgetOrAnInterruptWhileWaitingStopsInFrontOfTheInput)
{
    load("A% = 1\nINPUT B%\nPRINT A% + B%\n");
    EXPECT_EQ(INPUTWAITEND, basic.run());
    basic.interrupt();
    EXPECT_EQ(INTERRUPTEND, basic.run());
    basic.setbudget(1);
    EXPECT_EQ(INPUTWAITEND, basic.run());
    type("41");
    EXPECT_EQ(BUDGETEND, basic.run());
    basic.setbudget(0);
    EXPECT_EQ(ENDFILEEND, basic.run());
    EXPECT_EQ("42\n", out.str());
}

TEST_P(InputWait, ABreakBeforeTheInputStopsOnceOnly)
{
    load("INPUT A\nPRINT A\n");
    basic.setbreak("INPUT", flbreak_on, flbreak_off);
    EXPECT_EQ(BREAKBEFOREOPERATOR, basic.run());
    EXPECT_EQ(INPUTWAITEND, basic.run());
    type("6");
    EXPECT_EQ(ENDFILEEND, basic.run());
    EXPECT_EQ("6\n", out.str());
}

// A channel's end of file is the end of its data, not a wait.
TEST_P(InputWait, InputFromAFileIsUnaffected)
{
    const std::string file = ::testing::TempDir() + "ybinputwait.txt";
    std::ofstream(file) << "9\n";
    load("A = 1\nB = 2\nOPEN '" + file + "' FOR INPUT AS FILE #1\nINPUT #1, A, B\nPRINT A; B\n");
    EXPECT_EQ(ENDFILEEND, basic.run());
    EXPECT_EQ("92\n", out.str());
    std::remove(file.c_str());
}

TEST_P(InputWait, OffTheEndOfInputLeavesTheRestAsItWas)
{
    basic.setinputwait(false);
    load("A = 7\nINPUT A\nPRINT A\n");
    EXPECT_EQ(ENDFILEEND, basic.run());
    EXPECT_EQ("7\n", out.str());
}

INSTANTIATE_TEST_SUITE_P(Streams, InputWait, ::testing::Bool(), streamname);

} // namespace
