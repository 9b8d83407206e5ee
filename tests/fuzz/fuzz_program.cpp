// Loads and runs an arbitrary program.  Every loop passes NEXT, GOTO, GOSUB
// or RETURN, so break-before flags on them and a cap on run calls bound the
// run.  A yb_err is an expected outcome; anything else is a finding.
#include <sstream>
#include <string>

#include "fuzz_common.h"
#include "ybasic.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_enter_tempdir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    std::istringstream program(std::string(reinterpret_cast<const char*>(data), size));
    std::istringstream input;
    discardstream output;
    try {
        yb_ybasic basic(nullptr, &output, &input);
        for (const char* name : {"NEXT", "GOTO", "GOSUB", "RETURN"})
            basic.setbreak(name, flbreak_on, flbreak_off);
        basic.load(&program, 1);
        for (int calls = 0; calls < 300; ++calls) {
            int stop = basic.run();
            if (stop != BREAKBEFOREOPERATOR && stop != BREAKPOINTEND)
                break;
        }
        char before[64], current[64], after[64];
        yb_loadbreakstr(&program, sizeof before, before, current, after);
        yb_linenumber(&program);
    } catch (const yb_err&) {
        char before[64], current[64], after[64];
        yb_loadbreakstr(&program, sizeof before, before, current, after);
    }
    return 0;
}
