// The interpreter object: construction, the run loop and reset.
#include "ybasic.h"

#include <cstdio>
#include <memory>
#include <new>

#include "../builtins/yb_builtins.h"
#include "../compiled/yb_compiled.h"
#include "../statements/yb_forlabel.h"

namespace {

// The statement table: slots 0 to 21, in this order.
struct statement {
    const char* keyword;
    yb_handler handler;
};
const statement statements[] = {
    {"PRINT", &yb_lex::op_print},   {"INPUT", &yb_lex::op_input},     {"IF", &yb_lex::op_if},
    {"FOR", &yb_lex::op_for},       {"NEXT", &yb_lex::op_next},       {"GOTO", &yb_lex::op_goto},
    {"GOSUB", &yb_lex::op_gosub},   {"RETURN", &yb_lex::op_return},   {"LET", &yb_lex::op_let},
    {"DIM", &yb_lex::op_dim},       {"STOP", &yb_lex::op_stop},       {"END", &yb_lex::op_end},
    {"REM", &yb_lex::op_rem},       {"OPEN", &yb_lex::op_open},       {"CLOSE", &yb_lex::op_close},
    {"KILL", &yb_lex::op_kill},     {"READ", &yb_lex::op_read},       {"DATA", &yb_lex::op_rem},
    {"RESTORE", &yb_lex::op_restore}, {"RANDOMIZE", &yb_lex::op_randomize}, {"ELSE", &yb_lex::op_else},
    {"ENDIF", &yb_lex::op_let},
};

// Lookup of a channel by its number; the bucket is the number's low byte.
class channelfind {
public:
    explicit channelfind(int number) : number(number) {}
    unsigned char gethash() const { return static_cast<unsigned char>(number); }
    bool operator()(void* entry) const { return static_cast<yb_filechannel*>(entry)->number == number; }

private:
    int number;
};

} // namespace

yb_ybasic::yb_ybasic(std::istream* program, std::ostream* output, std::istream* input)
    : stepmode(0), lexinput(input, this), out(nullptr), timestart(0), timestop(0), hostdata(nullptr), stopcode(0),
      stoppos(0), endflag(false), channeltable(yb_hashlength), lexprog(nullptr, this),
      lexdata(nullptr, this), datapool(nullptr), curoperator(nullptr), channelcount(0), tablegeneration(0), jumpgeneration(0), running(false),
      budget(0), remaining(0), interrupted(false), attention(false), compiledcode(new yb_compiledprogram)
{
    timestart = now();
    unsigned slot = 0;
    for (const statement& s : statements)
        operators[slot++] = yb_operator(s.keyword, s.handler, flbreak_off, flbreak_off);
    operators[slot] = yb_operator();
    indexoperators();
    yb_memscope scope(memory);
    try {
        yb_registerbuiltins(this);
        out = output;
        stepmode = 0;
        load(program, 1);
    } catch (...) {
        ++tablegeneration;
        yb_disposetable<yb_userfun>(funtable);
        clear(1);
        programheld.clear();
        try {
            throw;
        } catch (const std::bad_alloc& failure) {
            yb_allocfailed(failure);
        }
    }
    timestop = now();
}

yb_ybasic::~yb_ybasic()
{
    yb_memscope scope(memory);
    ++tablegeneration;
    yb_disposetable<yb_userfun>(funtable);
    clear(1);
    parshelf.clear();
    programheld.clear();
}

void yb_ybasic::checkidle() const
{
    if (running)
        yb_errorgeneration(yb_errbusy);
}

int yb_ybasic::run()
{
    checkidle();
    timestart = now();
    if (!lexprog.in) {
        stopcode = NOLOADEND;
        timestop = now();
        return stopcode;
    }
    // No call is in progress once the run has ended.
    struct runningflag {
        yb_ybasic& basic;
        explicit runningflag(yb_ybasic& b) : basic(b) { basic.running = true; }
        ~runningflag()
        {
            basic.running = false;
            basic.retired.clear();
        }
    } guard(*this);
    yb_memscope scope(memory);
    yb_attentionscope attentive(&threadattention);
    try {
        try {
            return runloop();
        } catch (...) {
            lexprog.backoverlineend();
            throw;
        }
    } catch (const std::bad_alloc& failure) {
        yb_allocfailed(failure);
    }
}

