/*
 * Checks the allocator that records its blocks in a list so that one call can free them all. An
 * allocation adds an entry, a free empties its entry, and freeing everything sets the count back
 * to zero. The list and its count are globals, so the fixture initialises them before each test.
 */
#include "engine/core/kq_memsecure.h"

#include <gtest/gtest.h>

#include "tests/support/kq_containers_fixture.h"

#include <cstring>

#include "engine/core/kq_mem.h"

namespace {

constexpr const char* kFile = "test.zad";

class KqMemsecure : public KqContainersTest {
protected:
    void SetUp() override
    {
        KqContainersTest::SetUp();
        kq_memsecure_init();
    }
};

TEST_F(KqMemsecure, DeallocAllFreesEveryRecordedBlockOnce)
{
    const char text[] = "copied";
    auto* copy = static_cast<char*>(kq_memsecure_copyallocdebug(text, sizeof text, kFile, 1));
    EXPECT_STREQ(copy, "copied");
    auto* zero = static_cast<uint8_t*>(kq_memsecure_clearallocdebug(8, kFile, 2));
    EXPECT_EQ(zero[7], 0);
    void* freed = kq_memsecure_allocdebug(16, kFile, 3);
    kq_memsecure_deallocdebug(freed, kFile, 4);
    // The count covers entries, not live blocks: the freed one stays as a null at index 2, and
    // freeing everything has to pass over it.
    EXPECT_EQ(kq_memsecure_nballoc, 3);
    EXPECT_EQ(kq_memsecure_listalloc[2], nullptr);
    kq_memsecure_deallocalldebug(kFile, 5);
    EXPECT_EQ(kq_memsecure_nballoc, 0);
}

// Scans the used blocks for this address and returns the block's id, or -1 when it is not among
// them.
int32_t blockid(const void* block)
{
    for (int32_t n = 0; n < kq_lowmem_getnbusedblock(); n++) {
        if (kq_lowmem_getblock(n) == block) return kq_lowmem_getblockid(n);
    }
    return -1;
}

// An allocation grows the list before it takes its block.
TEST_F(KqMemsecure, TheListGrowsBeforeTheBlockIsTaken)
{
    void* block = kq_memsecure_clearallocdebug(4, kFile, 1);
    // Without this check, a list that was not found would give -1 and pass the comparison below.
    ASSERT_GE(blockid(kq_memsecure_listalloc), 0);
    EXPECT_LT(blockid(kq_memsecure_listalloc), blockid(block));
    kq_memsecure_deallocalldebug(kFile, 2);
}

TEST_F(KqMemsecure, ReallocMovesTheRecordToANewEntry)
{
    auto* block = static_cast<char*>(kq_memsecure_allocdebug(4, kFile, 1));
    std::memcpy(block, "abc", 4);
    auto* grown = static_cast<char*>(kq_memsecure_reallocdebug(block, 64, kFile, 2));
    EXPECT_STREQ(grown, "abc");
    EXPECT_EQ(kq_memsecure_nballoc, 2);
    // The old entry is emptied rather than reused, so the count is two with only one live block.
    EXPECT_EQ(kq_memsecure_listalloc[0], nullptr);
    EXPECT_EQ(kq_memsecure_listalloc[1], grown);
    kq_memsecure_deallocalldebug(kFile, 3);
}

TEST_F(KqMemsecure, ResetForgetsTheListNotTheBlocks)
{
    void* block = kq_memsecure_allocdebug(4, kFile, 1);
    kq_memsecure_reset();
    EXPECT_EQ(kq_memsecure_nballoc, 0);
    EXPECT_DEATH(kq_memsecure_deallocdebug(block, kFile, 2), "Memsecure: Block not allocated!");
    // The block is still on the heap but no longer recorded, so it has to be freed through the
    // plain allocator.
    kq_mem_deallocdebug(block, kFile, 3);
}

TEST_F(KqMemsecure, UnrecordedBlocksStop)
{
    int stranger = 0;
    EXPECT_DEATH(kq_memsecure_deallocdebug(&stranger, kFile, 1), "Memsecure: Block not allocated!");
    EXPECT_DEATH(kq_memsecure_deallocalldebug(kFile, 1), "Memsecure: Block not allocated!");
    // Records one real block, so that the stranger is looked up in a list that is not empty.
    kq_memsecure_allocdebug(4, kFile, 1);
    EXPECT_DEATH(kq_memsecure_reallocdebug(&stranger, 8, kFile, 1), "Memsecure: Block not allocated!");
    kq_memsecure_deallocalldebug(kFile, 2);
}

}  // namespace
