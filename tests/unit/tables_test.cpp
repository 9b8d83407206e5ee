// The tables of named entries and the keyed hash that places names in them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "ybasic.h"

namespace {

// ---- the keyed hash ----------------------------------------------------------

TEST(KeyedHash, SipHash24GivesThePublishedValues)
{
    const yb_hashkey key{0x0706050403020100ULL, 0x0f0e0d0c0b0a0908ULL};
    char message[64];
    for (int i = 0; i < 64; ++i)
        message[i] = static_cast<char>(i);
    struct row {
        std::size_t length;
        std::uint64_t hash;
    };
    // Lengths around the 8-byte words: an empty last word, a full one, one
    // with seven bytes.
    const row rows[] = {{0, 0x726fdb47dd0e0e31ULL}, {7, 0xab0200f58b01d137ULL}, {8, 0x93f5f5799a932462ULL},
                        {15, 0xa129ca6149be45e5ULL}, {63, 0x958a324ceb064572ULL}};
    for (const row& r : rows)
        EXPECT_EQ(r.hash, (yb_siphash<2, 4>(key, message, r.length))) << "length " << r.length;
}

TEST(KeyedHash, NamesOfOneEightBitHashGetDistinctTableHashes)
{
    // Same first character, last two characters and length: one yb_hash.
    std::vector<std::uint64_t> seen;
    for (int i = 0; i < 1000; ++i) {
        std::string name = "V" + std::to_string(10000 + i) + "XY";
        ASSERT_EQ(yb_hash(name.c_str(), 9), yb_hash("V10000XY", 9));
        seen.push_back(yb_tablehash(name.c_str(), static_cast<unsigned>(name.size() + 1)));
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen.end(), std::adjacent_find(seen.begin(), seen.end()));
    // The terminator is part of what is hashed, as it is of the name.
    EXPECT_NE(yb_tablehash("AB", 3), yb_tablehash("AB", 2));
}

// ---- the table ---------------------------------------------------------------

// A table of names that deletes what it still holds.
class NameTable : public ::testing::Test {
protected:
    ~NameTable() override { yb_disposetable<yb_type_name>(table); }

    yb_type_name* add(const std::string& name)
    {
        std::unique_ptr<yb_type_name> entry(new yb_type_name(name.c_str()));
        table.put(entry.get(), yb_tablekey(view(name)).tablehash());
        return entry.release();
    }
    yb_type_name* find(const std::string& name) { return yb_findcommon<yb_type_name>(view(name), table); }
    static yb_type_namestatic view(const std::string& name)
    {
        return yb_type_namestatic(name.c_str(), static_cast<unsigned>(name.size() + 1));
    }

