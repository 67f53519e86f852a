// 3D fonts on the recording back end of the 3D engine: fonts made from a material of a world made
// in the test, their quads on the 256 x 256 virtual screen (a 256 x 256 clip window at (100, 50),
// so that a virtual unit is a pixel), and 2D fonts printed as points.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/image/kq_font.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_world3d.h"
#include "tests/engine/image/kq_font_fixture.h"
#include "tests/engine/render/kq_render_fixture.h"

namespace {

// Virtual-screen x, y, depth and texture u, v of a corner.
using QuadCorner = std::array<float, 5>;

struct Quad {
    const void* material;
    float alpha, render;
    std::vector<QuadCorner> corners;
    bool operator==(const Quad&) const = default;
    bool operator<(const Quad& o) const { return corners < o.corners; }
};

std::ostream& operator<<(std::ostream& out, const Quad& q)
{
    out << "{" << q.material << " a" << q.alpha << " mode " << q.render << ":";
    for (const QuadCorner& c : q.corners)
        out << " (" << c[0] << ", " << c[1] << ", " << c[2] << " | " << c[3] << ", " << c[4] << ")";
    return out << "}";
}

class Font3d : public RenderTest {
protected:
    kq_tworld3d* world = nullptr;

    void SetUp() override
    {
        RenderTest::SetUp();
        installform(Form::Screen);
        use(kq_font_install, kq_fonttest_uninstall);
        use([this] { world = kq_world3d_new("glyphworld"); },
            [this] {
                kq_material3d_render3dunloadmaterial(world->nbmaterial, world->material);
                kq_world3d_free(world);
            });
        kq_font_setdepth(4.0f);
    }

    // A material of the world whose side x side picture (of that name) holds glyph cells of cell x
    // cell, inked as inkat(k) gives; its index. Loaded into the 3D engine as the current list.
    int glyphmaterial(const char* name, int side, int cell, const std::function<KqInk(int)>& inkat)
    {
        const int perrow = side / cell;
        kq_tbitmap* sheet = kq_fonttest_glyphsheet(perrow * perrow, cell, cell, perrow, inkat);
        kq_bitmap_setname(sheet, name);
        kq_tmaterial3d* material = kq_material3d_new();
        kq_material3d_setcompression(material, 0);
        kq_material3d_setbitmap(material, sheet);
        const int index = kq_world3d_insertmaterial3d(world, material);
        kq_material3d_render3dloadmaterial(world->nbmaterial, world->material);
        return index;
    }

    kq_tfont* font3d(const char* materialname, int type, int nbchar, int cell, int perrow, float sizex = 10.0f,
                     float sizey = 12.0f)
    {
        return kq_font_new("font3d", nullptr, world, materialname, 'A', nbchar, cell, cell, sizex, sizey, perrow, type);
    }

    // The quads the print drew, in order of their corners: the shader each was drawn with and its
    // corners back on the virtual screen, the depth and texture coordinates unscaled.
    template <typename Print>
    std::vector<Quad> quads(Print print)
    {
        drawframe(print);
        std::vector<Quad> drawn;
        Quad shader{};
        for (const KqEng3dCall& call : backend->calls) {
            if (call.verb == "render3dshader") shader = {call.pointer, call.values[0], call.values[1], {}};
            if (call.verb == "render3dbegin") drawn.push_back(shader);
            if (call.verb != "render3dvertex") continue;
            const std::vector<float>& v = call.values;
            const float scale = 65536.0f * v[2];
            drawn.back().corners.push_back({v[0] - kLeft, v[1] - kTop, 1.0f / v[2], v[6] / scale, v[7] / scale});
        }
        std::sort(drawn.begin(), drawn.end());
        return drawn;
    }

