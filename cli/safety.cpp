/*
 * Turns one command-line argument at a time into a field of safetyoptions. parselongoption
 * compares the argument with the known options in turn, takes the text behind the equals sign
 * through valueof, and checks it before storing anything. A bad value leaves its field as it was
 * and records a message through malformed, so the caller has to look at that string once the
 * arguments are read.
 */
#include "safety.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A decimal number that fills the whole text.
bool parsedecimal(const char* text, double* out)
{
    // strtod would skip leading white space and give 0 for an empty text, so both are refused
    // first.
    if (!*text || std::isspace(static_cast<unsigned char>(*text)))
        return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text, &end);
    // Text left behind the number fails, as in 10s; isfinite also refuses inf and nan, which
    // strtod accepts as words.
    if (*end || errno == ERANGE || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

bool parsecount(const char* text, unsigned long long* out)
{
    // strtoull takes a minus sign and wraps the result, so -1 would become the largest count;
    // demanding a digit first rules out signs and spaces.
    if (*text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text, &end, 10);
    if (*end || errno == ERANGE)
        return false;
    *out = v;
    return true;
}

// The value of "--name=value" when the argument is that option.
const char* valueof(const char* argument, const char* name)
{
    std::size_t n = std::strlen(name);
    // The character behind the name must be the equals sign, so --time-limits=5 does not pass for
    // --time-limit.
    if (std::strncmp(argument, name, n) != 0 || argument[n] != '=')
        return nullptr;
    return argument + n + 1;
}

// An option that takes a value, given without one: it must not be ignored,
// or the program would run without the limit the user asked for.
bool needsvalue(const char* argument)
{
    for (const char* name :
         {"--time-limit", "--statement-limit", "--memory-limit", "--file-root", "--save-on-stop", "--resume"})
        if (std::strcmp(argument, name) == 0)
            return true;
    return false;
}

void malformed(safetyoptions* o, const char* argument, const std::string& why)
{
    // The first message is kept, and later malformed options do not overwrite it.
    if (o->malformed.empty())
        o->malformed = std::string("yb15: ") + argument + ": " + why;
}

} // namespace

void parselongoption(const char* argument, safetyoptions* o)
{
    const char* v;
    if (std::strcmp(argument, "--help") == 0) {
        o->help = true;
    } else if (std::strcmp(argument, "--no-files") == 0) {
        o->nofiles = true;
    } else if (std::strcmp(argument, "--no-compile") == 0) {
        o->nocompile = true;
    } else if ((v = valueof(argument, "--time-limit"))) {
        double seconds;
        // The upper bound keeps a later conversion to clock ticks in range: 1e9 seconds are 1e18
        // nanoseconds, and a signed 64-bit count holds about 9.2e18.
        if (!parsedecimal(v, &seconds) || seconds <= 0 || seconds > 1e9)
            malformed(o, argument, "expected a positive number of seconds");
        else
            o->seconds = seconds;
    } else if ((v = valueof(argument, "--statement-limit"))) {
        unsigned long long n;
        if (!parsecount(v, &n) || n == 0)
            malformed(o, argument, "expected a positive whole number of statements");
        else
            o->statements = n;
    } else if ((v = valueof(argument, "--memory-limit"))) {
        double megabytes;
        // A shift by 20 would give the megabytes that fit in size_t; the shift by 21 halves that,
        // so the product below stays well within range when it is converted back.
        const double most = static_cast<double>(std::numeric_limits<std::size_t>::max() >> 21);
        if (!parsedecimal(v, &megabytes) || megabytes <= 0 || megabytes > most)
            malformed(o, argument, "expected a positive number of megabytes");
        else
            // A fraction of a byte is one byte: 0 would mean no limit at all.
            o->memorybytes = std::max<std::size_t>(1, static_cast<std::size_t>(megabytes * 1024 * 1024));
    } else if ((v = valueof(argument, "--file-root"))) {
        std::error_code ec;
        // canonical needs an existing path and resolves links and dots, so the stored root is
        // absolute and does not depend on the working directory.
        fs::path root = *v ? fs::canonical(v, ec) : fs::path();
        if (!*v || ec || !fs::is_directory(root, ec))
            malformed(o, argument, "expected an existing directory");
        else
            o->fileroot = root.string();
    } else if ((v = valueof(argument, "--save-on-stop"))) {
        if (!*v)
            malformed(o, argument, "expected a file name");
        else
            o->saveonstop = v;
    } else if ((v = valueof(argument, "--resume"))) {
        if (!*v)
            malformed(o, argument, "expected a file name");
        else
            o->resume = v;
    } else if (needsvalue(argument)) {
        // Only the bare name gets here, since valueof has already matched the forms with an equals
        // sign.
        malformed(o, argument, "expected " + std::string(argument) + "=VALUE");
    }
}

const char* longusage()
{
    return "--time-limit=SECONDS      - stop the run after that long (error 93)\n"
           "--statement-limit=N       - stop the run after N statements (error 94)\n"
           "--memory-limit=MEGABYTES  - memory the program may take (error 91)\n"
           "--file-root=DIR           - OPEN and KILL only names inside DIR (error 92)\n"
           "--no-files                - deny every OPEN and KILL (error 92)\n"
           "--no-compile              - run every statement from its text\n"
           "--save-on-stop=FILE       - a run stopped by Ctrl-C or a limit is saved to FILE\n"
           "--resume=FILE             - continue the run saved in FILE (same program file)\n"
           "--dap                     - alone: a debug adapter on standard input and output\n"
           "--help                    - this text";
}
