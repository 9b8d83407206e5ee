// The container library: owned arrays with an exact element count, a vector
// front-end with character comparisons, a circular list with a cursor and a
// hash table whose buckets are such lists.
#ifndef YB_MSTORE_H
#define YB_MSTORE_H

#include <cstddef>
#include <cstring>
#include <type_traits>

#include "yb_memory.h"

// Index of the first element equal to the terminator plus one, or bound when
// bound elements were scanned first; a bound of 0 means no bound.
template <class T, class C>
C mstore_strlen(const T* p, T terminator, C bound)
{
    C n = 0;
    for (;;) {
        if (bound != 0 && n == bound)
            return bound;
        if (p[n] == terminator)
            return n + 1;
        ++n;
    }
}

template <class T, class C>
void mstore_copy(T* dst, const T* src, C n)
{
    if constexpr (std::is_trivially_copyable<T>::value) {
        if (n && dst && src)
            std::memcpy(dst, src, static_cast<std::size_t>(n) * sizeof(T));
    } else {
        for (C i = 0; i < n; ++i)
            dst[i] = src[i];
    }
}

template <class T, class C>
class mstore_basestore {
public:
    typedef T elemtype;
    typedef C counttype;
};

// An owned heap array; data is null exactly when count is 0.
template <class T, class C>
class mstore_dynamicallocbase : public mstore_basestore<T, C> {
public:
    mstore_dynamicallocbase() : data(nullptr), count(0) {}
    explicit mstore_dynamicallocbase(C n) : data(nullptr), count(0) { create(n); }
    mstore_dynamicallocbase(const T* src, C n) : data(nullptr), count(0) { create(src, n); }
    mstore_dynamicallocbase(const T* src, T terminator, C bound) : data(nullptr), count(0)
    {
        create(src, mstore_strlen(src, terminator, bound));
    }
    mstore_dynamicallocbase(const mstore_dynamicallocbase&) = delete;
    mstore_dynamicallocbase& operator=(const mstore_dynamicallocbase&) = delete;
    ~mstore_dynamicallocbase() { yb_deletearray(data, count); }

    // Allocates n fresh elements; does not free a previous array.
    void create(C n)
    {
        data = n ? yb_newarray<T>(n) : nullptr;
        count = n;
    }
    void create(const T* src, C n)
    {
        T* p = n ? yb_newarray<T>(n) : nullptr;
        mstore_copy(p, src, n);
        data = p;
        count = n;
    }
    // Frees the current array, then creates n fresh elements.
    void recount(C n)
    {
        release();
        create(n);
    }
    // Takes over other's array; the own array must be empty.
    void transfer(mstore_dynamicallocbase& other)
    {
        data = other.data;
        count = other.count;
        other.data = nullptr;
        other.count = 0;
    }
    void set(T* p, C n)
    {
        data = p;
        count = n;
    }
    T* getdata() const { return data; }
    C getcount() const { return count; }

protected:
    void release()
    {
        yb_deletearray(data, count);
        data = nullptr;
        count = 0;
    }

    T* data;
    C count;
};

template <class T, class C>
class mstore_dynamicalloc : public mstore_dynamicallocbase<T, C> {
    typedef mstore_dynamicallocbase<T, C> base;

public:
    mstore_dynamicalloc() {}
    explicit mstore_dynamicalloc(C n) : base(n) {}
    mstore_dynamicalloc(const T* src, C n) : base(src, n) {}
    mstore_dynamicalloc(const T* src, T terminator, C bound) : base(src, terminator, bound) {}
    mstore_dynamicalloc(const mstore_dynamicalloc& other) : base(other.data, other.count) {}

    // Deep copy; a self-assignment changes nothing.
    mstore_dynamicalloc& operator=(const mstore_dynamicalloc& other)
    {
        if (this != &other) {
            // Copy first so that a failed allocation leaves the old contents.
            T* p = other.count ? yb_newarray<T>(other.count) : nullptr;
            mstore_copy(p, other.data, other.count);
            yb_deletearray(this->data, this->count);
            this->data = p;
            this->count = other.count;
        }
        return *this;
    }

    // Appends n elements; reallocates to exactly count + n.
    void add(const T* src, C n)
    {
        C total = this->count + n;
        T* p = total ? yb_newarray<T>(total) : nullptr;
        mstore_copy(p, this->data, this->count);
        mstore_copy(p + this->count, src, n);
        yb_deletearray(this->data, this->count);
        this->data = p;
        this->count = total;
    }
    mstore_dynamicalloc& operator+=(const mstore_dynamicalloc& other)
    {
        add(other.data, other.count);
        return *this;
    }
};

