// Resource bounds: nesting of expressions, array sizes and string lengths,
// what a failure at a bound leaves behind, and that the interpreter goes on
// working afterwards.  GOSUB depth, string growth and file channels are
// covered by the bound_* program tests.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ybasic.h"

namespace {

struct outcome {
    int stop = 0;
    unsigned error = 0; // 0: no yb_err
    std::string out;
};

std::unique_ptr<std::istream> makestream(const std::string& text, bool memory)
{
    if (memory)
        return std::unique_ptr<std::istream>(new yb_memorystream(text));
    return std::unique_ptr<std::istream>(new std::istringstream(text));
}

// One interpreter that runs one program after another.  Every program
// stream stays alive until the session ends, so that no two programs ever
// share an address (see Reuse below for why that matters).
class session {
public:
    explicit session(const std::string& input = "") : in(input), basic(nullptr, &out, &in) {}

    outcome run(const std::string& text, bool memory, int full = 1)
    {
        programs.push_back(makestream(text, memory));
        outcome r;
        out.str("");
        try {
            basic.load(programs.back().get(), full);
            r.stop = basic.run();
        } catch (const yb_err& e) {
            r.error = e.getcode();
        }
        r.out = out.str();
        return r;
    }

    std::istringstream in;
    std::ostringstream out;
    yb_ybasic basic;

private:
    std::vector<std::unique_ptr<std::istream>> programs;
};

outcome runtext(const std::string& text, bool memory, const std::string& input = "")
{
    return session(input).run(text, memory);
}

std::string repeat(const std::string& s, unsigned n)
{
    std::string r;
    for (unsigned i = 0; i < n; ++i)
        r += s;
    return r;
}

// n wrappers of one kind around the literal 1: n + 1 nested primaries.
struct nestform {
    const char* name;
    std::function<std::string(unsigned)> make;
};

std::string wrap(const std::string& open, const std::string& close, unsigned n)
{
    return repeat(open, n) + "1" + repeat(close, n);
}

// Cycles through parenthesis, unary minus, call and index list; every index
// list holds an ABS call, so the index stays positive.
std::string mixed(unsigned n)
{
    const char* opens[] = {"A%(", "ABS(", "-", "("};
    const char* closes[] = {")", ")", "", ")"};
    std::string head, tail;
    for (unsigned i = 0; i < n; ++i) {
        head += opens[i % 4];
        tail = closes[i % 4] + tail;
    }
    return head + "1" + tail;
}

const nestform nestforms[] = {
    {"parentheses", [](unsigned n) { return wrap("(", ")", n); }},
    {"unaryminus", [](unsigned n) { return repeat("-", n) + "1"; }},
    {"unaryplus", [](unsigned n) { return repeat("+", n) + "1"; }},
    {"calls", [](unsigned n) { return wrap("ABS(", ")", n); }},
    {"indexlists", [](unsigned n) { return wrap("A%(", ")", n); }},
    {"mixed", mixed},
};

const std::string arrayprelude = "DIM A%(1)\nA%(1) = 1\n";

class Nesting : public ::testing::TestWithParam<bool> {};

// 200 nested primaries are evaluated; the 201st fails with 83.  The same
// interpreter evaluates 200 again afterwards: the failure left no depth
// behind.
TEST_P(Nesting, TwoHundredPrimariesPassAndOneMoreFails)
{
    const bool memory = GetParam();
    for (const nestform& f : nestforms) {
        SCOPED_TRACE(f.name);
        session t;
        const std::string pass = arrayprelude + "PRINT " + f.make(199) + "\n";
        const std::string fail = arrayprelude + "PRINT 'before'\nPRINT " + f.make(200) + "\nPRINT 'after'\n";
        const std::string sign = f.make(199)[0] == '-' ? "-" : "";

        outcome r = t.run(pass, memory);
        EXPECT_EQ(r.error, 0u);
        EXPECT_EQ(r.stop, ENDFILEEND);
        EXPECT_EQ(r.out, sign + "1\n");

        r = t.run(fail, memory);
        EXPECT_EQ(r.error, yb_errnesting);
        EXPECT_EQ(r.out, "before\n");

        for (int again = 0; again < 3; ++again) {
            r = t.run(pass, memory);
            EXPECT_EQ(r.error, 0u) << "after a failure, round " << again;
            EXPECT_EQ(r.out, sign + "1\n");
            r = t.run(fail, memory);
            EXPECT_EQ(r.error, yb_errnesting);
        }
    }
}

// The bound holds wherever an expression is read: statements, the target's
// index list, and values that INPUT and READ take from their sources.
TEST_P(Nesting, BoundHoldsInEveryContext)
{
    const bool memory = GetParam();
    struct context {
        const char* name;
        std::function<std::string(const std::string&)> program;
        std::function<std::string(const std::string&)> input;
        const char* expected;
    };
    const auto none = [](const std::string&) { return std::string(); };
    const context contexts[] = {
        {"LET", [](const std::string& e) { return "B = " + e + "\nPRINT B\n"; }, none, "1\n"},
        {"IF", [](const std::string& e) { return "IF " + e + " = 1 THEN PRINT 'yes'\n"; }, none, "yes\n"},
        {"FOR", [](const std::string& e) { return "FOR I% = " + e + " TO 1\nPRINT I%\nNEXT I%\n"; }, none, "1\n"},
        {"target index", [](const std::string& e) { return "A%(" + e + ") = 7\nPRINT A%(1)\n"; }, none, "7\n"},
        {"function argument", [](const std::string& e) { return "PRINT LEN%(D2STR$(" + e + "))\n"; }, none, "1\n"},
        {"INPUT", [](const std::string&) { return std::string("INPUT B\nPRINT B\n"); },
         [](const std::string& e) { return e + "\n"; }, "1\n"},
        {"READ", [](const std::string& e) { return "READ B\nPRINT B\nDATA " + e + "\n"; }, none, "1\n"},
    };
    for (const context& c : contexts) {
        SCOPED_TRACE(c.name);
        // Arguments of a call sit one level deeper than the call.
        const bool incall = std::string(c.name) == "function argument";
        const unsigned passing = incall ? 197 : 199;
        for (unsigned n : {passing, passing + 1}) {
            const std::string e = wrap("(", ")", n);
            outcome r = runtext(arrayprelude + c.program(e), memory, c.input(e));
            if (n == passing) {
                EXPECT_EQ(r.error, 0u) << n;
                EXPECT_EQ(r.out, c.expected);
            } else {
                EXPECT_EQ(r.error, yb_errnesting) << n;
            }
        }
    }
}

// A nesting far beyond the bound fails at the bound, not by exhausting the
// native stack.
TEST_P(Nesting, VeryDeepNestingFailsCleanly)
{
    const bool memory = GetParam();
    EXPECT_EQ(runtext("PRINT " + wrap("(", ")", 100000) + "\n", memory).error, yb_errnesting);
    EXPECT_EQ(runtext("PRINT " + repeat("-", 100000) + "1\n", memory).error, yb_errnesting);
    EXPECT_EQ(runtext("INPUT B\n", memory, wrap("(", ")", 100000) + "\n").error, yb_errnesting);
}

// A deep expression that runs again and again (a memory stream runs what it
// recorded as compiled code, or from its text where it is deeper than
// compiled code goes) keeps its value.
TEST_P(Nesting, DeepExpressionInALoop)
{
    const std::string program =
        arrayprelude + "S = 0\nFOR I% = 1 TO 5\nS = S + " + mixed(199) + "\nNEXT I%\nPRINT S\n";
    outcome r = runtext(program, GetParam());
    EXPECT_EQ(r.error, 0u);
    EXPECT_EQ(r.out, "5\n");
}

INSTANTIATE_TEST_SUITE_P(Streams, Nesting, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "memory" : "string"; });

