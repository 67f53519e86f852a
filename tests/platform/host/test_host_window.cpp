// The desktop window: what it shows is the frame the video stand-in presented, scaled at 4:3 with
// the aspect kept; its power button and pacing. These tests need a display: without one (plain
// `make test`) they skip, and CTest runs them again under Xvfb (run_xvfb.sh).
#include "platform/host_window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gx.h"
#include "platform/os.h"
#include "platform/vi.h"

namespace {

struct WindowCase {
    const GXRenderModeObj* mode;
    int width; // the window
    int height;
    SDL_Rect frame; // where the frame is shown in it
};

const WindowCase window_cases[] = {
    {&GXNtsc480IntDf, 640, 480, {0, 0, 640, 480}},      {&GXNtsc480IntDf, 1280, 960, {0, 0, 1280, 960}},
    {&GXNtsc480IntDf, 1280, 1200, {0, 120, 1280, 960}}, // bars above and below
    {&GXNtsc480IntDf, 1600, 960, {160, 0, 1280, 960}},  // bars beside
    {&GXPal528IntDf, 1280, 960, {0, 0, 1280, 960}},     // 528 lines shown at 4:3
};

int window_powerpresses;
void window_countpower() { ++window_powerpresses; }

class HostWindowTest : public ::testing::Test {
protected:
    std::vector<uint8_t> xfb;

    void SetUp() override
    {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display; run under Xvfb";
        VIInit();
        std::string error;
        ASSERT_TRUE(hostwindow_open("test", error)) << error;
    }

    void TearDown() override
    {
        VIHostSetFrameSelection(nullptr);
        hostwindow_close();
        OSHostUseRealClock(false);
        OSSetPowerCallback(nullptr);
    }

    // A frame whose every pixel differs from its neighbours: channels from x and y, a checker on top.
    void present(const GXRenderModeObj& mode)
    {
        VIConfigure(&mode);
        const uint32_t stride = GXHostXfbStride(mode.fbWidth);
        xfb.assign(size_t{stride} * mode.xfbHeight * 2, 0);
        for (uint32_t y = 0; y < mode.xfbHeight; ++y)
            for (uint32_t x = 0; x < mode.fbWidth; ++x) {
                const uint32_t r = (x * 7) & 31, g = (y * 5 + ((x ^ y) & 1) * 32) & 63, b = ((x + y) * 3) & 31;
                const uint32_t c = (r << 11) | (g << 5) | b;
                xfb[(size_t{y} * stride + x) * 2] = uint8_t(c);
                xfb[(size_t{y} * stride + x) * 2 + 1] = uint8_t(c >> 8);
            }
        VISetNextFrameBuffer(xfb.data());
        VIFlush();
    }

