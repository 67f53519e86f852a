/*
 * Checks the pointer's state: its box, position, movement, buttons, idle time and cursor offset,
 * by direct calls first and from a script at the end. The state is shared through ptr_tmouse,
 * which the fixtures install for each test, and a new screen mode resets part of it. Values mostly
 * go in through the setters and come back through the getters. The idle time is read straight from
 * the structure, because several getters set it to 0 themselves.
 */
#include "engine/kernel/kq_mouse.h"

#include <gtest/gtest.h>

#include "engine/image/kq_screen.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_test_fixture.h"
#include "tests/support/kq_zad_test.h"

namespace {

class MouseTest : public KqModuleTest {
protected:
    void SetUp() override
    {
        usedriver(); // the screen's buffer comes from the engine heap
        // The mouse is installed before the mode is set, so that the new screen gives it its box.
        use(kq_mouse_install, kq_mouse_uninstall);
        screen(640, 480);
    }

    static void screen(int width, int height)
    {
        // The mode is inserted before it is asked for, with the same size, depth and name, so that
        // setmode has one of exactly this size to choose.
        kq_screen_insertmode(width, height, 16, 0, nullptr, nullptr, "pointer");
        kq_screen_setmode(width, height, 16, -1, "pointer");
    }

    // The defaulted comparison lets one check cover all six limits.
    struct tbox {
        int xmin, xmax, ymin, ymax, zmin, zmax;
        bool operator==(const tbox&) const = default;
    };

