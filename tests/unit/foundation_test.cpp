// The container library, texts, the name hash and the text helpers.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "../../lib/foundation/yb_memrecycle.h"
#include "test_support.h"
#include "ybasic.h"

namespace {

using ybtest::errorcode;


// Pins down the exact behaviour of the ring list, the growable storages, the hash table, the name
// hash, the text helpers and the block recycler. Each test builds its own objects. The list tests
// fill a list, move its cursor and compare both the cursor and the whole ring afterwards. The
// table tests reach a bucket through the 8-bit name hash and look names up with a finder object
// that supplies both the hash and the comparison. Table entries are raw pointers, so a test that
// creates names on the heap also has to dispose of them.
typedef mlist<int, unsigned> intlist;

// Fills an empty list with 0 .. n-1 in order (each put goes to the front).
void fill(intlist& l, int n)
{
    // Counts down because each value lands in front of the earlier ones: for n = 3 the list grows
    // as 2, then 1 2, then 0 1 2. Position and value are then equal, which the tests below rely
    // on.
    for (int v = n - 1; v >= 0; --v) {
        // putb inserts before the cursor and leaves the cursor on its old node, so the cursor has
        // to go back to the front each time. Without this, n = 3 would give 1 0 2. On the still
        // empty list the seek does nothing.
        l.seek(0);
        l.putb(v);
    }
}

// The values of a list in ring order from the first node; the cursor is
// left where it was.
std::vector<int> contents(intlist& l)
{
    // Reading goes through the shared cursor, so its position is saved here and put back at the
    // end. Tests can then check tell() or go on editing after a call.
    unsigned at = l.tell();
    std::vector<int> out;
    for (unsigned i = 0; i < l.getcount(); ++i) {
        l.seek(i);
        out.push_back(*l.copy());
    }
    l.seek(at);
    return out;
}

// Predicate for findobj that also counts its calls. The tests read the count afterwards to see how
// many nodes were visited, so the search must work on the caller's object and not on a copy.
struct equalsto {
    int wanted;
    int calls = 0;
    bool operator()(int v)
    {
        ++calls;
        return v == wanted;
    }
};

// Takes the full stored count, so the terminator and any embedded zeros are part of the result.
// Expected values are therefore written with an explicit length, such as 3 for "AB" and its zero.
std::string text(const yb_charvect& v)
{
    return std::string(v.getdata(), v.getcount());
}

// The container as the channel table uses it: buckets chosen by an 8-bit hash.
typedef mhash<void*, unsigned char, unsigned> buckettable;

// A lookup of a name by its 8-bit hash.
class namefind {
public:
    // The key is a view and copies no characters, so the name passed in must outlive the finder.
    explicit namefind(const char* name) : key(name) {}
    unsigned char gethash() const { return key.gethash(); }
    // Entries are untyped in the table. The cast is valid only for tables whose entries are
    // yb_type_name objects, so a table holding anything else must not be searched with this
    // finder.
    bool operator()(void* entry) const { return *static_cast<yb_type_name*>(entry) == key; }

private:
    yb_type_namestatic key;
};

// findobj returns the address of the slot inside the bucket, or null when nothing matches, so the
// slot is tested before it is read. A hit also moves the bucket's cursor to the found node.
yb_type_name* findname(const buckettable& t, const char* name)
{
    namefind f(name);
    void** slot = t.findobj(f);
    return slot ? static_cast<yb_type_name*>(*slot) : nullptr;
}

} // namespace

// ---- mlist -----------------------------------------------------------------

TEST(MList, EmptyListIgnoresSeekAndExtract)
{
    intlist l;
    l.seek(0);
    l.seek(5);
    EXPECT_EQ(l.getcount(), 0u);
    EXPECT_EQ(l.tell(), 0u);
    EXPECT_EQ(l.copy(), nullptr);
    // A recognisable value, to show that a failed extract does not write to its output.
    int out = 42;
    EXPECT_FALSE(l.extract(&out));
    EXPECT_EQ(out, 42);
    equalsto f{0};
    EXPECT_FALSE(l.findobj(0, 3, f));
    EXPECT_EQ(f.calls, 0);
}

