// The byte format of a snapshot (described field by field in SNAPSHOT.md):
// a writer that appends little-endian fields and tagged sections, and a
// reader that takes them back, refusing any field that runs past the end.
#ifndef YB_SNAPSHOTFORMAT_H
#define YB_SNAPSHOTFORMAT_H

#include <cstddef>
#include <cstdint>
#include <ios>
#include <string>

const char yb_snapmagic[8] = {'Y', 'B', 'S', 'N', 'A', 'P', '\r', '\n'};
// Raised whenever a field is added, removed or changes its meaning: a reader
// takes only its own version.
const std::uint32_t yb_snapversion = 1;
// Magic, version and body length in front of the body; the checksum behind.
const std::size_t yb_snapheadsize = 8 + 4 + 8;
const std::size_t yb_snapchecksumsize = 8;
// The state flags of a channel that a snapshot keeps.
const std::ios_base::iostate yb_snapstreamflags = std::ios_base::eofbit | std::ios_base::failbit | std::ios_base::badbit;
// The value a position field holds for "none".
const std::uint64_t yb_snapnopos = ~std::uint64_t(0);

// A u32 field in place, little-endian.
inline void yb_snapput32(char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xff);
}
inline std::uint32_t yb_snapget32(const char* p)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(p[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(p[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(p[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(p[3])) << 24;
}

// 64-bit FNV-1a: the program digest and the checksum.
std::uint64_t yb_snaphash(const char* data, std::size_t size);

class yb_snapwriter {
public:
    yb_snapwriter();
    void u8(unsigned value) { bytes.push_back(static_cast<char>(value)); }
    // n bytes added at the end, for a run of numbers written in place.
    char* extend(std::size_t n)
    {
        bytes.resize(bytes.size() + n);
        return &bytes[bytes.size() - n];
    }
    void u32(std::uint32_t value);
    void u64(std::uint64_t value);
    void i32(std::int32_t value) { u32(static_cast<std::uint32_t>(value)); }
    void f32(float value);
    // A length (u32) and the bytes.
    void text(const char* data, std::size_t size);
    // A section: its tag, a length filled in by end, its fields.
    void begin(const char (&tag)[5]);
    void end();
    // The header's length and the checksum put in: the snapshot's bytes.
    std::string finish();

private:
    std::string bytes;
    std::size_t sectionstart = 0;
};

class yb_snapreader {
public:
    // Checks the header, the length and the checksum (errors 97 to 99); the
    // body is then read field by field.
    yb_snapreader(const char* data, std::size_t size);
    std::uint8_t u8();
    std::uint32_t u32();
    std::uint64_t u64();
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    float f32();
    // A text of at most limit bytes (longer: yb_errsnapsize).
    std::string text(std::size_t limit);
    // Skips a text of at most limit bytes, which may hold no NUL.
    void skiptext(std::size_t limit);
    // A section with this tag must come next (yb_errsnapsize otherwise); end
    // checks that its fields filled it exactly.
    void begin(const char (&tag)[5]);
    void end();
    // Whether count items of at least itemsize bytes each can still follow.
    void needs(std::uint64_t count, std::size_t itemsize) const;
    // The next n bytes, for a run of numbers read in place.
    const char* bulk(std::size_t n) { return take(n); }
    std::size_t offset() const { return at; }
    void seek(std::size_t offset) { at = offset; }
    bool atend() const { return at == bodyend; }

private:
    const char* take(std::size_t n);
    const char* data;
    std::size_t at;
    std::size_t bodyend;
    std::size_t sectionend = 0;
};

#endif
