// Window controls: their sizes, what creation paints, what display draws live, their reactions to
// a press and the queries by name.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/toolkit/kq_winbox_window.h"
#include "tests/engine/toolkit/kq_winbox_fixture.h"

namespace {

// Gives each test a window with the skin installed, to which it adds controls and checks their
// size, look and reactions. Many controls are bound by pointer to a test's local integers or text
// buffer, so the effect of a press or a display is read straight from those locals. Painted looks
// are probed in the content picture with content(), live drawing on the screen. Creation
// coordinates come out doubled in content pixels: a control made at (10, 10) is pressed at (20,
// 20). Keys for an input line must be loaded with script() before the press, because the whole
// edit runs inside the press call.
class WinboxControl : public KqWinboxTest {
protected:
    kq_twbwindow* window = nullptr;

    void SetUp() override
    {
        KqWinboxTest::SetUp();
        // A fatal failure here keeps googletest from running the test body, so no test builds
        // controls without a skin.
        ASSERT_EQ(installskin(), 0);
        window = kq_winbox_windowcreate("Controls", kq_winbox_windowcreatebitmap("content", 150, 100, nullptr, 0, 0, 0),
                                        nullptr, 0, 20, 10);
        ASSERT_NE(window, nullptr);
    }

    void TearDown() override
    {
        // The window goes before the base class tears down, the reverse of SetUp, so it is killed
        // while the fixture it was built on still stands.
        kq_winbox_windowkill(window);
        KqWinboxTest::TearDown();
    }

    // A fresh left press at content pixel (x, y), as the event loop hands it to the controls.
    void press(int x, int y, int blocking = 0)
    {
        // State 1 is a fresh press and 2 a held button, which controls ignore. It is set again
        // before each call, so that two calls in a row count as two presses.
        kq_mouse_setleftbutton(1);
        kq_winbox_windowpressressources(window, x, y, blocking);
    }

    uint32_t content(int x, int y) const { return kq_bitmap_getrawpixel(window->picture, x, y); }

