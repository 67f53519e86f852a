/*
 * Runs the ExpHeap calls on a 64 KiB arena: allocation, freeing, resizing and refusal. Each
 * fixture test begins with one unused heap, so the largest allocatable size it reads first is that
 * of the whole heap.
 */
#include "platform/mem.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

class ExpHeapTest : public ::testing::Test {
protected:
    // Declared before the heap, since members are initialised in order and the heap is made from
    // this memory.
    std::vector<unsigned char> arena = std::vector<unsigned char>(64 * 1024);
    MEMHeapHandle heap = MEMCreateExpHeapEx(arena.data(), static_cast<uint32_t>(arena.size()), 0);
};

TEST_F(ExpHeapTest, FreedBlocksMergeBackIntoOne)
{
    ASSERT_NE(heap, nullptr);
    uint32_t whole = MEMGetAllocatableSizeForExpHeapEx(heap, 4);
    void* a = MEMAllocFromExpHeapEx(heap, 100, 4);
    void* b = MEMAllocFromExpHeapEx(heap, 200, 4);
    void* c = MEMAllocFromExpHeapEx(heap, 300, 4);
    ASSERT_TRUE(a && b && c);
    MEMFreeToExpHeap(heap, a);
    MEMFreeToExpHeap(heap, c);
    // The middle block goes last, so it must join a free neighbour on both sides; otherwise the
    // largest size stays below the first reading.
    MEMFreeToExpHeap(heap, b);
    EXPECT_EQ(MEMGetAllocatableSizeForExpHeapEx(heap, 4), whole);
}

TEST_F(ExpHeapTest, BlocksAreAlignedAndSized)
{
    for (int alignment : {4, 16, 32, 256}) {
        void* block = MEMAllocFromExpHeapEx(heap, 10, alignment);
        ASSERT_NE(block, nullptr);
        // Sixteen is the least alignment even when 4 is asked for: max(4, 16) = 16.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % std::max(alignment, 16), 0u) << alignment;
        EXPECT_GE(MEMGetSizeForMBlockExpHeap(block), 10u);
    }
}

TEST_F(ExpHeapTest, TooLargeIsRefused)
{
    // The heap's own bookkeeping lies in the arena, so all 65536 bytes can never be handed out.
    EXPECT_EQ(MEMAllocFromExpHeapEx(heap, 64 * 1024, 4), nullptr);
    uint32_t largest = MEMGetAllocatableSizeForExpHeapEx(heap, 4);
    EXPECT_NE(MEMAllocFromExpHeapEx(heap, largest, 4), nullptr);
    EXPECT_EQ(MEMAllocFromExpHeapEx(heap, 1, 4), nullptr);
}

TEST_F(ExpHeapTest, ResizeInPlace)
{
    void* block = MEMAllocFromExpHeapEx(heap, 64, 4);
    EXPECT_GE(MEMResizeForMBlockExpHeap(heap, block, 1000), 1000u);
    EXPECT_EQ(MEMResizeForMBlockExpHeap(heap, block, 32), 32u);
    // Takes space the block would need to grow into, so the same 1000 bytes that fitted before now
    // give 0.
    void* fence = MEMAllocFromExpHeapEx(heap, 16, 4);
    ASSERT_NE(fence, nullptr);
    EXPECT_EQ(MEMResizeForMBlockExpHeap(heap, block, 1000), 0u);
}

TEST(ExpHeapCreateTest, TooSmallABlockMakesNoHeap)
{
    unsigned char tiny[32];
    EXPECT_EQ(MEMCreateExpHeapEx(tiny, sizeof tiny, 0), nullptr);
    EXPECT_EQ(MEMCreateExpHeapEx(nullptr, 4096, 0), nullptr);
}

} // namespace
