// The demonstration host functions of the console program and its own
// error class.
#ifndef YB15_USERFUN_H
#define YB15_USERFUN_H

#include <ostream>

#include "ybasic.h"

extern const char* const example_usermessage[13];

// Same shape as yb_err, but not derived from it: the console catches the two
// separately.
class example_usererror {
public:
    explicit example_usererror(unsigned code) : code(code) {}
    virtual void release(std::ostream* os, const char* const* table) const;
    virtual unsigned getcode() const { return code; }
    virtual ~example_usererror() = default;

private:
    unsigned code;
};

float userfun1(yb_ybasic* basic, const char* texts, const unsigned* floatpos, const unsigned* intpos,
               const unsigned* strpos, const float* floatval, const int* intval, const char* strval);
int userfun2(yb_ybasic* basic, const char* texts, const unsigned* floatpos, const unsigned* intpos,
             const unsigned* strpos, const float* floatval, const int* intval, const char* strval);
char* userfun3(yb_ybasic* basic, const char* texts, const unsigned* floatpos, const unsigned* intpos,
               const unsigned* strpos, const float* floatval, const int* intval, const char* strval);
char* userfun4(yb_ybasic* basic, const char* texts, const unsigned* floatpos, const unsigned* intpos,
               const unsigned* strpos, const float* floatval, const int* intval, const char* strval);

#endif
