#include <limits>
#include <string>
#include <vector>

#include "engine/image/kq_drawmode.h"
#include "tests/engine/image/kq_screen_fixture.h"

namespace {

class ScreenDrawTest : public KqScreenTest {
protected:
    void SetUp() override
    {
        KqScreenTest::SetUp();
        usescreen(16, 12);
    }

    // How often each pixel was hit by drawing with `flatadd` red 8 on a black screen, rows from
    // the top.
    static std::vector<int> hits()
    {
        std::vector<int> counts;
        for (uint16_t p : pixels()) counts.push_back((p >> 11) & 0x1F);
        return counts;
    }
    static std::vector<int> hitmap(const std::vector<std::array<int, 3>>& hit)
    {
        return KqBitmapDrawTest::hitmap(kq_screen_getsizex(), kq_screen_getsizey(), hit);
    }
    static void line(float x1, float y1, float x2, float y2)
    {
        kq_screen_drawline(x1, y1, x2, y2, 255, 8, 0, 0, KQ_DRAW_FLATADD, 255, 255, 255, 255);
    }
    static void box(int x, int y, int sizex, int sizey)
    {
        kq_screen_drawbox(x, y, sizex, sizey, 255, 8, 0, 0, KQ_DRAW_FLATADD, 255, 255, 255, 255);
    }
};

TEST_F(ScreenDrawTest, PixelsAreStoredAsRgb565LowByteFirst)
{
    struct Case {
        int r, g, b;
        uint8_t low, high;
    };
    const Case cases[] = {{255, 255, 255, 0xFF, 0xFF}, {255, 0, 0, 0x00, 0xF8}, {0, 0, 255, 0x1F, 0x00},
                          {0, 255, 0, 0xE0, 0x07}, {300, -20, 7, 0x00, 0xF8}};
    for (const Case& c : cases) {
        kq_screen_drawpixel(3, 2, 255, c.r, c.g, c.b, KQ_DRAW_FLAT, 255, 255, 255, 255);
        EXPECT_EQ(bytesat(3, 2)[0], c.low) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(bytesat(3, 2)[1], c.high) << c.r << "," << c.g << "," << c.b;
    }
    kq_screen_drawpixel(15, 11, 255, 200, 100, 50, KQ_DRAW_FLAT, 255, 255, 255, 255);
    EXPECT_EQ(colourat(15, 11), (KqRgb{200, 100, 48}));
}

TEST_F(ScreenDrawTest, OffScreenPixelsAreNeitherDrawnNorRead)
{
    for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {16, 0}, {0, 12}, {0, -1}, {INT32_MIN, 3}})
        kq_screen_drawpixel(x, y, 255, 255, 255, 255, KQ_DRAW_FLAT, 255, 255, 255, 255);
    EXPECT_EQ(pixels(), std::vector<uint16_t>(16 * 12, 0));
    fill(0xFFFF);
    EXPECT_EQ(colourat(-1, 0), (KqRgb{0, 0, 0}));
    EXPECT_EQ(colourat(0, 12), (KqRgb{0, 0, 0}));
    EXPECT_EQ(colourat(15, 11), (KqRgb{248, 252, 248}));
}

// A single pixel writes its colour as it is in any unknown mode; lines and boxes draw nothing.
TEST_F(ScreenDrawTest, UnknownModes)
{
    for (int mode : {10, -1}) {
        fill(0);
        kq_screen_drawpixel(1, 1, 255, 255, 0, 0, mode, 0, 0, 0, 0);
        EXPECT_EQ(pixel(1, 1), rgb565(255, 0, 0)) << mode;
        kq_screen_drawline(0, 5, 15, 5, 255, 255, 255, 255, mode, 255, 255, 255, 255);
        kq_screen_drawbox(0, 6, 16, 6, 255, 255, 255, 255, mode, 255, 255, 255, 255);
        setpixel(1, 1, 0);
        EXPECT_EQ(pixels(), std::vector<uint16_t>(16 * 12, 0)) << mode;
    }
}

