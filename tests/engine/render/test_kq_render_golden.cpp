// The polygon end through the console driver's 3D back end over the graphics stand-in: what a
// person would see of lit quads in a 64 x 64 window: a front-facing one drawn in begin mode 1, a
// back-facing one in mode 2, and below them nothing of a back-facing one in mode 1.
#include <gtest/gtest.h>

#include "engine/core/kq_sys.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_profile.h"
#include "engine/render/kq_render.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_test_fixture.h"

namespace {

class RenderGolden : public KqModuleTest {
protected:
    void SetUp() override
    {
        usedriver(16u << 20);
        use(kq_profile_install, kq_profile_uninstall);
        kq_sys_setdebugmode(0);
        kq_screen_setmode(1024, 768, 16, -1, "");
        use([] { kq_eng3d_install(KQ_ENG3D_FLAG_HARDWARE, 100); },
            [] {
                if (ptr_teng3d->installed) kq_eng3d_uninstall();
                *ptr_teng3d = kq_teng3d{};
                *ptr_trenderdirect = kq_trenderdirect{};
            });
        kq_eng3d_setclipping(0, 63, 0, 63, 32767);
    }
};

// A square of side 20 centred at (x, y, 32), beyond the driver's near plane, where a world unit
// is a pixel; its corners red, green, blue and white, in the order given.
void quad(int mode, float x, float y, bool reversed)
{
    const float corner[4][5] = {{x - 10, y - 10, 255, 0, 0}, {x + 10, y - 10, 0, 255, 0},
                                {x + 10, y + 10, 0, 0, 255}, {x - 10, y + 10, 255, 255, 255}};
    kq_render_begin(mode);
    for (int i = 0; i < 4; ++i) {
        const float* c = corner[reversed ? 3 - i : i];
        kq_render_vertex(c[0], c[1], 32, c[2], c[3], c[4]);
    }
    kq_render_end();
}

TEST_F(RenderGolden, LitQuadsInBeginModes1And2)
{
    const kq_teng3dmatrix identity = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    kq_render_camera(0, 0, 0, &identity);
    kq_render_shader(0, 0, 255, 255, 255, 255, KQ_RENDER_GOUR);
    kq_eng3d_begin3d();
    quad(KQ_RENDER_BEGINFRONTSIDE, -14, -10, true);
    quad(KQ_RENDER_BEGINFRONTSIDE, 0, 18, false); // faces away: not drawn
    quad(KQ_RENDER_BEGINBOTHSIDES, 14, -10, false);
    kq_eng3d_end3d();
    EXPECT_TRUE(kq_matchesgolden(kq_efbpicture(0, 0, 64, 64), "render/immediatequads"));
}

} // namespace