// A non-owning view: data pointer and count, never freed.
template <class T, class C>
class mstore_staticdatawithoutbuf : public mstore_basestore<T, C> {
public:
    mstore_staticdatawithoutbuf() : data(nullptr), count(0) {}
    mstore_staticdatawithoutbuf(T* p, C n) : data(p), count(n) {}
    void set(T* p, C n)
    {
        data = p;
        count = n;
    }
    T* getdata() const { return data; }
    C getcount() const { return count; }

protected:
    T* data;
    C count;
};

// Not a lexicographic order: see the comparison operators of mvect_common.
inline bool compareless(const char* s, const char* t, unsigned ls, unsigned lt)
{
    unsigned n = ls < lt ? ls : lt;
    for (unsigned i = 0; i < n; ++i)
        if (!(static_cast<signed char>(s[i]) < static_cast<signed char>(t[i])))
            return false;
    return ls <= lt && ls != 0;
}

inline bool comparegreat(const char* s, const char* t, unsigned ls, unsigned lt)
{
    unsigned n = ls < lt ? ls : lt;
    for (unsigned i = 0; i < n; ++i)
        if (!(static_cast<signed char>(s[i]) > static_cast<signed char>(t[i])))
            return false;
    return ls >= lt && lt != 0;
}

// Vector front-end over a storage S.
template <class S>
class mvect_common : public S {
public:
    typedef typename S::elemtype elemtype;
    typedef typename S::counttype counttype;

    using S::S;
    mvect_common() {}

    elemtype* c_str() const { return this->getdata(); }
    elemtype& operator[](counttype i) const { return this->getdata()[i]; }

    // Character-vector comparisons; counts include the terminator.
    template <class S2>
    bool operator==(const mvect_common<S2>& o) const
    {
        counttype n = this->getcount();
        if (n != o.getcount())
            return false;
        const elemtype* a = this->getdata();
        const elemtype* b = o.getdata();
        if constexpr (std::is_trivially_copyable<elemtype>::value && sizeof(elemtype) == 1)
            return n == 0 || std::memcmp(a, b, n) == 0;
        for (counttype i = 0; i < n; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }
    template <class S2>
    bool operator!=(const mvect_common<S2>& o) const { return !(*this == o); }
    template <class S2>
    bool operator<(const mvect_common<S2>& o) const
    {
        return compareless(this->getdata(), o.getdata(), this->getcount() - 1, o.getcount() - 1);
    }
    template <class S2>
    bool operator>(const mvect_common<S2>& o) const
    {
        return comparegreat(this->getdata(), o.getdata(), this->getcount() - 1, o.getcount() - 1);
    }
    template <class S2>
    bool operator<=(const mvect_common<S2>& o) const { return !(*this > o); }
    template <class S2>
    bool operator>=(const mvect_common<S2>& o) const { return !(*this < o); }
};

template <class T>
struct mlist_container {
    T value;
    mlist_container* next;
    mlist_container* prev;
};

// Circular doubly linked list with a cursor.
template <class T, class C>
class mlist {
    typedef mlist_container<T> node;

public:
    mlist() : count(0), cursoridx(0), first(nullptr), cursor(nullptr), spare(nullptr), sparecount(0) {}
    mlist(const mlist&) = delete;
    mlist& operator=(const mlist&) = delete;
    virtual ~mlist()
    {
        removeall();
        while (spare) {
            node* n = spare;
            spare = n->next;
            freenode(n);
        }
    }

    C getcount() const { return count; }
    C tell() const { return cursoridx; }

    // Moves the cursor to node i (clamped) along the shortest route.
    void seek(C i)
    {
        if (count == 0)
            return;
        if (i == 0) {
            cursor = first;
            cursoridx = 0;
            return;
        }
        if (i > count - 1)
            i = count - 1;
        node* from = cursor;
        bool forward = cursoridx < i;
        C steps = forward ? i - cursoridx : cursoridx - i;
        if (i < steps) {
            from = first;
            forward = true;
            steps = i;
        }
        if (count - i < steps) {
            from = first;
            forward = false;
            steps = count - i;
        }
        for (C k = 0; k < steps; ++k)
            from = forward ? from->next : from->prev;
        cursor = from;
        cursoridx = i;
    }

