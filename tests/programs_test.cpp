// The program tests: every programs/NAME.bas runs through the real yb15 in a
// fresh temporary directory, with its PRINT output sent to a file by -o.  It
// runs twice: as yb15 runs it (compiled statements) and with --no-compile
// (every statement from its text); both runs must agree byte for byte on
// the output, the console (stop code, error, line texts) and the exit code.
//
// Beside NAME.bas:
//   NAME.out     the exact bytes the program prints (absent: prints nothing)
//   NAME.expect  one key=value per line, all optional:
//     exit=N          exit code of yb15 (default 0)
//     stop=NAME       the console shows "Stop code=NAME"
//     error=N         the console shows a caught yb_err with code N
//     usererror=N     the console shows a caught example_usererror
//     args=...        switches placed before the file name
//     stdin=FILE      standard input (default empty), relative to programs/
//     input=FILE      passed as -rFILE, relative to programs/
//     console=TEXT    the console output contains TEXT (\n and \t escapes)
//     noconsole=TEXT  the console output does not contain TEXT
//     file=NAME=TEXT  after the run, the working directory holds file NAME
//                     with exactly TEXT (\n and \t escapes)
//     nofile=NAME     after the run, the working directory has no file NAME
//     setup=NAME=TEXT before the run, file NAME holds TEXT
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runner_support.h"

namespace fs = std::filesystem;

