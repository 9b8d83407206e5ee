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
void* yb_poolrefill(std::size_t n);

// Under AddressSanitizer every value comes from the general heap, so that
// the sanitizer sees each one.
#if defined(__SANITIZE_ADDRESS__)
#define YB_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define YB_POOL_OFF 1
#endif
#endif

// Blocks of yb_poolblock bytes; larger requests go to the general heap.
inline void* yb_poolget(std::size_t n)
{
#ifdef YB_POOL_OFF
    return ::operator new(n);
#else
    yb_poolfree_block* b = yb_poolfreelist;
    if (n > sizeof(yb_poolfree_block) || !b)
        return yb_poolrefill(n);
    yb_poolfreelist = b->next;
    return b;
#endif
}

inline void yb_poolput(void* p, std::size_t n)
{
#ifdef YB_POOL_OFF
    (void)n;
    ::operator delete(p);
#else
    if (n > sizeof(yb_poolfree_block)) {
        ::operator delete(p);
        return;
    }
    yb_poolfree_block* b = static_cast<yb_poolfree_block*>(p);
    b->next = yb_poolfreelist;
    yb_poolfreelist = b;
#endif
}

// Hands the block back and fails with the memory limit.
[[noreturn]] void yb_pooloverflow(void* p, std::size_t n);

// The charge follows the allocation, so that a failing one needs no undo.
inline void* yb_poolalloc(std::size_t n)
{
    void* p = yb_poolget(n);
    yb_memroom -= static_cast<long long>(n);
    if (yb_memroom < 0)
        yb_pooloverflow(p, n);
    return p;
}

inline void yb_poolfree(void* p, std::size_t n)
{
    if (!p)
        return;
    yb_poolput(p, n);
    yb_memcredit(n);
}

#endif
