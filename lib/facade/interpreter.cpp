// The Interpreter of the C++ face over the low-level interpreter.
#include <iostream>
#include <limits>

#include "../foundation/yb_editorlines.h"
#include "../foundation/yb_textfile.h"
#include "facadeaccess.h"
#include "interpreterimpl.h"

namespace ybasic {

namespace {

// Reads the rest of a stream that cannot seek, bounded like a file.
std::string readstream(std::istream& in, std::size_t limit)
{
    std::string text;
    char chunk[65536];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        std::size_t n = static_cast<std::size_t>(in.gcount());
        if (limit && text.size() + n > limit)
            throw Error(yb_errmemlimit);
        text.append(chunk, n);
    }
    if (in.bad())
        throw Error(yb_err9);
    return text;
}

// The type a scalar that does not exist yet will have: its name says it.
Type typebyname(const std::string& name)
{
    std::size_t end = name.find_last_not_of(" \t");
    char last = end == std::string::npos ? '\0' : name[end];
    return last == '$' ? Type::String : last == '%' ? Type::Int : Type::Float;
}

Type typeofholder(yb_holder* holder)
{
    return static_cast<Type>(holder->getptr()->isA());
}

bool iselement(const std::string& name) { return name.find('(') != std::string::npos; }

bool isletter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool isnamechar(char c)
{
    return isletter(c) || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '%';
}

// A reference is a name, then perhaps an index list that closes at its end:
// anything else (an expression, trailing words) is error 3, so that no part
// of the text is silently ignored.  The name and the index expressions are
// then read by the interpreter's own lexer.
std::string reference(std::string_view text)
{
    std::size_t first = text.find_first_not_of(" \t");
    std::size_t last = text.find_last_not_of(" \t");
    if (first == std::string_view::npos || !isletter(text[first]))
        throw Error(yb_err3);
    std::size_t k = first + 1;
    while (k <= last && isnamechar(text[k]))
        ++k;
    while (k <= last && (text[k] == ' ' || text[k] == '\t'))
        ++k;
    if (k <= last) {
        if (text[k] != '(' || text[last] != ')')
            throw Error(yb_err3);
        // The parenthesis that opens the index list closes at the end.
        int depth = 0;
        for (std::size_t j = k; j <= last; ++j) {
            depth += text[j] == '(' ? 1 : text[j] == ')' ? -1 : 0;
            if (depth == 0 && j != last)
                throw Error(yb_err3);
        }
    }
    return std::string(text.substr(first, last - first + 1));
}

// Numbers and strings do not mix: the error of the cast BASIC would need.
void checkassign(Type target, Type value)
{
    if ((target == Type::String) == (value == Type::String))
        return;
    if (target == Type::String)
        throw Error(value == Type::Int ? yb_err74 : yb_err73);
    throw Error(target == Type::Int ? yb_err76 : yb_err75);
}

} // namespace

Interpreter::Impl::Impl(Interpreter* owner) : owner(owner), basic(nullptr, &std::cout, &input) {}

Error Interpreter::Impl::error(int code, bool located)
{
    if (!located || !loaded)
        return Error(code);
    Location at = where();
    return Error(code, at.line, std::move(at.before), std::move(at.current), std::move(at.after));
}

bool Interpreter::Impl::lineendahead()
{
    int next = program.rdbuf()->sgetc();
    return next == '\n' || next == '\r';
}

// Lines as an editor numbers them, from the text the interpreter holds.
Location Interpreter::Impl::where()
{
    if (!loaded)
        return Location{0, {}, {}, {}};
    std::string_view text = program.memorybuf()->text();
    auto offset = static_cast<std::size_t>(program.memorybuf()->offset());
    unsigned line = yb_editorline(text, offset);
    return Location{line, std::string(yb_editorlinetext(text, line - 1)), std::string(yb_editorlinetext(text, line)),
                    std::string(yb_editorlinetext(text, line + 1))};
}

