// The frame display and the display of transformed scenes on the recording back end: which
// objects are marked, transformed and drawn, which faces reach the back end and at what depth.
#include "engine/scene/kq_octree.h"
#include "tests/engine/scene/kq_scn3d_display_fixture.h"

namespace {

TEST_F(Scn3dDisplay, AnEmptyWindowDrawsNothingAndKeepsThePreviousCount)
{
    addtriangleat(10);
    scene->count = 7, scene->previouscount = 3;
    ptr_teng3d->flags &= ~KQ_ENG3D_FLAG_ENABLED;
    EXPECT_EQ(drawnfaces([&] { kq_scn3d_display(scene); }), 0);
    EXPECT_EQ(scene->previouscount, 3);
    EXPECT_EQ(obj(0)->flags & (KQ_OBJ3D_VISIBLE | KQ_OBJ3D_DRAWN), 0u);
    ptr_teng3d->flags |= KQ_ENG3D_FLAG_ENABLED;
    EXPECT_EQ(drawnfaces([&] { kq_scn3d_display(scene); }), 1);
    EXPECT_EQ(scene->previouscount, 7);
}

TEST_F(Scn3dDisplay, ObjectsAreMarkedAndTransformedByTheirKind)
{
    struct Case {
        const char* what;
        float depth;
        uint32_t flags;
        uint32_t marks;    // visible and drawn bits after the display
        bool transformed;  // projected points made
        int faces;
    };
    const Case cases[] = {
        {"inside", 10, 0, KQ_OBJ3D_VISIBLE | KQ_OBJ3D_DRAWN, true, 1},  // the face pipeline marks it drawn
        {"behind the camera", -10, 0, 0, false, 0},
        {"hidden", 10, KQ_OBJ3D_HIDDEN, KQ_OBJ3D_VISIBLE, false, 0},
        {"static geometry", 10, KQ_OBJ3D_STATICGEOM, KQ_OBJ3D_VISIBLE | KQ_OBJ3D_DRAWN, false, 0},
        {"relit static geometry", 10, KQ_OBJ3D_STATICGEOM | KQ_OBJ3D_LIGHTCHANGED, KQ_OBJ3D_VISIBLE | KQ_OBJ3D_DRAWN, true, 1},
        {"dynamic geometry", 10, KQ_OBJ3D_DYNAMICGEOM, KQ_OBJ3D_VISIBLE | KQ_OBJ3D_DRAWN, true, 0},
    };
    for (const Case& c : cases) {
        kq_tobj3d* o = addtriangleat(c.depth);
        o->flags |= c.flags | KQ_OBJ3D_DRAWN;
        EXPECT_EQ(drawnfaces([&] { kq_scn3d_display(scene); }), c.faces) << c.what;
        EXPECT_EQ(o->flags & (KQ_OBJ3D_VISIBLE | KQ_OBJ3D_DRAWN), c.marks) << c.what;
        EXPECT_EQ(o->pointdst2d != nullptr, c.transformed) << c.what;
        EXPECT_EQ(o->flags & KQ_OBJ3D_LIGHTCHANGED, 0u) << c.what << ": the relight mark ends with the display";
        kq_scn3d_deleteobj3d(scene, 0);
    }
}

TEST_F(Scn3dDisplay, GeometrySlotsAreCalledWhenTheEngineFlagAndTheHandleAllow)
{
    int staticgeom = 0, dynamicgeom = 0;
    for (uint32_t flags : {0u, uint32_t{KQ_ENG3D_FLAG_STATICGEOM}, uint32_t{KQ_ENG3D_FLAG_DYNAMICGEOM}}) {
        for (bool handles : {false, true}) {
            scene->staticgeomhandle = handles ? &staticgeom : nullptr;
            scene->dynamicgeomhandle = handles ? &dynamicgeom : nullptr;
            ptr_teng3d->flags = (ptr_teng3d->flags & ~(KQ_ENG3D_FLAG_STATICGEOM | KQ_ENG3D_FLAG_DYNAMICGEOM)) | flags;
            std::vector<const void*> got;
            drawnfaces([&] { kq_scn3d_display(scene); });
            for (const char* verb : {"render3ddrawstaticgeom", "render3ddrawdynamicgeom"})
                for (const KqEng3dCall& call : backend->of(verb)) got.push_back(call.pointer);
            std::vector<const void*> want;
            if (handles && flags == KQ_ENG3D_FLAG_STATICGEOM) want = {&staticgeom};
            if (handles && flags == KQ_ENG3D_FLAG_DYNAMICGEOM) want = {&dynamicgeom};
            EXPECT_EQ(got, want) << flags << " " << handles;
        }
    }
    scene->staticgeomhandle = scene->dynamicgeomhandle = nullptr;
}

// The face tests of a transformed scene, on corners placed by hand after a transform.
TEST_F(Scn3dDisplay, TransformedFacesAreTestedForDepthWindingAndWindow)
{
    struct Case {
        const char* what;
        kq_tobj3dpoint corners[3];
        uint32_t faceflags, objectflags;
        int faces;      // -1: left to the clipper (corners placed by hand do not match the camera-space points)
        int sortdepth;  // -1: left as it was
    };
    const Case cases[] = {
        {"facing", {{10, 10, 5}, {10, 50, 5}, {50, 10, 6.5f}}, 0, 0, 1, 6},
        {"from behind", {{10, 10, 5}, {50, 10, 6}, {10, 50, 5}}, 0, 0, 0, 6},
        {"from behind, double-sided", {{10, 10, 5}, {50, 10, 6}, {10, 50, 5}}, KQ_OBJ3DFACE_DOUBLESIDED, 0, 1, 6},
        {"before the near plane", {{10, 10, 0.5f}, {10, 50, 0.5f}, {50, 10, 0.9f}}, 0, 0, 0, -1},
        {"across the near plane, from behind", {{10, 10, 0.5f}, {50, 10, 5}, {10, 50, 5}}, 0, 0, 1, 5},
        {"left of the window", {{-50, 10, 5}, {-50, 50, 5}, {-10, 10, 5}}, 0, 0, 0, 5},
        {"below the window", {{10, 300, 5}, {10, 340, 5}, {50, 300, 5}}, 0, 0, 0, 5},
        {"thinner than a pixel", {{10, 10, 5}, {10, 50, 5}, {10.5f, 10, 5}}, 0, KQ_OBJ3D_LOD, 0, -1},
        {"thin without level of detail", {{10, 10, 5}, {10, 50, 5}, {10.5f, 10, 5}}, 0, 0, 1, 5},
        {"across the far limit", {{10, 10, 900}, {10, 50, 1000.5f}, {50, 10, 1000.5f}}, 0, 0, -1, 999},
        {"beyond the far limit", {{10, 10, 1001}, {10, 50, 1002}, {50, 10, 1003}}, 0, 0, 0, -1},
    };
    kq_tobj3d* o = addtriangleat(10);
    kq_scn3d_transform2d(scene);
    for (const Case& c : cases) {
        o->face[0].flags = c.faceflags;
        o->face[0].sortdepth = -1;
        o->flags = (o->flags & ~KQ_OBJ3D_LOD) | c.objectflags;
        for (int k = 0; k < 3; ++k) o->pointdst2d[o->pointface[k].point] = c.corners[k];
        const int faces = drawnfaces([&] { kq_scn3d_displaytransform(scene); });
        if (c.faces >= 0) {
            EXPECT_EQ(faces, c.faces) << c.what;
        }
        EXPECT_EQ(o->face[0].sortdepth, c.sortdepth) << c.what;
    }
}

TEST_F(Scn3dDisplay, TransformedSceneDrawsStaticGeometryFaceByFaceAndOnlyMarksDynamicGeometry)
{
    kq_tobj3d* o = addtriangleat(10);
    kq_scn3d_transform2d(scene);
    o->flags |= KQ_OBJ3D_STATICGEOM;
    EXPECT_EQ(drawnfaces([&] { kq_scn3d_displaytransform(scene); }), 1);
    o->flags = (o->flags & ~(KQ_OBJ3D_STATICGEOM | KQ_OBJ3D_DRAWN)) | KQ_OBJ3D_DYNAMICGEOM;
    EXPECT_EQ(drawnfaces([&] { kq_scn3d_displaytransform(scene); }), 0);
    EXPECT_TRUE(o->flags & KQ_OBJ3D_DRAWN);
}

// Without hardware geometry, a transform then the display of the transformed scene draws what the
// frame display draws.
TEST_F(Scn3dDisplay, TransformThenDisplayTransformDrawsLikeDisplay)
{
    addtriangleat(10, 3);
    addtriangleat(40, 20);
    addtriangleat(5, 1);
    drawnfaces([&] { kq_scn3d_display(scene); });
    const std::vector<KqEng3dCall> direct = backend->calls;
    drawnfaces([&] {
        kq_scn3d_transform2d(scene);
        kq_scn3d_displaytransform(scene);
    });
    ASSERT_EQ(backend->calls.size(), direct.size());
    for (size_t i = 0; i < direct.size(); ++i) {
        EXPECT_EQ(backend->calls[i].verb, direct[i].verb) << i;
        EXPECT_EQ(backend->calls[i].values, direct[i].values) << i;
    }
}

// An object crossing the window's left edge, with an octree: nodes wholly outside the view are
// skipped, so their faces keep last frame's sort depth; without the octree every face is offered.
// Wholly inside the window the octree is not walked.
TEST_F(Scn3dDisplay, OctreeNodesOutsideTheViewAreSkipped)
{
    kq_scn3d_insertobj3d(scene, "row", 0, 0, 0);
    kq_tobj3d* o = obj(0);
    constexpr int kFaces = 32;
    for (int i = 0; i < kFaces; ++i) {
        const float x = -2000.0f + 125.0f * static_cast<float>(i);  // the middle ones in view
        kq_obj3d_insertpoint(o, x, 0, -50);
        kq_obj3d_insertpoint(o, x + 10, 0, -50);
        kq_obj3d_insertpoint(o, x, 10, -50);
        kq_obj3d_insertface(o, 3 * i, 3 * i + 1, 3 * i + 2);
        o->face[i].render[0] = KQ_RENDER_FLAT;
        o->face[i].flags |= KQ_OBJ3DFACE_DOUBLESIDED;
    }
    kq_obj3d_makesphere(o);
    auto offered = [&] {
        for (int i = 0; i < kFaces; ++i) o->face[i].sortdepth = -1;
        drawnfaces([&] { kq_scn3d_display(scene); });
        int n = 0;
        for (int i = 0; i < kFaces; ++i) n += o->face[i].sortdepth != -1;
        return n;
    };
    EXPECT_EQ(offered(), kFaces);
    kq_scn3d_insertoctree(scene);
    o = obj(0);
    kq_obj3d_makepointer(o, scene);  // the octree's items point at the faces
    ASSERT_GT(o->octree.nbnode, 0);
    const int culled = offered();
    EXPECT_GT(culled, 0);
    EXPECT_LT(culled, kFaces);
}

// The face steps of the frame display on one face, in path A (the object between the near plane
// and the far limit) and in path B (the object also holds a face behind the camera, so its sphere
// crosses the near plane; that face is skipped).
TEST_F(Scn3dDisplay, FrameDisplayTestsFacesForWindingSizeAndDepth)
{
    struct Case {
        const char* what;
        KqSeenFace corners;
        uint32_t faceflags, objectflags;
        bool pathb;                     // only an object crossing the near plane can hold this face
        int faces[2], sortdepth[2];     // in paths A and B; a sort depth of -1 is left unwritten
    };
    const KqSeenFace facing = {{{10, 10, 20}, {10, 50, 20}, {50, 10, 26.5f}}};
    const KqSeenFace behind = {{{10, 10, 20}, {50, 10, 26.5f}, {10, 50, 20}}};
    const KqSeenFace thin = {{{10, 10, 20}, {10, 50, 20}, {10.5f, 10, 20}}};
    const Case cases[] = {
        {"facing", facing, 0, 0, false, {1, 1}, {26, 26}},
        {"from behind", behind, 0, 0, false, {0, 0}, {-1, 26}},
        {"from behind, double-sided", behind, KQ_OBJ3DFACE_DOUBLESIDED, 0, false, {1, 1}, {26, 26}},
        // A quad faces the viewer when one of its fan triangles does, the last one here.
        {"a quad facing by its second triangle", {{{10, 10, 20}, {50, 10, 20}, {10, 50, 20}, {50, 20, 20}}}, 0, 0, false, {1, 1}, {20, 20}},
        {"a quad from behind", {{{10, 10, 20}, {50, 10, 20}, {10, 50, 20}, {5, 40, 20}}}, 0, 0, false, {0, 0}, {-1, 20}},
        {"within one pixel column", thin, 0, KQ_OBJ3D_LOD, false, {0, 0}, {-1, -1}},
        {"within one pixel column, no level of detail", thin, 0, 0, false, {1, 1}, {20, 20}},
        {"left of the window", {{{-50, 10, 20}, {-50, 50, 20}, {-10, 10, 20}}}, 0, 0, false, {0, 0}, {20, 20}},
        // The corner before the near plane projects as if at depth 1, which turns the face away
        // on the screen; clipped at the near plane, it faces the viewer.
        {"across the near plane, turned away as projected", {{{10, 10, 0.5f}, {10, 50, 20}, {50, 10, 20}}}, 0, 0, true, {0, 1}, {0, 20}},
        {"before the near plane", {{{10, 10, 0.5f}, {10, 50, 0.5f}, {50, 10, 0.9f}}}, 0, 0, true, {0, 0}, {0, -1}},
        {"across the far limit", {{{10, 10, 900}, {10, 50, 1000.5f}, {50, 10, 1000.5f}}}, 0, 0, true, {0, 1}, {0, 999}},
        {"beyond the far limit", {{{10, 10, 1001}, {10, 50, 1002}, {50, 10, 1003}}}, 0, 0, true, {0, 0}, {0, -1}},
    };
    const KqSeenFace behindcamera = {{{100, 100, -5}, {100, 150, -5}, {150, 100, -5}}};
    for (const Case& c : cases) {
        for (int path = c.pathb ? 1 : 0; path < 2; ++path) {
            std::vector<KqSeenFace> triangles = {c.corners};
            if (path == 1) triangles.push_back(behindcamera);
            kq_tobj3d* o = addseen(triangles);
            o->face[0].flags |= c.faceflags;
            o->face[0].sortdepth = -1;
            o->flags |= c.objectflags;
            const std::string what = std::string(c.what) + (path == 1 ? ", path B" : ", path A");
            EXPECT_EQ(drawnfaces([&] { kq_scn3d_display(scene); }), c.faces[path]) << what;
            EXPECT_EQ(o->face[0].sortdepth, c.sortdepth[path]) << what;
            EXPECT_EQ((o->flags & KQ_OBJ3D_CROSSZ) != 0, path == 1) << what << ": the object's near/far bit is restored";
            kq_scn3d_deleteobj3d(scene, 0);
        }
    }
}

// Which face operation a quad reaches, seen in how it arrives: whole on the screen
// (render3dnoclip), whole in camera space (render3dnoclip on a camera-space back end,
// render4dnoclip, render4d), or cut into clipped fan triangles (render3d). An object wholly
// inside the window is drawn face by face even with an octree: here the octree's items are
// cleared, so that a walk would offer no face at all.
TEST_F(Scn3dDisplay, FaceOperationFollowsTheCrossingBitsAndTheBackEnd)
{
    struct Case {
        const char* what;
        KqSeenFace corners;
        bool emptyoctree;
        const char* polygons[3];  // on the screen, camera-space and depth-buffer back ends
    };
    const KqSeenFace inside = {{100, 100, 20}, {100, 150, 20}, {150, 150, 20}, {150, 100, 20}};
    const KqSeenFace acrossedge = {{-20, 100, 20}, {-20, 150, 20}, {40, 150, 20}, {40, 100, 20}};
    const KqSeenFace acrossnear = {{100, 100, 0.5f}, {100, 150, 20}, {150, 150, 20}, {150, 100, 20}};
    const Case cases[] = {
        {"inside", inside, false, {"whole screen", "whole camera", "whole camera"}},
        {"inside, octree of no items", inside, true, {"whole screen", "whole camera", "whole camera"}},
        {"across the left edge", acrossedge, false, {"cut screen", "cut camera", "whole camera"}},
        {"across the left edge, octree of no items", acrossedge, true, {"none", "none", "none"}},
        {"across the near plane", acrossnear, false, {"cut screen", "cut camera", "whole camera"}},
    };
    const KqEng3dForm forms[] = {kScreenForm, kCameraSpaceForm, kDepthBufferForm};
    for (int f = 0; f < 3; ++f) {
        useform(forms[f]);
        for (const Case& c : cases) {
            addseen({c.corners});
            if (c.emptyoctree) {
                kq_scn3d_insertoctree(scene);
                ASSERT_GT(obj(0)->octree.nbnode, 0);
                kq_octree_updatepointer(&obj(0)->octree, [](int32_t, void*) -> void* { return nullptr; }, nullptr);
            }
            drawnfaces([&] { kq_scn3d_display(scene); });
            EXPECT_EQ(polygons(), c.polygons[f]) << c.what << " on the " << forms[f].name << " back end";
            kq_scn3d_deleteobj3d(scene, 0);
        }
    }
}

// Octree nodes wholly inside the window give their faces to the face pipeline without clipping,
// nodes across its edge with it.
TEST_F(Scn3dDisplay, OctreeNodesInsideTheWindowAreDrawnWithoutClipping)
{
    std::vector<KqSeenFace> grid;
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            const float x = -50.0f + 40.0f * static_cast<float>(i), y = 10.0f + 30.0f * static_cast<float>(j);
            grid.push_back({{x, y, 40}, {x, y + 20, 40}, {x + 20, y + 20, 40}, {x + 20, y, 40}});
        }
    addseen(grid);
    drawnfaces([&] { kq_scn3d_display(scene); });
    EXPECT_EQ(polygons(), "cut screen");
    kq_scn3d_insertoctree(scene);
    ASSERT_GT(obj(0)->octree.nbnode, 1);
    drawnfaces([&] { kq_scn3d_display(scene); });
    EXPECT_EQ(polygons(), "cut screen, whole screen");
    for (const KqEng3dCall& vertex : backend->of("render3dvertex"))
        EXPECT_GE(vertex.values[0], 0.0f) << "no face reaches past the left edge unclipped";
}

