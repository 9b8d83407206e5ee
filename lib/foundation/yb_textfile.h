// Reading a whole text file into memory, bounded by a memory limit.
#ifndef YB_TEXTFILE_H
#define YB_TEXTFILE_H

#include <cstddef>
#include <string>

// Reads the whole file into text.  false when it cannot be read (a missing
// file, a folder, a failure half way).  A file longer than limit bytes (0:
// no limit) is not read at all: yb_errmemlimit is thrown.
bool yb_readtextfile(const char* filename, std::size_t limit, std::string& text);

#endif
