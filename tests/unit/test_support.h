// Helpers shared by the unit tests.
#ifndef YB_TEST_SUPPORT_H
#define YB_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "ybasic.h"

namespace ybtest {

// The code of the yb_err that f throws, ~0u when it throws none.
template <class F>
unsigned errorcode(F f)
{
    try {
        f();
    } catch (const yb_err& e) {
        return e.getcode();
    }
    return ~0u;
}

// A program stream of either kind: the interpreter caches what it reads of a
// yb_memorystream, so every behaviour is checked on both.
inline std::unique_ptr<std::istream> makeprogram(bool memory, const std::string& text)
{
    if (memory)
        return std::unique_ptr<std::istream>(new yb_memorystream(text));
    return std::unique_ptr<std::istream>(new std::istringstream(text));
}

inline std::string streamname(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "MemoryStream" : "StringStream";
}

} // namespace ybtest

#endif
