// The host API: registering host functions, the argument lists they see,
// who owns a text they return, exceptions they throw, and reading and
// writing BASIC variables from the host, between runs and from inside a
// host function while the program runs.  Every test that runs a program
// runs it over a standard string stream and over the library's memory
// stream, whose lexemes the lexer caches.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "test_support.h"
#include "ybasic.h"

namespace {

using ybtest::makeprogram;
using ybtest::streamname;

// ---- what host functions see -----------------------------------------------

// One call as a host function received it.
struct call {
    // The source text of each argument in call order, whatever its type, with the blanks around it
    // kept.
    std::vector<std::string> texts;
    // Zero-based argument positions, split by type. F(2.5, 'ab', 3, X$) gives floatpos {0}, intpos
    // {2} and strpos {1, 3}; between them the three lists cover each argument once.
    std::vector<unsigned> floatpos, intpos, strpos;
    std::vector<float> floats;
    std::vector<int> ints;
    std::vector<std::string> strings;
    bool textsclosed = false;   // one more NUL behind the last argument text
    bool stringsclosed = false; // the same for the string values
};

// Walks n NUL-terminated texts lying back to back and then looks at the byte behind the last one.
// For "1\0 2\0\0" with n = 2, p moves from 0 to 2 to 5 and finds the closing NUL there. With n = 0
// the very first byte has to be that NUL, so p must point to readable memory even for an empty
// list.
std::vector<std::string> decodetexts(const char* p, unsigned n, bool* closed)
{
    std::vector<std::string> out;
    for (unsigned i = 0; i < n; ++i) {
        out.push_back(p);
        p += std::strlen(p) + 1;
    }
    *closed = *p == '\0';
    return out;
}

// Turns the raw argument blocks into a call record. Element 0 of fp, ip and sp is a count, and the
// positions follow it, hence the +1; the same count gives the length of fv, of iv and of the texts
// in sv. Everything is copied, so a record stays usable after the host function has returned.
call decode(const char* texts, const unsigned* fp, const unsigned* ip, const unsigned* sp, const float* fv,
            const int* iv, const char* sv)
{
    call c;
    c.floatpos.assign(fp + 1, fp + 1 + fp[0]);
    c.intpos.assign(ip + 1, ip + 1 + ip[0]);
    c.strpos.assign(sp + 1, sp + 1 + sp[0]);
    c.floats.assign(fv, fv + fp[0]);
    c.ints.assign(iv, iv + ip[0]);
    // The argument texts are one list across all types, so their number is the sum of the three
    // counts, while sv holds string values only.
    c.texts = decodetexts(texts, fp[0] + ip[0] + sp[0], &c.textsclosed);
    c.strings = decodetexts(sv, sp[0], &c.stringsclosed);
    return c;
}

// The host's own record, reached through hostdata.
struct hostlog {
    std::vector<call> calls;
    std::vector<unsigned> errors;  // codes of errors a host function caught
    std::vector<float> values;     // values a host function read
    // The stream of the program the fixture loaded last, not owned. busy() asks it for the current
    // line number.
    std::istream* program = nullptr;
    // Counts calls of the text functions, which do not record their arguments.
    int counter = 0;
};

// The cast is unchecked: an interpreter that runs one of these host functions must have hostdata
// pointing at a hostlog, or be one whose functions never call logof.
hostlog* logof(yb_ybasic* basic)
{
    return static_cast<hostlog*>(basic->hostdata);
}

// The parameter list shared by float, int and text functions; they differ in the return type
// alone. It also fixes the parameter names, which the bodies and UNUSEDARGS rely on.
#define HOSTARGS                                                                                               \
    yb_ybasic *basic, const char *texts, const unsigned *fp, const unsigned *ip, const unsigned *sp,          \
        const float *fv, const int *iv, const char *sv
#define UNUSEDARGS (void)basic, (void)texts, (void)fp, (void)ip, (void)sp, (void)fv, (void)iv, (void)sv

// Records the call; returns the number of arguments.
float recordf(HOSTARGS)
{
    logof(basic)->calls.push_back(decode(texts, fp, ip, sp, fv, iv, sv));
    return static_cast<float>(fp[0] + ip[0] + sp[0]);
}

// Goes through recordf, so int and float registrations write to the same log and both yield the
// argument count.
int recordi(HOSTARGS)
{
    return static_cast<int>(recordf(basic, texts, fp, ip, sp, fv, iv, sv));
}

float seven(HOSTARGS)
{
    UNUSEDARGS;
    return 7.0f;
}

float hundred(HOSTARGS)
{
    UNUSEDARGS;
    return 100.0f;
}

int one(HOSTARGS)
{
    UNUSEDARGS;
    return 1;
}

// Looks at the first int argument only. The test of ip[0] has to come first, since iv[0] holds no
// argument when the int count is 0.
int twice(HOSTARGS)
{
    UNUSEDARGS;
    return ip[0] ? 2 * iv[0] : 0;
}

// Dividing by 2.0f keeps the fraction: 3 gives 1.5, which lets a test tell a float result from an
// int one.
float half(HOSTARGS)
{
    UNUSEDARGS;
    return ip[0] ? iv[0] / 2.0f : 0.0f;
}

// ---- fixture ----------------------------------------------------------------


class HostApi : public ::testing::TestWithParam<bool> {
protected:
    // The interpreter keeps pointers to out and log, so both are declared before basic: they are
    // constructed earlier and destroyed later than it.
    HostApi() : basic(nullptr, &out, nullptr) { basic.hostdata = &log; }

    // Points the interpreter at a new program stream. With full = 0 variables from earlier runs or
    // from host writes stay visible to the new program; registered functions survive a load with
    // full = 1 as well, which lets tests register once and run many programs.
    void load(const std::string& text, int full = 1)
    {
        std::unique_ptr<std::istream> next = makeprogram(GetParam(), text);
        basic.load(next.get(), full);
        log.program = next.get();
        // The previous stream is parked rather than destroyed, and only after the interpreter has
        // moved on to the next one. No stream handed to basic dies before basic itself.
        old.push_back(std::move(prog));
        prog = std::move(next);
    }

    // Loads and runs a program to its end.
    void run(const std::string& text, int full = 1)
    {
        load(text, full);
        // An exception from the program is not caught here and leaves the helper, so a test that
        // expects an error uses runerror or its own try block.
        EXPECT_EQ(basic.run(), ENDFILEEND);
    }

    // Loads and runs a program; the code of the yb_err it ends with, or 0.
    unsigned runerror(const std::string& text)
    {
        // Loading stands outside the try block, so only an error raised by the run becomes a
        // returned code.
        load(text);
        try {
            basic.run();
        } catch (const yb_err& e) {
            return e.getcode();
        }
        return 0;
    }

    float readf(const char* name)
    {
        // A value no test expects, so a read that fails also shows in the comparison made by the
        // caller.
        float v = -12345.0f;
        EXPECT_TRUE(basic.readvar(name, &v)) << name;
        return v;
    }

