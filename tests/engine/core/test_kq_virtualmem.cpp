/*
 * Checks an allocator that hands out parts of a fixed byte range and keeps its records in separate
 * descriptors. Each test makes one manager over the static range, allocates and releases blocks,
 * and compares addresses, free totals and descriptor counts. The fixture holds the manager in vm
 * and frees it in TearDown.
 */
#include "engine/core/kq_virtualmem.h"

#include <gtest/gtest.h>

#include "tests/support/kq_containers_fixture.h"

#include <cstring>

namespace {

alignas(64) uint8_t range[4096];

class KqVirtualmem : public KqContainersTest {
protected:
    void TearDown() override
    {
        kq_virtualmem_free(vm);
        KqContainersTest::TearDown();
    }

    kq_tvirtualmem* make(int32_t size, int32_t count, uint8_t* base = range)
    {
        // The old pointer is overwritten without being freed, so a test calls this once.
        vm = kq_virtualmem_new(base, size, count);
        return vm;
    }
    void* alloc(int32_t size, kq_tvirtualmemblock** block)
    {
        return kq_virtualmem_allocdebug(vm, block, size, "engine/sound/kq_mixer_voices.cpp", 42);
    }

    kq_tvirtualmem* vm = nullptr;
};

TEST_F(KqVirtualmem, SplitsTheLowerEndAndMergesBack)
{
    make(1000, 8);
    kq_tvirtualmemblock* block = nullptr;
    EXPECT_EQ(alloc(10, &block), range);
    ASSERT_NE(block, nullptr);
    // The 10 bytes asked for are rounded up to 12, a multiple of four.
    EXPECT_EQ(block->size, 12);
    // Only the last 15 characters of the path are kept.
    EXPECT_STREQ(block->file, "ixer_voices.cpp");
    EXPECT_EQ(block->line, 42);
    EXPECT_EQ(vm->free->address, range + 12);
    EXPECT_EQ(kq_virtualmem_getfree(vm), 988);
    // One descriptor is for the used block and one for the 988 bytes left over.
    EXPECT_EQ(kq_memarray_getnbusedcell(vm->descriptors), 2);

    kq_virtualmem_deallocdebug(vm, block, nullptr, 0);
    EXPECT_EQ(kq_virtualmem_getnbfreeblock(vm), 1);
    EXPECT_EQ(kq_virtualmem_getlargest(vm), 1000);
    EXPECT_EQ(kq_memarray_getnbusedcell(vm->descriptors), 1);
    kq_virtualmem_deallocdebug(vm, block, nullptr, 0);  // no longer in use: ignored
    EXPECT_EQ(kq_virtualmem_getfree(vm), 1000);
}

TEST_F(KqVirtualmem, OneDescriptorFitsOnlyTheWholeRange)
{
    // The single descriptor already describes the free range, so a split, which needs a second
    // one, is impossible; taking all 1000 bytes needs no split.
    make(1000, 1);
    // A non-null start value shows that a failed allocation writes null to the caller's pointer.
    kq_tvirtualmemblock* block = reinterpret_cast<kq_tvirtualmemblock*>(1);
    EXPECT_EQ(alloc(10, &block), nullptr);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(kq_virtualmem_getfree(vm), 1000);
    EXPECT_EQ(alloc(1000, &block), range);
    EXPECT_EQ(kq_virtualmem_getnbfreeblock(vm), 0);
    EXPECT_EQ(alloc(4, &block), nullptr);
}

TEST_F(KqVirtualmem, BestFitPrefersTheSmallestThenTheLowest)
{
    make(1000, 16);
    kq_tvirtualmemblock* b[6];
    void* at[6];
    const int32_t sizes[6] = {100, 40, 100, 40, 100, 600};
    for (int i = 0; i < 6; i++) at[i] = alloc(sizes[i], &b[i]);
    // The five blocks before it take 100 + 40 + 100 + 40 + 100 = 380 bytes.
    EXPECT_EQ(at[5], range + 380);
    // Free gaps of 100, 100 and 40 bytes at ascending addresses (and 20 at the top).
    kq_virtualmem_deallocdebug(vm, b[0], nullptr, 0);
    kq_virtualmem_deallocdebug(vm, b[2], nullptr, 0);
    kq_virtualmem_deallocdebug(vm, b[3], nullptr, 0);
    EXPECT_EQ(kq_virtualmem_getnbfreeblock(vm), 3);  // b[2] and b[3] merged into 140
    kq_tvirtualmemblock* fit;
    EXPECT_EQ(alloc(80, &fit), range);                // 100 at 0 beats 140
    // Another free block of 20 lies at 980, so this also shows the lower address winning a tie.
    EXPECT_EQ(alloc(20, &fit), range + 80);           // the 20 left at 80 fits exactly
    EXPECT_EQ(alloc(140, &fit), range + 140);
    EXPECT_EQ(kq_virtualmem_getnbfreeblock(vm), 1);
    EXPECT_EQ(kq_virtualmem_getused(vm), 980);
    // This is the start of the 600-byte block, not its end at 980.
    EXPECT_EQ(vm->maxused, range + 380);
    EXPECT_EQ(kq_virtualmem_getusedblock(vm, 0), fit);
    // Freeing everything merges with neighbours on both sides back to one block.
    while (kq_virtualmem_getnbusedblock(vm) > 0) kq_virtualmem_deallocdebug(vm, kq_virtualmem_getusedblock(vm, 0), nullptr, 0);
    EXPECT_EQ(kq_virtualmem_getnbfreeblock(vm), 1);
    EXPECT_EQ(kq_virtualmem_getfree(vm), 1000);
    EXPECT_EQ(kq_memarray_getnbusedcell(vm->descriptors), 1);
}

TEST_F(KqVirtualmem, RefusedRequests)
{
    make(64, 4);
    kq_tvirtualmemblock* block;
    EXPECT_EQ(alloc(0, &block), nullptr);
    EXPECT_EQ(alloc(65, &block), nullptr);
    EXPECT_EQ(kq_virtualmem_new(range, 64, 0), nullptr);
    kq_virtualmem_deallocdebug(vm, nullptr, nullptr, 0);
    EXPECT_EQ(kq_virtualmem_getfree(vm), 64);
}

}  // namespace
