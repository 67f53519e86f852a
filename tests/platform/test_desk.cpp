#include "platform/desk.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/os.h"
#include "platform/pad.h"

namespace {

constexpr OSTime DESK_FRAME = OS_TIMER_CLOCK / 60;

class DeskTest : public ::testing::Test {
protected:
    void SetUp() override { KPADInit(); }
    void TearDown() override
    {
        DESKHostSetLive(false);
        KPADHostClearScript();
    }

    static void script(const std::string& text)
    {
        std::string error;
        ASSERT_TRUE(KPADHostLoadScript(text, error)) << error;
    }
};

// Wheel steps and a click let go before a read are events: when two frames read the desk within
// one 1/60 s slot (an editor polling faster than the retrace), the first takes them and the second
// sees none; what is held shows in every read.
TEST_F(DeskTest, TheFrontEndsWheelStepsAndClicksGoToOneReadOnly)
{
    DESKHostSetLive(true);
    DESKHostAddWheel(2);
    DESKHostSetButtons(PAD_SCRIPT_LEFT);
    DESKHostSetButtons(0);
    const padtdesk first = DESKGetState();
    EXPECT_EQ(first.wheel, 2);
    EXPECT_EQ(first.buttons, PAD_SCRIPT_LEFT);
    const padtdesk second = DESKGetState();
    EXPECT_EQ(second.wheel, 0);
    EXPECT_EQ(second.buttons, 0);

    DESKHostSetButtons(PAD_SCRIPT_RIGHT);
    DESKHostAddWheel(-1);
    EXPECT_EQ(DESKGetState().wheel, -1) << "steps after a read go to the next read of the same slot";
    EXPECT_EQ(DESKGetState().buttons, PAD_SCRIPT_RIGHT);
    OSHostAdvanceTime(DESK_FRAME);
    const padtdesk next = DESKGetState();
    EXPECT_EQ(next.wheel, 0);
    EXPECT_EQ(next.buttons, PAD_SCRIPT_RIGHT);
}

TEST_F(DeskTest, TheScriptsWheelStepsOfAFrameGoToItsFirstRead)
{
    script("0 desk wheel 1\n2 desk wheel -3 buttons left\n");
    EXPECT_EQ(DESKGetState().wheel, 1);
    EXPECT_EQ(DESKGetState().wheel, 0);
    OSHostAdvanceTime(2 * DESK_FRAME);
    const padtdesk first = DESKGetState();
    const padtdesk second = DESKGetState();
    EXPECT_EQ(first.wheel, -3);
    EXPECT_EQ(second.wheel, 0);
    EXPECT_EQ(second.buttons, PAD_SCRIPT_LEFT) << "a held button is the same in every read";
    script("0 desk wheel 1\n");
    EXPECT_EQ(DESKGetState().wheel, 1) << "a new script's frame 0 is a frame not read yet";
}

} // namespace
