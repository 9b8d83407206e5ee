// Function objects: the entries of the function table.
#ifndef YB_USERFUN_H
#define YB_USERFUN_H

#include "../foundation/yb_string.h"
#include "../variables/yb_holder.h"
#include "yb_par.h"

// A function object is its own name.
class yb_userfun : public yb_type_name {
public:
    explicit yb_userfun(const char* name) : yb_type_name(name) {}
    // Calls the function with the block's arguments, installs the result into
    // the empty holder and empties the block.
    virtual void callfun(yb_ybasic* basic, yb_par* block, yb_holder* result) = 0;
    virtual ~yb_userfun() = default;
};

class yb_userfunfloat : public yb_userfun {
public:
    yb_userfunfloat(const char* name, yb_funfloat fun) : yb_userfun(name), fun(fun) {}
    void callfun(yb_ybasic* basic, yb_par* block, yb_holder* result) override;
    yb_funfloat function() const { return fun; }

private:
    yb_funfloat fun;
};

class yb_userfunint : public yb_userfun {
public:
    yb_userfunint(const char* name, yb_funint fun) : yb_userfun(name), fun(fun) {}
    void callfun(yb_ybasic* basic, yb_par* block, yb_holder* result) override;
    yb_funint function() const { return fun; }

private:
    yb_funint fun;
};

class yb_userfunstring : public yb_userfun {
public:
    yb_userfunstring(const char* name, yb_funstring fun, int keep) : yb_userfun(name), fun(fun), keep(keep) {}
    void callfun(yb_ybasic* basic, yb_par* block, yb_holder* result) override;
    yb_funstring function() const { return fun; }
    bool keeps() const { return keep != 0; }

private:
    yb_funstring fun;
    int keep;
};

#endif
