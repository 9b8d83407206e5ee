// Lines of a program text as an editor numbers them: every line end counts,
// a CR LF pair once.  The line-text routines of the interpreter count a
// pair of any two line-end characters once (an empty line between two
// others is not counted); hosts that show a program in an editor use these.
#ifndef YB_EDITORLINES_H
#define YB_EDITORLINES_H

#include <cstddef>
#include <string_view>

// The 1-based line the offset lies in (an offset behind a line end is in the
// next line).
unsigned yb_editorline(std::string_view text, std::size_t offset);
// The offset where a line begins; text.size() + 1 for a line beyond the
// text's last one.
std::size_t yb_editorlinestart(std::string_view text, unsigned line);
// The text of a line, without its line end; empty beyond the text.
std::string_view yb_editorlinetext(std::string_view text, unsigned line);

// The lines of offsets asked in increasing order, counted on from the last.
class yb_editorlinecounter {
public:
    explicit yb_editorlinecounter(std::string_view text) : text(text) {}
    unsigned lineat(std::size_t offset);

private:
    std::string_view text;
    std::size_t at = 0;
    unsigned line = 1;
};

#endif
