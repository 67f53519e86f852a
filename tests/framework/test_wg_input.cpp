#include "framework/wg_input.h"

#include <vector>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_sys.h"
#include "engine/kernel/kq_joystick.h"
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
    const int down[] = {0, 1, 1, 1, 0, 0, 1, 0};
    const int want[] = {0, 1, 2, 2, 3, 0, 1, 3};
    for (size_t i = 0; i < std::size(down); ++i) {
        kq_joystick_setbutton(1, 0, down[i] ? 255 : 0);
        kq_joystick_setdeltax(1, 0, down[i] ? 255 : 0);
        input->UpdateButtons();
        EXPECT_EQ(input->GetButtonState(1, WGInput::BUTTON_A), want[i]) << i;
        EXPECT_EQ(input->GetButtonState(1, WGInput::BUTTON_RIGHT), want[i]) << i;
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
    input->Update();
    EXPECT_EQ(input->GetButtonState(WGInput::BUTTON_PLUS), WGInput::BUTTON_PRESSED);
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
        int dy;
        int up, down;
    } cases[] = {{-255, 1, 0}, {-200, 0, 0}, {255, 0, 1}, {200, 0, 0}};
    for (const auto& c : cases) {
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

} // namespace
