/*
 * Checks the low driver from its heaps and arenas up to a full start: memory calls, square roots,
 * the choice of video mode, the timers, the keyboard flag and threads. Tests on LowDriverTest
 * install the low driver alone, while the start tests go through kq_driver_start and stop it
 * again, because video, sound and pads are set up there. Results are read back from the driver's
 * global state and from the platform's host states. Cases that end the program run in a child
 * process, so the arenas and TV sets they change stay as they were for later tests.
 */
#include "driver/kq_lowdriver.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/kq_lowmem.h"
#include "engine/kernel/kq_driver.h"
#include "platform/ax.h"
#include "platform/os.h"
#include "platform/pad.h"
#include "platform/vi.h"
#include "tests/support/kq_test_fixture.h"

namespace {

class LowDriverTest : public KqModuleTest {
protected:
    // Installs the low driver without starting it: the tests on this fixture need its heap and its
    // timers, and select no video mode.
    void SetUp() override { use(kq_lowdriver_install, kq_lowdriver_uninstall); }
};

TEST_F(LowDriverTest, InstallLaysTheHeapOverTheWholeMem1Arena)
{
    // The heap takes the arena by raising its low end to its high end, so nothing is left for a
    // second owner.
    EXPECT_EQ(OSGetMEM1ArenaLo(), OSGetMEM1ArenaHi());
    // The largest block on offer may fall short of the memory's size by less than 1024 bytes,
    // which bounds what the heap's own bookkeeping and anything below the arena may cost.
    EXPECT_GT(MEMGetAllocatableSizeForExpHeapEx(ptr_tlowdriverglobal->memheaphandle, 4), OS_MEM1_SIZE - 1024);
    EXPECT_TRUE(PADHostGetState().motorenabled);
}

// Calls install and uninstall itself, without the fixture, because it has to read the arena's low
// end before the first and after the second.
TEST(LowDriverInstallTest, UninstallGivesTheArenasBack)
{
    void* low = OSGetMEM1ArenaLo();
    kq_lowdriver_install();
    EXPECT_NE(OSGetMEM1ArenaLo(), low) << "the driver takes its arena";
    kq_lowdriver_uninstall();
    EXPECT_EQ(OSGetMEM1ArenaLo(), low);
}

TEST(LowDriverDeathTest, NoMem1ArenaLeftPanics)
{
    // An arena whose low end meets its high end has zero bytes, so creating the heap must fail.
    // The change is made in the child process and does not reach this one's arena.
    EXPECT_DEATH(
        {
            OSSetMEM1ArenaLo(OSGetMEM1ArenaHi());
            kq_lowdriver_install();
        },
        "MEM1 heap allocation error.");
}

TEST_F(LowDriverTest, ReallocEdges)
{
    EXPECT_EQ(kq_lowdriver_memalloc(0), nullptr);
    // A null block makes the call a plain allocation.
    auto* block = static_cast<unsigned char*>(kq_lowdriver_memrealloc(nullptr, 32));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5A, 32);
    // A new size of zero frees the block and returns null, so the pointer must not be used
    // afterwards.
    EXPECT_EQ(kq_lowdriver_memrealloc(block, 0), nullptr);
    // The freed block is served again: it really went back.
    EXPECT_EQ(kq_lowdriver_memalloc(32), block);
}

TEST_F(LowDriverTest, ReallocMovesWhenTheBlockCannotGrowInPlace)
{
    auto* block = static_cast<unsigned char*>(kq_lowdriver_memalloc(64));
    // The fence takes the memory behind the block. Without it the block could grow from 64 to 4096
    // bytes where it stands, and the move with its copy would go untested.
    void* fence = kq_lowdriver_memalloc(16);
    for (int i = 0; i < 64; ++i) block[i] = static_cast<unsigned char>(i);
    auto* moved = static_cast<unsigned char*>(kq_lowdriver_memrealloc(block, 4096));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, block);
    // The move carries over the 64 bytes of the old block; what the other 4032 hold is not
    // checked.
    for (int i = 0; i < 64; ++i) ASSERT_EQ(moved[i], i);
    EXPECT_EQ(kq_lowdriver_memrealloc(moved, 2048), moved); // shrinking stays in place
    kq_lowdriver_memdealloc(moved);
    kq_lowdriver_memdealloc(fence);
}