    // A glyph quad of the world's material drawn with that alpha.
    Quad glyph(int index, float alpha, std::vector<QuadCorner> corners) const
    {
        return {&world->material[index], alpha, KQ_RENDER_GOURMAPALPHA, std::move(corners)};
    }
};

// Glyphs of 16 x 16 in a 256 picture: A inked at column 4, B at column 14, C empty, D at 15.
KqInk spreadglyphs(int k)
{
    static const KqInk at[] = {{4, 3}, {14, 0}, {-1, -1}, {15, 15}};
    return k < 4 ? at[k] : KqInk{-1, -1};
}

std::vector<int> widthsof(kq_tfont* font, const char* characters)
{
    std::vector<int> widths;
    for (const char* c = characters; *c; ++c) widths.push_back(kq_font_getproportionnalsizex(font, *c));
    return widths;
}

TEST_F(Font3d, NewTakesTheNamedMaterialAndMeasuresItsTextureAtSide256)
{
    glyphmaterial("other", 64, 8, [](int) { return KqInk{0, 0}; });
    const int spread = glyphmaterial("Spread", 256, 16, spreadglyphs);
    // At side 128 every pixel covers two of the 256 texture: A's column 2 becomes columns 4 and 5.
    const int small = glyphmaterial("small", 128, 8, [](int k) { return k == 0 ? KqInk{2, 1} : KqInk{-1, -1}; });
    struct Case {
        const char* material;
        int type, index;
        std::vector<int> widths; // A, B, C, D, a blank
    };
    const Case cases[] = {
        {"SPREAD", KQ_FONT_PROPORTIONAL3D, spread, {5, 15, 8, 16, 8}},
        {"spread", KQ_FONT_FIXED3D, spread, {16, 16, 16, 16, 16}},
        {"small", KQ_FONT_PROPORTIONAL3D, small, {6, 8, 8, 8, 8}},
    };
    for (const Case& c : cases) {
        kq_tfont* font = font3d(c.material, c.type, 4, 16, 16);
        ASSERT_NE(font, nullptr) << c.material;
        EXPECT_EQ(font->materialindex, c.index) << c.material;
        EXPECT_EQ(widthsof(font, "ABCD "), c.widths) << c.material << " " << c.type;
        EXPECT_EQ(kq_font_gettype(font), c.type);
        // The screen size is the one given, and stays changeable.
        EXPECT_EQ(kq_font_pixeltoscreenx(font, 8.0f), 5.0f);
        kq_font_setscreensize(font, 32.0f, 4.0f);
        EXPECT_EQ(kq_font_pixeltoscreenx(font, 8.0f), 16.0f);
        EXPECT_EQ(kq_font_screentopixely(font, 2.0f), 8.0f);
    }
    EXPECT_EQ(kq_font_getnbfont(), 3);
}

TEST_F(Font3d, NewWithoutTheNamedMaterialAddsNoFont)
{
    glyphmaterial("glyphs", 256, 16, spreadglyphs);
    struct Case {
        kq_tworld3d* world;
        const char* material;
        int type;
    };
    const Case cases[] = {
        {world, "glyph", KQ_FONT_FIXED3D},
        {world, nullptr, KQ_FONT_PROPORTIONAL3D},
        {nullptr, "glyphs", KQ_FONT_FIXED3D},
        {world, "nothing", 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kq_font_new("f", nullptr, c.world, c.material, 'A', 4, 16, 16, 8, 8, 16, c.type), nullptr)
            << (c.material ? c.material : "null");
        EXPECT_EQ(kq_font_getnbfont(), 0);
    }
}

// The class hands the wrapped world to the record's constructor: without a world a 3D font is refused.
TEST_F(Font3d, TheFontClassMakesA3DFontFromAWrappedWorld)
{
    const int index = glyphmaterial("glyphs", 256, 16, spreadglyphs);
    kq_world3d* wrapper = new kq_world3d(world);
    EXPECT_EQ(kq_font::newfont("f", nullptr, nullptr, "GLYPHS", 'A', 4, 16, 16, 8, 8, 16, KQ_FONT_FIXED3D), nullptr);
    EXPECT_EQ(kq_font_getnbfont(), 0);
    kq_font* font = kq_font::newfont("f", nullptr, wrapper, "GLYPHS", 'A', 4, 16, 16, 8, 8, 16, KQ_FONT_FIXED3D);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(kq_font::getnamedfont("f"), font);
    kq_tfont* record = kq_font_getnamedfont("f");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->materialindex, index);
    EXPECT_EQ(kq_font_gettype(record), KQ_FONT_FIXED3D);
    EXPECT_EQ(kq_font_getnbfont(), 1);
}

TEST_F(Font3d, FreeingA3DFontLeavesAnyPictureItWasGiven)
{
    glyphmaterial("glyphs", 256, 16, spreadglyphs);
    kq_tbitmap* picture = kq_bitmap_create("given", 16, 16, 32);
    kq_tfont* font = kq_font_new("f", picture, world, "glyphs", 'A', 4, 16, 16, 8, 8, 16, KQ_FONT_FIXED3D);
    ASSERT_NE(font, nullptr);
    kq_font_free(font);
    EXPECT_EQ(kq_bitmap_getsizex(picture), 16);
    kq_bitmap_free(picture); // a second free of the picture would be caught by the heap
    EXPECT_EQ(world->material[0].bitmap->sizex, 256) << "the material keeps its picture";
}

