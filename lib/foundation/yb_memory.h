// The memory limit of an interpreter.  Every allocation the interpreter makes
// for a program (values and texts, arrays, tables, list nodes, the DATA pool,
// channels) is charged to the room of the running thread, and every release
// is credited back.  While an interpreter works (run, load, reset, the host
// API) the thread's room is its own account's, so interpreters in different
// threads, or one called from another's host function, never share a count.
#ifndef YB_MEMORY_H
#define YB_MEMORY_H

#include <cstddef>
#include <memory>
#include <new>
#include <string>

// Under AddressSanitizer every block the interpreter uses comes from the
// general heap and goes straight back, so that the sanitizer sees each one:
// the value pools and the recycled blocks are off.
#if defined(__SANITIZE_ADDRESS__)
#define YB_SANITIZED_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define YB_SANITIZED_HEAP 1
#endif
#endif

// The room used when no limit is set: far beyond any real allocation, so that
// charges never run out of it.
const long long yb_memunlimited = 1LL << 62;

// Bytes the running thread may still take.  A plain thread-local with a
// constant initialiser, so that a charge is one subtraction.
inline thread_local long long yb_memroom = yb_memunlimited;

// Whether an interpreter's account is the thread's room now.  The tests'
// audit compares what is really allocated meanwhile with the charges.
inline thread_local bool yb_memaccounting = false;

// While it lives, what the thread allocates belongs to the process (caches
// that outlive any one program), not to the account in force.
class yb_memprocess {
public:
    yb_memprocess() : outer(yb_memaccounting) { yb_memaccounting = false; }
    yb_memprocess(const yb_memprocess&) = delete;
    yb_memprocess& operator=(const yb_memprocess&) = delete;
    ~yb_memprocess() { yb_memaccounting = outer; }

private:
    bool outer;
};

// What a failed charge throws: an allocation failure of its own kind, so
// that every path that survives a failed allocation survives the limit too.
class yb_memlimit : public std::bad_alloc {
public:
    const char* what() const noexcept override { return "ybasic memory limit"; }
};

// Gives the bytes back and throws yb_memlimit.
[[noreturn]] void yb_memoverflow(std::size_t bytes);

inline void yb_memcharge(std::size_t bytes)
{
    yb_memroom -= static_cast<long long>(bytes);
    if (yb_memroom < 0)
        yb_memoverflow(bytes);
}

inline void yb_memcredit(std::size_t bytes)
{
    yb_memroom += static_cast<long long>(bytes);
}

// The error code of a failed allocation: the limit's or yb_errnomemory.
[[noreturn]] void yb_allocfailed(const std::bad_alloc& failure);

// What an allocation of n bytes takes from the general heap: its header and
// the rounding of every block to 16 bytes, 32 at least.  Charging this
// instead of n keeps the limit honest for the many small texts and values a
// program makes.
constexpr std::size_t yb_memfootprint(std::size_t n)
{
    return n <= 24 ? 32 : (n + 8 + 15) & ~static_cast<std::size_t>(15);
}

// Every byte an interpreter allocates for a program passes through these
// two: the charge comes first, so that an allocation over the limit is
// never made.  A request whose size overflows fails like an exhausted heap.
void* yb_memalloc(std::size_t bytes);
void yb_memfree(void* p, std::size_t bytes) noexcept;

// A heap array of n elements from yb_memalloc.
template <class T>
T* yb_newarray(std::size_t n)
{
    if (n > static_cast<std::size_t>(-1) / sizeof(T))
        throw std::bad_alloc();
    T* p = static_cast<T*>(yb_memalloc(n * sizeof(T)));
    try {
        std::uninitialized_default_construct_n(p, n);
    } catch (...) {
        yb_memfree(p, n * sizeof(T));
        throw;
    }
    return p;
}

template <class T>
void yb_deletearray(T* p, std::size_t n)
{
    if (!p)
        return;
    std::destroy_n(p, n);
    yb_memfree(p, n * sizeof(T));
}

// A base that charges the objects of a class made with new.
struct yb_counted {
    static void* operator new(std::size_t bytes) { return yb_memalloc(bytes); }
    static void operator delete(void* p, std::size_t bytes) { yb_memfree(p, bytes); }
};

// An allocator for standard containers that charges what it allocates.
template <class T>
struct yb_countedallocator {
    typedef T value_type;
    yb_countedallocator() = default;
    template <class U>
    yb_countedallocator(const yb_countedallocator<U>&) noexcept {}
    T* allocate(std::size_t n)
    {
        if (n > static_cast<std::size_t>(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(yb_memalloc(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { yb_memfree(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const yb_countedallocator<U>&) const noexcept { return true; }
    template <class U>
    bool operator!=(const yb_countedallocator<U>&) const noexcept { return false; }
};

// A text whose buffer is charged.
typedef std::basic_string<char, std::char_traits<char>, yb_countedallocator<char>> yb_countedstring;

// Memory held outside the counted containers (a stream buffer, say), charged
// while this object lives.
class yb_memheld {
public:
    yb_memheld() : bytes(0) {}
    explicit yb_memheld(std::size_t n) : bytes(0) { grow(n); }
    yb_memheld(const yb_memheld&) = delete;
    yb_memheld& operator=(const yb_memheld&) = delete;
    ~yb_memheld() { yb_memcredit(bytes); }
    void grow(std::size_t n)
    {
        yb_memcharge(n);
        bytes += n;
    }
    void clear()
    {
        yb_memcredit(bytes);
        bytes = 0;
    }
    std::size_t size() const { return bytes; }

private:
    std::size_t bytes;
};

// One interpreter's count.
class yb_memaccount {
public:
    yb_memaccount() : limit(0), used(0), active(false) {}
    // 0: no limit.  May be called while the account is active on this thread.
    void setlimit(std::size_t bytes);
    std::size_t getlimit() const { return limit; }
    std::size_t getused() const;

private:
    friend class yb_memscope;
    long long base() const { return limit ? static_cast<long long>(limit) : yb_memunlimited; }

    std::size_t limit;
    long long used;
    bool active;
};

// While it lives, the thread's room is the account's; nested scopes of the
// same account change nothing.
class yb_memscope {
public:
    explicit yb_memscope(yb_memaccount& account);
    yb_memscope(const yb_memscope&) = delete;
    yb_memscope& operator=(const yb_memscope&) = delete;
    ~yb_memscope();

private:
    yb_memaccount& account;
    long long outer;
    bool outeraccounting;
    bool entered;
};

#endif
