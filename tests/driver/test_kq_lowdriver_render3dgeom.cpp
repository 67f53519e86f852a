#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "driver/kq_lowdriver.h"
#include "driver/kq_lowdriver_render3d.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_xarray.h"
#include "engine/kernel/kq_profile.h"
#include "engine/scene/kq_geom.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "platform/gx.h"
#include "tests/driver/kq_render3d_fixture.h"

namespace {

// One primitive of a face list, its corners in camera space.
struct Primitive {
    GXPrimitive type;
    std::vector<Corner> corners;
};

struct FaceList {
    int render;
    float alpha;
    int material; // index in the scene's materials
    std::vector<Primitive> primitives;
};

// An object of the scene: its flags, its camera matrix and position, and its face lists.
struct ObjectPlan {
    uint32_t flags;
    std::vector<FaceList> lists;
    kq_teng3dmatrix matrix = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    float px = 0, py = 0, pz = 0;
};

constexpr uint32_t kStatic = KQ_OBJ3D_STATICGEOM | KQ_OBJ3D_DRAWN;
constexpr uint32_t kDynamic = KQ_OBJ3D_DYNAMICGEOM | KQ_OBJ3D_DRAWN;

// Rotation by a quarter turn about the view axis: exact in floats, so that the static path's
// object matrix and the immediate path's camera-space corners give the same bits.
constexpr kq_teng3dmatrix kQuarterTurn = {{0, -1, 0, 1, 0, 0, 0, 0, 1}};

// The 3D back end's display-list geometry over a scene built here: each object's corners are its
// points, one face and one corner record each, so that the live arrays a dynamic list reads can be
// changed corner by corner. The geometry a scene would build is made by hand in the same shape.
class GeomTest : public Render3dTest {
public:
    using Render3dTest::cx;
    using Render3dTest::cy;

protected:
    void SetUp() override
    {
        Render3dTest::SetUp();
        usegeometrysetting(materials_);
        std::strcpy(scene_.name, "scene");
        scene_.nbmaterial = 2;
        scene_.material = materials_;
    }

    // The scene of those objects, holding a geometry of all their face lists.
    void build(const std::vector<ObjectPlan>& plans)
    {
        plans_ = plans;
        objects_.assign(plans.size(), kq_tobj3d{});
        for (size_t i = 0; i < plans.size(); ++i) fillobject(objects_[i], plans[i]);
        scene_.nbobj3d = static_cast<int32_t>(objects_.size());
        scene_.obj3d = objects_.data();
        scene_.geom = newgeometry();
    }

    // Every face list of the objects of a kind as immediate polygons, in the geometry's order.
    void drawimmediate(uint32_t kind)
    {
        for (const ObjectPlan& plan : plans_) {
            if (!(plan.flags & kind)) continue;
            for (const FaceList& list : plan.lists)
                for (const Primitive& primitive : list.primitives) drawprimitive(list, primitive);
        }
    }

    kq_tobj3dpointface& corner(int object, int k) { return objects_[object].pointface[k]; }
    kq_tobj3dface& facerecord(int object, int k) { return objects_[object].face[k]; }
    kq_tobj3dpoint& point(int object, int k) { return objects_[object].pointdst3d[k]; }
    ObjectPlan& plan(int object) { return plans_[object]; }

    // Each corner of the first object is changed by `change` in the scene, and a Gouraud corner's
    // expected colour becomes its lit colour times its face colour.
    void update(const std::function<void(int, Corner&)>& change)
    {
        int k = 0;
        for (FaceList& list : plan(0).lists) {
            for (Primitive& primitive : list.primitives) {
                for (Corner& c : primitive.corners) {
                    change(k, c);
                    for (int channel = 0; list.render == 8 && channel < 3; ++channel)
                        (&c.r)[channel] = float((corner(0, k).colordst[1 + channel] * facerecord(0, k).color[0][1 + channel]) >> 8);
                    ++k;
                }
            }
        }
    }

