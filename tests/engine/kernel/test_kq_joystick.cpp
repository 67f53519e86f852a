/*
 * Checks the pads' stored state through their accessors: deflections on three directions of four
 * axes, plain buttons, and virtual buttons that read and write the deflections. Both kinds of
 * button share one numbering, with 0 to 63 for plain buttons and 64 to 87 for virtual ones, at 64
 * + 6 * axis + direction. Reading an active control also resets the mouse's idle time, so the
 * fixture needs the mouse module too. A last test compares the script names with those the module
 * registers.
 */
#include "engine/kernel/kq_joystick.h"

#include <cstring>

#include <gtest/gtest.h>

#include "engine/kernel/kq_mouse.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_test_fixture.h"
#include "tests/support/kq_zad_test.h"

namespace {

// The pads live for the whole program: each test starts them afresh itself.
class JoystickTest : public KqModuleTest {
protected:
    // The pads are only cleared and have nothing to undo, hence the empty teardown. The mouse is
    // installed because reading an active control writes to ptr_tmouse.
    void SetUp() override
    {
        use([] { *ptr_tjoystick = kq_tjoystick{}; }, [] {});
        use(kq_mouse_install, kq_mouse_uninstall);
    }
};

// Compares the whole structure byte by byte, so a stray write to any pad shows, not only one to
// the pad addressed.
bool joystick_untouched()
{
    const kq_tjoystick zero{};
    return std::memcmp(ptr_tjoystick, &zero, sizeof zero) == 0;
}

TEST_F(JoystickTest, DeltasClampAndHaveADeadZone)
{
    struct {
        int value;
        int stored;
    } const cases[] = {{20, 0}, {31, 0}, {-31, 0}, {32, 32}, {-32, -32}, {255, 255}, {-300, -255}, {1000, 255}};
    // Magnitudes up to 31 store 0, 32 is the first kept, and anything past 255 is cut to 255 with
    // its sign, so -300 gives -255.
    for (const auto& c : cases) {
        kq_joystick_setdeltax(0, 0, c.value);
        EXPECT_EQ(kq_joystick_getdeltax(0, 0), c.stored) << c.value;
    }
    kq_joystick_setdeltay(3, 3, 100);
    kq_joystick_setdeltaz(3, 3, -100);
    // The x slot stays 0, which shows that y and z are stored apart from it.
    EXPECT_EQ(ptr_tjoystick->pad[3].delta[3][0], 0);
    EXPECT_EQ(kq_joystick_getdeltay(3, 3), 100);
    EXPECT_EQ(kq_joystick_getdeltaz(3, 3), -100);
}

TEST_F(JoystickTest, OutOfRangePadsAxesAndButtonsAreIgnored)
{
    kq_joystick_setdeltax(4, 0, 100);
    kq_joystick_setdeltax(0, -1, 100);
    kq_joystick_setbutton(-1, 0, 2);
    kq_joystick_setbutton(0, 88, 200);
    EXPECT_TRUE(joystick_untouched());
    // Written directly, so that the zeros below come from the range checks and not from an empty
    // pad; button 67 confirms that the 100 is there.
    ptr_tjoystick->pad[0].delta[0][0] = 100;
    EXPECT_EQ(kq_joystick_getdeltax(0, 4), 0);
    EXPECT_EQ(kq_joystick_getbutton(0, 88), 0);
    EXPECT_EQ(kq_joystick_getbutton(4, 67), 0);
    EXPECT_EQ(kq_joystick_getbutton(0, 67), 100);
}

// States 0 to 3 are kept. Beyond them a positive value counts as 1 and a negative one as 0, so 4
// gives 1.
TEST_F(JoystickTest, RealButtonsStoreTheirFourStates)
{
    struct {
        int value;
        int stored;
    } const cases[] = {{9, 1}, {-2, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 1}};
    for (const auto& c : cases) {
        kq_joystick_setbutton(1, 5, c.value);
        EXPECT_EQ(kq_joystick_getbutton(1, 5), c.stored) << c.value;
    }
}

// The directions run up, down, left, right, negative z, positive z. Button 86 is 64 + 6 * 3 + 4,
// the negative z of axis 3. A half reads the magnitude on its own side and 0 on the other.
TEST_F(JoystickTest, VirtualButtonsReadHalvesOfTheDeflections)
{
    kq_joystick_setdeltay(0, 1, -100);
    EXPECT_EQ(kq_joystick_getbutton(0, 70), 100); // axis 1, up
    EXPECT_EQ(kq_joystick_getbutton(0, 71), 0);   // axis 1, down
    kq_joystick_setdeltax(2, 3, 80);
    kq_joystick_setdeltaz(2, 3, -90);
    EXPECT_EQ(kq_joystick_getbutton(2, 64 + 18 + 2), 0);  // left
    EXPECT_EQ(kq_joystick_getbutton(2, 64 + 18 + 3), 80); // right
    EXPECT_EQ(kq_joystick_getbutton(2, 86), 90);          // negative z
    EXPECT_EQ(kq_joystick_getbutton(2, 87), 0);           // positive z
}

TEST_F(JoystickTest, SettingAVirtualButtonWritesItsDeflection)
{
    kq_joystick_setbutton(0, 67, 300); // axis 0, right
    EXPECT_EQ(ptr_tjoystick->pad[0].delta[0][0], 255);
    // Left and right share one deflection, so the -20 that falls to 0 also wipes out the 255 set
    // just before.
    kq_joystick_setbutton(0, 66, 20); // axis 0, left: -20 falls in the dead zone
    EXPECT_EQ(ptr_tjoystick->pad[0].delta[0][0], 0);
    kq_joystick_setbutton(0, 64, 300); // axis 0, up
    EXPECT_EQ(ptr_tjoystick->pad[0].delta[0][1], -255);
    kq_joystick_setbutton(1, 69, -50); // axis 0, positive z, given a negative value
    EXPECT_EQ(ptr_tjoystick->pad[1].delta[0][2], -50);
}

TEST_F(JoystickTest, ReadingActivityWakesThePointer)
{
    // Starts from an idle time of 400 and returns what the read left: 400 if nothing was active, 0
    // if the pointer woke.
    auto idleafter = [](auto read) {
        ptr_tmouse->idletime = 400;
        read();
        return ptr_tmouse->idletime;
    };
    EXPECT_EQ(idleafter([] { kq_joystick_getdeltax(0, 0); }), 400);
    EXPECT_EQ(idleafter([] { kq_joystick_getbutton(0, 5); }), 400);
    kq_joystick_setdeltax(0, 0, 100);
    kq_joystick_setbutton(0, 5, 2);
    EXPECT_EQ(idleafter([] { kq_joystick_getdeltax(0, 0); }), 0);
    EXPECT_EQ(idleafter([] { kq_joystick_getbutton(0, 5); }), 0);
    // The deflection behind a virtual button counts even when its half reads 0.
    EXPECT_EQ(idleafter([] { kq_joystick_getbutton(0, 66); }), 0);
}

} // namespace

namespace {

class JoystickScriptTest : public KqZadTest {};

TEST_F(JoystickScriptTest, ScriptNames)
{
    const std::vector<KqScriptName> names = {
        {"kq_joystick_getdeltax", KQ_GEL_INT}, {"kq_joystick_getdeltay", KQ_GEL_INT},
        {"kq_joystick_setdeltax", KQ_GEL_INT}, {"kq_joystick_setdeltay", KQ_GEL_INT},
        {"kq_joystick_setdeltaz", KQ_GEL_INT}, {"kq_joystick_getbutton", KQ_GEL_INT},
        {"kq_joystick_setbutton", KQ_GEL_INT}, {"kq_joystick_getdeltaz", KQ_GEL_INT},
        {"kq_joystick_ginstall", KQ_GEL_INT},
    };
    EXPECT_EQ(kq_unboundnames(kq_joystick_ginstall, names), std::vector<std::string>{});
    // The order counts as well, so a new binding must be listed at the place where it is
    // registered.
    EXPECT_EQ(kq_registeredorder(kq_joystick_ginstall), kq_namesof(names));
}

} // namespace
