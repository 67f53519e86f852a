// The paint program's brush: discs hard and soft, areas cut and stamped, mirrors, the quarter
// turn, text brushes and the colour picker.
#include <cmath>
#include <tuple>

#include "engine/toolkit/kq_winbox.h"
#include "tests/engine/assettools/kq_quill_fixture.h"

namespace {

// Each test opens the paint program on a known picture with start, queues what the value editors,
// the text hook or the scripted desk will answer, and then calls one tool as a plain function. The
// tool runs to its end inside that call, so the answers must be in place first. Results are read
// back from the shared record ptr_tquill, mostly from its brush and picture, and quill_dialogs
// logs the prompts. quill_text is the state shared between the text test and the hook below.
std::string quill_text;

// Answers the text prompt by writing quill_text into the buffer passed as callback parameter 1.
// The string is read at the moment of the call, so a test sets it before it runs the operation.
int quill_texthook(kq_tgelcontainer*, kq_tplugin*)
{
    kq_str_copy(static_cast<char*>(kq_plugin_callbackgetvoidparameter(1)), quill_text.c_str());
    return 0;
}

class KqQuillBrush : public KqQuillTest {
protected:
    void SetUp() override
    {
        KqQuillTest::SetUp();
        kq_plugin_callbackinsert("kq_winbox_stringmodifycb", quill_texthook);
    }

    static int alphaat(kq_tbitmap* picture, int x, int y)
    {
        int32_t a, r, g, b;
        kq_bitmap_getpixel(picture, x, y, &a, &r, &g, &b);
        return a;
    }

    // Both sizes travel in one tuple, so a failed comparison shows width and height together.
    static std::tuple<int, int> size(kq_tbitmap* picture)
    {
        return {kq_bitmap_getsizex(picture), kq_bitmap_getsizey(picture)};
    }
};

TEST_F(KqQuillBrush, HardDiscsAreTwoRadiiWideWithClearCorners)
{
    start(pattern(4, 4));
    kq_quill_setbrushcolor(200, 10, 20, 30);
    for (const int radius : {1, 3, 8}) {
        quill_dialogs.values = {radius};
        kq_quill_brushcreate();
        kq_tbitmap* brush = ptr_tquill.brush;
        ASSERT_NE(brush, nullptr);
        ASSERT_EQ(size(brush), std::make_tuple(2 * radius, 2 * radius));
        EXPECT_EQ(kq_bitmap_getbitpixel(brush), 32);
        for (int y = 0; y < 2 * radius; ++y)
            for (int x = 0; x < 2 * radius; ++x) {
                // Well inside the rim opaque, well outside it clear.
                const double d = std::hypot(x + 0.5 - radius, y + 0.5 - radius);
                // The skipped band is one pixel either side of the rim. At radius 1 all four
                // pixels lie 0.71 from the centre, inside the band 0 to 2, so only the corner
                // check below tests that brush. At radius 3 the corners lie at 3.54, still under
                // 4, so only radius 8 tests the clear outside here.
                if (d > radius - 1.0 && d < radius + 1.0) continue;
                EXPECT_EQ(alphaat(brush, x, y), d < radius ? 200 : 0) << radius << " at " << x << "," << y;
            }
        // The line writer truncates the rim's ends, so the top right corner may take the rim's
        // first pixel; the other three stay clear from radius 3 on.
        const int far = 2 * radius - 1;
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{0, far}, std::pair{far, far}})
            EXPECT_EQ(alphaat(brush, x, y), radius == 1 ? 200 : 0) << radius << " at " << x << "," << y;
    }
    // The log holds the value offered, not the answer: the last answer was 8, yet the prompt still
    // offers 1, so a radius is not carried over to the next brush.
    EXPECT_EQ(quill_dialogs.modifies.back(), "Brush radius 1");
}

TEST_F(KqQuillBrush, ASmoothDiscFadesFromTheCentreToNothingAtTheRim)
{
    start(pattern(4, 4));
    kq_quill_setbrushcolor(200, 10, 20, 30);
    quill_dialogs.values = {10};
    kq_quill_brushcreatesmooth();
    kq_tbitmap* brush = ptr_tquill.brush;
    ASSERT_EQ(size(brush), std::make_tuple(20, 20));
    // The scaling costs the centre one step: 200 * 255 = 51000, and 51000 >> 8 = 199.
    EXPECT_EQ(alphaat(brush, 10, 10), (200 * 255) >> 8);
    EXPECT_GT(alphaat(brush, 10, 10), alphaat(brush, 14, 10));
    EXPECT_GT(alphaat(brush, 14, 10), alphaat(brush, 18, 10));
    // Distances run from pixel (10, 10) itself, not from between pixels as for the hard disc. Row
    // 0 and column 0 are therefore at least 10 away and clear, while column 19 is only 9 away on
    // the middle row.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (std::hypot(x - 10, y - 10) >= 10.0) {
                EXPECT_EQ(alphaat(brush, x, y), 0) << x << "," << y;
            }
}