// Every start and target over several ring sizes: whichever route the seek
// takes, it must land on the node of the target index (clamped to the last).
TEST(MList, SeekReachesEveryNodeFromEveryCursor)
{
    // Targets run up to n + 2 to cover clamping as well: with n = 4, seeking 6 from any position
    // must give index 3. Both tell() and the value are checked, since the index could be right
    // while the node is wrong.
    for (int n = 1; n <= 9; ++n) {
        intlist l;
        fill(l, n);
        for (unsigned from = 0; from < static_cast<unsigned>(n); ++from) {
            for (unsigned to = 0; to < static_cast<unsigned>(n) + 3; ++to) {
                l.seek(from);
                ASSERT_EQ(l.tell(), from);
                ASSERT_EQ(*l.copy(), static_cast<int>(from));
                l.seek(to);
                unsigned expected = to < static_cast<unsigned>(n) ? to : n - 1;
                ASSERT_EQ(l.tell(), expected) << "n=" << n << " from=" << from << " to=" << to;
                ASSERT_EQ(*l.copy(), static_cast<int>(expected)) << "n=" << n << " from=" << from << " to=" << to;
            }
        }
    }
}

TEST(MList, SeekPastEndLandsOnLastNode)
{
    intlist l;
    fill(l, 4);
    l.seek(100);
    EXPECT_EQ(l.tell(), 3u);
    EXPECT_EQ(*l.copy(), 3);
    // The largest index would expose any step that adds to the index or to a distance and wraps
    // round to a small number.
    l.seek(UINT_MAX);
    EXPECT_EQ(*l.copy(), 3);
}

TEST(MList, PutbBeforeFirstNodeBecomesFirst)
{
    intlist l;
    // In an empty list the new node becomes both first node and cursor, whereas later inserts
    // leave the cursor where it was.
    l.putb(10);
    EXPECT_EQ(l.getcount(), 1u);
    EXPECT_EQ(l.tell(), 0u);
    EXPECT_EQ(*l.copy(), 10);

    l.putb(20); // cursor on the first node
    // The cursor is still on 10, but 10 now has a node in front of it, so its index grows from 0
    // to 1.
    EXPECT_EQ(l.tell(), 1u);
    EXPECT_EQ(*l.copy(), 10);
    EXPECT_EQ(contents(l), (std::vector<int>{20, 10}));
    l.seek(0);
    EXPECT_EQ(*l.copy(), 20);
}

TEST(MList, PutbInTheMiddleKeepsCursorOnItsNode)
{
    intlist l;
    fill(l, 4);
    l.seek(2);
    l.putb(99);
    // 99 takes index 2 and pushes the node under the cursor to index 3. The index has to follow
    // the node, or later seeks would count from a wrong start.
    EXPECT_EQ(l.tell(), 3u);
    EXPECT_EQ(*l.copy(), 2);
    EXPECT_EQ(contents(l), (std::vector<int>{0, 1, 99, 2, 3}));
}

TEST(MList, ExtractMovesCursorToNextOrToPreviousAtTheEnd)
{
    intlist l;
    fill(l, 4);

    l.seek(1);
    int out = -1;
    EXPECT_TRUE(l.extract(&out));
    EXPECT_EQ(out, 1);
    // The index stays 1 while the node changes: value 2 moves up into the place of the removed 1.
    EXPECT_EQ(l.tell(), 1u);
    EXPECT_EQ(*l.copy(), 2);
    EXPECT_EQ(contents(l), (std::vector<int>{0, 2, 3}));

    // The last node: the cursor falls back to the new last node.
    l.seek(2);
    EXPECT_TRUE(l.extract(&out));
    EXPECT_EQ(out, 3);
    EXPECT_EQ(l.tell(), 1u);
    EXPECT_EQ(*l.copy(), 2);
    EXPECT_EQ(contents(l), (std::vector<int>{0, 2}));

    // The first node: the next one becomes first.
    l.seek(0);
    EXPECT_TRUE(l.extract());
    EXPECT_EQ(l.tell(), 0u);
    EXPECT_EQ(*l.copy(), 2);
    // With one node left, its links must lead back to itself; a seek past the end has to stay on
    // it.
    l.seek(5);
    EXPECT_EQ(*l.copy(), 2);

    // The only node: the list is empty again and usable.
    EXPECT_TRUE(l.extract(&out));
    EXPECT_EQ(out, 2);
    EXPECT_EQ(l.getcount(), 0u);
    EXPECT_EQ(l.tell(), 0u);
    EXPECT_EQ(l.copy(), nullptr);
    EXPECT_FALSE(l.extract());
    // Inserting after the list has run empty shows that no link to a removed node is left behind.
    l.putb(7);
    EXPECT_EQ(contents(l), (std::vector<int>{7}));
}

