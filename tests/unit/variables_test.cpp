// Value holders, scalar and array variables and lookup in the tables.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "test_support.h"
#include "ybasic.h"

namespace {

using ybtest::errorcode;


// Shared by the tracked values of this file. The ValueHolder fixture resets it before each of its
// tests; a test outside the fixture must reset it itself.
int alive = 0;

// A value that counts its living instances, to see which object a holder
// keeps and which one it deletes.
template <class B>
struct tracked : B {
    template <class V>
    explicit tracked(V v) : B(v)
    {
        ++alive;
    }
    // The override compiles only if B has a virtual destructor, so a delete through a base pointer
    // reaches this decrement.
    ~tracked() override { --alive; }
};

// Checks after each test that tracked values were created and deleted equally often. Plain yb_str
// values and the defaults yb_allocspaceforvar makes are not counted.
class ValueHolder : public ::testing::Test {
protected:
    void SetUp() override { alive = 0; }
    void TearDown() override { EXPECT_EQ(alive, 0) << "a value leaked or was deleted twice"; }
};

// The casts in these three helpers are unchecked: the holder must not be empty and must hold the
// very type asked for.
int intof(const yb_holder& h) { return static_cast<yb_int*>(h.getptr())->value; }
float floatof(const yb_holder& h) { return static_cast<yb_float*>(h.getptr())->value; }
std::string textof(const yb_holder& h) { return static_cast<yb_str*>(h.getptr())->text.getdata(); }

// An empty list is passed on as a count of 0, which the selection without indices relies on.
yb_indexvect vect(const std::vector<unsigned>& values)
{
    yb_indexvect v;
    v.add(values.data(), static_cast<unsigned>(values.size()));
    return v;
}

// Goes by the stored count and not by a terminator. Names count their closing NUL, so "N%" comes
// back as three characters and the expected strings spell out the \0.
std::string nameof(const yb_type_name& n) { return std::string(n.getdata(), n.getcount()); }

// The linear index a selection produced, or the error code it raised.
struct selection {
    // Stays ~0u when the selection raised an error.
    unsigned index;
    // 0 when the selection succeeded.
    unsigned error;
};
// Turns a raised yb_err into data, so that a table row can state both results. The index is
// assigned only if setsize returns, and an exception of another type passes through and fails the
// test.
selection select(yb_vararray& a, const std::vector<unsigned>& indices)
{
    yb_indexvect v = vect(indices);
    selection s{~0u, 0};
    try {
        s.index = a.setsize(&v);
    } catch (const yb_err& e) {
        s.error = e.getcode();
    }
    return s;
}

} // namespace

// ---- value holder ------------------------------------------------------------

TEST_F(ValueHolder, SetptrClearAndDestruction)
{
    {
        yb_holder h;
        EXPECT_EQ(h.getptr(), nullptr);
        yb_var* v = new tracked<yb_int>(1);
        EXPECT_EQ(h.setptr(v), v);
        EXPECT_EQ(h.getptr(), v);
        // clear must delete the value while the holder itself lives on, which the count of 0 on
        // the next line shows.
        EXPECT_EQ(h.clear(), &h);
        EXPECT_EQ(alive, 0);
        EXPECT_EQ(h.getptr(), nullptr);
        EXPECT_EQ(h.setptr(nullptr), nullptr);
        // Left in the holder on purpose: the end of the block has to delete it.
        h.setptr(new tracked<yb_float>(2.0f));
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0) << "the holder deletes its value";
}

TEST_F(ValueHolder, SetptrIntoOccupiedHolderRaises78)
{
    yb_holder h;
    h.setptr(new tracked<yb_int>(1));
    yb_var* second = new tracked<yb_int>(2);
    EXPECT_EQ(errorcode([&] { h.setptr(second); }), 78u);
    EXPECT_EQ(h.getptr(), nullptr);
    EXPECT_EQ(alive, 1) << "the held value is deleted, the new one is not taken";
    // The refused value still belongs to the caller. Without this delete the fixture would find
    // one instance alive.
    delete second;
}

