// Building hardware geometry from a scene's faces: which objects become meshes, how faces group
// into face lists, what each emission mode writes, the vertex values, and the strip builder.
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/engine/scene/kq_geom_fixture.h"

namespace {

// Points (x, y, 0) of an n x n grid of unit squares, row after row.
std::vector<kq_tobj3dpoint> grid(int n)
{
    std::vector<kq_tobj3dpoint> points;
    for (int y = 0; y <= n; ++y)
        for (int x = 0; x <= n; ++x) points.push_back({float(x), float(y), 0});
    return points;
}

// The grid's squares as quads, or as two triangles each.
std::vector<GeomFace> squares(int n, bool split)
{
    std::vector<GeomFace> faces;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const int a = y * (n + 1) + x, b = a + 1, c = a + n + 2, d = a + n + 1;
            if (!split) {
                faces.push_back({{a, b, c, d}});
                continue;
            }
            faces.push_back({{a, b, c}});
            faces.push_back({{a, c, d}});
        }
    }
    return faces;
}

class GeomBuild : public KqGeomTest {};

// What one face writes to its face list in each mode: separate triangles, one fan, or a strip.
TEST_F(GeomBuild, EachModeWritesItsPrimitives)
{
    struct List {
        std::vector<int> points, flags;
    };
    const struct Case {
        const char* name;
        int mode;
        int corners;
        int render;
        List triangle, fan, strip;
    } cases[] = {
        {"quad, strip", 3, 4, 2, {}, {}, {{3, 0, 2, 1}, {0, 1, 1, 1}}},
        {"quad, fan", 2, 4, 2, {}, {{0, 1, 2, 3}, {0, 1, 1, 1}}, {}},
        {"triangle, fan", 2, 3, 2, {{0, 1, 2}, {0, 1, 1}}, {}, {}},
        {"pentagon, fan and strip", 4, 5, 2, {}, {{0, 1, 2, 3, 4}, {0, 1, 1, 1, 1}}, {}},
        {"quad, fan and strip", 4, 4, 2, {}, {}, {{3, 0, 2, 1}, {0, 1, 1, 1}}},
        {"quad, triangle list", 1, 4, 2, {{0, 1, 2, 0, 2, 3}, {0, 1, 1, 0, 1, 1}}, {}, {}},
        {"quad, mode 5", 5, 4, 2, {}, {}, {}},
        {"wire quad, mode 5", 5, 4, 1, {{0, 1, 2, 0, 2, 3}, {0, 1, 1, 0, 1, 1}}, {}, {}},
        {"wire quad, fan", 2, 4, 1, {{0, 1, 2, 0, 2, 3}, {0, 1, 1, 0, 1, 1}}, {}, {}},
    };
    for (const Case& c : cases) {
        objects_.clear();
        std::vector<int> corners;
        for (int k = 0; k < c.corners; ++k) corners.push_back(k);
        addobject(pentagon(), {{corners, c.render}});
        kq_tgeom* geometry = build(c.mode);
        ASSERT_EQ(kq_geom_meshgetnbfacelist(kq_geom_getindexedmesh(geometry, 0)), 1) << c.name;
        const kq_tgeomfacelist* list = facelist(geometry, 0, 0);
        for (const auto& [got, want] : {std::pair{list->triangle, c.triangle}, std::pair{list->fan, c.fan},
                                        std::pair{list->strip, c.strip}}) {
            EXPECT_EQ(got == nullptr, want.points.empty()) << c.name;
            EXPECT_EQ(points(got), want.points) << c.name;
            EXPECT_EQ(flags(got), want.flags) << c.name;
        }
    }
}

