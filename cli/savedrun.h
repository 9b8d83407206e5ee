// A run saved to a file when a limit or Ctrl-C stops it, and continued from
// that file by a later yb15.
#ifndef YB15_SAVEDRUN_H
#define YB15_SAVEDRUN_H

#include <cstddef>
#include <string>

#include "ybasic.h"

// Puts the loaded program in the state saved in the file.  A file that
// cannot be read is error 9; a longer one than limit bytes (0: no limit),
// error 91; the snapshot's own faults, its codes (another program: 100).
void resumerun(yb_ybasic& basic, const std::string& file, std::size_t limit);

// Writes the program's state to the file, replacing it only once the whole
// snapshot is written; the line of the report that says how it went.
std::string saverun(yb_ybasic& basic, const std::string& file);

#endif