TEST_F(ValueHolder, AsgConvertsIntoTheTargetAndEmptiesTheSource)
{
    yb_holder target, source;
    yb_var* kept = new tracked<yb_int>(0);
    target.setptr(kept);
    source.setptr(new tracked<yb_float>(2.9f));
    target.asg(&source);
    // The target keeps its own object and takes over only the converted value: 2.9 is cut to 2,
    // not rounded to 3. The float object is deleted, which leaves one instance alive.
    EXPECT_EQ(target.getptr(), kept);
    EXPECT_EQ(intof(target), 2);
    EXPECT_EQ(source.getptr(), nullptr);
    EXPECT_EQ(alive, 1);

    yb_holder ftarget, isource;
    ftarget.setptr(new tracked<yb_float>(0.5f));
    isource.setptr(new tracked<yb_int>(3));
    ftarget.asg(&isource);
    EXPECT_EQ(floatof(ftarget), 3.0f);
    EXPECT_EQ(isource.getptr(), nullptr);

    yb_holder starget, ssource;
    starget.setptr(new yb_str("old"));
    ssource.setptr(new yb_str("new"));
    starget.asg(&ssource);
    EXPECT_EQ(textof(starget), "new");
    EXPECT_EQ(ssource.getptr(), nullptr);
}

TEST_F(ValueHolder, AsgOfStringIntoNumberRaises52AndKeepsBoth)
{
    yb_holder target, source;
    target.setptr(new tracked<yb_int>(5));
    // The raw pointer is kept to show that the failed assignment left the very same object in the
    // source, not a copy of it.
    yb_var* s = new yb_str("text");
    source.setptr(s);
    EXPECT_EQ(errorcode([&] { target.asg(&source); }), 52u);
    EXPECT_EQ(intof(target), 5);
    EXPECT_EQ(source.getptr(), s);
    EXPECT_EQ(textof(source), "text");

    yb_holder starget, isource;
    starget.setptr(new yb_str("keep"));
    isource.setptr(new tracked<yb_int>(1));
    EXPECT_EQ(errorcode([&] { starget.asg(&isource); }), 52u);
    EXPECT_EQ(textof(starget), "keep");
    EXPECT_EQ(intof(isource), 1);
}

TEST_F(ValueHolder, AddtoKeepsWhicheverObjectHoldsTheSum)
{
    // int + int: the sum stays in the holder's own object.
    yb_holder counter, step;
    yb_var* own = new tracked<yb_int>(1);
    counter.setptr(own);
    step.setptr(new tracked<yb_int>(2));
    counter.addto(&step);
    // The sum 1 + 2 = 3 is written into the existing object, and the step's object is deleted.
    EXPECT_EQ(counter.getptr(), own);
    EXPECT_EQ(intof(counter), 3);
    EXPECT_EQ(step.getptr(), nullptr);
    EXPECT_EQ(alive, 1);

    // int + float: the float object holds the sum and is adopted.
    yb_var* fstep = new tracked<yb_float>(2.5f);
    // step can be filled again because addto emptied it; an occupied holder would raise 78.
    step.setptr(fstep);
    counter.addto(&step);
    // An int object cannot hold 3 + 2.5 = 5.5, so the holder changes its object and the old int is
    // deleted. That keeps the count at 1.
    EXPECT_EQ(counter.getptr(), fstep);
    EXPECT_EQ(counter.getptr()->isA(), isa_float);
    EXPECT_EQ(floatof(counter), 5.5f);
    EXPECT_EQ(step.getptr(), nullptr);
    EXPECT_EQ(alive, 1);

    // float + int: the holder keeps its float.
    step.setptr(new tracked<yb_int>(-1));
    counter.addto(&step);
    EXPECT_EQ(counter.getptr(), fstep);
    EXPECT_EQ(floatof(counter), 4.5f);
    EXPECT_EQ(step.getptr(), nullptr);
    EXPECT_EQ(alive, 1);
}

// ---- default values by name ------------------------------------------------------