// Faces join the current face list while render mode, material and alpha stay its own; a face of
// another key between two equal ones gives each its own list.
TEST_F(GeomBuild, FacesGroupWhileTheirKeyStays)
{
    auto face = [](int render, int material, uint8_t alpha) {
        return GeomFace{{0, 1, 2}, render, material, {alpha, 10, 20, 30}};
    };
    const struct Case {
        const char* name;
        std::vector<GeomFace> faces;
        std::vector<int> listfaces; // the face count of each list
    } cases[] = {
        {"one key", {face(2, 0, 255), face(2, 0, 255), face(2, 0, 255)}, {3}},
        {"separated", {face(2, 0, 255), face(8, 0, 255), face(2, 0, 255)}, {1, 1, 1}},
        {"material", {face(2, 0, 255), face(2, 1, 255), face(2, 1, 255)}, {1, 2}},
        {"alpha", {face(2, 0, 255), face(2, 0, 128), face(2, 0, 255)}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        objects_.clear();
        addobject(pentagon(), c.faces);
        kq_tgeom* geometry = build(1);
        const kq_tgeommesh* mesh = kq_geom_getindexedmesh(geometry, 0);
        ASSERT_EQ(kq_geom_meshgetnbfacelist(mesh), int(c.listfaces.size())) << c.name;
        int face = 0;
        for (size_t l = 0; l < c.listfaces.size(); ++l) {
            const kq_tgeomfacelist* list = kq_geom_meshgetindexedfacelist(mesh, int(l));
            const GeomFace& first = c.faces[face];
            EXPECT_EQ(list->render, first.render) << c.name;
            EXPECT_EQ(list->material3dindex, first.material) << c.name;
            EXPECT_EQ(list->material3d, &materials_[first.material]) << c.name;
            EXPECT_EQ(list->alpha, float(first.color[0])) << c.name;
            EXPECT_EQ(kq_geom_facelistgetnbtriangle(list), 3 * c.listfaces[l]) << c.name;
            face += c.listfaces[l];
        }
    }
}

// A vertex holds its corner's source point, the texture coordinate of its channel and, in the lit
// render modes, its corner's colour times the face colour; in the others the face colour. A face's
// second channel joins the list its first channel left open when the key is the same.
TEST_F(GeomBuild, VerticesCarryTheirCornersValues)
{
    const std::vector<kq_tobj3dpoint> points = {{1.5f, 2, 3}, {4, 5, 6}, {7, 8, 9.25f}};
    kq_tobj3d& object = addobject(points, {{{0, 1, 2}, 2, 0}, {{2, 1, 0}, 8, 0, {255, 200, 100, 50}, 2}},
                                  KQ_OBJ3D_DYNAMICGEOM, {100, 200, 300});
    kq_tgeom* geometry = build(1);
    const kq_tgeommesh* mesh = kq_geom_getindexedmesh(geometry, 0);
    EXPECT_EQ(kq_geom_meshgetobj3d(mesh), &object);
    EXPECT_EQ(kq_geom_meshgetnbface(mesh), 2);
    EXPECT_EQ(kq_geom_meshgetnbtriangle(mesh), 3);
    ASSERT_EQ(kq_geom_meshgetnbfacelist(mesh), 2);
    const struct Case {
        int list, index, face, corner, channel;
        float r, g, b;
    } cases[] = {
        {0, 1, 0, 1, 0, 200, 100, 50},
        {1, 2, 1, 2, 0, 128 * 200 / 256.0f, 64 * 100 / 256.0f, 32 * 50 / 256.0f},
        {1, 3, 1, 0, 1, 128 * 200 / 256.0f, 64 * 100 / 256.0f, 32 * 50 / 256.0f},
    };
    for (const Case& c : cases) {
        const kq_tgeomvertex* v = vertex(facelist(geometry, 0, c.list)->triangle, c.index);
        const int point = int(object.pointface[object.face[c.face].firstpointface + c.corner].point);
        EXPECT_EQ(v->faceindex, c.face);
        EXPECT_EQ(v->pointfaceindex, c.corner);
        EXPECT_EQ(v->pointindex, point);
        EXPECT_EQ(v->channel, c.channel);
        EXPECT_EQ(std::vector<float>({v->x, v->y, v->z}),
                  std::vector<float>({points[point].x, points[point].y, points[point].z}));
        EXPECT_EQ(std::vector<float>({v->r, v->g, v->b}), std::vector<float>({c.r, c.g, c.b})) << c.list;
        EXPECT_EQ(v->u, 16 * points[point].x + 1000.0f * c.channel);
        EXPECT_EQ(v->v, 16 * points[point].y + 1000.0f * c.channel);
    }
}

// In wireframe every face list has render mode 1, so that a face whose own mode is not 1 opens a
// new one; its vertices carry the face colour with no texture coordinate.
TEST_F(GeomBuild, WireframeListsAreFlatAndUntextured)
{
    ptr_teng3d->flags |= KQ_ENG3D_FLAG_WIREFRAME;
    addobject(pentagon(), {{{0, 1, 2}, 8}, {{0, 2, 3}, 8}, {{0, 3, 4}, 1}, {{0, 1, 4}, 1}});
    kq_tgeom* geometry = build(3);
    const kq_tgeommesh* mesh = kq_geom_getindexedmesh(geometry, 0);
    ASSERT_EQ(kq_geom_meshgetnbfacelist(mesh), 2);
    for (int l = 0; l < 2; ++l) {
        const kq_tgeomfacelist* list = facelist(geometry, 0, l);
        EXPECT_EQ(list->render, 1);
        EXPECT_EQ(list->strip, nullptr);
        for (int i = 0; i < kq_geom_facelistgetnbtriangle(list); ++i) {
            const kq_tgeomvertex* v = vertex(list->triangle, i);
            EXPECT_EQ(std::vector<float>({v->r, v->g, v->b, v->u, v->v}), std::vector<float>({200, 100, 50, 0, 0}));
        }
    }
    EXPECT_EQ(kq_geom_facelistgetnbtriangle(facelist(geometry, 0, 1)), 9);
}

// Only static and dynamic objects become meshes, with their index in the scene; a null scene or
// mode 0 gives no geometry.
TEST_F(GeomBuild, MeshesAreTheStaticAndDynamicObjects)
{
    const std::vector<GeomFace> faces = {{{0, 1, 2}}};
    addobject(pentagon(), faces, KQ_OBJ3D_DYNAMICGEOM);
    addobject(pentagon(), faces, 0);
    addobject(pentagon(), faces, KQ_OBJ3D_STATICGEOM);
    kq_tgeom* geometry = build(2);
    EXPECT_EQ(geometry->scn3d, &scene_);
    ASSERT_EQ(kq_geom_getnbmesh(geometry), 2);
    EXPECT_EQ(kq_geom_getindexedmesh(geometry, 0)->obj3dindex, 0);
    EXPECT_EQ(kq_geom_getindexedmesh(geometry, 1)->obj3dindex, 2);
    EXPECT_EQ(kq_geom_meshgetobj3d(kq_geom_getindexedmesh(geometry, 1)), &objects_[2]);
    EXPECT_EQ(kq_geom_new(nullptr, 2), nullptr);
    EXPECT_EQ(kq_geom_new(&scene_, 0), nullptr);
    objects_[0].flags = objects_[2].flags = 0;
    EXPECT_EQ(kq_geom_getnbmesh(build(2)), 0);
}

// A face counts its triangles once per channel it has and is written once per channel, channel
// after channel; a face of fewer than three corners has none and writes nothing.
TEST_F(GeomBuild, TrianglesCountOncePerChannel)
{
    addobject(pentagon(), {{{0, 1, 2, 3, 4}, 2, 0, {255, 1, 2, 3}, 2}, {{0, 1}, 2}, {{2, 3, 4}, 2, 0, {255, 1, 2, 3}, 3}});
    kq_tgeom* geometry = build(2);
    const kq_tgeommesh* mesh = kq_geom_getindexedmesh(geometry, 0);
    EXPECT_EQ(kq_geom_meshgetnbtriangle(mesh), 3 * 2 + 1 * 3);
    ASSERT_EQ(kq_geom_meshgetnbfacelist(mesh), 1);
    auto channels = [](const kq_txarray* list) {
        std::vector<int> values;
        for (int i = 0; i < kq_xarray_getnbcell(list); ++i) values.push_back(vertex(list, i)->channel);
        return values;
    };
    EXPECT_EQ(channels(facelist(geometry, 0, 0)->fan), (std::vector<int>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1}));
    EXPECT_EQ(channels(facelist(geometry, 0, 0)->triangle), (std::vector<int>{0, 0, 0, 1, 1, 1, 2, 2, 2}));
}

