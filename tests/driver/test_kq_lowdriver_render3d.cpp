#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/kq_lowdriver.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/image/kq_screen.h"
#include "engine/scene/kq_material3d.h"
#include "platform/gx.h"
#include "platform/mtx.h"
#include "platform/vi.h"
#include "tests/driver/kq_render3d_fixture.h"
#include "tests/support/kq_golden.h"

namespace {

TEST_F(Render3dTest, FrameStartSetsUpProjectionMatricesAndVertexFormat)
{
    ptr_tlowdriverglobal->lastrender = 9;
    kq_lowdriver_render3dstart();
    EXPECT_EQ(ptr_tlowdriverglobal->lastrender, -1);
    EXPECT_EQ(ptr_tlowdriverglobal->lastmap, KQ_LOWDRIVER_NOMATERIAL);
    EXPECT_EQ(ptr_tlowdriverglobal->lastbump, KQ_LOWDRIVER_NOMATERIAL);

    const GXHostDrawState& d = GXHostGetDrawState();
    Mtx44 expected;
    C_MTXPerspective(expected, 90.0f, 1.0f, 16.0f, 32767.0f); // the fixture's square window
    EXPECT_EQ(d.projectiontype, GX_PERSPECTIVE);
    const float terms[6] = {expected[0][0], expected[0][2], expected[1][1], expected[1][2], expected[2][2],
                            expected[2][3]};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(d.projection[i], terms[i]) << i;
    const float camera[3][4] = {{1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(d.posmtx[0][i][j], camera[i][j]);
            EXPECT_EQ(d.nrmmtx[0][i][j], camera[i][j]);
        }
        EXPECT_EQ(d.posmtx[0][i][3], 0.0f);
    }
    EXPECT_EQ(d.currentmtx, GX_PNMTX0);
    EXPECT_EQ(d.cullmode, GX_CULL_NONE);
    EXPECT_EQ(d.clipmode, GX_CLIP_ENABLE);
    for (GXAttr attr : {GX_VA_POS, GX_VA_CLR0, GX_VA_TEX0}) EXPECT_EQ(d.vtxdesc[attr], GX_DIRECT) << attr;
    EXPECT_EQ(d.vtxattrfmt[GX_VTXFMT0][GX_VA_CLR0].type, GX_RGBA8);
    EXPECT_EQ(d.numtevstages, 1);
    EXPECT_EQ(d.numchans, 1);
    EXPECT_FALSE(d.chanlighting);
    EXPECT_EQ(d.chanmatsrc, GX_SRC_VTX);
    const GXHostState& s = GXHostGetState();
    EXPECT_TRUE(s.zcompare);
    EXPECT_EQ(s.zfunction, GX_LEQUAL);
    EXPECT_TRUE(s.zupdate);
    EXPECT_TRUE(s.zbeforetexture);
}

// The viewport follows the window; the scissor too, but the whole screen gets the whole frame
// and a window on a screen shorter than the frame has its y bounds scaled to frame lines.
TEST_F(Render3dTest, ViewportAndScissorFollowTheWindow)
{
    struct Case {
        int screenheight;
        int xmin, xmax, ymin, ymax;
        float viewport[4];
        uint32_t scissor[4];
    };
    const Case cases[] = {
        {480, 0, 639, 0, 479, {0, 0, 640, 480}, {0, 0, 640, 480}},
        {480, 0, 319, 0, 239, {0, 0, 320, 240}, {0, 0, 320, 240}},
        {240, 10, 329, 20, 139, {10, 20, 320, 120}, {10, 40, 320, 240}},
    };
    for (const Case& c : cases) {
        if (c.screenheight != kq_screen::getsizey()) {
            kq_screen_insertmode(640, c.screenheight, 16, 0, nullptr, nullptr, "wii");
            kq_screen::setmode(640, c.screenheight, 16, -1, "");
        }
        window(c.xmin, c.xmax, c.ymin, c.ymax);
        kq_lowdriver_render3dstart();
        const GXHostState& s = GXHostGetState();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(s.viewport[i], c.viewport[i]) << c.xmax << " " << i;
            EXPECT_EQ(s.scissor[i], c.scissor[i]) << c.xmax << " " << i;
        }
        EXPECT_EQ(s.viewport[4], 0.0f);
        EXPECT_EQ(s.viewport[5], 1.0f);
    }
    // With no screen mode set the window's lines are frame lines.
    ptr_tscreenbase->currentmode = kq_tscreenmode{};
    window(0, 63, 8, 71);
    kq_lowdriver_render3dstart();
    const uint32_t scissor[4] = {0, 8, 64, 64};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(GXHostGetState().scissor[i], scissor[i]) << i;
}

