/*
 * Checks that joystick axes and buttons and the mouse pointer return what their setters should
 * have stored, so clamping, the dead zone and refused indexes show up as a difference between the
 * value set and the value read. The joystick tests run without a fixture, while the pointer tests
 * call usedriver() first.
 */
#include <gtest/gtest.h>

#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_joystick.h"
#include "engine/kernel/kq_mouse.h"
#include "tests/support/kq_test_fixture.h"

namespace {

TEST(PadStateTest, AxisValuesAreClampedWithADeadZone)
{
    struct Case {
        int value;
        int stored;
    };
    // 20 and -31 fall inside the dead zone and read 0, while 32 is kept. 300 is cut to 255, with
    // the sign preserved for -300.
    const Case cases[] = {{20, 0}, {-31, 0}, {32, 32}, {-300, -255}, {300, 255}};
    for (const Case& c : cases) {
        kq_joystick_setdeltax(0, 0, c.value);
        EXPECT_EQ(kq_joystick_getdeltax(0, 0), c.stored) << c.value;
    }
    kq_joystick_setdeltay(4, 0, 100);
    kq_joystick_setdeltaz(0, 4, 100);
    EXPECT_EQ(kq_joystick_getdeltay(4, 0), 0);
    EXPECT_EQ(kq_joystick_getdeltax(0, -1), 0);
}

TEST(PadStateTest, ButtonsAndVirtualButtons)
{
    kq_joystick_setbutton(1, 5, 9);
    EXPECT_EQ(kq_joystick_getbutton(1, 5), 1);
    kq_joystick_setbutton(1, 5, -2);
    EXPECT_EQ(kq_joystick_getbutton(1, 5), 0);
    // Virtual buttons 70 and 71 are the two directions of one axis: -100 reads as 100 on the first
    // and 0 on the other, never as a negative.
    kq_joystick_setdeltay(0, 1, -100);
    EXPECT_EQ(kq_joystick_getbutton(0, 70), 100);
    EXPECT_EQ(kq_joystick_getbutton(0, 71), 0);
    kq_joystick_setbutton(0, 67, 300);
    EXPECT_EQ(kq_joystick_getdeltax(0, 0), 255);
    // Button 66 stores its value negated, so 20 becomes -20, which the dead zone turns to 0. This
    // also replaces the 255 left by the previous step.
    kq_joystick_setbutton(0, 66, 20);
    EXPECT_EQ(kq_joystick_getdeltax(0, 0), 0) << "dead zone after negation";
    kq_joystick_setbutton(0, 87, 40);
    EXPECT_EQ(kq_joystick_getdeltaz(0, 3), 40);
    EXPECT_EQ(kq_joystick_getbutton(0, 88), 0);
    EXPECT_EQ(kq_joystick_getbutton(-1, 0), 0);
}

TEST(PadStateTest, ActivityResetsThePointersIdleTime)
{
    ptr_tmouse->idletime = 500;
    // Reading an axis at rest is no activity, so the idle time stays at 500.
    kq_joystick_getdeltax(2, 1);
    EXPECT_EQ(ptr_tmouse->idletime, 500);
    kq_joystick_setbutton(2, 3, 2);
    kq_joystick_getbutton(2, 3);
    EXPECT_EQ(ptr_tmouse->idletime, 0);
}

class PointerTest : public KqModuleTest {
protected:
    void SetUp() override { usedriver(); }
};

// Setting a screen mode makes the clipping box the screen; positions stay inside it.
TEST_F(PointerTest, PositionsStayInTheScreen)
{
    kq_screen::setmode(1024, 768, 16, -1, "");
    struct Case {
        int x;
        int y;
        int keptx;
        int kepty;
    };
    const Case cases[] = {{-5, -5, 0, 0}, {700, 500, 639, 479}, {10, 20, 10, 20}};
    for (const Case& c : cases) {
        kq_mouse_setposx(c.x);
        kq_mouse_setposy(c.y);
        EXPECT_EQ(kq_mouse_getposx(), c.keptx);
        EXPECT_EQ(kq_mouse_getposy(), c.kepty);
    }
    kq_mouse_setdeltay(7);
    // Set after the delta is written, so the reset to 0 comes from reading the movement.
    ptr_tmouse->idletime = 9;
    EXPECT_EQ(kq_mouse_getdeltay(), 7);
    EXPECT_EQ(ptr_tmouse->idletime, 0);
    kq_screen::setmode(1024, 768, 16, -1, "");
    EXPECT_EQ(kq_mouse_getposx(), 0);
    EXPECT_EQ(kq_mouse_getdeltay(), 0);
}

} // namespace
