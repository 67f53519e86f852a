// The toolkit's fonts and printers on glyph sheets made in the test.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_lowmem.h"
#include "tests/engine/toolkit/kq_winbox_fixture.h"

namespace {

// Prints text with small fonts whose glyph sheets are made in the test, then reads the pixels back
// to check syntax colours, widths, effects and underlines; it also checks how fonts are replaced
// and found, and how icons are cut. The printing tests fill the surface first, so nothing printed
// earlier is read back. Tinted glyphs go through snapped, which cellcolours applies cell by cell,
// while layouts are compared exactly as blocks of pixels, often against a reference printed lower
// down.
class WinboxPrint : public KqWinboxTest {
protected:
    void SetUp() override
    {
        KqWinboxTest::SetUp();
        // Only the cleanup matters here: the tests insert fonts and leave them to be freed
        // afterwards.
        use([] {}, kq_winbox_freefont);
        // The toolkit's colours without its skin.
        use([] { ptr_twinbox.color[0] = {0, 255, 0, 0, 0}; ptr_twinbox.color[3] = {0xC618, 255, 192, 192, 192}; },
            [] { ptr_twinbox = kq_twinboxstate{}; });
    }

    // The colour of a pixel among those the tests print with: a glyph tinted by a colour may
    // come out a step darker in a channel.
    static int snapped(int x, int y)
    {
        static const int colours[] = {0x0000, 0x001F, 0xF800, 0x0400, 0x0410, 0xFFFF, 0x4208};
        const int p = pixel(x, y);
        // Pixels hold 5 bits of red, 6 of green and 5 of blue, so the green difference is halved
        // to weigh like the others. A pixel of 0x03E0 has green 31 against 32 in 0x0400; 1 / 2
        // gives distance 0, and it snaps to 0x0400.
        auto distance = [p](int c) {
            return std::abs((p >> 11) - (c >> 11)) + std::abs(((p >> 5) & 63) - ((c >> 5) & 63)) / 2 +
                   std::abs((p & 31) - (c & 31));
        };
        int best = colours[0];
        for (int c : colours)
            if (distance(c) < distance(best)) best = c;
        return best;
    }

