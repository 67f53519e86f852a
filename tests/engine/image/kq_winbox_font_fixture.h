// Fixture of the tests that use the window toolkit's font table: glyph sheets of the characters
// 32..127 with one inked pixel per glyph, made in the test, and the table emptied at the end.
#pragma once

#include <functional>

#include "engine/image/kq_winbox_font.h"
#include "tests/engine/image/kq_bitmap_draw_fixture.h"

class KqWinboxFontTest : public KqBitmapDrawTest {
protected:
    void SetUp() override
    {
        KqBitmapDrawTest::SetUp();
        use([] {}, kq_winbox_freefont);
    }

    // A 32-bit sheet of the 96 characters in cells of cellx by celly, 16 to a row: the glyph of
    // character c holds one white opaque pixel at the cell column inkcolumn(c), on the top row, or
    // none where inkcolumn gives -1.
    static kq_tbitmap* winboxsheet(int cellx, int celly, const std::function<int(int)>& inkcolumn)
    {
        kq_tbitmap* sheet = kq_bitmap_create("sheet", 16 * cellx, 6 * celly, 32);
        for (int c = KQ_WINBOX_FIRSTCHAR; c <= KQ_WINBOX_LASTCHAR; ++c) {
            const int column = inkcolumn(c);
            if (column < 0) continue;
            const int k = c - KQ_WINBOX_FIRSTCHAR;
            const int x = k % 16 * cellx + column;
            const int y = k / 16 * celly;
            inkpixel(sheet, x, y);
        }
        return sheet;
    }
};
