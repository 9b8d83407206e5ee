// Console input and DATA items of arbitrary bytes, read by INPUT and READ.
#include <sstream>
#include <string>

#include "fuzz_common.h"
#include "ybasic.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    if (size == 0)
        return 0;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string text;
    std::istringstream input;
    // The low bit picks the path: an odd byte sends the rest to INPUT as console text, an even one
    // puts it into the program.
    if (data[0] & 1) {
        text = "DIM Z(3)\nINPUT A, B$, C%\nINPUT Z(2), D\nINPUT E$\nPRINT A; B$; C%; Z(2); D; E$\n";
        input.str(bytes);
    } else {
        // RESTORE makes the last READ begin again at the first item. A newline among the bytes
        // ends the DATA line, and what follows is program text.
        text = "DIM Z(3)\nREAD A, B$, C%\nREAD Z(2), D\nRESTORE\nREAD E$\nPRINT A; B$; C%; Z(2); D; E$\nDATA " + bytes;
    }
    std::istringstream program(text);
    discardstream output;
    try {
        yb_ybasic basic(&program, &output, &input);
        basic.run();
    } catch (const yb_err&) {
    }
    return 0;
}
