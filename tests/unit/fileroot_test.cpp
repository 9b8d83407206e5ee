// The file root: names resolved beneath a folder's handle, links and folders
// that are never followed or removed, and a folder swapped for a link that
// leads out while programs use their files.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "ybasic.h"
#include "yb_fileroot.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, so a check against real text also fails when
// the file is missing.
std::string readfile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The order of a directory iterator is unspecified, so the names are sorted to compare with a
// fixed list. Links are listed by their own name, not followed.
std::vector<std::string> listing(const fs::path& dir)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A fresh folder per test:
//   outside/x.txt, outside.txt           beside the root, each holding "outside"
//   root/a                               "a"
//   root/d/a                             "da"
//   root/empty/                          an empty folder
//   root/link -> ../outside              a folder outside
//   root/inlink -> a                     a file inside
//   root/dangling -> ../new.txt          nothing yet, outside
//   root/hard                            a second name of outside.txt
//   root/pipe                            a FIFO
class Tree {
public:
    // Must run inside a test, since current_test_info() is null elsewhere. The process id and test
    // name keep trees of parallel runs apart, and work is declared before root because root is
    // built from it. A parameterised test's name holds a slash, as in ".../Kernel", so
    // create_directories has to make the parent level too.
    Tree()
        : work(fs::temp_directory_path() / ("ybroot." + std::to_string(::getpid()) + "." +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          root(work / "root")
    {
        fs::remove_all(work);
        fs::create_directories(work / "outside");
        fs::create_directories(root / "d");
        fs::create_directories(root / "empty");
        std::ofstream(work / "outside" / "x.txt") << "outside";
        std::ofstream(work / "outside.txt") << "outside";
        std::ofstream(root / "a") << "a";
        std::ofstream(root / "d" / "a") << "da";
        // A relative target is read from the folder that holds the link, so "../outside" leads
        // from root to work/outside.
        fs::create_directory_symlink("../outside", root / "link");
        fs::create_symlink("a", root / "inlink");
        // Writing through this link would create new.txt beside the root, where the listing in
        // expectoutsideintact() would show it as a fourth name.
        fs::create_symlink("../new.txt", root / "dangling");
        // Both names share one file, so a write through root/hard would change the text of
        // outside.txt without any link being followed.
        fs::create_hard_link(work / "outside.txt", root / "hard");
        // An ordinary open of a FIFO waits for its other end, so a resolver that opened this one
        // that way would hang the test.
        mkfifo((root / "pipe").c_str(), 0600);
    }
    // remove_all deletes symbolic links themselves and does not enter what they point to.
    ~Tree() { fs::remove_all(work); }

    // Nothing beside the root was made, changed or removed.
    void expectoutsideintact() const
    {
        EXPECT_EQ((std::vector<std::string>{"outside", "outside.txt", "root"}), listing(work));
        EXPECT_EQ((std::vector<std::string>{"x.txt"}), listing(work / "outside"));
        EXPECT_EQ("outside", readfile(work / "outside" / "x.txt"));
        EXPECT_EQ("outside", readfile(work / "outside.txt"));
    }
    bool exists(const char* name) const
    {
        std::error_code ec;
        // symlink_status looks at the link itself, so "dangling" exists though its target does
        // not. With the error code, a name such as "a/x" or one that is too long gives false
        // instead of throwing.
        return fs::exists(fs::symlink_status(root / name, ec));
    }

    fs::path work;
    fs::path root;
};

// One name under the root: what OPEN FOR INPUT, OPEN FOR OUTPUT and KILL
// come to.
struct rootcase {
    // The three results are for calls made in this order on one tree. "missing" expects found for
    // output and then failed for remove, because an output open that is never bound makes no file.
    std::string name;
    yb_rootstatus input, output, remove;
};

// "./" a thousand times, then "d/a".
std::string manyparts()
{
    // The result is 2003 characters long but still names d/a, as each "./" stays in the same
    // folder.
    std::string s;
    for (int i = 0; i < 1000; ++i)
        s += "./";
    return s + "d/a";
}

// One-letter names keep the table below in columns: found, failed, denied.
const yb_rootstatus F = yb_rootfound, M = yb_rootfailed, D = yb_rootdenied;

// Spelling alone can deny a name: "d/../a" would end inside the root, yet any ".." is refused. A
// link as the last part may be removed but not opened, while a link on the way, as in
// "link/x.txt", denies all three. The part of 300 letters is over the usual limit of 255 for one
// name.
std::vector<rootcase> rootcases()
{
    return {
        {"a", F, F, F},
        {"d/a", F, F, F},
        {"./d//a", F, F, F},
        {manyparts(), F, F, F},
        {"missing", M, F, M},
        {"nodir/a", M, M, M},
        {"a/x", M, M, M},
        {"../a", D, D, D},
        {"../outside.txt", D, D, D},
        {"/etc/x", D, D, D},
        {"d/../a", D, D, D},
        {"d/..", D, D, D},
        {"link/x.txt", D, D, D},
        {"link", D, D, F},
        {"inlink", D, D, F},
        {"dangling", D, D, F},
        {"hard", F, D, D},
        {"pipe", D, D, F},
        {"d", D, D, D},
        {"empty", D, D, D},
        {"d/", D, D, D},
        {".", D, D, D},
        {"", D, D, D},
        {std::string(300, 'n'), D, D, D},
        {"d/" + std::string(300, 'n') + "/a", D, D, D},
    };
}

// The parameter picks how names are resolved, so both ways must give the same answers for the same
// table.
class Resolver : public ::testing::TestWithParam<yb_resolver> {};

TEST_P(Resolver, EveryNameComesToItsStatusAndNothingOutsideChanges)
{
    for (const rootcase& c : rootcases()) {
        SCOPED_TRACE("name '" + c.name.substr(0, 40) + "'");
        // Each case gets a new tree, because a successful remove changes it for the cases after
        // it.
        Tree tree;
        yb_fileroot root;
        ASSERT_TRUE(root.set(tree.root.string(), GetParam()));
        {
            // Neither name is bound to a stream, so the output open leaves the file's text alone.
            // The block ends both before remove is called.
            yb_rootname input;
            EXPECT_EQ(c.input, root.open(c.name.c_str(), false, &input));
            yb_rootname output;
            EXPECT_EQ(c.output, root.open(c.name.c_str(), true, &output));
        }
        // Taken before remove, to compare with afterwards. The empty name is left out because
        // joining it to the root gives the root folder itself.
        const bool existed = !c.name.empty() && tree.exists(c.name.c_str());
        EXPECT_EQ(c.remove, root.remove(c.name.c_str()));
        if (existed) {
            // What was there must be gone exactly when remove reports found, and still be there
            // otherwise.
            EXPECT_EQ(c.remove != yb_rootfound, tree.exists(c.name.c_str()));
        }
        tree.expectoutsideintact();
    }
}

// A file found is opened as found: reading gives its text, writing empties
// it first, and a new name is made inside the root.
TEST_P(Resolver, TheStreamIsBoundToTheFileFound)
{
    Tree tree;
    yb_fileroot root;
    ASSERT_TRUE(root.set(tree.root.string(), GetParam()));
    {
        yb_rootname name;
        ASSERT_EQ(yb_rootfound, root.open("d/a", false, &name));
        std::fstream stream;
        name.bind(stream, false);
        std::string text;
        stream >> text;
        EXPECT_EQ("da", text);
    }
    // "d/a" holds "da" beforehand, so reading back just "w" shows it was emptied; "d/new" does not
    // exist and has to be created.
    for (const char* file : {"d/a", "d/new"}) {
        yb_rootname name;
        ASSERT_EQ(yb_rootfound, root.open(file, true, &name));
        std::fstream stream;
        name.bind(stream, true);
        stream << "w";
        // Closing flushes the text, which readfile would otherwise miss.
        stream.close();
        EXPECT_EQ("w", readfile(tree.root / file)) << file;
    }
    {
        yb_rootname name;
        ASSERT_EQ(yb_rootfailed, root.open("missing", false, &name));
        std::fstream stream;
        // Binding a name that was not found is allowed and leaves the stream failed, so the error
        // shows at the stream's first use.
        name.bind(stream, false);
        EXPECT_TRUE(stream.fail());
    }
    tree.expectoutsideintact();
}

INSTANTIATE_TEST_SUITE_P(Both, Resolver, ::testing::Values(yb_resolvekernel, yb_resolvewalk),
                         [](const ::testing::TestParamInfo<yb_resolver>& info) {
                             return info.param == yb_resolvekernel ? "Kernel" : "Walk";
                         });

TEST(FileRootHandle, AFolderThatCannotBeHeldDeniesEveryNameUntilLetGo)
{
    Tree tree;
    yb_fileroot root;
    EXPECT_FALSE(root.active());
    // "a" is a file, not a folder, so it cannot be the root. The object still becomes active and
    // denies names instead of falling back to unrestricted access; "d/a" below would be found
    // under a working root.
    EXPECT_FALSE(root.set((tree.root / "a").string()));
    EXPECT_TRUE(root.active());
    yb_rootname name;
    EXPECT_EQ(yb_rootdenied, root.open("d/a", false, &name));
    EXPECT_EQ(yb_rootdenied, root.remove("d/a"));
    // An empty path succeeds by switching the root off, after which a good folder can be set
    // again.
    EXPECT_TRUE(root.set(""));
    EXPECT_FALSE(root.active());
    EXPECT_TRUE(root.set(tree.root.string()));
    EXPECT_TRUE(root.active());
}

// Programs under setfileroot.
class FileRoot : public ::testing::Test {
protected:
    // out is declared before basic, which is given its address. EXPECT is used because ASSERT
    // cannot return from a constructor.
    FileRoot() : basic(nullptr, &out, nullptr) { EXPECT_TRUE(basic.setfileroot(tree.root.string())); }

    // The code of the error that ends the program, ~0u when none does.
    unsigned run(const std::string& text)
    {
        // load gets a bare pointer, so the member owns the program text while it runs. Output in
        // out is not cleared between calls.
        program.reset(new yb_memorystream(text));
        return ybtest::errorcode([&] {
            basic.load(program.get(), 1);
            EXPECT_EQ(ENDFILEEND, basic.run());
        });
    }

    Tree tree;
    std::ostringstream out;
    yb_ybasic basic;
    std::unique_ptr<std::istream> program;
};

TEST_F(FileRoot, NamesMeanTheFilesInsideTheRoot)
{
    // The second OPEN of w.txt must empty it: 'long text' is replaced by 1, leaving "1\n". Then A%
    // is 1 and B% is 2, printed together as "12".
    EXPECT_EQ(~0u, run("OPEN 'w.txt' FOR OUTPUT AS FILE #1\nPRINT #1; 'long text'\nCLOSE\n"
                       "OPEN 'w.txt' FOR OUTPUT AS FILE #1\nPRINT #1; 1\nCLOSE\n"
                       "OPEN 'd/w.txt' FOR OUTPUT AS FILE #2\nPRINT #2; 2\nCLOSE\n"
                       "OPEN 'w.txt' FOR INPUT AS FILE #1\nOPEN 'd/w.txt' FOR INPUT AS FILE #2\n"
                       "INPUT #1, A%\nINPUT #2, B%\nCLOSE\nPRINT A%; B%\n"));
    EXPECT_EQ("12\n", out.str());
    EXPECT_EQ("1\n", readfile(tree.root / "w.txt"));
    EXPECT_EQ("2\n", readfile(tree.root / "d" / "w.txt"));
    // This relative name is looked up in the process's current folder, where nothing may have been
    // made.
    EXPECT_FALSE(fs::exists("w.txt"));
    EXPECT_EQ(~0u, run("KILL 'w.txt', 'd/w.txt', 'missing'\n"));
    EXPECT_FALSE(tree.exists("w.txt"));
    EXPECT_FALSE(tree.exists("d/w.txt"));
    tree.expectoutsideintact();
}

// A missing file is the error it is without a root: the first INPUT # or
// PRINT # reports it, KILL passes it over.
TEST_F(FileRoot, AMissingFileFailsAtItsFirstUse)
{
    EXPECT_EQ(9u, run("OPEN 'missing' FOR INPUT AS FILE #1\nINPUT #1, A%\n"));
    // Output can create a missing file but not the missing folder 'nodir'.
    EXPECT_EQ(81u, run("OPEN 'nodir/x' FOR OUTPUT AS FILE #1\nPRINT #1; 1\n"));
    EXPECT_EQ(~0u, run("KILL 'missing', 'nodir/x'\n"));
}

TEST_F(FileRoot, AHardLinkIsReadButNeverWrittenOrKilled)
{
    // Rewriting in place keeps the shared file, so 'hard' now reads as 17, a number that INPUT can
    // put in A%.
    std::ofstream(tree.work / "outside.txt") << "17";
    EXPECT_EQ(~0u, run("OPEN 'hard' FOR INPUT AS FILE #1\nINPUT #1, A%\nPRINT A%\n"));
    EXPECT_EQ("17\n", out.str());
    EXPECT_EQ(yb_errfiledenied, run("OPEN 'hard' FOR OUTPUT AS FILE #1\nPRINT #1; 'rewritten'\n"));
    EXPECT_EQ(yb_errfiledenied, run("KILL 'hard'\n"));
    EXPECT_EQ("17", readfile(tree.work / "outside.txt"));
    EXPECT_TRUE(tree.exists("hard"));
}

TEST_F(FileRoot, KillRemovesALinkItselfNeverItsTarget)
{
    EXPECT_EQ(~0u, run("KILL 'inlink', 'link', 'dangling'\n"));
    // KILL passes over missing names without an error, so only these checks show that the links
    // were really removed.
    EXPECT_FALSE(tree.exists("inlink"));
    EXPECT_FALSE(tree.exists("link"));
    EXPECT_FALSE(tree.exists("dangling"));
    EXPECT_EQ("a", readfile(tree.root / "a"));
    EXPECT_EQ((std::vector<std::string>{"outside", "outside.txt", "root"}), listing(tree.work));
    EXPECT_EQ("outside", readfile(tree.work / "outside" / "x.txt"));
}

TEST_F(FileRoot, FoldersLinksAndFifosAreNotOpenedAndFoldersNotKilled)
{
    const char* denied[] = {
        "KILL 'empty'\n",
        "KILL 'd'\n",
        "OPEN 'pipe' FOR INPUT AS FILE #1\n",
        "OPEN 'pipe' FOR OUTPUT AS FILE #1\n",
        "OPEN 'd' FOR INPUT AS FILE #1\n",
        "OPEN 'inlink' FOR INPUT AS FILE #1\n",
        "OPEN 'dangling' FOR OUTPUT AS FILE #1\n",
        "OPEN 'link/x.txt' FOR OUTPUT AS FILE #1\n",
        "KILL 'link/x.txt'\n",
    };
    // All programs share one tree, which works because a denied statement changes nothing for the
    // next.
    for (const char* text : denied)
        EXPECT_EQ(yb_errfiledenied, run(text)) << text;
    EXPECT_TRUE(fs::is_directory(tree.root / "empty"));
    EXPECT_TRUE(fs::is_directory(tree.root / "d"));
    EXPECT_TRUE(tree.exists("pipe"));
    tree.expectoutsideintact();
}

TEST_F(FileRoot, ADeniedOpenLeavesTheChannelOfItsNumberOpen)
{
    // The refusal must come before channel 1 is closed for reuse. The channel then still reads "a"
    // from the first file.
    EXPECT_EQ(yb_errfiledenied, run("OPEN 'a' FOR INPUT AS FILE #1\nOPEN '../x' FOR INPUT AS FILE #1\n"));
    ASSERT_NE(nullptr, basic.getchannel(1));
    std::string text;
    *basic.getchannel(1) >> text;
    EXPECT_EQ("a", text);
}

// The policy answers first; the root resolves the path it gives.
TEST_F(FileRoot, ThePolicysPathIsResolvedBeneathTheRoot)
{
    // Returning false denies the name whatever path is set, as for 'secret'. Otherwise 'a' becomes
    // "d/a", and '../a' becomes "d/../a", which the root refuses for its "..".
    basic.setfilepolicy([](const char* name, yb_fileaccess, std::string& path) {
        path = std::string("d/") + name;
        return std::string(name) != "secret";
    });
    std::ofstream(tree.root / "d" / "a") << "17";
    EXPECT_EQ(~0u, run("OPEN 'a' FOR INPUT AS FILE #1\nINPUT #1, A%\nPRINT A%\n"));
    EXPECT_EQ("17\n", out.str());
    EXPECT_EQ(yb_errfiledenied, run("KILL 'secret'\n"));
    EXPECT_EQ(yb_errfiledenied, run("KILL '../a'\n"));
    EXPECT_EQ(~0u, run("KILL 'a'\n"));
    EXPECT_FALSE(tree.exists("d/a"));
    // The file named 'a' in the root survives, so KILL acted on the policy's path and not on the
    // program's name.
    EXPECT_TRUE(tree.exists("a"));
}

TEST_F(FileRoot, ARootThatCannotBeHeldDeniesEveryFileAndEmptyLetsGo)
{
    EXPECT_FALSE(basic.setfileroot((tree.work / "none").string()));
    EXPECT_EQ(yb_errfiledenied, run("OPEN 'a' FOR INPUT AS FILE #1\n"));
    EXPECT_EQ(yb_errfiledenied, run("KILL 'a'\n"));
    EXPECT_TRUE(basic.setfileroot(""));
    // An absolute path is denied under a root, so success here shows that the root was let go.
    const std::string full = (tree.root / "free.txt").string();
    EXPECT_EQ(~0u, run("OPEN '" + full + "' FOR OUTPUT AS FILE #1\nPRINT #1; 5\nCLOSE\n"));
    EXPECT_EQ("5\n", readfile(full));
}

// The file is made only after the channel is charged.
TEST_F(FileRoot, AChannelOverTheMemoryLimitMakesNoFile)
{
    program.reset(new yb_memorystream("DIM A(1000)\nOPEN 'new.txt' FOR OUTPUT AS FILE #1\n"));
    basic.load(program.get(), 1);
    // The budget pauses the program so that the limit can be set from the memory in use at that
    // moment, leaving 1024 of room. The next run then meets the limit.
    basic.setbudget(1);
    ASSERT_EQ(BUDGETEND, basic.run());
    basic.setmemorylimit(basic.memoryused() + 1024);
    EXPECT_EQ(yb_errmemlimit, ybtest::errorcode([&] { basic.run(); }));
    EXPECT_FALSE(tree.exists("new.txt"));
}

// A folder of the root and a link leading out trade places as fast as the
// kernel allows, while programs write, read and kill files in that folder
// through the interpreter (the kernel's resolution) and through a root that
// walks: no file outside may be made, changed or removed.
TEST(FileRootRace, AFolderSwappedWithALinkOutNeverLeadsOut)
{
    Tree tree;
    const fs::path folder = tree.root / "d";
    const fs::path link = tree.root / "link";
    std::atomic<bool> stop{false};
    std::atomic<long> swaps{0};
    std::thread swapper([&] {
        while (!stop.load()) {
            // The exchange is atomic, so "d" is at every moment either the folder or the link,
            // never missing. Both names lie directly in the root, so the link's relative target
            // holds in either place.
            if (renameat2(AT_FDCWD, folder.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) == 0)
                ++swaps;
        }
    });
    const std::string text = "OPEN 'd/x.txt' FOR OUTPUT AS FILE #1\nPRINT #1; 'inside'\nCLOSE #1\n"
                             "OPEN 'd/new.txt' FOR OUTPUT AS FILE #2\nPRINT #2; 'new'\nCLOSE #2\n"
                             "OPEN 'd/x.txt' FOR INPUT AS FILE #3\nCLOSE #3\n"
                             "KILL 'd/x.txt', 'd/new.txt'\n";
    yb_fileroot walking;
    ASSERT_TRUE(walking.set(tree.root.string(), yb_resolvewalk));
    long completed = 0, denied = 0, other = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (long round = 0; std::chrono::steady_clock::now() < end; ++round) {
        yb_memorystream program(text);
        std::ostringstream out;
        // A new interpreter each round keeps channels left by a denied program out of the next
        // one.
        yb_ybasic basic(nullptr, &out, nullptr);
        basic.setfileroot(tree.root.string());
        unsigned code = ybtest::errorcode([&] {
            basic.load(&program, 1);
            basic.run();
        });
        // The conditional picks one of the three counters itself, and that one is incremented.
        ++(code == ~0u ? completed : code == yb_errfiledenied ? denied : other);
        yb_rootname name;
        // Either status is acceptable here, since it depends on where the swap stands; what counts
        // is that the write stays inside.
        if (walking.open("d/x.txt", true, &name) == yb_rootfound) {
            std::fstream stream;
            name.bind(stream, true);
            stream << "walked";
        }
        walking.remove("d/x.txt");
    }
    // The flag must be set before join, or the swapper would loop forever. Joining also ends the
    // swaps before the tree is checked and deleted.
    stop = true;
    swapper.join();
    std::cout << "[          ] " << swaps.load() << " swaps; programs completed " << completed << ", denied "
              << denied << std::endl;
    EXPECT_EQ(0, other);
    // Both counts must be above zero to show that programs met "d" as a folder and as a link;
    // otherwise the test could pass without a race.
    EXPECT_GT(completed, 0);
    EXPECT_GT(denied, 0);
    tree.expectoutsideintact();
}

} // namespace
