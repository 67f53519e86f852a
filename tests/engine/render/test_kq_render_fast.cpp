// Fast debug drawing into the 2D screen: pixel-exact frames of a line, a circle, a rectangle and two
// characters in a 16 x 12 clip window at (100, 50); the window's edges, the depth limits of the 3D
// forms, the text rows, and lines or text that must draw nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/image/kq_bitmap.h"
#include "engine/script/kq_zad.h"
#include "engine/image/kq_winbox_font.h"
#include "tests/engine/render/kq_render_fixture.h"
#include "tests/support/kq_zadasm.h"

namespace {

// Checks the fast drawing functions pixel by pixel in the 16-bit screen buffer. The fixture sets a
// small clip window, and drawn clears the screen, runs a drawing, turns the window into rows of
// characters and checks that nothing was set outside it. Drawing coordinates are relative to the
// window's corner, while pixel takes screen ones. The pixels stay on the screen after drawn, so
// tests can follow it with setpixels or pixel. The 3D fixture compares projected forms with flat
// ones drawn at a position it works out itself.
constexpr int kX = 100, kY = 50, kW = 16, kH = 12;
constexpr int kWhite = 0xFFFF;
// What white glyph pixels become: each component scaled by the colour's widened to 8 bits.
constexpr uint16_t kWhiteText = 0xF7DE, kGreyText = 0x7BEF;
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Glyph designs drawn into the sheet: '#' white and opaque, '+' grey and opaque, 'a' white at alpha
// 192 (not drawn), 'b' grey at alpha 193 (drawn). The sheet becomes 8-bit: the two alphas take
// colours apart so that they keep palette entries of their own.
const std::map<char, std::vector<std::string>> kGlyphs = {
    {'A', {".##.", "#..#", "####", "#..#"}}, // advance 3 + 3
    {'B', {"##", "#+", "#a", "#b"}},         // advance 1 + 3
    {'.', {"#"}},
};

class FastDraw : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        installform(Form::Screen);
        // The bounds are inclusive: columns 100 to 115 and rows 50 to 61. The far limit of 1000 is
        // what the circles' depth cases rely on.
        kq_eng3d_setclipping(kX, kX + kW - 1, kY, kY + kH - 1, 1000);
        use([] {}, kq_winbox_freefont);
        clear();
    }

    static void clear()
    {
        std::fill_n(kq_screen_getbuffer(), kScreenWidth * kScreenHeight, uint16_t{0});
    }

    static uint16_t pixel(int x, int y) { return kq_screen_getbuffer()[y * kScreenWidth + x]; }

    // The window, a character a pixel: '.' for 0, '#' for white (or white text), '+' grey text.
    static std::vector<std::string> frame()
    {
        std::vector<std::string> rows;
        for (int y = kY; y < kY + kH; ++y) {
            std::string row;
            for (int x = kX; x < kX + kW; ++x) {
                const uint16_t p = pixel(x, y);
                // A '?' stands for a colour the expected frames do not contain, so a wrong shade
                // fails the comparison and still counts as a set pixel in drawn.
                row += p == 0 ? '.' : p == kWhite || p == kWhiteText ? '#' : p == kGreyText ? '+' : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }

    static int setpixels()
    {
        const uint16_t* screen = kq_screen_getbuffer();
        // Counts nonzero pixels over the whole screen, so drawing in colour 0 would go unnoticed.
        return static_cast<int>(std::count_if(screen, screen + kScreenWidth * kScreenHeight, [](uint16_t p) { return p != 0; }));
    }

    // What a drawing leaves in the window; nothing may reach the screen outside it.
    std::vector<std::string> drawn(const std::function<void()>& draw)
    {
        clear();
        draw();
        const std::vector<std::string> rows = frame();
        int inside = 0;
        for (const std::string& row : rows) inside += static_cast<int>(std::count_if(row.begin(), row.end(), [](char c) { return c != '.'; }));
        EXPECT_EQ(setpixels(), inside) << "pixels outside the window";
        return rows;
    }

    // Three copies of a 32-bit sheet of 8 x 12 cells, 16 to a row, holding kGlyphs, as fonts 0 to 2.
    static void insertfonts(int count = 3)
    {
        for (int n = 0; n < count; ++n) {
            kq_tbitmap* sheet = kq_bitmap_create("sheet", 128, 72, 32);
            for (const auto& [c, rows] : kGlyphs) {
                // The cell number counts from the sheet's first character, sixteen to a row: 'A'
                // is 33 places on, so its cell is column 1 of row 2 and starts at pixel (8, 24).
                const int k = c - KQ_WINBOX_FIRSTCHAR;
                for (size_t y = 0; y < rows.size(); ++y)
                    for (size_t x = 0; x < rows[y].size(); ++x) {
                        const char ink = rows[y][x];
                        if (ink == '.') continue;
                        // Four bytes a pixel on a sheet 128 wide; byte 0 is alpha and the other
                        // three carry the grey level.
                        uint8_t* p = sheet->picture + 4 * ((k / 16 * 12 + y) * 128 + k % 16 * 8 + x);
                        const uint8_t level = ink == '+' || ink == 'b' ? 128 : 255;
                        p[0] = ink == 'a' ? 192 : ink == 'b' ? 193 : 255;
                        p[1] = p[2] = p[3] = level;
                    }
            }
            ASSERT_EQ(kq_winbox_insertfont(sheet, 8, 12, KQ_WINBOX_FONTPROPORTIONAL), n);
        }
    }
};

using Frame = std::vector<std::string>;

TEST_F(FastDraw, ALineIsCutAtTheWindowAndHasItsLongestSidePlusOnePixels)
{
    // The line moves down one row every four columns, entering at (0, 3) and leaving at (15,
    // 6.75). Its 16 samples lie 15/16 of a column apart, the last near x = 14.06, so the final run
    // has three pixels and column 15 stays empty.
    EXPECT_EQ(drawn([] { kq_render_fastline2d(-4, 2, 20, 8, kWhite); }), (Frame{
                                                                            "................",
                                                                            "................",
                                                                            "................",
                                                                            "####............",
                                                                            "....####........",
                                                                            "........####....",
                                                                            "............###.",
                                                                            "................",
                                                                            "................",
                                                                            "................",
                                                                            "................",
                                                                            "................",
                                                                        }));
    // This holds for a slanted line; a level one may give other pixels when its ends are swapped.
    EXPECT_EQ(drawn([] { kq_render_fastline2d(20, 8, -4, 2, kWhite); }), drawn([] {
                  kq_render_fastline2d(-4, 2, 20, 8, kWhite);
              })) << "either end first";
}

TEST_F(FastDraw, ACircleIsThirtyTwoLines)
{
    // The extremes are columns 3 and 12 and rows 1 and 10. Column 12 is touched in row 5 alone and
    // row 10 not at all, so the expected outline is not symmetrical.
    EXPECT_EQ(drawn([] { kq_render_fastsphere2d(7.5f, 5.5f, 4.5f, kWhite); }), (Frame{
                                                                                  "................",
                                                                                  "....#######.....",
                                                                                  "...##.....##....",
                                                                                  "...#.......#....",
                                                                                  "...#.......#....",
                                                                                  "...#........#...",
                                                                                  "...#.......#....",
                                                                                  "...#.......#....",
                                                                                  "...##.....##....",
                                                                                  "....###.###.....",
                                                                                  "................",
                                                                                  "................",
                                                                              }));
}

TEST_F(FastDraw, PointsAndShortLinesAtTheWindowsEdges)
{
    struct Case {
        const char* what;
        std::function<void()> draw;
        int pixels;
    };
    // Coordinates are cut to whole pixels, so 15.9 and 11.9 still fall on the last column and row
    // while 16 and 12 are outside. A line of length 0 still gets its plus-one pixel.
    const Case cases[] = {
        {"point on the right edge", [] { kq_render_fastpoint2d(15.9f, 11.9f, kWhite); }, 1},
        {"point past the right edge", [] { kq_render_fastpoint2d(16, 0, kWhite); }, 0},
        {"point past the bottom edge", [] { kq_render_fastpoint2d(0, 12, kWhite); }, 0},
        {"point left of the window", [] { kq_render_fastpoint2d(-1, 0, kWhite); }, 0},
        {"zero-length line", [] { kq_render_fastline2d(3.5f, 4.5f, 3.5f, 4.5f, kWhite); }, 1},
        {"line left of the window", [] { kq_render_fastline2d(-9, -3, -1, 20, kWhite); }, 0},
        {"line above the window", [] { kq_render_fastline2d(-9, -3, 30, -1, kWhite); }, 0},
        // 16 steps of 15/16 pixel from the left edge: the first two on one pixel, the right edge missed.
        {"line across the whole window", [] { kq_render_fastline2d(-100, 3, 100, 3, kWhite); }, kW - 1},
    };
    for (const Case& c : cases) {
        drawn(c.draw);
        EXPECT_EQ(setpixels(), c.pixels) << c.what;
    }
    drawn([] { kq_render_fastpoint2d(15, 11, 0x1234); });
    EXPECT_EQ(pixel(kX + 15, kY + 11), 0x1234) << "the colour as given";
}

TEST_F(FastDraw, LinesWithAnEndThatIsNotFiniteDrawNothing)
{
    const kq_teng3dmatrix plain = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    // The 3D cases sit at depth 10, well inside the depth limits, so a blank screen comes from the
    // bad value. For the finite ends, 3e38 - (-3e38) = 6e38 exceeds a float's largest value, about
    // 3.4e38, and becomes infinite.
    const std::function<void()> cases[] = {
        [] { kq_render_fastline2d(kNan, 3, 5, 5, kWhite); },
        [] { kq_render_fastline2d(2, 3, 5, kNan, kWhite); },
        [] { kq_render_fastline2d(2, 3, kInf, 5, kWhite); },
        [] { kq_render_fastline2d(-kInf, 3, kInf, 3, kWhite); },
        [] { kq_render_fastline2d(2, -kInf, 2, 5, kWhite); },
        // Finite ends whose cut with an edge overflows.
        [] { kq_render_fastline2d(-3e38f, 0, 3e38f, 5, kWhite); },
        [] { kq_render_fastline2d(0, -3e38f, 5, 3e38f, kWhite); },
        [] { kq_render_fastsphere2d(5, 5, kInf, kWhite); },
        [&plain] { kq_render_fastline3d(0, 0, 0, &plain, kNan, 0, 10, 1, 1, 10, kWhite); },
        [&plain] { kq_render_fastline3d(0, 0, 0, &plain, 0, 0, 10, kInf, 1, 10, kWhite); },
        [&plain] { kq_render_fastbox3d(0, 0, 0, &plain, 0, 0, 10, kInf, 1, 1, kWhite); },
        [&plain] { kq_render_fastsphere3d(0, 0, 0, &plain, 0, 0, 10, kNan, kWhite); },
    };
    int n = 0;
    for (const auto& draw : cases) {
        drawn(draw);
        EXPECT_EQ(setpixels(), 0) << "case " << n++;
    }
}

TEST_F(FastDraw, ScriptRectangleOutlineIsFourLines)
{
    use([] { kq_zad_install(); },
        [] {
            kq_zad_freeall();
            kq_zad_uninstall();
        });
    // Centre (5, 8) and half sizes 8 and 6 put the sides at x -3 and 13 and y 2 and 14. The left
    // and bottom sides miss the window, leaving two. The right one is cut to rows 2 to 11 and
    // sampled 10 times 0.9 apart, ending at 10.1, so row 11 stays empty.
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
label start
  callcfunction kq_render_fastbox2d,5.0,8.0,8.0,6.0,65535
  ret
)",
                                      kq_render_ginstall);
    EXPECT_EQ(drawn([gel] { kq_zad_execute(gel, kq_zadasm_label(gel, "start"), 0, 0.0f, 0); }), (Frame{
                  "................",
                  "................",
                  "##############..",
                  ".............#..",
                  ".............#..",
                  ".............#..",
                  ".............#..",
                  ".............#..",
                  ".............#..",
                  ".............#..",
                  ".............#..",
                  "................",
              }));
}