TEST(MList, ExtractFirstOfTwoKeepsTheRingClosed)
{
    intlist l;
    fill(l, 2);
    l.seek(0);
    l.extract();
    // The list holds 0 1 and loses 0, so the cursor is on 1. The insert has to link 5 with the
    // remaining node in both directions.
    l.putb(5); // before the remaining node, which is first
    EXPECT_EQ(contents(l), (std::vector<int>{5, 1}));
}

TEST(MList, FindobjHitLeavesCursorOnMatch)
{
    intlist l;
    fill(l, 6);
    l.seek(1);
    equalsto f{4};
    // The upper bound is inclusive, so the count, 6, is one past the last index, 5, and is
    // clamped.
    EXPECT_TRUE(l.findobj(0, l.getcount(), f));
    EXPECT_EQ(l.tell(), 4u);
    EXPECT_EQ(*l.copy(), 4);
    int out = -1;
    // Because the hit leaves the cursor on the match, a find followed by extract removes the found
    // value without another seek.
    l.extract(&out);
    EXPECT_EQ(out, 4);
}

TEST(MList, FindobjMissRestoresCursor)
{
    intlist l;
    fill(l, 6);
    l.seek(3);
    equalsto missing{42};
    EXPECT_FALSE(l.findobj(0, 5, missing));
    // Both bounds belong to the range, so 0 to 5 means six calls.
    EXPECT_EQ(missing.calls, 6);
    EXPECT_EQ(l.tell(), 3u);
    EXPECT_EQ(*l.copy(), 3);
}

TEST(MList, FindobjSearchesOnlyItsRangeInEitherOrder)
{
    intlist l;
    fill(l, 8);
    l.seek(6);

    equalsto before{1};
    // The bounds may come in either order. Value 1 is in the list but outside the range, so the
    // search must miss it after four calls and return to position 6.
    EXPECT_FALSE(l.findobj(5, 2, before)); // positions 2 .. 5
    EXPECT_EQ(before.calls, 4);
    EXPECT_EQ(l.tell(), 6u);

    equalsto inside{3};
    EXPECT_TRUE(l.findobj(5, 2, inside));
    // The walk starts at the lower bound even when the bounds are given in reverse: it tries 2,
    // then 3.
    EXPECT_EQ(inside.calls, 2);
    EXPECT_EQ(l.tell(), 3u);

    equalsto last{7};
    EXPECT_TRUE(l.findobj(6, 1000, last)); // upper end clamped to the last node
    EXPECT_EQ(l.tell(), 7u);

    equalsto wrapped{0};
    EXPECT_FALSE(l.findobj(7, 1000, wrapped)); // no walk round the ring
    // From position 7 the clamped range is that single node. A second call would mean the search
    // had gone on to value 0 at the front.
    EXPECT_EQ(wrapped.calls, 1);
    EXPECT_EQ(l.tell(), 7u);
}

// The list holds pointers it does not own. Here they point to locals, so deleting them along with
// the nodes would be an error.
TEST(MList, RemoveallLeavesPointedObjectsAlive)
{
    int a = 1, b = 2;
    mlist<int*, unsigned> l;
    l.putb(&a);
    l.putb(&b);
    l.removeall();
    EXPECT_EQ(l.getcount(), 0u);
    EXPECT_EQ(l.copy(), nullptr);
    EXPECT_EQ(a + b, 3);
}

// ---- storages and character vectors -----------------------------------------

TEST(MStore, DataIsNullExactlyWhenCountIsZero)
{
    mstore_dynamicalloc<char, unsigned> s;
    EXPECT_EQ(s.getdata(), nullptr);
    EXPECT_EQ(s.getcount(), 0u);
    s.create(0u);
    EXPECT_EQ(s.getdata(), nullptr);
    // The pointer passed is not null but the length is zero, so the count alone decides that no
    // block is kept.
    s.add("", 0);
    EXPECT_EQ(s.getdata(), nullptr);
    EXPECT_EQ(s.getcount(), 0u);
    s.recount(3);
    EXPECT_NE(s.getdata(), nullptr);
    EXPECT_EQ(s.getcount(), 3u);
    s.recount(0);
    EXPECT_EQ(s.getdata(), nullptr);
    EXPECT_EQ(s.getcount(), 0u);
}

