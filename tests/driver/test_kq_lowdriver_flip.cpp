#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "driver/kq_lowdriver.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "platform/gx.h"
#include "platform/os.h"
#include "platform/vi.h"
#include "tests/support/kq_png.h"
#include "tests/support/kq_tempdir.h"
#include "tests/support/kq_test_fixture.h"

namespace {

// The 2D screen of a started driver, at the size the game asks for.
class FlipTest : public KqModuleTest {
protected:
    KqTempDir folder;

    // On that TV set for the test, the host's default (NTSC) afterwards.
    void start(VITVFormat format)
    {
        use([format] { VIHostSetTvFormat(format, VI_INTERLACE); }, [] { VIHostSetTvFormat(VI_NTSC, VI_INTERLACE); });
        usedriver();
        kq_screen::setmode(1024, 768, 16, -1, "");
    }

    void SetUp() override { start(VI_NTSC); }

    // Writes every screen pixel as RGB565, low byte first.
    static void paint(const std::function<uint16_t(int x, int y)>& pixel)
    {
        auto* screen = reinterpret_cast<uint8_t*>(kq_screen::getbuffer());
        for (int y = 0; y < kq_screen::getsizey(); ++y)
            for (int x = 0; x < kq_screen::getsizex(); ++x, screen += 2) kq_le_set16(screen, pixel(x, y));
    }

    KqPicture shown(const char* name) const
    {
        std::string path = folder.path() + "/" + name;
        EXPECT_TRUE(VIHostWriteFrame(path.c_str()));
        return kq_readpng(path);
    }

