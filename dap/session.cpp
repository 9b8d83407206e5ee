/*
 * Runs a BASIC program under the control of a debug client. serve alternates between answering
 * requests and, while moving is not stopped, running a slice of the program through advance, which
 * turns the interpreter's reason for stopping into events. A launch has to succeed before
 * configurationDone can start the motion, and resume starts it again after a stop. All this
 * happens on the serving thread; only watch runs on another, and it shares its flags and the
 * deadline with slice under watchlock.
 */
#include "session.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "../lib/foundation/yb_textfile.h"
#include "ybasic.h"

using nlohmann::json;

namespace {

// Statements per slice: the adapter reads the client's requests between
// slices, so that pause and disconnect are answered while the program runs.
const unsigned long long slice = 100000;

// The one thread of a BASIC program.
const int threadid = 1;

// Variable references: the scalars and arrays, the FOR loops, and from
// arraysref on the arrays shown for the current stop.
const int globalsref = 1;
const int loopsref = 2;
// A reference from here on is this number plus a position in arrays.
const int arraysref = 1000;

std::string shown(const ybasic::Value& v)
{
    // The quotes let the client tell the string "5" from the number 5.
    return v.isString() ? "\"" + v.text() + "\"" : v.toString();
}

std::string typeword(ybasic::Type t)
{
    return t == ybasic::Type::String ? "string" : t == ybasic::Type::Int ? "int" : "float";
}

// Errors of the limits end the run: continuing after them is not offered.
bool limiterror(int code)
{
    return code == 91 || code == 93 || code == 94 || code == 95;
}

// Where a relation operator stands outside strings and parentheses, and
// its length; npos when there is none.
std::size_t findrelation(const std::string& text, std::size_t* length)
{
    // For A(I=1)<>2 the equals sign stands at depth 1 and is passed over, so the result is
    // position 6 with length 2.
    int depth = 0;
    char quote = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        char c = text[k];
        if (quote) {
            // Only the character that opened a string closes it, so an apostrophe between double
            // quotes is plain text.
            quote = c == quote ? 0 : quote;
            continue;
        }
        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        else if (depth == 0 && (c == '=' || c == '<' || c == '>')) {
            char d = k + 1 < text.size() ? text[k + 1] : 0;
            *length = (c == '<' && (d == '>' || d == '=')) || (c == '>' && d == '=') ? 2 : 1;
            return k;
        }
    }
    return std::string::npos;
}

} // namespace

dapsession::dapsession(dapchannel& channel) : channel(channel)
{
    // Printed text gathers in output until flushoutput sends it as an event; written straight to
    // standard output it would break into the protocol's messages.
    basic.setOutput(output);
}

dapsession::~dapsession()
{
    {
        std::lock_guard<std::mutex> lock(watchlock);
        // Set under the lock, so that watch cannot miss it between testing the flag and going to
        // sleep.
        watchstop = true;
    }
    watchwake.notify_all();
    if (watcher.joinable())
        watcher.join();
}

void dapsession::serve()
{
    while (!quit) {
        // While the program moves, requests are read only when some input is there, so execution
        // does not block on the client. When it is stopped, read may wait as long as it likes.
        if (moving != motion::stopped && !channel.pending()) {
            advance();
            continue;
        }
        std::optional<json> message = channel.read();
        if (!message)
            return;
        // The framing still holds, so the session goes on. There is no request to refer to, and
        // the empty object makes the answer carry request_seq 0 and an empty command.
        if (message->is_discarded())
            fail(json::object(), "malformed message: not a JSON object");
        else if (message->value("type", "") == "request")
            handle(*message);
    }
}

void dapsession::respond(const json& request, json body)
{
    // Responses, failures and events draw on the same counter, so seq numbers the outgoing
    // messages in the order they are written.
    channel.write(json{{"seq", seq++},
                       {"type", "response"},
                       {"request_seq", request.value("seq", 0)},
                       {"success", true},
                       {"command", request.value("command", "")},
                       {"body", std::move(body)}});
}

void dapsession::fail(const json& request, const std::string& message)
{
    channel.write(json{{"seq", seq++},
                       {"type", "response"},
                       {"request_seq", request.value("seq", 0)},
                       {"success", false},
                       {"command", request.value("command", "")},
                       {"message", message}});
}

