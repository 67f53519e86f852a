// Shadows cut from receiving faces, on the recording back end: a box lit from above over ground
// tiles seen from above, the pieces' places, areas, colours and materials, which receivers and
// receiving triangles take pieces, the octree walk's node test and its agreement with the plain
// search, and the clip pass's vertex limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/kq_shadow3d_internal.h"
#include "tests/engine/render/kq_shadow3d_fixture.h"

namespace {

constexpr float kRange = 1000;
const kq_tobj3dpoint kLight = {0, 100, 0};

class ShadowScene : public ShadowTest {
protected:
    int caster = -1;

    void SetUp() override
    {
        ShadowTest::SetUp();
        addmaterials(2);
        caster = addobject("box");
        addbox(caster, {0, 50, 0}, 10);
    }

    // A square ground tile at that height, turned up (or down), its corners lit (200, 100, 50)
    // and mapped with u = x + 100, v = z + 100, on material 1.
    int addtile(const char* name, float half, float y = 0, uint32_t flags = 0, bool down = false, float x = 0)
    {
        const int t = addobject(name);
        std::vector<kq_tobj3dpoint> c = {{x - half, y, -half}, {x - half, y, half}, {x + half, y, half}, {x + half, y, -half}};
        if (down) std::reverse(c.begin(), c.end());
        std::vector<ShadowLit> lit;
        for (const kq_tobj3dpoint& p : c) lit.push_back({200, 100, 50, p.x + 100, p.z + 100});
        addface(t, c, flags, 1, lit);
        return t;
    }

    // The pieces projectsrc draws, seen from above (camera space: x, z, 200 - y).
    std::vector<ShadowFace> src(float lighty = kLight.y, float range = kRange, const kq_teng3dmatrix* matrix = nullptr,
                                float camy = 200)
    {
        const int index = kq_scn3d_getobj3dindex(scene, kq_scn3d_getnamedobj3d(scene, "box"));
        return drawn([&] {
            kq_shadow3d_projectsrc(0, camy, 0, matrix ? matrix : &down, index, scene, 0, lighty, 0, range);
        });
    }

    std::vector<ShadowFace> dst(kq_tscn3d* casters, const kq_teng3dmatrix* matrix = nullptr, float camy = 200)
    {
        return drawn([&] {
            kq_shadow3d_projectdst(0, camy, 0, matrix ? matrix : &down, casters, scene, kLight.x, kLight.y, kLight.z,
                                   kRange);
        });
    }

    static float area(const ShadowFace& face)
    {
        float twice = 0;
        const std::vector<Drawn>& v = face.vertex;
        for (size_t i = 0; i < v.size(); ++i) {
            const Drawn& a = v[i];
            const Drawn& b = v[(i + 1) % v.size()];
            twice += a.x * b.y - b.x * a.y;
        }
        return std::fabs(twice) / 2;
    }

    static float totalarea(const std::vector<ShadowFace>& faces)
    {
        float sum = 0;
        for (const ShadowFace& f : faces) sum += area(f);
        return sum;
    }