    yb_table table;
};

TEST_F(NameTable, AnEmptyTableHoldsNoSlotsAndFindsNothing)
{
    EXPECT_EQ(0u, table.getsize());
    EXPECT_EQ(nullptr, find("A"));
    EXPECT_EQ(nullptr, find(""));
}

TEST_F(NameTable, EveryNameIsFoundAfterManyInsertionsAndGrowths)
{
    std::vector<yb_type_name*> made;
    std::size_t growths = 0;
    for (int i = 0; i < 20000; ++i) {
        std::size_t before = table.getsize();
        made.push_back(add("N" + std::to_string(i)));
        growths += table.getsize() != before;
        // Never more than half full.
        ASSERT_LE(table.getcount() * 2, table.getsize());
    }
    EXPECT_GT(growths, 10u);
    EXPECT_EQ(20000u, table.getcount());
    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ(made[i], find("N" + std::to_string(i))) << i;
    EXPECT_EQ(nullptr, find("N20000"));
    EXPECT_EQ(nullptr, find("n1"));
}

TEST_F(NameTable, ReplaceTakesThePlaceOfTheSameNameOnly)
{
    yb_type_name* cart = add("CART");
    yb_type_name* cort = add("CORT");
    std::size_t size = table.getsize();

    yb_type_name* cart2 = new yb_type_name("CART");
    yb_type_name* old = nullptr;
    EXPECT_TRUE(yb_replacekeep(cart2, table, &old));
    EXPECT_EQ(cart, old);
    delete old;
    EXPECT_EQ(cart2, find("CART"));
    EXPECT_EQ(cort, find("CORT"));
    EXPECT_EQ(2u, table.getcount());
    EXPECT_EQ(size, table.getsize());

    // A new name is added; the helper deletes a replaced entry itself.
    EXPECT_FALSE(yb_replacecommon(new yb_type_name("CARTS"), table));
    EXPECT_TRUE(yb_replacecommon(new yb_type_name("CORT"), table));
    EXPECT_EQ(3u, table.getcount());
    EXPECT_NE(cort, find("CORT"));
}

TEST_F(NameTable, DisposeHandsOverEveryEntryOnceAndLeavesTheTableUsable)
{
    for (int i = 0; i < 100; ++i)
        add("D" + std::to_string(i));
    unsigned disposed = 0;
    table.dispose([&](void* entry) {
        ++disposed;
        delete static_cast<yb_type_name*>(entry);
    });
    EXPECT_EQ(100u, disposed);
    EXPECT_EQ(0u, table.getcount());
    EXPECT_EQ(0u, table.getsize());
    EXPECT_EQ(nullptr, find("D1"));
    yb_type_name* again = add("D1");
    EXPECT_EQ(again, find("D1"));
}

TEST_F(NameTable, SlotsAreChargedAndGivenBack)
{
    yb_memaccount account;
    yb_memscope scope(account);
    std::size_t base = account.getused();
    for (int i = 0; i < 1000; ++i)
        add("C" + std::to_string(i));
    // The slots alone hold a pointer each.
    std::size_t names = 0;
    table.foreach([&](void* entry) { names += static_cast<yb_type_name*>(entry)->getcount(); });
    EXPECT_GE(account.getused() - base, names + table.getsize() * sizeof(void*));
    yb_disposetable<yb_type_name>(table);
    EXPECT_EQ(base, account.getused());
}

TEST_F(NameTable, AGrowthOverTheLimitLeavesTheTableAsItWas)
{
    yb_memaccount account;
    yb_memscope scope(account);
    std::vector<yb_type_name*> made;
    // Fill up to the point where the next entry needs more slots.
    while (table.getcount() == 0 || (table.getcount() + 1) * 2 <= table.getsize())
        made.push_back(add("G" + std::to_string(made.size())));
    std::size_t size = table.getsize();
    std::unique_ptr<yb_type_name> extra(new yb_type_name("EXTRA"));
    account.setlimit(account.getused() + 64);
    EXPECT_THROW(table.put(extra.get(), yb_tablekey(view("EXTRA")).tablehash()), std::bad_alloc);
    EXPECT_EQ(size, table.getsize());
    EXPECT_EQ(made.size(), table.getcount());
    EXPECT_EQ(nullptr, find("EXTRA"));
    for (std::size_t i = 0; i < made.size(); ++i)
        EXPECT_EQ(made[i], find("G" + std::to_string(i)));
    // Replacing needs no room.
    yb_type_name* old = nullptr;
    EXPECT_TRUE(yb_replacekeep(new yb_type_name("G0"), table, &old));
    EXPECT_EQ(made[0], old);
    delete old;

    account.setlimit(0);
    table.put(extra.get(), yb_tablekey(view("EXTRA")).tablehash());
    EXPECT_EQ(extra.release(), find("EXTRA"));
    EXPECT_GT(table.getsize(), size);
}

// ---- the interpreter's tables under a limit ------------------------------------

// A program whose labels need more slots than the limit allows fails to load
// with the limit's error; the interpreter loads and runs the next program.
TEST(NameTableInterpreter, LabelsOverTheLimitFailTheLoadAndLeaveTheInterpreterUsable)
{
    std::string many = "PRINT 'many'\n";
    for (int i = 1; i <= 20000; ++i)
        many += std::to_string(i) + "\n";
    std::ostringstream out;
    yb_ybasic basic(nullptr, &out, nullptr);
    basic.setmemorylimit(basic.memoryused() + 512 * 1024);
    std::istringstream text(many);
    EXPECT_EQ(yb_errmemlimit, ybtest::errorcode([&] { basic.load(&text, 1); }));
    std::istringstream small("GOTO 20\n10 PRINT 'no'\n20 PRINT 'yes'\n");
    basic.load(&small, 1);
    EXPECT_EQ(ENDFILEEND, basic.run());
    EXPECT_EQ("yes\n", out.str());
}

} // namespace
