// What the C++ face needs of the low-level interpreter beyond its public
// interface: registering a function object of its own, finding a variable's
// holder, the interpreter's guard around host operations, and whether a
// program runs.
#ifndef YB_FACADEACCESS_H
#define YB_FACADEACCESS_H

#include "../interpreter/ybasic.h"

struct yb_facadeaccess {
    static bool registerfun(yb_ybasic& basic, yb_userfun* fun)
    {
        return basic.guarded([&] { return basic.registerfun(fun); });
    }
    // The holder a reference names, creating nothing; null when none.
    static yb_holder* find(yb_ybasic& basic, const char* name)
    {
        return basic.guarded([&] { return yb_functorfindvar()(&basic, name); });
    }
    // The same, creating a scalar that does not exist.
    static yb_holder* access(yb_ybasic& basic, const char* name)
    {
        return basic.guarded([&] { return yb_functoraccessvar()(&basic, name); });
    }
    // Refuses to go on (yb_errbusy) while a program runs.
    static void checkidle(const yb_ybasic& basic) { basic.checkidle(); }
    // Assigns a new V made of the arguments by BASIC's rules; the value is
    // made inside the guard, so that it is charged to the interpreter.
    template <class V, class... A>
    static void write(yb_ybasic& basic, yb_holder* target, const A&... args)
    {
        basic.guarded([&] { return basic.writeholder(target, new V(args...)); });
    }
};

#endif
