// The interpreter's hash tables and lookup by name.
#ifndef YB_TABLES_H
#define YB_TABLES_H

#include "../foundation/yb_string.h"

typedef mhash<void*, unsigned char, unsigned> yb_table;

// Lookup functor: hashes the key and compares an entry's name with it
// exactly (count and bytes).  T derives from yb_type_name.
template <class K, class T>
class yb_hashfind {
public:
    explicit yb_hashfind(const K* key) : key(key) {}
    unsigned char gethash() const { return key->gethash(); }
    bool operator()(void* entry) const
    {
        const yb_type_name& name = *static_cast<T*>(entry);
        return name == *key;
    }

private:
    const K* key;
};

template <class T>
T* yb_findcommon(const yb_type_namestatic& key, const yb_table& table)
{
    yb_hashfind<yb_type_namestatic, T> f(&key);
    void** slot = table.findobj(f);
    return slot ? static_cast<T*>(*slot) : nullptr;
}

template <class T>
T* yb_findcommon(const char* name, const yb_table& table)
{
    return yb_findcommon<T>(yb_type_namestatic(name, yb_strlen(name)), table);
}

// Empties a table, deleting every entry as a T.
template <class T>
void yb_disposetable(yb_table& table)
{
    table.dispose([](void* p) { delete static_cast<T*>(p); });
}

// Puts an entry keyed by its name; an entry with the same name is handed
// over through old (null when there was none).
template <class T>
bool yb_replacekeep(T* entry, yb_table& table, T** old)
{
    yb_type_namestatic key(entry->getdata(), entry->getcount());
    yb_hashfind<yb_type_namestatic, T> f(&key);
    void* previous = nullptr;
    bool replaced = table.replace(entry, f, &previous);
    *old = static_cast<T*>(previous);
    return replaced;
}

// Puts an entry keyed by its name, destroying an entry with the same name.
template <class T>
bool yb_replacecommon(T* entry, yb_table& table)
{
    T* old = nullptr;
    bool replaced = yb_replacekeep<T>(entry, table, &old);
    delete old;
    return replaced;
}

#endif
