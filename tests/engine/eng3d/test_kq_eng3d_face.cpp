// The object face pipeline on the recording back end, in the three vertex forms: a 256 x 256
// window at the screen's corner (centre 127, 128 pixels a unit at depth 1), far limit 1000.
#include <vector>

#include "engine/core/kq_memarray.h"
#include "engine/render/kq_rendermode.h"
#include "tests/engine/eng3d/kq_eng3d_fixture.h"
#include "tests/support/kq_eng3dobject.h"

namespace {

using Operation = void (*)(kq_tobj3d*, const kq_tobj3dface*);

// A vertex on the screen as the back end gets it in a gouraud mode of colour 128: the lit colour
// halved, every attribute times 65536 / depth, z = 1 / depth.
Drawn onscreen(float x, float y, float depth, float u, float v)
{
    const float s = 65536.0f / depth;
    return {x, y, 1.0f / depth, 32 * s, 64 * s, 96 * s, u * s, v * s};
}

// The same in camera space: plain attributes.
Drawn incamera(float x, float y, float z, float u, float v) { return {x, y, z, 32, 64, 96, u, v}; }

class ObjectFaces : public Eng3dTest {
protected:
    KqEng3dObject object;

    void installform(Form form)
    {
        setform(form);
        install(0x20, 90);
        kq_eng3d_setclipping(0, 255, 0, 255, 1000);
        backend->calls.clear();
    }

    // The face drawn in a frame of its own.
    std::vector<std::vector<Drawn>> draw(Operation operation, int face = 0)
    {
        backend->calls.clear();
        kq_eng3d_begin3d();
        operation(&object.object, &object.faces[face]);
        kq_eng3d_end3d();
        return faces();
    }

