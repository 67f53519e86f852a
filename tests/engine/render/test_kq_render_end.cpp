// The immediate-mode polygon end on the recording back end, in the three vertex forms: exact
// vertices, clipping to the depth slab and the window, facing, depth keys, pool checks, and the
// polygons that must never reach a back end.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/eng3d/kq_eng3d_clip.h"
#include "engine/scene/kq_material3d.h"
#include "tests/engine/render/kq_render_fixture.h"

namespace {

// Draws staged polygons through kq_render_end and inspects what the recording back end receives. A
// test typically sets a shader and camera, calls stage with a mode and corners, then draw, which
// runs a frame and returns the faces as lists of vertices. The fixture installs the vertex form
// given as the test parameter, and expectations branch on it: the screen and camera-space forms
// are clipped, while the depth-buffer form passes polygons on whole. Shader and camera persist
// from one polygon to the next.
constexpr int kGour = 7, kFlat = 2, kFlatTrans = 3;
constexpr float kScale = 65536.0f;
// A pixel's world size at depth 1 in the 256-pixel-high window at the default field of view.
constexpr float kProjection = 2.0f / 256.0f;

class RenderEnd : public RenderTest, public ::testing::WithParamInterface<Form> {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        installform(GetParam());
        // Gouraud at half the vertex colour: what reaches the back end is the vertex's own colour / 2.
        kq_render_shader(0, 0, 255, 128, 128, 128, kGour);
    }

    static std::vector<Corner> triangle(float z) { return {{0, 0, z}, {256, 0, z}, {128, 200, z}}; }

    static bool poolsempty()
    {
        return kq_memarray_getnbusedcell(ptr_teng3d->vertexpool) == 0 &&
               kq_memarray_getnbusedcell(ptr_teng3d->facepool) == 0;
    }
};

// Empty subclasses let each group of tests be instantiated with its own set of forms at the end of
// the file.
class RenderEndScreen : public RenderEnd {};
class RenderEndEveryForm : public RenderEnd {};
class RenderEndDepthBuffer : public RenderEnd {};

TEST_P(RenderEndEveryForm, AScreenTriangleInsideGivesItsCornersInTheFormsUnits)
{
    stage(0, triangle(10));
    const auto faces = draw();
    ASSERT_EQ(faces.size(), 1u);
    ASSERT_EQ(faces[0].size(), 3u);
    const Drawn& first = faces[0][0];
    const Drawn& second = faces[0][1];
    switch (GetParam()) {
    case Form::Screen: {
        // z = 1 / depth, attributes x 65536 / depth; virtual 0 is the left edge, 256 the right.
        const float inverse = 1.0f / 10.0f;
        EXPECT_EQ((std::vector<float>{first.x, first.y, first.z, second.x}),
                  (std::vector<float>{kLeft, kTop, inverse, kRight}));
        // The staged red is 64 and the shader halves it: 64 x 65536 / 10 x 0.5 = 209715.2.
        EXPECT_EQ(first.r, 64 * kScale * inverse * 0.5f);
        EXPECT_EQ(first.u, 16 * kScale * inverse);
        EXPECT_EQ(faces[0][2].y, kTop + 200);
        break;
    }
    case Form::CameraSpace: // back in camera space, attributes in their staged units
        EXPECT_NEAR(first.z, 10, 1e-4);
        // At depth 10 a pixel spans 10 x 2 / 256 = 0.078125 units, and screen position (227, 177)
        // corresponds to 0 in camera-space x and y.
        EXPECT_NEAR(first.x, (kLeft - 227) * 10 * kProjection, 1e-4);
        EXPECT_NEAR(first.y, (kTop - 177) * 10 * kProjection, 1e-4);
        EXPECT_NEAR(first.r, 32, 1e-3);
        EXPECT_NEAR(first.b, 96, 1e-3);
        EXPECT_NEAR(first.u, 16, 1e-3);
        EXPECT_NEAR(first.v, 32, 1e-3);
        break;
    case Form::DepthBuffer: // unclipped, the virtual screen taken back into camera space
        // Virtual (128, 128) is the origin here: x 0 becomes -128 x 2 / 256 x 10 = -10, x 256
        // becomes 10, and y 200 becomes 72 x 2 / 256 x 10 = 5.625.
        EXPECT_FLOAT_EQ(first.x, -128 * kProjection * 10);
        EXPECT_FLOAT_EQ(second.x, 128 * kProjection * 10);
        EXPECT_FLOAT_EQ(faces[0][2].y, 72 * kProjection * 10);
        EXPECT_EQ((std::vector<float>{first.z, first.r, first.u, first.v}), (std::vector<float>{10, 32, 16, 32}));
        break;
    }
    EXPECT_TRUE(poolsempty());
}

