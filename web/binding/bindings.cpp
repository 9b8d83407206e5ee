// The JavaScript face of yb_session: class YBasic of the module.
#include <emscripten/bind.h>
#include <emscripten/val.h>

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

} // namespace

EMSCRIPTEN_BINDINGS(ybasic)
{
    emscripten::constant("ENDFILEEND", int(ENDFILEEND));
    emscripten::constant("ENDOPERATORDETECT", int(ENDOPERATORDETECT));
    emscripten::constant("EOLEND", int(EOLEND));
    emscripten::constant("BREAKPOINTEND", int(BREAKPOINTEND));
    emscripten::constant("NOLOADEND", int(NOLOADEND));
    emscripten::constant("BREAKBEFOREOPERATOR", int(BREAKBEFOREOPERATOR));
    emscripten::constant("BREAKAFTEROPERATOR", int(BREAKAFTEROPERATOR));
    emscripten::constant("BUDGETEND", int(BUDGETEND));
    emscripten::constant("INTERRUPTEND", int(INTERRUPTEND));

    emscripten::class_<yb_session>("YBasic")
        .constructor<>()
        .function("load", &yb_session::load)
        .function("run", &yb_session::run)
        .function("step", &yb_session::step)
        .function("setBudget", &yb_session::setbudget)
        .function("interrupt", &yb_session::interrupt)
        .function("setBreak", &yb_session::setbreak)
        .function("setInput", &yb_session::setinput)
        .function("takeOutput", &yb_session::takeoutput)
        .function("stopCode", &yb_session::stopcode)
        .function("errorCode", &yb_session::errorcode)
        .function("errorMessage", &yb_session::errormessage)
        .function("lines", &linecontext)
        .function("lineNumber", &yb_session::linenumber)
        .function("atLineStart", &yb_session::atlinestart)
        .function("atLineEnd", &yb_session::atlineend)
        .function("variables", &variables)
        .function("readVar", &readvar);
}
