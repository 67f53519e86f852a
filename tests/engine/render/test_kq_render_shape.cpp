// The immediate-mode shapes on the recording back end: points and sprites on the virtual screen,
// spheres and boxes in world space seen from both sides, the script lines, and the begin mode each
// leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/script/kq_zad.h"
#include "tests/engine/render/kq_render_fixture.h"
#include "tests/support/kq_zadasm.h"

namespace {

constexpr float kScale = 65536.0f;

using Polygon = std::vector<Drawn>;

struct Vec {
    float x, y, z;
    Vec operator-(const Vec& o) const { return {x - o.x, y - o.y, z - o.z}; }
    float dot(const Vec& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec cross(const Vec& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
};

Vec at(const Drawn& d) { return {d.x, d.y, d.z}; }

// (corner 2 - corner 1) x (corner 3 - corner 1), the way a polygon faces.
Vec normal(const Polygon& p) { return (at(p[1]) - at(p[0])).cross(at(p[2]) - at(p[0])); }

// A polygon as comparable numbers: position and texture coordinates of each corner.
std::vector<float> key(const Polygon& p)
{
    std::vector<float> k;
    for (const Drawn& d : p) k.insert(k.end(), {d.x, d.y, d.z, d.u, d.v});
    return k;
}

std::vector<std::vector<float>> keys(const std::vector<Polygon>& polygons)
{
    std::vector<std::vector<float>> all;
    for (const Polygon& p : polygons) all.push_back(key(p));
    std::sort(all.begin(), all.end());
    return all;
}

// Shapes through one of the engine's vertex forms, drawn gouraud at half intensity: a white
// corner reaches the back end as 127.5 in the camera-space forms.
template <Form F>
class ShapeIn : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        installform(F);
        kq_render_shader(0, 0, 255, 128, 128, 128, KQ_RENDER_GOURMAP);
    }
};

// Shapes on the virtual screen, drawn as screen pixels: a 256 x 256 window at (100, 50).
class ShapeScreen : public ShapeIn<Form::Screen> {
protected:

    // The texture coordinate of a screen vertex, which carries it multiplied by 65536 / depth.
    static float texel(float scaled, const Drawn& d) { return scaled / (kScale * d.z); }
};

// World shapes through the depth-buffer form, whose vertices reach the back end in camera space,
// unclipped and with their own texture coordinates.
class ShapeWorld : public ShapeIn<Form::DepthBuffer> {
protected:
    // Every polygon a front-side shape stages, in world coordinates: a camera at the origin looking
    // along +z draws the front sides, its mirror image the others.
    std::vector<Polygon> bothsides(const std::function<void()>& shape)
    {
        const kq_teng3dmatrix plain = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        const kq_teng3dmatrix mirror = {{-1, 0, 0, 0, 1, 0, 0, 0, 1}};
        kq_render_camera(0, 0, 0, &plain);
        std::vector<Polygon> all = drawframe(shape);
        kq_render_camera(0, 0, 0, &mirror);
        for (Polygon p : drawframe(shape)) {
            for (Drawn& d : p) d.x = -d.x;
            all.push_back(p);
        }
        return all;
    }

