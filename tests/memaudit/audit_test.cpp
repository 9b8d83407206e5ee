// The memory audit: what an interpreter really holds on the heap never
// exceeds what it charges to its account by more than a small fixed slack.
// Every program test, every hostile program and a program of many distinct
// expressions run one statement per run call; after each call (and after
// the load) the bytes of the blocks allocated while the account was in force
// and still alive, plus the program text the host holds in memory, are
// compared with memoryused().  An allocation that forgets its charge makes
// the difference grow with the program and fails here.
//
// The plain build keeps numeric values in the value pool, charged block by
// block while the pool's chunks belong to the process, so there the charge
// runs ahead of what is counted; under AddressSanitizer every value comes
// from the general heap and the two meet exactly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../../cli/userfun.h"
#include "../runner_support.h"
#include "audit_alloc.h"
#include "ybasic.h"

namespace fs = std::filesystem;

namespace {

// What the heap may hold beyond the charges: caches of the standard library
// made once per process or thread while a program happens to run (a locale's
// facets on the first number formatted, say).
const long long slack = 16 * 1024;
// Statements run of a program that loops for ever, and the time a program
// may take (one statement may run long: a hostile INPUT # reads an expression
// of a million calls).
const unsigned long long statementcap = 200000;
const std::chrono::seconds timecap{2};
const std::size_t hostilelimit = 64u << 20;

// PRINT output that goes nowhere: a growing string would be the host's
// memory counted as the interpreter's.
class discard : public std::streambuf {
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

struct auditcase {
    std::string name;
    std::string program;
    std::string input;
    std::size_t limit = 0;
};

struct auditresult {
    long long worst = 0;     // the largest excess seen at a statement boundary
    long long afterward = 0; // counted bytes left once the interpreter is gone
    unsigned long long statements = 0;
};

// Ends the program in progress with expire() once its time is up, unless it
// is destroyed first.
class deadline {
public:
    explicit deadline(yb_ybasic& basic)
        : timer([this, &basic] {
              std::unique_lock<std::mutex> lock(mutex);
              if (!wake.wait_for(lock, timecap, [this] { return done; }))
                  basic.expire();
          })
    {
    }
    ~deadline()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        wake.notify_all();
        timer.join();
    }

private:
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::thread timer;
};

auditresult audit(const auditcase& c, const fs::path& work)
{
    auditresult r;
    discard sink;
    std::ostream out(&sink);
    // The demonstration functions write to the console.
    struct quiet {
        std::streambuf* old;
        explicit quiet(std::streambuf* to) : old(std::cout.rdbuf(to)) {}
        ~quiet() { std::cout.rdbuf(old); }
    } console(&sink);
    std::istringstream input(c.input);
    yb_memorystream program(c.program);
    long long text = static_cast<long long>(yb_memfootprint(c.program.size()));
    long long before = auditlivebytes();
    auto look = [&](yb_ybasic& basic) {
        long long excess = auditlivebytes() - before + text - static_cast<long long>(basic.memoryused());
        r.worst = std::max(r.worst, excess);
    };
    {
        yb_ybasic basic(nullptr, &out, &input);
        basic.setmemorylimit(c.limit);
        // The hostile programs try to leave the work folder.
        basic.setfileroot(work.string());
        basic.setuserfunfloat("USER_FUN1", userfun1);
        basic.setuserfunint("USER_FUN2", userfun2);
        basic.setuserfunstring("USER_FUN3", userfun3, 0);
        basic.setuserfunstring("USER_FUN4", userfun4, 1);
        basic.setbudget(1);
        deadline timeup(basic);
        try {
            basic.load(&program, 1);
            look(basic);
            for (; r.statements < statementcap; ++r.statements) {
                int code = basic.run();
                look(basic);
                if (code != BUDGETEND && code != BREAKPOINTEND)
                    break;
            }
        } catch (const yb_err&) {
            look(basic);
        } catch (const example_usererror&) {
            look(basic);
        }
    }
    r.afterward = auditlivebytes() - before;
    return r;
}

std::string readtext(const fs::path& p)
{
    std::ifstream in(p, std::ios_base::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The console input a program test gives its program, if any.
std::string programinput(const fs::path& bas)
{
    std::ifstream expect(fs::path(bas).replace_extension(".expect"));
    std::string line;
    while (std::getline(expect, line)) {
        for (const char* key : {"stdin=", "input="})
            if (line.rfind(key, 0) == 0)
                return readtext(bas.parent_path() / line.substr(std::string(key).size()));
    }
    return std::string();
}

std::vector<auditcase> casesin(const char* folder, std::size_t limit)
{
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".bas")
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<auditcase> cases;
    for (const fs::path& f : files) {
        auditcase c;
        c.name = f.stem().string();
        c.program = readtext(f);
        c.input = programinput(f);
        c.limit = limit;
        cases.push_back(c);
    }
    return cases;
}

// Many statements, each with expressions of its own: every one leaves an
// expression record and compiled code behind.
auditcase distinctexpressions()
{
    auditcase c;
    c.name = "distinct expressions";
    std::ostringstream p;
    p << "DIM A(100)\nS$ = \"\"\nFOR I% = 1 TO 3\n";
    for (int k = 1; k <= 3000; ++k) {
        p << "X" << k << " = " << k << " * I% + A(" << (k % 100) + 1 << ") / " << (k % 7 + 1) << ".5 - LEN%(S$)\n";
        if (k % 10 == 0)
            p << "IF X" << k << " > " << k * 2 << " THEN S$ = \"" << std::string(k % 40, 'q') << "\" + S$\n";
    }
    p << "NEXT I%\n";
    c.program = p.str();
    return c;
}

class Audit : public ::testing::Test {
protected:
    void SetUp() override
    {
        work = fs::temp_directory_path() / ("yb_memaudit_" + std::to_string(::getpid()));
        fs::remove_all(work);
        fs::create_directories(work);
    }
    void TearDown() override { fs::remove_all(work); }

    // Runs every case; reports the largest excess over them all.
    void auditall(const std::vector<auditcase>& cases)
    {
        long long worst = 0;
        std::string worstname;
        for (const auditcase& c : cases) {
            auditresult r = audit(c, work);
            EXPECT_LE(r.worst, slack) << c.name << " holds more than it charges";
            EXPECT_LE(r.afterward, slack) << c.name << " leaves counted blocks behind";
            if (r.worst > worst) {
                worst = r.worst;
                worstname = c.name;
            }
        }
        std::cout << "largest excess " << worst << " bytes (" << worstname << ")" << std::endl;
    }

    fs::path work;
};

TEST_F(Audit, ProgramTests)
{
    auditall(casesin(YB_PROGRAM_DIR, 0));
}

TEST_F(Audit, HostilePrograms)
{
    auditall(casesin(YB_HOSTILE_DIR, hostilelimit));
}

TEST_F(Audit, DistinctExpressions)
{
    auditall({distinctexpressions()});
}

// The audit itself: a charged allocation balances, a forgotten one shows.
TEST_F(Audit, SeesAnUnchargedAllocation)
{
    yb_memaccount account;
    long long before = auditlivebytes();
    char* charged = nullptr;
    std::unique_ptr<std::vector<char>> forgotten;
    auto excess = [&] { return auditlivebytes() - before - static_cast<long long>(account.getused()); };
    {
        yb_memscope scope(account);
        charged = yb_newarray<char>(100000);
    }
    EXPECT_EQ(excess(), 0);
    {
        yb_memscope scope(account);
        forgotten.reset(new std::vector<char>(100000));
    }
    EXPECT_GE(excess(), 100000);
    forgotten.reset();
    {
        yb_memscope scope(account);
        yb_deletearray(charged, 100000);
    }
    EXPECT_EQ(auditlivebytes(), before);
}

} // namespace
