#include "yb_pool.h"

#include <mutex>
#include <new>
#include <vector>

namespace {

const std::size_t chunkblocks = 4096;

// The chunks are registered globally so that they stay reachable after the
// thread that made them has ended.
std::mutex chunkmutex;
std::vector<yb_poolfree_block*>* chunks = nullptr;

} // namespace

thread_local yb_poolfree_block* yb_poolfreelist = nullptr;

void* yb_poolrefill(std::size_t n)
{
    if (n > sizeof(yb_poolfree_block))
        return ::operator new(n);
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
    for (std::size_t i = 1; i < chunkblocks; ++i) {
        chunk[i].next = yb_poolfreelist;
        yb_poolfreelist = &chunk[i];
    }
    return &chunk[0];
}