    // The colour a pixel of the external frame buffer shows, as the frame sink widens it, once the
    // graphics unit has made the copies sent into it (as the video waits for them).
    static uint32_t xfbcolor(const void* buffer, int x, int y)
    {
        GXHostWaitDisplayCopies();
        uint16_t c = kq_le_get16(static_cast<const uint8_t*>(buffer) + 2 * (y * GXHostXfbStride(640) + x));
        return (((c >> 8) & 0xF8u) << 16) | (((c >> 3) & 0xFCu) << 8) | ((c << 3) & 0xF8u);
    }
};

// RGB565 as the screen stores it, from 8-bit channels.
uint16_t flip_rgb565(int r, int g, int b)
{
    return static_cast<uint16_t>(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

TEST_F(FlipTest, TheGameScreenRequestGetsTheWholeTvFrame)
{
    EXPECT_EQ(kq_screen::getsizex(), 640);
    EXPECT_EQ(kq_screen::getsizey(), 480);
    EXPECT_STREQ(kq_screen_getmodedrivername(0), "wii");
    ASSERT_NE(kq_screen::getbuffer(), nullptr);
    EXPECT_EQ(kq_screen_getsize(), 640 * 480 * 2);
}

// Every RGB565 value, and a picture of 24-bit colours stored by the screen's pixel rule, come out
// of the flip with the top bits of each channel and the low bits 0.
TEST_F(FlipTest, FlippedColoursReachTheSavedFrameExactly)
{
    struct Case {
        const char* name;
        std::function<uint16_t(int, int)> pixel;
        std::function<uint32_t(int, int)> expected;
    };
    auto ramp = [](int x, int y) { return static_cast<uint16_t>(x + 640 * y); };
    auto red = [](int x, int) { return x * 255 / 639; };
    auto green = [](int, int y) { return y * 255 / 479; };
    auto blue = [](int x, int y) { return (x ^ y) & 0xFF; };
    const Case cases[] = {
        {"ramp.png", ramp,
         [&](int x, int y) {
             uint32_t c = ramp(x, y);
             return (((c >> 8) & 0xF8u) << 16) | (((c >> 3) & 0xFCu) << 8) | ((c << 3) & 0xF8u);
         }},
        {"picture.png", [&](int x, int y) { return flip_rgb565(red(x, y), green(x, y), blue(x, y)); },
         [&](int x, int y) {
             return uint32_t(red(x, y) & 0xF8) << 16 | uint32_t(green(x, y) & 0xFC) << 8 | uint32_t(blue(x, y) & 0xF8);
         }},
    };
    for (const Case& c : cases) {
        paint(c.pixel);
        kq_driver_screenflush2d();
        KqPicture frame = shown(c.name);
        ASSERT_EQ(frame.width, 640u) << c.name;
        ASSERT_EQ(frame.height, 480u) << c.name;
        int wrong = 0;
        for (int y = 0; y < 480; ++y) {
            for (int x = 0; x < 640; ++x) {
                const uint8_t* p = frame.at(x, y);
                uint32_t got = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                if (got != c.expected(x, y) && wrong++ < 5)
                    ADD_FAILURE() << c.name << " at " << x << "," << y << ": " << std::hex << got << " for "
                                  << c.expected(x, y);
            }
        }
        EXPECT_EQ(wrong, 0) << c.name;
    }
}

class PalFlipTest : public FlipTest {
protected:
    void SetUp() override { start(VI_PAL); }
};

TEST_F(PalFlipTest, FramesAreWholeToo)
{
    ASSERT_EQ(kq_screen::getsizey(), 528);
    paint([](int x, int y) { return flip_rgb565(x == 639 ? 255 : 0, y == 527 ? 255 : 0, 255); });
    kq_driver_screenflush2d();
    KqPicture frame = shown("pal.png");
    ASSERT_EQ(frame.height, 528u);
    EXPECT_EQ(frame.at(639, 527)[0], 0xF8);
    EXPECT_EQ(frame.at(639, 527)[1], 0xFC);
    EXPECT_EQ(frame.at(0, 527)[2], 0xF8);
    EXPECT_EQ(frame.at(0, 0)[0], 0);
}

// A desktop program's host screen in place of the TV set, 1024 x 768 at first.
class HostScreenFlipTest : public FlipTest {
protected:
    void SetUp() override
    {
        use([] {
            const GXRenderModeObj mode = GXHostScreenMode(1024, 768);
            VIHostSetScreenMode(&mode);
        },
            [] { VIHostSetScreenMode(nullptr); });
        start(VI_NTSC);
    }

    // A frame whose last column is red and last row green, flipped, as shown.
    KqPicture corners(int width, int height, const char* name)
    {
        paint([width, height](int x, int y) {
            return flip_rgb565(x == width - 1 ? 255 : 0, y == height - 1 ? 255 : 0, 0);
        });
        kq_driver_screenflush2d();
        return shown(name);
    }
};

// The screen is the host's, whole; asked for another size (clamped to what the graphics unit
// holds), the driver follows only when told to, and then the screen, its one mode, the graphics
// unit's frame and the frame shown all take it. A stopped driver leaves the console's EFB behind.
TEST_F(HostScreenFlipTest, TheScreenFollowsTheSizeAskedOfIt)
{
    ASSERT_EQ(kq_screen::getsizex(), 1024);
    ASSERT_EQ(kq_screen::getsizey(), 768);
    EXPECT_EQ(kq_lowdriver_hostscreenpending(), 0);
    EXPECT_EQ(kq_lowdriver_followhostscreen(), 0);
    KqPicture frame = corners(1024, 768, "large.png");
    ASSERT_EQ(frame.width, 1024u);
    ASSERT_EQ(frame.height, 768u);
    EXPECT_EQ(frame.at(1023, 0)[0], 0xF8);
    EXPECT_EQ(frame.at(0, 767)[1], 0xFC);

    struct Case {
        uint16_t askedx, askedy;
        int width, height;
    };
    for (const Case& c : {Case{800, 600, 800, 600}, Case{2000, 2000, 1024, 768}, Case{640, 480, 640, 480}}) {
        VIHostRequestScreenSize(c.askedx, c.askedy);
        EXPECT_EQ(kq_screen::getsizex(), int(frame.width)) << "nothing changes before the driver is told";
        EXPECT_EQ(kq_lowdriver_hostscreenpending(), 1) << c.askedx;
        EXPECT_EQ(kq_lowdriver_followhostscreen(), 1) << c.askedx;
        EXPECT_EQ(kq_lowdriver_hostscreenpending(), 0) << c.askedx;
        ASSERT_EQ(kq_screen::getsizex(), c.width);
        ASSERT_EQ(kq_screen::getsizey(), c.height);
        EXPECT_EQ(kq_screen_getnbmode(), 1);
        EXPECT_EQ(GXHostGetEfbWidth(), c.width);
        EXPECT_EQ(GXHostGetEfbHeight(), c.height);
        frame = corners(c.width, c.height, "followed.png");
        ASSERT_EQ(frame.width, unsigned(c.width));
        ASSERT_EQ(frame.height, unsigned(c.height));
        EXPECT_EQ(frame.at(c.width - 1, 0)[0], 0xF8) << c.askedx;
        EXPECT_EQ(frame.at(c.width - 2, 0)[0], 0) << c.askedx;
        EXPECT_EQ(frame.at(0, c.height - 1)[1], 0xFC) << c.askedx;
        EXPECT_EQ(frame.at(0, c.height - 2)[1], 0) << c.askedx;
    }
}

TEST(LowDriverHostScreenTest, AStoppedDriverLeavesTheConsolesEfb)
{
    const GXRenderModeObj mode = GXHostScreenMode(800, 600);
    VIHostSetScreenMode(&mode);
    kq_texternplugin* table = kq_driver_start(-1, nullptr, 0x100000, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(GXHostGetEfbWidth(), 800);
    kq_driver_stop(table, nullptr);
    VIHostSetScreenMode(nullptr);
    EXPECT_EQ(GXHostGetEfbWidth(), GX_EFB_WIDTH);
    EXPECT_EQ(GXHostGetEfbHeight(), GX_EFB_HEIGHT);
}

// Each flip fills the other frame buffer and shows it; the graphics unit's frame starts black
// again after each copy.
TEST_F(FlipTest, TheTwoFrameBuffersAlternate)
{
    void* first = kq_screen::getmodebuffer1(0);
    void* second = kq_screen::getmodebuffer2(0);
    ASSERT_NE(first, second);
    paint([](int, int) { return flip_rgb565(255, 0, 0); });
    kq_driver_screenflush2d();
    EXPECT_EQ(VIHostGetState().shownframebuffer, second);
    paint([](int, int) { return flip_rgb565(0, 0, 255); });
    kq_driver_screenflush2d();
    EXPECT_EQ(VIHostGetState().shownframebuffer, first);
    EXPECT_EQ(xfbcolor(second, 320, 240), 0xF80000u);
    EXPECT_EQ(xfbcolor(first, 639, 479), 0x0000F8u);
    kq_lowdriver_screenflush3d();
    EXPECT_EQ(VIHostGetState().shownframebuffer, second);
    EXPECT_EQ(xfbcolor(second, 320, 240), 0u) << "the 3D flip shows the cleared frame";
    EXPECT_EQ(xfbcolor(first, 320, 240), 0x0000F8u);
}

// A screen larger than the memory left ends the program with the memory manager's report.
TEST_F(FlipTest, NoMemoryForTheScreenEndsWithTheMemoryReport)
{
    kq_screen_insertmode(8000, 8000, 16, 0, nullptr, nullptr, "wii");
    EXPECT_EXIT(
        {
            std::fflush(stdout);
            dup2(STDERR_FILENO, STDOUT_FILENO);
            kq_screen::setmode(8000, 8000, 16, -1, "");
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "Not enough memory");
}

TEST_F(FlipTest, RetraceWaitAfterEachFlipOnlyWhenAsked)
{
    uint32_t retraces = VIGetRetraceCount();
    kq_driver_screenflush2d();
    EXPECT_EQ(VIGetRetraceCount(), retraces);
    ptr_tlowdriverglobal->flag |= KQ_LOWDRIVER_FLAG_WAITRETRACE;
    kq_driver_screenflush2d();
    kq_driver_screenflush2d();
    EXPECT_EQ(VIGetRetraceCount(), retraces + 2);
}

TEST_F(FlipTest, FrameFolderGetsEveryPresentedFrame)
{
    VIHostSetFrameFolder(folder.path().c_str());
    paint([](int x, int) { return flip_rgb565(x, 0, 0); });
    kq_driver_screenflush2d();
    kq_screen::clear();
    kq_driver_screenflush2d();
    VIHostSetFrameFolder(nullptr);
    kq_driver_screenflush2d();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) names.push_back(entry.path().string());
    ASSERT_EQ(names.size(), 2u);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(kq_readpng(names[0]).at(200, 100)[0], 200 & 0xF8);
    EXPECT_EQ(kq_readpng(names[1]).at(200, 100)[0], 0);
}

TEST_F(FlipTest, UnwritableFrameFileIsReported)
{
    kq_driver_screenflush2d();
    std::string path = folder.path() + "/missing/frame.png";
    EXPECT_FALSE(VIHostWriteFrame(path.c_str()));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST_F(FlipTest, AThousandFlipsPresentAThousandFramesOnTheVirtualClock)
{
    paint([](int x, int y) { return static_cast<uint16_t>(x * y); });
    kq_driver_settimer();
    OSTime start = OSGetTime();
    for (int i = 0; i < 1000; ++i) kq_driver_screenflush2d();
    EXPECT_GE(OSGetTime() - start, 1000 * OSMillisecondsToTicks(16)) << "each flip presents one 60 Hz frame";
}

// A frame folder that does not exist yet is made, with its parents, and gets the frames; one that
// cannot be made is refused, and named at start it stops the program with a clear error.
TEST_F(FlipTest, AFrameFolderIsMadeWhenMissing)
{
    const std::string fresh = folder.path() + "/new/frames";
    ASSERT_TRUE(VIHostSetFrameFolder(fresh.c_str()));
    kq_driver_screenflush2d();
    VIHostSetFrameFolder(nullptr);
    EXPECT_FALSE(std::filesystem::is_empty(fresh));
}

TEST_F(FlipTest, AFrameFolderThatCannotBeMadeIsRefused)
{
    folder.write("file", "x");
    const std::string blocked = folder.path() + "/file/frames";
    EXPECT_FALSE(VIHostSetFrameFolder(blocked.c_str()));
    kq_driver_screenflush2d();
    EXPECT_FALSE(std::filesystem::exists(blocked));
    EXPECT_EXIT(
        {
            setenv("KQ_FRAMEDIR", blocked.c_str(), 1);
            VIInit();
        },
        testing::ExitedWithCode(EXIT_FAILURE), "frame sink: cannot make the folder .*/file/frames");
}

// The timer on the virtual clock: frames advanced by hand, read through the input poll.
class FrameTimerTest : public KqModuleTest {
protected:
    void SetUp() override { usedriver(); }

    static int frame(int milliseconds)
    {
        OSHostAdvanceTime(OSMillisecondsToTicks(milliseconds));
        kq_driver_readinput();
        return kq_driver_gettimer();
    }
};

TEST_F(FrameTimerTest, AStallCountsAsTheMeanOfTheLastFrameAnd200)
{
    kq_driver_settimer();
    EXPECT_EQ(frame(16), 16);
    EXPECT_EQ(frame(16), 16);
    EXPECT_EQ(frame(250), 108);
    EXPECT_EQ(kq_driver_getftimer(), 108.0f);
    EXPECT_EQ(frame(16), 16);
}

TEST_F(FrameTimerTest, AShortFrameWaitsUntilSevenMilliseconds)
{
    kq_driver_settimer();
    frame(16);
    OSTime before = OSGetTime();
    EXPECT_EQ(frame(3), 7);
    EXPECT_EQ(OSGetTime() - before, OSMillisecondsToTicks(7));
}

TEST_F(FrameTimerTest, StoppedTimerAddsThirtyEveryFlip)
{
    const kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    int count = g.timercount;
    kq_driver_screenflush2d();
    kq_driver_screenflush2d();
    frame(250);
    EXPECT_EQ(g.timercount - count, 90);
    EXPECT_EQ(g.timeroldcount - count, 60);
    EXPECT_EQ(kq_driver_gettimer(), 30);
}

int timer_sleeps;
int timer_idlesleep(kq_tgelcontainer*, kq_tplugin*) { return ++timer_sleeps; }

// A sleep hook that lets no time pass cannot hold a run on the virtual clock.
TEST_F(FrameTimerTest, SleepThatDoesNotSleepEndsTheWait)
{
    kq_driver_settimer();
    frame(16);
    kq_plugin_callbackinsert("kq_driver_sleepcb", timer_idlesleep);
    EXPECT_EQ(frame(3), 3);
    EXPECT_EQ(timer_sleeps, 7);
}

} // namespace
