// Calling function objects.  After the function returns nothing of the
// object is touched, so a function may re-register its own name.
#include <memory>

#include "../interpreter/ybasic.h"
#include "yb_userfun.h"

namespace {
// The texts of both streams, read in place; the block keeps them.
struct blocktexts {
    explicit blocktexts(yb_par* block) : args(block->argtext->data()), strings(block->strval->data()) {}
    const char* args;
    const char* strings;
};
}

// The result is boxed before deletepar, which may hand the block's storage to the next call. The
// holder must still be empty once the function has returned.
void yb_userfunfloat::callfun(yb_ybasic* basic, yb_par* block, yb_holder* result)
{
    blocktexts t(block);
    yb_funfloat f = fun;
    float r = f(basic, t.args, block->floatpos, block->intpos, block->strpos, block->floatval,
                block->intval, t.strings);
    if (result->getptr())
        yb_errorgeneration(yb_err65);
    result->setptr(new yb_float(r));
    block->deletepar();
}

void yb_userfunint::callfun(yb_ybasic* basic, yb_par* block, yb_holder* result)
{
    blocktexts t(block);
    yb_funint f = fun;
    int r = f(basic, t.args, block->floatpos, block->intpos, block->strpos, block->floatval,
              block->intval, t.strings);
    if (result->getptr())
        yb_errorgeneration(yb_err65);
    result->setptr(new yb_int(r));
    block->deletepar();
}

void yb_userfunstring::callfun(yb_ybasic* basic, yb_par* block, yb_holder* result)
{
    blocktexts t(block);
    yb_funstring f = fun;
    // Read before the call, as the object may be gone afterwards. With keep 0 the returned text is
    // freed with delete[], so it must come from new[].
    bool release = keep == 0;
    char* r = f(basic, t.args, block->floatpos, block->intpos, block->strpos, block->floatval,
                block->intval, t.strings);
    // Frees the text on leaving the scope, after yb_str has read it.
    std::unique_ptr<char[]> owned(release ? r : nullptr);
    if (!r)
        yb_errorgeneration(yb_errnotext);
    if (result->getptr())
        yb_errorgeneration(yb_err65);
    result->setptr(new yb_str(r));
    block->deletepar();
}

void yb_lex::callfunction(yb_userfun* fun, yb_holder* result)
{
    // Arguments may themselves call functions; each call has its own block.
    yb_par block;
    block.work(this);
    fun->callfun(basic, &block, result);
    // work stops on the closing parenthesis, or puts a line end back, so this reads what follows
    // the call.
    get_lex();
}
