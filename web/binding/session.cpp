/*
 * Runs one interpreter for a host and turns its exceptions into codes the host can ask for. A
 * program text is brought to CRLF line ends, indexed by line and handed to the interpreter; each
 * run or step then goes on from there and leaves its stop code and error behind. PRINT text
 * collects in a bounded buffer until it is taken, and INPUT reads from a string stream that can be
 * replaced or extended. Position queries read the program buffer's current offset, so they
 * describe where the interpreter stands.
 */
#include "session.h"

#include <algorithm>
#include <new>

// The interpreter gets the addresses of the session's own streams and no program yet; load
// supplies that.
yb_session::yb_session()
    : outputbuf(outputkept), output(&outputbuf),
      basic(nullptr, &output, &input)
{
    basic.setmemorylimit(memorylimit);
    basic.setinputwait(true);
}

// Gives -1 on success and otherwise the error's code. Codes start at 0, so callers must test for <
// 0 and not for 0. Exceptions other than these two pass through.
template <class F>
int yb_session::guarded(F f)
{
    try {
        f();
        return -1;
    } catch (const yb_err& e) {
        return static_cast<int>(e.getcode());
    } catch (const std::bad_alloc&) {
        return static_cast<int>(yb_errnomemory);
    }
}

bool yb_session::load(const std::string& text)
{
    laststop = 0;
    loaded = false;
    // The text must be in place before indexlines and basic.load, which both work on it. Later
    // offsets refer to the converted text, not to the host's. It is replaced even if loading then
    // fails.
    program.settext(yb_crlflines(text));
    indexlines();
    lasterror = guarded([&] { basic.load(&program, 1); });
    loaded = lasterror < 0;
    return loaded;
}

int yb_session::runwith(int stepmode)
{
    // Set on each call, so that a run after a step does not inherit its mode.
    basic.stepmode = stepmode;
    // If basic.run throws, laststop keeps this 0, and lasterror tells what happened.
    laststop = 0;
    lasterror = guarded([&] { laststop = basic.run(); });
    return laststop;
}

int yb_session::run() { return runwith(0); }

int yb_session::step() { return runwith(1); }

void yb_session::setbudget(double statements)
{
    // The host's number is a double: zero, negatives and NaN become 0, and a fraction is cut, so
    // 2.7 gives 2 and 0.5 gives 0.
    basic.setbudget(statements > 0 ? static_cast<unsigned long long>(statements) : 0);
}

void yb_session::interrupt() { basic.interrupt(); }

bool yb_session::setbreak(const std::string& keyword, bool before, bool after)
{
    return basic.setbreak(keyword.c_str(), before ? flbreak_on : flbreak_off, after ? flbreak_on : flbreak_off);
}

bool yb_session::setlinebreak(unsigned line, bool on)
{
    bool set = false;
    // The call runs before set is read, as && evaluates its left side first. False covers both a
    // refusal and an error, and lasterror is left alone.
    return guarded([&] { set = basic.setlinebreak(line, on); }) < 0 && set;
}

void yb_session::setinput(const std::string& text)
{
    input.str(text);
    // Replacing the text does not reset an end-of-input state left by earlier reading.
    input.clear();
    // The lexer may hold what it read ahead of the old text.
    basic.lexinput.setin(&input);
}

void yb_session::addinput(const std::string& line)
{
    // The read position stays where INPUT left it; the end of input it may
    // have met is no longer the end.
    input.clear();
    // Must follow clear, since seekp does nothing on a failed stream. Without it, text given
    // through str would be overwritten from its start.
    input.seekp(0, std::ios_base::end);
    input << line << '\n';
}

std::string yb_session::takeoutput(bool* dropped)
{
    // A stream in a failed state would swallow later PRINT text.
    output.clear();
    return outputbuf.take(dropped);
}

std::string yb_session::errormessage() const { return yb_errortext(lasterror); }

yb_linecontext yb_session::context()
{
    yb_linecontext lines{0, "", "", ""};
    if (!loaded && program.memorybuf()->size() == 0)
        return lines;
    yb_memorybuf* buf = program.memorybuf();
    // Fetching the lines may move the read position; it is put back below so that the next run
    // goes on where the last one stopped.
    std::streamoff stop = buf->offset();
    const unsigned len = yb_maxlengthstring;
    std::vector<char> before(len), current(len), after(len);
    lines.number = yb_linenumber(&program);
    yb_loadbreakstr(&program, len, before.data(), current.data(), after.data());
    buf->setoffset(stop);
    lines.before = before.data();
    lines.current = current.data();
    lines.after = after.data();
    return lines;
}

