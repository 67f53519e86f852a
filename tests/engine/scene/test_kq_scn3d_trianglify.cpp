// Triangulation and face reduction: fans and their settings, what reduction may remove, and both
// compared with their literal forms on random meshes.
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_console.h"
#include "tests/engine/scene/kq_scn3d_edit_fixture.h"
#include "tests/support/kq_consolering.h"
#include "engine/scene/kq_scn3d_internal.h"
#include "tests/support/kq_scn3d_rewriteref.h"

namespace {

class KqScn3dTrianglify : public KqScn3dEditTest {
protected:
    void SetUp() override
    {
        KqScn3dEditTest::SetUp();
        use(kq_console_install, kq_console_uninstall);
    }

    // The object's faces as lists of corner coordinates (pivot added).
    std::vector<std::vector<float>> corners(int index)
    {
        std::vector<std::vector<float>> faces;
        for (int f = 0; f < obj(index)->nbface; ++f) {
            faces.emplace_back();
            for (int k = 0; k < obj(index)->face[f].nbpointface; ++k) {
                KqPoint p;
                kq_obj3d_getpointface(obj(index), f, k, &p.x, &p.y, &p.z);
                faces.back().insert(faces.back().end(), {p.x, p.y, p.z});
            }
        }
        return faces;
    }

    // An object "grid" of n x n unit quads 10 wide sharing their points, plus its index.
    int addgrid(int n, float jitter = 0.0f, unsigned seed = 0)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> shake(-jitter, jitter);
        const int index = addobject();
        for (int y = 0; y <= n; ++y)
            for (int x = 0; x <= n; ++x) kq_obj3d_insertpoint(obj(index), x * 10.0f, y * 10.0f, shake(random));
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const int a = y * (n + 1) + x;
                kq_obj3d_insertface(obj(index), a, a + 1, a + n + 2);
                kq_obj3d_insertface(obj(index), a, a + n + 2, a + n + 1);
            }
        return index;
    }

    // An object "shaken" of an n x n grid of triangle pairs 10 apart, its points moved up to `shake`
    // on every axis (so neighbours may come within the welding size), its pivot at x.
    void addshakengrid(std::mt19937& random, int n, float shake, float x)
    {
        std::uniform_real_distribution<float> move(-shake, shake);
        kq_scn3d_insertobj3d(scene, "shaken", x, 0, 0);
        kq_tobj3d* object = obj(scene->nbobj3d - 1);
        for (int y = 0; y <= n; ++y)
            for (int x = 0; x <= n; ++x) kq_obj3d_insertpoint(object, x * 10.0f + move(random), y * 10.0f + move(random), move(random));
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const int a = y * (n + 1) + x;
                kq_obj3d_insertface(object, a, a + 1, a + n + 2);
                kq_obj3d_insertface(object, a, a + n + 2, a + n + 1);
            }
    }
};

TEST_F(KqScn3dTrianglify, PolygonsBecomeFansInReverseFaceOrder)
{
    kq_scn3d_insertobj3d(scene, "shapes", 100, 0, 0);
    const KqPoint a{0, 0, 0}, b{10, 0, 0}, c{20, 10, 0}, d{10, 20, 0}, e{0, 10, 0};
    addface(0, 0, KQ_RENDER_MAP, {a, b, c, d});
    addface(0, 0, KQ_RENDER_MAP, {a, b, c, d, e});
    addface(0, 0, KQ_RENDER_FLAT, {a, b, c});
    addface(0, 0, KQ_RENDER_MAP, {a, b, c});
    kq_obj3d_deletefacepoint(obj(0), 3, 2);  // two corners left
    obj(0)->face[2].flags = 0x81;
    obj(0)->face[2].color[0][1] = 77;
    kq_scn3d_trianglify(scene);
    // Corners as the scene sees them, pivot (100, 0, 0) added.
    auto tri = [](KqPoint p, KqPoint q, KqPoint r) {
        return std::vector<float>{p.x + 100, p.y, p.z, q.x + 100, q.y, q.z, r.x + 100, r.y, r.z};
    };
    const std::vector<std::vector<float>> want = {tri(a, b, c), tri(a, b, c), tri(a, c, d),
                                                  tri(a, d, e), tri(a, b, c), tri(a, c, d)};
    EXPECT_EQ(corners(0), want);
    EXPECT_EQ(obj(0)->face[0].flags, 0x81u) << "the whole flags word";
    EXPECT_EQ(obj(0)->face[0].render[0], KQ_RENDER_FLAT);
    EXPECT_EQ(obj(0)->face[0].color[0][1], 77);
    EXPECT_EQ(obj(0)->nbpoint, 5) << "shared points shared again";
    int32_t ca, cr, cg, cb;
    kq_obj3d_getpointfacecolor(obj(0), 5, 2, &ca, &cr, &cg, &cb);
    EXPECT_EQ(std::vector<int>({cr, cg, cb}), std::vector<int>({100, 200, 0})) << "corner colours stay";
    float u, v;
    kq_obj3d_getpointfacecoordmap(obj(0), 5, 0, 2, &u, &v);
    EXPECT_EQ(std::vector<float>({u, v}), std::vector<float>({10, 20}));
}

