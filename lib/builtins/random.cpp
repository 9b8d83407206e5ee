// A counter-based generator: the state is a counter that every draw moves on
// by one fixed step, and a draw is that counter's value mixed, so that one
// atomic addition is a whole draw and the state is a single number.
#include "yb_random.h"

#include <atomic>

namespace {
const std::uint64_t step = 0x9e3779b97f4a7c15ull;

constexpr std::uint64_t mix(std::uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// The seed is mixed into the counter's start, so that neighbouring seeds
// (RANDOMIZE a second later) start far apart instead of one draw apart.
constexpr std::uint64_t seeded(unsigned seed) { return mix(static_cast<std::uint64_t>(seed) + step); }

std::atomic<std::uint64_t> counter{seeded(1)};
} // namespace

std::uint32_t yb_randomdraw()
{
    std::uint64_t z = counter.fetch_add(step, std::memory_order_relaxed) + step;
    return static_cast<std::uint32_t>(mix(z) >> 33);
}

void yb_seedrandom(unsigned seed) { counter.store(seeded(seed), std::memory_order_relaxed); }

std::uint64_t yb_randomstate() { return counter.load(std::memory_order_relaxed); }

void yb_setrandomstate(std::uint64_t state) { counter.store(state, std::memory_order_relaxed); }
