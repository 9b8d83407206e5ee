// The interpreter object as a host drives it: construction with and without
// streams, load and run, the stop codes, statement breaks and step mode.
// Every test runs over a standard string stream and over the library's
// memory stream, whose lexemes the lexer caches.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "ybasic.h"

namespace {

using ybtest::makeprogram;
using ybtest::streamname;


class RunLoop : public ::testing::TestWithParam<bool> {
protected:
    RunLoop() : basic(nullptr, &out, nullptr) {}

    // Attaches a new program; the previous stream stays alive until the
    // interpreter has let go of it.
    void load(const std::string& text, int full = 1)
    {
        std::unique_ptr<std::istream> next = makeprogram(GetParam(), text);
        basic.load(next.get(), full);
        old = std::move(prog);
        prog = std::move(next);
    }

    // The stop codes of successive runs up to the first final one.
    std::vector<int> runall(int limit = 40)
    {
        std::vector<int> codes;
        for (int i = 0; i < limit; ++i) {
            int code = basic.run();
            codes.push_back(code);
            if (code == ENDFILEEND || code == ENDOPERATORDETECT || code == NOLOADEND)
                break;
        }
        return codes;
    }

    // The code of the error a run ends with, 0 when it ends normally.
    unsigned runerror()
    {
        try {
            basic.run();
        } catch (const yb_err& e) {
            return e.getcode();
        }
        return 0;
    }

