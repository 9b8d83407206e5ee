// restore() on arbitrary bytes.  The input is either a snapshot as it is, or
// a list of edits made to a real snapshot of a fixed program (taken after a
// number of statements the input chooses) with its checksum made right
// again, so that the edits reach every field behind the checksum.  A
// snapshot that is refused must leave the interpreter exactly as it was (its
// own snapshot and the memory it holds); one that is taken must run on under
// a budget and a memory limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "../../lib/interpreter/yb_snapshotformat.h"
#include "fuzz_common.h"
#include "ybasic.h"

namespace {

const char* const program = "DIM A%(4, 3), B$(5)\n"
                            "OPEN 'f.txt' FOR OUTPUT AS FILE #3\n"
                            "FOR I% = 1 TO 4\n"
                            "A%(I%, 2) = I% * 7\n"
                            "B$(I%) = 'v' + D2STR$(I%)\n"
                            "READ X, S$\n"
                            "PRINT #3; X; S$\n"
                            "GOSUB 100\n"
                            "NEXT I%\n"
                            "CLOSE #3\n"
                            "OPEN 'f.txt' FOR INPUT AS FILE #4\n"
                            "INPUT #4, Y\n"
                            "END\n"
                            "100 R = RND\n"
                            "FOR J = 1 TO 2 STEP 0.5\n"
                            "NEXT J\n"
                            "RETURN\n"
                            "DATA 1, 'a', 2, 'b', 3, 'c', 4, 'd'\n";

const unsigned budget = 100;
const int maxruns = 10;
const std::size_t memorylimit = 1u << 20;

struct machine {
    yb_memorystream text{program};
    std::ostringstream out;
    std::istringstream input{"1\n2\n"};
    yb_ybasic basic{nullptr, &out, &input};
    machine()
    {
        basic.setfileroot(".");
        basic.setmemorylimit(memorylimit);
        basic.load(&text, 1);
    }
};

// A real snapshot after the statements, edited: each edit is a 16-bit
// offset and a byte XORed in there.
std::string edited(const std::uint8_t* data, std::size_t size)
{
    machine source;
    source.basic.setbudget(data[0]);
    source.basic.run();
    std::string bytes = source.basic.snapshot();
    if (data[1] & 1)
        bytes.resize((data[1] >> 1) * bytes.size() / 128);
    for (std::size_t i = 2; i + 2 < size && !bytes.empty(); i += 3)
        bytes[(data[i] | data[i + 1] << 8) % bytes.size()] ^= static_cast<char>(data[i + 2]);
    if (bytes.size() > yb_snapchecksumsize) {
        std::size_t body = bytes.size() - yb_snapchecksumsize;
        std::uint64_t sum = yb_snaphash(bytes.data(), body);
        for (int k = 0; k < 8; ++k)
            bytes[body + k] = static_cast<char>((sum >> (8 * k)) & 0xff);
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_enter_tempdir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    yb_seedrandom(1);
    std::string bytes = data[0] == 0xff ? std::string(reinterpret_cast<const char*>(data + 1), size - 1)
                                        : edited(data, size);
    // The target stops at its first statement, before its own OPEN empties
    // the file that the snapshot's channel reopens.
    machine target;
    target.basic.setbudget(1);
    target.basic.run();
    std::string before = target.basic.snapshot();
    std::size_t held = target.basic.memoryused();
    try {
        target.basic.restore(bytes);
    } catch (const yb_err&) {
        if (target.basic.snapshot() != before || target.basic.memoryused() != held)
            std::abort();
        return 0;
    }
    try {
        target.basic.setbudget(budget);
        for (int calls = 0; calls < maxruns && target.basic.run() == BUDGETEND; ++calls) {
        }
        target.basic.restore(target.basic.snapshot());
    } catch (const yb_err&) {
    }
    return 0;
}
