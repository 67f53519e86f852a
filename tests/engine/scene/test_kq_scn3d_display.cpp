// The frame display and the display of transformed scenes on the recording back end: which
// objects are marked, transformed and drawn, which faces reach the back end and at what depth.
#include <algorithm>
#include <string>
#include <vector>
#include <optional>

#include "engine/core/kq_sys.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/kernel/kq_profile.h"
#include "engine/render/kq_rendermode.h"
#include "engine/image/kq_screen.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/support/kq_test_fixture.h"
#include "tests/support/kq_eng3drecorder.h"

namespace {

// The scene on an installed engine over the recording back end, with a 256 x 256 window and far
// limit 1000. The driver keeps the screen mode's buffer until it stops, so the scene fixture's
// count of heap blocks cannot apply here.
class Scn3dDisplay : public KqModuleTest {
protected:
    kq_tscn3d* scene = nullptr;
    std::optional<KqEng3dRecorder> backend;

    void SetUp() override
    {
        usedriver(0x800000);
        use(kq_profile_install, kq_profile_uninstall);
        kq_sys_setdebugmode(0);
        kq_screen_setmode(640, 480, 16, -1, "");
        use([this] { backend.emplace(); }, [this] { backend.reset(); });
        backend->capability[2] = 0;  // screen-coordinate vertices
        backend->capability[3] = 0;
        use([] { kq_eng3d_install(KQ_ENG3D_FLAG_HARDWARE, 4096); },
            [] {
                if (ptr_teng3d->installed) kq_eng3d_uninstall();
                *ptr_teng3d = kq_teng3d{};
            });
        kq_eng3d_setclipping(0, 255, 0, 255, 1000);
        use([this] { scene = kq_scn3d_new(); }, [this] { kq_scn3d_free(scene); });
        kq_scn3d_setcamera(scene, 0, 0, 0, 0, 0, 0);  // looking down negative z
    }

    kq_tobj3d* obj(int index) { return kq_scn3d_getindexedobj3d(scene, index); }

    // A triangle object at depth `depth` in front of the camera, its sphere around it.
    kq_tobj3d* addtriangleat(float depth, float size = 1.0f)
    {
        kq_scn3d_insertobj3d(scene, "triangle", 0, 0, 0);
        kq_tobj3d* o = obj(scene->nbobj3d - 1);
        for (const kq_tobj3dpoint& p : {kq_tobj3dpoint{0, 0, -depth}, {-size, size, -depth}, {size, size, -depth}})
            kq_obj3d_insertpoint(o, p.x, p.y, p.z);
        kq_obj3d_insertface(o, 0, 1, 2);
        o->spherez = -depth, o->spherey = size / 2, o->sphere = size;
        o->face[0].render[0] = KQ_RENDER_FLAT;
        o->face[0].flags |= KQ_OBJ3DFACE_DOUBLESIDED;
        return o;
    }

    // The faces the back end drew in one frame of `draw`.
    template <typename Draw>
    int drawnfaces(Draw draw)
    {
        backend->calls.clear();
        kq_eng3d_begin3d();
        draw();
        kq_eng3d_end3d();
        const std::vector<std::string> verbs = backend->verbs();
        return static_cast<int>(std::count(verbs.begin(), verbs.end(), "render3dbegin"));
    }
};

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

} // namespace