TEST_F(ValueHolder, AllocSpaceChoosesTheTypeByTheLastCharacter)
{
    struct row {
        const char* name;
        int isa;
    };
    // Only the last character decides: "A$B" ends in B and is a float although it contains a $,
    // and "I%2" ends in a digit.
    const row rows[] = {
        {"N", isa_float}, {"N%", isa_int},    {"N$", isa_string}, {"A$B", isa_float},
        {"X%%", isa_int}, {"A_1$", isa_string}, {"I%2", isa_float},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        // Fresh holders for each row, since filling occupied ones raises 78.
        yb_holder h[3];
        yb_allocspaceforvar(yb_type_namestatic(r.name), h, 3);
        for (yb_holder& one : h) {
            ASSERT_NE(one.getptr(), nullptr);
            EXPECT_EQ(one.getptr()->isA(), r.isa);
            // A new string has length 0, while both number types report 4.
            EXPECT_EQ(one.getptr()->size(), r.isa == isa_string ? 0u : 4u);
        }
        // Each holder needs an object of its own, as each deletes what it holds.
        EXPECT_NE(h[0].getptr(), h[1].getptr());
        if (r.isa == isa_int) {
            EXPECT_EQ(intof(h[0]), 0);
        }
        if (r.isa == isa_float) {
            EXPECT_EQ(floatof(h[0]), 0.0f);
        }
    }

    yb_holder h;
    yb_allocspaceforvar(yb_type_namestatic(""), &h, 1);
    EXPECT_EQ(h.getptr(), nullptr);
    // The same holder can be used again only because the call before left it empty.
    yb_allocspaceforvar(yb_type_namestatic(), &h, 1);
    EXPECT_EQ(h.getptr(), nullptr);
}

TEST_F(ValueHolder, AllocSpaceIntoAnOccupiedHolderRaises78)
{
    yb_holder h[2];
    h[0].setptr(new tracked<yb_int>(9));
    EXPECT_EQ(errorcode([&] { yb_allocspaceforvar(yb_type_namestatic("A%"), h, 2); }), 78u);
    // The first holder loses its old value to the failed setptr, just as in a direct call, and
    // gets no default in its place.
    EXPECT_EQ(h[0].getptr(), nullptr);
    EXPECT_EQ(alive, 0);
}

// ---- scalar variables --------------------------------------------------------------

TEST(ScalarVariables, ScalarHoldsTheDefaultOfItsType)
{
    yb_varone f(yb_type_namestatic("N"));
    yb_varone i(yb_type_namestatic("N%"));
    yb_varone s(yb_type_namestatic("N$"));
    EXPECT_EQ(floatof(*f.get()), 0.0f);
    EXPECT_EQ(f.get()->getptr()->isA(), isa_float);
    EXPECT_EQ(intof(*i.get()), 0);
    EXPECT_EQ(i.get()->getptr()->isA(), isa_int);
    EXPECT_EQ(textof(*s.get()), "");
    EXPECT_EQ(s.get()->getptr()->isA(), isa_string);
    EXPECT_EQ(nameof(i), std::string("N%\0", 3));
    EXPECT_EQ(i.get(), &i.value);

    // bigname returns a new object with its own character buffer, which the caller must delete.
    // For a scalar it is the plain name.
    yb_type_name* big = i.bigname();
    EXPECT_EQ(nameof(*big), std::string("N%\0", 3));
    EXPECT_NE(big->getdata(), i.getdata());
    delete big;
}

// ---- arrays --------------------------------------------------------------------

TEST(ArrayVariables, TwoDimensionalSelection)
{
    yb_indexvect dims = vect({3, 4});
    yb_vararray b(yb_type_namestatic("B"), &dims);
    EXPECT_EQ(dims.getcount(), 0u) << "the dimension vector is taken over";
    EXPECT_EQ(dims.getdata(), nullptr);

    struct row {
        std::vector<unsigned> indices;
        unsigned index;
        unsigned error;
    };
    // Indices count from 1 and the first one runs fastest: linear = (i - 1) + (j - 1) * 3. So {2,
    // 3} gives 1 + 2 * 3 = 7 and {3, 4} gives 2 + 3 * 3 = 11, the last of 12 elements. Too large
    // an index raises 59, a zero 77 and a wrong number of indices 58.
    const row rows[] = {
        {{1, 1}, 0, 0},       {{2, 1}, 1, 0},   {{1, 2}, 3, 0},  {{2, 3}, 7, 0},  {{3, 4}, 11, 0},
        {{4, 1}, ~0u, 59},    {{1, 5}, ~0u, 59}, {{UINT_MAX, 1}, ~0u, 59},
        {{1}, ~0u, 58},       {{1, 1, 1}, ~0u, 58}, {{}, ~0u, 58},
        {{0, 1}, ~0u, 77},    {{1, 0}, ~0u, 77},
        {{4, 0}, ~0u, 59},    {{0, 5}, ~0u, 77}, // dimensions are checked in order
    };
    for (const row& r : rows) {
        selection s = select(b, r.indices);
        EXPECT_EQ(s.error, r.error) << "selection of linear " << r.index;
        EXPECT_EQ(s.index, r.index);
    }
}

