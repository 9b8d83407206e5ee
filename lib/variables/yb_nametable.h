// The tables of named entries (variables, arrays, functions, labels, loop
// records): open addressing over a slot array that doubles whenever it would
// become more than half full, so that a lookup costs the same for any set of
// names.  Each slot keeps its entry's table hash: growing never reads a name.
#ifndef YB_NAMETABLE_H
#define YB_NAMETABLE_H

#include <cstddef>
#include <cstdint>

class yb_nametable {
public:
    yb_nametable() : slots(nullptr), size(0), count(0) {}
    yb_nametable(const yb_nametable&) = delete;
    yb_nametable& operator=(const yb_nametable&) = delete;
    // Frees the slots only; the entries belong to whoever filled the table.
    ~yb_nametable();

    std::size_t getcount() const { return count; }
    std::size_t getsize() const { return size; }

    // The slot of the entry the key answers true for, or null.  The key
    // gives tablehash() and is called on the entries whose hash is its own.
    template <class F>
    void** find(const F& key) const
    {
        if (count == 0)
            return nullptr;
        const std::uint64_t hash = key.tablehash();
        const std::size_t mask = size - 1;
        for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
            slot& s = slots[i];
            if (!s.entry)
                return nullptr;
            if (s.hash == hash && key(s.entry))
                return &s.entry;
        }
    }

    // Adds a non-null entry without looking for its name.  When the slots
    // must grow and cannot, the allocation failure leaves the table as it was.
    void put(void* entry, std::uint64_t hash);

    // Puts entry in the place of the one the key finds, handing that one back
    // through old, or adds it; answers whether one was replaced.
    template <class F>
    bool replace(void* entry, const F& key, void** old)
    {
        if (void** found = find(key)) {
            *old = *found;
            *found = entry;
            return true;
        }
        put(entry, key.tablehash());
        return false;
    }

    // Calls visit for every entry, in no particular order.
    template <class V>
    void foreach(V visit) const
    {
        for (std::size_t i = 0; i < size; ++i)
            if (slots[i].entry)
                visit(slots[i].entry);
    }

    // Empties the table and frees its slots, then hands every entry to the
    // disposer: an entry's destructor finds the table empty.
    template <class D>
    void dispose(D disposer)
    {
        slotarray held(slots, size);
        slots = nullptr;
        size = 0;
        count = 0;
        for (std::size_t i = 0; i < held.size; ++i)
            if (held.slots[i].entry)
                disposer(held.slots[i].entry);
    }

private:
    struct slot {
        void* entry = nullptr;
        std::uint64_t hash = 0;
    };
    // Owns a slot array until it goes out of scope.
    struct slotarray {
        slotarray(slot* slots, std::size_t size) : slots(slots), size(size) {}
        slotarray(const slotarray&) = delete;
        slotarray& operator=(const slotarray&) = delete;
        ~slotarray();
        slot* slots;
        std::size_t size;
    };

    static const std::size_t firstsize = 8;
    void grow();
    static void place(slot* slots, std::size_t size, void* entry, std::uint64_t hash);

    slot* slots;
    std::size_t size;
    std::size_t count;
};

#endif
