// Host functions called from compiled statements against the same calls
// from the text: every call sees the same argument texts, values and
// strings, in the same order, and a function that fails, writes variables,
// makes new ones or turns step mode on gives the same stops, errors, lines
// and values either way.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "ybasic.h"

namespace {

// What the host functions saw, in the order of the calls; each run of a
// program begins it anew.
std::string seen;
// One count for all the host functions, so a program that mixes them numbers its calls in one
// sequence. It starts at 0 with each session and is not reset between the runs of one, so a run
// that goes on after an error continues the count.
int calls = 0;
// The call number at which a function throws, sets its break or interrupts; 0 turns this off,
// since the count is at least 1 when it is compared.
int failat = 0;

// Appends one call to seen. The texts and the strings are packed one behind another, each ended by
// a NUL, with an empty one after the last. Each position array holds its count at index 0 and then
// the zero-based places of its arguments. COUNT%(I% * 0.5, I%, 2, X) on the third pass gives
// f0=1.5, f3=3, i1=3 and i2=2.
void note(const char* name, const char* texts, const unsigned* floatpos, const unsigned* intpos,
          const unsigned* strpos, const float* floatval, const int* intval, const char* strval)
{
    seen += name;
    // Every argument has one text, whatever its type, so the three counts together say how many
    // texts to walk.
    unsigned count = floatpos[0] + intpos[0] + strpos[0];
    for (unsigned k = 0; k < count; ++k) {
        seen += " [" + std::string(texts) + "]";
        texts += std::string(texts).size() + 1;
    }
    // The pointer now stands behind the last text, where the closing empty one must be; without
    // arguments that is the very first byte. A marker put here also breaks an expected part that
    // runs up to the semicolon.
    if (*texts)
        seen += " texts not ended";
    for (unsigned k = 0; k < floatpos[0]; ++k)
        seen += " f" + std::to_string(floatpos[k + 1]) + "=" + std::to_string(floatval[k]);
    for (unsigned k = 0; k < intpos[0]; ++k)
        seen += " i" + std::to_string(intpos[k + 1]) + "=" + std::to_string(intval[k]);
    // The string values have no length array, so the pointer moves on by each string's length and
    // its NUL.
    for (unsigned k = 0; k < strpos[0]; ++k) {
        seen += " s" + std::to_string(strpos[k + 1]) + "=" + strval;
        strval += std::string(strval).size() + 1;
    }
    if (*strval)
        seen += " strings not ended";
    seen += ";";
}

// Counts its calls and fails with error 42 at call failat.
int counting(yb_ybasic*, const char* texts, const unsigned* fp, const unsigned* ip, const unsigned* sp,
             const float* fv, const int* iv, const char* sv)
{
    note("COUNT", texts, fp, ip, sp, fv, iv, sv);
    // The call is noted before it throws, so the failing call is part of the trace too. The test
    // is for equality, so later calls in the next run succeed.
    if (++calls == failat)
        throw yb_err(42);
    return calls;
}

// Writes X (100 more than its argument) and a new variable each call.
float writing(yb_ybasic* basic, const char* texts, const unsigned* fp, const unsigned* ip, const unsigned* sp,
              const float* fv, const int* iv, const char* sv)
{
    note("WRITE", texts, fp, ip, sp, fv, iv, sv);
    // The first float argument wins over the first int, even if the int stands in front of it;
    // without numbers the value is 0.
    float a = fp[0] ? fv[0] : ip[0] ? static_cast<float>(iv[0]) : 0.0f;
    // X is also the target and an operand in X = WRITE(I%) + X, so the result depends on whether X
    // is read before or after the call.
    basic->writevar("X", a + 100);
    // The name is new at each call (N1%, N2% and so on), so the set of variables grows while the
    // calling statement is still being evaluated.
    std::string fresh = "N" + std::to_string(++calls) + "%";
    basic->writevar(fresh.c_str(), calls);
    return a / 2;
}

// Turns step mode on at its second call.
int stepping(yb_ybasic* basic, const char* texts, const unsigned* fp, const unsigned* ip, const unsigned* sp,
             const float* fv, const int* iv, const char* sv)
{
    note("STEP", texts, fp, ip, sp, fv, iv, sv);
    if (++calls == 2)
        basic->stepmode = 1;
    return calls;
}

// A text naming the call, freed by the caller; fails with error 42 at call
// failat and returns no text when its first int argument is 0.
char* naming(yb_ybasic*, const char* texts, const unsigned* fp, const unsigned* ip, const unsigned* sp,
             const float* fv, const int* iv, const char* sv)
{
    note("NAME", texts, fp, ip, sp, fv, iv, sv);
    if (++calls == failat)
        throw yb_err(42);
    // NAME$(5 - I%) gets here on the fifth pass, where the argument is 0, and the case expects
    // error 89 from it.
    if (ip[0] && iv[0] == 0)
        return nullptr;
    std::string text = "call" + std::to_string(calls);
    // Allocated with room for the terminator, as ownership passes to the caller; this goes with
    // the 0 given at registration.
    char* r = new char[text.size() + 1];
    std::copy(text.c_str(), text.c_str() + text.size() + 1, r);
    return r;
}

// A text the function keeps: longer than a string may be, so cut.
char* keeping(yb_ybasic*, const char* texts, const unsigned* fp, const unsigned* ip, const unsigned* sp,
              const float* fv, const int* iv, const char* sv)
{
    // Static, so the returned pointer outlives the call. The next call overwrites the text and may
    // move it.
    static std::string text;
    note("KEEP", texts, fp, ip, sp, fv, iv, sv);
    // The first call makes 4095 characters, the second 4096, the sixth 4100. The case expects 4095
    // for T$ and 12285, three times 4095, for the sum of the other three, so the longer ones must
    // be cut.
    text.assign(static_cast<std::size_t>(4094 + ++calls), 'k');
    return &text[0];
}

// Writes "<n>" to the console itself and answers n.
std::ostream* console = nullptr;
// The number is written before the possible throw, so the output shows the failing call as well,
// and shows which PRINT items were already out when the function ran.
int echoing(yb_ybasic*, const char* texts, const unsigned* fp, const unsigned* ip, const unsigned* sp,
            const float* fv, const int* iv, const char* sv)
{
    note("ECHO", texts, fp, ip, sp, fv, iv, sv);
    *console << '<' << ++calls << '>';
    if (calls == failat)
        throw yb_err(42);
    return calls;
}

// Writes B$ (a text freed and made anew) and answers "abc".
char* setting(yb_ybasic* basic, const char* texts, const unsigned* fp, const unsigned* ip, const unsigned* sp,
              const float* fv, const int* iv, const char* sv)
{
    note("SET", texts, fp, ip, sp, fv, iv, sv);
    // B$ = SET$(0) must still compare equal, because the "abc" of B$ was read before this call
    // replaced it. Y% reaches 4 in four passes only if that earlier text survives the change.
    basic->writevar("B$", ("changed" + std::to_string(++calls)).c_str());
    // A literal must be neither freed nor written to, so this function is registered with 1, as a
    // text it keeps.
    return const_cast<char*>("abc");
}

// Sets a break in front of every NEXT at call failat.
int flagging(yb_ybasic* basic, const char* texts, const unsigned* fp, const unsigned* ip, const unsigned* sp,
             const float* fv, const int* iv, const char* sv)
{
    note("FLAG", texts, fp, ip, sp, fv, iv, sv);
    // With failat 5 the first run stops with X=5 and Y%=15: the fifth pass finishes its body and
    // the break comes in front of its NEXT.
    if (++calls == failat)
        basic->setbreak("NEXT", flbreak_on, flbreak_off);
    return calls;
}

// Interrupts the run at call failat.
int interrupting(yb_ybasic* basic, const char* texts, const unsigned* fp, const unsigned* ip, const unsigned* sp,
                 const float* fv, const int* iv, const char* sv)
{
    note("STOP", texts, fp, ip, sp, fv, iv, sv);
    // The statement that made the call still completes, but the next one does not run: with failat
    // 5, Y% is 1+2+3+4+5=15 while X is only 4.
    if (++calls == failat)
        basic->interrupt();
    return calls;
}

// One interpreter with its program, output and trace. Its constructor resets the shared count and
// log and points console at its own output, so only one session may be in use at a time.
class session {
public:
    // The values serve as indexes into the test's three traces. The first two use the same kind of
    // program stream and differ in compiling; plain runs uncompiled from the other kind of stream.
    enum kind { compiled, text, plain };
    session(kind k, const std::string& source)
        : program(ybtest::makeprogram(k != plain, source)), basic(program.get(), &out, nullptr)
    {
        basic.setcompiled(k == compiled);
        basic.setuserfunint("COUNT%", counting);
        basic.setuserfunfloat("WRITE", writing);
        basic.setuserfunint("STEP%", stepping);
        // The last argument tells who owns the returned text: 0 for one the caller frees, 1 for
        // one the function keeps.
        basic.setuserfunstring("NAME$", naming, 0);
        basic.setuserfunstring("KEEP$", keeping, 1);
        basic.setuserfunstring("SET$", setting, 1);
        basic.setuserfunint("ECHO%", echoing);
        basic.setuserfunint("FLAG%", flagging);
        basic.setuserfunint("STOP%", interrupting);
        console = &out;
        seen.clear();
        calls = 0;
    }

