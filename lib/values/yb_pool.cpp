#include "yb_pool.h"

#include <mutex>
#include <new>
#include <vector>

namespace {

const std::size_t chunkblocks = 4096;

// The chunks are registered globally so that they stay reachable after the
// thread that made them has ended.  The free blocks of an ending thread wait
// in orphans for the next thread that needs blocks.
std::mutex chunkmutex;
std::vector<yb_poolfree_block*>* chunks = nullptr;
yb_poolfree_block* orphans = nullptr;

// The part of this thread's newest chunk not handed out yet: blocks are
// taken from it in order, so that memory is touched only when it is used.
thread_local yb_poolfree_block* bumpnext = nullptr;
thread_local yb_poolfree_block* bumpend = nullptr;

struct freelistowner {
    ~freelistowner()
    {
        while (bumpnext && bumpnext < bumpend) {
            bumpnext->next = yb_poolfreelist;
            yb_poolfreelist = bumpnext++;
        }
        yb_poolfree_block* list = yb_poolfreelist;
        yb_poolfreelist = nullptr;
        if (!list)
            return;
        yb_poolfree_block* last = list;
        while (last->next)
            last = last->next;
        std::lock_guard<std::mutex> lock(chunkmutex);
        last->next = orphans;
        orphans = list;
    }
};
thread_local freelistowner owner;

} // namespace

void* yb_poolrefill()
{
    (void)&owner; // this thread's blocks go to the orphans when it ends
    if (bumpnext < bumpend)
        return bumpnext++;
    {
        std::lock_guard<std::mutex> lock(chunkmutex);
        if (orphans) {
            yb_poolfree_block* b = orphans;
            yb_poolfreelist = b->next;
            orphans = nullptr;
            return b;
        }
    }
    yb_memprocess process;
    yb_poolfree_block* chunk = static_cast<yb_poolfree_block*>(::operator new(chunkblocks * sizeof(yb_poolfree_block)));
    {
        std::lock_guard<std::mutex> lock(chunkmutex);
        try {
            if (!chunks)
                chunks = new std::vector<yb_poolfree_block*>;
            chunks->push_back(chunk);
        } catch (...) {
            ::operator delete(chunk);
            throw;
        }
    }
    bumpnext = chunk + 1;
    bumpend = chunk + chunkblocks;
    return chunk;
}

void yb_pooloverflow(void* p, std::size_t n)
{
    yb_poolfree_block* b = static_cast<yb_poolfree_block*>(p);
    b->next = yb_poolfreelist;
    yb_poolfreelist = b;
    yb_memoverflow(n);
}