    kq_tmaterial3d materials_[2] = {};
    kq_tscn3d scene_{};
    std::vector<kq_tobj3d> objects_;

private:
    // Triangle by triangle, in the order and turn the unit gives each: a fan's from its centre, and
    // every other one of a strip turned round.
    void drawprimitive(const FaceList& list, const Primitive& primitive)
    {
        kq_tmaterial3d* material = &materials_[list.material];
        const int alpha = static_cast<int>(list.alpha);
        const std::vector<Corner>& c = primitive.corners;
        for (size_t i = 0; i + 2 < c.size(); i += primitive.type == GX_TRIANGLES ? 3 : 1) {
            switch (primitive.type) {
            case GX_TRIANGLEFAN: face(list.render, alpha, {c[0], c[i + 1], c[i + 2]}, material); break;
            case GX_TRIANGLESTRIP:
                if (i % 2) {
                    face(list.render, alpha, {c[i + 1], c[i], c[i + 2]}, material);
                    break;
                }
                [[fallthrough]];
            default: face(list.render, alpha, {c[i], c[i + 1], c[i + 2]}, material); break;
            }
        }
    }

    void fillobject(kq_tobj3d& object, const ObjectPlan& plan)
    {
        std::vector<kq_tobj3dpoint>& points = points_.emplace_back();
        std::vector<kq_tobj3dpoint>& source = points_.emplace_back();
        std::vector<kq_tobj3dface>& faces = faces_.emplace_back();
        std::vector<kq_tobj3dpointface>& corners = corners_.emplace_back();
        const float* m = plan.matrix.m;
        for (const FaceList& list : plan.lists) {
            for (const Primitive& primitive : list.primitives) {
                for (const Corner& c : primitive.corners) {
                    const auto k = static_cast<int32_t>(points.size());
                    points.push_back({c.x, c.y, c.z});
                    // The inverse of an orthonormal matrix is its transpose.
                    const float x = c.x - plan.px, y = c.y - plan.py, z = c.z - plan.pz;
                    source.push_back({m[0] * x + m[3] * y + m[6] * z, m[1] * x + m[4] * y + m[7] * z,
                                      m[2] * x + m[5] * y + m[8] * z});
                    kq_tobj3dface face{};
                    face.nbpointface = 1;
                    face.firstpointface = k;
                    std::memset(face.color, 255, sizeof face.color);
                    faces.push_back(face);
                    kq_tobj3dpointface pointface{};
                    pointface.point = static_cast<uint32_t>(k);
                    const uint8_t colour[4] = {255, uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)};
                    std::memcpy(pointface.colordst, colour, 4);
                    pointface.u[0] = c.u;
                    pointface.v[0] = c.v;
                    corners.push_back(pointface);
                }
            }
        }
        object.nbpoint = static_cast<int32_t>(points.size());
        object.pointsrc = source.data();
        object.pointdst3d = points.data();
        object.nbpointdst = object.nbpoint;
        object.nbface = object.nbpointface = object.nbpoint;
        object.face = faces.data();
        object.pointface = corners.data();
        object.flags = plan.flags;
        object.matrixdst = plan.matrix;
        object.posdstx = plan.px;
        object.posdsty = plan.py;
        object.posdstz = plan.pz;
    }

    kq_tgeom* newgeometry()
    {
        auto* geometry = static_cast<kq_tgeom*>(kq_mem_clearallocdebug(sizeof(kq_tgeom), __FILE__, __LINE__));
        geometry->scn3d = &scene_;
        geometry->mesh = kq_xarray_newarraydebug(sizeof(kq_tgeommesh), __FILE__, __LINE__);
        for (size_t i = 0; i < plans_.size(); ++i) {
            auto* mesh = static_cast<kq_tgeommesh*>(kq_xarray_insertcellenddebug(geometry->mesh, __FILE__, __LINE__));
            *mesh = {static_cast<int32_t>(i), &objects_[i], 0, 0, kq_xarray_newarraydebug(sizeof(kq_tgeomfacelist), __FILE__, __LINE__)};
            int k = 0;
            for (const FaceList& list : plans_[i].lists) {
                auto* facelist = static_cast<kq_tgeomfacelist*>(kq_xarray_insertcellenddebug(mesh->facelist, __FILE__, __LINE__));
                *facelist = {};
                facelist->render = list.render;
                facelist->material3dindex = list.material;
                facelist->alpha = list.alpha;
                for (const Primitive& primitive : list.primitives) {
                    kq_txarray*& vertices = primitive.type == GX_TRIANGLES   ? facelist->triangle
                                            : primitive.type == GX_TRIANGLEFAN ? facelist->fan
                                                                               : facelist->strip;
                    if (!vertices) vertices = kq_xarray_newarraydebug(sizeof(kq_tgeomvertex), __FILE__, __LINE__);
                    for (size_t n = 0; n < primitive.corners.size(); ++n, ++k)
                        addvertex(vertices, objects_[i], k, primitive.type == GX_TRIANGLES ? n % 3 : n);
                    ++mesh->nbface;
                    mesh->nbtriangle += static_cast<int32_t>(primitive.type == GX_TRIANGLES ? primitive.corners.size() / 3
                                                                                            : primitive.corners.size() - 2);
                }
            }
        }
        return geometry;
    }