    static tbox clipping()
    {
        // The order is minimum then maximum for x, y and z, the same as the arguments of
        // kq_mouse_setclipping.
        return {kq_mouse_getclippingxmin(), kq_mouse_getclippingxmax(), kq_mouse_getclippingymin(),
                kq_mouse_getclippingymax(), kq_mouse_getclippingzmin(), kq_mouse_getclippingzmax()};
    }
};

TEST_F(MouseTest, ANewScreenResetsTheBoxThePositionAndTheButtons)
{
    // The limits are inclusive, so a width of 640 ends at 639. The z range does not depend on the
    // screen.
    EXPECT_EQ(clipping(), (tbox{0, 639, 0, 479, 0, 32767}));
    // 100 fits in the smaller screen's box as well, so the 0 read later proves a reset and not a
    // clamp.
    kq_mouse_setposx(100);
    kq_mouse_setdeltay(5);
    kq_mouse_setleftbutton(2);
    kq_mouse_setcursoroffset(3, 4);
    ptr_tmouse->idletime = 250;
    screen(320, 240);
    EXPECT_EQ(clipping(), (tbox{0, 319, 0, 239, 0, 32767}));
    EXPECT_EQ(kq_mouse_getposx(), 0);
    EXPECT_EQ(kq_mouse_getdeltay(), 0);
    EXPECT_EQ(kq_mouse_getleftbutton(), 0);
    EXPECT_EQ(ptr_tmouse->idletime, 250); // idle time and cursor stay
    EXPECT_EQ(ptr_tmouse->cursoroffsetx, 3);
}

TEST_F(MouseTest, ClippingIsOrderedAndKeptOnTheScreen)
{
    kq_mouse_setposx(600);
    // Each pair is put in order and then cut to the screen: 700 and 10 become 10 to 639, -5 and
    // 5000 become 0 to 479, and 40000 and -1 become 0 to 32767.
    kq_mouse_setclipping(700, 10, -5, 5000, 40000, -1);
    EXPECT_EQ(clipping(), (tbox{10, 639, 0, 479, 0, 32767}));
    // 600 now lies outside 20 to 30 and still stays, since the box acts when a position is set and
    // not when the box changes.
    kq_mouse_setclipping(20, 30, 40, 50, 60, 70);
    EXPECT_EQ(clipping(), (tbox{20, 30, 40, 50, 60, 70}));
    EXPECT_EQ(kq_mouse_getposx(), 600); // the position is not moved
}

TEST_F(MouseTest, PositionsStayInsideTheBox)
{
    kq_mouse_setclipping(20, 30, 40, 50, 60, 70);
    // Each case names the value set and the value kept: below the box 5 becomes 20, inside it 25
    // stays, above it 99 becomes 30. The 51 and 71 are one past their limits.
    struct {
        int (*set)(int);
        int (*get)();
        int value, kept;
    } const cases[] = {
        {kq_mouse_setposx, kq_mouse_getposx, 5, 20},  {kq_mouse_setposx, kq_mouse_getposx, 25, 25},
        {kq_mouse_setposx, kq_mouse_getposx, 99, 30}, {kq_mouse_setposy, kq_mouse_getposy, 0, 40},
        {kq_mouse_setposy, kq_mouse_getposy, 51, 50}, {kq_mouse_setposz, kq_mouse_getposz, -9, 60},
        {kq_mouse_setposz, kq_mouse_getposz, 71, 70},
    };
    for (const auto& c : cases) {
        c.set(c.value);
        EXPECT_EQ(c.get(), c.kept) << c.value;
    }
}

TEST_F(MouseTest, VirtualButtonsReadHalvesOfTheMovementAndTheButtons)
{
    kq_mouse_setdeltax(-7);
    kq_mouse_setdeltay(9);
    kq_mouse_setdeltaz(-11);
    kq_mouse_setmiddlebutton(1);
    // Buttons 0 to 5 are pairs for y, x and z, the negative half first, read without sign: deltax
    // -7 gives button 2 a 7 and button 3 a 0, while deltay 9 shows in button 1. Buttons 6, 7 and 8
    // are left, middle and right, and the pressed middle one reads 255. Numbers outside these read
    // 0.
    const int expected[] = {0, 9, 7, 0, 11, 0, 0, 255, 0, 0};
    for (int button = 0; button < 10; ++button) EXPECT_EQ(kq_mouse_getbutton(button), expected[button]) << button;
    EXPECT_EQ(kq_mouse_getbutton(-1), 0);
}

TEST_F(MouseTest, SettingVirtualButtonsMovesOrStepsTheButtons)
{
    // Even buttons store the value negated and odd ones store it as given. Button 1 leaves deltay
    // at 6 and not at 0 after button 0 stored -6, so a move replaces the previous one instead of
    // adding to it.
    const struct {
        int button;
        int32_t kq_tmouse::*field;
        int stored;
    } moves[] = {{0, &kq_tmouse::deltay, -6}, {1, &kq_tmouse::deltay, 6}, {2, &kq_tmouse::deltax, -6},
                 {3, &kq_tmouse::deltax, 6},  {4, &kq_tmouse::deltaz, -6}, {5, &kq_tmouse::deltaz, 6}};
    for (const auto& m : moves) {
        kq_mouse_setbutton(m.button, 6);
        EXPECT_EQ(ptr_tmouse->*m.field, m.stored) << m.button;
    }
    // Buttons 6 and 8 ignore the value: even with 0 each call steps the state, here from 0 to 1
    // and then to 2.
    kq_mouse_setbutton(6, 0);
    EXPECT_EQ(kq_mouse_getleftbutton(), 1);
    kq_mouse_setbutton(6, 0);
    EXPECT_EQ(kq_mouse_getleftbutton(), 2);
    kq_mouse_setbutton(8, 0);
    EXPECT_EQ(kq_mouse_getrightbutton(), 1);
    kq_mouse_setleftbutton(0); // the toolkit releases a consumed click
    EXPECT_EQ(kq_mouse_getleftbutton(), 0);
    // Button 9 is past the last one, so its 5 must not reach the middle button's field.
    kq_mouse_setbutton(9, 5);
    EXPECT_EQ(ptr_tmouse->middlebutton, 0);
}

TEST_F(MouseTest, ReadsThatShowActivityWakeThePointer)
{
    // Every axis has moved and the right button is held while the left is up, so the table shows
    // which reads wake the pointer. Button 0 does so although deltay is positive, the half that
    // button 1 reads.
    kq_mouse_setdeltax(3);
    kq_mouse_setdeltay(3);
    kq_mouse_setdeltaz(3);
    kq_mouse_setrightbutton(2);
    struct {
        const char* read;
        int (*call)();
        bool wakes;
    } const cases[] = {
        {"delta x", [] { return kq_mouse_getdeltax(); }, false},
        {"delta y", [] { return kq_mouse_getdeltay(); }, true},
        {"delta z", [] { return kq_mouse_getdeltaz(); }, true},
        {"right", [] { return kq_mouse_getrightbutton(); }, true},
        {"left (up)", [] { return kq_mouse_getleftbutton(); }, false},
        {"button 0 (down movement)", [] { return kq_mouse_getbutton(0); }, true},
        {"button 3 (right half)", [] { return kq_mouse_getbutton(3); }, false},
        {"button 5", [] { return kq_mouse_getbutton(5); }, true},
        {"button 8", [] { return kq_mouse_getbutton(8); }, true},
        {"button 6 (up)", [] { return kq_mouse_getbutton(6); }, false},
    };
    for (const auto& c : cases) {
        // Set again for each case, because a read that wakes the pointer leaves 0 behind and would
        // decide the next result.
        ptr_tmouse->idletime = 700;
        c.call();
        EXPECT_EQ(ptr_tmouse->idletime == 0, c.wakes) << c.read;
    }
    ptr_tmouse->idletime = 700;
    kq_mouse_setbutton(8, 0); // a held button stepped again
    EXPECT_EQ(ptr_tmouse->idletime, 0);
    ptr_tmouse->idletime = 700;
    kq_mouse_resetpower();
    EXPECT_EQ(ptr_tmouse->idletime, 0);
}

TEST_F(MouseTest, CursorOffsetAndDrawType)
{
    kq_mouse_setcursoroffset(-2, 5);
    int x = 0, y = 0;
    kq_mouse_getcursoroffset(&x, &y);
    EXPECT_EQ(x, -2);
    EXPECT_EQ(y, 5);
    EXPECT_EQ(kq_mouse_getcursorbitmap(), nullptr);
    EXPECT_EQ(kq_mouse_getcursordrawtype(), 0);
    // The getter must still write its outputs with no mouse installed: x was -2 and becomes 0. The
    // fixture uninstalls once more afterwards, so a second uninstall has to be accepted.
    kq_mouse_uninstall();
    kq_mouse_getcursoroffset(&x, &y);
    EXPECT_EQ(x, 0);
}

} // namespace

