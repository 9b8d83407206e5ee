// The value classes: the double-dispatch table, unary operations, casts,
// stream output, parameter blocks and copies.  Binary operations are always
// called through yb_var* so that the first stage chooses the second.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "test_support.h"
#include "ybasic.h"

namespace {

using ybtest::errorcode;


// Owns one operand for the length of a test. The operations return a pointer to one of their
// operands rather than a new object, so their results are kept as plain yb_var* and never wrapped
// in a second val, which would delete the operand twice.
typedef std::unique_ptr<yb_var> val;
// Lets a table row carry an operation as data. A call through a pointer to a virtual member still
// dispatches on the left operand's dynamic type.
typedef yb_var* (yb_var::*binop)(yb_var*);

// The cast picks, by its parameter type, the form that takes a yb_var*, so the static type of the
// right operand tells the callee nothing about what it holds.
const binop ADD = static_cast<binop>(&yb_var::addv);
const binop SUB = static_cast<binop>(&yb_var::subv);
const binop MUL = static_cast<binop>(&yb_var::mulv);
const binop DIV = static_cast<binop>(&yb_var::divv);
const binop POW = static_cast<binop>(&yb_var::pwwv);
const binop ASG = static_cast<binop>(&yb_var::asgv);

// NaN compares unequal to itself, so expected values that may be NaN go through std::isnan and not
// through ==.
const float qnan = std::numeric_limits<float>::quiet_NaN();
const float pinf = std::numeric_limits<float>::infinity();

// A value described by its type code and contents.
struct operand {
    int isa;
    // A double represents each 32-bit int and each float exactly, so the cast back in make() and
    // holds() restores the value given to I() or F(), INT_MIN and 16777217 included.
    double num;
    // Null for numbers. For strings it points at the caller's literal, which is not copied here,
    // so it has to outlive the operand.
    const char* text;
};
operand I(int v) { return {isa_int, static_cast<double>(v), nullptr}; }
operand F(float v) { return {isa_float, v, nullptr}; }
operand S(const char* t) { return {isa_string, 0, t}; }

// Builds a new heap object that the caller owns. A type code that is neither int nor float falls
// through to the string case, where text must not be null.
yb_var* make(const operand& o)
{
    if (o.isa == isa_int)
        return new yb_int(static_cast<int>(o.num));
    if (o.isa == isa_float)
        return new yb_float(static_cast<float>(o.num));
    return new yb_str(o.text);
}

// Labels failures only. Numbers print with the stream's default six digits, so I(16777217) and
// F(16777216.0f) differ in the type word but not in the digits shown.
std::string describe(const operand& o)
{
    if (o.isa == isa_string)
        return std::string("'") + o.text + "'";
    std::ostringstream os;
    os << (o.isa == isa_int ? "int " : "float ") << o.num;
    return os.str();
}

// The cast is unchecked in intof(), floatof() and textof(): the caller must already know the type,
// as holds() does by comparing isA() first.
int intof(const yb_var* v) { return static_cast<const yb_int*>(v)->value; }
float floatof(const yb_var* v) { return static_cast<const yb_float*>(v)->value; }
// Returns the terminator too, because getcount() includes it: the text "AB" comes back as three
// characters. Embedded zero characters survive for the same reason.
std::string textof(const yb_var* v)
{
    const yb_type_string& t = static_cast<const yb_str*>(v)->text;
    return std::string(t.getdata(), t.getcount());
}

// Whether v still holds exactly what o describes (NaN matches NaN, the sign
// of a zero counts).
::testing::AssertionResult holds(const yb_var* v, const operand& o)
{
    // This has to come first, since the branches below cast v according to the type code of o.
    if (v->isA() != o.isa)
        return ::testing::AssertionFailure() << "type " << v->isA() << ", wanted " << o.isa;
    if (o.isa == isa_int) {
        if (intof(v) == static_cast<int>(o.num))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "int " << intof(v) << ", wanted " << o.num;
    }
    if (o.isa == isa_float) {
        float want = static_cast<float>(o.num);
        float got = floatof(v);
        // Plain == would reject NaN against NaN and accept 0.0 against -0.0. The first is handled
        // by isnan on both sides, the second by comparing sign bits as well.
        bool same = std::isnan(want) ? std::isnan(got) : (got == want && std::signbit(got) == std::signbit(want));
        if (same)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "float " << got << ", wanted " << want;
    }
    // One more than strlen takes in the terminator, to match what textof() returns. A string that
    // had lost its terminator or gained a second one would therefore fail here.
    std::string want(o.text, std::strlen(o.text) + 1);
    if (textof(v) == want)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "text '" << textof(v).c_str() << "', wanted '" << o.text << "'";
}

} // namespace