// Growth is by exactly the number of elements added: 3 and then 2 give 5, with the earlier
// elements kept in front.
TEST(MStore, AddAppendsToExactSize)
{
    mstore_dynamicalloc<unsigned, unsigned> v;
    const unsigned a[] = {1, 2, 3};
    const unsigned b[] = {4, 5};
    v.add(a, 3);
    EXPECT_EQ(v.getcount(), 3u);
    v.add(b, 2);
    ASSERT_EQ(v.getcount(), 5u);
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(v.getdata()[i], i + 1);
    v.add(b, 0);
    EXPECT_EQ(v.getcount(), 5u);
}

TEST(MStore, PlusAssignAppendsTheTerminatorToo)
{
    yb_type_string s("AB");
    yb_type_string t("CD");
    s += t;
    // Each text counts its zero, so 3 + 3 = 6 and a zero remains between the two parts. Code that
    // reads the result as a C string sees just "AB".
    EXPECT_EQ(s.getcount(), 6u);
    EXPECT_EQ(text(s), std::string("AB\0CD\0", 6));
    EXPECT_EQ(text(t), std::string("CD\0", 3));
}

TEST(MStore, CopiesAreDeepAndSelfAssignmentKeepsContents)
{
    yb_type_string s("hello");
    yb_type_string& same = s;
    // Assigns the object to itself through a reference. An assignment that released its block
    // before copying would lose the text here.
    s = same;
    EXPECT_EQ(text(s), std::string("hello\0", 6));

    yb_type_string c;
    c = s;
    EXPECT_NE(c.getdata(), s.getdata());
    EXPECT_EQ(text(c), text(s));
    // Writing to one copy must not show in the other, which proves separate blocks better than
    // differing addresses alone.
    c[0] = 'j';
    EXPECT_EQ(s[0], 'h');

    yb_type_string empty;
    c = empty;
    EXPECT_EQ(c.getcount(), 0u);
    EXPECT_EQ(c.getdata(), nullptr);

    mstore_dynamicalloc<unsigned, unsigned> u;
    const unsigned vals[] = {7, 8};
    u.add(vals, 2);
    mstore_dynamicalloc<unsigned, unsigned> u2(u);
    EXPECT_NE(u2.getdata(), u.getdata());
    EXPECT_EQ(u2.getdata()[1], 8u);
}

TEST(MStore, TransferLeavesTheSourceEmpty)
{
    yb_indexvect from;
    const unsigned vals[] = {3, 4};
    from.add(vals, 2);
    unsigned* data = from.getdata();
    yb_indexvect to;
    to.transfer(from);
    // The same address on the other side shows that the block itself changed hands. The source
    // must then hold null and zero, or both objects would free it.
    EXPECT_EQ(to.getdata(), data);
    EXPECT_EQ(to.getcount(), 2u);
    EXPECT_EQ(from.getdata(), nullptr);
    EXPECT_EQ(from.getcount(), 0u);
}

TEST(MStore, StrlenStopsAtTerminatorOrBound)
{
    // The count includes the stop character, and a bound of 0 means no bound. When the bound is
    // reached first, the bound itself is returned: "abc" with bound 2 gives 2.
    EXPECT_EQ(mstore_strlen("abc", '\0', 0u), 4u);
    EXPECT_EQ(mstore_strlen("abc", 'c', 0u), 3u);
    EXPECT_EQ(mstore_strlen("abc", '\0', 2u), 2u);
    EXPECT_EQ(mstore_strlen("abc", '\0', 4u), 4u);
    EXPECT_EQ(mstore_strlen("", '\0', 0u), 1u);
}

