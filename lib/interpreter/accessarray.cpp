// Array sizes and element access by exact array name.
#include "ybasic.h"

// Returns null for a null or unknown name and then leaves *count untouched.
const unsigned* yb_ybasic::getarraysize(const char* name, unsigned* count)
{
    yb_vararray* array = name ? yb_findcommon<yb_vararray>(name, arraytable) : nullptr;
    if (!array)
        return nullptr;
    return array->getsize(count);
}

yb_holder* yb_functoraccessarray::operator()(yb_ybasic* basic, const char* name) const
{
    yb_vararray* array = name ? yb_findcommon<yb_vararray>(name, basic->arraytable) : nullptr;
    if (!array || !indices)
        return nullptr;
    unsigned count;
    array->getsize(&count);
    // The array's own count decides how many indices are taken, so the caller must supply at least
    // that many.
    yb_indexvect vect(indices, count);
    array->setsize(&vect);
    return array->get();
}
