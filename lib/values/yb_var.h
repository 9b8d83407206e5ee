// Values: integers, floats and strings, combined by double dispatch.
#ifndef YB_VAR_H
#define YB_VAR_H

#include <ostream>

#include "../foundation/yb_string.h"
#include "yb_pool.h"

class yb_par;
class yb_int;
class yb_float;
class yb_str;

enum { isa_float = 0, isa_int = 1, isa_string = 2 };

// Every operation works in place: the result is stored into one of the two
// operands, which is returned; the caller destroys the other one.  The
// first-stage operation of the left operand calls back into the right one
// with its own static type, which selects the second stage for the pair.
class yb_var {
public:
    enum yb_type_if { if_less = 0, if_great = 1, if_equ = 2, if_lessequ = 3, if_greatequ = 4, if_notequ = 5 };

    virtual yb_var* addv(yb_var* r) = 0;
    virtual yb_var* subv(yb_var* r) = 0;
    virtual yb_var* mulv(yb_var* r) = 0;
    virtual yb_var* divv(yb_var* r) = 0;
    virtual yb_var* pwwv(yb_var* r) = 0;
    virtual yb_var* asgv(yb_var* r) = 0;
    virtual bool compare(yb_var* r, yb_type_if code) = 0;

    // Second stage: this is the right operand, l the left one.
    virtual yb_var* addv(yb_float* l) = 0;
    virtual yb_var* subv(yb_float* l) = 0;
    virtual yb_var* mulv(yb_float* l) = 0;
    virtual yb_var* divv(yb_float* l) = 0;
    virtual yb_var* pwwv(yb_float* l) = 0;
    virtual yb_var* asgv(yb_float* l) = 0;
    virtual bool compare(yb_float* l, yb_type_if code) = 0;
    virtual yb_var* addv(yb_int* l) = 0;
    virtual yb_var* subv(yb_int* l) = 0;
    virtual yb_var* mulv(yb_int* l) = 0;
    virtual yb_var* divv(yb_int* l) = 0;
    virtual yb_var* pwwv(yb_int* l) = 0;
    virtual yb_var* asgv(yb_int* l) = 0;
    virtual bool compare(yb_int* l, yb_type_if code) = 0;
    virtual yb_var* addv(yb_str* l) = 0;
    virtual yb_var* subv(yb_str* l) = 0;
    virtual yb_var* mulv(yb_str* l) = 0;
    virtual yb_var* divv(yb_str* l) = 0;
    virtual yb_var* pwwv(yb_str* l) = 0;
    virtual yb_var* asgv(yb_str* l) = 0;
    virtual bool compare(yb_str* l, yb_type_if code) = 0;

    virtual yb_var* uniminus() = 0;
    virtual bool eq() const = 0;
    virtual yb_var* duplicate() = 0;
    virtual int isA() const = 0;
    virtual std::ostream* tostream(std::ostream* os) = 0;
    virtual void topar(yb_par* block, unsigned position) = 0;
    virtual ~yb_var() = default;
    virtual void cast(float* out) = 0;
    virtual void cast(int* out) = 0;
    virtual void cast(char** out) = 0;
    virtual unsigned size() = 0;
    // Assignment from a value that is destroyed right after: the same as
    // asgv, but a string may hand its text over instead of copying it.
    virtual yb_var* asgtake(yb_var* r) { return asgv(r); }
    virtual yb_var* asgtake(yb_str* l) { return asgv(l); }
};

// Conversions with a defined result for every input: NaN gives 0, values
// beyond the int range saturate at its ends.
int yb_floattoint(double v);
// Decimal and float literal texts (digits with at most one point).
int yb_parseint(const char* text);
float yb_parsefloat(const char* text);

