// Programs whose results follow from the language rules rather than from any
// one module: string literals holding a NUL, names read ahead by the DATA and
// console-input lexers, the bound on a call's arguments, where the skip of a
// loop that is not entered leaves the stream when it fails.  Every case runs on
// a standard string stream and on the memory stream whose lexemes the lexer
// caches; the console input is of the same kind as the program.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "test_support.h"
#include "ybasic.h"

namespace {

using ybtest::makeprogram;
using ybtest::streamname;

// A program text and what it prints, or the code of the error it ends with.
struct programcase {
    const char* name;
    std::string text;
    std::string input;
    std::string output;
    unsigned error;
};

class Conformance : public ::testing::TestWithParam<bool> {
protected:
    // Runs the program to its end, through a STOP as a host would; the code
    // of the error it ends with, 0 for none.
    unsigned run(const std::string& text, const std::string& input = "")
    {
        prog = makeprogram(GetParam(), text);
        console = makeprogram(GetParam(), input);
        basic.lexinput.setin(console.get());
        try {
            basic.load(prog.get(), 1);
            while (basic.run() == ENDOPERATORDETECT && stops++ < 4) {
            }
        } catch (const yb_err& e) {
            return e.getcode();
        }
        return 0;
    }

    std::ostringstream out;
    yb_ybasic basic{nullptr, &out, nullptr};
    std::unique_ptr<std::istream> prog;
    std::unique_ptr<std::istream> console;
    int stops = 0;
};

void check(unsigned code, const std::ostringstream& out, const programcase& c)
{
    EXPECT_EQ(code, c.error) << c.name;
    EXPECT_EQ(out.str(), c.output) << c.name;
}

using namespace std::string_literals;

// A literal keeps every byte between its quotes; a variable reads back as
// the text up to the terminator, in place or copied, recorded or not.
TEST_P(Conformance, StringLiteralWithNul)
{
    const programcase cases[] = {
        {"assigned", "A$ = 'a\0b'\nIF A$ = 'a' THEN\nPRINT 'cut'\nENDIF\nPRINT LEN%(A$)\n"s, "", "cut\n1\n", 0},
        {"repeated", "FOR I = 1 TO 2\nA$ = 'a\0b'\nIF A$ = 'a' THEN\nPRINT I\nENDIF\nNEXT I\n"s, "", "1\n2\n", 0},
        {"copied", "A$ = 'a\0b'\nB$ = A$\nPRINT B$ + 'c'; A$ + 'c'\n"s, "", "acac\n", 0},
        {"updated", "A$ = ''\nFOR I = 1 TO 3\nA$ = A$ + 'x\0y'\nNEXT I\nPRINT A$; LEN%(A$)\n"s, "", "xxx3\n", 0},
        {"literal whole", "IF 'a\0b' = 'a' THEN\nPRINT 'cut'\nELSE\nPRINT 'whole'\nENDIF\n"s, "", "whole\n", 0},
        {"read", "DATA 'p\0q'\nREAD A$\nIF A$ = 'p' THEN\nPRINT 'cut'\nENDIF\n"s, "", "cut\n", 0},
        {"input", "INPUT A$\nIF A$ = 'p' THEN\nPRINT 'cut'\nENDIF\n"s, "'p\0q'\n"s, "cut\n", 0},
        {"element", "DIM A$(2)\nA$(1) = 'a\0b'\nIF A$(1) = 'a' THEN\nPRINT 'cut'\nENDIF\n"s, "", "cut\n", 0},
    };
    for (const programcase& c : cases) {
        out.str("");
        check(run(c.text, c.input), out, c);
    }
}

// A name keeps the kind it was given when it was read.  The first DATA item
// is read at load time, wherever the DATA stands, and the first word of an
// INPUT before its variable is created; a name read when its variable exists
// finds that variable, also a new one after STOP deleted the one it found.
TEST_P(Conformance, NameReadAheadKeepsItsKind)
{
    const programcase cases[] = {
        {"data before assignment", "DATA X\nX = 3\nREAD A\n", "", "", 7},
        {"data after assignment", "X = 3\nDATA X\nREAD A\n", "", "", 7},
        {"later item", "DATA 1, X\nX = 3\nREAD A, B\nPRINT B\n", "", "3\n", 0},
        {"input names its target", "INPUT A\n", "A\n", "", 7},
        {"input names another", "B = 5\nINPUT A\nPRINT A\n", "B\n", "5\n", 0},
        {"pending after stop", "DATA (1)A\nA = 1\nREAD X\nSTOP\nREAD B\n", "", "", 7},
        // The pool is gone with STOP: the name is evaluated, then the read
        // behind it fails.
        {"pending after stop, made again", "DATA (1)A\nA = 1\nREAD X\nSTOP\nA = 7\nREAD B\n", "", "", 9},
    };
    for (const programcase& c : cases) {
        out.str("");
        check(run(c.text, c.input), out, c);
    }
}

int hostcalls = 0;

float counted(yb_ybasic*, const char*, const unsigned*, const unsigned*, const unsigned*, const float*, const int*,
              const char*)
{
    ++hostcalls;
    return 1;
}

// RND( with the given number of arguments "1," in front of the last text.
std::string call(int ones, const std::string& last)
{
    std::string text = "X = RND(";
    for (int i = 0; i < ones; ++i)
        text += "1,";
    return text + last + ")\nPRINT 'done'\n";
}

// The bound is tested in front of each argument: the 64th is read and
// evaluated, its errors and its calls come first, and the call then fails.
TEST_P(Conformance, SixtyFourthArgumentIsEvaluatedBeforeTheCallFails)
{
    basic.setuserfunfloat("COUNTED", counted);
    const programcase cases[] = {
        {"63 arguments", call(62, "1"), "", "done\n", 0},
        {"64 arguments", call(63, "1"), "", "", 41},
        {"64th divides by zero", call(63, "1/0"), "", "", 1},
        {"64th empty", call(63, ""), "", "", 5},
        {"65th divides by zero", call(64, "1/0"), "", "", 41},
    };
    for (const programcase& c : cases) {
        out.str("");
        check(run(c.text), out, c);
    }
    hostcalls = 0;
    EXPECT_EQ(run(call(63, "COUNTED(1)")), 41u);
    EXPECT_EQ(hostcalls, 1);
}

// A loop that is not entered is skipped to its NEXT.  When no NEXT comes,
// the stream returns to the line behind the FOR; a NEXT without a counter
// leaves it on that NEXT's line.
TEST_P(Conformance, SkippedLoopStopsWhereTheErrorIs)
{
    const struct {
        const char* text;
        unsigned error;
        unsigned line;
    } cases[] = {
        {"PRINT 1\nFOR I = 3 TO 1\nPRINT 2\nNEXT J\nPRINT 3\n", 66, 3},
        {"PRINT 1\nFOR I = 3 TO 1\nPRINT 2\nNEXT 5\nNEXT I\n", 69, 4},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.text), c.error) << c.text;
        EXPECT_EQ(yb_linenumber(prog.get()), c.line) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, Conformance, ::testing::Bool(), streamname);

} // namespace
