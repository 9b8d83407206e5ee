// The long options of yb15 that bound a run: time, statements, memory and
// the files a program may touch.
#ifndef YB15_SAFETY_H
#define YB15_SAFETY_H

#include <cstddef>
#include <string>

struct safetyoptions {
    bool help = false;
    double seconds = 0;                 // 0: no time limit
    unsigned long long statements = 0;  // 0: no statement limit
    std::size_t memorybytes = 0;        // 0: no memory limit
    bool nofiles = false;
    std::string fileroot;               // empty: files as the program names them
    bool nocompile = false;             // every statement from its text
    std::string saveonstop;             // where a stopped run is saved (empty: not saved)
    std::string resume;                 // the saved run to continue (empty: a new run)
    std::string malformed;              // the message for a malformed option
};

// Reads one argument that begins with "--" into the options; an option it
// does not know is ignored, as every unrecognised switch is.
void parselongoption(const char* argument, safetyoptions* options);

// The usage lines of the long options.
const char* longusage();

#endif
