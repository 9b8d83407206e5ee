/*
 * Keeps the thread's room in step with the heap: a request is charged before the recycler or the
 * heap serves it, and a release credits the same footprint. A yb_memscope moves an account's
 * balance into the room and writes it back at its end. In between, the account's used is stale and
 * base() minus the room is the true figure.
 */
#include "yb_memory.h"

#include "yb_err.h"
#include "yb_memrecycle.h"

void yb_memoverflow(std::size_t bytes)
{
    yb_memcredit(bytes);
    throw yb_memlimit();
}

void* yb_memalloc(std::size_t bytes)
{
    std::size_t charge = yb_memfootprint(bytes);
    // The rounding wraps near the top of std::size_t: the largest request gets a footprint of 16.
    if (charge < bytes)
        throw std::bad_alloc();
    // Stays outside the try, because a failed charge has already credited itself.
    yb_memcharge(charge);
    try {
#ifndef YB_SANITIZED_HEAP
        if (charge <= yb_recyclemax)
            return yb_recycler::take(charge);
#endif
        return ::operator new(bytes);
    } catch (...) {
        yb_memcredit(charge);
        throw;
    }
}

void yb_memfree(void* p, std::size_t bytes) noexcept
{
    if (!p)
        return;
    std::size_t charge = yb_memfootprint(bytes);
    // Credited first, so that the release is the function's last call.
    yb_memcredit(charge);
#ifndef YB_SANITIZED_HEAP
    if (charge <= yb_recyclemax)
        return yb_recycler::give(p, charge);
#endif
    ::operator delete(p);
}

void yb_recycler::emptyall() noexcept
{
    for (std::size_t c = 0; c <= yb_recyclemax / 16; ++c) {
        while (block* b = lists[c]) {
            lists[c] = b->next;
            ::operator delete(b);
        }
        counts[c] = 0;
    }
    held = 0;
}

void yb_allocfailed(const std::bad_alloc& failure)
{
    yb_errorgeneration(dynamic_cast<const yb_memlimit*>(&failure) ? yb_errmemlimit : yb_errnomemory);
}

void yb_memaccount::setlimit(std::size_t bytes)
{
    // Taken against the old limit: limit 1000 with room 700 means 300 used, so a new limit of 200
    // leaves room -100 and the next charge fails.
    if (active)
        used = base() - yb_memroom;
    limit = bytes;
    if (active)
        yb_memroom = base() - used;
}

std::size_t yb_memaccount::getused() const
{
    long long n = active ? base() - yb_memroom : used;
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

yb_memscope::yb_memscope(yb_memaccount& account)
    : account(account), outer(yb_memroom), outeraccounting(yb_memaccounting), entered(!account.active)
{
    if (!entered)
        return;
    account.active = true;
    yb_memaccounting = true;
    yb_memroom = account.base() - account.used;
}

yb_memscope::~yb_memscope()
{
    if (!entered)
        return;
    account.used = account.base() - yb_memroom;
    account.active = false;
    yb_memroom = outer;
    yb_recycler::empty();
    yb_memaccounting = outeraccounting;
}
