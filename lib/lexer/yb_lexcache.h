// Lexemes already read from a program held in a yb_memorybuf, keyed by the
// offset at which get_lex began.  A hit restores the lexeme and moves the
// buffer past it without reading a character again.  A name's
// classification is kept with the tables' generation: it is reused only
// while no table of variables, arrays or functions has changed since.
#ifndef YB_LEXCACHE_H
#define YB_LEXCACHE_H

#include <cstdint>
#include <unordered_map>
#include <vector>

class yb_operator;
class yb_userfun;
class yb_varone;
class yb_vararray;

struct yb_lexentry {
    std::uint32_t end;     // offset behind the lexeme
    std::uint32_t textoff; // offset of its text in the program
    std::uint16_t textlen;
    std::uint8_t kind;     // the kind, lex_undefined for every name
    bool name;
    std::uint64_t generation; // of the classification below
    int classified;
    yb_operator* foundoperator;
    yb_userfun* foundfun;
    yb_varone* foundvar;
    yb_vararray* foundarray;
};

class yb_lexcache {
public:
    // Programs above this size are read without a cache.
    static const std::size_t maxprogram = 16u << 20;

    // Forgets everything unless the cache already covers this text.
    void attach(const char* base, std::size_t size)
    {
        if (base == textbase && size == textsize)
            return;
        textbase = base;
        textsize = size;
        entries.clear();
        index.assign(size + 1, 0);
        skips.clear();
    }
    bool covers(const char* base, std::size_t size) const { return base == textbase && size == textsize; }
    yb_lexentry* find(std::size_t offset)
    {
        std::uint32_t i = offset < index.size() ? index[offset] : 0;
        return i ? &entries[i - 1] : nullptr;
    }
    yb_lexentry* add(std::size_t offset, const yb_lexentry& e)
    {
        entries.push_back(e);
        index[offset] = static_cast<std::uint32_t>(entries.size());
        return &entries.back();
    }

    // Where a skip of the given kind that begins at offset ends: a skip
    // reads only text, so its end never changes.
    bool findskip(std::size_t offset, unsigned kind, std::size_t* end) const
    {
        auto i = skips.find(offset * 4 + kind);
        if (i == skips.end())
            return false;
        *end = i->second;
        return true;
    }
    void addskip(std::size_t offset, unsigned kind, std::size_t end) { skips[offset * 4 + kind] = end; }

private:
    const char* textbase = nullptr;
    std::size_t textsize = 0;
    std::vector<std::uint32_t> index;
    std::vector<yb_lexentry> entries;
    std::unordered_map<std::size_t, std::size_t> skips;
};

#endif
