// Framed windows over the toolkit's own skin: placement, the screen kept under the frame, and
// drawing clipped to the content.
#include <climits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_lowmem.h"
#include "engine/toolkit/kq_winbox_window.h"
#include "tests/engine/toolkit/kq_winbox_fixture.h"

namespace {

// Opens windows around pictures of known size and compares positions, pixels and memory block
// counts with values worked out by hand. Most screen tests follow one path: paint a known
// background, copy the screen, act on the window, then compare with the copy. The skin must be
// installed before a window is created, which SetUp does. A window stored in the member is killed
// by TearDown, while windows made in loops are locals killed in the same round.
class WinboxWindow : public KqWinboxTest {
protected:
    kq_twbwindow* window = nullptr;

    void SetUp() override
    {
        KqWinboxTest::SetUp();
        ASSERT_EQ(installskin(), 0);
    }

    void TearDown() override
    {
        kq_winbox_windowkill(window);
        KqWinboxTest::TearDown();
    }

    // A window around a plain content picture of that size.
    static kq_twbwindow* plain(int sizex, int sizey, int x, int y, int flags = 0, kq_twinboxmenu* menu = nullptr)
    {
        // The picture passes to the window, so callers kill the window and do not free the
        // picture.
        kq_tbitmap* picture = kq_bitmap_create("content", sizex, sizey, 16);
        kq_bitmap_drawbox(picture, 0, 0, sizex, sizey, 255, 0, 200, 0, 0, 255, 255, 255, 255);
        return kq_winbox_windowcreate("Test", picture, menu, flags, x, y);
    }

    // The colour depends on both x and y, so background put back at the wrong place does not pass
    // for the original.
    static void pattern()
    {
        for (int y = 0; y < kq_screen_getsizey(); ++y)
            for (int x = 0; x < kq_screen_getsizex(); x += 8)
                kq_screen_drawbox(x, y, 8, 1, 255, (x * 3) & 255, y & 255, (x + y) & 255, 0, 255, 255, 255, 255);
    }

