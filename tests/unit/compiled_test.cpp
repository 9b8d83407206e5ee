// Compiled statements against the text path: the same host actions between
// runs (step mode, break flags, a new text with a breakpoint, written
// variables, reset) give the same stops, values and lines either way.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "ybasic.h"

namespace {

const char* const loop = "FOR I% = 1 TO 50\n"
                         "X% = X% + I%\n"
                         "IF X% > 100 THEN Y% = Y% + 1\n"
                         "GOSUB 100\n"
                         "NEXT I%\n"
                         "PRINT X%; Y%; Z%\n"
                         "END\n"
                         "100 Z% = Z% + 2\n"
                         "RETURN\n";

// One interpreter over a program, and what its runs showed.  A program in
// memory runs compiled or from its text; a string stream has no cache.
class session {
public:
    enum kind { compiled, text, plain };
    session(kind k, const std::string& source)
        : program(ybtest::makeprogram(k != plain, source)), basic(program.get(), &out, nullptr)
    {
        basic.setcompiled(k == compiled);
    }

    // Runs once and notes the stop (or the error), the variables and the
    // line the program stream stands on.
    void run()
    {
        std::string stop;
        try {
            stop = std::to_string(basic.run());
        } catch (const yb_err& e) {
            stop = "error " + std::to_string(e.getcode());
        }
        int x = 0, y = 0, z = 0;
        basic.readvar("X%", &x);
        basic.readvar("Y%", &y);
        basic.readvar("Z%", &z);
        char line[200];
        yb_loadbreakstr(program.get(), sizeof line, nullptr, line, nullptr);
        trace.push_back(stop + " X%=" + std::to_string(x) + " Y%=" + std::to_string(y) + " Z%=" +
                        std::to_string(z) + " at '" + line + "' out '" + out.str() + "'");
    }
    // The same text again, loaded anew.
    void reload(const std::string& source)
    {
        if (auto* memory = dynamic_cast<yb_memorystream*>(program.get()))
            memory->settext(source);
        else
            program.reset(new std::istringstream(source));
        basic.load(program.get(), 0);
    }