TEST(LowDriverMathTest, SquareRoots)
{
    EXPECT_EQ(kq_lowdriver_fastsqrt(4.0f), 2.0f);
    // Negative input gives 0 from both functions, where the C library's square root would give a
    // NaN.
    EXPECT_EQ(kq_lowdriver_fastsqrt(-4.0f), 0.0f);
    EXPECT_EQ(kq_lowdriver_sqrt(-1.0f), 0.0f);
    EXPECT_EQ(kq_lowdriver_sqrt(2.25f), 1.5f);
    // The fast root is an approximation for a general value, hence the wide tolerance: anything
    // from about 2.96 to 3.36 passes.
    EXPECT_NEAR(kq_lowdriver_fastsqrt(10.0f), 3.1623f, 0.2f);
}

TEST(LowDriverVideoTest, ModeChoice)
{
    struct Case {
        VITVFormat format;
        VIScanMode scan;
        const GXRenderModeObj* mode;
        bool wait;
    };
    // The last column is the extra wait at the start, asked for by PAL with a progressive scan and
    // by EURGB60 with either scan; those sets get the interlaced PAL mode whatever their scan
    // mode. A format without a mode gives null.
    const Case cases[] = {
        {VI_NTSC, VI_INTERLACE, &GXNtsc480IntDf, false},   {VI_NTSC, VI_PROGRESSIVE, &GXNtsc480ProgSoft, false},
        {VI_PAL, VI_INTERLACE, &GXPal528IntDf, false},     {VI_PAL, VI_PROGRESSIVE, &GXPal528IntDf, true},
        {VI_MPAL, VI_INTERLACE, &GXMpal480IntDf, false},   {VI_MPAL, VI_PROGRESSIVE, &GXMpal480ProgSoft, false},
        {VI_EURGB60, VI_INTERLACE, &GXPal528IntDf, true},  {VI_EURGB60, VI_PROGRESSIVE, &GXPal528IntDf, true},
        {VI_DEBUG, VI_INTERLACE, nullptr, false},
    };
    for (const Case& c : cases) {
        // Starts from the opposite of the expected value, so a selection that leaves the flag
        // unwritten fails.
        bool wait = !c.wait;
        EXPECT_EQ(kq_lowdriver_selectmode(c.format, c.scan, &wait), c.mode) << c.format << " " << c.scan;
        EXPECT_EQ(wait, c.wait) << c.format << " " << c.scan;
    }
}

TEST(LowDriverVideoTest, FrameBufferWidthRoundsUpToSixteen)
{
    GXRenderModeObj mode = GXNtsc480IntDf;
    // 630 is not a multiple of 16 and rounds up to 640, which gives 640 x 480 pixels of two bytes,
    // 614400 bytes. 640 is already a multiple and must not grow to 656.
    mode.fbWidth = 630;
    EXPECT_EQ(kq_lowdriver_framebuffersize(&mode), 640u * 480u * 2u);
    mode.fbWidth = 640;
    EXPECT_EQ(kq_lowdriver_framebuffersize(&mode), 640u * 480u * 2u);
}

// Retraces waited for by a start with the given TV set, and the retrace periods the start took on
// the virtual clock.
struct LowDriverWait {
    uint32_t retraces;
    double periods;
};

// Reads the retrace count and the clock on both sides of the start, and before the stop, so that
// whatever the stop waits for is not counted.
LowDriverWait lowdriver_startretraces(VITVFormat format, VIScanMode scan)
{
    VIHostSetTvFormat(format, scan);
    uint32_t before = VIGetRetraceCount();
    OSTime start = OSGetTime();
    kq_texternplugin* table = kq_driver_start(-1, nullptr, 0x100000, nullptr, nullptr, nullptr, nullptr, nullptr);
    LowDriverWait wait{VIGetRetraceCount() - before, 0.0};
    // The elapsed ticks divided by the ticks of one retrace: a fiftieth of a second for PAL, a
    // sixtieth for the other formats, EURGB60 among them.
    wait.periods = static_cast<double>(OSGetTime() - start) / (OS_TIMER_CLOCK / (format == VI_PAL ? 50 : 60));
    kq_driver_stop(table, nullptr);
    return wait;
}

// Starts on TV sets of their own, which give the host its default set (NTSC, interlaced) back for
// the tests after them.
class LowDriverStartTest : public ::testing::Test {
protected:
    void TearDown() override { VIHostSetTvFormat(VI_NTSC, VI_INTERLACE); }
};