    std::unique_ptr<std::istream> old;
    std::unique_ptr<std::istream> prog;
    std::ostringstream out;
    yb_ybasic basic;
};

INSTANTIATE_TEST_SUITE_P(Streams, RunLoop, ::testing::Values(false, true), streamname);

using codes = std::vector<int>;

// ---- construction ----------------------------------------------------------

TEST_P(RunLoop, WithoutProgramEveryRunReturnsNoLoadEndAndTouchesOnlyTheTimes)
{
    yb_ybasic bare(nullptr, nullptr, nullptr);
    EXPECT_EQ(bare.stepmode, 0);
    EXPECT_EQ(bare.out, nullptr);
    EXPECT_EQ(bare.hostdata, nullptr);
    bare.timestart = bare.timestop = 0;
    EXPECT_EQ(bare.run(), NOLOADEND);
    EXPECT_EQ(bare.run(), NOLOADEND);
    EXPECT_NE(bare.timestart, 0);
    EXPECT_NE(bare.timestop, 0);
    EXPECT_EQ(bare.gettypevar("X"), 3);
}

TEST_P(RunLoop, StreamsGivenToTheConstructorAreLoadedAndUsed)
{
    std::unique_ptr<std::istream> program = makeprogram(GetParam(), "INPUT A, B$\nPRINT A * 2; B$\n");
    std::istringstream input("21, 'x'\n");
    std::ostringstream output;
    yb_ybasic b(program.get(), &output, &input);
    EXPECT_EQ(b.out, &output);
    EXPECT_EQ(b.run(), ENDFILEEND);
    EXPECT_EQ(output.str(), "42x\n");
}

TEST_P(RunLoop, StreamsAttachedAfterConstruction)
{
    yb_ybasic b(nullptr, nullptr, nullptr);
    std::unique_ptr<std::istream> program = makeprogram(GetParam(), "INPUT A\nPRINT A + 1\n");
    std::istringstream input("41\n");
    std::ostringstream output;
    b.load(program.get(), 1);
    b.lexinput.setin(&input);
    b.out = &output;
    EXPECT_EQ(b.run(), ENDFILEEND);
    EXPECT_EQ(output.str(), "42\n");
}

TEST_P(RunLoop, ConstructorPassesALoadErrorOn)
{
    std::unique_ptr<std::istream> program = makeprogram(GetParam(), "PRINT 1\n100 PRINT 2\n100 PRINT 3\n");
    try {
        yb_ybasic b(program.get(), nullptr, nullptr);
        FAIL() << "no error";
    } catch (const yb_err& e) {
        EXPECT_EQ(e.getcode(), 10u);
    }
}

TEST_P(RunLoop, TheStreamsAreNeverClosed)
{
    std::unique_ptr<std::istream> program = makeprogram(GetParam(), "PRINT 'a'\n");
    std::istringstream input("1\n");
    std::ostringstream output;
    {
        yb_ybasic b(program.get(), &output, &input);
        EXPECT_EQ(b.run(), ENDFILEEND);
    }
    output << "after";
    EXPECT_EQ(output.str(), "a\nafter");
    program->clear();
    program->seekg(0);
    EXPECT_EQ(program->get(), 'P');
    int value = 0;
    input >> value;
    EXPECT_EQ(value, 1);
}

// ---- load ------------------------------------------------------------------

TEST_P(RunLoop, LoadWithNullStreamDetachesTheProgramAndLeavesTheTablesAlone)
{
    load("X = 5\nDIM A(2, 3)\nGOTO 20\nPRINT 'skipped'\n20 PRINT 'jumped'\n");
    ASSERT_EQ(basic.run(), ENDFILEEND);
    ASSERT_EQ(out.str(), "jumped\n");
    std::streampos before = prog->tellg();

    basic.load(nullptr, 1);
    EXPECT_EQ(basic.run(), NOLOADEND);
    EXPECT_EQ(basic.run(), NOLOADEND);
    float x = 0;
    EXPECT_TRUE(basic.readvar("X", &x));
    EXPECT_EQ(x, 5.0f);
    unsigned count = 0;
    EXPECT_NE(basic.getarraysize("A", &count), nullptr);
    EXPECT_EQ(count, 2u);
    // The detached stream is not moved either.
    EXPECT_EQ(prog->tellg(), before);
}

TEST_P(RunLoop, LoadFullDiscardsVariablesAndLoadPartialKeepsThem)
{
    load("X = 5\nDIM A(2)\n");
    ASSERT_EQ(basic.run(), ENDFILEEND);
    load("PRINT X\n", 0);
    EXPECT_EQ(basic.run(), ENDFILEEND);
    EXPECT_EQ(basic.gettypearray("A"), 0);
    load("PRINT X\n", 1);
    EXPECT_EQ(basic.gettypevar("X"), 3);
    EXPECT_EQ(basic.gettypearray("A"), 3);
    // X is gone: reading it is "Use variable before definition".
    EXPECT_EQ(runerror(), 7u);
    EXPECT_EQ(out.str(), "5\n");
}

// ---- the final stop codes --------------------------------------------------

TEST_P(RunLoop, EveryRunAfterTheEndOfTheProgramReturnsEndFileEnd)
{
    load("PRINT 'x'\n");
    EXPECT_EQ(basic.run(), ENDFILEEND);
    EXPECT_EQ(basic.run(), ENDFILEEND);
    EXPECT_EQ(basic.run(), ENDFILEEND);
    EXPECT_EQ(out.str(), "x\n");

    load("");
    EXPECT_EQ(basic.run(), ENDFILEEND);
    EXPECT_EQ(basic.run(), ENDFILEEND);
}

TEST_P(RunLoop, AfterEndEveryRunReturnsEndOperatorDetectUntilTheNextLoad)
{
    load("PRINT 'a'\nEND\nPRINT 'b'\n");
    EXPECT_EQ(basic.run(), ENDOPERATORDETECT);
    EXPECT_EQ(basic.run(), ENDOPERATORDETECT);
    EXPECT_EQ(basic.run(), ENDOPERATORDETECT);
    EXPECT_EQ(out.str(), "a\n");

    // The same stream, set back to its start, loaded again.
    prog->clear();
    prog->seekg(0);
    basic.load(prog.get(), 1);
    EXPECT_EQ(basic.run(), ENDOPERATORDETECT);
    EXPECT_EQ(out.str(), "a\na\n");

    load("PRINT 'c'\n");
    EXPECT_EQ(basic.run(), ENDFILEEND);
    EXPECT_EQ(out.str(), "a\na\nc\n");
}

TEST_P(RunLoop, SourceBreakpointIsConsumed)
{
    load("@");
    EXPECT_EQ(runall(), (codes{BREAKPOINTEND, ENDFILEEND}));

    load("PRINT 1\n@ PRINT 2\nPRINT 3\n");
    EXPECT_EQ(basic.run(), BREAKPOINTEND);
    EXPECT_EQ(out.str(), "1\n");
    EXPECT_EQ(basic.run(), ENDFILEEND);
    EXPECT_EQ(out.str(), "1\n2\n3\n");
}

TEST_P(RunLoop, LabelsAreSkippedAndLetIsOptional)
{
    load("10 PRINT 'a'\n20 LET X = 2 * 3\n30 Y = 2 * 3\n40 PRINT X, Y\n");
    EXPECT_EQ(basic.run(), ENDFILEEND);
    EXPECT_EQ(out.str(), "a\n6\t6\n");
}

TEST_P(RunLoop, ALexemeThatCannotBeginAStatementIsError3)
{
    for (const char* text : {"= 1\n", "(1)\n", "'text'\n", "0x10\n", "1.5\n", "+\n", ",\n", ";\n", "#1\n"}) {
        SCOPED_TRACE(text);
        load(text);
        EXPECT_EQ(runerror(), 3u);
    }
}

TEST_P(RunLoop, ARunLeftByAnErrorLeavesCreatedVariablesAndTheNextLoadStartsAfresh)
{
    load("X = 7\nY = 1 +\nPRINT 'never'\n");
    EXPECT_EQ(runerror(), 5u);
    float x = 0;
    EXPECT_TRUE(basic.readvar("X", &x));
    EXPECT_EQ(x, 7.0f);
    load("PRINT 'fresh'\n");
    EXPECT_EQ(basic.run(), ENDFILEEND);
    EXPECT_EQ(out.str(), "fresh\n");
}

// An assignment that reads its own target first updates the target's value
// in place once it has been evaluated: a failing operation must leave the
// target as it was, and a result of another type must be converted back.
TEST_P(RunLoop, AnAssignmentToItsFirstOperandFailsWithoutTouchingIt)
{
    load("D = 2\nX = 100\n10 X = X / D\nD = D - 1\nGOTO 10\n");
    EXPECT_EQ(runerror(), 1u);
    float x = 0;
    EXPECT_TRUE(basic.readvar("X", &x));
    EXPECT_EQ(x, 50.0f);

    load("S$ = 'ab'\n10 S$ = S$ + S$\nGOTO 10\n");
    EXPECT_EQ(runerror(), static_cast<unsigned>(yb_errstringlength));
    std::string s;
    EXPECT_TRUE(basic.readvar("S$", &s));
    EXPECT_EQ(s.size(), 524288u);

    load("X% = 100\nF = 2.5\nFOR I% = 1 TO 3\nX% = X% * F\nNEXT I%\nPRINT X%\n");
    EXPECT_EQ(basic.run(), ENDFILEEND);
    EXPECT_EQ(out.str(), "1562\n");
}

// ---- statement breaks ------------------------------------------------------

TEST_P(RunLoop, SetBreakFindsOnlyExactStatementNames)
{
    struct entry {
        const char* name;
        bool found;
    };
    for (const entry& e : {entry{"PRINT", true}, entry{"ENDIF", true}, entry{"RANDOMIZE", true}, entry{"DATA", true},
                           entry{"print", false}, entry{"PRINTX", false}, entry{"PRIN", false}, entry{"", false},
                           entry{"RND", false}, entry{"X", false}}) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(basic.setbreak(e.name, flbreak_on, flbreak_off), e.found);
        EXPECT_EQ(basic.setbreak(e.name, flbreak_off, flbreak_off), e.found);
    }
    EXPECT_FALSE(basic.setbreak(nullptr, flbreak_on, flbreak_on));

