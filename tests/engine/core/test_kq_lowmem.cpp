// Heap manager: block sizes, fitting, splitting, merging, growth and give-back, reallocation,
// aligned blocks, the watch callback, and the structure kept consistent under a random trace.
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "tests/support/kq_heap_fixture.h"

namespace {

constexpr uint32_t S = 65536;
constexpr const char* F = "unit/test_lowmem.cpp";

void* alloc(uint32_t size) { return kq_lowmem_allocdebug(size, F, 10); }
void dealloc(void* pointer) { kq_lowmem_deallocdebug(pointer, F, 11); }
void* resize(void* pointer, uint32_t size) { return kq_lowmem_reallocdebug(pointer, size, F, 12); }

uint32_t blocksize(const void* pointer) { return kq_lowmem_getsize(pointer) + KQ_LOWMEM_BLOCKHEADER; }

}  // namespace

TEST_F(HeapTest, InitMakesOneFreeBlockFilledWithPattern)
{
    start(S);
    ASSERT_EQ(kq_lowmem_getnbheap(), 1);
    EXPECT_EQ(kq_lowmem_gettotal(), S);
    EXPECT_EQ(layout(heap(0)), (std::vector<int64_t>{-int64_t{S - KQ_LOWMEM_HEAPHEADER}}));
    EXPECT_EQ(heap(0)->highwater, KQ_LOWMEM_HEAPHEADER + H);
    EXPECT_EQ(ptr_tlowmem.maxused, KQ_LOWMEM_HEAPHEADER + H);
    EXPECT_STREQ(firstblock(heap(0))->file, "kq_lowmem");
    // The pattern reaches the heap's last byte once a block does, even in mode 0.
    kq_sys_setdebugmode(0);
    const auto* whole = static_cast<const uint8_t*>(alloc(S - KQ_LOWMEM_HEAPHEADER - H));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole[S - KQ_LOWMEM_HEAPHEADER - H - 1], KQ_LOWMEM_FILL);
}

// A heap's bytes take the pattern as blocks reach them, whatever the memory held before: every way
// a block or a header can move into bytes never reached hands out the pattern alone.
TEST_F(HeapTest, BytesNeverReachedHoldThePatternWhenHandedOut)
{
    alignas(16) static uint8_t custom[3][8192];
    std::memset(custom, 0x11, sizeof custom);
    start(S, 0);
    for (auto& area : custom) kq_lowmem_addcustomheap(area, sizeof area);
    const auto pattern = [](const void* at, uint32_t n) {
        const auto* bytes = static_cast<const uint8_t*>(at);
        for (uint32_t i = 0; i < n; ++i)
            if (bytes[i] != KQ_LOWMEM_FILL) return false;
        return true;
    };
    kq_lowmem_setprimaryheap(heap(1));
    auto* block = static_cast<uint8_t*>(alloc(1000));  // cut from the top block, a header written above
    EXPECT_TRUE(pattern(block, 1000));
    ASSERT_EQ(resize(block, 3000), block);  // grows in place, the free block's header moving up
    EXPECT_TRUE(pattern(block + 1000, 2000));
    void* after = alloc(100);  // cut from that free block, past its moved header
    EXPECT_TRUE(pattern(after, 100));

    kq_lowmem_setprimaryheap(heap(2));
    block = static_cast<uint8_t*>(alloc(1000));
    const uint32_t above = kq_lowmem_getheaplargest(2) + H;
    ASSERT_EQ(resize(block, 1000 + above - 32), block);  // takes the whole free block above, its header as it was
    EXPECT_TRUE(pattern(block + 1008 + H, above - 40 - H));

    kq_lowmem_setprimaryheap(heap(3));
    const uint32_t whole = kq_lowmem_getheaplargest(3);
    void* top = alloc(whole);  // the top block taken whole
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(pattern(top, whole));
    expectallconsistent();
}