    // Declared before basic, like prog, so that the streams outlive the interpreter that was given
    // them.
    std::vector<std::unique_ptr<std::istream>> old;
    std::unique_ptr<std::istream> prog;
    std::ostringstream out;
    hostlog log;
    yb_ybasic basic;
};

INSTANTIATE_TEST_SUITE_P(Streams, HostApi, ::testing::Values(false, true), streamname);

// Runs f and gives the code of the yb_err it throws, or 0 if it returns normally. Exceptions of
// other types pass through to the test.
template <class F>
unsigned errorof(F f)
{
    try {
        f();
    } catch (const yb_err& e) {
        return e.getcode();
    }
    return 0;
}

// ---- registration ----------------------------------------------------------

TEST_P(HostApi, RegistrationTellsWhetherAnEntryWasReplaced)
{
    // RND is a built-in, so even its first registration counts as a replacement; MYFUN is unknown
    // until the next line, which therefore answers false.
    EXPECT_TRUE(basic.setuserfunfloat("RND", recordf));
    EXPECT_FALSE(basic.setuserfunfloat("MYFUN", recordf));
    EXPECT_TRUE(basic.setuserfunfloat("MYFUN", recordf));
    // A different kind under the same name replaces the entry as well.
    EXPECT_TRUE(basic.setuserfunint("MYFUN", recordi));
    // A built-in can be replaced by a function of another result kind under its full name, type
    // sign included.
    EXPECT_TRUE(basic.setuserfunint("LEN%", recordi));
    // Names are exact: lower case is another name.
    EXPECT_FALSE(basic.setuserfunfloat("rnd", seven));

    // RND(5) lands in recordf, which shows that the built-in is really replaced. rnd without
    // parentheses is still a call, to seven, and leaves no record, so two records are expected.
    run("A = RND(5)\nB = MYFUN(1, 2)\nC = rnd\n");
    ASSERT_EQ(log.calls.size(), 2u);
    EXPECT_EQ(log.calls[0].ints, (std::vector<int>{5}));
    EXPECT_EQ(readf("B"), 2.0f);
    EXPECT_EQ(readf("C"), 7.0f);
}

TEST_P(HostApi, ANullNameOrFunctionRegistersNothing)
{
    EXPECT_FALSE(basic.setuserfunfloat(nullptr, recordf));
    EXPECT_FALSE(basic.setuserfunint(nullptr, recordi));
    EXPECT_FALSE(basic.setuserfunstring(nullptr, nullptr, 1));
    EXPECT_FALSE(basic.setuserfunfloat("NOFUN", nullptr));
    EXPECT_FALSE(basic.setuserfunint("NOFUN", nullptr));
    EXPECT_FALSE(basic.setuserfunstring("NOFUN$", nullptr, 0));
    // A null registration does not hide a built-in either.
    EXPECT_FALSE(basic.setuserfunfloat("RND", nullptr));
    run("A = ABS(-2)\nB% = LEN%('abc')\n");
    EXPECT_EQ(readf("A"), 2.0f);
    // The names are still free.
    EXPECT_FALSE(basic.setuserfunfloat("NOFUN", seven));
    // The same null registration a second time still answers false, because the first one stored
    // no entry to replace.
    EXPECT_FALSE(basic.setuserfunstring("NOFUN$", nullptr, 0));
}

TEST_P(HostApi, AStatementKeywordWinsOverAFunctionOfTheSameName)
{
    EXPECT_FALSE(basic.setuserfunfloat("PRINT", recordf));
    EXPECT_FALSE(basic.setuserfunfloat("GOTO", recordf));
    // PRINT(2) has the shape of a call but stays a statement, so nothing reaches the log.
    run("PRINT 1\nPRINT(2)\n");
    EXPECT_EQ(out.str(), "1\n2\n");
    EXPECT_TRUE(log.calls.empty());
}

TEST_P(HostApi, AHostFunctionHidesAVariableOfTheSameName)
{
    run("X = 5\n");
    EXPECT_FALSE(basic.setuserfunfloat("X", seven));
    // full = 0 keeps X = 5 from the first run. The printed 7 can then only come from the function
    // taking precedence over an existing variable.
    run("PRINT X\n", 0);
    EXPECT_EQ(out.str(), "7\n");
    // The variable still exists, but a reference text naming it now names
    // the function.
    EXPECT_EQ(basic.gettypevar("X"), 0);
    float x = 0;
    EXPECT_FALSE(basic.readvar("X", &x));
    EXPECT_FALSE(basic.writevar("X", 1.0f));
}

// Registers X from inside a running program; the variable X keeps its value but is no longer
// reached by that name.
float hidex(HOSTARGS)
{
    UNUSEDARGS;
    basic->setuserfunfloat("X", seven);
    return 0.0f;
}

TEST_P(HostApi, AFunctionRegisteredWhileTheProgramRunsTakesEffectAtOnce)
{
    ASSERT_FALSE(basic.setuserfunfloat("HIDEX", hidex));
    // The second pass executes the same PRINT line again. The first pass read X there as a
    // variable and printed 5; HIDEX then registers X, and the lexeme seen before must be looked up
    // anew to print 7.
    run("X = 5\nFOR I% = 1 TO 2\nPRINT X\nR = HIDEX()\nNEXT I%\n");
    EXPECT_EQ(out.str(), "5\n7\n");
}

// The names are chosen against their types: TWICE carries no % yet returns an int, and HALF%
// carries one yet returns a float. TWICE(3) / 4 is 6 / 4 = 1 in int arithmetic, and HALF%(3) * 2
// is 1.5 * 2 = 3. K then receives 6 in the int list and 1.5 in the float list.
TEST_P(HostApi, TheResultTypeFollowsTheRegistrationNotTheName)
{
    basic.setuserfunint("TWICE", twice);
    basic.setuserfunfloat("HALF%", half);
    basic.setuserfunfloat("K", recordf);
    // An int divides as an int, a float as a float.
    run("PRINT TWICE(3) / 4, HALF%(3) * 2\nR = K(TWICE(3), HALF%(3))\n");
    EXPECT_EQ(out.str(), "1\t3\n");
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].intpos, (std::vector<unsigned>{0}));
    EXPECT_EQ(log.calls[0].ints, (std::vector<int>{6}));
    EXPECT_EQ(log.calls[0].floatpos, (std::vector<unsigned>{1}));
    EXPECT_EQ(log.calls[0].floats, (std::vector<float>{1.5f}));
}

TEST_P(HostApi, OneFunctionServesSeveralInterpretersThroughHostdata)
{
    hostlog other;
    std::ostringstream otherout;
    yb_ybasic second(nullptr, &otherout, nullptr);
    second.hostdata = &other;
    basic.setuserfunfloat("F", recordf);
    second.setuserfunfloat("F", recordf);
    run("A = F(1)\nA = F(2)\n");
    // p is declared after second and so is destroyed first. The load with a null stream further
    // down takes this stream away from second before that happens.
    std::unique_ptr<std::istream> p = makeprogram(GetParam(), "A = F('x')\n");
    second.load(p.get(), 1);
    EXPECT_EQ(second.run(), ENDFILEEND);
    // Both interpreters call the same recordf, yet two records land in log and one in other,
    // because logof follows the hostdata of the calling interpreter.
    EXPECT_EQ(log.calls.size(), 2u);
    ASSERT_EQ(other.calls.size(), 1u);
    EXPECT_EQ(other.calls[0].strings, (std::vector<std::string>{"x"}));
    // The library never touches it.
    second.load(nullptr, 1);
    second.reset(1);
    EXPECT_EQ(second.hostdata, &other);
}