TEST_F(KqQuillBrush, MoveCutsAnAreaStampsItOnceAndStartsOverWithoutABrush)
{
    start(pattern(32, 32));
    ptr_tquill.drawmode = 0;
    kq_quill_setbrushcolor(255, 255, 255, 255);
    // The copy is taken before any tool runs, because it serves both as proof that cutting changes
    // nothing and as the source for checking the stamp.
    kq_tbitmap* original = kq_bitmap_copy(ptr_tquill.picture);

    // Cut (12, 11)-(10, 10), then a right click while waiting to stamp keeps the cut brush.
    script(QuillDesk().click(12, 11).click(10, 10).end().lines());
    kq_quill_brushmove();
    ASSERT_NE(ptr_tquill.brush, nullptr);
    // Both clicked corners belong to the area, whichever comes first: 12 - 10 + 1 = 3 wide and 11
    // - 10 + 1 = 2 high.
    EXPECT_EQ(size(ptr_tquill.brush), std::make_tuple(3, 2));
    EXPECT_STREQ(kq_bitmap_getname(ptr_tquill.brush), "brush");
    EXPECT_EQ(pixels(ptr_tquill.picture), pixels(original)) << "the area cut out is not cleared";

    // Cut again, stamp centred at (20, 20): the top-left corner at (19, 19); then no brush.
    script(QuillDesk().click(10, 10).click(12, 11).click(20, 20).end().lines());
    kq_quill_brushmove();
    EXPECT_EQ(ptr_tquill.brush, nullptr);
    // The stamp's corner is the click less half the brush: 20 - 3 / 2 = 19 and 20 - 2 / 2 = 19.
    // The cut pixel (12, 11) thus lands on (21, 20).
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(kq_bitmap_getrawpixel(ptr_tquill.picture, 19 + x, 19 + y), kq_bitmap_getrawpixel(original, 10 + x, 10 + y));
    kq_bitmap_free(original);
}

TEST_F(KqQuillBrush, CopyStampsInEveryFrameTheLeftButtonIsHeld)
{
    start(kq_bitmap_create("black", 40, 8, 32));
    ptr_tquill.drawmode = 0;
    kq_quill_setbrushcolor(255, 255, 255, 255);
    kq_bitmap_drawpixel(ptr_tquill.picture, 0, 0, 255, 255, 255, 255, 0, 255, 255, 255, 255);
    QuillDesk desk;
    // Two clicks on the same pixel cut a 1 by 1 brush, the white one drawn above. The three held
    // frames then each stamp once, ten columns apart, so a line joining them would show up in the
    // check of row 4.
    desk.click(0, 0).click(0, 0).hold(10, 4, "left").hold(20, 4, "left").hold(30, 4, "left").hold(30, 4, "none").end();
    script(desk.lines());
    kq_quill_brushcopy();
    // Unlike a move, a copy keeps its brush after stamping.
    ASSERT_NE(ptr_tquill.brush, nullptr);
    EXPECT_EQ(size(ptr_tquill.brush), std::make_tuple(1, 1));
    for (int x = 0; x < 40; ++x)
        EXPECT_EQ(kq_bitmap_getrawpixel(ptr_tquill.picture, x, 4) != 0, x == 10 || x == 20 || x == 30) << x;
}

TEST_F(KqQuillBrush, MirrorsReflectAndTheTurnIsAQuarterClockwise)
{
    start(pattern(2, 2));
    ptr_tquill.drawmode = 0;
    ptr_tquill.brush = pattern(3, 2);
    const std::vector<uint32_t> brush = pixels(ptr_tquill.brush);
    kq_quill_brushmirrorh();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(kq_bitmap_getrawpixel(ptr_tquill.brush, 2 - x, y), brush[y * 3 + x]);
    // Mirroring twice must restore the brush, which also gives the vertical mirror the original to
    // start from.
    kq_quill_brushmirrorh();
    EXPECT_EQ(pixels(ptr_tquill.brush), brush);
    kq_quill_brushmirrorv();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(kq_bitmap_getrawpixel(ptr_tquill.brush, x, 1 - y), brush[y * 3 + x]);
    kq_quill_brushmirrorv();

    kq_quill_brushrotate();
    ASSERT_EQ(size(ptr_tquill.brush), std::make_tuple(2, 3));
    EXPECT_STREQ(kq_bitmap_getname(ptr_tquill.brush), "Brush");
    // Old pixel (x, y) goes to (1 - y, x): the top left (0, 0) becomes the top right (1, 0), and
    // (2, 1) becomes the bottom left (0, 2).
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(kq_bitmap_getrawpixel(ptr_tquill.brush, 1 - y, x), brush[y * 3 + x]);

    kq_bitmap_free(ptr_tquill.brush);
    ptr_tquill.brush = nullptr;
    // Without a brush each operation must return before it opens a value editor, which the empty
    // log of prompts shows for the two size commands.
    for (void (*operation)() : {kq_quill_brushmirrorh, kq_quill_brushmirrorv, kq_quill_brushrotate,
                                kq_quill_brushsetsize, kq_quill_brushchangesize})
        operation();
    EXPECT_EQ(ptr_tquill.brush, nullptr);
    EXPECT_EQ(quill_dialogs.modifies, std::vector<std::string>{});
}

