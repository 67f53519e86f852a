// The frame selection of long headless runs: only the frames kept are written, the others are not
// drawn, and a kept frame is the same whether the frames before it were drawn or not. The frame a
// window shows while the graphics unit is still copying the one on screen.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gx.h"
#include "platform/gx_internal.h"
#include "platform/vi.h"
#include "tests/support/kq_tempdir.h"
#include "tests/support/kq_gxframe.h"

namespace {

constexpr int FRAMES_WIDTH = 640;
constexpr int FRAMES_HEIGHT = 480;
constexpr int FRAMES_COUNT = 6;

std::vector<std::vector<uint8_t>>* frames_seen = nullptr;

void frames_record()
{
    std::vector<uint8_t> rgb;
    uint32_t width = 0, height = 0;
    if (frames_seen && VIHostReadFrame(rgb, &width, &height)) frames_seen->push_back(std::move(rgb));
}

class ViFramesTest : public ::testing::Test {
protected:
    std::vector<uint8_t> xfb = std::vector<uint8_t>(GXHostXfbStride(FRAMES_WIDTH) * FRAMES_HEIGHT * 2);
    std::vector<uint8_t> screenrow = std::vector<uint8_t>(FRAMES_WIDTH * 2);
    VIHostPresentHook previous = nullptr;

    void SetUp() override
    {
        kq_gxpixelframe(FRAMES_WIDTH, FRAMES_HEIGHT);
        VIConfigure(&GXNtsc480IntDf);
        GXSetDispCopySrc(0, 0, FRAMES_WIDTH, FRAMES_HEIGHT);
        GXSetDispCopyDst(FRAMES_WIDTH, FRAMES_HEIGHT);
        for (size_t i = 0; i < screenrow.size(); ++i) screenrow[i] = static_cast<uint8_t>(i * 7);
        previous = VIHostSetPresentHook(frames_record);
    }

    void TearDown() override
    {
        VIHostSetPresentHook(previous);
        VIHostSetFrameSelection(nullptr);
        VIHostSetFrameFolder(nullptr);
    }

    // Frame i: a row of the 2D screen poked at row 10 + i and a triangle moved i * 20 pixels right,
    // then copied out with a clear and presented, as the driver's flip does.
    std::vector<std::vector<uint8_t>> present()
    {
        std::vector<std::vector<uint8_t>> seen;
        frames_seen = &seen;
        for (int i = 0; i < FRAMES_COUNT; ++i) {
            GXHostPokeRGB565(0, static_cast<uint16_t>(10 + i), FRAMES_WIDTH, screenrow.data());
            const float x = 100.0f + 20.0f * static_cast<float>(i);
            GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
            for (const auto& [px, py] : {std::pair{x, 100.0f}, std::pair{x + 200.0f, 150.0f}, std::pair{x + 50.0f, 400.0f}}) {
                GXPosition3f32(px, py, -0.5f);
                GXColor4u8(static_cast<uint8_t>(40 * i), 200, 90, 255);
            }
            GXEnd();
            GXCopyDisp(xfb.data(), true);
            VISetNextFrameBuffer(xfb.data());
            VIFlush();
        }
        frames_seen = nullptr;
        return seen;
    }