// A mode that renders fields moves the viewport half a line up for field 0.
TEST_F(Render3dTest, FieldRenderingJittersTheViewport)
{
    ptr_tlowdriverglobal->gxrendermodeobj.field_rendering = 1;
    for (int frame = 0; frame < 2; ++frame) {
        const uint32_t field = VIGetNextField();
        kq_lowdriver_render3dstart();
        EXPECT_EQ(GXHostGetState().viewport[1], field == 0 ? -0.5f : 0.0f) << field;
        VIWaitForRetrace();
    }
}

// Every mode of a row of the render-mode table draws the same frame: a gradient far behind, the
// mode's faces with alpha 200 (left) and 60 (right) in the middle, and an opaque bar drawn last
// between them in depth, hidden where the faces wrote their depth. The faces' material is a
// checker of opaque white and orange of alpha 96, which the textured modes modulate.
TEST_F(Render3dTest, RenderModesBlendAsTheirTableRowSays)
{
    kq_tmaterial3d checker = newmaterial(16, 32, KQ_MATERIAL3D_FLAG_NOCOMPRESSION,
                                         [](int x, int y) { return (x / 4 + y / 4) % 2 ? 0x60FF8000u : 0xFFFFFFFFu; });
    kq_lowdriver_render3dloadmaterial(1, &checker);
    struct Row {
        const char* name;
        std::vector<int> modes;
    };
    const Row rows[] = {{"flat", {2, 7}},      {"trans", {3, 8}},        {"add", {4, 9}},
                        {"sub", {5, 10}},      {"mul", {6, 11}},         {"map", {12, 19}},
                        {"maptrans", {13, 18, 20, 25}}, {"mapadd", {14, 21}}, {"mapsub", {15, 22}},
                        {"mapmul", {16, 23}},  {"mapbinary", {17, 24}}};
    for (const Row& row : rows) {
        KqPicture first;
        for (int mode : row.modes) {
            kq_lowdriver_screenflush3d();
            kq_lowdriver_render3dstart();
            const float z = 1000;
            face(7, 255, {{cx(0, z), cy(0, z), z, 255, 0, 0}, {cx(64, z), cy(0, z), z, 0, 255, 0},
                          {cx(64, z), cy(64, z), z, 0, 0, 255}, {cx(0, z), cy(64, z), z, 255, 255, 255}});
            rectangle(mode, 200, 8, 8, 30, 56, 500, 200, 120, 40, &checker);
            rectangle(mode, 60, 34, 8, 56, 56, 500, 200, 120, 40, &checker);
            rectangle(2, 255, 4, 28, 60, 36, 700, 0, 200, 255);
            kq_lowdriver_render3dstop();
            if (mode == row.modes.front()) {
                first = frame();
                EXPECT_TRUE(kq_matchesgolden(first, std::string("render3d/") + row.name));
            } else {
                EXPECT_EQ(frame().rgb, first.rgb) << row.name << " mode " << mode;
            }
        }
    }
}