    static void expectoutward(const std::vector<Polygon>& polygons, const Vec& centre)
    {
        for (const Polygon& p : polygons) EXPECT_GT(normal(p).dot(at(p[0]) - centre), 0.0f) << ::testing::PrintToString(key(p));
    }
};

TEST_F(ShapeScreen, APointIsASquareOneAndAQuarterPixelsWideOnItsPixel)
{
    // 128 x 64 pixels: a virtual unit is half a pixel across and a quarter down.
    kq_eng3d_setclipping(100, 227, 50, 113, 1000);
    auto faces = drawframe([] { kq_render_point(110, 70, 5); });
    ASSERT_EQ(faces.size(), 1u);
    std::vector<std::array<float, 2>> corners;
    for (const Drawn& d : faces[0]) corners.push_back({d.x, d.y});
    EXPECT_EQ(corners, (std::vector<std::array<float, 2>>{
                           {109.375f, 70.625f}, {110.625f, 70.625f}, {110.625f, 69.375f}, {109.375f, 69.375f}}));
    EXPECT_FLOAT_EQ(faces[0][0].z, 1.0f / 5);

    // On the window's top-left pixel the sprite is centred on virtual (0, 0): a quarter shows.
    faces = drawframe([] { kq_render_point(100, 50, 5); });
    ASSERT_EQ(faces.size(), 1u);
    float least[2] = {1e9f, 1e9f}, most[2] = {-1e9f, -1e9f};
    for (const Drawn& d : faces[0]) {
        least[0] = std::min(least[0], d.x), most[0] = std::max(most[0], d.x);
        least[1] = std::min(least[1], d.y), most[1] = std::max(most[1], d.y);
    }
    EXPECT_EQ((std::vector<float>{least[0], most[0], least[1], most[1]}),
              (std::vector<float>{100, 100.625f, 50, 50.625f}));
}

TEST_F(ShapeScreen, SpriteCornersRunFromBottomLeftWithTheirTextureCorners)
{
    struct Case {
        float sizex, sizey;
        std::vector<std::array<float, 4>> corners; // screen x, y, u, v
    };
    const Case cases[] = {
        {20, 10, {{140, 115, 0, 255}, {160, 115, 255, 255}, {160, 105, 255, 0}, {140, 105, 0, 0}}},
        // A negative size mirrors the corners; the virtual screen has no facing test.
        {-20, -10, {{160, 105, 0, 255}, {140, 105, 255, 255}, {140, 115, 255, 0}, {160, 115, 0, 0}}},
    };
    for (const Case& c : cases) {
        const auto faces = drawframe([&c] { kq_render_sprite(50, 60, 4, c.sizex, c.sizey); });
        ASSERT_EQ(faces.size(), 1u) << c.sizex;
        std::vector<std::array<float, 4>> corners;
        for (const Drawn& d : faces[0]) corners.push_back({d.x, d.y, texel(d.u, d), texel(d.v, d)});
        EXPECT_EQ(corners, c.corners) << c.sizex;
    }
}

TEST_F(ShapeWorld, SegmentsBelowThreeDrawTheNinePolygonsOfThree)
{
    const auto three = bothsides([] { kq_render_sphere(0.3f, 0.2f, 20, 2, 3); });
    ASSERT_EQ(three.size(), 9u);
    for (int segments : {2, 1, 0, -5})
        EXPECT_EQ(keys(bothsides([segments] { kq_render_sphere(0.3f, 0.2f, 20, 2, segments); })), keys(three))
            << segments;
}

TEST_F(ShapeWorld, ASphereOfNSegmentsHasNTimesNPolygonsOnItsSurfaceWindingOutward)
{
    const Vec centre = {0.3f, -0.2f, 20};
    for (int n : {3, 4, 7}) {
        for (float radius : {1.5f, 4.0f}) {
            const auto polygons = bothsides([&] { kq_render_sphere(centre.x, centre.y, centre.z, radius, n); });
            ASSERT_EQ(polygons.size(), static_cast<size_t>(n * n)) << n << " " << radius;
            const auto triangles = std::count_if(polygons.begin(), polygons.end(),
                                                 [](const Polygon& p) { return p.size() == 3; });
            EXPECT_EQ(triangles, 2 * n) << "a fan around each pole";
            expectoutward(polygons, centre);
            for (const Polygon& p : polygons)
                for (const Drawn& d : p) {
                    const Vec r = at(d) - centre;
                    EXPECT_NEAR(std::sqrt(r.dot(r)), radius, 1e-4f * radius);
                    EXPECT_EQ((std::vector<float>{d.r, d.g, d.b}), (std::vector<float>{127.5f, 127.5f, 127.5f}));
                }
        }
    }
}

TEST_F(ShapeWorld, ASphereOfRadiusZeroStagesEveryCornerAtItsCentre)
{
    const kq_teng3dmatrix plain = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    kq_render_camera(0, 0, 0, &plain);
    EXPECT_TRUE(drawframe([] { kq_render_sphere(1, 2, 20, 0, 4); }).empty()) << "no polygon has an area";
    // The last polygon, the bottom cap's, is still staged.
    ASSERT_EQ(ptr_teng3d->nbstagedvertex, 3);
    for (int i = 0; i < 3; ++i) {
        const kq_teng3dvertex& s = ptr_teng3d->clipbufferb[i];
        EXPECT_EQ((std::vector<float>{s.x, s.y, s.z}), (std::vector<float>{1, 2, 20})) << i;
    }
    EXPECT_EQ(ptr_teng3d->clipbufferb[2].u[0], 255);
    EXPECT_EQ(ptr_teng3d->clipbufferb[2].v[0], 255);
}

TEST_F(ShapeWorld, ABoxHasSixOutwardFacesTexturedFromTheirBottomLeft)
{
    const Vec centre = {0.5f, 0.3f, 20};
    const auto faces = bothsides([&] { kq_render_box(centre.x, centre.y, centre.z, 1, 2, 3); });
    ASSERT_EQ(faces.size(), 6u);
    expectoutward(faces, centre);
    std::vector<Vec> normals;
    for (const Polygon& face : faces) {
        ASSERT_EQ(face.size(), 4u);
        std::vector<float> uv;
        for (const Drawn& d : face) {
            uv.insert(uv.end(), {d.u, d.v});
            const Vec offset = at(d) - centre;
            EXPECT_EQ((std::vector<float>{std::fabs(offset.x), std::fabs(offset.y), std::fabs(offset.z)}),
                      (std::vector<float>{1, 2, 3}));
        }
        EXPECT_EQ(uv, (std::vector<float>{0, 255, 255, 255, 255, 0, 0, 0}));
    }
}

TEST_F(ShapeWorld, AFlatBoxDrawsTwoCoincidingFacesFacingAway)
{
    const auto faces = bothsides([] { kq_render_box(0.5f, 0.3f, 20, 1, 2, 0); });
    ASSERT_EQ(faces.size(), 2u) << "the four side faces have no area";
    auto corners = [](const Polygon& face) {
        std::vector<std::array<float, 3>> all;
        for (const Drawn& d : face) all.push_back({d.x, d.y, d.z});
        std::sort(all.begin(), all.end());
        return all;
    };
    EXPECT_EQ(corners(faces[0]), corners(faces[1]));
    const Vec a = normal(faces[0]), b = normal(faces[1]);
    EXPECT_LT(a.dot(b), 0.0f);
    EXPECT_EQ(a.x, 0.0f);
    EXPECT_EQ(a.y, 0.0f);
    for (const Polygon& face : faces)
        for (const Drawn& d : face) EXPECT_EQ(d.z, 20);
}

class ShapeScript : public ShapeScreen {
protected:
    void SetUp() override
    {
        ShapeScreen::SetUp();
        use([] { kq_zad_install(); },
            [] {
                kq_zad_freeall();
                kq_zad_uninstall();
            });
        gel = kq_zadasm_loadwith(R"(class main
label line2d
  callcfunction kq_render_line2d,10.0,20.0,5.0,10.0,20.0,5.0
  ret
label line3d
  callcfunction kq_render_line3d,-1.0,0.5,10.0,2.0,0.5,10.0
  ret
label shapes
  callcfunction kq_render_point,120.0,80.0,4.0
  callcfunction kq_render_sprite,30.0,40.0,4.0,8.0,8.0
  callcfunction kq_render_box,0.0,0.0,10.0,1.0,1.0,1.0
  callcfunction kq_render_sphere,0.0,0.0,10.0,1.0,4
  ret
)",
                                 kq_render_ginstall);
        const kq_teng3dmatrix plain = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
        kq_render_camera(0, 0, 0, &plain);
    }

