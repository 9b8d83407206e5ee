// The library's C++17 face for hosts: an Interpreter that owns its program
// text, host functions as any callable with their arguments by position,
// variables by name with standard types, and one exception type.  It
// includes standard headers only; the interpreter behind it is the
// low-level object of ybasic.h, reachable through native().
#ifndef YBASIC_YBASIC_HPP
#define YBASIC_YBASIC_HPP

#include <array>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class yb_ybasic;

namespace ybasic {

// Why run or step returned.  The numbers are those of the low-level stop
// codes, so a host may log either.
enum class Stop : int {
    EndOfProgram = 1, // the last line ran
    End = 2,          // an END statement
    LineEnd = 3,      // step: a line ended
    Breakpoint = 4,   // an @ statement
    NoProgram = 5,    // nothing is loaded
    BreakBefore = 6,  // a break set with breakOn, in front of its statement
    BreakAfter = 7,   // the same, after it
    Budget = 8,       // the statement budget of this run is used up
    Interrupted = 9,  // interrupt() or expire() was called
    InputWait = 10,   // INPUT waits for addInput (setInputWait)
    LineBreak = 11,   // in front of a line set with setLineBreak
};

// The low-level name of a stop ("ENDFILEEND", ...), for logs.
const char* stopName(Stop stop) noexcept;

// The type of a BASIC value: a float (X), an int (X%) or a string (X$).
enum class Type : int { Float = 0, Int = 1, String = 2 };

// The one exception of this face.  code() is the interpreter's error code;
// what() its message.  An error of a running program also carries the line
// it stopped in (1-based, as an editor counts lines) and the texts of that
// line and its neighbours; an error of a host call (get, set, load of a
// missing file) carries line 0.
class Error : public std::runtime_error {
public:
    // An error with the shipped message of the code; a host function may
    // throw it to fail its statement with that code.
    explicit Error(int code);
    Error(int code, unsigned line, std::string before, std::string current, std::string after);
    int code() const noexcept { return errcode; }
    unsigned line() const noexcept { return errline; }
    const std::string& before() const noexcept { return lines->before; }
    const std::string& current() const noexcept { return lines->current; }
    const std::string& after() const noexcept { return lines->after; }

private:
    struct context {
        std::string before, current, after;
    };
    int errcode;
    unsigned errline;
    // Shared, so that copying the exception never throws.
    std::shared_ptr<const context> lines;
};

// A value the host reads or writes: a float, an int or a string.
class Value {
public:
    Value() = default;
    Value(float number) : kind(Type::Float), real(number) {}
    Value(int number) : kind(Type::Int), whole(number) {}
    Value(std::string text) : kind(Type::String), chars(std::move(text)) {}
    Type type() const noexcept { return kind; }
    bool isString() const noexcept { return kind == Type::String; }
    // A float or an int; a string is Error 75.
    double number() const;
    // An int, or a float converted as BASIC converts it; a string is Error 76.
    int integer() const;
    // A string; a float is Error 73, an int Error 74.
    const std::string& text() const;
    // Any value as PRINT writes it.
    std::string toString() const;

private:
    Type kind = Type::Float;
    float real = 0;
    int whole = 0;
    std::string chars;
};

// One argument of a host function call, valid while the call lasts.
class Argument {
public:
    Type type() const noexcept { return kind; }
    bool isString() const noexcept { return kind == Type::String; }
    // As Value's: a string is Error 75 or 76, a number Error 73 or 74.
    double number() const;
    int integer() const;
    std::string_view text() const;
    std::string toString() const;

private:
    friend struct ArgumentsBuilder;
    // Left uninitialised until a call fills them: a call pays only for the
    // arguments it has.
    Type kind;
    float real;
    int whole;
    const char* chars;
    std::size_t length;
};

class Interpreter;

// A call's arguments in the order the program wrote them (at most
// maxArguments).  Reading past the last is Error 23.
class Arguments {
public:
    static constexpr std::size_t maxArguments = 63;
    std::size_t size() const noexcept { return count; }
    bool empty() const noexcept { return count == 0; }
    const Argument& operator[](std::size_t index) const;
    // The argument as the program wrote it, blanks kept (" I + 1" in
    // F(1, I + 1)); Error 23 past the last.
    std::string_view source(std::size_t index) const;
    const Argument* begin() const noexcept { return items.data(); }
    const Argument* end() const noexcept { return items.data() + count; }
    // The interpreter that calls: a function may read and write variables.
    Interpreter& interpreter() const noexcept { return *caller; }

private:
    friend struct ArgumentsBuilder;
    Interpreter* caller = nullptr;
    std::size_t count = 0;
    // The argument texts, each followed by a NUL.
    const char* sources = nullptr;
    std::array<Argument, maxArguments> items;
};

// What a program asks of a file.
enum class FileAccess : int { Read = 0, Write = 1, Remove = 2 };

// A host's answer to OPEN and KILL: false denies (Error 92); path holds the
// name the program gave and may be replaced by the path to use.
using FilePolicy = std::function<bool(std::string_view name, FileAccess access, std::string& path)>;

// A variable or array as variables() lists it.
struct Variable {
    std::string name;
    Type type;
    bool array;
    std::string value;           // a scalar's value as PRINT writes it
    std::vector<unsigned> sizes; // an array's dimensions
};

// An array read whole: its dimensions, and its values with the last index
// running fastest (A(1,1), A(1,2), ..., A(2,1), ...).
struct Array {
    Type type;
    std::vector<unsigned> sizes;
    std::vector<Value> values;
};

// A GOSUB that has not returned: the line it was called from and the
// offset in the program text its RETURN goes back to.
struct GosubFrame {
    unsigned line;
    std::size_t returnTo;
};

// A FOR loop that has not ended: its counter, its limit and step as PRINT
// writes them, and the line of the FOR.
struct LoopFrame {
    std::string counter;
    std::string limit;
    std::string step;
    unsigned line;
};

// Where the program stands: the line of the next statement (1-based, as an
// editor counts lines: every line end, a CR LF pair once) and the texts of
// that line and its neighbours.
struct Location {
    unsigned line;
    std::string before, current, after;
};

class Interpreter {
public:
    // No program; PRINT writes to std::cout, INPUT reads what addInput gave.
    Interpreter();
    ~Interpreter();
    // The interpreter moved from is left empty and usable (the constructor
    // makes it a new one; the assignment gives it what this one held).
    Interpreter(Interpreter&& other);
    Interpreter& operator=(Interpreter&& other) noexcept;
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // Each load keeps a copy of the text, discards every variable, array,
    // open file and DATA value, and starts at the first line.  The stream is
    // read from its start (from where it stands if it cannot seek).  A text
    // larger than the memory limit is Error 91; a file that cannot be read
    // Error 9.
    void load(std::string_view text);
    void load(std::istream& program);
    void loadFile(const std::string& path);