// ---- argument lists --------------------------------------------------------

TEST_P(HostApi, ArgumentListsAsTheFunctionSeesThem)
{
    struct entry {
        const char* name;
        std::string call;
        // A text starts right behind the opening parenthesis or a comma and runs up to the next
        // comma or the closing parenthesis. A blank after a comma therefore belongs to the text
        // that follows it.
        std::vector<std::string> texts;
        std::vector<unsigned> floatpos, intpos, strpos;
        std::vector<float> floats;
        std::vector<int> ints;
        std::vector<std::string> strings;
    };
    using S = std::vector<std::string>;
    using U = std::vector<unsigned>;
    // Each row gives a call and all the lists it must produce. In F(1, 2.5, 'x') the int sits at
    // position 0, the float at 1 and the string at 2, so each type has its own short value list
    // and the position lists tell how to put them back in order.
    const entry table[] = {
        {"no argument", "F()", S{}, U{}, U{}, U{}, {}, {}, S{}},
        {"every type", "F(2.5, 'ab', 3, X$)", S{"2.5", " 'ab'", " 3", " X$"}, U{0}, U{2}, U{1, 3}, {2.5f}, {3},
         S{"ab", "c"}},
        {"positions", "F(1, 2.5, 'x')", S{"1", " 2.5", " 'x'"}, U{1}, U{0}, U{2}, {2.5f}, {1}, S{"x"}},
        {"blanks around", "F( 1 , 2 )", S{" 1 ", " 2 "}, U{}, U{0, 1}, U{}, {}, {1, 2}, S{}},
        {"blanks inside texts", "F('a b', ' ' , X$ + ' d')", S{"'a b'", " ' ' ", " X$ + ' d'"}, U{}, U{}, U{0, 1, 2},
         {}, {}, S{"a b", " ", "c d"}},
        {"a comma right after (", "F(,1)", S{"1"}, U{}, U{0}, U{}, {}, {1}, S{}},
        {"expressions", "F(1 + 2 * 3, -4, 2 ^ 3)", S{"1 + 2 * 3", " -4", " 2 ^ 3"}, U{}, U{0, 1, 2}, U{}, {}, {7, -4, 8},
         S{}},
        // Without a comma the start of the text is not renewed.
        {"no comma between", "F(1 2)", S{"1 ", "1 2"}, U{}, U{0, 1}, U{}, {}, {1, 2}, S{}},
        // Without parentheses the text begins behind the first lexeme.
        {"no parentheses", "F 5", S{""}, U{}, U{0}, U{}, {}, {5}, S{}},
        {"empty string", "F('')", S{"''"}, U{}, U{}, U{0}, {}, {}, S{""}},
    };
    basic.setuserfunfloat("F", recordf);
    for (const entry& e : table) {
        SCOPED_TRACE(e.name);
        // The log collects over the whole test, so it is emptied before each row to make calls[0]
        // belong to this row.
        log.calls.clear();
        run("X$ = 'c'\nR = " + e.call + "\n");
        ASSERT_EQ(log.calls.size(), 1u);
        const call& c = log.calls[0];
        EXPECT_EQ(c.texts, e.texts);
        EXPECT_EQ(c.floatpos, e.floatpos);
        EXPECT_EQ(c.intpos, e.intpos);
        EXPECT_EQ(c.strpos, e.strpos);
        EXPECT_EQ(c.floats, e.floats);
        EXPECT_EQ(c.ints, e.ints);
        EXPECT_EQ(c.strings, e.strings);
        EXPECT_TRUE(c.textsclosed);
        EXPECT_TRUE(c.stringsclosed);
        // recordf returns the sum of the three counts, so R checks that the result travels back
        // and that the counts agree with the number of texts.
        EXPECT_EQ(readf("R"), static_cast<float>(e.texts.size()));
    }
}

// Each of these fails while the arguments are read, before F is called, which is why the log stays
// empty. An empty place after a value is an error, unlike the comma directly behind the
// parenthesis in the table above.
TEST_P(HostApi, MalformedArgumentLists)
{
    basic.setuserfunfloat("F", recordf);
    // The fourth text stops behind the comma without a line end, so the program itself runs out in
    // the middle of the list.
    for (const char* text : {"R = F(1,)\n", "R = F(1;2)\n", "R = F(1, , 2)\n", "R = F(1,", "R = F(PRINT)\n"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(runerror(text), 5u);
    }
    EXPECT_TRUE(log.calls.empty());
}

TEST_P(HostApi, AListCutShortByTheLineEndCallsWithWhatWasRead)
{
    basic.setuserfunfloat("F", recordf);
    // The line end takes the place of the missing parenthesis and is not swallowed, so the next
    // line still runs as a statement of its own.
    run("R = F(1, 2\nPRINT 'next'\n");
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].ints, (std::vector<int>{1, 2}));
    EXPECT_EQ(out.str(), "next\n");
}

TEST_P(HostApi, SixtyThreeArgumentsAreAcceptedSixtyFourAreNot)
{
    basic.setuserfunfloat("F", recordf);
    // Argument i has the value i. With 63 arguments the last value, its position and its text are
    // therefore 62, 62 and " 62", and a shifted entry would show.
    auto callwith = [](unsigned n) {
        std::string text = "R = F(";
        for (unsigned i = 0; i < n; ++i)
            text += (i ? ", " : "") + std::to_string(i);
        return text + ")\n";
    };
    run(callwith(63));
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_EQ(log.calls[0].ints.size(), 63u);
    EXPECT_EQ(log.calls[0].ints.back(), 62);
    EXPECT_EQ(log.calls[0].intpos.back(), 62u);
    EXPECT_EQ(log.calls[0].texts.back(), " 62");
    EXPECT_EQ(readf("R"), 63.0f);

    EXPECT_EQ(runerror(callwith(64)), 41u);
    EXPECT_EQ(runerror(callwith(100)), 41u);
    // Still the one record from the accepted call: with too many arguments the error is raised
    // before the function is entered.
    EXPECT_EQ(log.calls.size(), 1u);
}

// Calls finish from the inside out, so the log holds F(1, 'a') first, then F(), then the outer
// call. The inner results are the floats 2 and 0 at positions 0 and 2, with the int 2 between
// them. The outer texts must survive the argument lists that the inner calls build meanwhile.
TEST_P(HostApi, NestedCallsHaveBlocksOfTheirOwn)
{
    basic.setuserfunfloat("F", recordf);
    run("R = F(F(1, 'a'), 2, F())\n");
    ASSERT_EQ(log.calls.size(), 3u);
    EXPECT_EQ(log.calls[0].ints, (std::vector<int>{1}));
    EXPECT_EQ(log.calls[0].strings, (std::vector<std::string>{"a"}));
    EXPECT_TRUE(log.calls[1].texts.empty());
    const call& outer = log.calls[2];
    EXPECT_EQ(outer.texts, (std::vector<std::string>{"F(1, 'a')", " 2", " F()"}));
    EXPECT_EQ(outer.floatpos, (std::vector<unsigned>{0, 2}));
    EXPECT_EQ(outer.floats, (std::vector<float>{2.0f, 0.0f}));
    EXPECT_EQ(outer.intpos, (std::vector<unsigned>{1}));
}