// A DIM that fails with 86 leaves the array table as it was: an existing
// array of the same name keeps its size and its values.
TEST(ArrayBound, FailedDimKeepsTheExistingArray)
{
    const char* sizes[] = {"4194305", "2048, 2049", "65536, 65536", "100000, 100000", "2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2"};
    for (const char* size : sizes) {
        SCOPED_TRACE(size);
        session t;
        outcome r = t.run(std::string("DIM A%(3)\nA%(2) = 42\nDIM A%(") + size + ")\n", true);
        // 23 dimensions fail earlier, with 26.
        const bool toomany = std::string(size).size() > 20;
        EXPECT_EQ(r.error, toomany ? yb_err26 : yb_errarraysize);

        unsigned count = 0;
        const unsigned* dims = t.basic.getarraysize("A%", &count);
        ASSERT_NE(dims, nullptr);
        ASSERT_EQ(count, 1u);
        EXPECT_EQ(dims[0], 3u);
        const unsigned two = 2;
        yb_functoraccessarray element(&two);
        int value = 0;
        EXPECT_TRUE(t.basic.readvar("A%", &value, &element));
        EXPECT_EQ(value, 42);

        // A program loaded without discarding the variables sees the array.
        r = t.run("PRINT A%(1); A%(2); A%(3)\n", true, 0);
        EXPECT_EQ(r.error, 0u);
        EXPECT_EQ(r.out, "0420\n");
    }
}

// A failed DIM of a new name defines nothing.
TEST(ArrayBound, FailedDimDefinesNothing)
{
    session t;
    outcome r = t.run("DIM B(4194305)\n", false);
    EXPECT_EQ(r.error, yb_errarraysize);
    EXPECT_EQ(t.basic.gettypearray("B"), 3);
    unsigned count = 99;
    EXPECT_EQ(t.basic.getarraysize("B", &count), nullptr);
    r = t.run("B(1) = 1\n", false, 0);
    EXPECT_NE(r.error, 0u);
}

