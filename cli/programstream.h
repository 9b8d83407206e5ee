// The program file held in memory behind an input stream.  Stream positions
// are byte offsets, exactly as with the file opened in binary mode, but a
// jump is a pointer move instead of a system call and a buffer refill.
#ifndef YB15_PROGRAMSTREAM_H
#define YB15_PROGRAMSTREAM_H

#include <cstddef>

#include "ybasic.h"

class programstream : public yb_memorystream {
public:
    // A file that cannot be read leaves the stream failed, so that loading it
    // reports a read error.  A file longer than limit bytes (0: no limit) is
    // not read at all: error 91, as the interpreter would refuse to hold it.
    void open(const char* filename, std::size_t limit = 0);
};

#endif