    // The colour of each 4 x 6 cell of a printed line, read at the cell's middle.
    static std::vector<int> cellcolours(int count)
    {
        std::vector<int> colours;
        for (int i = 0; i < count; ++i) colours.push_back(snapped(4 * i + 2, 3));
        return colours;
    }
};

constexpr int K = 0x0000, B = 0x001F, R = 0xF800, G = 0x0400, T = 0x0410;

TEST_F(WinboxPrint, ScriptSourceIsColouredByItsSyntax)
{
    const int font = solidfont(4, 6);
    struct Case {
        const char* text;
        int start;
        std::vector<int> colours;
    };
    const std::vector<Case> cases = {
        {"x = 12; // n", KQ_WINBOX_SYNTAXNORMAL, {K, B, B, B, R, R, B, B, G, G, G, G}},
        {"a /* b */ c", KQ_WINBOX_SYNTAXCOMMENT, {G, G, G, G, G, G, G, G, G, B, K}},
        {"s=\"a\"'b'", KQ_WINBOX_SYNTAXNORMAL, {K, B, B, T, B, B, T, B}},
        {"/* a */ 7 // b */ c", KQ_WINBOX_SYNTAXNORMAL, {G, G, G, G, G, G, G, B, R, B, G, G, G, G, G, G, G, B, K}},
    };
    for (const Case& c : cases) {
        fill(0xFFFF);
        kq_winbox_printfont(c.text, 0, 0, font, c.start);
        EXPECT_EQ(cellcolours(static_cast<int>(c.colours.size())), c.colours) << c.text;
    }
    EXPECT_EQ(kq_winbox_getsyntaxcolorfont("s = \"ab", 6), KQ_WINBOX_SYNTAXSTRING);
    EXPECT_EQ(kq_winbox_getsyntaxcolorfont("a 'b", 4), KQ_WINBOX_SYNTAXLITERAL);
    EXPECT_EQ(kq_winbox_getsyntaxcolorfont("a /* b */", 5), KQ_WINBOX_SYNTAXCOMMENT);
    // Position 99 lies past the nine characters; the comment has closed by the end of the text, so
    // the answer is normal.
    EXPECT_EQ(kq_winbox_getsyntaxcolorfont("a /* b */", 99), KQ_WINBOX_SYNTAXNORMAL);
}

TEST_F(WinboxPrint, ProportionalWidthsAndCharactersOutsideTheFont)
{
    // 'a' inked to column 4, 'b' to 7, the blank empty; '.' to column 1.
    const int font = kq_winbox_insertfont(sheet(8, 12, [](int c) { return c == 'a' ? 4 : c == 'b' ? 7 : c == ' ' ? -1 : 1; }),
                                          8, 12, KQ_WINBOX_FONTPROPORTIONAL);
    // The width is the last inked column plus 3, limited to the cell: 4 + 3 = 7 for 'a', while 7 +
    // 3 = 10 is cut to 8 for 'b'. A glyph without ink takes the whole cell.
    EXPECT_EQ(kq_winbox_getfontcellsize(font, 'a'), 7);
    EXPECT_EQ(kq_winbox_getfontcellsize(font, 'b'), 8);
    EXPECT_EQ(kq_winbox_getfontcellsize(font, ' '), 8);
    // A character outside the font counts as a dot, 1 + 3 = 4 wide.
    EXPECT_EQ(kq_winbox_getfontcellsize(font, 0xE9), 4);
    EXPECT_EQ(kq_winbox_getfonttextsize(font, "ab "), 23);
    EXPECT_EQ(kq_winbox_getfonttextsize(font, "\xE9\t"), 8);
    EXPECT_EQ(kq_winbox_getfonttextsize(font + 1, "ab"), 0);
    EXPECT_EQ(kq_winbox_getfonttextsize(font, nullptr), 0);
    // Measuring stops at 512 characters, so the other 88 add nothing.
    EXPECT_EQ(kq_winbox_getfonttextsize(font, std::string(600, 'a').c_str()), 512 * 7);

    fill(0);
    kq_winbox_printfont("\xE9\t", 0, 0, font, 0xFFFF);
    kq_winbox_printfont("..", 0, 20, font, 0xFFFF);
    EXPECT_EQ(area(0, 0, 16, 12), area(0, 20, 16, 12));
    EXPECT_NE(area(0, 0, 16, 12), area(0, 40, 16, 12)) << "the dots are printed";
}

TEST_F(WinboxPrint, ExtendedFormsDrawTheirPassesAndUnderlines)
{
    const int font = kq_winbox_insertfont(sheet(4, 6, [](int c) { return c == ' ' ? -1 : 1; }), 4, 6, KQ_WINBOX_FONTFIXED);
    // The background is filled again on each call, so two results differ only by their flags.
    auto printed = [font](int flags) {
        fill(0x4208);
        kq_winbox_printfontextended("ab", 10, 10, font, 0xFFFF, 0xF800, 0x001F, flags);
        return area(0, 0, 40, 30);
    };
    const std::vector<uint16_t> blank = [] {
        fill(0x4208);
        return area(0, 0, 40, 30);
    }();
    EXPECT_EQ(printed(6), printed(2)) << "the lowest effect bit wins";
    EXPECT_EQ(printed(32), blank);
    EXPECT_NE(printed(0), blank);

    // Bold: the three passes in the main colour.
    printed(2);
    // The text's cells cover x 10 to 17 and y 10 to 15, with ink in the first two columns of each.
    // Pixel (9, 9) is therefore reached only by a pass shifted up and left, and (12, 16) only by
    // one shifted down and right.
    EXPECT_EQ(snapped(9, 9), 0xFFFF);
    EXPECT_EQ(snapped(12, 16), 0xFFFF);
    // Outline and emboss take colours 3 and 2 around the text; the shadow colour 2 below it.
    printed(4);
    EXPECT_EQ(snapped(9, 9), 0x001F);
    printed(16);
    EXPECT_EQ(snapped(9, 9), 0xF800);
    EXPECT_EQ(snapped(12, 16), 0x001F);
    printed(8);
    EXPECT_EQ(snapped(9, 9), 0x4208);
    EXPECT_EQ(snapped(12, 16), 0xF800);

    // The underline, two cells long, one pixel nearer the text alone than under an effect.
    printed(1);
    // Two cells of 4 make eight pixels, so the ninth is still background.
    EXPECT_EQ(area(10, 17, 9, 1), std::vector<uint16_t>({0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x4208}));
    EXPECT_EQ(pixel(10, 18), 0x4208);
    printed(9);
    EXPECT_EQ(pixel(10, 17), 0x4208);
    EXPECT_EQ(pixel(10, 18), 0xFFFF);
}

TEST_F(WinboxPrint, PasswordsShowAStarPerCharacter)
{
    // The star's ink ends at column 6, unlike the other glyphs, and the blank's at column 0, so a
    // character printed as itself would change the pixels or shift the stars after it.
    const int font = kq_winbox_insertfont(sheet(8, 12, [](int c) { return c == '*' ? 6 : c - 32 > 7 ? 7 : c - 32; }), 8, 12,
                                          KQ_WINBOX_FONTPROPORTIONAL);
    fill(0xFFFF);
    kq_winbox_printpasswordfont("a\xE9 b", 0, 0, font, KQ_WINBOX_SYNTAXSTRING);
    kq_winbox_printfont("****", 0, 20, font, 0x0000);
    EXPECT_EQ(area(0, 0, 40, 12), area(0, 20, 40, 12));
}

TEST_F(WinboxPrint, AReplacementOfAnotherKindIsRefusedAndConsumed)
{
    const int fixed = solidfont(4, 6);
    const int proportional = kq_winbox_insertfont(sheet(8, 12, [](int c) { return c == 'a' ? 4 : 7; }), 8, 12,
                                                  KQ_WINBOX_FONTPROPORTIONAL);
    // Counted before the offered sheets are made, so a refused sheet that was kept would show as
    // an extra block.
    const int blocks = kq_lowmem_getnbusedblock();
    kq_winbox_replacefont(sheet(8, 12, [](int) { return 1; }), 8, 12, proportional, KQ_WINBOX_FONTFIXED);
    kq_winbox_replacefont(sheet(8, 12, [](int) { return 1; }), 8, 12, 7, KQ_WINBOX_FONTPROPORTIONAL);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), blocks) << "the offered pictures are freed";
    EXPECT_EQ(kq_winbox_getfontcellsize(proportional, 'a'), 7);
    kq_winbox_replacefont(nullptr, 8, 12, proportional, KQ_WINBOX_FONTPROPORTIONAL);
    EXPECT_EQ(kq_winbox_getfontcellsize(proportional, 'a'), 7);

    // Same kind, so this one is accepted: 'a' is now 1 + 3 = 4 wide, and the other font keeps its
    // size.
    kq_winbox_replacefont(sheet(6, 10, [](int c) { return c == 'a' ? 1 : 5; }), 6, 10, proportional,
                          KQ_WINBOX_FONTPROPORTIONAL);
    EXPECT_EQ(kq_winbox_getfontcellsize(proportional, 'a'), 4);
    EXPECT_EQ(kq_winbox_getfontsizey(proportional), 10);
    EXPECT_EQ(kq_winbox_getfontsizex(fixed), 4);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), blocks) << "the old sheet is freed";
}

