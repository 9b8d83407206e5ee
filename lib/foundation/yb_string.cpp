/*
 * Measures, copies, hashes and converts texts whose count includes the terminator, so the last
 * real character sits at count - 2. The constructors of owned texts and names go through
 * yb_boundedcopy, which limits their length.
 */
#include "yb_string.h"

#include "yb_err.h"

unsigned yb_strlen(const char* text)
{
    return mstore_strlen(text, yb_const_endstring, 0u);
}

void yb_strcpy(char* dst, const char* src)
{
    while ((*dst++ = *src++) != yb_const_endstring) {
    }
}

void yb_strncpy(char* dst, const char* src, unsigned n)
{
    for (unsigned i = 0; i < n; ++i)
        if ((dst[i] = src[i]) == yb_const_endstring)
            return;
}

// Sums the start value, the count, the first character and the last two before the terminator,
// modulo 256. For "A" the count is 2 and the 65 is added twice.
unsigned char yb_hash(const char* text, unsigned count)
{
    unsigned char h = yb_starthashvalue;
    if (!text)
        return h;
    h = static_cast<unsigned char>(h + count + static_cast<unsigned char>(text[0]));
    if (count > 1)
        h = static_cast<unsigned char>(h + static_cast<unsigned char>(text[count - 2]));
    if (count > 2)
        h = static_cast<unsigned char>(h + static_cast<unsigned char>(text[count - 3]));
    return h;
}

namespace {
int hexdigit(char c)
{
    if (c >= yb_const_0 && c <= yb_const_9)
        return c - yb_const_0;
    if (c >= yb_const_a && c <= yb_const_f)
        return c - yb_const_a + 10;
    if (c >= yb_const_A && c <= yb_const_F)
        return c - yb_const_A + 10;
    return -1;
}
}

// Reads digits from the right and stops at index 2, so a two-character prefix is skipped: with
// "1F" after it the sum is 15 + 16 = 31. The minimum count of 4 also keeps count - 4 from
// wrapping.
int yb_hexconvert(const char* text)
{
    unsigned count = yb_strlen(text);
    if (count < 4 || count > 4095)
        yb_errorgeneration(yb_err55);
    unsigned sum = 0;
    for (unsigned k = 0; k <= count - 4; ++k) {
        int d = hexdigit(text[count - 2 - k]);
        if (d < 0)
            yb_errorgeneration(yb_err55);
        sum += static_cast<unsigned>(d) << ((4 * k) % 32);
    }
    return static_cast<int>(sum);
}

const char* yb_getstringparam(const unsigned* index, const char* buffer, unsigned n)
{
    const char* p = buffer;
    // Each length includes the terminator, so a step lands on the next text; n bounds the steps.
    for (unsigned k = 0; k < *index && k < n; ++k)
        p += yb_strlen(p);
    return p;
}

void yb_boundedcopy(yb_charvect& dst, const char* text)
{
    unsigned n = mstore_strlen(text, yb_const_endstring, yb_maxlengthstring);
    // No terminator at the end means the bound cut the text.
    bool cut = text[n - 1] != yb_const_endstring;
    dst.recount(n);
    mstore_copy(dst.getdata(), text, n);
    if (cut)
        dst[n - 1] = yb_const_endstring;
}

yb_type_string::yb_type_string(const char* text)
{
    yb_boundedcopy(*this, text);
}

yb_type_name::yb_type_name(const char* text)
{
    yb_boundedcopy(*this, text);
}

yb_type_name::yb_type_name(const yb_type_namestatic& view) : yb_charvect(view.getdata(), view.getcount()) {}
