// The JavaScript face of yb_session: class YBasic of the module.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include "lexemes.h"
#include "session.h"

using emscripten::val;

namespace {

val linecontext(yb_session& s)
{
    yb_linecontext lines = s.context();
    val o = val::object();
    o.set("number", lines.number);
    o.set("before", lines.before);
    o.set("current", lines.current);
    o.set("after", lines.after);
    return o;
}

val variables(yb_session& s)
{
    val list = val::array();
    for (const yb_varinfo& v : s.variables()) {
        val o = val::object();
        o.set("name", v.name);
        o.set("type", v.type);
        o.set("array", v.array);
        o.set("value", v.value);
        val sizes = val::array();
        for (unsigned size : v.sizes)
            sizes.call<void>("push", size);
        o.set("sizes", sizes);
        list.call<void>("push", o);
    }
    return list;
}

// A number, a string, or undefined when there is no such variable.
val readvar(yb_session& s, const std::string& reference)
{
    yb_value v = s.readvar(reference);
    switch (v.type) {
    case isa_float: return val(v.number);
    case isa_int: return val(v.integer);
    case isa_string: return val(v.text);
    default: return val::undefined();
    }
}

// {text, dropped}: what PRINT wrote since the last call.
val takeoutput(yb_session& s)
{
    bool dropped = false;
    val o = val::object();
    o.set("text", s.takeoutput(&dropped));
    o.set("dropped", dropped);
    return o;
}

// {list: [{kind, from, to}], error, at}, as yb_readlexemes reads the text.
val lexemes(const std::string& text)
{
    yb_lexemelist read = yb_readlexemes(text);
    val list = val::array();
    for (const yb_lexeme& l : read.list) {
        val o = val::object();
        o.set("kind", l.kind);
        o.set("from", l.from);
        o.set("to", l.to);
        list.call<void>("push", o);
    }
    val o = val::object();
    o.set("list", list);
    o.set("error", read.error);
    o.set("at", read.at);
    return o;
}

// {type, text}: the value as PRINT writes it, type 0 float, 1 int or 2
// string; undefined when there is no such variable.
val printvar(yb_session& s, const std::string& reference)
{
    yb_value v = s.printvar(reference);
    if (v.type == 3)
        return val::undefined();
    val o = val::object();
    o.set("type", v.type);
    o.set("text", v.text);
    return o;
}

// [{line}]: the line of each GOSUB not returned, the innermost first.
val gosubframes(yb_session& s)
{
    val list = val::array();
    for (const yb_gosubframe& f : s.gosubframes()) {
        val o = val::object();
        o.set("line", f.line);
        list.call<void>("push", o);
    }
    return list;
}

// [{counter, limit, step, line}]: the FOR loops not ended, the latest
// begun first; limit and step as PRINT writes them.
val forframes(yb_session& s)
{
    val list = val::array();
    for (const yb_forframe& f : s.forframes()) {
        val o = val::object();
        o.set("counter", f.counter);
        o.set("limit", f.limit);
        o.set("step", f.step);
        o.set("line", f.line);
        list.call<void>("push", o);
    }
    return list;
}

// {type, text}, as printVar gives a value, or {error, message} when the
// expression could not be evaluated.
val evaluate(yb_session& s, const std::string& expression)
{
    int error = -1;
    yb_value v = s.evaluate(expression, &error);
    val o = val::object();
    if (error >= 0) {
        o.set("error", error);
        o.set("message", yb_errortext(error));
        return o;
    }
    o.set("type", v.type);
    o.set("text", v.text);
    return o;
}

// A Uint8Array of the snapshot's bytes, or null (errorCode() tells why).
val snapshot(yb_session& s)
{
    std::string bytes = s.snapshot();
    if (s.errorcode() >= 0)
        return val::null();
    // A copy: the view into the module's memory lasts only until it grows.
    val view(emscripten::typed_memory_view(bytes.size(), reinterpret_cast<const unsigned char*>(bytes.data())));
    return val::global("Uint8Array").new_(view);
}

// bytes: a Uint8Array (or any array of bytes) that snapshot() gave.
bool restore(yb_session& s, const val& bytes)
{
    std::string copy(bytes["length"].as<std::size_t>(), '\0');
    val(emscripten::typed_memory_view(copy.size(), reinterpret_cast<unsigned char*>(&copy[0]))).call<void>("set", bytes);
    return s.restore(copy);
}

} // namespace

EMSCRIPTEN_BINDINGS(ybasic)
{
    emscripten::constant("MEMORY_LIMIT", double(yb_session::memorylimit));
    emscripten::function("lexemes", &lexemes);
    emscripten::constant("ENDFILEEND", int(ENDFILEEND));
    emscripten::constant("ENDOPERATORDETECT", int(ENDOPERATORDETECT));
    emscripten::constant("EOLEND", int(EOLEND));
    emscripten::constant("BREAKPOINTEND", int(BREAKPOINTEND));
    emscripten::constant("NOLOADEND", int(NOLOADEND));
    emscripten::constant("BREAKBEFOREOPERATOR", int(BREAKBEFOREOPERATOR));
    emscripten::constant("BREAKAFTEROPERATOR", int(BREAKAFTEROPERATOR));
    emscripten::constant("BUDGETEND", int(BUDGETEND));
    emscripten::constant("INTERRUPTEND", int(INTERRUPTEND));
    emscripten::constant("INPUTWAITEND", int(INPUTWAITEND));
    emscripten::constant("LINEBREAKEND", int(LINEBREAKEND));

    emscripten::class_<yb_session>("YBasic")
        .constructor<>()
        .function("load", &yb_session::load)
        .function("run", &yb_session::run)
        .function("step", &yb_session::step)
        .function("setBudget", &yb_session::setbudget)
        .function("budgetUsed", &yb_session::budgetused)
        .function("interrupt", &yb_session::interrupt)
        .function("setBreak", &yb_session::setbreak)
        .function("setLineBreak", &yb_session::setlinebreak)
        .function("clearLineBreaks", &yb_session::clearlinebreaks)
        .function("setInput", &yb_session::setinput)
        .function("addInput", &yb_session::addinput)
        .function("takeOutput", &takeoutput)
        .function("outputSize", &yb_session::outputsize)
        .function("outputLines", &yb_session::outputlines)
        .function("stopCode", &yb_session::stopcode)
        .function("errorCode", &yb_session::errorcode)
        .function("errorMessage", &yb_session::errormessage)
        .function("lines", &linecontext)
        .function("lineNumber", &yb_session::linenumber)
        .function("atLineStart", &yb_session::atlinestart)
        .function("atLineEnd", &yb_session::atlineend)
        .function("nextWord", &yb_session::nextword)
        .function("variables", &variables)
        .function("readVar", &readvar)
        .function("printVar", &printvar)
        .function("gosubDepth", &yb_session::gosubdepth)
        .function("gosubFrames", &gosubframes)
        .function("forFrames", &forframes)
        .function("evaluate", &evaluate)
        .function("snapshot", &snapshot)
        .function("restore", &restore);
}
