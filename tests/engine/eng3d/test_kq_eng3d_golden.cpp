// The object face pipeline through the console driver's 3D back end over the graphics stand-in:
// a lit, textured cube turned to show three faces, in a 64 x 64 window.
#include <gtest/gtest.h>

#include "engine/image/kq_bitmap.h"
#include "engine/render/kq_rendermode.h"
#include "engine/scene/kq_material3d.h"
#include "tests/support/kq_eng3dgolden.h"
#include "tests/support/kq_eng3dcube.h"
#include "tests/support/kq_eng3dobject.h"

namespace {

// An 8 x 8 texture: a dark blue border round a white field whose top-left texel is red, so that a
// flip or a turn of the mapping shows.
kq_tmaterial3d framedtexture()
{
    return kq_eng3d_goldentexture([](int x, int y, uint8_t* rgb) {
        const bool border = x == 0 || y == 0 || x == 7 || y == 7, mark = x == 1 && y == 1;
        rgb[0] = border ? 20 : 255;
        rgb[1] = border ? 40 : (mark ? 0 : 255);
        rgb[2] = border ? 120 : (mark ? 0 : 255);
    });
}

using Eng3dGolden = KqEng3dGoldenTest;

TEST_F(Eng3dGolden, ALitTexturedCube)
{
    usetexturelimit();
    ASSERT_TRUE(ptr_teng3d->flags & KQ_ENG3D_FLAG_DEPTHBUFFER);
    KqEng3dObject cube(1);
    cube.materials[0] = framedtexture();
    kq_material3d_render3dloadmaterial(1, cube.materials.data());
    ASSERT_NE(cube.materials[0].handle3d, nullptr);

    kq_teng3dmatrix turn;
    kq_eng3d_angletomatrixxzy(&turn, 700, 900, 0);
    cube.setpoints(kCube, &turn, 80);
    const std::vector<std::pair<float, float>> uv = {{0, 0}, {256, 0}, {256, 256}, {0, 256}};
    for (const std::vector<int>& corners : kCubeFaces) {
        kq_tobj3dface& face = cube.addface(corners, KQ_RENDER_GOURMAP, 1, uv);
        face.sortdepth = 80;
        for (int c = 0; c < 4; ++c) face.color[0][c] = 255;
    }
    kq_eng3d_lightcube(cube, turn);

    kq_eng3d_begin3d();
    for (const kq_tobj3dface& face : cube.faces) kq_eng3d_render4d(&cube.object, &face);
    kq_eng3d_end3d();
    EXPECT_TRUE(kq_matchesgolden(kq_efbpicture(0, 0, 64, 64), "eng3d/litcube"));

    kq_material3d_render3dunloadmaterial(1, cube.materials.data());
    kq_bitmap_free(cube.materials[0].bitmap);
}

} // namespace
