/*
 * Exercises a hash table in which entries with the same key queue up in one bucket and are
 * addressed by key and position. Every test starts with two fresh tables, one per key width, which
 * SetUp makes and TearDown frees. A nested table hangs off an existing entry and is reached
 * through it, so the entry has to be inserted first.
 */
#include "engine/core/kq_hashtable.h"

#include <gtest/gtest.h>

#include "tests/support/kq_containers_fixture.h"

namespace {

constexpr const char* kFile = "test_kq_hashtable";

class KqHashtable : public KqContainersTest {
protected:
    void SetUp() override
    {
        KqContainersTest::SetUp();
        table8 = kq_hashtable_newdebug(kq_hashtable_key8, kFile, __LINE__);
        table16 = kq_hashtable_newdebug(kq_hashtable_key16, kFile, __LINE__);
    }
    void TearDown() override
    {
        kq_hashtable_free(table8);
        kq_hashtable_free(table16);
        KqContainersTest::TearDown();
    }

    // The number itself becomes the pointer, so entries can be told apart by value but must not be
    // dereferenced.
    void* value(intptr_t n) { return reinterpret_cast<void*>(n); }
    void insert(kq_thashtable* table, int32_t key, intptr_t n)
    {
        kq_hashtable_insertcelldebug(table, key, value(n), kFile, __LINE__);
    }
    void* get(kq_thashtable* table, int32_t key, int32_t position)
    {
        // A missing cell reads as null, so a test can't tell it from a cell that stores a null
        // pointer.
        kq_thashtablecell* cell = kq_hashtable_getcell(table, key, position);
        return cell ? cell->pointer : nullptr;
    }

    kq_thashtable* table8 = nullptr;
    kq_thashtable* table16 = nullptr;
};

TEST_F(KqHashtable, EntriesKeepInsertionOrderAndEmptyBucketsGoAway)
{
    for (intptr_t n = 1; n <= 3; n++) insert(table8, 7, n);
    // Removing position 0 from 1, 2, 3 moves the others down: 2 is now at position 0 and 3 at
    // position 1.
    kq_hashtable_deletecell(table8, 7, 0);
    EXPECT_EQ(kq_hashtable_getnbcell(table8, 7), 2);
    EXPECT_EQ(get(table8, 7, 0), value(2));
    EXPECT_EQ(get(table8, 7, 1), value(3));
    // The higher position goes first; after deleting position 0, the remaining entry would no
    // longer be at position 1.
    kq_hashtable_deletecell(table8, 7, 1);
    kq_hashtable_deletecell(table8, 7, 0);
    EXPECT_EQ(kq_hashtable_getnbcell(table8, 7), 0);
    EXPECT_EQ(table8->buckets[7], nullptr);
    insert(table8, 7, 9);
    EXPECT_EQ(get(table8, 7, 0), value(9));
    EXPECT_EQ(get(table8, 8, 0), nullptr);
}

TEST_F(KqHashtable, KeysOutsideTheWidthSelectNothing)
{
    struct Case { kq_thashtable* table; int32_t key; bool valid; };
    // The values sit on both sides of each limit. Key 256 must be refused by the 8-bit table, not
    // wrapped to bucket 0, while the 16-bit table accepts it.
    const Case cases[] = {
        {table8, 255, true}, {table8, 256, false}, {table8, -1, false},
        {table16, 256, true}, {table16, 65535, true}, {table16, 65536, false}, {table16, -1, false},
    };
    for (const Case& c : cases) {
        insert(c.table, c.key, 5);
        EXPECT_EQ(kq_hashtable_getnbcell(c.table, c.key), c.valid ? 1 : 0) << c.key;
        EXPECT_EQ(get(c.table, c.key, 0), c.valid ? value(5) : nullptr) << c.key;
        // The entry inserted above is what the nested table attaches to, so a refused key fails
        // here too.
        EXPECT_EQ(kq_hashtable_inserthashtabledebug(c.table, c.key, 0, kFile, __LINE__) != nullptr, c.valid);
        kq_hashtable_deletecell(c.table, c.key, 0);
        EXPECT_EQ(kq_hashtable_getnbcell(c.table, c.key), 0) << c.key;
    }
}

TEST_F(KqHashtable, NestedTablesShareTheKeyWidthAndGoWithTheirEntry)
{
    insert(table16, 300, 1);
    kq_thashtable* nested = kq_hashtable_inserthashtabledebug(table16, 300, 0, kFile, __LINE__);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->keywidth, kq_hashtable_key16);
    EXPECT_EQ(kq_hashtable_getcell(table16, 300, 0)->hashtable, nested);
    // Key 40000 fits only the 16-bit width, so this insertion works only if the nested table took
    // over its parent's width.
    insert(nested, 40000, 2);
    kq_thashtable* deeper = kq_hashtable_inserthashtabledebug(nested, 40000, 0, kFile, __LINE__);
    insert(deeper, 1, 3);
    // Key 300 has a single entry, at position 0, so position 1 offers nothing to attach to.
    EXPECT_EQ(kq_hashtable_inserthashtabledebug(table16, 300, 1, kFile, __LINE__), nullptr);

    insert(table8, 1, 1);
    kq_hashtable_inserthashtabledebug(table8, 1, 0, kFile, __LINE__);
    // Only the nested table goes; the entry and its pointer stay.
    kq_hashtable_deletehashtable(table8, 1, 0);
    EXPECT_EQ(kq_hashtable_getcell(table8, 1, 0)->hashtable, nullptr);
    EXPECT_EQ(get(table8, 1, 0), value(1));
    // The outer free (in TearDown) releases both nested levels; the leak checker would see any left.
}

int hookcalls = 0;
void counthook(void*) { hookcalls++; }

TEST_F(KqHashtable, DeleteAllKeepsTheTableAndFreeCallsTheHook)
{
    insert(table8, 0, 1);
    insert(table8, 255, 2);
    kq_hashtable_inserthashtabledebug(table8, 0, 0, kFile, __LINE__);
    kq_hashtable_deleteallcell(table8);
    EXPECT_EQ(kq_hashtable_getnbcell(table8, 0), 0);
    EXPECT_EQ(kq_hashtable_getnbcell(table8, 255), 0);
    insert(table8, 3, 4);
    EXPECT_EQ(get(table8, 3, 0), value(4));

    hookcalls = 0;
    int owner = 0;
    kq_hashtable_setparentclass(table8, &owner, counthook);
    kq_hashtable_free(table8);
    // TearDown frees table8 as well, so the member must not keep the address of the freed table.
    table8 = nullptr;
    EXPECT_EQ(hookcalls, 1);
}

}  // namespace
