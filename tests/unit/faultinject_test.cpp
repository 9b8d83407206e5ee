// Faults from outside: an output device that fails, streams whose reads
// fail, and allocations that fail.  For allocations the global operator
// new and delete of this test program are replaced by counting versions
// that can be armed to fail at the Nth allocation; they are disarmed
// unless a test arms them, so the rest of the program is unaffected.
#include <gtest/gtest.h>

#include <atomic>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ybasic.h"

// ---- counting allocator ------------------------------------------------------

namespace faultinject {

// Allocations made through operator new and not yet deleted.
std::atomic<long long> live(0);
// Armed: the allocation at which countdown reaches 0 fails; with sticky set,
// every allocation after it fails too, until disarm.
// Read by every thread that allocates; armed only while one thread runs.
std::atomic<bool> armed(false);
bool sticky = false;
bool failing = false;
unsigned long long countdown = 0;
// Set when an allocation was made to fail since the last arm.
bool injected = false;

void arm(unsigned long long n, bool persistent)
{
    countdown = n;
    sticky = persistent;
    failing = false;
    injected = false;
    armed = n != 0;
}

// Returns whether a failure was injected since arm.
bool disarm()
{
    armed = false;
    failing = false;
    return injected;
}

bool shouldfail()
{
    if (!armed)
        return false;
    if (failing || --countdown == 0) {
        injected = true;
        failing = sticky;
        armed = sticky;
        return true;
    }
    return false;
}

void* allocate(std::size_t n)
{
    if (shouldfail())
        throw std::bad_alloc();
    void* p = std::malloc(n ? n : 1);
    if (!p)
        throw std::bad_alloc();
    ++live;
    return p;
}

void* allocate(std::size_t n, const std::nothrow_t&) noexcept
{
    if (shouldfail())
        return nullptr;
    void* p = std::malloc(n ? n : 1);
    if (p)
        ++live;
    return p;
}

void release(void* p) noexcept
{
    if (!p)
        return;
    --live;
    std::free(p);
}

} // namespace faultinject

