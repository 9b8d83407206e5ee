// Running a program the host does not trust: the statement budget and the
// interrupt.  Every test runs over both kinds of program stream.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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
    // Seven statements on seven lines, one of them a function call; a run
    // pauses in front of the statement beyond its budget.
    load("A% = 1\nB% = 2\nREM x\nIF A% < B% THEN\nPRINT A%\nENDIF\nRND(1)\n");
    basic.setbudget(2);
    EXPECT_EQ(BUDGETEND, basic.run());
    EXPECT_EQ(2, readint("B%"));
    EXPECT_EQ("", out.str());
    EXPECT_EQ(BUDGETEND, basic.run()); // REM and IF
    EXPECT_EQ(BUDGETEND, basic.run()); // PRINT and ENDIF
    EXPECT_EQ("1\n", out.str());
    EXPECT_EQ(ENDFILEEND, basic.run()); // the call, then the end
    // A budget that the program uses up exactly ends it normally.
    load("A% = 1\nB% = 2\n");
    EXPECT_EQ(ENDFILEEND, basic.run());
}

TEST_P(Limits, BudgetusedTellsWhatTheLastRunExecuted)
{
    load("A% = 1\nB% = 2\nC% = 3\n");
    EXPECT_EQ(0u, basic.budgetused());
    basic.setbudget(2);
    EXPECT_EQ(BUDGETEND, basic.run());
    EXPECT_EQ(2u, basic.budgetused());
    EXPECT_EQ(ENDFILEEND, basic.run());
    EXPECT_EQ(1u, basic.budgetused());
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
    EXPECT_EQ(2500, readint("N%"));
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
    // The statement a break stopped in front of runs first, and counts.
    EXPECT_EQ(ENDFILEEND, basic.run());
    EXPECT_EQ("1\n2\n", out.str());
}

TEST_P(Limits, InterruptFromAnotherThreadStopsAnEndlessLoop)
{
    // A loop of GOTO, and loops whose statements run turn after turn
    // without the chain between them once compiled: each with a budget that
    // runs it once round, wherever the interrupt stopped it.
    struct endless {
        const char* text;
        unsigned long long round;
    };
    for (const endless& e : {endless{"10 N% = N% + 1\nGOTO 10\n", 2},
                             endless{"FOR I% = 1 TO 2000000000\nN% = N% + 1\nNEXT I%\n", 2},
                             endless{"FOR I% = 1 TO 2000000000\nIF I% > 0 THEN N% = N% + 1\nNEXT I%\n", 3},
                             endless{"FOR I% = 1 TO 2000000000\nGOSUB 100\nNEXT I%\nEND\n100 N% = N% + 1\nRETURN\n", 4}}) {
        const char* text = e.text;
        SCOPED_TRACE(text);
        load(text);
        basic.setbudget(0);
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
        basic.setbudget(e.round);
        EXPECT_EQ(BUDGETEND, basic.run());
        EXPECT_EQ(n + 1, readint("N%"));
    }
}

TEST_P(Limits, InterruptBetweenRunsStopsTheNextBeforeItsFirstStatement)
{
    load("A% = 1\nA% = 2\n");
    basic.interrupt();
    EXPECT_EQ(INTERRUPTEND, basic.run());
    EXPECT_EQ(3, basic.gettypevar("A%"));
    EXPECT_EQ(ENDFILEEND, basic.run());
    EXPECT_EQ(2, readint("A%"));
}

TEST_P(Limits, AnInterruptAtABreakIsKeptForTheNextStatement)
{
    load("A% = 1\nPRINT A%\nPRINT A% + 1\n");
    basic.setbreak("PRINT", flbreak_on, flbreak_off);
    EXPECT_EQ(BREAKBEFOREOPERATOR, basic.run());
    basic.interrupt();
    EXPECT_EQ(INTERRUPTEND, basic.run());
    EXPECT_EQ("1\n", out.str());
    EXPECT_EQ(BREAKBEFOREOPERATOR, basic.run());
}

// ---- an interrupt or the time limit inside a statement ---------------------