TEST_P(RenderEndEveryForm, ATriangleNearerThanTheNearPlaneIsDrawnOnlyUnclipped)
{
    stage(0, triangle(0.5f));
    EXPECT_EQ(draw().size(), GetParam() == Form::DepthBuffer ? 1u : 0u);
}

TEST_P(RenderEndEveryForm, Mode1DrawsOneSideModes2And3Both)
{
    kq_teng3dmatrix identity = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    // With the camera at the origin and no turn, modes 1, 2 and 3 place the corners alike, so the
    // results differ by facing alone.
    kq_render_camera(0, 0, 0, &identity);
    const std::vector<Corner> back = {{-1, -1, 10}, {1, -1, 10}, {0, 1, 10}};
    // Reversing the order turns the winding round: the cross product of the two edges followed
    // from the first corner goes from 4 to -4, and mode 1 keeps the -4 side.
    const std::vector<Corner> front = {back[2], back[1], back[0]};
    for (int mode : {1, 2, 3, 7}) {
        stage(mode, back);
        const size_t drawnback = draw().size();
        stage(mode, front);
        const size_t drawnfront = draw().size();
        EXPECT_EQ(drawnfront, 1u) << mode;
        EXPECT_EQ(drawnback, mode == 1 ? 0u : 1u) << mode;
    }
}

// Camera-space corners reach the back end exactly on the depth-buffer form.
TEST_P(RenderEndDepthBuffer, TheCameraTurnsOffsetsOrPreTurnedCorners)
{
    const kq_teng3dmatrix turn = {{0, -1, 0, 1, 0, 0, 0, 0, 1}};
    kq_render_camera(1, 2, 3, &turn);
    const std::vector<Corner> corners = {{5, 6, 20}, {6, 6, 20}, {5, 7, 20}};
    // Mode 2 subtracts the camera and then turns: (5, 6, 20) - (1, 2, 3) = (4, 4, 17), whose
    // turned x is -4 and y is 4.
    stage(2, corners);
    auto faces = draw();
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ((std::vector<float>{faces[0][0].x, faces[0][0].y, faces[0][0].z}), (std::vector<float>{-4, 4, 17}));
    stage(3, corners); // the camera-space origin is turn x -camera = (2, -1, -3)
    faces = draw();
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ((std::vector<float>{faces[0][0].x, faces[0][0].y, faces[0][0].z}), (std::vector<float>{7, 5, 17}));
}

TEST_P(RenderEndEveryForm, ShadersStayAndAbortChangesNothing)
{
    kq_render_shader(0, 0, 300, 1, 2, 3, kFlat);
    stage(0, triangle(10));
    kq_render_abort();
    ASSERT_EQ(draw().size(), 1u);
    const kq_teng3dmatrix identity = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    kq_render_camera(0, 0, 0, &identity);
    stage(2, {{-1, -1, 10}, {1, -1, 10}, {0, 1, 10}});
    ASSERT_EQ(draw().size(), 1u);
    const auto shaders = backend->of("render3dshader");
    ASSERT_EQ(shaders.size(), 1u);
    EXPECT_EQ(shaders[0].values[0], 44) << "alpha 300 keeps its low 8 bits";
    EXPECT_EQ(shaders[0].values[1], kFlat);
    const auto vertices = faces();
    EXPECT_EQ((std::vector<float>{vertices[0][0].r, vertices[0][0].g, vertices[0][0].b}),
              (std::vector<float>{1, 2, 3}));
}

TEST_P(RenderEndEveryForm, ChannelsTakeTheirMaterialFromTheLoadedList)
{
    kq_tmaterial3d loaded[2] = {};
    // The engine borrows this local array, so the pointer and count are cleared again before it
    // goes out of scope.
    ptr_teng3d->loadedmaterial = loaded;
    ptr_teng3d->nbloadedmaterial = 2;
    // Of two loaded materials index 1 is the last valid one; 2 and -1 fall outside and give a null
    // material, yet the polygon is still drawn.
    for (int material : {1, 2, -1}) {
        kq_render_shader(0, material, 255, 255, 255, 255, kFlat);
        stage(0, triangle(10));
        ASSERT_EQ(draw().size(), 1u);
        EXPECT_EQ(backend->of("render3dshader")[0].pointer, material == 1 ? &loaded[1] : nullptr) << material;
    }
    ptr_teng3d->loadedmaterial = nullptr;
    ptr_teng3d->nbloadedmaterial = 0;
}

