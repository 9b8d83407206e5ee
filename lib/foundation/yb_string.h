// Texts: terminated character vectors whose count includes the terminator.
#ifndef YB_STRING_H
#define YB_STRING_H

#include "mstore.h"
#include "yb_const.h"

typedef mvect_common<mstore_dynamicalloc<char, unsigned>> yb_charvect;
typedef mvect_common<mstore_staticdatawithoutbuf<char, unsigned>> yb_charview;

unsigned yb_strlen(const char* text);
void yb_strcpy(char* dst, const char* src);
// Copies up to and including the terminator, at most n characters; the copy
// is not terminated when the source is longer.
void yb_strncpy(char* dst, const char* src, unsigned n);
unsigned char yb_hash(const char* text, unsigned count);
int yb_hexconvert(const char* text);
const char* yb_getstringparam(const unsigned* index, const char* buffer, unsigned n);

// An owned text.
class yb_type_string : public yb_charvect {
public:
    yb_type_string() {}
    explicit yb_type_string(unsigned n) : yb_charvect(n) {}
    // Copies at most yb_maxlengthstring characters; a longer text is cut and
    // stays terminated.
    explicit yb_type_string(const char* text);
    yb_type_string(const char* text, unsigned n) : yb_charvect(text, n) {}
};

class yb_type_namestatic;

// An owned name; the base of variables and labels.
class yb_type_name : public yb_charvect {
public:
    yb_type_name() {}
    explicit yb_type_name(const char* text);
    yb_type_name(const yb_type_name& other) : yb_charvect(other) {}
    explicit yb_type_name(const yb_type_namestatic& view);
    yb_type_name& operator=(const yb_type_name&) = default;
};

// A view of a terminated text, used as a lookup key.
class yb_type_namestatic : public yb_charview {
public:
    yb_type_namestatic() {}
    explicit yb_type_namestatic(const char* text)
        : yb_charview(const_cast<char*>(text), yb_strlen(text)) {}
    yb_type_namestatic(const char* text, unsigned count) : yb_charview(const_cast<char*>(text), count) {}
    unsigned char gethash() const { return yb_hash(getdata(), getcount()); }
};

// Copies a terminated text bounded by yb_maxlengthstring into a vector,
// cutting a longer text to 4095 characters plus the terminator.
void yb_boundedcopy(yb_charvect& dst, const char* text);

#endif
