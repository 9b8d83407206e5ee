// The texts of the lines around a stop, read back from the program stream:
// yb_backget, yb_backfind, yb_loadstring, yb_loadbreakstr and yb_linenumber,
// over every kind of line end, and their effect on the stream and the run
// that follows.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "ybasic.h"

namespace {

using ybtest::streamname;


struct context {
    std::string before, current, after;
    bool operator==(const context& o) const
    {
        return before == o.before && current == o.current && after == o.after;
    }
};

std::ostream& operator<<(std::ostream& os, const context& c)
{
    return os << "{\"" << c.before << "\", \"" << c.current << "\", \"" << c.after << "\"}";
}

class LineContext : public ::testing::TestWithParam<bool> {
protected:
    std::istream* open(const std::string& text, std::streamoff pos = 0)
    {
        in = ybtest::makeprogram(GetParam(), text);
        in->seekg(pos);
        return in.get();
    }

    // The three texts with buffers of len characters; a buffer whose flag is
    // false is passed as null and reported as "-".
    context texts(unsigned len = 4096, bool before = true, bool current = true, bool after = true)
    {
        return textsof(in.get(), len, before, current, after);
    }
    static context textsof(std::istream* s, unsigned len = 4096, bool before = true, bool current = true,
                           bool after = true)
    {
        std::vector<char> b(len + 1, 'x'), c(len + 1, 'x'), a(len + 1, 'x');
        yb_loadbreakstr(s, len, before ? b.data() : nullptr, current ? c.data() : nullptr,
                        after ? a.data() : nullptr);
        return {before ? b.data() : "-", current ? c.data() : "-", after ? a.data() : "-"};
    }

