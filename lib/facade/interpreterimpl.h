// What an Interpreter of the C++ face holds: the low-level interpreter, the
// program text it owns and its own console input.
#ifndef YB_INTERPRETERIMPL_H
#define YB_INTERPRETERIMPL_H

#include <sstream>

#include "../interpreter/ybasic.h"
#include "ybasic/ybasic.hpp"

namespace ybasic {

struct Interpreter::Impl {
    explicit Impl(Interpreter* owner);
    // Runs a low-level operation; its yb_err becomes an Error, located in
    // the program when located is true.
    template <class F>
    auto guard(F operation, bool located = false) -> decltype(operation())
    {
        try {
            return operation();
        } catch (const yb_err& e) {
            throw error(static_cast<int>(e.getcode()), located);
        }
    }
    Error error(int code, bool located);
    Location where();
    // Throws Error yb_errbusy while a program runs.
    void checkidle();
    // Loads the held text from its first line, discarding everything.
    void loadheld();
    // Whether the program stands in front of a line end.
    bool lineendahead();

    Interpreter* owner;
    yb_memorystream program;
    bool loaded = false;
    std::stringstream input;
    bool owninput = true;
    std::size_t memorylimit = 0;
    // Last, so that it goes first: it reads the streams above.
    yb_ybasic basic;
};

} // namespace ybasic

#endif