TEST_F(HeapTest, InitWithSizeZeroLeavesManagerUninitialised)
{
    start(0);
    EXPECT_EQ(kq_lowmem_getnbheap(), 0);
    EXPECT_EQ(ptr_tlowmem.total, 0u);
}

TEST_F(HeapTest, ZeroSizeRequestsReturnNullAndChangeNothing)
{
    start(S);
    const uint32_t id = ptr_tlowmem.nextid;
    EXPECT_EQ(kq_lowmem_allocdebug(0, F, 1), nullptr);
    EXPECT_EQ(kq_lowmem_clearallocdebug(0, F, 1), nullptr);
    EXPECT_EQ(ptr_tlowmem.nextid, id);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), 0);
}

TEST_F(HeapTest, RequestsConsumeGranuleRoundedBlocksPlusHeader)
{
    start(S);
    const struct {
        uint32_t request, block;
    } cases[] = {{1, 16 + H}, {5, 16 + H}, {16, 16 + H}, {17, 32 + H}, {100, 112 + H}};
    for (const auto& c : cases) {
        void* p = alloc(c.request);
        EXPECT_EQ(blocksize(p), c.block) << c.request;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        dealloc(p);
    }
}

TEST_F(HeapTest, FreeBlockOfNeedPlusHeaderIsTakenWholeOneGranuleMoreIsSplit)
{
    const uint32_t need = 96 + H;
    const struct {
        uint32_t extra, block;
        std::vector<int64_t> holes;
    } cases[] = {{H, need + H, {}}, {H + 16, need, {-int64_t{H + 16}}}};
    for (const auto& c : cases) {
        start(S);
        void* hole = alloc(need + c.extra - H);
        void* guard = alloc(16);
        dealloc(hole);
        void* p = alloc(need - H);
        EXPECT_EQ(p, hole);
        EXPECT_EQ(blocksize(p), c.block);
        std::vector<int64_t> expected{int64_t{c.block}};
        expected.insert(expected.end(), c.holes.begin(), c.holes.end());
        expected.push_back(16 + H);
        EXPECT_EQ(layout(heap(0)).size(), expected.size() + 1);
        auto got = layout(heap(0));
        got.pop_back();
        EXPECT_EQ(got, expected);
        dealloc(p);
        dealloc(guard);
    }
}

TEST_F(HeapTest, BestFitWithinHeapAndLowerAddressAmongEqualSizes)
{
    start(S);
    void* a = alloc(200);
    alloc(16);
    void* b = alloc(200);
    alloc(16);
    void* c = alloc(120);
    alloc(16);
    dealloc(a);
    dealloc(b);
    dealloc(c);
    EXPECT_EQ(alloc(100), c);  // the smallest block that fits, though a comes first
    EXPECT_EQ(alloc(180), a);  // a and b fit equally, neither exactly: the lower address wins
    EXPECT_EQ(alloc(180), b);
    expectallconsistent();
}

// Above 8 KiB free blocks of neighbouring sizes are kept together: the smallest that fits still
// wins, then the lower address among equal sizes.
TEST_F(HeapTest, BestFitAmongLargeBlocksOfNeighbouringSizes)
{
    start(1 << 20);
    std::vector<void*> blocks;
    for (uint32_t size : {9200u, 8600u, 9000u, 8600u, 8200u}) {
        blocks.push_back(alloc(size));
        alloc(16);
    }
    for (void* p : blocks) dealloc(p);
    EXPECT_EQ(alloc(8500), blocks[1]);
    EXPECT_EQ(alloc(8500), blocks[3]);
    EXPECT_EQ(alloc(8100), blocks[4]);
    EXPECT_EQ(alloc(8900), blocks[2]);
    EXPECT_EQ(alloc(8900), blocks[0]);
    expectallconsistent();
}

