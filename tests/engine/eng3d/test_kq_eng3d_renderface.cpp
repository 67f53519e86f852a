// Staged faces and sprites on the recording back end: a 256 x 256 window at the screen's corner
// (a 2D render unit is a pixel, centre 127, 128 pixels a unit at depth 1), far limit 1000.
#include <vector>

#include "engine/render/kq_rendermode.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "tests/engine/eng3d/kq_eng3d_fixture.h"

namespace {

class StagedFaces : public Eng3dTest {
protected:
    kq_tmaterial3d loaded[2] = {};
    kq_teng3dmatrix identity;

    void installform(Form form)
    {
        setform(form);
        install(0x20, 90);
        kq_eng3d_setclipping(0, 255, 0, 255, 1000);
        ptr_teng3d->loadedmaterial = loaded;
        ptr_teng3d->nbloadedmaterial = 2;
        kq_eng3d_matrixsetidentity(&identity);
        backend->calls.clear();
    }

    static void stage(const std::vector<kq_tobj3dpoint>& points)
    {
        kq_eng3d_resetrenderface();
        for (const kq_tobj3dpoint& p : points) kq_eng3d_insertrendersimpleface2d(p.x, p.y, p.z, 64, 128, 192, 16, 32);
    }

    // draw() runs in a frame of its own; the faces drawn, and the lowest depth bucket used.
    template <typename Draw>
    std::vector<std::vector<Drawn>> inframe(Draw draw, int* bucket = nullptr)
    {
        backend->calls.clear();
        kq_eng3d_begin3d();
        draw();
        if (bucket) *bucket = ptr_teng3d->bucketmin;
        kq_eng3d_end3d();
        return faces();
    }

    void face3d(int options = 0, int render = KQ_RENDER_GOURTRANS)
    {
        kq_eng3d_rendersimpleface3d(0, 0, 0, &identity, 0, 255, 128, 128, 128, render, options);
    }
};

TEST_F(StagedFaces, StagingKeepsTheFirst256Corners)
{
    installform(Form::Screen);
    for (int i = 0; i < 300; ++i) {
        const float u[4] = {1, 2, 3, 4};
        kq_eng3d_insertrenderface2d(static_cast<float>(i), 0, 1, 0, 0, 0, u, nullptr);
    }
    EXPECT_EQ(ptr_teng3d->nbstagedvertex, 256);
    EXPECT_EQ(ptr_teng3d->clipbufferb[255].x, 255.0f);
    EXPECT_EQ(ptr_teng3d->clipbufferb[255].u[3], 4.0f);
    EXPECT_EQ(ptr_teng3d->clipbufferb[255].v[3], 0.0f); // no v array: zeros
    kq_eng3d_resetrenderface();
    EXPECT_EQ(ptr_teng3d->nbstagedvertex, 0);
}

// The staged corners outlive a render, even one that clips the face to the window's edge.
TEST_F(StagedFaces, TwoRendersDrawTheSameFaceTwice)
{
    installform(Form::Screen);
    stage({{100, 100, 2}, {300, 100, 2}, {100, 200, 2}});
    const auto drawn = inframe([] {
        kq_eng3d_rendersimpleface2d(0, 255, 128, 128, 128, KQ_RENDER_GOUR);
        kq_eng3d_rendersimpleface2d(0, 255, 128, 128, 128, KQ_RENDER_GOUR);
    });
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], drawn[1]);
    ASSERT_EQ(drawn[0].size(), 4u);
    EXPECT_EQ(drawn[0][1].x, 256.0f);
}

// A sprite is a white quad mapped with the whole texture, u and v 0 to 255.
TEST_F(StagedFaces, ASpriteCoversItsRectangle)
{
    installform(Form::Screen);
    const auto drawn = inframe([] { kq_eng3d_rendersprite(1, 128, 128, 2, 64, 32, 255, 128, 128, 128, KQ_RENDER_GOURMAP); });
    const float s = 65536.0f / 2;
    const float white = 255 * s * 0.5f;
    EXPECT_EQ(drawn, (std::vector<std::vector<Drawn>>{{{96, 144, 0.5f, white, white, white, 0, 255 * s},
                                                       {160, 144, 0.5f, white, white, white, 255 * s, 255 * s},
                                                       {160, 112, 0.5f, white, white, white, 255 * s, 0},
                                                       {96, 112, 0.5f, white, white, white, 0, 0}}}));
    EXPECT_EQ(backend->of("render3dshader")[0].pointer, &loaded[1]);
}