    static bool black(const std::vector<uint8_t>& rgb)
    {
        return std::all_of(rgb.begin(), rgb.end(), [](uint8_t c) { return c == 0; });
    }
};

TEST_F(ViFramesTest, KeptFramesAreTheSameWithTheOthersSkipped)
{
    const std::vector<std::vector<uint8_t>> every = present();
    ASSERT_EQ(every.size(), size_t{FRAMES_COUNT});

    KqTempDir folder;
    ASSERT_TRUE(VIHostSetFrameFolder(folder.path().c_str()));
    const uint32_t first = VIHostGetState().flushcount;
    const std::string kept = std::to_string(first + 1) + "," + std::to_string(first + 4) + "-";
    ASSERT_TRUE(VIHostSetFrameSelection(kept.c_str()));
    const std::vector<std::vector<uint8_t>> some = present();
    ASSERT_EQ(some.size(), size_t{FRAMES_COUNT});

    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    std::vector<std::string> expected;
    for (uint32_t n : {first + 1, first + 4, first + 5}) {
        char name[32];
        std::snprintf(name, sizeof name, "frame%06u.png", n);
        expected.emplace_back(name);
    }
    EXPECT_EQ(written, expected);

    // A skipped frame is neither drawn nor copied: its buffer shows what the last frame copied into
    // it left there, the last of the run before for frame 0, kept frame 1 for frames 2 and 3.
    for (int i = 0; i < FRAMES_COUNT; ++i) {
        ASSERT_FALSE(black(every[i])) << "frame " << i;
        if (i == 1 || i >= 4) {
            EXPECT_EQ(some[i], every[i]) << "kept frame " << i;
        } else {
            EXPECT_EQ(some[i], i == 0 ? every.back() : every[1]) << "skipped frame " << i << " was drawn or copied";
        }
    }
}

TEST_F(ViFramesTest, SelectionLists)
{
    struct Case {
        const char* list;
        bool valid;
        std::vector<uint32_t> in, out;
    };
    const Case cases[] = {
        {"", true, {0, 7, 4000000000u}, {}},
        {"3", true, {3}, {2, 4}},
        {"1-2,5", true, {1, 2, 5}, {0, 3, 6}},
        {"9,7-", true, {7, 9, 4294967295u}, {6}},
        {"4-4", true, {4}, {3, 5}},
        {"a", false, {0, 5}, {}},
        {"3-1", false, {2}, {}},
        {"1,,2", false, {0}, {}},
        {"1-2-3", false, {}, {}},
        {"-4", false, {}, {}},
        {"1,", false, {}, {}},
        {"1 ,2", false, {}, {}},
        {"4294967296", false, {}, {}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(VIHostSetFrameSelection("100"));
        EXPECT_EQ(VIHostSetFrameSelection(c.list), c.valid) << c.list;
        for (uint32_t n : c.in) EXPECT_TRUE(VIHostIsFrameSelected(n)) << c.list << ": " << n;
        for (uint32_t n : c.out) EXPECT_FALSE(VIHostIsFrameSelected(n)) << c.list << ": " << n;
        // A refused list keeps every frame, not the selection before it.
        if (!c.valid) {
            EXPECT_TRUE(VIHostIsFrameSelected(7)) << c.list;
        }
    }
}

// While the unit is held, every command sent after stays undone: a display copy stays unmade.
std::atomic<bool> window_unitheld{false};
void window_holdunit()
{
    while (window_unitheld.load(std::memory_order_acquire)) std::this_thread::yield();
}

constexpr uint32_t WINDOW_RED = 0xF80000, WINDOW_BLUE = 0x0000F8;

class ViWindowFrameTest : public ::testing::Test {
protected:
    const uint32_t threads = GXHostGetThreads();
    std::vector<uint8_t> scratch = std::vector<uint8_t>(GXHostXfbStride(FRAMES_WIDTH) * FRAMES_HEIGHT * 2);
    std::vector<uint8_t> first = scratch, second = scratch;
    std::thread releaser;

    void SetUp() override
    {
        GXHostSetThreads(2);
        kq_gxpixelframe(FRAMES_WIDTH, FRAMES_HEIGHT);
        VIConfigure(&GXNtsc480IntDf);
        GXSetDispCopySrc(0, 0, FRAMES_WIDTH, FRAMES_HEIGHT);
        GXSetDispCopyDst(FRAMES_WIDTH, FRAMES_HEIGHT);
    }

    void release()
    {
        window_unitheld.store(false, std::memory_order_release);
        if (releaser.joinable()) releaser.join();
    }

    void TearDown() override
    {
        release();
        GXDrawDone();
        GXHostSetThreads(threads);
    }

    // A frame of one colour copied into `xfb` and flushed, as the driver's flip does; with a time
    // held, the unit held before the copy until let go (release) or that time has passed.
    void flush(std::vector<uint8_t>& xfb, GXColor colour, std::chrono::milliseconds held = {})
    {
        GXSetCopyClear(colour, GX_FARTHESTZ);
        GXCopyDisp(scratch.data(), true); // the EFB cleared to the colour
        if (held.count()) {
            window_unitheld.store(true, std::memory_order_release);
            releaser = std::thread([held] {
                const auto until = std::chrono::steady_clock::now() + held;
                while (window_unitheld.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                window_unitheld.store(false, std::memory_order_release);
            });
            gx_send<window_holdunit>();
        }
        GXCopyDisp(xfb.data(), true);
        VISetNextFrameBuffer(xfb.data());
        VIFlush();
    }

    // The first pixel of the frame the window would show.
    static uint32_t windowpixel()
    {
        std::vector<uint32_t> pixels(size_t{FRAMES_WIDTH} * FRAMES_HEIGHT);
        EXPECT_TRUE(VIHostReadFrameXRGB(reinterpret_cast<uint8_t*>(pixels.data()), FRAMES_WIDTH * 4));
        return pixels[0];
    }
};

// The processor goes on with the next frame while the unit finishes this one: the window shows the
// frame before meanwhile, and once it is copied the frame on screen, which the frame sink reads.
TEST_F(ViWindowFrameTest, ShowsTheFrameBeforeWhileTheOneOnScreenIsCopied)
{
    flush(first, GXColor{255, 0, 0, 255});
    EXPECT_EQ(windowpixel(), WINDOW_RED);
    // Held far longer than the look takes, however busy the machine.
    flush(second, GXColor{0, 0, 255, 255}, std::chrono::seconds(10));
    EXPECT_EQ(windowpixel(), WINDOW_RED);
    release();
    std::vector<uint8_t> rgb;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(VIHostReadFrame(rgb, &width, &height));
    EXPECT_EQ((std::vector<uint8_t>{rgb[0], rgb[1], rgb[2]}), (std::vector<uint8_t>{0, 0, 0xF8}));
    EXPECT_EQ(windowpixel(), WINDOW_BLUE);
}

// Where the frame before is not another finished frame, the window waits for the one on screen: a
// frame made again in the same buffer, the first frame after a new mode (whose buffers may be new,
// the earlier ones given back).
TEST_F(ViWindowFrameTest, WaitsForTheFrameOnScreenWhereThereIsNoOtherFrameBefore)
{
    struct Case {
        const char* name;
        bool samebuffer, newmode;
    };
    for (const Case& c : {Case{"the same buffer", true, false}, Case{"a new mode", false, true}}) {
        flush(first, GXColor{255, 0, 0, 255});
        EXPECT_EQ(windowpixel(), WINDOW_RED) << c.name;
        if (c.newmode) VIConfigure(&GXNtsc480IntDf);
        flush(c.samebuffer ? first : second, GXColor{0, 0, 255, 255}, std::chrono::milliseconds(100));
        EXPECT_EQ(windowpixel(), WINDOW_BLUE) << c.name;
        release();
    }
}

} // namespace
