// The program file held in memory behind an input stream.  Stream positions
// are byte offsets, exactly as with the file opened in binary mode, but a
// jump is a pointer move instead of a system call and a buffer refill.
#ifndef YB15_PROGRAMSTREAM_H
#define YB15_PROGRAMSTREAM_H

#include <istream>
#include <streambuf>
#include <string>

class programbuf : public std::streambuf {
public:
    // Reads the whole file; false when it cannot be read.
    bool open(const char* filename);

protected:
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

private:
    std::string text;
};

class programstream : public std::istream {
public:
    programstream() : std::istream(&buf) {}
    // A file that cannot be read leaves the stream failed, so that loading it
    // reports a read error.
    void open(const char* filename)
    {
        if (!buf.open(filename))
            setstate(std::ios_base::failbit);
    }

private:
    programbuf buf;
};

#endif