TEST_P(RenderEndEveryForm, WithoutMapChannelsTheFaceHasOneChannelFromTheSlots)
{
    kq_render_begin(0);
    for (const Corner& c : triangle(10)) {
        kq_render_vertex(c.x, c.y, c.z, c.r, c.g, c.b);
        // Written straight into the slot of the corner just staged, without kq_render_mapchannel,
        // so the channel count is still 0 when the polygon ends; the end then uses one channel.
        ptr_teng3d->clipbufferb[ptr_teng3d->nbstagedvertex - 1].u[0] = 40;
    }
    const auto faces = draw();
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(ptr_trenderdirect->nbchannel, 1);
    EXPECT_NEAR(faces[0][0].u, GetParam() == Form::Screen ? 40 * kScale / 10 : 40, 1e-2);
}

TEST_P(RenderEndEveryForm, AModeOutsideTheTableOnAnyChannelDrawsNothing)
{
    for (int render : {26, -1, 255}) {
        // Channel 0 keeps its valid Gouraud shader. The bad mode sits on channel 1, and two map
        // channels a corner bring it into use, so one bad channel is shown to drop the whole
        // polygon.
        kq_render_shader(1, 0, 255, 255, 255, 255, render);
        kq_render_begin(0);
        for (const Corner& c : triangle(10)) {
            kq_render_vertex(c.x, c.y, c.z, c.r, c.g, c.b);
            kq_render_mapchannel(0, 0);
            kq_render_mapchannel(0, 0);
        }
        EXPECT_EQ(draw().size(), 0u) << render;
    }
    // Nothing is staged again: the refused end left the corners in place, and correcting the
    // shader is enough to draw one face for each channel.
    kq_render_shader(1, 0, 255, 255, 255, 255, kFlat);
    EXPECT_EQ(draw().size(), 2u) << "both channels drawn";
    EXPECT_TRUE(poolsempty());
}

TEST_P(RenderEndEveryForm, ANonFiniteCornerDrawsNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    kq_teng3dmatrix identity = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    kq_render_camera(0, 0, 0, &identity);
    for (int mode : {0, 2})
        for (float bad : {nan, inf}) {
            std::vector<Corner> corners = triangle(10);
            corners[1].x = bad;
            stage(mode, corners);
            EXPECT_EQ(draw().size(), 0u) << mode << " " << bad;
            corners = triangle(10);
            // An infinite depth has the finite inverse 0, so a test of the inverse alone would let
            // it through.
            corners[2].z = bad;
            stage(mode, corners);
            EXPECT_EQ(draw().size(), 0u) << mode << " " << bad;
        }
    EXPECT_TRUE(poolsempty());
}

TEST_P(RenderEndEveryForm, DepthKeyIsTheFarLimitLessOneForAPolygonAcrossIt)
{
    kq_render_shader(0, 0, 255, 255, 255, 255, kFlatTrans);
    struct Case {
        std::vector<float> depths;
        int bucket; // -1: not queued
    };
    // The key is the farthest corner's depth cut to a whole number, 30.5 giving 30. A corner at
    // 1100 is past the limit of 1000, giving 999, and a polygon whose nearest corner is at 1000 is
    // not queued.
    const Case cases[] = {{{900, 1100, 1000}, 999}, {{1000, 1001, 1100}, -1}, {{20, 30.5f, 25}, 30}};
    for (const Case& c : cases) {
        stage(0, {{0, 0, c.depths[0]}, {256, 0, c.depths[1]}, {128, 200, c.depths[2]}});
        // The frame is opened and closed by hand because bucketmax has to be read after the
        // polygon is queued and before the frame ends.
        backend->calls.clear();
        kq_eng3d_begin3d();
        kq_render_end();
        const int bucketmax = ptr_teng3d->bucketmax;
        kq_eng3d_end3d();
        if (c.bucket < 0)
            EXPECT_EQ(faces().size(), 0u) << c.depths[0];
        else
            EXPECT_EQ(bucketmax, c.bucket) << c.depths[0];
    }
}