TEST(ArrayVariables, ElementsAreDistinctAndFailedSelectionFallsBackToTheFirst)
{
    yb_indexvect dims = vect({3, 4});
    yb_vararray b(yb_type_namestatic("B"), &dims);
    ASSERT_EQ(select(b, {1, 1}).error, 0u);
    yb_holder* first = b.get();
    // Marks the first element, so that the fallback further down can be told from a fresh element
    // holding 0.
    static_cast<yb_float*>(first->getptr())->value = 5.0f;

    ASSERT_EQ(select(b, {2, 3}).error, 0u);
    yb_holder* other = b.get();
    EXPECT_NE(other, first);
    EXPECT_EQ(floatof(*other), 0.0f);
    yb_type_name* big = b.bigname();
    // The full name carries the linear index, here 1 + 2 * 3 = 7, and not the two subscripts.
    EXPECT_EQ(nameof(*big), std::string("B7\0", 3));
    delete big;

    EXPECT_EQ(select(b, {4, 1}).error, 59u);
    // A failed selection does not leave {2, 3} selected: get and bigname go back to linear index
    // 0.
    EXPECT_EQ(b.get(), first);
    EXPECT_EQ(floatof(*b.get()), 5.0f);
    big = b.bigname();
    EXPECT_EQ(nameof(*big), std::string("B0\0", 3));
    delete big;
}

TEST(ArrayVariables, ElementTypesFollowTheName)
{
    yb_indexvect dims = vect({2});
    yb_vararray c(yb_type_namestatic("C$"), &dims);
    ASSERT_EQ(select(c, {1}).error, 0u);
    // The element pointer stays usable after another selection, which only changes what get
    // returns.
    yb_var* one = c.get()->getptr();
    ASSERT_EQ(select(c, {2}).error, 0u);
    yb_var* two = c.get()->getptr();
    EXPECT_NE(one, two);
    EXPECT_EQ(one->isA(), isa_string);
    EXPECT_EQ(two->isA(), isa_string);
    EXPECT_EQ(two->size(), 0u);

    yb_indexvect idims = vect({5});
    yb_vararray a(yb_type_namestatic("A%"), &idims);
    // With one dimension the linear index is the subscript less 1, so 5 is the last valid
    // subscript and gives 4.
    EXPECT_EQ(select(a, {5}).index, 4u);
    EXPECT_EQ(select(a, {6}).error, 59u);
    ASSERT_EQ(select(a, {3}).error, 0u);
    EXPECT_EQ(a.get()->getptr()->isA(), isa_int);
}

TEST(ArrayVariables, BignameAndGetsize)
{
    yb_indexvect dims = vect({10});
    yb_vararray a(yb_type_namestatic("A%"), &dims);
    // Only the effect on the array's current element matters here: subscript 8 is linear index 7,
    // hence "A%7".
    select(a, {8});
    yb_type_name* big = a.bigname();
    EXPECT_EQ(nameof(*big), std::string("A%7\0", 4));
    delete big;

    yb_indexvect d3 = vect({2, 3, 4});
    yb_vararray d(yb_type_namestatic("D"), &d3);
    unsigned count = 0;
    const unsigned* sizes = d.getsize(&count);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(sizes[0], 2u);
    EXPECT_EQ(sizes[1], 3u);
    EXPECT_EQ(sizes[2], 4u);
    select(d, {1, 1, 1});
    big = d.bigname();
    EXPECT_EQ(nameof(*big), std::string("D0\0", 3));
    delete big;
    // The last element of 2 * 3 * 4 = 24: 1 + 2 * 2 + 3 * 6 = 23.
    EXPECT_EQ(select(d, {2, 3, 4}).index, 23u);
    big = d.bigname();
    EXPECT_EQ(nameof(*big), std::string("D23\0", 4));
    delete big;
}

TEST(ArrayVariables, ConstructionErrors)
{
    struct row {
        std::vector<unsigned> dims;
        unsigned error;
    };
    // A zero dimension raises 79 even behind dimensions whose product is already too large. The 86
    // rows lie just above 4194304 (2049 * 2048 = 4196352) or overflow 32 bits, so a wrapped
    // product of 0 must not pass for a small array.
    const row rows[] = {
        {{0}, 79},
        {{3, 0}, 79},
        {{65536, 65536, 0}, 79},
        {{4194305}, 86},
        {{2049, 2048}, 86},
        {{65536, 65536}, 86}, // the count wraps to 0
        {{UINT_MAX, 2}, 86},
    };
    for (const row& r : rows) {
        // Built anew for each row, because the constructor empties the vector even when it throws.
        yb_indexvect dims = vect(r.dims);
        EXPECT_EQ(errorcode([&] { yb_vararray a(yb_type_namestatic("E"), &dims); }), r.error);
        EXPECT_EQ(dims.getcount(), 0u) << "taken over before the check";
    }
}