TEST_F(FastDraw, TextTakesFontTwoGlyphsAboveAlpha192InTheWidenedColour)
{
    insertfonts();
    int32_t alpha[2], r, g, b;
    // Pixel (17, 26) belongs to 'B', whose cell starts at (16, 24): it is the 'a' of the third
    // row, with the 'b' right below. The check makes sure that the 8-bit sheet still tells 192
    // from 193 before the drawing relies on it.
    kq_bitmap_getpixel(ptr_twinboxfont.font[2].picture, 17, 26, &alpha[0], &r, &g, &b);
    kq_bitmap_getpixel(ptr_twinboxfont.font[2].picture, 17, 27, &alpha[1], &r, &g, &b);
    ASSERT_EQ((std::vector<int32_t>{alpha[0], alpha[1]}), (std::vector<int32_t>{192, 193}));
    // Text is centred by whole cells: two of 8 x 12 about (8, 6) start at (0, 0). Glyphs then
    // follow by their own advance, so 'B' begins in column 6. Its 'a' pixel at alpha 192 is blank
    // and its 'b' shows grey.
    EXPECT_EQ(drawn([] { kq_render_fastprint2d(8, 6, "AB", kWhite); }), (Frame{
                                                                            ".##...##........",
                                                                            "#..#..#+........",
                                                                            "####..#.........",
                                                                            "#..#..#+........",
                                                                            "................",
                                                                            "................",
                                                                            "................",
                                                                            "................",
                                                                            "................",
                                                                            "................",
                                                                            "................",
                                                                            "................",
                                                                        }));
    // A character outside 32..127 is a '.'.
    const char odd[] = {static_cast<char>(200), '\n', 0};
    // Both characters become dots, each advancing 0 + 3 columns, so the second lands in column 3.
    // Where char is signed, 200 arrives as a negative value.
    EXPECT_EQ(drawn([&odd] { kq_render_fastprint2d(8, 6, odd, kWhite); }).front(), "#..#............");
    struct Case {
        int colour;
        uint16_t pixel;
    };
    // Red 31 widens to 248, and 255 x 248 / 256 = 247 has 30 as its top five bits, so 0xF800 gives
    // 0xF000. In 0x0841 red and blue are 1: each widens to 8, scales to 7 and drops to 0, while
    // green 2 widens to 8, scales to 7 and keeps 1 in its six bits, giving 0x0020.
    for (const Case& c : {Case{0xF800, 0xF000}, Case{0x07E0, 0x07C0}, Case{0x001F, 0x001E}, Case{0x0841, 0x0020}}) {
        drawn([&c] { kq_render_fastprint2d(4, 6, ".", c.colour); });
        EXPECT_EQ(pixel(kX, kY), c.pixel) << std::hex << c.colour;
    }
}

