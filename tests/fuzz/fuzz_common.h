// Shared pieces of the fuzz targets: a discarding output stream and a
// temporary working directory for the files OPEN and KILL touch.
#ifndef YB_FUZZ_COMMON_H
#define YB_FUZZ_COMMON_H

#include <stdlib.h>
#include <unistd.h>

#include <ostream>
#include <streambuf>

class discardbuf : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

class discardstream : public std::ostream {
public:
    discardstream() : std::ostream(&buf) {}

private:
    discardbuf buf;
};

inline void fuzz_enter_tempdir()
{
    char dir[] = "/tmp/ybfuzzXXXXXX";
    if (mkdtemp(dir) && chdir(dir) == 0)
        return;
    abort();
}

#endif
