// A tiny project built against the installed library, through both faces.
#include <sstream>

#include "ybasic.h"
#include "ybasic/ybasic.hpp"

// The exit status is 0 only when both faces work: the low-level one must read X% back as an int,
// the facade must call a host lambda from the program, TWICE(21) giving 42.
int main()
{
    std::istringstream program("X% = 6 * 7\n");
    yb_ybasic low(&program, nullptr, nullptr);
    int x = 0;
    bool lowworks = low.run() == ENDFILEEND && low.readvar("X%", &x) && x == 42;

    ybasic::Interpreter basic;
    basic.define("TWICE", [](const ybasic::Arguments& args) { return 2 * args[0].number(); });
    basic.load("Y = TWICE(21)\n");
    bool facadeworks = basic.run() == ybasic::Stop::EndOfProgram && basic.get<double>("Y") == 42.0;
    return lowworks && facadeworks ? 0 : 1;
}