    // Whether display draws the check cross of the box at content (x, y).
    bool crossed(int x, int y)
    {
        // Blanking the screen first keeps a cross drawn by an earlier call from being taken for
        // one drawn now.
        fill(0);
        kq_winbox_windowdisplay(window);
        int32_t r, g, b;
        // The box is 14 pixels wide and high, so an offset of 6 lands on the cross in its middle.
        kq_winbox_windowgetpixel(window, x + 6, y + 6, &r, &g, &b);
        // White in 16-bit colour, as it reads back with the low bits left at zero: 31 << 3 is 248
        // and 63 << 2 is 252.
        return r == 248 && g == 252 && b == 248;
    }
};

// Sizes are in content pixels. Input fields take 8 per character plus 6 (5 characters give 46),
// and boxes twice the asked size plus 4 (a group box of 10 x 5 gives 24 x 14). A plain box treats
// a negative size as 0, while a black box does not: -3 gives -2. Input fields narrower than their
// minimum, controls without a bound variable, buttons without text and empty lines are refused.
TEST_F(WinboxControl, SizesAndRefusals)
{
    int32_t value = 0;
    char text[KQ_WINBOX_TEXTSIZE] = {};
    struct Case {
        const char* what;
        std::function<void(kq_twbwindow*)> create;
        // Only -1 marks a refusal; other negative sizes, like the black box's -2, are real
        // results.
        int sizex, sizey; // -1: refused
    };
    const Case cases[] = {
        {"int input 5",
         [&](kq_twbwindow* w) { kq_winbox_windowcreateintinputressource(w, "c", "", 1, 1, 5, 0, 9, &value, 0); }, 46,
         17},
        {"int input 0",
         [&](kq_twbwindow* w) { kq_winbox_windowcreateintinputressource(w, "c", "", 1, 1, 0, 0, 9, &value, 0); }, -1,
         -1},
        {"int input -4",
         [&](kq_twbwindow* w) { kq_winbox_windowcreateintinputressource(w, "c", "", 1, 1, -4, 0, 9, &value, 0); }, -1,
         -1},
        {"int input unbound",
         [&](kq_twbwindow* w) { kq_winbox_windowcreateintinputressource(w, "c", "", 1, 1, 5, 0, 9, nullptr, 0); }, -1,
         -1},
        {"char input 2",
         [&](kq_twbwindow* w) { kq_winbox_windowcreatecharinputressource(w, "c", "", 1, 1, 2, text, 0); }, -1, -1},
        {"char input 3",
         [&](kq_twbwindow* w) { kq_winbox_windowcreatecharinputressource(w, "c", "", 1, 1, 3, text, 0); }, 30, 17},
        {"password 3",
         [&](kq_twbwindow* w) { kq_winbox_windowcreatecharpasswordinputressource(w, "c", "", 1, 1, 3, text, 0); }, 30,
         17},
        {"box -3 x 0", [&](kq_twbwindow* w) { kq_winbox_windowcreateboxressource(w, "c", "", 1, 1, -3, 0, 0); }, 4, 4},
        {"group box 10 x 5",
         [&](kq_twbwindow* w) { kq_winbox_windowcreategroupboxressource(w, "c", "", 1, 1, 10, 5, 0); }, 24, 14},
        {"black box -3 x 0",
         [&](kq_twbwindow* w) { kq_winbox_windowcreateblackboxressource(w, "c", "", 1, 1, -3, 0, 0); }, -2, 4},
        {"line 0", [&](kq_twbwindow* w) { kq_winbox_windowcreatelineressource(w, "c", "", 1, 1, 0, 0); }, -1, -1},
        {"line 10", [&](kq_twbwindow* w) { kq_winbox_windowcreatelineressource(w, "c", "", 1, 1, 10, 0); }, 20, 4},
        {"text", [&](kq_twbwindow* w) { kq_winbox_windowcreatetextressource(w, "c", "Label", 1, 1, 0); }, 40, 12},
        {"button",
         [&](kq_twbwindow* w) { kq_winbox_windowcreatebuttonressource(w, "c", "OK", nullptr, 1, 1, 0, 0, 0); },
         9 + 16 + 3, 20}, // the skin's button picture is 9 wide
        {"button without text",
         [&](kq_twbwindow* w) { kq_winbox_windowcreatebuttonressource(w, "c", nullptr, nullptr, 1, 1, 0, 0, 0); }, -1,
         -1},
        {"invisible button empty",
         [&](kq_twbwindow* w) { kq_winbox_windowcreateinvisiblebuttonressource(w, "c", "", nullptr, 1, 1, 0, 0, 0); },
         -1, -1},
        {"invisible button",
         [&](kq_twbwindow* w) { kq_winbox_windowcreateinvisiblebuttonressource(w, "c", "Go", nullptr, 1, 1, 0, 0, 0); },
         22, 18},
        {"check box unbound",
         [&](kq_twbwindow* w) { kq_winbox_windowcreatecheckboxressource(w, "c", "", 1, 1, 1, 0, nullptr, 0); }, -1, -1},
        {"inverted check box",
         [&](kq_twbwindow* w) { kq_winbox_windowcreateinvcheckboxressource(w, "c", "", 1, 1, 1, 0, &value, 0); }, 14,
         14},
        {"colour",
         [&](kq_twbwindow* w) {
             kq_winbox_windowcreatecolorressource(w, "c", "", 1, 1, &value, &value, &value, &value, 0);
         },
         30, 16},
        {"vertical scroller",
         [&](kq_twbwindow* w) {
             kq_winbox_windowcreatevscrollerressource(w, "c", "", 1, 1, &value, &value, 1, &value, &value, 0);
         },
         22, 168},
    };
    // The controls pile up in the one window under the same name, so each case is judged by the
    // change in nbressource, and a new control is found at the old count.
    for (const Case& c : cases) {
        const int before = window->nbressource;
        c.create(window);
        if (c.sizex == -1) {
            EXPECT_EQ(window->nbressource, before) << c.what;
            continue;
        }
        // Fatal, because the entry read next exists only if the control was added.
        ASSERT_EQ(window->nbressource, before + 1) << c.what;
        const kq_twbressource& r = window->ressource[before];
        EXPECT_EQ(std::vector<int>({r.x, r.y, r.sizex, r.sizey}), std::vector<int>({2, 2, c.sizex, c.sizey})) << c.what;
    }
}

// Mask mode: checked while a mask bit is set; compare mode: checked on the value.
TEST_F(WinboxControl, CheckBoxesToggleTheirVariable)
{
    // 5 has bit 4 set, so the mask box starts checked and the inverse one, on the same variable
    // and bit, unchecked. One press clears the bit (5 becomes 1) and flips both.
    int32_t masked = 5, compared = 3;
    kq_winbox_windowcreatecheckboxressource(window, "mask", "Mask", 10, 10, 4, 0, &masked, 0);
    kq_winbox_windowcreateinvcheckboxressource(window, "inverse", "Inverse", 10, 30, 4, 0, &masked, 0);
    // A mask of 0 selects compare mode with the value 3: a press writes 0 when the variable holds
    // 3, and 3 when it holds 0.
    kq_winbox_windowcreatecheckboxressource(window, "compare", "Compare", 10, 50, 0, 3, &compared, 0);
    EXPECT_TRUE(crossed(20, 20));
    EXPECT_FALSE(crossed(20, 60));
    press(25, 25);
    EXPECT_EQ(masked, 1);
    EXPECT_FALSE(crossed(20, 20));
    EXPECT_TRUE(crossed(20, 60));

    std::vector<int> values;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(crossed(20, 100), compared == 3);
        press(21, 101);
        values.push_back(compared);
    }
    EXPECT_EQ(values, (std::vector<int>{0, 3, 0}));
}

