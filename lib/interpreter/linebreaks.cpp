// Line breakpoints: a stop in front of the first statement of a line,
// however the run gets there.  They are kept by line and found as the
// offsets of those statements, which is what the run loop and the compiled
// statements compare.
#include <algorithm>
#include <iterator>
#include <sstream>

#include "../foundation/yb_editorlines.h"
#include "ybasic.h"

std::string yb_ybasic::programtext()
{
    std::istream* in = lexprog.in;
    if (!in)
        return std::string();
    if (auto* memory = dynamic_cast<yb_memorybuf*>(in->rdbuf()))
        return memory->text();
    std::ios_base::iostate state = in->rdstate();
    std::streambuf* sb = in->rdbuf();
    std::streampos here = sb->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    std::string text;
    if (sb->pubseekpos(0, std::ios_base::in) == std::streampos(0))
        text.assign(std::istreambuf_iterator<char>(sb), std::istreambuf_iterator<char>());
    sb->pubseekpos(here, std::ios_base::in);
    in->clear(state);
    return text;
}

void yb_ybasic::placelinebreaks()
{
    breakoffsets.clear();
    if (breaklines.empty() || !lexprog.in)
        return;
    std::string text = programtext();
    std::istringstream in(text);
    yb_lex lex(&in, this);
    yb_editorlinecounter lines(text);
    // The first lexeme of a line that is neither its line end nor a label
    // number in front begins its first statement.
    bool linestart = true;
    bool labelseen = false;
    for (;;) {
        int type = lex.get_lex();
        if (type == lex_endfile)
            break;
        if (type == lex_eol) {
            linestart = true;
            labelseen = false;
            continue;
        }
        if (!linestart)
            continue;
        if (type == lex_decimal && !labelseen) {
            labelseen = true;
            continue;
        }
        linestart = false;
        auto at = static_cast<std::uint32_t>(std::streamoff(lex.putbackpos));
        if (std::binary_search(breaklines.begin(), breaklines.end(), lines.lineat(at)))
            breakoffsets.push_back(at);
    }
}

bool yb_ybasic::setlinebreak(unsigned line, bool on)
{
    checkidle();
    return guarded([&] {
        auto at = std::lower_bound(breaklines.begin(), breaklines.end(), line);
        bool present = at != breaklines.end() && *at == line;
        if (!on) {
            if (present)
                breaklines.erase(at);
            placelinebreaks();
            ++tablegeneration;
            return true;
        }
        if (!present)
            breaklines.insert(at, line);
        std::size_t before = breakoffsets.size();
        placelinebreaks();
        // Compiled statements learn their breakpoints when they are compiled.
        ++tablegeneration;
        if (present || breakoffsets.size() > before)
            return true;
        // No statement on that line: nothing to keep.
        breaklines.erase(std::lower_bound(breaklines.begin(), breaklines.end(), line));
        return false;
    });
}

void yb_ybasic::clearlinebreaks()
{
    breaklines.clear();
    breakoffsets.clear();
    ++tablegeneration;
}

bool yb_ybasic::islinebreak(std::uint32_t offset) const
{
    return std::binary_search(breakoffsets.begin(), breakoffsets.end(), offset);
}

// The statement a line breakpoint stopped in front of runs when the run goes
// on (after any other stops in front of it); every other one with a
// breakpoint, and that one the next time, stops the run.
bool yb_ybasic::linebreaknow()
{
    auto offset = static_cast<std::uint32_t>(std::streamoff(lexprog.putbackpos));
    if (offset == linebreakpassed || !islinebreak(offset))
        return false;
    linebreakpassed = offset;
    lexprog.putbacklex();
    stopcode = LINEBREAKEND;
    return true;
}