    // Rows follow one another without gaps, so on the 640 wide screen the pixel x, y is element y
    // * 640 + x.
    static std::vector<uint16_t> screen() { return area(0, 0, kq_screen_getsizex(), kq_screen_getsizey()); }
};

TEST_F(WinboxWindow, CentredWindowOnALargeScreen)
{
    // The mode has to be in the list before it can be set.
    kq_screen_insertmode(1024, 768, 16, 0, nullptr, nullptr, "wii");
    ASSERT_EQ(kq_screen_setmode(1024, 768, 16, -1, "wii"), 0);
    ASSERT_EQ(kq_screen_getsizex(), 1024);
    window = plain(300, 200, -1, -1);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(kq_winbox_windowgetheadsizey(window), 18);
    // Centring counts the content and the header but not the borders: (1024 - 300) / 2 is 362, and
    // (768 - 200 - 18) / 2 is 275.
    EXPECT_EQ(kq_winbox_windowgetposx(window), 362);
    EXPECT_EQ(kq_winbox_windowgetposy(window), 275);
    EXPECT_EQ(kq_winbox_windowgetuserposx(window), 362 + kq_winbox_windowgetheadsizex(window));
    EXPECT_EQ(kq_winbox_windowgetuserposy(window), 275 + 18);
}

// A window opens whole on the 640 by 480 screen where it fits: past the right or bottom edge it
// moves in, a frame wider than the screen starts at its left, and a position off the left or top
// edge is the caller's.
TEST_F(WinboxWindow, AWindowOpensWholeOnTheScreenWhereItFits)
{
    // Read from the installed skin, so the expected positions follow its border sizes.
    const int border = kq_bitmap_getsizex(ptr_twinbox.skin[KQ_WINBOX_WINBORDERLEFT]);
    const int bottom = kq_bitmap_getsizey(ptr_twinbox.skin[KQ_WINBOX_WINBORDERBOTTOM]);
    struct Case {
        int sizex, sizey, x, y;
        int atx, aty;
    };
    // A position of -1, -1 asks for centring. In the second row the right edge allows 640 - 120
    // less two side borders, and the bottom edge allows 480 - 80 - 18, that is 382, less the
    // bottom border. In the third, y is (480 - 410 - 18) / 2, that is 26.
    const Case cases[] = {
        {120, 80, 10, 20, 10, 20},                                                 // inside: as given
        {120, 80, 600, 450, 640 - 120 - 2 * border, 480 - 80 - 18 - bottom},       // moved in
        {638, 410, -1, -1, 640 - 638 - 2 * border, (480 - 410 - 18) / 2},          // the Selector, centred
        {700, 80, 30, 20, 0, 20},                                                  // wider than the screen
        {120, 80, -50, -30, -50, -30},                                             // off the left and top
    };
    for (const Case& c : cases) {
        kq_twbwindow* w = plain(c.sizex, c.sizey, c.x, c.y);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(kq_winbox_windowgetposx(w), c.atx) << c.sizex << " at " << c.x;
        EXPECT_EQ(kq_winbox_windowgetposy(w), c.aty) << c.sizey << " at " << c.y;
        kq_winbox_windowkill(w);
    }
}

// Displayed anywhere, partly or wholly off the screen, a window leaves nothing behind when killed.
TEST_F(WinboxWindow, KillRestoresTheScreenWherever)
{
    struct Case {
        int x, y, tox, toy;
    };
    // Creation already moves the starts at 560 and 700 in from the right edge, while negative
    // starts stay as given. The move to -500 puts the whole frame left of the screen.
    const Case cases[] = {{-50, 100, -50, 100}, {-50, 100, 200, 100}, {560, 420, 560, 420},
                          {-20, -30, 300, 200}, {700, 10, -500, 10},  {100, 100, 600, -60}};
    for (const Case& c : cases) {
        pattern();
        const std::vector<uint16_t> before = screen();
        kq_twbwindow* w = plain(120, 80, c.x, c.y);
        kq_winbox_windowdisplay(w);
        // The window is moved between two displays and killed once, so the background of the first
        // place must have been put back as well for the final comparison to hold.
        kq_winbox_windowsetpos(w, c.tox, c.toy);
        kq_winbox_windowdisplay(w);
        kq_winbox_windowkill(w);
        EXPECT_EQ(screen(), before) << c.x << "," << c.y << " to " << c.tox << "," << c.toy;
    }
}

// The frame stays inside its own rectangle: the rest of the screen is untouched.
TEST_F(WinboxWindow, DisplayDrawsOnlyInsideTheFrame)
{
    pattern();
    const std::vector<uint16_t> before = screen();
    window = plain(120, 80, -50, 100);
    kq_winbox_windowdisplay(window);
    // The frame is the content plus a border on both sides; its height is the header of 18, the
    // content of 80 and the bottom border.
    const int fw = 120 + 2 * kq_winbox_windowgetheadsizex(window);
    const int fh = 18 + 80 + kq_bitmap_getsizey(ptr_twinbox.skin[KQ_WINBOX_WINBORDERBOTTOM]);
    const std::vector<uint16_t> after = screen();
    int changedoutside = 0, changedinside = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool inside = x >= -50 && x < -50 + fw && y >= 100 && y < 100 + fh;
            const bool changed = after[y * 640 + x] != before[y * 640 + x];
            (inside ? changedinside : changedoutside) += changed;
        }
    EXPECT_EQ(changedoutside, 0);
    // Without this check a window that drew nothing would pass.
    EXPECT_GT(changedinside, 0);
}

TEST_F(WinboxWindow, WithoutHeaderOnlyTheContentIsDrawn)
{
    pattern();
    const std::vector<uint16_t> before = screen();
    window = plain(100, 60, 40, 30, KQ_WINBOX_NOHEADER);
    kq_winbox_windowdisplay(window);
    const int cx = kq_winbox_windowgetuserposx(window), cy = kq_winbox_windowgetuserposy(window);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // The content picture has one colour, so its pixel 0, 0 stands for the whole 100 by 60
            // area, and outside it the pattern must be unchanged.
            const bool content = x >= cx && x < cx + 100 && y >= cy && y < cy + 60;
            ASSERT_EQ(pixel(x, y), content ? kq_bitmap_getrawpixel(window->picture, 0, 0) : before[y * 640 + x])
                << x << "," << y;
        }
}

