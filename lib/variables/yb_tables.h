// The interpreter's hash tables and lookup by name.
#ifndef YB_TABLES_H
#define YB_TABLES_H

#include "../foundation/yb_keyedhash.h"
#include "../foundation/yb_string.h"
#include "yb_nametable.h"

typedef yb_nametable yb_table;

// A name with its table hash, computed once for lookups in several tables.
class yb_tablekey {
public:
    explicit yb_tablekey(const yb_type_namestatic& name)
        : name(name), hash(yb_tablehash(name.getdata(), name.getcount())) {}
    // A name whose hash was computed before, from the same text.
    yb_tablekey(const yb_type_namestatic& name, std::uint64_t hash) : name(name), hash(hash) {}
    const yb_type_namestatic& getname() const { return name; }
    std::uint64_t tablehash() const { return hash; }

private:
    yb_type_namestatic name;
    std::uint64_t hash;
};

// Lookup functor: compares an entry's name with the key exactly (count and
// bytes).  T derives from yb_type_name.
template <class T>
class yb_hashfind {
public:
    explicit yb_hashfind(const yb_tablekey* key) : key(key) {}
    std::uint64_t tablehash() const { return key->tablehash(); }
    bool operator()(void* entry) const
    {
        const yb_type_name& name = *static_cast<T*>(entry);
        return name == key->getname();
    }

private:
    const yb_tablekey* key;
};

template <class T>
T* yb_findcommon(const yb_tablekey& key, const yb_table& table)
{
    void** slot = table.find(yb_hashfind<T>(&key));
    return slot ? static_cast<T*>(*slot) : nullptr;
}

template <class T>
T* yb_findcommon(const yb_type_namestatic& name, const yb_table& table)
{
    return yb_findcommon<T>(yb_tablekey(name), table);
}

template <class T>
T* yb_findcommon(const char* name, const yb_table& table)
{
    return yb_findcommon<T>(yb_type_namestatic(name, yb_strlen(name)), table);
}

// Empties a table (a name table or the channels' buckets), deleting every
// entry as a T.
template <class T, class Table>
void yb_disposetable(Table& table)
{
    table.dispose([](void* p) { delete static_cast<T*>(p); });
}

// Puts an entry under its key, the entry's own name; an entry with the same
// name is handed over through old (null when there was none).
template <class T>
bool yb_replacekeep(T* entry, const yb_tablekey& key, yb_table& table, T** old)
{
    void* previous = nullptr;
    bool replaced = table.replace(entry, yb_hashfind<T>(&key), &previous);
    *old = static_cast<T*>(previous);
    return replaced;
}

template <class T>
bool yb_replacekeep(T* entry, yb_table& table, T** old)
{
    return yb_replacekeep(entry, yb_tablekey(yb_type_namestatic(entry->getdata(), entry->getcount())), table, old);
}

// Puts an entry under its key, destroying an entry with the same name.
template <class T>
bool yb_replacecommon(T* entry, const yb_tablekey& key, yb_table& table)
{
    T* old = nullptr;
    bool replaced = yb_replacekeep<T>(entry, key, table, &old);
    delete old;
    return replaced;
}

template <class T>
bool yb_replacecommon(T* entry, yb_table& table)
{
    return yb_replacecommon(entry, yb_tablekey(yb_type_namestatic(entry->getdata(), entry->getcount())), table);
}

#endif