// A textured quad cut at each edge of the window, and at all four at once: every point the
// clipper leaves maps the texture as the whole quad does there (u across, v down). Clip records
// carry texture coordinates scaled by 65536 / depth; camera-space points are at the quad's depth,
// 128 pixels a unit at depth 1 about the window's centre pixel 127.
TEST_F(StagedFaces, AQuadCutAtTheWindowEdgesKeepsItsTextureInStep)
{
    struct Quad {
        float x0, y0, x1, y1;
    };
    const Quad quads[] = {{-100, 50, 100, 150}, {150, 50, 400, 150}, {50, -100, 150, 100}, {50, 150, 150, 400},
                          {-50, -60, 300, 320}};
    constexpr float depth = 2;
    for (Form form : {Form::Screen, Form::CameraSpace}) {
        installform(form);
        for (const Quad& q : quads) {
            const auto drawn = inframe([&q] {
                kq_eng3d_resetrenderface();
                kq_eng3d_insertrendersimpleface2d(q.x0, q.y0, depth, 255, 255, 255, 0, 0);
                kq_eng3d_insertrendersimpleface2d(q.x0, q.y1, depth, 255, 255, 255, 0, 255);
                kq_eng3d_insertrendersimpleface2d(q.x1, q.y1, depth, 255, 255, 255, 255, 255);
                kq_eng3d_insertrendersimpleface2d(q.x1, q.y0, depth, 255, 255, 255, 255, 0);
                kq_eng3d_rendersimpleface2d(0, 255, 128, 128, 128, KQ_RENDER_GOURMAP);
            });
            ASSERT_EQ(drawn.size(), 1u);
            ASSERT_GE(drawn[0].size(), 4u);
            for (const Drawn& d : drawn[0]) {
                const bool screen = form == Form::Screen;
                const float x = screen ? d.x : d.x / depth * 128 + 127, y = screen ? d.y : d.y / depth * 128 + 127;
                const float scale = screen ? 65536 / depth : 1;
                EXPECT_TRUE(x >= 0 && x <= 256 && y >= 0 && y <= 256) << x << ", " << y;
                EXPECT_NEAR(d.u / scale, (x - q.x0) / (q.x1 - q.x0) * 255, 0.01f) << int(form) << " " << d;
                EXPECT_NEAR(d.v / scale, (y - q.y0) / (q.y1 - q.y0) * 255, 0.01f) << int(form) << " " << d;
            }
        }
        kq_eng3d_uninstall();
    }
}

// Nearer than the near plane: queued at depth 1 unclipped with a depth buffer, else cut away.
TEST_F(StagedFaces, ASpriteNearerThanTheNearPlane)
{
    for (Form form : {Form::DepthBuffer, Form::Screen, Form::CameraSpace}) {
        installform(form);
        int bucket = 0;
        const auto drawn = inframe(
            [] { kq_eng3d_rendersprite(0, 128, 128, 0.5f, 64, 32, 255, 128, 128, 128, KQ_RENDER_GOURTRANS); }, &bucket);
        if (form == Form::DepthBuffer) {
            EXPECT_EQ(bucket, 1);
            ASSERT_EQ(drawn.size(), 1u);
            EXPECT_EQ(drawn[0].size(), 4u);
        } else {
            EXPECT_TRUE(drawn.empty());
        }
        kq_eng3d_uninstall();
    }
}

// Corners between depths 900 and 1100 with the far limit at 1000 sort at 999.
TEST_F(StagedFaces, AFaceReachingBeyondTheFarLimitSortsJustBeforeIt)
{
    for (Form form : {Form::Screen, Form::DepthBuffer}) {
        installform(form);
        int bucket = 0;
        const auto drawn = inframe(
            [this] {
                for (const kq_tobj3dpoint& p :
                     std::vector<kq_tobj3dpoint>{{-100, -100, 900}, {-100, 100, 1000}, {100, 100, 1100}})
                    kq_eng3d_insertrendersimpleface3d(p.x, p.y, p.z, 64, 128, 192, 16, 32);
                face3d();
            },
            &bucket);
        EXPECT_EQ(bucket, 999);
        EXPECT_EQ(drawn.size(), 1u);
        kq_eng3d_uninstall();
    }
}