TEST_P(HostApi, AFunctionUsedAsAStatementRunsAndItsResultIsDropped)
{
    basic.setuserfunfloat("F", recordf);
    basic.setuserfunint("G%", recordi);
    // Covers the three forms a call can take as a statement: a list in parentheses, one argument
    // without them, and the bare name with no argument.
    run("F(1, 2)\nG% 'x'\nF\nPRINT 'after'\n");
    ASSERT_EQ(log.calls.size(), 3u);
    EXPECT_EQ(log.calls[0].ints, (std::vector<int>{1, 2}));
    EXPECT_EQ(log.calls[1].strings, (std::vector<std::string>{"x"}));
    EXPECT_TRUE(log.calls[2].texts.empty());
    EXPECT_EQ(out.str(), "after\n");
}

// ---- text results and their ownership ----------------------------------------

char* freshtext(HOSTARGS)
{
    UNUSEDARGS;
    ++logof(basic)->counter;
    // Room for three letters and the NUL. It comes from new[] because this function is registered
    // with keep = 0, which hands the text over to the interpreter.
    char* text = new char[4];
    std::strcpy(text, "new");
    return text;
}

// A big buffer, so that a leak shows in the heap statistics.
char* bigtext(HOSTARGS)
{
    UNUSEDARGS;
    ++logof(basic)->counter;
    // Only four of the 1 MiB are used; the size is there to be measured.
    char* text = new char[1 << 20];
    std::strcpy(text, "big");
    return text;
}

// Static storage, so it must never be released and is registered with a non-zero keep.
char statictext[] = "kept";

char* kepttext(HOSTARGS)
{
    UNUSEDARGS;
    ++logof(basic)->counter;
    return statictext;
}

char* nulltext(HOSTARGS)
{
    UNUSEDARGS;
    return nullptr;
}

#if defined(__GLIBC__)
// Bytes handed out from the arenas plus bytes in separately mapped blocks. Both are needed,
// because glibc may serve a 1 MiB request from either.
std::size_t heapinuse()
{
    struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}
#endif

TEST_P(HostApi, WithKeepZeroTheInterpreterReleasesEveryReturnedText)
{
    basic.setuserfunstring("NEW$", freshtext, 0);
    basic.setuserfunstring("BIG$", bigtext, 0);
    // NEW$ is called twice in the sum and once as a statement, BIG$ once, which makes the counter
    // 4. The 3 in the output is the length of "big".
    run("A$ = NEW$() + NEW$(1)\nNEW$\nPRINT A$; LEN%(BIG$())\n");
    EXPECT_EQ(out.str(), "newnew3\n");
    EXPECT_EQ(log.counter, 4);
#if defined(__GLIBC__)
    // 64 texts of 1 MiB each: released, the heap does not grow by them.
    log.counter = 0;
    // Loading is kept apart from running so that the memory of the program text is already part of
    // the figure taken before the run.
    load("FOR I% = 1 TO 64\nA$ = BIG$()\nNEXT I%\n");
    std::size_t before = heapinuse();
    EXPECT_EQ(basic.run(), ENDFILEEND);
    std::size_t after = heapinuse();
    EXPECT_EQ(log.counter, 64);
    // Leaking all 64 texts would add 64 MiB. The limit of 16 MiB leaves room for ordinary growth
    // and still catches a leak of a good part of them.
    EXPECT_LT(after, before + (16u << 20)) << "returned texts were not released";
#endif
}

TEST_P(HostApi, WithKeepNonZeroTheTextStaysTheFunctions)
{
    // A static text released by the interpreter would crash the test.
    for (int keep : {1, -1, 2}) {
        SCOPED_TRACE(keep);
        basic.setuserfunstring("KEPT$", kepttext, keep);
        // out and the counter collect over the loop, so both are cleared for each value of keep.
        out.str("");
        log.counter = 0;
        run("FOR I% = 1 TO 100\nA$ = KEPT$()\nNEXT I%\nKEPT$\nPRINT A$ + KEPT$()\n");
        EXPECT_EQ(out.str(), "keptkept\n");
        // 100 calls in the loop, one as a statement and one inside the last PRINT.
        EXPECT_EQ(log.counter, 102);
        EXPECT_STREQ(statictext, "kept");
    }
}

// The error must come before the assignment takes place, so A$ still holds "x" afterwards. As a
// statement, where the result is dropped, a null text is refused just the same.
TEST_P(HostApi, ATextFunctionReturningNullIsError89)
{
    for (int keep : {0, 1}) {
        SCOPED_TRACE(keep);
        basic.setuserfunstring("NULL$", nulltext, keep);
        EXPECT_EQ(runerror("A$ = 'x'\nA$ = NULL$()\n"), 89u);
        std::string a;
        EXPECT_TRUE(basic.readvar("A$", &a));
        EXPECT_EQ(a, "x");
        EXPECT_EQ(runerror("NULL$\n"), 89u);
    }
    // After four runs that ended in an error the interpreter still takes and runs a new program.
    run("PRINT 'ok'\n");
    EXPECT_EQ(out.str(), "ok\n");
}

// ---- exceptions from host functions ------------------------------------------

struct hostfailure {
    // The type does not derive from std::exception, so a handler for that base would not see it.
    // The string member checks that the object arrives whole and not just its type.
    int code;
    std::string text;
};

float throwruntime(HOSTARGS)
{
    UNUSEDARGS;
    throw std::runtime_error("host says no");
}

float throwint(HOSTARGS)
{
    UNUSEDARGS;
    throw 42;
}

int throwstruct(HOSTARGS)
{
    UNUSEDARGS;
    throw hostfailure{7, "custom"};
}

// Throws the library's own error type from host code; it must arrive with code 11, just as the
// foreign types arrive unchanged.
char* throwerr(HOSTARGS)
{
    UNUSEDARGS;
    throw yb_err(11);
}

