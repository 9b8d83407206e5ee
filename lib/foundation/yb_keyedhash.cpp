#include "yb_keyedhash.h"

#include <chrono>
#include <random>

namespace {

// Random bits from the system; should it have none to give, the clock and
// an address still differ from one run to the next.
yb_hashkey drawkey()
{
    try {
        std::random_device device;
        std::uint64_t words[4];
        for (std::uint64_t& w : words)
            w = device();
        return yb_hashkey{words[0] << 32 | words[1], words[2] << 32 | words[3]};
    } catch (...) {
        static int here;
        auto ticks = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        return yb_hashkey{ticks, reinterpret_cast<std::uintptr_t>(&here)};
    }
}

} // namespace

std::uint64_t yb_tablehash(const char* text, unsigned count)
{
    static const yb_hashkey key = drawkey();
    return yb_siphash<1, 3>(key, text, count);
}