TEST_F(LowDriverStartTest, SomeTvSetsWaitNinetyEightRetraces)
{
    // Three retraces belong to an ordinary start; the sets for which the mode choice asks for the
    // extra wait add 98, which makes 101.
    struct Case {
        VITVFormat format;
        VIScanMode scan;
        uint32_t retraces;
    } cases[] = {{VI_NTSC, VI_INTERLACE, 3},     {VI_MPAL, VI_PROGRESSIVE, 3},     {VI_PAL, VI_INTERLACE, 3},
                 {VI_PAL, VI_PROGRESSIVE, 101}, {VI_EURGB60, VI_INTERLACE, 101}};
    for (const Case& c : cases) {
        LowDriverWait wait = lowdriver_startretraces(c.format, c.scan);
        EXPECT_EQ(wait.retraces, c.retraces) << c.format << " " << c.scan;
        // A period per retrace (the presented frame's own in place of the wait right after it), the
        // first from wherever the clock stood.
        EXPECT_GT(wait.periods, c.retraces - 1.0) << c.format << " " << c.scan;
        // For three retraces the time must lie above 2 and at most 3 periods: the first wait may
        // begin anywhere between two retraces and so be shorter than a period.
        EXPECT_LE(wait.periods, static_cast<double>(c.retraces)) << c.format << " " << c.scan;
    }
}

TEST_F(LowDriverStartTest, StartSetsUpTimerVideoAndSound)
{
    // PAL has 528 lines where the default NTSC set has 480, so the heights checked below show that
    // the set's own mode was used.
    VIHostSetTvFormat(VI_PAL, VI_INTERLACE);
    kq_texternplugin* table = kq_driver_start(-1, nullptr, 0x100000, nullptr, nullptr, nullptr, nullptr, nullptr);
    const kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    EXPECT_EQ(g.timerspeed, 30);
    EXPECT_EQ(g.ftimerspeed, 30.0f);
    EXPECT_EQ(g.enableresetshutdown, 1);
    EXPECT_EQ(g.nbsavebannericon, 8);
    EXPECT_EQ(g.gxrendermodeobj.xfbHeight, 528);
    EXPECT_EQ(VIHostGetState().configured.xfbHeight, 528);
    EXPECT_FALSE(VIHostGetState().black);
    EXPECT_EQ(OSHostGetGQR(2), 0x00040004u);
    EXPECT_EQ(OSHostGetGQR(5), 0x00070007u);
    EXPECT_TRUE(PADHostGetState().kpadinitialised);
    EXPECT_TRUE(AXHostGetState().aiinitialised);
    EXPECT_EQ(AXHostGetState().voicecount, 16u);
    // The audio hardware fetches its samples by DMA in blocks of 32 bytes, so the buffer has to
    // begin on such a boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(g.axbuffer) % 32, 0u);
    EXPECT_EQ(GXHostGetState().fifo, g.fifobuffer);
    EXPECT_EQ(GXHostGetState().fifosize, KQ_LOWDRIVER_FIFOSIZE);
    EXPECT_EQ(GXHostGetState().copydst[1], 528);
    // The two frame buffers take turns: after the start the screen shows the first, while the
    // graphics unit's last copy went to the second.
    EXPECT_EQ(VIHostGetState().shownframebuffer, g.framebuffer[0]);
    EXPECT_EQ(GXHostGetState().lastcopy, g.framebuffer[1]);
    // The engine allocates from MEM2 now; the platform heap keeps its reserve.
    EXPECT_EQ(static_cast<void*>(kq_lowmem::getprimaryheap()), g.heapmem2);
    EXPECT_LE(MEMGetAllocatableSizeForExpHeapEx(g.memheaphandle, 4), KQ_LOWDRIVER_PLATFORMRESERVE);
    // Allocates and frees through the callbacks the driver handed to the remote library, which
    // shows that they lead to a working heap.
    void* remote = PADHostGetState().wpadalloc(100);
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(PADHostGetState().wpadfree(remote), 1);
    uint32_t resets = PADHostGetState().kpadresetcount;
    kq_driver_stop(table, nullptr);
    EXPECT_EQ(PADHostGetState().kpadresetcount, resets + 1);
}

// A flush once the driver has stopped (a program's last report on the screen) has no frame buffer
// to copy into: nothing is presented, the graphics unit keeps the last copy it made.
TEST_F(LowDriverStartTest, AFlushAfterTheStopCopiesNothing)
{
    VIHostSetTvFormat(VI_NTSC, VI_INTERLACE);
    kq_driver_stop(kq_driver_start(-1, nullptr, 0x100000, nullptr, nullptr, nullptr, nullptr, nullptr), nullptr);
    // Read after the stop, so that copies made by the start and the stop are not counted.
    const uint32_t copies = GXHostGetState().copycount;
    kq_lowdriver_screenflush2d();
    EXPECT_EQ(GXHostGetState().copycount, copies);
}