    std::unique_ptr<std::istream> in;
};

INSTANTIATE_TEST_SUITE_P(Streams, LineContext, ::testing::Values(false, true), streamname);

// ---- yb_backget ------------------------------------------------------------

TEST_P(LineContext, BackgetStepsBackOneCharacterAndStandsOnIt)
{
    open("ab", 2);
    char c = 0;
    EXPECT_TRUE(yb_backget(in.get(), &c));
    EXPECT_EQ(c, 'b');
    EXPECT_EQ(in->tellg(), std::streampos(1));
    EXPECT_TRUE(yb_backget(in.get(), &c));
    EXPECT_EQ(c, 'a');
    EXPECT_EQ(in->tellg(), std::streampos(0));

    // At the start: false, c untouched, no move.
    c = '?';
    EXPECT_FALSE(yb_backget(in.get(), &c));
    EXPECT_EQ(c, '?');
    EXPECT_EQ(in->tellg(), std::streampos(0));
}

TEST(LineContextFailedStream, BackgetOnAFailedStreamIsFalse)
{
    std::ifstream missing("/nonexistent/ybasic/line-context.bas", std::ios::binary);
    ASSERT_FALSE(missing.is_open());
    char c = '?';
    EXPECT_FALSE(yb_backget(&missing, &c));
    EXPECT_TRUE(yb_backfind(&missing));
}

// ---- yb_backfind -----------------------------------------------------------

TEST_P(LineContext, BackfindStandsOnTheFirstCharacterOfTheLineEndInFront)
{
    struct entry {
        const char* name;
        std::string text;
        std::streamoff from;
        std::streamoff to;
    };
    const entry table[] = {
        {"lf", "ab\ncd", 4, 2},
        {"crlf", "ab\r\ncd", 5, 2},
        {"lfcr", "ab\n\rcd", 5, 2},
        {"cr", "ab\rcd", 4, 2},
        {"lflf is one line end", "ab\n\ncd", 5, 2},
        {"right behind the line end", "ab\ncd", 3, 2},
        {"at the end of the line", "ab\ncd\nef", 5, 2},
        {"first line", "abc\nd", 2, 0},
        {"line end at the very start", "\ncd", 2, 0},
        {"crlf at the very start", "\r\ncd", 3, 0},
    };
    for (const entry& e : table) {
        SCOPED_TRACE(e.name);
        open(e.text, e.from);
        EXPECT_TRUE(yb_backfind(in.get()));
        EXPECT_EQ(in->tellg(), std::streampos(e.to));
    }
}

TEST_P(LineContext, BackfindStopsAtANul)
{
    std::string text("ab\0cd\nef", 8);
    open(text, 4);
    EXPECT_FALSE(yb_backfind(in.get()));
    EXPECT_EQ(in->tellg(), std::streampos(2));

    // A NUL right in front of the line break.
    open(std::string("a\0\ncd", 5), 4);
    EXPECT_FALSE(yb_backfind(in.get()));
}

// ---- yb_loadstring ---------------------------------------------------------

TEST_P(LineContext, LoadstringCopiesOneLineAndStandsOnItsLineBreak)
{
    struct entry {
        const char* name;
        std::string text;
        std::streamoff from;
        const char* line;
        std::streamoff after;
    };
    const entry table[] = {
        {"line start", "abc\ndef", 0, "abc", 3},
        {"a line end in front is consumed", "abc\ndef\n", 3, "def", 7},
        {"crlf in front is one line end", "abc\r\ndef\r\n", 3, "def", 8},
        {"lfcr in front is one line end", "abc\n\rdef\n\r", 3, "def", 8},
        {"a second line end is not consumed", "abc\n\n\ndef", 3, "", 5},
        {"middle of a line", "abcdef\n", 2, "cdef", 6},
        {"end of the stream", "abc", 3, "", -1},
    };
    for (const entry& e : table) {
        SCOPED_TRACE(e.name);
        open(e.text, e.from);
        char buffer[64];
        std::memset(buffer, 'x', sizeof buffer);
        yb_loadstring(in.get(), buffer, sizeof buffer);
        EXPECT_STREQ(buffer, e.line);
        if (e.after >= 0) {
            EXPECT_EQ(in->tellg(), std::streampos(e.after));
        }
    }
}

TEST_P(LineContext, LoadstringCutsALineToLenMinusOneCharacters)
{
    open("0123456789\nabc");
    char buffer[5];
    yb_loadstring(in.get(), buffer, 5);
    EXPECT_STREQ(buffer, "0123");
    // The rest of the line stays unread.
    EXPECT_EQ(in->tellg(), std::streampos(4));

    char one[1] = {'x'};
    open("abc");
    yb_loadstring(in.get(), one, 1);
    EXPECT_EQ(one[0], '\0');
}

TEST_P(LineContext, LoadstringWithoutBufferOrLengthDoesNothing)
{
    open("\nabc", 0);
    yb_loadstring(in.get(), nullptr, 10);
    EXPECT_EQ(in->tellg(), std::streampos(0));
    char buffer[4] = {'x', 'x', 'x', 'x'};
    yb_loadstring(in.get(), buffer, 0);
    EXPECT_EQ(in->tellg(), std::streampos(0));
    EXPECT_EQ(buffer[0], 'x');
}

// ---- yb_loadbreakstr -------------------------------------------------------

// Three lines with every kind of line end, and the position in each line.
class LineEnds : public ::testing::TestWithParam<std::tuple<bool, const char*>> {
protected:
    std::string program() const
    {
        std::string eol = std::get<1>(GetParam());
        return "first" + eol + "second" + eol + "third" + eol;
    }
    context at(std::streamoff pos, bool before = true, bool current = true, bool after = true)
    {
        std::string text = program();
        std::unique_ptr<std::istream> in = ybtest::makeprogram(std::get<0>(GetParam()), text);
        in->seekg(pos);
        char b[64] = "x", c[64] = "x", a[64] = "x";
        yb_loadbreakstr(in.get(), sizeof b, before ? b : nullptr, current ? c : nullptr, after ? a : nullptr);
        EXPECT_EQ(in->tellg(), std::streampos(pos));
        EXPECT_TRUE(in->good());
        return {before ? b : "-", current ? c : "-", after ? a : "-"};
    }
    std::streamoff eolsize() const { return std::strlen(std::get<1>(GetParam())); }
    std::streamoff secondline() const { return 5 + eolsize(); }
    std::streamoff thirdline() const { return secondline() + 6 + eolsize(); }
};

std::string lineendname(const ::testing::TestParamInfo<std::tuple<bool, const char*>>& info)
{
    std::string eol = std::get<1>(info.param);
    std::string name = eol == "\n" ? "LF" : eol == "\r\n" ? "CRLF" : eol == "\n\r" ? "LFCR" : "CR";
    return name + (std::get<0>(info.param) ? "_MemoryStream" : "_StringStream");
}

INSTANTIATE_TEST_SUITE_P(All, LineEnds,
                         ::testing::Combine(::testing::Values(false, true),
                                            ::testing::Values("\n", "\r\n", "\n\r", "\r")),
                         lineendname);

TEST_P(LineEnds, PositionInTheFirstLine)
{
    for (std::streamoff pos : {0, 2, 5}) {
        SCOPED_TRACE(pos);
        EXPECT_EQ(at(pos), (context{"", "first", "second"}));
    }
}

TEST_P(LineEnds, PositionInTheSecondLine)
{
    for (std::streamoff pos : {secondline(), secondline() + 3, secondline() + 6}) {
        SCOPED_TRACE(pos);
        EXPECT_EQ(at(pos), (context{"first", "second", "third"}));
    }
}

TEST_P(LineEnds, PositionInTheLastLine)
{
    EXPECT_EQ(at(thirdline()), (context{"second", "third", ""}));
    EXPECT_EQ(at(thirdline() + 4), (context{"second", "third", ""}));
}

TEST_P(LineEnds, PositionBehindTheLastLineEnd)
{
    EXPECT_EQ(at(thirdline() + 5 + eolsize()), (context{"third", "", ""}));
}

TEST_P(LineEnds, NullBuffersShiftTheLinesUp)
{
    // Behind the first line end (where step mode stops after line 1) a lone
    // current buffer receives the line just executed.
    std::streamoff pos = secondline();
    EXPECT_EQ(at(pos, false, true, false), (context{"-", "first", "-"}));
    EXPECT_EQ(at(pos, false, true, true), (context{"-", "first", "second"}));
    EXPECT_EQ(at(pos, true, false, true), (context{"first", "-", "second"}));
    EXPECT_EQ(at(pos, true, true, false), (context{"first", "second", "-"}));
    EXPECT_EQ(at(pos, false, false, false), (context{"-", "-", "-"}));
    // In the first line the texts are the empty previous line, line 1 and
    // line 2, taken in order by the buffers given.
    EXPECT_EQ(at(2, false, true, false), (context{"-", "", "-"}));
    EXPECT_EQ(at(2, false, true, true), (context{"-", "", "first"}));
    EXPECT_EQ(at(2, false, false, true), (context{"-", "-", ""}));
}

TEST_P(LineContext, EmptyLinesAroundTheCurrentLine)
{
    // CR LF: the empty line in front is an empty text.
    open("a\r\n\r\nb\r\nc", 6);
    EXPECT_EQ(texts(), (context{"", "b", "c"}));
    // LF LF is one line end: the empty line in front is not seen.
    open("a\n\nb\nc", 4);
    EXPECT_EQ(texts(), (context{"a", "b", "c"}));
    // An empty line behind the current one.
    open("a\r\nb\r\n\r\nc", 3);
    EXPECT_EQ(texts(), (context{"a", "b", ""}));
}

TEST_P(LineContext, AnEmptyFirstLineIsThePreviousLine)
{
    // The line end in front of the current line is the first thing in the
    // stream: the previous line is the empty first line.
    open("\r\nb\r\nc\r\n", 2);
    EXPECT_EQ(texts(), (context{"", "b", "c"}));
    open("\nb\nc\n", 1);
    EXPECT_EQ(texts().current, "b");
}

TEST_P(LineContext, LinesAreCutToLenMinusOneCharacters)
{
    open("0123456789\nabcdefghij\nklmnopqrst\n", 14);
    EXPECT_EQ(texts(5), (context{"0123", "abcd", "klmn"}));
    EXPECT_EQ(in->tellg(), std::streampos(14));
    open("ab\ncd\nef\n", 4);
    EXPECT_EQ(texts(5), (context{"ab", "cd", "ef"}));
}

TEST_P(LineContext, ANulInTheTextStopsTheBackwardSearch)
{
    // The search stops at the NUL; the lines are read from there.
    open(std::string("ab\0cd\nef\ngh", 11), 7);
    char b[16], c[16], a[16];
    yb_loadbreakstr(in.get(), sizeof b, b, c, a);
    EXPECT_EQ(std::string(b, 3), std::string("\0cd", 3));
    EXPECT_STREQ(c, "ef");
    EXPECT_STREQ(a, "gh");
    EXPECT_EQ(in->tellg(), std::streampos(7));
}

TEST(LineContextFailedStream, AStreamThatCannotBeReadGivesEmptyTexts)
{
    std::ifstream missing("/nonexistent/ybasic/line-context.bas", std::ios::binary);
    ASSERT_FALSE(missing.is_open());
    char b[16] = "old", c[16] = "old", a[16] = "old";
    yb_loadbreakstr(&missing, sizeof b, b, c, a);
    EXPECT_STREQ(b, "");
    EXPECT_STREQ(c, "");
    EXPECT_STREQ(a, "");
}

TEST_P(LineContext, AtTheEndOfTheStreamTheStateIsClearedAndThePositionKept)
{
    open("one\ntwo\n");
    std::string word;
    while (*in >> word) {
    }
    ASSERT_TRUE(in->eof());
    EXPECT_EQ(texts(), (context{"two", "", ""}));
    EXPECT_TRUE(in->good());
    EXPECT_EQ(in->tellg(), std::streampos(8));
}

// ---- yb_linenumber ---------------------------------------------------------

TEST_P(LineContext, LineNumberCountsLineEndsAsTheTextRoutinesDo)
{
    struct entry {
        const char* name;
        std::string text;
        std::streamoff pos;
        unsigned line;
    };
    const entry table[] = {
        {"start", "a\nb\nc", 0, 1},
        {"on the line break", "a\nb\nc", 1, 1},
        {"behind lf", "a\nb\nc", 2, 2},
        {"third line", "a\nb\nc", 4, 3},
        {"crlf", "a\r\nb\r\nc", 6, 3},
        {"lfcr", "a\n\rb\n\rc", 6, 3},
        {"cr", "a\rb\rc", 4, 3},
        {"lflf is one line end", "a\n\nb", 3, 2},
        {"three lfs are two line ends", "a\n\n\nb", 4, 3},
        {"crlf crlf is two line ends", "a\r\n\r\nb", 5, 3},
        {"end of the stream", "a\nb\n", 4, 3},
    };
    for (const entry& e : table) {
        SCOPED_TRACE(e.name);
        open(e.text, e.pos);
        EXPECT_EQ(yb_linenumber(in.get()), e.line);
        EXPECT_EQ(in->tellg(), std::streampos(e.pos));
        EXPECT_TRUE(in->good());
    }
}

TEST_P(LineContext, LineNumberKeepsTheStreamState)
{
    open("a\nb\n");
    std::string word;
    while (*in >> word) {
    }
    ASSERT_TRUE(in->eof());
    EXPECT_EQ(yb_linenumber(in.get()), 3u);
    EXPECT_TRUE(in->eof());
    EXPECT_EQ(yb_linenumber(nullptr), 0u);
}

// ---- with a running program ------------------------------------------------

// The current line after every step of a program, and that the calls move
// nothing: the runs give the same stop codes and output as runs without them.
TEST_P(LineContext, StepModeShowsEachLineAndTheRunGoesOnUnaffected)
{
    const std::string program = "A = 1\r\nPRINT A\r\nB = A + 1\r\n\r\nPRINT B\r\n";
    std::vector<int> plaincodes, contextcodes;
    std::string plainout;
    std::vector<std::string> shown, lines;
    for (bool withcontext : {false, true}) {
        std::unique_ptr<std::istream> prog = ybtest::makeprogram(GetParam(), program);
        std::ostringstream out;
        yb_ybasic basic(prog.get(), &out, nullptr);
        basic.stepmode = 1;
        std::vector<int>& codes = withcontext ? contextcodes : plaincodes;
        for (int i = 0; i < 20; ++i) {
            int code = basic.run();
            codes.push_back(code);
            if (code != EOLEND)
                break;
            if (withcontext) {
                std::streampos pos = prog->tellg();
                char current[4096];
                yb_loadbreakstr(prog.get(), sizeof current, nullptr, current, nullptr);
                shown.push_back(current);
                lines.push_back(std::to_string(yb_linenumber(prog.get())));
                EXPECT_EQ(prog->tellg(), pos);
            }
        }
        if (withcontext)
            EXPECT_EQ(out.str(), plainout);
        else
            plainout = out.str();
    }
    EXPECT_EQ(plainout, "1\n2\n");
    EXPECT_EQ(contextcodes, plaincodes);
    // A PRINT line is reported as ended twice: PRINT puts its line end back,
    // so the first stop stands in front of it, still in the PRINT line (the
    // lone buffer then shows the line before), the second one behind it.
    EXPECT_EQ(shown, (std::vector<std::string>{"A = 1", "A = 1", "PRINT A", "B = A + 1", "", "", "PRINT B"}));
    EXPECT_EQ(lines, (std::vector<std::string>{"2", "2", "3", "4", "5", "5", "6"}));
}

TEST_P(LineContext, TheTextsAroundAnErrorAndTheNextRun)
{
    std::unique_ptr<std::istream> prog = ybtest::makeprogram(GetParam(), "A = 1\nB = A + ) * 2\nPRINT A\n");
    std::ostringstream out;
    yb_ybasic basic(prog.get(), &out, nullptr);
    try {
        basic.run();
        FAIL() << "no error";
    } catch (const yb_err& e) {
        EXPECT_EQ(e.getcode(), 5u);
    }
    EXPECT_EQ(yb_linenumber(prog.get()), 2u);
    EXPECT_EQ(textsof(prog.get()), (context{"A = 1", "B = A + ) * 2", "PRINT A"}));

    // After ENDFILEEND the stream has met its end: the last line is the
    // previous one, and every later run still ends the same way.
    std::unique_ptr<std::istream> done = ybtest::makeprogram(GetParam(), "A = 1\nPRINT A\n");
    yb_ybasic finished(done.get(), &out, nullptr);
    EXPECT_EQ(finished.run(), ENDFILEEND);
    EXPECT_EQ(textsof(done.get()), (context{"PRINT A", "", ""}));
    EXPECT_EQ(finished.run(), ENDFILEEND);
    EXPECT_EQ(out.str(), "1\n");
}

} // namespace