namespace {

using ybrunner::readfile;
using ybrunner::unescape;

std::string shellquote(const std::string& s)
{
    std::string r = "'";
    for (char c : s)
        r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

class Program : public ::testing::TestWithParam<std::string> {};

struct outcome {
    int status = 0;
    std::string console; // without the start and stop times
    std::string printed;
    fs::path work;
};

std::vector<std::pair<std::string, std::string>> expectations(const std::string& name)
{
    std::vector<std::pair<std::string, std::string>> keys;
    std::ifstream in(fs::path(YB_PROGRAM_DIR) / (name + ".expect"));
    std::string line;
    while (std::getline(in, line)) {
        size_t eq = line.find('=');
        if (!line.empty() && line[0] != '#' && eq != std::string::npos)
            keys.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return keys;
}

std::string withouttimes(const std::string& console)
{
    std::istringstream in(console);
    std::string line, kept;
    while (std::getline(in, line))
        if (line.rfind("Start time=", 0) != 0 && line.rfind("Stop  time=", 0) != 0)
            kept += line + "\n";
    return kept;
}

// Runs the program in a fresh working directory named after it and the
// variant (or in the one a run before left, to go on from there); the
// directory stays for the checks of the caller.
outcome run(const std::string& name, const std::vector<std::pair<std::string, std::string>>& keys,
            const std::string& variant, const std::string& extra, bool fresh = true)
{
    const fs::path dir = YB_PROGRAM_DIR;
    outcome o;
    o.work = fs::temp_directory_path() / ("ybprog_" + name + variant + "_" + std::to_string(getpid()));
    if (fresh) {
        fs::remove_all(o.work);
        fs::create_directories(o.work);
    }
    std::string args = extra, stdinfile = "/dev/null";
    for (const auto& [k, v] : keys) {
        if (k == "args")
            args += " " + v;
        else if (k == "stdin")
            stdinfile = (dir / v).string();
        else if (k == "input")
            args += " " + shellquote("-r" + (dir / v).string());
        else if (k == "setup" && fresh) {
            size_t eq = v.find('=');
            std::ofstream(o.work / v.substr(0, eq), std::ios::binary) << unescape(v.substr(eq + 1));
        }
    }
    const fs::path out = o.work / "out.txt";
    const fs::path console = o.work / "console.txt";
    std::string command = "cd " + shellquote(o.work.string()) + " && " + shellquote(YB15_PATH) + args + " " +
                          shellquote("-o" + out.string()) + " " + shellquote((dir / (name + ".bas")).string()) +
                          " < " + shellquote(stdinfile) + " > " + shellquote(console.string()) + " 2>&1";
    o.status = std::system(command.c_str());
    o.console = readfile(console);
    o.printed = fs::exists(out) ? readfile(out) : std::string();
    return o;
}

TEST_P(Program, Runs)
{
    const fs::path dir = YB_PROGRAM_DIR;
    const std::string name = GetParam();
    const auto keys = expectations(name);
    int exitcode = 0;
    for (const auto& [k, v] : keys)
        if (k == "exit")
            exitcode = std::stoi(v);

    outcome text = run(name, keys, "_text", " --no-compile");
    fs::remove_all(text.work);
    outcome o = run(name, keys, "", "");
    ASSERT_TRUE(WIFEXITED(o.status)) << name;
    const std::string& consoletext = o.console;
    EXPECT_EQ(WEXITSTATUS(o.status), exitcode) << consoletext;

    fs::path expected = dir / (name + ".out");
    EXPECT_EQ(o.printed, fs::exists(expected) ? readfile(expected) : std::string()) << consoletext;

    // The text path gives the same run; where a time limit stops it, the
    // statement it stops at is the machine's choice.
    bool timed = false;
    for (const auto& [k, v] : keys)
        timed = timed || (k == "args" && v.find("--time-limit") != std::string::npos);
    EXPECT_EQ(text.status, o.status);
    EXPECT_EQ(text.printed, o.printed);
    if (!timed)
        EXPECT_EQ(withouttimes(text.console), withouttimes(o.console));

    for (const auto& [k, v] : keys) {
        if (k == "stop") {
            EXPECT_NE(consoletext.find("\nStop code=" + v + "\n"), std::string::npos) << consoletext;
        } else if (k == "error" || k == "usererror") {
            const char* caught = k == "error" ? "Stop by YB exception catch\n" : "Stop by USER exception catch\n";
            EXPECT_NE(consoletext.find(caught), std::string::npos) << consoletext;
            EXPECT_NE(consoletext.find(std::string("code error= ") + v + std::string(1, '\0')), std::string::npos)
                << consoletext;
        } else if (k == "console")
            EXPECT_NE(consoletext.find(unescape(v)), std::string::npos) << "missing: " << v << "\n" << consoletext;
        else if (k == "noconsole")
            EXPECT_EQ(consoletext.find(unescape(v)), std::string::npos) << "present: " << v << "\n" << consoletext;
        else if (k == "file") {
            size_t eq = v.find('=');
            fs::path f = o.work / v.substr(0, eq);
            EXPECT_TRUE(fs::exists(f)) << f;
            EXPECT_EQ(readfile(f), unescape(v.substr(eq + 1)));
        } else if (k == "nofile") {
            EXPECT_FALSE(fs::exists(o.work / v)) << v;
        }
    }
    fs::remove_all(o.work);
}

// A console without times and without the line that reports a save: what
// the program made the host print, and the report of how the run ended
// (from "Stop by" on).
std::pair<std::string, std::string> consoleparts(const std::string& console)
{
    std::istringstream in(withouttimes(console));
    std::string line, printed, report;
    bool ended = false;
    for (int banner = 0; banner < 3 && std::getline(in, line); ++banner) {
    }
    while (std::getline(in, line)) {
        ended = ended || line.rfind("Stop by", 0) == 0;
        if (line.rfind("Snapshot saved=", 0) != 0)
            (ended ? report : printed) += line + "\n";
    }
    return {printed, report};
}

// The run stopped by a statement limit every few statements, saved, and
// continued by a new yb15 each time: the outputs put together, the files
// and the way the last one ends are those of the whole run.
TEST_P(Program, ResumedInNewProcesses)
{
    const std::string name = GetParam();
    const auto keys = expectations(name);
    for (const auto& [k, v] : keys)
        if (k == "args")
            GTEST_SKIP() << "driven by switches of its own";
    outcome whole = run(name, keys, "_whole", "");
    const unsigned mostresumes = 20;
    for (unsigned slice : {3u, 40u}) {
        SCOPED_TRACE("slices of " + std::to_string(slice));
        const std::string limit = " --statement-limit=" + std::to_string(slice) + " --save-on-stop=run.snap";
        outcome part = run(name, keys, "_resumed", limit);
        std::string printed = part.printed;
        std::string hostprinted = consoleparts(part.console).first;
        for (unsigned resumes = 0; WEXITSTATUS(part.status) == 94 && resumes <= mostresumes; ++resumes) {
            ASSERT_NE(part.console.find("Snapshot saved=run.snap"), std::string::npos) << part.console;
            part = run(name, keys, "_resumed", (resumes < mostresumes ? limit : "") + " --resume=run.snap", false);
            printed += part.printed;
            hostprinted += consoleparts(part.console).first;
        }
        EXPECT_EQ(part.status, whole.status);
        EXPECT_EQ(printed, whole.printed);
        EXPECT_EQ(hostprinted, consoleparts(whole.console).first);
        EXPECT_EQ(consoleparts(part.console).second, consoleparts(whole.console).second);
        for (const auto& [k, v] : keys)
            if (k == "file")
                EXPECT_EQ(readfile(part.work / v.substr(0, v.find('='))), readfile(whole.work / v.substr(0, v.find('='))));
        fs::remove_all(part.work);
    }
    fs::remove_all(whole.work);
}

INSTANTIATE_TEST_SUITE_P(All, Program, ::testing::ValuesIn(ybrunner::programnames(YB_PROGRAM_DIR)),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
