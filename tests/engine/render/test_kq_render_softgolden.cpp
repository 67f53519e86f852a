// What the software rasterizer draws, kept as pictures: each untextured filler and each textured
// member over a known background, and lit cubes, gouraud and textured, through the engine's
// object faces with hardware rendering switched off in the options.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/kernel/kq_kestrune.h"
#include "tests/engine/render/kq_render_map_fixture.h"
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

// Textures made here: a palette whose alpha steps by 32, and ARGB4444 and RGB565 patterns.
class MapRenderGolden : public MapRenderTest {
protected:
    void maketexture(int type)
    {
        if (type == KQ_RENDER_TEXTURE8) {
            texture8([](int x, int y) { return ((x >> 3) + 5 * (y >> 3)) & 255; },
                     [](int i) { return MapTexel{(i * 32) & 255, (i * 53) & 255, (i * 97) & 255, (i * 31) & 255}; });
            return;
        }
        texture16(type, [type](int x, int y) {
            if (type == KQ_RENDER_TEXTURE565)
                return (((x >> 2) & 31) << 11) | (((y >> 1) & 63) << 5) | (((x + y) >> 3) & 31);
            return ((((x >> 4) + (y >> 4)) & 15) << 12) | (((x >> 2) & 15) << 8) | (((y >> 2) & 15) << 4) |
                   (((x ^ y) >> 3) & 15);
        });
    }
};

// A slanted quad from depth 1 to depth 4, with corner colours and texture coordinates reaching
// past one repeat, over the flat triangle of the untextured frames: every member of each mode on
// its texture type.
TEST_F(MapRenderGolden, EachTexturedMemberOverAKnownBackground)
{
    const int types[3] = {KQ_RENDER_TEXTURE8, KQ_RENDER_TEXTURE4444, KQ_RENDER_TEXTURE565};
    const char* suffix[3] = {"8", "12", "16"};
    for (int t = 0; t < 3; ++t) {
        maketexture(types[t]);
        for (int mode = KQ_RENDER_MAP; mode <= KQ_RENDER_GOURMAPALPHA; ++mode) {
            fillscreen(kBackground);
            kq_render_zbufferreset();
            polygon(KQ_RENDER_FLAT, 255, {{0, 2, 0.5f, 200, 60, 30}, {16, 0, 0.5f}, {6, 16, 0.5f}});
            const float z[4] = {1.0f, 0.25f, 0.5f, 0.8f};
            const float colour[4][3] = {{250, 40, 40}, {40, 250, 40}, {40, 40, 250}, {200, 200, 60}};
            const float uv[4][2] = {{0, 0}, {300, 8}, {290, 260}, {4, 52}};
            SoftCorner corner[4] = {{1, 1, z[0]}, {15, 3, z[1]}, {14, 15, z[2]}, {2, 13, z[3]}};
            const bool gouraud = mode >= KQ_RENDER_GOURMAP;
            for (int k = 0; k < 4; ++k) {
                const float scale = gouraud ? 65536.0f * z[k] : 1.0f;
                corner[k].r = colour[k][0] * scale;
                corner[k].g = colour[k][1] * scale;
                corner[k].b = colour[k][2] * scale;
                corner[k].u = uv[k][0] * 65536.0f * z[k];
                corner[k].v = uv[k][1] * 65536.0f * z[k];
            }
            polygon(mode, 160, {corner[0], corner[1], corner[2], corner[3]}, &material);
            char name[512];
            kq_baseed_getindexedrendername(mode, name);
            const std::string member = std::string(name) + suffix[t];
            EXPECT_TRUE(kq_matchesgolden(window(), "render/soft" + member, 0)) << member;
        }
    }
}

// The engine installed by the options with "render_hardwarerender" 0.
class SoftRenderCube : public KqEng3dGoldenTest {
public:
    void SetUp() override { startscreen(); }

    void installsoftware(const char* highquality)
    {
        usesystemfield({{"render_hardwarerender", "0"}, {"render_highquality", highquality}});
        kq_kestrune_updateoption();
        useengine([] { kq_kestrune_installeng3d(KQ_ENG3D_FLAG_HARDWARE); });
    }

    // The cube turned to show three faces in one render mode, lit, drawn as one frame; the 64 x 64
    // window's pixels.
    static KqPicture drawcube(KqEng3dObject& cube, int render)
    {
        kq_eng3d_makelitcube(cube, render);

        kq_eng3d_clearscreen();
        kq_eng3d_begin3d();
        for (const kq_tobj3dface& face : cube.faces) kq_eng3d_render3d(&cube.object, &face);
        kq_eng3d_end3d();
        return kq_screenpicture(64, 64);
    }
};

TEST_F(SoftRenderCube, ALitGouraudCube)
{
    installsoftware("0");
    ASSERT_FALSE(ptr_teng3d->flags & KQ_ENG3D_FLAG_HARDWARE);
    KqEng3dObject cube(1);
    EXPECT_TRUE(kq_matchesgolden(drawcube(cube, KQ_RENDER_GOUR), "render/softgourcube", 0));
}

// The framed texture, compressed: prepared as a palette texture unless the options ask for high
// quality.
void texturedcube(int type, const char* golden)
{
    KqEng3dObject cube(1);
    cube.materials[0] = kq_eng3d_framedtexture();
    cube.materials[0].flags &= ~KQ_MATERIAL3D_FLAG_NOCOMPRESSION;
    kq_material3d_render3dloadmaterial(1, cube.materials.data());
    const auto* texture = static_cast<const kq_trendertexture*>(cube.materials[0].handle3d);
    EXPECT_TRUE(texture && texture->type == type);
    EXPECT_TRUE(kq_matchesgolden(SoftRenderCube::drawcube(cube, KQ_RENDER_GOURMAP), golden, 0));
    kq_material3d_render3dunloadmaterial(1, cube.materials.data());
    kq_bitmap_free(cube.materials[0].bitmap);
}

TEST_F(SoftRenderCube, ALitCubeOnPaletteTextures)
{
    installsoftware("0");
    texturedcube(KQ_RENDER_TEXTURE8, "render/softmapcube8");
}

TEST_F(SoftRenderCube, ALitCubeOnSixteenBitTexturesInHighQuality)
{
    installsoftware("1");
    texturedcube(KQ_RENDER_TEXTURE565, "render/softmapcube16");
}

} // namespace
