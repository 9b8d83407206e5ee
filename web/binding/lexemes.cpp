#include "lexemes.h"

#include <sstream>

#include "ybasic.h"

namespace {

// The UTF-16 offset of every byte offset of a UTF-8 text.
std::vector<std::size_t> utf16offsets(const std::string& text)
{
    std::vector<std::size_t> offsets(text.size() + 1);
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        offsets[i] = units;
        unsigned char c = static_cast<unsigned char>(text[i]);
        // A lead byte starts a character; four-byte ones take two units.
        if ((c & 0xC0) != 0x80)
            units += (c & 0xF8) == 0xF0 ? 2 : 1;
    }
    offsets[text.size()] = units;
    return offsets;
}

bool continuation(const std::string& text, std::size_t at)
{
    return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
}

// Where the lexeme begins: behind the blanks the lexer skips.
std::size_t lexemestart(const std::string& text, std::streampos putback)
{
    std::size_t at = static_cast<std::size_t>(std::streamoff(putback));
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\f'))
        ++at;
    return at;
}

} // namespace

yb_lexemelist yb_readlexemes(const std::string& text)
{
    yb_lexemelist read;
    std::vector<std::size_t> offsets = utf16offsets(text);
    // The interpreter's tables tell statements and functions from names.
    yb_ybasic basic(nullptr, nullptr, nullptr);
    std::istringstream in(text);
    yb_lex lex(&in, &basic);
    for (;;) {
        int kind;
        try {
            kind = lex.get_lex();
        } catch (const yb_err& e) {
            read.error = static_cast<int>(e.getcode());
            read.at = offsets[lexemestart(text, lex.putbackpos)];
            return read;
        }
        if (kind == lex_endfile)
            return read;
        std::size_t from = lexemestart(text, lex.putbackpos);
        // A lexeme that the end of the text ended leaves no position.
        std::streamoff end = std::streamoff(lex.getptr());
        std::size_t to = end < 0 ? text.size() : static_cast<std::size_t>(end);
        if (kind == lex_other && continuation(text, from))
            continue;
        read.list.push_back({kind, offsets[from], offsets[to]});
    }
}