    static void addvertex(kq_txarray* vertices, const kq_tobj3d& object, int k, size_t position)
    {
        auto* vertex = static_cast<kq_tgeomvertex*>(kq_xarray_insertcellenddebug(vertices, __FILE__, __LINE__));
        const kq_tobj3dpoint& p = object.pointsrc[k];
        const kq_tobj3dpointface& c = object.pointface[k];
        *vertex = {position == 0 ? 0 : 1, k, 0, k, 0, p.x, p.y, p.z, float(c.colordst[1]), float(c.colordst[2]),
                   float(c.colordst[3]), c.u[0], c.v[0]};
    }

    std::vector<ObjectPlan> plans_;
    std::deque<std::vector<kq_tobj3dpoint>> points_;
    std::deque<std::vector<kq_tobj3dface>> faces_;
    std::deque<std::vector<kq_tobj3dpointface>> corners_;
};

// Window pixel (sx, sy) at depth 96, where camera-space x and y are whole numbers.
constexpr float kDepth = 96;
Corner at(float sx, float sy, float r, float g, float b, float u = 0, float v = 0)
{
    return {GeomTest::cx(sx, kDepth), GeomTest::cy(sy, kDepth), kDepth, r, g, b, u, v};
}

// A Gouraud face list of a triangle pair, a fan and a strip, and a textured, translucent one.
std::vector<FaceList> samplelists()
{
    return {
        {8, 255, 0,
         {{GX_TRIANGLES,
           {at(2, 2, 255, 0, 0), at(2, 20, 0, 255, 0), at(20, 2, 0, 0, 255), at(22, 22, 255, 255, 0),
            at(22, 4, 255, 0, 255), at(4, 22, 0, 255, 255)}},
          {GX_TRIANGLEFAN,
           {at(44, 12, 255, 255, 255), at(34, 2, 255, 0, 0), at(34, 22, 0, 255, 0), at(54, 22, 0, 0, 255),
            at(54, 2, 200, 100, 0)}},
          {GX_TRIANGLESTRIP,
           {at(2, 28, 255, 0, 0), at(2, 36, 0, 255, 0), at(20, 28, 0, 0, 255), at(20, 36, 255, 255, 0),
            at(38, 28, 0, 255, 255), at(38, 36, 255, 0, 255)}}}},
        {13, 150, 1,
         {{GX_TRIANGLEFAN,
           {at(8, 40, 255, 255, 255, 0, 0), at(8, 62, 255, 200, 100, 0, 256), at(60, 62, 100, 200, 255, 256, 256),
            at(60, 40, 255, 255, 255, 256, 0)}}}},
    };
}

// A static list draws through the object's matrix the frame that the same faces give as
// immediate polygons in camera space; afterwards culling is off and matrix 0 is the camera's.
TEST_F(GeomTest, StaticListsDrawTheFrameOfTheImmediatePath)
{
    ObjectPlan object{kStatic, samplelists(), kQuarterTurn, 3, -5, 40};
    build({object});
    kq_tgeom* geometry = scene_.geom;
    void* handle = kq_lowdriver_render3dloadstaticgeom(&scene_);
    ASSERT_EQ(handle, geometry);
    EXPECT_EQ(scene_.geom, nullptr);
    const KqPicture immediate = render([&] { drawimmediate(kStatic); });
    const KqPicture listed = render([&] { kq_lowdriver_render3ddrawstaticgeom(handle); });
    EXPECT_TRUE(kq_matchesgolden(listed, "render3d/staticgeom"));
    EXPECT_EQ(listed.rgb, immediate.rgb);
    EXPECT_EQ(GXHostGetDrawState().cullmode, GX_CULL_NONE);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(GXHostGetDrawState().posmtx[0][row][column], KQ_LOWDRIVER_CAMERAMTX[row][column]);
    kq_lowdriver_render3dunloadstaticgeom(handle);
}

