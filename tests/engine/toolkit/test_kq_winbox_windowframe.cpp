// A dialog as a user sees it: a window with a menu bar and one control of every kind over a drawn
// scene, presented as frames, and the scene back once the window is killed.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/toolkit/kq_winbox_window.h"
#include "platform/vi.h"
#include "tests/engine/toolkit/kq_winbox_fixture.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_png.h"
#include "tests/support/kq_tempdir.h"

namespace {

// Has the video layer write presented frames to a temporary folder, then reads them back as
// pictures and compares them with golden images or with one another. A frame comes into being at
// kq_screen_flush, so what was drawn between two flushes shows up as one picture. The number and
// order of flushes in a test therefore fix the indices used in its checks.
class WinboxWindowFrame : public KqWinboxTest {
protected:
    KqTempDir frames;

    void SetUp() override
    {
        KqWinboxTest::SetUp();
        ASSERT_EQ(installskin(), 0);
        ASSERT_TRUE(VIHostSetFrameFolder(frames.path().c_str()));
    }

    void TearDown() override
    {
        // Frame output stops before the base teardown, and while the folder still exists: the
        // member that owns it is destroyed after TearDown.
        VIHostSetFrameFolder(nullptr);
        KqWinboxTest::TearDown();
    }

    // Call it after the last flush of a test, as it reads what the folder holds at that moment.
    std::vector<KqPicture> presented() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(frames.path()))
            names.push_back(entry.path().string());
        // A directory iterator gives no set order; sorting by path restores the order of
        // presentation as long as the frame names sort that way.
        std::sort(names.begin(), names.end());
        std::vector<KqPicture> pictures;
        for (const std::string& name : names) pictures.push_back(kq_readpng(name));
        return pictures;
    }

    // Blocks of 16 pixels cover the screen as 40 by 30. The largest values are 208, 232 and 136,
    // so the masks never wrap and the colours run smoothly.
    static void scene()
    {
        for (int y = 0; y < 480; y += 16)
            for (int x = 0; x < 640; x += 16)
                kq_screen_drawbox(x, y, 16, 16, 255, (x / 3) & 255, (y / 2) & 255, ((x + y) / 8) & 255, 0, 255, 255,
                                  255, 255);
    }
};

TEST_F(WinboxWindowFrame, DialogWithEveryControlKind)
{
    // The controls are bound to these variables by address, so the window has to be killed before
    // they go out of scope.
    int32_t checked = 1, count = 42, a = 255, r = 40, g = 160, b = 90;
    int32_t minimum = 0, maximum = 100, value = 30, target = 30, vvalue = 75, vtarget = 75;
    char password[KQ_WINBOX_TEXTSIZE] = "secret";
    scene();
    kq_screen_flush();

    kq_twinboxmenu* menu = kq_winbox_createmenu();
    for (const char* title : {"File", "Edit", "Help"}) kq_winbox_addmenu(menu, title, "Item");
    // The menu is passed twice: here it makes room for the bar, and the window created next takes
    // it over. The picture is 2 * 200 + 2, that is 402 pixels wide, and 2 * 150 + 2 + 18, that is
    // 320 high.
    kq_tbitmap* content = kq_winbox_windowcreatebitmap("dialog", 200, 150, menu, kq_winbox_getcolor1(),
                                                       kq_winbox_getcolor2(), kq_winbox_getcolor3());
    kq_twbwindow* w = kq_winbox_windowcreate("Every control", content, menu, 0, -1, -1);
    ASSERT_NE(w, nullptr);
    kq_winbox_windowcreategroupboxressource(w, "group", "Options", 4, 12, 90, 54, 0);
    kq_winbox_windowcreatecheckboxressource(w, "check", "Checked", 10, 22, 1, 0, &checked, 0);
    // Bound to the same variable as the box above, so one value is shown in both senses.
    kq_winbox_windowcreateinvcheckboxressource(w, "inverse", "Inverted", 10, 34, 1, 0, &checked, 0);
    kq_winbox_windowcreateintinputressource(w, "count", "Count", 10, 46, 6, 0, 99, &count, 0);
    kq_winbox_windowcreatecharpasswordinputressource(w, "password", "Password", 10, 58, 8, password, 0);
    kq_winbox_windowcreatetextressource(w, "label", "Label text", 106, 14, 0);
    kq_winbox_windowcreatebuttonressource(w, "button", "Press", nullptr, 106, 26, 0, 0, 0);
    kq_winbox_windowcreateinvisiblebuttonressource(w, "link", "Link", nullptr, 166, 28, 0, 0, 0);
    kq_winbox_windowcreatelineressource(w, "line", "", 106, 44, 80, 0);
    kq_winbox_windowcreateboxressource(w, "box", "", 106, 50, 20, 10, 0);
    kq_winbox_windowcreateblackboxressource(w, "black", "", 132, 50, 20, 10, 0);
    kq_winbox_windowcreatewhiteboxressource(w, "white", "", 158, 50, 20, 10, 0);
    kq_winbox_windowcreatesimplebuttonressource(w, "simple", "", 106, 76, 30, 8, 0);
    kq_winbox_windowcreatecolorressource(w, "tint", "Tint", 146, 78, &a, &r, &g, &b, 0);
    kq_winbox_windowcreatehscrollerressource(w, "h", "", 8, 110, &minimum, &maximum, 5, &value, &target, 0);
    kq_winbox_windowcreatevscrollerressource(w, "v", "", 184, 66, &minimum, &maximum, 5, &vvalue, &vtarget, 0);
    // A refused control would be missing from this count, which tells more than a golden mismatch.
    ASSERT_EQ(w->nbressource, 16);
    // The swatch is painted into the content at one display and shows from the next.
    kq_winbox_windowdisplay(w);
    kq_winbox_windowdisplay(w);
    // Both displays fall between two flushes, so the dialog makes one frame: 0 is the scene, 1 the
    // dialog and 2 the screen after the kill.
    kq_screen_flush();
    kq_winbox_windowkill(w);
    kq_screen_flush();

    const std::vector<KqPicture> pictures = presented();
    ASSERT_EQ(pictures.size(), 3u);
    EXPECT_TRUE(kq_matchesgolden(pictures[1], "toolkit/window"));
    EXPECT_EQ(pictures[2].rgb, pictures[0].rgb) << "the scene is back after kill";
}

// The top bar with its system corner and a title's list open, the row under the pointer lit.
TEST_F(WinboxWindowFrame, MenuBarAndDropDown)
{
    kq_twinboxmenu* menu = kq_winbox_createmenu();
    for (const char* entry : {"New", "Open", "Save", KQ_WINBOX_MENUSEPARATOR, "Recent>", "Quit"})
        kq_winbox_addmenu(menu, "File", entry);
    for (const char* title : {"Edit", "View", "Tools", "A long title for the bar"})
        kq_winbox_addmenu(menu, title, "Item");
    scene();
    kq_winbox_drawmenu(menu);
    // The pointer is placed before the list is drawn, since the drawing lights the row under it.
    // Its y is the bar's 18, a margin of 10, one row of 12 and 5 more, that is 45, which lies on
    // the second entry, Open.
    kq_mouse_setposx(60);
    kq_mouse_setposy(18 + 10 + 12 + 5);
    kq_winbox_drawsubmenu(&menu->title[0], kq_winbox_menuslotx(0), 18);
    kq_screen_flush();
    // No window took this menu over, so the test frees it; the frame has been presented by then.
    kq_winbox_freemenu(menu);
    const std::vector<KqPicture> pictures = presented();
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_TRUE(kq_matchesgolden(pictures[0], "toolkit/menu"));
}

} // namespace
