// yb15: runs one BASIC program file and reports how the run ended.
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <fstream>
#include <iostream>

#ifdef YB15_DAP
#include "adapter.h"
#endif
#include "programstream.h"
#include "safety.h"
#include "savedrun.h"
#include "userfun.h"
#include "watchdog.h"
#include "ybasic.h"

namespace {

struct options {
    bool help = false;
    bool step = false;
    bool filegiven = false;
    bool outputgiven = false;
    bool inputgiven = false;
    bool breakgiven = false;
    bool breakbefore = false;
    bool breakafter = false;
    const char* filename = nullptr;
    const char* outputname = nullptr;
    const char* inputname = nullptr;
    const char* breakname = nullptr;
    safetyoptions safety;
};

// The exit code of a run that Ctrl-C stopped.
const int interruptedexit = 130;

const unsigned linelength = 4096;

// One argument carries one switch; a later argument with the same letter is
// ignored, and so is anything not recognised.
options parseswitches(int argc, char** argv)
{
    options o;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (a[0] == '-' && a[1] == '-') {
            parselongoption(a, &o.safety);
            continue;
        }
        if (a[0] != '-') {
            if (!o.filegiven) {
                o.filegiven = true;
                o.filename = a;
            }
            continue;
        }
        switch (a[1]) {
        case '?': o.help = true; break;
        case 's': o.step = true; break;
        case 'b': o.breakbefore = true; break;
        case 'a': o.breakafter = true; break;
        case 'o':
            if (!o.outputgiven) {
                o.outputgiven = true;
                o.outputname = a + 2;
            }
            break;
        case 'r':
            if (!o.inputgiven) {
                o.inputgiven = true;
                o.inputname = a + 2;
            }
            break;
        case 'n':
            if (!o.breakgiven) {
                o.breakgiven = true;
                o.breakname = a + 2;
            }
            break;
        default: break;
        }
    }
    return o;
}

void usage()
{
    std::cout << std::endl << std::endl
              << "Usage: yb15 [-sw1 -sw2 ...] filename" << std::endl
              << "switch are:" << std::endl
              << "-filename - name of *.bas or *.ybas file" << std::endl
              << "-oXXXXXX  - name of output file (default is cout)" << std::endl
              << "-rXXXXXX  - name of input file (default is cin)" << std::endl
              << "-nXXXXXX  - name of operator break" << std::endl
              << "-b        - break before" << std::endl
              << "-a        - break after" << std::endl
              << "-?        - help" << std::endl
              << "-s        - step mode (stop after each line and print current line)";
}

const char* stopcodename(int code)
{
    switch (code) {
    case ENDFILEEND: return "ENDFILEEND";
    case ENDOPERATORDETECT: return "ENDOPERATORDETECT";
    case EOLEND: return "EOLEND";
    case BREAKPOINTEND: return "BREAKPOINTEND";
    case NOLOADEND: return "NOLOADEND";
    case BREAKBEFOREOPERATOR: return "BREAKBEFOREOPERATOR";
    case BREAKAFTEROPERATOR: return "BREAKAFTEROPERATOR";
    case BUDGETEND: return "BUDGETEND";
    case INTERRUPTEND: return "INTERRUPTEND";
    default: return "Unknown stop code";
    }
}

void printtime(const char* label, std::time_t t)
{
    std::tm parts{};
    localtime_r(&t, &parts);
    std::cout << std::endl << label << parts.tm_hour << ':' << parts.tm_min << ':' << parts.tm_sec;
}

// The interpreter lives for the whole program, as the host's static object.
yb_ybasic basic(nullptr, nullptr, nullptr);

// Shows the line just executed and asks whether to go on; the end of
// standard input answers no.  A read that Ctrl-C or the time limit broke
// answers no as well: the caller tells those apart.
bool askcontinue(std::istream* program)
{
    char current[linelength];
    yb_loadbreakstr(program, linelength, nullptr, current, nullptr);
    std::cout << std::endl << "String current: " << current;
    for (;;) {
        std::cout << std::endl << "Do you want continue? (Y/N):";
        char answer;
        if (!(std::cin >> answer))
            return false;
        if (answer == 'Y' || answer == 'y')
            return true;
        if (answer == 'N' || answer == 'n')
            return false;
    }
}

