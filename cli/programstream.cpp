#include "programstream.h"

#include <filesystem>
#include <fstream>
#include <string>

void programstream::open(const char* filename)
{
    // A directory opens as a file on some systems and then reads as nothing
    // at all: it is not opened, so that it fails like a missing file.
    std::error_code ec;
    std::ifstream file;
    if (!std::filesystem::is_directory(filename, ec))
        file.open(filename, std::ios_base::in | std::ios_base::binary);
    // read, unlike an insertion of the whole buffer, marks the file bad when
    // the system fails it half way.
    std::string text;
    char chunk[65536];
    while (file.is_open() && (file.read(chunk, sizeof chunk) || file.gcount() > 0))
        text.append(chunk, static_cast<std::size_t>(file.gcount()));
    if (!file.is_open() || file.bad()) {
        setstate(std::ios_base::failbit);
        return;
    }
    settext(std::move(text));
}