void dapsession::event(const std::string& name, json body)
{
    channel.write(json{{"seq", seq++}, {"type", "event"}, {"event", name}, {"body", std::move(body)}});
}

void dapsession::handle(const json& request)
{
    std::string command = request.value("command", "");
    try {
        if (command == "initialize") {
            initialize(request);
        } else if (command == "launch") {
            launch(request);
        } else if (command == "setBreakpoints") {
            setbreakpoints(request);
        } else if (command == "setExceptionBreakpoints") {
            const json filters = request.at("arguments").value("filters", json::array());
            // The list replaces the earlier choice: leaving "error" out of it switches stopping on
            // errors off.
            stoponerror = std::find(filters.begin(), filters.end(), "error") != filters.end();
            respond(request);
        } else if (command == "configurationDone") {
            configurationdone(request);
        } else if (command == "threads") {
            respond(request, json{{"threads", json::array({json{{"id", threadid}, {"name", "program"}}})}});
        } else if (command == "stackTrace") {
            stacktrace(request);
        } else if (command == "scopes") {
            scopes(request);
        } else if (command == "variables") {
            variables(request);
        } else if (command == "setVariable") {
            setvariable(request);
        } else if (command == "evaluate") {
            evaluate(request);
        } else if (command == "exceptionInfo") {
            respond(request, json{{"exceptionId", "error " + std::to_string(errorcode)},
                                  {"description", errormessage},
                                  {"breakMode", "always"}});
        } else if (command == "continue") {
            resume(request, motion::running);
        } else if (command == "next") {
            resume(request, motion::stepover);
        } else if (command == "stepIn") {
            resume(request, motion::stepin);
        } else if (command == "stepOut") {
            resume(request, motion::stepout);
        } else if (command == "pause") {
            // This only acknowledges the request; the stopped event follows from the next advance.
            // A pause while already stopped sets no flag, or the next resume would stop at once.
            respond(request);
            if (moving != motion::stopped)
                pauserequested = true;
        } else if (command == "disconnect" || command == "terminate") {
            respond(request);
            if (command == "terminate" && launched && !finished)
                ended(0);
            // terminate ends the run but keeps the session answering; disconnect lets serve
            // return.
            quit = command == "disconnect";
        } else {
            fail(request, "unknown request '" + command + "'");
        }
    } catch (const ybasic::Error& e) {
        // An exception becomes a failed response, so a bad expression or a missing argument does
        // not end the session.
        fail(request, std::string(e.what()) + " (error " + std::to_string(e.code()) + ")");
    } catch (const json::exception& e) {
        fail(request, std::string("bad arguments: ") + e.what());
    } catch (const yb_err& e) {
        // A file read for launch larger than the memory limit.
        int code = static_cast<int>(e.getcode());
        // Building a ybasic::Error from the code gives this answer the same text and form as the
        // one for ybasic::Error above.
        fail(request, std::string(ybasic::Error(code).what()) + " (error " + std::to_string(code) + ")");
    }
}

void dapsession::initialize(const json& request)
{
    // What is announced here has to agree with the requests handle knows, and the filter name
    // "error" with the one setExceptionBreakpoints looks for.
    respond(request, json{{"supportsConfigurationDoneRequest", true},
                          {"supportsEvaluateForHovers", true},
                          {"supportsTerminateRequest", true},
                          {"supportsConditionalBreakpoints", true},
                          {"supportsHitConditionalBreakpoints", true},
                          {"supportsLogPoints", true},
                          {"supportsSetVariable", true},
                          {"supportsExceptionInfoRequest", true},
                          {"exceptionBreakpointFilters",
                           json::array({json{{"filter", "error"}, {"label", "BASIC errors"}, {"default", true}}})}});
}

