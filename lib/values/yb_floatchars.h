// Reading a float in the grammar of std::from_chars (general format) for
// C++ libraries that have no floating-point from_chars.  The text is read
// exactly as from_chars reads it, whatever the C locale says: an optional
// minus, digits with at most one point, an optional exponent, or inf,
// infinity, nan and nan(...) in any case.  The value is rounded correctly,
// and a value that rounds to an infinity or to zero from a nonzero digit is
// result_out_of_range with the output untouched, as from_chars reports it.
#ifndef YB_FLOATCHARS_H
#define YB_FLOATCHARS_H

#include <charconv>

std::from_chars_result yb_fromchars_float(const char* first, const char* last, float& value);

#endif
