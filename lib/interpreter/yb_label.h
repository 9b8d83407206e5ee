// A label: a name and a stream position.  FOR records derive from it.
#ifndef YB_LABEL_H
#define YB_LABEL_H

#include <istream>

#include "../foundation/yb_string.h"

class yb_label : public yb_type_name, public yb_counted {
public:
    explicit yb_label(std::streampos pos) : position(pos) {}
    yb_label(const char* text, std::streampos pos) : yb_type_name(text), position(pos) {}
    yb_label(const yb_type_namestatic& text, std::streampos pos) : yb_type_name(text), position(pos) {}
    virtual ~yb_label() = default;

    void set(std::streampos pos) { position = pos; }
    // Clears the stream's state and seeks it to the stored position.
    void posit(std::istream* in) const;
    std::streampos getpos() const { return position; }

private:
    std::streampos position;
};

#endif
