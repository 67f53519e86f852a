// Heap statistics and the accessors of the blocks in use that the leak report walks.
#include <string>
#include <vector>

#include "tests/support/kq_heap_fixture.h"

namespace {
// Checks the numbers the heap manager gives about itself, from before a heap exists to after
// blocks have come and gone. Sizes are built from the heap header, the block header H and payloads
// rounded up to 16 bytes, so the expected values are sums of these. Blocks in use are addressed by
// an index that starts at the newest one of the first heap. The last tests read the same figures
// back from the console, which must be installed before anything is printed.
constexpr uint32_t S = 65536;
constexpr uint32_t kUninit = 8000000;
}  // namespace

// Without start() the total, free and largest figures are a fixed 8000000, the used figures are 0,
// and questions about a block answer -1.
TEST_F(HeapTest, FiguresBeforeInit)
{
    EXPECT_EQ(kq_lowmem_getnbheap(), 0);
    EXPECT_EQ(kq_lowmem_gettotal(), kUninit);
    EXPECT_EQ(kq_lowmem_gettotalmax(), kUninit);
    EXPECT_EQ(kq_lowmem_getfree(), kUninit);
    EXPECT_EQ(kq_lowmem_getlargest(), kUninit);
    EXPECT_EQ(kq_lowmem_getheapfree(0), kUninit);
    EXPECT_EQ(kq_lowmem_getused(), 0u);
    EXPECT_EQ(kq_lowmem_getmaxused(), 0u);
    EXPECT_EQ(kq_lowmem_getblockid(0), -1);
    EXPECT_EQ(kq_lowmem_getline(0), -1);
    char buffer[16] = "dirty";
    EXPECT_EQ(kq_lowmem_getfile(buffer, 0), -1);
    // Before init a failed lookup empties the buffer. With a heap running, an index out of range
    // leaves the buffer as it was, as the block accessor test shows.
    EXPECT_STREQ(buffer, "");
}

TEST_F(HeapTest, FiguresOfAFreshHeap)
{
    start(S);
    EXPECT_EQ(kq_lowmem_getfree(), S - KQ_LOWMEM_HEAPHEADER);
    // The free figure includes the free block's header; the largest figure is what a caller could
    // ask for, so it is smaller by H.
    EXPECT_EQ(kq_lowmem_getlargest(), S - KQ_LOWMEM_HEAPHEADER - H);
    EXPECT_EQ(kq_lowmem_getnbfreeblock(), 1);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), 0);
    EXPECT_EQ(kq_lowmem_getused(), 0u);
    EXPECT_EQ(kq_lowmem_getheapfree(0), S - KQ_LOWMEM_HEAPHEADER);
    // With a heap present, an index outside the table gives 0, not the 8000000 seen before init.
    EXPECT_EQ(kq_lowmem_getheapfree(1), 0u);
    EXPECT_EQ(kq_lowmem_getheaplargest(-1), 0u);
}

TEST_F(HeapTest, BlockAccessorsNumberMostRecentFirst)
{
    start(S);
    void* first = kq_lowmem_allocdebug(100, "a.cpp", 5);
    // The used figure counts each header twice: the size field already holds it.
    EXPECT_EQ(kq_lowmem_getused(), 112 + H + H);
    // 112 is 100 rounded up to 16. With the 80 byte header the block is 192 bytes, and the used
    // figure above comes to 272.
    EXPECT_EQ(kq_lowmem_getblocksize(0), 112 + H);
    EXPECT_EQ(kq_lowmem_getblock(0), first);
    EXPECT_EQ(kq_lowmem_getblock(1), nullptr);
    void* second = kq_lowmem_allocdebug(20, "b.cpp", 6);
    // A new block takes index 0 and moves the older ones up, so an index is good only until the
    // next allocation.
    EXPECT_EQ(kq_lowmem_getblock(0), second);
    EXPECT_EQ(kq_lowmem_getblock(1), first);
    EXPECT_EQ(kq_lowmem_getblockid(1), static_cast<int32_t>(header(first)->id));
    EXPECT_EQ(kq_lowmem_getblockline(1), 5);
    EXPECT_EQ(kq_lowmem_getline(0), 6);
    char buffer[16] = "dirty";
    EXPECT_EQ(kq_lowmem_getfile(buffer, 2), -1);
    EXPECT_STREQ(buffer, "dirty");
    EXPECT_EQ(kq_lowmem_getfile(buffer, 1), 0);
    EXPECT_STREQ(buffer, "a.cpp");
    EXPECT_EQ(kq_lowmem_getblockfile(2), nullptr);
    EXPECT_EQ(kq_lowmem_getblockid(2), -1);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), 2);
    EXPECT_EQ(kq_lowmem_getheapnbusedblock(0), 2);
    EXPECT_EQ(kq_lowmem_getheapused(0), kq_lowmem_getused());
}

