// One debugging session of one BASIC program: the requests of the Debug
// Adapter Protocol answered over the C++ face of the interpreter.
#ifndef YBDAP_SESSION_H
#define YBDAP_SESSION_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "protocol.h"
#include "ybasic/ybasic.hpp"

class dapsession {
public:
    explicit dapsession(dapchannel& channel);
    ~dapsession();
    // Answers requests until the client disconnects or the input ends.
    void serve();

private:
    // What the program does while the client waits: nothing (stopped),
    // run on, or step by the rules of one of the step requests.
    enum class motion { stopped, running, stepin, stepover, stepout };

    // What a line breakpoint asks besides stopping.
    struct linebreak {
        std::string condition;
        std::string hitcondition;
        std::string logmessage;
        unsigned hits = 0;
    };

    // An array, or the part of it below fixed leading indices, shown as
    // one expandable variable.
    struct arrayview {
        std::string name;
        std::vector<unsigned> sizes;
        std::vector<unsigned> prefix;
    };

    void handle(const nlohmann::json& request);
    void respond(const nlohmann::json& request, nlohmann::json body = nlohmann::json::object());
    void fail(const nlohmann::json& request, const std::string& message);
    void event(const std::string& name, nlohmann::json body = nlohmann::json::object());

    void initialize(const nlohmann::json& request);
    void launch(const nlohmann::json& request);
    void setbreakpoints(const nlohmann::json& request);
    void configurationdone(const nlohmann::json& request);
    void stacktrace(const nlohmann::json& request);
    void scopes(const nlohmann::json& request);
    void variables(const nlohmann::json& request);
    void setvariable(const nlohmann::json& request);
    void evaluate(const nlohmann::json& request);
    void resume(const nlohmann::json& request, motion how);

    // One slice of the program's motion, then the output it made.
    void advance();
    ybasic::Stop slice();
    // At a line breakpoint: whether its condition, hit count and log
    // message let the program stop there.
    bool breakshere();
    bool holds(const std::string& condition);
    std::string interpolate(const std::string& message);
    void programerror(const ybasic::Error& e);
    void stopped(const std::string& reason, const std::string& text = std::string());
    void ended(int code);
    void flushoutput();
    // Takes its view by value: making references may move the list it is in.
    nlohmann::json arrayvariables(arrayview view, const nlohmann::json& args);
    int reference(arrayview view);
    std::string gosubname(const ybasic::GosubFrame& frame) const;

    // The time limit: a thread that expires the run when the program has
    // run, paused time not counted, for as long as the limit allows.
    void watch();

    dapchannel& channel;
    ybasic::Interpreter basic;
    std::ostringstream output;
    std::string path;
    std::string text;
    motion moving = motion::stopped;
    unsigned depth = 0;
    bool launched = false;
    bool stoponentry = false;
    bool stoponerror = true;
    bool waitinginput = false;
    bool finished = false;
    bool quit = false;
    bool pauserequested = false;
    int seq = 1;
    std::map<unsigned, linebreak> breaks;
    std::vector<arrayview> arrays;
    // The error the program stopped at, for exceptionInfo.
    int errorcode = 0;
    std::string errormessage;
    unsigned long long statementlimit = 0;
    unsigned long long statements = 0;
    std::chrono::steady_clock::duration timelimit{0};
    std::chrono::steady_clock::duration timeused{0};
    std::mutex watchlock;
    std::condition_variable watchwake;
    bool watchstop = false;
    bool watchrunning = false;
    std::chrono::steady_clock::time_point deadline;
    std::thread watcher;
};

#endif
