// The paint program's palette tools: the default palette, gradients, grey, block copies, colour
// reduction, sorting, the colour count, the write rule of "Change palette" and the undo step.
#include <array>
#include <tuple>

#include "engine/core/kq_console.h"
#include "engine/core/kq_sys.h"
#include "tests/engine/assettools/kq_quill_fixture.h"
#include "tests/support/kq_consolering.h"

namespace {

using QuillEntry = std::array<int32_t, 4>;

// The hook is a plain function without an object to count in, so the count is global and SetUp
// clears it for each test.
int quill_consolshown;

int quill_consolhook(kq_tgelcontainer*, kq_tplugin*)
{
    ++quill_consolshown;
    return 0;
}

// Tests fill palette entries, choose the picks the tools work from, run one tool and read the
// entries back. The picture from SetUp has 8 bits, so its pixels are palette indices; tests that
// need another depth free it and start a new one.
class KqQuillPalette : public KqQuillTest {
protected:
    void SetUp() override
    {
        KqQuillTest::SetUp();
        use(kq_console_install, kq_console_uninstall);
        quill_consolshown = 0;
        kq_plugin_callbackinsert("kq_winbox_consolcb", quill_consolhook);
        start(kq_bitmap_create("picture", 4, 4, 8));
    }

    // The default argument is evaluated at each call, so it follows a picture replaced in the
    // middle of a test.
    static QuillEntry entry(int n, kq_tbitmap* picture = ptr_tquill.picture)
    {
        QuillEntry e{};
        kq_bitmap_getpalette(picture, n, &e[0], &e[1], &e[2], &e[3]);
        return e;
    }

    static void set(int n, QuillEntry e) { kq_bitmap_setpalette(ptr_tquill.picture, n, e[0], e[1], e[2], e[3]); }

