// Construction of the lexer, variable references and argument texts.
#include "../interpreter/ybasic.h"
#include "yb_lex.h"
#include "yb_par.h"

yb_lex::yb_lex(std::istream* stream, yb_ybasic* b)
    : basic(b), type(lex_endfile), lexbuf(yb_maxlengthstring), foundoperator(nullptr), foundfun(nullptr),
      foundvar(nullptr), foundarray(nullptr), in(nullptr), memory(nullptr)
{
    lexbuf[0] = yb_const_endstring;
    setbasicptr(b);
    setin(stream);
}

void yb_lex::setin(std::istream* stream)
{
    in = stream;
    ios = stream;
    memory = in ? dynamic_cast<yb_memorybuf*>(in->rdbuf()) : nullptr;
    if (in)
        putbackpos = startpos = getptr();
    else
        putbackpos = startpos = std::streampos(0);
}

void yb_lex::lookinside()
{
    if (basic)
        basic->lookinside();
}

void yb_lex::setbasicptr(yb_ybasic* b)
{
    basic = b;
    tablegen = b ? &b->tablegeneration : nullptr;
    urgent = b ? &b->urgent : &yb_neverurgent;
}

yb_varbase* yb_lex::extractvarwithoutcreate()
{
    refreshname();
    if (type == lex_variable)
        return foundvar;
    if (type != lex_array)
        return nullptr;
    yb_vararray* array = foundarray;
    unsigned indices[yb_maxarraydimention];
    unsigned count;
    readindexlist(indices, &count);
    array->setsize(indices, count);
    return array;
}

// A scalar comes into existence here, before the rest of the statement is
// read: the name reads as a variable from now on.
yb_varbase* yb_lex::extractvar()
{
    refreshname();
    if (type == lex_undefined && basic) {
        // A name read before a statement created its variable keeps its
        // kind, but the variable is not made twice.
        if (yb_varone* made = yb_findcommon<yb_varone>(name, basic->vartable))
            return made;
        return basic->createscalar(name);
    }
    return extractvarwithoutcreate();
}

// The lexeme before "=" remembers where its expression begins; the "="
// between them is then known and need not be read again.
void yb_lex::workvariable(yb_holder* target)
{
    if (assignknown(target))
        return;
    std::uint32_t before = current;
    if (get_lex() != lex_equ)
        yb_errorgeneration(yb_err8);
    get_lex();
    std::streamoff exprstart = std::streamoff(putbackpos);
    yb_holder value;
    expr(&value);
    target->asg(&value);
    keepterminated(target);
    rememberassign(before, exprstart);
}

// A literal keeps every byte between its quotes, but a variable's value is
// read back as a copy of its text up to the terminator.  A stored text is
// cut there, so that the readers that use a variable's value in place see
// what such a copy shows.
void yb_lex::cutatnul(yb_holder* target)
{
    yb_var* value = target->getptr();
    if (!value || value->isA() != isa_string)
        return;
    yb_type_string& text = static_cast<yb_str*>(value)->text;
    unsigned length = yb_strlen(text.getdata());
    if (length == text.getcount())
        return;
    yb_type_string cut(text.getdata(), length);
    text.recount(0);
    text.transfer(cut);
}

// Copies the source text from the label's position up to the delimiter of
// the current lexeme, then a NUL.
void yb_lex::partostream(std::ostream* out, const yb_label* from)
{
    std::streampos end = getptr();
    std::streamoff last = std::streamoff(end) - 1;
    std::streamoff first = from->getpos();
    // A program in memory: the text is copied straight from it.
    if (memory && in->rdbuf() == memory && first >= 0 && last <= static_cast<std::streamoff>(memory->size())) {
        if (first < last)
            yb_rawwrite(out, memory->base() + first, last - first);
        yb_rawput(out, yb_const_endstring);
        return;
    }
    from->posit(in);
    std::streambuf* sb = in->rdbuf();
    for (std::streamoff pos = from->getpos(); pos < last; ++pos) {
        int c = sb->sbumpc();
        if (c == std::char_traits<char>::eof())
            break;
        out->put(static_cast<char>(c));
    }
    yb_seekg(in, end);
    out->put(yb_const_endstring);
}