    // Runs until a stop.  After an error, run continues with the statement
    // after the one that failed; restart begins again.
    Stop run();
    // Runs the statements of one line.
    Stop step();
    // Steps until the program stands at a line end outside any GOSUB begun
    // meanwhile (a GOSUB runs to its RETURN), or stops otherwise.
    Stop stepOver();
    // Steps until the current GOSUB has returned, or the program stops
    // otherwise; outside a GOSUB, as stepOver.
    Stop stepOut();
    // Back to the first line with no variables, arrays, open files or DATA
    // read, as right after load.
    void restart();
    // The program's whole state at this stop as bytes, to continue it later,
    // here or in another process: see snapshot() in ybasic.h.
    std::string snapshot();
    // Puts the program loaded now back in a snapshot's state; the next run
    // continues from there.  A snapshot that is refused (Error codes 92,
    // 97 to 103) changes nothing.
    void restore(std::string_view bytes);
    Location where() const;

    void setOutput(std::ostream& output);
    // INPUT reads this stream from now on; the interpreter never closes it.
    void setInput(std::istream& input);
    // Appends text to the interpreter's own input and reads INPUT from it.
    void addInput(std::string_view text);

    // Host functions.  function takes (const Arguments&) or nothing and
    // returns a floating-point number (a float function), an integer (an int
    // function, Error 2 outside int's range) or a std::string (a text
    // function; a NUL ends the text).  It may throw Error to fail its
    // statement with that code; other exceptions pass through run unchanged.
    // Answers whether a function of that name (a built-in, say) was replaced.
    template <class F>
    bool define(std::string_view name, F function);

    // Variables and elements by reference ("X", "N%", "A$", "M(I+1,2)").  A
    // scalar that does not exist is created; an element of an array that
    // does not exist is Error 7.  Numbers into a string are Error 73 or 74,
    // a string into a number Error 75 or 76; an integer beyond int's range
    // is Error 2.  A NUL ends a text.
    template <class T>
    void set(std::string_view name, const T& value);
    // Absent (no such variable or array) is nullopt; a value of another kind
    // (a string for a number, a number for a string) is Error 73 to 76.
    template <class T>
    std::optional<T> get(std::string_view name);
    std::optional<Value> value(std::string_view name);
    std::optional<Array> array(std::string_view name);
    // Every scalar, then every array, each group sorted by name.
    std::vector<Variable> variables();
    // Between runs: the GOSUBs not returned and the FOR loops not ended,
    // innermost first.
    std::vector<GosubFrame> gosubStack();
    std::vector<LoopFrame> loops();
    // One expression evaluated in the program's state, changing nothing:
    // variables, elements and the built-ins that only compute; any other
    // function (a host function, RND) only with hostCalls, else Error 96.
    Value evaluate(std::string_view expression, bool hostCalls = false);