// The comparisons are not a lexicographic order: each character of the
// shorter side must compare strictly.
TEST(CharVect, ComparisonOperators)
{
    // In these rows lessequ is the negation of great, and greatequ that of less. For "abc" and
    // "abd" neither strict comparison holds, so both are true although the texts are not equal.
    // Don't use these operators for sorting.
    struct row {
        const char* l;
        const char* r;
        bool less, great, equal, lessequ, greatequ;
    };
    const row rows[] = {
        {"abc", "abd", false, false, false, true, true},
        {"abd", "abc", false, false, false, true, true},
        {"abc", "abc", false, false, true, true, true},
        {"ab", "bc", true, false, false, true, false},
        {"bc", "ab", false, true, false, false, true},
        {"a", "bc", true, false, false, true, false},   // shorter left
        {"ab", "c", false, false, false, true, true},   // longer left never less
        {"c", "ab", false, false, false, true, true},   // shorter left never greater
        {"", "a", false, false, false, true, true},     // empty left never less
        {"a", "", false, false, false, true, true},     // empty right never greater
        {"", "", false, false, true, true, true},
        {"\x80", "a", true, false, false, true, false}, // bytes compare as signed
        {"z", "\xff", false, true, false, false, true},
    };
    for (const row& r : rows) {
        yb_type_string l(r.l);
        yb_type_string rr(r.r);
        SCOPED_TRACE(std::string("'") + r.l + "' vs '" + r.r + "'");
        EXPECT_EQ(l < rr, r.less);
        EXPECT_EQ(l > rr, r.great);
        EXPECT_EQ(l == rr, r.equal);
        EXPECT_EQ(l != rr, !r.equal);
        EXPECT_EQ(l <= rr, r.lessequ);
        EXPECT_EQ(l >= rr, r.greatequ);
    }
    EXPECT_TRUE(compareless("ab", "bc", 2, 2));
    // A side with count 0 makes the strict comparison false, though an empty loop over no
    // characters might suggest true.
    EXPECT_FALSE(compareless("ab", "bc", 0, 2));
    EXPECT_FALSE(comparegreat("bc", "ab", 2, 0));
}

TEST(CharVect, EqualityIncludesTerminatorAndWorksAgainstAView)
{
    yb_type_name n("A%");
    EXPECT_TRUE(n == yb_type_namestatic("A%"));
    // The characters agree but the counts are 2 and 3, so a view made with an explicit count must
    // include the zero to match a stored name.
    EXPECT_FALSE(n == yb_type_namestatic("A%", 2)); // count without terminator
    EXPECT_FALSE(n == yb_type_namestatic("A$"));
    EXPECT_FALSE(n == yb_type_namestatic("a%"));
    EXPECT_TRUE(n != yb_type_namestatic("A"));
}

// ---- mhash -----------------------------------------------------------------

TEST(MHash, BucketCountIsTakenModulo256)
{
    // The bucket count has the type of the hash, 8 bits: 256 + 111 = 367 is stored as 111, and 256
    // becomes a table with no buckets.
    EXPECT_EQ(buckettable(111).getcount(), 111u);
    EXPECT_EQ(buckettable(256 + 111).getcount(), 111u);
    EXPECT_EQ(buckettable(256).getcount(), 0u);
    EXPECT_EQ(buckettable(255).getcount(), 255u);
}

TEST(MHash, NameWithHash171GoesToBucket60)
{
    buckettable t(yb_hashlength);
    yb_type_namestatic key("A%");
    ASSERT_EQ(key.gethash(), 171);
    // The table stores just the address. A local serves as entry because nothing here searches or
    // disposes of the table.
    int entry = 0;
    t.put(&entry, key.gethash());
    for (unsigned b = 0; b < t.getcount(); ++b)
        EXPECT_EQ(t[b].getcount(), b == 60 ? 1u : 0u) << "bucket " << b;
    // bucket() reduces its argument by the bucket count, 171 - 111 = 60, while the index operator
    // takes the bucket number directly.
    EXPECT_EQ(&t.bucket(171), &t[60]);
    EXPECT_EQ(&t.bucket(60), &t[60]);
}

TEST(MHash, PutGoesToFrontAndFindReturnsNewestOfSameName)
{
    buckettable t(yb_hashlength);
    yb_type_name* older = new yb_type_name("CART");
    yb_type_name* other = new yb_type_name("CORT");
    yb_type_name* newer = new yb_type_name("CART");
    // The two names must collide for this test to mean anything: then they share a bucket and only
    // the full comparison can tell them apart.
    ASSERT_EQ(yb_type_namestatic("CART").gethash(), yb_type_namestatic("CORT").gethash());
    unsigned char h = yb_type_namestatic("CART").gethash();
    t.put(older, h);
    t.put(other, h);
    EXPECT_EQ(t.bucket(h).getcount(), 2u);
    EXPECT_EQ(findname(t, "CORT"), other);
    EXPECT_EQ(findname(t, "CART"), older);
    // The bucket holds CORT, CART, so the older CART is at index 1. The following put must still
    // go to the front and not before this cursor.
    EXPECT_EQ(t.bucket(h).tell(), 1u); // the found node stays under the cursor
    t.put(newer, h);
    EXPECT_EQ(findname(t, "CART"), newer);
    EXPECT_EQ(findname(t, "cart"), nullptr);
    EXPECT_EQ(findname(t, "CAR"), nullptr);

    unsigned disposed = 0;
    // dispose hands each entry to the callback, which has to free it. The count of 3 shows that
    // the older CART, hidden behind the newer one, is reached as well.
    t.dispose([&](void* p) {
        ++disposed;
        delete static_cast<yb_type_name*>(p);
    });
    EXPECT_EQ(disposed, 3u);
    EXPECT_EQ(t.bucket(h).getcount(), 0u);
}