namespace {

class MouseScriptTest : public KqZadTest {
protected:
    void SetUp() override
    {
        KqZadTest::SetUp();
        use(kq_mouse_install, kq_mouse_uninstall);
    }
};

// Listed in the order of registration, which the test compares. A new binding needs an entry at
// the matching place here and a higher count in the test.
const std::vector<KqScriptName> mouse_scriptnames = {
    {"kq_mouse_ginstall", KQ_GEL_INT},
    {"kq_mouse_install", KQ_GEL_INT},
    {"kq_mouse_uninstall", KQ_GEL_INT},
    {"kq_mouse_setclipping", KQ_GEL_INT},
    {"kq_mouse_resetclipping", KQ_GEL_INT},
    {"kq_mouse_getposx", KQ_GEL_INT},
    {"kq_mouse_setposx", KQ_GEL_INT},
    {"kq_mouse_getposy", KQ_GEL_INT},
    {"kq_mouse_setposy", KQ_GEL_INT},
    {"kq_mouse_getdeltax", KQ_GEL_INT},
    {"kq_mouse_setdeltax", KQ_GEL_INT},
    {"kq_mouse_getdeltay", KQ_GEL_INT},
    {"kq_mouse_setdeltay", KQ_GEL_INT},
    {"kq_mouse_getdeltaz", KQ_GEL_INT},
    {"kq_mouse_getleftbutton", KQ_GEL_INT},
    {"kq_mouse_setleftbutton", KQ_GEL_INT},
    {"kq_mouse_getmiddlebutton", KQ_GEL_INT},
    {"kq_mouse_getrightbutton", KQ_GEL_INT},
    {"kq_mouse_getbutton", KQ_GEL_INT},
    {"kq_mouse_setbutton", KQ_GEL_INT},
    {"kq_mouse_resetpower", KQ_GEL_INT},
    {"kq_mouse_getclippingxmin", KQ_GEL_INT},
    {"kq_mouse_getclippingxmax", KQ_GEL_INT},
    {"kq_mouse_getclippingymin", KQ_GEL_INT},
    {"kq_mouse_getclippingymax", KQ_GEL_INT},
    {"kq_mouse_getclippingzmin", KQ_GEL_INT},
    {"kq_mouse_getclippingzmax", KQ_GEL_INT},
    {"kq_mouse_getposz", KQ_GEL_INT},
    {"kq_mouse_setposz", KQ_GEL_INT},
    {"kq_mouse_setdeltaz", KQ_GEL_INT},
    {"kq_mouse_setmiddlebutton", KQ_GEL_INT},
    {"kq_mouse_setrightbutton", KQ_GEL_INT},
    {"kq_mouse_display", KQ_GEL_INT},
    {"kq_mouse_displaydynamic", KQ_GEL_INT},
    {"kq_mouse_setcursorbitmap", KQ_GEL_INT},
    {"kq_mouse_getcursorbitmap", KQ_GEL_VOID},
    {"kq_mouse_getcursordrawtype", KQ_GEL_INT},
    {"kq_mouse_getcursoroffset", KQ_GEL_INT},
    {"kq_mouse_setcursoroffset", KQ_GEL_INT},
};

TEST_F(MouseScriptTest, ScriptNames)
{
    EXPECT_EQ(kq_registeredorder(kq_mouse_ginstall).size(), 39u);
    EXPECT_EQ(kq_unboundnames(kq_mouse_ginstall, mouse_scriptnames), std::vector<std::string>{});
    EXPECT_EQ(kq_registeredorder(kq_mouse_ginstall), kq_namesof(mouse_scriptnames));
}

TEST_F(MouseScriptTest, ScriptsReadingMovementWakeThePointerAndGetTheHotSpotBack)
{
    // The script passes x and y themselves, and the call fills them with the offset. The movement
    // is read last, so that $d0 still holds it when the script ends.
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim x,int
dim y,int
label start
  callcfunction kq_mouse_setcursoroffset,4,-6
  callcfunction kq_mouse_getcursoroffset,x,y
  callcfunction kq_mouse_getdeltax
  ret
)");
    kq_mouse_ginstall(gel);
    kq_mouse_setdeltax(-3);
    ptr_tmouse->idletime = 900;
    run(gel);
    EXPECT_EQ(intof("$d0"), -3);
    // Called directly, kq_mouse_getdeltax leaves the idle time alone, as the table of reads above
    // shows; called from a script, it sets it to 0.
    EXPECT_EQ(ptr_tmouse->idletime, 0);
    EXPECT_EQ(intof("main::x"), 4);
    EXPECT_EQ(intof("main::y"), -6);
}

} // namespace
