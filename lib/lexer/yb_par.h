// The parameter block of a function call and the host-function argument list.
#ifndef YB_PAR_H
#define YB_PAR_H

#include <ostream>
#include <streambuf>
#include <vector>

#include "../foundation/yb_memory.h"

class yb_ybasic;
class yb_lex;
struct yb_parstorage;

// Every callable function has this argument list: the interpreter, the
// argument texts, float/int/string positions (element 0 is the count), float
// values, int values and string values (NUL-terminated texts, one more NUL
// after the last).
typedef float (*yb_funfloat)(yb_ybasic*, const char*, const unsigned*, const unsigned*, const unsigned*,
                             const float*, const int*, const char*);
typedef int (*yb_funint)(yb_ybasic*, const char*, const unsigned*, const unsigned*, const unsigned*,
                         const float*, const int*, const char*);
typedef char* (*yb_funstring)(yb_ybasic*, const char*, const unsigned*, const unsigned*, const unsigned*,
                              const float*, const int*, const char*);

// Unformatted output straight into a stream's buffer, without the sentry a
// write or put builds for every call.  A buffer that takes less than all,
// or throws, leaves the stream bad, as a write would.
inline void yb_rawwrite(std::ostream* out, const char* text, std::streamsize count)
{
    if (!out->good())
        return;
    std::streambuf* sb = out->rdbuf();
    bool taken = false;
    try {
        taken = sb && sb->sputn(text, count) == count;
    } catch (...) {
    }
    if (!taken)
        out->setstate(std::ios_base::badbit);
}

inline void yb_rawput(std::ostream* out, char c)
{
    yb_rawwrite(out, &c, 1);
}

// An output string stream whose text the block reads in place.
class yb_parstream : public std::ostream {
public:
    yb_parstream() : std::ostream(&buf) {}
    const char* data() const { return buf.text.data(); }
    std::size_t size() const { return buf.text.size(); }
    void reset()
    {
        buf.text.clear();
        buf.overlimit = false;
        clear();
    }
    bool overlimit() const { return buf.overlimit; }
    std::size_t capacity() const { return buf.text.capacity(); }
    // Gives a large buffer back, so that a block kept for later calls holds
    // little memory.
    void trim(std::size_t keep)
    {
        if (buf.text.capacity() > keep)
            decltype(buf.text)().swap(buf.text);
    }

private:
    // The text is charged to the interpreter as it grows; a charge over the
    // limit takes nothing and is remembered, so that the call fails with the
    // limit's error and not as a broken stream.
    struct textbuf : std::streambuf {
        std::vector<char, yb_countedallocator<char>> text;
        bool overlimit = false;
        int overflow(int c) override
        {
            if (c == traits_type::eof())
                return traits_type::not_eof(c);
            char ch = static_cast<char>(c);
            return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
        }
        std::streamsize xsputn(const char* s, std::streamsize n) override
        {
            try {
                text.insert(text.end(), s, s + n);
            } catch (const yb_memlimit&) {
                overlimit = true;
                return 0;
            }
            return n;
        }
    };
    textbuf buf;
};

// The storage of released blocks, kept by its interpreter for the next call:
// setting up the streams costs far more than a call's arguments.
class yb_parshelf {
public:
    yb_parshelf() = default;
    yb_parshelf(const yb_parshelf&) = delete;
    yb_parshelf& operator=(const yb_parshelf&) = delete;
    ~yb_parshelf() { clear(); }
    yb_parstorage* take();
    void give(yb_parstorage* storage);
    void clear();

private:
    std::vector<yb_parstorage*, yb_countedallocator<yb_parstorage*>> kept;
};

// The arguments of one call, sorted by type.  Empty (all null) or filled
// between work and deletepar; the block owns everything it points to.
class yb_par {
public:
    yb_par() { initpar(); }
    yb_par(const yb_par&) = delete;
    yb_par& operator=(const yb_par&) = delete;
    ~yb_par() { deletepar(); }

    void initpar();
    // Allocates the storage and reads the argument list of the call whose
    // function name is the lexer's current lexeme.
    void work(yb_lex* lex);
    void deletepar();

    unsigned* floatpos;
    unsigned* intpos;
    unsigned* strpos;
    yb_parstream* argtext;
    yb_parstream* strval;
    float* floatval;
    int* intval;

private:
    void allocate(yb_parshelf* shelf);
    // Where work took the arrays and streams from; null when a caller set
    // the fields itself (then deletepar releases each of them).
    yb_parstorage* storage;
};

#endif