void Interpreter::Impl::loadheld()
{
    program.clear();
    program.seekg(0);
    loaded = true;
    try {
        guard([&] { basic.load(&program, 1); }, true);
    } catch (...) {
        // Half loaded is not loaded: run answers NoProgram until the next
        // load, and the text is given back.
        loaded = false;
        basic.load(nullptr, 1);
        program.settext(std::string());
        throw;
    }
}

Interpreter::Interpreter() : impl(std::make_unique<Impl>(this)) {}
Interpreter::~Interpreter() = default;

// The interpreter moved from is left a new, empty one, usable as any.
Interpreter::Interpreter(Interpreter&& other) : impl(std::move(other.impl))
{
    impl->owner = this;
    other.impl = std::make_unique<Impl>(&other);
}

// The two swap: the one moved from holds what this one held.
Interpreter& Interpreter::operator=(Interpreter&& other) noexcept
{
    std::swap(impl, other.impl);
    impl->owner = this;
    other.impl->owner = &other;
    return *this;
}

// A host function may not load a program while one runs: the statement
// that called it still reads the text the load would replace.
void Interpreter::Impl::checkidle()
{
    guard([&] { yb_facadeaccess::checkidle(basic); });
}

void Interpreter::load(std::string_view text)
{
    impl->checkidle();
    if (impl->memorylimit && text.size() > impl->memorylimit)
        throw Error(yb_errmemlimit);
    impl->program.settext(std::string(text));
    impl->loadheld();
}

void Interpreter::load(std::istream& program)
{
    impl->checkidle();
    program.clear();
    // A stream that cannot seek is read from where it stands.
    if (!program.seekg(0))
        program.clear();
    impl->program.settext(readstream(program, impl->memorylimit));
    impl->loadheld();
}

void Interpreter::loadFile(const std::string& path)
{
    impl->checkidle();
    std::string text;
    bool read = impl->guard([&] { return yb_readtextfile(path.c_str(), impl->memorylimit, text); });
    if (!read)
        throw Error(yb_err9);
    impl->program.settext(std::move(text));
    impl->loadheld();
}

Stop Interpreter::run()
{
    return static_cast<Stop>(impl->guard([&] { return impl->basic.run(); }, true));
}

Stop Interpreter::step()
{
    struct stepping {
        int& mode;
        int saved;
        explicit stepping(int& mode) : mode(mode), saved(mode) { mode = 1; }
        ~stepping() { mode = saved; }
    } scope(impl->basic.stepmode);
    Stop stop = run();
    // A line whose statement ends in front of its line end (PRINT) is
    // reported twice by step mode: in front of the line end and behind it.
    // One step passes both, so that each step runs one line.
    if (stop == Stop::LineEnd && impl->lineendahead())
        stop = run();
    return stop;
}

namespace {

// Steps while the GOSUB depth is deeper than the depth asked for.
template <class S>
Stop stepwhiledeeper(S step, yb_ybasic& basic, unsigned depth)
{
    Stop stop = step();
    while (stop == Stop::LineEnd && basic.gosubdepth() > depth)
        stop = step();
    return stop;
}

} // namespace

Stop Interpreter::stepOver()
{
    return stepwhiledeeper([&] { return step(); }, impl->basic, impl->basic.gosubdepth());
}

Stop Interpreter::stepOut()
{
    unsigned depth = impl->basic.gosubdepth();
    return stepwhiledeeper([&] { return step(); }, impl->basic, depth ? depth - 1 : 0);
}

void Interpreter::restart()
{
    if (impl->loaded)
        impl->loadheld();
}

std::string Interpreter::snapshot()
{
    return impl->guard([&] { return impl->basic.snapshot(); });
}

void Interpreter::restore(std::string_view bytes)
{
    impl->guard([&] { impl->basic.restore(bytes.data(), bytes.size()); });
}

Location Interpreter::where() const { return impl->where(); }

void Interpreter::setOutput(std::ostream& output) { impl->basic.out = &output; }

