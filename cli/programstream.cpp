#include "programstream.h"

#include <filesystem>
#include <fstream>
#include <sstream>

void programstream::open(const char* filename)
{
    std::error_code ec;
    std::ifstream file;
    if (!std::filesystem::is_directory(filename, ec))
        file.open(filename, std::ios_base::in | std::ios_base::binary);
    std::ostringstream content;
    if (file)
        content << file.rdbuf();
    if (!file || file.bad()) {
        setstate(std::ios_base::failbit);
        return;
    }
    settext(content.str());
}