// Recorded expressions run as compiled code for the text path.
bool yb_ybasic::compiledvalue(yb_lex& lex, std::uint32_t record, yb_holder* result)
{
    return yb_tier::value(lex, record, result);
}

bool yb_ybasic::compiledindices(yb_lex& lex, std::uint32_t record, unsigned count, unsigned* values)
{
    return yb_tier::indices(lex, record, count, values);
}

bool yb_ybasic::compiledassign(yb_lex& lex, std::uint32_t record, yb_holder* target)
{
    return yb_tier::assign(lex, record, target);
}

int yb_ybasic::compiledcompare(yb_lex& lex, std::uint32_t left, std::uint32_t right, int relation)
{
    return yb_tier::compare(lex, left, right, relation);
}

// The run loop.  Between statements it passes over line ends (unless step
// mode stops there) and label numbers.  A statement that jumps (GOTO, GOSUB,
// RETURN, NEXT) may pass them itself and land on the statement beyond, and so
// may compiled statements, which resume where this loop would go on: the
// result is the same, since nothing else happens at a line end unless step
// mode or a break after the jumping statement stops there.
int yb_ybasic::runloop()
{
    remaining = budget;
    budgetofrun = budget;
    if (budget)
        attention.store(true);
    // An expire() that came between runs finds no statement in progress: it
    // stops this run in front of its first statement, as an interrupt does,
    // instead of failing the first lexeme read.
    expired.store(false);
    lexprog.get_lex();
    for (;;) {
        if (endflag) {
            lexprog.putbacklex();
            stopcode = ENDOPERATORDETECT;
            if (waitingforinput) {
                waitingforinput = endflag = false;
                stopcode = INPUTWAITEND;
                // The INPUT runs again from its start once input has come:
                // a line breakpoint in front of it has stopped already.
                linebreakpassed = static_cast<std::uint32_t>(std::streamoff(lexprog.putbackpos));
            }
            break;
        }
        int type = lexprog.gettype();
        if (compiling && (type == lex_operator || type == lex_variable || type == lex_array) && yb_tier::run(lexprog))
            continue;
        if (type == lex_operator) {
            if (breakatline() || pausebeforestatement())
                break;
            linebreakpassed = nolinebreak;
            yb_operator* e = lexprog.foundoperator;
            curoperator = e;
            if (e->before == flbreak_on && stopcode != BREAKBEFOREOPERATOR && stopcode != INPUTWAITEND) {
                lexprog.putbacklex();
                stopcode = BREAKBEFOREOPERATOR;
                break;
            }
            stopcode = 0;
            e->run(&lexprog);
            if (curoperator->after == flbreak_on && !waitingforinput) {
                lexprog.putbacklex();
                stopcode = BREAKAFTEROPERATOR;
                break;
            }
        } else if (type == lex_eol) {
            if (stepmode == 1) {
                stopcode = EOLEND;
                break;
            }
            lexprog.get_lex();
        } else if (type == lex_variable || type == lex_array || type == lex_undefined) {
            if (breakatline() || pausebeforestatement())
                break;
            linebreakpassed = nolinebreak;
            lexprog.workvariable(lexprog.extractvar()->get());
        } else if (type == lex_decimal) {
            lexprog.get_lex(); // a line label
        } else if (type == lex_function) {
            if (breakatline() || pausebeforestatement())
                break;
            linebreakpassed = nolinebreak;
            yb_holder result;
            lexprog.callfunction(lexprog.foundfun, &result);
        } else if (type == lex_endfile) {
            stopcode = ENDFILEEND;
            break;
        } else if (type == lex_at) {
            stopcode = BREAKPOINTEND;
            break;
        } else {
            yb_errorgeneration(yb_err3);
        }
    }
    stoppos = lexprog.getptr();
    timestop = now();
    return stopcode;
}

