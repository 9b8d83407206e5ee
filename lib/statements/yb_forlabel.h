// The record of a FOR loop, keyed by the counter's bigname.
#ifndef YB_FORLABEL_H
#define YB_FORLABEL_H

#include "../interpreter/yb_label.h"
#include "../values/yb_var.h"

class yb_forlabel : public yb_label {
public:
    // Takes ownership of limit and step.
    yb_forlabel(const yb_type_name& key, std::streampos body, yb_var* limit, yb_var* step,
                yb_var::yb_type_if condition)
        : yb_label(yb_type_namestatic(key.getdata(), key.getcount()), body), limit(limit), step(step),
          condition(condition) {}
    ~yb_forlabel() override
    {
        delete limit;
        delete step;
        delete work;
    }
    yb_forlabel(const yb_forlabel&) = delete;
    yb_forlabel& operator=(const yb_forlabel&) = delete;

    yb_var* limit;
    yb_var* step;
    yb_var::yb_type_if condition;
    // When the loop began, in the order of the interpreter's loop records.
    std::uint64_t sequence = 0;
    // A copy of the step that NEXT adds to the counter, made at the first
    // NEXT.  An addition may leave its result there; the copy is then set
    // back to the step.
    yb_var* work = nullptr;
};

#endif