// Every mode over the destination (200, 100, 48) with the colour (a 200, 40, 200, 255) and the
// factors (128, 128, 255, 64), worked out by the mode table and stored at RGB565 precision.
TEST_F(ScreenDrawTest, EachModeCombinesColourAndScreen)
{
    const KqRgb expected[KQ_DRAW_NBMODE] = {
        {40, 200, 248},   {16, 200, 56}, {240, 252, 248}, {216, 252, 104}, {160, 0, 0},
        {176, 0, 0},      {40, 200, 248}, {16, 200, 56},  {136, 136, 128}, {128, 136, 48},
    };
    const uint16_t destination = rgb565(200, 100, 48);
    for (int mode = 0; mode < static_cast<int>(KQ_DRAW_NBMODE); ++mode) {
        fill(destination);
        kq_screen_drawpixel(4, 4, 200, 40, 200, 255, mode, 128, 128, 255, 64);
        EXPECT_EQ(colourat(4, 4), expected[mode]) << "pixel, mode " << mode;
        kq_screen_drawline(4, 8, 4, 8, 200, 40, 200, 255, mode, 128, 128, 255, 64);
        EXPECT_EQ(colourat(4, 8), expected[mode]) << "line, mode " << mode;
        kq_screen_drawbox(10, 2, 3, 3, 200, 40, 200, 255, mode, 128, 128, 255, 64);
        EXPECT_EQ(colourat(11, 3), expected[mode]) << "box, mode " << mode;
        EXPECT_EQ(colourat(13, 5), (KqRgb{200, 100, 48})) << "outside the box, mode " << mode;
    }
}

// Factors up to 192 act as given, 193 to 254 count one more, 255 and above 256.
TEST_F(ScreenDrawTest, FactorsAbove192CountOneMore)
{
    struct Case {
        int red, factor, stored;
    };
    const Case cases[] = {{53, 192, 32}, {53, 193, 40}, {200, 255, 200}, {200, 1000, 200}, {200, -5, 0}};
    for (const Case& c : cases) {
        kq_screen_drawpixel(0, 0, 255, c.red, 0, 0, KQ_DRAW_GOUR, 255, c.factor, 255, 255);
        EXPECT_EQ(colourat(0, 0)[0], c.stored) << c.red << " by " << c.factor;
    }
}

TEST_F(ScreenDrawTest, AlphaModes)
{
    // A full alpha at a full factor replaces the colour exactly.
    setpixel(0, 0, rgb565(248, 252, 248));
    kq_screen_drawpixel(0, 0, 255, 8, 4, 16, KQ_DRAW_FLATALPHA, 255, 255, 255, 255);
    EXPECT_EQ(colourat(0, 0), (KqRgb{8, 4, 16}));
    // 248 + ((128 * -248) >> 8) = 124, kept to five bits.
    setpixel(0, 0, rgb565(248, 0, 0));
    kq_screen_drawpixel(0, 0, 128, 0, 0, 0, KQ_DRAW_FLATALPHA, 255, 255, 255, 255);
    EXPECT_EQ(colourat(0, 0)[0], 120);
    // 200 + 100 = 255 at most, 248 stored.
    setpixel(0, 0, rgb565(200, 0, 0));
    kq_screen_drawpixel(0, 0, 255, 100, 0, 0, KQ_DRAW_FLATADD, 255, 255, 255, 255);
    EXPECT_EQ(colourat(0, 0)[0], 248);
}

TEST_F(ScreenDrawTest, BinaryModesNeedAlphaOf128)
{
    for (int mode : {static_cast<int>(KQ_DRAW_FLATBINARY), static_cast<int>(KQ_DRAW_GOURBINARY)}) {
        fill(0);
        kq_screen_drawpixel(0, 0, 127, 255, 255, 255, mode, 255, 255, 255, 255);
        kq_screen_drawbox(0, 1, 4, 1, 127, 255, 255, 255, mode, 255, 255, 255, 255);
        kq_screen_drawline(0, 2, 4, 2, 127, 255, 255, 255, mode, 255, 255, 255, 255);
        EXPECT_EQ(pixels(), std::vector<uint16_t>(16 * 12, 0)) << mode;
        kq_screen_drawpixel(0, 0, 128, 255, 255, 255, mode, 255, 255, 255, 255);
        kq_screen_drawbox(0, 1, 4, 1, 128, 255, 255, 255, mode, 255, 255, 255, 255);
        kq_screen_drawline(0, 2, 4, 2, 128, 255, 255, 255, mode, 255, 255, 255, 255);
        EXPECT_EQ(pixel(0, 0), 0xFFFF) << mode;
        EXPECT_EQ(pixel(3, 1), 0xFFFF) << mode;
        EXPECT_EQ(pixel(3, 2), 0xFFFF) << mode;
    }
}