TEST_F(FastDraw, NoTextWithoutFontTwoOrWithASheetNarrowerThanACell)
{
    insertfonts(2);
    drawn([] { kq_render_fastprint2d(8, 6, "AB", kWhite); });
    EXPECT_EQ(setpixels(), 0);
    ASSERT_EQ(kq_winbox_insertfont(kq_bitmap_create("narrow", 4, 72, 32), 4, 12, KQ_WINBOX_FONTPROPORTIONAL), 2);
    // Widened after the insert: a 4-pixel sheet holds 4 / 8 = 0 whole cells a row, so no character
    // has a place on it and a cell count used as a divisor would be 0.
    ptr_twinboxfont.font[2].sizex = 8;
    drawn([] { kq_render_fastprint2d(8, 6, "AB", kWhite); });
    EXPECT_EQ(setpixels(), 0);
}

TEST_F(FastDraw, PrintedLinesGoDownTwelveRowsAFrame)
{
    insertfonts();
    // The window grows to 100 x 100 so that three rows of text fit; drawn is not used because its
    // frame covers 16 x 12.
    kq_eng3d_setclipping(kX, kX + 99, kY, kY + 99, 1000);
    // "A" is centred 4 pixels right of the window's edge plus 2: its glyph's top-left ink is at
    // column 1 of the cell.
    for (int row : {0, 12, 24}) {
        EXPECT_EQ(ptr_teng3d->fastprintline, row);
        kq_render_fastprint("A", kWhite);
        EXPECT_EQ(pixel(kX + 3, kY + 2 + row), kWhiteText) << row;
    }
    // 'A' has 2 + 2 + 4 + 2 = 10 ink pixels, so an overlap or a clipped row would lower the total.
    EXPECT_EQ(setpixels(), 3 * 10);
    // The flush puts the text row back to 0. The screen is cleared after it, so the pixel found at
    // the top comes from the new print.
    kq_eng3d_flush();
    EXPECT_EQ(ptr_teng3d->fastprintline, 0);
    clear();
    kq_render_fastprint("A", kWhite);
    EXPECT_EQ(pixel(kX + 3, kY + 2), kWhiteText);
}