// Unloading a scene's geometry frees its lists only once the graphics unit has drawn what they were
// sent for (beside the processor it may still be at earlier work).
TEST_F(GeomTest, UnloadingWaitsForTheUnitToBeDoneWithTheLists)
{
    build({{kStatic, samplelists()}});
    void* handle = kq_lowdriver_render3dloadstaticgeom(&scene_);
    ASSERT_NE(handle, nullptr);
    const KqPicture immediate = render([&] { drawimmediate(kStatic); });
    kq_lowdriver_screenflush3d();
    keepunitbusy();
    kq_lowdriver_render3ddrawstaticgeom(handle);
    kq_lowdriver_render3dunloadstaticgeom(handle);
    EXPECT_EQ(frame().rgb, immediate.rgb);
}

// A dynamic list draws the scene's current points each frame; in the Gouraud modes its colours are
// the lit colour times the face colour, in the others those of the load; texture coordinates are
// read again only while the object says they changed.
TEST_F(GeomTest, DynamicListsFollowTheScenesCurrentValues)
{
    std::vector<FaceList> lists = samplelists();
    lists.push_back({2, 255, 0, {{GX_TRIANGLES, {at(40, 24, 10, 20, 30), at(40, 36, 10, 20, 30), at(62, 30, 10, 20, 30)}}}});
    build({{kDynamic, lists}});
    void* handle = kq_lowdriver_render3dloaddynamicgeom(&scene_);
    ASSERT_NE(handle, nullptr);
    update([](int, Corner&) {});
    EXPECT_EQ(render([&] { kq_lowdriver_render3ddrawdynamicgeom(handle); }).rgb,
              render([&] { drawimmediate(kDynamic); }).rgb);

    // Every corner moves 2 pixels right, its lit colour is halved and its face colour becomes
    // (255, 128, 64); its texture coordinates shift by one square of the checker.
    update([&](int k, Corner& c) {
        c.x = point(0, k).x += cx(34, kDepth) - cx(32, kDepth);
        const uint8_t face[3] = {255, 128, 64};
        for (int channel = 0; channel < 3; ++channel) {
            corner(0, k).colordst[1 + channel] /= 2;
            facerecord(0, k).color[0][1 + channel] = face[channel];
        }
        corner(0, k).u[0] += 64;
    });
    const KqPicture stale = render([&] { kq_lowdriver_render3ddrawdynamicgeom(handle); });
    EXPECT_EQ(stale.rgb, render([&] { drawimmediate(kDynamic); }).rgb);
    update([](int, Corner& c) { c.u += 64; });
    objects_[0].flags |= KQ_OBJ3D_UVCHANGED;
    const KqPicture moved = render([&] { kq_lowdriver_render3ddrawdynamicgeom(handle); });
    EXPECT_EQ(moved.rgb, render([&] { drawimmediate(kDynamic); }).rgb);
    EXPECT_NE(moved.rgb, stale.rgb);
    EXPECT_EQ(GXHostGetDrawState().cullmode, GX_CULL_NONE);
    EXPECT_EQ(GXHostGetDrawState().vtxdesc[GX_VA_POS], GX_DIRECT);
    kq_lowdriver_render3dunloaddynamicgeom(handle);
}

// A dynamic mesh drawn twice in a frame (in a mirror, then in the room) has its arrays refreshed
// for the second draw only once the graphics unit has drawn the first: beside the processor the
// unit may still be at earlier work, and would read the second draw's points for both.
TEST_F(GeomTest, ADynamicMeshIsRefreshedOnceItsLastDrawIsDrawn)
{
    build({{kDynamic, samplelists()}});
    void* handle = kq_lowdriver_render3dloaddynamicgeom(&scene_);
    ASSERT_NE(handle, nullptr);
    update([](int, Corner&) {});
    const float step = cx(44, kDepth) - cx(32, kDepth);
    auto move = [&](float dx) { update([&](int k, Corner& c) { c.x = point(0, k).x += dx; }); };
    const KqPicture immediate = render([&] {
        drawimmediate(kDynamic);
        move(step);
        drawimmediate(kDynamic);
    });
    move(-step);
    const KqPicture listed = render([&] {
        keepunitbusy();
        kq_lowdriver_render3ddrawdynamicgeom(handle);
        move(step);
        kq_lowdriver_render3ddrawdynamicgeom(handle);
    });
    EXPECT_EQ(listed.rgb, immediate.rgb);
    kq_lowdriver_render3dunloaddynamicgeom(handle);
}