TEST_P(HostApi, ExceptionsOfAnyTypePassThroughUnchanged)
{
    basic.setuserfunfloat("RUNTIME", throwruntime);
    basic.setuserfunfloat("INTEGER", throwint);
    basic.setuserfunint("CUSTOM", throwstruct);
    basic.setuserfunstring("ERR$", throwerr, 0);
    basic.setuserfunfloat("F", recordf);

    // Does not catch anything, so whatever the host function throws reaches the typed handlers
    // below.
    auto attempt = [this](const std::string& text) { load(text); basic.run(); };
    // The throwing call stands in turn inside an expression, as a statement, as an argument of
    // another host function and in a PRINT list, so that the exception leaves the interpreter from
    // different depths.
    for (const char* where : {"A = 1 + %s * 2\n", "%s\n", "A = F(1, %s)\n", "PRINT %s\n"}) {
        auto place = [where](const char* call) {
            std::string s = where;
            return s.replace(s.find("%s"), 2, call);
        };
        SCOPED_TRACE(where);
        try {
            attempt(place("RUNTIME(1)"));
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "host says no");
        }
        try {
            attempt(place("INTEGER('a')"));
            ADD_FAILURE() << "no exception";
        } catch (int e) {
            EXPECT_EQ(e, 42);
        }
        try {
            attempt(place("CUSTOM()"));
            ADD_FAILURE() << "no exception";
        } catch (const hostfailure& e) {
            EXPECT_EQ(e.code, 7);
            EXPECT_EQ(e.text, "custom");
        }
        try {
            attempt(place("ERR$()"));
            ADD_FAILURE() << "no exception";
        } catch (const yb_err& e) {
            EXPECT_EQ(e.getcode(), 11u);
        }
    }
    // F stands around the throwing call in one of the patterns. Its argument never gets a value,
    // so F itself must not be called.
    EXPECT_TRUE(log.calls.empty());

    // The interpreter runs a new program correctly afterwards, host calls
    // included.
    run("DIM A(3)\nFOR I% = 1 TO 3\nA(I%) = F(I%, 'x') * I%\nNEXT I%\nPRINT A(1); A(2); A(3); F()\n");
    // F with two arguments gives 2, so the elements are 2, 4 and 6, and F() adds the final 0.
    EXPECT_EQ(out.str(), "2460\n");
    // Three calls in the loop and one in the PRINT line.
    EXPECT_EQ(log.calls.size(), 4u);
}

TEST_P(HostApi, AnExceptionInsideAReferenceTextPassesThroughTheVariableOperations)
{
    basic.setuserfunint("CUSTOM", throwstruct);
    run("DIM A(3)\n");
    // No program is running here: the variable operation itself evaluates the subscript and so
    // calls the host function.
    EXPECT_THROW(basic.writevar("A(CUSTOM())", 1.0f), hostfailure);
    float v;
    EXPECT_THROW(basic.readvar("A(1 + CUSTOM())", &v), hostfailure);
    // After both exceptions the array is still there and can be written and read.
    EXPECT_TRUE(basic.writevar("A(2)", 5.0f));
    EXPECT_EQ(readf("A(2)"), 5.0f);
}

// ---- host functions that call back into the interpreter ------------------------

float selfreplace(HOSTARGS)
{
    UNUSEDARGS;
    // The entry being replaced is the one whose function is executing at this moment.
    EXPECT_TRUE(basic->setuserfunfloat("SELF", hundred));
    return 1.0f;
}

char secondtext[] = "two";

char* secondstring(HOSTARGS)
{
    UNUSEDARGS;
    return secondtext;
}

char* selfreplacestring(HOSTARGS)
{
    UNUSEDARGS;
    // Replaced by a function whose text the interpreter must keep its
    // hands off, while this one's text is to be released.
    EXPECT_TRUE(basic->setuserfunstring("SELF$", secondstring, 1));
    // SELF$ was registered with keep = 0 when this call began, so the text is allocated and left
    // to the interpreter although the entry now says keep = 1.
    char* text = new char[4];
    std::strcpy(text, "one");
    return text;
}

char firsttext[] = "one";

char* selfreplacekept(HOSTARGS)
{
    UNUSEDARGS;
    // Replaced by a function whose texts are released; this one's is static.
    EXPECT_TRUE(basic->setuserfunstring("SELF$", freshtext, 0));
    return firsttext;
}

TEST_P(HostApi, AFunctionMayReplaceItsOwnRegistrationWhileItRuns)
{
    basic.setuserfunfloat("SELF", selfreplace);
    // The first call returns 1 and registers hundred, which the second call in the same expression
    // already finds: 1 + 100 = 101.
    run("A = SELF() + SELF()\n");
    EXPECT_EQ(readf("A"), 101.0f);

    basic.setuserfunstring("SELF$", selfreplacestring, 0);
    // Whether a text is released must follow the registration the call started with. The first
    // call returns allocated memory, the second a static text, so taking the flag from the entry
    // after the call would be wrong for the first one.
    run("A$ = SELF$() + SELF$()\nPRINT A$\n");
    basic.setuserfunstring("SELF$", selfreplacekept, 1);
    // The same switch the other way round: the first text is static and must stay, the second
    // comes from freshtext and is to be released.
    run("A$ = SELF$() + SELF$()\nPRINT A$\n");
    EXPECT_EQ(out.str(), "onetwo\nonenew\n");
    EXPECT_STREQ(firsttext, "one");
}

// Replaces OUTER, whose call is reading the argument this function gives.
float replaceouter(HOSTARGS)
{
    UNUSEDARGS;
    EXPECT_TRUE(basic->setuserfunfloat("OUTER", hundred));
    return 7.0f;
}

// Reads fv[0] without looking at the count, so it has to be called with a float as its first float
// argument. INNER supplies one; the later OUTER(1) passes an int but by then reaches hundred.
float doubled(HOSTARGS)
{
    UNUSEDARGS;
    return 2.0f * fv[0];
}

// The call in progress finishes with the function it named; the next call
// finds the new one.
TEST_P(HostApi, AnArgumentMayReplaceTheFunctionItIsPassedTo)
{
    basic.setuserfunfloat("OUTER", doubled);
    basic.setuserfunfloat("INNER", replaceouter);
    // The first call still uses doubled, 2 * 7 = 14, although OUTER is replaced while its argument
    // is evaluated. The second finds hundred.
    run("A = OUTER(INNER())\nB = OUTER(1)\n");
    EXPECT_EQ(readf("A"), 14.0f);
    EXPECT_EQ(readf("B"), 100.0f);
}

// Reads A(ONE()+1), writes it back plus 5, reads it again.
float subscripts(HOSTARGS)
{
    UNUSEDARGS;
    float v = 0;
    // The subscript calls another host function from within this one: ONE() + 1 is 2, so the
    // element is A(2).
    EXPECT_TRUE(basic->readvar("A(ONE()+1)", &v));
    logof(basic)->values.push_back(v);
    EXPECT_TRUE(basic->writevar("A(ONE()+1)", v + 5.0f));
    EXPECT_TRUE(basic->readvar("A(2)", &v));
    return v;
}

TEST_P(HostApi, AFunctionEvaluatesReferenceTextsWithNestedCalls)
{
    basic.setuserfunint("ONE", one);
    basic.setuserfunfloat("SUB", subscripts);
    // SUB reads 4, stores 9 and returns 9. The A(2) behind it in the same expression already sees
    // the new value, so R is 10 * 9 + 9 = 99.
    run("DIM A(5)\nA(2) = 4\nR = 10 * SUB() + A(2)\nPRINT R, A(2)\n");
    EXPECT_EQ(log.values, (std::vector<float>{4.0f}));
    EXPECT_EQ(out.str(), "99\t9\n");
}

