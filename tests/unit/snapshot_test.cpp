// Snapshots: a program stopped anywhere goes on in a new interpreter as if
// it had never stopped, and a snapshot that is damaged, foreign or too big
// is refused with its own code, changing nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../lib/interpreter/yb_snapshotformat.h"
#include "test_support.h"
#include "ybasic.h"

namespace fs = std::filesystem;
using ybtest::errorcode;

namespace {

const char* const program = "DIM M%(3, 2)\n"
                            "S$ = \"x\"\n"
                            "FOR I% = 1 TO 3\n"
                            "M%(I%, 1) = I% * 10\n"
                            "S$ = S$ + \"y\"\n"
                            "GOSUB 100\n"
                            "NEXT I%\n"
                            "READ D, E$\n"
                            "PRINT S$; M%(3, 1); D; E$; RND\n"
                            "END\n"
                            "100 PRINT I%;\n"
                            "RETURN\n"
                            "DATA 2.5, 'item'\n";

// One interpreter with its streams.
struct machine {
    std::unique_ptr<std::istream> text;
    std::ostringstream out;
    std::istringstream input;
    yb_ybasic basic;
    explicit machine(const std::string& source, bool memory = true, const std::string& in = "")
        : text(ybtest::makeprogram(memory, source)), input(in), basic(nullptr, &out, &input)
    {
        basic.load(text.get(), 1);
    }
};

// The output of the whole run, and of a run stopped after n statements and
// finished in a new interpreter from its snapshot.
std::string wholeoutput(const std::string& source, bool memory)
{
    yb_seedrandom(7);
    machine m(source, memory);
    m.basic.run();
    return m.out.str();
}

std::string resumedoutput(const std::string& source, bool memory, unsigned n)
{
    yb_seedrandom(7);
    machine first(source, memory);
    first.basic.setbudget(n);
    EXPECT_EQ(first.basic.run(), BUDGETEND);
    std::string bytes = first.basic.snapshot();
    yb_seedrandom(99);
    machine second(source, memory);
    second.basic.restore(bytes);
    second.basic.run();
    return first.out.str() + second.out.str();
}

class Snapshot : public ::testing::TestWithParam<bool> {};

TEST_P(Snapshot, ARunStoppedAnywhereEndsAsTheWholeRun)
{
    std::string whole = wholeoutput(program, GetParam());
    // The program runs 24 statements.
    for (unsigned n = 1; n < 24; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(resumedoutput(program, GetParam(), n), whole);
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, Snapshot, ::testing::Bool(), ybtest::streamname);

// A break before a statement stops once: restored at that stop, the run
// goes on through it.  So do a line breakpoint and an INPUT that waited.
TEST(SnapshotStops, AStatementStoppedInFrontOfRunsOnceRestored)
{
    machine first("PRINT 1\nGOTO 10\n10 PRINT 2\n");
    first.basic.setbreak("GOTO", flbreak_on, flbreak_off);
    ASSERT_EQ(first.basic.run(), BREAKBEFOREOPERATOR);
    machine second("PRINT 1\nGOTO 10\n10 PRINT 2\n");
    second.basic.restore(first.basic.snapshot());
    EXPECT_EQ(second.basic.run(), ENDFILEEND);
    EXPECT_EQ(second.out.str(), "2\n");

    machine third("A = 1\nB = 2\nC = 3\n");
    ASSERT_TRUE(third.basic.setlinebreak(2, true));
    ASSERT_EQ(third.basic.run(), LINEBREAKEND);
    machine fourth("A = 1\nB = 2\nC = 3\n");
    ASSERT_TRUE(fourth.basic.setlinebreak(2, true));
    fourth.basic.restore(third.basic.snapshot());
    EXPECT_EQ(fourth.basic.run(), ENDFILEEND);
}

TEST(SnapshotStops, AnInputThatWaitedReadsWhatComesAfterTheRestore)
{
    std::stringstream input("5\n");
    machine first("INPUT A%, B%\nPRINT A% + B%\n");
    first.basic.lexinput.setin(&input);
    first.basic.setinputwait(true);
    ASSERT_EQ(first.basic.run(), INPUTWAITEND);
    std::string bytes = first.basic.snapshot();

    std::stringstream more("5\n");
    machine second("INPUT A%, B%\nPRINT A% + B%\n");
    second.basic.lexinput.setin(&more);
    second.basic.setinputwait(true);
    second.basic.restore(bytes);
    more.clear();
    more.seekp(0, std::ios_base::end);
    more << "6\n";
    EXPECT_EQ(second.basic.run(), ENDFILEEND);
    EXPECT_EQ(second.out.str(), "11\n");
}

// The bytes of a snapshot after a change, with the checksum made right
// again, so that only the change itself can be refused.
std::string resealed(std::string bytes, std::size_t at, const std::string& with)
{
    bytes.replace(at, with.size(), with);
    std::size_t body = bytes.size() - yb_snapchecksumsize;
    std::uint64_t sum = yb_snaphash(bytes.data(), body);
    for (int i = 0; i < 8; ++i)
        bytes[body + i] = static_cast<char>((sum >> (8 * i)) & 0xff);
    return bytes;
}

std::string le32(std::uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
}

TEST(SnapshotRefused, EachFaultHasItsCodeAndChangesNothing)
{
    machine source(program);
    source.basic.setbudget(12);
    ASSERT_EQ(source.basic.run(), BUDGETEND);
    const std::string good = source.basic.snapshot();
    const std::size_t arrays = good.find("ARRS");
    ASSERT_NE(arrays, std::string::npos);

    // The DATA section follows the random generator's; its read position
    // comes after the tag, the length, the flag, the size and the start.
    const std::size_t dataread = good.find("DATA", good.find("RAND")) + 4 + 8 + 1 + 8 + 8;
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x20;
    std::string longer = good + "x";
    struct refused {
        const char* what;
        std::string bytes;
        unsigned code;
    } cases[] = {
        {"empty", "", yb_errsnapversion},
        {"not a snapshot", "PRINT 1\n" + good, yb_errsnapversion},
        {"another version", resealed(good, 8, le32(2)), yb_errsnapversion},
        {"cut in the header", good.substr(0, 12), yb_errsnaptruncated},
        {"cut in the body", good.substr(0, good.size() / 2), yb_errsnaptruncated},
        {"cut in the checksum", good.substr(0, good.size() - 1), yb_errsnaptruncated},
        {"a byte changed", flipped, yb_errsnapchecksum},
        {"a byte added", longer, yb_errsnapchecksum},
        {"an array count beyond its bytes", resealed(good, arrays + 12, le32(0x7fffffff)), yb_errsnapsize},
        {"a section's tag", resealed(good, arrays, "ARRX"), yb_errsnapsize},
        {"READ inside a DATA item", resealed(good, dataread, le32(9)), yb_errsnapsize},
        {"READ beyond the DATA", resealed(good, dataread, le32(4000)), yb_errsnapsize},
    };
    machine target(program);
    target.basic.setbudget(5);
    ASSERT_EQ(target.basic.run(), BUDGETEND);
    const std::string before = target.basic.snapshot();
    for (const refused& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(errorcode([&] { target.basic.restore(c.bytes); }), c.code);
        EXPECT_EQ(target.basic.snapshot(), before);
    }

    machine other("PRINT 2\n");
    EXPECT_EQ(errorcode([&] { other.basic.restore(good); }), yb_errsnapprogram);
    yb_ybasic empty(nullptr, nullptr, nullptr);
    EXPECT_EQ(errorcode([&] { empty.restore(good); }), yb_errsnapprogram);
    EXPECT_EQ(errorcode([&] { empty.snapshot(); }), yb_errsnapprogram);

    // The run goes on as if nothing had been tried.
    target.basic.setbudget(0);
    EXPECT_EQ(target.basic.run(), ENDOPERATORDETECT);
}

TEST(SnapshotRefused, AStateBeyondTheMemoryLimit)
{
    const char* big = "DIM A$(20000)\nFOR I% = 1 TO 20000\nA$(I%) = \"0123456789\"\nNEXT I%\n";
    machine source(big);
    ASSERT_EQ(source.basic.run(), ENDFILEEND);
    std::string bytes = source.basic.snapshot();
    machine fits(big);
    fits.basic.setmemorylimit(4u << 20);
    fits.basic.restore(bytes);
    machine tight(big);
    tight.basic.setmemorylimit(256u << 10);
    EXPECT_EQ(errorcode([&] { tight.basic.restore(bytes); }), yb_errsnapmemory);
    EXPECT_EQ(tight.basic.gettypearray("A$"), 3);
}

// A snapshot of a host function's call is refused: the statement is half
// done.
yb_ybasic* calling = nullptr;
unsigned insidecode = 0;
int snapinside(yb_ybasic*, const char*, const unsigned*, const unsigned*, const unsigned*, const float*,
               const int*, const char*)
{
    insidecode = errorcode([] { calling->snapshot(); });
    return 0;
}

TEST(SnapshotRefused, WhileAStatementRuns)
{
    machine m("A% = SNAP%()\n");
    calling = &m.basic;
    m.basic.setuserfunint("SNAP%", snapinside);
    m.basic.run();
    EXPECT_EQ(insidecode, yb_errbusy);
}

// Channels: a file written on after the snapshot is cut back to what it
// held; a file that lost bytes, or a policy that now says no, refuses the
// snapshot.
class SnapshotFiles : public ::testing::Test {
protected:
    SnapshotFiles() : folder(fs::temp_directory_path() / ("ybsnapfiles_" + std::to_string(getpid())))
    {
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(folder / "in.txt") << "1\n2\n3\n4\n";
    }
    ~SnapshotFiles() override { fs::remove_all(folder); }
    std::string read(const char* name) const
    {
        std::ifstream in(folder / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The copier under the folder's root, stopped after 8 statements: its
    // snapshot.
    std::string stoppedcopier(machine& m) const
    {
        m.basic.setfileroot(folder.string());
        m.basic.setbudget(8);
        EXPECT_EQ(m.basic.run(), BUDGETEND);
        return m.basic.snapshot();
    }
    fs::path folder;
    const char* copier = "OPEN 'out.txt' FOR OUTPUT AS FILE #1\n"
                         "OPEN 'in.txt' FOR INPUT AS FILE #2\n"
                         "FOR I% = 1 TO 4\n"
                         "INPUT #2, A%\n"
                         "PRINT #1; A% * 2\n"
                         "NEXT I%\n"
                         "CLOSE\n";
};

TEST_F(SnapshotFiles, ChannelsGoOnFromTheirPositions)
{
    std::string bytes;
    {
        machine first(copier);
        bytes = stoppedcopier(first);
        // The first process wrote on before it was lost.
        first.basic.setbudget(4);
        first.basic.run();
    }
    machine second(copier);
    second.basic.setfileroot(folder.string());
    second.basic.restore(bytes);
    EXPECT_EQ(second.basic.run(), ENDFILEEND);
    EXPECT_EQ(read("out.txt"), "2\n4\n6\n8\n");
}

// Restored into the interpreter that took it, after it wrote on: what it
// still held unwritten is not written into the restored file.
TEST_F(SnapshotFiles, TheSameInterpreterGoesBack)
{
    machine m(copier);
    std::string bytes = stoppedcopier(m);
    m.basic.setbudget(3);
    m.basic.run();
    m.basic.restore(bytes);
    m.basic.setbudget(0);
    EXPECT_EQ(m.basic.run(), ENDFILEEND);
    EXPECT_EQ(read("out.txt"), "2\n4\n6\n8\n");
}

// Refused, the restore has touched no file: the output file keeps what the
// first run wrote after the snapshot.
TEST_F(SnapshotFiles, AShortenedFileOrADeniedNameIsRefused)
{
    machine first(copier);
    std::string bytes = stoppedcopier(first);
    first.basic.setbudget(3);
    first.basic.run();
    first.basic.snapshot();
    const std::string written = read("out.txt");
    ASSERT_EQ(written, "2\n4\n6\n");

    machine denied(copier);
    denied.basic.setfileroot(folder.string());
    denied.basic.setfilepolicy([](const char* name, yb_fileaccess, std::string&) { return std::strcmp(name, "in.txt"); });
    EXPECT_EQ(errorcode([&] { denied.basic.restore(bytes); }), yb_errfiledenied);
    EXPECT_EQ(denied.basic.getchannel(1), nullptr);
    EXPECT_EQ(read("out.txt"), written);

    std::ofstream(folder / "in.txt") << "1\n";
    machine shortened(copier);
    shortened.basic.setfileroot(folder.string());
    EXPECT_EQ(errorcode([&] { shortened.basic.restore(bytes); }), yb_errsnapchannel);
    EXPECT_EQ(read("out.txt"), written);
}

} // namespace