// Frees, reallocations and allocations of blocks from a few bytes to 40 KiB: every allocation
// lands where a walk of the heaps finds the best fit.
TEST_F(HeapTest, MixedSizeTraceAlwaysTakesTheBestFit)
{
    start(1 << 20, 0);
    std::mt19937 random(77);
    std::vector<void*> live;
    for (int step = 0; step < 3000; ++step) {
        const uint32_t size = 1 + random() % (random() % 4 ? 2000 : 40000);
        const uint32_t operation = random() % 8;
        if (live.empty() || operation < 4) {
            void* fit = bestfit(size);
            void* p = alloc(size);
            if (fit) {
                ASSERT_EQ(p, fit) << step;
            }
            live.push_back(p);
        } else {
            const size_t victim = random() % live.size();
            if (operation == 7) {
                live[victim] = resize(live[victim], size);
            } else {
                dealloc(live[victim]);
                live[victim] = live.back();
                live.pop_back();
            }
        }
    }
    ASSERT_NO_FATAL_FAILURE(expectallconsistent());
}

TEST_F(HeapTest, FirstHeapThatFitsWinsAndPrimaryHeapIsSearchedFirst)
{
    alignas(16) static uint8_t custom[4096];
    start(S);
    kq_lowmem_addcustomheap(custom, sizeof custom);
    ASSERT_EQ(kq_lowmem_getnbheap(), 2);
    ASSERT_EQ(static_cast<void*>(heap(1)), custom);
    EXPECT_EQ(heap(1)->flags, KQ_LOWMEM_CUSTOMHEAP);

    // The custom heap's block fits better, but the first heap in the table has room.
    void* p = alloc(3000);
    EXPECT_EQ(kq_lowmem_getheapnbusedblock(0), 1);
    kq_lowmem_setprimaryheap(heap(1));
    void* q = alloc(3000);
    EXPECT_EQ(kq_lowmem_getheapnbusedblock(1), 1);
    EXPECT_GT(static_cast<uint8_t*>(q), custom);
    EXPECT_LT(static_cast<uint8_t*>(q), custom + sizeof custom);
    // The primary heap is full: the search goes on in table order.
    void* r = alloc(3000);
    EXPECT_EQ(kq_lowmem_getheapnbusedblock(0), 2);
    dealloc(p);
    dealloc(q);
    dealloc(r);
    EXPECT_EQ(kq_lowmem_getnbheap(), 2);  // a custom heap stays when emptied
    expectallconsistent();
}

// Links set from or to null fold the upper half of an address into a header's crc: a heap on the
// stack and one from the driver lie far apart, and changes in both, alternately, keep every crc.
TEST_F(HeapTest, LinkChangesInHeapsFarApartKeepEveryCrc)
{
    alignas(16) uint8_t custom[8192];
    start(S);
    kq_lowmem_addcustomheap(custom, sizeof custom);
    ASSERT_EQ(kq_lowmem_getnbheap(), 2);
    std::vector<void*> live[2];
    for (int step = 0; step < 12; ++step) {
        const int side = step % 2;
        kq_lowmem_setprimaryheap(heap(side));
        if (step % 6 < 4) {
            live[side].push_back(alloc(64 + 32 * step));
        } else {
            dealloc(live[side].front());
            live[side].erase(live[side].begin());
        }
        ASSERT_NO_FATAL_FAILURE(expectallconsistent()) << step;
    }
    EXPECT_EQ(kq_lowmem_getheapnbusedblock(0), static_cast<int32_t>(live[0].size()));
    EXPECT_EQ(kq_lowmem_getheapnbusedblock(1), static_cast<int32_t>(live[1].size()));
    kq_lowmem_reset();  // the custom heap ends with this frame
}

TEST_F(HeapTest, CustomHeapAtUnalignedAddressStartsAtItsFirstAlignedByte)
{
    alignas(16) static uint8_t custom[1024];
    start(S);
    kq_lowmem_addcustomheap(custom + 3, 1000);
    ASSERT_EQ(kq_lowmem_getnbheap(), 2);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(heap(1)), custom + 16);
    EXPECT_EQ(heap(1)->size, 976u);
    expectallconsistent();
}