// A host function that calls expire() or interrupt(), or sleeps, as its
// argument says: 1 expire, 2 interrupt, 3 sleep past the grace.
int urge(yb_ybasic* basic, const char*, const unsigned*, const unsigned*, const unsigned*, const float*,
         const int* intval, const char*)
{
    switch (intval[0]) {
    case 1: basic->expire(); break;
    case 2: basic->interrupt(); break;
    case 3: std::this_thread::sleep_for(yb_interruptgrace + std::chrono::milliseconds(50)); break;
    }
    return 0;
}

class Urgent : public Limits {
protected:
    void SetUp() override { basic.setuserfunint("URGE%", urge); }
    unsigned runerror()
    {
        return ybtest::errorcode([&] { basic.run(); });
    }
};

TEST_P(Urgent, ExpireEndsTheStatementItArrivesInAndIsSpent)
{
    load("A% = 1\nB% = URGE%(1) + 2 + 3\nC% = 3\n");
    EXPECT_EQ(yb_errtimelimit, runerror());
    EXPECT_EQ(1, readint("A%"));
    EXPECT_EQ(0, readint("B%"));
    // Nothing is pending any more.
    load("C% = 3\n");
    EXPECT_EQ(ENDFILEEND, basic.run());
    EXPECT_EQ(3, readint("C%"));
}

TEST_P(Urgent, ExpireEndsALoadAndIsSpent)
{
    basic.expire();
    std::unique_ptr<std::istream> first = makeprogram(GetParam(), "10 A% = 1\n20 A% = 2\n");
    EXPECT_EQ(yb_errtimelimit, ybtest::errorcode([&] { basic.load(first.get(), 1); }));
    load("A% = 7\n");
    EXPECT_EQ(ENDFILEEND, basic.run());
    EXPECT_EQ(7, readint("A%"));
}

TEST_P(Urgent, ExpireBetweenRunsStopsInFrontOfTheNextStatement)
{
    load("A% = 1\nB% = 2\n");
    basic.setbudget(1);
    EXPECT_EQ(BUDGETEND, basic.run());
    basic.expire();
    EXPECT_EQ(INTERRUPTEND, basic.run());
    EXPECT_EQ(3, basic.gettypevar("B%"));
    basic.setbudget(0);
    EXPECT_EQ(ENDFILEEND, basic.run());
    EXPECT_EQ(2, readint("B%"));
}

TEST_P(Urgent, AnInterruptLetsAShortStatementFinish)
{
    load("B% = URGE%(2) + 2\nC% = 3\n");
    EXPECT_EQ(INTERRUPTEND, basic.run());
    EXPECT_EQ(2, readint("B%"));
    EXPECT_EQ(3, basic.gettypevar("C%"));
    EXPECT_EQ(ENDFILEEND, basic.run());
}

TEST_P(Urgent, AStatementStillRunningAfterTheGraceEndsWithItsOwnCode)
{
    load("B% = URGE%(2) + URGE%(3) + 3\nC% = 3\n");
    EXPECT_EQ(yb_errinterrupted, runerror());
    EXPECT_EQ(0, readint("B%"));
    load("C% = 3\n");
    EXPECT_EQ(ENDFILEEND, basic.run());
    EXPECT_EQ(3, readint("C%"));
}

// Making the elements of a large array reads no lexeme: the loop looks by
// itself.
TEST_P(Urgent, ExpireFromAnotherThreadEndsALargeDim)
{
    load("10 DIM A$(4194304)\nGOTO 10\n");
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        basic.expire();
    });
    EXPECT_EQ(yb_errtimelimit, runerror());
    stopper.join();
}

INSTANTIATE_TEST_SUITE_P(Streams, Limits, ::testing::Bool(), streamname);
INSTANTIATE_TEST_SUITE_P(Streams, Urgent, ::testing::Bool(), streamname);

} // namespace

// ---- the memory limit -------------------------------------------------------