TEST_P(RenderEndEveryForm, ThePoolsMustHoldTheStagedCornersAndSix)
{
    std::vector<Corner> polygon;
    for (int i = 0; i < 249; ++i) {
        const float angle = 6.2831853f * static_cast<float>(i) / 249;
        polygon.push_back({128 + 100 * std::cos(angle), 128 + 100 * std::sin(angle), 10});
    }
    stage(0, polygon);
    // 249 corners need 249 + 6 = 255 cells and the pool has 254. With one corner fewer the sum is
    // exactly 254 and the polygon is drawn, although no clipping adds points to it.
    EXPECT_EQ(draw(254).size(), 0u);
    EXPECT_EQ(ptr_teng3d->vertexpoolranout, 1);
    ptr_teng3d->vertexpoolranout = 0;
    polygon.pop_back();
    stage(0, polygon);
    const auto faces = draw(254);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].size(), 248u);
    EXPECT_EQ(ptr_teng3d->vertexpoolranout, 0);
}

// Corners alternating at depth 10 and 0.5: each near one gives two points on the near plane.
std::vector<Corner> zigzag(int count)
{
    // Use an even count: the last corner is then near and closes onto the far first one. Half the
    // corners are far and kept, and each near one gives two points, so 40 corners become 20 + 40 =
    // 60.
    std::vector<Corner> corners;
    for (int i = 0; i < count; ++i) {
        const bool odd = i % 2 != 0;
        corners.push_back({20 + 200 * static_cast<float>(i) / static_cast<float>(count - 1), odd ? 60.0f : 200.0f,
                           odd ? 0.5f : 10.0f});
    }
    return corners;
}

TEST_P(RenderEndScreen, ClippedPointsTakeCellsOnlyWhenThePoolHoldsThemAll)
{
    stage(0, zigzag(40)); // 60 points
    const auto faces = draw(60);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0].size(), 60u);
    EXPECT_EQ(ptr_teng3d->vertexpoolranout, 0);

    int taken = -1;
    stage(0, zigzag(40));
    // A pool of 50 passes the check for the staged corners and six, 46, but cannot hold the 60
    // clipped points. taken starts at -1, so 0 is a reported value: the shortage is found before a
    // cell is taken.
    EXPECT_EQ(draw(50, &taken).size(), 0u);
    EXPECT_EQ(taken, 0);
    EXPECT_EQ(ptr_teng3d->vertexpoolranout, 1);
}

TEST_P(RenderEndScreen, APolygonClippedPastTheBuffersDrawsNothing)
{
    // 256 is the most corners that can be staged. The limit hit here is that of the clip buffers,
    // not the pool, so vertexpoolranout stays 0.
    stage(0, zigzag(256)); // 384 points
    EXPECT_EQ(draw().size(), 0u);
    EXPECT_EQ(ptr_teng3d->vertexpoolranout, 0);
    EXPECT_TRUE(poolsempty());
}

TEST_P(RenderEndScreen, CutsLieExactlyOnTheNearPlaneAndTheWindowEdges)
{
    // Where a screen x at depth 10 lands in the form's units.
    const bool screen = GetParam() == Form::Screen;
    auto at = [screen](float x) { return screen ? x : (x - 227) * 10 * kProjection; };
    auto on = [](float a, float b) { return std::fabs(a - b) < 1e-5f; };
    stage(0, {{0, 0, 0.5f}, {256, 0, 0.5f}, {256, 256, 10}, {0, 256, 10}});
    auto faces = draw();
    ASSERT_EQ(faces.size(), 1u);
    ASSERT_EQ(faces[0].size(), 4u);
    int onnear = 0;
    // A near-plane cut has depth 1 and its inverse is 1 too, so one test serves both forms; a
    // corner at depth 10 gives 10 or 0.1.
    for (const Drawn& d : faces[0]) onnear += on(d.z, 1.0f);
    EXPECT_EQ(onnear, 2);

    stage(0, {{-50, 100, 10}, {100, 50, 10}, {100, 150, 10}}); // one corner left of the window
    faces = draw();
    ASSERT_EQ(faces.size(), 1u);
    ASSERT_EQ(faces[0].size(), 4u);
    int onleft = 0;
    for (const Drawn& d : faces[0]) onleft += on(d.x, at(kLeft));
    EXPECT_EQ(onleft, 2);

    stage(0, {{-50, 50, 10}, {300, 50, 10}, {300, 150, 10}, {-50, 150, 10}}); // wider than the window
    faces = draw();
    ASSERT_EQ(faces.size(), 1u);
    ASSERT_EQ(faces[0].size(), 4u);
    for (const Drawn& d : faces[0]) EXPECT_TRUE(on(d.x, at(kLeft)) || on(d.x, at(kRight))) << d.x;

    stage(0, {{-50, 0, 10}, {-10, 0, 10}, {-30, 100, 10}}); // wholly left of it
    EXPECT_EQ(draw().size(), 0u);
}