// Faces left with fewer than three corners have no area: they are skipped before their corners
// are read (the last one's first corner lies past the corner array).
TEST_F(Scn3dDisplay, FacesOfFewerThanThreeCornersAreSkipped)
{
    const KqSeenFace facing = {{{10, 10, 20}, {10, 50, 20}, {50, 10, 20}}};
    kq_tobj3d* o = addseen({facing, facing, facing});
    for (int f = 0; f < 3; ++f) o->face[f].flags |= KQ_OBJ3DFACE_DOUBLESIDED;  // no winding test to stop them
    kq_obj3d_deletefacepoint(o, 1, 0);
    for (int k = 0; k < 3; ++k) kq_obj3d_deletefacepoint(o, 2, 0);
    ASSERT_EQ(o->face[2].firstpointface, o->nbpointface);
    const auto displays = {+[](kq_tscn3d* s) { kq_scn3d_display(s); },
                           +[](kq_tscn3d* s) {
                               kq_scn3d_transform2d(s);
                               kq_scn3d_displaytransform(s);
                           }};
    for (void (*display)(kq_tscn3d*) : displays) {
        for (int f = 0; f < 3; ++f) o->face[f].sortdepth = -1;
        EXPECT_EQ(drawnfaces([&] { display(scene); }), 1);
        EXPECT_EQ(o->face[0].sortdepth, 20);
        EXPECT_EQ(o->face[1].sortdepth, -1);
        EXPECT_EQ(o->face[2].sortdepth, -1);
    }
}

