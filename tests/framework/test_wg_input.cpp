/*
 * Drives the WGInput singleton with values planted in the host's joystick, pad script and KPAD
 * samples, then reads back the button states, pointer, shot and lean it derives from them. The
 * fixture starts the application before fetching the singleton. Some tests call only UpdateButtons
 * or UpdateWiimotes to isolate one stage, others call the whole Update. Shots also need the
 * application's timers stepped after each Update, since the shot and its pause end there. The
 * forced frame length and the planted values lie outside the input object, so the tests set them
 * again before relying on them.
 */
#include "framework/wg_input.h"

#include <vector>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_sys.h"
#include "engine/kernel/kq_joystick.h"
#include "framework/wg_app.h"
#include "framework/wg_timer.h"
#include "platform/pad.h"
#include "tests/framework/kq_framework_fixture.h"

namespace {

class InputTest : public KqFrameworkTest {
protected:
    WGInput* input = nullptr;

    void SetUp() override
    {
        KqFrameworkTest::SetUp();
        startapp();
        input = WGInput::getsingleton();
        // The script belongs to the pad host, not to the input, so it is cleared at the end of
        // every test, including those that load none.
        use([] {}, [] { KPADHostClearScript(); });
    }

    // One frame: the flip reads the remotes, then the input steps.
    void frame()
    {
        kq_driver_screenflush2d();
        input->Update();
    }
};

// A press held three steps, then let go; a press and release between two steps is never seen.
TEST_F(InputTest, PressesGiveOneEdgeEachWay)
{
    // Each state depends on the previous step: 1 on the first step down, 2 while held, 3 on the
    // first step up, 0 after that. The seventh and eighth entries are a press of one step, which
    // goes from 1 straight to 3 without passing 2.
    const int down[] = {0, 1, 1, 1, 0, 0, 1, 0};
    const int want[] = {0, 1, 2, 2, 3, 0, 1, 3};
    for (size_t i = 0; i < std::size(down); ++i) {
        kq_joystick_setbutton(1, 0, down[i] ? 255 : 0);
        kq_joystick_setdeltax(1, 0, down[i] ? 255 : 0);
        input->UpdateButtons();
        EXPECT_EQ(input->GetButtonState(1, WGInput::BUTTON_A), want[i]) << i;
        EXPECT_EQ(input->GetButtonState(1, WGInput::BUTTON_RIGHT), want[i]) << i;
        // Without a player number the state of player 0 is read, so what joystick 1 does must not
        // show here.
        EXPECT_EQ(input->GetButtonState(WGInput::BUTTON_A), WGInput::BUTTON_RELEASED) << i;
    }
    kq_joystick_setbutton(1, 0, 0);
    kq_joystick_setdeltax(1, 0, 0);
}

TEST_F(InputTest, SecondStepInAFrameAndButtonsOutsideTheRange)
{
    std::string error;
    ASSERT_TRUE(KPADHostLoadScript("0- 0 buttons PLUS\n", error)) << error;
    while (input->GetButtonState(WGInput::BUTTON_PLUS) != WGInput::BUTTON_JUST_PRESSED) frame();
    // No flip comes between this Update and the last, so the remotes' reading is the same. The
    // edge still becomes a hold, because it lasts one Update and not one frame.
    input->Update();
    EXPECT_EQ(input->GetButtonState(WGInput::BUTTON_PLUS), WGInput::BUTTON_PRESSED);
    // PLUS is still held on player 0 here, so a player of -1 clamped to 0 would read as pressed.
    // Both wrong players and buttons that are not tracked have to answer released.
    const struct {
        int player, button;
    } outside[] = {{0, WGInput::BUTTON_X}, {0, WGInput::DS_STYLUS}, {0, 81}, {0, 102}, {4, WGInput::BUTTON_PLUS},
                   {-1, WGInput::BUTTON_PLUS}, {0, 0}};
    for (const auto& c : outside)
        EXPECT_EQ(input->GetButtonState(c.player, c.button), WGInput::BUTTON_RELEASED) << c.player << " " << c.button;
    EXPECT_EQ(input->GetWiimoteState(4), nullptr);
    EXPECT_EQ(input->GetWiimoteState(-1), nullptr);
    EXPECT_EQ(input->GetWiimoteState(3), &input->m_WiimoteState[3]);
}

TEST_F(InputTest, CrossPadCountsOnlyFullDeflection)
{
    const struct {
        // Negative is up, positive is down, and 200 of 255 counts as neither.
        int dy;
        int up, down;
    } cases[] = {{-255, 1, 0}, {-200, 0, 0}, {255, 0, 1}, {200, 0, 0}};
    for (const auto& c : cases) {
        // A new singleton starts with every button released. With the old one, the -200 case would
        // read as just released after the -255 case instead of released.
        WGInput::deletesingleton();
        input = WGInput::getsingleton();
        kq_joystick_setdeltay(0, 0, c.dy);
        input->UpdateButtons();
        EXPECT_EQ(input->GetButtonState(WGInput::BUTTON_UP), c.up ? WGInput::BUTTON_JUST_PRESSED : WGInput::BUTTON_RELEASED)
            << c.dy;
        EXPECT_EQ(input->GetButtonState(WGInput::BUTTON_DOWN), c.down ? WGInput::BUTTON_JUST_PRESSED : WGInput::BUTTON_RELEASED)
            << c.dy;
    }
    kq_joystick_setdeltay(0, 0, 0);
}

// The samples averaged follow the frame length (at least one), and the pointer maps -1..1 onto
// 0..256 unclamped.
TEST_F(InputTest, SamplesAveragedAndPointerMapped)
{
    KPADStatus* samples = ptr_tlowdriverglobal->kpadstatus[0];
    for (int i = 0; i < 16; ++i) samples[i].acc = {float(i + 1), 0.0f, 0.0f};
    // Sample i holds i + 1, so the mean of the first n is (n + 1) / 2 and gives away how many were
    // taken: 1 for 16.7 ms, 3 for 33 ms, all 16 for 170 ms, and still 1 for 5 ms.
    const struct {
        float frame;
        float mean; // of 1 .. n
    } cases[] = {{16.7f, 1.0f}, {33.0f, 2.0f}, {170.0f, 8.5f}, {5.0f, 1.0f}};
    for (const auto& c : cases) {
        kq_sys_forcetimer(c.frame);
        input->UpdateWiimotes();
        EXPECT_FLOAT_EQ(input->m_WiimoteState[0].m_WiimoteAcc.m_vAcceleration.x, c.mean) << c.frame;
    }
    kq_sys_forcetimer(0.0f);
    // The map is (pos + 1) * 128 on both axes, so 1.5 gives 2.5 * 128 = 320, beyond the edge.
    const struct {
        float pos, gui;
    } pointers[] = {{-1.0f, 0.0f}, {0.0f, 128.0f}, {1.0f, 256.0f}, {1.5f, 320.0f}};
    for (const auto& p : pointers) {
        samples[0].pos = {p.pos, p.pos};
        input->UpdateWiimotes();
        EXPECT_FLOAT_EQ(input->GetWiimoteState(0)->m_vIRPosition.x, p.gui) << p.pos;
        EXPECT_FLOAT_EQ(input->GetWiimoteState(0)->m_vIRPosition.y, p.gui) << p.pos;
    }
}

TEST_F(InputTest, PointerSensorSwitchedPerRemote)
{
    input->ControlWiiRemotePointer(0, 0);
    EXPECT_FALSE(PADHostGetState().pointerenabled[0]);
    input->ControlWiiRemotePointer(0, 1);
    EXPECT_TRUE(PADHostGetState().pointerenabled[0]);
}

// The nunchuk of remote 0 at this acceleration in every sample, moving or still.
void nunchukat(float x, float y, float z, float speed)
{
    // With every sample alike the mean is the same however many the frame length selects.
    for (KPADStatus& sample : ptr_tlowdriverglobal->kpadstatus[0]) {
        sample.ex_status.fs.acc = {x, y, z};
        sample.ex_status.fs.acc_speed = speed;
    }
}

// One timer step of the application's update.
void steptimers()
{
    // Every timer registered with the application steps, not only the input's. A cell holds a
    // pointer to a timer, hence the two indirections.
    for (int i = 0; i < g_pApp->m_pTimers->getnbcell(); ++i) (*g_pApp->m_pTimers->getcell(i))->Update();
}

// A shot lasts one frame, then its pause holds every new shot back for 0.2 s.
TEST_F(InputTest, ShotThenPauseThenShotAgain)
{
    kq_sys_forcetimer(16.0f);
    nunchukat(0.054f, -0.07f, 0.97f, 0.0f);
    input->Update();
    EXPECT_EQ(input->m_bWiishootInitFlag, 0) << "the first rest is the lean reference";
    EXPECT_FALSE(input->m_pTimer->m_bIsCounting);

    nunchukat(1.0f, 0.5f, 0.2f, 0.5f);
    input->Update();
    EXPECT_TRUE(input->m_pTimer->m_bIsCounting);
    // The delta is the acceleration itself, not its distance from the reference pose, which would
    // be 1.0 - 0.054 = 0.946.
    EXPECT_FLOAT_EQ(input->m_vWiishootDelta.x, 1.0f);
    steptimers();
    EXPECT_FALSE(input->m_pTimer->m_bIsCounting);
    EXPECT_EQ(input->m_iJustShoot, 1);
    EXPECT_FLOAT_EQ(input->m_fAccSpeed, 0.5f);

    int frames = 0;
    // 0.2 s is 12.5 frames of 16 ms, so the pause needs 13 timer steps. One was spent above, which
    // leaves 12. The bound of 30 ends the loop if the pause never does.
    while (input->m_iJustShoot == 1 && frames < 30) {
        // The nunchuk still reports the moving sample, so each of these updates would start a shot
        // if the pause did not hold it back.
        input->Update();
        EXPECT_FALSE(input->m_pTimer->m_bIsCounting) << "no shot while the pause counts";
        steptimers();
        ++frames;
    }
    // 0.2 s of 16 ms frames, the first counted in the walk that ended the shot.
    EXPECT_EQ(frames, 12);
    input->Update();
    EXPECT_TRUE(input->m_pTimer->m_bIsCounting);
    kq_sys_forcetimer(0.0f);
}

TEST_F(InputTest, LeanWinsWithFiveVotesAndNoTie)
{
    using L = WGInput::eLeanType;
    // Votes need not be adjacent: the second case has five lefts around a NO_LEAN and one back.
    // Four votes are too few, and five against five is a tie, so both give NO_LEAN.
    const struct {
        std::vector<L> history;
        L result;
    } cases[] = {
        {{L::LEAN_FRONT, L::LEAN_FRONT, L::LEAN_FRONT, L::LEAN_FRONT, L::LEAN_FRONT}, L::LEAN_FRONT},
        {{L::LEAN_LEFT, L::LEAN_LEFT, L::LEAN_LEFT, L::LEAN_LEFT, L::NO_LEAN, L::LEAN_LEFT, L::LEAN_BACK}, L::LEAN_LEFT},
        {{L::LEAN_RIGHT, L::LEAN_RIGHT, L::LEAN_RIGHT, L::LEAN_RIGHT}, L::NO_LEAN},
        {{L::LEAN_BACK, L::LEAN_BACK, L::LEAN_BACK, L::LEAN_BACK, L::LEAN_BACK, L::LEAN_RIGHT, L::LEAN_RIGHT,
          L::LEAN_RIGHT, L::LEAN_RIGHT, L::LEAN_RIGHT},
         L::NO_LEAN},
    };
    for (const auto& c : cases) {
        // The histories are shorter than the array or differ in length, so votes left by the
        // previous case would be counted without this.
        std::fill(std::begin(input->m_iOrientationArray), std::end(input->m_iOrientationArray), L::NO_LEAN);
        std::copy(c.history.begin(), c.history.end(), input->m_iOrientationArray);
        EXPECT_EQ(input->CalculateLean(), c.result) << c.history.size();
    }

    // A still nunchuk leaning forward from its reference pose: each frame's vote enters at the
    // front and the oldest leaves; five of them carry the vote.
    std::fill(std::begin(input->m_iOrientationArray), std::end(input->m_iOrientationArray), L::NO_LEAN);
    kq_sys_forcetimer(16.0f);
    nunchukat(0.054f, -0.07f, 0.97f, 0.0f);
    input->Update();
    nunchukat(0.0f, -0.4f, 0.9f, 0.0f);
    // The vote is taken before the new entry goes in. The fifth update therefore counts four
    // fronts and the sixth counts five, after which slots 0 to 5 hold fronts and slot 6 is still
    // NO_LEAN.
    for (int i = 0; i < 6; ++i) input->Update();
    EXPECT_EQ(input->m_iOrientationArray[0], L::LEAN_FRONT);
    EXPECT_EQ(input->m_iOrientationArray[6], L::NO_LEAN);
    EXPECT_EQ(input->m_iCurrentOrientation, L::LEAN_FRONT) << "the vote before the sixth frame had five";
    kq_sys_forcetimer(0.0f);
}

} // namespace
