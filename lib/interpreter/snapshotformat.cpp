/*
 * Builds and checks the byte stream of a snapshot: a header, tagged sections and a closing
 * checksum. The writer appends to one string and leaves zeros where a length is not known yet; end
 * fills in a section's length and finish the body's, before the checksum is taken. The reader
 * verifies header and checksum in its constructor, then hands out fields through take, which
 * refuses to cross sectionend. Its begin and end move that limit, so fields are read in the order
 * they were written.
 */
#include "yb_snapshotformat.h"

#include <cstring>

#include "../foundation/yb_err.h"

std::uint64_t yb_snaphash(const char* data, std::size_t size)
{
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < size; ++i) {
        // The cast keeps a byte of 0x80 or more from being sign-extended, which would make the
        // hash depend on whether char is signed.
        h ^= static_cast<unsigned char>(data[i]);
        h *= 0x100000001b3ull;
    }
    return h;
}

yb_snapwriter::yb_snapwriter()
{
    bytes.append(yb_snapmagic, sizeof yb_snapmagic);
    u32(yb_snapversion);
    // Holds the place of the body length at offset 12, behind 8 bytes of magic and 4 of version,
    // until finish overwrites it.
    u64(0);
}

// One append per field: an array of a million elements is written in a few
// milliseconds.
void yb_snapwriter::u32(std::uint32_t value)
{
    char b[4];
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>((value >> (8 * i)) & 0xff);
    bytes.append(b, 4);
}

void yb_snapwriter::u64(std::uint64_t value)
{
    char b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<char>((value >> (8 * i)) & 0xff);
    bytes.append(b, 8);
}

void yb_snapwriter::f32(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    u32(bits);
}

void yb_snapwriter::text(const char* data, std::size_t size)
{
    u32(static_cast<std::uint32_t>(size));
    bytes.append(data, size);
}

void yb_snapwriter::begin(const char (&tag)[5])
{
    bytes.append(tag, 4);
    // Only one open section is remembered, so sections cannot nest: a second begin before end
    // would lose the place of the first length.
    sectionstart = bytes.size();
    u64(0);
}

// The section's length, patched in now that its fields are written.
void yb_snapwriter::end()
{
    std::uint64_t length = bytes.size() - sectionstart - 8;
    for (int i = 0; i < 8; ++i)
        bytes[sectionstart + i] = static_cast<char>((length >> (8 * i)) & 0xff);
}

std::string yb_snapwriter::finish()
{
    std::uint64_t body = bytes.size() - yb_snapheadsize;
    for (int i = 0; i < 8; ++i)
        bytes[12 + i] = static_cast<char>((body >> (8 * i)) & 0xff);
    // The body length must be in place by now, since the checksum covers the header too.
    u64(yb_snaphash(bytes.data(), bytes.size()));
    return std::move(bytes);
}

namespace {
std::uint64_t littleendian(const char* p, int n)
{
    std::uint64_t v = 0;
    // The last byte is the highest: 01 02 gives 2, then 2 * 256 + 1 = 0x0201.
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}
} // namespace

// A foreign or older file is told apart from a damaged one first, so that
// its code says what the host should do about it.
yb_snapreader::yb_snapreader(const char* data, std::size_t size) : data(data), at(yb_snapheadsize), bodyend(0)
{
    if (size < sizeof yb_snapmagic || std::memcmp(data, yb_snapmagic, sizeof yb_snapmagic) != 0)
        yb_errorgeneration(yb_errsnapversion);
    if (size < yb_snapheadsize + yb_snapchecksumsize)
        yb_errorgeneration(yb_errsnaptruncated);
    if (littleendian(data + 8, 4) != yb_snapversion)
        yb_errorgeneration(yb_errsnapversion);
    std::uint64_t body = littleendian(data + 12, 8);
    // The subtraction cannot wrap, as size is at least 28 here.
    if (body > size - yb_snapheadsize - yb_snapchecksumsize)
        yb_errorgeneration(yb_errsnaptruncated);
    bodyend = yb_snapheadsize + static_cast<std::size_t>(body);
    if (bodyend + yb_snapchecksumsize != size)
        yb_errorgeneration(yb_errsnapchecksum);
    if (littleendian(data + bodyend, 8) != yb_snaphash(data, bodyend))
        yb_errorgeneration(yb_errsnapchecksum);
    sectionend = bodyend;
}

const char* yb_snapreader::take(std::size_t n)
{
    // Compared with what is left, because at + n could wrap for a huge n.
    if (n > sectionend - at)
        yb_errorgeneration(yb_errsnapsize);
    const char* p = data + at;
    at += n;
    return p;
}

std::uint8_t yb_snapreader::u8() { return static_cast<std::uint8_t>(*take(1)); }
std::uint32_t yb_snapreader::u32() { return static_cast<std::uint32_t>(littleendian(take(4), 4)); }
std::uint64_t yb_snapreader::u64() { return littleendian(take(8), 8); }

float yb_snapreader::f32()
{
    std::uint32_t bits = u32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string yb_snapreader::text(std::size_t limit)
{
    std::uint32_t size = u32();
    if (size > limit)
        yb_errorgeneration(yb_errsnapsize);
    const char* p = take(size);
    return std::string(p, size);
}

void yb_snapreader::skiptext(std::size_t limit)
{
    std::uint32_t size = u32();
    if (size > limit)
        yb_errorgeneration(yb_errsnapsize);
    const char* p = take(size);
    if (std::memchr(p, 0, size))
        yb_errorgeneration(yb_errsnapsize);
}

void yb_snapreader::begin(const char (&tag)[5])
{
    // Tag and length are read against the body's end; only then does the limit narrow to this
    // section.
    sectionend = bodyend;
    if (std::memcmp(take(4), tag, 4) != 0)
        yb_errorgeneration(yb_errsnapsize);
    std::uint64_t length = u64();
    if (length > bodyend - at)
        yb_errorgeneration(yb_errsnapsize);
    sectionend = at + static_cast<std::size_t>(length);
}

void yb_snapreader::end()
{
    if (at != sectionend)
        yb_errorgeneration(yb_errsnapsize);
    sectionend = bodyend;
}

void yb_snapreader::needs(std::uint64_t count, std::size_t itemsize) const
{
    // Divides because count * itemsize could overflow: with 40 bytes left and items of 12, 3 pass
    // and 4 are refused.
    if (itemsize && count > (sectionend - at) / itemsize)
        yb_errorgeneration(yb_errsnapsize);
}