// A lone strip of three vertices moves to the triangle list when its face list closes, except in
// the object's last face list.
TEST_F(GeomBuild, LoneStripsMoveUnlessTheirListIsTheLast)
{
    addobject(pentagon(), {{{0, 1, 2}, 2}, {{0, 2, 3}, 3}});
    kq_tgeom* geometry = build(3);
    EXPECT_EQ(points(facelist(geometry, 0, 0)->triangle), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(facelist(geometry, 0, 0)->strip, nullptr);
    EXPECT_EQ(facelist(geometry, 0, 1)->triangle, nullptr);
    EXPECT_EQ(points(facelist(geometry, 0, 1)->strip), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(kq_geom_meshgetnbface(kq_geom_getindexedmesh(geometry, 0)), 2);
}

// Triangle by triangle: a lone triangle pairs with the next one sharing its edge, a strip other
// than the last is extended, the last one is joined instead, and strips whose join would turn the
// second one's triangles round stay apart. The mesh counts its strips as its faces.
TEST_F(GeomBuild, StripsGrowByPairingExtendingAndJoining)
{
    const struct Case {
        const char* name;
        std::vector<std::vector<int>> triangles;
        std::vector<std::vector<int>> strips;
    } cases[] = {
        {"pair", {{0, 1, 2}, {0, 2, 3}}, {{3, 0, 2, 1}}},
        {"join the last", {{0, 1, 2}, {0, 2, 3}, {2, 1, 4}}, {{3, 0, 2, 1, 4}}},
        {"extend", {{0, 1, 2}, {0, 2, 3}, {5, 6, 7}, {2, 1, 4}}, {{3, 0, 2, 1, 4}, {5, 6, 7}}},
        {"odd join", {{0, 1, 2}, {1, 2, 3}}, {{0, 1, 2}, {1, 2, 3}}},
    };
    std::vector<kq_tobj3dpoint> points;
    for (int i = 0; i < 8; ++i) points.push_back({float(i % 3), float(i / 3), float(i)});
    for (const Case& c : cases) {
        objects_.clear();
        std::vector<GeomFace> faces;
        for (const std::vector<int>& t : c.triangles) faces.push_back({t});
        addobject(points, faces);
        kq_tgeom* geometry = build(3);
        std::vector<int> joined, starts;
        for (const std::vector<int>& strip : c.strips)
            for (size_t i = 0; i < strip.size(); ++i) {
                joined.push_back(strip[i]);
                starts.push_back(i == 0 ? 0 : 1);
            }
        const kq_tgeomfacelist* list = facelist(geometry, 0, 0);
        EXPECT_EQ(KqGeomTest::points(list->strip), joined) << c.name;
        EXPECT_EQ(flags(list->strip), starts) << c.name;
        EXPECT_EQ(kq_geom_meshgetnbface(kq_geom_getindexedmesh(geometry, 0)), int(c.strips.size())) << c.name;
        EXPECT_EQ(drawn(kq_geom_getindexedmesh(geometry, 0)), faceted(faces)) << c.name;
    }
}

// Vertices match only when every component differs by less than the welding size; under a
// welding size of 0 nothing matches.
TEST_F(GeomBuild, VerticesExactlyOneWeldingSizeApartDoNotMatch)
{
    const struct Case {
        float welding, dx, du, dv;
        size_t strips;
    } cases[] = {{0.5f, 0.5f, 0, 0, 2}, {0.5f, 0.4375f, 0, 0, 1}, {0.5f, 0, 0.5f, 0, 2}, {0.5f, 0, 0, 0.4375f, 1},
                 {0, 0, 0, 0, 2}};
    for (const Case& c : cases) {
        ptr_teng3d->weldingsize = c.welding;
        objects_.clear();
        // The second triangle's corners on points 0 and 2 lie apart from them by the case's offsets.
        std::vector<kq_tobj3dpoint> points = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {c.dx, 0, 0}, {4 + c.dx, 4, 0}};
        kq_tobj3d& object = addobject(points, {{{0, 1, 2}}, {{4, 5, 3}}});
        for (int k = 0; k < object.nbpointface; ++k) {
            object.pointface[k].u[0] = object.pointface[k].point >= 4 ? c.du : 0;
            object.pointface[k].v[0] = object.pointface[k].point >= 4 ? c.dv : 0;
        }
        const kq_tgeomfacelist* list = facelist(build(3), 0, 0);
        const std::vector<int> starts = flags(list->strip);
        const auto strips = size_t(std::count(starts.begin(), starts.end(), 0));
        EXPECT_EQ(strips, c.strips) << c.welding << " " << c.dx << " " << c.du << " " << c.dv;
    }
}

// Whatever the primitives, every face's triangles are drawn once per channel with their own turn:
// grids of quads and of triangles, pentagons among quads, and triangles turned against their
// neighbours, over several face lists.
TEST_F(GeomBuild, EveryModeDrawsEachTriangleWithItsTurn)
{
    std::vector<GeomFace> mixed = squares(5, false);
    for (size_t i = 0; i < mixed.size(); i += 3) mixed[i].render = 8;
    for (size_t i = 0; i < mixed.size(); i += 7) mixed[i].channels = 2;
    std::vector<GeomFace> turned = squares(5, true);
    for (size_t i = 0; i < turned.size(); i += 4) std::swap(turned[i].corners[1], turned[i].corners[2]);
    std::vector<GeomFace> ngons = squares(4, false);
    ngons[5].corners = {6, 7, 12, 11, 10, 5};
    const struct Case {
        const char* name;
        std::vector<GeomFace> faces;
    } cases[] = {{"quads", squares(6, false)}, {"triangles", squares(6, true)}, {"mixed keys", mixed},
                 {"turned", turned}, {"n-gons", ngons}};
    for (const Case& c : cases) {
        for (int mode = 1; mode <= 4; ++mode) {
            objects_.clear();
            addobject(grid(6), c.faces);
            EXPECT_EQ(drawn(kq_geom_getindexedmesh(build(mode), 0)), faceted(c.faces)) << c.name << " mode " << mode;
        }
    }
}

// Positions far out, infinite or not numbers, and welding sizes from tiny to huge, still give every
// triangle once with its turn.
TEST_F(GeomBuild, ExtremeValuesStillGiveEveryTriangle)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<kq_tobj3dpoint> points = {{0, 0, 0}, {1e30f, 0, 0}, {1e30f, 1e30f, -1e30f}, {inf, 0, 0},
                                                {nan, 1, 1}, {-inf, nan, 0}, {1e-30f, 0, 0}};
    const std::vector<GeomFace> faces = {{{0, 1, 2, 3}}, {{0, 2, 3}}, {{3, 4, 5, 6}}, {{6, 5, 4}}, {{0, 6, 1}}};
    for (float welding : {1e-30f, 1.0f, 1e30f, inf}) {
        objects_.clear();
        ptr_teng3d->weldingsize = welding;
        addobject(points, faces);
        for (int mode : {3, 4})
            EXPECT_EQ(drawn(kq_geom_getindexedmesh(build(mode), 0)), faceted(faces)) << welding << " " << mode;
    }
}