// The optional file streams live for the run phase only; the interpreter is
// detached from them before they close.
class runstreams {
public:
    explicit runstreams(const options& o)
    {
        if (o.outputgiven)
            output.open(o.outputname);
        if (o.inputgiven)
            input.open(o.inputname, std::ios_base::in | std::ios_base::binary);
        basic.out = o.outputgiven ? static_cast<std::ostream*>(&output) : &std::cout;
        basic.lexinput.setin(o.inputgiven ? static_cast<std::istream*>(&input) : &std::cin);
    }
    ~runstreams()
    {
        basic.out = nullptr;
        basic.lexinput.setin(nullptr);
    }

private:
    std::ofstream output;
    std::ifstream input;
};

// Ctrl-C stops the run at the next statement; a second one ends the
// process at once.
volatile std::sig_atomic_t sigintcount = 0;

extern "C" void onsigint(int)
{
    if (sigintcount)
        _exit(interruptedexit);
    sigintcount = 1;
    basic.interrupt();
}

void catchsigint()
{
    struct sigaction action {};
    action.sa_handler = onsigint;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

// The time limit: a statement or load in progress ends with error 93, the
// run stops in front of its next statement, and a read of INPUT or of the
// step prompt that waits is interrupted (SIGALRM has no restart flag).
pthread_t mainthread;

extern "C" void onsigalrm(int) {}

void catchsigalrm()
{
    mainthread = pthread_self();
    struct sigaction action {};
    action.sa_handler = onsigalrm;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
}

// A run that is to be saved is stopped in front of its next statement, as
// Ctrl-C stops it, where it can be continued; otherwise a statement in
// progress ends at once.
bool stopbetween = false;

void wakemainthread()
{
    if (stopbetween)
        basic.interrupt();
    else
        basic.expire();
    pthread_kill(mainthread, SIGALRM);
}

void applylimits(const safetyoptions& s)
{
    catchsigalrm();
    basic.setmemorylimit(s.memorybytes);
    basic.setcompiled(!s.nocompile);
    // A root that cannot be held denies every name: its answer needs no report.
    if (s.nofiles)
        basic.setfilepolicy([](const char*, yb_fileaccess, std::string&) { return false; });
    else if (!s.fileroot.empty())
        basic.setfileroot(s.fileroot);
}

// Whether the run stopped between two statements (Ctrl-C, the time or the
// statement limit), where it can be saved and continued; and the report of
// the save.
bool stoppedbetween = false;
std::string savereport;

// The statement limit counts over every run call of step mode: each call
// gets what is left of it.
class statementlimit {
public:
    explicit statementlimit(unsigned long long limit) : limit(limit) {}
    // False when nothing is left: the next statement is beyond the limit.
    bool prepare()
    {
        if (limit)
            basic.setbudget(limit - used);
        return !limit || used < limit;
    }
    void count() { used += basic.budgetused(); }

private:
    unsigned long long limit;
    unsigned long long used = 0;
};

// A run stopped by the statement or the time limit ends as an error of its
// own; one stopped by Ctrl-C keeps its stop code.
int checkedrun(const watchdog& timer, statementlimit& statements)
{
    if (!statements.prepare())
        basic.interrupt();
    int code = basic.run();
    statements.count();
    stoppedbetween = code == INTERRUPTEND || code == BUDGETEND;
    if (code == INTERRUPTEND && timer.expired())
        yb_errorgeneration(yb_errtimelimit);
    if (code == BUDGETEND || (code == INTERRUPTEND && !statements.prepare()))
        yb_errorgeneration(yb_errstatementlimit);
    return code;
}

// Runs the program, and in step mode asks after each line whether to go on.
int drive(const options& o, programstream& program, const watchdog& timer)
{
    statementlimit statements(o.safety.statements);
    int code = checkedrun(timer, statements);
    while (code == EOLEND && o.step) {
        bool go = askcontinue(&program);
        // Waiting for the answer counts as running: the limit and Ctrl-C end
        // the run here as they would in front of the next statement.
        stoppedbetween = true;
        if (timer.expired())
            yb_errorgeneration(yb_errtimelimit);
        if (sigintcount) {
            code = INTERRUPTEND;
            break;
        }
        stoppedbetween = false;
        if (!go)
            break;
        code = checkedrun(timer, statements);
    }
    return code;
}

void saveifstopped(const options& o)
{
    if (!o.safety.saveonstop.empty() && stoppedbetween)
        savereport = saverun(basic, o.safety.saveonstop);
}

int runphase(const options& o, programstream& program)
{
    catchsigint();
    applylimits(o.safety);
    stopbetween = !o.safety.saveonstop.empty();
    // The time limit covers the load as well: the program file may be long.
    watchdog timer(o.safety.seconds, [] { wakemainthread(); });
    runstreams streams(o);
    basic.setuserfunfloat("USER_FUN1", userfun1);
    basic.setuserfunint("USER_FUN2", userfun2);
    basic.setuserfunstring("USER_FUN3", userfun3, 0);
    basic.setuserfunstring("USER_FUN4", userfun4, 1);
    int code;
    try {
        program.open(o.filename, o.safety.memorybytes);
        basic.load(&program, 1);
        // A resumed run is driven by this command line: its step mode is
        // this one's, and so is a break it names.
        if (!o.safety.resume.empty())
            resumerun(basic, o.safety.resume, o.safety.memorybytes);
        basic.stepmode = o.step ? 1 : 0;
        if (o.breakgiven && !basic.setbreak(o.breakname, o.breakbefore ? flbreak_on : flbreak_off,
                                            o.breakafter ? flbreak_on : flbreak_off))
            throw example_usererror(11);
        code = drive(o, program, timer);
    } catch (const yb_err& e) {
        // A statement or load that the time limit could not stop in front of
        // the next statement ends as the limit ends a run.
        if (e.getcode() == yb_errinterrupted && timer.expired())
            yb_errorgeneration(yb_errtimelimit);
        // The input file is still open here: the save keeps its position.
        saveifstopped(o);
        throw;
    }
    if (code == INTERRUPTEND)
        saveifstopped(o);
    std::cout << std::endl << "Stop by stop code" << std::endl << "Stop code=" << stopcodename(code);
    return code == INTERRUPTEND ? interruptedexit : 0;
}

} // namespace

