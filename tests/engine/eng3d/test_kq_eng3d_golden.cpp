// The object face pipeline through the console driver's 3D back end over the graphics stand-in:
// a lit, textured cube turned to show three faces, in a 64 x 64 window.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/image/kq_bitmap.h"
#include "engine/render/kq_rendermode.h"
#include "engine/scene/kq_material3d.h"
#include "tests/support/kq_eng3dgolden.h"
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

// Corners of a cube of side 48, and its faces wound to face outward.
const std::vector<kq_tobj3dpoint> kCube = {{-24, -24, -24}, {24, -24, -24}, {24, 24, -24}, {-24, 24, -24},
                                           {-24, -24, 24},  {24, -24, 24},  {24, 24, 24},  {-24, 24, 24}};
const std::vector<std::vector<int>> kCubeFaces = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                                  {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}};

// Each face lit by a light from the upper left front: its corners' lit colour falls with the
// angle between the turned face normal and the light.
void light(KqEng3dObject& cube, const kq_teng3dmatrix& turn)
{
    const float light[3] = {-0.48f, -0.64f, -0.6f};
    for (size_t f = 0; f < kCubeFaces.size(); ++f) {
        const kq_tobj3dpoint& a = kCube[kCubeFaces[f][0]];
        const kq_tobj3dpoint& c = kCube[kCubeFaces[f][2]];
        const float centre[3] = {(a.x + c.x) / 48, (a.y + c.y) / 48, (a.z + c.z) / 48};
        float lit = 0;
        for (int row = 0; row < 3; ++row) {
            const float* m = turn.m + 3 * row;
            lit += (m[0] * centre[0] + m[1] * centre[1] + m[2] * centre[2]) * light[row];
        }
        const uint8_t level = static_cast<uint8_t>(70 + 185 * std::max(lit, 0.0f));
        kq_tobj3dface& face = cube.faces[f];
        for (int k = 0; k < face.nbpointface; ++k) {
            uint8_t* colour = cube.corners[face.firstpointface + k].colordst;
            colour[1] = level;
            colour[2] = level;
            colour[3] = static_cast<uint8_t>(level * 3 / 4);
        }
    }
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
    light(cube, turn);

    kq_eng3d_begin3d();
    for (const kq_tobj3dface& face : cube.faces) kq_eng3d_render4d(&cube.object, &face);
    kq_eng3d_end3d();
    EXPECT_TRUE(kq_matchesgolden(kq_efbpicture(0, 0, 64, 64), "eng3d/litcube"));

    kq_material3d_render3dunloadmaterial(1, cube.materials.data());
    kq_bitmap_free(cube.materials[0].bitmap);
}

} // namespace
