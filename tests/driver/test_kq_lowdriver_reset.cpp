#include "tests/driver/kq_systemscreen_fixture.h"

namespace {

using ResetTest = SystemScreenTest;

// A press ends the program at the next flip: sounds paused, rumble off, the screen black, then
// the console's restart or shutdown; nothing while the buttons are not honoured.
TEST_F(ResetTest, ResetRestartsAndPowerShutsDown)
{
    struct Case {
        const char* press;
        int enabled;
        OSHostExitRequest request;
    };
    const Case cases[] = {
        {"5 reset\n", 1, OS_EXIT_RESTART},
        {"5 power\n", 1, OS_EXIT_SHUTDOWN},
        {"5 reset power\n", 1, OS_EXIT_RESTART},
        {"5 reset power\n", 0, OS_EXIT_NONE},
    };
    for (const Case& c : cases) {
        g.flag = 0;
        g.enableresetshutdown = c.enabled;
        VISetBlack(false);
        kq_lowdriver_soundresume(voice);
        WPADControlMotor(1, 1);
        script(c.press);
        EXPECT_EQ(flipto(20), c.request) << c.press;
        const bool ended = c.request != OS_EXIT_NONE;
        EXPECT_EQ(KPADHostGetFrame(), ended ? 6u : 20u) << "the flip after the press";
        EXPECT_EQ(VIHostGetState().black, ended);
        EXPECT_EQ(kq_lowdriver_soundgetstate(voice), ended ? 2 : 1);
        EXPECT_EQ(PADHostGetState().motor[1], !ended);
    }
}

TEST_F(ResetTest, AHeldPressIsHonouredOnceTheButtonsAreAllowed)
{
    g.enableresetshutdown = 0;
    script("5 power\n");
    EXPECT_EQ(flipto(20), OS_EXIT_NONE);
    kq_driver_extsetint(78, 1);
    EXPECT_EQ(flipto(21), OS_EXIT_SHUTDOWN);
}

TEST_F(ResetTest, TheDataManagerIsLeftForLikeAReset)
{
    WPADControlMotor(3, 1);
    EXPECT_EQ(KqProgramEndCatcher::run([] { kq_driver_extrun(76); }), OS_EXIT_DATAMANAGER);
    EXPECT_TRUE(VIHostGetState().black);
    EXPECT_EQ(kq_lowdriver_soundgetstate(voice), 2);
    EXPECT_FALSE(PADHostGetState().motor[3]);
}

// File operations honour a press too.
TEST_F(ResetTest, AFileOpenHonoursAPress)
{
    OSHostPressReset();
    EXPECT_EQ(KqProgramEndCatcher::run([] { kq_driver_fileopen("none", 1, nullptr); }), OS_EXIT_RESTART);
}

} // namespace
