// The paint program's drawing tools driven through the desk: the pixels each shape paints, the
// brush stamps, the fills' reach and similarity, the channel mask, the undo step and how a tool ends.
#include <algorithm>
#include <set>
#include <utility>

#include "engine/image/kq_bitmap.h"
#include "tests/engine/assettools/kq_quill_fixture.h"

namespace {

using QuillPixels = std::set<std::pair<int, int>>;

class KqQuillDraw : public KqQuillTest {
protected:
    // A black opaque 32-bit picture in place of the record's pictures, the brush colour opaque red,
    // draw mode flat.
    static void startblack(int sizex, int sizey)
    {
        kq_bitmap_free(ptr_tquill.picture);
        kq_bitmap_free(ptr_tquill.brush);
        kq_bitmap_free(ptr_tquill.undo);
        kq_tbitmap* picture = kq_bitmap_create("black", sizex, sizey, 32);
        kq_bitmap_drawbox(picture, 0, 0, sizex, sizey, 255, 0, 0, 0, 0, 255, 255, 255, 255);
        start(picture);
        ptr_tquill.drawmode = 0;
        kq_quill_setbrushcolor(255, 250, 0, 0);
    }

    // Runs the tool over the desk lines and gives the pixels it changed.
    static QuillPixels run(void (*tool)(), const QuillDesk& desk)
    {
        const std::vector<uint32_t> before = pixels(ptr_tquill.picture);
        script(desk.lines());
        tool();
        const std::vector<uint32_t> after = pixels(ptr_tquill.picture);
        const int sizex = kq_bitmap_getsizex(ptr_tquill.picture);
        QuillPixels changed;
        for (size_t i = 0; i < after.size(); ++i)
            if (after[i] != before[i]) changed.emplace(static_cast<int>(i) % sizex, static_cast<int>(i) / sizex);
        return changed;
    }

    // Whether a pixel within one of (x, y) was painted: the writers truncate float corners.
    static bool near(const QuillPixels& painted, int x, int y)
    {
        for (const auto& [px, py] : painted)
            if (std::abs(px - x) <= 1 && std::abs(py - y) <= 1) return true;
        return false;
    }

    static QuillPixels rectangle(int x0, int y0, int x1, int y1)
    {
        QuillPixels all;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) all.emplace(x, y);
        return all;
    }
};

TEST_F(KqQuillDraw, APointClickPaintsOnePixelOrOneStampAndADragAConnectedLine)
{
    startblack(16, 16);
    EXPECT_EQ(run(kq_quill_drawpoint, QuillDesk().click(3, 4).end()), (QuillPixels{{3, 4}}));

    QuillDesk drag;
    drag.hold(2, 8, "left").hold(4, 8, "left").hold(7, 8, "left").hold(7, 8, "none").end();
    const QuillPixels line = run(kq_quill_drawpoint, drag);
    EXPECT_EQ(line, rectangle(2, 8, 6, 8)) << "each frame's segment stops short of its end";

    ptr_tquill.brush = kq_bitmap_create("Brush", 3, 3, 32);
    kq_bitmap_drawbox(ptr_tquill.brush, 0, 0, 3, 3, 255, 0, 0, 200, 0, 255, 255, 255, 255);
    EXPECT_EQ(run(kq_quill_drawpoint, QuillDesk().click(12, 12).end()), rectangle(11, 11, 13, 13));
}

TEST_F(KqQuillDraw, TwoClicksDrawTheLineTheBoxAndTheSquareWhicheverCornerComesFirst)
{
    startblack(16, 16);
    EXPECT_EQ(run(kq_quill_drawline, QuillDesk().click(5, 5).click(5, 5).end()), (QuillPixels{{5, 5}}));
    startblack(16, 16);
    EXPECT_EQ(run(kq_quill_drawbox, QuillDesk().click(5, 7).click(2, 3).end()), rectangle(2, 3, 5, 7));

    startblack(16, 16);
    const QuillPixels square = run(kq_quill_drawsquare, QuillDesk().click(2, 3).click(9, 7).end());
    startblack(16, 16);
    EXPECT_EQ(run(kq_quill_drawsquare, QuillDesk().click(9, 3).click(2, 7).end()), square);
    QuillPixels outline = rectangle(2, 3, 9, 7);
    for (const auto& inside : rectangle(3, 4, 8, 6)) outline.erase(inside);
    // The line writer leaves one end of an edge to the next edge, and one corner to none.
    EXPECT_TRUE(std::includes(outline.begin(), outline.end(), square.begin(), square.end()));
    EXPECT_GE(square.size() + 1, outline.size());
}

// A press dragged and let go elsewhere gives the second point where two clicks would: the same
// shape, drawn at the release; a box, a line and a circle.
TEST_F(KqQuillDraw, ADragFromTheFirstPointDrawsTheShapeAtTheRelease)
{
    const auto drag = [](int x0, int y0, int x1, int y1) {
        QuillDesk desk;
        desk.hold(x0, y0, "none").hold(x0, y0, "left").hold((x0 + x1) / 2, (y0 + y1) / 2, "left").hold(x1, y1, "left");
        desk.hold(x1, y1, "none").end();
        return desk;
    };
    for (void (*tool)() : {kq_quill_drawbox, kq_quill_drawline, kq_quill_drawcircle}) {
        startblack(24, 24);
        const QuillPixels clicked = run(tool, QuillDesk().click(5, 7).click(12, 15).end());
        startblack(24, 24);
        EXPECT_EQ(run(tool, drag(5, 7, 12, 15)), clicked);
        EXPECT_FALSE(clicked.empty());
    }
}