    // Copy goes from last to current, the gradient spans those two, and the block copy takes old
    // to last as its source and current as its first target.
    static void picks(int old, int last, int current)
    {
        ptr_tquill.oldpalette = old;
        ptr_tquill.lastpalette = last;
        ptr_tquill.currentpalette = current;
    }
};

TEST_F(KqQuillPalette, TheDefaultPaletteIsSixteenBrightnessRowsOfColourVariants)
{
    kq_quill_colorsdefault();
    struct Case {
        int n;
        QuillEntry colour;
    };
    // Entry n lies in row n / 16, column n % 16. Column 10 is black in row 0 (entry 10) and white
    // in row 15 (15 * 16 + 10 = 250).
    for (const Case c : {Case{0, {255, 0, 135, 0}}, Case{10, {255, 0, 0, 0}}, Case{240, {255, 56, 255, 3}},
                         Case{250, {255, 255, 255, 255}}, Case{255, {255, 255, 184, 255}}})
        EXPECT_EQ(entry(c.n), c.colour) << c.n;
}

TEST_F(KqQuillPalette, GradientsRunFromTheLastPickTowardsTheCurrentOne)
{
    struct Case {
        int last, current;
        std::vector<int> greys; // entries 10 to 14 afterwards
    };
    // Steps are cut, not rounded: 255 / 4 = 63.75 gives 63, and 255 * 3 / 4 = 191.25 gives 191.
    // Picks 11 and 12 have nothing between them, so the row stays as it was set.
    for (const Case& c : {Case{10, 14, {0, 63, 127, 191, 255}}, Case{14, 10, {0, 63, 127, 191, 255}},
                          Case{11, 12, {0, 7, 7, 7, 255}}}) {
        // The 7s show up any entry between the ends that the gradient fails to write.
        for (int n = 10; n <= 14; ++n) set(n, {255, 7, 7, 7});
        set(10, {255, 0, 0, 0});
        set(14, {255, 255, 255, 255});
        if (c.last == 11) set(11, {255, 7, 7, 7});
        picks(0, c.last, c.current);
        kq_quill_colorsgradient();
        for (int n = 10; n <= 14; ++n)
            EXPECT_EQ(entry(n), (QuillEntry{255, c.greys[n - 10], c.greys[n - 10], c.greys[n - 10]}))
                << c.last << " to " << c.current << " entry " << n;
    }
}

TEST_F(KqQuillPalette, GreyEntriesAreTheColoursLengthSaturatingPastTwo255s)
{
    set(1, {255, 255, 255, 255});
    set(2, {100, 255, 0, 0});
    set(3, {255, 0, 0, 0});
    // The squares are summed and halved here, not divided by three as in the picture filter: 65025
    // / 2 has the root 180, and white would reach 312, so it is held at 255. Alpha 100 is kept.
    kq_quill_colorsmonochrome();
    EXPECT_EQ(entry(1), (QuillEntry{255, 255, 255, 255}));
    EXPECT_EQ(entry(2), (QuillEntry{100, 180, 180, 180}));
    EXPECT_EQ(entry(3), (QuillEntry{255, 0, 0, 0}));
}

TEST_F(KqQuillPalette, ABlockCopyTakesTheOldColoursAndDropsWhatPasses255)
{
    for (int n = 248; n < 256; ++n) set(n, {255, n, 256 - n, 1});
    // Six source entries, 250 to 255, would land on 253 to 258. The first three fit and the
    // targets 256 to 258 are left out.
    picks(250, 255, 253);
    kq_quill_colorscopyblock();
    EXPECT_EQ(entry(253), (QuillEntry{255, 250, 6, 1}));
    EXPECT_EQ(entry(254), (QuillEntry{255, 251, 5, 1}));
    EXPECT_EQ(entry(255), (QuillEntry{255, 252, 4, 1}));
    EXPECT_EQ(entry(252), (QuillEntry{255, 252, 4, 1}));

    picks(0, 3, 8);
    kq_quill_colorscopy();
    EXPECT_EQ(entry(8), entry(3));
}

TEST_F(KqQuillPalette, OrganizeSortsByTheSquaredLengthAndLeavesASortedPaletteAlone)
{
    // 37 and 11 are odd, so red and green each run through all 256 values once in a scrambled
    // order, and blue makes every colour distinct.
    for (int n = 0; n < 256; ++n) set(n, {255, (n * 37) % 256, (n * 11) % 256, n});
    kq_quill_colorsorganize();
    std::vector<QuillEntry> sorted;
    for (int n = 0; n < 256; ++n) sorted.push_back(entry(n));
    for (int n = 1; n < 256; ++n) {
        const auto key = [](const QuillEntry& e) { return e[0] * e[0] + e[1] * e[1] + e[2] * e[2] + e[3] * e[3]; };
        EXPECT_LE(key(sorted[n - 1]), key(sorted[n])) << n;
    }
    EXPECT_EQ(entry(0), (QuillEntry{255, 0, 0, 0}));
    // Different colours can have the same squared length, and a second sort must not swap those
    // either.
    kq_quill_colorsorganize();
    for (int n = 0; n < 256; ++n) EXPECT_EQ(entry(n), sorted[n]) << n;
}

TEST_F(KqQuillPalette, ReduceDithersOnlyWhenTheEngineAsksSo)
{
    for (const bool dithering : {false, true}) {
        // The key stays set once inserted, so the pass without dithering has to come first.
        if (dithering) kq_field_insertkey(kq_sys_getfield(), "kestrune_dithering", "1", "");
        kq_bitmap_free(ptr_tquill.picture);
        start(pattern(16, 16, 24));
        // The expected picture is made before the tool runs, because dithering needs the original
        // 24-bit pixels that the tool replaces.
        kq_tbitmap* expected = kq_bitmap_copy(ptr_tquill.picture);
        kq_bitmap_limitcolor(expected, 16);
        if (dithering) kq_bitmap_dither(expected, ptr_tquill.picture);
        quill_dialogs.values = {16};
        kq_quill_colorsreduce();
        EXPECT_EQ(kq_bitmap_getbitpixel(ptr_tquill.picture), 8);
        EXPECT_EQ(pixels(ptr_tquill.picture), pixels(expected)) << dithering;
        kq_bitmap_free(expected);
    }
    EXPECT_EQ(quill_dialogs.modifies.front(), "Number of colors 256");
}

TEST_F(KqQuillPalette, ScanPrintsTheColourCountAndShowsTheConsole)
{
    kq_bitmap_free(ptr_tquill.picture);
    start(kq_bitmap_create("two", 4, 4, 24));
    // One pixel differs from the fifteen left as created, which makes two colours.
    kq_bitmap_drawpixel(ptr_tquill.picture, 1, 2, 255, 9, 9, 9, 0, 255, 255, 255, 255);
    kq_quill_colorsscan();
    EXPECT_EQ(kq_consolelastrows(1).front(), "Number of colors in picture:2");
    EXPECT_EQ(quill_consolshown, 1);
    EXPECT_EQ(ptr_tquill.undo, nullptr);
}

TEST_F(KqQuillPalette, ChangePaletteMovesAnEightBitPicturesPixelsSoItKeepsItsLook)
{
    struct Case {
        int32_t options;
        uint8_t index; // of the pixels that used entry 5
    };
    // With the option on, pixels move from 5 to 6, which holds the same colour, before 5 turns
    // red. Without it they stay on 5 and change colour with it.
    for (const Case c : {Case{KQ_QUILL_CHANGEPALETTE, 6}, Case{0, 5}}) {
        kq_bitmap_free(ptr_tquill.picture);
        start(kq_bitmap_create("picture", 4, 4, 8));
        ptr_tquill.options |= c.options;
        std::fill_n(kq_bitmap_getpicture(ptr_tquill.picture), 16, uint8_t{5});
        set(5, {255, 10, 20, 30});
        set(6, {255, 10, 20, 30});
        set(9, {255, 200, 0, 0});
        picks(0, 9, 5);
        kq_quill_colorscopy();
        EXPECT_EQ(entry(5), (QuillEntry{255, 200, 0, 0}));
        EXPECT_EQ(kq_bitmap_getrawpixel(ptr_tquill.picture, 2, 2), c.index) << c.options;
    }
}

TEST_F(KqQuillPalette, EveryOperationButTheScanLeavesAnUndoSnapshot)
{
    picks(1, 2, 4);
    for (void (*operation)() : {kq_quill_colorsimport, kq_quill_colorsdefault, kq_quill_colorscopy,
                                kq_quill_colorsgradient, kq_quill_colorsmonochrome, kq_quill_colorscopyblock,
                                kq_quill_colorsreduce, kq_quill_colorsorganize}) {
        kq_bitmap_free(ptr_tquill.undo);
        // Cleared before each operation, so that a snapshot from the one before cannot satisfy the
        // check.
        ptr_tquill.undo = nullptr;
        // The picture carries over from one operation to the next, so the reference copy is taken
        // afresh each time.
        kq_tbitmap* before = kq_bitmap_copy(ptr_tquill.picture);
        operation();
        ASSERT_NE(ptr_tquill.undo, nullptr);
        EXPECT_EQ(pixels(ptr_tquill.undo), pixels(before));
        EXPECT_EQ(std::memcmp(kq_bitmap_getptrpalette(ptr_tquill.undo), kq_bitmap_getptrpalette(before),
                              KQ_BITMAP_PALETTEENTRIES),
                  0);
        kq_bitmap_free(before);
    }
}

} // namespace
