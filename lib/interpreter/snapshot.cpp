// snapshot(): the whole state of a program between two statements, as bytes
// in the format of SNAPSHOT.md.
#include <algorithm>
#include <cstring>
#include <new>

#include "../statements/yb_forlabel.h"
#include "ybasic.h"
#include "yb_snapshotformat.h"

namespace {
// A name's text without its terminating NUL.
std::string nameof(const yb_type_name& name) { return std::string(name.getdata(), name.getcount() - 1); }

// A value of a known type: the field the type selects.
void writevalue(yb_snapwriter& w, yb_var* value)
{
    switch (value->isA()) {
    case isa_int:
        w.i32(static_cast<yb_int*>(value)->value);
        break;
    case isa_float:
        w.f32(static_cast<yb_float*>(value)->value);
        break;
    default: {
        const yb_type_string& text = static_cast<yb_str*>(value)->text;
        w.text(text.getdata(), text.getcount() - 1);
    }
    }
}

// Numbers go in one block: the elements of a numeric array all have its type.
void writeelements(yb_snapwriter& w, yb_vararray* array)
{
    int type = array->at(0)->getptr()->isA();
    if (type == isa_string) {
        for (unsigned i = 0; i < array->count(); ++i)
            writevalue(w, array->at(i)->getptr());
        return;
    }
    char* p = w.extend(std::size_t(array->count()) * 4);
    for (unsigned i = 0; i < array->count(); ++i, p += 4) {
        yb_var* v = array->at(i)->getptr();
        std::uint32_t bits;
        if (type == isa_int)
            bits = static_cast<std::uint32_t>(static_cast<yb_int*>(v)->value);
        else
            std::memcpy(&bits, &static_cast<yb_float*>(v)->value, sizeof bits);
        yb_snapput32(p, bits);
    }
}

void writetypedvalue(yb_snapwriter& w, yb_var* value)
{
    w.u8(static_cast<unsigned>(value->isA()));
    writevalue(w, value);
}

// Entries of a table in the order of their names, so that one state always
// gives the same bytes.
template <class T>
std::vector<T*> byname(const yb_table& table)
{
    std::vector<T*> entries;
    table.foreach([&](void* entry) { entries.push_back(static_cast<T*>(entry)); });
    std::sort(entries.begin(), entries.end(), [](T* a, T* b) { return nameof(*a) < nameof(*b); });
    return entries;
}

// Where a stream stands, read from its buffer so that the host's stream
// keeps its state flags; none for a stream that cannot tell.
std::uint64_t positionof(std::istream* in)
{
    std::streambuf* sb = in ? in->rdbuf() : nullptr;
    if (!sb)
        return yb_snapnopos;
    std::streamoff pos = sb->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    return pos < 0 ? yb_snapnopos : static_cast<std::uint64_t>(pos);
}
} // namespace

// The pool's size, found by a seek to its end: READ's position is put back.
std::uint64_t yb_ybasic::poolsize()
{
    std::streambuf* sb = datapool->rdbuf();
    std::streampos here = sb->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    std::streamoff end = sb->pubseekoff(0, std::ios_base::end, std::ios_base::in);
    sb->pubseekpos(here, std::ios_base::in);
    return end < 0 ? 0 : static_cast<std::uint64_t>(end);
}

std::string yb_ybasic::snapshot()
{
    checkidle();
    if (!lexprog.in)
        yb_errorgeneration(yb_errsnapprogram);
    try {
        yb_snapwriter w;
        writeprogram(w);
        writerun(w);
        writevariables(w);
        writestacks(w);
        writechannels(w);
        return w.finish();
    } catch (const std::bad_alloc& failure) {
        yb_allocfailed(failure);
    }
}

void yb_ybasic::writeprogram(yb_snapwriter& w)
{
    std::string text = programtext();
    w.begin("PROG");
    w.u64(text.size());
    w.u64(yb_snaphash(text.data(), text.size()));
    w.end();
}

void yb_ybasic::writerun(yb_snapwriter& w)
{
    w.begin("RUN ");
    w.u64(positionof(lexprog.in));
    w.u32(static_cast<std::uint32_t>(stopcode));
    w.u8(endflag);
    w.u32(linebreakpassed);
    w.u8(labeltable.getcount() != 0);
    w.u64(positionof(lexinput.in));
    w.end();

    w.begin("BRKS");
    w.i32(stepmode);
    unsigned slots = 0;
    while (slots < yb_maxnumoperator && operators[slots].name.getcount() != 0)
        ++slots;
    w.u32(slots);
    for (unsigned i = 0; i < slots; ++i) {
        w.text(operators[i].name.getdata(), operators[i].name.getcount() - 1);
        w.u8(operators[i].before == flbreak_on);
        w.u8(operators[i].after == flbreak_on);
    }
    w.end();

    w.begin("RAND");
    w.u64(yb_randomstate());
    w.end();

    w.begin("DATA");
    w.u8(datapool != nullptr);
    w.u64(datapool ? poolsize() : 0);
    w.u64(datapool ? static_cast<std::uint64_t>(std::streamoff(lexdata.startpos)) : 0);
    // Kept when a STOP or END has let go of the pool: the item read last
    // stays the DATA lexer's current one.
    std::streamoff read = datapool ? std::streamoff(lexdata.putbackpos) : std::streamoff(dataleft);
    w.u64(static_cast<std::uint64_t>(std::max<std::streamoff>(0, read)));
    w.end();
}

