// The hash that places names in the interpreter's tables: SipHash, keyed
// once per process with random bits, so that no program can be written in
// advance whose names all land on one slot.  The 8-bit yb_hash of the
// specified API is a different function and stays as it is.
#ifndef YB_KEYEDHASH_H
#define YB_KEYEDHASH_H

#include <cstddef>
#include <cstdint>

struct yb_hashkey {
    std::uint64_t k0;
    std::uint64_t k1;
};

namespace yb_sip {

inline std::uint64_t rotl(std::uint64_t x, int b)
{
    return (x << b) | (x >> (64 - b));
}

struct state {
    std::uint64_t v0, v1, v2, v3;

    void round()
    {
        v0 += v1;
        v1 = rotl(v1, 13);
        v1 ^= v0;
        v0 = rotl(v0, 32);
        v2 += v3;
        v3 = rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = rotl(v1, 17);
        v1 ^= v2;
        v2 = rotl(v2, 32);
    }
    template <int C>
    void absorb(std::uint64_t m)
    {
        v3 ^= m;
        for (int i = 0; i < C; ++i)
            round();
        v0 ^= m;
    }
};

// Eight bytes as a little-endian word, whatever the machine's order.
inline std::uint64_t word(const unsigned char* p)
{
    std::uint64_t m = 0;
    for (int i = 7; i >= 0; --i)
        m = (m << 8) | p[i];
    return m;
}

} // namespace yb_sip

// SipHash-C-D of n bytes under key.
template <int C, int D>
std::uint64_t yb_siphash(const yb_hashkey& key, const char* data, std::size_t n)
{
    yb_sip::state s{key.k0 ^ 0x736f6d6570736575ULL, key.k1 ^ 0x646f72616e646f6dULL, key.k0 ^ 0x6c7967656e657261ULL,
                     key.k1 ^ 0x7465646279746573ULL};
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data);
    std::size_t whole = n & ~static_cast<std::size_t>(7);
    for (std::size_t i = 0; i < whole; i += 8)
        s.absorb<C>(yb_sip::word(p + i));
    // The last word: the remaining bytes, and the length's low byte on top.
    std::uint64_t last = static_cast<std::uint64_t>(n & 0xff) << 56;
    for (std::size_t i = n - whole; i > 0; --i)
        last |= static_cast<std::uint64_t>(p[whole + i - 1]) << (8 * (i - 1));
    s.absorb<C>(last);
    s.v2 ^= 0xff;
    for (int i = 0; i < D; ++i)
        s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

// The table hash of count characters (a name's count includes its
// terminator): SipHash-1-3 under the process's key.
std::uint64_t yb_tablehash(const char* text, unsigned count);

#endif
