// The interpreter object: the public interface of the library.  A host
// includes this header alone and links ybasic.
#ifndef YBASIC_H
#define YBASIC_H

#include <atomic>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <fstream>
#include <functional>
#include <istream>
#include <memory>
#include <new>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "../builtins/yb_random.h"
#include "../foundation/mstore.h"
#include "../foundation/yb_attention.h"
#include "../foundation/yb_err.h"
#include "../foundation/yb_memory.h"
#include "../foundation/yb_memorybuf.h"
#include "../foundation/yb_string.h"
#include "../lexer/yb_lex.h"
#include "../lexer/yb_par.h"
#include "../lexer/yb_userfun.h"
#include "../values/yb_var.h"
#include "../variables/yb_holder.h"
#include "../variables/yb_tables.h"
#include "../variables/yb_variables.h"
#include "yb_fileroot.h"
#include "yb_label.h"
#include "yb_operator.h"

class yb_compiledprogram;

// How long a statement may go on after it noticed an interrupt before it
// ends with yb_errinterrupted.
const std::chrono::milliseconds yb_interruptgrace{100};

// Why run returned.  0 is never returned.
enum yb_stopcodes {
    ENDFILEEND = 1,
    ENDOPERATORDETECT = 2,
    EOLEND = 3,
    BREAKPOINTEND = 4,
    NOLOADEND = 5,
    BREAKBEFOREOPERATOR = 6,
    BREAKAFTEROPERATOR = 7,
    // The statement budget of this run call is used up; run continues.
    BUDGETEND = 8,
    // interrupt() was called; run continues.
    INTERRUPTEND = 9,
    // An INPUT found no more console input (setinputwait): run continues
    // with that INPUT once the host has added input.
    INPUTWAITEND = 10,
    // In front of the first statement of a line with a line breakpoint
    // (setlinebreak); run continues with that statement.
    LINEBREAKEND = 11
};

// What a program asks of a file: OPEN FOR INPUT, OPEN FOR OUTPUT, KILL.
enum yb_fileaccess { yb_fileread = 0, yb_filewrite = 1, yb_fileremove = 2 };

// A host's file policy, asked before every OPEN and KILL with the name the
// program gave.  path holds that name on entry; the policy may put another
// path there.  false denies the access: the statement fails with
// yb_errfiledenied.
typedef std::function<bool(const char* name, yb_fileaccess access, std::string& path)> yb_filepolicy;

// One variable or array as listvars reports it.
struct yb_varinfo {
    std::string name;
    int type;                    // isa_float 0, isa_int 1, isa_string 2
    bool array;
    std::string value;           // a scalar's value as PRINT writes it
    std::vector<unsigned> sizes; // an array's dimensions
};

// A GOSUB that has not returned yet, as gosubframes reports it: the line it
// was called from (1-based, counted as an editor counts lines, as line
// breakpoints count them) and the stream position its RETURN goes back to.
struct yb_gosubframe {
    unsigned line;
    std::streampos returnto;
};

// A FOR loop that has not ended, as forframes reports it: its counter's
// name, its limit and step as PRINT writes them, and the line of the FOR
// (counted as for yb_gosubframe).
struct yb_forframe {
    std::string counter;
    std::string limit;
    std::string step;
    unsigned line;
};

// A value evalexpr computed: its type code (isa_float 0, isa_int 1,
// isa_string 2), the value as PRINT writes it, and a number's value.
struct yb_evalresult {
    int type;
    std::string text;
    float f;
    int i;
};

// The DATA pool, a stream whose text is charged as it grows.
class yb_datapool : public std::basic_stringstream<char, std::char_traits<char>, yb_countedallocator<char>>,
                    public yb_counted {
};

// The buffer a file stream allocates when it opens, charged to the channel.
const std::size_t yb_channelbuffer = 8192;

// A file channel: one read/write file stream and its number.  Its buffer is
// charged first, so that a channel over the memory limit opens no file.
class yb_filechannel : private yb_memheld, public std::fstream, public yb_counted {
public:
    yb_filechannel(int number, const char* filename, bool output);
    // A channel whose file is not open yet.
    explicit yb_filechannel(int number);
    int number;
    // The file name as the program gave it, and the mode it was opened in,
    // for a snapshot.
    std::string given;
    bool output = false;
};

class yb_snapwriter;
class yb_snapreader;
struct yb_snapplan;
struct yb_stagedchannel;

