/*
 * Checks text drawing by comparing the set of inked pixels with positions worked out by hand. The
 * test fonts give each glyph a single inked pixel, so one pixel tells both which glyph was drawn
 * and where its cell began. A font has to be inserted before its handle can be drawn with.
 */
#include <gtest/gtest.h>

#include "engine/image/kq_bitmap.h"
#include "tests/engine/image/kq_winbox_font_fixture.h"

namespace {

using BitmapText = KqWinboxFontTest;
// Each glyph inked on its top row at the column (c - 32) % 8: 'A' 1, 'B' 2, '.' 6, 'i' 1.
int bycode(int c) { return (c - KQ_WINBOX_FIRSTCHAR) % 8; }

TEST_F(BitmapText, EachByteDrawsItsCellAndAdvancesByItsWidthOutsidersAsADot)
{
    const int fixed = kq_winbox_insertfont(winboxsheet(8, 8, bycode), 8, 8, KQ_WINBOX_FONTFIXED);
    kq_tbitmap* target = kq_bitmap_create("target", 40, 12, 32);
    kq_bitmap_drawtext(target, 0, 2, "A\tB\xC8", fixed, 0, 255, 255, 255, 255);
    // Tab and 0xC8 both fall back to the dot, inked at column 6, and still take a full 8-pixel
    // cell.
    EXPECT_EQ(inks(target), KqInks({{1, 2}, {8 + 6, 2}, {16 + 2, 2}, {24 + 6, 2}}));
    kq_bitmap_free(target);
}

TEST_F(BitmapText, AProportionalFontAdvancesByEachGlyphAndTextIsClippedByThePicture)
{
    kq_winbox_insertfont(winboxsheet(8, 8, bycode), 8, 8, KQ_WINBOX_FONTFIXED);
    const int proportional = kq_winbox_insertfont(winboxsheet(8, 8, bycode), 8, 8, KQ_WINBOX_FONTPROPORTIONAL);
    KqGuardedPicture target(12, 4, 32);
    // 'i' (4 wide) starts off the left edge, 'A' (4) follows at 2, 'B' at 6 runs past the right.
    kq_bitmap_drawtext(target.get(), -2, 1, "iAB", proportional, 0, 255, 255, 255, 255);
    // 'i' would ink x = -2 + 1 = -1, so it leaves no pixel, yet its width still moves 'A' to 2.
    EXPECT_EQ(inks(target.get()), KqInks({{2 + 1, 1}, {6 + 2, 1}}));
    EXPECT_TRUE(target.guardsintact());
}

TEST_F(BitmapText, AnUnknownFontOrANullPictureDrawsNothing)
{
    kq_winbox_insertfont(winboxsheet(8, 8, bycode), 8, 8, KQ_WINBOX_FONTFIXED);
    kq_tbitmap* target = kq_bitmap_create("target", 16, 8, 32);
    for (int font : {-1, 1}) kq_bitmap_drawtext(target, 0, 0, "AB", font, 0, 255, 255, 255, 255);
    kq_bitmap_drawtext(nullptr, 0, 0, "AB", 0, 0, 255, 255, 255, 255);
    EXPECT_EQ(inks(target), KqInks{});
    kq_bitmap_free(target);
}

} // namespace