// A page past the last title goes back one page per display until a title shows.
TEST_F(WinboxWindow, TheMenuPageStepsBack)
{
    kq_twinboxmenu* menu = kq_winbox_createmenu();
    for (const char* title : {"File", "Edit", "View"}) kq_winbox_addmenu(menu, title, "Item");
    window = plain(300, 100, 10, 10, 0, menu);
    // With two titles a page, page 3 would start at title 6 and page 2 at title 4, both past the
    // end. Page 1 starts at title 2, which is View, so the displays give 2, 1 and then stay at 1.
    ptr_twinbox.menutitlesperpage = 2;
    ptr_twinbox.menupage = 3;
    std::vector<int> pages;
    for (int i = 0; i < 3; ++i) {
        kq_winbox_windowdisplay(window);
        pages.push_back(ptr_twinbox.menupage);
    }
    EXPECT_EQ(pages, (std::vector<int>{2, 1, 1}));
    int first = 0, last = 0;
    kq_winbox_windowgetmenutitles(window, &first, &last);
    // The range is half open: first is the index of View and last is one past it.
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 3);
}

TEST_F(WinboxWindow, NegativeBoxesAreMirrored)
{
    window = plain(200, 100, 20, 20);
    struct Case {
        int x, y, sizex, sizey;    // as given
        int mx, my, msizex, msizey; // the same box with positive sizes
    };
    // A negative size extends the box left or up from the given point: x 50 with size -20 covers
    // 30 to 50, so it equals x 30 with size 20.
    const Case cases[] = {
        {50, 40, -20, -10, 30, 30, 20, 10}, {10, 60, 30, -25, 10, 35, 30, 25}, {-5, -5, -10, 20, -15, -5, 10, 20}};
    for (const Case& c : cases) {
        // The window itself is never displayed here, so after the fill the box is all that can
        // appear on the screen.
        fill(0);
        kq_winbox_windowdrawbox(window, c.x, c.y, c.sizex, c.sizey, 255, 255, 0, 0, 0, 255, 255, 255, 255);
        const std::vector<uint16_t> mirrored = screen();
        fill(0);
        kq_winbox_windowdrawbox(window, c.mx, c.my, c.msizex, c.msizey, 255, 255, 0, 0, 0, 255, 255, 255, 255);
        EXPECT_EQ(screen(), mirrored) << c.x << "," << c.y;
    }
    // Wholly left of the content, the clipped box draws nothing at all.
    fill(0);
    kq_winbox_windowdrawbox(window, -30, 10, 10, 10, 255, 255, 0, 0, 0, 255, 255, 255, 255);
    EXPECT_EQ(screen(), std::vector<uint16_t>(640 * 480, 0));
}

TEST_F(WinboxWindow, PixelsOnlyInsideTheContent)
{
    window = plain(50, 40, 100, 100);
    const int cx = kq_winbox_windowgetuserposx(window), cy = kq_winbox_windowgetuserposy(window);
    struct Case {
        int x, y;
        bool drawn;
    };
    // In a content of 50 by 40 the last pixel is 49, 39; the refused cases lie one step past the
    // right, bottom and left edges.
    const Case cases[] = {{0, 0, true}, {49, 39, true}, {50, 0, false}, {0, 40, false}, {-1, 5, false}};
    for (const Case& c : cases) {
        fill(0);
        kq_winbox_windowdrawpixel(window, c.x, c.y, 255, 255, 255, 255, 0, 255, 255, 255, 255);
        EXPECT_EQ(pixel(cx + c.x, cy + c.y), c.drawn ? 0xFFFF : 0) << c.x << "," << c.y;
        // Starting at -1 shows that a read outside the content writes zeros: left untouched, the
        // sum would be -3.
        int32_t r = -1, g = -1, b = -1;
        kq_winbox_windowgetpixel(window, c.x, c.y, &r, &g, &b);
        // White is stored with 5 bits of red, 6 of green and 5 of blue, and reads back as 248, 252
        // and 248, which is 748 in all.
        EXPECT_EQ(r + g + b, c.drawn ? 3 * 248 + 4 : 0) << c.x << "," << c.y;
    }
    // A line is not clipped: from (-10, -10) it reaches outside the content.
    fill(0);
    kq_winbox_windowdrawline(window, -10, -10, 10, -10, 255, 255, 255, 255, 0, 255, 255, 255, 255);
    EXPECT_EQ(pixel(cx - 10, cy - 10), 0xFFFF);
}