// Without memory for the video buffers the start ends with the memory manager's report.
TEST(LowDriverDeathTest, NoMemoryForTheVideoBuffersEndsWithTheMemoryReport)
{
    for (uint32_t mem1 : {200u << 10, 1u << 20}) {
        EXPECT_EXIT(
            {
                std::fflush(stdout);
                dup2(STDERR_FILENO, STDOUT_FILENO);
                OSSetMEM1ArenaLo(static_cast<uint8_t*>(OSGetMEM1ArenaHi()) - mem1);
                OSSetMEM2ArenaLo(static_cast<uint8_t*>(OSGetMEM2ArenaHi()) - (100u << 10));
                kq_driver_start(-1, nullptr, 0x10000, nullptr, nullptr, nullptr, nullptr, nullptr);
            },
            ::testing::ExitedWithCode(EXIT_FAILURE), "Not enough memory") << mem1;
    }
}

// The engine heap's index of its free blocks grows in what the platform heap keeps: a heap left in
// thousands of free blocks of one size (what a long session of screens and workouts leaves) goes on.
TEST(LowDriverDeathTest, ThePlatformReserveHoldsTheIndexOfAFragmentedHeap)
{
    // 16384 blocks are allocated and the even ones freed. The odd ones stay in use between them,
    // so the 8192 free blocks cannot merge and the index needs an entry for each. Reaching the
    // "held" line and exit code 0 proves that the index found its memory.
    constexpr int FREEBLOCKS = 8192;
    EXPECT_EXIT(
        {
            kq_driver_start(-1, nullptr, 0x100000, nullptr, nullptr, nullptr, nullptr, nullptr);
            std::vector<void*> blocks;
            for (int i = 0; i < 2 * FREEBLOCKS; ++i) blocks.push_back(kq_lowmem_allocdebug(32, __FILE__, __LINE__));
            for (int i = 0; i < 2 * FREEBLOCKS; i += 2) kq_lowmem_deallocdebug(blocks[i], __FILE__, __LINE__);
            std::fprintf(stderr, "held\n");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "held");
}

TEST(LowDriverDeathTest, UnknownTvFormatPanics)
{
    EXPECT_DEATH(
        {
            VIHostSetTvFormat(VI_DEBUG_PAL, VI_INTERLACE);
            kq_driver_start(-1, nullptr, 0x100000, nullptr, nullptr, nullptr, nullptr, nullptr);
        },
        "Invalid monitor format.");
}

TEST_F(LowDriverTest, TimerStartsOnceAndStops)
{
    kq_lowdriver_settimer();
    EXPECT_EQ(kq_lowdriver_gettimer(), 14);
    int started = ptr_tlowdriverglobal->timercount;
    // Moves the clock on, so that a second settimer which restarted the timer would have a
    // different time to take its count from.
    kq_lowdriver_sleep(40);
    kq_lowdriver_settimer();
    EXPECT_EQ(ptr_tlowdriverglobal->timercount, started);
    kq_lowdriver_resettimer();
    EXPECT_EQ(ptr_tlowdriverglobal->timerenabled, 0);
}

TEST_F(LowDriverTest, SleepAndFastTimerFollowTheClock)
{
    OSTime before = OSGetTime();
    int fast = kq_lowdriver_getfasttimer();
    kq_lowdriver_sleep(3);
    // Exact equality holds only on the virtual clock, where a sleep moves the time by just what
    // was asked; a real sleep would overrun.
    EXPECT_EQ(OSGetTime() - before, 3 * OS_TICKS_PER_MS);
    EXPECT_EQ(kq_lowdriver_getfasttimer() - fast, 3 * OS_TICKS_PER_MS);
    // The fast timer is an int cut from a wider clock, and must not come out negative.
    EXPECT_GE(kq_lowdriver_getfasttimer(), 0);
}

TEST_F(LowDriverTest, KeyboardFlag)
{
    kq_lowdriver_installkeyboard();
    EXPECT_EQ(ptr_tlowdriverglobal->virtualkeyboardbenable, 1);
    kq_lowdriver_uninstallkeyboard();
    EXPECT_EQ(ptr_tlowdriverglobal->virtualkeyboardbenable, 0);
}

// Where the thread function leaves the value it was given; a plain function pointer cannot capture
// a local.
int lowdriver_threadran;
void lowdriver_thread(void* argument) { lowdriver_threadran = *static_cast<int*>(argument); }

TEST(LowDriverServiceTest, ThreadRunsAtOnceOnTheCallersThread)
{
    int value = 17;
    // The argument is a local of this test, which is fine because the function has returned before
    // threadcreate does. A null function is accepted too and also gives 0.
    EXPECT_EQ(kq_lowdriver_threadcreate(lowdriver_thread, &value), 0);
    EXPECT_EQ(lowdriver_threadran, 17);
    EXPECT_EQ(kq_lowdriver_threadcreate(nullptr, &value), 0);
}

} // namespace
