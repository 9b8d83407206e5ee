// restore(): puts a program back in the state a snapshot holds.  Everything
// that can refuse the snapshot (its bytes, its sizes, the memory it needs,
// the files of its channels) is checked before anything changes, so that a
// refused snapshot leaves the interpreter as it was.
#include <cstring>
#include <new>
#include <set>

#include "../statements/yb_forlabel.h"
#include "ybasic.h"
#include "yb_snapshotformat.h"

// What the first reading of a snapshot found, for the second to build.
struct yb_snapplan {
    std::uint64_t position = 0;
    std::uint32_t stopcode = 0;
    bool endflag = false;
    std::uint32_t linebreakpassed = 0;
    bool labels = false;
    std::uint64_t inputpos = yb_snapnopos;
    std::int32_t stepmode = 0;
    std::vector<std::pair<bool, bool>> flags;
    std::uint64_t random = 0;
    bool data = false;
    std::uint64_t datasize = 0;
    std::uint64_t dataread = 0;
    // Where the sections of values begin, read again while building.
    std::size_t scalars = 0;
    std::size_t arrays = 0;
    std::size_t loops = 0;
    std::vector<std::uint64_t> gosubs;
    struct channel {
        std::int32_t number;
        std::string given;
        bool output;
        std::uint64_t position;
        std::uint64_t size;
        std::ios_base::iostate state;
    };
    std::vector<channel> channels;
    // What the variables will take in memory, about.
    std::uint64_t memory = 0;
};

// A channel's file as the checks found it, to be opened by the commit.
struct yb_stagedchannel {
    const yb_snapplan::channel* saved = nullptr;
    // The path to open: the policy's answer, or the handle path of the
    // file the root found (whose handles it holds).
    std::string path;
    std::unique_ptr<yb_rootname> resolved;
};

namespace {
// Per value object and per variable, as the tables charge them, about.
const std::uint64_t valuecost = 24;
const std::uint64_t variablecost = 96;
// The last stop code a snapshot may hold.
const std::uint32_t lastsavedstop = LINEBREAKEND;

int typeofname(const std::string& name)
{
    if (!name.empty() && name.back() == '%')
        return isa_int;
    if (!name.empty() && name.back() == '$')
        return isa_string;
    return isa_float;
}

// A variable's or a loop's name: a program name, with the type it selects.
// A loop over an element is keyed by the array's name and the element's
// index, a few digits longer.
const std::size_t longestkey = yb_maxlengthstring + 16;

std::string readname(yb_snapreader& r, std::size_t longest = yb_maxlengthstring - 1)
{
    std::string name = r.text(longest);
    if (name.empty() || std::memchr(name.data(), 0, name.size()))
        yb_errorgeneration(yb_errsnapsize);
    return name;
}

// A value of the type: its text length is charged to the estimate.
void checkvalue(yb_snapreader& r, int type, std::uint64_t* memory)
{
    if (type == isa_string) {
        std::size_t from = r.offset();
        r.skiptext(yb_maxstringvalue);
        *memory += r.offset() - from;
    } else {
        r.u32();
    }
}

int checktypedvalue(yb_snapreader& r, std::uint64_t* memory)
{
    int type = r.u8();
    if (type > isa_string)
        yb_errorgeneration(yb_errsnapsize);
    checkvalue(r, type, memory);
    return type;
}

yb_var* readvalue(yb_snapreader& r, int type)
{
    if (type == isa_int)
        return new yb_int(r.i32());
    if (type == isa_float)
        return new yb_float(r.f32());
    std::string text = r.text(yb_maxstringvalue);
    return new yb_str(text.c_str(), static_cast<unsigned>(text.size() + 1));
}

void checkposition(std::uint64_t position, std::uint64_t textsize)
{
    if (position > textsize)
        yb_errorgeneration(yb_errsnapsize);
}

// Unique names in one table.
void checkunique(std::set<std::string>& seen, const std::string& name)
{
    if (!seen.insert(name).second)
        yb_errorgeneration(yb_errsnapsize);
}

// Puts the value into a holder that holds the default of its type.
void replacevalue(yb_holder* holder, yb_var* value)
{
    std::unique_ptr<yb_var> owned(value);
    holder->clear();
    holder->setptr(owned.release());
}

// The memory limit is lifted while the state is built: the estimate has
// held the state to it, and the tables of the state it replaces have just
// been emptied.
class liftedlimit {
public:
    explicit liftedlimit(yb_memaccount& account) : account(account), limit(account.getlimit())
    {
        account.setlimit(0);
    }
    ~liftedlimit() { account.setlimit(limit); }
    liftedlimit(const liftedlimit&) = delete;
    liftedlimit& operator=(const liftedlimit&) = delete;

private:
    yb_memaccount& account;
    std::size_t limit;
};
} // namespace