TEST_F(KqScn3dTrianglify, ObjectsWithMorphFramesKeepTheirFaces)
{
    const int quad = addquadobject();
    kq_obj3d_insertmorphanim(obj(quad), 0);
    kq_scn3d_trianglify(scene);
    ASSERT_EQ(obj(quad)->nbface, 1);
    EXPECT_EQ(obj(quad)->face[0].nbpointface, 4);
}

TEST_F(KqScn3dTrianglify, TrianglifyMatchesTheLiteralFormOnRandomMeshes)
{
    for (unsigned seed = 1; seed <= 8; ++seed) {
        const auto built = buildtwice(seed, [this](std::mt19937& random) {
            std::uniform_real_distribution<float> place(-50.0f, 50.0f);
            std::uniform_int_distribution<int> corners(2, 8), faces(1, 12), objects(1, 3);
            for (int o = objects(random); o > 0; --o) {
                kq_scn3d_insertobj3d(scene, ("mesh" + std::to_string(o)).c_str(), place(random), 0, 0);
                for (int f = faces(random); f > 0; --f) {
                    kq_render_begin(KQ_RENDER_BEGINBOTHSIDES);
                    for (int k = corners(random); k > 0; --k) {
                        kq_render_vertex(place(random), place(random), place(random), 10, 20, 30);
                        for (int c = 0; c < 4; ++c) kq_render_mapchannel(place(random), place(random));
                    }
                    kq_render_abort();
                    kq_scn3d_insertobj3dsimpleface(scene, scene->nbobj3d - 1, 1, 2, 0, 255, 1, 2, 3, KQ_RENDER_MAP, f & 1);
                }
            }
        });
        kq_scn3d_trianglify(built[0]);
        kq_reference_trianglify(built[1]);
        EXPECT_EQ(kq_scn3dmesh(built[0]), kq_scn3dmesh(built[1])) << "seed " << seed;
        kq_scn3d_free(built[0]);
        kq_scn3d_free(built[1]);
    }
}

TEST_F(KqScn3dTrianglify, OptimisableFacesHaveEveryEdgeShared)
{
    const int grid = addgrid(2);
    std::vector<int> answers;
    for (int f = 0; f < obj(grid)->nbface; ++f) answers.push_back(kq_scn3d_optimizefaceisfaceoptimizable(scene, grid, f));
    // Quads go (0, 0), (1, 0), (0, 1), (1, 1), each as its lower-right then upper-left triangle:
    // only the two triangles touching the centre point with all three edges are inner.
    EXPECT_EQ(answers, std::vector<int>({0, 0, 0, 1, 1, 0, 0, 0}));
}

TEST_F(KqScn3dTrianglify, ReductionRemovesTheSmallestInnerFaceAndStops)
{
    const int grid = addgrid(4);
    obj(grid)->pointsrc[12].x = 19.0f;  // the quads round the centre point grow smaller
    const int other = addobject({{19, 20, 0}, {90, 90, 0}, {90, 80, 0}}, {{0, 1, 2}});
    kq_scn3d_optimizeface(scene, 2);
    const int remaining = obj(grid)->nbface;
    EXPECT_LT(remaining, 32);
    EXPECT_GT(remaining, 16) << "removals leave borders round them, which stop the reduction";
    const std::string text = kq_consoletext();
    EXPECT_NE(text.find("Total face: " + std::to_string(remaining + 1) + "\n"), std::string::npos) << text;
    float x, y, z;
    kq_obj3d_getpointsrc3d(obj(other), 0, &x, &y, &z);
    EXPECT_NE(std::vector<float>({x, y}), std::vector<float>({19, 20}))
        << "a point of another object on a removed corner is pulled to its centre";
}

