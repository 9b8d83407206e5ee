#include "outputbuf.h"

#include <cstring>

std::string yb_outputbuf::take(bool* dropped)
{
    trim();
    *dropped = this->dropped;
    std::string taken;
    taken.swap(text);
    this->dropped = false;
    written = 0;
    lines = 0;
    return taken;
}

yb_outputbuf::int_type yb_outputbuf::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    char ch = traits_type::to_char_type(c);
    append(&ch, 1);
    return c;
}

std::streamsize yb_outputbuf::xsputn(const char* s, std::streamsize n)
{
    if (n > 0)
        append(s, static_cast<std::size_t>(n));
    return n;
}

void yb_outputbuf::append(const char* s, std::size_t n)
{
    written += n;
    for (const char *at = s, *end = s + n; at < end; ++at) {
        at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        if (!at)
            break;
        ++lines;
    }
    // Of a text longer than the bound only its end counts, and the
    // character in front of it, which tells whether it starts a line.
    if (n > 2 * keep) {
        text.clear();
        s += n - keep - 1;
        n = keep + 1;
        dropped = true;
    }
    // Trimming only at twice the bound moves each character once at most.
    text.append(s, n);
    if (text.size() > 2 * keep)
        trim();
}

void yb_outputbuf::trim()
{
    if (text.size() <= keep)
        return;
    std::size_t excess = text.size() - keep;
    std::size_t cut = text.find('\n', excess - 1);
    // A line that would take most of what is kept with it is cut instead.
    if (cut == std::string::npos || cut + 1 - excess > keep / 2)
        cut = excess;
    else
        ++cut;
    text.erase(0, cut);
    dropped = true;
}
