// Polygon merging: which pairs join and across which edges, the fan test, and the whole scan
// compared with its literal form on random meshes.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/scene/kq_scn3d_edit_fixture.h"
#include "engine/scene/kq_scn3d_internal.h"
#include "tests/support/kq_scn3d_rewriteref.h"

namespace {

class KqScn3dNgonify : public KqScn3dEditTest {
protected:
    // One object holding the two triangles (or polygons) given, with equal settings.
    int addpair(std::initializer_list<KqPoint> a, std::initializer_list<KqPoint> b)
    {
        // The object stands away from the origin, so a result that mixes up local and scene
        // positions shows.
        kq_scn3d_insertobj3d(scene, "pair", 5, 5, 5);
        const int index = scene->nbobj3d - 1;
        addface(index, 0, KQ_RENDER_MAP, a);
        addface(index, 0, KQ_RENDER_MAP, b);
        return index;
    }
};

// The edge a-b is shared by the pairs below, with d under it and c or cl above it. Starting a
// triangle at a or at cl decides whether a-b is its first edge or its middle one.
const KqPoint a{0, 0, 0}, b{10, 0, 0}, c{10, 10, 0}, d{5, -10, 0}, cl{0, 10, 0};

// The first triangle runs from a to b and the second closes from b to a, so the shared edge is
// crossed in opposite directions. Joining puts d between a and b.
TEST_F(KqScn3dNgonify, TwoTrianglesOverOneEdgeBecomeAQuad)
{
    const int index = addpair({a, b, c}, {a, d, b});
    // A value set on the first face alone shows which of the two faces the joined one takes its
    // flags from.
    obj(index)->face[0].flags = 0x41;
    kq_scn3d_ngonify(scene, 0);
    ASSERT_EQ(scene->nbobj3d, 1);
    ASSERT_EQ(obj(0)->nbface, 1);
    EXPECT_EQ(obj(0)->face[0].nbpointface, 4);
    std::vector<float> corners;
    for (int k = 0; k < 4; ++k) {
        float x, y, z;
        kq_obj3d_getpointface(obj(0), 0, k, &x, &y, &z);
        // Taking off the object's position of 5 gives back the coordinates of the constants.
        corners.insert(corners.end(), {x - 5, y - 5});
    }
    EXPECT_EQ(corners, std::vector<float>({0, 0, 5, -10, 10, 0, 10, 10})) << "a, d, b, c";
    EXPECT_EQ(obj(0)->face[0].flags, 0x41u);
    EXPECT_EQ(obj(0)->nbpoint, 4) << "welded";
}

// The pair is the one that joins in the test above, with a single property of the second face
// changed per case. Each case therefore fails to join for that one reason.
TEST_F(KqScn3dNgonify, PairsThatDifferStayApart)
{
    struct Case {
        const char* what;
        void (*change)(kq_tobj3d*);
    };
    // The second face has points of its own, so moving one leaves the first face alone. In the
    // bent case d goes from (5, -10, 0) to (5, -5, 8.66026): still 10 from the edge, as 25 + 75 =
    // 100, but turned 60 degrees around it.
    const Case cases[] = {
        {"material", [](kq_tobj3d* o) { o->face[1].material[0] = 1; }},
        {"render mode", [](kq_tobj3d* o) { o->face[1].render[0] = KQ_RENDER_FLAT; }},
        {"colour", [](kq_tobj3d* o) { o->face[1].color[0][2] = 3; }},
        {"channel count", [](kq_tobj3d* o) { o->face[1].nbchannel = 2; }},
        {"texture coordinates", [](kq_tobj3d* o) { o->pointface[o->face[1].firstpointface].u[0] += 1.5f; }},
        {"points apart", [](kq_tobj3d* o) { o->pointsrc[o->pointface[o->face[1].firstpointface].point].x = 1.5f; }},
        {"bent 60 degrees", [](kq_tobj3d* o) { o->pointsrc[o->pointface[o->face[1].firstpointface + 1].point] = {5, -5, 8.66026f}; }},
    };
    for (const Case& test : cases) {
        const int index = addpair({a, b, c}, {a, d, b});
        test.change(obj(index));
        kq_scn3d_ngonify(scene, 0);
        EXPECT_EQ(obj(index)->nbface, 2) << test.what;
        kq_scn3d_deleteobj3d(scene, index);
    }
}

TEST_F(KqScn3dNgonify, MiddleEdgesJoinOnlyFlatPairsInModeOne)
{
    for (const int mode : {0, 2, 1}) {
        // Starting at cl makes a-b the middle edge of the first triangle. The pair is flat, so the
        // mode alone decides whether it joins.
        const int index = addpair({cl, a, b}, {a, d, b});
        kq_scn3d_ngonify(scene, mode);
        EXPECT_EQ(obj(index)->nbface, mode == 1 ? 1 : 2) << "mode " << mode;
        kq_scn3d_deleteobj3d(scene, index);
    }
}

// Neighbouring quads meet along corners 1 and 2 of the left one, a middle edge, which is why the
// scan runs in mode 1. Each join adds two corners: 4 + 5 * 2 = 14, as the points along the
// straight sides are kept.
TEST_F(KqScn3dNgonify, AStripOfQuadsEndsAsOnePolygon)
{
    kq_scn3d_insertobj3d(scene, "strip", 0, 0, 0);
    for (int k = 0; k < 6; ++k) {
        const float x = k * 10.0f;
        addface(0, 0, KQ_RENDER_MAP, {{x, 0, 0}, {x + 10, 0, 0}, {x + 10, 10, 0}, {x, 10, 0}});
        // Each quad's mapping continues the last's across the shared edge.
        for (int c = 0; c < 4; ++c) kq_obj3d_setpointfacecoordmap(obj(0), k, 0, c, 0, 0);
    }
    kq_scn3d_ngonify(scene, 1);
    ASSERT_EQ(obj(0)->nbface, 1);
    EXPECT_EQ(obj(0)->face[0].nbpointface, 14);
}

TEST_F(KqScn3dNgonify, TooManyCornersOrMorphFramesKeepTheFaces)
{
    // Two half discs of n corners over one diameter: 2n - 2 corners joined.
    for (const int n : {129, 130}) {
        kq_scn3d_insertobj3d(scene, "halves", 0, 0, 0);
        const int index = scene->nbobj3d - 1;
        for (const float side : {1.0f, -1.0f}) {
            kq_render_begin(KQ_RENDER_BEGINBOTHSIDES);
            for (int k = 0; k < n; ++k) {
                // The upper half runs from angle 0 to pi and the lower one back from pi to 0 with
                // its sine negated. Both wind the same way and cross the diameter in opposite
                // directions, as a joinable pair must.
                const float angle = (side > 0 ? k : n - 1 - k) * 3.14159265f / (n - 1);
                kq_render_vertex(100 * std::cos(angle), side * 100 * std::sin(angle), 0, 0, 0, 0);
                kq_render_mapchannel(0, 0);
            }
            kq_render_abort();
            // The call takes no corners as arguments; it uses the ones gathered by the render
            // calls above, so it has to follow them.
            kq_scn3d_insertobj3dsimpleface(scene, index, 0, 0, 0, 255, 255, 255, 255, KQ_RENDER_MAP, 0);
        }
        kq_scn3d_ngonify(scene, 1);
        EXPECT_EQ(obj(scene->nbobj3d - 1)->nbface, n == 129 ? 1 : 2) << n << " corners each";
        kq_scn3d_deleteobj3d(scene, scene->nbobj3d - 1);
    }
    const int pair = addpair({a, b, c}, {a, d, b});
    // This pair joins without the frame, so the frame is the sole reason the two faces remain.
    kq_obj3d_insertmorphanim(obj(pair), 0);
    kq_scn3d_ngonify(scene, 1);
    EXPECT_EQ(obj(pair)->nbface, 2) << "morph frames";
}

TEST_F(KqScn3dNgonify, MatchesTheLiteralScanOnRandomMeshes)
{
    int joined = 0;
    for (unsigned seed = 1; seed <= 10; ++seed) {
        // The seeds go through modes 1, 2 and 0 in turn, so all three are compared with the
        // reference.
        const int mode = static_cast<int>(seed % 3);
        const auto built = buildtwice(seed, [this](std::mt19937& random) {
            std::uniform_int_distribution<int> size(2, 6), material(0, 1);
            std::uniform_real_distribution<float> bend(-3.0f, 3.0f);
            kq_scn3d_insertobj3d(scene, "grid", 1, 2, 3);
            const int n = size(random);
            std::vector<float> height((n + 1) * (n + 1));
            // Heights within 3 of zero on squares 10 wide give slightly bent pairs, some of which
            // join while others may not.
            for (float& h : height) h = bend(random);
            auto at = [&](int x, int y) { return KqPoint{x * 10.0f, y * 10.0f, height[y * (n + 1) + x]}; };
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    // Both triangles of a square get the same material, so they can join, while
                    // neighbouring squares may differ and stop a polygon from growing.
                    const int m = material(random);
                    addface(0, m, KQ_RENDER_MAP, {at(x, y), at(x + 1, y), at(x + 1, y + 1)});
                    addface(0, m, KQ_RENDER_MAP, {at(x, y), at(x + 1, y + 1), at(x, y + 1)});
                }
            // Differing texture coordinates keep a pair apart, so they are all cleared and leave
            // shape and material to decide.
            for (int c = 0; c < scene->obj3d[0].nbpointface; ++c)
                for (int ch = 0; ch < 4; ++ch) scene->obj3d[0].pointface[c].u[ch] = scene->obj3d[0].pointface[c].v[ch] = 0;
        });
        // Read before the scan, which changes the mesh in place; a lower count afterwards marks a
        // seed that really joined faces.
        const int before = built[0]->obj3d[0].nbface;
        kq_scn3d_ngonify(built[0], mode);
        kq_reference_ngonify(built[1], mode);
        EXPECT_EQ(kq_scn3dmesh(built[0]), kq_scn3dmesh(built[1])) << "seed " << seed;
        joined += built[0]->obj3d[0].nbface < before ? 1 : 0;
        kq_scn3d_free(built[0]);
        kq_scn3d_free(built[1]);
    }
    EXPECT_GE(joined, 7);
}

}  // namespace
