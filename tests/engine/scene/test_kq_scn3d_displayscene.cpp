// A scene of five objects, one of each kind the frame display tells apart, on the recording back
// end (the exact calls it gets) and on the console driver's back end over the graphics stand-in
// (the frame it draws, the same through a transform then the display of the transformed scene).
#include "tests/engine/scene/kq_scn3d_display_fixture.h"
#include "engine/scene/kq_octree_internal.h"
#include "tests/support/kq_eng3dgolden.h"

namespace {

// The depth-buffer back end, as the game's, with static hardware geometry, drawing the 64 x 64
// window the scene is made for.
class Scn3dDisplayScene : public Scn3dDisplay {
protected:
    int staticgeometry = 0;  // stands for the display list the back end keeps

    void SetUp() override
    {
        Scn3dDisplay::SetUp();
        useform(kDepthBufferForm, KQ_ENG3D_FLAG_HARDWARE | KQ_ENG3D_FLAG_STATICGEOM);
        ASSERT_TRUE(ptr_teng3d->flags & KQ_ENG3D_FLAG_STATICGEOM);
        kq_eng3d_setclipping(0, 63, 0, 63, 1000);
        kq_scn3d_addfivekinds(scene);
        scene->staticgeomhandle = &staticgeometry;
    }

    template <typename Draw>
    std::vector<std::string> sequence(Draw draw)
    {
        drawnfaces(draw);
        return kq_scn3d_callsequence(scene, backend->calls);
    }
};

// Objects from the last to the first: the static one is left to its display list, the hidden one
// is not drawn, the one across the near plane goes whole to the culling operation, of the one
// across the edge only the face in view is offered by its octree, and the one inside is drawn face
// by face; then the static display list.
TEST_F(Scn3dDisplayScene, DisplayGivesTheBackEndTheFacesInViewThenTheStaticDisplayList)
{
    const std::vector<std::string> want = {"render3dstart",
                                           "near 0 whole camera",
                                           "edge 0 whole camera",
                                           "inside 0 whole camera",
                                           "inside 1 whole camera",
                                           "render3ddrawstaticgeom",
                                           "render3dstop"};
    EXPECT_EQ(sequence([&] { kq_scn3d_display(scene); }), want);
    ASSERT_EQ(backend->of("render3ddrawstaticgeom").size(), 1u);
    EXPECT_EQ(backend->of("render3ddrawstaticgeom")[0].pointer, &staticgeometry);
}

// The display of a transformed scene draws the static object face by face and never calls the
// static display list; the face beyond the edge is tested against the window instead.
TEST_F(Scn3dDisplayScene, TransformThenDisplayTransformDrawsTheStaticObjectFaceByFace)
{
    const std::vector<std::string> want = {"render3dstart",
                                           "static 0 whole camera",
                                           "near 0 whole camera",
                                           "edge 0 whole camera",
                                           "inside 0 whole camera",
                                           "inside 1 whole camera",
                                           "render3dstop"};
    EXPECT_EQ(sequence([&] {
                  kq_scn3d_transform2d(scene);
                  kq_scn3d_displaytransform(scene);
              }),
              want);
}

// The same scene on the console driver's back end; its static object has no display list here.
class Scn3dDisplayGolden : public KqEng3dGoldenTest {
protected:
    kq_tscn3d* scene = nullptr;

    void SetUp() override
    {
        KqEng3dGoldenTest::SetUp();
        use([this] { scene = kq_scn3d_new(); }, [this] { kq_scn3d_free(scene); });
        kq_scn3d_setcamera(scene, 0, 0, 0, 0, 0, 0);
        kq_scn3d_addfivekinds(scene);
    }

    template <typename Draw>
    KqPicture frame(Draw draw)
    {
        kq_eng3d_begin3d();
        draw();
        kq_eng3d_end3d();
        return kq_efbpicture(0, 0, 64, 64);
    }
};

TEST_F(Scn3dDisplayGolden, FiveObjects)
{
    ASSERT_TRUE(ptr_teng3d->flags & KQ_ENG3D_FLAG_DEPTHBUFFER);
    EXPECT_TRUE(kq_matchesgolden(frame([&] { kq_scn3d_display(scene); }), "scene/fivekinds", 0));
}

// Without hardware geometry, both displays take the same face operations: the same frame.
TEST_F(Scn3dDisplayGolden, FiveObjectsTransformedThenDisplayed)
{
    kq_scn3d_getnamedobj3d(scene, "static")->flags |= KQ_OBJ3D_HIDDEN;
    EXPECT_TRUE(kq_matchesgolden(frame([&] {
                                     kq_scn3d_transform2d(scene);
                                     kq_scn3d_displaytransform(scene);
                                 }),
                                 "scene/fivekinds", 0));
}

// A half-transparent face across the right edge, over an opaque one that fills the window, in an
// octree whose root has two equal children that both hold it: the walk draws it once, so the frame
// shows one layer of it.
TEST_F(Scn3dDisplayGolden, ATranslucentFaceHeldByTwoEqualNodesIsDrawnOnce)
{
    kq_scn3d_free(scene);
    scene = kq_scn3d_new();
    kq_scn3d_setcamera(scene, 0, 0, 0, 0, 0, 0);
    kq_tobj3d* glass = kq_scn3d_addseen(scene, {{{30, 10, 30}, {30, 50, 30}, {90, 50, 30}, {90, 10, 30}}}, "glass",
                                        {{250, 250, 120}}, 128, KQ_RENDER_FLATTRANS);
    kq_scn3d_addseen(scene, {{{-4, -4, 40}, {-4, 68, 40}, {68, 68, 40}, {68, -4, 40}}}, "back", {{30, 60, 160}});
    kq_toctree* octree = &glass->octree;
    octree->nblevel = 1;
    for (int32_t level : {0, 1, 1}) {
        kq_toctreenode* node = kq_octree_appendnode(octree);
        *node = kq_toctreenode{0, level, glass->spherex, glass->spherey, glass->spherez, glass->sizex, glass->sizey,
                               glass->sizez, glass->sphere, 0, nullptr, 0, nullptr};
        if (level == 1) kq_octree_appendlink(&node->nbinclude, &node->include, 0, nullptr);
    }
    for (int32_t child : {1, 2}) kq_octree_appendlink(&octree->node[0].nbchild, &octree->node[0].child, child, nullptr);
    kq_octree_linkchildren(octree);
    kq_octree_updatepointer(octree, kq_scn3d_updateoctreecallback, glass);
    EXPECT_TRUE(kq_matchesgolden(frame([&] { kq_scn3d_display(scene); }), "scene/translucentonce", 0));
}

} // namespace