TEST_F(Font3d, EachCharacterIsOneQuadOfTheScreenSizeTexturedWithItsCellAndSlantedByTheItalicOffset)
{
    const int index = glyphmaterial("glyphs", 256, 16, spreadglyphs);
    // Two cells to a grid row: C lies in row 1, column 0.
    kq_tfont* font = font3d("glyphs", KQ_FONT_FIXED3D, 4, 16, 2);
    kq_font_setitalicoffset(3.0f);
    const std::vector<Quad> expected = {
        glyph(index, 200, {{20, 30, 4, 0, 0}, {30, 30, 4, 15, 0}, {33, 42, 4, 15, 15}, {23, 42, 4, 0, 15}}),
        glyph(index, 200, {{30, 30, 4, 16, 0}, {40, 30, 4, 31, 0}, {43, 42, 4, 31, 15}, {33, 42, 4, 16, 15}}),
        // The blank advances by the blank width without a quad.
        glyph(index, 200, {{50, 30, 4, 0, 16}, {60, 30, 4, 15, 16}, {63, 42, 4, 15, 31}, {53, 42, 4, 0, 31}}),
    };
    EXPECT_EQ(quads([&] { kq_font_strprint(font, "AB C", 20, 30, 200, 10, 20, 30); }), expected);
    const std::u16string text = u"AB C";
    const auto* units = reinterpret_cast<const uint16_t*>(text.c_str());
    EXPECT_EQ(quads([&] { kq_font_unicodeprint(font, units, 20, 30, 200, 10, 20, 30); }), expected);
}

TEST_F(Font3d, ProportionalQuadsAdvanceByTheirWidthsAndEffectCellsReplaceOffsetsAndColour)
{
    const int index = glyphmaterial("glyphs", 256, 16, spreadglyphs);
    kq_tfont* font = font3d("glyphs", KQ_FONT_PROPORTIONAL3D, 4, 16, 16, 16.0f, 8.0f);
    kq_font_setsymbolspacing(1.0f);
    kq_font_seteffecttablesize(2);
    kq_font_seteffecttablecell(0, 2.0f, 100, 1, 2, 3, 0.0f);
    kq_font_seteffecttablecell(1, -1.0f, 50, 1, 2, 3, -4.0f);
    kq_font_enableeffecttable();
    // A (width 5 + 1 spacing) then B and D, which keep the last cell: screen x = glyph pixels here.
    const std::vector<Quad> expected = {
        glyph(index, 100, {{0, 12, 4, 0, 0}, {16, 12, 4, 15, 0}, {16, 20, 4, 15, 15}, {0, 20, 4, 0, 15}}),
        glyph(index, 50, {{6, 9, 4, 16, 0}, {22, 9, 4, 31, 0}, {18, 17, 4, 31, 15}, {2, 17, 4, 16, 15}}),
        glyph(index, 50, {{22, 9, 4, 48, 0}, {38, 9, 4, 63, 0}, {34, 17, 4, 63, 15}, {18, 17, 4, 48, 15}}),
    };
    EXPECT_EQ(quads([&] { kq_font_strprint(font, "ABD", 0, 10, 255, 255, 255, 255); }), expected);
}

TEST_F(Font3d, APointsTargetDrawsEachGlyphPixelOfHalfAlphaOrMoreAsAPoint)
{
    // Cells of 4 x 3: A holds pixels of alpha 255, 128 and 127, B one of alpha 200.
    kq_tbitmap* sheet = kq_bitmap_create("points", 8, 3, 32);
    // A white pixel of that alpha: the bytes run A, R, G, B, alpha the low byte of the raw value.
    auto ink = [sheet](int x, int y, uint32_t alpha) { kq_bitmap_setrawpixel(sheet, x, y, 0xFFFFFF00u | alpha); };
    ink(0, 0, 255);
    ink(3, 2, 128);
    ink(1, 1, 127);
    ink(6, 1, 200);
    kq_tfont* font = kq_font_new("points", sheet, nullptr, nullptr, 'A', 2, 4, 3, 0.0f, 0.0f, 2, KQ_FONT_FIXED2D);
    ptr_tglobalfont.target = KQ_FONT_TARGETPOINTS;
    kq_font_setitalicoffset(5.0f); // 2D glyphs are never slanted
    const std::vector<Quad> drawn = quads([&] { kq_font_strprint(font, "AB", 120.5f, 80.0f, 9, 10, 20, 30); });
    // Each point is a square centred on its pixel of the 2D screen.
    std::vector<std::array<float, 3>> centres;
    for (const Quad& q : drawn) {
        EXPECT_EQ(q.render, KQ_RENDER_FLAT);
        EXPECT_EQ(q.alpha, 255);
        float x = 0, y = 0;
        for (const QuadCorner& c : q.corners) x += c[0] + kLeft, y += c[1] + kTop;
        centres.push_back({x / 4, y / 4, q.corners[0][2]});
    }
    std::sort(centres.begin(), centres.end());
    EXPECT_EQ(centres, (std::vector<std::array<float, 3>>{{120.5f, 80, 4}, {123.5f, 82, 4}, {126.5f, 81, 4}}));
    ptr_tglobalfont.target = nullptr;
}

} // namespace
