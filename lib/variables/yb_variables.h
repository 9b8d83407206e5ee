// Scalar and array variables: each is its own name and gives access to the
// holder of its current value.
#ifndef YB_VARIABLES_H
#define YB_VARIABLES_H

#include "../foundation/yb_string.h"
#include "yb_holder.h"

typedef mvect_common<mstore_dynamicalloc<unsigned, unsigned>> yb_indexvect;
typedef mvect_common<mstore_dynamicalloc<yb_holder, unsigned>> yb_holdervect;

// Fills n empty holders with the default value of the type the name's last
// character selects: % int, $ string, anything else float.
void yb_allocspaceforvar(const yb_type_namestatic& name, yb_holder* holders, unsigned n);

class yb_varbase : public yb_type_name, public yb_counted {
public:
    explicit yb_varbase(const yb_type_namestatic& name) : yb_type_name(name) {}
    virtual yb_type_name* bigname() = 0;
    virtual yb_holder* get() = 0;
    virtual ~yb_varbase() = default;
};

class yb_varone : public yb_varbase {
public:
    explicit yb_varone(const yb_type_namestatic& name);
    yb_type_name* bigname() override;
    yb_holder* get() override { return &value; }

    yb_holder value;
};

class yb_vararray : public yb_varbase {
public:
    // Takes over the dimension vector's buffer (the caller's vector is left
    // empty).  A size of 0 raises 79; an element count (modulo 2^32) of 0 or
    // above yb_maxarrayelements raises yb_errarraysize before anything is
    // allocated.
    yb_vararray(const yb_type_namestatic& name, yb_indexvect* dimensions);
    // Selects the current element: errors 58, 77, 59 and 32.
    unsigned setsize(const yb_indexvect* indices) { return setsize(indices->getdata(), indices->getcount()); }
    unsigned setsize(const unsigned* indices, unsigned count);
    yb_holder* get() override { return &elements[current]; }
    // The one rule of element selection, for the evaluator and compiled
    // code alike: 0 and the linear index of the element the indices select,
    // else the error a selection raises (58 a wrong count, 77 an index of 0,
    // 59 one beyond its dimension, 32 beyond the elements).
    unsigned find(const unsigned* indices, unsigned count, unsigned* linear) const
    {
        if (count != dims.getcount())
            return yb_err58;
        unsigned l = 0;
        for (unsigned i = 0; i < count; ++i) {
            if (indices[i] == 0)
                return yb_err77;
            if (indices[i] - 1 >= dims[i])
                return yb_err59;
            l += (indices[i] - 1) * multipliers[i];
        }
        if (l >= total)
            return yb_err32;
        *linear = l;
        return 0;
    }
    // An index value as a selection takes it: an int of at least 1, else
    // false (error 29 for the evaluator).
    static bool index(int value, unsigned* index)
    {
        *index = static_cast<unsigned>(value);
        return value > 0;
    }
    // Selects the element of a linear index find gave.
    yb_holder* select(unsigned linear)
    {
        current = linear;
        return &elements[linear];
    }
    // The name followed by the current linear index in decimal.
    yb_type_name* bigname() override;
    // Every element by its linear index, without selecting it.
    unsigned count() const { return total; }
    yb_holder* at(unsigned linear) { return &elements[linear]; }
    const unsigned* getsize(unsigned* count) const
    {
        *count = dims.getcount();
        return dims.getdata();
    }

private:
    yb_holdervect elements;
    yb_indexvect dims;
    yb_indexvect multipliers;
    unsigned current;
    unsigned total;
};

#endif
