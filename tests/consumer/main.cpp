// A tiny project built against the installed library.
#include <sstream>

#include "ybasic.h"

int main()
{
    std::istringstream program("X% = 6 * 7\n");
    std::ostringstream output;
    yb_ybasic basic(&program, &output, nullptr);
    int x = 0;
    return basic.run() == ENDFILEEND && basic.readvar("X%", &x) && x == 42 ? 0 : 1;
}