// launch: program, stopOnEntry, inputFile (what INPUT reads first; then
// INPUT waits for a line typed in the debug console), and the limits
// timeLimit (seconds), statementLimit, memoryLimit (MB) and fileRoot.
void dapsession::launch(const json& request)
{
    const json& args = request.at("arguments");
    std::error_code ec;
    // Made absolute, so that the source path in the stack frames does not depend on the working
    // directory. A launch without a program makes at throw, which handle answers as bad arguments.
    path = std::filesystem::absolute(args.at("program").get<std::string>(), ec).string();
    stoponentry = args.value("stopOnEntry", false);
    // The files are read bounded by the memory limit, as the program's own.
    auto memorylimit = static_cast<std::size_t>(args.value("memoryLimit", 0.0) * 1024 * 1024);
    // memoryLimit counts megabytes and may have a fraction: 0.5 gives 524288 bytes. It is set
    // before any input or program text is handed over.
    basic.setMemoryLimit(memorylimit);
    if (args.contains("inputFile")) {
        std::string input;
        if (!yb_readtextfile(args.at("inputFile").get<std::string>().c_str(), memorylimit, input)) {
            fail(request, "the input file cannot be read");
            return;
        }
        basic.addInput(input);
    }
    // What the file does not give is typed in the debug console.
    basic.setInputWait(true);
    statementlimit = args.value("statementLimit", 0ull);
    if (args.contains("fileRoot") && !basic.setFileRoot(args.at("fileRoot").get<std::string>())) {
        fail(request, "the file root cannot be opened");
        return;
    }
    double seconds = args.value("timeLimit", 0.0);
    if (seconds > 0) {
        timelimit = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(seconds));
        // The thread idles until slice sets watchrunning and a deadline, so the time spent stopped
        // at a breakpoint does not count.
        watcher = std::thread([this] { watch(); });
    }
    if (!yb_readtextfile(path.c_str(), memorylimit, text)) {
        fail(request, "the program cannot be read: " + path);
        return;
    }
    basic.load(text);
    // Set only after load has returned without throwing, since breakpoints, configurationDone and
    // resume rely on a loaded program.
    launched = true;
    respond(request);
    // This event asks the client for its breakpoints, so it has to wait until there is a program
    // to place them in.
    event("initialized");
}

void dapsession::setbreakpoints(const json& request)
{
    const json& args = request.at("arguments");
    // A request carries the complete set of breakpoints, so the old ones are dropped first,
    // together with their hit counts.
    basic.clearLineBreaks();
    breaks.clear();
    json answered = json::array();
    for (const json& b : args.value("breakpoints", json::array())) {
        unsigned line = b.at("line").get<unsigned>();
        bool placed = launched && basic.setLineBreak(line);
        json one{{"verified", placed}, {"line", line}};
        // Keyed by line: of two breakpoints requested on the same line, the later one's conditions
        // are kept.
        if (placed)
            breaks[line] = linebreak{b.value("condition", ""), b.value("hitCondition", ""), b.value("logMessage", "")};
        else
            one["message"] = "no statement on this line";
        // The client matches the answers to its breakpoints by position, so those not placed get
        // an entry too.
        answered.push_back(one);
    }
    respond(request, json{{"breakpoints", answered}});
}

void dapsession::configurationdone(const json& request)
{
    respond(request);
    if (!launched)
        return;
    // Neither branch runs a statement. Setting moving is enough, because serve then calls advance
    // on its next round.
    if (stoponentry)
        stopped("entry");
    else
        moving = motion::running;
}

// The name of the subroutine a GOSUB entered: its label, read from the text
// just in front of where its RETURN goes back to.
std::string dapsession::gosubname(const ybasic::GosubFrame& frame) const
{
    // The position is cut to the length of the text before it is used. If it lies just behind
    // GOSUB 200, the loop steps back over three digits and the name begins with "GOSUB 200";
    // without digits there the label stays empty.
    std::size_t end = std::min(frame.returnTo, text.size());
    std::size_t start = end;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1])))
        --start;
    return "GOSUB " + text.substr(start, end - start) + " (line " + std::to_string(frame.line) + ")";
}

