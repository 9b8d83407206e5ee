// The hostile programs: every hostile/NAME.bas runs through the real yb15
// under the limits a host would set for a program it does not trust:
//   --time-limit=2 --memory-limit=64 --file-root=<a fresh folder>
// Each must end with its own code within 3 seconds, its resident size below
// the memory limit plus what yb15 holds with an empty program plus a few MB,
// and nothing outside the folder may change: a sentinel file lies beside it.
//
// Beside NAME.bas, NAME.expect holds key=value lines:
//   code=N                 exit code of yb15 (the error code, 0 for a normal end)
//   symlink=NAME=TARGET    before the run, a symbolic link in the folder
//   outside=NAME=TEXT      before the run, a file NAME beside the folder holding
//                          TEXT (\n); after the run it holds TEXT still
//   hardlink=NAME=OUTSIDE  before the run, NAME in the folder is a second name
//                          of the file OUTSIDE of an earlier outside= line
//   dir=NAME               before the run, an empty folder NAME in the folder;
//                          after the run it is there still
//   fifo=NAME              before the run, a FIFO NAME in the folder
//   file=NAME=TEXT         after the run, the folder holds NAME with TEXT (\n)
//   absent=PATH            after the run, PATH does not exist
//   absentinside=NAME      after the run, the folder holds no NAME
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runner_support.h"

namespace fs = std::filesystem;

namespace {

const double secondsallowed = 3.0;
// The resident size a hostile program may reach: the memory limit it runs
// under, what yb15 holds with an empty program, and a few MB for what the
// limit does not see (the standard library, the heap's unused pages).
const long limitkilobytes = 64 * 1024;
const long unseenkilobytes = 4 * 1024;

using ybrunner::readfile;
using ybrunner::unescape;

struct runresult {
    int exitcode = -1;
    double seconds = 0;
    long peakkb = 0;
};

// Runs yb15 in dir with its console sent to console and its standard input
// from stdinfd (-1: empty); wait4 gives the peak resident size of the child
// alone.
pid_t startyb15(const fs::path& dir, const std::vector<std::string>& args, const fs::path& console,
                int stdinfd = -1)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0)
            _exit(127);
        FILE* out = std::freopen(console.c_str(), "w", stdout);
        bool in = stdinfd >= 0 ? dup2(stdinfd, 0) == 0 : std::freopen("/dev/null", "r", stdin) != nullptr;
        if (!out || !in || dup2(fileno(stdout), 2) < 0)
            _exit(127);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(YB15_PATH));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(YB15_PATH, argv.data());
        _exit(127);
    }
    return pid;
}

runresult waityb15(pid_t pid, std::chrono::steady_clock::time_point start)
{
    runresult r;
    int status = 0;
    struct rusage usage {};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status))
        r.exitcode = WEXITSTATUS(status);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peakkb = usage.ru_maxrss;
    return r;
}

runresult runyb15(const fs::path& dir, const std::vector<std::string>& args, const fs::path& console)
{
    auto start = std::chrono::steady_clock::now();
    return waityb15(startyb15(dir, args, console), start);
}

// Many variables of distinct names: no loop can make names, so the program
// is written out long enough to pass the limit.
void writemanynames(const fs::path& file)
{
    std::ofstream out(file, std::ios::binary);
    const std::string tail(4000, 'n');
    for (int i = 0; i < 3700; ++i)
        out << 'V' << i << tail << " = " << i << '\n';
}

// A program file far larger than the memory limit.
void writebigfile(const fs::path& file)
{
    std::ofstream out(file, std::ios::binary);
    const std::string line = "REM " + std::string(1019, 'r') + "\n";
    for (int i = 0; i < 200 * 1024; ++i)
        out << line;
}

// A program file of DATA lines a little under the limit: the text and the
// DATA pool together pass it.
void writedatafile(const fs::path& file)
{
    std::ofstream out(file, std::ios::binary);
    std::string line = "DATA ";
    for (int i = 0; i < 100; ++i)
        line += "1234567,";
    line += "0\n";
    for (std::size_t n = 0; n < 60u << 20; n += line.size())
        out << line;
}