void yb_ybasic::restore(const char* bytes, std::size_t size)
{
    checkidle();
    if (!lexprog.in)
        yb_errorgeneration(yb_errsnapprogram);
    yb_memscope scope(memory);
    try {
        yb_snapreader r(bytes ? bytes : "", bytes ? size : 0);
        yb_snapplan plan;
        checksnapshot(r, plan);
        if (memory.getlimit() && plan.memory > memory.getlimit())
            yb_errorgeneration(yb_errsnapmemory);
        std::unique_ptr<yb_datapool> pool = rebuildpool(plan);
        std::vector<yb_stagedchannel> channels = checkchannelfiles(plan);
        liftedlimit lifted(memory);
        commitsnapshot(r, plan, channels, std::move(pool));
    } catch (const std::bad_alloc& failure) {
        yb_allocfailed(failure);
    }
}

void yb_ybasic::checksnapshot(yb_snapreader& r, yb_snapplan& plan)
{
    std::string text = programtext();
    r.begin("PROG");
    std::uint64_t textsize = r.u64();
    std::uint64_t digest = r.u64();
    r.end();
    if (textsize != text.size() || digest != yb_snaphash(text.data(), text.size()))
        yb_errorgeneration(yb_errsnapprogram);

    r.begin("RUN ");
    plan.position = r.u64();
    checkposition(plan.position, textsize);
    plan.stopcode = r.u32();
    if (plan.stopcode > lastsavedstop)
        yb_errorgeneration(yb_errsnapsize);
    plan.endflag = r.u8() != 0;
    plan.linebreakpassed = r.u32();
    plan.labels = r.u8() != 0;
    plan.inputpos = r.u64();
    r.end();

    r.begin("BRKS");
    plan.stepmode = r.i32();
    std::uint32_t slots = r.u32();
    unsigned have = 0;
    while (have < yb_maxnumoperator && operators[have].name.getcount() != 0)
        ++have;
    if (slots != have)
        yb_errorgeneration(yb_errsnapsize);
    for (unsigned i = 0; i < slots; ++i) {
        std::string name = r.text(yb_maxlengthstring);
        if (name != std::string(operators[i].name.getdata(), operators[i].name.getcount() - 1))
            yb_errorgeneration(yb_errsnapsize);
        bool before = r.u8() != 0;
        bool after = r.u8() != 0;
        plan.flags.emplace_back(before, after);
    }
    r.end();

    r.begin("RAND");
    plan.random = r.u64();
    r.end();

    r.begin("DATA");
    plan.data = r.u8() != 0;
    plan.datasize = r.u64();
    r.u64();
    plan.dataread = r.u64();
    if (plan.data && plan.dataread > plan.datasize)
        yb_errorgeneration(yb_errsnapsize);
    r.end();

    checkvariables(r, plan);
    checkstacks(r, plan, textsize);
    checkchannels(r, plan);
    if (!r.atend())
        yb_errorgeneration(yb_errsnapsize);
}