    EXPECT_EQ(basic.findoperator(yb_type_namestatic("print")), nullptr);
    EXPECT_EQ(basic.findoperator(yb_type_namestatic("PRIN")), nullptr);
    yb_operator* endif = basic.findoperator(yb_type_namestatic("ENDIF"));
    ASSERT_NE(endif, nullptr);
    EXPECT_EQ(std::string(endif->name.getdata()), "ENDIF");
}

TEST_P(RunLoop, BreakBeforeStopsInFrontOfEachStatementOnce)
{
    // A lower-case or unknown name sets nothing: the program runs through.
    basic.setbreak("print", flbreak_on, flbreak_on);
    basic.setbreak("PRINTX", flbreak_on, flbreak_on);
    load("A = 1\nPRINT 'a'\nPRINT 'b'\n");
    EXPECT_EQ(runall(), (codes{ENDFILEEND}));

    ASSERT_TRUE(basic.setbreak("PRINT", flbreak_on, flbreak_off));
    out.str("");
    load("A = 1\nPRINT 'a'\nPRINT 'b'\n");
    EXPECT_EQ(basic.run(), BREAKBEFOREOPERATOR);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(basic.run(), BREAKBEFOREOPERATOR);
    EXPECT_EQ(out.str(), "a\n");
    EXPECT_EQ(basic.run(), ENDFILEEND);
    EXPECT_EQ(out.str(), "a\nb\n");
}

