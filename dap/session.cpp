#include "session.h"

#include <filesystem>

#include "ybasic.h"

using nlohmann::json;

namespace {

// Statements per slice: the adapter reads the client's requests between
// slices, so that pause and disconnect are answered while the program runs.
const unsigned long long slice = 100000;

// The one thread of a BASIC program.
const int threadid = 1;

// Variable references: the scalars and arrays, and the FOR loops.
const int globalsref = 1;
const int loopsref = 2;

std::string shown(const ybasic::Value& v)
{
    return v.isString() ? "\"" + v.text() + "\"" : v.toString();
}

std::string typename_(ybasic::Type t)
{
    return t == ybasic::Type::String ? "string" : t == ybasic::Type::Int ? "int" : "float";
}

} // namespace

dapsession::dapsession(dapchannel& channel) : channel(channel)
{
    basic.setOutput(output);
}

void dapsession::serve()
{
    while (!quit) {
        if (moving != motion::stopped && !channel.pending()) {
            advance();
            continue;
        }
        std::optional<json> message = channel.read();
        if (!message)
            return;
        if (message->value("type", "") == "request")
            handle(*message);
    }
}

void dapsession::respond(const json& request, json body)
{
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
            respond(request, json{{"supportsConfigurationDoneRequest", true},
                                  {"supportsEvaluateForHovers", true},
                                  {"supportsTerminateRequest", true}});
        } else if (command == "launch") {
            launch(request);
        } else if (command == "setBreakpoints") {
            setbreakpoints(request);
        } else if (command == "setExceptionBreakpoints") {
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
        } else if (command == "evaluate") {
            evaluate(request);
        } else if (command == "continue") {
            resume(request, motion::running);
        } else if (command == "next") {
            resume(request, motion::stepover);
        } else if (command == "stepIn") {
            resume(request, motion::stepin);
        } else if (command == "stepOut") {
            resume(request, motion::stepout);
        } else if (command == "pause") {
            respond(request);
            if (moving != motion::stopped)
                pauserequested = true;
        } else if (command == "disconnect" || command == "terminate") {
            respond(request);
            if (command == "terminate" && !finished)
                ended();
            quit = command == "disconnect";
        } else {
            fail(request, "unsupported request " + command);
        }
    } catch (const ybasic::Error& e) {
        fail(request, std::string(e.what()) + " (error " + std::to_string(e.code()) + ")");
    } catch (const json::exception& e) {
        fail(request, std::string("bad arguments: ") + e.what());
    }
}

// launch: {program, stopOnEntry, input}.  The program is loaded at once;
// the client then sends its breakpoints and configurationDone.
void dapsession::launch(const json& request)
{
    const json& args = request.at("arguments");
    std::error_code ec;
    path = std::filesystem::absolute(args.at("program").get<std::string>(), ec).string();
    stoponentry = args.value("stopOnEntry", false);
    basic.addInput(args.value("input", ""));
    basic.loadFile(path);
    launched = true;
    respond(request);
    event("initialized");
}

void dapsession::setbreakpoints(const json& request)
{
    const json& args = request.at("arguments");
    basic.clearLineBreaks();
    json answered = json::array();
    for (const json& b : args.value("breakpoints", json::array())) {
        unsigned line = b.at("line").get<unsigned>();
        bool placed = launched && basic.setLineBreak(line);
        json one{{"verified", placed}, {"line", line}};
        if (!placed)
            one["message"] = "no statement on this line";
        answered.push_back(one);
    }
    respond(request, json{{"breakpoints", answered}});
}

void dapsession::configurationdone(const json& request)
{
    respond(request);
    if (!launched)
        return;
    if (stoponentry)
        stopped("entry");
    else
        moving = motion::running;
}

// Innermost first: the statement the program stands on, then the GOSUB of
// each subroutine it is in, the outermost one in the main program.
void dapsession::stacktrace(const json& request)
{
    json source{{"name", std::filesystem::path(path).filename().string()}, {"path", path}};
    std::vector<ybasic::GosubFrame> calls = basic.gosubStack();
    json frames = json::array();
    frames.push_back(json{{"id", 0},
                          {"name", calls.empty() ? "program" : "subroutine"},
                          {"line", basic.where().line},
                          {"column", 1},
                          {"source", source}});
    for (std::size_t k = 0; k < calls.size(); ++k)
        frames.push_back(json{{"id", k + 1},
                              {"name", k + 1 == calls.size() ? "program" : "subroutine"},
                              {"line", calls[k].line},
                              {"column", 1},
                              {"source", source}});
    respond(request, json{{"stackFrames", frames}, {"totalFrames", frames.size()}});
}

