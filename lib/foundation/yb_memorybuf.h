// A read-only stream buffer over text held in memory.  Stream positions are
// byte offsets.  A lexer reading through it takes positions straight from
// its pointers instead of asking the buffer through a virtual call, which
// makes jumps and the lexeme bookkeeping cheap.  The text must not change
// while a stream reads it.
#ifndef YB_MEMORYBUF_H
#define YB_MEMORYBUF_H

#include <cstdint>
#include <istream>
#include <streambuf>
#include <string>

class yb_memorybuf : public std::streambuf {
public:
    yb_memorybuf() {}
    explicit yb_memorybuf(std::string content) { settext(std::move(content)); }
    void settext(std::string content);
    const std::string& text() const { return content; }
    // The current read offset, and a move to another one (within the text).
    std::streamoff offset() const { return gptr() - eback(); }
    void setoffset(std::streamoff off) { setg(eback(), eback() + off, egptr()); }
    const char* base() const { return eback(); }
    std::size_t size() const { return static_cast<std::size_t>(egptr() - eback()); }
    // Different for every text any buffer of the process has held, so that
    // what was learnt about one text is never taken for another.
    std::uint64_t textid() const { return id; }

protected:
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;

private:
    std::string content;
    std::uint64_t id = 0;
};

// An input stream over a yb_memorybuf.
class yb_memorystream : public std::istream {
public:
    yb_memorystream() : std::istream(&buf) {}
    explicit yb_memorystream(std::string content) : std::istream(&buf), buf(std::move(content)) {}
    void settext(std::string content)
    {
        buf.settext(std::move(content));
        clear();
    }
    yb_memorybuf* memorybuf() { return &buf; }

private:
    yb_memorybuf buf;
};

#endif
