// Running a program the host does not trust: the statement budget and the
// interrupt.  Every test runs over both kinds of program stream.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "test_support.h"
#include "ybasic.h"

namespace {

using ybtest::makeprogram;
using ybtest::streamname;

class Limits : public ::testing::TestWithParam<bool> {
protected:
    Limits() : basic(nullptr, &out, nullptr) {}

    void load(const std::string& text)
    {
        prog = makeprogram(GetParam(), text);
        basic.load(prog.get(), 1);
    }
    int readint(const char* name)
    {
        int v = 0;
        EXPECT_TRUE(basic.readvar(name, &v));
        return v;
    }

    std::unique_ptr<std::istream> prog;
    std::ostringstream out;
    yb_ybasic basic;
};

TEST_P(Limits, BudgetCountsStatementsNotLines)
{
    // Seven statements on six lines, one of them a function call.
    load("A% = 1\nB% = 2\nREM x\nIF A% < B% THEN\nPRINT A%\nENDIF\nRND(1)\n");
    basic.setbudget(2);
    EXPECT_EQ(BUDGETEND, basic.run());
    EXPECT_EQ(2, readint("B%"));
    EXPECT_EQ("", out.str());
    EXPECT_EQ(BUDGETEND, basic.run()); // REM and IF
    EXPECT_EQ(BUDGETEND, basic.run()); // PRINT and ENDIF
    EXPECT_EQ("1\n", out.str());
    EXPECT_EQ(ENDFILEEND, basic.run()); // the call, then the end
}

TEST_P(Limits, BudgetResumesAnEndlessLoopSliceBySlice)
{
    load("10 N% = N% + 1\nGOTO 10\n");
    basic.setbudget(1000);
    for (int slice = 1; slice <= 5; ++slice) {
        ASSERT_EQ(BUDGETEND, basic.run());
        EXPECT_EQ(500 * slice, readint("N%"));
    }
    basic.setbudget(0);
    basic.interrupt();
    EXPECT_EQ(INTERRUPTEND, basic.run());
    EXPECT_EQ(2501, readint("N%"));
}

TEST_P(Limits, BudgetOfOneStepsThroughLoopsAndSubroutines)
{
    load("FOR I% = 1 TO 3\nGOSUB 100\nNEXT I%\nPRINT S%\nEND\n100 S% = S% + I%\nRETURN\n");
    basic.setbudget(1);
    int runs = 0;
    int code;
    while ((code = basic.run()) == BUDGETEND)
        ++runs;
    EXPECT_EQ(ENDOPERATORDETECT, code);
    // FOR, three times GOSUB, assignment, RETURN and NEXT, then PRINT; END
    // ends the run it begins.
    EXPECT_EQ(14, runs);
    EXPECT_EQ("6\n", out.str());
}

TEST_P(Limits, BudgetKeepsStatementBreaks)
{
    load("A% = 1\nPRINT A%\nPRINT A% + 1\n");
    basic.setbreak("PRINT", flbreak_on, flbreak_off);
    basic.setbudget(1);
    EXPECT_EQ(BUDGETEND, basic.run());
    EXPECT_EQ(BREAKBEFOREOPERATOR, basic.run());
    EXPECT_EQ(BUDGETEND, basic.run());
    EXPECT_EQ(BREAKBEFOREOPERATOR, basic.run());
    EXPECT_EQ(BUDGETEND, basic.run());
    EXPECT_EQ(ENDFILEEND, basic.run());
    EXPECT_EQ("1\n2\n", out.str());
}

TEST_P(Limits, InterruptFromAnotherThreadStopsAnEndlessLoop)
{
    load("10 N% = N% + 1\nGOTO 10\n");
    std::atomic<bool> started(false);
    std::thread stopper([&] {
        while (!started.load())
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        basic.interrupt();
    });
    started.store(true);
    int code = basic.run();
    stopper.join();
    EXPECT_EQ(INTERRUPTEND, code);
    int n = readint("N%");
    EXPECT_GT(n, 0);
    // The run goes on from where it stopped.
    basic.setbudget(2);
    EXPECT_EQ(BUDGETEND, basic.run());
    EXPECT_EQ(n + 1, readint("N%"));
}

TEST_P(Limits, InterruptBetweenRunsStopsTheNextAfterOneStatement)
{
    load("A% = 1\nA% = 2\n");
    basic.interrupt();
    EXPECT_EQ(INTERRUPTEND, basic.run());
    EXPECT_EQ(1, readint("A%"));
    EXPECT_EQ(ENDFILEEND, basic.run());
    EXPECT_EQ(2, readint("A%"));
}

INSTANTIATE_TEST_SUITE_P(Streams, Limits, ::testing::Bool(), streamname);

} // namespace