TEST_F(HeapTest, CustomHeapIsRefusedWithoutAddressSizeRoomOrInit)
{
    alignas(16) static uint8_t custom[1024];
    kq_lowmem_addcustomheap(custom, sizeof custom);
    EXPECT_EQ(kq_lowmem_getnbheap(), 0);
    start(S);
    kq_lowmem_addcustomheap(nullptr, sizeof custom);
    kq_lowmem_addcustomheap(custom, 0);
    kq_lowmem_addcustomheap(custom, KQ_LOWMEM_MINHEAP - 1);
    kq_lowmem_addcustomheap(custom + 1, KQ_LOWMEM_MINHEAP);  // too small once aligned
    EXPECT_EQ(kq_lowmem_getnbheap(), 1);
    kq_lowmem_addcustomheap(custom, KQ_LOWMEM_MINHEAP);
    EXPECT_EQ(kq_lowmem_getnbheap(), 2);
}

TEST_F(HeapTest, GrowthSizes)
{
    const uint32_t mib = 1 << 20;
    const struct {
        uint32_t standard, first, request, grown;
    } cases[] = {
        // The standard size when it holds the block, else need + need/2 + slack + heap header.
        {S, 60000, 10000, S},
        {mib, 16, 2 * mib - H, 2 * mib + mib + KQ_LOWMEM_GROWSLACK + KQ_LOWMEM_HEAPHEADER},
    };
    for (const auto& c : cases) {
        start(c.standard);
        alloc(c.first);
        alloc(c.request);
        ASSERT_EQ(kq_lowmem_getnbheap(), 2);
        EXPECT_EQ(heap(1)->size, c.grown);
        EXPECT_EQ(kq_lowmem_gettotal(), c.standard + c.grown);
        expectallconsistent();
    }
}

TEST_F(HeapTest, GrownHeapGoesBackWhenEmptiedFirstHeapStays)
{
    start(S);
    void* p = alloc(60000);
    void* q = alloc(10000);
    ASSERT_EQ(kq_lowmem_getnbheap(), 2);
    kq_lowmem_setprimaryheap(heap(1));
    void* r = alloc(100);
    dealloc(q);
    EXPECT_EQ(kq_lowmem_getnbheap(), 2);
    dealloc(r);
    EXPECT_EQ(kq_lowmem_getnbheap(), 1);
    EXPECT_EQ(kq_lowmem_gettotal(), S);
    EXPECT_EQ(kq_lowmem_gettotalmax(), 2 * S);
    EXPECT_EQ(kq_lowmem_getprimaryheap(), nullptr);
    dealloc(p);
    EXPECT_EQ(kq_lowmem_getnbheap(), 1);
    EXPECT_EQ(kq_lowmem_getfree(), S - KQ_LOWMEM_HEAPHEADER);
}

TEST_F(HeapTest, FreeingThreeNeighboursInAnyOrderLeavesOneBlock)
{
    const int orders[][3] = {{0, 2, 1}, {1, 0, 2}, {2, 1, 0}};
    for (const auto& order : orders) {
        start(S);
        void* blocks[3] = {alloc(100), alloc(100), alloc(100)};
        alloc(16);
        for (int i : order) dealloc(blocks[i]);
        auto got = layout(heap(0));
        ASSERT_EQ(got.size(), 3u);
        EXPECT_EQ(got[0], -3 * int64_t{112 + H});
        expectallconsistent();
    }
}

