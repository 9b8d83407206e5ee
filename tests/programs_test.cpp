// The program tests: every programs/NAME.bas runs through the real yb15 in a
// fresh temporary directory, with its PRINT output sent to a file by -o.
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

std::vector<std::string> programnames()
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(YB_PROGRAM_DIR))
        if (e.path().extension() == ".bas")
            names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Program : public ::testing::TestWithParam<std::string> {};

TEST_P(Program, Runs)
{
    const fs::path dir = YB_PROGRAM_DIR;
    const std::string name = GetParam();
    std::vector<std::pair<std::string, std::string>> keys;
    {
        std::ifstream in(dir / (name + ".expect"));
        std::string line;
        while (std::getline(in, line)) {
            size_t eq = line.find('=');
            if (!line.empty() && line[0] != '#' && eq != std::string::npos)
                keys.emplace_back(line.substr(0, eq), line.substr(eq + 1));
        }
    }
    fs::path work = fs::temp_directory_path() / ("ybprog_" + name + "_" + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work);

    int exitcode = 0;
    std::string args, stdinfile = "/dev/null";
    for (const auto& [k, v] : keys) {
        if (k == "exit")
            exitcode = std::stoi(v);
        else if (k == "args")
            args += " " + v;
        else if (k == "stdin")
            stdinfile = (dir / v).string();
        else if (k == "input")
            args += " " + shellquote("-r" + (dir / v).string());
        else if (k == "setup") {
            size_t eq = v.find('=');
            std::ofstream(work / v.substr(0, eq), std::ios::binary) << unescape(v.substr(eq + 1));
        }
    }
    const fs::path out = work / "out.txt";
    const fs::path console = work / "console.txt";
    std::string command = "cd " + shellquote(work.string()) + " && " + shellquote(YB15_PATH) + args + " " +
                          shellquote("-o" + out.string()) + " " + shellquote((dir / (name + ".bas")).string()) +
                          " < " + shellquote(stdinfile) + " > " + shellquote(console.string()) + " 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;
    std::string consoletext = readfile(console);
    EXPECT_EQ(WEXITSTATUS(status), exitcode) << consoletext;

    fs::path expected = dir / (name + ".out");
    std::string printed = fs::exists(out) ? readfile(out) : std::string();
    EXPECT_EQ(printed, fs::exists(expected) ? readfile(expected) : std::string()) << consoletext;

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
            fs::path f = work / v.substr(0, eq);
            EXPECT_TRUE(fs::exists(f)) << f;
            EXPECT_EQ(readfile(f), unescape(v.substr(eq + 1)));
        } else if (k == "nofile") {
            EXPECT_FALSE(fs::exists(work / v)) << v;
        }
    }
    fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(All, Program, ::testing::ValuesIn(programnames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
