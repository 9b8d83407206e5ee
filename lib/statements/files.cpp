// OPEN, CLOSE and KILL: file channels by number.
#include <cstring>
#include <string>

#include "../interpreter/ybasic.h"

namespace {
// Texts of a string value, for file names.  A name that does not fit the
// name buffer (yb_maxlengthstring with its terminator) is refused.
bool filename(yb_holder* value, std::string* out)
{
    char* text;
    value->getptr()->cast(&text);
    if (std::strlen(text) >= yb_maxlengthstring)
        return false;
    *out = text;
    return true;
}
}

void yb_lex::op_open()
{
    if (get_lex() != lex_string || name.getcount() <= 3)
        yb_errorgeneration(yb_err80);
    std::string file;
    {
        yb_holder value;
        expr(&value);
        if (!filename(&value, &file))
            yb_errorgeneration(yb_err80);
    }
    if (!is(yb_kw_for))
        yb_errorgeneration(yb_err33);
    get_lex();
    bool output;
    if (is(yb_kw_input))
        output = false;
    else if (is(yb_kw_output))
        output = true;
    else
        yb_errorgeneration(yb_err34);
    get_lex();
    if (!is(yb_kw_as))
        yb_errorgeneration(yb_err35);
    get_lex();
    if (!is(yb_kw_file))
        yb_errorgeneration(yb_err35);
    get_lex();
    if (!is(yb_kw_sharp))
        yb_errorgeneration(yb_err35);
    get_lex();
    int number = exprtoint();
    std::string path = basic->permitfile(file, output ? yb_filewrite : yb_fileread);
    basic->openchannel(number, file, path.c_str(), output);
}

void yb_lex::op_close()
{
    if (get_lex() == lex_eol) {
        basic->closeallchannels();
        return;
    }
    for (;;) {
        if (type == lex_sharp)
            get_lex();
        basic->closechannel(exprtoint());
        if (type != lex_comma)
            return;
        get_lex();
    }
}

// A file that is missing or cannot be removed is passed over silently; one
// the host's policy or the file root denies is not.
void yb_lex::op_kill()
{
    get_lex();
    for (;;) {
        std::string file;
        {
            yb_holder value;
            expr(&value);
            if (filename(&value, &file))
                basic->removefile(basic->permitfile(file, yb_fileremove));
        }
        if (type != lex_comma)
            return;
        get_lex();
    }
}
