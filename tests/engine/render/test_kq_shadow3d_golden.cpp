// What a person would see of the shadows: a box over a ground quad, lit from above and to the
// side, casting a plane shadow and a shadow cut from the ground's face, in a 64 x 64 window
// through the console driver's 3D back end over the graphics stand-in and, exactly, through the
// software rasterizer (both shadows use untextured modes, which it draws).
#include <gtest/gtest.h>

#include <string>

#include "engine/kernel/kq_kestrune.h"
#include "tests/engine/render/kq_shadow3d_fixture.h"
#include "tests/support/kq_eng3dgolden.h"
#include "tests/support/kq_golden.h"

namespace {

constexpr float kS = 0.70710678f;
// From (0, 70, -70) looking down at 45 degrees toward the origin, up on the screen upward.
const kq_teng3dmatrix kView = {{-1, 0, 0, 0, -kS, -kS, 0, -kS, kS}};
const kq_tobj3dpoint kCamera = {0, 70, -70};
const kq_tobj3dpoint kLight = {-40, 110, 20};

class ShadowGolden : public KqEng3dGoldenTest, public ShadowSceneBuilder, public ::testing::WithParamInterface<bool> {
protected:
    int box = -1, ground = -1;

    void SetUp() override
    {
        if (GetParam()) {
            KqEng3dGoldenTest::SetUp();
        } else {
            startscreen();
            usesystemfield({{"render_hardwarerender", "0"}});
            kq_kestrune_updateoption();
            useengine([] { kq_kestrune_installeng3d(KQ_ENG3D_FLAG_HARDWARE); });
        }
        use([this] { scene = kq_scn3d_new(); },
            [this] {
                kq_scn3d_free(scene);
                *ptr_trenderdirect = kq_trenderdirect{};
                *ptr_tshadow3d = kq_tshadow3d{};
            });
        ground = addobject("ground");
        addface(ground, {{-60, 0, -60}, {-60, 0, 60}, {60, 0, 60}, {60, 0, -60}}, 0, 0, {{90, 170, 90}});
        box = addobject("box");
        addbox(box, {0, 25, 0}, 15, {{200, 120, 60}});
        addmaterials(1, 0);
        kq_shadow3d_setprecision(0.5f);
    }

    // Every face of the scene as a lit polygon, then the shadow.
    template <typename Shadow>
    void frame(Shadow shadow)
    {
        kq_eng3d_clearscreen();
        kq_render_camera(kCamera.x, kCamera.y, kCamera.z, &kView);
        kq_render_shader(0, 0, 255, 255, 255, 255, KQ_RENDER_GOUR);
        kq_eng3d_begin3d();
        for (int i = 0; i < scene->nbobj3d; ++i) {
            const kq_tobj3d& o = scene->obj3d[i];
            for (int f = 0; f < o.nbface; ++f) {
                const kq_tobj3dface& face = o.face[f];
                kq_render_begin(KQ_RENDER_BEGINFRONTSIDE);
                for (int k = 0; k < face.nbpointface; ++k) {
                    const kq_tobj3dpointface& corner = o.pointface[face.firstpointface + k];
                    const kq_tobj3dpoint& p = o.pointsrc[corner.point];
                    // The box's sides darker than its top, so that its edges show.
                    const float shade = f == 0 || i == ground ? 1.0f : 0.6f + 0.1f * static_cast<float>(f);
                    kq_render_vertex(p.x + o.posx, p.y + o.posy, p.z + o.posz, corner.colordst[1] * shade,
                                     corner.colordst[2] * shade, corner.colordst[3] * shade);
                    kq_render_mapchannel(0, 0);
                }
                kq_render_end();
            }
        }
        shadow();
        kq_eng3d_end3d();
    }

    KqPicture picture() const { return GetParam() ? kq_efbpicture(0, 0, 64, 64) : kq_screenpicture(64, 64); }

    ::testing::AssertionResult matches(const std::string& name) const
    {
        return GetParam() ? kq_matchesgolden(picture(), "render/shadow" + name)
                          : kq_matchesgolden(picture(), "render/softshadow" + name, 0);
    }
};

TEST_P(ShadowGolden, APlaneShadowOnTheGround)
{
    kq_shadow3d_setcolor(128, 0, 0, 40);
    kq_shadow3d_setrender(KQ_RENDER_FLATTRANS);
    frame([&] {
        kq_shadow3d_projectplanesrc(kCamera.x, kCamera.y, kCamera.z, &kView, box, scene, 0, 0, 0, 0, 1, 0, kLight.x,
                                    kLight.y, kLight.z, 1000);
    });
    EXPECT_TRUE(matches("plane"));
}

TEST_P(ShadowGolden, AShadowCutFromTheGround)
{
    kq_shadow3d_setcolor(160, 70, 70, 110);
    kq_shadow3d_setrender(KQ_RENDER_GOURTRANS);
    frame([&] {
        kq_shadow3d_projectsrc(kCamera.x, kCamera.y, kCamera.z, &kView, box, scene, kLight.x, kLight.y, kLight.z, 1000);
    });
    EXPECT_TRUE(matches("scene"));
}

INSTANTIATE_TEST_SUITE_P(BackEnds, ShadowGolden, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Graphics" : "Software");
                         });

} // namespace