void* operator new(std::size_t n) { return faultinject::allocate(n); }
void* operator new[](std::size_t n) { return faultinject::allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t& t) noexcept { return faultinject::allocate(n, t); }
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return faultinject::allocate(n, t); }
void operator delete(void* p) noexcept { faultinject::release(p); }
void operator delete[](void* p) noexcept { faultinject::release(p); }
void operator delete(void* p, std::size_t) noexcept { faultinject::release(p); }
void operator delete[](void* p, std::size_t) noexcept { faultinject::release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { faultinject::release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { faultinject::release(p); }

namespace {

// ---- helpers -------------------------------------------------------------------

// An output stream over storage reserved in advance, so that printing never
// allocates (a growing string stream would fail its own allocations and
// silently drop output while allocations are made to fail).
class fixedout : public std::ostream {
public:
    fixedout() : std::ostream(&buf) { buf.reset(); }
    std::string str() const { return std::string(buf.begin(), buf.end()); }
    void str(const std::string&)
    {
        buf.reset();
        clear();
    }

private:
    struct fixedbuf : std::streambuf {
        char storage[1 << 16];
        void reset() { setp(storage, storage + sizeof storage); }
        const char* begin() const { return pbase(); }
        const char* end() const { return pptr(); }
    };
    fixedbuf buf;
};

struct outcome {
    int stop = 0;
    unsigned error = 0;
    std::string out;
};

// Loads the program from its start and runs it.
outcome runon(yb_ybasic& basic, std::istream& program, std::ostringstream& out)
{
    outcome r;
    out.str("");
    out.clear();
    program.clear();
    program.seekg(0);
    try {
        basic.load(&program, 1);
        r.stop = basic.run();
    } catch (const yb_err& e) {
        r.error = e.getcode();
    }
    r.out = out.str();
    return r;
}

// Labels, DATA, arrays, strings, a loop, GOSUB and a built-in function: a
// program that shows whether an interpreter still works.
const char* const checkprogram = "DIM V%(4), N$(2)\n"
                                 "FOR I% = 1 TO 4\n"
                                 "READ V%(I%)\n"
                                 "NEXT I%\n"
                                 "N$(1) = 'ab'\n"
                                 "N$(2) = N$(1) + 'cd'\n"
                                 "GOSUB 100\n"
                                 "PRINT T%; ' '; N$(2); ' '; LEN%(N$(2))\n"
                                 "GOTO 200\n"
                                 "100 T% = V%(1) + V%(2) + V%(3) + V%(4)\n"
                                 "RETURN\n"
                                 "200 PRINT 'end'\n"
                                 "DATA 1, 2, 3, 4\n";
const char* const checkoutput = "10 abcd 4\nend\n";

// Runs the check program on the interpreter; answers what went wrong, or
// an empty text.
std::string checkworks(yb_ybasic& basic)
{
    yb_memorystream program(checkprogram);
    std::ostringstream out;
    std::ostream* saved = basic.out;
    basic.out = &out;
    outcome r = runon(basic, program, out);
    basic.out = saved;
    basic.load(nullptr, 1);
    if (r.error != 0 || r.stop != ENDFILEEND || r.out != checkoutput)
        return "check program: error " + std::to_string(r.error) + ", stop " + std::to_string(r.stop) +
               ", output \"" + r.out + "\"";
    return "";
}

void expectworks(yb_ybasic& basic)
{
    EXPECT_EQ(checkworks(basic), "");
}

// ---- output to a device that fails ------------------------------------------

// Every write to /dev/full fails.  The value is written into the stream's
// buffer, the line end flushes it and the flush fails; the first value
// printed after that fails with 81.
TEST(FullDevice, FirstValueAfterTheFailedFlushFails)
{
    std::ofstream full("/dev/full");
    ASSERT_TRUE(full.is_open());
    yb_ybasic basic(nullptr, &full, nullptr);
    yb_memorystream program("N% = 1\nPRINT 'one'; 1; 2.5\nN% = 2\nPRINT 'two'\nN% = 3\nPRINT 'three'\n");
    basic.load(&program, 1);
    try {
        basic.run();
        ADD_FAILURE() << "no error";
    } catch (const yb_err& e) {
        EXPECT_EQ(e.getcode(), yb_err81);
    }
    int n = 0;
    EXPECT_TRUE(basic.readvar("N%", &n));
    EXPECT_EQ(n, 2);

    // The interpreter goes on: a program that prints nothing runs to its
    // end, and with a working output the check program runs.
    yb_memorystream quiet("A% = 6 * 7\n");
    basic.load(&quiet, 1);
    EXPECT_EQ(basic.run(), ENDFILEEND);
    EXPECT_TRUE(basic.readvar("A%", &n));
    EXPECT_EQ(n, 42);
    expectworks(basic);
    // The failed stream still fails at once.
    yb_memorystream again("PRINT 'x'\n");
    basic.load(&again, 1);
    try {
        basic.run();
        ADD_FAILURE() << "no error";
    } catch (const yb_err& e) {
        EXPECT_EQ(e.getcode(), yb_err81);
    }
}

// A program whose only PRINT fails in the flush ends normally: there is no
// later value to report the failure.
TEST(FullDevice, FailureWithoutALaterValueIsNotReported)
{
    std::ofstream full("/dev/full");
    yb_ybasic basic(nullptr, &full, nullptr);
    yb_memorystream program("PRINT 'only'\n");
    basic.load(&program, 1);
    EXPECT_EQ(basic.run(), ENDFILEEND);
    EXPECT_TRUE(full.bad());
}

// Values without a line end stay in the buffer until it overflows; the
// value after the failed overflow fails.
TEST(FullDevice, UnflushedValuesFailWhenTheBufferOverflows)
{
    std::ofstream full("/dev/full");
    yb_ybasic basic(nullptr, &full, nullptr);
    yb_memorystream program("FOR I% = 1 TO 100000\nPRINT 'x';\nNEXT I%\n");
    basic.load(&program, 1);
    try {
        basic.run();
        ADD_FAILURE() << "no error";
    } catch (const yb_err& e) {
        EXPECT_EQ(e.getcode(), yb_err81);
    }
    int i = 0;
    EXPECT_TRUE(basic.readvar("I%", &i));
    EXPECT_GT(i, 1);
    EXPECT_LT(i, 100000);
}

// A file channel on the failing device behaves the same; closing it and
// opening others works afterwards.
TEST(FullDevice, ChannelOnTheFailingDevice)
{
    std::ostringstream out;
    yb_ybasic basic(nullptr, &out, nullptr);
    yb_memorystream program("OPEN '/dev/full' FOR OUTPUT AS FILE #1\n"
                            "PRINT #1; 'a'\n"
                            "PRINT 'between'\n"
                            "PRINT #1; 'b'\n"
                            "PRINT 'not reached'\n");
    outcome r = runon(basic, program, out);
    EXPECT_EQ(r.error, yb_err81);
    EXPECT_EQ(r.out, "between\n");
    yb_memorystream next("CLOSE #1\nOPEN '/dev/null' FOR OUTPUT AS FILE #1\nPRINT #1; 'fine'\nCLOSE\nPRINT 'ok'\n");
    basic.load(&next, 0);
    out.str("");
    EXPECT_EQ(basic.run(), ENDFILEEND);
    EXPECT_EQ(out.str(), "ok\n");
    expectworks(basic);
}

// ---- streams whose reads fail -----------------------------------------------

// Serves a text one character at a time, with positions; once failing is
// set every read fails, by throwing or by setting the owning stream's bad
// flag and answering the end of the stream.
class failingbuf : public std::streambuf {
public:
    enum mode { throws, badeof };
    failingbuf(std::string text, mode how) : text(std::move(text)), how(how) {}
    bool failing = false;
    std::istream* owner = nullptr;

protected:
    int_type underflow() override
    {
        if (failing) {
            if (how == throws)
                throw std::runtime_error("read failed");
            if (owner)
                owner->setstate(std::ios_base::badbit);
            return traits_type::eof();
        }
        if (next >= text.size())
            return traits_type::eof();
        ch = text[next++];
        setg(&ch, &ch, &ch + 1);
        return traits_type::to_int_type(ch);
    }
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode) override
    {
        off_type base = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? current() : off_type(text.size());
        return moveto(base + off);
    }
    pos_type seekpos(pos_type pos, std::ios_base::openmode) override { return moveto(off_type(pos)); }

private:
    off_type current() const { return off_type(next) - (egptr() - gptr()); }
    pos_type moveto(off_type target)
    {
        if (target < 0 || target > off_type(text.size()))
            return pos_type(off_type(-1));
        next = static_cast<std::size_t>(target);
        setg(nullptr, nullptr, nullptr);
        return pos_type(target);
    }

    std::string text;
    mode how;
    std::size_t next = 0;
    char ch = 0;
};

struct failingstream : std::istream {
    failingstream(const std::string& text, failingbuf::mode how) : std::istream(nullptr), buf(text, how)
    {
        rdbuf(&buf);
        buf.owner = this;
    }
    failingbuf buf;
};

class ReadFailure : public ::testing::TestWithParam<failingbuf::mode> {};

// The buffer works as a program stream while it does not fail.
TEST_P(ReadFailure, BufferServesAProgram)
{
    failingstream program(checkprogram, GetParam());
    std::ostringstream out;
    yb_ybasic basic(nullptr, &out, nullptr);
    outcome r = runon(basic, program, out);
    EXPECT_EQ(r.error, 0u);
    EXPECT_EQ(r.out, checkoutput);
}

TEST_P(ReadFailure, ProgramStreamFailsInLoad)
{
    failingstream program("PRINT 'x'\n10 PRINT 'y'\n", GetParam());
    program.buf.failing = true;
    try {
        yb_ybasic basic(&program, nullptr, nullptr);
        ADD_FAILURE() << "constructed";
    } catch (const yb_err& e) {
        EXPECT_EQ(e.getcode(), yb_err9);
    }
    std::ostringstream out;
    yb_ybasic basic(nullptr, &out, nullptr);
    program.clear();
    try {
        basic.load(&program, 1);
        ADD_FAILURE() << "loaded";
    } catch (const yb_err& e) {
        EXPECT_EQ(e.getcode(), yb_err9);
    }
    expectworks(basic);
}

TEST_P(ReadFailure, ProgramStreamFailsInRun)
{
    failingstream program("A% = 1\nPRINT 'x'\nA% = 2\n", GetParam());
    std::ostringstream out;
    yb_ybasic basic(nullptr, &out, nullptr);
    basic.load(&program, 1);
    program.buf.failing = true;
    try {
        basic.run();
        ADD_FAILURE() << "ran";
    } catch (const yb_err& e) {
        EXPECT_EQ(e.getcode(), yb_err9);
    }
    EXPECT_EQ(out.str(), "");
    expectworks(basic);
}

// INPUT from a console stream that fails; once the host has repaired and
// cleared the stream, INPUT reads from it again.
TEST_P(ReadFailure, InputStreamFails)
{
    failingstream input("12, 'text'\n", GetParam());
    input.buf.failing = true;
    std::ostringstream out;
    yb_ybasic basic(nullptr, &out, &input);
    yb_memorystream program("A = 5\nINPUT A, B$\nPRINT A; B$\n");
    outcome r = runon(basic, program, out);
    EXPECT_EQ(r.error, yb_err9);
    float a = 0;
    EXPECT_TRUE(basic.readvar("A", &a));
    EXPECT_EQ(a, 5.0f);

    input.buf.failing = false;
    input.clear();
    r = runon(basic, program, out);
    EXPECT_EQ(r.error, 0u);
    EXPECT_EQ(r.out, "12text\n");
}

INSTANTIATE_TEST_SUITE_P(Modes, ReadFailure, ::testing::Values(failingbuf::throws, failingbuf::badeof),
                         [](const ::testing::TestParamInfo<failingbuf::mode>& i) {
                             return i.param == failingbuf::throws ? "throwing" : "badeof";
                         });

// A channel opened on a directory: the file stream may open, but reading
// it fails.
TEST(ReadFailureChannel, InputFromADirectory)
{
    std::ostringstream out;
    yb_ybasic basic(nullptr, &out, nullptr);
    yb_memorystream program("A = 5\nOPEN '/' FOR INPUT AS FILE #1\nINPUT #1, A\nPRINT 'not reached'\n");
    outcome r = runon(basic, program, out);
    EXPECT_EQ(r.error, yb_err9);
    EXPECT_EQ(r.out, "");
    expectworks(basic);
}

// ---- memory kept per thread ---------------------------------------------------

// A host may run each program on a thread of its own.  What the library
// keeps per thread must not pile up as threads come and go: after the
// first thread, further threads leave no more allocations behind.
TEST(ThreadMemory, ThreadsThatEndLeaveNothingBehind)
{
    const auto oneprogram = [] {
        std::thread worker([] {
            std::ostringstream out;
            yb_ybasic basic(nullptr, &out, nullptr);
            yb_memorystream program(checkprogram);
            basic.load(&program, 1);
            basic.run();
        });
        worker.join();
    };
    oneprogram();
    const long long before = faultinject::live;
    for (int i = 0; i < 20; ++i)
        oneprogram();
    EXPECT_EQ(faultinject::live - before, 0) << "allocations left by 20 threads that ended";
}

// ---- allocation failures --------------------------------------------------------

// A host string function: its arguments joined by '-', in new[] storage
// that the interpreter releases.
char* joinargs(yb_ybasic*, const char*, const unsigned*, const unsigned*, const unsigned* strpos, const float*,
               const int*, const char* strval)
{
    std::string joined;
    const char* s = strval;
    for (unsigned k = 0; k < strpos[0]; ++k) {
        if (k)
            joined += '-';
        joined += s;
        s += std::strlen(s) + 1;
    }
    char* r = new char[joined.size() + 1];
    std::memcpy(r, joined.c_str(), joined.size() + 1);
    return r;
}

// A host function that writes variables back into the interpreter.
float storeback(yb_ybasic* basic, const char*, const unsigned*, const unsigned*, const unsigned*, const float*,
                const int*, const char*)
{
    basic->writevar("FROMHOST$", "written by the host");
    basic->writevar("FROMHOSTN%", 17);
    return 1.5f;
}

// What an operation did when one of its allocations failed.
enum class failkind { absorbed, yberr87, yberrother, badalloc, other };

const char* kindname(failkind k)
{
    switch (k) {
    case failkind::absorbed: return "completed";
    case failkind::yberr87: return "yb_err 87";
    case failkind::yberrother: return "another yb_err";
    case failkind::badalloc: return "std::bad_alloc";
    default: return "another exception";
    }
}

using streamlist = std::vector<std::unique_ptr<std::istream>>;

// One operation under test.  prepare runs before the allocations are
// counted, operation under the injected failure; check verifies the result
// of an operation that completed (an empty text: correct).
struct scenario {
    const char* name;
    bool hostapi; // std::bad_alloc may pass through unchanged
    std::function<void(yb_ybasic&, streamlist&)> prepare;
    std::function<void(yb_ybasic&, streamlist&)> operation;
    std::function<std::string(yb_ybasic&, const std::string& out)> check;
};

std::string compare(const std::string& got, const std::string& want)
{
    return got == want ? "" : "output \"" + got + "\" instead of \"" + want + "\"";
}

// The program is loaded before the allocations are counted; the operation
// runs it.
scenario runs(const char* name, const char* program, const char* output,
              std::function<void(yb_ybasic&)> setup = nullptr)
{
    std::string want = output;
    return {name, false,
            [=](yb_ybasic& basic, streamlist& s) {
                if (setup)
                    setup(basic);
                s.emplace_back(new yb_memorystream(program));
                basic.load(s.back().get(), 1);
            },
            [](yb_ybasic& basic, streamlist&) { basic.run(); },
            [=](yb_ybasic&, const std::string& out) { return compare(out, want); }};
}

// The stream is made before the allocations are counted; the operation
// loads it, the check runs it.
template <class S>
scenario loads(const char* name)
{
    static const char* const program = "GOTO 20\n"
                                       "10 PRINT 'ten'\n"
                                       "RETURN\n"
                                       "20 GOSUB 10\n"
                                       "DATA 1, 'two', 3.5,\n"
                                       "REM DATA 'not collected'\n"
                                       "READ A%, B$, C\n"
                                       "30 PRINT A%; B$; C\n"
                                       "DATA 0x10\n"
                                       "READ D%\n"
                                       "PRINT D%\n";
    return {name, false, [](yb_ybasic&, streamlist& s) { s.emplace_back(new S(program)); },
            [](yb_ybasic& basic, streamlist& s) { basic.load(s.back().get(), 1); },
            [](yb_ybasic& basic, const std::string&) {
                std::ostringstream out;
                std::ostream* saved = basic.out;
                basic.out = &out;
                int stop = 0;
                try {
                    stop = basic.run();
                } catch (const yb_err& e) {
                    basic.out = saved;
                    return "run fails with " + std::to_string(e.getcode());
                }
                basic.out = saved;
                if (stop != ENDFILEEND)
                    return "stop " + std::to_string(stop);
                return compare(out.str(), "ten\n1two3.5\n16\n");
            }};
}

std::vector<scenario> scenarios()
{
    std::vector<scenario> list;
    list.push_back(loads<yb_memorystream>("load from a memory stream"));
    list.push_back(loads<std::istringstream>("load from a string stream"));
    list.push_back(runs("DIM of arrays",
                        "DIM A(100), B$(3, 4), C%(2, 3, 4)\n"
                        "B$(2, 3) = 'x'\nC%(2, 3, 4) = 7\n"
                        "DIM A(5)\n"
                        "PRINT A(5); B$(2, 3); C%(2, 3, 4)\n",
                        "0x7\n"));
    list.push_back(runs("string concatenation",
                        "A$ = 'abc'\nB$ = A$ + 'def' + A$\nC$ = B$ + B$\n"
                        "IF C$ = 'abcdefabcabcdefabc' THEN PRINT C$\n",
                        "abcdefabcabcdefabc\n"));
    list.push_back(runs("calls with string arguments",
                        "A$ = 'xy'\n"
                        "B$ = JOIN$('a', A$ + 'z', D2STR$(12))\n"
                        "PRINT B$; LEN%(JOIN$(B$, B$)); STR2INT%('42')\n",
                        "a-xyz-121742\n", [](yb_ybasic& basic) { basic.setuserfunstring("JOIN$", joinargs, 0); }));
    list.push_back(runs("host function writing variables", "X = STOREBACK()\nPRINT X; FROMHOST$; FROMHOSTN%\n",
                        "1.5written by the host17\n",
                        [](yb_ybasic& basic) { basic.setuserfunfloat("STOREBACK", storeback); }));
    list.push_back(runs("labels, loops, DATA and arrays", checkprogram, checkoutput));
    // A DIM part way makes a new array and new tables: the element read
    // from the text path is compiled again for them, and one that fails to
    // compile must not leave code for the old array to run.
    list.push_back(runs("expressions compiled again after a DIM, statements from the text",
                        "DIM A(3)\nFOR R% = 1 TO 6\nIF R% = 3 THEN DIM A(5)\nA(2) = R%\nS = S + A(2) * 2\nNEXT R%\n"
                        "PRINT S\n",
                        "42\n", [](yb_ybasic& basic) { basic.setcompiled(false); }));
    {
        static const std::string file = "faultinject_" + std::to_string(::getpid()) + ".txt";
        static const std::string program = "OPEN '" + file + "' FOR OUTPUT AS FILE #3\n"
                                           "PRINT #3; 12; ', '; \"'text'\"\n"
                                           "CLOSE #3\n"
                                           "OPEN '" + file + "' FOR INPUT AS FILE #4\n"
                                           "INPUT #4, A%, B$\n"
                                           "CLOSE\n"
                                           "KILL '" + file + "'\n"
                                           "PRINT A%; B$\n";
        list.push_back(runs("file channels", program.c_str(), "12text\n"));
    }
    list.push_back({"host writevar and readvar", true,
                    [](yb_ybasic& basic, streamlist& s) {
                        s.emplace_back(new yb_memorystream("DIM A(3)\nS$ = 'old'\n"));
                        basic.load(s.back().get(), 1);
                        basic.run();
                    },
                    [](yb_ybasic& basic, streamlist&) {
                        basic.writevar("S$", "a new text");
                        basic.writevar("T$", "created");
                        basic.writevar("X", 2.5f);
                        basic.writevar("N%", 7);
                        basic.writevar("A(1 + 1)", 4.0);
                        std::string text;
                        basic.readvar("S$", &text);
                    },
                    [](yb_ybasic& basic, const std::string&) -> std::string {
                        std::string s;
                        const unsigned two = 2;
                        yb_functoraccessarray element(&two);
                        float a = 0;
                        if (!basic.readvar("T$", &s) || s != "created" || !basic.readvar("A", &a, &element) || a != 4.0f)
                            return "variables not written";
                        return "";
                    }});
    list.push_back({"host function registration", true, [](yb_ybasic&, streamlist&) {},
                    [](yb_ybasic& basic, streamlist&) {
                        basic.setuserfunstring("JOIN$", joinargs, 0);
                        basic.setuserfunfloat("STOREBACK", storeback);
                        basic.setuserfunstring("JOIN$", joinargs, 0);
                    },
                    [](yb_ybasic& basic, const std::string&) -> std::string {
                        std::ostringstream out;
                        std::ostream* saved = basic.out;
                        basic.out = &out;
                        yb_memorystream p("PRINT JOIN$('p', 'q')\n");
                        basic.load(&p, 1);
                        basic.run();
                        basic.load(nullptr, 1);
                        basic.out = saved;
                        return compare(out.str(), "p-q\n");
                    }});
    return list;
}

struct runreport {
    bool injected = false;
    failkind kind = failkind::absorbed; // what the operation threw
    long long leaked = 0;               // live allocations after minus before
    std::string problems;               // wrong results, empty when none
};

// Runs one scenario on a fresh interpreter with allocation n failing (0:
// none).  An operation that completes is checked for its result (also when
// it absorbed a failed allocation); then the same interpreter runs the
// check program.  No assertion runs while the allocations are counted.
runreport runscenario(const scenario& sc, unsigned long long n, bool persistent)
{
    runreport rep;
    rep.problems.reserve(1 << 16);
    const long long before = faultinject::live;
    {
        streamlist streams;
        fixedout out;
        yb_ybasic basic(nullptr, &out, nullptr);
        sc.prepare(basic, streams);
        out.str("");
        faultinject::arm(n, persistent);
        try {
            sc.operation(basic, streams);
        } catch (const yb_err& e) {
            rep.kind = e.getcode() == yb_errnomemory ? failkind::yberr87 : failkind::yberrother;
        } catch (const std::bad_alloc&) {
            rep.kind = failkind::badalloc;
        } catch (...) {
            rep.kind = failkind::other;
        }
        rep.injected = faultinject::disarm();
        if (rep.kind == failkind::absorbed)
            rep.problems += sc.check(basic, out.str());
        // Also after a clean run, so that the runs without a failure reach
        // every steady size the check program needs.
        rep.problems += checkworks(basic);
        basic.load(nullptr, 1);
    }
    rep.leaked = faultinject::live - before;
    return rep;
}

class AllocationFailure : public ::testing::TestWithParam<bool> {};

// Allocation N = 1, 2, 3, ... of each operation fails (onlyNth: that one
// alone; fromNth: that one and every later one) until the operation
// completes without reaching N.  Each failure surfaces as yb_err 87 (from a
// host-API call std::bad_alloc may pass through instead) or is absorbed
// with a correct result; the interpreter then runs a program correctly, and
// nothing stays allocated.
TEST_P(AllocationFailure, EveryAllocationOfEveryOperation)
{
    const bool persistent = GetParam();
    for (const scenario& sc : scenarios()) {
        SCOPED_TRACE(sc.name);
        // Without a failure first: pools and caches reach their steady size.
        runscenario(sc, 0, false);
        const runreport clean = runscenario(sc, 0, false);
        ASSERT_FALSE(clean.injected);
        EXPECT_EQ(clean.kind, failkind::absorbed) << kindname(clean.kind);
        EXPECT_EQ(clean.problems, "");
        EXPECT_EQ(clean.leaked, 0);
        unsigned long long n = 1;
        unsigned counts[5] = {0, 0, 0, 0, 0};
        for (; n < 100000; ++n) {
            runscenario(sc, 0, false);
            const runreport rep = runscenario(sc, n, persistent);
            if (!rep.injected) {
                EXPECT_EQ(rep.kind, failkind::absorbed) << kindname(rep.kind);
                EXPECT_EQ(rep.problems, "");
                break;
            }
            SCOPED_TRACE("allocation " + std::to_string(n) + " failed, the operation: " + kindname(rep.kind));
            ++counts[static_cast<int>(rep.kind)];
            EXPECT_TRUE(rep.kind == failkind::yberr87 || rep.kind == failkind::absorbed ||
                        (sc.hostapi && rep.kind == failkind::badalloc));
            EXPECT_EQ(rep.problems, "");
            EXPECT_EQ(rep.leaked, 0) << "allocations left behind";
        }
        EXPECT_LT(n, 100000u);
        std::printf("[ note     ] %s, %s: %llu allocations; after a failure:", sc.name,
                    persistent ? "fromNth" : "onlyNth", n - 1);
        for (int k = 0; k < 5; ++k)
            if (counts[k])
                std::printf(" %s x%u", kindname(static_cast<failkind>(k)), counts[k]);
        std::printf("\n");
    }
}

// Construction with a program: every failure leaves the constructor as
// yb_err 87 or std::bad_alloc, and nothing stays allocated.
TEST_P(AllocationFailure, Construction)
{
    const bool persistent = GetParam();
    yb_memorystream program(checkprogram);
    unsigned long long n = 1;
    unsigned counts[5] = {0, 0, 0, 0, 0};
    for (; n < 100000; ++n) {
        failkind kind = failkind::absorbed;
        const long long before = faultinject::live;
        {
            fixedout out;
            program.clear();
            program.seekg(0);
            faultinject::arm(n, persistent);
            try {
                yb_ybasic basic(&program, &out, nullptr);
                faultinject::disarm();
            } catch (const yb_err& e) {
                kind = e.getcode() == yb_errnomemory ? failkind::yberr87 : failkind::yberrother;
            } catch (const std::bad_alloc&) {
                kind = failkind::badalloc;
            } catch (...) {
                kind = failkind::other;
            }
        }
        const bool injected = faultinject::disarm();
        const long long leaked = faultinject::live - before;
        if (!injected)
            break;
        ++counts[static_cast<int>(kind)];
        SCOPED_TRACE("allocation " + std::to_string(n) + " failed: " + kindname(kind));
        EXPECT_TRUE(kind == failkind::yberr87 || kind == failkind::badalloc);
        EXPECT_EQ(leaked, 0) << "allocations left behind";
    }
    EXPECT_LT(n, 100000u);
    std::printf("[ note     ] construction, %s: %llu allocations; after a failure:", persistent ? "fromNth" : "onlyNth",
                n - 1);
    for (int k = 0; k < 5; ++k)
        if (counts[k])
            std::printf(" %s x%u", kindname(static_cast<failkind>(k)), counts[k]);
    std::printf("\n");
}

// The storage of parameter blocks is kept per thread, so on a new thread
// the first call builds its argument texts in new storage.  A failure while
// an argument text grows must fail the call, not shorten the text.
TEST_P(AllocationFailure, ArgumentTextsOnAFreshThread)
{
    const bool persistent = GetParam();
    unsigned long long n = 1;
    for (; n < 100000; ++n) {
        bool injected = false;
        failkind kind = failkind::absorbed;
        std::string output;
        std::thread worker([&] {
            fixedout out;
            yb_ybasic basic(nullptr, &out, nullptr);
            basic.setuserfunstring("JOIN$", joinargs, 0);
            yb_memorystream setup("S$ = 'x'\nFOR I% = 1 TO 12\nS$ = S$ + S$\nNEXT I%\n");
            basic.load(&setup, 1);
            basic.run();
            yb_memorystream program("PRINT LEN%(S$); ' '; LEN%(JOIN$(S$, 'y'))\n");
            basic.load(&program, 0);
            out.str("");
            faultinject::arm(n, persistent);
            try {
                basic.run();
            } catch (const yb_err& e) {
                kind = e.getcode() == yb_errnomemory ? failkind::yberr87 : failkind::yberrother;
            } catch (const std::bad_alloc&) {
                kind = failkind::badalloc;
            } catch (...) {
                kind = failkind::other;
            }
            injected = faultinject::disarm();
            output = out.str();
            basic.load(nullptr, 1);
        });
        worker.join();
        SCOPED_TRACE("allocation " + std::to_string(n) + " failed: " + kindname(kind));
        // The joined text has 4098 characters; a text function's result is
        // copied with the bound of 4095 characters.
        if (kind == failkind::absorbed)
            EXPECT_EQ(output, "4096 4095\n");
        else
            EXPECT_EQ(kind, failkind::yberr87);
        if (!injected)
            break;
    }
    EXPECT_LT(n, 100000u);
}

INSTANTIATE_TEST_SUITE_P(Modes, AllocationFailure, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "fromNth" : "onlyNth"; });

} // namespace
