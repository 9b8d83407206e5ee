// Loads and runs an arbitrary program three times: from a
// std::istringstream, and twice from a yb_memorystream, whose lexemes and
// expressions the interpreter caches and whose statements run compiled from
// their second run on, once so and once with compiled statements turned off
// (every statement from its text, its expressions compiled once they have
// run from their text).  The first stream has neither: every statement and
// every expression runs from its text.  All runs must print the same, stop
// the same way and fail with the same code.  A statement budget per run call and a cap on run calls bound
// the time of each run, a memory limit its size.  A yb_err is an expected
// outcome; anything else is a finding.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "fuzz_common.h"
#include "ybasic.h"

namespace {

// The clock is replaced so that both runs see the same texts.
char* fixedtime(yb_ybasic*, const char*, const unsigned*, const unsigned*, const unsigned*, const float*,
                const int*, const char*)
{
    static char text[] = "1-2-2000";
    return text;
}

// Host functions whose every call shows in the output: they print their
// argument texts, count the calls in a variable and fail for a first int
// argument of 7, so that a call made twice, left out or given other texts or
// values makes the two runs differ.
std::ostream* hostout = nullptr;
int hostcalls = 0;

// Shows the call; answers its first int argument (0 without one).
unsigned showcall(yb_ybasic* basic, const char* texts, const unsigned* floatpos, const unsigned* intpos,
                  const unsigned* strpos, const float* floatval, const int* intval, const char* strval)
{
    *hostout << '<';
    for (unsigned k = 0; k < floatpos[0] + intpos[0] + strpos[0]; ++k) {
        *hostout << texts << '|';
        texts += std::char_traits<char>::length(texts) + 1;
    }
    for (unsigned k = 0; k < strpos[0]; ++k) {
        *hostout << strval << '|';
        strval += std::char_traits<char>::length(strval) + 1;
    }
    *hostout << (floatpos[0] ? floatval[0] : 0.0f) << '>';
    basic->writevar("HOSTCALLS%", ++hostcalls);
    if (intpos[0] && intval[0] == 7)
        throw yb_err(42);
    return intpos[0] ? static_cast<unsigned>(intval[0]) : 0u;
}

// HOST%: a number from the count of calls.
int hostcount(yb_ybasic* basic, const char* texts, const unsigned* floatpos, const unsigned* intpos,
              const unsigned* strpos, const float* floatval, const int* intval, const char* strval)
{
    unsigned first = showcall(basic, texts, floatpos, intpos, strpos, floatval, intval, strval);
    return static_cast<int>(static_cast<unsigned>(hostcalls) * 3u + first);
}

// HOST$: a text from the count of calls, freed by the caller; none for a
// first int argument of 8.
char* hosttext(yb_ybasic* basic, const char* texts, const unsigned* floatpos, const unsigned* intpos,
               const unsigned* strpos, const float* floatval, const int* intval, const char* strval)
{
    unsigned first = showcall(basic, texts, floatpos, intpos, strpos, floatval, intval, strval);
    if (intpos[0] && first == 8)
        return nullptr;
    std::string text = "h" + std::to_string(hostcalls);
    char* r = new char[text.size() + 1];
    std::char_traits<char>::copy(r, text.c_str(), text.size() + 1);
    return r;
}

// Small enough that an endless loop or the largest array costs about as much
// as an ordinary program.
const unsigned long long budget = 100;
const int maxruns = 10;
const std::size_t memorylimit = 256u << 10;

// OPEN and KILL stay inside the working directory: no absolute name and no
// name that climbs out of it.
bool insideworkdir(const char* name, yb_fileaccess, std::string&)
{
    std::filesystem::path path(name);
    if (path.has_root_path())
        return false;
    for (const auto& part : path)
        if (part == "..")
            return false;
    return true;
}

struct outcome {
    std::string printed;
    std::string stops;
    unsigned error = 0;
    std::string lines;
};

// Both runs start from an empty working directory: what one run's OPEN and
// KILL did must not change what the other finds.
void emptyworkdir()
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(".", ec))
        std::filesystem::remove_all(entry.path(), ec);
}

outcome runonce(std::istream& program, bool compiled = true)
{
    emptyworkdir();
    outcome o;
    std::ostringstream output;
    std::istringstream input("1, 2, \"a\"\n3\n");
    try {
        yb_ybasic basic(nullptr, &output, &input);
        basic.setuserfunstring("DAT$", fixedtime, 1);
        basic.setuserfunstring("CLK$", fixedtime, 1);
        hostout = &output;
        hostcalls = 0;
        basic.setuserfunint("HOST%", hostcount);
        basic.setuserfunstring("HOST$", hosttext, 0);
        yb_seedrandom(1);
        basic.setfilepolicy(insideworkdir);
        basic.setbudget(budget);
        basic.setmemorylimit(memorylimit);
        basic.setcompiled(compiled);
        basic.load(&program, 1);
        for (int calls = 0; calls < maxruns; ++calls) {
            int stop = basic.run();
            o.stops += static_cast<char>('0' + stop);
            if (stop != BUDGETEND && stop != BREAKPOINTEND)
                break;
            if (output.tellp() > (1 << 20))
                break;
        }
    } catch (const yb_err& e) {
        o.error = e.getcode();
    }
    char before[64], current[64], after[64];
    yb_loadbreakstr(&program, sizeof before, before, current, after);
    o.lines = std::string(before) + "|" + current + "|" + after + "|" + std::to_string(yb_linenumber(&program));
    o.printed = output.str();
    return o;
}

// Aborts when a run from the memory stream disagrees with the run from the
// text alone.
void agree(const std::string& text, const outcome& a, const outcome& b, const char* how)
{
    // RANDOMIZE seeds from the clock, which may tick between the runs.
    bool seeded = text.find("RANDOMIZE") != std::string::npos;
    // The lexemes kept of a program held in memory count against its memory
    // limit, so the runs may reach it at different statements.
    if (a.error == yb_errmemlimit || b.error == yb_errmemlimit)
        return;
    if ((!seeded && a.printed != b.printed) || a.stops != b.stops || a.error != b.error || a.lines != b.lines) {
        std::fprintf(stderr, "streams disagree (%s): error %u/%u, stops %s/%s, lines [%s]/[%s]\n", how, a.error,
                     b.error, a.stops.c_str(), b.stops.c_str(), a.lines.c_str(), b.lines.c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_enter_tempdir();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream plain(text);
    outcome a = runonce(plain);
    yb_memorystream memory(text);
    agree(text, a, runonce(memory), "compiled");
    yb_memorystream statements(text);
    agree(text, a, runonce(statements, false), "statements from the text");
    return 0;
}
