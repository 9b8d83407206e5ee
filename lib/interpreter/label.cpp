/*
 * Moves a given stream to the position a label stores.
 */
#include "yb_label.h"

#include "../lexer/yb_lex.h"

void yb_label::posit(std::istream* in) const
{
    yb_seekg(in, position);
}