// In wireframe every face is an outline: a triangle becomes a strip of four vertices that ends on
// its first, and its inside stays empty.
TEST_F(Render3dTest, WireframeClosesTheOutline)
{
    ptr_teng3d->flags = KQ_ENG3D_FLAG_WIREFRAME;
    kq_lowdriver_render3dstart();
    const float z = 100;
    face(7, 255, {{cx(8, z), cy(8, z), z, 255, 0, 0}, {cx(56, z), cy(20, z), z, 0, 255, 0},
                  {cx(20, z), cy(56, z), z, 0, 0, 255}});
    EXPECT_EQ(ptr_tlowdriverglobal->lastrender, 1);
    EXPECT_EQ(ptr_tlowdriverglobal->render3dvertex, 3);
    EXPECT_TRUE(kq_matchesgolden(frame(), "render3d/wireframe"));
    EXPECT_EQ(pixel(28, 28) & 0xFFFFFF, 0u) << "inside";
    auto lit = [](int x0, int y0) {
        for (int y = y0 - 1; y <= y0 + 1; ++y)
            for (int x = x0 - 1; x <= x0 + 1; ++x)
                if (pixel(x, y) & 0xFFFFFF) return true;
        return false;
    };
    EXPECT_TRUE(lit(32, 14));
    EXPECT_TRUE(lit(38, 38));
    EXPECT_TRUE(lit(14, 32)) << "the closing edge";
}

// A triangle entirely nearer than 16 is cut away by the near plane; just beyond it, it is drawn.
TEST_F(Render3dTest, NearPlaneIsSixteen)
{
    for (float z : {15.9f, 16.1f}) {
        kq_lowdriver_screenflush3d();
        kq_lowdriver_render3dstart();
        face(2, 255, {{cx(8, z), cy(8, z), z, 255, 255, 255}, {cx(56, z), cy(8, z), z, 255, 255, 255},
                      {cx(32, z), cy(56, z), z, 255, 255, 255}});
        EXPECT_EQ(pixel(32, 20), z > 16 ? 0xFFFFFFFFu : 0u) << z;
    }
}

// The engine projects both axes with one scale, so a camera-space square shows square in a window
// of any shape: its width in pixels equals its height.
TEST_F(Render3dTest, ASquareStaysSquareInWindowsOfAnyShape)
{
    struct Shape {
        int width, height;
    };
    for (const Shape shape : {Shape{64, 64}, Shape{64, 32}, Shape{32, 64}}) {
        window(0, shape.width - 1, 0, shape.height - 1);
        const float z = 100.0f, half = 25.0f; // fov 90: half the window's height is z across
        render([&] {
            face(2, 255, {{-half, -half, z, 255, 255, 255}, {half, -half, z, 255, 255, 255},
                          {half, half, z, 255, 255, 255}, {-half, half, z, 255, 255, 255}});
        });
        int across = 0, down = 0;
        for (int x = 0; x < shape.width; ++x) across += pixel(x, shape.height / 2) != 0;
        for (int y = 0; y < shape.height; ++y) down += pixel(shape.width / 2, y) != 0;
        EXPECT_EQ(down, shape.height / 4) << shape.width << " x " << shape.height;
        EXPECT_EQ(across, down) << shape.width << " x " << shape.height;
    }
}

// Colours go to the graphics unit as the low 8 bits of their integer part, with the shader's alpha.
TEST_F(Render3dTest, VertexColoursAreTruncatedToBytes)
{
    kq_lowdriver_render3dstart();
    const float z = 100;
    face(2, 0x1C8, {{cx(0, z), cy(0, z), z, 300.7f, -1.0f, 12.9f}, {cx(64, z), cy(0, z), z, 300.7f, -1.0f, 12.9f},
                    {cx(32, z), cy(64, z), z, 300.7f, -1.0f, 12.9f}});
    EXPECT_EQ(ptr_tlowdriverglobal->render3dalpha, 0x1C8);
    EXPECT_EQ(pixel(32, 20), 0xC82CFF0Cu);
}

