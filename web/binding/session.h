// One interpreter with the streams a JavaScript host gives it: the program
// text, the input text and the output collected for the host.  Every
// operation that can fail catches the error and keeps its code, so that the
// host reads the code and message instead of catching a C++ exception.
#ifndef YB_WEB_SESSION_H
#define YB_WEB_SESSION_H

#include <sstream>
#include <string>
#include <vector>

#include "outputbuf.h"
#include "ybasic.h"

// The program lines around the position where the last run or load ended,
// or around the line that failed when an error ended it.
struct yb_linecontext {
    unsigned number; // 1-based line of the position, 0 before a load
    std::string before;
    std::string current;
    std::string after;
};

// A value read for the host: type isa_float 0, isa_int 1, isa_string 2, or 3.
struct yb_value {
    int type = 3;
    float number = 0;
    int integer = 0;
    std::string text;
};

class yb_session {
public:
    // What a program may take of the page's memory.
    static const std::size_t memorylimit = 64u << 20;
    // The output kept between two takes, more than one string of the
    // longest kind and its line end.
    static const std::size_t outputkept = 2u << 20;

    yb_session();
    yb_session(const yb_session&) = delete;
    yb_session& operator=(const yb_session&) = delete;

    // Loads a program and clears every variable; false when loading failed.
    bool load(const std::string& text);
    // Runs until a stop condition: the stop code, or 0 when an error ended it.
    int run();
    // Runs one program line: run in step mode.
    int step();
    void setbudget(double statements);
    // Statements the last run or step executed; 0 when it stopped in front
    // of the first.
    double budgetused() const { return static_cast<double>(basic.budgetused()); }
    void interrupt();
    bool setbreak(const std::string& keyword, bool before, bool after);
    // A breakpoint on a line as the editor numbers it: run returns
    // LINEBREAKEND in front of its first statement.  false for a line
    // without a statement, or when it could not be set.
    bool setlinebreak(unsigned line, bool on);
    void clearlinebreaks() { basic.clearlinebreaks(); }

    // The text INPUT reads from the next read on.  An INPUT that finds no
    // more of it waits: run returns INPUTWAITEND in front of it.
    void setinput(const std::string& text);
    // A line typed later, read after all the input given before it.
    void addinput(const std::string& line);
    // What PRINT wrote since the last call, at most outputkept characters
    // of it; dropped tells whether older text had to go.
    std::string takeoutput(bool* dropped);
    // Characters and line ends PRINT wrote since the last take.
    std::size_t outputsize() const { return outputbuf.writtensize(); }
    std::size_t outputlines() const { return outputbuf.writtenlines(); }

    int stopcode() const { return laststop; }
    // -1 while no error has ended the last operation.
    int errorcode() const { return lasterror; }
    std::string errormessage() const;

    yb_linecontext context();
    // The line of context().number, found in an index of line starts
    // instead of by counting from the start of the program: cheap enough
    // to ask at every line end.
    unsigned linenumber();
    // Whether the position is at the start of a line.  A run in step mode
    // may also stop in front of a line end (a PRINT leaves it unread), and a
    // jump may land in front of the line end before its label; the line
    // that runs next begins only behind that line end.
    bool atlinestart();
    // Whether a line end is the next thing the run reads.
    bool atlineend();
    // The word in front of the position, blanks skipped: the keyword of the
    // statement a break before it stopped at.
    std::string nextword();
    std::vector<yb_varinfo> variables();
    // GOSUBs not returned and FOR loops not ended, innermost first; empty
    // when they cannot be read.
    unsigned gosubdepth() const { return basic.gosubdepth(); }
    std::vector<yb_gosubframe> gosubframes();
    std::vector<yb_forframe> forframes();
    // One expression in the program's state, calls of the pure built-ins
    // only: v.text as PRINT writes the value, or type 3 and the error's code.
    yb_value evaluate(const std::string& expression, int* error);
    // The value of a reference in program syntax ("X", "N$", "A(I,2)");
    // type 3 when there is no such variable or the reading failed.
    yb_value readvar(const std::string& reference);
    // The same value as PRINT writes it, in text of v.text (v.type as
    // readvar gives it).
    yb_value printvar(const std::string& reference);

    // The program's state between two runs, as the library writes it; empty
    // when it could not be taken (errorcode() tells why).  The output is not
    // in it: a host that goes back keeps its output's length beside it.
    std::string snapshot();
    // Puts the program loaded now in the state of a snapshot of it; INPUT
    // reads again from where it read then.  false when the snapshot is
    // refused, and the session is as it was.
    bool restore(const std::string& bytes);

private:
    // Calls f: -1, or the code of the yb_err it threw (87 when an allocation
    // failed).
    template <class F>
    int guarded(F f);
    int runwith(int stepmode);
    void indexlines();

    yb_outputbuf outputbuf;
    std::ostream output;
    // Grows at its end as lines are added; INPUT reads from the front.
    std::stringstream input;
    yb_memorystream program;
    std::vector<std::streamoff> linestarts;
    yb_ybasic basic;
    bool loaded = false;
    int laststop = 0;
    int lasterror = -1;
};

// Turns every CR LF, lone CR and lone LF into CR LF, splitting lines as an
// editor does.  With CR LF line ends the line routines count every line, an
// empty one too, so their numbers are the editor's.
std::string yb_crlflines(const std::string& text);

// The message of an error code; empty for -1.
std::string yb_errortext(int code);

#endif
