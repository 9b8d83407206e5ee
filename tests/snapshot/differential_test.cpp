// Every program test, run whole and run in slices of N statements with a
// snapshot after each slice, restored into a new interpreter (a new program
// stream, a new console input, the same folder of files), or into the same
// one after it ran a slice further (as a debugger steps back): the output,
// the way the run ended, the variables and the files must be the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../cli/userfun.h"
#include "../runner_support.h"
#include "ybasic.h"

namespace fs = std::filesystem;

namespace {

using ybrunner::readfile;
using ybrunner::unescape;

struct setting {
    std::string program;
    std::string input;
    std::vector<std::pair<std::string, std::string>> files;
    bool usable = true;
    // Reads the clock: its variables differ from run to run.
    bool timed = false;
    // Opens or kills files: a slice run on and undone may have emptied or
    // removed a file that the snapshot's channels read, and a snapshot holds
    // positions in files, not what they hold.
    bool usesfiles = false;
};

setting settingof(const std::string& name)
{
    const fs::path dir = YB_PROGRAM_DIR;
    setting s;
    s.program = readfile(dir / (name + ".bas"));
    s.timed = s.program.find("CLK$") != std::string::npos || s.program.find("DAT$") != std::string::npos;
    s.usesfiles = s.program.find("OPEN") != std::string::npos || s.program.find("KILL") != std::string::npos;
    std::ifstream in(dir / (name + ".expect"));
    std::string line;
    while (std::getline(in, line)) {
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        // Switches change how yb15 drives the run; those programs are left
        // to the process test.
        if (key == "args")
            s.usable = false;
        else if (key == "stdin" || key == "input")
            s.input = readfile(dir / value);
        else if (key == "setup")
            s.files.emplace_back(value.substr(0, value.find('=')), unescape(value.substr(value.find('=') + 1)));
    }
    return s;
}

struct outcome {
    std::string printed;
    std::string ending;
    std::vector<yb_varinfo> variables;
    std::vector<std::pair<std::string, std::string>> files;
    // A snapshot of the state the run ended in: every array element too.
    std::string final;
    unsigned slices = 0;
};

// The demonstration functions write to the console.
struct quiet {
    std::ostringstream sink;
    std::streambuf* old;
    quiet() : old(std::cout.rdbuf(sink.rdbuf())) {}
    ~quiet() { std::cout.rdbuf(old); }
};

// One interpreter as yb15 sets it up, its files beneath the folder.
struct machine {
    yb_memorystream program;
    std::ostringstream out;
    std::istringstream input;
    yb_ybasic basic;
    machine(const setting& s, const fs::path& folder)
        : program(s.program), input(s.input), basic(nullptr, &out, &input)
    {
        basic.setfileroot(folder.string());
        basic.setuserfunfloat("USER_FUN1", userfun1);
        basic.setuserfunint("USER_FUN2", userfun2);
        basic.setuserfunstring("USER_FUN3", userfun3, 0);
        basic.setuserfunstring("USER_FUN4", userfun4, 1);
        basic.load(&program, 1);
    }
};

const unsigned maxslices = 400;

// What becomes of the interpreter after each slice's snapshot.
enum class after {
    goeson,  // it runs on
    renewed, // a new interpreter restores the snapshot
    goesback // it runs one slice more, then restores the snapshot itself
};

// The run of the slices that follow a snapshot, undone by the restore: its
// output is cut off, its errors are of no account.
void detour(machine& m, std::size_t printed)
{
    try {
        m.basic.run();
    } catch (const yb_err&) {
    } catch (const example_usererror&) {
    }
    std::string kept = m.out.str().substr(0, printed);
    m.out.str(kept);
    m.out.seekp(0, std::ios_base::end);
}

// slice 0: the whole run in one call.
outcome runprogram(const std::string& name, const setting& s, unsigned slice, after then)
{
    outcome o;
    fs::path folder = fs::temp_directory_path() / ("ybsnap_" + name + "_" + std::to_string(slice) + "_" +
                                                   std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const auto& [file, text] : s.files)
        std::ofstream(folder / file, std::ios::binary) << text;
    quiet console;
    yb_seedrandom(1);
    std::unique_ptr<machine> current;
    try {
        current = std::make_unique<machine>(s, folder);
        for (;;) {
            current->basic.setbudget(o.slices < maxslices ? slice : 0);
            int code = current->basic.run();
            if (code != BUDGETEND) {
                o.ending = "stop " + std::to_string(code);
                break;
            }
            ++o.slices;
            // Taking a snapshot changes nothing of the run that goes on.
            std::string bytes = current->basic.snapshot();
            if (then == after::goeson)
                continue;
            if (then == after::goesback) {
                detour(*current, current->out.str().size());
                current->basic.restore(bytes);
                continue;
            }
            o.printed += current->out.str();
            current = std::make_unique<machine>(s, folder);
            current->basic.restore(bytes);
        }
    } catch (const yb_err& e) {
        o.ending = "error " + std::to_string(e.getcode());
    } catch (const example_usererror& e) {
        o.ending = "user error " + std::to_string(e.getcode());
    }
    if (current) {
        o.printed += current->out.str();
        o.variables = current->basic.listvars();
        try {
            o.final = current->basic.snapshot();
        } catch (const yb_err& e) {
            o.final = "error " + std::to_string(e.getcode());
        }
        current.reset();
    }
    for (const auto& e : fs::directory_iterator(folder))
        o.files.emplace_back(e.path().filename().string(), readfile(e.path()));
    std::sort(o.files.begin(), o.files.end());
    fs::remove_all(folder);
    return o;
}

class Restored : public ::testing::TestWithParam<std::string> {};

TEST_P(Restored, EndsAsTheWholeRun)
{
    setting s = settingof(GetParam());
    if (!s.usable)
        GTEST_SKIP() << "driven by switches of yb15";
    outcome whole = runprogram(GetParam(), s, 0, after::goeson);
    for (unsigned slice : {1u, 3u, 17u}) {
        outcome snapped = runprogram(GetParam(), s, slice, after::goeson);
        for (after then : {after::renewed, after::goesback}) {
            if (then == after::goesback && s.usesfiles)
                continue;
            SCOPED_TRACE("slices of " + std::to_string(slice) + (then == after::renewed ? ", renewed" : ", back"));
            outcome sliced = runprogram(GetParam(), s, slice, then);
            EXPECT_EQ(sliced.printed, whole.printed);
            EXPECT_EQ(sliced.ending, whole.ending);
            EXPECT_EQ(sliced.files, whole.files);
            EXPECT_EQ(snapped.printed, whole.printed);
            if (s.timed)
                continue;
            ASSERT_EQ(sliced.variables.size(), whole.variables.size());
            for (size_t i = 0; i < whole.variables.size(); ++i) {
                EXPECT_EQ(sliced.variables[i].name, whole.variables[i].name);
                EXPECT_EQ(sliced.variables[i].value, whole.variables[i].value);
                EXPECT_EQ(sliced.variables[i].sizes, whole.variables[i].sizes);
            }
            // The stop code of the last slice stays in the state.
            EXPECT_TRUE(sliced.final == snapped.final) << "the states differ";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, Restored, ::testing::ValuesIn(ybrunner::programnames(YB_PROGRAM_DIR)),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