// Accessors find the holder of a variable named by text for writevar/readvar.
// Variable reference in program syntax ("X", "A$", "ARR(I+1,3)"); a scalar
// found in no table is created.
class yb_functoraccessvar {
public:
    yb_holder* operator()(yb_ybasic* basic, const char* name) const;
};
// The same, creating nothing.
class yb_functorfindvar {
public:
    yb_holder* operator()(yb_ybasic* basic, const char* name) const;
};
// The bare name of an array; the 1-based indices come from the host's vector,
// which holds at least as many entries as the array has dimensions.
class yb_functoraccessarray {
public:
    explicit yb_functoraccessarray(const unsigned* indices) : indices(indices) {}
    yb_holder* operator()(yb_ybasic* basic, const char* name) const;

private:
    const unsigned* indices;
};

class yb_ybasic {
public:
    // Any stream may be null.  The streams stay the host's: the interpreter
    // never closes or deletes them.
    yb_ybasic(std::istream* program, std::ostream* output, std::istream* input);
    yb_ybasic(const yb_ybasic&) = delete;
    yb_ybasic& operator=(const yb_ybasic&) = delete;
    ~yb_ybasic();

    // Attaches a program (null detaches it); full = 1 also discards
    // variables, arrays, open channels and the DATA pool.
    void load(std::istream* program, int full);
    // Executes statements until a stop condition; returns a yb_stopcodes.
    int run();
    void reset(int full);

    yb_operator* findoperator(const yb_type_namestatic& name);
    bool setbreak(const char* name, flbreak before, flbreak after);
    yb_filechannel* getchannel(int number);

    // Host functions; each answers whether an entry of that name was replaced.
    bool setuserfunfloat(const char* name, yb_funfloat fun);
    bool setuserfunint(const char* name, yb_funint fun);
    // keep = 0: the text was allocated with new[] and is released with
    // delete[] after it has been copied; otherwise it stays the function's.
    bool setuserfunstring(const char* name, yb_funstring fun, int keep);

    // Type codes: isa_float 0, isa_int 1, isa_string 2, 3 when not found.
    int gettypevar(const char* name);
    int gettypearray(const char* name);
    const unsigned* getarraysize(const char* name, unsigned* count);
    // Every scalar, then every array, each group sorted by name.
    std::vector<yb_varinfo> listvars();
    // A line breakpoint on the line (1-based, every line end counted as an
    // editor counts it, a CR LF pair once): the run returns LINEBREAKEND in
    // front of the line's first statement whenever it gets there, by a line
    // end or a jump.  false for a line with no statement (nothing is set).
    // Breakpoints are kept by line and placed again at every load.
    bool setlinebreak(unsigned line, bool on);
    void clearlinebreaks();
    // What a debugger shows between runs (while a program runs: error 90).
    // The GOSUBs that have not returned, the innermost first.
    std::vector<yb_gosubframe> gosubframes();
    // How many GOSUBs have not returned (any time: it reads one count).
    unsigned gosubdepth() const { return gosubstack.getcount(); }
    // The FOR loops begun and not ended (their counters still pass the
    // loop's test; a loop over an element counts as not ended), the latest
    // begun first.
    std::vector<yb_forframe> forframes();
    // Evaluates the text, one expression of the dialect, in the program's
    // state: variables, elements, operators and the built-ins that only
    // compute from their arguments; any other function (a host function,
    // RND, DAT$, CLK$) only when hostcalls is true, else error 96.  Errors
    // are the usual yb_err; nothing of the program changes.
    yb_evalresult evalexpr(const char* text, bool hostcalls = false);

    // The whole state of the program between two statements (after run
    // returned, or before the first run), as bytes in the format of
    // SNAPSHOT.md: variables, arrays, the GOSUB and FOR records, the DATA
    // position, the random generator, break flags and step mode, the program
    // position, the console input position and the open channels (whose
    // output is flushed first).  Error 100 without a program.
    std::string snapshot();
    // Puts the program loaded now, which must be the one of the snapshot,
    // in the snapshot's state; the next run continues from there.  Channels
    // are opened again through the file policy and the root (refused: 92; a
    // file shorter than its position: 103).  A refused snapshot (errors 92,
    // 97 to 103) leaves the interpreter as it was.
    void restore(const std::string& bytes) { restore(bytes.data(), bytes.size()); }
    void restore(const char* bytes, std::size_t size);