TEST_F(KqQuillBrush, TextBrushesAreOneFontCellACharacter)
{
    start(pattern(2, 2));
    ASSERT_EQ(kq_winbox_getfontsizex(1), 8);
    ASSERT_EQ(kq_winbox_getfontsizey(1), 12);
    struct Case {
        const char* text;
        void (*operation)();
        int font;
        bool undo;
    };
    // An empty text still gives a brush one pixel wide and 12 high, as a width of 0 is raised to
    // 1; "ab" gives 16 by 12.
    for (const Case c : {Case{"ab", kq_quill_brushsettext, 1, false}, Case{"", kq_quill_brushsettext, 1, false},
                         Case{"abc", kq_quill_brushsetsmalltext, 0, true}}) {
        quill_text = c.text;
        // The undo picture is dropped before each case, so the check below sees only what this
        // operation left.
        kq_bitmap_free(ptr_tquill.undo);
        ptr_tquill.undo = nullptr;
        c.operation();
        const int width = std::max(1, kq_winbox_getfontsizex(c.font) * static_cast<int>(quill_text.size()));
        EXPECT_EQ(size(ptr_tquill.brush), std::make_tuple(width, kq_winbox_getfontsizey(c.font))) << c.text;
        EXPECT_EQ(ptr_tquill.undo != nullptr, c.undo) << c.text;
    }
}

TEST_F(KqQuillBrush, GetPointPicksTheIndexOfAnEightBitPictureOrStoresTheColour)
{
    kq_tbitmap* indexed = kq_bitmap_create("indexed", 4, 4, 8);
    // One byte a pixel, row by row: 2 * 4 + 1 is the pixel (1, 2) clicked below.
    kq_bitmap_getpicture(indexed)[2 * 4 + 1] = 17;
    start(indexed);
    ptr_tquill.lastpalette = 3;
    ptr_tquill.currentpalette = 9;
    ptr_tquill.brush = kq_bitmap_create("Brush", 2, 2, 32);
    script(QuillDesk().click(1, 2).end().lines());
    kq_quill_brushgetpoint();
    // The indices move down one place: old takes the former last 3, last takes the former current
    // 9, and current takes the picked 17.
    EXPECT_EQ(std::make_tuple(ptr_tquill.oldpalette, ptr_tquill.lastpalette, ptr_tquill.currentpalette),
              std::make_tuple(3, 9, 17));
    EXPECT_EQ(ptr_tquill.brush, nullptr);
    int32_t a, r, g, b;
    kq_bitmap_getpalette(indexed, 17, &a, &r, &g, &b);
    EXPECT_EQ(std::make_tuple(ptr_tquill.alpha, ptr_tquill.red, ptr_tquill.green, ptr_tquill.blue),
              std::make_tuple(a, r, g, b));

    kq_bitmap_free(ptr_tquill.picture);
    kq_tbitmap* truecolour = kq_bitmap_create("truecolour", 4, 4, 24);
    kq_bitmap_drawpixel(truecolour, 3, 0, 255, 90, 60, 30, 0, 255, 255, 255, 255);
    start(truecolour);
    // Beyond 8 bits there is no index to pick, so the clicked colour is written into the current
    // palette slot, 40, and the slot number stays.
    ptr_tquill.currentpalette = 40;
    script(QuillDesk().click(3, 0).end().lines());
    kq_quill_brushgetpoint();
    kq_bitmap_getpalette(truecolour, 40, &a, &r, &g, &b);
    EXPECT_EQ(std::make_tuple(a, r, g, b), std::make_tuple(255, 90, 60, 30));
    EXPECT_EQ(ptr_tquill.currentpalette, 40);
}

} // namespace
