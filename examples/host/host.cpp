// A complete host: a function of the host's own, variables written before
// and read after the run, the program's input given by the host, and an
// error caught and reported with the program line it stopped in.
#include <iostream>
#include <sstream>
#include <string>

#include "ybasic/ybasic.hpp"

namespace {

// Runs one program; its exit status: 0, or the error code.
int runprogram(const std::string& text, int& calls)
{
    ybasic::Interpreter basic;
    std::ostringstream output;
    basic.setOutput(output);
    basic.addInput("7\n");
    // TWICE(x): twice its argument, counting its calls in the host's own
    // variable.
    basic.define("TWICE", [&calls](const ybasic::Arguments& args) {
        ++calls;
        return 2 * args[0].number();
    });
    try {
        basic.load(text);
        basic.set("RATE", 1.5);
        ybasic::Stop stop = basic.run();
        std::cout << output.str() << "stopped: " << ybasic::stopName(stop)
                  << ", TOTAL = " << basic.get<double>("TOTAL").value_or(0) << "\n";
        return 0;
    } catch (const ybasic::Error& e) {
        std::cout << output.str() << "error " << e.code() << " (" << e.what() << ") in line " << e.line() << ": "
                  << e.current() << "\n";
        return e.code();
    }
}

} // namespace

int main()
{
    int calls = 0;
    int ok = runprogram("INPUT N\nTOTAL = TWICE(N) * RATE\nPRINT \"N =\"; N\n", calls);
    int failed = runprogram("PRINT 1\nX = 1 / 0 + 2\nPRINT 2\n", calls);
    std::cout << "TWICE called " << calls << " time(s)\n";
    return ok == 0 && failed == 1 && calls == 1 ? 0 : 1;
}