    // At most this many statements per run call (0: no budget); run returns
    // BUDGETEND in front of the statement beyond them.
    void setbudget(unsigned long long statements) { budget = statements; }
    // The statements the last run call executed of its budget.
    unsigned long long budgetused() const { return budgetofrun ? budgetofrun - remaining : 0; }
    // Makes the run in progress return INTERRUPTEND in front of its next
    // statement.  Lock-free and async-signal-safe: any thread or a signal
    // handler may call it.  One that arrives between runs stops the next run
    // before its first statement.  A statement (or a load) that is still
    // running yb_interruptgrace after it noticed the interrupt ends with
    // yb_errinterrupted instead, and the interrupt is spent.
    void interrupt() noexcept
    {
        interrupted.store(true);
        urgent.store(true);
        attention.store(true);
    }
    // interrupt() for a host whose time limit has passed: a statement or a
    // load that is running ends at once with yb_errtimelimit (the interrupt
    // is then spent); between statements the run returns INTERRUPTEND, as
    // for interrupt().  Lock-free and async-signal-safe.
    void expire() noexcept
    {
        expired.store(true);
        interrupt();
    }
    // At most this many bytes for everything the program makes (0: no
    // limit); past it the statement fails with yb_errmemlimit.
    void setmemorylimit(std::size_t bytes) { memory.setlimit(bytes); }
    std::size_t memoryused() const { return memory.getused(); }
    // Compiled statements on (the default) or off: off, every statement runs
    // from its text.  The results are the same either way.
    void setcompiled(bool on) { compiling = on; }
    // On: an INPUT from the console that runs out of input before all its
    // variables have values takes nothing and assigns nothing; run returns
    // INPUTWAITEND in front of it, and runs it again from its start once the
    // host has added input to the stream (which must be able to seek, a
    // std::stringstream, say) and calls run.  Off (the default): the
    // variables left over keep their values, as the end of input always does.
    void setinputwait(bool on) { inputwait = on; }
    // An empty policy (the default) allows every name as it is.
    void setfilepolicy(yb_filepolicy policy) { filepolicy = std::move(policy); }
    // Holds the folder dir open, and from here on resolves every name of
    // OPEN and KILL beneath it (after the policy, if any, has answered): no
    // absolute name, ".." part or symbolic link is followed, only regular
    // files are opened, and none that has a second name is written or
    // removed; a name breaking these rules is yb_errfiledenied.  "" lets go
    // of the root.  false when dir cannot be held: every OPEN and KILL is
    // then denied until the next call.  Open channels stay as they are.
    bool setfileroot(const std::string& dir) { return fileroot.set(dir); }

    template <class A = yb_functoraccessvar>
    bool writevar(const char* name, float value, A accessor = A())
    {
        return guarded([&] {
            yb_holder* target = accessor(this, name);
            return writeholder(target, new yb_float(value));
        });
    }
    template <class A = yb_functoraccessvar>
    bool writevar(const char* name, const char* value, A accessor = A())
    {
        return guarded([&] {
            yb_holder* target = accessor(this, name);
            return writeholder(target, new yb_str(value ? value : ""));
        });
    }
    template <class A = yb_functoraccessvar>
    bool writevar(const char* name, double value, A accessor = A())
    {
        return writevar(name, static_cast<float>(value), accessor);
    }
    template <class A = yb_functoraccessvar>
    bool writevar(const char* name, int value, A accessor = A())
    {
        return guarded([&] {
            yb_holder* target = accessor(this, name);
            return writeholder(target, new yb_int(value));
        });
    }
    // Reads the target as a float (an int converts, a string fails with 52).
    // A null accessor finds the target as yb_functorfindvar does.
    bool readvar(const char* name, float* value, const yb_functoraccessarray* accessor = nullptr);
    bool readvar(const char* name, int* value, const yb_functoraccessarray* accessor = nullptr);
    // Reads a string target into the host's std::string (a number fails
    // with 52); the host owns the copy.
    bool readvar(const char* name, std::string* value, const yb_functoraccessarray* accessor = nullptr);

    int stepmode;
    yb_lex lexinput;
    std::ostream* out;
    std::time_t timestart;
    std::time_t timestop;
    // The host's own context pointer: null after construction, never read by
    // the library, so one host function can serve several interpreters.
    void* hostdata;

private:
    friend class yb_lex;
    friend class yb_tier;
    friend class yb_tiercompiler;
    friend class yb_functoraccessvar;
    friend class yb_functorfindvar;
    friend class yb_functoraccessarray;
    // The C++ face (ybasic.hpp) registers function objects of its own.
    friend struct yb_facadeaccess;