TEST(MHash, ReplaceHandsBackTheOldEntryAndPutsTheNewFirst)
{
    buckettable t(yb_hashlength);
    yb_type_name* cart = new yb_type_name("CART");
    yb_type_name* cort = new yb_type_name("CORT");
    unsigned char h = yb_type_namestatic("CART").gethash();
    t.put(cart, h);
    t.put(cort, h);

    yb_type_name* cart2 = new yb_type_name("CART");
    namefind f("CART");
    void* old = nullptr;
    EXPECT_TRUE(t.replace(cart2, f, &old));
    // The replaced entry goes back to the caller, who now owns it and deletes it. The bucket count
    // stays 2, as one entry left and one came in.
    EXPECT_EQ(old, cart);
    delete cart;
    mlist<void*, unsigned>& b = t.bucket(h);
    EXPECT_EQ(b.getcount(), 2u);
    b.seek(0);
    EXPECT_EQ(*b.copy(), cart2);

    yb_type_name* fresh = new yb_type_name("ZZ");
    namefind fz("ZZ");
    old = nullptr;
    // False means that nothing was replaced, but the new entry is in the table all the same and
    // must not be freed by the caller.
    EXPECT_FALSE(t.replace(fresh, fz, &old));
    EXPECT_EQ(old, nullptr);
    EXPECT_EQ(findname(t, "ZZ"), fresh);
    // Frees the three names still in the table: cart2, cort and fresh.
    yb_disposetable<yb_type_name>(t);
}

// ---- texts, hash and helpers -----------------------------------------------

TEST(TextHelpers, StrlenCountsTheTerminator)
{
    EXPECT_EQ(yb_strlen(""), 1u);
    EXPECT_EQ(yb_strlen("ABC"), 4u);
    // Counting ends at the first zero, so characters behind an embedded zero are not seen.
    EXPECT_EQ(yb_strlen("A\0BC"), 2u);
}

TEST(TextHelpers, StrncpyStopsAfterTerminatorOrAfterN)
{
    char dst[8];
    std::fill(dst, dst + 8, 'x');
    // Bytes after the copied terminator keep their 'x': unlike the standard strncpy, the rest is
    // not padded with zeros.
    yb_strncpy(dst, "ab", 8);
    EXPECT_EQ(std::string(dst, 4), std::string("ab\0x", 4));

    std::fill(dst, dst + 8, 'x');
    // When the limit comes first, no terminator is written, so a caller must add one before using
    // the result as a C string.
    yb_strncpy(dst, "abcdef", 3);
    EXPECT_EQ(std::string(dst, 4), "abcx");

    std::fill(dst, dst + 8, 'x');
    yb_strcpy(dst, "abc");
    EXPECT_EQ(std::string(dst, 5), std::string("abc\0x", 5));
}

// The hash is 1 + length with terminator + first character + the last two characters, modulo 256.
// For "A%" that is 1 + 3 + 65 + 65 + 37 = 171, and 171 % 111 gives bucket 60. A single character
// has just itself to add at the end: "X" gives 1 + 2 + 88 + 88 = 179.
TEST(TextHelpers, HashExamples)
{
    struct row {
        const char* name;
        unsigned count;
        unsigned hash;
        unsigned bucket;
    };
    const row rows[] = {
        {"A%", 3, 171, 60}, {"X", 2, 179, 68}, {"COUNT", 6, 236, 14}, {"NAME$", 6, 190, 79}, {"", 1, 2, 2},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        yb_type_namestatic v(r.name);
        EXPECT_EQ(v.getcount(), r.count);
        EXPECT_EQ(yb_hash(r.name, r.count), r.hash);
        EXPECT_EQ(v.gethash(), r.hash);
        EXPECT_EQ(v.gethash() % yb_hashlength, r.bucket);
    }
    // With a null pointer the length is left out too: the result is the bare starting value 1.
    EXPECT_EQ(yb_hash(nullptr, 5), 1);
    // Only the first character, the last two characters and the length count.
    EXPECT_EQ(yb_hash("CART", 5), yb_hash("CORT", 5));
    EXPECT_NE(yb_hash("CART", 5), yb_hash("CARS", 5));
    // Arithmetic is modulo 256 over the bytes' unsigned codes.
    EXPECT_EQ(yb_hash("\xff\xff", 3), static_cast<unsigned char>(1 + 3 + 255 + 255 + 255));
}

