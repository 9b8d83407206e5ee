// A complete host: its own streams, a registered function, variables
// written before and read after the run, and an error caught and reported
// with the program lines around it.
#include <iostream>
#include <sstream>
#include <string>

#include "ybasic.h"

namespace {

// Host functions reach their host object through hostdata.
struct host {
    int calls = 0;
};

// TWICE(x): twice the first number argument.
float twice(yb_ybasic* basic, const char*, const unsigned* floatpos, const unsigned* intpos, const unsigned*,
            const float* floatval, const int* intval, const char*)
{
    static_cast<host*>(basic->hostdata)->calls++;
    if (floatpos[0])
        return 2 * floatval[0];
    return intpos[0] ? 2.0f * static_cast<float>(intval[0]) : 0.0f;
}

int runprogram(const std::string& text, host& h)
{
    std::istringstream program(text);
    std::ostringstream output;
    std::istringstream input("7\n");
    yb_ybasic basic(nullptr, &output, &input);
    basic.hostdata = &h;
    basic.setuserfunfloat("TWICE", twice);
    try {
        basic.load(&program, 1);
        basic.writevar("RATE", 1.5f);
        int stop = basic.run();
        float total = 0;
        basic.readvar("TOTAL", &total);
        std::cout << output.str() << "stop code " << stop << ", TOTAL = " << total << "\n";
        return 0;
    } catch (const yb_err& e) {
        char before[256], current[256], after[256];
        unsigned line = yb_linenumber(&program);
        yb_loadbreakstr(&program, sizeof before, before, current, after);
        std::cout << output.str() << "error " << e.getcode() << " (" << yb_errmessage[e.getcode()] << ") near line "
                  << line << ": " << current << "\n";
        return static_cast<int>(e.getcode());
    }
}

} // namespace

int main()
{
    host h;
    int ok = runprogram("INPUT N\nTOTAL = TWICE(N) * RATE\nPRINT \"N =\"; N\n", h);
    int failed = runprogram("PRINT 1\nX = 1 / 0 + 2\nPRINT 2\n", h);
    std::cout << "TWICE called " << h.calls << " time(s)\n";
    return ok == 0 && failed == 1 && h.calls == 1 ? 0 : 1;
}