// The statement in front of the lexer stays unread, so that run continues
// with it.  The first statement after a break before it runs at once: it
// stopped there already.
bool yb_ybasic::pausenow()
{
    if (stopcode == BREAKBEFOREOPERATOR) {
        --remaining;
        return false;
    }
    if (!budget)
        attention.store(false);
    // Lowered before the interrupt is taken, so that one arriving meanwhile
    // raises it again.
    if (urgent.load(std::memory_order_relaxed)) {
        urgent.store(false);
        expired.store(false);
        interruptseen = false;
    }
    if (interrupted.exchange(false)) {
        stopcode = INTERRUPTEND;
    } else if (budget && remaining == 0) {
        stopcode = BUDGETEND;
    } else {
        --remaining;
        return false;
    }
    lexprog.putbacklex();
    return true;
}

void yb_ybasic::lookinside()
{
    if (!running && !loading)
        return;
    if (expired.load()) {
        spendinterrupt();
        yb_errorgeneration(yb_errtimelimit);
    }
    if (!interrupted.load())
        return;
    auto now = std::chrono::steady_clock::now();
    if (!interruptseen) {
        interruptseen = true;
        interruptsince = now;
        return;
    }
    if (now - interruptsince < yb_interruptgrace)
        return;
    spendinterrupt();
    yb_errorgeneration(yb_errinterrupted);
}

void yb_ybasic::spendinterrupt()
{
    urgent.store(false);
    expired.store(false);
    interrupted.store(false);
    interruptseen = false;
}

void yb_ybasic::reset(int full)
{
    checkidle();
    yb_memscope scope(memory);
    clear(full);
}

// reset without the check: STOP and END reset from inside the run.
void yb_ybasic::clear(int full)
{
    ++jumpgeneration;
    ++labelgeneration;
    yb_disposetable<yb_label>(labeltable);
    yb_disposetable<yb_label>(fortable);
    gosubstack.removeall();
    if (full != 1)
        return;
    if (datapool)
        dataleft = lexdata.putbackpos;
    lexdata.setin(nullptr);
    delete datapool;
    datapool = nullptr;
    ++tablegeneration;
    yb_disposetable<yb_varbase>(vartable);
    yb_disposetable<yb_varbase>(arraytable);
    closeallchannels();
}

// Every name the lexer reads is first tried as a keyword, so the keywords
// are indexed by their first character; the slots themselves never move.
void yb_ybasic::indexoperators()
{
    for (auto& entry : operatorindex)
        entry.clear();
    for (unsigned i = 0; i < yb_maxnumoperator && operators[i].name.getcount() != 0; ++i)
        operatorindex[static_cast<unsigned char>(operators[i].name[0])].push_back(static_cast<unsigned char>(i));
}

yb_operator* yb_ybasic::findoperator(const yb_type_namestatic& name)
{
    if (name.getcount() == 0)
        return nullptr;
    for (unsigned char i : operatorindex[static_cast<unsigned char>(name[0])])
        if (operators[i].name == name)
            return &operators[i];
    return nullptr;
}

void yb_ybasic::definearray(const yb_type_namestatic& name, yb_indexvect* sizes)
{
    std::unique_ptr<yb_vararray> array(new yb_vararray(name, sizes));
    ++tablegeneration;
    yb_replacecommon<yb_varbase>(array.get(), arraytable);
    array.release();
}

yb_varone* yb_ybasic::createscalar(const yb_type_namestatic& name)
{
    std::unique_ptr<yb_varone> var(new yb_varone(name));
    ++tablegeneration;
    vartable.put(var.get(), yb_tablekey(name).tablehash());
    return var.release();
}

void yb_ybasic::putfor(yb_label* record)
{
    putfor(record, yb_tablekey(yb_type_namestatic(record->getdata(), record->getcount())).tablehash());
}