// A mesh is drawn and counted only when its object is of the draw's kind, shown, displayed and,
// for static geometry, not lit dynamically this frame.
TEST_F(GeomTest, MeshesNotShownCostNothing)
{
    struct Case {
        uint32_t flags;
        bool drawn;
    };
    const Case cases[] = {{kStatic, true},
                          {kStatic | KQ_OBJ3D_HIDDEN, false},
                          {KQ_OBJ3D_STATICGEOM, false},
                          {kStatic | KQ_OBJ3D_LIGHTCHANGED, false},
                          {kDynamic, true},
                          {kDynamic | KQ_OBJ3D_LIGHTCHANGED, true},
                          {kDynamic | KQ_OBJ3D_HIDDEN, false},
                          {KQ_OBJ3D_DYNAMICGEOM, false}};
    for (const Case& c : cases) {
        const bool dynamic = c.flags & KQ_OBJ3D_DYNAMICGEOM;
        build({{dynamic ? kDynamic : kStatic, samplelists()}});
        void* handle = dynamic ? kq_lowdriver_render3dloaddynamicgeom(&scene_) : kq_lowdriver_render3dloadstaticgeom(&scene_);
        objects_[0].flags = c.flags;
        kq_profile_clear();
        const KqPicture drawn = render([&] {
            if (dynamic) kq_lowdriver_render3ddrawdynamicgeom(handle);
            else kq_lowdriver_render3ddrawstaticgeom(handle);
        });
        const bool blank = std::all_of(drawn.rgb.begin(), drawn.rgb.end(), [](uint8_t byte) { return byte == 0; });
        EXPECT_EQ(blank, !c.drawn) << std::hex << c.flags;
        EXPECT_EQ(kq_profile_getelementvalue(KQ_PROFILE_NBFACEFAN), c.drawn ? 4 : 0) << std::hex << c.flags;
        EXPECT_EQ(kq_profile_getelementvalue(KQ_PROFILE_NBTRIANGLE), c.drawn ? 2 + 3 + 4 + 2 : 0) << std::hex << c.flags;
        if (dynamic) kq_lowdriver_render3dunloaddynamicgeom(handle);
        else kq_lowdriver_render3dunloadstaticgeom(handle);
    }
}

// A load takes the scene's geometry, links it again to the scene's objects and materials, drops
// its vertex lists and detaches it from the scene; a face list whose corners lead outside their
// object's frame arrays is left out, and a geometry that does not fit its scene stays with it and
// nothing is loaded. Unloading gives every block back.
TEST_F(GeomTest, LoadingTakesTheScenesGeometry)
{
    const int before = kq_lowmem_getnbusedblock();
    build({{kStatic, samplelists()}, {kDynamic, samplelists()}});
    kq_tgeommesh* mesh = kq_geom_getindexedmesh(scene_.geom, 1);
    mesh->obj3d = nullptr;
    kq_geom_meshgetindexedfacelist(mesh, 1)->material3d = nullptr;
    // The object's frame arrays were sized before the textured face list's last two points were
    // added: that list leads outside them and is not loaded.
    objects_[1].nbpointdst -= 2;
    void* handle = kq_lowdriver_render3dloaddynamicgeom(&scene_);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(mesh->obj3d, &objects_[1]);
    EXPECT_EQ(kq_geom_meshgetindexedfacelist(mesh, 1)->material3d, &materials_[1]);
    EXPECT_EQ(kq_geom_facelistgetnbfan(kq_geom_meshgetindexedfacelist(mesh, 0)), 0);
    EXPECT_NE(kq_geom_facelistgettrianglepointer(kq_geom_meshgetindexedfacelist(mesh, 0)), nullptr);
    EXPECT_EQ(kq_geom_facelistgettrianglepointer(kq_geom_meshgetindexedfacelist(mesh, 1)), nullptr);
    render([&] { kq_lowdriver_render3ddrawdynamicgeom(handle); });
    // The static mesh is not this load's: its vertices and lists stay as they were.
    kq_tgeomfacelist* other = kq_geom_meshgetindexedfacelist(kq_geom_getindexedmesh(static_cast<kq_tgeom*>(handle), 0), 0);
    EXPECT_EQ(kq_geom_facelistgetnbfan(other), 5);
    EXPECT_EQ(kq_geom_facelistgettrianglepointer(other), nullptr);
    kq_lowdriver_render3dunloaddynamicgeom(handle);
    EXPECT_EQ(kq_lowmem_getnbusedblock(), before);

    // A material or a corner that the scene does not have: the geometry does not fit.
    for (int damage = 0; damage < 2; ++damage) {
        build({{kStatic, samplelists()}});
        kq_tgeomfacelist* list = kq_geom_meshgetindexedfacelist(kq_geom_getindexedmesh(scene_.geom, 0), 0);
        if (damage == 0) list->material3dindex = 2;
        else kq_geom_facelistgetindexedfan(list, 2)->pointindex = 999;
        kq_tgeom* unfit = scene_.geom;
        EXPECT_EQ(kq_lowdriver_render3dloadstaticgeom(&scene_), nullptr) << damage;
        EXPECT_EQ(scene_.geom, unfit) << damage;
        kq_geom_free(unfit);
    }
}