TEST_P(RunLoop, BreakAfterStopsBehindEachStatement)
{
    ASSERT_TRUE(basic.setbreak("PRINT", flbreak_off, flbreak_on));
    load("PRINT 'a'\nA = 1\nPRINT 'b'\n");
    EXPECT_EQ(basic.run(), BREAKAFTEROPERATOR);
    EXPECT_EQ(out.str(), "a\n");
    EXPECT_EQ(basic.run(), BREAKAFTEROPERATOR);
    EXPECT_EQ(out.str(), "a\nb\n");
    EXPECT_EQ(basic.run(), ENDFILEEND);
}

TEST_P(RunLoop, BothFlagsStopInFrontAndBehind)
{
    ASSERT_TRUE(basic.setbreak("PRINT", flbreak_on, flbreak_on));
    load("PRINT 'a'\nPRINT 'b'\n");
    EXPECT_EQ(basic.run(), BREAKBEFOREOPERATOR);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(basic.run(), BREAKAFTEROPERATOR);
    EXPECT_EQ(out.str(), "a\n");
    EXPECT_EQ(basic.run(), BREAKBEFOREOPERATOR);
    EXPECT_EQ(basic.run(), BREAKAFTEROPERATOR);
    EXPECT_EQ(out.str(), "a\nb\n");
    EXPECT_EQ(basic.run(), ENDFILEEND);

    // Both flags off again: nothing stops, other statements keep theirs.
    ASSERT_TRUE(basic.setbreak("LET", flbreak_on, flbreak_off));
    ASSERT_TRUE(basic.setbreak("PRINT", flbreak_off, flbreak_off));
    load("PRINT 'c'\nLET X = 1\nPRINT 'd'\n");
    EXPECT_EQ(runall(), (codes{BREAKBEFOREOPERATOR, ENDFILEEND}));
    EXPECT_EQ(out.str(), "a\nb\nc\nd\n");
}

TEST_P(RunLoop, BreakBeforeGotoStopsInFrontOfEveryJump)
{
    ASSERT_TRUE(basic.setbreak("GOTO", flbreak_on, flbreak_off));
    load("GOTO 20\nPRINT 'no'\n20 GOTO 30\nPRINT 'no'\n30 PRINT 'end'\n");
    EXPECT_EQ(runall(), (codes{BREAKBEFOREOPERATOR, BREAKBEFOREOPERATOR, ENDFILEEND}));
    EXPECT_EQ(out.str(), "end\n");
}

TEST_P(RunLoop, BreakFlagsSurviveLoadAndReset)
{
    ASSERT_TRUE(basic.setbreak("LET", flbreak_on, flbreak_off));
    load("LET X = 1\n");
    EXPECT_EQ(runall(), (codes{BREAKBEFOREOPERATOR, ENDFILEEND}));
    basic.reset(1);
    load("LET X = 1\n");
    EXPECT_EQ(runall(), (codes{BREAKBEFOREOPERATOR, ENDFILEEND}));
}

// ---- step mode -------------------------------------------------------------

TEST_P(RunLoop, StepModeStopsAtEveryLineEnd)
{
    struct entry {
        const char* name;
        std::string text;
        codes expected;
    };
    const entry table[] = {
        {"lf", "A = 1\nB = 2\nC = 3\n", {EOLEND, EOLEND, EOLEND, ENDFILEEND}},
        {"crlf", "A = 1\r\nB = 2\r\nC = 3\r\n", {EOLEND, EOLEND, EOLEND, ENDFILEEND}},
        {"lfcr", "A = 1\n\rB = 2\n\rC = 3\n\r", {EOLEND, EOLEND, EOLEND, ENDFILEEND}},
        {"cr", "A = 1\rB = 2\rC = 3\r", {EOLEND, EOLEND, EOLEND, ENDFILEEND}},
        {"no final line end", "A = 1\r\nB = 2\r\nC = 3", {EOLEND, EOLEND, ENDFILEEND}},
        {"blank line", "A = 1\r\n\r\nC = 3\r\n", {EOLEND, EOLEND, EOLEND, ENDFILEEND}},
        {"breakpoint line", "A = 1\n@\nC = 3\n", {EOLEND, BREAKPOINTEND, EOLEND, EOLEND, ENDFILEEND}},
        // PRINT puts its line end back: the line is reported as ended twice.
        {"print", "PRINT 1\r\nPRINT 2\r\n", {EOLEND, EOLEND, EOLEND, EOLEND, ENDFILEEND}},
    };
    for (const entry& e : table) {
        SCOPED_TRACE(e.name);
        basic.stepmode = 1;
        load(e.text);
        EXPECT_EQ(runall(), e.expected);
        float c = 0;
        if (e.text.find("C =") != std::string::npos) {
            EXPECT_TRUE(basic.readvar("C", &c));
            EXPECT_EQ(c, 3.0f);
        }
    }
}