// Uses every variable operation, including ones that fail, then returns its
// argument.  None of it may move the program lexer.
float busy(HOSTARGS)
{
    UNUSEDARGS;
    hostlog* log = logof(basic);
    EXPECT_TRUE(basic->writevar("Q", 5.0f));
    EXPECT_TRUE(basic->writevar("Q$", "text with\nline end"));
    EXPECT_TRUE(basic->writevar("ARR(1+1,5-2,1)", 2.5f));
    float v = 0;
    EXPECT_TRUE(basic->readvar("ARR(2, 3, 1) rest of the text", &v));
    log->values.push_back(v);
    EXPECT_FALSE(basic->readvar("NOSUCH", &v));
    // A statement as reference text names no variable and gives false; it must not be carried out
    // as a jump.
    EXPECT_FALSE(basic->readvar("GOTO 10", &v));
    EXPECT_EQ(basic->gettypevar("Q$"), isa_string);
    // In this order the texts give 29, 5, 72 and 52: a subscript of 0, a list that breaks off, an
    // array without subscripts, and a string read as a float. A text that did not throw would
    // leave a gap in errors and make the comparison in the test fail.
    for (const char* bad : {"ARR(0,1,1)", "ARR(", "ARR", "Q$"}) {
        try {
            basic->readvar(bad, &v);
        } catch (const yb_err& e) {
            log->errors.push_back(e.getcode());
        }
    }
    // The line the program stands in.
    log->values.push_back(static_cast<float>(yb_linenumber(log->program)));
    return ip[0] ? static_cast<float>(iv[0]) : 0.0f;
}

TEST_P(HostApi, ReferenceTextsNeverMoveTheProgram)
{
    // The program holds a line labelled 10, so the text "GOTO 10" used in busy has a real target
    // here.
    basic.setuserfunfloat("BUSY", busy);
    run("DIM ARR(3, 3, 1)\n"
        "PRINT 1 + BUSY(2) * 3, 'after'; BUSY(4)\n"
        "10 PRINT Q; Q$\n"
        "IF BUSY(1) = 1 THEN\n"
        "PRINT 'then'\n"
        "ENDIF\n");
    EXPECT_EQ(out.str(), "7\tafter4\n5text with\nline end\nthen\n");
    EXPECT_EQ(log.values, (std::vector<float>{2.5f, 2.0f, 2.5f, 2.0f, 2.5f, 4.0f}));
    EXPECT_EQ(log.errors, (std::vector<unsigned>{29, 5, 72, 52, 29, 5, 72, 52, 29, 5, 72, 52}));
}

// Tries run, load and reset one after the other, each with its own handler, and logs the error
// code, or 0 if the call went through.
float reenter(HOSTARGS)
{
    UNUSEDARGS;
    // A local stream, gone when this function returns. The interpreter must therefore not take it
    // over, which the refusal of load ensures.
    std::istringstream other("PRINT 'inner'\n");
    for (int what = 0; what < 3; ++what) {
        try {
            if (what == 0)
                basic->run();
            else if (what == 1)
                basic->load(&other, 1);
            else
                basic->reset(1);
            logof(basic)->errors.push_back(0);
        } catch (const yb_err& e) {
            logof(basic)->errors.push_back(e.getcode());
        }
    }
    return 1.0f;
}

TEST_P(HostApi, RunLoadAndResetAreRefusedWhileTheProgramRuns)
{
    basic.setuserfunfloat("REENTER", reenter);
    run("X = 3\nA = REENTER()\nPRINT 'outer'; X\n");
    EXPECT_EQ(log.errors, (std::vector<unsigned>{90, 90, 90}));
    // X still prints 3 and the rest of the outer program runs, so the refused load and reset
    // changed nothing before they threw.
    EXPECT_EQ(out.str(), "outer3\n");
    // Once the run is over they work again.
    run("PRINT 'again'\n");
    EXPECT_EQ(out.str(), "outer3\nagain\n");
}

// ---- variables from the host -------------------------------------------------

TEST_P(HostApi, FloatRoundTripCreatesTheVariable)
{
    // 3 is the answer for a name that is no scalar variable; it differs from isa_float, isa_int
    // and isa_string.
    EXPECT_EQ(basic.gettypevar("VARFORUSERFUN1"), 3);
    EXPECT_TRUE(basic.writevar("VARFORUSERFUN1", 3.62f));
    EXPECT_EQ(basic.gettypevar("VARFORUSERFUN1"), isa_float);
    EXPECT_EQ(readf("VARFORUSERFUN1"), 3.62f);
    int i = 0;
    // Reading a float variable as an int converts and truncates: 3.62 gives 3.
    EXPECT_TRUE(basic.readvar("VARFORUSERFUN1", &i));
    EXPECT_EQ(i, 3);
    // The program sees it.
    run("PRINT VARFORUSERFUN1\n", 0);
    EXPECT_EQ(out.str(), "3.62\n");
}

TEST_P(HostApi, TextRoundTripCreatesAStringVariable)
{
    EXPECT_TRUE(basic.writevar("JJJ$", "this is a text"));
    EXPECT_EQ(basic.gettypevar("JJJ$"), isa_string);
    std::string s;
    EXPECT_TRUE(basic.readvar("JJJ$", &s));
    EXPECT_EQ(s, "this is a text");
    // A text copy keeps at most 4095 characters; a line end inside is kept.
    std::string longtext(5000, 'y');
    longtext[10] = '\n';
    EXPECT_TRUE(basic.writevar("JJJ$", longtext.c_str()));
    EXPECT_TRUE(basic.readvar("JJJ$", &s));
    ASSERT_EQ(s.size(), 4095u);
    // Compared through EXPECT_TRUE so that a failure does not print two texts of 4095 characters.
    EXPECT_TRUE(s == longtext.substr(0, 4095));
    EXPECT_TRUE(basic.writevar("JJJ$", ""));
    EXPECT_TRUE(basic.readvar("JJJ$", &s));
    EXPECT_EQ(s, "");
    // full = 0 keeps JJJ$. The program appends to the empty text the host has just written, which
    // shows that an empty string is a value and not a missing variable.
    run("JJJ$ = JJJ$ + 'from basic'\n", 0);
    EXPECT_TRUE(basic.readvar("JJJ$", &s));
    EXPECT_EQ(s, "from basic");
}

TEST_P(HostApi, IntValuesAndConversions)
{
    EXPECT_TRUE(basic.writevar("N%", 7));
    EXPECT_EQ(basic.gettypevar("N%"), isa_int);
    int i = 0;
    EXPECT_TRUE(basic.readvar("N%", &i));
    EXPECT_EQ(i, 7);
    EXPECT_EQ(readf("N%"), 7.0f);

    // Into a float variable an int converts; a double goes in as a float.
    EXPECT_TRUE(basic.writevar("F", INT_MAX));
    // INT_MAX needs 31 bits and a float has 24 for its digits, so 2147483647 rounds up to
    // 2147483648.
    EXPECT_EQ(readf("F"), 2147483648.0f);
    EXPECT_TRUE(basic.writevar("D", 2.5));
    EXPECT_EQ(basic.gettypevar("D"), isa_float);
    EXPECT_EQ(readf("D"), 2.5f);

    // A float into an int variable truncates toward zero and saturates.
    struct entry {
        float value;
        int expected;
    };
    for (const entry& e : {entry{2.7f, 2}, entry{-2.7f, -2}, entry{1e10f, INT_MAX}, entry{-1e10f, INT_MIN}}) {
        SCOPED_TRACE(e.value);
        EXPECT_TRUE(basic.writevar("M%", e.value));
        EXPECT_TRUE(basic.readvar("M%", &i));
        EXPECT_EQ(i, e.expected);
    }
    // The same limit holds on the way out: F keeps 1e10 as a float, and only reading it into an
    // int cuts it down to INT_MAX.
    EXPECT_TRUE(basic.writevar("F", 1e10f));
    EXPECT_TRUE(basic.readvar("F", &i));
    EXPECT_EQ(i, INT_MAX);
}