TEST(TextHelpers, HexConvert)
{
    // Values use all 32 bits and are read as a signed int, so eight F digits give -1 and
    // 0x80000000 gives the smallest int.
    struct row {
        const char* text;
        int value;
    };
    const row rows[] = {
        {"0x1F", 31},
        {"0XaB", 171},
        {"0X0a", 10},
        {"0x0", 0},
        {"0xFFFFFFFF", -1},
        {"0x7fffffff", INT_MAX},
        {"0x80000000", INT_MIN},
        {"0x100000000", 1}, // the ninth digit from the right is added unshifted
        {"0x300000002", 5},
    };
    for (const row& r : rows)
        EXPECT_EQ(yb_hexconvert(r.text), r.value) << r.text;

    // Both prefix characters and at least one digit are required, and one wrong character anywhere
    // rejects the whole text with error 55.
    const char* bad[] = {"0x", "0xg", "0x1g", "0xG1", "0x 1", "0x-1", "", "0"};
    for (const char* b : bad)
        EXPECT_EQ(errorcode([&] { yb_hexconvert(b); }), 55u) << "'" << b << "'";

    std::string longest = "0x" + std::string(4091, '0') + "1"; // 4094 characters
    EXPECT_EQ(yb_hexconvert(longest.c_str()), 1);
    // One more leading zero leaves the value at 1 but makes 4095 characters, so it is the length
    // that is refused.
    std::string toolong = "0x" + std::string(4092, '0') + "1";
    EXPECT_EQ(errorcode([&] { yb_hexconvert(toolong.c_str()); }), 55u);
}

TEST(TextHelpers, GetStringParamSkipsWholeTexts)
{
    // The literal adds its own zero, so texts start at offsets 0, 3, 5 and 9, the last one empty.
    const char buffer[] = "ab\0c\0def\0";
    // The index is passed by address, so it is set again before each call and no result depends on
    // what the previous call left in it.
    unsigned index = 0;
    EXPECT_EQ(yb_getstringparam(&index, buffer, 3), buffer);
    index = 1;
    EXPECT_EQ(yb_getstringparam(&index, buffer, 3), buffer + 3);
    index = 2;
    EXPECT_STREQ(yb_getstringparam(&index, buffer, 3), "def");
    index = 3;
    EXPECT_EQ(yb_getstringparam(&index, buffer, 3), buffer + 9);
    index = 5;
    EXPECT_EQ(yb_getstringparam(&index, buffer, 3), buffer + 9);
    // The last argument caps how many texts may be skipped: index 5 with a cap of 1 stops at
    // offset 3, and a cap of 0 stays at the start.
    index = 5;
    EXPECT_EQ(yb_getstringparam(&index, buffer, 1), buffer + 3);
    index = 2;
    EXPECT_EQ(yb_getstringparam(&index, buffer, 0), buffer);
}

TEST(TextHelpers, TextCopiesAreBoundedAndStayTerminated)
{
    // The limit of 4096 includes the terminator, so 4095 characters are the longest text kept
    // whole. Longer input is cut without an error, and the final place is still a zero.
    std::string fits(4095, 'a');
    yb_type_string s(fits.c_str());
    EXPECT_EQ(s.getcount(), 4096u);
    EXPECT_EQ(s[4095], '\0');

    std::string longer(5000, 'b');
    yb_type_string cut(longer.c_str());
    EXPECT_EQ(cut.getcount(), 4096u);
    EXPECT_EQ(cut[4094], 'b');
    EXPECT_EQ(cut[4095], '\0');
    yb_type_name n(longer.c_str());
    EXPECT_EQ(n.getcount(), 4096u);
    EXPECT_EQ(n[4095], '\0');

    // With an explicit count the source is copied as it is, embedded zero included.
    yb_type_string exact("a\0b", 4);
    EXPECT_EQ(text(exact), std::string("a\0b\0", 4));
    // The unsigned argument selects the constructor that sets a size. Only the count is checked,
    // as no text was given.
    yb_type_string sized(7u);
    EXPECT_EQ(sized.getcount(), 7u);
}

