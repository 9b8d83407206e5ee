// ybhost: runs one BASIC program file as yb15 does, with one host function
// of its own, MIX%(A, B) = (A * 31 + B) mod 1000 of two integers.  The
// host-function workload of run.sh (workloads/j_hostcall.bas) calls it in
// its inner loop.
//
//   ybhost [-oFILE] program.bas
//
// PRINT goes to FILE (default standard output), INPUT reads standard input.
// The exit code is 0 when the program ran to its last line or to END; an
// error ends with its code (1 when that would be 0), any other stop with 1.
// Failures are told on standard error.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "ybasic.h"

namespace {

// Exactly two int arguments, nothing else: error 23 otherwise, as the
// built-ins answer a wrong argument list.
int mix(yb_ybasic*, const char*, const unsigned* floatpos, const unsigned* intpos, const unsigned* strpos,
        const float*, const int* intval, const char*)
{
    if (floatpos[0] != 0 || intpos[0] != 2 || strpos[0] != 0)
        yb_errorgeneration(yb_err23);
    return static_cast<int>((static_cast<long long>(intval[0]) * 31 + intval[1]) % 1000);
}

int fail(const std::string& message)
{
    std::cerr << "ybhost: " << message << std::endl;
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    const char* filename = nullptr;
    const char* outputname = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-o", 2) == 0)
            outputname = argv[i] + 2;
        else if (argv[i][0] != '-' && !filename)
            filename = argv[i];
        else
            return fail(std::string("unknown argument ") + argv[i] + " (usage: ybhost [-oFILE] program.bas)");
    }
    if (!filename)
        return fail("no program file (usage: ybhost [-oFILE] program.bas)");
    std::ifstream file(filename, std::ios_base::in | std::ios_base::binary);
    std::ostringstream text;
    if (!(text << file.rdbuf()))
        return fail(std::string("cannot read ") + filename);
    std::ofstream output;
    if (outputname) {
        output.open(outputname);
        if (!output)
            return fail(std::string("cannot write ") + outputname);
    }

    // A program held in memory runs compiled, as in yb15.
    yb_memorystream program(text.str());
    yb_ybasic basic(nullptr, outputname ? static_cast<std::ostream*>(&output) : &std::cout, &std::cin);
    basic.setuserfunint("MIX%", mix);
    int code;
    try {
        basic.load(&program, 1);
        code = basic.run();
    } catch (const yb_err& e) {
        std::ostringstream release;
        e.release(&release, yb_errmessage);
        std::string message = release.str();
        message.erase(std::remove(message.begin(), message.end(), '\0'), message.end());
        char before[256], current[256], after[256];
        yb_loadbreakstr(&program, sizeof current, before, current, after);
        fail(std::string(filename) + " ended with an error in line " + std::to_string(yb_linenumber(&program)) +
             " (" + current + "):" + message);
        return e.getcode() ? static_cast<int>(e.getcode()) : 1;
    }
    if (code != ENDFILEEND && code != ENDOPERATORDETECT)
        return fail(std::string(filename) + " stopped with stop code " + std::to_string(code));
    if (outputname)
        output.close();
    else
        std::cout.flush();
    if (outputname ? output.fail() : std::cout.fail())
        return fail("the output could not be written");
    return 0;
}