TEST_F(KqScn3dTrianglify, ReductionWithoutRoomOnlyCleansUp)
{
    const int grid = addgrid(3);
    const int faces = obj(grid)->nbface;
    kq_scn3d_optimizeface(scene, 1);
    EXPECT_EQ(obj(grid)->nbface, faces);
    EXPECT_EQ(kq_consoletext().find("Total face:"), std::string::npos) << "a target below 2 does nothing";
    kq_scn3d_optimizeface(scene, faces);
    EXPECT_EQ(obj(grid)->nbface, faces);
    EXPECT_NE(kq_consoletext().find("Total face: 18\n"), std::string::npos);
}

TEST_F(KqScn3dTrianglify, ReductionMatchesTheLiteralFormOnRandomMeshes)
{
    int reduced = 0;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const auto built = buildtwice(seed, [this, seed](std::mt19937& random) {
            std::uniform_int_distribution<int> size(3, 7);
            addgrid(size(random), 4.0f, seed);
            addgrid(size(random), 4.0f, seed + 100);
        });
        const int before = scn3d_countfaces(built[0]);
        kq_scn3d_optimizeface(built[0], before / 2);
        kq_reference_optimizeface(built[1], before / 2);
        EXPECT_EQ(kq_scn3dmesh(built[0]), kq_scn3dmesh(built[1])) << "seed " << seed;
        reduced += scn3d_countfaces(built[0]) < before ? 1 : 0;
        kq_scn3d_free(built[0]);
        kq_scn3d_free(built[1]);
    }
    EXPECT_GE(reduced, 4);
}

// Objects apart (one far out, where world positions round) are reduced from a queue after the first
// step: the same faces, points and order as face by face.
TEST_F(KqScn3dTrianglify, ReductionOfObjectsApartMatchesTheLiteralForm)
{
    int removed = 0;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        const auto built = buildtwice(seed, [this](std::mt19937& random) {
            std::uniform_int_distribution<int> size(3, 6);
            addshakengrid(random, size(random), 4.7f, 0.0f);
            addshakengrid(random, size(random), 4.7f, 150.0f);
            addshakengrid(random, size(random), 4.7f, 100000.0f);
        });
        const int before = scn3d_countfaces(built[0]);
        kq_scn3d_optimizeface(built[0], before / 2);
        kq_reference_optimizeface(built[1], before / 2);
        EXPECT_EQ(kq_scn3dmesh(built[0]), kq_scn3dmesh(built[1])) << "seed " << seed;
        removed += before - scn3d_countfaces(built[0]);
        kq_scn3d_free(built[0]);
        kq_scn3d_free(built[1]);
    }
    EXPECT_GE(removed, 30) << "removals leave borders round them, but each scene loses some faces";
}

// Far out, two points the weld keeps apart (squared distance 1.0003 in the object) lie closer than
// the welding size in world positions, where the collapse measures: twice in one grid. The second
// pair's collapse moves a point, which the queue leaves to the face-by-face form.
TEST_F(KqScn3dTrianglify, ReductionStepThatMovesAPointMatchesTheLiteralForm)
{
    const auto built = buildtwice(1, [this](std::mt19937& random) {
        addshakengrid(random, 8, 0.0f, 100000.0f);
        kq_tobj3d* object = obj(scene->nbobj3d - 1);
        for (const float y : {0.0f, 30.0f}) {
            object->pointsrc[3 * 9 + 3 + static_cast<int>(y / 10) * 9] = {30.134365f, 30.847433f + y, 0.0f};
            object->pointsrc[3 * 9 + 4 + static_cast<int>(y / 10) * 9] = {30.939875f, 31.44027f + y, 0.0f};
        }
    });
    const int before = scn3d_countfaces(built[0]);
    kq_scn3d_optimizeface(built[0], 2);
    kq_reference_optimizeface(built[1], 2);
    EXPECT_EQ(kq_scn3dmesh(built[0]), kq_scn3dmesh(built[1]));
    EXPECT_LT(scn3d_countfaces(built[0]), before - 2);
    kq_scn3d_free(built[0]);
    kq_scn3d_free(built[1]);
}

}  // namespace