TEST(TextHelpers, NamesAndViews)
{
    yb_type_name empty;
    EXPECT_EQ(empty.getcount(), 0u);
    EXPECT_EQ(empty.getdata(), nullptr);
    yb_type_namestatic noview;
    EXPECT_EQ(noview.getcount(), 0u);
    EXPECT_EQ(noview.getdata(), nullptr);

    const char* src = "A%";
    yb_type_namestatic view(src);
    EXPECT_EQ(view.getcount(), 3u);
    // A view points at the caller's characters, so it is valid only as long as they are.
    EXPECT_EQ(view.getdata(), src);
    EXPECT_EQ(view.gethash(), 171);

    yb_type_name fromview(view);
    EXPECT_EQ(fromview.getcount(), view.getcount());
    // Building a name from a view makes its own copy of the text, so the name may outlive the
    // viewed buffer.
    EXPECT_NE(fromview.getdata(), src);
    EXPECT_EQ(text(fromview), std::string("A%\0", 3));
    yb_type_name copy(fromview);
    EXPECT_EQ(text(copy), text(fromview));
    EXPECT_NE(copy.getdata(), fromview.getdata());

    // The hash is computed from the viewed text on every call.
    char mutable_name[] = "AB";
    yb_type_namestatic live(mutable_name);
    unsigned char before = live.gethash();
    mutable_name[0] = 'C';
    // In "AB" the A is both the first character and one of the last two. Changing it to C adds 2
    // in each place, 4 in total.
    EXPECT_EQ(live.gethash(), static_cast<unsigned char>(before + 4)); // first character counted twice

    // A view of part of a buffer copies exactly its count.
    char buf[] = {'X', 'Y', '\0', 'Z'};
    yb_type_name part(yb_type_namestatic(buf, 3));
    EXPECT_EQ(text(part), std::string("XY\0", 3));
}

// ---- recycled blocks ---------------------------------------------------------

#ifndef YB_SANITIZED_HEAP
// While an interpreter's account is in force, a freed small block waits for
// the next request of its size class, at most yb_recycledepth of a class;
// the lists are empty again when the work ends, and nothing waits outside it.
TEST(MemRecycle, BlocksWaitBoundedWhileAnAccountWorksAndAreFreedAfter)
{
    const std::size_t footprint = yb_memfootprint(100);
    // Classes are 16 bytes wide, so the class is found from the block's footprint and not from the
    // 100 bytes requested.
    const std::size_t cls = footprint / 16;
    yb_memaccount account;
    {
        yb_memscope scope(account);
        std::vector<void*> blocks;
        // One block more than a class may hold, and all are allocated before any is freed. Freeing
        // inside this loop would hand the same block out again and never reach the limit.
        for (unsigned k = 0; k < yb_recycledepth + 1; ++k)
            blocks.push_back(yb_memalloc(100));
        for (void* p : blocks)
            yb_memfree(p, 100);
        // The first yb_recycledepth blocks freed fill the list and the last one finds it full.
        // Waiting blocks no longer count as used by the account.
        EXPECT_EQ(yb_recycler::counts[cls], yb_recycledepth);
        EXPECT_EQ(account.getused(), 0u);
        // The newest waiting block serves any request of its class.
        void* again = yb_memalloc(footprint - 8);
        // The last block to enter the list is the one before the extra block, hence this index. It
        // comes out first.
        EXPECT_EQ(again, blocks[yb_recycledepth - 1]);
        // Writes the whole requested length, which differs from the original 100 bytes, to show
        // that the reused block is large enough.
        std::memset(again, 'x', footprint - 8);
        yb_memfree(again, footprint - 8);
    }
    // The block freed just before was waiting again, so the end of the scope has to release it
    // with the others.
    EXPECT_EQ(yb_recycler::held, 0u);
    EXPECT_EQ(yb_recycler::counts[cls], 0u);

    void* outside = yb_memalloc(100);
    yb_memfree(outside, 100);
    EXPECT_EQ(yb_recycler::held, 0u);
}
#endif