// A grid strips into far fewer primitives than it has triangles.
TEST_F(GeomBuild, GridsBecomeLongStrips)
{
    addobject(grid(8), squares(8, false));
    kq_tgeom* geometry = build(3);
    const kq_tgeomfacelist* list = facelist(geometry, 0, 0);
    EXPECT_EQ(list->triangle, nullptr);
    EXPECT_LE(kq_geom_meshgetnbface(kq_geom_getindexedmesh(geometry, 0)), 8 * 8 / 2);
    EXPECT_EQ(kq_geom_facelistgetnbstrip(list), 2 * 8 * 8 + 2 * kq_geom_meshgetnbface(kq_geom_getindexedmesh(geometry, 0)));
}

// The scratch the install keeps is emptied between builds: a build after a larger one, and a
// build after the uninstall, write what a build on fresh scratch writes.
TEST_F(GeomBuild, KeptScratchChangesNoBuild)
{
    addobject(grid(3), squares(3, true));
    const kq_tgeomfacelist* fresh = facelist(build(4), 0, 0);
    const std::vector<int> want = points(fresh->strip), wantflags = flags(fresh->strip);
    ASSERT_FALSE(want.empty());
    kq_geom_install();
    objects_.clear();
    addobject(grid(9), squares(9, true));
    build(4);
    objects_.clear();
    addobject(grid(3), squares(3, true));
    for (int pass = 0; pass < 2; ++pass) {
        const kq_tgeomfacelist* list = facelist(build(4), 0, 0);
        EXPECT_EQ(points(list->strip), want) << pass;
        EXPECT_EQ(flags(list->strip), wantflags) << pass;
        kq_geom_uninstall();
    }
}

} // namespace