    // Inserts before the cursor node; the cursor stays on its node.
    void putb(const T& value)
    {
        node* n;
        if (spare) {
            n = spare;
            spare = n->next;
            --sparecount;
            n->value = value;
        } else {
            void* raw = yb_memalloc(sizeof(node));
            try {
                n = new (raw) node{value, nullptr, nullptr};
            } catch (...) {
                yb_memfree(raw, sizeof(node));
                throw;
            }
        }
        if (count == 0) {
            n->next = n->prev = n;
            first = cursor = n;
            cursoridx = 0;
        } else {
            n->next = cursor;
            n->prev = cursor->prev;
            cursor->prev->next = n;
            cursor->prev = n;
            if (cursor == first)
                first = n;
            ++cursoridx;
        }
        ++count;
    }

    T* copy() const { return count ? &cursor->value : nullptr; }

    // Searches positions min(a,b) .. max(a,b) (clamped); on a match the cursor
    // stays there, otherwise it returns to where it was.
    template <class F>
    bool findobj(C a, C b, F& functor)
    {
        if (count == 0)
            return false;
        C lo = a < b ? a : b;
        C hi = a < b ? b : a;
        if (hi > count - 1)
            hi = count - 1;
        if (lo > hi)
            lo = hi;
        C remembered = cursoridx;
        seek(lo);
        for (C i = lo;; ++i) {
            if (functor(cursor->value))
                return true;
            if (i == hi)
                break;
            cursor = cursor->next;
            cursoridx = i + 1;
        }
        seek(remembered);
        return false;
    }

    // Removes the cursor node, optionally copying its value out.
    bool extract(T* out = nullptr)
    {
        if (count == 0)
            return false;
        node* n = cursor;
        if (out)
            *out = n->value;
        if (count == 1) {
            first = cursor = nullptr;
            cursoridx = 0;
        } else {
            n->prev->next = n->next;
            n->next->prev = n->prev;
            if (n->next == first) {
                cursor = n->prev;
                --cursoridx;
            } else {
                cursor = n->next;
            }
            if (n == first)
                first = n->next;
        }
        --count;
        // A few freed nodes are kept for the next insertions: a list used as
        // a stack then allocates nothing while it stays shallow.
        if (sparecount < maxspare) {
            n->next = spare;
            spare = n;
            ++sparecount;
        } else {
            freenode(n);
        }
        return true;
    }

    void removeall()
    {
        while (extract()) {
        }
    }

private:
    static void freenode(node* n)
    {
        n->~node();
        yb_memfree(n, sizeof(node));
    }

    static const unsigned maxspare = 8;
    C count;
    C cursoridx;
    node* first;
    node* cursor;
    node* spare;
    unsigned sparecount;
};

// Hash table: an array of at most 255 list buckets.  A functor used for
// lookups answers gethash() (8 bits) and whether a value is its key.
template <class T, class B, class C>
class mhash : public mvect_common<mstore_dynamicalloc<mlist<T, C>, B>> {
    typedef mvect_common<mstore_dynamicalloc<mlist<T, C>, B>> base;

public:
    explicit mhash(unsigned n) : base(static_cast<B>(n % 256)) {}

    mlist<T, C>& bucket(unsigned char h) const { return (*this)[static_cast<B>(h % this->getcount())]; }

    void put(const T& value, unsigned char h)
    {
        mlist<T, C>& l = bucket(h);
        l.seek(0);
        l.putb(value);
    }

    template <class F>
    T* findobj(F& functor) const
    {
        mlist<T, C>& l = bucket(functor.gethash());
        if (!l.findobj(0, l.getcount(), functor))
            return nullptr;
        return l.copy();
    }

    // Puts value at the front of its bucket, handing back an entry with the
    // same key through old; answers whether one was replaced.
    template <class F>
    bool replace(const T& value, F& functor, T* old)
    {
        mlist<T, C>& l = bucket(functor.gethash());
        bool found = l.findobj(0, l.getcount(), functor);
        if (found)
            l.extract(old);
        // Nothing was removed yet when a failing put throws: put first would
        // be neater, but the bucket order must end with the new value first.
        try {
            l.seek(0);
            l.putb(value);
        } catch (...) {
            if (found) {
                l.seek(0);
                l.putb(*old);
            }
            throw;
        }
        return found;
    }

    // Empties every bucket, handing each value to the disposer.
    template <class D>
    void dispose(D disposer)
    {
        for (B b = 0; b < this->getcount(); ++b) {
            mlist<T, C>& l = (*this)[b];
            T value;
            while (l.extract(&value))
                disposer(value);
        }
    }
};

#endif
