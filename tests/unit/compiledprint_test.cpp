// PRINT compiled against PRINT from its text: the same characters, and the
// same errors at the same lines when a value fails or the stream fails part
// way (a full disk, a stream that throws), also when the run goes on after
// the error.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "ybasic.h"

namespace {

// A stream buffer that takes room characters and then fails, as a full disk
// does.
class fullbuf : public std::streambuf {
public:
    explicit fullbuf(std::size_t room) : room(room) {}
    std::string text;
    std::size_t room;

protected:
    int overflow(int c) override
    {
        if (c == traits_type::eof() || text.size() >= room)
            return traits_type::eof();
        text.push_back(static_cast<char>(c));
        return c;
    }
};

struct printcase {
    const char* name;
    const char* program;
    std::size_t room;   // characters the output takes before it fails
    bool throwing;      // the stream throws when it fails
    const char* expect; // a part of the trace both ways must show
};

// Runs the program four times, the stream cleared and given more room after
// each run; the trace holds each stop or error with its line, then the
// output.
std::string trace(const printcase& c, bool compiled)
{
    yb_memorystream program(c.program);
    fullbuf buf(c.room);
    std::ostream out(&buf);
    if (c.throwing)
        out.exceptions(std::ios_base::badbit);
    yb_ybasic basic(nullptr, &out, nullptr);
    basic.setcompiled(compiled);
    basic.load(&program, 1);
    std::string t;
    for (int k = 0; k < 4; ++k) {
        try {
            t += "stop " + std::to_string(basic.run());
        } catch (const yb_err& e) {
            t += "error " + std::to_string(e.getcode());
        } catch (const std::ios_base::failure&) {
            t += "stream threw";
        }
        char line[200];
        yb_loadbreakstr(&program, sizeof line, nullptr, line, nullptr);
        t += " at '" + std::string(line) + "'; ";
        out.clear();
        buf.room += 40;
    }
    return t + "output '" + buf.text + "'";
}

const printcase cases[] = {
    {"separators and formats",
     "FOR I% = 1 TO 12\nX = I% / 7.5\nPRINT I%, X; \"|\";\nPRINT\nPRINT ,I%,,\nPRINT \"a\" \"b\" I% * 1000000\n"
     "PRINT ;\nNEXT I%\n",
     100000, false, "12\t1.6|\n\t12\t\tab12000000\n"},
    {"strings joined and elements",
     "DIM A$(3)\nA$(1) = \"x\"\nFOR I% = 2 TO 3\nA$(I%) = A$(I% - 1) + \"y\"\nNEXT I%\n"
     "FOR J% = 1 TO 9\nK% = J% - 3 * ((J% - 1) / 3)\nPRINT A$(K%) + \"-\"; LEN%(A$(K%)), \"z\"\nNEXT J%\n",
     100000, false, "xyy-3\tz\n"},
    {"a keyword after PRINT on its line", "10 I% = I% + 1\nIF I% > 5 THEN END\nPRINT \"a\"; I% GOTO 10\n", 100000,
     false, "a5"},
    {"a value that fails part way", "FOR I% = 3 TO -3 STEP -1\nPRINT I%; \"/\"; 12 / I%; \"!\"\nNEXT I%\n", 100000,
     false, "error 1"},
    {"a full disk part way", "FOR I% = 1 TO 40\nPRINT \"line\"; I%, I% * 0.5\nNEXT I%\n", 50, false, "error 81"},
    {"a stream that throws", "FOR I% = 1 TO 40\nPRINT \"line\"; I%, I% * 0.5\nNEXT I%\n", 50, true,
     "stream threw"},
};

TEST(CompiledPrint, WritesAndFailsAsTheTextDoes)
{
    for (const printcase& c : cases) {
        std::string text = trace(c, false);
        EXPECT_EQ(trace(c, true), text) << c.name;
        EXPECT_NE(text.find(c.expect), std::string::npos) << c.name << ": " << text;
    }
}

// A program that writes a file: the trace of its runs and the file's text.
std::string filetrace(const std::string& body, bool compiled)
{
    std::string path = ::testing::TempDir() + "compiledprint.txt";
    std::remove(path.c_str());
    std::string source = "OPEN \"" + path + "\" FOR OUTPUT AS FILE #2\n" + body;
    printcase c{"file", source.c_str(), 100000, false, ""};
    std::string t = trace(c, compiled);
    std::ifstream file(path, std::ios_base::binary);
    std::ostringstream text;
    text << file.rdbuf();
    std::remove(path.c_str());
    return t + " file '" + text.str() + "'";
}

TEST(CompiledPrint, ToAFileAsTheTextDoes)
{
    const struct {
        const char* body;
        const char* expect;
    } bodies[] = {
        {"FOR I% = 1 TO 6\nPRINT #2, I%; \"-\"; I% * 0.25\nPRINT #1 + 1.2; I%,\nNEXT I%\nCLOSE #2\n", "\t6-1.5\n6\t"},
        // Closed half way: error 38 at the PRINT, and again when the run
        // goes on.
        {"FOR I% = 1 TO 6\nIF I% = 4 THEN CLOSE #2\nPRINT #2, I%\nNEXT I%\n", "error 38"},
        {"FOR I% = 1 TO 6\nPRINT #2, \"x\" + \"y\" + \"z\"; 7 / (3 - I%)\nNEXT I%\nCLOSE #2\n", "error 1"},
    };
    for (const auto& b : bodies) {
        std::string text = filetrace(b.body, false);
        EXPECT_EQ(filetrace(b.body, true), text) << b.body;
        EXPECT_NE(text.find(b.expect), std::string::npos) << b.body << ": " << text;
    }
}

TEST(CompiledPrint, NoOutputStreamIsError81BothWays)
{
    for (bool compiled : {false, true}) {
        yb_memorystream program("FOR I% = 1 TO 3\nIF I% = 3 THEN PRINT I%\nNEXT I%\n");
        std::ostringstream out;
        yb_ybasic basic(nullptr, &out, nullptr);
        basic.setcompiled(compiled);
        basic.load(&program, 1);
        basic.setbudget(5);
        EXPECT_EQ(basic.run(), BUDGETEND);
        basic.out = nullptr;
        basic.setbudget(0);
        try {
            basic.run();
            ADD_FAILURE() << "no error";
        } catch (const yb_err& e) {
            EXPECT_EQ(e.getcode(), 81u);
        }
    }
}

} // namespace