TEST_F(WinboxPrint, FontsAreFoundByTheirPictureName)
{
    kq_tbitmap* named = sheet(4, 6, [](int) { return 0; });
    kq_bitmap_setname(named, "winbox/Small.qlx");
    // Another font goes in first, so the search can't pass by just answering the first one.
    solidfont(4, 6);
    const int small = kq_winbox_insertfont(named, 4, 6, KQ_WINBOX_FONTFIXED);
    EXPECT_EQ(kq_winbox_getnamedfont("WINBOX/small.QLX"), small);
    EXPECT_EQ(kq_winbox_getnamedfont("other"), -1);
    EXPECT_STREQ(kq_winbox_getfontname(small), "winbox/Small.qlx");
    EXPECT_EQ(kq_winbox_getfontname(-1), nullptr);
    EXPECT_EQ(kq_winbox_getfonttype(small + 1), 0);
    EXPECT_EQ(kq_winbox_getfontsizex(-1), 0);
    EXPECT_EQ(kq_winbox_getfontcellsize(9, 'a'), 0);
}

TEST_F(WinboxPrint, IconsAreCutFromTheSheetTwentyToARow)
{
    EXPECT_EQ(kq_winbox_createicon(0), nullptr);
    kq_tbitmap* icons = kq_bitmap_create("icons", 480, 48, 16);
    // Each pixel holds its icon's number plus one. Icon 23 is in row 23 / 20 = 1, column 3, so it
    // starts at x = 72, y = 24 and is filled with 24.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 480; ++x) kq_le_set16(icons->picture + 2 * (y * 480 + x), static_cast<uint16_t>((y / 24) * 20 + x / 24 + 1));
    kq_le_set16(icons->picture + 2 * (24 * 480 + 72), 0x1234); // the top-left pixel of icon 23
    ptr_twinbox.skin[KQ_WINBOX_ICONS] = icons;
    kq_tbitmap* icon = kq_winbox_createicon(23);
    // The skin must let go of the sheet before it is freed. Reading the icon afterwards shows that
    // it has pixels of its own.
    ptr_twinbox.skin[KQ_WINBOX_ICONS] = nullptr;
    kq_bitmap_free(icons);
    ASSERT_NE(icon, nullptr);
    EXPECT_STREQ(kq_bitmap_getname(icon), "Icon");
    EXPECT_EQ(kq_bitmap_getsizex(icon), 24);
    EXPECT_EQ(kq_bitmap_getbitpixel(icon), 16);
    EXPECT_EQ(kq_le_get16(icon->picture), 0x1234);
    EXPECT_EQ(kq_le_get16(icon->picture + 2 * (24 * 24 - 1)), 24);
    kq_bitmap_free(icon);
}

} // namespace