TEST_F(KqQuillDraw, CirclesAndEllipsesAre32GonsOfThePointersOffset)
{
    struct Case {
        void (*tool)();
        int dx, dy;        // the second click's offset from the centre (20, 20)
        int rx, ry;        // the radii expected
    };
    for (const Case c : {Case{kq_quill_drawcircle, 10, 0, 10, 10}, Case{kq_quill_drawcircle, 6, 8, 10, 10},
                         Case{kq_quill_drawelipse, 3, -8, 3, 8}}) {
        startblack(41, 41);
        const QuillPixels figure = run(c.tool, QuillDesk().click(20, 20).click(20 + c.dx, 20 + c.dy).end());
        for (const auto& corner : {std::pair{20 + c.rx, 20}, std::pair{20, 20 + c.ry}, std::pair{20 - c.rx, 20},
                                   std::pair{20, 20 - c.ry}})
            EXPECT_TRUE(near(figure, corner.first, corner.second)) << c.rx << " " << c.ry << " at " << corner.first << "," << corner.second;
        for (const auto& [x, y] : figure) {
            EXPECT_LE(std::abs(x - 20), c.rx) << x << "," << y;
            EXPECT_LE(std::abs(y - 20), c.ry) << x << "," << y;
        }
        EXPECT_FALSE(near(figure, 20, 20));
    }
}

TEST_F(KqQuillDraw, TheCurvePassesThroughTheThirdClickAndStopsShortOfItsEnd)
{
    startblack(40, 20);
    const QuillPixels curve = run(kq_quill_drawcurve, QuillDesk().click(2, 12).click(36, 12).click(16, 4).end());
    EXPECT_TRUE(near(curve, 2, 12));
    EXPECT_TRUE(near(curve, 16, 4)) << "the middle point is sample 5";
    int rightmost = 0;
    for (const auto& [x, y] : curve) rightmost = std::max(rightmost, x);
    EXPECT_GT(rightmost, 28);
    EXPECT_LT(rightmost, 35) << "the curve ends at sample 8, short of the second click";
}

TEST_F(KqQuillDraw, FillReachesTheRowsOfTheClickedColumnOnly)
{
    startblack(8, 6);
    // A wall across column 2 at row 3: rows 4 and 5 are reachable round it, not through the column.
    kq_bitmap_drawbox(ptr_tquill.picture, 0, 3, 4, 1, 255, 0, 0, 255, 0, 255, 255, 255, 255);
    EXPECT_EQ(run(kq_quill_drawfill, QuillDesk().click(2, 1).end()), rectangle(0, 0, 7, 2));
}

TEST_F(KqQuillDraw, FillHMatchesByColourDistanceAtThePrecision)
{
    startblack(8, 2);
    // Greys of distance g * sqrt(3) from black: 164 is within 285.6, 165 is not.
    const int greys[8] = {165, 0, 164, 0, 164, 0, 165, 0};
    for (int x = 0; x < 8; ++x)
        kq_bitmap_drawpixel(ptr_tquill.picture, x, 0, 255, greys[x], greys[x], greys[x], 0, 255, 255, 255, 255);
    ptr_tquill.precision = 200;
    EXPECT_EQ(run(kq_quill_drawfillh, QuillDesk().click(3, 0).end()), rectangle(1, 0, 5, 0));
}

TEST_F(KqQuillDraw, LineFillsOnAUniformPictureStopAtItsEdges)
{
    struct Case {
        void (*tool)();
        QuillPixels painted;
    };
    for (const Case& c : {Case{kq_quill_drawfillh, rectangle(0, 4, 9, 4)}, Case{kq_quill_drawfillv, rectangle(6, 0, 6, 7)}}) {
        startblack(10, 8);
        ptr_tquill.precision = 100;
        EXPECT_EQ(run(c.tool, QuillDesk().click(6, 4).end()), c.painted);
    }
}

TEST_F(KqQuillDraw, ClearedChannelsAreLeftAndTheMaskAndAnUndoStepRemain)
{
    start(pattern(8, 8));
    ptr_tquill.drawmode = 0;
    kq_quill_setbrushcolor(255, 250, 0, 0);
    ptr_tquill.options &= ~KQ_QUILL_RED;
    kq_tbitmap* original = kq_bitmap_copy(ptr_tquill.picture);
    kq_bitmap_setglobalflag(5);
    run(kq_quill_drawbox, QuillDesk().click(1, 1).click(6, 6).end());
    EXPECT_EQ(kq_bitmap_getglobalflag(), 5);
    kq_bitmap_setglobalflag(15);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            int32_t a, r, g, b, a0, r0, g0, b0;
            kq_bitmap_getpixel(ptr_tquill.picture, x, y, &a, &r, &g, &b);
            kq_bitmap_getpixel(original, x, y, &a0, &r0, &g0, &b0);
            EXPECT_EQ(r, r0) << x << "," << y;
            const bool inside = x >= 1 && x <= 6 && y >= 1 && y <= 6;
            EXPECT_EQ(g, inside ? 0 : g0) << x << "," << y;
        }
    ASSERT_NE(ptr_tquill.undo, nullptr);
    EXPECT_EQ(pixels(ptr_tquill.undo), pixels(original));
    kq_bitmap_free(original);
}

TEST_F(KqQuillDraw, ARightPressWithTheLeftHeldDoesNotEndTheTool)
{
    startblack(16, 16);
    QuillDesk desk;
    desk.hold(1, 1, "left").hold(1, 1, "left right", 2).hold(1, 1, "none").click(9, 9).end();
    const QuillPixels painted = run(kq_quill_drawpoint, desk);
    EXPECT_TRUE(painted.count({9, 9}));
}

} // namespace
