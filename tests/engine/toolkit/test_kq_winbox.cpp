// The toolkit's install and uninstall over the skin of the engine's resource pack.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_lowmem.h"
#include "tests/engine/toolkit/kq_winbox_fixture.h"
#include "tests/support/kq_consolering.h"
#include "tests/support/kq_hostdriver.h"
#include "tests/support/kq_tempdir.h"

namespace {

class Winbox : public KqWinboxTest {
protected:
    // The blocks in use once the file layer and the packs have made their lasting ones (the
    // file cache, the pack table), as a first install and uninstall leave them.
    int settledblocks()
    {
        EXPECT_EQ(installskin(), 0);
        kq_winbox_uninstall();
        return kq_lowmem_getnbusedblock();
    }
};

std::vector<std::vector<int>> fontcells()
{
    std::vector<std::vector<int>> cells;
    for (int n = 0; n < ptr_twinboxfont.nbfont; ++n)
        cells.push_back({kq_winbox_getfontsizex(n), kq_winbox_getfontsizey(n), kq_winbox_getfonttype(n)});
    return cells;
}

TEST_F(Winbox, InstallLoadsTheWholeSkinTheFourFontsAndTheColours)
{
    ASSERT_EQ(installskin(), 0);
    EXPECT_TRUE(kq_winbox_ison());
    for (kq_tbitmap* picture : ptr_twinbox.skin) EXPECT_NE(picture, nullptr);
    EXPECT_EQ(fontcells(), (std::vector<std::vector<int>>{{4, 6, 0}, {8, 12, 0}, {8, 12, 1}, {8, 12, 0}}));
    const kq_twinboxcolor& grey = ptr_twinbox.color[2];
    EXPECT_EQ(std::vector<int>({grey.packed, grey.a, grey.r, grey.g, grey.b}), std::vector<int>({0x8410, 255, 128, 128, 128}));
    EXPECT_EQ(std::vector<int>({kq_winbox_getcolor0(), kq_winbox_getcolor1(), kq_winbox_getcolor2(),
                                kq_winbox_getcolor3(), kq_winbox_getcolor4()}),
              std::vector<int>({0x0000, 0x4208, 0x8410, 0xC618, 0xFFFF}));
    EXPECT_EQ(ptr_twinbox.menutitlesperpage, 2);
    EXPECT_NE(kq_mouse_getcursorbitmap(), nullptr);
    EXPECT_EQ(kq_mouse_getcursordrawtype(), 8);
    EXPECT_EQ(kq_console_isinstalled(), 1);
}

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
double luminance(double r, double g, double b)
{
    auto linear = [](double c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

// The contrast ratio between a toolkit colour and the mean of a skin picture's columns x0 to x1.
double contrast(kq_tbitmap* picture, int x0, int x1, int ink)
{
    double sum[3] = {};
    int count = 0;
    for (int y = 0; y < kq_bitmap_getsizey(picture); ++y)
        for (int x = x0; x <= x1; ++x) {
            int32_t a = 0, r = 0, g = 0, b = 0;
            kq_bitmap_getpixel(picture, x, y, &a, &r, &g, &b);
            sum[0] += r, sum[1] += g, sum[2] += b, ++count;
        }
    const double plate = luminance(sum[0] / count, sum[1] / count, sum[2] / count);
    const double text = luminance(kq_winbox_red(ink), kq_winbox_green(ink), kq_winbox_blue(ink));
    return (std::max(plate, text) + 0.05) / (std::min(plate, text) + 0.05);
}

// Text stands out from the skin under it, by the rule of the game's plates (a contrast of 3): the
// white labels of buttons (on the button face's repeated column), of the menu bar (its first
// column, repeated) and of controls (white with a black shadow on the window background, where
// dialogs also print black), and the black window titles (on the header's repeated middle column).
TEST_F(Winbox, TextStandsOutFromTheSkinUnderIt)
{
    ASSERT_EQ(installskin(), 0);
    struct {
        int slot;
        int x0, x1;
        int ink;
    } const cases[] = {
        {KQ_WINBOX_BUTTON, 4, 4, kq_winbox_getcolor4()},      {KQ_WINBOX_MAINMENU, 0, 0, kq_winbox_getcolor4()},
        {KQ_WINBOX_WINBACKGROUND, 0, 63, kq_winbox_getcolor4()}, {KQ_WINBOX_WINBACKGROUND, 0, 63, kq_winbox_getcolor0()},
        {KQ_WINBOX_WINBUTTON, 20, 20, kq_winbox_getcolor0()},
    };
    for (const auto& c : cases) {
        kq_tbitmap* picture = ptr_twinbox.skin[c.slot];
        ASSERT_GT(kq_bitmap_getsizex(picture), c.x1);
        EXPECT_GE(contrast(picture, c.x0, c.x1, c.ink), 3.0) << "skin slot " << c.slot << ", ink " << c.ink;
    }
}

TEST_F(Winbox, WithoutTheLogoTheToolkitStaysOff)
{
    EXPECT_EQ(installskin({"winbox/logokestrune.qlx"}), -1);
    EXPECT_FALSE(kq_winbox_ison());
    for (kq_tbitmap* picture : ptr_twinbox.skin) EXPECT_EQ(picture, nullptr);
    EXPECT_EQ(ptr_twinboxfont.nbfont, 0);
    for (const kq_twinboxcolor& color : ptr_twinbox.color) EXPECT_EQ(color.packed | color.a | color.r | color.g | color.b, 0);
    EXPECT_EQ(kq_mouse_getcursorbitmap(), nullptr);
}

TEST_F(Winbox, AMissingFontLetTheNextFontsMoveUp)
{
    ASSERT_EQ(installskin({"winbox/font_kestrunelow.qlx", "winbox/checkbox.qlx"}), 0);
    EXPECT_EQ(fontcells(), (std::vector<std::vector<int>>{{8, 12, 0}, {8, 12, 1}, {8, 12, 0}}));
    EXPECT_EQ(ptr_twinbox.skin[KQ_WINBOX_CHECKBOX], nullptr);
    EXPECT_NE(ptr_twinbox.skin[KQ_WINBOX_PROGRESSBAR], nullptr);
}

TEST_F(Winbox, UninstallGoesBackToTheDirectoryOfTheInstallAndOnlyOnce)
{
    KqTempDir home;
    std::filesystem::create_directories(std::filesystem::path(home.path()) / "a");
    std::filesystem::create_directories(std::filesystem::path(home.path()) / "b");
    KqHostDriver host(home.path());
    ASSERT_EQ(kq_file_setcurrentdirectory("a"), 0);
    const int blocks = settledblocks();
    ASSERT_EQ(installskin(), 0);
    ASSERT_EQ(kq_file_setcurrentdirectory("/b"), 0);
    kq_winbox_uninstall();
    char current[512];
    kq_file_getcurrentdirectory(current);
    EXPECT_STREQ(current, "/a");
    EXPECT_FALSE(kq_winbox_ison());
    EXPECT_EQ(ptr_twinboxfont.nbfont, 0);
    EXPECT_EQ(kq_mouse_getcursorbitmap(), nullptr);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), blocks);

    kq_file_setcurrentdirectory("/b");
    kq_winbox_uninstall();
    kq_file_getcurrentdirectory(current);
    EXPECT_STREQ(current, "/b");
    EXPECT_EQ(kq_lowmem_getnbusedblock(), blocks);
}

// The pointer keeps its pictures as the caller's: uninstall frees the cursor it loaded, and leaves
// a cursor a script set since alone, still shown.
TEST_F(Winbox, UninstallFreesItsOwnCursorOnly)
{
    const int blocks = settledblocks();
    ASSERT_EQ(installskin(), 0);
    kq_tbitmap* own = kq_bitmap_create("own cursor", 8, 8, 32);
    kq_mouse_setcursorbitmap(own, 8);
    kq_winbox_uninstall();
    EXPECT_EQ(kq_mouse_getcursorbitmap(), own);
    EXPECT_EQ(kq_bitmap_getsizex(own), 8);
    // Freed twice, the picture would fail here; the toolkit's own cursor must be gone too.
    kq_mouse_setcursorbitmap(nullptr, 8);
    kq_bitmap_free(own);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), blocks);
}

TEST_F(Winbox, TheClassPrintsOnTheConsole)
{
    ASSERT_EQ(installskin(), 0);
    EXPECT_EQ(kq_winbox::printconsol("from the framework"), 0);
    EXPECT_EQ(kq_consolelastrows(1), std::vector<std::string>{"from the framework"});
}

} // namespace