namespace {

using ybtest::errorcode;

const std::size_t kib = 1024;

class MemoryLimit : public Limits {
protected:
    unsigned runerror()
    {
        return errorcode([&] { basic.run(); });
    }
};

TEST_P(MemoryLimit, ArraysPassJustUnderTheLimitAndFailJustOver)
{
    const std::string program = "DIM A(20000)\nDIM B$(5000)\nA(20000) = 1\n";
    load(program);
    ASSERT_EQ(ENDFILEEND, basic.run());
    std::size_t needed = basic.memoryused();
    EXPECT_GT(needed, 20000u * 16);

    basic.reset(1);
    basic.setmemorylimit(needed + kib);
    load(program);
    EXPECT_EQ(ENDFILEEND, basic.run());

    // The lexemes kept of the program give way first (a few kilobytes here):
    // below them, the second array no longer fits.
    basic.reset(1);
    basic.setmemorylimit(needed - 16 * kib);
    load(program);
    EXPECT_EQ(yb_errmemlimit, runerror());
    // The first array was made, the second was not.
    EXPECT_EQ(isa_float, basic.gettypearray("A"));
    EXPECT_EQ(3, basic.gettypearray("B$"));
}

TEST_P(MemoryLimit, EveryKindOfGrowthEndsAtTheLimit)
{
    std::string names;
    for (int i = 0; i < 4000; ++i)
        names += "V" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    const std::string programs[] = {
        // arrays, one after another
        "10 N% = N% + 1\nDIM A(100000)\nIF N% = 1 THEN DIM B(100000)\nIF N% = 2 THEN DIM C(100000)\nGOTO 10\n",
        // strings held by an array
        "DIM S$(1000)\nA$ = 'x'\nFOR I% = 1 TO 12\nA$ = A$ + A$\nNEXT I%\nFOR I% = 1 TO 1000\nS$(I%) = A$ + 'y'\nNEXT I%\n",
        // one string doubling
        "A$ = 'x'\n10 A$ = A$ + A$\nGOTO 10\n",
        // variables with distinct names
        names,
        // the argument texts of a call
        "A$ = 'x'\nFOR I% = 1 TO 16\nA$ = A$ + A$\nNEXT I%\nX = RND(A$, A$, A$, A$, A$, A$)\n",
        // loop records of nested FORs on distinct counters
        "FOR A1 = 1 TO 2\nFOR A2 = 1 TO 2\nFOR A3 = 1 TO 2\nDIM Z(100000)\nNEXT A3\nNEXT A2\nNEXT A1\n",
    };
    for (const std::string& program : programs) {
        basic.reset(1);
        basic.setmemorylimit(256 * kib);
        // A long program held in memory may reach the limit while it loads:
        // the lexemes kept of it count too.
        EXPECT_EQ(yb_errmemlimit, errorcode([&] {
                      load(program);
                      basic.run();
                  })) << program.substr(0, 40);
        EXPECT_LE(basic.memoryused(), 256 * kib + 64 * kib) << program.substr(0, 40);
    }
}

TEST_P(MemoryLimit, TheInterpreterIsUsableAgainAfterResetOrLoad)
{
    // Room for two arrays of 1000 values also where each value is a block
    // of the general heap (under AddressSanitizer).
    basic.setmemorylimit(128 * kib);
    load("A% = 7\nDIM A(100000)\n");
    EXPECT_EQ(yb_errmemlimit, runerror());
    // The failing statement changed nothing.
    EXPECT_EQ(7, readint("A%"));
    EXPECT_EQ(3, basic.gettypearray("A"));
    std::size_t held = basic.memoryused();
    basic.reset(1);
    EXPECT_LT(basic.memoryused(), held);
    load("DIM A(1000)\nA(1000) = 5\nPRINT A(1000)\n");
    EXPECT_EQ(ENDFILEEND, basic.run());
    EXPECT_EQ("5\n", out.str());
    // A program that frees what it takes runs on for ever inside the limit.
    load("10 A$ = 'abc' + 'def'\nDIM B(1000)\nN% = N% + 1\nIF N% < 20000 THEN GOTO 10\n");
    EXPECT_EQ(ENDFILEEND, basic.run());
}

TEST_P(MemoryLimit, ALimitBelowWhatIsHeldFailsTheNextAllocation)
{
    load("DIM A(10000)\nA$ = 'more'\n");
    basic.setbudget(1);
    ASSERT_EQ(BUDGETEND, basic.run());
    basic.setmemorylimit(kib);
    EXPECT_EQ(yb_errmemlimit, runerror());
    basic.setmemorylimit(0);
    basic.setbudget(0);
    load("DIM A(10000)\nA$ = 'more'\n");
    EXPECT_EQ(ENDFILEEND, basic.run());
}

// Every statement runs once, so every lexeme would be kept: far more than
// the limit holds.  The lexemes beyond the cache's share are read from the
// text each time.
TEST_P(MemoryLimit, AProgramWithMoreLexemesThanTheLimitHoldsRunsToItsEnd)
{
    std::string program;
    for (int i = 0; i < 20000; ++i)
        program += "N% = N% + 1\n";
    program += "GOTO 10\n";
    for (int i = 0; i < 3; ++i)
        program += "N% = N% + 1\n";
    program += "10 N% = N% * 2\n";
    basic.setmemorylimit(basic.memoryused() + 2048 * kib);
    load(program);
    EXPECT_EQ(ENDFILEEND, basic.run());
    EXPECT_EQ(40000, readint("N%"));
    EXPECT_LT(basic.memoryused(), 2048 * kib);
}

TEST_P(MemoryLimit, DataItemsCountAtLoad)
{
    std::string program = "READ A$\n";
    for (int i = 0; i < 200; ++i)
        program += "DATA '" + std::string(1000, 'd') + "'\n";
    basic.setmemorylimit(64 * kib);
    EXPECT_EQ(yb_errmemlimit, errorcode([&] { load(program); }));
    basic.setmemorylimit(0);
    load(program);
    EXPECT_EQ(ENDFILEEND, basic.run());
}

TEST_P(MemoryLimit, InterpretersCountApart)
{
    yb_ybasic other(nullptr, nullptr, nullptr);
    std::unique_ptr<std::istream> text = makeprogram(GetParam(), "DIM A(50000)\n");
    other.load(text.get(), 1);
    basic.setmemorylimit(64 * kib);
    load("DIM A(1000)\n");
    // The other interpreter takes its memory while this one is running, from
    // a host function of this one.
    basic.setuserfunint("OTHER", [](yb_ybasic* b, const char*, const unsigned*, const unsigned*,
                                                 const unsigned*, const float*, const int*, const char*) {
        return static_cast<yb_ybasic*>(b->hostdata)->run();
    });
    basic.hostdata = &other;
    load("X% = OTHER()\nDIM B(1000)\n");
    EXPECT_EQ(ENDFILEEND, basic.run());
    EXPECT_EQ(ENDFILEEND, readint("X%"));
    EXPECT_GT(other.memoryused(), 50000u * 16);
    EXPECT_LT(basic.memoryused(), 64 * kib);
}

INSTANTIATE_TEST_SUITE_P(Streams, MemoryLimit, ::testing::Bool(), streamname);

// Interpreters in threads of their own, each with its own limit; the thread
// sanitizer build runs this one.
TEST(MemoryLimitThreads, InterpretersInThreadsKeepTheirOwnCounts)
{
    const int threads = 4;
    std::vector<std::thread> workers;
    std::vector<unsigned> codes(threads, 0);
    std::vector<std::string> outputs(threads);
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t, &codes, &outputs] {
            std::ostringstream out;
            yb_memorystream text("FOR I% = 1 TO 200\nDIM A(2000)\nA$ = A$ + 'x'\nNEXT I%\nPRINT LEN%(A$)\n"
                                 "DIM B(100000)\n");
            yb_ybasic basic(nullptr, &out, nullptr);
            // Odd threads get room for the big array, even ones do not.
            basic.setmemorylimit(t % 2 ? 8 * 1024 * kib : 256 * kib);
            basic.load(&text, 1);
            codes[t] = errorcode([&] { basic.run(); });
            outputs[t] = out.str();
        });
    }
    for (std::thread& w : workers)
        w.join();
    for (int t = 0; t < threads; ++t) {
        EXPECT_EQ(t % 2 ? ~0u : yb_errmemlimit, codes[t]) << t;
        EXPECT_EQ("200\n", outputs[t]) << t;
    }
}

} // namespace

