#include <gtest/gtest.h>

#include <sstream>

#include "ybasic.h"

TEST(Err, ReleaseWritesExactBytes)
{
    std::ostringstream os;
    yb_err(52).release(&os, yb_errmessage);
    const char expected[] = "\nArithmetic operator can not use for string type\0\ncode error= 52\0";
    EXPECT_EQ(os.str(), std::string(expected, sizeof expected - 1));
}
