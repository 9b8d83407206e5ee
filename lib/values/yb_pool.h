// A small-object allocator for the numeric values: every literal, operand
// copy and array element is one, so they come from a free list of fixed-size
// blocks instead of the general heap.
#ifndef YB_POOL_H
#define YB_POOL_H

#include <cstddef>
#include <new>

#include "../foundation/yb_memory.h"

const std::size_t yb_poolblock = 16;

// The free list of this thread; refilled a chunk at a time.  Defined here
// with its constant initialiser, so that no access checks for a dynamic one.
union yb_poolfree_block {
    yb_poolfree_block* next;
    alignas(std::max_align_t) unsigned char bytes[yb_poolblock];
};
inline thread_local yb_poolfree_block* yb_poolfreelist = nullptr;
void* yb_poolrefill();

// Under AddressSanitizer every value comes from the general heap, so that
// the sanitizer sees each one.
#if defined(__SANITIZE_ADDRESS__)
#define YB_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define YB_POOL_OFF 1
#endif
#endif

// Hands the block back and fails with the memory limit.
[[noreturn]] void yb_pooloverflow(void* p, std::size_t n);

// Blocks of yb_poolblock bytes, each charged as it is handed out (the chunks
// behind them belong to the process); larger requests, and every request
// under AddressSanitizer, go through yb_memalloc.  The charge follows the
// allocation, so that a failing one needs no undo.
inline void* yb_poolalloc(std::size_t n)
{
#ifdef YB_POOL_OFF
    return yb_memalloc(n);
#else
    yb_poolfree_block* b = yb_poolfreelist;
    if (n > sizeof(yb_poolfree_block))
        return yb_memalloc(n);
    void* p;
    if (b) {
        yb_poolfreelist = b->next;
        p = b;
    } else {
        p = yb_poolrefill();
    }
    yb_memroom -= static_cast<long long>(n);
    if (yb_memroom < 0)
        yb_pooloverflow(p, n);
    return p;
#endif
}

inline void yb_poolfree(void* p, std::size_t n)
{
    if (!p)
        return;
#ifdef YB_POOL_OFF
    yb_memfree(p, n);
#else
    if (n > sizeof(yb_poolfree_block)) {
        yb_memfree(p, n);
        return;
    }
    yb_poolfree_block* b = static_cast<yb_poolfree_block*>(p);
    b->next = yb_poolfreelist;
    yb_poolfreelist = b;
    yb_memcredit(n);
#endif
}

#endif