void yb_ybasic::checkvariables(yb_snapreader& r, yb_snapplan& plan)
{
    std::set<std::string> seen;
    r.begin("VARS");
    plan.scalars = r.offset();
    std::uint32_t count = r.u32();
    r.needs(count, 4 + 1 + 1 + 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string name = readname(r);
        checkunique(seen, name);
        if (checktypedvalue(r, &plan.memory) != typeofname(name))
            yb_errorgeneration(yb_errsnapsize);
        plan.memory += variablecost + valuecost + name.size();
    }
    r.end();

    seen.clear();
    r.begin("ARRS");
    plan.arrays = r.offset();
    count = r.u32();
    r.needs(count, 4 + 1 + 1 + 4 + 4 + 4);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string name = readname(r);
        checkunique(seen, name);
        if (r.u8() != typeofname(name))
            yb_errorgeneration(yb_errsnapsize);
        std::uint32_t dimensions = r.u32();
        if (dimensions == 0 || dimensions > yb_maxarraydimention)
            yb_errorgeneration(yb_errsnapsize);
        std::uint64_t total = 1;
        for (std::uint32_t d = 0; d < dimensions; ++d) {
            std::uint32_t size = r.u32();
            total *= size;
            if (size == 0 || total > yb_maxarrayelements)
                yb_errorgeneration(yb_errsnapsize);
        }
        plan.memory += variablecost + name.size() + total * (valuecost + sizeof(yb_holder));
        if (typeofname(name) == isa_string) {
            r.needs(total, 4);
            for (std::uint64_t e = 0; e < total; ++e)
                checkvalue(r, isa_string, &plan.memory);
        } else {
            r.needs(total, 4);
            r.seek(r.offset() + static_cast<std::size_t>(total) * 4);
        }
    }
    r.end();
}

void yb_ybasic::checkstacks(yb_snapreader& r, yb_snapplan& plan, std::uint64_t textsize)
{
    r.begin("GOSB");
    std::uint32_t depth = r.u32();
    if (depth > yb_maxgosubdepth)
        yb_errorgeneration(yb_errsnapsize);
    r.needs(depth, 8);
    for (std::uint32_t i = 0; i < depth; ++i) {
        plan.gosubs.push_back(r.u64());
        checkposition(plan.gosubs.back(), textsize);
    }
    r.end();

    std::set<std::string> seen;
    r.begin("FORS");
    plan.loops = r.offset();
    r.u64();
    std::uint32_t count = r.u32();
    r.needs(count, 4 + 1 + 8 + 5 + 5 + 1 + 8);
    for (std::uint32_t i = 0; i < count; ++i) {
        checkunique(seen, readname(r, longestkey));
        checkposition(r.u64(), textsize);
        checktypedvalue(r, &plan.memory);
        checktypedvalue(r, &plan.memory);
        if (r.u8() > yb_var::if_notequ)
            yb_errorgeneration(yb_errsnapsize);
        r.u64();
        plan.memory += variablecost + 2 * valuecost;
    }
    r.end();
}

void yb_ybasic::checkchannels(yb_snapreader& r, yb_snapplan& plan)
{
    r.begin("CHAN");
    std::uint32_t count = r.u32();
    if (count > yb_maxchannels)
        yb_errorgeneration(yb_errsnapsize);
    std::set<std::int32_t> numbers;
    for (std::uint32_t i = 0; i < count; ++i) {
        yb_snapplan::channel c;
        c.number = r.i32();
        c.given = r.text(yb_maxlengthstring - 1);
        std::uint8_t mode = r.u8();
        c.position = r.u64();
        c.size = r.u64();
        std::uint8_t state = r.u8();
        c.state = static_cast<std::ios_base::iostate>(state) & yb_snapstreamflags;
        if (mode > 1 || c.state != static_cast<std::ios_base::iostate>(state) || !numbers.insert(c.number).second || std::memchr(c.given.data(), 0, c.given.size()))
            yb_errorgeneration(yb_errsnapsize);
        c.output = mode == 1;
        plan.memory += yb_channelbuffer;
        plan.channels.push_back(std::move(c));
    }
    r.end();
}