// Innermost first: where the program stands, in the subroutine of the
// latest GOSUB, then each GOSUB's place in its caller, the outermost in the
// main program.
void dapsession::stacktrace(const json& request)
{
    json source{{"name", std::filesystem::path(path).filename().string()}, {"path", path}};
    std::vector<ybasic::GosubFrame> calls = basic.gosubStack();
    json frames = json::array();
    unsigned line = basic.where().line;
    for (std::size_t k = 0; k <= calls.size(); ++k) {
        std::string name = k < calls.size() ? gosubname(calls[k]) : "main program";
        frames.push_back(json{{"id", k}, {"name", name}, {"line", line}, {"column", 1}, {"source", source}});
        if (k < calls.size())
            line = calls[k].line;
    }
    respond(request, json{{"stackFrames", frames}, {"totalFrames", frames.size()}});
}

void dapsession::scopes(const json& request)
{
    // These two references are constants and stay usable from stop to stop, unlike those of
    // arrays.
    respond(request, json{{"scopes", json::array({json{{"name", "Variables"}, {"variablesReference", globalsref},
                                                       {"expensive", false}},
                                                  json{{"name", "FOR loops"}, {"variablesReference", loopsref},
                                                       {"expensive", false}}})}});
}

int dapsession::reference(arrayview view)
{
    arrays.push_back(std::move(view));
    // The first array shown after a stop gets 1000, the next 1001.
    return arraysref + static_cast<int>(arrays.size()) - 1;
}

// One dimension of an array below its fixed leading indices, paged by the
// request's start and count: the last dimension's elements, or the next
// dimension's parts.
json dapsession::arrayvariables(arrayview view, const json& args)
{
    // The number of fixed indices is also the dimension to list. For an array A with sizes 3 and 4
    // and the prefix 2, dim is 1 and the names run from A(2, 1) to A(2, 4).
    std::size_t dim = view.prefix.size();
    unsigned size = view.sizes[dim];
    unsigned start = std::min(args.value("start", 0u), size);
    // start is already cut to size, so the subtraction cannot wrap. With size 10, start 8 and
    // count 5, two elements are listed; a start past the end gives an empty list.
    unsigned count = std::min(args.value("count", size), size - start);
    json list = json::array();
    for (unsigned k = start; k < start + count; ++k) {
        std::string name = view.name + "(";
        for (unsigned index : view.prefix)
            name += std::to_string(index) + ", ";
        name += std::to_string(k + 1);
        if (dim + 1 == view.sizes.size()) {
            name += ")";
            // The finished name is itself a BASIC element such as A(2, 1), so it serves both to
            // read the value and as the name setvariable gets back.
            list.push_back(json{{"name", name}, {"value", shown(*basic.value(name))}, {"variablesReference", 0}});
        } else {
            // A part gets its own view with one more fixed index, and its elements are read only
            // when the client opens it.
            arrayview part = view;
            part.prefix.push_back(k + 1);
            unsigned below = view.sizes[dim + 1];
            list.push_back(json{{"name", name + ", ...)"}, {"value", ""},
                                {"variablesReference", reference(std::move(part))}, {"indexedVariables", below}});
        }
    }
    return list;
}

void dapsession::variables(const json& request)
{
    const json& args = request.at("arguments");
    int ref = args.at("variablesReference").get<int>();
    json list = json::array();
    if (ref == globalsref) {
        for (const ybasic::Variable& v : basic.variables()) {
            if (!v.array) {
                std::string value = v.type == ybasic::Type::String ? "\"" + v.value + "\"" : v.value;
                list.push_back(json{{"name", v.name}, {"value", value}, {"type", typeword(v.type)},
                                    {"variablesReference", 0}});
                continue;
            }
            std::string dims;
            for (std::size_t k = 0; k < v.sizes.size(); ++k)
                dims += (k ? ", " : "") + std::to_string(v.sizes[k]);
            // The client is told the size of the first dimension, which is what opening the array
            // lists.
            unsigned first = v.sizes.empty() ? 0 : v.sizes[0];
            list.push_back(json{{"name", v.name}, {"value", "array(" + dims + ")"}, {"type", typeword(v.type)},
                                {"variablesReference", reference(arrayview{v.name, v.sizes, {}})},
                                {"indexedVariables", first}});
        }
    } else if (ref == loopsref) {
        for (const ybasic::LoopFrame& l : basic.loops())
            list.push_back(json{{"name", l.counter},
                                {"value", "TO " + l.limit + " STEP " + l.step + " (line " + std::to_string(l.line) + ")"},
                                {"variablesReference", 0}});
    } else if (ref >= arraysref && static_cast<std::size_t>(ref - arraysref) < arrays.size()) {
        // The view goes in by value: arrayvariables may append to arrays while it lists the parts,
        // and that can move the element named here.
        list = arrayvariables(arrays[static_cast<std::size_t>(ref - arraysref)], args);
    } else {
        // An array reference kept from before the last stop can end here, because stopped empties
        // arrays.
        fail(request, "no such variables reference");
        return;
    }
    respond(request, json{{"variables", list}});
}