TEST_F(HeapTest, BlocksAreNumberedHeapByHeap)
{
    alignas(16) static uint8_t custom[4096];
    start(S);
    kq_lowmem_addcustomheap(custom, sizeof custom);
    // Steers the next allocation into the custom heap; null afterwards returns to the first heap.
    kq_lowmem_setprimaryheap(heap(1));
    void* incustom = kq_lowmem_allocdebug(10, "c.cpp", 1);
    kq_lowmem_setprimaryheap(nullptr);
    void* infirst = kq_lowmem_allocdebug(10, "f.cpp", 2);
    EXPECT_EQ(kq_lowmem_getblock(0), infirst);
    EXPECT_EQ(kq_lowmem_getblock(1), incustom);
    EXPECT_EQ(kq_lowmem_gettotal(), S + sizeof custom);
}

TEST_F(HeapTest, ValidAddressIsClampedToItsHeap)
{
    alignas(16) static uint8_t custom[65536];
    start(S);
    kq_lowmem_addcustomheap(custom, sizeof custom);
    const struct {
        const void* address;
        uint32_t offset, length, expectedoffset, expectedlength;
    } cases[] = {
        {custom + 100, 10, 1000000, 10, 65526},
        {custom + 100, 70000, 5, 65536, 0},
        {custom + 100, 10, 20, 10, 20},
        {nullptr, 10, 20, 0, 0},
        {&cases, 10, 20, 0, 0},
    };
    for (const auto& c : cases) {
        uint32_t offset = c.offset, length = c.length;
        kq_lowmem_getvalidaddress(c.address, &offset, &length);
        EXPECT_EQ(offset, c.expectedoffset);
        EXPECT_EQ(length, c.expectedlength);
    }
}

TEST_F(HeapTest, MaxUsedKeepsTheHighestSumOfHighWaterMarks)
{
    start(S);
    void* p = kq_lowmem_allocdebug(1000, "a.cpp", 1);
    // 1000 bytes round up to 1008. The mark includes the heap header as well as the block and its
    // header.
    const uint32_t high = KQ_LOWMEM_HEAPHEADER + 1008 + H;
    EXPECT_EQ(heap(0)->highwater, high);
    EXPECT_EQ(kq_lowmem_getmaxused(), high);
    kq_lowmem_deallocdebug(p, "a.cpp", 2);
    // Smaller than the block just freed, so the maximum must stay at the earlier peak.
    kq_lowmem_allocdebug(16, "a.cpp", 3);
    EXPECT_EQ(kq_lowmem_getmaxused(), high);
}

TEST_F(HeapTest, PrintBlockSkipsSmallBlocksButKeepsTheirNumbers)
{
    use(kq_console_install, kq_console_uninstall);
    start(S);
    void* big = kq_lowmem_allocdebug(2000, "a.cpp", 5);
    kq_lowmem_allocdebug(10, "b.cpp", 6);
    kq_lowmem_printblock(1000);
    // The 10 byte block is newer and holds number 0. It is below the limit of 1000 and not
    // printed, yet the big block keeps number 1. Its size is 2000 plus the 80 byte header.
    const std::string last = "Block number:1 id:" + std::to_string(header(big)->id) + " size:2080 file:a.cpp line:5";
    EXPECT_EQ(lastrows(3), (std::vector<std::string>{"", "Kestrune Kq memory manager used blocks:", last}));
}

TEST_F(HeapTest, PrintStatusBeforeInitAndAfterOneAllocation)
{
    use(kq_console_install, kq_console_uninstall);
    kq_lowmem_printstatus();
    // Eleven rows take in the blank line and the title; the later check reads just the eight
    // figures.
    EXPECT_EQ(lastrows(11), (std::vector<std::string>{
                                "", "Memory status", "-------------", "Nbheap:      0", "Total:       8000000",
                                "Current:     0", "Max used:    0", "Free:        8000000", "Largest:     8000000",
                                "Used blocks: 0", "Free blocks: 0"}));
    start(S);
    kq_lowmem_allocdebug(100, "a.cpp", 1);
    const uint32_t current = KQ_LOWMEM_HEAPHEADER + 112 + H;  // the heap header and the one block
    auto row = [](const char* label, uint32_t value) { return label + std::to_string(value); };
    kq_lowmem_printstatus();
    // Current and free add up to the total, because current includes the heap header. It therefore
    // differs from kq_lowmem_getused(), which leaves that header out and counts the block header
    // twice.
    EXPECT_EQ(lastrows(8), (std::vector<std::string>{
                               row("Nbheap:      ", 1), row("Total:       ", S), row("Current:     ", current),
                               row("Max used:    ", current), row("Free:        ", S - current),
                               row("Largest:     ", S - current - H), row("Used blocks: ", 1),
                               row("Free blocks: ", 1)}));
}