void Interpreter::setInput(std::istream& input)
{
    impl->owninput = false;
    impl->basic.lexinput.setin(&input);
}

void Interpreter::addInput(std::string_view text)
{
    std::stringstream& input = impl->input;
    input.clear();
    input.seekp(0, std::ios_base::end);
    input.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!impl->owninput) {
        impl->owninput = true;
        impl->basic.lexinput.setin(&input);
    }
}

namespace {

// The holder a set writes to, after checking that the value fits it; a
// scalar that does not exist is created only once the value is known to fit.
yb_holder* settarget(yb_ybasic& basic, const std::string& key, Type value)
{
    yb_holder* target = yb_facadeaccess::find(basic, key.c_str());
    if (!target && iselement(key))
        throw Error(yb_err7);
    checkassign(target ? typeofholder(target) : typebyname(key), value);
    if (!target)
        target = yb_facadeaccess::access(basic, key.c_str());
    // A keyword or a function's name is no variable.
    if (!target)
        throw Error(yb_err3);
    return target;
}

} // namespace

void Interpreter::setFloat(std::string_view name, double value)
{
    std::string key = reference(name);
    impl->guard([&] {
        yb_holder* target = settarget(impl->basic, key, Type::Float);
        yb_facadeaccess::write<yb_float>(impl->basic, target, static_cast<float>(value));
    });
}

void Interpreter::setInt(std::string_view name, long long value)
{
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        outOfRange();
    std::string key = reference(name);
    impl->guard([&] {
        yb_holder* target = settarget(impl->basic, key, Type::Int);
        yb_facadeaccess::write<yb_int>(impl->basic, target, static_cast<int>(value));
    });
}

void Interpreter::setText(std::string_view name, std::string_view value)
{
    std::string key = reference(name);
    // A NUL ends the text, as it ends every text the interpreter is given.
    std::string text(value.substr(0, value.find('\0')));
    if (text.size() > yb_maxstringvalue)
        throw Error(yb_errstringlength);
    impl->guard([&] {
        yb_holder* target = settarget(impl->basic, key, Type::String);
        // The count takes the terminator in.
        yb_facadeaccess::write<yb_str>(impl->basic, target, text.c_str(), static_cast<unsigned>(text.size() + 1));
    });
}

std::optional<Value> Interpreter::value(std::string_view name)
{
    std::string key = reference(name);
    return impl->guard([&]() -> std::optional<Value> {
        yb_ybasic& basic = impl->basic;
        yb_holder* target = yb_facadeaccess::find(basic, key.c_str());
        if (!target)
            return std::nullopt;
        switch (typeofholder(target)) {
        case Type::Int: {
            int number = 0;
            basic.readvar(key.c_str(), &number);
            return Value(number);
        }
        case Type::String: {
            std::string text;
            basic.readvar(key.c_str(), &text);
            return Value(std::move(text));
        }
        default: {
            float number = 0;
            basic.readvar(key.c_str(), &number);
            return Value(number);
        }
        }
    });
}

std::optional<Array> Interpreter::array(std::string_view name)
{
    std::string key = reference(name);
    if (iselement(key))
        throw Error(yb_err3);
    return impl->guard([&]() -> std::optional<Array> {
        yb_ybasic& basic = impl->basic;
        int type = basic.gettypearray(key.c_str());
        unsigned count = 0;
        const unsigned* sizes = type == 3 ? nullptr : basic.getarraysize(key.c_str(), &count);
        if (!sizes)
            return std::nullopt;
        Array whole{static_cast<Type>(type), std::vector<unsigned>(sizes, sizes + count), {}};
        std::size_t total = 1;
        for (unsigned size : whole.sizes)
            total *= size;
        whole.values.reserve(total);
        // Every index tuple, the last index running fastest.
        std::vector<unsigned> index(count, 1);
        yb_functoraccessarray element(index.data());
        for (std::size_t k = 0; k < total; ++k) {
            if (whole.type == Type::String) {
                std::string text;
                basic.readvar(key.c_str(), &text, &element);
                whole.values.emplace_back(std::move(text));
            } else if (whole.type == Type::Int) {
                int number = 0;
                basic.readvar(key.c_str(), &number, &element);
                whole.values.emplace_back(number);
            } else {
                float number = 0;
                basic.readvar(key.c_str(), &number, &element);
                whole.values.emplace_back(number);
            }
            for (std::size_t d = count; d-- > 0;) {
                if (++index[d] <= whole.sizes[d])
                    break;
                index[d] = 1;
            }
        }
        return whole;
    });
}

