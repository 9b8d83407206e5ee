// The statements that read and define (INPUT, INPUT #, READ, RESTORE, DIM,
// OPEN, CLOSE, KILL) between compiled statements in loops, against the same
// programs run from their text: the same output, files, stops, errors and
// lines, also when input runs out or goes bad, a channel is closed or a
// device is full part way, and when the run goes on after the error.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "test_support.h"
#include "ybasic.h"

namespace {

struct iocase {
    const char* name;
    const char* program; // @ stands for a file in the test's folder
    const char* input;   // the console's input
    const char* expect;  // a part of the trace both ways must show
};

std::string folder() { return ::testing::TempDir(); }

// The host's policy: a name ending in ".deny" is refused.  It notes the
// names it is asked about and writes "p" and the count of its calls to P$,
// so that a name taken from P$ shows when it was taken.
struct policy {
    std::string* asked;
    int* calls;
    yb_ybasic* basic;
    bool operator()(const char* name, yb_fileaccess, std::string&) const
    {
        std::string text(name);
        *asked += text.substr(text.find_last_of('/') + 1) + " ";
        basic->writevar("P$", ("p" + std::to_string(++*calls)).c_str());
        return text.size() < 5 || text.compare(text.size() - 5, 5, ".deny") != 0;
    }
};

std::string withfiles(const char* program)
{
    std::string text;
    for (const char* p = program; *p; ++p)
        if (*p == '@')
            text += folder() + "compiledio.txt";
        else
            text += *p;
    return text;
}

// Three runs of the program (an error ends one, the next goes on); each
// stop or error with its line and the variables S and N, then the output
// and the file's text.
std::string trace(const iocase& c, bool compiled)
{
    std::string path = folder() + "compiledio.txt";
    std::remove(path.c_str());
    yb_memorystream program(withfiles(c.program));
    std::ostringstream out;
    std::istringstream in(c.input);
    yb_ybasic basic(nullptr, &out, &in);
    basic.setcompiled(compiled);
    std::string asked;
    int calls = 0;
    basic.setfilepolicy(policy{&asked, &calls, &basic});
    basic.load(&program, 1);
    std::string t;
    for (int k = 0; k < 3; ++k) {
        try {
            t += "stop " + std::to_string(basic.run());
        } catch (const yb_err& e) {
            t += "error " + std::to_string(e.getcode());
        }
        float s = 0, n = 0;
        basic.readvar("S", &s);
        basic.readvar("N", &n);
        char line[200];
        yb_loadbreakstr(&program, sizeof line, nullptr, line, nullptr);
        t += " S=" + std::to_string(s) + " N=" + std::to_string(n) + " at '" + line + "'; ";
    }
    std::ifstream file(path, std::ios_base::binary);
    std::ostringstream text;
    text << file.rdbuf();
    std::remove(path.c_str());
    return t + "output '" + out.str() + "' file '" + text.str() + "' asked '" + asked + "'";
}

const iocase cases[] = {
    {"console input, one entry bad",
     "FOR I% = 1 TO 4\nINPUT N\nS = S + N * 2\nPRINT I%; S\nNEXT I%\n", "1\n2\nabc\n4\n5\n6\n", "error 7"},
    {"console input that runs out", "10 INPUT N\nS = S + N\nIF S < 100 THEN GOTO 10\n", "7\n8\n", "S=103"},
    {"a file written, read back and past its end",
     "OPEN \"@\" FOR OUTPUT AS FILE #1\nFOR I% = 1 TO 3\nPRINT #1, I% * 2\nNEXT I%\nCLOSE #1\n"
     "OPEN \"@\" FOR INPUT AS FILE #2\nFOR I% = 1 TO 5\nINPUT #2, N\nS = S + N\nPRINT I%; S\nNEXT I%\nCLOSE #2\n",
     "", "file '\t2\n\t4\n\t6\n'"},
    {"a channel closed part way",
     "OPEN \"@\" FOR OUTPUT AS FILE #1\nPRINT #1, 5\nPRINT #1, 6\nCLOSE #1\nOPEN \"@\" FOR INPUT AS FILE #2\n"
     "FOR I% = 1 TO 3\nIF I% = 2 THEN CLOSE #2\nINPUT #2, N\nS = S + N\nNEXT I%\n",
     "", "error"},
    {"a full device part way",
     "OPEN \"/dev/full\" FOR OUTPUT AS FILE #3\nFOR I% = 1 TO 3000\nS = S + I%\nPRINT #3, \"line\"; I%\nNEXT I%\n",
     "", "error 81"},
    {"READ and RESTORE in a loop, then past the data",
     "FOR I% = 1 TO 7\nREAD N\nS = S + N\nIF I% = 3 THEN RESTORE\nNEXT I%\nDATA 1, 2.5, 4\n", "", "error"},
    {"READ of three, the last item of the third bad",
     "FOR I% = 1 TO 3\nREAD A, B N\nS = S + A + B + N\nNEXT I%\nDATA 1, 2, 3, 4, 5, 6, 7, 8, Q\n", "", "error 7"},
    {"READ of a text into a number part way",
     "FOR I% = 1 TO 3\nREAD N, T$\nS = S + N\nPRINT T$\nNEXT I%\nDATA 1, \"a\", 2, \"b\", \"c\", 3\n", "",
     "error"},
    {"DIM in a loop, made again each time",
     "FOR I% = 1 TO 3\nS = S + I%\nDIM A(I% + 2)\nA(I% + 1) = S\nN = A(I% + 1)\nNEXT I%\n", "", "N=6"},
    {"KILL of the file the loop wrote",
     "FOR I% = 1 TO 3\nOPEN \"@\" FOR OUTPUT AS FILE #1\nPRINT #1, I%\nCLOSE #1\nS = S + I%\nKILL \"@\"\nNEXT I%\n"
     "KILL \"@\"\n",
     "", "S=6"},
    {"KILL of two names, the second denied",
     "FOR I% = 1 TO 3\nOPEN \"@\" FOR OUTPUT AS FILE #1\nPRINT #1, I%\nCLOSE\nS = S + I%\nT$ = \"\"\n"
     "IF I% = 3 THEN T$ = \".deny\"\nKILL \"@\", \"x\" + T$\nNEXT I%\n",
     "", "error 92 S=6"},
    {"KILL of names made as the files before them are removed",
     "P$ = \"p\"\nFOR I% = 1 TO 3\nS = S + I%\nKILL \"a\" + P$, P$, P$\nNEXT I%\n", "",
     "asked 'ap p1 p2 ap3 p4 p5 ap6 p7 p8 '"},
    {"CLOSE of two channels, the second number failing",
     "FOR I% = 1 TO 3\nOPEN \"@\" FOR OUTPUT AS FILE #1\nOPEN \"/dev/null\" FOR OUTPUT AS FILE #2\n"
     "PRINT #1, I%\nS = S + I%\nCLOSE #1, 2 / (2 - I%)\nNEXT I%\n",
     "", "error 1 S=3"},
    {"OPEN of a name denied part way",
     "T$ = \"\"\nFOR I% = 1 TO 3\nIF I% = 3 THEN T$ = \".deny\"\nOPEN \"@\" + T$ FOR OUTPUT AS FILE #1\nPRINT #1, I%\n"
     "S = S + I%\nNEXT I%\n",
     "", "error 92 S=3"},
    {"console input of two values, a bad lexeme in the third line",
     "FOR I% = 1 TO 4\nINPUT N, S\nPRINT I%; N; S\nNEXT I%\n", "1, 2\n3\n4\n5, \"x\n7, 8\n", "error"},
    {"INPUT # from a channel opened for output, and of two values a line",
     "OPEN \"@\" FOR OUTPUT AS FILE #1\nFOR I% = 1 TO 3\nPRINT #1, I%; \",\"; I% * 3\nNEXT I%\n"
     "FOR I% = 1 TO 2\nINPUT #1, N\nS = S + 1\nNEXT I%\nCLOSE\nOPEN \"@\" FOR INPUT AS FILE #2\nFOR I% = 1 TO 4\nINPUT #2, N, T\nS = S + N * T\n"
     "PRINT I%; S\nNEXT I%\n",
     "", "S=71"},
    {"READ into elements, the second index beyond the array part way",
     "DIM A(4)\nFOR I% = 1 TO 4\nREAD N, A(I% + 1)\nS = S + N + A(I%)\nNEXT I%\nDATA 1, 2, 3, 4, 5, 6, 7, 8\n", "",
     "error 59 S=15"},
    {"READ into an element at index 0",
     "DIM A(3)\nFOR I% = 3 TO 0 STEP -1\nREAD A(I%)\nS = S + A(I%)\nNEXT I%\nDATA 4, 5, 6, 7\n", "",
     "error 29 S=15"},
    {"INPUT into elements of a float index",
     "DIM A%(5)\nFOR I% = 1 TO 6\nINPUT A%(I% * 1.5 - 1)\nS = S + A%(I% * 1.5 - 1)\nNEXT I%\n", "1\n2\n3\n4\n",
     "error 59"},
    {"STOP forgetting the variables part way, then END",
     "FOR I% = 1 TO 3\nS = S + I%\nNEXT I%\nPRINT S\nSTOP\nN = 5\nS = S + N\nPRINT S; N\nEND\nN = 9\n",
     "", "stop 2 S=0.000000 N=0.000000 at 'PRINT S; N'; "},
};

TEST(CompiledIo, ReadsDefinesAndFailsAsTheTextDoes)
{
    for (const iocase& c : cases) {
        // A machine without the full device leaves that case out.
        if (std::string(c.program).find("/dev/full") != std::string::npos && !std::ifstream("/dev/full"))
            continue;
        std::string text = trace(c, false);
        EXPECT_EQ(trace(c, true), text) << c.name;
        EXPECT_NE(text.find(c.expect), std::string::npos) << c.name << ": " << text;
    }
}

} // namespace
