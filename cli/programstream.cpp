#include "programstream.h"

#include <filesystem>
#include <fstream>
#include <sstream>

bool programbuf::open(const char* filename)
{
    std::error_code ec;
    if (std::filesystem::is_directory(filename, ec))
        return false;
    std::ifstream file(filename, std::ios_base::in | std::ios_base::binary);
    if (!file)
        return false;
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad())
        return false;
    text = content.str();
    char* begin = &text[0];
    setg(begin, begin, begin + text.size());
    return true;
}

programbuf::pos_type programbuf::seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which)
{
    off_type base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? gptr() - eback() : egptr() - eback();
    return seekpos(pos_type(base + off), which);
}

programbuf::pos_type programbuf::seekpos(pos_type pos, std::ios_base::openmode which)
{
    off_type off = pos;
    if (!(which & std::ios_base::in) || off < 0 || off > egptr() - eback())
        return pos_type(off_type(-1));
    setg(eback(), eback() + off, egptr());
    return pos;
}