// The new value is an expression, evaluated in the program's state.
void dapsession::setvariable(const json& request)
{
    const json& args = request.at("arguments");
    std::string name = args.at("name").get<std::string>();
    // Evaluated before anything is assigned, so an expression that fails leaves the variable as it
    // was.
    ybasic::Value v = basic.evaluate(args.at("value").get<std::string>());
    basic.set(name, v);
    // Read back instead of echoed, so that the client shows what the variable now holds.
    respond(request, json{{"value", shown(*basic.value(name))}});
}

// A line typed in the debug console while INPUT waits is its input;
// anything else is an expression to show.
void dapsession::evaluate(const json& request)
{
    const json& args = request.at("arguments");
    std::string expression = args.at("expression").get<std::string>();
    // Requests are also answered between two slices, with the program in mid-run; expressions are
    // evaluated only at a stop.
    if (moving != motion::stopped) {
        fail(request, "the program is running");
        return;
    }
    // The context tells a typed line from a hover or a watch expression, which must not be
    // swallowed as input.
    if (waitinginput && args.value("context", "") == "repl") {
        // The newline completes the line for INPUT. The program stays stopped until the client
        // resumes it, and text typed before then is an expression again.
        basic.addInput(expression + "\n");
        waitinginput = false;
        respond(request, json{{"result", "input: " + expression}, {"variablesReference", 0}});
        return;
    }
    ybasic::Value v = basic.evaluate(expression);
    respond(request, json{{"result", shown(v)}, {"type", typeword(v.type())}, {"variablesReference", 0}});
}

void dapsession::resume(const json& request, motion how)
{
    // The request is answered even when there is nothing to run, and moving then stays as it is.
    respond(request, json{{"allThreadsContinued", true}});
    if (!launched || finished)
        return;
    // Stepping over and out compare later depths with this one.
    depth = basic.native().gosubdepth();
    moving = how;
}

void dapsession::watch()
{
    std::unique_lock<std::mutex> lock(watchlock);
    while (!watchstop) {
        if (!watchrunning) {
            // The wait may end without cause; the loop then simply tests both flags again.
            watchwake.wait(lock);
            continue;
        }
        // The lock is released during the wait, and slice may have ended or set a later deadline
        // by then, so a timeout alone does not count: the flag and the current deadline are tested
        // again.
        if (watchwake.wait_until(lock, deadline) == std::cv_status::timeout && watchrunning &&
            std::chrono::steady_clock::now() >= deadline) {
            // Cleared first, so that one slice is expired at most once.
            watchrunning = false;
            basic.expire();
        }
    }
}

// A budget of statements run on, or one step, under the limits.
ybasic::Stop dapsession::slice()
{
    // Inside the class the plain name means this method, so the constant needs the global
    // qualifier.
    unsigned long long budget = ::slice;
    // With a limit of 250000 and 200000 statements used, the budget is 50000. The inner min keeps
    // the unsigned subtraction from wrapping if more than the limit has been counted.
    if (statementlimit)
        budget = std::min(budget, statementlimit - std::min(statementlimit, statements));
    // The limit itself may be used up in full; the error comes only when a further slice is asked
    // for, and advance reports it.
    if (statementlimit && budget == 0)
        throw ybasic::Error(94);
    basic.setBudget(budget);
    auto started = std::chrono::steady_clock::now();
    if (timelimit.count()) {
        std::lock_guard<std::mutex> lock(watchlock);
        // Only the time left is granted: with a limit of 10 seconds and 4 used, the deadline is 6
        // seconds away.
        deadline = started + (timelimit - timeused);
        watchrunning = true;
        watchwake.notify_all();
    }
    // The destructor does the accounting, so the time and the statements of a slice that ends in
    // an exception are counted too.
    struct finish {
        dapsession& s;
        std::chrono::steady_clock::time_point started;
        ~finish()
        {
            s.timeused += std::chrono::steady_clock::now() - started;
            s.statements += s.basic.budgetUsed();
            std::lock_guard<std::mutex> lock(s.watchlock);
            // Disarms the watcher before the session stops or handles requests.
            s.watchrunning = false;
        }
    } after{*this, started};
    // Stepping goes through the same budget and deadline as running, so the limits hold for it as
    // well.
    return moving == motion::running ? basic.run() : basic.step();
}

