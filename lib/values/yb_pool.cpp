#include "yb_pool.h"

#include <mutex>
#include <new>
#include <vector>

namespace {

const std::size_t chunkbytes = 65536;

// The chunks are registered globally so that they stay reachable after the
// thread that made them has ended.
std::mutex chunkmutex;
std::vector<void*>* chunks = nullptr;

void registerchunk(void* chunk)
{
    std::lock_guard<std::mutex> lock(chunkmutex);
    try {
        if (!chunks)
            chunks = new std::vector<void*>;
        chunks->push_back(chunk);
    } catch (...) {
        ::operator delete(chunk);
        throw;
    }
}

// The state of one block size: the part of this thread's newest chunk not
// handed out yet (blocks are taken from it in order, so that memory is
// touched only when it is used), and the free blocks of ended threads, which
// wait in orphans for the next thread that needs blocks.
template <std::size_t N>
struct poolstate {
    typedef typename yb_poolclass<N>::block block;
    static inline block* orphans = nullptr;
    static inline thread_local block* bumpnext = nullptr;
    static inline thread_local block* bumpend = nullptr;

    struct freelistowner {
        ~freelistowner()
        {
            block*& list = yb_poolclass<N>::freelist;
            while (bumpnext && bumpnext < bumpend) {
                bumpnext->next = list;
                list = bumpnext++;
            }
            block* mine = list;
            list = nullptr;
            if (!mine)
                return;
            block* last = mine;
            while (last->next)
                last = last->next;
            std::lock_guard<std::mutex> lock(chunkmutex);
            last->next = orphans;
            orphans = mine;
        }
    };
    // Made when a thread first refills, so that its blocks go to the orphans
    // when it ends.
    static void own()
    {
        thread_local freelistowner owner;
        (void)owner;
    }
};

} // namespace

template <std::size_t N>
void* yb_poolclass<N>::refill()
{
    typedef poolstate<N> state;
    state::own();
    if (state::bumpnext < state::bumpend)
        return state::bumpnext++;
    {
        std::lock_guard<std::mutex> lock(chunkmutex);
        if (block* b = state::orphans) {
            freelist = b->next;
            state::orphans = nullptr;
            return b;
        }
    }
    yb_memprocess process;
    block* chunk = static_cast<block*>(::operator new(chunkbytes));
    registerchunk(chunk);
    state::bumpnext = chunk + 1;
    state::bumpend = chunk + chunkbytes / sizeof(block);
    return chunk;
}

template <std::size_t N>
void yb_poolclass<N>::overflow(void* p, std::size_t n)
{
    block* b = static_cast<block*>(p);
    b->next = freelist;
    freelist = b;
    yb_memoverflow(n);
}

template struct yb_poolclass<16>;
template struct yb_poolclass<32>;