    int runloop();
    // Recorded expressions run as compiled code for the text path (the
    // tier's units).
    bool compiledvalue(yb_lex& lex, std::uint32_t record, yb_holder* result);
    bool compiledindices(yb_lex& lex, std::uint32_t record, unsigned count, unsigned* values);
    bool compiledassign(yb_lex& lex, std::uint32_t record, yb_holder* target);
    int compiledcompare(yb_lex& lex, std::uint32_t left, std::uint32_t right, int relation);
    // The clock of timestart and timestop.
    static std::time_t now() { return std::time(nullptr); }
    // In front of each statement: true when run must pause there (the stop
    // code is set and the statement's first lexeme put back).  One flag
    // covers the budget and the interrupt, so that a run with neither pays
    // one test per statement.
    bool pausebeforestatement() { return attention.load() && pausenow(); }
    bool pausenow();
    // In front of each statement: true when a line breakpoint stops the run
    // there (the stop code set and the statement's first lexeme put back).
    bool breakatline() { return !breakoffsets.empty() && linebreaknow(); }
    bool linebreaknow();
    // Whether the statement starting at the offset is one to stop in front of.
    bool islinebreak(std::uint32_t offset) const;
    // Finds the first statement of every line with a breakpoint.
    void placelinebreaks();
    // The whole program text; the stream is left where it was.
    std::string programtext();
    // Inside a statement or a load, while interrupt() or expire() is
    // pending: ends it as their rules say.
    void lookinside();
    // The pending interrupt has been answered by an error.
    void spendinterrupt();
    // Refuses run, load and reset from a host function while a program runs:
    // the statement that called it still uses what they would destroy.
    void checkidle() const;
    void clear(int full);
    void chargetext(std::istream* program);
    void scanlabels();
    void indexoperators();
    void addlabel(std::streampos pos);
    void scandata();
    void fillpool(yb_datapool& pool);
    void definearray(const yb_type_namestatic& name, yb_indexvect* sizes);
    yb_varone* createscalar(const yb_type_namestatic& name);
    // Closes a channel of the same number first, so that its file is
    // complete before it is opened again.
    void openchannel(int number, const std::string& given, const char* filename, bool output);
    // KILL of the path the policy answered.
    void removefile(const std::string& path);
    void closechannel(int number);
    // The path to use for a file the program names, as the policy answers;
    // a denied access is yb_errfiledenied.
    std::string permitfile(const std::string& name, yb_fileaccess access);
    void closeallchannels();
    // The sections of a snapshot, written and checked and built in order.
    void writeprogram(yb_snapwriter& w);
    void writerun(yb_snapwriter& w);
    std::uint64_t poolsize();
    void writevariables(yb_snapwriter& w);
    void writestacks(yb_snapwriter& w);
    void writechannels(yb_snapwriter& w);
    void checksnapshot(yb_snapreader& r, yb_snapplan& plan);
    void checkvariables(yb_snapreader& r, yb_snapplan& plan);
    void checkstacks(yb_snapreader& r, yb_snapplan& plan, std::uint64_t textsize);
    void checkchannels(yb_snapreader& r, yb_snapplan& plan);
    std::vector<yb_stagedchannel> checkchannelfiles(const yb_snapplan& plan);
    void openchannels(std::vector<yb_stagedchannel>& staged);
    std::unique_ptr<yb_datapool> rebuildpool(const yb_snapplan& plan);
    void commitsnapshot(yb_snapreader& r, const yb_snapplan& plan, std::vector<yb_stagedchannel>& channels,
                        std::unique_ptr<yb_datapool> pool);
    void buildvariables(yb_snapreader& r, const yb_snapplan& plan);
    void buildstacks(yb_snapreader& r, const yb_snapplan& plan);
    void restoreinput(std::uint64_t position);
    void pushgosub(std::streampos pos);
    bool gosubroom() const { return gosubstack.getcount() < yb_maxgosubdepth; }
    // The label a GOTO or GOSUB names by its number (the number's text with
    // its terminator); null when there is none.
    yb_label* findlabel(const yb_type_namestatic& number) { return yb_findcommon<yb_label>(number, labeltable); }
    bool popgosub(std::streampos* pos);
    void putfor(yb_label* record);
    // The same, with the table hash of the record's name known.
    void putfor(yb_label* record, std::uint64_t hash);
    // The loop record kept under the counter's name, null when there is none.
    yb_label* findfor(const yb_type_namestatic& name, std::uint64_t hash)
    {
        return yb_findcommon<yb_label>(yb_tablekey(name, hash), fortable);
    }
    // A kept loop record whose values were set again in place: it counts as
    // a loop begun now, as a record put in its stead would.
    void renewfor(yb_label* record);
    // Assigns the new value (owned from here on) to the target, if any.
    bool writeholder(yb_holder* target, yb_var* value);
    // Runs a host operation; an allocation that fails is error 87.
    template <class F>
    auto guarded(F operation) -> decltype(operation())
    {
        yb_memscope scope(memory);
        try {
            return operation();
        } catch (const std::bad_alloc& failure) {
            yb_allocfailed(failure);
        }
    }
    yb_holder* findtarget(const char* name, const yb_functoraccessarray* accessor);
    bool registerfun(yb_userfun* fun);

