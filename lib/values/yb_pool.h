// A small-object allocator for the values: every literal, operand copy and
// array element is one, so they come from free lists of fixed-size blocks
// instead of the general heap.  Numbers take blocks of 16 bytes, string
// values (the object, not its text) blocks of 32.
#ifndef YB_POOL_H
#define YB_POOL_H

#include <cstddef>
#include <new>

#include "../foundation/yb_memory.h"


// The blocks of one size.  The free list is this thread's, refilled a chunk
// at a time; defined here with its constant initialiser, so that no access
// checks for a dynamic one.  The chunks belong to the process.
template <std::size_t N>
struct yb_poolclass {
    union block {
        block* next;
        alignas(std::max_align_t) unsigned char bytes[N];
    };
    static inline thread_local block* freelist = nullptr;
    static void* refill();
    // Hands the block back and fails with the memory limit.
    [[noreturn]] static void overflow(void* p, std::size_t n);

    // Each block is charged as it is handed out.  The charge follows the
    // allocation, so that a failing one needs no undo.
    static void* alloc()
    {
        void* p;
        if (block* b = freelist) {
            freelist = b->next;
            p = b;
        } else {
            p = refill();
        }
        yb_memroom -= static_cast<long long>(N);
        if (yb_memroom < 0)
            overflow(p, N);
        return p;
    }
    static void free(void* p)
    {
        block* b = static_cast<block*>(p);
        b->next = freelist;
        freelist = b;
        yb_memcredit(N);
    }
};

// The block for an object of n bytes (a constant where it is called): a
// pool's, or, for larger objects and under AddressSanitizer, yb_memalloc's.
inline void* yb_poolalloc(std::size_t n)
{
#ifndef YB_SANITIZED_HEAP
    if (n <= 16)
        return yb_poolclass<16>::alloc();
    if (n <= 32)
        return yb_poolclass<32>::alloc();
#endif
    return yb_memalloc(n);
}

inline void yb_poolfree(void* p, std::size_t n)
{
    if (!p)
        return;
#ifndef YB_SANITIZED_HEAP
    if (n <= 16)
        return yb_poolclass<16>::free(p);
    if (n <= 32)
        return yb_poolclass<32>::free(p);
#endif
    yb_memfree(p, n);
}

#endif
