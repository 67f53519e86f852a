// Fog on the recording back end in its depth-buffer form, whose vertices arrive in camera space and
// unclipped: the layers' alphas and depths, the box slices along each axis, the nested shells, and
// the script names with their null-object reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/kq_fog.h"
#include "engine/script/kq_zad.h"
#include "tests/engine/render/kq_render_fixture.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zadasm.h"

namespace {

// A face as drawn: the alpha of its shader and its vertices.
struct Layer {
    // Stays at -1 when the face was begun before any shader call of the frame, a value that no
    // expected alpha matches.
    int alpha;
    std::vector<Drawn> corner;
};

class Fog : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // The base set-up comes first; installform then installs the engine in the chosen form,
        // sets the clip window and registers the reset of the renderer state.
        installform(Form::DepthBuffer);
    }

    // The faces of a frame with the alpha each was drawn with (the back end hears of a shader only
    // when it changes).
    template <typename Draw>
    std::vector<Layer> layers(Draw draw)
    {
        // Run for its recorded calls: the face list it returns carries no alpha, so the calls are
        // walked again below. It also clears the calls of the previous frame.
        drawframe(draw);
        std::vector<Layer> drawn;
        // Carried over from face to face, because a run of faces with the same shader is preceded
        // by a single shader call.
        int alpha = -1;
        for (const KqEng3dCall& call : backend->calls) {
            if (call.verb == "render3dshader") alpha = static_cast<int>(call.values[0]);
            // A begin opens the layer that later vertices are appended to, so the back end must
            // send it before the first vertex or drawn.back() would have nothing to refer to.
            if (call.verb == "render3dbegin") drawn.push_back({alpha, {}});
            if (call.verb != "render3dvertex") continue;
            const std::vector<float>& f = call.values;
            drawn.back().corner.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]});
        }
        return drawn;
    }

    // Compares channel 0 of the staged shader, which outlives the frame, with material 0, the flat
    // translucent mode and the given alpha and colour.
    static void expectshader(int alpha, int r, int g, int b)
    {
        const kq_teng3dshader& s = ptr_trenderdirect->shader[0];
        EXPECT_EQ((std::vector<int>{s.material, s.alpha, s.red, s.green, s.blue, s.render}),
                  (std::vector<int>{0, alpha, r, g, b, KQ_RENDER_FLATTRANS}));
    }
};

TEST_F(Fog, ScreenLayersGrowDenserAndStopOnceClampedTo255)
{
    struct Case {
        int count, alpha0, alphastep, depth0, depthstep;
        std::vector<std::pair<float, int>> layers; // depth, alpha
    };
    // The step is added before the first layer is drawn: 100 and 60 give 160, 220, then 280
    // clamped to 255, which is drawn and ends the run, so two of the five layers are missing.
    // Reaching 255 without passing it does not stop: step 0 draws all four layers, while step 1
    // gives 256 and draws one. A count or a starting alpha of 0 draws nothing.
    const Case cases[] = {
        {5, 100, 60, 10, 5, {{10, 160}, {15, 220}, {20, 255}}},
        {4, 255, 0, 10, 5, {{10, 255}, {15, 255}, {20, 255}, {25, 255}}},
        {4, 255, 1, 10, 5, {{10, 255}}},
        {3, 50, 10, 20, 0, {{20, 60}, {20, 70}, {20, 80}}},
        {0, 100, 10, 10, 5, {}},
        {3, 0, 10, 10, 5, {}},
    };
    for (const Case& c : cases) {
        // Stages a shader unlike the fog's, so that a call which should draw nothing can be shown
        // to have left it alone.
        kq_render_shader(0, 7, 1, 2, 3, 4, KQ_RENDER_GOUR);
        const auto drawn = layers([&c] { kq_fog_display(c.count, c.alpha0, c.alphastep, c.depth0, c.depthstep, 9, 8, 7); });
        std::vector<std::pair<float, int>> found;
        for (const Layer& layer : drawn) {
            ASSERT_EQ(layer.corner.size(), 4u);
            found.emplace_back(layer.corner[0].z, layer.alpha);
            // The corners share one depth, so a layer is parallel to the screen.
            for (const Drawn& d : layer.corner) EXPECT_EQ(d.z, layer.corner[0].z);
        }
        // Sorted by depth, then alpha, so the check does not depend on the order in which the back
        // end receives the faces; with a depth step of 0 the alpha alone decides.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.layers) << c.count << " " << c.alpha0 << " " << c.alphastep;
        if (c.layers.empty())
            EXPECT_EQ(ptr_trenderdirect->shader[0].render, KQ_RENDER_GOUR) << "nothing drawn, the shader is left alone";
        else
            expectshader(c.layers.back().second, 9, 8, 7);
    }
}