// A block freed between two blocks in use joins the free list after the nearest free block below
// it, however far: the same granule word, a word or two away, and megabytes away.
TEST_F(HeapTest, FreedBlockBetweenUsedOnesFollowsTheNearestFreeBlockBelow)
{
    for (const uint32_t gap : {16u, 200u, 3000u, 100000u, 5000000u}) {
        SCOPED_TRACE(gap);
        start(8 << 20, 0);
        void* far = alloc(100);
        void* between = alloc(gap);
        void* freed = alloc(100);
        void* above = alloc(100);
        dealloc(far);
        dealloc(freed);
        ASSERT_NO_FATAL_FAILURE(expectallconsistent());
        kq_tlowmemblock* first = heap(0)->freelist;
        ASSERT_EQ(first, header(far));
        EXPECT_EQ(first->next, header(freed));
        dealloc(between);
        dealloc(above);
        EXPECT_EQ(kq_lowmem_getnbfreeblock(), 1);
    }
}

TEST_F(HeapTest, ReallocShrinkCutsFreeBlockOnlyFromMinimumBlock)
{
    const uint32_t block = 400 + H;
    const struct {
        uint32_t shrink;
        std::vector<int64_t> front;
    } cases[] = {
        {KQ_LOWMEM_MINBLOCK - 16, {block}},
        {KQ_LOWMEM_MINBLOCK, {block - KQ_LOWMEM_MINBLOCK, -int64_t{KQ_LOWMEM_MINBLOCK}}},
        {256, {block - 256, -256}},
    };
    for (const auto& c : cases) {
        start(S);
        void* p = alloc(400);
        alloc(16);
        EXPECT_EQ(resize(p, 400 - c.shrink), p);
        auto got = layout(heap(0));
        got.resize(c.front.size());
        EXPECT_EQ(got, c.front) << c.shrink;
        expectallconsistent();
    }
}

TEST_F(HeapTest, ReallocShrinkHandsRestToFreeBlockAbove)
{
    start(S, 0);
    void* p = alloc(400);
    kq_heapsopen();
    auto* top = reinterpret_cast<uint8_t*>(heap(0)) + S - 1;
    *top = 0;  // free space beyond the freed bytes is left as it was
    EXPECT_EQ(resize(p, 100), p);
    EXPECT_EQ(layout(heap(0)), (std::vector<int64_t>{112 + H, -int64_t{S - KQ_LOWMEM_HEAPHEADER - 112 - H}}));
    kq_heapsopen();
    // The freed bytes and the old header of the free block are filled in every mode.
    const auto* freed = static_cast<const uint8_t*>(p) + 112 + H;
    for (uint32_t i = 0; i < 400 - 112; ++i) ASSERT_EQ(freed[i], KQ_LOWMEM_FILL) << i;
    EXPECT_EQ(*top, 0);
    expectallconsistent();
}

TEST_F(HeapTest, ReallocGrowsInPlaceOrMovesAndKeepsContents)
{
    constexpr uint32_t HH = KQ_LOWMEM_HEAPHEADER;
    constexpr uint32_t small = 112 + H;  // the block of a 100-byte request
    const struct {
        bool guard;       // a used block right above
        bool freeabove;   // a freed 100-byte block right above, then a used one
        uint32_t size;
        uint32_t block;      // the block's size after growing in place; 0 when it moves
        uint32_t highwater;  // the heap's high-water mark afterwards
    } cases[] = {
        // Into the heap's free rest: its header moves up, the mark follows the moved header.
        {false, false, 1000, 1008 + H, HH + 1008 + H + H},
        // The free block above keeps a minimum block: its header moves up by the growth.
        {false, true, 200, 208 + H, HH + 2 * small + 16 + H},
        // Less than a minimum block would be left: the whole free block is absorbed.
        {false, true, 250, 2 * small, HH + 2 * small + 16 + H},
        {false, true, 1000, 0, 0},  // the free block above is too small
        {true, false, 200, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        start(S);
        auto* p = static_cast<uint8_t*>(alloc(100));
        for (int i = 0; i < 100; ++i) p[i] = static_cast<uint8_t>(i);
        if (c.freeabove) {
            void* q = alloc(100);
            alloc(16);
            dealloc(q);
        }
        if (c.guard) alloc(16);
        auto* r = static_cast<uint8_t*>(resize(p, c.size));
        EXPECT_EQ(r == p, c.block != 0);
        if (c.block) {
            EXPECT_EQ(header(r)->size, c.block);
            EXPECT_EQ(heap(0)->highwater, c.highwater);
        }
        EXPECT_GE(kq_lowmem_getsize(r), c.size);
        for (int i = 0; i < 100; ++i) ASSERT_EQ(r[i], i);
        expectallconsistent();
    }
}

TEST_F(HeapTest, ReallocWithNullPointerAllocatesAndWithZeroSizeFrees)
{
    start(S);
    void* p = resize(nullptr, 100);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), 1);
    EXPECT_EQ(resize(p, 0), nullptr);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), 0);
}

