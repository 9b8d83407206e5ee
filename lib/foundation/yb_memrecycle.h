// Small blocks given back while an interpreter works wait in short lists,
// one per 16-byte size class of the heap, until one of that class is needed
// again: a loop that joins or copies texts frees and makes a block of nearly
// the same size on every turn, which the general heap serves slowly once its
// own per-size caches are full.  A waiting block is free memory: it is
// charged to no account and was made outside any (as the value pools' chunks
// are).  The lists are the thread's and bounded (yb_recycledepth blocks of
// each class), and they are emptied into the heap whenever the outermost
// work of an interpreter on the thread ends, so that nothing waits between
// a host's calls.  Under AddressSanitizer every block comes from the heap,
// so that the sanitizer sees each one.
#ifndef YB_MEMRECYCLE_H
#define YB_MEMRECYCLE_H

#include <cstddef>

#include "yb_memory.h"

// The largest footprint (see yb_memfootprint) whose blocks are kept.
const std::size_t yb_recyclemax = 1040;
// How many blocks of one class wait at most.
const unsigned yb_recycledepth = 6;

struct yb_recycler {
    struct block {
        block* next;
    };
    // Every class's list, by footprint / 16; constant-initialised, so that
    // an access checks for no dynamic initialiser.
    static inline thread_local block* lists[yb_recyclemax / 16 + 1] = {};
    static inline thread_local unsigned char counts[yb_recyclemax / 16 + 1] = {};
    static inline thread_local unsigned held = 0;

    // A block of the footprint (at most yb_recyclemax): a waiting one, or a
    // new one large enough for any request of that footprint.
    static void* take(std::size_t footprint)
    {
        std::size_t c = footprint / 16;
        if (block* b = lists[c]) {
            lists[c] = b->next;
            --counts[c];
            --held;
            return b;
        }
        yb_memprocess process;
        return ::operator new(footprint - 8);
    }
    // Keeps a block take made, or frees it: when its list is full, and
    // outside an interpreter's work (nothing would empty the list).
    static void give(void* p, std::size_t footprint) noexcept
    {
        std::size_t c = footprint / 16;
        if (counts[c] >= yb_recycledepth || !yb_memaccounting)
            return ::operator delete(p);
        block* b = static_cast<block*>(p);
        b->next = lists[c];
        lists[c] = b;
        ++counts[c];
        ++held;
    }
    // Frees every waiting block.
    static void empty() noexcept
    {
        if (held)
            emptyall();
    }
    static void emptyall() noexcept;
};

#endif