    std::vector<Polygon> run(const char* label)
    {
        return drawframe([this, label] { kq_zad_execute(gel, kq_zadasm_label(gel, label), 0, 0.0f, 0); });
    }

    kq_tgel* gel = nullptr;
};

TEST_F(ShapeScript, ALineIsThreeCornersWithTheSecondRepeatedAndNoTexture)
{
    for (int i = 0; i < 3; ++i) ptr_teng3d->clipbufferb[i].u[0] = 77; // what earlier polygons left
    auto faces = run("line2d");
    ASSERT_EQ(faces.size(), 1u);
    ASSERT_EQ(faces[0].size(), 3u);
    for (const Drawn& d : faces[0]) {
        EXPECT_EQ((std::vector<float>{d.x, d.y, d.u}), (std::vector<float>{110, 70, 0}));
    }
    EXPECT_EQ(ptr_trenderdirect->beginmode, KQ_RENDER_BEGINSCREEN);

    faces = run("line3d");
    ASSERT_EQ(faces.size(), 1u);
    ASSERT_EQ(faces[0].size(), 3u);
    EXPECT_LT(faces[0][0].x, faces[0][1].x);
    EXPECT_EQ(key({faces[0][1]}), key({faces[0][2]}));
    EXPECT_EQ(faces[0][0].y, faces[0][1].y);
    EXPECT_EQ(ptr_trenderdirect->beginmode, KQ_RENDER_BEGINBOTHSIDES);
}

TEST_F(ShapeScript, EachShapeLeavesTheBeginModeOfItsLastPolygon)
{
    struct Case {
        const char* name;
        std::function<void()> shape;
        int mode;
    };
    const Case cases[] = {
        {"point", [] { kq_render_point(120, 80, 4); }, KQ_RENDER_BEGINSCREEN},
        {"sprite", [] { kq_render_sprite(30, 40, 4, 8, 8); }, KQ_RENDER_BEGINSCREEN},
        {"sphere", [] { kq_render_sphere(0, 0, 10, 1, 4); }, KQ_RENDER_BEGINFRONTSIDE},
        {"box", [] { kq_render_box(0, 0, 10, 1, 1, 1); }, KQ_RENDER_BEGINFRONTSIDE},
    };
    for (const Case& c : cases) {
        ptr_trenderdirect->beginmode = 9;
        drawframe(c.shape);
        EXPECT_EQ(ptr_trenderdirect->beginmode, c.mode) << c.name;
    }
    // Through the bindings: the same polygons as the C calls.
    const auto scripted = run("shapes");
    const auto called = drawframe([&cases] {
        for (const Case& c : cases) c.shape();
    });
    EXPECT_FALSE(called.empty());
    EXPECT_EQ(keys(scripted), keys(called));
}

} // namespace