void yb_ybasic::writevariables(yb_snapwriter& w)
{
    std::vector<yb_varone*> scalars = byname<yb_varone>(vartable);
    w.begin("VARS");
    w.u32(static_cast<std::uint32_t>(scalars.size()));
    for (yb_varone* var : scalars) {
        w.text(var->getdata(), var->getcount() - 1);
        writetypedvalue(w, var->get()->getptr());
    }
    w.end();

    std::vector<yb_vararray*> arrays = byname<yb_vararray>(arraytable);
    w.begin("ARRS");
    w.u32(static_cast<std::uint32_t>(arrays.size()));
    for (yb_vararray* array : arrays) {
        w.text(array->getdata(), array->getcount() - 1);
        w.u8(static_cast<unsigned>(array->at(0)->getptr()->isA()));
        unsigned count = 0;
        const unsigned* sizes = array->getsize(&count);
        w.u32(count);
        for (unsigned i = 0; i < count; ++i)
            w.u32(sizes[i]);
        writeelements(w, array);
    }
    w.end();
}

void yb_ybasic::writestacks(yb_snapwriter& w)
{
    w.begin("GOSB");
    unsigned depth = gosubstack.getcount();
    w.u32(depth);
    // The list holds the newest return first; the section the oldest first.
    for (unsigned k = depth; k-- > 0;) {
        gosubstack.seek(k);
        w.u64(static_cast<std::uint64_t>(std::streamoff(*gosubstack.copy())));
    }
    gosubstack.seek(0);
    w.end();

    std::vector<yb_forlabel*> loops;
    fortable.foreach([&](void* entry) { loops.push_back(static_cast<yb_forlabel*>(entry)); });
    std::sort(loops.begin(), loops.end(), [](yb_forlabel* a, yb_forlabel* b) { return a->sequence < b->sequence; });
    w.begin("FORS");
    w.u64(forsequence);
    w.u32(static_cast<std::uint32_t>(loops.size()));
    for (yb_forlabel* loop : loops) {
        w.text(loop->getdata(), loop->getcount() - 1);
        w.u64(static_cast<std::uint64_t>(std::streamoff(loop->getpos())));
        writetypedvalue(w, loop->limit);
        writetypedvalue(w, loop->step);
        w.u8(static_cast<unsigned>(loop->condition));
        w.u64(loop->sequence);
    }
    w.end();
}

// Every channel's output is flushed before any is measured, so that each
// file holds everything written to it up to the positions recorded, also
// when two channels write one file.  A channel keeps its position and its
// state flags whatever its state: one that read past its end goes on from
// there with its end seen.
void yb_ybasic::writechannels(yb_snapwriter& w)
{
    std::vector<yb_filechannel*> channels;
    for (unsigned b = 0; b < channeltable.getcount(); ++b) {
        mlist<void*, unsigned>& bucket = channeltable[b];
        for (unsigned k = 0; k < bucket.getcount(); ++k) {
            bucket.seek(k);
            channels.push_back(static_cast<yb_filechannel*>(*bucket.copy()));
        }
    }
    std::sort(channels.begin(), channels.end(),
              [](yb_filechannel* a, yb_filechannel* b) { return a->number < b->number; });
    for (yb_filechannel* channel : channels)
        if (channel->output && channel->is_open())
            channel->rdbuf()->pubsync();
    w.begin("CHAN");
    w.u32(static_cast<std::uint32_t>(channels.size()));
    for (yb_filechannel* channel : channels) {
        std::uint64_t position = yb_snapnopos, size = 0;
        if (channel->is_open()) {
            std::ios_base::openmode side = channel->output ? std::ios_base::out : std::ios_base::in;
            std::streambuf* sb = channel->rdbuf();
            std::streamoff at = sb->pubseekoff(0, std::ios_base::cur, side);
            std::streamoff end = sb->pubseekoff(0, std::ios_base::end, side);
            if (at >= 0 && end >= 0 && sb->pubseekpos(at, side) == std::streampos(at)) {
                position = static_cast<std::uint64_t>(at);
                size = static_cast<std::uint64_t>(end);
            }
        }
        w.i32(channel->number);
        w.text(channel->given.data(), channel->given.size());
        w.u8(channel->output);
        w.u64(position);
        w.u64(size);
        w.u8(static_cast<unsigned>(channel->rdstate() & yb_snapstreamflags));
    }
    w.end();
}
