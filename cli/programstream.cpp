/*
 * Reads a whole program file into memory first, then hands the text to the stream.
 */
#include "programstream.h"

#include <string>

#include "../lib/foundation/yb_textfile.h"

void programstream::open(const char* filename, std::size_t limit)
{
    std::string text;
    if (!yb_readtextfile(filename, limit, text)) {
        setstate(std::ios_base::failbit);
        return;
    }
    settext(std::move(text));
}
