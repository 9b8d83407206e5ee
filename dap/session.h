// One debugging session of one BASIC program: the requests of the Debug
// Adapter Protocol answered over the C++ face of the interpreter.
#ifndef YBDAP_SESSION_H
#define YBDAP_SESSION_H

#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "protocol.h"
#include "ybasic/ybasic.hpp"

class dapsession {
public:
    explicit dapsession(dapchannel& channel);
    // Answers requests until the client disconnects or the input ends.
    void serve();

private:
    // What the program does while the client waits: nothing (stopped),
    // run on, or step by the rules of one of the step requests.
    enum class motion { stopped, running, stepin, stepover, stepout };

    void handle(const nlohmann::json& request);
    void respond(const nlohmann::json& request, nlohmann::json body = nlohmann::json::object());
    void fail(const nlohmann::json& request, const std::string& message);
    void event(const std::string& name, nlohmann::json body = nlohmann::json::object());

    void launch(const nlohmann::json& request);
    void setbreakpoints(const nlohmann::json& request);
    void configurationdone(const nlohmann::json& request);
    void stacktrace(const nlohmann::json& request);
    void scopes(const nlohmann::json& request);
    void variables(const nlohmann::json& request);
    void evaluate(const nlohmann::json& request);
    void resume(const nlohmann::json& request, motion how);

    // One slice of the program's motion, then the output it made.
    void advance();
    void stopped(const std::string& reason, const std::string& text = std::string());
    void ended();
    void flushoutput();

    dapchannel& channel;
    ybasic::Interpreter basic;
    std::ostringstream output;
    std::string path;
    motion moving = motion::stopped;
    unsigned depth = 0;
    bool launched = false;
    bool stoponentry = false;
    bool finished = false;
    bool quit = false;
    bool pauserequested = false;
    int seq = 1;
};

#endif