TEST_P(RunLoop, OnlyStepModeOneCounts)
{
    for (int mode : {0, 2, -1}) {
        SCOPED_TRACE(mode);
        basic.stepmode = mode;
        load("A = 1\nB = 2\n");
        EXPECT_EQ(runall(), (codes{ENDFILEEND}));
    }
    // Switched on between two runs, it takes effect at the next line end.
    basic.stepmode = 0;
    basic.setbreak("LET", flbreak_on, flbreak_off);
    load("A = 1\nLET B = 2\nC = 3\n");
    EXPECT_EQ(basic.run(), BREAKBEFOREOPERATOR);
    basic.stepmode = 1;
    EXPECT_EQ(runall(), (codes{EOLEND, EOLEND, ENDFILEEND}));
}

// A GOSUB that has run before lands on the statement behind its label
// without reading the label line again, and a RETURN on the statement after
// its GOSUB; step mode and a break behind the jump must still stop at the
// line end in between.
TEST_P(RunLoop, ARepeatedGosubStillStopsAtTheLabelLineEnd)
{
    const std::string text = "FOR I% = 1 TO 3\nGOSUB 10\nNEXT I%\nEND\n10 A% = A% + 1\nRETURN\n";
    basic.setbreak("RETURN", flbreak_on, flbreak_off);
    load(text);
    EXPECT_EQ(basic.run(), BREAKBEFOREOPERATOR);
    EXPECT_EQ(basic.run(), BREAKBEFOREOPERATOR);
    basic.stepmode = 1;
    std::vector<std::pair<int, unsigned>> stops;
    for (int code = 0; code != ENDOPERATORDETECT && stops.size() < 20;) {
        code = basic.run();
        stops.emplace_back(code, yb_linenumber(prog.get()));
    }
    EXPECT_EQ(stops, (std::vector<std::pair<int, unsigned>>{{EOLEND, 3}, {EOLEND, 2}, {EOLEND, 5}, {EOLEND, 6},
                                                            {BREAKBEFOREOPERATOR, 6}, {EOLEND, 3}, {EOLEND, 4},
                                                            {ENDOPERATORDETECT, 4}}));

    basic.stepmode = 0;
    basic.setbreak("RETURN", flbreak_off, flbreak_off);
    basic.setbreak("GOSUB", flbreak_off, flbreak_on);
    load(text);
    EXPECT_EQ(runall(), (codes{BREAKAFTEROPERATOR, BREAKAFTEROPERATOR, BREAKAFTEROPERATOR, ENDOPERATORDETECT}));
    EXPECT_EQ(yb_linenumber(prog.get()), 4u);
}

// Likewise a NEXT that has looped before goes straight to the first
// statement of the body, but not in step mode.
TEST_P(RunLoop, ARepeatedNextStillStopsAtTheLineEndInFrontOfTheBody)
{
    basic.setbreak("NEXT", flbreak_on, flbreak_off);
    load("FOR I% = 1 TO 5\nA% = A% + 1\nNEXT I%\n");
    EXPECT_EQ(runall(3), (codes{BREAKBEFOREOPERATOR, BREAKBEFOREOPERATOR, BREAKBEFOREOPERATOR}));
    basic.stepmode = 1;
    EXPECT_EQ(basic.run(), EOLEND);
    EXPECT_EQ(yb_linenumber(prog.get()), 2u);
    EXPECT_EQ(basic.run(), EOLEND);
    EXPECT_EQ(yb_linenumber(prog.get()), 3u);
}

TEST_P(RunLoop, StepModeStopsBeforeTheTargetOfAJump)
{
    basic.stepmode = 1;
    load("GOTO 20\nPRINT 'no'\n20 A = 1\n");
    // The jump lands in front of the line end before line 20.
    EXPECT_EQ(runall(), (codes{EOLEND, EOLEND, ENDFILEEND}));
    EXPECT_EQ(out.str(), "");
}

} // namespace
