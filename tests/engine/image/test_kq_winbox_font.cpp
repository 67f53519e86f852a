/*
 * Checks how glyph sheets become fonts: which arguments are accepted, what advance a character
 * gets, and who has to free the sheet. The tests share one global font table; inserting appends to
 * it and returns the index of the new font, and freeing empties it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/kq_lowmem.h"
#include "engine/image/kq_winbox_font.h"
#include "tests/engine/image/kq_winbox_font_fixture.h"

namespace {

using WinboxFont = KqWinboxFontTest;

// Inked columns: 'A' 0, '!' 1, 'W' 3, the blank none, every other glyph 2.
int inkcolumn(int c)
{
    switch (c) {
    case 'A': return 0;
    case '!': return 1;
    case 'W': return 3;
    case ' ': return -1;
    default: return 2;
    }
}

std::vector<int> advances(int font, const char* characters)
{
    std::vector<int> widths;
    // The table is indexed by character code, so the result follows the order of the string.
    for (const char* c = characters; *c; ++c) widths.push_back(ptr_twinboxfont.font[font].width[static_cast<int>(*c)]);
    return widths;
}

TEST_F(WinboxFont, InsertedFontsAreEightBitSheetsWithTheirAdvances)
{
    EXPECT_EQ(kq_winbox_insertfont(winboxsheet(4, 6, inkcolumn), 4, 6, KQ_WINBOX_FONTFIXED), 0);
    // With proportional spacing 'A' gets 0 + 3 = 3 and '!' gets 1 + 3 = 4, while 'W' would get 3 +
    // 3 = 6 and is cut to the cell width of 4.
    EXPECT_EQ(kq_winbox_insertfont(winboxsheet(4, 6, inkcolumn), 4, 6, KQ_WINBOX_FONTPROPORTIONAL), 1);
    EXPECT_EQ(kq_winbox_insertfont(winboxsheet(4, 6, inkcolumn), 4, 6, 5), 2);
    ASSERT_EQ(ptr_twinboxfont.nbfont, 3);
    EXPECT_EQ(kq_bitmap_getbitpixel(ptr_twinboxfont.font[1].picture), 8);
    EXPECT_EQ(advances(0, "AW !z"), std::vector<int>({4, 4, 4, 4, 4}));
    // Last inked column + 3 within the cell; the empty blank takes the whole cell.
    EXPECT_EQ(advances(1, "AW !z"), std::vector<int>({3, 4, 4, 4, 4}));
    // An unknown spacing value, here 5, still inserts the font, but its advances stay 0.
    EXPECT_EQ(advances(2, "AW !z"), std::vector<int>({0, 0, 0, 0, 0}));
    EXPECT_EQ(ptr_twinboxfont.font[1].width[31], 0);
}

TEST_F(WinboxFont, WhatCannotBeAFontIsRefusedAndLeftToTheCaller)
{
    EXPECT_EQ(kq_winbox_insertfont(nullptr, 4, 6, KQ_WINBOX_FONTFIXED), -1);
    kq_tbitmap* sheet = winboxsheet(4, 6, inkcolumn);
    EXPECT_EQ(kq_winbox_insertfont(sheet, 0, 6, KQ_WINBOX_FONTFIXED), -1);
    EXPECT_EQ(kq_winbox_insertfont(sheet, 4, 0, KQ_WINBOX_FONTFIXED), -1);
    EXPECT_EQ(kq_winbox_insertfont(sheet, 65, 6, KQ_WINBOX_FONTFIXED), -1);
    EXPECT_EQ(ptr_twinboxfont.nbfont, 0);
    // A refused sheet still belongs to the caller, so the test frees it.
    kq_bitmap_free(sheet);
}

TEST_F(WinboxFont, FreeingTheTableReleasesEverySheet)
{
    // Counted before the sheets are made, so an equal count at the end shows that they went with
    // the table.
    const int before = kq_lowmem_getnbusedblock();
    kq_winbox_insertfont(winboxsheet(4, 6, inkcolumn), 4, 6, KQ_WINBOX_FONTFIXED);
    kq_winbox_insertfont(winboxsheet(8, 12, inkcolumn), 8, 12, KQ_WINBOX_FONTPROPORTIONAL);
    kq_winbox_freefont();
    EXPECT_EQ(ptr_twinboxfont.nbfont, 0);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), before);
}

} // namespace