    // Runs the same interpreter repeatedly without reloading, so each run goes on from where the
    // last stop or error left it. Each run adds one trace entry, and a final entry holds the
    // output and the calls of all of them.
    void run(int times)
    {
        for (int k = 0; k < times; ++k) {
            std::string stop;
            try {
                stop = std::to_string(basic.run());
            } catch (const yb_err& e) {
                stop = "error " + std::to_string(e.getcode());
            }
            // Set to 0 first, so that the trace has a definite value even when the program has not
            // made the variable yet.
            float x = 0;
            int y = 0;
            basic.readvar("X", &x);
            basic.readvar("Y%", &y);
            // Only the first 12 characters go into the trace, with the full length behind them, so
            // a text of 4095 characters stays readable in a failure message.
            std::string text;
            basic.readvar("T$", &text);
            char line[200];
            // Takes the program line at the place of the stop, so a wrong stream position shows
            // even if all the values agree.
            yb_loadbreakstr(program.get(), sizeof line, nullptr, line, nullptr);
            trace.push_back(stop + " X=" + std::to_string(x) + " Y%=" + std::to_string(y) + " T$=" + text.substr(0, 12) + "(" + std::to_string(text.size()) + ") at '" + line + "'");
        }
        trace.push_back("out '" + out.str() + "' seen '" + seen + "'");
    }