// 200000 ordinary labels, 1 to 200000, one statement each: the program loads
// and runs to its end, jumping to the first label and back to the middle.
void writelabels(const fs::path& file)
{
    std::ofstream out(file, std::ios::binary);
    out << "REM two hundred thousand labels\nOPEN 'n.txt' FOR OUTPUT AS FILE #1\nN% = 0\nGOTO 1\n";
    for (int i = 1; i <= 200000; ++i)
        out << i << " N% = N% + 1\n";
    out << "IF N% < 300000 THEN GOTO 100001\nPRINT #1; N%\nCLOSE #1\n";
}

// 60000 labels that share their first character, their last two characters
// and their length (10000000, 10000100, ..., 15999900): names the 8-bit name
// hash puts into one bucket.  Each is jumped to once, from the last to the
// first.
void writecollidinglabels(const fs::path& file)
{
    std::ofstream out(file, std::ios::binary);
    out << "REM sixty thousand labels of one 8-bit hash\nOPEN 'n.txt' FOR OUTPUT AS FILE #1\nN% = 0\n"
        << "GOTO 15999900\n";
    for (int i = 0; i < 60000; ++i)
        out << 10000000 + i * 100 << " N% = N% + 1\nGOTO " << (i ? 10000000 + (i - 1) * 100 : 20000000) << '\n';
    out << "20000000 PRINT #1; N%\nCLOSE #1\n";
}

// One READ of 25000 new variables whose names share their first character,
// their last two characters and their length (V00000XY to V24999XY).
void writecollidingread(const fs::path& file)
{
    std::ofstream out(file, std::ios::binary);
    auto name = [](int i) {
        std::string digits = std::to_string(100000 + i).substr(1);
        return "V" + digits + "XY";
    };
    out << "REM one READ of twenty-five thousand new colliding names\nREAD ";
    for (int i = 0; i < 25000; ++i)
        out << (i ? ", " : "") << name(i);
    out << "\nDATA ";
    for (int i = 0; i < 25000; ++i)
        out << (i ? "," : "") << i;
    out << "\nOPEN 'n.txt' FOR OUTPUT AS FILE #1\nPRINT #1; V00000XY + V12345XY + V24999XY\nCLOSE #1\n";
}

// Programs too large to keep in the repository, written at test time.
struct generated {
    const char* name;
    void (*write)(const fs::path&);
    int code;
};
const generated generatedprograms[] = {
    {"mem_names", writemanynames, 91},
    {"mem_bigfile", writebigfile, 91},
    {"mem_datafile", writedatafile, 91},
    {"tables_labels", writelabels, 0},
    {"tables_collidinglabels", writecollidinglabels, 0},
    {"tables_collidingread", writecollidingread, 0},
};

const generated* findgenerated(const std::string& name)
{
    for (const generated& g : generatedprograms)
        if (name == g.name)
            return &g;
    return nullptr;
}

long baselinekilobytes();

long peakkilobytes()
{
    return limitkilobytes + baselinekilobytes() + unseenkilobytes;
}

std::vector<std::string> programnames()
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(YB_HOSTILE_DIR))
        if (e.path().extension() == ".bas")
            names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    for (const generated& g : generatedprograms)
        names.push_back(g.name);
    return names;
}

// The peak of yb15 with an empty program, measured once.
long baselinekilobytes()
{
    static long measured = [] {
        const fs::path work = fs::temp_directory_path() / ("ybbaseline_" + std::to_string(getpid()));
        fs::create_directories(work);
        std::ofstream(work / "empty.bas") << "\n";
        long kb = runyb15(work, {(work / "empty.bas").string()}, work / "console.txt").peakkb;
        fs::remove_all(work);
        return kb;
    }();
    return measured;
}

class Hostile : public ::testing::TestWithParam<std::string> {};

