// Allocation interface: forwarding with the caller's origin, the no-free-list flag, class faces.
#include <cstring>

#include "engine/core/kq_xarray.h"
#include "tests/support/kq_heap_fixture.h"

namespace {
constexpr uint32_t S = 65536;
}

// Each block keeps the file and line handed to the allocating call, not those of the allocator.
TEST_F(HeapTest, MemForwardsWithCallersOrigin)
{
    start(S);
    auto* p = static_cast<uint8_t*>(kq_mem_allocdebug(40, "game/pv_coach.cpp", 77));
    // A block keeps only the last 15 characters of its file name: the 17 of "game/pv_coach.cpp"
    // lose the leading "ga".
    EXPECT_STREQ(kq_lowmem_getblockfile(0), "me/pv_coach.cpp");
    EXPECT_EQ(kq_lowmem_getblockline(0), 77);
    // Seven bytes take in the terminator, so the copy below can be compared as a string.
    std::memcpy(p, "abcdef", 7);
    auto* copy = static_cast<char*>(kq_mem_copyallocdebug(p, 7, "x.cpp", 1));
    EXPECT_STREQ(copy, "abcdef");
    auto* zeroed = static_cast<uint8_t*>(kq_mem_clearallocdebug(40, "x.cpp", 2));
    for (int i = 0; i < 40; ++i) ASSERT_EQ(zeroed[i], 0);
    // A null block with size 0 allocates nothing, so the count below is four: p, copy, zeroed and
    // q.
    EXPECT_EQ(kq_mem_reallocdebug(nullptr, 0, "x.cpp", 3), nullptr);
    void* q = kq_mem_reallocdebug(nullptr, 10, "x.cpp", 4);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), 4);
    // Size 0 on a live block frees it and returns null. That is why q is not freed again below,
    // and the final count of zero confirms it.
    EXPECT_EQ(kq_mem_reallocdebug(q, 0, "x.cpp", 5), nullptr);
    kq_mem_deallocdebug(nullptr, "x.cpp", 6);
    kq_mem_deallocdebug(copy, "x.cpp", 7);
    kq_mem_deallocdebug(zeroed, "x.cpp", 8);
    kq_mem_deallocdebug(p, "x.cpp", 9);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), 0);
}

// The old block is released after each move, so the count stays at one while the address changes.
TEST_F(HeapTest, NoFreeListFlagMakesEveryReallocMove)
{
    start(S);
    kq_mem_nofreelist();
    auto* p = static_cast<uint8_t*>(kq_mem_allocdebug(100, "x.cpp", 1));
    for (int i = 0; i < 100; ++i) p[i] = static_cast<uint8_t>(i);
    // The block above is free, and shrinking would fit: neither happens in place.
    for (uint32_t size : {300u, 50u, 50u}) {
        auto* q = static_cast<uint8_t*>(kq_mem_reallocdebug(p, size, "x.cpp", 2));
        EXPECT_NE(q, p) << size;
        // Fifty bytes is the smallest size in the list, so these are the bytes that must survive
        // all three copies.
        for (uint32_t i = 0; i < 50; ++i) ASSERT_EQ(q[i], i);
        EXPECT_EQ(kq_lowmem_getnbusedblock(), 1);
        p = q;
    }
    kq_mem_deallocdebug(p, "x.cpp", 3);
}

TEST_F(HeapTest, NoFreeListFlagSurvivesInstall)
{
    start(S);
    kq_mem_nofreelist();
    kq_mem_uninstall();
    kq_mem_install();
    EXPECT_EQ(ptr_tmem.flags & KQ_MEM_NOFREELIST, KQ_MEM_NOFREELIST);
}

TEST_F(HeapTest, ClassFacesTagBlocksWithTheirOwnFile)
{
    start(S);
    EXPECT_EQ(kq_mem::alloc(0), nullptr);
    void* p = kq_mem::alloc(10);
    EXPECT_STREQ(kq_lowmem_getblockfile(0), "kq_mem_cpp");
    // Index 0 named p's block above and names q's here, so a block index is not a stable handle
    // across allocations.
    void* q = kq_lowmem::alloc(10);
    EXPECT_STREQ(kq_lowmem_getblockfile(0), "kq_lowmem_cpp");
    p = kq_mem::realloc(p, 500);
    void* z = kq_mem::clearalloc(8);
    EXPECT_EQ(*static_cast<uint64_t*>(z), 0u);
    void* a = kq_lowmem::allocalign(10, 64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 64, 0u);
    kq_lowmem::deallocalign(a);
    kq_mem::dealloc(z);
    kq_mem::dealloc(p);
    kq_lowmem::dealloc(q);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), 0);
}

// An array with a cell in it is left alone, and its slot still points to it after the uninstall.
// Installing again clears that slot without freeing the array, so the local pointer is what
// releases it at the end.
TEST_F(HeapTest, UninstallReleasesOnlyEmptyArraysOfItsSlots)
{
    start(S);
    kq_txarray* empty = kq_xarray_newarraydebug(8, "x.cpp", 1);
    kq_txarray* holding = kq_xarray_newarraydebug(8, "x.cpp", 2);
    kq_xarray_insertcellenddebug(holding, "x.cpp", 3);
    ptr_tmem.arrays[0] = empty;
    ptr_tmem.arrays[2] = holding;
    const int32_t blocks = kq_lowmem_getnbusedblock();
    kq_mem_uninstall();
    EXPECT_EQ(ptr_tmem.arrays[0], nullptr);
    EXPECT_EQ(ptr_tmem.arrays[2], holding);
    EXPECT_LT(kq_lowmem_getnbusedblock(), blocks);
    kq_mem_install();
    EXPECT_EQ(ptr_tmem.arrays[2], nullptr);
    kq_xarray_freedebug(holding, "x.cpp", 4);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), 0);
}