// Each channel's file is asked of the policy and the root again, as OPEN
// asks, and must still be long enough; it is opened only when the restore
// can no longer be refused (openchannels), so that a refused restore
// touches no file.  A channel whose file was not open comes back with none.
std::vector<yb_stagedchannel> yb_ybasic::checkchannelfiles(const yb_snapplan& plan)
{
    std::vector<yb_stagedchannel> staged;
    for (const yb_snapplan::channel& c : plan.channels) {
        yb_stagedchannel s;
        s.saved = &c;
        if (c.position != yb_snapnopos) {
            s.path = permitfile(c.given, c.output ? yb_filewrite : yb_fileread);
            if (fileroot.active()) {
                s.resolved.reset(new yb_rootname);
                yb_rootstatus status = fileroot.open(s.path.c_str(), c.output, s.resolved.get());
                if (status == yb_rootdenied)
                    yb_errorgeneration(yb_errfiledenied);
                s.path = status == yb_rootfound ? s.resolved->filepath() : std::string();
            }
            if (s.path.empty() || !yb_resumable(s.path.c_str(), c.output, c.position, c.size))
                yb_errorgeneration(yb_errsnapchannel);
        }
        staged.push_back(std::move(s));
    }
    return staged;
}

// A file that went away since it was checked leaves its channel failed, as
// an OPEN of a missing file does.
void yb_ybasic::openchannels(std::vector<yb_stagedchannel>& staged)
{
    for (yb_stagedchannel& s : staged) {
        const yb_snapplan::channel& c = *s.saved;
        std::unique_ptr<yb_filechannel> channel(new yb_filechannel(c.number));
        channel->given = c.given;
        channel->output = c.output;
        if (s.path.empty() || !yb_resumefile(s.path.c_str(), c.output, c.position, c.size, *channel))
            channel->setstate(std::ios_base::failbit);
        channel->setstate(c.state);
        channeltable.put(channel.get(), static_cast<unsigned char>(channel->number));
        channel.release();
        ++channelcount;
    }
}

// The DATA pool made again from the program, and the item READ takes next
// read once from it: a position inside an item is refused here, before
// anything changes.  The program stream is put back where it stood.
std::unique_ptr<yb_datapool> yb_ybasic::rebuildpool(const yb_snapplan& plan)
{
    std::unique_ptr<yb_datapool> pool(new yb_datapool);
    // Read as a load reads, keeping no lexeme; then the stream stands where
    // it stood, with the flags it had.
    std::istream* in = lexprog.in;
    std::streampos here = lexprog.getptr();
    std::ios_base::iostate flags = in->rdstate();
    bool wasloading = loading;
    auto putback = [&] {
        yb_seekg(in, here);
        in->clear(flags);
        loading = wasloading;
    };
    loading = true;
    try {
        yb_seekg(in, 0);
        fillpool(*pool);
    } catch (...) {
        putback();
        throw;
    }
    putback();
    if (plan.dataread > static_cast<std::uint64_t>(pool->rdbuf()->pubseekoff(0, std::ios_base::end, std::ios_base::in)))
        yb_errorgeneration(yb_errsnapsize);
    yb_lex probe(nullptr, this);
    probe.setin(pool.get());
    yb_seekg(pool.get(), std::streampos(static_cast<std::streamoff>(plan.dataread)));
    try {
        probe.get_lex();
    } catch (const yb_err&) {
        yb_errorgeneration(yb_errsnapsize);
    }
    return pool;
}

