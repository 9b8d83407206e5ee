// Arbitrary reference texts against an interpreter holding a few variables,
// arrays and functions.  The first byte picks the operation.
#include <sstream>
#include <string>

#include "fuzz_common.h"
#include "ybasic.h"

namespace {
float hostfun(yb_ybasic* basic, const char*, const unsigned*, const unsigned*, const unsigned*, const float*,
              const int*, const char*)
{
    // Starts at 0 so that the sum and the result are defined even if the read stores nothing.
    float v = 0;
    basic->readvar("X", &v);
    basic->writevar("Y", v + 1);
    return v;
}

const char setup[] =
    "X = 1.5\nN% = 2\nS$ = \"abc\"\nDIM A(3, 4), B%(5), C$(2)\nA(2, 3) = 7\nB%(5) = 9\nC$(1) = \"x\"\n";
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte is spent on the choice of operation; an input of one byte leaves an empty
    // name.
    std::string name(reinterpret_cast<const char*>(data) + 1, size - 1);
    discardstream output;
    std::istringstream program(setup);
    yb_ybasic basic(&program, &output, nullptr);
    basic.setuserfunfloat("HF", hostfun);
    // Runs outside the try block, so a yb_err thrown by the fixed setup is not swallowed as an
    // expected outcome.
    basic.run();
    // Every entry is at least 1, the lowest index an array takes; the functor gets a bare pointer
    // without a length.
    const unsigned indices[20] = {1, 2, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    yb_functoraccessarray element(indices);
    // As a C string the name ends at its first NUL, whatever follows it in the input.
    const char* text = name.c_str();
    try {
        float f = 0;
        int i = 0;
        std::string s;
        unsigned count = 0;
        switch (data[0] % 10) {
        case 0: basic.writevar(text, 2.5f); break;
        case 1: basic.writevar(text, "text"); break;
        case 2: basic.writevar(text, 3); break;
        case 3: basic.writevar(text, 1.0f, yb_functorfindvar()); break;
        case 4: basic.writevar(text, 4.0f, element); break;
        case 5: basic.readvar(text, &f); break;
        case 6: basic.readvar(text, &i, &element); break;
        case 7: basic.readvar(text, &s); break;
        case 8: basic.gettypevar(text); basic.gettypearray(text); break;
        default: basic.getarraysize(text, &count); break;
        }
    } catch (const yb_err&) {
    }
    return 0;
}