// The element count is taken modulo 2^32: 65537 x 65537 gives 131073
// elements, and selections past them are refused with 32.
TEST(ArrayVariables, SelectionBeyondAWrappedElementCountRaises32)
{
    yb_indexvect dims = vect({65537, 65537});
    yb_vararray w(yb_type_namestatic("W%"), &dims);
    // 65537 * 65537 = 4295098369, less 2^32 is 131073, so valid linear indices end at 131072.
    EXPECT_EQ(select(w, {65537, 1}).index, 65536u);
    EXPECT_EQ(select(w, {1, 2}).index, 65537u);
    EXPECT_EQ(select(w, {2, 2}).index, 65538u);
    // Linear index 2 * 65537 = 131074 is past the end.
    EXPECT_EQ(select(w, {1, 3}).error, 32u);
    // 65536 + 65537 = 131073 equals the count, the first index that is refused.
    EXPECT_EQ(select(w, {65537, 2}).error, 32u);
    // The index wraps as the count does: 65536 + 65536 * 65537 = 4295098368, less 2^32 is 131072,
    // the last element.
    EXPECT_EQ(select(w, {65537, 65537}).index, 131072u);
    EXPECT_NE(w.get()->getptr(), nullptr);
}

// ---- lookup ----------------------------------------------------------------------

TEST(TableLookup, LookupIsExact)
{
    yb_table t;
    const char* names[] = {"ABC", "A", "A%", "A$", "CART", "CORT"};
    yb_varone* made[6];
    for (int i = 0; i < 6; ++i) {
        made[i] = new yb_varone(yb_type_namestatic(names[i]));
        // The key is hashed from the same name the variable was built with; lookup by name depends
        // on the two agreeing.
        t.put(made[i], yb_tablekey(yb_type_namestatic(names[i])).tablehash());
    }
    // Looked up only once the table holds the six names, so that similar ones such as "A", "A%"
    // and "A$" must be told apart.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(yb_findcommon<yb_varone>(names[i], t), made[i]) << names[i];
    // Case counts, and neither a prefix nor a longer name matches.
    EXPECT_EQ(yb_findcommon<yb_varone>("abc", t), nullptr);
    EXPECT_EQ(yb_findcommon<yb_varone>("AB", t), nullptr);
    EXPECT_EQ(yb_findcommon<yb_varone>("A%%", t), nullptr);
    // The count of 3 leaves out the closing NUL that stored names include, so equal letters are
    // not enough.
    EXPECT_EQ(yb_findcommon<yb_varone>(yb_type_namestatic("ABC", 3), t), nullptr); // no terminator
    yb_disposetable<yb_varone>(t);
    EXPECT_EQ(yb_findcommon<yb_varone>("ABC", t), nullptr);
}

TEST(TableLookup, ReplacingAnArrayDestroysTheOldOne)
{
    // This test runs outside the ValueHolder fixture, which would otherwise reset the counter.
    alive = 0;
    yb_table t;
    yb_indexvect d1 = vect({2});
    yb_vararray* old = new yb_vararray(yb_type_namestatic("Q%"), &d1);
    select(*old, {1});
    // The element already holds its default int; it has to go first, or setptr would raise 78.
    old->get()->clear();
    old->get()->setptr(new tracked<yb_int>(4));
    // False means that no array of that name was there to replace.
    EXPECT_FALSE(yb_replacecommon(old, t));
    yb_indexvect d2 = vect({3});
    yb_vararray* fresh = new yb_vararray(yb_type_namestatic("Q%"), &d2);
    // Replacing must destroy the old array together with its elements, which the tracked value
    // planted in it makes visible. old must not be used from here on.
    EXPECT_TRUE(yb_replacecommon(fresh, t));
    EXPECT_EQ(alive, 0) << "the old array's values are gone";
    EXPECT_EQ(yb_findcommon<yb_vararray>("Q%", t), fresh);
    yb_disposetable<yb_vararray>(t);
}
