// How PRINT writes a value, shared by the value classes and the compiled
// statements, so that both write the same characters and fail the same way.
#ifndef YB_PRINT_H
#define YB_PRINT_H

#include <cstring>
#include <ostream>

namespace yb_print {

// A value is written only to a stream in a good state; any other is
// error 81 (the caller raises it).
inline bool writable(const std::ostream* os) { return os && os->good(); }

inline void number(std::ostream& os, int value) { os << value; }
inline void number(std::ostream& os, float value) { os << value; }
// A text is written up to its first NUL.
inline void text(std::ostream& os, const char* value) { os.write(value, std::strlen(value)); }

} // namespace yb_print

#endif