// Supplies a turned camera and the test's own projection, so an exchanged axis or a wrong sign in
// the 3D forms shows as a shifted drawing.
class FastDraw3d : public FastDraw {
protected:
    // A camera at (1, 2, -10) turned a quarter about z: camera x = -(world y - 2), camera y =
    // world x - 1, depth = world z + 10.
    const kq_teng3dmatrix turn = {{0, -1, 0, 1, 0, 0, 0, 0, 1}};

    // The window position of a world point and the scale at its depth.
    static void project(float x, float y, float z, float* wx, float* wy, float* s)
    {
        // Camera x and y are scaled by 1 / (depth x projection) and moved to the screen centre; kX
        // and kY come off because the flat forms take window coordinates.
        const kq_teng3d& e = *ptr_teng3d;
        *s = 1.0f / ((z + 10) * e.projection);
        *wx = -(y - 2) * *s + e.centerx - kX;
        *wy = (x - 1) * *s + e.centery - kY;
    }
};

TEST_F(FastDraw3d, EachFormDrawsItsFlatFormAtTheProjectedPoint)
{
    insertfonts();
    float wx, wy, s;
    // Depth is 20 + 10 = 30, camera x is 0.5 and camera y is -0.8. The scale s also turns the
    // circle's radius of 12 into pixels.
    project(0.2f, 1.5f, 20, &wx, &wy, &s);
    struct Case {
        const char* what;
        std::function<void()> flat, projected;
    };
    const Case cases[] = {
        {"point", [&] { kq_render_fastpoint2d(wx, wy, kWhite); },
         [&] { kq_render_fastpoint3d(1, 2, -10, &turn, 0.2f, 1.5f, 20, kWhite); }},
        {"circle", [&] { kq_render_fastsphere2d(wx, wy, 12 * s, kWhite); },
         [&] { kq_render_fastsphere3d(1, 2, -10, &turn, 0.2f, 1.5f, 20, 12, kWhite); }},
        {"text", [&] { kq_render_fastprint2d(wx, wy, "AB", kWhite); },
         [&] { kq_render_fastprint3d(1, 2, -10, &turn, 0.2f, 1.5f, 20, "AB", kWhite); }},
    };
    for (const Case& c : cases) {
        const Frame flat = drawn(c.flat);
        // Guards against two blank frames comparing equal.
        EXPECT_GT(setpixels(), 0) << c.what;
        EXPECT_EQ(drawn(c.projected), flat) << c.what;
    }
}

