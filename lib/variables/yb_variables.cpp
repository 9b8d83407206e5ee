/*
 * Gives variables their storage and default values. A scalar owns one holder and an array a flat
 * vector of them, both filled by yb_allocspaceforvar according to the name's last character.
 * setsize turns an index list into the array's current element, which get() and bigname() use
 * until the next selection; before any selection it is element 0.
 */
#include "yb_variables.h"

#include <string>

#include "../foundation/yb_attention.h"

void yb_allocspaceforvar(const yb_type_namestatic& name, yb_holder* holders, unsigned n)
{
    if (name.getcount() <= 1)
        return;
    // The count includes the terminator, so the last character sits two before the end: "N%" has
    // count 3 and gives '%'.
    char last = name[name.getcount() - 2];
    for (unsigned i = 0; i < n; ++i) {
        // An array of millions of elements takes a noticeable time to make.
        if ((i & 0xffff) == 0xffff)
            yb_lookaround();
        yb_var* v;
        if (last == yb_const_intlabel)
            v = new yb_int();
        else if (last == yb_const_strlabel)
            v = new yb_str();
        else
            v = new yb_float();
        if (holders[i].getptr()) {
            delete v;
            holders[i].setptr(v); // raises 78 after clearing the holder
        }
        holders[i].setptr(v);
    }
}

namespace {
yb_type_namestatic viewof(const yb_type_name& n)
{
    return yb_type_namestatic(n.getdata(), n.getcount());
}
}

yb_varone::yb_varone(const yb_type_namestatic& name) : yb_varbase(name)
{
    yb_allocspaceforvar(name, &value, 1);
}

yb_type_name* yb_varone::bigname()
{
    return new yb_type_name(*static_cast<yb_type_name*>(this));
}

yb_vararray::yb_vararray(const yb_type_namestatic& name, yb_indexvect* dimensions)
    : yb_varbase(name), current(0), total(1)
{
    dims.transfer(*dimensions);
    for (unsigned i = 0; i < dims.getcount(); ++i) {
        if (dims[i] == 0)
            yb_errorgeneration(yb_err79);
        total *= dims[i];
    }
    // Sizes of 0 have raised above, so a total of 0 means the product wrapped, as 65536 times
    // 65536 does.
    if (total == 0 || total > yb_maxarrayelements)
        yb_errorgeneration(yb_errarraysize);
    multipliers.create(dims.getcount());
    // The first index varies fastest: sizes 3 and 4 give multipliers 1 and 3, so A(2, 3) is
    // element 1 * 1 + 2 * 3 = 7.
    for (unsigned i = 0; i < dims.getcount(); ++i)
        multipliers[i] = i == 0 ? 1u : multipliers[i - 1] * dims[i - 1];
    elements.create(total);
    yb_allocspaceforvar(viewof(*this), elements.getdata(), total);
}

unsigned yb_vararray::setsize(const unsigned* indices, unsigned count)
{
    // current stays a valid element after a failed selection, so that get()
    // can never reach outside the elements.
    current = 0;
    unsigned linear = 0;
    if (unsigned error = find(indices, count, &linear))
        yb_errorgeneration(error);
    current = linear;
    return current;
}

yb_type_name* yb_vararray::bigname()
{
    std::string s(getdata(), getcount() - 1);
    s += std::to_string(current);
    return new yb_type_name(s.c_str());
}
