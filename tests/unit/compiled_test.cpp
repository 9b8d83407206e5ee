// Compiled statements against the text path: the same host actions between
// runs (step mode, break flags, a new text with a breakpoint, written
// variables, reset) give the same stops, values and lines either way.
#include <gtest/gtest.h>

#include <functional>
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

// One interpreter over a program in memory, and what its runs showed.
class session {
public:
    session(bool compiled, const std::string& text) : program(text), basic(&program, &out, nullptr)
    {
        basic.setcompiled(compiled);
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
        yb_loadbreakstr(&program, sizeof line, nullptr, line, nullptr);
        trace.push_back(stop + " X%=" + std::to_string(x) + " Y%=" + std::to_string(y) + " Z%=" +
                        std::to_string(z) + " at '" + line + "' out '" + out.str() + "'");
    }

    yb_memorystream program;
    std::ostringstream out;
    yb_ybasic basic;
    std::vector<std::string> trace;
};

// The script run on both paths; the traces must be equal.
void expectsame(const std::string& text, const std::function<void(session&)>& script)
{
    session compiled(true, text), plain(false, text);
    script(compiled);
    script(plain);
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
        s.program.settext(marked);
        s.basic.load(&s.program, 0);
        s.basic.setbudget(0);
        s.run();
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

} // namespace