void yb_ybasic::commitsnapshot(yb_snapreader& r, const yb_snapplan& plan,
                               std::vector<yb_stagedchannel>& channels, std::unique_ptr<yb_datapool> pool)
{
    clear(1);
    if (plan.labels) {
        yb_seekg(lexprog.in, 0);
        scanlabels();
    }
    // The DATA lexer's current item is read again from the pool, also when
    // a STOP or END has let go of the pool since: READ then finds what it
    // found before.
    datapool = pool.release();
    // RESTORE goes back to where the lexer is attached.
    yb_seekg(datapool, 0);
    lexdata.setin(datapool);
    yb_seekg(datapool, std::streampos(static_cast<std::streamoff>(plan.dataread)));
    lexdata.get_lex();
    if (!plan.data) {
        dataleft = lexdata.putbackpos;
        lexdata.setin(nullptr);
        delete datapool;
        datapool = nullptr;
    }
    buildvariables(r, plan);
    buildstacks(r, plan);
    openchannels(channels);

    stepmode = plan.stepmode;
    for (std::size_t i = 0; i < plan.flags.size(); ++i) {
        operators[i].before = plan.flags[i].first ? flbreak_on : flbreak_off;
        operators[i].after = plan.flags[i].second ? flbreak_on : flbreak_off;
    }
    yb_setrandomstate(plan.random);
    stopcode = static_cast<int>(plan.stopcode);
    endflag = plan.endflag;
    waitingforinput = false;
    linebreakpassed = plan.linebreakpassed;
    yb_seekg(lexprog.in, std::streampos(static_cast<std::streamoff>(plan.position)));
    stoppos = lexprog.getptr();
    restoreinput(plan.inputpos);
}

void yb_ybasic::buildvariables(yb_snapreader& r, const yb_snapplan& plan)
{
    r.seek(plan.scalars);
    std::uint32_t count = r.u32();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string name = r.text(yb_maxlengthstring);
        int type = r.u8();
        yb_varone* var = createscalar(yb_type_namestatic(name.c_str(), static_cast<unsigned>(name.size() + 1)));
        replacevalue(var->get(), readvalue(r, type));
    }

    r.seek(plan.arrays);
    count = r.u32();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string name = r.text(yb_maxlengthstring);
        int type = r.u8();
        yb_indexvect sizes;
        sizes.recount(r.u32());
        for (unsigned d = 0; d < sizes.getcount(); ++d)
            sizes[d] = r.u32();
        yb_type_namestatic key(name.c_str(), static_cast<unsigned>(name.size() + 1));
        definearray(key, &sizes);
        auto* array = yb_findcommon<yb_vararray>(key, arraytable);
        if (type == isa_string) {
            for (unsigned e = 0; e < array->count(); ++e)
                replacevalue(array->at(e), readvalue(r, type));
            continue;
        }
        const char* p = r.bulk(std::size_t(array->count()) * 4);
        for (unsigned e = 0; e < array->count(); ++e, p += 4) {
            std::uint32_t bits = yb_snapget32(p);
            yb_var* element = array->at(e)->getptr();
            if (type == isa_int)
                static_cast<yb_int*>(element)->value = static_cast<std::int32_t>(bits);
            else
                std::memcpy(&static_cast<yb_float*>(element)->value, &bits, sizeof bits);
        }
    }
}

void yb_ybasic::buildstacks(yb_snapreader& r, const yb_snapplan& plan)
{
    for (std::uint64_t position : plan.gosubs)
        pushgosub(std::streampos(static_cast<std::streamoff>(position)));

    r.seek(plan.loops);
    std::uint64_t sequence = r.u64();
    std::uint32_t count = r.u32();
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string name = r.text(longestkey);
        std::uint64_t body = r.u64();
        std::unique_ptr<yb_var> limit(readvalue(r, r.u8()));
        std::unique_ptr<yb_var> step(readvalue(r, r.u8()));
        auto condition = static_cast<yb_var::yb_type_if>(r.u8());
        yb_type_name key(yb_type_namestatic(name.c_str(), static_cast<unsigned>(name.size() + 1)));
        auto* loop = new yb_forlabel(key, std::streampos(static_cast<std::streamoff>(body)), limit.release(),
                                     step.release(), condition);
        putfor(loop);
        loop->sequence = r.u64();
    }
    forsequence = sequence;
}

// The console input stands where it stood: an INPUT after the restore reads
// what it would have read.  A stream that cannot seek is left alone.
void yb_ybasic::restoreinput(std::uint64_t position)
{
    std::istream* in = lexinput.in;
    if (!in || !in->rdbuf() || position == yb_snapnopos)
        return;
    std::streampos to(static_cast<std::streamoff>(position));
    if (in->rdbuf()->pubseekpos(to, std::ios_base::in) == to)
        in->clear(in->rdstate() & ~(std::ios_base::eofbit | std::ios_base::failbit));
}