    // The depths (200 - y) of the tiles that took pieces.
    static std::vector<float> depths(const std::vector<ShadowFace>& faces)
    {
        std::vector<float> d;
        for (const ShadowFace& f : faces)
            if (std::find(d.begin(), d.end(), f.vertex[0].z) == d.end()) d.push_back(f.vertex[0].z);
        std::sort(d.begin(), d.end());
        return d;
    }
};

TEST_F(ShadowScene, TheLitTopOfABoxIsCutOutOfTheGroundWithTheGroundsMaterialAndCoordinates)
{
    addtile("ground", 100);
    kq_shadow3d_setprecision(0.25f);
    kq_shadow3d_setcolor(160, 255, 255, 255);
    kq_shadow3d_setrender(KQ_RENDER_GOURTRANS);
    const auto faces = src();
    ASSERT_FALSE(faces.empty());
    // The top (y = 60, half 10) seen from the light 40 above it falls on the ground 100 below:
    // a square of half 25, the ground's two triangles each taking the top's two.
    EXPECT_NEAR(totalarea(faces), 50 * 50, 0.05);
    for (const ShadowFace& f : faces) {
        EXPECT_EQ(f.material, &loaded[2]) << "the renderer index of the ground's scene material 1";
        EXPECT_EQ(f.alpha, 160);
        EXPECT_EQ(f.render, KQ_RENDER_GOURTRANS);
        for (const Drawn& d : f.vertex) {
            EXPECT_LE(std::fabs(d.x), 25.001f);
            EXPECT_LE(std::fabs(d.y), 25.001f);
            EXPECT_EQ(d.z, 200 - 0.25f) << "lifted by the precision along the ground's normal";
            EXPECT_NEAR(d.u, d.x + 100, 1e-3) << "the ground's own mapping";
            EXPECT_NEAR(d.v, d.y + 100, 1e-3);
        }
    }
    // Two receiving triangles, each examining six faces and projecting the top's two triangles.
    EXPECT_EQ(shadowprimitives(), 2 * (6 + 2));
}

TEST_F(ShadowScene, PiecesKeepTheLitColourTintedByTheShadowColour)
{
    addtile("ground", 100);
    const struct {
        int colour;
        int render;
        float r, g, b;
    } cases[] = {
        // Gouraud: the back end gets the vertex colour x the face colour / 256.
        {255, KQ_RENDER_GOUR, 200 * (255 / 256.0f), 100 * (255 / 256.0f), 50 * (255 / 256.0f)},
        // Vertex colour 200 x 128 / 255 = 100, 50, 25 (truncated), then halved.
        {128, KQ_RENDER_GOUR, 50, 25, 12.5f},
        // Flat: the face colour itself.
        {128, KQ_RENDER_FLAT, 128, 128, 128},
    };
    for (const auto& k : cases) {
        kq_shadow3d_setcolor(255, k.colour, k.colour, k.colour);
        kq_shadow3d_setrender(static_cast<uint32_t>(k.render));
        const auto faces = src();
        ASSERT_FALSE(faces.empty());
        for (const ShadowFace& f : faces)
            for (const Drawn& d : f.vertex)
                EXPECT_EQ((std::vector<float>{d.r, d.g, d.b}), (std::vector<float>{k.r, k.g, k.b})) << k.colour;
    }
}

TEST_F(ShadowScene, TheMaskHiddenAndLodObjectsChooseTheReceivers)
{
    const struct {
        float y;
        uint32_t id, flags;
    } tiles[] = {{0, 1, 0}, {-1, 4, 0}, {-2, 2, 0}, {-3, 0, 0}, {-4, 1, KQ_OBJ3D_HIDDEN}, {-5, 5, KQ_OBJ3D_LOD}};
    for (const auto& t : tiles) {
        const int index = addtile("tile", 100, t.y);
        obj(index)->collisionid = t.id;
        obj(index)->flags |= t.flags;
    }
    EXPECT_EQ(depths(src()), (std::vector<float>{200, 201, 202, 203}));
    kq_shadow3d_setcollisionid(5);
    EXPECT_EQ(depths(src()), (std::vector<float>{200, 201}));
}

TEST_F(ShadowScene, TheCasterNeverShadesItselfAndOutOfTheLightsRangeTouchesNothing)
{
    EXPECT_TRUE(src().empty()) << "alone in its scene";
    addtile("ground", 100);
    EXPECT_FALSE(src().empty());
    kq_profile_clear();
    // The light 50 above the box's centre, its sphere of radius 17.3 out of a range of 30.
    EXPECT_TRUE(src(100, 30).empty());
    EXPECT_EQ(shadowprimitives(), 0);
    EXPECT_TRUE(src(50).empty()) << "the light at the caster's centre";
}

TEST_F(ShadowScene, ATriangleFacingAwayReceivesOnlyWhenMarked)
{
    addtile("turned down", 100, 0, 0, true);
    EXPECT_TRUE(src().empty());
    obj(1)->face[0].flags = KQ_OBJ3DFACE_DOUBLESIDED;
    EXPECT_NEAR(totalarea(src()), 50 * 50, 0.05);
}

TEST_F(ShadowScene, BlendedFacesNeitherCastNorReceive)
{
    addtile("ground", 100, 0, KQ_OBJ3DFACE_BLENDED);
    EXPECT_TRUE(src().empty());
    obj(1)->face[0].flags = 0;
    for (int f = 0; f < obj(caster)->nbface; ++f) obj(caster)->face[f].flags = KQ_OBJ3DFACE_BLENDED;
    EXPECT_TRUE(src().empty());
    EXPECT_EQ(shadowprimitives(), 0);
}

TEST_F(ShadowScene, CasterCornersBeyondTheReceivingPlaneAddNothingAndOneOnItProjectsOntoItself)
{
    addtile("ground", 100);
    kq_tscn3d* own = scene;
    const int triangle = addobject("triangle");
    for (int f = obj(caster)->nbface - 1; f >= 0; --f) kq_obj3d_deleteface(obj(caster), f);
    auto cast = [&](float lowy) {
        while (obj(triangle)->nbface > 0) kq_obj3d_deleteface(obj(triangle), 0);
        addface(triangle, {{-10, 50, -10}, {-10, 50, 10}, {10, lowy, 0}});
        return drawn([&] { kq_shadow3d_projectsrc(0, 200, 0, &down, triangle, own, 0, 100, 0, kRange); });
    };
    const auto onplane = cast(0);
    ASSERT_FALSE(onplane.empty());
    bool found = false;
    for (const ShadowFace& f : onplane)
        for (const Drawn& d : f.vertex) found = found || (std::fabs(d.x - 10) < 1e-3 && std::fabs(d.y) < 1e-3);
    EXPECT_TRUE(found) << "the corner on the ground is a corner of its shadow";
    EXPECT_NEAR(totalarea(onplane), 0.5f * 40 * 30, 0.05) << "from (-20, -20), (-20, 20) to (10, 0)";
    EXPECT_TRUE(cast(-5).empty()) << "a corner below the ground";
}

TEST_F(ShadowScene, ACasterTriangleFacingAwayClipsTheReceiverToNothing)
{
    addtile("ground", 100);
    kq_tobj3d* box = obj(caster);
    for (int f = 0; f < box->nbface; ++f) {
        kq_tobj3dface& face = box->face[f];
        // The bottom, facing away from the light, marked as facing it; the rest blended.
        face.flags = f == 1 ? KQ_OBJ3DFACE_DOUBLESIDED : KQ_OBJ3DFACE_BLENDED;
    }
    EXPECT_TRUE(src().empty());
    EXPECT_EQ(shadowprimitives(), 2 * (1 + 2)) << "both triangles were projected";
}

TEST_F(ShadowScene, PiecesSeenFromBehindAreKeptByPlainSrcOnlyAndDstReadsTransformedCasters)
{
    addtile("ground", 100);
    // From below the ground, looking up: camera space (x, -z, y + 200).
    const kq_teng3dmatrix up = {{1, 0, 0, 0, 0, -1, 0, 1, 0}};
    EXPECT_NEAR(totalarea(src(kLight.y, kRange, &up, -200)), 50 * 50, 0.05);
    maketransformed(caster);
    EXPECT_NEAR(totalarea(dst(scene)), 50 * 50, 0.05);
    EXPECT_TRUE(dst(scene, &up, -200).empty());
    kq_obj3d_hide(obj(caster));
    EXPECT_TRUE(dst(scene).empty()) << "dst skips hidden casters";
}

TEST_F(ShadowScene, DstMovesTheCameraFirstAndCastsFromTheTransformedPlace)
{
    addtile("ground", 100);
    maketransformed(caster, {20, 0, 0});
    kq_render_camera(1, 2, 3, &identity);
    const auto faces = dst(scene);
    EXPECT_EQ(ptr_trenderdirect->camera.y, 200);
    ASSERT_FALSE(faces.empty());
    float low = 1000, high = -1000;
    for (const ShadowFace& f : faces)
        for (const Drawn& d : f.vertex) low = std::min(low, d.x), high = std::max(high, d.x);
    // The top (x 10 to 30, 40 below the light) reaches x = 75; the side now facing the light
    // (x = 10, 40 to 60 below it) starts at x = 100 / 6.
    EXPECT_NEAR(high, 75, 1e-3);
    EXPECT_NEAR(low, 100.0f / 6, 1e-3);
}

TEST_F(ShadowScene, NullArgumentsAStrangerIndexAStrangerMaterialAndStaleCastersDrawNothing)
{
    const int ground = addtile("ground", 100);
    auto none = [&](auto project) { return drawn(project).empty(); };
    EXPECT_TRUE(none([&] { kq_shadow3d_projectsrc(0, 200, 0, nullptr, caster, scene, 0, 100, 0, kRange); }));
    EXPECT_TRUE(none([&] { kq_shadow3d_projectsrc(0, 200, 0, &down, caster, nullptr, 0, 100, 0, kRange); }));
    for (int index : {-1, 2})
        EXPECT_TRUE(none([&] { kq_shadow3d_projectsrc(0, 200, 0, &down, index, scene, 0, 100, 0, kRange); })) << index;
    maketransformed(caster);
    EXPECT_TRUE(none([&] { kq_shadow3d_projectdst(0, 200, 0, nullptr, scene, scene, 0, 100, 0, kRange); }));
    EXPECT_TRUE(none([&] { kq_shadow3d_projectdst(0, 200, 0, &down, nullptr, scene, 0, 100, 0, kRange); }));
    EXPECT_TRUE(none([&] { kq_shadow3d_projectdst(0, 200, 0, &down, scene, nullptr, 0, 100, 0, kRange); }));
    for (int material : {2, -1}) {
        obj(ground)->face[0].material[0] = material;
        EXPECT_TRUE(src().empty()) << "material " << material;
    }
    obj(ground)->face[0].material[0] = 0;
    EXPECT_EQ(src().at(0).material, &loaded[3]);
    kq_obj3d_insertpoint(obj(caster), 0, 50, 0);
    EXPECT_TRUE(dst(scene).empty()) << "the transformed points no longer cover the caster";
}

// The node test of the octree walks: centre, half sizes and radius of a node against the light
// (0, 100, 0) of range 100, the box's sphere (0, 50, 0) of radius 17.3 and the camera above.
TEST_F(ShadowScene, OctreeNodesOutOfReachOrOutOfTheShadowAreSkipped)
{
    const int ground = addtile("ground", 100);
    const struct {
        const char* what;
        kq_tobj3dpoint centre;
        float half, radius, lighty;
        int answer;
    } cases[] = {
        {"under the caster", {0, 0, 0}, 10, 17, 100, 0},
        {"in the widening cone (t = 2)", {40, 0, 0}, 10, 17, 100, 0},
        {"beside the cone", {90, 0, 0}, 10, 17, 100, -1},
        {"beyond the light's reach", {0, -50, 0}, 10, 17, 100, -1},
        {"sphere in reach, box not", {0, -9, 0}, 1, 30, 100, -1},
        {"beside the light, away from the caster (t < 0)", {0, 140, 0}, 10, 17, 100, -1},
        {"beside the light, overlapping the caster", {0, 90, 0}, 10, 30, 60, 0},
        {"light at the caster's centre: only an overlap counts (t = 0.5)", {40, 0, 0}, 10, 17, 50, -1},
        {"behind the camera", {0, 250, 0}, 10, 17, 200, -1},
    };
    for (const auto& k : cases) {
        const kq_tshadow3dwalk walk{0,   200,   0,           &down,       0,      k.lighty,
                                    0,   100,   scene,       obj(caster), obj(ground), nullptr};
        const kq_tobj3dpoint c = k.centre;
        EXPECT_EQ(kq_shadow3d_projectsrccbk(nullptr, const_cast<kq_tshadow3dwalk*>(&walk), c.x, c.y, c.z, k.half, k.half,
                                            k.half, k.radius),
                  k.answer)
            << k.what;
    }
}

TEST_F(ShadowScene, AReceiverWithAnOctreeGetsTheSamePiecesAsWithout)
{
    usesystemfield({{"kestrune_octreedepth", "3"}});
    // A grid of 12 x 12 cells of side 10 around the shadow, one object.
    const int grid = addobject("grid");
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j) {
            const float x = -60 + 10.0f * i, z = -60 + 10.0f * j;
            addface(grid, {{x, 0, z}, {x, 0, z + 10}, {x + 10, 0, z + 10}, {x + 10, 0, z}}, 0, 1,
                    {{200, 100, 50, x, z}});
        }
    // Pieces with an area: the walk's emission drops those seen from behind, and a piece without
    // area is not seen from the front.
    auto sorted = [](const std::vector<ShadowFace>& faces) {
        std::vector<std::vector<float>> pieces;
        for (const ShadowFace& f : faces) {
            if (area(f) < 1e-3f) continue;
            std::vector<float> values;
            for (const Drawn& d : f.vertex) values.insert(values.end(), {d.x, d.y, d.z, d.r, d.g, d.b, d.u, d.v});
            pieces.push_back(values);
        }
        std::sort(pieces.begin(), pieces.end());
        return pieces;
    };
    const auto plain = sorted(src());
    ASSERT_GT(plain.size(), 40u);
    kq_scn3d_insertoctree(scene);
    const kq_tobj3d* tree = kq_scn3d_getnamedobj3d(scene, "grid");
    ASSERT_GT(tree->octree.nbnode, 1);
    // The build leaves each face with one node, and the walk through the tree draws every piece
    // the plain walk draws, none twice.
    int32_t links = 0;
    for (int32_t i = 0; i < tree->octree.nbnode; ++i) links += tree->octree.node[i].nbinclude;
    ASSERT_EQ(links, tree->nbface);
    EXPECT_EQ(sorted(src()), plain);
}