std::vector<Variable> Interpreter::variables()
{
    return impl->guard([&] {
        std::vector<Variable> list;
        for (yb_varinfo& info : impl->basic.listvars())
            list.push_back(Variable{std::move(info.name), static_cast<Type>(info.type), info.array,
                                    std::move(info.value), std::move(info.sizes)});
        return list;
    });
}

std::vector<GosubFrame> Interpreter::gosubStack()
{
    return impl->guard([&] {
        std::vector<GosubFrame> frames;
        for (const yb_gosubframe& f : impl->basic.gosubframes())
            frames.push_back(GosubFrame{f.line, static_cast<std::size_t>(std::streamoff(f.returnto))});
        return frames;
    });
}

std::vector<LoopFrame> Interpreter::loops()
{
    return impl->guard([&] {
        std::vector<LoopFrame> frames;
        for (yb_forframe& f : impl->basic.forframes())
            frames.push_back(LoopFrame{std::move(f.counter), std::move(f.limit), std::move(f.step), f.line});
        return frames;
    });
}

Value Interpreter::evaluate(std::string_view expression, bool hostCalls)
{
    std::string text(expression);
    return impl->guard([&] {
        yb_evalresult r = impl->basic.evalexpr(text.c_str(), hostCalls);
        if (r.type == isa_string)
            return Value(std::move(r.text));
        return r.type == isa_int ? Value(r.i) : Value(r.f);
    });
}

void Interpreter::setBudget(unsigned long long statements) { impl->basic.setbudget(statements); }
unsigned long long Interpreter::budgetUsed() const { return impl->basic.budgetused(); }
void Interpreter::interrupt() noexcept { impl->basic.interrupt(); }
void Interpreter::expire() noexcept { impl->basic.expire(); }

void Interpreter::setMemoryLimit(std::size_t bytes)
{
    impl->memorylimit = bytes;
    impl->basic.setmemorylimit(bytes);
}

std::size_t Interpreter::memoryUsed() const { return impl->basic.memoryused(); }

void Interpreter::setFilePolicy(FilePolicy policy)
{
    if (!policy) {
        impl->basic.setfilepolicy(nullptr);
        return;
    }
    impl->basic.setfilepolicy([policy = std::move(policy)](const char* name, yb_fileaccess access,
                                                           std::string& path) {
        return policy(name, static_cast<FileAccess>(access), path);
    });
}

bool Interpreter::setFileRoot(const std::string& folder) { return impl->basic.setfileroot(folder); }

bool Interpreter::setLineBreak(unsigned line, bool on)
{
    return impl->guard([&] { return impl->basic.setlinebreak(line, on); });
}

void Interpreter::clearLineBreaks() { impl->basic.clearlinebreaks(); }

bool Interpreter::breakOn(std::string_view statement, bool before, bool after)
{
    std::string key(statement);
    return impl->basic.setbreak(key.c_str(), before ? flbreak_on : flbreak_off, after ? flbreak_on : flbreak_off);
}

void Interpreter::setCompiled(bool on) { impl->basic.setcompiled(on); }
void Interpreter::setInputWait(bool on) { impl->basic.setinputwait(on); }
yb_ybasic& Interpreter::native() noexcept { return impl->basic; }

[[noreturn]] void Interpreter::outOfRange()
{
    throw Error(yb_err2);
}

} // namespace ybasic