TEST_P(HostApi, TypeMismatchesAreError52AndKeepTheValue)
{
    ASSERT_TRUE(basic.writevar("S$", "text"));
    ASSERT_TRUE(basic.writevar("V", 1.5f));
    ASSERT_TRUE(basic.writevar("I%", 3));
    float f;
    int i;
    std::string s;
    // The eight cases pair text with numbers in both directions, for reading and for writing, with
    // float and int taken separately. Float and int convert into each other, so only text against
    // a number is a mismatch.
    EXPECT_EQ(errorof([&] { basic.readvar("S$", &f); }), 52u);
    EXPECT_EQ(errorof([&] { basic.readvar("S$", &i); }), 52u);
    EXPECT_EQ(errorof([&] { basic.readvar("V", &s); }), 52u);
    EXPECT_EQ(errorof([&] { basic.readvar("I%", &s); }), 52u);
    EXPECT_EQ(errorof([&] { basic.writevar("S$", 2.0f); }), 52u);
    EXPECT_EQ(errorof([&] { basic.writevar("S$", 2); }), 52u);
    EXPECT_EQ(errorof([&] { basic.writevar("V", "x"); }), 52u);
    EXPECT_EQ(errorof([&] { basic.writevar("I%", "x"); }), 52u);
    EXPECT_TRUE(basic.readvar("S$", &s));
    EXPECT_EQ(s, "text");
    EXPECT_EQ(readf("V"), 1.5f);
    EXPECT_EQ(readf("I%"), 3.0f);
}

TEST_P(HostApi, ReadingAnUnknownNameCreatesNothing)
{
    // Values that must still be there after the failed reads, since a read that finds nothing
    // leaves its target alone.
    float f = 9.0f;
    int i = 9;
    std::string s = "keep";
    EXPECT_FALSE(basic.readvar("UNKNOWN", &f));
    EXPECT_FALSE(basic.readvar("UNKNOWN%", &i));
    EXPECT_FALSE(basic.readvar("UNKNOWN$", &s));
    EXPECT_FALSE(basic.readvar("UNKNOWN(1)", &f));
    EXPECT_EQ(f, 9.0f);
    EXPECT_EQ(i, 9);
    EXPECT_EQ(s, "keep");
    // Passing yb_functorfindvar limits the write to variables that already exist. Without it,
    // writing to an unknown name creates the variable.
    EXPECT_FALSE(basic.writevar("UNKNOWN", 1.0f, yb_functorfindvar()));
    for (const char* name : {"UNKNOWN", "UNKNOWN%", "UNKNOWN$"})
        EXPECT_EQ(basic.gettypevar(name), 3) << name;
    EXPECT_EQ(basic.gettypearray("UNKNOWN"), 3);
    // A program reading it still finds no variable.
    EXPECT_EQ(runerror("PRINT UNKNOWN\n"), 7u);
}

TEST_P(HostApi, ArrayElementsByReferenceTextAndByIndexVector)
{
    run("DIM ARR(3, 3, 1)\nDIM S$(2)\nDIM I%(4)\nX = 1\n");
    unsigned count = 0;
    const unsigned* sizes = basic.getarraysize("ARR", &count);
    ASSERT_NE(sizes, nullptr);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(std::vector<unsigned>(sizes, sizes + count), (std::vector<unsigned>{3, 3, 1}));
    // A marker to show that count is left untouched whenever null is returned.
    count = 99;
    EXPECT_EQ(basic.getarraysize("X", &count), nullptr);
    EXPECT_EQ(basic.getarraysize("NOPE", &count), nullptr);
    EXPECT_EQ(basic.getarraysize(nullptr, &count), nullptr);
    EXPECT_EQ(count, 99u);

    EXPECT_EQ(basic.gettypearray("ARR"), isa_float);
    EXPECT_EQ(basic.gettypearray("S$"), isa_string);
    EXPECT_EQ(basic.gettypearray("I%"), isa_int);
    EXPECT_EQ(basic.gettypevar("ARR"), 3);
    EXPECT_EQ(basic.gettypearray("X"), 3);
    EXPECT_EQ(basic.gettypevar(nullptr), 3);
    EXPECT_EQ(basic.gettypearray(nullptr), 3);

    // ARR(1+1,5-2,1) is element (2,3,1), whichever way it is named.
    EXPECT_TRUE(basic.writevar("ARR(1+1,5-2,1)", 4.5f));
    EXPECT_EQ(readf("ARR(2,3,1)"), 4.5f);
    const unsigned at231[] = {2, 3, 1};
    // Takes one index per dimension, counted from 1 as in BASIC. It is used with the plain array
    // name, not with a reference text.
    yb_functoraccessarray element(at231);
    float f = 0;
    EXPECT_TRUE(basic.readvar("ARR", &f, &element));
    EXPECT_EQ(f, 4.5f);
    // The array has three dimensions, so only the first three indices are used and the 77 is not
    // looked at.
    const unsigned at111[] = {1, 1, 1, 77};
    EXPECT_TRUE(basic.writevar("ARR", 1.5f, yb_functoraccessarray(at111)));
    EXPECT_EQ(readf("ARR(1,1,1)"), 1.5f);
    // Writing element (1,1,1) must leave (2,3,1) as it was, which a wrongly computed offset could
    // miss.
    EXPECT_EQ(readf("ARR(2,3,1)"), 4.5f);

    // Int and string elements, by either kind of name.
    const unsigned at2[] = {2};
    yb_functoraccessarray second(at2);
    EXPECT_TRUE(basic.writevar("S$", "element", second));
    std::string s;
    EXPECT_TRUE(basic.readvar("S$(2)", &s));
    EXPECT_EQ(s, "element");
    EXPECT_TRUE(basic.readvar("S$", &s, &second));
    EXPECT_EQ(s, "element");
    // X is 1, so the subscript is 2, and 2.9 is cut to 2 on its way into the int element.
    EXPECT_TRUE(basic.writevar("I%(X + 1)", 2.9f));
    int i = 0;
    EXPECT_TRUE(basic.readvar("I%", &i, &second));
    EXPECT_EQ(i, 2);

    // The program sees what the host wrote.
    run("PRINT ARR(2, 3, 1); S$(2); I%(2)\n", 0);
    EXPECT_EQ(out.str(), "4.5element2\n");
}

