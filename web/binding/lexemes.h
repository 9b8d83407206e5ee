// The lexemes the interpreter's lexer reads in a text, for hosts that show
// a program as the interpreter reads it (a highlighter, or its tests).
#ifndef YB_WEB_LEXEMES_H
#define YB_WEB_LEXEMES_H

#include <cstddef>
#include <string>
#include <vector>

// One lexeme: its kind (lex_plus to lex_other) and where it stands, in
// UTF-16 code units of the text as a JavaScript host holds it.
struct yb_lexeme {
    int kind;
    std::size_t from;
    std::size_t to;
};

struct yb_lexemelist {
    std::vector<yb_lexeme> list;
    // The code of the error that ended the reading, -1 when the text was
    // read to its end, and where the lexeme it refused begins.
    int error = -1;
    std::size_t at = 0;
};

// text is UTF-8.  A character beyond ASCII reads as one lex_other per byte;
// only the first of them is listed, so the list is one of characters.
yb_lexemelist yb_readlexemes(const std::string& text);

#endif
