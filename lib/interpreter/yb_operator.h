// One slot of the statement table: keyword, handler and break flags.
#ifndef YB_OPERATOR_H
#define YB_OPERATOR_H

#include "../foundation/yb_string.h"
#include "../lexer/yb_lex.h"

class yb_lex;

enum flbreak : int { flbreak_off = 0, flbreak_on = 1 };

typedef void (yb_lex::*yb_handler)();

class yb_operator {
public:
    // An empty slot ends the table for every search.
    yb_operator() : handler(nullptr), before(flbreak_off), after(flbreak_off) {}
    yb_operator(const char* keyword, yb_handler handler, flbreak before, flbreak after)
        : name(keyword), handler(handler), before(before), after(after) {}
    void run(yb_lex* lex) { (lex->*handler)(); }

    yb_type_namestatic name;
    yb_handler handler;
    flbreak before;
    flbreak after;
};

#endif