#define YB_VAR_SECONDSTAGE                                  \
    yb_var* addv(yb_float* l) override;                     \
    yb_var* subv(yb_float* l) override;                     \
    yb_var* mulv(yb_float* l) override;                     \
    yb_var* divv(yb_float* l) override;                     \
    yb_var* pwwv(yb_float* l) override;                     \
    yb_var* asgv(yb_float* l) override;                     \
    bool compare(yb_float* l, yb_type_if code) override;    \
    yb_var* addv(yb_int* l) override;                       \
    yb_var* subv(yb_int* l) override;                       \
    yb_var* mulv(yb_int* l) override;                       \
    yb_var* divv(yb_int* l) override;                       \
    yb_var* pwwv(yb_int* l) override;                       \
    yb_var* asgv(yb_int* l) override;                       \
    bool compare(yb_int* l, yb_type_if code) override;      \
    yb_var* addv(yb_str* l) override;                       \
    yb_var* subv(yb_str* l) override;                       \
    yb_var* mulv(yb_str* l) override;                       \
    yb_var* divv(yb_str* l) override;                       \
    yb_var* pwwv(yb_str* l) override;                       \
    yb_var* asgv(yb_str* l) override;                       \
    bool compare(yb_str* l, yb_type_if code) override;

#define YB_VAR_FIRSTSTAGE                                                              \
    yb_var* addv(yb_var* r) override { return r->addv(this); }                         \
    yb_var* subv(yb_var* r) override { return r->subv(this); }                         \
    yb_var* mulv(yb_var* r) override { return r->mulv(this); }                         \
    yb_var* divv(yb_var* r) override { return r->divv(this); }                         \
    yb_var* pwwv(yb_var* r) override { return r->pwwv(this); }                         \
    yb_var* asgv(yb_var* r) override { return r->asgv(this); }                         \
    bool compare(yb_var* r, yb_type_if code) override { return r->compare(this, code); }

#define YB_VAR_COMMON                                       \
    YB_VAR_FIRSTSTAGE                                       \
    YB_VAR_SECONDSTAGE                                      \
    yb_var* uniminus() override;                            \
    bool eq() const override;                               \
    yb_var* duplicate() override;                           \
    int isA() const override;                               \
    std::ostream* tostream(std::ostream* os) override;      \
    void topar(yb_par* block, unsigned position) override;  \
    void cast(float* out) override;                         \
    void cast(int* out) override;                           \
    void cast(char** out) override;                         \
    unsigned size() override;

class yb_int : public yb_var {
public:
    yb_int() : value(0) {}
    explicit yb_int(int v) : value(v) {}
    explicit yb_int(const char* text) : value(yb_parseint(text)) {}
    YB_VAR_COMMON
    static void* operator new(std::size_t n) { return yb_poolalloc(n); }
    static void operator delete(void* p, std::size_t n) { yb_poolfree(p, n); }

    int value;
};

class yb_float : public yb_var {
public:
    yb_float() : value(0.0f) {}
    explicit yb_float(float v) : value(v) {}
    explicit yb_float(const char* text) : value(yb_parsefloat(text)) {}
    YB_VAR_COMMON
    static void* operator new(std::size_t n) { return yb_poolalloc(n); }
    static void operator delete(void* p, std::size_t n) { yb_poolfree(p, n); }

    float value;
};

class yb_str : public yb_var {
public:
    yb_str();
    explicit yb_str(const char* text) : text(text) {}
    yb_str(const char* data, unsigned count) : text(data, count) {}
    YB_VAR_COMMON
    yb_var* asgtake(yb_var* r) override { return r->asgtake(this); }
    yb_var* asgtake(yb_str* l) override;
    // The object is charged as well as its text: an array of empty strings
    // costs mostly the objects.
    static void* operator new(std::size_t n) { return yb_poolalloc(n); }
    static void operator delete(void* p, std::size_t n) { yb_poolfree(p, n); }

    yb_type_string text;
};

#undef YB_VAR_COMMON
#undef YB_VAR_FIRSTSTAGE
#undef YB_VAR_SECONDSTAGE

#endif