TEST_F(HeapTest, AlignedBlocks)
{
    start(S);
    for (int32_t align : {1, 16, 32, 64, 256}) {
        auto* p = static_cast<uint8_t*>(kq_lowmem_allocaligndebug(100, align, F, 1));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % static_cast<uint32_t>(align), 0u) << align;
        EXPECT_GE(kq_lowmem_getsizealign(p), 100u + static_cast<uint32_t>(align));
        kq_tlowmemblock* block = ptr_tlowmem.heaptable[0]->usedlist;
        const auto* start = reinterpret_cast<uint8_t*>(block) + H;
        EXPECT_GE(p - start, 1);
        EXPECT_LE(p - start, align);
        kq_lowmem_deallocaligndebug(p, F, 2);
        EXPECT_EQ(kq_lowmem_getnbusedblock(), 0);
    }
    EXPECT_EQ(kq_lowmem_allocaligndebug(100, 0, F, 1), nullptr);
}

TEST_F(HeapTest, SizeQueriesOfNullAndForeignPointers)
{
    int local = 0;
    const struct {
        int mode;
        const void* pointer;
    } cases[] = {{0, nullptr}, {1, nullptr}, {1, &local}, {2, &local}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        start(S, c.mode);
        EXPECT_EQ(kq_lowmem_getsize(c.pointer), 0u);
        EXPECT_EQ(kq_lowmem_getsizealign(c.pointer), 0u);
    }
}

namespace {
std::vector<kq_tlowmemblock*> watched;
void watch(kq_tlowmemblock* block) { watched.push_back(block); }
}  // namespace

TEST_F(HeapTest, WatchCallbackRunsForWatchedIdAndWhenThatBlockGrowsInPlace)
{
    watched.clear();
    start(S);
    kq_lowmem_setidcallback(watch, ptr_tlowmem.nextid + 1);  // a split's remainder takes the first id
    void* p = alloc(100);
    alloc(100);
    ASSERT_EQ(watched.size(), 1u);
    EXPECT_EQ(watched[0], header(p));
    dealloc(alloc(100));
    kq_tlowmemblock* above = header(p)->addressnext;
    dealloc(reinterpret_cast<uint8_t*>(above) + H);
    EXPECT_EQ(resize(p, 150), p);
    EXPECT_EQ(watched.size(), 2u);
}

TEST_F(HeapTest, WatchCallbackIsRefusedBeforeInit)
{
    kq_lowmem_setidcallback(watch, 5);
    EXPECT_EQ(ptr_tlowmem.watchcallback, nullptr);
}

TEST_F(HeapTest, IdsGrowWithAllocationsSplitsAndNewHeaps)
{
    start(S);
    const uint32_t first = ptr_tlowmem.nextid;
    void* p = alloc(100);  // remainder, then the block
    EXPECT_EQ(header(p)->id, first + 1);
    EXPECT_EQ(header(p)->addressnext->id, first);
    EXPECT_STREQ(header(p)->file, "test_lowmem.cpp");  // the last 15 characters
    EXPECT_EQ(header(p)->line, 10);
}

