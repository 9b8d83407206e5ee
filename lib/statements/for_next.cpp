// FOR and NEXT: a loop record remembers where the body begins; NEXT seeks
// back there while the test holds.
#include <memory>

#include "../interpreter/ybasic.h"
#include "../values/yb_arith.h"
#include "yb_forlabel.h"
#include "yb_target.h"

// The key of a loop record, as bigname gives it, without allocating: a
// scalar is its own name; an element is the array's name and its index.
yb_type_namestatic yb_lex::forkey(yb_varbase* counter)
{
    if (type == lex_variable)
        return yb_type_namestatic(counter->getdata(), counter->getcount());
    std::unique_ptr<yb_type_name> key(counter->bigname());
    keyscratch.assign(key->getdata(), key->getcount());
    return yb_type_namestatic(keyscratch.data(), key->getcount());
}

void yb_lex::op_for()
{
    get_lex();
    if (type != lex_variable && type != lex_array && type != lex_undefined)
        yb_errorgeneration(yb_err18);
    bool scalar = type != lex_array;
    yb_varbase* counter = extractvar();
    workvariable(counter->get());
    if (!is(yb_kw_to))
        yb_errorgeneration(yb_err19);
    std::unique_ptr<yb_type_name> key(counter->bigname());
    get_lex();
    yb_holder limit;
    expr(&limit);
    yb_holder step;
    if (is(yb_kw_step)) {
        get_lex();
        expr(&step);
    } else {
        step.setptr(new yb_int(1));
    }
    // Through yb_var*: a concrete pointer would select a second-stage method.
    yb_int zeroint(0);
    yb_var* zero = &zeroint;
    auto condition =
        static_cast<yb_var::yb_type_if>(yb_arith::loopcondition(step.getptr()->compare(zero, yb_var::if_less)));
    std::unique_ptr<yb_forlabel> record(new yb_forlabel(*key, putbackpos, limit.getptr(), step.getptr(), condition));
    limit.release();
    step.release();
    yb_forlabel* r = record.get();
    basic->putfor(record.release());
    if (counter->get()->getptr()->compare(r->limit, condition))
        return;
    skipforloop(*key, scalar);
}

// The loop is not entered: on to the first NEXT naming the same counter.
// Nesting is not counted and comments are not special.  Only a scan that
// finds no NEXT returns to where it began; a NEXT without a counter leaves
// the stream behind it, so the lines shown are those around that NEXT.
// The end of a scan for a scalar counter is kept, for the tables as they
// are, when it passed no NEXT of an array element, whose key depends on its
// indices.
void yb_lex::skipforloop(const yb_type_name& key, bool scalar)
{
    std::streampos start = getptr();
    const yb_lexcache::skipkind skipkind = yb_lexcache::skiploop;
    std::size_t end;
    yb_lexcache* known = scalar ? usablecache() : nullptr;
    if (known && known->findskip(static_cast<std::size_t>(start), skipkind, &end, basic->tablegeneration)) {
        memory->setoffset(static_cast<std::streamoff>(end));
        get_lex();
        return;
    }
    for (;;) {
        get_lex();
        if (type == lex_endfile) {
            yb_seekg(in, start);
            yb_errorgeneration(yb_err66);
        }
        if (!is(yb_kw_next))
            continue;
        get_lex();
        if (type == lex_array)
            known = nullptr;
        if (type == lex_variable || type == lex_array) {
            std::unique_ptr<yb_type_name> k(extractvar()->bigname());
            if (*k == key) {
                if (known)
                    known->addskip(static_cast<std::size_t>(start), skipkind, static_cast<std::size_t>(getptr()),
                                   basic->tablegeneration);
                get_lex();
                return;
            }
        } else if (type != lex_undefined) {
            yb_errorgeneration(yb_err69);
        }
    }
}

void yb_lex::op_next()
{
    if (nextknown())
        return;
    std::uint32_t keyword = current;
    get_lex();
    if (type != lex_variable && type != lex_array)
        yb_errorgeneration(yb_err69);
    bool scalar = type == lex_variable;
    yb_varbase* counter = extractvar();
    auto find = [this, counter] { return yb_findcommon<yb_forlabel>(forkey(counter), basic->fortable); };
    // A scalar counter names the same record as long as the table is
    // unchanged; an element's key depends on its indices.
    yb_forlabel* record = scalar ? findtarget<yb_forlabel>(find) : find();
    if (!record)
        yb_errorgeneration(yb_err71);
    std::streamoff after = getptr();
    nextstep(counter, record);
    if (scalar)
        remembernext(keyword, static_cast<yb_varone*>(counter), record, after);
    get_lex();
}

// Adds the step to the counter (the sum assigned back in the counter's own
// type) and jumps back to the body while the test holds.
bool yb_lex::nextstep(yb_varbase* counter, yb_forlabel* record)
{
    yb_var* value = counter->get()->getptr();
    if (!record->work)
        record->work = record->step->duplicate();
    yb_var* sum = value->addv(record->work);
    if (sum != value) {
        value->asgv(sum);
        record->work->asgv(record->step);
    }
    if (!value->compare(record->limit, record->condition))
        return false;
    jumpto(record->getpos());
    return true;
}