// A shader with the mode already set changes no graphics state; modes outside 1 to 25 change
// nothing; the material is remembered except in wireframe.
TEST_F(Render3dTest, ShaderSetsStateOnlyWhenTheModeChanges)
{
    kq_tmaterial3d materials[2] = {};
    kq_tmaterial3d* first = &materials[0];
    kq_tmaterial3d* second = &materials[1];
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    kq_lowdriver_render3dstart();
    kq_lowdriver_render3dshader(first, 128, 8, 1);
    EXPECT_EQ(GXHostGetDrawState().blendmode, GX_BM_BLEND);
    EXPECT_EQ(g.lastmap, first);
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
    for (int render : {8, 0, 26, -3}) {
        kq_lowdriver_render3dshader(first, 100, render, 1);
        EXPECT_EQ(g.lastrender, 8) << render;
        EXPECT_EQ(GXHostGetDrawState().blendmode, GX_BM_NONE) << render;
    }
    EXPECT_EQ(g.render3dalpha, 100);
    kq_lowdriver_render3dshader(second, 100, 7, 1);
    kq_lowdriver_render3dshader(second, 100, 8, 1);
    EXPECT_EQ(GXHostGetDrawState().blendmode, GX_BM_BLEND);
    EXPECT_EQ(g.lastmap, second);
    ptr_teng3d->flags = KQ_ENG3D_FLAG_WIREFRAME;
    kq_lowdriver_render3dshader(first, 100, 8, 1);
    EXPECT_EQ(g.lastmap, second);
    EXPECT_EQ(g.lastrender, 1);
}

TEST_F(Render3dTest, FrameEndRestoresDepthAndColourWrites)
{
    kq_lowdriver_render3dstart();
    kq_lowdriver_render3dshader(nullptr, 255, 17, 1);
    GXSetColorUpdate(false);
    EXPECT_FALSE(GXHostGetState().zbeforetexture);
    kq_lowdriver_render3dstop();
    const GXHostState& s = GXHostGetState();
    EXPECT_TRUE(s.zcompare && s.zupdate && s.zbeforetexture && s.colorupdate);
    EXPECT_EQ(s.zfunction, GX_LEQUAL);
}

// The flip sends the frame's copy to the display and goes on while the graphics unit draws and
// copies it; the next flip goes on only once that copy is made: one flip later the frame buffer
// holds the whole frame, with no wait of its reader's own, however busy the unit was.
TEST_F(Render3dTest, TheNextFlipFindsTheLastFramesCopyMade)
{
    kq_lowdriver_screenflush3d();
    kq_lowdriver_render3dstart();
    keepunitbusy();
    rectangle(2, 255, 8, 8, 56, 56, 700, 255, 0, 0);
    kq_lowdriver_render3dstop();
    kq_lowdriver_screenflush3d();
    const auto* copied = static_cast<const uint8_t*>(VIHostGetState().shownframebuffer);
    kq_lowdriver_screenflush3d();
    const size_t at = 2 * (32 * GXHostXfbStride(640) + 32);
    const uint16_t seen = uint16_t(copied[at] | copied[at + 1] << 8);
    GXDrawDone();
    EXPECT_EQ(seen, uint16_t(copied[at] | copied[at + 1] << 8));
    EXPECT_EQ(seen & 0xF800, 0xF800) << "the rectangle's red";
}

// The static camera is only stored; lights, collisions and the clear do nothing.
TEST_F(Render3dTest, StaticGeometryServicesAreStoredOrInert)
{
    kq_lowdriver_render3dsetstaticcamera(1.5f, -2.0f, 3.0f, 10, 20, 8191);
    const kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    EXPECT_EQ(g.staticgeomcameraposx, 1.5f);
    EXPECT_EQ(g.staticgeomcameraposy, -2.0f);
    EXPECT_EQ(g.staticgeomcameraposz, 3.0f);
    EXPECT_EQ(g.staticgeomcameraangx, 10);
    EXPECT_EQ(g.staticgeomcameraangy, 20);
    EXPECT_EQ(g.staticgeomcameraangz, 8191);
    GXPokeARGB(5, 5, 0xFF123456);
    EXPECT_EQ(kq_lowdriver_render3dclearscreen(), 0);
    EXPECT_EQ(pixel(5, 5), 0xFF123456u);
    float out[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(kq_lowdriver_render3dteststaticcol3dsphere(nullptr, 0, 0, 0, 0, 10, &out[0], &out[1], &out[2], &out[3],
                                                         &out[4], &out[5]),
              0);
    EXPECT_EQ(kq_lowdriver_render3dteststaticcol3dcylinder(nullptr, 0, 0, 0, 0, 10, &out[0], &out[1], &out[2],
                                                           &out[3], &out[4], &out[5]),
              0);
    EXPECT_EQ(out[5], 6.0f);
}

} // namespace