TEST_F(WinboxControl, HorizontalScrollerZones)
{
    int32_t minimum = 0, maximum = 100, value = 50, target = 50;
    kq_winbox_windowcreatehscrollerressource(window, "h", "", 10, 10, &minimum, &maximum, 10, &value, &target, 0);
    const int x = 20, y = 20;
    struct Case {
        int px, start, target;
    };
    // Offsets 2 and 22 step down by 1, 30 pages down by 10, 130 pages up and 164 steps up. Between
    // 58 and 108 the press sets the target directly, 2 units a pixel: offset 60 gives 4 and 83
    // gives 50. Offset 108 would give 100 but stops at 99, so the maximum itself is never reached.
    // Offset 49 falls in a gap and changes nothing.
    const Case cases[] = {{x + 2, 50, 49},   {x + 22, 50, 49},  {x + 30, 50, 40},  {x + 130, 50, 60}, {x + 164, 50, 51},
                          {x + 58, 50, 0},   {x + 108, 50, 99}, {x + 83, 50, 50},  {x + 49, 50, 50},  {x + 2, 0, 0},
                          {x + 164, 99, 99}, {x + 60, 50, 4}};
    for (const Case& c : cases) {
        // The target is reset for each case, since every press starts from the current one.
        target = c.start;
        press(c.px, y + 10);
        EXPECT_EQ(target, c.target) << "at x + " << c.px - x;
    }
    target = 50;
    press(x + 30, y + 19);
    EXPECT_EQ(target, 50) << "below the zones";
}

// The value follows its target a quarter of the way and a step more at each display, or at once
// in the blocking loop.
TEST_F(WinboxControl, ScrollerValuesFollowTheirTarget)
{
    int32_t minimum = 0, maximum = 100, value = 0, target = 0;
    kq_winbox_windowcreatevscrollerressource(window, "v", "", 10, 10, &minimum, &maximum, 10, &value, &target, 0);
    // Outside the blocking loop a press leaves the value alone; only a later display moves it.
    press(30, 20 + 150);
    EXPECT_EQ(value, 0);
    target = 80;
    std::vector<int> values;
    for (int i = 0; i < 4; ++i) {
        kq_winbox_windowdisplay(window);
        values.push_back(value);
    }
    // Each step adds a quarter of the distance, rounded down, plus 1: 0 + 80 / 4 + 1 = 21, then 21
    // + 59 / 4 + 1 = 36, 36 + 44 / 4 + 1 = 48 and 48 + 32 / 4 + 1 = 57.
    EXPECT_EQ(values, (std::vector<int>{21, 36, 48, 57}));
    // One page of 10 off the target of 80. The blocking call brings the value there before it
    // returns, with no display in between.
    press(30, 20 + 30, 1);
    EXPECT_EQ(target, 70);
    EXPECT_EQ(value, 70);
}

