#include "yb_pool.h"

#include <mutex>
#include <new>
#include <vector>

namespace {

union block {
    block* next;
    alignas(std::max_align_t) unsigned char bytes[yb_poolblock];
};

const std::size_t chunkblocks = 4096;

// Each thread keeps its own free list; the chunks are registered globally
// so that they stay reachable after the thread that made them has ended.
thread_local block* freelist = nullptr;

std::mutex chunkmutex;
std::vector<block*>* chunks = nullptr;

void refill()
{
    block* chunk = static_cast<block*>(::operator new(chunkblocks * sizeof(block)));
    {
        std::lock_guard<std::mutex> lock(chunkmutex);
        try {
            if (!chunks)
                chunks = new std::vector<block*>;
            chunks->push_back(chunk);
        } catch (...) {
            ::operator delete(chunk);
            throw;
        }
    }
    for (std::size_t i = 0; i < chunkblocks; ++i) {
        chunk[i].next = freelist;
        freelist = &chunk[i];
    }
}

} // namespace

void* yb_poolalloc(std::size_t n)
{
    if (n > sizeof(block))
        return ::operator new(n);
    if (!freelist)
        refill();
    block* b = freelist;
    freelist = b->next;
    return b;
}

void yb_poolfree(void* p, std::size_t n)
{
    if (!p)
        return;
    if (n > sizeof(block)) {
        ::operator delete(p);
        return;
    }
    block* b = static_cast<block*>(p);
    b->next = freelist;
    freelist = b;
}