TEST_F(ShadowScene, AClipPassKeepsAtMost256Vertices)
{
    // A polygon of 256 corners on a circle around the light's axis; the plane cuts off corner 0.
    std::vector<kq_teng3dvertex> in(KQ_ENG3D_MAXSTAGEDVERTEX), out(KQ_ENG3D_NBCLIPVERTEX);
    for (int i = 0; i < KQ_ENG3D_MAXSTAGEDVERTEX; ++i) {
        const float a = 6.2831855f * static_cast<float>(i) / KQ_ENG3D_MAXSTAGEDVERTEX;
        in[static_cast<size_t>(i)] = {100 * std::cos(a), 0, 100 * std::sin(a), static_cast<float>(i), 0, 0, {}, {}, nullptr};
    }
    const kq_tobj3dpoint normal = {1, 0, 0};
    EXPECT_EQ(shadow3d_clippass(in.data(), KQ_ENG3D_MAXSTAGEDVERTEX, normal, {100.5f, 50, 0}, out.data()),
              KQ_ENG3D_MAXSTAGEDVERTEX)
        << "nothing cut: every corner kept";
    // Corner 0 at x = 100 lies beyond the plane x = 99.98, corners 1 and 255 at 99.97 inside it.
    const int n = shadow3d_clippass(in.data(), KQ_ENG3D_MAXSTAGEDVERTEX, normal, {99.98f, 50, 0}, out.data());
    // The crossing into corner 1, corners 1 to 254; corner 255 and its crossing would make 257.
    ASSERT_EQ(n, 255);
    EXPECT_NEAR(out[0].x, 99.98f, 1e-3);
    EXPECT_EQ(out[1].r, 1);
    EXPECT_EQ(out[254].r, 254);
}

} // namespace
