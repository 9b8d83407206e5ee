// Stream positions of the lexer.
#include "yb_lex.h"

// Tells and moves the place in the input that the lexer reads from. A stream on a memory buffer is
// handled through that buffer's offset, any other through its streambuf. A failed move shows only
// as failbit.
void yb_seekg(std::istream* in, std::streampos pos)
{
    in->clear();
    std::streambuf* sb = in->rdbuf();
    if (!sb || sb->pubseekpos(pos, std::ios_base::in) == std::streampos(std::streamoff(-1)))
        in->setstate(std::ios_base::failbit);
}

std::streampos yb_lex::getptr() const
{
    if (!in)
        return std::streampos(std::streamoff(-1));
    std::streambuf* sb = in->rdbuf();
    if (memory && sb == memory)
        return std::streampos(memory->offset());
    if (!sb)
        return std::streampos(std::streamoff(-1));
    return sb->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
}

void yb_lex::jumpslow(std::streampos pos)
{
    std::streamoff off = pos;
    // An offset outside the text falls through to yb_seekg.
    if (memory && in->rdbuf() == memory && off >= 0 && static_cast<std::size_t>(off) <= memory->size()) {
        if (in->rdstate() != std::ios_base::goodbit)
            in->clear();
        memory->setoffset(off);
        return;
    }
    yb_seekg(in, pos);
}

void yb_lex::putbacklex()
{
    if (in)
        yb_seekg(in, putbackpos);
}

void yb_lex::backoverlineend() noexcept
{
    if (type != lex_eol || !in)
        return;
    try {
        // With putbackpos 40, a stream at 41 or 42 goes back to 40; one at 45 stays. A failed
        // getptr gives -1, a negative distance.
        std::streamoff passed = getptr() - putbackpos;
        if (passed == 1 || passed == 2)
            yb_seekg(in, putbackpos);
    } catch (...) {
        // A stream that fails to report or to seek keeps its position.
    }
}
