/*
 * Drives the home menu without a window: each test opens it over a white frame, feeds it one
 * remote sample per calculated frame, and checks the answers returned or the colours peeked after
 * a draw. Opening comes first, since it resets the sample and points remote 0 at it; later calls
 * change that same sample in place. Time is counted in calculated frames, so idle closing and the
 * black-out are tested by the number of calls.
 */
#include "platform/hbm.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/gx.h"
#include "platform/vi.h"

namespace {

constexpr uint32_t WIDTH = 640;
constexpr uint32_t HEIGHT = 480;

// The menu over a white frame on screen, remote 0 connected and idle.
class HomeMenuStandInTest : public ::testing::Test {
protected:
    std::vector<uint8_t> frame = std::vector<uint8_t>(WIDTH * HEIGHT * 2, 0xFF);
    KPADStatus sample{};
    HBMControllerData controllers{};

    void SetUp() override
    {
        VIConfigure(&GXNtsc480IntDf);
        VISetNextFrameBuffer(frame.data());
        VIFlush();
        open(1.0f);
    }

    void open(float framedelta)
    {
        HBMDataInfo info{};
        info.framedelta = framedelta;
        HBMCreate(&info);
        HBMInit();
        sample = KPADStatus{};
        controllers.remote[0] = {&sample, WPAD_DEV_CORE};
    }

    // Only the held buttons are filled in, so a press shows as a change from the previous call.
    // The default position lies over no choice.
    int calc(uint32_t hold, float x = 0.0f, float y = 0.6f)
    {
        sample.hold = hold;
        sample.dpd_valid_fg = 1;
        sample.pos = {x, y};
        return HBMCalc(&controllers);
    }

    static uint32_t pixel(uint16_t x, uint16_t y)
    {
        uint32_t colour = 0;
        GXPeekARGB(x, y, &colour);
        return colour & 0xFFFFFF;
    }
};

TEST_F(HomeMenuStandInTest, PressesOverAChoiceAnswerIt)
{
    struct Case {
        float x, y;
        uint32_t button;
        int answer;
    };
    const Case cases[] = {
        {-0.4f, 0.0f, KPAD_BUTTON_A, HBM_SELECT_BTN1},    {0.4f, 0.1f, KPAD_BUTTON_A, HBM_SELECT_BTN2},
        {0.0f, -0.9f, KPAD_BUTTON_A, HBM_SELECT_HOMEBTN}, {0.0f, 0.6f, KPAD_BUTTON_A, HBM_SELECT_NULL},
        {0.4f, 0.1f, KPAD_BUTTON_B, HBM_SELECT_HOMEBTN},  {0.4f, 0.1f, KPAD_BUTTON_HOME, HBM_SELECT_HOMEBTN},
    };
    for (const Case& c : cases) {
        open(1.0f);
        // A frame with nothing held comes first, because a button already down at the menu's first
        // frame would not count as a press.
        EXPECT_EQ(calc(0, c.x, c.y), HBM_SELECT_NULL);
        EXPECT_EQ(calc(c.button, c.x, c.y), c.answer) << c.x << " " << c.y;
        EXPECT_EQ(HBMGetSelectBtnNum(), c.answer);
    }
}

// A button held when the menu opens is not a press, and holding it is no input: the menu closes
// itself after its idle frames, then stays closed.
TEST_F(HomeMenuStandInTest, WithoutInputTheMenuClosesItself)
{
    for (uint32_t frame = 1; frame < HBM_HOST_IDLEFRAMES; ++frame)
        ASSERT_EQ(calc(KPAD_BUTTON_A, -0.4f, 0.0f), HBM_SELECT_NULL) << frame;
    EXPECT_EQ(calc(KPAD_BUTTON_A, -0.4f, 0.0f), HBM_SELECT_HOMEBTN);
    EXPECT_EQ(calc(0), HBM_SELECT_HOMEBTN);

    open(1.0f);
    for (uint32_t frame = 0; frame < HBM_HOST_IDLEFRAMES / 2; ++frame) calc(0);
    // The moving frame restarts the idle count and is not itself counted, so a full
    // HBM_HOST_IDLEFRAMES must follow.
    calc(0, 0.5f, 0.6f); // a pointer that moves is input
    for (uint32_t frame = 1; frame < HBM_HOST_IDLEFRAMES; ++frame) ASSERT_EQ(calc(0, 0.5f, 0.6f), HBM_SELECT_NULL);
    EXPECT_EQ(calc(0, 0.5f, 0.6f), HBM_SELECT_HOMEBTN);
}

TEST_F(HomeMenuStandInTest, TheBlackOutEndsInTheResetAnswer)
{
    struct Case {
        float framedelta;
        int frames;
    };
    // Both cases span 30 units of frame time: 30 frames of 1.0, or 25 of 1.2.
    for (const Case& c : {Case{1.0f, 30}, Case{1.2f, 25}}) {
        open(c.framedelta);
        calc(0);
        HBMStartBlackOut();
        for (int frame = 1; frame < c.frames; ++frame)
            ASSERT_EQ(calc(frame == 1 ? 0 : KPAD_BUTTON_HOME, 0.4f, 0.1f), HBM_SELECT_NULL) << "input is ignored";
        EXPECT_EQ(calc(0), HBM_SELECT_BTN3) << c.framedelta;
    }
}

// The frame on screen, dimmed, under the choices; the pointed choice lit; black at the end of a
// black-out.
TEST_F(HomeMenuStandInTest, TheMenuIsDrawnOverTheDimmedFrame)
{
    calc(0, -0.4f, 0.6f);
    HBMDraw();
    // Half of 255 is 127; kept to 5, 6 and 5 bits it becomes 0x78, 0x7C, 0x78.
    EXPECT_EQ(pixel(320, 400), 0x787C78u) << "white at half";
    EXPECT_EQ(pixel(100, 195), 0x284CC8u) << "WII MENU";
    EXPECT_EQ(pixel(100, 10), 0xC0C0C0u) << "close bar";
    // Position (-0.4, 0.6) maps to x = 0.6 / 2 * 640 = 192 and y = 1.6 / 2 * 480 = 384.
    EXPECT_EQ(pixel(192, 384), 0xF8FCF8u) << "the pointer";
    calc(0, -0.4f, 0.0f);
    HBMDraw();
    EXPECT_EQ(pixel(100, 195), 0x4890F8u) << "lit";
    EXPECT_EQ(HBMHostGetState().pointed, HBM_SELECT_BTN1);
    HBMStartBlackOut();
    for (int frame = 0; frame < 15; ++frame) calc(0);
    HBMDraw();
    // Fifteen of the 30 frames halve the dimmed white again, to about 63 a channel before the low
    // bits drop.
    EXPECT_EQ(pixel(320, 400), 0x383C38u) << "half way to black";
    for (int frame = 0; frame < 15; ++frame) calc(0);
    HBMDraw();
    EXPECT_EQ(pixel(320, 400), 0u);
}

} // namespace
