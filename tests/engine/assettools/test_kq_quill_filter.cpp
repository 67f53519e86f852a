// The paint program's area filters driven through the desk: each rule on a small picture, the
// whole picture for one pixel clicked twice, the channel boxes and the mask given back.
#include <array>

#include "tests/engine/assettools/kq_quill_fixture.h"

namespace {

using QuillColour = std::array<int32_t, 4>;

// Pictures are built and read straight through the shared ptr_tquill record, while the filters
// themselves get their points from scripted desk input. A test therefore sets picture, options and
// brush first, queues the clicks, calls the filter and then compares pixels. Colours are in the
// order alpha, red, green, blue.
class KqQuillFilter : public KqQuillTest {
protected:
    // A picture of one colour, 32 bits, draw mode flat.
    static void startplain(int sizex, int sizey, QuillColour c)
    {
        // Cases in one test call this repeatedly, so the picture and undo copy of the previous
        // case are released before new ones take their place.
        kq_bitmap_free(ptr_tquill.picture);
        kq_bitmap_free(ptr_tquill.undo);
        kq_tbitmap* picture = kq_bitmap_create("plain", sizex, sizey, 32);
        kq_bitmap_drawbox(picture, 0, 0, sizex, sizey, c[0], c[1], c[2], c[3], 0, 255, 255, 255, 255);
        start(picture);
        ptr_tquill.drawmode = 0;
    }

    static QuillColour at(int x, int y)
    {
        QuillColour c{};
        kq_bitmap_getpixel(ptr_tquill.picture, x, y, &c[0], &c[1], &c[2], &c[3]);
        return c;
    }

    static void set(int x, int y, QuillColour c)
    {
        kq_bitmap_drawpixel(ptr_tquill.picture, x, y, c[0], c[1], c[2], c[3], 0, 255, 255, 255, 255);
    }

    // One area filtered: two corners, then the right click.
    static void area(void (*filter)(), int x0, int y0, int x1, int y1)
    {
        // The clicks must be queued before the call, because the filter reads them while it runs.
        script(QuillDesk().click(x0, y0).click(x1, y1).end().lines());
        filter();
    }
};

TEST_F(KqQuillFilter, EachRuleMakesItsPixelAndClickingOnePixelTwiceFiltersAll)
{
    struct Case {
        void (*filter)();
        QuillColour before, after;
    };
    // Grey is the root of the mean square: 255 * 255 / 3 = 21675, whose root is cut to 147. Adding
    // the brush to 100, 10, 250 gives 300, 110, 300, held at 255, 110, 255. Alpha from colour is
    // the plain mean, (10 + 20 + 31) / 3 = 20.
    for (const Case& c : {Case{kq_quill_filtermonochrome, {90, 255, 0, 0}, {90, 147, 147, 147}},
                          Case{kq_quill_filtermonochrome, {255, 255, 255, 255}, {255, 255, 255, 255}},
                          Case{kq_quill_filteraddcolor, {255, 100, 10, 250}, {255, 255, 110, 255}},
                          Case{kq_quill_filterrgbtoalpha, {255, 10, 20, 31}, {20, 10, 20, 31}},
                          Case{kq_quill_filteralphatorgb, {70, 10, 20, 31}, {70, 70, 70, 70}}}) {
        startplain(5, 4, c.before);
        kq_quill_setbrushcolor(255, 200, 100, 50);
        area(c.filter, 2, 2, 2, 2);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_EQ(at(x, y), c.after) << x << "," << y;
        EXPECT_NE(ptr_tquill.undo, nullptr);
    }
}

TEST_F(KqQuillFilter, AnAreaIsFilteredBetweenItsCornersInEitherOrder)
{
    startplain(6, 6, {70, 10, 20, 31});
    area(kq_quill_filteralphatorgb, 4, 3, 1, 1);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            // Both corners belong to the area, so 4 x 3 pixels change although the lower right
            // corner is clicked first.
            const bool inside = x >= 1 && x <= 4 && y >= 1 && y <= 3;
            const QuillColour expected = inside ? QuillColour{70, 70, 70, 70} : QuillColour{70, 10, 20, 31};
            EXPECT_EQ(at(x, y), expected) << x << "," << y;
        }
}

TEST_F(KqQuillFilter, SmoothWeighsTheCentreEightAndReadsTheAreaAsItWas)
{
    startplain(5, 5, {0, 0, 0, 0});
    set(2, 2, {160, 160, 160, 160});
    area(kq_quill_filtersmooth, 0, 0, 0, 0);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool centre = x == 2 && y == 2, next = std::abs(x - 2) <= 1 && std::abs(y - 2) <= 1;
            // The eight neighbours weigh one each and the divisor is 16: the centre becomes 8 *
            // 160 / 16 = 80, a neighbour 160 / 16 = 10. Filtering in place row by row would feed
            // four finished 10s into the centre and give 1320 / 16 = 82.
            const int32_t v = centre ? 80 : next ? 10 : 0;
            EXPECT_EQ(at(x, y), (QuillColour{v, v, v, v})) << x << "," << y;
        }
}

TEST_F(KqQuillFilter, AlphaToRgbHonoursTheChannelBoxes)
{
    struct Case {
        int32_t options;
        QuillColour after;
    };
    for (const Case& c : {Case{KQ_QUILL_ALPHA, {70, 10, 20, 31}}, Case{KQ_QUILL_RED, {70, 70, 20, 31}}}) {
        startplain(3, 3, {70, 10, 20, 31});
        // Plain assignment leaves a single box on. With alpha alone the pixel keeps its value,
        // since alpha is the source as well.
        ptr_tquill.options = c.options;
        area(kq_quill_filteralphatorgb, 1, 1, 1, 1);
        EXPECT_EQ(at(0, 2), c.after) << c.options;
    }
}

TEST_F(KqQuillFilter, ReplaceColourComparesRedGreenAndBlueOnly)
{
    startplain(4, 1, {255, 10, 20, 30});
    set(1, 0, {7, 10, 20, 30});
    set(2, 0, {255, 10, 20, 31});
    kq_quill_setbrushcolor(200, 1, 2, 3);
    // This filter takes one click more than area() sends. Pixel 1 differs in alpha alone and is
    // replaced, alpha included; pixel 2 is one off in blue and stays.
    script(QuillDesk().click(0, 0).click(0, 0).click(3, 0).end().lines());
    kq_quill_filterreplacecolor();
    EXPECT_EQ(at(0, 0), (QuillColour{200, 1, 2, 3}));
    EXPECT_EQ(at(1, 0), (QuillColour{200, 1, 2, 3}));
    EXPECT_EQ(at(2, 0), (QuillColour{255, 10, 20, 31}));
    EXPECT_EQ(at(3, 0), (QuillColour{200, 1, 2, 3}));
}

TEST_F(KqQuillFilter, ARightClickOnTheOutlineEndsTheFilterAndGivesTheMaskBack)
{
    startplain(4, 4, {70, 10, 20, 31});
    ptr_tquill.options = KQ_QUILL_RED;
    kq_bitmap_setglobalflag(9);
    // The pointer moves after the first corner without a second click, so the filter ends halfway.
    // The flag must still come back as 9, and red must still be 10, not 70.
    script(QuillDesk().click(0, 0).hold(3, 3, "none").end().lines());
    kq_quill_filteralphatorgb();
    EXPECT_EQ(kq_bitmap_getglobalflag(), 9);
    kq_bitmap_setglobalflag(15);
    EXPECT_EQ(at(0, 0), (QuillColour{70, 10, 20, 31}));
}

} // namespace