// With a depth buffer a 3D face crossing the near plane goes whole, as staged (the camera sits at
// the origin, unturned).
TEST_F(StagedFaces, TheDepthBufferTakesA3DFaceWhole)
{
    installform(Form::DepthBuffer);
    const auto drawn = inframe([this] {
        for (const kq_tobj3dpoint& p : std::vector<kq_tobj3dpoint>{{-1, -1, 0}, {-1, 1, 4}, {1, 1, 4}})
            kq_eng3d_insertrendersimpleface3d(p.x, p.y, p.z, 64, 128, 192, 16, 32);
        face3d();
    });
    EXPECT_EQ(drawn, (std::vector<std::vector<Drawn>>{
                         {{-1, -1, 0, 32, 64, 96, 16, 32}, {-1, 1, 4, 32, 64, 96, 16, 32}, {1, 1, 4, 32, 64, 96, 16, 32}}}));
}

// Seen from behind, a 3D face is drawn only double-sided; a pre-turned face adds the turned
// camera offset instead of turning the corners.
TEST_F(StagedFaces, FacingAndTurnedCorners)
{
    installform(Form::Screen);
    const std::vector<kq_tobj3dpoint> back = {{-1, -1, 4}, {1, 1, 4}, {-1, 1, 4}};
    for (const auto& [options, count] : std::vector<std::pair<int, size_t>>{{0, 0}, {1, 1}}) {
        const auto drawn = inframe([&, options = options] {
            for (const kq_tobj3dpoint& p : back) kq_eng3d_insertrendersimpleface3d(p.x, p.y, p.z, 64, 128, 192, 16, 32);
            face3d(options);
        });
        EXPECT_EQ(drawn.size(), count) << options;
    }
    kq_eng3d_rotateymatrix(&identity, &identity, 1024);
    const std::vector<kq_tobj3dpoint> turned = {{-1, -1, 4}, {-1, 1, 4}, {1, 1, 4}};
    const auto drawn = inframe([&] {
        for (const kq_tobj3dpoint& p : turned) kq_eng3d_insertrendersimpleface3d(p.x, p.y, p.z, 64, 128, 192, 16, 32);
        kq_eng3d_rendersimpleface3d(0, 0, 0, &identity, 0, 255, 128, 128, 128, KQ_RENDER_GOUR, 2);
    });
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0][0].x, 127 - 32.0f); // unturned: the camera at the origin adds nothing
}

// Channel counts above 4 count as 4; below 1, a mode outside 0..25 on any channel, a missing
// array or camera matrix draw nothing.
TEST_F(StagedFaces, ChannelsModesAndMissingArrays)
{
    installform(Form::Screen);
    const int material[6] = {0, 1, 0, 1, 0, 1}, colour[6] = {255, 255, 255, 255, 255, 255};
    const int modes[6] = {KQ_RENDER_GOURTRANS, KQ_RENDER_GOURTRANS, KQ_RENDER_GOURTRANS,
                          KQ_RENDER_GOURTRANS, 26,                  26};
    const int badmodes[2] = {KQ_RENDER_GOURTRANS, 26};
    stage({{10, 10, 2}, {10, 100, 2}, {100, 100, 2}});
    auto shaders = [&](auto draw) {
        inframe(draw);
        return backend->of("render3dshader").size();
    };
    EXPECT_EQ(shaders([&] { kq_eng3d_renderface2d(6, material, colour, colour, colour, colour, modes); }), 4u);
    EXPECT_EQ(shaders([&] { kq_eng3d_renderface2d(0, material, colour, colour, colour, colour, modes); }), 0u);
    EXPECT_EQ(shaders([&] { kq_eng3d_renderface2d(2, material, colour, colour, colour, colour, badmodes); }), 0u);
    EXPECT_EQ(shaders([&] { kq_eng3d_renderface2d(1, material, nullptr, colour, colour, colour, modes); }), 0u);
    EXPECT_EQ(shaders([&] {
                  kq_eng3d_renderface3d(1, 0, 0, 0, nullptr, material, colour, colour, colour, colour, modes, 1);
              }),
              0u);
    EXPECT_EQ(shaders([&] {
                  kq_eng3d_renderface3d(1, 55, 55, -126, &identity, material, colour, colour, colour, colour, modes, 1);
              }),
              1u);
    // A material index outside the loaded list gives no material.
    const int outside[1] = {2};
    inframe([&] { kq_eng3d_renderface2d(1, outside, colour, colour, colour, colour, modes); });
    ASSERT_EQ(backend->of("render3dshader").size(), 1u);
    EXPECT_EQ(backend->of("render3dshader")[0].pointer, nullptr);
}

} // namespace