TEST_F(FastDraw3d, ABoxIsItsTwelveEdges)
{
    // A turn that shows no edge level on the screen, where a line's pixels depend on its direction.
    const kq_teng3dmatrix askew = {{0.8f, -0.6f, 0, 0.6f, 0.8f, 0, 0, 0, 1}};
    // With the camera at z -10 the box's centre is at depth 15 and its faces at 11 and 19, so the
    // near limit cuts no edge.
    const float x = 1.5f, y = 2.5f, z = 5, hx = 12, hy = 9, hz = 4;
    const Frame box = drawn([&] { kq_render_fastbox3d(1, 2, -10, &askew, x, y, z, hx, hy, hz, kWhite); });
    const Frame edges = drawn([&] {
        for (int axis = 0; axis < 3; ++axis)
            for (int a : {-1, 1})
                for (int b : {-1, 1}) {
                    float from[3] = {x, y, z}, to[3] = {x, y, z}, half[3] = {hx, hy, hz};
                    // The other two axes, whose signs a and b pick one of four parallel edges;
                    // three axes make the twelve.
                    const int p = (axis + 1) % 3, q = (axis + 2) % 3;
                    from[axis] -= half[axis], to[axis] += half[axis];
                    from[p] += a * half[p], to[p] += a * half[p];
                    from[q] += b * half[q], to[q] += b * half[q];
                    kq_render_fastline3d(1, 2, -10, &askew, from[0], from[1], from[2], to[0], to[1], to[2], kWhite);
                }
    });
    EXPECT_GT(setpixels(), 20);
    EXPECT_EQ(box, edges);
}

