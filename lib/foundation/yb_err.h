// Errors: one exception class carrying a numeric code, the code constants and
// the shipped message table.
#ifndef YB_ERR_H
#define YB_ERR_H

#include <ostream>

// Base of every error code; the constants below are offsets from it.
const unsigned yb_basecodeerror = 0;

enum : unsigned {
    yb_err0 = yb_basecodeerror, yb_err1, yb_err2, yb_err3, yb_err4, yb_err5, yb_err6, yb_err7,
    yb_err8, yb_err9, yb_err10, yb_err11, yb_err12, yb_err13, yb_err14, yb_err15, yb_err16,
    yb_err17, yb_err18, yb_err19, yb_err20, yb_err21, yb_err22, yb_err23, yb_err24, yb_err25,
    yb_err26, yb_err27, yb_err28, yb_err29, yb_err30, yb_err31, yb_err32, yb_err33, yb_err34,
    yb_err35, yb_err36, yb_err37, yb_err38, yb_err39, yb_err40, yb_err41, yb_err42, yb_err43,
    yb_err44, yb_err45, yb_err46, yb_err47, yb_err48, yb_err49, yb_err50, yb_err51, yb_err52,
    yb_err53, yb_err54, yb_err55, yb_err56, yb_err57, yb_err58, yb_err59, yb_err60, yb_err61,
    yb_err62, yb_err63, yb_err64, yb_err65, yb_err66, yb_err67, yb_err68, yb_err69, yb_err70,
    yb_err71, yb_err72, yb_err73, yb_err74, yb_err75, yb_err76, yb_err77, yb_err78, yb_err79,
    yb_err80, yb_err81, yb_err82, yb_err83, yb_err84, yb_err85, yb_err86, yb_err87, yb_err88,
    yb_err89
};

// Codes the library adds for its resource bounds (texts in yb_errmessage).
const unsigned yb_errnesting = yb_err83;     // expression or call nesting too deep
const unsigned yb_errstringlength = yb_err84; // string value too long
const unsigned yb_errgosubdepth = yb_err85;   // too many GOSUB without RETURN
const unsigned yb_errarraysize = yb_err86;    // array has too many elements
const unsigned yb_errnomemory = yb_err87;     // an allocation failed
const unsigned yb_errchannels = yb_err88;     // too many open file channels
const unsigned yb_errnotext = yb_err89;       // a text function returned null
const unsigned yb_errbusy = 90;               // run, load or reset called while a program runs
const unsigned yb_errmemlimit = 91;           // the interpreter's memory limit is reached
const unsigned yb_errfiledenied = 92;         // the host's file policy refused OPEN or KILL
const unsigned yb_errtimelimit = 93;          // a host's time limit ended the run
const unsigned yb_errstatementlimit = 94;     // a host's statement limit ended the run
const unsigned yb_errinterrupted = 95;        // a statement still ran long after an interrupt
const unsigned yb_errnocall = 96;             // an evaluation for the host met a call it may not make
// A snapshot that restore refuses; the interpreter stays as it was.
const unsigned yb_errsnaptruncated = 97;      // it ends before its last field
const unsigned yb_errsnapchecksum = 98;       // its bytes are not those written
const unsigned yb_errsnapversion = 99;        // not a snapshot, or of another format version
const unsigned yb_errsnapprogram = 100;       // of another program text
const unsigned yb_errsnapsize = 101;          // a count, size or position that does not fit
const unsigned yb_errsnapmemory = 102;        // its state is more than the memory limit allows
const unsigned yb_errsnapchannel = 103;       // a file of an open channel cannot be opened at its position

// Number of texts in the shipped table: codes 0 to 103.
const unsigned yb_errmessagecount = 104;

// The shipped message table, indexed by code.
extern const char* const yb_errmessage[yb_errmessagecount];

class yb_err {
public:
    explicit yb_err(unsigned code) : code(code) {}
    yb_err(const yb_err&) = default;
    yb_err& operator=(const yb_err&) = default;

    // Writes: endl, text, NUL, endl, "code error= ", code, NUL.  A code beyond
    // the shipped table prints a placeholder instead of reading past its end.
    virtual void release(std::ostream* os, const char* const* table) const;
    // The same with a table of the given size, for host tables.
    void release(std::ostream* os, const char* const* table, unsigned tablesize) const;
    virtual unsigned getcode() const { return code; }
    virtual ~yb_err() = default;

private:
    unsigned code;
};

// Throws a yb_err with the code; never returns.
[[noreturn]] void yb_errorgeneration(unsigned code);

#endif