// The element count is taken modulo 2^32: 65537 * 65537 elements are
// 131073.  Every index within the declared sizes then either reaches an
// element or fails with 32; none reaches outside the elements.
TEST(ArrayBound, WrappedCountStaysWithinItsElements)
{
    session t;
    outcome r = t.run("DIM A%(65537, 65537)\nA%(1, 2) = 5\nA%(2, 2) = 6\nPRINT A%(1, 2); A%(2, 2)\n", true);
    EXPECT_EQ(r.error, 0u);
    EXPECT_EQ(r.out, "56\n");
    struct index {
        unsigned i, j;
        unsigned error;
    };
    // Linear position (i - 1) + (j - 1) * 65537, modulo 2^32.
    const index cases[] = {
        {65537, 1, 0},        // 65536
        {65536, 2, 0},        // 131072, the last element
        {65537, 2, yb_err32}, // 131073
        {1, 3, yb_err32},     // 131074
        {1, 65537, 0},        // 65536 * 65537 wraps to 65536
        {65537, 65537, 0},    // 131072
        {65537, 65536, 0},    // 65536 + 65535 * 65537 wraps to 1
    };
    for (const index& c : cases) {
        const std::string ref = "A%(" + std::to_string(c.i) + ", " + std::to_string(c.j) + ")";
        SCOPED_TRACE(ref);
        r = t.run(ref + " = 9\nPRINT " + ref + "\n", true, 0);
        EXPECT_EQ(r.error, c.error);
        if (!c.error) {
            EXPECT_EQ(r.out, "9\n");
        }
    }
}

// A concatenation beyond the string bound fails with 84 and leaves the
// target as it was; a string of exactly the bound is a normal value.
TEST(StringBound, FailedConcatenationKeepsTheTarget)
{
    session t;
    const std::string build = "S$ = ''\nP$ = 'x'\nFOR K% = 0 TO 19\nS$ = S$ + P$\n"
                              "IF K% < 19 THEN P$ = P$ + P$\nNEXT K%\nPRINT LEN%(S$)\n";
    outcome r = t.run(build + "S$ = S$ + 'y'\nPRINT 'not reached'\n", true);
    EXPECT_EQ(r.error, yb_errstringlength);
    EXPECT_EQ(r.out, "1048575\n");
    std::string s;
    ASSERT_TRUE(t.basic.readvar("S$", &s));
    EXPECT_EQ(s, std::string(1048575, 'x'));

    // The value at the bound is copied, compared and passed to functions.
    r = t.run("T$ = S$\nIF T$ = S$ THEN PRINT LEN%(T$)\nT$ = T$ + ''\nPRINT 'ok'\n", true, 0);
    EXPECT_EQ(r.error, 0u);
    EXPECT_EQ(r.out, "1048575\nok\n");

    // Joining in front fails the same way.
    r = t.run("S$ = 'z' + S$\n", true, 0);
    EXPECT_EQ(r.error, yb_errstringlength);
    ASSERT_TRUE(t.basic.readvar("S$", &s));
    EXPECT_EQ(s.size(), 1048575u);
}

// An interpreter runs program after program.  A new program stream may be
// built where an earlier one was destroyed, with a text of the same size at
// the same address: each program must still run as written.
TEST(Reuse, ProgramAtTheAddressOfAnEarlierOneRunsAsWritten)
{
    std::ostringstream out;
    yb_ybasic basic(nullptr, &out, nullptr);
    const char* programs[] = {"PRINT 'first'\n", "PRINT 'other'\n", "X = 1 + 2\n", "PRINT X * 5\n"};
    const char* expected[] = {"first\n", "other\n", "", "15\n"};
    for (int round = 0; round < 2; ++round) {
        for (unsigned i = 0; i < 4; ++i) {
            SCOPED_TRACE(programs[i]);
            std::unique_ptr<yb_memorystream> program(new yb_memorystream(programs[i]));
            out.str("");
            basic.load(program.get(), i == 3 ? 0 : 1);
            EXPECT_EQ(basic.run(), ENDFILEEND);
            EXPECT_EQ(out.str(), expected[i]);
            basic.load(nullptr, 0);
        }
    }
    // The same stream given a new text of the same size and loaded again.
    yb_memorystream program("PRINT 'aaa'\n");
    basic.load(&program, 1);
    out.str("");
    basic.run();
    EXPECT_EQ(out.str(), "aaa\n");
    for (const char* text : {"PRINT 'bbb'\n", "PRINT 'ccc'\n", "PRINT 'ddd'\n"}) {
        program.settext(text);
        basic.load(&program, 1);
        out.str("");
        basic.run();
        EXPECT_EQ(out.str(), std::string(text).substr(7, 3) + "\n");
    }
}

} // namespace
