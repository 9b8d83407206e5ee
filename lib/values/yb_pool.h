// A small-object allocator for the numeric values: every literal, operand
// copy and array element is one, so they come from a free list of fixed-size
// blocks instead of the general heap.
#ifndef YB_POOL_H
#define YB_POOL_H

#include <cstddef>

const std::size_t yb_poolblock = 16;

// Blocks of yb_poolblock bytes; larger requests go to the general heap.
void* yb_poolalloc(std::size_t n);
void yb_poolfree(void* p, std::size_t n);

#endif
