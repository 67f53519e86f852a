// Built geometry through the driver's display lists on the graphics-unit stand-in: whatever the
// mode, a scene's static geometry draws the frame its faces give as immediate polygons, front-face
// culling included.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "driver/kq_lowdriver.h"
#include "engine/kernel/kq_profile.h"
#include "tests/driver/kq_render3d_fixture.h"
#include "tests/engine/scene/kq_geom_fixture.h"

namespace {

constexpr float kDepth = 96;
constexpr int kSide = 5;    // squares a side
constexpr float kStep = 12; // pixels a square

class GeomDisplay : public Render3dTest, protected KqGeomScene {
protected:
    void SetUp() override
    {
        Render3dTest::SetUp();
        usegeometrysetting(materials_);
    }

    void TearDown() override
    {
        freegeometries();
        Render3dTest::TearDown();
    }

    // A grid of squares in camera space at depth 96, each corner turned toward the viewer, in
    // Gouraud, flat and textured translucent render modes; its corners' colours and texture
    // coordinates vary over the grid.
    kq_tobj3d& addgrid()
    {
        std::vector<kq_tobj3dpoint> points;
        for (int y = 0; y <= kSide; ++y)
            for (int x = 0; x <= kSide; ++x)
                points.push_back({cx(4 + kStep * float(x), kDepth), cy(4 + kStep * float(y), kDepth), kDepth});
        std::vector<GeomFace> faces;
        for (int y = 0; y < kSide; ++y) {
            for (int x = 0; x < kSide; ++x) {
                const int a = y * (kSide + 1) + x;
                const int kind = (x + 2 * y) % 3;
                faces.push_back({{a, a + kSide + 1, a + kSide + 2, a + 1}, kind == 0 ? 8 : kind == 1 ? 2 : 13,
                                 kind == 2 ? 1 : 0, {uint8_t(kind == 2 ? 150 : 255), 250, 180, 90}});
            }
        }
        kq_tobj3d& object = addobject(points, faces, KQ_OBJ3D_STATICGEOM | KQ_OBJ3D_DRAWN);
        object.matrixdst = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        for (int k = 0; k < object.nbpointface; ++k) {
            kq_tobj3dpointface& corner = object.pointface[k];
            const int x = int(corner.point) % (kSide + 1), y = int(corner.point) / (kSide + 1);
            const uint8_t baked[4] = {255, uint8_t(40 * x + 30), uint8_t(255 - 40 * y), uint8_t(20 * (x + y))};
            std::copy(baked, baked + 4, corner.color);
            corner.u[0] = 64.0f * float(x);
            corner.v[0] = 64.0f * float(y);
        }
        return object;
    }

    // Every face of the object as one immediate polygon in camera space.
    void drawimmediate(kq_tobj3d& object)
    {
        for (int f = 0; f < object.nbface; ++f) {
            const kq_tobj3dface& record = object.face[f];
            const bool lit = record.render[0] == 8;
            std::vector<Corner> corners;
            for (int k = 0; k < record.nbpointface; ++k) {
                const kq_tobj3dpointface& corner = object.pointface[record.firstpointface + k];
                const kq_tobj3dpoint& p = object.pointsrc[corner.point];
                Corner c{p.x, p.y, p.z, float(record.color[0][1]), float(record.color[0][2]), float(record.color[0][3]),
                         corner.u[0], corner.v[0]};
                if (lit)
                    for (int i = 0; i < 3; ++i) (&c.r)[i] = float(corner.color[1 + i]) * (&c.r)[i] * 0.00390625f;
                corners.push_back(c);
            }
            face(record.render[0], record.color[0][0], corners, &materials_[record.material[0]]);
        }
    }

};

TEST_F(GeomDisplay, StaticGeometryDrawsItsFacesInEveryMode)
{
    kq_tobj3d& object = addgrid();
    const KqPicture immediate = render([&] { drawimmediate(object); });
    ASSERT_NE(std::count(immediate.rgb.begin(), immediate.rgb.end(), 0), std::ptrdiff_t(immediate.rgb.size()));
    // Mode 0 leaves the scene without geometry: the driver builds its own, in fans.
    for (int mode = 0; mode <= 4; ++mode) {
        scene_.geom = mode == 0 ? nullptr : kq_geom_new(&scene_, mode);
        void* handle = kq_lowdriver_render3dloadstaticgeom(&scene_);
        ASSERT_NE(handle, nullptr) << mode;
        EXPECT_EQ(scene_.geom, nullptr) << mode;
        kq_profile_clear();
        EXPECT_EQ(render([&] { kq_lowdriver_render3ddrawstaticgeom(handle); }).rgb, immediate.rgb) << mode;
        EXPECT_EQ(kq_profile_getelementvalue(KQ_PROFILE_NBTRIANGLE), 2 * kSide * kSide) << mode;
        kq_lowdriver_render3dunloadstaticgeom(handle);
    }
}

} // namespace
