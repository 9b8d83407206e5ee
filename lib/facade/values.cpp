// The value types of the C++ face: Error, Value, Argument and the stop names.
#include <cstring>
#include <sstream>

#include "../foundation/yb_err.h"
#include "../values/yb_var.h"
#include "ybasic/ybasic.hpp"

namespace ybasic {

namespace {

const char* messageof(int code)
{
    // A host may build an Error from any int, so the code is checked at both ends before it
    // indexes the table.
    if (code < 0 || static_cast<unsigned>(code) >= yb_errmessagecount)
        return "Unknown error";
    return yb_errmessage[code];
}

// The conversions every value type shares, with the codes BASIC's own casts
// fail with.
double numberof(Type type, float real, int whole)
{
    if (type == Type::String)
        throw Error(yb_err75);
    // The cast makes the whole expression double, so an int widens exactly. With a plain float
    // there, the int would pass through float too, and 16777217 would come back as 16777216.
    return type == Type::Int ? whole : static_cast<double>(real);
}

int integerof(Type type, float real, int whole)
{
    if (type == Type::String)
        throw Error(yb_err76);
    return type == Type::Int ? whole : yb_floattoint(real);
}

// Returns only for a string, so text() can hand out the characters right after calling it.
void requiretext(Type type)
{
    if (type == Type::Float)
        throw Error(yb_err73);
    if (type == Type::Int)
        throw Error(yb_err74);
}

std::string printed(Type type, float real, int whole, std::string_view chars)
{
    if (type == Type::String)
        return std::string(chars);
    std::ostringstream text;
    if (type == Type::Int)
        yb_int(whole).tostream(&text);
    else
        yb_float(real).tostream(&text);
    return text.str();
}

} // namespace

// Even without a location a context of empty strings is built, because before(), current() and
// after() dereference lines unchecked.
Error::Error(int code) : Error(code, 0, {}, {}, {}) {}

Error::Error(int code, unsigned line, std::string before, std::string current, std::string after)
    : std::runtime_error(messageof(code)), errcode(code), errline(line),
      lines(std::make_shared<const context>(context{std::move(before), std::move(current), std::move(after)}))
{
}

double Value::number() const { return numberof(kind, real, whole); }
int Value::integer() const { return integerof(kind, real, whole); }

// The reference points into this Value and ends with it; copy the text to keep it longer.
const std::string& Value::text() const
{
    requiretext(kind);
    return chars;
}

std::string Value::toString() const { return printed(kind, real, whole, chars); }

double Argument::number() const { return numberof(kind, real, whole); }
int Argument::integer() const { return integerof(kind, real, whole); }

std::string_view Argument::text() const
{
    requiretext(kind);
    return std::string_view(chars, length);
}

std::string Argument::toString() const
{
    // A number's chars and length may never have been filled, so they are read only for a string.
    return printed(kind, real, whole, kind == Type::String ? std::string_view(chars, length) : std::string_view());
}

const Argument& Arguments::operator[](std::size_t index) const
{
    // The bound is count, not maxArguments: items past count are uninitialised.
    if (index >= count)
        throw Error(yb_err23);
    return items[index];
}

std::string_view Arguments::source(std::size_t index) const
{
    if (index >= count)
        throw Error(yb_err23);
    // Each step skips one text and its NUL. For F(1, I + 1), index 1 moves 1 + 1 characters past
    // "1" and lands on " I + 1".
    const char* text = sources;
    for (std::size_t k = 0; k < index; ++k)
        text += std::strlen(text) + 1;
    return text;
}

const char* stopName(Stop stop) noexcept
{
    switch (stop) {
    case Stop::EndOfProgram: return "ENDFILEEND";
    case Stop::End: return "ENDOPERATORDETECT";
    case Stop::LineEnd: return "EOLEND";
    case Stop::Breakpoint: return "BREAKPOINTEND";
    case Stop::NoProgram: return "NOLOADEND";
    case Stop::BreakBefore: return "BREAKBEFOREOPERATOR";
    case Stop::BreakAfter: return "BREAKAFTEROPERATOR";
    case Stop::Budget: return "BUDGETEND";
    case Stop::Interrupted: return "INTERRUPTEND";
    case Stop::InputWait: return "INPUTWAITEND";
    case Stop::LineBreak: return "LINEBREAKEND";
    }
    // Reached only by a number cast to Stop that matches no enumerator.
    return "UNKNOWN";
}

} // namespace ybasic