void dapsession::scopes(const json& request)
{
    respond(request, json{{"scopes", json::array({json{{"name", "Variables"}, {"variablesReference", globalsref},
                                                       {"expensive", false}},
                                                  json{{"name", "FOR loops"}, {"variablesReference", loopsref},
                                                       {"expensive", false}}})}});
}

void dapsession::variables(const json& request)
{
    int ref = request.at("arguments").at("variablesReference").get<int>();
    json list = json::array();
    if (ref == globalsref) {
        for (const ybasic::Variable& v : basic.variables()) {
            std::string value = v.value;
            if (v.array) {
                value = "array(";
                for (std::size_t k = 0; k < v.sizes.size(); ++k)
                    value += (k ? ", " : "") + std::to_string(v.sizes[k]);
                value += ")";
            } else if (v.type == ybasic::Type::String) {
                value = "\"" + value + "\"";
            }
            list.push_back(json{{"name", v.name}, {"value", value}, {"type", typename_(v.type)},
                                {"variablesReference", 0}});
        }
    } else if (ref == loopsref) {
        for (const ybasic::LoopFrame& l : basic.loops())
            list.push_back(json{{"name", l.counter},
                                {"value", "TO " + l.limit + " STEP " + l.step + " (line " + std::to_string(l.line) + ")"},
                                {"variablesReference", 0}});
    }
    respond(request, json{{"variables", list}});
}

void dapsession::evaluate(const json& request)
{
    std::string text = request.at("arguments").at("expression").get<std::string>();
    if (moving != motion::stopped) {
        fail(request, "the program is running");
        return;
    }
    ybasic::Value v = basic.evaluate(text);
    respond(request, json{{"result", shown(v)}, {"type", typename_(v.type())}, {"variablesReference", 0}});
}

void dapsession::resume(const json& request, motion how)
{
    respond(request, json{{"allThreadsContinued", true}});
    if (!launched || finished)
        return;
    depth = basic.native().gosubdepth();
    moving = how;
}

// One slice: a budget of statements run on, or one step.  Steps over and out
// go on stepping until the GOSUB depth says they are done.
void dapsession::advance()
{
    if (pauserequested) {
        pauserequested = false;
        stopped("pause");
        return;
    }
    basic.setBudget(slice);
    ybasic::Stop stop;
    try {
        stop = moving == motion::running ? basic.run() : basic.step();
    } catch (const ybasic::Error& e) {
        flushoutput();
        event("output", json{{"category", "stderr"},
                             {"output", "error " + std::to_string(e.code()) + " in line " + std::to_string(e.line()) +
                                            ": " + e.what() + "\n"}});
        stopped("exception", e.what());
        return;
    }
    flushoutput();
    switch (stop) {
    case ybasic::Stop::Budget: return;
    case ybasic::Stop::LineBreak:
    case ybasic::Stop::Breakpoint: stopped("breakpoint"); return;
    case ybasic::Stop::Interrupted: stopped("pause"); return;
    case ybasic::Stop::LineEnd: {
        unsigned now = basic.native().gosubdepth();
        bool done = moving == motion::stepin || (moving == motion::stepover && now <= depth) ||
                    (moving == motion::stepout && (depth == 0 ? now == 0 : now < depth));
        if (done)
            stopped("step");
        return;
    }
    case ybasic::Stop::InputWait: stopped("pause", "INPUT waits"); return;
    default: ended();
    }
}

void dapsession::stopped(const std::string& reason, const std::string& text)
{
    moving = motion::stopped;
    json body{{"reason", reason}, {"threadId", threadid}, {"allThreadsStopped", true}};
    if (!text.empty())
        body["text"] = text;
    event("stopped", body);
}

void dapsession::ended()
{
    moving = motion::stopped;
    finished = true;
    flushoutput();
    event("exited", json{{"exitCode", 0}});
    event("terminated");
}

void dapsession::flushoutput()
{
    std::string text = output.str();
    if (text.empty())
        return;
    output.str(std::string());
    event("output", json{{"category", "stdout"}, {"output", text}});
}
