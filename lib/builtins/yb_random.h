// The pseudo-random generator behind RND and RANDOMIZE: one for the whole
// process, as RANDOMIZE in one interpreter reseeds RND for all, with a state
// that a snapshot can hold and a restore put back.
#ifndef YB_RANDOM_H
#define YB_RANDOM_H

#include <cstdint>

// The next draw, from 0 to yb_randommax.  Lock-free: interpreters in several
// threads may draw at once.
std::uint32_t yb_randomdraw();
const std::uint32_t yb_randommax = 0x7fffffff;
// Starts the sequence that the seed selects; a process begins as seeded 1.
void yb_seedrandom(unsigned seed);
// The whole state of the generator, and setting it back.
std::uint64_t yb_randomstate();
void yb_setrandomstate(std::uint64_t state);

#endif
