// Host functions of the C++ face: a function object in the interpreter's
// table calls the host's callable with the arguments in the order the
// program wrote them.
#include <algorithm>
#include <cstring>
#include <limits>

#include "facadeaccess.h"
#include "interpreterimpl.h"

namespace ybasic {

// Lays out a call's parameter block, which the interpreter sorts by type,
// as arguments by position.  Nothing is allocated: the texts are read in
// place while the call lasts.
struct ArgumentsBuilder {
    static void fill(Arguments& args, Interpreter* caller, const yb_par& block)
    {
        args.caller = caller;
        unsigned floats = block.floatpos[0], ints = block.intpos[0], texts = block.strpos[0];
        args.count = floats + ints + texts;
        if (args.count > Arguments::maxArguments)
            yb_errorgeneration(yb_err41);
        for (unsigned k = 0; k < floats; ++k) {
            Argument& arg = place(args, block.floatpos[k + 1]);
            arg.kind = Type::Float;
            arg.real = block.floatval[k];
        }
        for (unsigned k = 0; k < ints; ++k) {
            Argument& arg = place(args, block.intpos[k + 1]);
            arg.kind = Type::Int;
            arg.whole = block.intval[k];
        }
        const char* chars = block.strval->data();
        for (unsigned k = 0; k < texts; ++k) {
            Argument& arg = place(args, block.strpos[k + 1]);
            arg.kind = Type::String;
            arg.chars = chars;
            arg.length = std::strlen(chars);
            chars += arg.length + 1;
        }
        args.sources = block.argtext->data();
    }

private:
    static Argument& place(Arguments& args, unsigned position)
    {
        if (position >= args.count)
            yb_errorgeneration(yb_err23);
        return args.items[position];
    }
};

namespace {

// Calls the host's callable; an Error it throws fails the statement with
// its code, as the interpreter's own errors do.
template <class C>
auto callhost(const C& callable, Interpreter* caller, yb_par* block)
{
    Arguments args;
    ArgumentsBuilder::fill(args, caller, *block);
    try {
        return callable(args);
    } catch (const Error& e) {
        yb_errorgeneration(static_cast<unsigned>(e.code()));
    }
}

// Installs the result into the empty holder, as every function object does.
void install(yb_holder* result, yb_var* value, yb_par* block)
{
    std::unique_ptr<yb_var> owned(value);
    if (result->getptr())
        yb_errorgeneration(yb_err65);
    result->setptr(owned.release());
    block->deletepar();
}

// One function object per result type; the callable's owner is found at
// call time, so that a moved Interpreter still receives its calls.
template <class Callable, class Make>
class closure : public yb_userfun {
public:
    closure(const char* name, Interpreter::Impl* owner, Callable callable, Make make)
        : yb_userfun(name), owner(owner), callable(std::move(callable)), make(make)
    {
    }
    // A function replaced during a run is kept until the run ends, so the
    // callable outlives its own call even if it replaces itself.
    void callfun(yb_ybasic*, yb_par* block, yb_holder* result) override
    {
        auto value = callhost(callable, owner->owner, block);
        install(result, make(value), block);
    }

private:
    Interpreter::Impl* owner;
    Callable callable;
    Make make;
};

template <class Callable, class Make>
bool registerclosure(Interpreter::Impl& impl, std::string_view name, Callable callable, Make make)
{
    std::string key(name);
    return impl.guard([&] {
        return yb_facadeaccess::registerfun(impl.basic,
                                            new closure<Callable, Make>(key.c_str(), &impl, std::move(callable), make));
    });
}

} // namespace

bool Interpreter::defineFloat(std::string_view name, FloatFunction function)
{
    return registerclosure(*impl, name, std::move(function),
                           [](double r) -> yb_var* { return new yb_float(static_cast<float>(r)); });
}

bool Interpreter::defineInt(std::string_view name, IntFunction function)
{
    return registerclosure(*impl, name, std::move(function), [](long long r) -> yb_var* {
        if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
            yb_errorgeneration(yb_err2);
        return new yb_int(static_cast<int>(r));
    });
}

bool Interpreter::defineText(std::string_view name, TextFunction function)
{
    return registerclosure(*impl, name, std::move(function), [](const std::string& r) -> yb_var* {
        // A NUL ends the text, as it ends every text the interpreter is given.
        std::size_t length = std::min(r.size(), std::strlen(r.c_str()));
        if (length > yb_maxstringvalue)
            yb_errorgeneration(yb_errstringlength);
        // The count takes the terminator in.
        return new yb_str(r.c_str(), static_cast<unsigned>(length + 1));
    });
}

} // namespace ybasic
