/*
 * Feeds motion samples to the remotes manager and checks when it reports remote 0 as moving: when
 * the average of its window of 20 samples is above the limit. Samples are written straight into
 * the driver's pad status, or come from an input script run through the host's pad emulation.
 * Either way Update() has to be called once a frame to take the sample in.
 */
#include "game/PVWiiRemotes.h"

#include <string>

#include "driver/kq_lowdriver.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_joystick.h"
#include "tests/game/kq_game_fixture.h"
#include "tests/support/kq_inputscript.h"

namespace {

class RemotesTest : public KqGameTest {
protected:
    PVWiiRemotes* remotes = nullptr;

    void SetUp() override
    {
        KqGameTest::SetUp();
        remotes = PVWiiRemotes::getsingleton();
    }

    // Samples as the driver's latest read of remote 0 holds them, one a frame.
    void feed(float speed, int frames)
    {
        for (int i = 0; i < frames; ++i) {
            ptr_tlowdriverglobal->kpadstatus[0][0].acc_speed = speed;
            remotes->Update();
        }
    }
};

TEST_F(RemotesTest, MovingWhenTheWindowsAverageExceedsTheLimit)
{
    EXPECT_EQ(remotes->IsMoving(0), 0) << "an empty window";
    remotes->SetWiimoteMoveLimit(0.5f);
    feed(0.5f, 20);
    EXPECT_EQ(remotes->IsMoving(0), 0) << "equal to the limit";
    // The average becomes (19 x 0.5 + 0.6) / 20 = 0.505, just above the limit.
    feed(0.6f, 1);
    EXPECT_EQ(remotes->IsMoving(0), 1) << "nineteen of 0.5 and one of 0.6";
    EXPECT_EQ(remotes->IsMoving(1), 0) << "only remote 0 has a window";
    // The ring goes round: nineteen more, then the 0.6 is the oldest and the next sample replaces it.
    feed(0.5f, 19);
    EXPECT_EQ(remotes->IsMoving(0), 1);
    feed(0.5f, 1);
    EXPECT_EQ(remotes->IsMoving(0), 0);
    remotes->Init();
    feed(0.001f, 1);
    EXPECT_EQ(remotes->IsMoving(0), 0) << "the default limit is back";
    remotes->SetWiimoteMoveLimit(0.0f);
    EXPECT_EQ(remotes->IsMoving(0), 1) << "a limit of 0 takes any motion";
    // One such sample makes the whole average not a number, and no comparison with the limit is
    // then true.
    feed(std::nanf(""), 1);
    EXPECT_EQ(remotes->IsMoving(0), 0) << "not a number";
}

TEST_F(RemotesTest, ScriptedMotionOfRemoteZero)
{
    *ptr_tjoystick = kq_tjoystick{};
    use([] { kq_screen::setmode(1024, 768, 16, -1, ""); }, [] { kq_screen_freemode(); });
    kq_driver_settimer();
    use([] {}, [] { KPADHostClearScript(); });
    std::string script;
    const uint32_t still = kq_inputscript_still(1, 0.5f);
    const uint32_t end = kq_inputscript_move(script, still, 0, 0.5f, 0.3f);
    kq_test_script(script);
    remotes->SetWiimoteMoveLimit(0.1f);
    // Advances one frame at a time, with an Update() for each, so the window misses no sample.
    auto runto = [this](uint32_t frame) {
        while (KPADHostGetFrame() < frame) {
            kq_test_flipto(KPADHostGetFrame() + 1);
            remotes->Update();
        }
    };
    runto(still - 1);
    EXPECT_EQ(remotes->IsMoving(0), 0) << "remote 0 rests";
    runto(end - 1);
    EXPECT_EQ(remotes->IsMoving(0), 1) << "accelerations 0.3 g apart every frame";
}

} // namespace
