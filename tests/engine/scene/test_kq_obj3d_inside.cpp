// Normals at face corners and of whole faces, and the tests whether a point or a segment lies
// inside an object's closed mesh.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/scene/kq_obj3d_fixture.h"

namespace {

class KqObj3dInside : public KqObj3dTest {
protected:
    static KqPoint cornernormal(kq_tobj3d* o, int face, int corner)
    {
        KqPoint n;
        kq_obj3d_getnormalfacepoint(o, face, corner, &n.x, &n.y, &n.z);
        return n;
    }

    static KqPoint facenormal(kq_tobj3d* o, int face)
    {
        KqPoint n;
        kq_obj3d_getnormalface(o, face, &n.x, &n.y, &n.z);
        return n;
    }

    static KqPoint unit(KqPoint p)
    {
        const float length = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        return {p.x / length, p.y / length, p.z / length};
    }

    // The unit cube from 0 to 1, its faces wound outwards, sphere of that radius at its centre.
    kq_tobj3d* cube(float radius = 0.9f)
    {
        kq_tobj3d* o = object({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}});
        for (const std::vector<int>& quad : std::vector<std::vector<int>>{
                 {0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 4, 7, 3}, {1, 2, 6, 5}})
            polygon(o, quad);
        o->spherex = o->spherey = o->spherez = 0.5f;
        o->sphere = radius;
        return o;
    }
};

constexpr KqPoint NONORMAL = {0.0f, -0.9999f, 0.0f};

TEST_F(KqObj3dInside, CornerNormalsComeFromTheFanTrianglesBesideTheCorner)
{
    // Pivot moved: only differences count.
    kq_tobj3d* triangle = object({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    kq_obj3d_setpos(triangle, 5, -3, 2);
    for (int k = 0; k < 3; ++k) expect_point(cornernormal(triangle, 0, k), {0, 0, 1});
    expect_point(facenormal(triangle, 0), {0, 0, 1});

    // A bent quad: its two fan triangles face +z and (1, -1, 1).
    kq_tobj3d* bent = object({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 1}});
    polygon(bent, {0, 1, 2, 3});
    const KqPoint second = unit({1, -1, 1});
    const KqPoint both = unit({second.x, second.y, 1 + second.z});
    const KqPoint expected[] = {both, {0, 0, 1}, both, second};
    for (int k = 0; k < 4; ++k) expect_point(cornernormal(bent, 0, k), expected[k]);
    expect_point(facenormal(bent, 0), unit({2 * both.x + second.x, 2 * both.y + second.y, 2 * both.z + 1 + second.z}));
}

TEST_F(KqObj3dInside, SharedVertexFlagsSmoothOverEveryFaceUsingThePoint)
{
    // Two perpendicular triangles sharing point 0: one faces +z, the other +x.
    kq_tobj3d* o = object({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}, {0, 2, 3}});
    expect_point(cornernormal(o, 0, 0), {0, 0, 1});
    expect_point(cornernormal(o, 1, 0), {1, 0, 0});
    for (uint32_t flag : {KQ_OBJ3D_FORCENORMAL, KQ_OBJ3D_SIMPLELIGHT}) {
        o->flags = flag;
        expect_point(cornernormal(o, 0, 0), unit({1, 0, 1}));
        expect_point(cornernormal(o, 1, 0), unit({1, 0, 1}));
        expect_point(cornernormal(o, 0, 1), {0, 0, 1});
    }
}