// Steps over and out go on stepping until the GOSUB depth says they are
// done; a line breakpoint stops only when its conditions hold.
void dapsession::advance()
{
    // Taken up between two slices, before another statement runs.
    if (pauserequested) {
        pauserequested = false;
        stopped("pause");
        return;
    }
    ybasic::Stop stop;
    try {
        stop = slice();
    } catch (const ybasic::Error& e) {
        // What the program printed before the error has to reach the client before the report of
        // the error.
        flushoutput();
        programerror(e);
        return;
    }
    flushoutput();
    switch (stop) {
    // moving is left as it is, so serve looks for requests and then comes back for the next slice.
    case ybasic::Stop::Budget: return;
    case ybasic::Stop::LineBreak:
        // If the conditions do not hold, the run or step under way simply continues.
        if (breakshere())
            stopped("breakpoint");
        return;
    case ybasic::Stop::Breakpoint: stopped("breakpoint"); return;
    case ybasic::Stop::Interrupted:
        // slice has already added its time, so an interruption by the watcher is told from others
        // by the time used.
        if (timelimit.count() && timeused >= timelimit)
            programerror(ybasic::Error(93));
        else
            stopped("pause");
        return;
    case ybasic::Stop::LineEnd: {
        unsigned now = basic.native().gosubdepth();
        // Stepping over from depth 1, a GOSUB raises the depth to 2 and stepping goes on until it
        // is 1 again. Stepping out from depth 2 stops at 1 or less; in the main program there is
        // nothing to leave, so it stops at the next line end with depth 0.
        bool done = moving == motion::stepin || (moving == motion::stepover && now <= depth) ||
                    (moving == motion::stepout && (depth == 0 ? now == 0 : now < depth));
        if (done)
            stopped("step");
        return;
    }
    case ybasic::Stop::InputWait:
        // Set before the stop is reported, so that the next line from the console goes to INPUT.
        waitinginput = true;
        stopped("pause", "INPUT waits for a line typed in the debug console");
        return;
    // The remaining reasons end the run with exit code 0.
    default: ended(0);
    }
}

bool dapsession::breakshere()
{
    auto found = breaks.find(basic.where().line);
    // A line without an entry has no conditions to test, so the stop stands.
    if (found == breaks.end())
        return true;
    linebreak& b = found->second;
    if (!b.condition.empty() && !holds(b.condition))
        return false;
    // Counted only when the condition holds, so a hit condition of 3 means the third time it was
    // true.
    ++b.hits;
    if (!b.hitcondition.empty()) {
        std::string h = b.hitcondition;
        h.erase(std::remove_if(h.begin(), h.end(), [](unsigned char c) { return std::isspace(c); }), h.end());
        std::size_t digits = h.find_first_of("0123456789");
        unsigned long n = digits == std::string::npos ? 0 : std::stoul(h.substr(digits));
        std::string op = h.substr(0, digits);
        // "% 3" stops at hits 3, 6 and 9, "> 3" from the fourth on and "== 3" at the third alone.
        // A bare "3" has an empty operator and, like ">= 3", stops from the third on. For "%" the
        // test of n avoids a division by zero.
        bool hit = op == "%" ? n && b.hits % n == 0
                   : op == ">" ? b.hits > n
                   : op == "==" || op == "=" ? b.hits == n
                   : b.hits >= n;
        if (!hit)
            return false;
    }
    if (!b.logmessage.empty()) {
        // A breakpoint with a log message prints and lets the program go on.
        event("output", json{{"category", "console"}, {"output", interpolate(b.logmessage) + "\n"}});
        return false;
    }
    return true;
}

