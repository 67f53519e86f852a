// The heap manager against refusals of the driver's memory operations: the first heap shrinks by
// an eighth, a grown heap falls back to a tight size, and a report leaves the heap table describing
// only the heaps actually obtained.
#include <unistd.h>

#include <cstdio>

#include "tests/support/kq_heap_fixture.h"

namespace {

constexpr uint32_t mib = 1 << 20;
uint32_t refuseabove;
bool refuseresize;
int refusedcount;

void* refusingalloc(int size)
{
    if (static_cast<uint32_t>(size) > refuseabove) {
        ++refusedcount;
        return nullptr;
    }
    return kq_lowdriver_memalloc(size);
}

void* refusingrealloc(void* block, int size)
{
    return refuseresize ? nullptr : kq_lowdriver_memrealloc(block, size);
}

// Shows, at the moment of the report, the message and how many heaps the table holds.
void showstate(const char* message, kq_tlowmemblock*)
{
    std::fprintf(stderr, "%s|heaps %d|total %u\n", message, ptr_tlowmem.heapcount, ptr_tlowmem.total);
}

bool anyexit(int) { return true; }

class DriverHeapTest : public HeapTest {
protected:
    void SetUp() override
    {
        kq_heap_freshdeathtests();
        refuseabove = UINT32_MAX;
        refuseresize = false;
        refusedcount = 0;
        startdriver();
        ptr_tplugin->rawalloc = refusingalloc;
        ptr_tplugin->rawrealloc = refusingrealloc;
    }

    void startrefusing(uint32_t size, uint32_t above)
    {
        refuseabove = above;
        start(size);
    }
};

}  // namespace

TEST_F(DriverHeapTest, FirstHeapShrinksByAnEighthWhileRefused)
{
    startrefusing(mib, 800000);
    EXPECT_EQ(refusedcount, 3);  // 1048576, 917504 and 802816 are refused
    EXPECT_EQ(ptr_tlowmem.standardheapsize, 702464u);
    EXPECT_EQ(kq_lowmem_gettotal(), 702464u);
}

TEST_F(DriverHeapTest, GrownHeapFallsBackToNeedPlusSlack)
{
    const uint32_t need = 2 * mib;
    startrefusing(mib, 2 * mib + 8192);
    kq_lowmem_allocdebug(need - H, "a.cpp", 1);
    ASSERT_EQ(kq_lowmem_getnbheap(), 2);
    EXPECT_EQ(heap(1)->size, need + KQ_LOWMEM_FALLBACKSLACK + KQ_LOWMEM_HEAPHEADER);
    expectallconsistent();
}

TEST_F(DriverHeapTest, RefusalsAreReportedWithOnlyObtainedHeapsCounted)
{
    const struct {
        const char* name;
        uint32_t refuseabove;
        bool refuseresize;
        void (*act)();
        const char* report;
    } cases[] = {
        // needed: 4 MiB + one block header + the fallback slack + one heap header.
        {"new heap", 2 * mib, false, [] { kq_lowmem_allocdebug(4 * mib, "g.cpp", 7); },
         "Not enough memory, file:g.cpp, line:7, needed:4198512\\|heaps 1\\|total 1048576"},
        {"heap table", UINT32_MAX, true, [] { kq_lowmem_allocdebug(4 * mib, "g.cpp", 8); },
         "Not enough memory, file:g.cpp, line:8, needed:16\\|heaps 1\\|total 1048576"},
        // The grown heap goes back, but the table cannot shrink: it stays valid for one heap.
        {"table shrink", UINT32_MAX, false,
         [] {
             void* p = kq_lowmem_allocdebug(4 * mib, "g.cpp", 9);
             refuseresize = true;
             kq_lowmem_deallocdebug(p, "g.cpp", 10);
         },
         "Not enough memory, file:g.cpp, line:10\\|heaps 1\\|total 1048576"},
        {"custom heap table", UINT32_MAX, true,
         [] {
             alignas(16) static uint8_t custom[1024];
             kq_lowmem_addcustomheap(custom, sizeof custom);
         },
         "Not enough memory, file:kq_lowmem, line:[0-9]+, needed:16\\|heaps 1\\|total 1048576"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        refuseabove = UINT32_MAX;
        refuseresize = false;
        start(mib);
        refuseabove = c.refuseabove;
        refuseresize = c.refuseresize;
        ptr_tlowmem.errorcallback = showstate;
        EXPECT_EXIT(c.act(), anyexit, c.report);
    }
}

TEST_F(DriverHeapTest, RefusedFirstHeapEndsTheProgram)
{
    refuseabove = 0;
    // The report reaches the platform console (standard output).
    EXPECT_EXIT(
        {
            dup2(STDERR_FILENO, STDOUT_FILENO);
            kq_sys_setdebugmode(1);
            kq_lowmem_init(mib);
        },
        testing::ExitedWithCode(1),
        "Kestrune Kq memory manager error:\nNot enough memory, file:kq_lowmem, line:[0-9]+\nCrash address:0x00000000\n");
}