    std::unique_ptr<std::istream> program;
    std::ostringstream out;
    yb_ybasic basic;
    std::vector<std::string> trace;
};

// The script run three ways; the traces must be equal.
void expectsame(const std::string& source, const std::function<void(session&)>& script)
{
    session compiled(session::compiled, source), text(session::text, source), plain(session::plain, source);
    script(compiled);
    script(text);
    script(plain);
    EXPECT_EQ(plain.trace, text.trace);
    EXPECT_EQ(plain.trace, compiled.trace);
}

TEST(Compiled, StepModeAndBreakFlagsSetBetweenRuns)
{
    expectsame(loop, [](session& s) {
        s.basic.setbudget(60);
        s.run(); // the loop is compiled by now
        s.basic.stepmode = 1;
        s.run();
        s.run();
        s.basic.stepmode = 0;
        s.basic.setbreak("GOSUB", flbreak_on, flbreak_off);
        s.run();
        s.run();
        s.basic.setbreak("GOSUB", flbreak_off, flbreak_off);
        s.basic.setbreak("NEXT", flbreak_off, flbreak_on);
        s.run();
        s.basic.setbreak("NEXT", flbreak_off, flbreak_off);
        // A break flag set through the operator itself counts as well.
        s.basic.findoperator(yb_type_namestatic("RETURN"))->after = flbreak_on;
        s.run();
        s.basic.findoperator(yb_type_namestatic("RETURN"))->after = flbreak_off;
        s.run();
        s.basic.setbudget(0);
        s.run();
    });
}

TEST(Compiled, VariablesWrittenAndResetBetweenRuns)
{
    expectsame(loop, [](session& s) {
        s.basic.setbudget(45);
        s.run();
        s.basic.writevar("X%", 1000);
        s.basic.writevar("I%", 48);
        s.run();
        s.basic.reset(1);
        s.run(); // NEXT without its FOR
    });
}

TEST(Compiled, BreakpointInANewText)
{
    std::string marked = loop;
    marked.replace(marked.find("GOSUB 100"), 0, "@ ");
    expectsame(loop, [&marked](session& s) {
        s.basic.setbudget(60);
        s.run();
        s.reload(marked);
        s.basic.setbudget(0);
        s.run();
        s.run();
    });
}

TEST(Compiled, SpunLoopsUnderABudgetAndBreakFlags)
{
    // Compiled, a loop of assignments and IFs runs turn after turn without
    // the chain between its statements, counting them under a budget as the
    // chain counts them, and not at all while a keyword carries a break
    // flag.
    const char* loops = "FOR I% = 1 TO 40\n"
                        "X% = X% + I%\n"
                        "NEXT I%\n"
                        "FOR J% = 1 TO 30\n"
                        "IF J% > 20 THEN\n"
                        "Y% = Y% + J% * 2\n"
                        "ELSE\n"
                        "Y% = Y% - 1\n"
                        "ENDIF\n"
                        "IF J% = 25 THEN Z% = Y%\n"
                        "NEXT J%\n"
                        "Z% = Z% + 7\n";
    expectsame(loops, [](session& s) {
        // Two runs with the flag set through the operator, then a run under
        // a budget with the flag off again.
        auto flagged = [&s](const char* keyword, flbreak yb_operator::*flag, unsigned long long budget) {
            yb_operator* op = s.basic.findoperator(yb_type_namestatic(keyword));
            s.basic.setbudget(0);
            op->*flag = flbreak_on;
            s.run();
            s.run();
            op->*flag = flbreak_off;
            s.basic.setbudget(budget);
            s.run();
        };
        // Slices of a few statements, each counted as the text counts them.
        s.basic.setbudget(7);
        for (int slice = 0; slice < 12; ++slice)
            s.run();
        s.basic.setbudget(25);
        s.run();
        flagged("NEXT", &yb_operator::after, 41);
        flagged("ENDIF", &yb_operator::before, 50);
        s.basic.setbudget(0);
        s.run();
    });
}

TEST(Compiled, InterruptBetweenRuns)
{
    expectsame(loop, [](session& s) {
        s.basic.setbudget(70);
        s.run();
        s.basic.interrupt();
        s.run();
        s.basic.setbudget(0);
        s.run();
    });
}

float zero(yb_ybasic*, const char*, const unsigned*, const unsigned*, const unsigned*, const float*, const int*,
           const char*)
{
    return 0;
}

TEST(Compiled, LoopNotEnteredAfterANameBecameAFunction)
{
    // The scan past a loop that is not entered passes "NEXT FOO" while FOO
    // names nothing; once FOO is a function, the same scan fails with 69.
    const char* text = "FOR R% = 1 TO 6\n"
                       "FOR I = 1 TO 0\n"
                       "NEXT FOO\n"
                       "NEXT I\n"
                       "X% = X% + 1\n"
                       "NEXT R%\n";
    expectsame(text, [](session& s) {
        s.basic.setbudget(10);
        s.run();
        s.basic.setuserfunfloat("FOO", zero);
        s.run();
    });
}

} // namespace

// A program whose lexemes outgrow the room the memory limit leaves them is
// kept only in part; compiled statements, which chain from lexeme to lexeme,
// then stay off, and it runs as from any other stream (a fuzzing finding:
// the compiled chain failed the sieve's FOR with error 8).
TEST(CompiledPartialCache, AProgramKeptInPartRunsAsFromAStringStream)
{
    std::ifstream file(std::string(YB_FUZZ_REGRESSIONS) + "/partial_cache.bas", std::ios_base::binary);
    std::ostringstream text;
    text << file.rdbuf();
    auto runs = [](std::istream& program) {
        std::ostringstream out;
        std::istringstream input;
        yb_ybasic basic(nullptr, &out, &input);
        basic.setbudget(100);
        basic.setmemorylimit(256u << 10);
        std::string stops;
        unsigned code = ybtest::errorcode([&] {
            basic.load(&program, 1);
            for (int calls = 0; calls < 10; ++calls) {
                int stop = basic.run();
                stops += static_cast<char>('0' + stop);
                if (stop != BUDGETEND)
                    break;
            }
        });
        return std::to_string(code) + " " + stops + " " + std::to_string(yb_linenumber(&program)) + "\n" + out.str();
    };
    std::istringstream plain(text.str());
    yb_memorystream memory(text.str());
    EXPECT_EQ(runs(plain), runs(memory));
}
