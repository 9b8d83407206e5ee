#include "yb_editorlines.h"

namespace {

// The offset behind the line end that begins at k (CR LF taken whole), or
// k when none begins there.
std::size_t pastlineend(std::string_view text, std::size_t k)
{
    if (k < text.size() && text[k] == '\r')
        return k + 1 < text.size() && text[k + 1] == '\n' ? k + 2 : k + 1;
    return k < text.size() && text[k] == '\n' ? k + 1 : k;
}

} // namespace

unsigned yb_editorline(std::string_view text, std::size_t offset)
{
    return yb_editorlinecounter(text).lineat(offset);
}

unsigned yb_editorlinecounter::lineat(std::size_t offset)
{
    while (at < offset && at < text.size()) {
        std::size_t next = pastlineend(text, at);
        if (next == at) {
            ++at;
            continue;
        }
        // A CR LF pair the offset splits has not ended the line yet.
        if (next > offset)
            break;
        ++line;
        at = next;
    }
    return line;
}

std::size_t yb_editorlinestart(std::string_view text, unsigned line)
{
    std::size_t k = 0;
    for (unsigned current = 1; current < line; ++current) {
        while (k < text.size() && pastlineend(text, k) == k)
            ++k;
        if (k >= text.size())
            return text.size() + 1;
        k = pastlineend(text, k);
    }
    return k;
}

std::string_view yb_editorlinetext(std::string_view text, unsigned line)
{
    std::size_t start = yb_editorlinestart(text, line);
    if (line == 0 || start > text.size())
        return {};
    std::size_t end = start;
    while (end < text.size() && pastlineend(text, end) == end)
        ++end;
    return text.substr(start, end - start);
}