// The display of a transformed scene reads the points of the last transform: an object never
// transformed, or grown since, is not drawn until it is transformed again.
TEST_F(Scn3dDisplay, TransformedSceneSkipsObjectsWithoutTheirProjectedPoints)
{
    kq_tobj3d* o = addseen({{{{10, 10, 20}, {10, 50, 20}, {50, 10, 20}}}});
    EXPECT_EQ(drawnfaces([&] { kq_scn3d_displaytransform(scene); }), 0);
    kq_scn3d_transform2d(scene);
    EXPECT_EQ(drawnfaces([&] { kq_scn3d_displaytransform(scene); }), 1);
    const kq_tobj3dpoint p = seenat({30, 60, 20});
    kq_obj3d_insertpoint(o, p.x, p.y, p.z);
    kq_obj3d_insertface(o, 0, 3, 2);
    o->face[1].render[0] = KQ_RENDER_FLAT;
    o->face[1].flags |= KQ_OBJ3DFACE_DOUBLESIDED;
    EXPECT_EQ(drawnfaces([&] { kq_scn3d_displaytransform(scene); }), 0);
    kq_scn3d_transform2d(scene);
    EXPECT_EQ(drawnfaces([&] { kq_scn3d_displaytransform(scene); }), 2);
}

} // namespace
