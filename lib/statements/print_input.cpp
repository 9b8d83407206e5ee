// PRINT and INPUT, and the reading of a variable list shared with READ.
#include <memory>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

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
    std::streampos statement = putbackpos;
    get_lex();
    yb_lex channellexer(nullptr, basic);
    yb_lex* source = &basic->lexinput;
    std::optional<std::istringstream> nothing;
    if (type == lex_sharp) {
        get_lex();
        yb_filechannel* channel = basic->getchannel(exprtoint());
        if (!channel)
            yb_errorgeneration(yb_err38);
        // A channel opened for output has nothing to read, whichever way its
        // file was opened (a restored one is open both ways): the read ends
        // at once and leaves the channel failed.
        if (channel->output) {
            channel->setstate(std::ios_base::eofbit | std::ios_base::failbit);
            nothing.emplace();
        }
        channellexer.setin(nothing ? static_cast<std::istream*>(&*nothing) : channel);
        source = &channellexer;
    } else if (basic->inputwait && source->in) {
        inputorwait(statement);
        return;
    }
    source->get_lex();
    inputvariables(source);
}

// The values an INPUT assigned, to be put back when it has to wait.
class yb_inputundo {
public:
    void save(yb_holder* target) { saved.emplace_back(target, target->getptr()->duplicate()); }
    // Newest first, so that a variable assigned twice gets its first value.
    void restore()
    {
        for (auto i = saved.rbegin(); i != saved.rend(); ++i) {
            yb_holder old;
            old.setptr(i->second.release());
            i->first->asg(&old);
        }
    }

private:
    std::vector<std::pair<yb_holder*, std::unique_ptr<yb_var>>> saved;
};

// INPUT from the console of a host that adds input as it comes (setinputwait):
// more may have arrived since the input last ended, so its end is forgotten.
// When the input ends before every variable has its value, the values this
// statement assigned are put back, the input is read again from where the
// statement began to read it, and the run stops in front of the statement:
// once the host has added input, the statement runs again from the start.
void yb_lex::inputorwait(std::streampos statement)
{
    yb_lex* source = &basic->lexinput;
    std::istream* in = source->in;
    in->clear(in->rdstate() & ~(std::ios_base::eofbit | std::ios_base::failbit));
    // A stream that cannot tell its position cannot be read again: INPUT
    // then takes what there is, as without waiting.
    std::streampos from = in->tellg();
    in->clear(in->rdstate() & ~std::ios_base::failbit);
    yb_inputundo undo;
    source->get_lex();
    if (inputvariables(source, from != std::streampos(-1) ? &undo : nullptr))
        return;
    undo.restore();
    yb_seekg(in, from);
    source->setin(in);
    yb_seekg(this->in, statement);
    get_lex();
    basic->waitingforinput = true;
    basic->endflag = true;
}

// Values are expressions in the program's own syntax, separated by commas or
// line ends.  When the source ends first, the remaining variables keep their
// values and the rest of the list is passed over; with undo given, the list
// is left as it is instead, and false tells that the source ended.
bool yb_lex::inputvariables(yb_lex* source, yb_inputundo* undo)
{
    for (;;) {
        while (type == lex_comma)
            get_lex();
        if (!isvariablename(type))
            return true;
        yb_holder* target = extractvar()->get();
        if (source->gettype() == lex_comma || source->gettype() == lex_eol)
            source->get_lex();
        if (source->gettype() == lex_endfile) {
            if (undo)
                return false;
            do
                get_lex();
            while (type != lex_eol && type != lex_endfile && type != lex_operator);
            return true;
        }
        yb_holder value;
        source->expr(&value);
        if (undo)
            undo->save(target);
        target->asg(&value);
        source->keepterminated(target);
        get_lex();
    }
}
