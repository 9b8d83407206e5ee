/*
 * Replaces the global new and delete so that the footprint of live blocks allocated while
 * yb_memaccounting is set can be read as one total. The plain forms put a header before each
 * block, and delete reads it back to subtract exactly what new added. The over-aligned forms
 * bypass both header and total, so the two families must not be mixed.
 */
#include "audit_alloc.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "ybasic.h"

namespace {

// Constant-initialized, so it is ready for allocations made by static initializers; atomic because
// threads may allocate at once.
std::atomic<long long> live{0};

// A header in front of every block keeps its size and whether it counts;
// 16 bytes keep the block aligned as the plain heap's are.
struct alignas(16) header {
    std::size_t size;
    bool counted;
};

void* allocate(std::size_t n)
{
    void* raw = std::malloc(n + sizeof(header));
    if (!raw)
        return nullptr;
    header* h = static_cast<header*>(raw);
    h->size = n;
    // Kept per block, since accounting may have changed by the time the block is freed.
    h->counted = yb_memaccounting;
    if (h->counted)
        live += static_cast<long long>(yb_memfootprint(n));
    return h + 1;
}

void release(void* p) noexcept
{
    if (!p)
        return;
    header* h = static_cast<header*>(p) - 1;
    if (h->counted)
        live -= static_cast<long long>(yb_memfootprint(h->size));
    std::free(h);
}

void* allocateorthrow(std::size_t n)
{
    void* p = allocate(n);
    if (!p)
        throw std::bad_alloc();
    return p;
}

// Over-aligned blocks are not counted: the library makes none.
void* allocatealigned(std::size_t n, std::align_val_t a)
{
    std::size_t align = static_cast<std::size_t>(a);
    // aligned_alloc wants a multiple of the alignment, so the size is rounded up: 100 bytes at
    // alignment 64 become 128.
    void* p = std::aligned_alloc(align, (n + align - 1) / align * align);
    if (!p)
        throw std::bad_alloc();
    return p;
}

} // namespace

long long auditlivebytes()
{
    return live.load();
}

void* operator new(std::size_t n) { return allocateorthrow(n); }
void* operator new[](std::size_t n) { return allocateorthrow(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return allocate(n); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void* operator new(std::size_t n, std::align_val_t a) { return allocatealigned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return allocatealigned(n, a); }
// No header precedes these blocks; release() would read memory before them.
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
