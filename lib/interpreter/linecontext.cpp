// The text of the lines around a stop, read back from the program stream.
// Two adjacent line-break characters count as one line end.
#include "ybasic.h"

namespace {
bool islinebreak(int c)
{
    return c == yb_const_cr || c == yb_const_lf;
}
}

bool yb_backget(std::istream* in, char* c)
{
    std::streampos pos = in->tellg();
    if (pos == std::streampos(std::streamoff(-1)) || pos == std::streampos(0))
        return false;
    std::streampos back = pos - std::streamoff(1);
    in->seekg(back);
    int ch = in->get();
    in->seekg(back);
    if (!in->good()) {
        *c = yb_const_endstring;
        return false;
    }
    *c = static_cast<char>(ch);
    return true;
}

bool yb_backfind(std::istream* in)
{
    char c;
    do {
        if (!yb_backget(in, &c))
            return true;
        if (c == yb_const_endstring)
            return false;
    } while (!islinebreak(c));
    char d;
    if (!yb_backget(in, &d))
        return true;
    if (d == yb_const_endstring)
        return false;
    if (!islinebreak(d))
        in->get();
    return true;
}

void yb_loadstring(std::istream* in, char* buffer, unsigned len)
{
    if (!buffer || len == 0)
        return;
    if (islinebreak(in->peek())) {
        in->get();
        if (islinebreak(in->peek()))
            in->get();
    }
    unsigned n = 0;
    while (n < len - 1) {
        int c = in->get();
        if (!in->good())
            break;
        if (islinebreak(c)) {
            in->unget();
            break;
        }
        buffer[n++] = static_cast<char>(c);
    }
    buffer[n] = yb_const_endstring;
}

namespace {

// The buffers given, in order; each takes the next line text.
class linetargets {
public:
    linetargets(char* before, char* current, char* after, unsigned len) : len(len)
    {
        for (char* b : {before, current, after})
            if (b)
                buffers[count++] = b;
    }
    bool full() const { return taken == count; }
    void giveempty()
    {
        if (!full() && len > 0)
            buffers[taken][0] = yb_const_endstring;
        ++taken;
    }
    // The next line from the stream; the rest of a line longer than the
    // buffer is passed over, so that the next buffer gets the next line.
    void read(std::istream* in)
    {
        if (full())
            return;
        yb_loadstring(in, buffers[taken++], len);
        while (in->good() && !islinebreak(in->peek()) && in->peek() != std::char_traits<char>::eof())
            in->get();
    }

private:
    char* buffers[3] = {nullptr, nullptr, nullptr};
    unsigned count = 0;
    unsigned taken = 0;
    unsigned len;
};

bool atlinebreak(std::istream* in)
{
    return in->tellg() == std::streampos(0) && islinebreak(in->peek());
}

} // namespace

void yb_loadbreakstr(std::istream* in, unsigned len, char* before, char* current, char* after)
{
    if (in->eof()) {
        in->clear();
        in->seekg(0, std::ios_base::end);
    }
    std::streampos pos = in->tellg();
    linetargets lines(before, current, after, len);
    if (pos != std::streampos(std::streamoff(-1)) && yb_linenumber(in) == 1) {
        // There is no previous line; an empty first line is the current one.
        lines.giveempty();
        yb_seekg(in, std::streampos(0));
        if (islinebreak(in->peek()))
            lines.giveempty();
    } else if (pos != std::streampos(std::streamoff(-1))) {
        yb_backfind(in);
        // The line end in front of the current line begins the stream: the
        // previous line is an empty first line.
        if (atlinebreak(in))
            lines.giveempty();
        else
            yb_backfind(in);
    }
    while (!lines.full())
        lines.read(in);
    yb_seekg(in, pos);
}

unsigned yb_linenumber(std::istream* in)
{
    std::streambuf* sb = in ? in->rdbuf() : nullptr;
    if (!sb)
        return 0;
    std::ios_base::iostate state = in->rdstate();
    std::streampos pos = sb->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    if (pos == std::streampos(std::streamoff(-1)) || sb->pubseekpos(0, std::ios_base::in) != std::streampos(0)) {
        sb->pubseekpos(pos, std::ios_base::in);
        return 0;
    }
    unsigned line = 1;
    bool pairopen = false;
    for (std::streamoff i = 0; i < std::streamoff(pos); ++i) {
        int c = sb->sbumpc();
        if (c == std::char_traits<char>::eof())
            break;
        if (islinebreak(c)) {
            if (!pairopen)
                ++line;
            pairopen = !pairopen;
        } else {
            pairopen = false;
        }
    }
    sb->pubseekpos(pos, std::ios_base::in);
    in->clear(state);
    return line;
}