    // Limits: statements per run (0: none), a thread-safe and signal-safe
    // pause (run returns Stop::Interrupted), a time limit's end (a running
    // statement fails with Error 93), bytes for everything the program
    // makes (0: none, Error 91), the file policy and the folder every file
    // name is resolved beneath (false when it cannot be held).
    void setBudget(unsigned long long statements);
    unsigned long long budgetUsed() const;
    void interrupt() noexcept;
    void expire() noexcept;
    void setMemoryLimit(std::size_t bytes);
    std::size_t memoryUsed() const;
    void setFilePolicy(FilePolicy policy);
    bool setFileRoot(const std::string& folder);

    // Stops (Stop::LineBreak) in front of the line's first statement every
    // time the run gets there; false for a line without a statement.  The
    // lines are kept and placed again at every load.
    bool setLineBreak(unsigned line, bool on = true);
    void clearLineBreaks();
    // Stops before and/or after every statement of that keyword ("PRINT");
    // false for a name that is not a statement.
    bool breakOn(std::string_view statement, bool before, bool after);
    // Compiled statements on (the default) or off; results are the same.
    void setCompiled(bool on);
    // INPUT that runs out of input returns Stop::InputWait and runs again
    // after addInput.
    void setInputWait(bool on);

    // The low-level interpreter, for what this face does not cover.
    yb_ybasic& native() noexcept;

    // What the library keeps behind the face; hosts never see inside.
    struct Impl;

private:
    using FloatFunction = std::function<double(const Arguments&)>;
    using IntFunction = std::function<long long(const Arguments&)>;
    using TextFunction = std::function<std::string(const Arguments&)>;
    bool defineFloat(std::string_view name, FloatFunction function);
    bool defineInt(std::string_view name, IntFunction function);
    bool defineText(std::string_view name, TextFunction function);
    void setFloat(std::string_view name, double value);
    void setInt(std::string_view name, long long value);
    void setText(std::string_view name, std::string_view value);
    [[noreturn]] static void outOfRange();

    std::unique_ptr<Impl> impl;
};

template <class F>
bool Interpreter::define(std::string_view name, F function)
{
    // A callable of no arguments is called without them.
    auto call = [fn = std::move(function)](const Arguments& args) mutable -> decltype(auto) {
        if constexpr (std::is_invocable_v<F&, const Arguments&>)
            return fn(args);
        else
            return fn();
    };
    using Result = std::decay_t<decltype(call(std::declval<const Arguments&>()))>;
    if constexpr (std::is_floating_point_v<Result>)
        return defineFloat(name, std::move(call));
    else if constexpr (std::is_integral_v<Result>)
        return defineInt(name, [call = std::move(call)](const Arguments& args) mutable -> long long {
            Result result = call(args);
            if constexpr (std::is_unsigned_v<Result>) {
                if (result > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
                    outOfRange();
            }
            return static_cast<long long>(result);
        });
    else {
        static_assert(std::is_constructible_v<std::string, Result>,
                      "a host function returns a floating-point number, an integer or a string");
        return defineText(name, [call = std::move(call)](const Arguments& args) mutable {
            return std::string(call(args));
        });
    }
}

template <class T>
void Interpreter::set(std::string_view name, const T& value)
{
    if constexpr (std::is_floating_point_v<T>) {
        setFloat(name, static_cast<double>(value));
    } else if constexpr (std::is_integral_v<T>) {
        if constexpr (std::is_unsigned_v<T>) {
            if (value > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
                outOfRange();
        }
        setInt(name, static_cast<long long>(value));
    } else if constexpr (std::is_same_v<T, Value>) {
        if (value.type() == Type::Float)
            setFloat(name, value.number());
        else if (value.type() == Type::Int)
            setInt(name, value.integer());
        else
            setText(name, value.text());
    } else {
        static_assert(std::is_convertible_v<const T&, std::string_view>,
                      "a variable takes an arithmetic value, a text or a Value");
        // A null text is an empty one.
        if constexpr (std::is_pointer_v<T>) {
            if (!value) {
                setText(name, std::string_view());
                return;
            }
        }
        setText(name, std::string_view(value));
    }
}

template <class T>
std::optional<T> Interpreter::get(std::string_view name)
{
    std::optional<Value> found = value(name);
    if (!found)
        return std::nullopt;
    if constexpr (std::is_same_v<T, Value>) {
        return found;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return found->text();
    } else if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(found->number());
    } else {
        static_assert(std::is_integral_v<T>, "a variable reads as an arithmetic type, std::string or Value");
        // A float reads into an integer type as BASIC converts it; a string
        // is Error 76.
        long long number = found->integer();
        if (number < static_cast<long long>(std::numeric_limits<T>::min()) ||
            (number > 0 && static_cast<unsigned long long>(number) >
                               static_cast<unsigned long long>(std::numeric_limits<T>::max())))
            outOfRange();
        return static_cast<T>(number);
    }
}

} // namespace ybasic

#endif
