// Stream positions of the lexer.
#include "yb_lex.h"

void yb_seekg(std::istream* in, std::streampos pos)
{
    in->clear();
    std::streambuf* sb = in->rdbuf();
    if (!sb || sb->pubseekpos(pos, std::ios_base::in) == std::streampos(std::streamoff(-1)))
        in->setstate(std::ios_base::failbit);
}

std::streampos yb_lex::getptr() const
{
    if (!in || !in->rdbuf())
        return std::streampos(std::streamoff(-1));
    return in->rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
}

void yb_lex::putbacklex()
{
    if (in)
        yb_seekg(in, putbackpos);
}