    int stopcode;
    std::streampos stoppos;
    bool endflag;
    yb_operator operators[yb_maxnumoperator];
    std::vector<unsigned char> operatorindex[256];
    yb_table vartable;
    yb_table arraytable;
    yb_table funtable;
    yb_table labeltable;
    yb_table fortable;
    // Channels keep the 8-bit buckets of their numbers: there are few of them.
    mhash<void*, unsigned char, unsigned> channeltable;
    mlist<std::streampos, unsigned> gosubstack;
    yb_lex lexprog;
    yb_lex lexdata;
    yb_datapool* datapool;
    // Where the DATA lexer's current item began when a STOP or END let go of
    // the pool: that item stays current, and a snapshot keeps it.
    std::streampos dataleft = 0;
    yb_parshelf parshelf;
    // The charge of a program text held in memory (yb_memorystream).
    yb_memheld programheld;
    yb_operator* curoperator;
    unsigned channelcount;
    // Grows whenever the tables of variables, arrays or functions change, so
    // that a lexer may keep the classification of a name until then.
    std::uint64_t tablegeneration;
    // Grows whenever the label or loop tables change.
    std::uint64_t jumpgeneration;
    // Grows whenever the label table changes.
    std::uint64_t labelgeneration = 0;
    // Numbers the loop records as they are made, so that the latest begun
    // is known.
    std::uint64_t forsequence = 0;
    // The lines with a breakpoint, and the offsets of their first
    // statements, sorted.
    std::vector<unsigned> breaklines;
    std::vector<std::uint32_t> breakoffsets;
    // The statement the last line breakpoint stopped in front of, until it
    // runs.
    static const std::uint32_t nolinebreak = 0xffffffff;
    std::uint32_t linebreakpassed = nolinebreak;
    // Whether statements may run compiled (setcompiled).
    bool compiling = true;
    bool running;
    unsigned long long budget;
    // Statements the current run call may still execute.
    unsigned long long remaining;
    // The budget the last run call began with, whatever setbudget says since.
    unsigned long long budgetofrun = 0;
    // interrupt() sets interrupted, then attention; the run clears attention
    // before it reads interrupted, so that no interrupt is lost.  A budget
    // keeps attention set for the whole run.
    std::atomic<bool> interrupted;
    std::atomic<bool> attention;
    // The compiled statements of the program, beside the lexeme cache of
    // lexprog that they were made from.
    std::unique_ptr<yb_compiledprogram> compiledcode;
    // Raised with interrupted, so that the lexer looks inside a statement
    // only while an interrupt is pending (a budget keeps attention raised).
    std::atomic<bool> urgent{false};
    std::atomic<bool> expired{false};
    // When a statement first noticed the pending interrupt.
    bool interruptseen = false;
    std::chrono::steady_clock::time_point interruptsince;
    bool loading = false;
    bool inputwait = false;
    // Set with endflag by an INPUT that waits: the run stops in front of it.
    bool waitingforinput = false;
    // The thread's attention while this interpreter runs or loads.
    const yb_attention threadattention{&urgent, [](void* owner) { static_cast<yb_ybasic*>(owner)->lookinside(); },
                                       this};
    yb_memaccount memory;
    yb_filepolicy filepolicy;
    yb_fileroot fileroot;
    static_assert(std::atomic<bool>::is_always_lock_free, "interrupt must be async-signal-safe");
    // Functions replaced while the program runs, kept until the run ends: one
    // of them may be a function whose call is still reading its arguments.
    std::vector<std::unique_ptr<yb_userfun>> retired;
};

// Line-text routines over the program stream, for a host between runs.
// yb_loadbreakstr fills the buffers that are not null, in order, with the
// previous, the current and the next line; while the position lies in the
// first line the previous line is an empty text.
bool yb_backget(std::istream* in, char* c);
bool yb_backfind(std::istream* in);
void yb_loadstring(std::istream* in, char* buffer, unsigned len);
void yb_loadbreakstr(std::istream* in, unsigned len, char* before, char* current, char* after);
// The 1-based line number of the stream's current position, counting line
// ends as the routines above do; the stream is left where it was.
unsigned yb_linenumber(std::istream* in);

#endif
