// PRINT and INPUT, and the reading of a variable list shared with READ.
#include "../interpreter/ybasic.h"

namespace {
bool isvariablename(int type)
{
    return type == lex_variable || type == lex_array || type == lex_undefined;
}
}

void yb_lex::op_print()
{
    std::ostream* target = basic->out;
    get_lex();
    if (type == lex_sharp) {
        get_lex();
        yb_filechannel* channel = basic->getchannel(exprtoint());
        if (!channel)
            yb_errorgeneration(yb_err38);
        target = channel;
    }
    if (!target)
        yb_errorgeneration(yb_err81);
    int last;
    for (;;) {
        last = type;
        while (type == lex_sc || type == lex_comma) {
            if (type == lex_comma)
                target->put(yb_const_tab);
            get_lex();
        }
        if (type == lex_eol || type == lex_endfile || type == lex_operator)
            break;
        yb_holder value;
        expr(&value);
        value.getptr()->tostream(target);
    }
    if (last != lex_sc && last != lex_comma) {
        target->put(yb_const_lf);
        target->flush();
    }
    // A line end or the end of the stream is read again by the run loop; a
    // statement keyword stays current, so the run loop executes it.
    if (type != lex_operator)
        putbacklex();
}

void yb_lex::op_input()
{
    get_lex();
    yb_lex channellexer(nullptr, basic);
    yb_lex* source = &basic->lexinput;
    if (type == lex_sharp) {
        get_lex();
        yb_filechannel* channel = basic->getchannel(exprtoint());
        if (!channel)
            yb_errorgeneration(yb_err38);
        channellexer.setin(channel);
        source = &channellexer;
    }
    source->get_lex();
    inputvariables(source);
}

// Values are expressions in the program's own syntax, separated by commas or
// line ends.  When the source ends first, the remaining variables keep their
// values and the rest of the list is passed over.
void yb_lex::inputvariables(yb_lex* source)
{
    for (;;) {
        while (type == lex_comma)
            get_lex();
        if (!isvariablename(type))
            return;
        yb_holder* target = extractvar()->get();
        if (source->gettype() == lex_comma || source->gettype() == lex_eol)
            source->get_lex();
        if (source->gettype() == lex_endfile) {
            do
                get_lex();
            while (type != lex_eol && type != lex_endfile && type != lex_operator);
            return;
        }
        yb_holder value;
        source->expr(&value);
        target->asg(&value);
        source->keepterminated(target);
        get_lex();
    }
}