void yb_ybasic::putfor(yb_label* record, std::uint64_t hash)
{
    std::unique_ptr<yb_label> owned(record);
    ++jumpgeneration;
    static_cast<yb_forlabel*>(record)->sequence = ++forsequence;
    yb_replacecommon<yb_label>(record, yb_tablekey(yb_type_namestatic(record->getdata(), record->getcount()), hash),
                               fortable);
    owned.release();
}

void yb_ybasic::renewfor(yb_label* record)
{
    ++jumpgeneration;
    static_cast<yb_forlabel*>(record)->sequence = ++forsequence;
}

void yb_ybasic::pushgosub(std::streampos pos)
{
    if (gosubstack.getcount() >= yb_maxgosubdepth)
        yb_errorgeneration(yb_errgosubdepth);
    gosubstack.seek(0);
    gosubstack.putb(pos);
}

bool yb_ybasic::popgosub(std::streampos* pos)
{
    gosubstack.seek(0);
    return gosubstack.extract(pos);
}

yb_filechannel* yb_ybasic::getchannel(int number)
{
    channelfind f(number);
    void** slot = channeltable.findobj(f);
    return slot ? static_cast<yb_filechannel*>(*slot) : nullptr;
}

// Under a root the name is resolved before anything else, so that a denied
// OPEN leaves the channel of its number open, as a denial by the policy does.
void yb_ybasic::openchannel(int number, const std::string& given, const char* filename, bool output)
{
    yb_rootname resolved;
    if (fileroot.active() && fileroot.open(filename, output, &resolved) == yb_rootdenied)
        yb_errorgeneration(yb_errfiledenied);
    closechannel(number);
    if (channelcount >= yb_maxchannels)
        yb_errorgeneration(yb_errchannels);
    std::unique_ptr<yb_filechannel> channel(fileroot.active() ? new yb_filechannel(number)
                                                              : new yb_filechannel(number, filename, output));
    if (fileroot.active())
        resolved.bind(*channel, output);
    channel->given = given;
    channel->output = output;
    channeltable.put(channel.get(), static_cast<unsigned char>(number));
    channel.release();
    ++channelcount;
}

std::string yb_ybasic::permitfile(const std::string& name, yb_fileaccess access)
{
    std::string path = name;
    if (filepolicy && !filepolicy(name.c_str(), access, path))
        yb_errorgeneration(yb_errfiledenied);
    return path;
}

// A file that is missing or cannot be removed is passed over silently.
void yb_ybasic::removefile(const std::string& path)
{
    if (!fileroot.active())
        std::remove(path.c_str());
    else if (fileroot.remove(path.c_str()) == yb_rootdenied)
        yb_errorgeneration(yb_errfiledenied);
}

void yb_ybasic::closechannel(int number)
{
    channelfind f(number);
    mlist<void*, unsigned>& bucket = channeltable.bucket(f.gethash());
    if (!bucket.findobj(0, bucket.getcount(), f))
        return;
    void* entry;
    bucket.extract(&entry);
    delete static_cast<yb_filechannel*>(entry);
    --channelcount;
}

void yb_ybasic::closeallchannels()
{
    yb_disposetable<yb_filechannel>(channeltable);
    channelcount = 0;
}

bool yb_ybasic::setbreak(const char* name, flbreak before, flbreak after)
{
    if (!name)
        return false;
    yb_operator* e = findoperator(yb_type_namestatic(name));
    if (!e)
        return false;
    e->before = before;
    e->after = after;
    return true;
}

// Reading a file opens it in binary mode, so that no line end is translated.
yb_filechannel::yb_filechannel(int number, const char* filename, bool output)
    : yb_memheld(yb_memfootprint(yb_channelbuffer)),
      std::fstream(filename, output ? std::ios_base::out | std::ios_base::trunc
                                    : std::ios_base::in | std::ios_base::binary),
      number(number)
{
}

yb_filechannel::yb_filechannel(int number) : yb_memheld(yb_memfootprint(yb_channelbuffer)), number(number) {}
