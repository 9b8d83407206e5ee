// Host functions and host access to variables.
#include <algorithm>
#include <memory>

#include "ybasic.h"

// Takes ownership of fun at once and passes back what yb_replacekeep reports. A function pushed
// out of the table during a run goes to retired instead of being deleted, so pointers the run
// still holds to it stay valid.
bool yb_ybasic::registerfun(yb_userfun* fun)
{
    std::unique_ptr<yb_userfun> owned(fun);
    // Room first: keeping the replaced function must not fail once the
    // table holds the new one.
    if (running)
        retired.reserve(retired.size() + 1);
    // Raised before the table is touched, so the count has moved even if the replacement throws.
    ++tablegeneration;
    yb_userfun* old = nullptr;
    bool replaced = yb_replacekeep<yb_userfun>(fun, funtable, &old);
    // The table owns fun from here on; keeping it in owned as well would delete it twice.
    owned.release();
    std::unique_ptr<yb_userfun> previous(old);
    // Outside a run, previous simply deletes the old function on return.
    if (previous && running)
        retired.push_back(std::move(previous));
    return replaced;
}

// A null name or function cannot be called: nothing is registered.
bool yb_ybasic::setuserfunfloat(const char* name, yb_funfloat fun)
{
    // A null argument gives false before anything is allocated or guarded is entered.
    return name && fun && guarded([&] { return registerfun(new yb_userfunfloat(name, fun)); });
}

bool yb_ybasic::setuserfunint(const char* name, yb_funint fun)
{
    return name && fun && guarded([&] { return registerfun(new yb_userfunint(name, fun)); });
}

bool yb_ybasic::setuserfunstring(const char* name, yb_funstring fun, int keep)
{
    return name && fun && guarded([&] { return registerfun(new yb_userfunstring(name, fun, keep)); });
}

int yb_ybasic::gettypevar(const char* name)
{
    // Only looks the name up, so asking for a type never creates a variable. A null name gets the
    // same answer, 3, as an unknown one.
    yb_varone* var = name ? yb_findcommon<yb_varone>(name, vartable) : nullptr;
    return var ? var->get()->getptr()->isA() : 3;
}

int yb_ybasic::gettypearray(const char* name)
{
    yb_vararray* array = name ? yb_findcommon<yb_vararray>(name, arraytable) : nullptr;
    return array ? array->get()->getptr()->isA() : 3;
}

bool yb_ybasic::writeholder(yb_holder* target, yb_var* value)
{
    // The value gets its owner before target is tested, so it is not leaked when target is null.
    yb_holder temp;
    temp.setptr(value);
    if (!target)
        return false;
    target->asg(&temp);
    return true;
}

yb_holder* yb_ybasic::findtarget(const char* name, const yb_functoraccessarray* accessor)
{
    // Without an accessor the lookup creates nothing, and a missing variable comes back as null.
    return accessor ? (*accessor)(this, name) : yb_functorfindvar()(this, name);
}

namespace {
// A copy of the target's value converted to the type of T by assignment.
template <class T>
bool readinto(yb_holder* target, T* temp)
{
    if (!target)
        return false;
    // Converting a duplicate leaves the program's variable with its own type and value.
    std::unique_ptr<yb_var> copy(target->getptr()->duplicate());
    temp->asgv(copy.get());
    return true;
}

// The target read as a number of the native type N through the value class V.
template <class V, class N>
bool readnumber(yb_holder* target, N* value)
{
    V temp;
    // When there is no target, *value keeps what the caller had in it.
    if (!readinto(target, &temp))
        return false;
    temp.cast(value);
    return true;
}
}

bool yb_ybasic::readvar(const char* name, float* value, const yb_functoraccessarray* accessor)
{
    // The name is resolved inside guarded too, because lexing it can raise errors just as the
    // conversion can.
    return guarded([&] { return readnumber<yb_float>(findtarget(name, accessor), value); });
}

bool yb_ybasic::readvar(const char* name, int* value, const yb_functoraccessarray* accessor)
{
    return guarded([&] { return readnumber<yb_int>(findtarget(name, accessor), value); });
}

bool yb_ybasic::readvar(const char* name, std::string* value, const yb_functoraccessarray* accessor)
{
    return guarded([&] {
        yb_str temp;
        if (!readinto(findtarget(name, accessor), &temp))
            return false;
        // The count includes the closing NUL: "abc" counts 4 and 3 characters are copied.
        value->assign(temp.text.getdata(), temp.text.getcount() - 1);
        return true;
    });
}

namespace {
// Reads a reference text through a lexer of its own, so that the program
// lexer never moves.
template <bool create>
yb_holder* accessbyreference(yb_ybasic* basic, const char* name)
{
    if (!name)
        return nullptr;
    std::istringstream text(name);
    yb_lex lex(&text, basic);
    // The extract calls start from the current lexeme, so the first one has to be read beforehand.
    lex.get_lex();
    yb_varbase* var = create ? lex.extractvar() : lex.extractvarwithoutcreate();
    return var ? var->get() : nullptr;
}
}

yb_holder* yb_functoraccessvar::operator()(yb_ybasic* basic, const char* name) const
{
    return accessbyreference<true>(basic, name);
}

yb_holder* yb_functorfindvar::operator()(yb_ybasic* basic, const char* name) const
{
    return accessbyreference<false>(basic, name);
}

namespace {
// Calls visit for every entry of a table, in no particular order.
template <class T, class V>
void foreachentry(const yb_table& table, V visit)
{
    // The cast is unchecked: T must be the type the table really stores.
    table.foreach([&](void* entry) { visit(static_cast<T*>(entry)); });
}

std::string nameof(const yb_type_name& name)
{
    return std::string(name.getdata(), name.getcount() - 1);
}

void sortbyname(std::vector<yb_varinfo>::iterator from, std::vector<yb_varinfo>::iterator to)
{
    // Names compare character by character, so A10 comes before A2.
    std::sort(from, to, [](const yb_varinfo& a, const yb_varinfo& b) { return a.name < b.name; });
}
}

// Scalars come first, then arrays, each group sorted by name.
std::vector<yb_varinfo> yb_ybasic::listvars()
{
    return guarded([&] {
        std::vector<yb_varinfo> list;
        foreachentry<yb_varone>(vartable, [&](yb_varone* var) {
            yb_var* value = var->get()->getptr();
            std::ostringstream text;
            value->tostream(&text);
            list.push_back(yb_varinfo{nameof(*var), value->isA(), false, text.str(), {}});
        });
        sortbyname(list.begin(), list.end());
        // An index, not an iterator, since the pushes below may reallocate the list. With 3
        // scalars and 2 arrays, the second sort covers entries 3 and 4 only.
        std::size_t scalars = list.size();
        foreachentry<yb_vararray>(arraytable, [&](yb_vararray* array) {
            unsigned count = 0;
            const unsigned* sizes = array->getsize(&count);
            // Arrays carry their sizes and an empty value text; the sizes are copied, so the list
            // does not depend on the array afterwards.
            list.push_back(yb_varinfo{nameof(*array), array->get()->getptr()->isA(), true, std::string(),
                                      std::vector<unsigned>(sizes, sizes + count)});
        });
        sortbyname(list.begin() + static_cast<std::ptrdiff_t>(scalars), list.end());
        return list;
    });
}