// A condition is a relation (=, <>, <, >, <=, >= between two expressions)
// or one expression that holds when it is not 0 and not empty.  One that
// cannot be evaluated stops, with its error shown.
bool dapsession::holds(const std::string& condition)
{
    try {
        std::size_t length = 0;
        std::size_t at = findrelation(condition, &length);
        // Without a relation the whole text is one expression, judged by its own type.
        if (at == std::string::npos) {
            ybasic::Value v = basic.evaluate(condition);
            return v.isString() ? !v.text().empty() : v.number() != 0;
        }
        ybasic::Value l = basic.evaluate(condition.substr(0, at));
        ybasic::Value r = basic.evaluate(condition.substr(at + length));
        std::string op = condition.substr(at, length);
        int order;
        // A string and a number have no order; the error is caught below, reported, and makes the
        // breakpoint stop.
        if (l.isString() != r.isString())
            throw ybasic::Error(53);
        if (l.isString())
            order = l.text().compare(r.text());
        else
            order = l.number() < r.number() ? -1 : l.number() > r.number() ? 1 : 0;
        // Both kinds of comparison are reduced to the sign of order, so one table serves strings
        // and numbers. The last branch is >=, the one operator left.
        return op == "=" ? order == 0 : op == "<>" ? order != 0 : op == "<" ? order < 0 : op == ">" ? order > 0
               : op == "<=" ? order <= 0 : order >= 0;
    } catch (const ybasic::Error& e) {
        event("output", json{{"category", "stderr"},
                             {"output", "breakpoint condition '" + condition + "': " + e.what() + "\n"}});
        return true;
    }
}

// {expression} parts of a log message are replaced by their values.
std::string dapsession::interpolate(const std::string& message)
{
    std::string out;
    for (std::size_t k = 0; k < message.size();) {
        std::size_t open = message.find('{', k);
        // Without an opening brace close is npos too, so one test covers a missing brace of either
        // kind, and the rest is copied as it stands.
        std::size_t close = open == std::string::npos ? open : message.find('}', open);
        if (close == std::string::npos) {
            out += message.substr(k);
            break;
        }
        out += message.substr(k, open - k);
        try {
            out += basic.evaluate(message.substr(open + 1, close - open - 1)).toString();
        } catch (const ybasic::Error& e) {
            // A part that fails shows its error in place, as in <message>, and the rest of the
            // text is still filled in.
            out += std::string("<") + e.what() + ">";
        }
        k = close + 1;
    }
    return out;
}

void dapsession::programerror(const ybasic::Error& e)
{
    // Kept for exceptionInfo, which the client may ask for after the stop.
    errorcode = e.code();
    errormessage = e.what();
    std::string where = e.line() ? " in line " + std::to_string(e.line()) : std::string();
    event("output", json{{"category", "stderr"},
                         {"output", "error " + std::to_string(e.code()) + where + ": " + e.what() + "\n"}});
    // An error that ends the run passes its code on as the exit code.
    if (stoponerror && !limiterror(e.code()))
        stopped("exception", e.what());
    else
        ended(e.code());
}

void dapsession::stopped(const std::string& reason, const std::string& text)
{
    moving = motion::stopped;
    // The references handed out belong to one stop; the program may change its arrays before the
    // next.
    arrays.clear();
    json body{{"reason", reason}, {"threadId", threadid}, {"allThreadsStopped", true}};
    if (!text.empty())
        body["text"] = text;
    event("stopped", body);
}

void dapsession::ended(int code)
{
    moving = motion::stopped;
    // From here on resume answers but sets nothing in motion.
    finished = true;
    // The last output has to go out before the events that close the run.
    flushoutput();
    event("exited", json{{"exitCode", code}});
    event("terminated");
}

void dapsession::flushoutput()
{
    std::string printed = output.str();
    if (printed.empty())
        return;
    // Emptied once copied, or the same text would be sent again after the next slice.
    output.str(std::string());
    event("output", json{{"category", "stdout"}, {"output", printed}});
}