TEST_F(WinboxControl, TestRessourceReadsAndClearsTheActivatedFlag)
{
    kq_winbox_windowcreatebuttonressource(window, "OK", "OK", nullptr, 10, 10, 0, 0, 0);
    kq_winbox_windowcreatebuttonressource(window, "Cancel", "Cancel", nullptr, 60, 10, 0, 0, 0);
    press(25, 25);
    // Names match whatever their case. The query consumes the flag, so the same question right
    // after it answers 0; an unknown name or a null window also gives 0.
    EXPECT_EQ(kq_winbox_windowtestressource(window, "ok"), 1);
    EXPECT_EQ(kq_winbox_windowtestressource(window, "OK"), 0);
    EXPECT_EQ(kq_winbox_windowtestressource(window, "Cancel"), 0);
    EXPECT_EQ(kq_winbox_windowtestressource(window, "missing"), 0);
    EXPECT_EQ(kq_winbox_windowtestressource(nullptr, "OK"), 0);
    // Set by hand, because press() would make it a fresh press again.
    kq_mouse_setleftbutton(2);
    kq_winbox_windowpressressources(window, 25, 25, 0);
    EXPECT_EQ(kq_winbox_windowtestressource(window, "OK"), 0) << "a held button is no press";
}

TEST_F(WinboxControl, QueriesByName)
{
    kq_winbox_windowcreatelineressource(window, "Rule", "", 7, 9, 30, 0);
    // Differs from the first name only in case, so a lookup under either spelling must return the
    // control created first.
    kq_winbox_windowcreatelineressource(window, "rule", "", 1, 1, 5, 0);
    kq_winbox_windowsetpos(window, 33, 44);
    EXPECT_EQ(kq_winbox_windowgetposxressource(window, "RULE"), 14);
    EXPECT_EQ(kq_winbox_windowgetposyressource(window, "RULE"), 18);
    EXPECT_EQ(kq_winbox_windowgetsizexressource(window, "RULE"), 60);
    EXPECT_EQ(kq_winbox_windowgetsizeyressource(window, "RULE"), 4);
    // Real positions add the window's position and its frame: the head's width across, the
    // 18-pixel title bar down.
    EXPECT_EQ(kq_winbox_windowgetrealposxressource(window, "rule"), 14 + 33 + kq_winbox_windowgetheadsizex(window));
    EXPECT_EQ(kq_winbox_windowgetrealposyressource(window, "rule"), 18 + 44 + 18);
    EXPECT_EQ(kq_winbox_windowgetposxressource(window, "none"), 0);
    EXPECT_EQ(kq_winbox_windowgetsizexressource(nullptr, "rule"), 0);
}

// The sunken field's ring, the group box's double outline and the line, in the colour records.
TEST_F(WinboxControl, StaticLooksInTheContentPicture)
{
    const uint32_t c1 = 0x4208, c2 = 0x8410, c3 = 0xC618;
    kq_winbox_windowcreateblackboxressource(window, "black", "", 10, 10, 8, 6, 0); // 20 x 16 at (20, 20)
    struct Probe {
        int x, y;
        uint32_t color;
    };
    // The outer ring is dark at the top and left and light at the bottom and right, with the
    // middle grey where the two meet. A second ring of middle grey lies inside it, and the black
    // field starts 2 pixels in.
    const Probe field[] = {{20, 20, c1}, {20, 30, c1}, {39, 20, c2}, {20, 35, c2}, {39, 30, c3}, {30, 35, c3},
                           {21, 21, c2}, {38, 34, c2}, {21, 30, c2}, {38, 30, c2}, {22, 22, 0},  {37, 33, 0}};
    for (const Probe& p : field) EXPECT_EQ(content(p.x, p.y), p.color) << "field " << p.x << "," << p.y;

    kq_winbox_windowcreategroupboxressource(window, "group", "", 30, 10, 8, 6, 0); // 20 x 16 at (60, 20)
    // Each side is a dark line with a light one just below it or to its right, which reads as a
    // groove. The two corners where the sides cross over are middle grey.
    const Probe group[] = {{62, 20, c1}, {62, 21, c3}, {62, 35, c3}, {62, 34, c1}, {60, 28, c1}, {61, 28, c3},
                           {79, 28, c3}, {78, 28, c1}, {79, 20, c2}, {78, 21, c2}, {60, 35, c2}, {61, 34, c2}};
    for (const Probe& p : group) EXPECT_EQ(content(p.x, p.y), p.color) << "group " << p.x << "," << p.y;

    kq_winbox_windowcreatelineressource(window, "line", "", 50, 10, 10, 0); // 20 x 4 at (100, 20)
    const Probe line[] = {{100, 21, c1}, {119, 21, c1}, {100, 22, c3}, {119, 22, c3}};
    for (const Probe& p : line) EXPECT_EQ(content(p.x, p.y), p.color) << "line " << p.x << "," << p.y;
    EXPECT_NE(content(120, 21), c1);
}