    // The order of these members matters: basic takes pointers to program and out, so both must be
    // built before it and destroyed after it.
    std::unique_ptr<std::istream> program;
    std::ostringstream out;
    yb_ybasic basic;
    std::vector<std::string> trace;
};

struct hostcase {
    const char* name;
    const char* program;
    // Counted over all the host functions and all the runs of the case; 0 for no such call.
    int failat;
    int runs;
    const char* expect; // a part of the compiled trace
};

// The expected values follow from the call count. In the text function case each pass makes three
// calls, so call 14 is the second of pass five: T$ is already call13, Y% is 1 from call8 in pass
// three, and X is 5+5+5+6=21, the lengths of call3, call6, call9 and call12.
const hostcase cases[] = {
    {"arguments of every type",
     "FOR I% = 1 TO 6\nX = COUNT%( I% , I% * 1.5,\"t\" + \"u\" ) + X\nY% = 2 * COUNT%(X, \"a\", \"bc\") - 1 + Y%\n"
     "Z% = COUNT%()\nNEXT I%\nPRINT X; Y%; Z%\n",
     0, 1, "COUNT [ I% ] [ I% * 1.5] [\"t\" + \"u\" ] f1=9.000000 i0=6 s2=tu;"},
    {"numbers only, floats and ints mixed: the block laid out once",
     "FOR I% = 1 TO 3\nX = COUNT%(I% * 0.5, I%, 2, X) + X\nNEXT I%\nPRINT X\n", 0, 1,
     "COUNT [I% * 0.5] [ I%] [ 2] [ X] f0=1.500000 f3=3.000000 i1=3 i2=2;"},
    {"a loop of calls whose function sets a break in front of NEXT on its fifth call",
     "FOR I% = 1 TO 8\nY% = Y% + FLAG%(I%)\nX = X + 1\nNEXT I%\nPRINT X; Y%\n", 5, 3, "X=5.000000 Y%=15"},
    {"a loop of calls whose function interrupts the run on its fifth call",
     "FOR I% = 1 TO 8\nY% = Y% + STOP%()\nX = X + 1\nNEXT I%\nPRINT X; Y%\n", 5, 2, "X=4.000000 Y%=15"},
    {"an error at the sixth call in a loop of calls, then the run goes on",
     "FOR I% = 1 TO 8\nLET Y% = Y% + COUNT%(I%)\nX = X + 1\nNEXT I%\nPRINT X; Y%\n", 6, 2, "error 42 X=5.000000 Y%=15"},
    {"a loop of calls in a GOSUB, the function writing the target and making variables",
     "FOR I% = 1 TO 5\nGOSUB 10\nY% = Y% + 1\nNEXT I%\nPRINT X; Y%\nEND\n10 X = WRITE(I%) + X\nRETURN\n", 0, 1,
     "WRITE [I%] i0=5;"},
    {"an error at the fifth call, then the run goes on",
     "PRINT \"a\"\nFOR I% = 1 TO 8\nX = X + COUNT%(I%)\nNEXT I%\nPRINT X\n", 5, 3, "error 42"},
    {"an error at the eighth call inside a longer sum",
     "FOR I% = 1 TO 6\nY% = Y% + COUNT%(I%) * 3 + COUNT%(I% + 1) - I%\nNEXT I%\nPRINT Y%\n", 8, 2, "error 42"},
    {"a division after the call stays on the text",
     "FOR I% = 1 TO 4\nX = COUNT%(I%) / (3 - I%)\nNEXT I%\n", 0, 2, "error 1"},
    {"the function writes the target and makes variables",
     "FOR I% = 1 TO 5\nX = WRITE(I%) + X\nY% = Y% + N1% + INT%(X)\nNEXT I%\nPRINT X; Y%\n", 0, 1, "WRITE [I%] i0=5;"},
    {"calls in conditions, both ways taken, then an error",
     "FOR I% = 1 TO 9\nIF COUNT%(I%) - 2 * (I% / 2) * 2 > I% THEN\nY% = Y% + 1\nELSE\nY% = Y% + 10\nENDIF\n"
     "IF I% < COUNT%() THEN X = X + 1\nNEXT I%\n",
     15, 2, "error 42"},
    {"the function turns step mode on",
     "FOR I% = 1 TO 4\nY% = STEP%(I%) + Y%\nX = X + 1\nNEXT I%\n", 0, 3, "STEP [I%] i0=2;"},
    {"text functions in assignments and conditions, an error at the 14th call",
     "FOR I% = 1 TO 7\nT$ = NAME$(I%, T$)\nIF NAME$() = \"call8\" THEN Y% = Y% + 1\n"
     "X = X + LEN%(NAME$(\"a\", 2.5))\nNEXT I%\nPRINT T$; X; Y%\n",
     14, 2, "error 42 X=21.000000 Y%=1 T$=call13(6)"},
    {"a text function that returns no text",
     "FOR I% = 1 TO 7\nT$ = NAME$(5 - I%)\nNEXT I%\n", 0, 2, "error 89"},
    {"a variable's text read before a call that changes the variable",
     "FOR I% = 1 TO 4\nB$ = \"abc\"\nIF B$ = SET$(0) THEN Y% = Y% + 1\nB$ = \"abc\"\nT$ = NAME$(B$, SET$(I%))\n"
     "NEXT I%\n",
     0, 1, "Y%=4 T$=call12"},
    {"calls in PRINT, the function writing to the console too, an error at the 11th call",
     "B$ = \"b\"\nFOR I% = 1 TO 6\nPRINT ECHO%(I%) * 2; B$; I%\nPRINT NAME$(I%); \"-\";\nPRINT , ECHO%(0)\n"
     "PRINT I%, ECHO%(1)\nNEXT I%\n",
     11, 2, "out '<1>2b1\ncall2-\t<3>3\n1\t<4>4\n<5>10b2\n"},
    {"a text the function keeps, cut to a string's length",
     "FOR I% = 1 TO 3\nT$ = KEEP$(T$)\nY% = Y% + LEN%(KEEP$())\nNEXT I%\nPRINT LEN%(T$); Y%\n", 0, 1,
     "out '409512285"},
};

class CompiledHost : public ::testing::TestWithParam<hostcase> {};

// Runs each case in all three kinds and compares whole traces, so a difference in any stop, value,
// line, output or argument fails it.
TEST_P(CompiledHost, CallsAsFromTheText)
{
    const hostcase& c = GetParam();
    std::vector<std::string> traces[3];
    for (int k : {session::compiled, session::text, session::plain}) {
        // Set ahead of each session, whose constructor resets the call count but not this.
        failat = c.failat;
        session s(static_cast<session::kind>(k), c.program);
        s.run(c.runs);
        traces[k] = s.trace;
    }
    // Both of these run from the text, so a difference here comes from the kind of stream and not
    // from compiling.
    EXPECT_EQ(traces[session::plain], traces[session::text]);
    EXPECT_EQ(traces[session::plain], traces[session::compiled]);
    std::string all;
    for (const std::string& line : traces[session::compiled])
        all += line + "\n";
    // Guards against traces that agree but are all wrong; the full trace is printed when the part
    // is not found.
    EXPECT_NE(all.find(c.expect), std::string::npos) << all;
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them unique, so
// other characters become underscores, and two case names must differ in more than punctuation.
INSTANTIATE_TEST_SUITE_P(All, CompiledHost, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<hostcase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

} // namespace
