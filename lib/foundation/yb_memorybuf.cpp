/*
 * Serves a string as a seekable get area: settext installs the text and its pointers, and seekoff
 * turns a relative seek into an absolute one for seekpos to check.
 */
#include "yb_memorybuf.h"

#include <atomic>

namespace {
std::atomic<std::uint64_t> lasttextid{0};
}

void yb_memorybuf::settext(std::string text)
{
    id = ++lasttextid;
    content = std::move(text);
    char* begin = &content[0];
    setg(begin, begin, begin + content.size());
}

yb_memorybuf::pos_type yb_memorybuf::seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which)
{
    off_type base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? gptr() - eback() : egptr() - eback();
    return seekpos(pos_type(base + off), which);
}

yb_memorybuf::pos_type yb_memorybuf::seekpos(pos_type pos, std::ios_base::openmode which)
{
    off_type off = pos;
    // An offset equal to the length is accepted: it is the end position.
    if (!(which & std::ios_base::in) || off < 0 || off > egptr() - eback())
        return pos_type(off_type(-1));
    setg(eback(), eback() + off, egptr());
    return pos;
}