// ---- arithmetic and assignment ---------------------------------------------

TEST(ValueClasses, ArithmeticTable)
{
    // The root is taken in double and rounded once to float. holds() compares exactly, so the
    // power rows have to land on this very float.
    const float sqrt2 = static_cast<float>(std::sqrt(2.0));
    struct row {
        const char* what;
        operand l;
        operand r;
        binop op;
        // False is used where an int meets a float on its right: the result is a float and so can
        // only be stored in the right operand. Assignment always stores to the left.
        bool intoleft; // which operand holds the result
        operand result;
    };
    // Integer +, - and * keep the low 32 bits: 46341 * 46341 is 2147488281, less 2^32 gives
    // -2147479015. Integer powers and float to int assignment clamp instead: 2 ^ 31 gives INT_MAX
    // and -10 ^ 11 gives INT_MIN. 16777217 is 2^24 + 1, which no float can hold, so it becomes
    // 16777216 as soon as it meets a float; the rows using it show that the int is converted
    // before the operation.
    const row rows[] = {
        {"int / int truncates", I(7), I(2), DIV, true, I(3)},
        {"negative / int truncates toward zero", I(-7), I(2), DIV, true, I(-3)},
        {"int / negative", I(7), I(-2), DIV, true, I(-3)},
        {"INT_MIN / -1", I(INT_MIN), I(-1), DIV, true, I(INT_MIN)},
        {"int / float goes into the float", I(7), F(2), DIV, false, F(3.5f)},
        {"float / int", F(7.5f), I(2), DIV, true, F(3.75f)},
        {"float / float", F(1), F(4), DIV, true, F(0.25f)},
        {"float / 0.0 is not tested", F(1), F(0), DIV, true, F(pinf)},
        {"float / int 0 is not tested", F(-1), I(0), DIV, true, F(-pinf)},
        {"int / float 0.0 is not tested", I(1), F(0), DIV, false, F(pinf)},
        {"int + int wraps", I(INT_MAX), I(1), ADD, true, I(INT_MIN)},
        {"int - int wraps", I(INT_MIN), I(1), SUB, true, I(INT_MAX)},
        {"int * int wraps", I(46341), I(46341), MUL, true, I(-2147479015)},
        {"int * int keeps the low 32 bits", I(65536), I(65536), MUL, true, I(0)},
        {"int - int order", I(2), I(5), SUB, true, I(-3)},
        {"int - float order", I(5), F(2.5f), SUB, false, F(2.5f)},
        {"float - int order", F(2.5f), I(5), SUB, true, F(-2.5f)},
        {"int * float", I(3), F(2.5f), MUL, false, F(7.5f)},
        {"float * int", F(2.5f), I(-3), MUL, true, F(-7.5f)},
        {"int rounds to float before a mixed add", I(16777217), F(0), ADD, false, F(16777216.0f)},
        {"float + int rounds the int first", F(0), I(16777217), ADD, true, F(16777216.0f)},
        {"float + float in single precision", F(16777216.0f), F(1), ADD, true, F(16777216.0f)},
        {"3 ^ 2", I(3), I(2), POW, true, I(9)},
        {"2 ^ -1 truncates", I(2), I(-1), POW, true, I(0)},
        {"2 ^ 10", I(2), I(10), POW, true, I(1024)},
        {"-2 ^ 3", I(-2), I(3), POW, true, I(-8)},
        {"0 ^ 0", I(0), I(0), POW, true, I(1)},
        {"2 ^ 31 saturates", I(2), I(31), POW, true, I(INT_MAX)},
        {"-2 ^ 31 fits", I(-2), I(31), POW, true, I(INT_MIN)},
        {"-10 ^ 11 saturates", I(-10), I(11), POW, true, I(INT_MIN)},
        {"0 ^ -1 is infinite and saturates", I(0), I(-1), POW, true, I(INT_MAX)},
        {"int ^ float", I(2), F(0.5f), POW, false, F(sqrt2)},
        {"float ^ int", F(2), I(3), POW, true, F(8)},
        {"float ^ float", F(2), F(0.5f), POW, true, F(sqrt2)},
        {"float ^ float overflows", F(10), F(40), POW, true, F(pinf)},
        {"int := float truncates", I(0), F(2.9f), ASG, true, I(2)},
        {"int := negative float truncates", I(0), F(-2.9f), ASG, true, I(-2)},
        {"int := float below one", I(5), F(0.5f), ASG, true, I(0)},
        {"int := NaN", I(5), F(qnan), ASG, true, I(0)},
        {"int := large float saturates", I(0), F(3e9f), ASG, true, I(INT_MAX)},
        {"int := large negative float saturates", I(0), F(-3e9f), ASG, true, I(INT_MIN)},
        {"int := infinity saturates", I(0), F(pinf), ASG, true, I(INT_MAX)},
        {"int := int", I(1), I(-9), ASG, true, I(-9)},
        {"float := int", F(0.5f), I(3), ASG, true, F(3)},
        {"float := int rounds", F(0), I(16777217), ASG, true, F(16777216.0f)},
        {"float := float", F(1), F(-0.0f), ASG, true, F(-0.0f)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        // Each row gets new operands, because an operation overwrites one of them.
        val l(make(r.l));
        val rv(make(r.r));
        yb_var* lp = l.get();
        yb_var* rp = rv.get();
        yb_var* res = (lp->*r.op)(rp);
        // The identity of the result is asserted, not merely expected: if the wrong operand came
        // back, the two checks below would be comparing the wrong objects.
        ASSERT_EQ(res, r.intoleft ? lp : rp);
        EXPECT_TRUE(holds(res, r.result));
        // The operand that does not receive the result must still hold its starting value. In a
        // mixed operation this also shows that the int was converted in a temporary and not in
        // place.
        EXPECT_TRUE(holds(r.intoleft ? rp : lp, r.intoleft ? r.r : r.l)) << "the other operand changed";
    }
}

TEST(ValueClasses, StringConcatenationAndAssignment)
{
    val l(new yb_str("AB"));
    val r(new yb_str("CD"));
    yb_var* lp = l.get();
    yb_var* rp = r.get();
    EXPECT_EQ(lp->addv(rp), lp);
    EXPECT_TRUE(holds(lp, S("ABCD")));
    // Three plus three characters with one terminator dropped: four letters and a single zero at
    // the end.
    EXPECT_EQ(static_cast<yb_str*>(lp)->text.getcount(), 5u);
    EXPECT_TRUE(holds(rp, S("CD")));

    // A default string and one built from "" must be interchangeable. Each holds just a
    // terminator, so joining them gives 1 + 1 - 1 = 1.
    val e1(new yb_str()), e2(new yb_str(""));
    yb_var* e1p = e1.get();
    yb_var* e2p = e2.get();
    EXPECT_EQ(e1p->addv(e2p), e1p);
    EXPECT_EQ(static_cast<yb_str*>(e1p)->text.getcount(), 1u);
    EXPECT_EQ(lp->addv(e2p), lp);
    EXPECT_TRUE(holds(lp, S("ABCD")));

    // Assignment is a deep copy into the left operand.
    val target(new yb_str("old text"));
    yb_var* tp = target.get();
    EXPECT_EQ(tp->asgv(lp), tp);
    EXPECT_TRUE(holds(tp, S("ABCD")));
    // Equal contents at different addresses: a shared buffer would let a later change to one
    // string show in the other, or be released twice.
    EXPECT_NE(static_cast<yb_str*>(tp)->text.getdata(), static_cast<yb_str*>(lp)->text.getdata());
    // Self-assignment must keep the text, which rules out releasing the old buffer before copying
    // from it.
    EXPECT_EQ(tp->asgv(tp), tp);
    EXPECT_TRUE(holds(tp, S("ABCD")));
    // Assigning a shorter text must also shrink the count; holds() would notice leftovers of
    // "ABCD".
    EXPECT_EQ(tp->asgv(e1p), tp);
    EXPECT_TRUE(holds(tp, S("")));
}

TEST(ValueClasses, ConcatenationBeyondTheStringLimitFails)
{
    std::string big(1048574, 'a');
    // The length is passed explicitly because the constructor that takes only a pointer cuts long
    // text, as LiteralConstruction checks.
    val l(new yb_str(big.c_str(), static_cast<unsigned>(big.size() + 1)));
    val one(new yb_str("b"));
    yb_var* lp = l.get();
    yb_var* op = one.get();
    ASSERT_EQ(lp->size(), 1048574u);
    // The last append that fits: 1048575 characters plus the terminator make 1048576, which is
    // 2^20. One more character has to raise error 84.
    EXPECT_EQ(lp->addv(op), lp);
    EXPECT_EQ(lp->size(), 1048575u);
    EXPECT_EQ(errorcode([&] { lp->addv(op); }), 84u);
    // The limit has to be tested before the left operand is touched, so a failed append leaves the
    // old text and length in place.
    EXPECT_EQ(lp->size(), 1048575u);
    EXPECT_TRUE(holds(op, S("b")));
}

TEST(ValueClasses, StringArithmeticAndMixedAssignmentRaise52WithOperandsUnchanged)
{
    // Both orders of each mix are needed, since the type of the left operand selects the first
    // stage and that of the right operand the second.
    const operand pairs[][2] = {
        {S("AB"), I(1)}, {S("AB"), F(1.5f)}, {I(1), S("AB")}, {F(1.5f), S("AB")},
    };
    const binop all[] = {ADD, SUB, MUL, DIV, POW, ASG};
    for (const auto& p : pairs) {
        for (binop op : all) {
            SCOPED_TRACE(describe(p[0]) + " with " + describe(p[1]));
            // Made anew for each operation, so that a change made by one cannot hide or cause a
            // failure in the next.
            val l(make(p[0])), r(make(p[1]));
            yb_var* lp = l.get();
            yb_var* rp = r.get();
            EXPECT_EQ(errorcode([&] { (lp->*op)(rp); }), 52u);
            EXPECT_TRUE(holds(lp, p[0]));
            EXPECT_TRUE(holds(rp, p[1]));
        }
    }
    // ADD and ASG are left out because they are valid between two strings; the other four raise 52
    // even when both types agree.
    const binop notforstrings[] = {SUB, MUL, DIV, POW};
    for (binop op : notforstrings) {
        val l(new yb_str("AB")), r(new yb_str("CD"));
        yb_var* lp = l.get();
        yb_var* rp = r.get();
        EXPECT_EQ(errorcode([&] { (lp->*op)(rp); }), 52u);
        EXPECT_TRUE(holds(lp, S("AB")));
        EXPECT_TRUE(holds(rp, S("CD")));
    }
}

// ---- comparison ------------------------------------------------------------

TEST(ValueClasses, ComparisonTable)
{
    struct row {
        operand l;
        operand r;
        bool less, great, equ, lessequ, greatequ, notequ;
    };
    // NaN on either side makes everything false except notequ. For strings the six answers are not
    // derived from one ordering: "abc" against "abd" is neither less nor great, yet lessequ,
    // greatequ and notequ all hold. So lessequ cannot be replaced by "less or equ", nor greatequ
    // by "not less", without breaking these rows.
    const row rows[] = {
        {I(1), I(2), true, false, false, true, false, true},
        {I(2), I(2), false, false, true, true, true, false},
        {I(-1), I(1), true, false, false, true, false, true},
        {I(INT_MAX), I(INT_MIN), false, true, false, false, true, true},
        {I(16777217), F(16777216.0f), false, false, true, true, true, false}, // single precision
        {F(16777216.0f), I(16777217), false, false, true, true, true, false},
        {I(1), F(1.5f), true, false, false, true, false, true},
        {F(2.5f), I(2), false, true, false, false, true, true},
        {F(0.0f), F(-0.0f), false, false, true, true, true, false},
        {F(qnan), F(1), false, false, false, false, false, true},
        {F(1), F(qnan), false, false, false, false, false, true},
        {I(1), F(qnan), false, false, false, false, false, true},
        {F(qnan), F(qnan), false, false, false, false, false, true},
        {S("abc"), S("abd"), false, false, false, true, true, true},
        {S("abd"), S("abc"), false, false, false, true, true, true},
        {S("ab"), S("bc"), true, false, false, true, false, true},
        {S("bc"), S("ab"), false, true, false, false, true, true},
        {S("abc"), S("abc"), false, false, true, true, true, false},
        {S(""), S(""), false, false, true, true, true, false},
        {S(""), S("a"), false, false, false, true, true, true},
        {S("a"), S("A"), false, true, false, false, true, true},
        {S("ab"), S("ab "), false, false, false, true, true, true},
    };
    // The order must match the bool fields of row and the expected array below, since the loop
    // pairs them by index.
    const yb_var::yb_type_if codes[] = {yb_var::if_less,    yb_var::if_great,    yb_var::if_equ,
                                        yb_var::if_lessequ, yb_var::if_greatequ, yb_var::if_notequ};
    for (const row& r : rows) {
        SCOPED_TRACE(describe(r.l) + " vs " + describe(r.r));
        const bool expected[] = {r.less, r.great, r.equ, r.lessequ, r.greatequ, r.notequ};
        val l(make(r.l)), rv(make(r.r));
        yb_var* lp = l.get();
        yb_var* rp = rv.get();
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(lp->compare(rp, codes[c]), expected[c]) << "code " << c;
        // Checked after all six comparisons: comparing an int with a float must not leave the int
        // converted.
        EXPECT_TRUE(holds(lp, r.l));
        EXPECT_TRUE(holds(rp, r.r));
    }
}

TEST(ValueClasses, ComparisonErrors)
{
    // Comparing a string with a number raises 53, not the 52 of arithmetic, and does so even for
    // notequ, where answering "true" might seem natural.
    const operand mixed[][2] = {{S("1"), I(1)}, {S("1"), F(1)}, {I(1), S("1")}, {F(1), S("1")}};
    for (const auto& p : mixed) {
        SCOPED_TRACE(describe(p[0]) + " vs " + describe(p[1]));
        val l(make(p[0])), r(make(p[1]));
        yb_var* lp = l.get();
        yb_var* rp = r.get();
        EXPECT_EQ(errorcode([&] { lp->compare(rp, yb_var::if_equ); }), 53u);
        EXPECT_EQ(errorcode([&] { lp->compare(rp, yb_var::if_notequ); }), 53u);
        EXPECT_TRUE(holds(lp, p[0]));
        EXPECT_TRUE(holds(rp, p[1]));
    }
    const operand comparable[][2] = {{I(1), I(1)}, {I(1), F(1)}, {F(1), I(1)}, {F(1), F(1)}, {S("a"), S("a")}};
    for (const auto& p : comparable) {
        SCOPED_TRACE(describe(p[0]) + " vs " + describe(p[1]));
        val l(make(p[0])), r(make(p[1]));
        yb_var* lp = l.get();
        yb_var* rp = r.get();
        // Neither 6 nor -1 names a comparison. Each pairing of types is tried, as each reaches its
        // own second stage and every one of them has to reject an unknown code with error 2.
        EXPECT_EQ(errorcode([&] { lp->compare(rp, static_cast<yb_var::yb_type_if>(6)); }), 2u);
        EXPECT_EQ(errorcode([&] { lp->compare(rp, static_cast<yb_var::yb_type_if>(-1)); }), 2u);
    }
}

// ---- unary operations --------------------------------------------------------

TEST(ValueClasses, UnaryMinus)
{
    struct row {
        operand v;
        operand result;
    };
    // INT_MIN has no positive counterpart in 32 bits and wraps to itself. Zero floats must change
    // sign, which holds() sees through the sign bit; computing 0 - v would give 0.0 for 0.0 and
    // fail.
    const row rows[] = {
        {I(5), I(-5)}, {I(0), I(0)}, {I(INT_MIN), I(INT_MIN)}, {I(INT_MAX), I(-INT_MAX)},
        {F(1.5f), F(-1.5f)}, {F(0.0f), F(-0.0f)}, {F(-0.0f), F(0.0f)}, {F(-pinf), F(pinf)},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(describe(r.v));
        val v(make(r.v));
        // Negation works in place and returns the same object, so there is nothing extra to
        // delete.
        EXPECT_EQ(v->uniminus(), v.get());
        EXPECT_TRUE(holds(v.get(), r.result));
    }
    val s(new yb_str("AB"));
    EXPECT_EQ(errorcode([&] { s->uniminus(); }), 50u);
    EXPECT_TRUE(holds(s.get(), S("AB")));
}

TEST(ValueClasses, CompareWithZero)
{
    EXPECT_TRUE(yb_int(0).eq());
    EXPECT_FALSE(yb_int(1).eq());
    EXPECT_FALSE(yb_int(-1).eq());
    EXPECT_TRUE(yb_float(0.0f).eq());
    EXPECT_TRUE(yb_float(-0.0f).eq());
    // The test for zero is exact: a tiny nonzero float is not rounded down to zero, while both
    // signed zeros count as zero.
    EXPECT_FALSE(yb_float(1e-30f).eq());
    EXPECT_FALSE(yb_float(qnan).eq());
    yb_str s("");
    // A string raises the error even when empty; it is not treated as zero.
    EXPECT_EQ(errorcode([&] { s.eq(); }), 51u);
}

TEST(ValueClasses, TypeCodesAndSizes)
{
    // The numeric codes themselves are pinned, so reordering the constants fails here even if the
    // classes still agree with each other.
    EXPECT_EQ(isa_float, 0);
    EXPECT_EQ(isa_int, 1);
    EXPECT_EQ(isa_string, 2);
    EXPECT_EQ(yb_int(3).isA(), isa_int);
    EXPECT_EQ(yb_float(3).isA(), isa_float);
    EXPECT_EQ(yb_str("3").isA(), isa_string);
    EXPECT_EQ(yb_int(3).size(), 4u);
    EXPECT_EQ(yb_float(3).size(), 4u);
    // size() counts characters without the terminator while getcount() includes it, so an empty
    // string has size 0 and count 1.
    EXPECT_EQ(yb_str("abc").size(), 3u);
    EXPECT_EQ(yb_str("").size(), 0u);
    EXPECT_EQ(yb_str().size(), 0u);
    EXPECT_EQ(yb_str().text.getcount(), 1u);
}

TEST(ValueClasses, DuplicatesAreIndependentCopies)
{
    const operand originals[] = {I(-7), F(2.5f), S("text")};
    for (const operand& o : originals) {
        SCOPED_TRACE(describe(o));
        val v(make(o));
        val d(v->duplicate());
        ASSERT_NE(d.get(), v.get());
        EXPECT_TRUE(holds(d.get(), o));
    }

    val s(new yb_str("abc"));
    val d(s->duplicate());
    EXPECT_NE(static_cast<yb_str*>(d.get())->text.getdata(), static_cast<yb_str*>(s.get())->text.getdata());
    val tail(new yb_str("def"));
    // Appending to the copy must leave the source alone; a duplicate sharing the buffer would pass
    // the holds() check above but fail here.
    yb_var* dp = d.get();
    dp->addv(tail.get());
    EXPECT_TRUE(holds(d.get(), S("abcdef")));
    EXPECT_TRUE(holds(s.get(), S("abc")));

    val i(new yb_int(1));
    val di(i->duplicate());
    di->uniminus();
    EXPECT_TRUE(holds(i.get(), I(1)));

    // A long string built by concatenation is copied whole.
    std::string big(5000, 'q');
    // 5001 is the 5000 letters plus the terminator. The text is longer than the 4096 that the
    // pointer-only constructor keeps, so a duplicate() built on that constructor would cut it and
    // fail.
    val longstr(new yb_str(big.c_str(), 5001));
    val dl(longstr->duplicate());
    EXPECT_EQ(dl->size(), 5000u);
    EXPECT_EQ(textof(dl.get()), big + std::string(1, '\0'));
}

// ---- construction from text ----------------------------------------------------

TEST(ValueClasses, LiteralConstruction)
{
    struct introw {
        const char* text;
        int value;
    };
    // Leading blanks and a sign are accepted, and values outside the int range clamp to the
    // nearest end: 2147483648 is one too many and gives INT_MAX.
    const introw ints[] = {
        {"123", 123},          {"0", 0},          {"007", 7},      {"-5", -5},
        {" 42", 42},           {"+7", 7},         {"2147483647", INT_MAX},
        {"2147483648", INT_MAX}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
    };
    for (const introw& r : ints)
        EXPECT_EQ(yb_int(r.text).value, r.value) << r.text;

    struct floatrow {
        const char* text;
        float value;
    };
    // 1e40 exceeds the largest float, about 3.4e38, and becomes infinity rather than an error; so
    // does the same kind of number written out in digits.
    const floatrow floats[] = {
        {"0.25", 0.25f}, {".5", 0.5f}, {"5.", 5.0f}, {"3", 3.0f}, {"1e40", pinf}, {"123.456", 123.456f},
        {"1000000000000000000000000000000000000000000.5", pinf}, // beyond the float range
    };
    for (const floatrow& r : floats)
        EXPECT_EQ(yb_float(r.text).value, r.value) << r.text;

    // A literal is built from the characters between its quotes.
    char lexeme[] = "'x\"y'";
    // The closing quote, at index 4, is overwritten to serve as the terminator. Starting at index
    // 1 with a count of 4 then takes x, the double quote, y and the zero.
    lexeme[4] = '\0';
    yb_str lit(lexeme + 1, 4);
    EXPECT_EQ(textof(&lit), std::string("x\"y\0", 4));

    std::string big(5000, 'z');
    yb_str bounded(big.c_str());
    // The cut leaves 4095 letters and puts the terminator in the last of the 4096 places.
    EXPECT_EQ(bounded.text.getcount(), 4096u);
    EXPECT_EQ(bounded.text[4095], '\0');
}

// ---- casts -----------------------------------------------------------------

TEST(ValueClasses, Casts)
{
    struct row {
        operand v;
        // Zero stands for success in all three error columns. errorcode() reports success as ~0u,
        // so the checks below translate between the two.
        unsigned floaterr; // 0: the cast succeeds
        float asfloat;
        unsigned interr;
        int asint;
        unsigned texterr;
    };
    // Float to int drops the fraction, clamps large values and infinity, and turns NaN into 0, the
    // same rules as int assignment. Each source type has its own error codes: text from an int is
    // 74, from a float 73, and a string gives 75 for float and 76 for int.
    const row rows[] = {
        {I(7), 0, 7.0f, 0, 7, 74},
        {I(-7), 0, -7.0f, 0, -7, 74},
        {I(16777217), 0, 16777216.0f, 0, 16777217, 74},
        {F(2.9f), 0, 2.9f, 0, 2, 73},
        {F(-2.9f), 0, -2.9f, 0, -2, 73},
        {F(-0.5f), 0, -0.5f, 0, 0, 73},
        {F(0.5f), 0, 0.5f, 0, 0, 73},
        {F(3e9f), 0, 3e9f, 0, INT_MAX, 73},
        {F(-3e9f), 0, -3e9f, 0, INT_MIN, 73},
        {F(pinf), 0, pinf, 0, INT_MAX, 73},
        {F(qnan), 0, qnan, 0, 0, 73},
        {S("12"), 75, 0, 76, 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(describe(r.v));
        val v(make(r.v));
        // Starting values that no row expects, so a store made before an error is raised would be
        // noticed.
        float f = -123.0f;
        int i = -123;
        char* t = nullptr;
        EXPECT_EQ(errorcode([&] { v->cast(&f); }), r.floaterr ? r.floaterr : ~0u);
        if (r.floaterr)
            EXPECT_EQ(f, -123.0f) << "nothing stored on error";
        else if (std::isnan(r.asfloat))
            EXPECT_TRUE(std::isnan(f));
        else
            EXPECT_EQ(f, r.asfloat);
        EXPECT_EQ(errorcode([&] { v->cast(&i); }), r.interr ? r.interr : ~0u);
        EXPECT_EQ(i, r.interr ? -123 : r.asint);
        EXPECT_EQ(errorcode([&] { v->cast(&t); }), r.texterr ? r.texterr : ~0u);
        if (r.texterr)
            EXPECT_EQ(t, nullptr) << "nothing stored on error";
        else
            EXPECT_EQ(t, static_cast<yb_str*>(v.get())->text.getdata());
        EXPECT_TRUE(holds(v.get(), r.v));
    }
}

// ---- stream output -------------------------------------------------------------

TEST(ValueClasses, ToStreamFormats)
{
    struct row {
        operand v;
        const char* out;
    };
    // Floats follow the stream's default six significant digits: 123456 fits and prints plainly,
    // 1234567 is rounded to 1.23457e+06, and 1e6 needs seven digits and so takes the exponent
    // form. On the small side 0.0001 is still plain and 0.00001 is not. Quotes inside strings are
    // written as they are.
    const row rows[] = {
        {I(-5), "-5"},     {I(0), "0"},         {I(INT_MIN), "-2147483648"}, {I(42), "42"},
        {F(2.5f), "2.5"},  {F(3.5f), "3.5"},    {F(1.0f), "1"},              {F(0.1f), "0.1"},
        {F(-0.5f), "-0.5"}, {F(1e6f), "1e+06"}, {F(123456.0f), "123456"},    {F(1234567.0f), "1.23457e+06"},
        {F(0.0001f), "0.0001"}, {F(0.00001f), "1e-05"},
        {S("a\"b"), "a\"b"}, {S("it's"), "it's"}, {S(""), ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(describe(r.v));
        val v(make(r.v));
        std::ostringstream os;
        EXPECT_EQ(v->tostream(&os), &os);
        EXPECT_EQ(os.str(), r.out);
    }

    // No separators between values; a string stops at its terminator.
    std::ostringstream os;
    yb_int(1).tostream(&os);
    yb_float(2.5f).tostream(&os);
    // Four characters are stored, x, zero, y and the terminator, but only the x is written.
    yb_str("x\0y", 4).tostream(&os);
    EXPECT_EQ(os.str(), "12.5x");
}

TEST(ValueClasses, ToStreamOnNullOrFailedStreamRaises81)
{
    yb_int i(5);
    yb_float f(1.5f);
    yb_str s("abc");
    yb_var* values[] = {&i, &f, &s};
    for (yb_var* v : values) {
        EXPECT_EQ(errorcode([&] { v->tostream(nullptr); }), 81u);
        // Each state is tried alone. eofbit by itself does not make fail() true, so testing the
        // stream with ! would let it through; the values have to require a stream in good state.
        const std::ios_base::iostate states[] = {std::ios_base::failbit, std::ios_base::eofbit, std::ios_base::badbit};
        for (std::ios_base::iostate st : states) {
            std::ostringstream os;
            os.setstate(st);
            EXPECT_EQ(errorcode([&] { v->tostream(&os); }), 81u);
            os.clear();
            // The state is checked before writing, so a refused value leaves no partial output.
            EXPECT_EQ(os.str(), "");
        }
    }
    EXPECT_TRUE(holds(&s, S("abc")));
}

// ---- parameter blocks ------------------------------------------------------------

TEST(ValueClasses, ToParLayout)
{
    yb_par block;
    block.floatval = new float[yb_maxnumpar];
    block.intval = new int[yb_maxnumpar];
    // One element longer than the value arrays, because element 0 holds the number of entries and
    // the argument positions start at element 1.
    block.floatpos = new unsigned[yb_maxnumpar + 1];
    block.intpos = new unsigned[yb_maxnumpar + 1];
    block.strpos = new unsigned[yb_maxnumpar + 1];
    block.strval = new yb_parstream;
    // The counts must be zero before the first topar(), which uses them to find the next free
    // place and then raises them.
    block.floatpos[0] = block.intpos[0] = block.strpos[0] = 0;

    yb_float f1(1.5f);
    yb_int i1(7);
    yb_str s1("hi");
    yb_float f2(-2.5f);
    yb_str s2("");
    yb_var* args[] = {&f1, &i1, &s1, &f2, &s2};
    // p is the position in the whole argument list, not within one type. Calling in rising order
    // keeps each position list sorted.
    for (unsigned p = 0; p < 5; ++p)
        args[p]->topar(&block, p);

    // Two floats, from arguments 0 and 3. Value k sits at floatval[k] and its position at
    // floatpos[k + 1], so -2.5 at index 1 pairs with the 3 at index 2.
    EXPECT_EQ(block.floatpos[0], 2u);
    EXPECT_EQ(block.floatpos[1], 0u);
    EXPECT_EQ(block.floatpos[2], 3u);
    EXPECT_EQ(block.floatval[0], 1.5f);
    EXPECT_EQ(block.floatval[1], -2.5f);
    EXPECT_EQ(block.intpos[0], 1u);
    EXPECT_EQ(block.intpos[1], 1u);
    EXPECT_EQ(block.intval[0], 7);
    EXPECT_EQ(block.strpos[0], 2u);
    EXPECT_EQ(block.strpos[1], 2u);
    EXPECT_EQ(block.strpos[2], 4u);
    // Strings are packed end to end, each with its terminator: "hi" takes three bytes and the
    // empty string one, so a reader can separate them by the zeros.
    EXPECT_EQ(std::string(block.strval->data(), block.strval->size()), std::string("hi\0\0", 4));
    EXPECT_TRUE(holds(&s1, S("hi")));
    EXPECT_TRUE(holds(&f1, F(1.5f)));
}