    static bool poolsempty()
    {
        return kq_memarray_getnbusedcell(ptr_teng3d->vertexpool) == 0 &&
               kq_memarray_getnbusedcell(ptr_teng3d->facepool) == 0;
    }
};

// A quad whose upper corners lie at depth 2 and lower ones at depth 0, front-facing.
void quadacrossnear(KqEng3dObject& o)
{
    o.setpoints({{-0.5f, -0.5f, 2}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, {0.5f, -0.5f, 2}});
    o.addface({0, 1, 2, 3}, KQ_RENDER_GOURTRANS);
    o.object.flags |= KQ_OBJ3D_CROSSZ;
}

struct NearCase {
    Form form;
    Operation operation;
    std::vector<std::vector<Drawn>> expected;
};

class NearPlane : public ObjectFaces, public ::testing::WithParamInterface<NearCase> {};

// The clipping form makes one polygon a fan triangle (the last one queued first, so drawn last),
// cut where the edges cross depth 1; the camera-space form turns them back; the depth-buffer form
// sends the face whole. All are queued at the face's sort depth.
TEST_P(NearPlane, AQuadCrossingTheNearPlane)
{
    installform(GetParam().form);
    quadacrossnear(object);
    backend->calls.clear();
    kq_eng3d_begin3d();
    GetParam().operation(&object.object, &object.faces[0]);
    EXPECT_EQ(ptr_teng3d->bucketmin, 2);
    EXPECT_EQ(ptr_teng3d->bucketmax, 2);
    kq_eng3d_end3d();
    EXPECT_EQ(faces(), GetParam().expected);
    EXPECT_TRUE(object.object.flags & KQ_OBJ3D_DRAWN);
    EXPECT_TRUE(poolsempty());
}

INSTANTIATE_TEST_SUITE_P(
    EveryForm, NearPlane,
    ::testing::Values(
        NearCase{Form::Screen,
                 kq_eng3d_render3d,
                 {{onscreen(95, 95, 2, 0, 0), onscreen(63, 127, 1, 8, 4), onscreen(127, 127, 1, 16, 8)},
                  {onscreen(95, 95, 2, 0, 0), onscreen(127, 127, 1, 16, 8), onscreen(191, 127, 1, 40, 20),
                   onscreen(159, 95, 2, 48, 24)}}},
        NearCase{Form::CameraSpace,
                 kq_eng3d_render3d,
                 {{incamera(-0.5f, -0.5f, 2, 0, 0), incamera(-0.5f, 0, 1, 8, 4), incamera(0, 0, 1, 16, 8)},
                  {incamera(-0.5f, -0.5f, 2, 0, 0), incamera(0, 0, 1, 16, 8), incamera(0.5f, 0, 1, 40, 20),
                   incamera(0.5f, -0.5f, 2, 48, 24)}}},
        NearCase{Form::DepthBuffer,
                 kq_eng3d_render4d,
                 {{incamera(-0.5f, -0.5f, 2, 0, 0), incamera(-0.5f, 0.5f, 0, 16, 8), incamera(0.5f, 0.5f, 0, 32, 16),
                   incamera(0.5f, -0.5f, 2, 48, 24)}}}));

struct WholeCase {
    const char* name;
    Form form;
    Operation operation;
    bool fast;
    std::vector<Drawn> expected;
};

class WholeFace : public ObjectFaces, public ::testing::WithParamInterface<WholeCase> {};

// The paths that send a face whole, one vertex a corner and nothing clipped, even beyond the
// window; fast geometry draws at once through the back end with channel 0's shader.
TEST_P(WholeFace, OneVertexACornerInTheBackEndsForm)
{
    const WholeCase& c = GetParam();
    installform(c.form);
    object.setpoints({{-0.5f, -0.5f, 2}, {-4, 0.5f, 2}, {0.5f, 0.5f, 2}});
    object.addface({0, 1, 2}, KQ_RENDER_GOUR);
    if (c.fast) object.object.flags |= KQ_OBJ3D_FASTGEOM;
    EXPECT_EQ(draw(c.operation), std::vector<std::vector<Drawn>>{c.expected});
    const std::vector<KqEng3dCall> shader = backend->of("render3dshader");
    ASSERT_EQ(shader.size(), 1u);
    EXPECT_EQ(shader[0].pointer, &object.materials[0]);
    EXPECT_EQ(shader[0].values, (std::vector<float>{200, KQ_RENDER_GOUR, c.fast ? 0.0f : 1.0f}));
    EXPECT_EQ(object.object.flags & KQ_OBJ3D_DRAWN, c.fast ? 0u : KQ_OBJ3D_DRAWN);
    EXPECT_TRUE(poolsempty());
}

const std::vector<Drawn> wholeonscreen = {onscreen(95, 95, 2, 0, 0), onscreen(-129, 159, 2, 16, 8),
                                          onscreen(159, 159, 2, 32, 16)};
const std::vector<Drawn> wholeincamera = {incamera(-0.5f, -0.5f, 2, 0, 0), incamera(-4, 0.5f, 2, 16, 8),
                                          incamera(0.5f, 0.5f, 2, 32, 16)};

INSTANTIATE_TEST_SUITE_P(
    EveryPath, WholeFace,
    ::testing::Values(WholeCase{"screen", Form::Screen, kq_eng3d_render3dnoclip, false, wholeonscreen},
                      WholeCase{"screenfast", Form::Screen, kq_eng3d_render3dnoclip, true, wholeonscreen},
                      WholeCase{"cameraspace", Form::CameraSpace, kq_eng3d_render3dnoclip, false, wholeincamera},
                      WholeCase{"depthbuffer", Form::DepthBuffer, kq_eng3d_render4dnoclip, false, wholeincamera},
                      WholeCase{"depthbufferfast", Form::DepthBuffer, kq_eng3d_render4dnoclip, true, wholeincamera}),
    [](const ::testing::TestParamInfo<WholeCase>& info) { return std::string(info.param.name); });

struct CullCase {
    const char* name;
    Form form;
    Operation operation;
    std::vector<kq_tobj3dpoint> points;
    uint32_t objectflags;
    uint32_t faceflags;
    size_t drawn;
};

class Culling : public ObjectFaces, public ::testing::WithParamInterface<CullCase> {};

TEST_P(Culling, FacesDrawnOrDropped)
{
    const CullCase& c = GetParam();
    installform(c.form);
    object.setpoints(c.points);
    object.addface({0, 1, 2}, KQ_RENDER_GOUR).flags = c.faceflags;
    object.object.flags = c.objectflags;
    EXPECT_EQ(draw(c.operation).size(), c.drawn);
    EXPECT_TRUE(poolsempty());
}

const std::vector<kq_tobj3dpoint> front = {{-0.5f, -0.5f, 2}, {-0.5f, 0.5f, 2}, {0.5f, 0.5f, 2}};
const std::vector<kq_tobj3dpoint> back = {{-0.5f, -0.5f, 2}, {0.5f, 0.5f, 2}, {-0.5f, 0.5f, 2}};
const std::vector<kq_tobj3dpoint> behindnear = {{-0.5f, -0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}};
// Half a pixel wide at depth 1.
const std::vector<kq_tobj3dpoint> thin = {{0, 0, 1}, {0, 0.5f, 1}, {0.5f / 128, 0.5f, 1}};

INSTANTIATE_TEST_SUITE_P(
    Cases, Culling,
    ::testing::Values(
        CullCase{"front3d", Form::Screen, kq_eng3d_render3d, front, 0, 0, 1},
        CullCase{"back3d", Form::Screen, kq_eng3d_render3d, back, 0, 0, 0},
        CullCase{"backdoublesided3d", Form::Screen, kq_eng3d_render3d, back, 0, KQ_OBJ3DFACE_DOUBLESIDED, 1},
        CullCase{"front4d", Form::DepthBuffer, kq_eng3d_render4d, front, 0, 0, 1},
        CullCase{"back4d", Form::DepthBuffer, kq_eng3d_render4d, back, 0, 0, 0},
        CullCase{"backdoublesided4d", Form::DepthBuffer, kq_eng3d_render4d, back, 0, KQ_OBJ3DFACE_DOUBLESIDED, 1},
        CullCase{"behindnear3d", Form::Screen, kq_eng3d_render3d, behindnear, KQ_OBJ3D_CROSSZ, 0, 0},
        CullCase{"behindnear4d", Form::DepthBuffer, kq_eng3d_render4d, behindnear, 0, 0, 0},
        CullCase{"thin", Form::Screen, kq_eng3d_render3d, thin, 0, 0, 1},
        CullCase{"thinsmalldropped", Form::Screen, kq_eng3d_render3d, thin, KQ_OBJ3D_LOD, 0, 0}),
    [](const ::testing::TestParamInfo<CullCase>& info) { return std::string(info.param.name); });

TEST_F(ObjectFaces, SortDepthOutsideTheFarLimitDrawsNothing)
{
    installform(Form::Screen);
    object.setpoints(front);
    object.addface({0, 1, 2}, KQ_RENDER_GOUR);
    for (int depth : {0, 1000}) {
        object.faces[0].sortdepth = depth;
        EXPECT_EQ(draw(kq_eng3d_render3d).size(), 0u) << depth;
        EXPECT_EQ(draw(kq_eng3d_render4d).size(), 0u) << depth;
    }
}

// A hexagon needs four faces of the pool: with three free it is dropped whole and the pool asks
// to grow.
TEST_F(ObjectFaces, AShortFacePoolDropsTheWholeFace)
{
    installform(Form::Screen);
    object.setpoints({{-0.5f, -0.5f, 2}, {-0.7f, 0, 2}, {-0.5f, 0.5f, 2}, {0.5f, 0.5f, 2}, {0.7f, 0, 2}, {0.5f, -0.5f, 2}});
    object.addface({0, 1, 2, 3, 4, 5}, KQ_RENDER_GOURTRANS);
    kq_eng3d_begin3d();
    std::vector<void*> held;
    while (kq_memarray_getnbfreecell(ptr_teng3d->facepool) > 3) held.push_back(kq_memarray_alloc(ptr_teng3d->facepool));
    kq_eng3d_render3d(&object.object, &object.faces[0]);
    EXPECT_EQ(kq_memarray_getnbfreecell(ptr_teng3d->facepool), 3);
    EXPECT_EQ(ptr_teng3d->facepoolranout, 1);
    for (void* cell : held) kq_memarray_dealloc(ptr_teng3d->facepool, cell);
    kq_eng3d_end3d();
    EXPECT_TRUE(faces().empty());
}

// Faces that cannot be drawn whatever the path: fewer than 3 corners, or a corner beyond the
// object's arrays.
TEST_F(ObjectFaces, MalformedFacesDrawNothingOnEveryPath)
{
    for (Form form : {Form::Screen, Form::DepthBuffer}) {
        installform(form);
        object.setpoints(front);
        object.addface({0, 1}, KQ_RENDER_GOUR);
        object.addface({0, 1, 7}, KQ_RENDER_GOUR);
        for (uint32_t flags : {0u, uint32_t{KQ_OBJ3D_FASTGEOM}, uint32_t{KQ_OBJ3D_CROSSZ}}) {
            object.object.flags = flags;
            for (Operation operation :
                 {kq_eng3d_render3d, kq_eng3d_render3dnoclip, kq_eng3d_render4d, kq_eng3d_render4dnoclip})
                for (int face : {0, 1}) {
                    draw(operation, face);
                    EXPECT_EQ(backend->of("render3dvertex").size(), 0u);
                }
        }
        EXPECT_TRUE(poolsempty());
        kq_eng3d_uninstall();
        object.faces.clear();
        object.corners.clear();
    }
}

// A material index beyond the scene's list gives the channel no material, and no animation.
TEST_F(ObjectFaces, MaterialIndexOutsideTheSceneGivesNoMaterial)
{
    installform(Form::DepthBuffer);
    object.materials[1].animationtype = KQ_MATERIAL3D_ANIMATIONSCROLL;
    object.materials[1].animationspeed = 1;
    object.materials[1].blocksizex = 1;
    object.object.count = 0x10000;
    object.setpoints(front);
    for (int material : {1, 2, -1}) {
        object.addface({0, 1, 2}, KQ_RENDER_GOUR).material[0] = material;
        const std::vector<std::vector<Drawn>> drawn = draw(kq_eng3d_render4dnoclip, static_cast<int>(object.faces.size()) - 1);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(backend->of("render3dshader")[0].pointer, material == 1 ? &object.materials[1] : nullptr);
        EXPECT_EQ(drawn[0][1].u, material == 1 ? 17.0f : 16.0f) << material;
    }
}

// Every channel but the last of a face with several is animated; a lone channel is. Corner 1 has
// u = 16 in channel 0 and 17 in channel 1; the scroll adds 2.
TEST_F(ObjectFaces, TheLastChannelOfSeveralIsNotAnimated)
{
    installform(Form::DepthBuffer);
    for (kq_tmaterial3d& m : object.materials) {
        m.animationtype = KQ_MATERIAL3D_ANIMATIONSCROLL;
        m.animationspeed = 1;
        m.blocksizex = 2;
    }
    object.object.count = 0x10000;
    object.setpoints(front);
    object.addface({0, 1, 2}, KQ_RENDER_GOUR, 2);
    object.addface({0, 1, 2}, KQ_RENDER_GOUR, 1);
    const std::vector<std::vector<Drawn>> two = draw(kq_eng3d_render4dnoclip, 0);
    ASSERT_EQ(two.size(), 2u); // a pass a channel
    EXPECT_EQ(two[0][1].u, 18.0f);
    EXPECT_EQ(two[1][1].u, 17.0f);
    const std::vector<std::vector<Drawn>> one = draw(kq_eng3d_render4dnoclip, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0][1].u, 18.0f);
}

} // namespace
