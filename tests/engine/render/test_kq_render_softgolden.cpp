// What the software rasterizer draws, kept as pictures: each untextured filler over a known
// background, and a lit gouraud cube through the engine's object faces with hardware rendering
// switched off in the options.
#include <gtest/gtest.h>

#include <string>

#include "engine/kernel/kq_kestrune.h"
#include "tests/engine/render/kq_render_soft_fixture.h"
#include "tests/support/kq_eng3dcube.h"
#include "tests/support/kq_eng3dgolden.h"
#include "tests/support/kq_golden.h"

namespace {

using SoftRenderGolden = SoftRenderTest;

// Over a flat red-brown triangle at depth 2, a triangle with corners of three colours reaching from
// depth 1 to depth 4, so that it passes in front of the first and behind it.
TEST_F(SoftRenderGolden, EachFillerOverAKnownBackground)
{
    for (int mode = KQ_RENDER_FLAT; mode <= KQ_RENDER_GOURMUL; ++mode) {
        fillscreen(kBackground);
        kq_render_zbufferreset();
        polygon(KQ_RENDER_FLAT, 255, {{0, 2, 0.5f, 200, 60, 30}, {16, 0, 0.5f}, {6, 16, 0.5f}});
        const float z[3] = {1.0f, 0.25f, 0.5f};
        const float colour[3][3] = {{250, 40, 40}, {40, 250, 40}, {40, 40, 250}};
        SoftCorner corner[3] = {{1, 1, z[0]}, {15, 6, z[1]}, {3, 15, z[2]}};
        const bool gouraud = mode >= KQ_RENDER_GOUR;
        for (int k = 0; k < 3; ++k) {
            const float scale = gouraud ? 65536.0f * z[k] : 1.0f;
            const float* c = colour[gouraud ? k : 0];
            corner[k].r = c[0] * scale;
            corner[k].g = c[1] * scale;
            corner[k].b = c[2] * scale;
        }
        polygon(mode, 160, {corner[0], corner[1], corner[2]});
        char name[512];
        kq_baseed_getindexedrendername(mode, name);
        EXPECT_TRUE(kq_matchesgolden(window(), std::string("render/soft") + name, 0)) << name;
    }
}

// The engine installed by the options with "render_hardwarerender" 0.
class SoftRenderCube : public KqEng3dGoldenTest {
protected:
    void SetUp() override
    {
        startscreen();
        usesystemfield({{"render_hardwarerender", "0"}});
        kq_kestrune_updateoption();
        useengine([] { kq_kestrune_installeng3d(KQ_ENG3D_FLAG_HARDWARE); });
    }
};

TEST_F(SoftRenderCube, ALitGouraudCube)
{
    ASSERT_FALSE(ptr_teng3d->flags & KQ_ENG3D_FLAG_HARDWARE);
    KqEng3dObject cube(1);
    kq_teng3dmatrix turn;
    kq_eng3d_angletomatrixxzy(&turn, 700, 900, 0);
    cube.setpoints(kCube, &turn, 80);
    for (const std::vector<int>& corners : kCubeFaces) {
        kq_tobj3dface& face = cube.addface(corners, KQ_RENDER_GOUR, 1);
        face.sortdepth = 80;
        for (int c = 0; c < 4; ++c) face.color[0][c] = 255;
    }
    kq_eng3d_lightcube(cube, turn);

    kq_eng3d_clearscreen();
    kq_eng3d_begin3d();
    for (const kq_tobj3dface& face : cube.faces) kq_eng3d_render3d(&cube.object, &face);
    kq_eng3d_end3d();
    EXPECT_TRUE(kq_matchesgolden(kq_screenpicture(64, 64), "render/softgourcube", 0));
}

} // namespace