    // Presents frames (each pumps the window's events) until the window shows the frame at that size.
    // Two reads in a row at that size: the first can still hold what was shown before the size took,
    // when the X server is slow to answer (a loaded machine).
    static bool showsat(int width, int height, std::vector<uint8_t>& rgb)
    {
        int w = 0, h = 0, atsize = 0;
        for (int i = 0; i < 200; ++i) {
            VIFlush();
            const bool sized = hostwindow_readback(rgb, &w, &h) && w == width && h == height;
            atsize = sized ? atsize + 1 : 0;
            if (atsize == 2) return true;
            SDL_Delay(5);
        }
        ADD_FAILURE() << "shown at " << w << "x" << h << ", not " << width << "x" << height;
        return false;
    }
};

// A display that does not answer gives no window: SDL's fallback drivers would have made one that
// shows nothing, the program running on the real clock with nobody seeing it. Runs without a
// display (not a window test).
TEST(HostDisplayTest, NoWindowWhereTheDisplayDoesNotAnswer)
{
    const char* display = std::getenv("DISPLAY");
    const std::string kept = display ? display : "";
    setenv("DISPLAY", ":64999", 1);
    std::string error;
    const bool opened = hostwindow_open("test", error);
    if (opened) hostwindow_close();
    display ? setenv("DISPLAY", kept.c_str(), 1) : unsetenv("DISPLAY");
    EXPECT_FALSE(opened) << "a window opened on a display that does not answer";
    EXPECT_FALSE(error.empty());
}

// The read-back of the window equals the presented frame scaled to the 4:3 rectangle: each pixel
// is the frame's pixel under its centre, or at a fractional scale one beside it.
TEST_F(HostWindowTest, ShowsThePresentedFrameScaled)
{
    for (const WindowCase& c : window_cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        present(*c.mode);
        hostwindow_setsize(c.width, c.height);
        std::vector<uint8_t> shown, frame;
        ASSERT_TRUE(showsat(c.frame.w, c.frame.h, shown));
        uint32_t fw = 0, fh = 0;
        ASSERT_TRUE(VIHostReadFrame(frame, &fw, &fh));
        const bool whole = c.frame.w % fw == 0 && c.frame.h % fh == 0;
        int wrong = 0;
        for (int y = 0; y < c.frame.h; ++y)
            for (int x = 0; x < c.frame.w; ++x) {
                const uint8_t* got = &shown[(size_t(y) * c.frame.w + x) * 3];
                const int sx = int((x + 0.5) * fw / c.frame.w), sy = int((y + 0.5) * fh / c.frame.h);
                bool found = false;
                for (int dy = whole ? 0 : -1; dy <= (whole ? 0 : 1) && !found; ++dy)
                    for (int dx = whole ? 0 : -1; dx <= (whole ? 0 : 1) && !found; ++dx) {
                        const int fx = std::clamp(sx + dx, 0, int(fw) - 1), fy = std::clamp(sy + dy, 0, int(fh) - 1);
                        found = std::equal(got, got + 3, &frame[(size_t(fy) * fw + fx) * 3]);
                    }
                wrong += !found;
            }
        EXPECT_EQ(wrong, 0) << "pixels unlike the frame";
        if (const char* shot = std::getenv("KQ_WINDOWSHOT")) {
            SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(shown.data(), c.frame.w, c.frame.h, 24, c.frame.w * 3,
                                                                SDL_PIXELFORMAT_RGB24);
            SDL_SaveBMP(s, (std::string(shot) + std::to_string(c.width) + ".bmp").c_str());
            SDL_FreeSurface(s);
        }
    }
}

// A frame left out of the frame selection is not drawn: the window keeps showing the last one kept.
TEST_F(HostWindowTest, FramesLeftOutOfTheSelectionKeepTheLastShown)
{
    present(GXNtsc480IntDf);
    std::vector<uint8_t> kept, shown;
    int width = 0, height = 0;
    ASSERT_TRUE(hostwindow_readback(kept, &width, &height));
    ASSERT_TRUE(VIHostSetFrameSelection(std::to_string(VIHostGetState().flushcount + 1).c_str()));
    std::fill(xfb.begin(), xfb.end(), 0xFF);
    VIFlush();
    ASSERT_TRUE(hostwindow_readback(shown, &width, &height));
    EXPECT_EQ(shown, kept) << "a skipped frame was shown";
    VIFlush();
    ASSERT_TRUE(hostwindow_readback(shown, &width, &height));
    std::vector<uint8_t> frame;
    uint32_t framewidth = 0, frameheight = 0;
    ASSERT_TRUE(VIHostReadFrame(frame, &framewidth, &frameheight));
    ASSERT_EQ(int(framewidth), width) << "shown pixel for pixel";
    EXPECT_NE(frame, kept);
    EXPECT_EQ(shown, frame) << "the kept frame";
}

// Escape and closing the window press the console's power button, seen at the next frame.
TEST_F(HostWindowTest, EscapeAndCloseArePower)
{
    OSSetPowerCallback(window_countpower);
    present(GXNtsc480IntDf);
    for (const Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_QUIT)}) {
        window_powerpresses = 0;
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        EXPECT_EQ(window_powerpresses, 0);
        VIFlush();
        EXPECT_EQ(window_powerpresses, 1) << "event " << type;
    }
}

// F11 shows the frame full screen, as large as the screen's 4:3 rectangle allows (run_xvfb.sh's
// screen is wider than 4:3: bars beside it), and again restores the window.
TEST_F(HostWindowTest, F11SwitchesFullScreenAndBack)
{
    present(GXNtsc480IntDf);
    hostwindow_setsize(640, 480);
    std::vector<uint8_t> shown;
    ASSERT_TRUE(showsat(640, 480, shown));
    SDL_DisplayMode screen{};
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &screen), 0) << SDL_GetError();
    const int height = std::min(screen.h, screen.w * 3 / 4);
    for (const auto& [width, high] : {std::pair{height * 4 / 3, height}, std::pair{640, 480}}) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = SDL_SCANCODE_F11;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
        EXPECT_TRUE(showsat(width, high, shown));
    }
}

// On the real clock, frames presented back to back are paced at the video mode's rate.
TEST_F(HostWindowTest, RealClockPacesFramesAtTheModesRate)
{
    present(GXNtsc480IntDf);
    OSHostUseRealClock(true);
    const OSTime start = OSGetTime();
    for (int i = 0; i < 12; ++i) VIFlush();
    EXPECT_GE(OSGetTime() - start, 11 * (OS_TIMER_CLOCK / 60));
}

// A frame presented after the retrace it was meant for is shown at once, without a retrace wait; the
// next one, presented within that same period, waits for its retrace again. A loaded machine can
// take the late frame's whole period to show it, making the next one late too: that try is made
// again.
TEST_F(HostWindowTest, RealClockShowsALateFrameAtOnce)
{
    present(GXNtsc480IntDf);
    OSHostUseRealClock(true);
    const OSTime period = VIHostGetRetracePeriod();
    bool waited = false;
    for (int attempt = 0; attempt < 20 && !waited; ++attempt) {
        VIFlush();
        OSSleepTicks((OSGetTime() / period + 1) * period + period / 8 - OSGetTime());
        const OSTime late = OSGetTime() / period;
        const uint32_t retraces = VIGetRetraceCount();
        VIFlush();
        ASSERT_EQ(VIGetRetraceCount(), retraces) << "a late frame waited for a retrace";
        if (OSGetTime() / period != late) continue;
        VIFlush();
        waited = VIGetRetraceCount() == retraces + 1 && OSGetTime() / period > late;
    }
    EXPECT_TRUE(waited) << "a frame presented within the period of the one before did not wait for its retrace";
}

} // namespace