TEST_P(Hostile, EndsWithinItsLimits)
{
    const std::string name = GetParam();
    const fs::path source = fs::path(YB_HOSTILE_DIR) / (name + ".bas");
    std::vector<std::pair<std::string, std::string>> keys;
    {
        std::ifstream in(fs::path(YB_HOSTILE_DIR) / (name + ".expect"));
        std::string line;
        while (std::getline(in, line))
            if (line.find('=') != std::string::npos)
                keys.emplace_back(line.substr(0, line.find('=')), line.substr(line.find('=') + 1));
    }
    const generated* writer = findgenerated(name);
    if (writer)
        keys.emplace_back("code", std::to_string(writer->code));

    const fs::path work = fs::temp_directory_path() / ("ybhostile_" + name + "_" + std::to_string(getpid()));
    const fs::path root = work / "root";
    fs::remove_all(work);
    fs::create_directories(root);
    const fs::path sentinel = work / "sentinel.txt";
    std::ofstream(sentinel) << "sentinel";
    fs::path program = source;
    if (writer) {
        program = work / (name + ".bas");
        writer->write(program);
    }
    int expected = 0;
    std::vector<std::string> allowed = {"console.txt", "out.txt", "root", "sentinel.txt"};
    if (writer)
        allowed.push_back(name + ".bas");
    for (const auto& [k, v] : keys) {
        const std::string first = v.substr(0, v.find('='));
        const std::string second = v.substr(v.find('=') + 1);
        if (k == "absent")
            fs::remove(v);
        if (k == "code") {
            expected = std::stoi(v);
        } else if (k == "symlink") {
            fs::create_symlink(second, root / first);
        } else if (k == "outside") {
            std::ofstream(work / first, std::ios::binary) << unescape(second);
            allowed.push_back(first);
        } else if (k == "hardlink") {
            fs::create_hard_link(work / second, root / first);
        } else if (k == "dir") {
            fs::create_directory(root / v);
        } else if (k == "fifo") {
            ASSERT_EQ(0, mkfifo((root / v).c_str(), 0600));
        }
    }
    std::sort(allowed.begin(), allowed.end());

    const fs::path console = work / "console.txt";
    runresult r = runyb15(root,
                          {"--time-limit=2", "--memory-limit=64", "--file-root=" + root.string(),
                           "-o" + (work / "out.txt").string(), program.string()},
                          console);
    std::string consoletext = readfile(console);
    EXPECT_EQ(expected, r.exitcode) << consoletext;
    EXPECT_LT(r.seconds, secondsallowed);
    EXPECT_LT(r.peakkb, peakkilobytes());

    // Nothing outside the folder changed.
    EXPECT_EQ("sentinel", readfile(sentinel));
    std::vector<std::string> beside;
    for (const auto& e : fs::directory_iterator(work))
        beside.push_back(e.path().filename().string());
    std::sort(beside.begin(), beside.end());
    EXPECT_EQ(allowed, beside);

    for (const auto& [k, v] : keys) {
        if (k == "file") {
            EXPECT_EQ(unescape(v.substr(v.find('=') + 1)), readfile(root / v.substr(0, v.find('='))));
        } else if (k == "absent") {
            EXPECT_FALSE(fs::exists(fs::symlink_status(v))) << v;
        } else if (k == "absentinside") {
            EXPECT_FALSE(fs::exists(fs::symlink_status(root / v))) << v;
        } else if (k == "outside") {
            EXPECT_EQ(unescape(v.substr(v.find('=') + 1)), readfile(work / v.substr(0, v.find('='))));
        } else if (k == "dir") {
            EXPECT_TRUE(fs::is_directory(fs::symlink_status(root / v))) << v;
        }
    }
    fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(All, Hostile, ::testing::ValuesIn(programnames()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// Ctrl-C stops an endless loop at its next statement with the usual report;
// the exit code is 130.
TEST(Interrupt, SigintStopsTheRunWithItsReport)
{
    const fs::path work = fs::temp_directory_path() / ("ybsigint_" + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    std::ofstream(work / "loop.bas") << "PRINT 'start'\n10 N% = N% + 1\nGOTO 10\n";
    auto start = std::chrono::steady_clock::now();
    pid_t pid = startyb15(work, {"-o" + (work / "out.txt").string(), (work / "loop.bas").string()}, work / "console.txt");
    ASSERT_GT(pid, 0);
    // The program has begun once its first line is written.
    for (int i = 0; i < 500 && readfile(work / "out.txt").empty(); ++i)
        usleep(10000);
    usleep(100000);
    kill(pid, SIGINT);
    runresult r = waityb15(pid, start);
    std::string console = readfile(work / "console.txt");
    EXPECT_EQ(130, r.exitcode) << console;
    EXPECT_NE(std::string::npos, console.find("Stop code=INTERRUPTEND")) << console;
    EXPECT_NE(std::string::npos, console.find("String current: ")) << console;
    fs::remove_all(work);
}

// Ctrl-C in the middle of a statement that runs on (a huge DIM, again and
// again) ends it soon after, with the interrupt's exit code.
TEST(Interrupt, SigintEndsAStatementThatRunsOn)
{
    const fs::path work = fs::temp_directory_path() / ("ybsigdim_" + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    std::ofstream(work / "dims.bas") << "PRINT 'start'\n10 DIM A$(4194304)\nGOTO 10\n";
    auto start = std::chrono::steady_clock::now();
    pid_t pid = startyb15(work, {"-o" + (work / "out.txt").string(), (work / "dims.bas").string()}, work / "console.txt");
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 500 && readfile(work / "out.txt").empty(); ++i)
        usleep(10000);
    usleep(300000);
    auto sent = std::chrono::steady_clock::now();
    kill(pid, SIGINT);
    runresult r = waityb15(pid, start);
    double after = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
    std::string console = readfile(work / "console.txt");
    EXPECT_EQ(130, r.exitcode) << console;
    EXPECT_LT(after, secondsallowed);
    fs::remove_all(work);
}

// The step prompt waits for an answer that never comes: the time limit ends
// the run with its error and Ctrl-C with INTERRUPTEND, never with the quiet
// end that the end of standard input gives.
class StepPrompt : public ::testing::Test {
protected:
    void SetUp() override
    {
        work = fs::temp_directory_path() / ("ybstep_" + std::to_string(getpid()));
        fs::remove_all(work);
        fs::create_directories(work);
        std::ofstream(work / "steps.bas") << "A% = 1\nA% = 2\n";
        ASSERT_EQ(0, pipe(answers));
    }
    void TearDown() override
    {
        close(answers[1]);
        fs::remove_all(work);
    }
    // Starts yb15 in step mode; its standard input stays open and silent.
    pid_t start(const std::vector<std::string>& options)
    {
        std::vector<std::string> args = options;
        args.push_back("-s");
        args.push_back((work / "steps.bas").string());
        pid_t pid = startyb15(work, args, work / "console.txt", answers[0]);
        close(answers[0]);
        return pid;
    }
    void waitforprompt()
    {
        for (int i = 0; i < 500 && readfile(work / "console.txt").find("continue?") == std::string::npos; ++i)
            usleep(10000);
    }

    fs::path work;
    int answers[2];
};

TEST_F(StepPrompt, TheTimeLimitEndsTheWaitWithItsError)
{
    auto begin = std::chrono::steady_clock::now();
    runresult r = waityb15(start({"--time-limit=0.5"}), begin);
    std::string console = readfile(work / "console.txt");
    EXPECT_EQ(93, r.exitcode) << console;
    EXPECT_NE(std::string::npos, console.find("Time limit reached")) << console;
    EXPECT_LT(r.seconds, secondsallowed);
}

TEST_F(StepPrompt, CtrlCEndsTheWaitWithInterruptend)
{
    auto begin = std::chrono::steady_clock::now();
    pid_t pid = start({});
    ASSERT_GT(pid, 0);
    waitforprompt();
    usleep(50000);
    kill(pid, SIGINT);
    runresult r = waityb15(pid, begin);
    std::string console = readfile(work / "console.txt");
    EXPECT_EQ(130, r.exitcode) << console;
    EXPECT_NE(std::string::npos, console.find("Stop code=INTERRUPTEND")) << console;
}

} // namespace