TEST_P(HostApi, IndexVectorErrors)
{
    // 65536 * 65537 wraps to 65536 elements: (1, 2) lies beyond them.
    run("DIM ARR(3, 3, 1)\nDIM BIG(65536, 65537)\nX = 1\n");
    struct entry {
        const char* name;
        std::vector<unsigned> indices;
        unsigned code;
    };
    // For index vectors a 0 gives 77 and an index above its dimension 59. In BIG the first index
    // runs fastest: (1, 2) is offset 65536, one past the last of 65536 elements, while (65536, 1)
    // is offset 65535 and still valid.
    const entry table[] = {
        {"ARR", {0, 1, 1}, 77}, {"ARR", {1, 1, 0}, 77}, {"ARR", {4, 1, 1}, 59},
        {"ARR", {1, 1, 2}, 59}, {"BIG", {1, 2}, 32},    {"BIG", {65536, 1}, 0},
    };
    for (const entry& e : table) {
        SCOPED_TRACE(e.name + std::string(" ") + std::to_string(e.indices[0]) + "," + std::to_string(e.indices[1]));
        yb_functoraccessarray acc(e.indices.data());
        float f = 0;
        EXPECT_EQ(errorof([&] { basic.readvar(e.name, &f, &acc); }), e.code);
        EXPECT_EQ(errorof([&] { basic.writevar(e.name, 1.0f, acc); }), e.code);
    }
    // Names that are no array give false.
    const unsigned first[] = {1, 1, 1};
    yb_functoraccessarray acc(first);
    float f = 0;
    // With an index vector the name must match an array exactly. A scalar, a full reference text,
    // an empty name and another case all give false rather than an error.
    for (const char* name : {"X", "NOPE", "ARR(1,1,1)", "", "arr"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(basic.readvar(name, &f, &acc));
        EXPECT_FALSE(basic.writevar(name, 1.0f, acc));
    }
    EXPECT_FALSE(basic.readvar(nullptr, &f, &acc));
    EXPECT_FALSE(basic.writevar("ARR", 1.0f, yb_functoraccessarray(nullptr)));
}

TEST_P(HostApi, ReferenceTextsThatNameNothingOrAreMalformed)
{
    run("DIM A(5)\nDIM B(2, 2)\nX = 1\n");
    struct entry {
        const char* text;
        unsigned code; // 0: the operation answers false
    };
    // Code 0 marks texts that do not start with a variable at all. The others start as a reference
    // to A or B and then fail: A(1 lacks its parenthesis (27), A(1,2) has one subscript too many
    // (58), A(6) lies beyond the 5 elements (59), and A(Q) uses an unknown variable (7).
    const entry nothing[] = {
        {"", 0},      {" ", 0},     {"\n", 0},      {"PRINT", 0},   {"END", 0}, {"RND", 0},
        {"LEN%", 0},  {"123", 0},   {"'x'", 0},     {"(", 0},       {"+", 0},   {"@", 0},
        {"A", 72},    {"A(", 5},    {"A(1", 27},    {"A(1,", 5},    {"A()", 31}, {"A(1,2)", 58},
        {"B(1)", 58}, {"A(0)", 29}, {"A(6)", 59},   {"A(-1)", 29},  {"A('s')", 76},
        {"A(Q)", 7},  {"A(1 2)", 27},
    };
    for (const entry& e : nothing) {
        SCOPED_TRACE(std::string("[") + e.text + "]");
        float f = 0;
        std::string s;
        int i = 0;
        bool result = true;
        EXPECT_EQ(errorof([&] { result = basic.readvar(e.text, &f); }), e.code);
        EXPECT_EQ(errorof([&] { result = result && basic.readvar(e.text, &i); }), e.code);
        EXPECT_EQ(errorof([&] { result = result && basic.readvar(e.text, &s); }), e.code);
        EXPECT_EQ(errorof([&] { result = result && basic.writevar(e.text, 2.0f); }), e.code);
        if (e.code == 0) {
            EXPECT_FALSE(result);
        }
    }
    float f = 0;
    EXPECT_FALSE(basic.readvar(nullptr, &f));
    EXPECT_FALSE(basic.writevar(nullptr, 1.0f));
    EXPECT_FALSE(basic.writevar(nullptr, "x"));
    // Nothing of it created a variable: the program still knows only X.
    EXPECT_EQ(basic.gettypevar("Q"), 3);
    // A exists, but as an array, so it is no scalar either and also gives 3.
    EXPECT_EQ(basic.gettypevar("A"), 3);
    EXPECT_EQ(readf("X"), 1.0f);

    // Text behind a complete reference is ignored.
    EXPECT_TRUE(basic.writevar("X + 1", 4.0f));
    // The reference is complete at the first closing parenthesis, so the second opening one is not
    // read as a broken list.
    EXPECT_TRUE(basic.writevar("A(2)(", 6.0f));
    EXPECT_EQ(readf("X"), 4.0f);
    EXPECT_EQ(readf("A(2) trailing"), 6.0f);
}

} // namespace

// ---- listing what a program holds ------------------------------------------

namespace {
// Writes a scalar as name:type=value and an array as name:type[sizes], with a comma behind each
// size, as in "M%:1[2,3,]". The value is added for arrays too, so the expected texts also require
// that an array reports an empty value.
std::string describe(const yb_varinfo& v)
{
    std::string s = v.name + ":" + std::to_string(v.type) + (v.array ? "[" : "=") + v.value;
    for (unsigned size : v.sizes)
        s += std::to_string(size) + ",";
    return s + (v.array ? "]" : "");
}
std::vector<std::string> describeall(yb_ybasic& basic)
{
    std::vector<std::string> out;
    for (const yb_varinfo& v : basic.listvars())
        out.push_back(describe(v));
    return out;
}
}

TEST_P(HostApi, ListvarsGivesScalarsThenArraysSortedByName)
{
    EXPECT_TRUE(basic.listvars().empty());
    run("Z$ = 'zed'\nB% = -7\nA = 2.5\nDIM M%(2, 3)\nDIM C$(4)\nK = 1.0 / 8\n");
    // The digits are the types: 0 float, 1 int, 2 string. C$ comes after Z$ because all scalars
    // precede the arrays, each group being sorted by itself.
    std::vector<std::string> expected = {"A:0=2.5", "B%:1=-7", "K:0=0.125", "Z$:2=zed", "C$:2[4,]",
                                         "M%:1[2,3,]"};
    EXPECT_EQ(expected, describeall(basic));
    // STOP clears everything the program made.
    run("STOP\n", 0);
    EXPECT_TRUE(basic.listvars().empty());
}

TEST_P(HostApi, ListvarsFindsEveryEntryOfCrowdedBuckets)
{
    std::string program;
    for (int i = 0; i < 500; ++i)
        program += "V" + std::to_string(i) + "% = " + std::to_string(i) + "\n";
    run(program);
    std::vector<yb_varinfo> list = basic.listvars();
    ASSERT_EQ(500u, list.size());
    EXPECT_EQ("V0%", list.front().name);
    // The order is by characters, not by number: V99% comes after V499% since 9 is greater than 4,
    // and after V9% since 9 sorts behind the % sign.
    EXPECT_EQ("V99%", list.back().name);
    // Listing moves nothing: every variable is still found.
    EXPECT_EQ(499.0f, readf("V499%"));
}