TEST_F(HeapTest, DebugFillsPayloadsOnAllocAndFreeInModesOneAndTwoOnly)
{
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        start(S, mode);
        const uint8_t expected = mode == 0 ? 0 : KQ_LOWMEM_FILL;
        auto* p = static_cast<uint8_t*>(alloc(64));
        void* guard = alloc(16);
        std::memset(p, 0, 64);
        dealloc(p);
        kq_heapsopen();
        EXPECT_EQ(p[63], expected);  // filled on free
        std::memset(p, 0, 64);
        EXPECT_EQ(alloc(64), p);
        EXPECT_EQ(p[0], expected);  // filled on allocation
        dealloc(guard);
    }
}

TEST_F(HeapTest, BeforeInitAllocationGoesToTheDriver)
{
    startdriver();
    void* p = alloc(100);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(p)[99], KQ_LOWMEM_FILL);
    EXPECT_EQ(kq_lowmem_getsize(p), 0u);
    p = resize(p, 200);
    ASSERT_NE(p, nullptr);
    dealloc(p);
    EXPECT_EQ(alloc(0), nullptr);
}

// A random alloc/free/realloc trace checked against a model of the live blocks and their contents,
// with the heap's whole structure checked after every step. Mode 2 as the engine runs its checks;
// mode 0 (no checks) and the no-free-list flag exercise the other paths.
TEST_F(HeapTest, RandomTraceMatchesModel)
{
    const struct {
        int mode;
        bool nofreelist;
    } runs[] = {{2, false}, {0, false}, {1, true}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.mode);
        start(S, run.mode);
        if (run.nofreelist) kq_mem_nofreelist();
        struct tcell {
            uint32_t size;
            uint8_t seed;
        };
        std::map<uint8_t*, tcell> model;
        std::mt19937 random(1234);
        auto fill = [](uint8_t* p, const tcell& c) {
            for (uint32_t i = 0; i < c.size; ++i) p[i] = static_cast<uint8_t>(c.seed + i);
        };
        auto intact = [](const uint8_t* p, const tcell& c, uint32_t count) {
            for (uint32_t i = 0; i < count; ++i)
                if (p[i] != static_cast<uint8_t>(c.seed + i)) return false;
            return true;
        };
        for (int step = 0; step < 1000; ++step) {
            const uint32_t operation = random() % 10;
            const uint32_t size = 1 + random() % 4096;
            const uint8_t seed = static_cast<uint8_t>(random());
            auto victim = model.begin();
            if (!model.empty()) std::advance(victim, random() % model.size());
            if (model.empty() || operation < 4 || (operation < 7 && model.size() < 40)) {
                void* fit = bestfit(size);
                auto* p = static_cast<uint8_t*>(alloc(size));
                if (fit) {
                    ASSERT_EQ(p, fit) << step;
                }
                ASSERT_EQ(model.count(p), 0u);
                model[p] = {size, seed};
                fill(p, model[p]);
            } else if (operation < 7) {
                ASSERT_TRUE(intact(victim->first, victim->second, victim->second.size));
                dealloc(victim->first);
                model.erase(victim);
            } else {
                const tcell old = victim->second;
                auto* p = static_cast<uint8_t*>(resize(victim->first, size));
                ASSERT_TRUE(intact(p, old, std::min(old.size, size))) << step;
                model.erase(victim);
                model[p] = {size, seed};
                fill(p, model[p]);
            }
            ASSERT_EQ(kq_lowmem_getnbusedblock(), static_cast<int32_t>(model.size()));
            ASSERT_NO_FATAL_FAILURE(expectallconsistent()) << step;
        }
        for (auto& [p, c] : model) {
            ASSERT_TRUE(intact(p, c, c.size));
            ASSERT_GE(kq_lowmem_getsize(p), c.size);
            dealloc(p);
        }
        EXPECT_EQ(kq_lowmem_getnbheap(), 1);
        EXPECT_EQ(kq_lowmem_getfree(), S - KQ_LOWMEM_HEAPHEADER);
    }
}