// Lists longer than a primitive's 16-bit count or a dynamic list's 16-bit indices, and longer than
// the 1 MB area lists are recorded in, are cut where the unit can take them, so that they draw
// what the same faces draw as immediate polygons. Only the faces about the cuts have an area.
TEST_F(GeomTest, LongListsAreCutWhereTheUnitCanTakeThem)
{
    constexpr int kLong = 70002;
    constexpr int kCut = 65532;
    // Seven corners from kCut on, all the others on the first or the last of them; each type's
    // corners turned the way the lists draw.
    auto longprimitive = [](GXPrimitive type) {
        std::vector<Corner> window;
        for (int i = 0; i < 7; ++i) {
            const auto r = float(36 * i), b = float(255 - 36 * i);
            if (type == GX_TRIANGLEFAN) window.push_back(at(float(60 - 8 * i), 4, r, 255, b));
            else if (type == GX_TRIANGLES) window.push_back(at(float(4 + 8 * i), i % 3 == 1 ? 30 : 4, r, 255, b));
            else window.push_back(at(float(4 + 8 * i), i % 2 ? 30 : 4, r, 255, b));
        }
        Primitive primitive{type, std::vector<Corner>(kCut, window.front())};
        std::vector<Corner>& c = primitive.corners;
        c.insert(c.end(), window.begin(), window.end());
        c.resize(kLong, window.back());
        if (type == GX_TRIANGLEFAN) c[0] = at(32, 60, 255, 255, 255);
        return primitive;
    };
    for (GXPrimitive type : {GX_TRIANGLES, GX_TRIANGLEFAN, GX_TRIANGLESTRIP}) {
        build({{kStatic, {{2, 255, 0, {longprimitive(type)}}}}, {kDynamic, {{2, 255, 0, {longprimitive(type)}}}}});
        void* handle = kq_lowdriver_render3dloadstaticgeom(&scene_);
        scene_.geom = static_cast<kq_tgeom*>(handle);
        EXPECT_EQ(kq_lowdriver_render3dloaddynamicgeom(&scene_), handle);
        const KqPicture immediate = render([&] { drawimmediate(kStatic); });
        EXPECT_EQ(render([&] { kq_lowdriver_render3ddrawstaticgeom(handle); }).rgb, immediate.rgb) << type;
        EXPECT_EQ(render([&] { kq_lowdriver_render3ddrawdynamicgeom(handle); }).rgb, immediate.rgb) << type;
        kq_tgeomfacelist* dynamic = kq_geom_meshgetindexedfacelist(kq_geom_getindexedmesh(static_cast<kq_tgeom*>(handle), 1), 0);
        auto* record = static_cast<kq_tlowdrivergeom*>(kq_geom_facelistgettrianglepointer(dynamic));
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->next, nullptr) << type;
        EXPECT_LE(kq_xarray_getnbcell(record->vertexarray), 65536) << type;
        kq_lowdriver_render3dunloadstaticgeom(handle);
    }
}

} // namespace