TEST_F(Fog, ScreenLayersCoverTheWholeWindow)
{
    const auto drawn = layers([] { kq_fog_display(1, 10, 10, 50, 0, 1, 1, 1); });
    ASSERT_EQ(drawn.size(), 1u);
    // Camera space at depth 50: the window's half extent is 128 pixels of the projection's size.
    const float half = 128 * ptr_teng3d->projection * 50;
    // Dividing by the half extent turns the corners into plus or minus 1, and their listed order
    // also pins the winding.
    std::vector<std::array<float, 2>> corners;
    for (const Drawn& d : drawn[0].corner) corners.push_back({d.x / half, d.y / half});
    EXPECT_EQ(corners, (std::vector<std::array<float, 2>>{{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}));
}

TEST_F(Fog, BoxSlicesStartOnTheLowFaceAndStopAStepShortOfTheHighOne)
{
    using Slicer = void (*)(const kq_teng3dmatrix*, float, float, float, float, float, float, int, int, int, int, int);
    struct Case {
        Slicer slicer;
        int axis;
        kq_teng3dmatrix look; // the camera looks along the sliced axis
        int count;
        std::vector<float> at;
        std::array<std::array<float, 3>, 4> first; // corners of the first slice, world space
    };
    const float hx = 10, hy = 6, hz = 8;
    // The spacing is the full side over the count: along x 20 / 4 = 5 gives -10, -5, 0 and 5, and
    // along y 12 / 3 = 4 gives -6, -2 and 2. The high face itself gets no slice.
    const Case cases[] = {
        {kq_fog_displayboxx, 0, {{0, 0, 1, 0, 1, 0, 1, 0, 0}}, 4, {-10, -5, 0, 5},
         {{{-10, -hy, -hz}, {-10, hy, -hz}, {-10, hy, hz}, {-10, -hy, hz}}}},
        {kq_fog_displayboxy, 1, {{1, 0, 0, 0, 0, 1, 0, 1, 0}}, 3, {-6, -2, 2},
         {{{-hx, -6, -hz}, {hx, -6, -hz}, {hx, -6, hz}, {-hx, -6, hz}}}},
        {kq_fog_displayboxz, 2, {{1, 0, 0, 0, 1, 0, 0, 0, 1}}, 4, {-8, -4, 0, 4},
         {{{-hx, -hy, -8}, {-hx, hy, -8}, {hx, hy, -8}, {hx, -hy, -8}}}},
    };
    for (const Case& c : cases) {
        std::array<float, 3> camera = {0, 0, 0};
        // Standing 50 before the centre on the sliced axis puts every slice in front of the
        // camera, at depths from 40 upward in the x case.
        camera[c.axis] = -50;
        const auto drawn = layers([&] { c.slicer(&c.look, camera[0], camera[1], camera[2], hx, hy, hz, c.count, 90, 1, 2, 3); });
        ASSERT_EQ(drawn.size(), c.at.size()) << c.axis;
        // Back to world space: the look matrices are their own inverses.
        auto world = [&](const Drawn& d) {
            // Multiplies by the columns of the matrix, which undoes the rotation, then adds the
            // camera position to undo the translation.
            const float* m = c.look.m;
            return std::array<float, 3>{m[0] * d.x + m[3] * d.y + m[6] * d.z + camera[0],
                                        m[1] * d.x + m[4] * d.y + m[7] * d.z + camera[1],
                                        m[2] * d.x + m[5] * d.y + m[8] * d.z + camera[2]};
        };
        std::vector<float> at;
        for (const Layer& layer : drawn) {
            EXPECT_EQ(layer.alpha, 90);
            // One corner is enough to place a slice, since a slice is perpendicular to the axis.
            at.push_back(world(layer.corner[0])[c.axis]);
        }
        std::sort(at.begin(), at.end());
        EXPECT_EQ(at, c.at) << c.axis;
        for (const Layer& layer : drawn) {
            // The first slice is found by its coordinate and not by its index, as the drawing
            // order is left open.
            if (world(layer.corner[0])[c.axis] != c.at[0]) continue;
            ASSERT_EQ(layer.corner.size(), 4u);
            for (int k = 0; k < 4; ++k) EXPECT_EQ(world(layer.corner[k]), c.first[k]) << c.axis << " " << k;
        }
        // The slicer leaves the caller's position in the staged camera, and the shader with the
        // given alpha and colour.
        const kq_teng3dcamera& set = ptr_trenderdirect->camera;
        EXPECT_EQ((std::array<float, 3>{set.x, set.y, set.z}), camera);
        expectshader(90, 1, 2, 3);
    }
    // An alpha of 0 and a count of 0 are tried in one frame; neither may draw a face.
    EXPECT_TRUE(layers([] {
                    const kq_teng3dmatrix plain = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
                    kq_fog_displayboxz(&plain, 0, 0, -50, 1, 1, 1, 3, 0, 1, 2, 3);
                    kq_fog_displayboxz(&plain, 0, 0, -50, 1, 1, 1, 0, 90, 1, 2, 3);
                }).empty());
}

// The shells' radii as the distances of their corners from the centre, with the polygons of each.
std::map<float, int> shells(const std::vector<Layer>& drawn)
{
    std::map<float, int> found;
    for (const Layer& layer : drawn) {
        const Drawn& d = layer.corner[0];
        const float z = d.z - 50; // the camera stands 50 before the centre
        // Rounded to a thousandth so that floating-point noise neither splits a shell into several
        // keys nor misses the expected radius.
        found[std::round(std::sqrt(d.x * d.x + d.y * d.y + z * z) * 1000) / 1000]++;
    }
    return found;
}

TEST_F(Fog, SphereShellsShrinkByRadiusOverLayersAndStopAtOne)
{
    const kq_teng3dmatrix plain = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    struct Case {
        float radius;
        int layers, segments;
        std::map<float, int> shells;
    };
    // The radius falls by radius / layers: 10 over 4 gives 10, 7.5, 5 and 2.5. With 3 over 4 the
    // step is 0.75, and the fourth shell, at 0.75, is below 1 and left out. A shell has segments
    // squared polygons, so 4 segments give 16.
    const Case cases[] = {
        {10, 4, 4, {{2.5f, 16}, {5, 16}, {7.5f, 16}, {10, 16}}},
        {3, 4, 3, {{1.5f, 9}, {2.25f, 9}, {3, 9}}},
        {10, 4, 1, {{2.5f, 1}, {5, 1}, {7.5f, 1}, {10, 1}}}, // pole to pole
        {10, 2, 2, {{5, 4}, {10, 4}}},                       // no lower bound on the segments
    };
    for (const Case& c : cases) {
        const auto drawn = layers([&] { kq_fog_displaysphere(&plain, 0, 0, -50, c.radius, c.layers, 70, c.segments, 4, 5, 6); });
        EXPECT_EQ(shells(drawn), c.shells) << c.radius << " " << c.segments;
        for (const Layer& layer : drawn) EXPECT_EQ(layer.alpha, 70);
    }
    // With one segment the single polygon spans the whole height, from +10 at corner 0 to -10 at
    // corner 2; the camera's y is 0, so these are world heights too.
    const auto poles = layers([&] { kq_fog_displaysphere(&plain, 0, 0, -50, 10, 1, 70, 1, 4, 5, 6); });
    ASSERT_EQ(poles.size(), 1u);
    EXPECT_EQ(poles[0].corner[0].y, 10);
    EXPECT_EQ(poles[0].corner[2].y, -10);
}

TEST_F(Fog, ASphereWithoutSegmentsSetsTheCameraAndShaderOnly)
{
    // A quarter turn, whose m[1] of -1 differs from the identity's 0 and so shows that the matrix
    // reached the camera.
    const kq_teng3dmatrix turn = {{0, -1, 0, 1, 0, 0, 0, 0, 1}};
    EXPECT_TRUE(layers([&] { kq_fog_displaysphere(&turn, 1, 2, -50, 10, 4, 70, 0, 4, 5, 6); }).empty());
    EXPECT_EQ(ptr_trenderdirect->camera.x, 1);
    EXPECT_EQ(ptr_trenderdirect->camera.matrix.m[1], -1);
    expectshader(70, 4, 5, 6);
    // A different shader is staged here and the next calls pass position 7, so either early return
    // that came too late would show in the checks below.
    kq_render_shader(0, 0, 1, 1, 1, 1, KQ_RENDER_FLAT);
    kq_fog_displaysphere(&turn, 7, 7, 7, 10, 0, 70, 4, 4, 5, 6);
    kq_fog_displaysphere(&turn, 7, 7, 7, 10, 4, 0, 4, 4, 5, 6);
    EXPECT_EQ(ptr_trenderdirect->camera.x, 1) << "no layers or no alpha: nothing is touched";
    EXPECT_EQ(ptr_trenderdirect->shader[0].render, KQ_RENDER_FLAT);
}

class FogScript : public Fog {
protected:
    void SetUp() override
    {
        Fog::SetUp();
        // Scripts are freed before the interpreter is uninstalled.
        use([] { kq_zad_install(); },
            [] {
                kq_zad_freeall();
                kq_zad_uninstall();
            });
    }
};

TEST_F(FogScript, NamesAreRegisteredInTheirOrder)
{
    const std::vector<KqScriptName> names = {{"kq_fog_ginstall", KQ_GEL_INT},    {"kq_fog_display", KQ_GEL_INT},
                                             {"kq_fog_displayboxx", KQ_GEL_INT}, {"kq_fog_displayboxy", KQ_GEL_INT},
                                             {"kq_fog_displayboxz", KQ_GEL_INT}, {"kq_fog_displaysphere", KQ_GEL_INT}};
    // The first check covers the binding of the names with their int results, the second their
    // order of registration.
    EXPECT_EQ(kq_unboundnames(kq_fog_ginstall, names), std::vector<std::string>{});
    EXPECT_EQ(kq_registeredorder(kq_fog_ginstall), kq_namesof(names));
}

TEST_F(FogScript, ScriptsDrawWithAMatrixAndANullOneIsReported)
{
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim matrix,void
dim none,void
label slices
  callcfunction kq_fog_displayboxz,matrix,0.0,0.0,-50.0,1.0,1.0,4.0,2,90,1,2,3
  callcfunction kq_fog_displaysphere,matrix,0.0,0.0,-50.0,10.0,2,80,3,1,2,3
  callcfunction kq_fog_display,2,100,10,20,5,1,2,3
  ret
label nomatrix
  callcfunction kq_fog_displayboxx,none,0.0,0.0,-50.0,1.0,1.0,1.0,2,90,1,2,3
  callcfunction kq_fog_displayboxy,none,0.0,0.0,-50.0,1.0,1.0,1.0,2,90,1,2,3
  callcfunction kq_fog_displayboxz,none,0.0,0.0,-50.0,1.0,1.0,1.0,2,90,1,2,3
  callcfunction kq_fog_displaysphere,none,0.0,0.0,-50.0,10.0,2,80,3,1,2,3
  ret
label noprogram
  callcfunction kq_fog_ginstall,none
  ret
)",
                                      kq_fog_ginstall);
    kq_teng3dmatrix plain = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    // The script variable holds the bare address of a local matrix, which therefore has to outlive
    // the runs below.
    kq_zadasm_variable("main::matrix")->value.p = reinterpret_cast<kq_ptrint>(&plain);
    // Executes one label inside a frame and returns the number of faces drawn with the text
    // printed meanwhile.
    auto run = [&](const char* label) {
        std::string printed;
        const auto drawn = layers([&] {
            printed = kq_printed([&] { kq_zad_execute(gel, kq_zadasm_label(gel, label), 0, 0.0f, 0); });
        });
        return std::make_pair(drawn.size(), printed);
    };
    // Two box slices, two shells of 3 x 3 polygons, and two screen layers whose alphas 110 and 120
    // stay below the clamp: 22 faces.
    EXPECT_EQ(run("slices").first, 2u + 2 * 9 + 2);
    const auto [drawn, printed] = run("nomatrix");
    EXPECT_EQ(drawn, 0u);
    size_t reports = 0;
    // Counts the reports by searching again from one character past the last match.
    for (size_t at = printed.find("Error C file:\"kq_fog.cpp\""); at != std::string::npos;
         at = printed.find("Error C file:\"kq_fog.cpp\"", at + 1))
        ++reports;
    // One report for each of the four calls that take a matrix, so a failed call does not end the
    // script before the next one.
    EXPECT_EQ(reports, 4u);
    EXPECT_NE(run("noprogram").second.find("Error C file:\"kq_fog.cpp\""), std::string::npos);
}

} // namespace
