/*
 * Checks the font records behind the kq_font calls: how they are made or refused, how glyph widths
 * are measured, and how fonts are listed, linked and freed. Most tests build small fonts through
 * the fixture's letters() or kq_font_new, then read the result back through the getters. They
 * share the global font list and the settings in ptr_tglobalfont, so counts and indices hold only
 * when a test starts with no fonts. A font that is made takes over its picture, while a refused
 * one leaves it with the caller, and this decides which tests free their sheets. The last tests
 * repeat the ownership checks through the wrapper class.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/kq_lowmem.h"
#include "engine/image/kq_font.h"
#include "tests/engine/image/kq_font_fixture.h"

namespace {

using FontRecords = KqFontTest;

// Collects the widths in text order, so that one comparison covers held characters, the blank and
// characters outside the font.
std::vector<int> widthsof(kq_tfont* font, const char* characters)
{
    std::vector<int> widths;
    for (const char* c = characters; *c; ++c) widths.push_back(kq_font_getproportionnalsizex(font, *c));
    return widths;
}

TEST_F(FontRecords, ProportionalWidthsAreMeasuredFromTheGlyphsAndFixedOnesAreTheCell)
{
    // The inks of A to D lie at columns 0, 2, 4 and 6 of 8-pixel cells: 0 + 3 = 3, 2 + 3 = 5, 4 +
    // 3 = 7, and 6 + 3 = 9 is cut to 8. The blank's 4 is half the cell.
    kq_tfont* proportional = letters(KQ_FONT_PROPORTIONAL2D);
    ASSERT_NE(proportional, nullptr);
    // Rightmost inked column + 3, at most the cell; the empty E, a blank and an outsider: the blank.
    EXPECT_EQ(widthsof(proportional, "ABCDE z"), std::vector<int>({3, 5, 7, 8, 4, 4, 4}));
    kq_tfont* fixed = letters(KQ_FONT_FIXED2D);
    EXPECT_EQ(widthsof(fixed, "ABCDE z"), std::vector<int>({8, 8, 8, 8, 8, 8, 8}));
    // A picture without alpha reads opaque everywhere.
    kq_tbitmap* opaque = kq_bitmap_create("opaque", 16, 10, 16);
    kq_tfont* noalpha = kq_font_new("opaque", opaque, nullptr, nullptr, 'A', 4, 8, 5, 0.0f, 0.0f, 2,
                                    KQ_FONT_PROPORTIONAL2D);
    // With every pixel opaque the rightmost inked column is 7 in each cell, and 7 + 3 = 10 is cut
    // to 8.
    EXPECT_EQ(widthsof(noalpha, "ABCD"), std::vector<int>({8, 8, 8, 8}));
    EXPECT_EQ(kq_font_getnbfont(), 3);
}

TEST_F(FontRecords, MeasuringAGlyphOfASixteenPixelCell)
{
    const KqInk inks[] = {{4, 3}, {14, 0}, kNoInk, {15, 15}};
    kq_tbitmap* sheet = glyphsheet(4, 16, 16, 4, [&](int k) { return inks[k]; });
    // 4 + 3 = 7, while 14 + 3 = 17 and 15 + 3 = 18 are cut to the cell's 16. The cell without ink
    // takes the last argument of the call, 8.
    const int expected[] = {7, 16, 8, 16};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(kq_font_measureglyph(sheet, k, 16, 16, 8), expected[k]) << k;
    // A sheet narrower than one cell defines no width.
    EXPECT_EQ(kq_font_measureglyph(sheet, 0, 65, 16, 8), 8);
    kq_bitmap_free(sheet);
}

// A cell the picture's last row cuts is measured on its rows inside the picture; cells below it hold
// nothing, whatever the edge pixels are, even where the cell's row would pass the int range.
TEST_F(FontRecords, OnlyThePartOfACellInsideThePictureIsMeasured)
{
    // Two cells of 16 x 16 fit in a row of 32. Cells 0 and 1 are whole, cells 2 and 3 keep 4 of
    // their 16 rows, and cell 4 would start at row 32, below the picture.
    kq_tbitmap* sheet = kq_bitmap_create("glyphs", 32, 20, 32);
    kq_bitmap_setrawpixel(sheet, 4, 15, 0xFFFFFFFFu);      // cell 0, its last row
    kq_bitmap_setrawpixel(sheet, 16 + 9, 19, 0xFFFFFFFFu); // cell 3, the picture's last row
    // Cell 3 gives 9 + 3 = 12 from its cut part. Cell 1 << 30 lies in cell row 2^29, whose first
    // pixel row, 2^33, does not fit a 32-bit int.
    const struct {
        int k;
        int width;
    } cases[] = {{0, 7}, {1, 8}, {2, 8}, {3, 12}, {4, 8}, {5, 8}, {1 << 30, 8}};
    for (const auto& c : cases) EXPECT_EQ(kq_font_measureglyph(sheet, c.k, 16, 16, 8), c.width) << c.k;
    kq_bitmap_free(sheet);
}

TEST_F(FontRecords, NewRefusesWhatItCannotPrintAndAddsNoFont)
{
    // The text in what appears only in failure messages; picture set to false passes a null sheet.
    struct Case {
        const char* what;
        bool picture;
        int charsizex, charsizey, nbcharx, type;
    };
    const Case cases[] = {
        {"no picture", false, 8, 8, 2, KQ_FONT_FIXED2D},
        {"cell width 0", true, 0, 8, 2, KQ_FONT_PROPORTIONAL2D},
        {"cell height 0", true, 8, 0, 2, KQ_FONT_FIXED2D},
        {"negative cell", true, -8, 8, 2, KQ_FONT_FIXED2D},
        {"no character per row", true, 8, 8, 0, KQ_FONT_FIXED2D},
        {"3D without a world", true, 8, 8, 2, KQ_FONT_FIXED3D},
        {"unknown type without a world", true, 8, 8, 2, 7},
    };
    for (const Case& c : cases) {
        kq_tbitmap* sheet = c.picture ? kq_bitmap_create("sheet", 16, 16, 32) : nullptr;
        EXPECT_EQ(kq_font_new("f", sheet, nullptr, nullptr, 'A', 4, c.charsizex, c.charsizey, 8.0f, 8.0f, c.nbcharx,
                              c.type),
                  nullptr)
            << c.what;
        EXPECT_EQ(kq_font_getnbfont(), 0) << c.what;
        // The refused call did not take the sheet over, so it is still the test's to free. Had
        // kq_font_new released it, this would be a second free.
        kq_bitmap_free(sheet);
    }
}

TEST_F(FontRecords, NewBeforeInstallIsRefused)
{
    kq_font_uninstall();
    kq_tbitmap* sheet = kq_bitmap_create("sheet", 16, 16, 32);
    // The picture and sizes are valid for a 2D font, which leaves the missing installation as the
    // reason for the refusal.
    EXPECT_EQ(kq_font_new("f", sheet, nullptr, nullptr, 'A', 4, 8, 8, 0.0f, 0.0f, 2, KQ_FONT_FIXED2D), nullptr);
    kq_bitmap_free(sheet);
    kq_font_install();
}

TEST_F(FontRecords, ATwoDimensionalFontPrintsAtItsCellSize)
{
    kq_tbitmap* sheet = kq_bitmap_create("sheet", 16, 10, 32);
    // The 30 x 40 asked for here and the 12 x 14 set next are both ignored: a 2D font keeps its 8
    // x 5 cell as screen size, so the pixel and screen conversions return their argument
    // unchanged.
    kq_tfont* font = kq_font_new("f", sheet, nullptr, nullptr, 'A', 4, 8, 5, 30.0f, 40.0f, 2, KQ_FONT_FIXED2D);
    kq_font_setscreensize(font, 12.0f, 14.0f);
    EXPECT_EQ(kq_font_getscreensizex(font), 8.0f);
    EXPECT_EQ(kq_font_getscreensizey(font), 5.0f);
    EXPECT_EQ(kq_font_pixeltoscreenx(font, 3.0f), 3.0f);
    EXPECT_EQ(kq_font_screentopixely(font, 2.5f), 2.5f);
    // The blank of a fixed font takes the whole cell, that of a proportional font half of it.
    EXPECT_EQ(kq_font_getproportionnalsizex(font, ' '), 8);
    EXPECT_EQ(kq_font_getproportionnalsizex(letters(KQ_FONT_PROPORTIONAL2D), ' '), 4);
}

TEST_F(FontRecords, ListLookupsFindFontsInOrderAndByNameWithoutCase)
{
    kq_tfont* first = letters(KQ_FONT_FIXED2D, "Title");
    kq_tfont* second = letters(KQ_FONT_FIXED2D, "body");
    EXPECT_EQ(kq_font_getindexedfont(0), first);
    EXPECT_EQ(kq_font_getindexedfont(1), second);
    EXPECT_EQ(kq_font_getindexedfont(2), nullptr);
    EXPECT_EQ(kq_font_getnextfont(first), second);
    EXPECT_EQ(kq_font_getnextfont(second), nullptr);
    EXPECT_EQ(kq_font_getnamedfont("TITLE"), first);
    EXPECT_EQ(kq_font_getnamedfont("Body"), second);
    // A name must match in full; the start of "Title" is not enough.
    EXPECT_EQ(kq_font_getnamedfont("tit"), nullptr);
    // Removing the first font moves the later ones down, so an index kept across a free may mean
    // another font.
    kq_font_free(first);
    EXPECT_EQ(kq_font_getindexedfont(0), second);
    EXPECT_EQ(kq_font_getnbfont(), 1);
}

TEST_F(FontRecords, LinksAreKeptOnceAndFreeingAFontUnlinksItEverywhere)
{
    kq_tfont* font = letters(KQ_FONT_FIXED2D);
    kq_tfont* other = letters(KQ_FONT_FIXED2D);
    kq_tfont* fallback = letters(KQ_FONT_FIXED2D);
    // A font linked to itself is ignored.
    kq_font_linkfont(font, font);
    EXPECT_EQ(kq_font_getnblinkedfont(font), 0);
    kq_font_linkfont(font, fallback);
    kq_font_linkfont(font, other);
    // The repeated link neither adds an entry nor moves the first one, so fallback stays at index
    // 0, before other.
    kq_font_linkfont(font, fallback);
    kq_font_linkfont(other, fallback);
    EXPECT_EQ(kq_font_getnblinkedfont(font), 2);
    EXPECT_EQ(kq_font_getlinkedfont(font, 0), fallback);
    EXPECT_EQ(kq_font_getlinkedfont(font, 1), other);
    EXPECT_EQ(kq_font_getlinkedfont(font, 2), nullptr);
    kq_font_unlinkfont(font, other);
    EXPECT_EQ(kq_font_getnblinkedfont(font), 1);
    // Freed, the fallback leaves no link behind to a dead font.
    kq_font_free(fallback);
    EXPECT_EQ(kq_font_getnblinkedfont(font), 0);
    EXPECT_EQ(kq_font_getnblinkedfont(other), 0);
}

TEST_F(FontRecords, FreeingAFontReleasesItsPictureAndThePicturesWrapper)
{
    kq_font_free(letters(KQ_FONT_FIXED2D)); // the list keeps its first block of cells
    // Counted after one font has come and gone, because the block that the list keeps would
    // otherwise look like a leak at the end.
    const int before = kq_lowmem_getnbusedblock();
    kq_tbitmap* sheet = glyphsheet(5, 8, 5, 2, [](int) { return kNoInk; });
    // The pointer is dropped on purpose: the wrapper belongs to the picture's record and must go
    // when the font frees that picture.
    new kq_bitmap(sheet);
    kq_tfont* font = kq_font_new("f", sheet, nullptr, nullptr, 'A', 5, 8, 5, 0.0f, 0.0f, 2, KQ_FONT_PROPORTIONAL2D);
    kq_font_linkfont(font, letters(KQ_FONT_FIXED2D));
    // Frees the linked font while font still links to it; the link has to be gone before font
    // itself is freed.
    kq_font_free(kq_font_getlinkedfont(font, 0));
    kq_font_free(font);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), before);
}

TEST_F(FontRecords, CharacterWidthsAreSetWithinTheCellAndABlankSetsTheBlankWidth)
{
    kq_tfont* font = letters(KQ_FONT_PROPORTIONAL2D);
    // Widths are held between 0 and the cell: 20 becomes 8 and -3 becomes 0. The font does not
    // hold 'z', so the third call changes nothing and 'z' keeps the blank's 4.
    kq_font_setproportionnalsizex(font, 'B', 20);
    kq_font_setproportionnalsizex(font, 'C', -3);
    kq_font_setproportionnalsizex(font, 'z', 1);
    EXPECT_EQ(widthsof(font, "ABCz"), std::vector<int>({3, 8, 0, 4}));
    kq_font_setproportionnalsizex(font, ' ', 6);
    // 'z' follows the new blank width, since characters outside the font have no width of their
    // own.
    EXPECT_EQ(widthsof(font, " z"), std::vector<int>({6, 6}));
    kq_font_setspacesizex(font, 99);
    EXPECT_EQ(kq_font_getproportionnalsizex(font, ' '), 8);
    // In a font that holds the blank, setting it sets its own width too.
    kq_tbitmap* sheet = kq_bitmap_create("sheet", 8, 8, 32);
    kq_tfont* withblank = kq_font_new("b", sheet, nullptr, nullptr, ' ', 1, 8, 8, 0.0f, 0.0f, 1, KQ_FONT_FIXED2D);
    kq_font_setproportionnalsizex(withblank, ' ', 5);
    EXPECT_EQ(kq_font_strgettextsize(withblank, " "), 5);
    // Reads the width table directly, as the measured text alone could not tell the character's
    // own entry from the blank width.
    EXPECT_EQ(*static_cast<int32_t*>(kq_xarray_getcell(withblank->width, 0, 0)), 5);
}

TEST_F(FontRecords, TheEffectTableHoldsAtMost512CellsAndSwitchesOnOnlyWhileItExists)
{
    kq_font_seteffecttablesize(600);
    EXPECT_EQ(kq_font_geteffecttablesize(), KQ_FONT_MAXEFFECT);
    kq_font_enableeffecttable();
    EXPECT_EQ(ptr_tglobalfont.effecttableswitch, 1);
    // Resizing switches the table off, so callers must enable it again after each change of size.
    kq_font_seteffecttablesize(2);
    EXPECT_EQ(ptr_tglobalfont.effecttableswitch, 0);
    kq_font_seteffecttablecell(1, 2.5f, 1, 2, 3, 4, 0.5f);
    // Index 2 is one past a table of two cells; the write is dropped and the table does not grow.
    kq_font_seteffecttablecell(2, 9.0f, 9, 9, 9, 9, 9.0f);
    const auto* cell = static_cast<kq_tfonteffect*>(kq_xarray_getcell(ptr_tglobalfont.effecttable, 1, 0));
    EXPECT_EQ(cell->offsety, 2.5f);
    EXPECT_EQ(cell->b, 4);
    EXPECT_EQ(kq_font_geteffecttablesize(), 2);
    kq_font_seteffecttablesize(0);
    // With no cells there is nothing to apply, so enabling leaves the switch at 0.
    kq_font_enableeffecttable();
    EXPECT_EQ(kq_font_geteffecttablesize(), 0);
    EXPECT_EQ(ptr_tglobalfont.effecttableswitch, 0);
}

TEST_F(FontRecords, NullFontsAnswerNothing)
{
    EXPECT_EQ(kq_font_gettype(nullptr), 0);
    EXPECT_EQ(kq_font_getscreensizey(nullptr), 0.0f);
    EXPECT_EQ(kq_font_pixeltoscreenx(nullptr, 4.0f), 0.0f);
    EXPECT_EQ(kq_font_getproportionnalsizex(nullptr, 'A'), 0);
    EXPECT_EQ(kq_font_getnextfont(nullptr), nullptr);
    EXPECT_EQ(kq_font_getnblinkedfont(nullptr), 0);
    EXPECT_EQ(kq_font_strgettextsize(nullptr, "A"), 0);
    EXPECT_EQ(kq_font_strgetwrapnbline(nullptr, "A", 8), 0);
    // These calls return nothing to compare; they pass by returning without touching the null
    // font.
    kq_font_free(nullptr);
    kq_font_linkfont(nullptr, nullptr);
    kq_font_strprint(nullptr, "A", 0.0f, 0.0f, 255, 255, 255, 255);
}

using FontClass = KqFontTest;

TEST_F(FontClass, WrappersBelongToTheirRecords)
{
    kq_font_free(letters(KQ_FONT_FIXED2D)); // the list keeps its first block of cells
    const int before = kq_lowmem_getnbusedblock();
    kq_font* made = kq_font::newfont("made", new kq_bitmap(kq_bitmap_create("s", 16, 10, 32)), nullptr, nullptr, 'A',
                                     4, 8, 5, 0.0f, 0.0f, 2, KQ_FONT_FIXED2D);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(kq_font::getnamedfont("MADE"), made);
    // The blank width can be set on a fixed font too: "A A" measures 8 + 3 + 8 = 19.
    made->setspacesizex(3);
    EXPECT_EQ(made->unicodegettextsize(units(u"A A")), 19);
    // A font made without a wrapper gets one on the first request, the same one afterwards.
    kq_tfont* bare = letters(KQ_FONT_FIXED2D, "bare");
    kq_font* wrapper = kq_font::getnamedfont("bare");
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(kq_font_getparentclass(bare), wrapper);
    EXPECT_EQ(kq_font::getnamedfont("bare"), wrapper);
    EXPECT_EQ(kq_font::getnamedfont("none"), nullptr);
    // Freeing the record deletes its wrapper, the glyph picture and the picture's wrapper.
    made->free();
    // Both wrappers are deleted along with their records, so neither pointer may be used after
    // this.
    wrapper->free();
    EXPECT_EQ(kq_lowmem_getnbusedblock(), before);
}

TEST_F(FontClass, NewFontWithoutAPictureMakesNoWrapper)
{
    // No font needs to be made and freed before counting here, because a refused font adds nothing
    // to the list.
    const int before = kq_lowmem_getnbusedblock();
    EXPECT_EQ(kq_font::newfont("none", nullptr, nullptr, nullptr, 'A', 4, 8, 5, 0.0f, 0.0f, 2, KQ_FONT_FIXED2D),
              nullptr);
    EXPECT_EQ(kq_font_getnbfont(), 0);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), before);
}

} // namespace