// ---- the file policy --------------------------------------------------------

namespace {

namespace fs = std::filesystem;

class FilePolicy : public Limits {
protected:
    FilePolicy() : dir(fs::temp_directory_path() / ("ybpolicy." + std::to_string(::getpid()) + "." +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        fs::create_directories(dir);
    }
    ~FilePolicy() override { fs::remove_all(dir); }

    std::string inside(const char* name) const { return (dir / name).string(); }
    unsigned runerror()
    {
        return errorcode([&] { basic.run(); });
    }

    fs::path dir;
};

std::string readfile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_P(FilePolicy, ThePolicySeesEveryNameWithItsAccessAndMayMapIt)
{
    std::vector<std::string> seen;
    basic.setfilepolicy([&](const char* name, yb_fileaccess access, std::string& path) {
        seen.push_back(std::string(name) + ":" + std::to_string(access));
        path = inside(name);
        return true;
    });
    load("OPEN 'w.txt' FOR OUTPUT AS FILE #1\nPRINT #1; 42\nCLOSE #1\n"
         "OPEN 'w.txt' FOR INPUT AS FILE #2\nINPUT #2, A%\nCLOSE\nKILL 'w.txt', 'none.txt'\n");
    EXPECT_EQ(ENDFILEEND, basic.run());
    EXPECT_EQ(42, readint("A%"));
    EXPECT_EQ((std::vector<std::string>{"w.txt:1", "w.txt:0", "w.txt:2", "none.txt:2"}), seen);
    EXPECT_FALSE(fs::exists(inside("w.txt")));
    EXPECT_FALSE(fs::exists("w.txt"));
}

TEST_P(FilePolicy, ADeniedOpenOrKillFailsAndTouchesNothing)
{
    std::ofstream(inside("keep.txt")) << "17";
    const std::string keep = inside("keep.txt");
    basic.setfilepolicy([](const char*, yb_fileaccess access, std::string&) { return access == yb_fileread; });
    const std::string denied[] = {
        "OPEN '" + keep + "' FOR OUTPUT AS FILE #1\n",
        "KILL '" + keep + "'\n",
        "OPEN '" + keep + "' FOR INPUT AS FILE #1\nKILL 'x', '" + keep + "'\n",
    };
    for (const std::string& program : denied) {
        load(program);
        EXPECT_EQ(yb_errfiledenied, runerror()) << program;
        EXPECT_EQ("17", readfile(keep)) << program;
    }
    // Reading is allowed, and the interpreter goes on after a denial.
    load("OPEN '" + keep + "' FOR INPUT AS FILE #1\nINPUT #1, A%\nPRINT A%\n");
    EXPECT_EQ(ENDFILEEND, basic.run());
    EXPECT_EQ("17\n", out.str());
}

TEST_P(FilePolicy, WithoutAPolicyEveryNameIsUsedAsItIs)
{
    const std::string name = inside("plain.txt");
    load("OPEN '" + name + "' FOR OUTPUT AS FILE #3\nPRINT #3; 42\nCLOSE #3\n");
    EXPECT_EQ(ENDFILEEND, basic.run());
    EXPECT_EQ("42\n", readfile(name));
    basic.setfilepolicy([](const char*, yb_fileaccess, std::string&) { return false; });
    basic.setfilepolicy(nullptr);
    load("KILL '" + name + "'\n");
    EXPECT_EQ(ENDFILEEND, basic.run());
    EXPECT_FALSE(fs::exists(name));
}

TEST_P(FilePolicy, AnExceptionOfThePolicyPassesThrough)
{
    basic.setfilepolicy([](const char*, yb_fileaccess, std::string&) -> bool { throw std::runtime_error("host"); });
    load("KILL 'x'\n");
    EXPECT_THROW(basic.run(), std::runtime_error);
}

INSTANTIATE_TEST_SUITE_P(Streams, FilePolicy, ::testing::Bool(), streamname);

} // namespace

namespace {

// A channel beyond the memory limit opens no file: an existing one keeps
// its contents.
TEST(MemoryLimitChannels, AChannelOverTheLimitLeavesItsFileAlone)
{
    namespace fs = std::filesystem;
    const fs::path file = fs::temp_directory_path() / ("ybchannel." + std::to_string(::getpid()));
    std::ofstream(file) << "kept";
    std::ostringstream out;
    yb_memorystream text("DIM A(1000)\nOPEN '" + file.string() + "' FOR OUTPUT AS FILE #1\n");
    yb_ybasic basic(nullptr, &out, nullptr);
    basic.load(&text, 1);
    basic.setbudget(1);
    ASSERT_EQ(BUDGETEND, basic.run());
    basic.setmemorylimit(basic.memoryused() + 1024);
    EXPECT_EQ(yb_errmemlimit, ybtest::errorcode([&] { basic.run(); }));
    EXPECT_EQ("kept", readfile(file.string()));
    fs::remove(file);
}

} // namespace