// Lists the offset at which each line starts, in ascending order as linenumber's binary search
// requires. "A\r\nB" gives 0 and 3.
void yb_session::indexlines()
{
    const std::string& text = program.memorybuf()->text();
    linestarts.assign(1, 0);
    for (std::string::size_type i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
        linestarts.push_back(static_cast<std::streamoff>(i + 1));
}

unsigned yb_session::linenumber()
{
    std::streamoff pos = program.memorybuf()->offset();
    // Lines whose start lies at or before the position.
    return static_cast<unsigned>(std::upper_bound(linestarts.begin(), linestarts.end(), pos) - linestarts.begin());
}

bool yb_session::atlinestart()
{
    std::streamoff pos = program.memorybuf()->offset();
    // The test for 0 comes first, as there is no character in front of it to look at.
    return pos == 0 || program.memorybuf()->base()[pos - 1] == '\n';
}

bool yb_session::atlineend()
{
    const yb_memorybuf* buf = program.memorybuf();
    std::streamoff pos = buf->offset();
    // The end of the text does not count as a line end, and the bound keeps the reads inside the
    // buffer.
    return static_cast<std::size_t>(pos) < buf->size() && (buf->base()[pos] == '\r' || buf->base()[pos] == '\n');
}

namespace {

// ASCII only and independent of the locale; digits and the type signs end a word.
bool isletter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

} // namespace

// Looks ahead without moving the read position. Before "  PRINT A" it gives "PRINT", and an empty
// string when something other than a letter comes next.
std::string yb_session::nextword()
{
    const yb_memorybuf* buf = program.memorybuf();
    std::size_t at = static_cast<std::size_t>(buf->offset());
    while (at < buf->size() && (buf->base()[at] == ' ' || buf->base()[at] == '\t' || buf->base()[at] == '\f'))
        ++at;
    std::size_t end = at;
    while (end < buf->size() && isletter(buf->base()[end]))
        ++end;
    return std::string(buf->base() + at, end - at);
}

std::vector<yb_varinfo> yb_session::variables() { return basic.listvars(); }

std::vector<yb_gosubframe> yb_session::gosubframes()
{
    std::vector<yb_gosubframe> frames;
    // An error yields an empty list and does not disturb lasterror, which still belongs to the
    // last run.
    guarded([&] { frames = basic.gosubframes(); });
    return frames;
}

std::vector<yb_forframe> yb_session::forframes()
{
    std::vector<yb_forframe> frames;
    guarded([&] { frames = basic.forframes(); });
    return frames;
}

yb_value yb_session::evaluate(const std::string& expression, int* error)
{
    yb_value v;
    // The error goes to the caller's variable and not to lasterror, so evaluating at a stop keeps
    // the program's own error.
    yb_evalresult result{};
    *error = guarded([&] { result = basic.evalexpr(expression.c_str(), false); });
    if (*error >= 0)
        return v;
    v.type = result.type;
    v.text = result.text;
    v.number = result.f;
    v.integer = result.i;
    return v;
}

namespace {

// The type a reference names follows the last character of its name.
int referencetype(const std::string& reference)
{
    // Subscripts are cut off first: "A$(1)" is judged as "A$". Without a parenthesis the whole
    // text is the name.
    std::string::size_type end = reference.find('(');
    std::string name = reference.substr(0, end);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    // 3 stands for no type, and readvar then looks nothing up.
    if (name.empty())
        return 3;
    if (name.back() == '$')
        return isa_string;
    return name.back() == '%' ? isa_int : isa_float;
}

} // namespace

yb_value yb_session::readvar(const std::string& reference)
{
    yb_value v;
    int type = referencetype(reference);
    bool found = false;
    // The type picks the overload and thus the field that is filled. v.type is set only after a
    // successful lookup, so it also tells whether the variable exists.
    bool ok = guarded([&] {
        const char* name = reference.c_str();
        if (type == isa_string)
            found = basic.readvar(name, &v.text);
        else if (type == isa_int)
            found = basic.readvar(name, &v.integer);
        else if (type == isa_float)
            found = basic.readvar(name, &v.number);
    }) < 0;
    if (ok && found)
        v.type = type;
    return v;
}

yb_value yb_session::printvar(const std::string& reference)
{
    yb_value v = readvar(reference);
    if (v.type != isa_float && v.type != isa_int)
        return v;
    // Numbers are written by the interpreter's own value classes, so the text matches PRINT's. A
    // string already carries its text.
    std::ostringstream text;
    bool ok = guarded([&] {
        if (v.type == isa_float)
            yb_float(v.number).tostream(&text);
        else
            yb_int(v.integer).tostream(&text);
    }) < 0;
    v.text = text.str();
    if (!ok)
        v.type = 3;
    return v;
}

std::string yb_session::snapshot()
{
    std::string bytes;
    // On an error the result stays empty, so callers must check errorcode.
    lasterror = guarded([&] { bytes = basic.snapshot(); });
    return bytes;
}

bool yb_session::restore(const std::string& bytes)
{
    lasterror = guarded([&] { basic.restore(bytes); });
    return lasterror < 0;
}

// Accepts the three kinds of line end, also mixed: "a\nb\r\nc\rd" becomes "a\r\nb\r\nc\r\nd". Text
// already in CRLF comes out unchanged.
std::string yb_crlflines(const std::string& text)
{
    std::string lines;
    lines.reserve(text.size() + text.size() / 16);
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Steps over the second half of a pair, so that it yields one line end and not two.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        if (c == '\r' || c == '\n')
            lines += "\r\n";
        else
            lines += c;
    }
    return lines;
}

std::string yb_errortext(int code)
{
    // Negative codes mean no error and must go first, as the cast below would turn them into huge
    // numbers.
    if (code < 0)
        return std::string();
    if (static_cast<unsigned>(code) >= yb_errmessagecount)
        return "Unknown error";
    return yb_errmessage[code];
}
