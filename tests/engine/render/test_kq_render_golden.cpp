// The polygon end through the console driver's 3D back end over the graphics stand-in: what a
// person would see of lit and of textured quads in a 64 x 64 window: a front-facing one drawn in
// begin mode 1, a back-facing one in mode 2, and below them nothing of a back-facing one in mode 1.
#include <gtest/gtest.h>

#include "engine/image/kq_bitmap.h"
#include "engine/render/kq_render.h"
#include "engine/scene/kq_material3d.h"
#include "tests/support/kq_eng3dgolden.h"

namespace {

class RenderGolden : public KqEng3dGoldenTest {
protected:
    void SetUp() override
    {
        KqEng3dGoldenTest::SetUp();
        use([] {}, [] { *ptr_trenderdirect = kq_trenderdirect{}; });
    }
};

// A square of side 20 centred at (x, y, 32), beyond the driver's near plane, where a world unit
// is a pixel; its corners red, green, blue and white, in the order given, the texture mapped
// once across it with its top row at the smaller y.
void quad(int mode, float x, float y, bool reversed)
{
    const float corner[4][7] = {{x - 10, y - 10, 255, 0, 0, 0, 0}, {x + 10, y - 10, 0, 255, 0, 256, 0},
                                {x + 10, y + 10, 0, 0, 255, 256, 256}, {x - 10, y + 10, 255, 255, 255, 0, 256}};
    kq_render_begin(mode);
    for (int i = 0; i < 4; ++i) {
        const float* c = corner[reversed ? 3 - i : i];
        kq_render_vertex(c[0], c[1], 32, c[2], c[3], c[4]);
        kq_render_mapchannel(c[5], c[6]);
    }
    kq_render_end();
}

// The three quads of the golden frames: the back-facing one in mode 1 is not drawn.
void quads()
{
    const kq_teng3dmatrix identity = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    kq_render_camera(0, 0, 0, &identity);
    kq_eng3d_begin3d();
    quad(KQ_RENDER_BEGINFRONTSIDE, -14, -10, true);
    quad(KQ_RENDER_BEGINFRONTSIDE, 0, 18, false);
    quad(KQ_RENDER_BEGINBOTHSIDES, 14, -10, false);
    kq_eng3d_end3d();
}

// An 8 x 8 texture of 2 x 2 black and yellow squares whose top-left square is red, so that a flip
// or a turn shows.
kq_tmaterial3d checker()
{
    return kq_eng3d_goldentexture([](int x, int y, uint8_t* rgb) {
        const bool first = x < 2 && y < 2, light = (x / 2 + y / 2) % 2 == 0;
        rgb[0] = light || first ? 255 : 0;
        rgb[1] = light && !first ? 255 : 0;
        rgb[2] = 0;
    });
}

TEST_F(RenderGolden, LitQuadsInBeginModes1And2)
{
    kq_render_shader(0, 0, 255, 255, 255, 255, KQ_RENDER_GOUR);
    quads();
    EXPECT_TRUE(kq_matchesgolden(kq_efbpicture(0, 0, 64, 64), "render/immediatequads"));
}

TEST_F(RenderGolden, TexturedQuadsInBeginModes1And2)
{
    usetexturelimit();
    kq_tmaterial3d material = checker();
    kq_material3d_render3dloadmaterial(1, &material);
    ASSERT_NE(material.handle3d, nullptr);
    kq_render_shader(0, 0, 255, 255, 255, 255, KQ_RENDER_MAP);
    quads();
    EXPECT_TRUE(kq_matchesgolden(kq_efbpicture(0, 0, 64, 64), "render/immediatetexturedquads"));
    kq_material3d_render3dunloadmaterial(1, &material);
    kq_bitmap_free(material.bitmap);
}

} // namespace
