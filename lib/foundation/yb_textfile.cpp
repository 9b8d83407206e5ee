#include "yb_textfile.h"

#include <filesystem>
#include <fstream>

#include "yb_err.h"

namespace {

[[noreturn]] void toolong()
{
    yb_errorgeneration(yb_errmemlimit);
}

// Appends what is left of the file in chunks: a pipe or a file that grew
// since its size was read has more than the size said.
bool readrest(std::ifstream& file, std::string& text, std::size_t limit)
{
    char chunk[65536];
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
        std::size_t n = static_cast<std::size_t>(file.gcount());
        if (limit && text.size() + n > limit)
            toolong();
        text.append(chunk, n);
    }
    return !file.bad();
}

} // namespace

bool yb_readtextfile(const char* filename, std::size_t limit, std::string& text)
{
    // A directory opens as a file on some systems and then reads as nothing
    // at all: it is not opened, so that it fails like a missing file.
    std::error_code ec;
    std::ifstream file;
    if (!std::filesystem::is_directory(filename, ec))
        file.open(filename, std::ios_base::in | std::ios_base::binary);
    if (!file.is_open())
        return false;
    // The text is read in one piece of the size the file has, so that a long
    // program never holds twice its size while it is read.
    std::uintmax_t size = std::filesystem::file_size(filename, ec);
    if (ec)
        size = 0;
    if (limit && size > limit)
        toolong();
    text.assign(static_cast<std::size_t>(size), '\0');
    // read, unlike an insertion of the whole buffer, marks the file bad when
    // the system fails it half way.
    file.read(&text[0], static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(file.gcount()));
    return !file.bad() && readrest(file, text, limit);
}
