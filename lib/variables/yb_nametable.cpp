#include "yb_nametable.h"

#include "../foundation/yb_memory.h"

yb_nametable::~yb_nametable()
{
    yb_deletearray(slots, size);
}

yb_nametable::slotarray::~slotarray()
{
    yb_deletearray(slots, size);
}

void yb_nametable::put(void* entry, std::uint64_t hash)
{
    if ((count + 1) * 2 > size)
        grow();
    place(slots, size, entry, hash);
    ++count;
}

// The new array is complete before the old one is let go: a failed
// allocation throws with the table untouched.
void yb_nametable::grow()
{
    const std::size_t bigger = size ? size * 2 : firstsize;
    slot* fresh = yb_newarray<slot>(bigger);
    for (std::size_t i = 0; i < size; ++i)
        if (slots[i].entry)
            place(fresh, bigger, slots[i].entry, slots[i].hash);
    yb_deletearray(slots, size);
    slots = fresh;
    size = bigger;
}

void yb_nametable::place(slot* slots, std::size_t size, void* entry, std::uint64_t hash)
{
    const std::size_t mask = size - 1;
    std::size_t i = static_cast<std::size_t>(hash) & mask;
    while (slots[i].entry)
        i = (i + 1) & mask;
    slots[i].entry = entry;
    slots[i].hash = hash;
}