TEST_F(FastDraw3d, DepthLimitsOfEachForm)
{
    insertfonts();
    // An unturned camera at the origin makes a point's z its depth.
    const kq_teng3dmatrix plain = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    struct Case {
        const char* what;
        std::function<void()> draw;
        bool seen;
    };
    // The limits differ by form. Points go from 1 to 8388352, and 8388352.5 is the next float
    // above that. A line is kept when one end is in front. Circles stop at the clip distance of
    // 1000 set in the fixture, while text still shows at 1e7.
    const Case cases[] = {
        {"point nearer than 1", [&] { kq_render_fastpoint3d(0, 0, 0, &plain, 0, 0, 0.99f, kWhite); }, false},
        {"point at 1", [&] { kq_render_fastpoint3d(0, 0, 0, &plain, 0, 0, 1, kWhite); }, true},
        {"point at the deepest bucket", [&] { kq_render_fastpoint3d(0, 0, 0, &plain, 0, 0, 8388352, kWhite); }, true},
        {"point beyond it", [&] { kq_render_fastpoint3d(0, 0, 0, &plain, 0, 0, 8388352.5f, kWhite); }, false},
        {"line with one end behind", [&] { kq_render_fastline3d(0, 0, 0, &plain, -1, 0, 0.5f, 1, 0, 10, kWhite); }, true},
        {"line behind", [&] { kq_render_fastline3d(0, 0, 0, &plain, -1, 0, 0.5f, 1, 0, 0.9f, kWhite); }, false},
        {"circle at the far limit", [&] { kq_render_fastsphere3d(0, 0, 0, &plain, 0, 0, 1000, 1, kWhite); }, true},
        {"circle beyond it", [&] { kq_render_fastsphere3d(0, 0, 0, &plain, 0, 0, 1000.5f, 1, kWhite); }, false},
        {"circle behind", [&] { kq_render_fastsphere3d(0, 0, 0, &plain, 0, 0, 0.5f, 1, kWhite); }, false},
        {"text far away", [&] { kq_render_fastprint3d(0, 0, 0, &plain, 0, 0, 1e7f, "A", kWhite); }, true},
        {"text behind", [&] { kq_render_fastprint3d(0, 0, 0, &plain, 0, 0, 0.5f, "A", kWhite); }, false},
        {"no matrix", [] { kq_render_fastpoint3d(0, 0, 0, nullptr, 0, 0, 10, kWhite); }, false},
    };
    for (const Case& c : cases) {
        drawn(c.draw);
        EXPECT_EQ(setpixels() > 0, c.seen) << c.what;
    }
}

} // namespace