// A line of n + 1 points steps by an (n + 1)th of its extent: the first pixel is met twice and
// the second end point is not reached.
TEST_F(ScreenDrawTest, LinePoints)
{
    line(0, 0, 10, 0);
    std::vector<std::array<int, 3>> expected = {{0, 0, 2}};
    for (int x = 1; x <= 9; ++x) expected.push_back({x, 0, 1});
    EXPECT_EQ(hits(), hitmap(expected));
    fill(0);
    line(5, 5, 5, 5);
    EXPECT_EQ(hits(), hitmap({{5, 5, 1}}));
}

TEST_F(ScreenDrawTest, LinesAreCutToTheScreenBeforeTheirPointsAreCounted)
{
    line(-10, 5, -1, 20);
    line(20, -3, 30, 40);
    line(-5, -1, 40, -0.5f);
    EXPECT_EQ(hits(), hitmap({}));
    // Cut to (0, 0)..(11, 11): 12 points from the top, the first pixel met twice.
    line(100, 100, -100, -100);
    std::vector<std::array<int, 3>> expected = {{0, 0, 2}};
    for (int i = 1; i <= 10; ++i) expected.push_back({i, i, 1});
    EXPECT_EQ(hits(), hitmap(expected));
    fill(0);
    line(-1e30f, 3, 1e30f, 3);
    kq_screen_drawline(0, 0, std::numeric_limits<float>::quiet_NaN(), 5, 255, 8, 0, 0, KQ_DRAW_FLATADD, 255, 255, 255,
                       255);
    const std::vector<int> counts = hits();
    int offrow = 0;
    for (size_t i = 0; i < counts.size(); ++i) offrow += i / 16 != 3 ? counts[i] : 0;
    EXPECT_EQ(offrow, 0);
}

TEST_F(ScreenDrawTest, BoxesClipExactly)
{
    struct Case {
        int x, y, sizex, sizey;
        int x1, y1, x2, y2; // the pixels filled: x1 <= x < x2, y1 <= y < y2
    };
    const Case cases[] = {
        {10, 10, -5, -5, 5, 5, 10, 10},  {-3, -2, 5, 4, 0, 0, 2, 2},      {14, 10, 8, 8, 14, 10, 16, 12},
        {-20, 0, 10, 5, 0, 0, 0, 0},     {16, 0, 5, 5, 0, 0, 0, 0},       {0, 0, 0, 5, 0, 0, 0, 0},
        {-5, -5, 100, 100, 0, 0, 16, 12}, {INT32_MAX, 0, INT32_MAX, 1, 0, 0, 0, 0}, {INT32_MIN, 0, -5, 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        fill(0);
        box(c.x, c.y, c.sizex, c.sizey);
        std::vector<std::array<int, 3>> expected;
        for (int y = c.y1; y < c.y2; ++y)
            for (int x = c.x1; x < c.x2; ++x) expected.push_back({x, y, 1});
        EXPECT_EQ(hits(), hitmap(expected)) << c.x << "," << c.y << " " << c.sizex << "x" << c.sizey;
    }
}

// Long runs are filled eight pixels or a packed pixel at a time; the result is the same as one
// pixel at a time.
TEST_F(ScreenDrawTest, LongRunsMatchSinglePixels)
{
    for (int mode = 0; mode < static_cast<int>(KQ_DRAW_NBMODE); ++mode) {
        fill(rgb565(100, 60, 200));
        kq_screen_drawpixel(0, 0, 190, 250, 120, 30, mode, 200, 100, 150, 250);
        const uint16_t single = pixel(0, 0);
        EXPECT_NE(single, rgb565(100, 60, 200)) << mode;
        kq_screen_drawbox(1, 1, 14, 3, 190, 250, 120, 30, mode, 200, 100, 150, 250);
        for (int y = 1; y < 4; ++y)
            for (int x = 1; x < 15; ++x) EXPECT_EQ(pixel(x, y), single) << mode << " at " << x << "," << y;
    }
}

} // namespace