// The picture and the menu handed over belong to the window, also when it is refused.
TEST_F(WinboxWindow, RefusedWindowsFreeWhatTheyWereGiven)
{
    // Counted before the menu exists, so an equal count afterwards means the menu was freed with
    // the refusal.
    const int blocks = kq_lowmem_getnbusedblock();
    kq_twinboxmenu* menu = kq_winbox_createmenu();
    kq_winbox_addmenu(menu, "File", "Open");
    EXPECT_EQ(kq_winbox_windowcreate("null picture", nullptr, menu, 0, 0, 0), nullptr);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), blocks);
    kq_winbox_uninstall();
    // Uninstalling changes the number of blocks in use, so the second case needs its own starting
    // count.
    const int off = kq_lowmem_getnbusedblock();
    menu = kq_winbox_createmenu();
    kq_winbox_addmenu(menu, "File", "Open");
    EXPECT_EQ(kq_winbox_windowcreate("toolkit off", kq_bitmap_create("p", 10, 10, 16), menu, 0, 0, 0), nullptr);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), off);
}

TEST_F(WinboxWindow, WindowCreateIsNullWithoutALogo)
{
    // SetUp has already installed the full skin, which must go before the failing install is
    // tried.
    kq_winbox_uninstall();
    ASSERT_EQ(installskin({"winbox/logokestrune.qlx"}), -1);
    EXPECT_EQ(plain(10, 10, 0, 0), nullptr);
}

TEST_F(WinboxWindow, ContentPictureSizesAndBevel)
{
    // Three different raw pixel values, so that the two bevel edges and the inside can be told
    // apart.
    constexpr int dark = 0x1111, fill = 0x2222, light = 0x3333;
    struct Case {
        int sizex, sizey;
        bool menu;
        int pixelsx, pixelsy; // 0: refused
    };
    // A side is twice its units plus 2 for the bevel: 10 gives 22 and 5 gives 12, and a menu adds
    // a band of 18, giving 30. A size of 0 leaves just the 2 by 2 bevel. Negative sizes are
    // refused, as are INT_MAX, whose double does not fit an int, and two sides of 1 << 20, about 2
    // to the power 42 pixels.
    const Case cases[] = {{10, 5, false, 22, 12}, {10, 5, true, 22, 30}, {0, 0, false, 2, 2},
                          {-2, 5, false, 0, 0},   {5, -2, false, 0, 0},  {INT_MAX, 1, false, 0, 0},
                          {1 << 20, 1 << 20, false, 0, 0}};
    // Used here for the band alone: the picture call does not take the menu over, so one menu
    // serves all cases and is freed at the end.
    kq_twinboxmenu* menu = kq_winbox_createmenu();
    for (const Case& c : cases) {
        kq_tbitmap* picture =
            kq_winbox_windowcreatebitmap("content", c.sizex, c.sizey, c.menu ? menu : nullptr, dark, fill, light);
        if (c.pixelsx == 0) {
            EXPECT_EQ(picture, nullptr) << c.sizex << "x" << c.sizey;
            continue;
        }
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(kq_bitmap_getcrunch(picture), 2);
        EXPECT_EQ(kq_bitmap_getsizex(picture), c.pixelsx);
        EXPECT_EQ(kq_bitmap_getsizey(picture), c.pixelsy);
        const int w = c.pixelsx, h = c.pixelsy;
        if (!c.menu) {
            EXPECT_EQ(kq_bitmap_getrawpixel(picture, 0, 0), light);
            EXPECT_EQ(kq_bitmap_getrawpixel(picture, w - 2, 0), light);
            EXPECT_EQ(kq_bitmap_getrawpixel(picture, w - 1, h - 1), dark);
            EXPECT_EQ(kq_bitmap_getrawpixel(picture, 1, h - 1), dark);
            // The top right corner belongs to neither edge: light stops at w - 2, and dark must
            // not reach up to row 0.
            EXPECT_NE(kq_bitmap_getrawpixel(picture, w - 1, 0), light);
            EXPECT_NE(kq_bitmap_getrawpixel(picture, w - 1, 0), dark);
        } else {
            // Below the band the content has its own bevel.
            EXPECT_EQ(kq_bitmap_getrawpixel(picture, 0, h - 2), light);
            EXPECT_EQ(kq_bitmap_getrawpixel(picture, w - 1, h - 2), dark);
        }
        // No window took this picture over, so the test frees it.
        kq_bitmap_free(picture);
    }
    kq_winbox_freemenu(menu);
}

} // namespace