TEST_F(KqObj3dInside, StoredNormalsAreReturnedAsTheyAre)
{
    kq_tobj3d* o = object({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    kq_obj3d_makenormpts(o);
    kq_obj3d_setnormalsrc(o, 1, 0, 2, 0);
    expect_point(cornernormal(o, 0, 1), {0, 2, 0});
    expect_point(cornernormal(o, 0, 0), {0, 0, 1});
}

TEST_F(KqObj3dInside, DegenerateAndOutOfRangeAnswers)
{
    kq_tobj3d* point = object({{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}, {{0, 1, 2}});
    for (int k = 0; k < 3; ++k) expect_point(cornernormal(point, 0, k), NONORMAL);
    // The face's mean of its corners' answers, made unit.
    expect_point(facenormal(point, 0), {0, -1, 0});

    kq_tobj3d* o = object({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 1, 2}, {2, 0, 3}});
    // A face left with two corners has no fan triangle: reading on past it would take the next
    // face's first corner and find +z.
    kq_obj3d_deletefacepoint(o, 0, 2);
    for (int k = 0; k < 2; ++k) expect_point(cornernormal(o, 0, k), NONORMAL);
    o->flags = KQ_OBJ3D_SMOOTHLIGHT;
    expect_point(cornernormal(o, 1, 1), {-1, 0, 0});
    for (auto [face, corner] : std::vector<std::pair<int, int>>{{-1, 0}, {2, 0}, {1, 3}, {1, -1}})
        expect_point(cornernormal(o, face, corner), {0, 0, 0});
    expect_point(facenormal(o, 2), NONORMAL);
    expect_point(facenormal(nullptr, 0), NONORMAL);
    expect_point(cornernormal(nullptr, 0, 0), {0, 0, 0});
}

TEST_F(KqObj3dInside, InsideTestsOfAUnitCube)
{
    struct tcase {
        const char* what;
        int samples;
        KqPoint p0, p1;
        int inside;
        float radius = 0.9f;
    };
    const KqPoint centre = {0.5f, 0.5f, 0.5f}, out = {0.5f, 0.5f, 2.5f};
    const std::vector<tcase> cases = {
        {"centre, s = -1", -1, centre, centre, 1},
        {"p1 outside, s = -1", -1, centre, out, 0},
        {"p0 inside, p1 outside, s = 0", 0, centre, out, 1},
        {"p1 inside, p0 outside, s = -1", -1, out, centre, 1},
        {"segment far from the sphere", 0, {3, 3, 3}, {3, 4, 3}, 0},
        {"inside the mesh but beyond the sphere", 0, {0.9f, 0.9f, 0.9f}, {0.9f, 0.9f, 0.9f}, 0, 0.5f},
        {"on a face at the sphere's radius", -1, {0.5f, 0.5f, 1.0f}, {0.5f, 0.5f, 1.0f}, 1, 0.5f},
        {"three samples all inside", 3, {0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, 1.5f}, 1},
        {"three samples, one outside", 3, {0.5f, 0.5f, -1.5f}, {0.5f, 0.5f, 1.5f}, 0},
        {"one sample inside", 1, {0.5f, 0.5f, -1.0f}, {0.5f, 0.5f, 2.0f}, 1},
    };
    for (const tcase& c : cases) {
        kq_tobj3d* o = cube(c.radius);
        EXPECT_EQ(kq_obj3d_testcol3dinsidesrc(o, c.samples, c.p0.x, c.p0.y, c.p0.z, c.p1.x, c.p1.y, c.p1.z), c.inside)
            << c.what;
    }
    EXPECT_EQ(kq_obj3d_testcol3dinsidesrc(nullptr, 0, 0, 0, 0, 0, 0, 0), 0);
}

TEST_F(KqObj3dInside, InsideTestsSkipFacesWithoutAPlaneAndFollowThePivot)
{
    kq_tobj3d* o = cube();
    // A face of two corners before a bottom face: its corners and the next face's first corner
    // would make a plane the centre lies in front of.
    kq_obj3d_insertface(o, 0, 1, 2);
    kq_obj3d_deletefacepoint(o, 6, 2);
    kq_obj3d_insertface(o, 3, 1, 0);
    EXPECT_EQ(kq_obj3d_testcol3dinsidesrc(o, -1, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f), 1);
    kq_obj3d_setpos(o, 10, 0, 0);
    EXPECT_EQ(kq_obj3d_testcol3dinsidesrc(o, -1, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f), 0);
    EXPECT_EQ(kq_obj3d_testcol3dinsidesrc(o, -1, 10.5f, 0.5f, 0.5f, 10.5f, 0.5f, 0.5f), 1);
}

TEST_F(KqObj3dInside, TheCameraSpaceTestReadsTheFramesPoints)
{
    kq_tobj3d* o = cube();
    kq_obj3d_makepointer(o, nullptr);
    // The frame sees the cube moved by (0, 0, 20), pivot not added.
    for (int i = 0; i < o->nbpoint; ++i)
        kq_obj3d_setpointdst3d(o, i, o->pointsrc[i].x, o->pointsrc[i].y, o->pointsrc[i].z + 20);
    o->spheredstx = 0.5f, o->spheredsty = 0.5f, o->spheredstz = 20.5f;
    kq_obj3d_setpos(o, 100, 100, 100);
    EXPECT_EQ(kq_obj3d_testcol3dinsidedst(o, 0, 0.5f, 0.5f, 20.5f, 0.5f, 0.5f, 20.5f), 1);
    EXPECT_EQ(kq_obj3d_testcol3dinsidedst(o, 0, 0.5f, 0.5f, 20.5f, 0.5f, 0.5f, 21.5f), 1);
    EXPECT_EQ(kq_obj3d_testcol3dinsidedst(o, -1, 0.5f, 0.5f, 20.5f, 0.5f, 0.5f, 21.5f), 0);
    EXPECT_EQ(kq_obj3d_testcol3dinsidedst(o, 0, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f), 0);
    EXPECT_EQ(kq_obj3d_testcol3dinsidedst(nullptr, 0, 0, 0, 0, 0, 0, 0), 0);
}

}  // namespace