// A 5-character integer field opens an input line of 3 + 2 cells; the edited text comes back as
// the value, unclamped by the one-pass loop and clamped by the blocking one.
TEST_F(WinboxControl, IntegerInputEditsTheValue)
{
    ptr_twinbox.color[4] = {0x8410, 255, 128, 128, 128}; // a grey field, to tell it from the input line
    int32_t value = 7;
    kq_winbox_windowcreateintinputressource(window, "n", "", 10, 10, 5, 0, 50, &value, 0);
    fill(0);
    kq_winbox_windowdisplay(window);
    // The backspace removes the 7 before 123 is typed, and 13 is Enter. 123 lies above the maximum
    // of 50 and still comes back whole from the one-pass loop.
    script("1 desk keys 8 type \"123\" keys 13\n");
    press(22, 22);
    EXPECT_EQ(value, 123);
    const int x = kq_winbox_windowgetuserposx(window) + 20 + 3, y = kq_winbox_windowgetuserposy(window) + 20 + 3;
    EXPECT_EQ(pixel(x + 39, y + 6), 0xFFFF);
    EXPECT_EQ(pixel(x + 40, y + 6), 0x8410);

    // Three backspaces, because the field now opens on the 123 of the first edit.
    script("1 desk keys 8 8 8 type \"99\" keys 13\n");
    press(22, 22, 1);
    EXPECT_EQ(value, 50);
}

TEST_F(WinboxControl, TextInputsEditTheBoundBuffer)
{
    char text[KQ_WINBOX_TEXTSIZE] = "ab";
    kq_winbox_windowcreatecharinputressource(window, "t", "", 10, 10, 3, text, 0);
    // The field's 3 characters less 2. It does not limit the text: the edit below appends to "ab"
    // and leaves 4 characters in the buffer.
    EXPECT_EQ(window->ressource[0].maximum, 1);
    script("1 desk type \"cd\" keys 13\n");
    press(22, 22);
    EXPECT_STREQ(text, "abcd");
}

TEST_F(WinboxControl, LiveFieldTextIsCutToTheField)
{
    ptr_twinbox.color[4] = {0x8410, 255, 128, 128, 128};
    char text[KQ_WINBOX_TEXTSIZE] = "WWWWWWWW";
    kq_winbox_windowcreatecharinputressource(window, "t", "", 10, 10, 3, text, 0); // 30 wide: 3 cells
    fill(0);
    kq_winbox_windowdisplay(window);
    const int x = kq_winbox_windowgetuserposx(window) + 23, y = kq_winbox_windowgetuserposy(window) + 23;
    // Whether a cell of 8 x 12 pixels holds black ink. The fourth cell starts 27 pixels into a
    // field 30 wide, so uncut text would leave ink there and beyond the field's edge.
    auto inked = [&](int cell) {
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 12; ++j)
                if (pixel(x + 8 * cell + i, y + j) == 0) return true;
        return false;
    };
    EXPECT_TRUE(inked(2));
    EXPECT_FALSE(inked(3));
}

TEST_F(WinboxControl, ColourSwatchShowsTheBoundChannels)
{
    int32_t a = 255, r = 255, g = 0, b = 0;
    kq_winbox_windowcreatecolorressource(window, "colour", "Colour", 10, 10, &a, &r, &g, &b, 0);
    kq_winbox_windowdisplay(window);
    // The swatch is 30 x 16 at (20, 20) with a ring 2 pixels thick, so its colour fills columns 22
    // to 47 and rows 22 to 33. Full red with no green or blue is 0xF800 in 16-bit colour.
    EXPECT_EQ(content(22, 22), 0xF800u);
    EXPECT_EQ(content(47, 33), 0xF800u);
    EXPECT_EQ(content(48, 33), 0x8410u) << "the ring";
}

} // namespace
