// Menus built by name, the top bar's layout and the drop-down lists, with the toolkit's own skin and
// the pointer driven by the input script's desk lines.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_lowmem.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/toolkit/kq_winbox_window.h"
#include "tests/engine/toolkit/kq_winbox_fixture.h"

namespace {

class WinboxMenu : public KqWinboxTest {
protected:
    kq_twinboxmenu* menu = nullptr;

    void SetUp() override
    {
        KqWinboxTest::SetUp();
        ASSERT_EQ(installskin(), 0);
        use([this] { menu = kq_winbox_createmenu(); }, [this] { kq_winbox_freemenu(menu); });
    }

    std::vector<std::string> entries(int title) const
    {
        const kq_twinboxmenutitle& t = menu->title[title];
        return std::vector<std::string>(t.entry, t.entry + t.nbentry);
    }

    // A screen no two rows of which are alike.
    static void pattern()
    {
        for (int y = 0; y < kq_screen_getsizey(); ++y)
            kq_screen_drawbox(0, y, kq_screen_getsizex(), 1, 255, y & 255, (y * 7) & 255, (y >> 1) & 255, 0, 255, 255,
                              255, 255);
    }
};

TEST_F(WinboxMenu, EntriesAreKeptOnceExceptSeparators)
{
    for (const char* entry : {"Open", "open", KQ_WINBOX_MENUSEPARATOR, "Save", KQ_WINBOX_MENUSEPARATOR})
        kq_winbox_addmenu(menu, "File", entry);
    kq_winbox_addmenu(menu, "FILE", "Quit");
    ASSERT_EQ(menu->nbtitle, 1);
    EXPECT_EQ(entries(0),
              (std::vector<std::string>{"Open", KQ_WINBOX_MENUSEPARATOR, "Save", KQ_WINBOX_MENUSEPARATOR, "Quit"}));
}

// A long title is stored cut, so the same long title does not find it again.
TEST_F(WinboxMenu, LongTitlesAreCutToFourteenCharacters)
{
    kq_winbox_addmenu(menu, "A very long menu title", "One");
    kq_winbox_addmenu(menu, "A very long menu title", "Two");
    ASSERT_EQ(menu->nbtitle, 2);
    EXPECT_STREQ(menu->title[0].title, "A very long me");
    EXPECT_STREQ(menu->title[1].title, "A very long me");
    EXPECT_EQ(kq_winbox_getmenu(menu, "A very long me", "Two"), 0x101) << "found under the second title";
}

TEST_F(WinboxMenu, EntryCodes)
{
    kq_winbox_addmenu(menu, "File", "Open");
    for (const char* entry : {"Cut", "Copy", "Paste"}) kq_winbox_addmenu(menu, "Edit", entry);
    struct Case {
        const char *title, *entry;
        int code;
    };
    const Case cases[] = {{"edit", "PASTE", 0x103}, {"Edit", "", 0x100}, {"File", "Open", 0x001},
                          {"File", "Paste", -1},    {"View", "", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(kq_winbox_getmenu(menu, c.title, c.entry), c.code) << c.title << "/" << c.entry;
}

TEST_F(WinboxMenu, BarLayoutOnA640PixelScreen)
{
    ASSERT_EQ(kq_winbox_getfontsizex(2), 8);
    EXPECT_EQ(kq_winbox_menutitlesperpage(640 - 16), 11);
    EXPECT_EQ(kq_winbox_menuslotx(0), 17);
    EXPECT_EQ(kq_winbox_menuslotx(0) + 7 * kq_winbox_getfontsizex(2), 73);
    EXPECT_EQ(kq_winbox_menuslotx(1), 76);
}

// A right-button press closes the list without a choice and puts back every byte it covered.
TEST_F(WinboxMenu, RightButtonAnswersZeroAndRestoresTheScreen)
{
    for (const char* entry : {"Open", "Save", "Quit"}) kq_winbox_addmenu(menu, "File", entry);
    pattern();
    const std::vector<uint16_t> before = area(0, 0, 640, 480);
    script("1-2 desk pointer 40 40\n3 desk pointer 40 40 buttons right\n");
    EXPECT_EQ(kq_winbox_rollmenu(menu, 0x000, 17, 18), 0);
    EXPECT_EQ(area(0, 0, 640, 480), before);
}

TEST_F(WinboxMenu, ALeftPressOnARowChoosesIt)
{
    for (const char* entry : {"Open", "Save", "Quit"}) kq_winbox_addmenu(menu, "File", entry);
    // Rows start 10 pixels down, 12 pixels each: y 40 lies on the third.
    script("1-2 desk pointer 40 40\n3 desk pointer 40 40 buttons left\n");
    EXPECT_EQ(kq_winbox_rollsubmenu(&menu->title[0], 17, 6), 3);
}

TEST_F(WinboxMenu, TitlesOutsideTheMenuAnswerZeroWithoutOpening)
{
    kq_winbox_addmenu(menu, "File", "Open");
    kq_winbox_addmenu(menu, "Edit", "Cut");
    pattern();
    const std::vector<uint16_t> before = area(0, 0, 640, 480);
    EXPECT_EQ(kq_winbox_rollmenu(menu, 0x200, 0, 0), 0);
    EXPECT_EQ(kq_winbox_rollmenu(menu, -1, 0, 0), 0);
    EXPECT_EQ(kq_winbox_rollmenu(nullptr, 0, 0, 0), 0);
    EXPECT_EQ(kq_winbox_rollchildmenu(menu, 0x200, menu, 0), 0);
    EXPECT_EQ(area(0, 0, 640, 480), before);
}

// The separator is two one-pixel lines in colours 1 and 3; a cascade entry prints without its '>'
// and puts a '>' after the name's cells.
TEST_F(WinboxMenu, SeparatorAndCascadeRows)
{
    kq_winbox_addmenu(menu, "File", KQ_WINBOX_MENUSEPARATOR);
    kq_winbox_addmenu(menu, "File", "More>");
    kq_winbox_addmenu(menu, "Plain", KQ_WINBOX_MENUSEPARATOR);
    kq_winbox_addmenu(menu, "Plain", "More");
    kq_mouse_setposx(600);
    kq_mouse_setposy(400);
    const int x = 100, y = 50, cw = 8, ch = 12;
    fill(0x1234);
    kq_winbox_drawsubmenu(&menu->title[0], x, y);
    const int row = y + 10 + ch / 2;
    EXPECT_EQ(area(x + 9, row, 14 * cw + 2, 1), std::vector<uint16_t>(14 * cw + 2, 0x4208));
    EXPECT_EQ(area(x + 9, row + 1, 14 * cw + 2, 1), std::vector<uint16_t>(14 * cw + 2, 0xC618));
    EXPECT_NE(pixel(x + 8, row), 0x4208);
    EXPECT_NE(pixel(x + 9 + 14 * cw + 2, row), 0x4208);
    const std::vector<uint16_t> cascade = area(x, y, 200, 60);

    fill(0x1234);
    kq_winbox_drawsubmenu(&menu->title[1], x, y);
    kq_winbox_printfont(">", x + 10 + 4 * cw, y + 10 + ch, 2, kq_winbox_getcolor4());
    EXPECT_EQ(area(x, y, 200, 60), cascade);
}

// A drop-down is solid: whatever lies under it (the project tree's text) does not show through
// its fill, around or between its entries.
TEST_F(WinboxMenu, ADropDownHidesWhatLiesUnderIt)
{
    kq_winbox_addmenu(menu, "File", "Load");
    kq_mouse_setposx(600);
    kq_mouse_setposy(400);
    const int x = 100, y = 50;
    std::vector<uint16_t> fills[2];
    for (int under : {0xFFFF, 0x1234}) {
        fill(under);
        kq_winbox_drawsubmenu(&menu->title[0], x, y);
        fills[under == 0x1234] = area(x + 2, y + 3, 14 * 8 + 16, 6);
    }
    EXPECT_EQ(fills[0], std::vector<uint16_t>(fills[0].size(), 0x0000));
    EXPECT_EQ(fills[1], fills[0]);
}

TEST_F(WinboxMenu, FreeingAMenuReleasesEverything)
{
    const int blocks = kq_lowmem_getnbusedblock();
    kq_twinboxmenu* other = kq_winbox_createmenu();
    for (int t = 0; t < 40; ++t)
        for (int e = 0; e < 40; ++e)
            kq_winbox_addmenu(other, ("T" + std::to_string(t)).c_str(), ("E" + std::to_string(e)).c_str());
    ASSERT_EQ(kq_winbox_getmenu(other, "T39", "E39"), (39 << 8) + 40);
    kq_winbox_freemenu(other);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), blocks);
}

int systemdialogs;
int system_hook(kq_tgelcontainer*, kq_tplugin*) { return ++systemdialogs; }

TEST_F(WinboxMenu, ABarClickOpensTheTitleUnderThePointer)
{
    // The system corner opens the system dialog, which its hook stands for here.
    kq_plugin_callbackinsert("kq_winbox_systemcb", system_hook);
    use([] {}, kq_plugin_callbackfree);
    kq_winbox_addmenu(menu, "File", "Open");
    kq_winbox_addmenu(menu, "File", "Save");
    pattern();
    struct Case {
        int x, y, left;
        const char* desk;
        int code;
    };
    const Case cases[] = {
        {40, 5, 1, "1-2 desk pointer 40 45\n3 desk pointer 40 45 buttons left\n", 0x002}, // Save
        {10, 10, 1, "", -1},  // the system corner
        {40, 5, 2, "", -1},   // a held button is no click
        {40, 30, 1, "", -1},  // below the bar
    };
    for (const Case& c : cases) {
        if (c.desk[0]) script(c.desk);
        kq_mouse_setposx(c.x);
        kq_mouse_setposy(c.y);
        kq_mouse_setleftbutton(c.left);
        EXPECT_EQ(kq_winbox_menudynamic(menu), c.code) << c.x << "," << c.y;
        EXPECT_EQ(ptr_twinbox.menupage, 0);
    }
    EXPECT_EQ(systemdialogs, 1);
}

// Without font 2 the bar lays out no slots: one title a page, and a window's bar shows none.
TEST_F(KqWinboxTest, WithoutFontTwoMenusShowNoTitles)
{
    ASSERT_EQ(installskin({"winbox/font_kestruneproportional.qlx", "winbox/font_kestrunebold.qlx"}), 0);
    ASSERT_EQ(ptr_twinboxfont.nbfont, 2);
    EXPECT_EQ(kq_winbox_menutitlesperpage(640 - 16), 1);
    kq_twinboxmenu* menu = kq_winbox_createmenu();
    for (const char* title : {"File", "Edit", "View"}) kq_winbox_addmenu(menu, title, "Item");
    kq_twbwindow* window =
        kq_winbox_windowcreate("No font", kq_bitmap_create("content", 200, 100, 16), menu, 0, 10, 10);
    ASSERT_NE(window, nullptr);
    kq_winbox_drawmenu(menu);
    kq_winbox_windowdisplay(window);
    int first = -1, last = -1;
    kq_winbox_windowgetmenutitles(window, &first, &last);
    EXPECT_EQ(last - first, 0);
    kq_winbox_windowkill(window);
}

} // namespace