// "yb15 --dap" is a debug adapter: only the protocol goes to standard
// output, nothing of the console program's own.
int rundap()
{
#ifdef YB15_DAP
    return yb_rundap();
#else
    std::cerr << "this yb15 was built without the debug adapter" << std::endl;
    return 2;
#endif
}

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "--dap")
        return rundap();
    options o = parseswitches(argc, argv);
    if (!o.safety.malformed.empty()) {
        std::cerr << o.safety.malformed << std::endl;
        return 2;
    }
    std::cout << std::endl << "ybasic yb15 interpreter, version 1.5" << std::endl
              << "Command-line version. Use -? for help";
    int exitcode = 0;
    if (o.help || o.safety.help) {
        usage();
        if (o.safety.help)
            std::cout << std::endl << longusage();
    } else if (o.filegiven) {
        programstream program;
        try {
            exitcode = runphase(o, program);
        } catch (const yb_err& e) {
            std::cout << std::endl << "Stop by YB exception catch";
            // A statement that Ctrl-C could not stop ends as the interrupt
            // would have.
            exitcode = e.getcode() == yb_errinterrupted ? interruptedexit : static_cast<int>(e.getcode());
            e.release(&std::cout, yb_errmessage);
        } catch (const example_usererror& e) {
            std::cout << std::endl << "Stop by USER exception catch";
            exitcode = static_cast<int>(e.getcode());
            e.release(&std::cout, example_usermessage);
        }
        if (!savereport.empty())
            std::cout << std::endl << savereport;
        char before[linelength], current[linelength], after[linelength];
        yb_loadbreakstr(&program, linelength, before, current, after);
        std::cout << std::endl << "String  before: " << before;
        std::cout << std::endl << "String current: " << current;
        std::cout << std::endl << "String   after: " << after;
    }
    printtime("Start time=", basic.timestart);
    printtime("Stop  time=", basic.timestop);
    std::cout << std::endl;
    return exitcode;
}