TEST_P(RenderEndEveryForm, TheDepthBufferFormHandsOnCrossingPolygonsWhole)
{
    kq_teng3dmatrix identity = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    kq_render_camera(0, 0, 0, &identity);
    // Across the near plane and past the window's right edge.
    stage(2, {{0, 0, 0.5f}, {0, 5, 10}, {15, 0, 10}});
    // Clipping replaces the corner at depth 0.5 by two points, 3 - 1 + 2 = 4, then does the same
    // to the corner at x 15, which lies past the right edge at about 10 for that depth: 4 - 1 + 2
    // = 5.
    const auto faces = draw();
    ASSERT_EQ(faces.size(), 1u);
    if (GetParam() == Form::DepthBuffer) {
        ASSERT_EQ(faces[0].size(), 3u);
        EXPECT_EQ((std::vector<float>{faces[0][0].z, faces[0][2].x}), (std::vector<float>{0.5f, 15}));
    } else {
        EXPECT_EQ(faces[0].size(), 5u);
    }
}

// A caller that puts shared points through the camera once and closes each polygon with their
// corners draws exactly what kq_render_end draws from the same staged corners.
TEST_P(RenderEndEveryForm, CornersTransformedAheadDrawWhatTheEndDraws)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const kq_teng3dmatrix turn = {{0.8f, -0.6f, 0, 0.6f, 0.8f, 0, 0, 0, 1}};
    kq_render_camera(1, 2, 3, &turn);
    const std::vector<std::vector<Corner>> polygons = {
        {{5, 6, 20}, {6, 6, 20}, {5, 7, 20}},           // inside
        {{5, 7, 20}, {6, 6, 20}, {5, 6, 20}},           // the other way round
        {{-40, 6, 3.5f}, {60, 6, 30}, {5, 70, 30}},     // across the near plane and the window
        {{5, 6, 20}, {nan, 6, 20}, {5, 7, 20}},         // not finite
        {{0, 0, 10}, {256, 0, 10}, {128, 200, 10}},     // inside as a screen polygon
    };
    // Two empty results would compare equal, so the drawn faces are counted and must reach 8.
    size_t drawn = 0;
    for (int mode : {0, 1, 2, 3})
        for (size_t p = 0; p < polygons.size(); ++p) {
            const std::vector<Corner>& polygon = polygons[p];
            stage(mode, polygon);
            const auto ended = draw();
            drawn += ended.size();
            std::vector<kq_teng3dclipcorner> corners(polygon.size());
            for (size_t i = 0; i < polygon.size(); ++i)
                kq_render_corner(mode, polygon[i].x, polygon[i].y, polygon[i].z, &corners[i]);
            // kq_render_endcorners gets the transformed corners without a count or colours, so
            // those come from this staging. Its mode must match the one given to kq_render_corner.
            stage(mode, polygon);
            EXPECT_EQ(drawframe([&] { kq_render_endcorners(corners.data()); }), ended) << mode << " " << p;
        }
    EXPECT_GE(drawn, 8u);
    EXPECT_TRUE(poolsempty());
}

INSTANTIATE_TEST_SUITE_P(Forms, RenderEndEveryForm, ::testing::Values(Form::Screen, Form::CameraSpace, Form::DepthBuffer));
INSTANTIATE_TEST_SUITE_P(Forms, RenderEndDepthBuffer, ::testing::Values(Form::DepthBuffer));
// The clipping tests leave out the depth-buffer form, which hands polygons on unclipped.
INSTANTIATE_TEST_SUITE_P(Forms, RenderEndScreen, ::testing::Values(Form::Screen, Form::CameraSpace));

} // namespace
