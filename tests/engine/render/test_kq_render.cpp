// Immediate-mode state and staging: what the staging operations leave in the engine's staging
// area, their guards, and the module's script names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/script/kq_zad.h"
#include "tests/engine/render/kq_render_fixture.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zadasm.h"

namespace {

// Checks what the immediate-mode calls leave in the engine before anything is drawn. Corners
// staged after kq_render_begin land in ptr_teng3d->clipbufferb, counted by nbstagedvertex, while
// the channel count, shaders and camera live in ptr_trenderdirect; the tests read both structures
// directly. The staging fixture calls the functions from C++. The script fixture adds the script
// engine and drives the same state through a small program.
class RenderStaging : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        installform(Form::Screen);
    }

    // Returns a reference into the live buffer without checking i, so the values change with later
    // staging calls, and a slot at or past nbstagedvertex shows whatever was left there.
    static const kq_teng3dvertex& staged(int i) { return ptr_teng3d->clipbufferb[i]; }
};

TEST_F(RenderStaging, AbortKeepsTheStagedCornersReadable)
{
    // The last two corners give a position alone, so the fixture's default map coordinate fills
    // them; it is the 16 read from corner 3 below.
    stage(2, {{1, 2, 3, 4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14, 15, 16}, {17, 18, 19}, {20, 21, 22}});
    kq_render_abort();
    ASSERT_EQ(ptr_teng3d->nbstagedvertex, 4);
    const kq_teng3dvertex& first = staged(0);
    EXPECT_EQ((std::vector<float>{first.x, first.y, first.z, first.r, first.g, first.b, first.u[0], first.v[0]}),
              (std::vector<float>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(staged(3).x, 20);
    EXPECT_EQ(staged(3).u[0], 16);
    // Abort resets no count: the next corner goes to slot 4 and the count moves from 4 to 5.
    kq_render_vertex(30, 31, 32, 0, 0, 0);
    EXPECT_EQ(ptr_teng3d->nbstagedvertex, 5) << "a corner after abort is appended";
}

TEST_F(RenderStaging, AtMost256CornersAreStagedAndTheRestCarryNothing)
{
    kq_render_begin(0);
    for (int i = 0; i < 300; ++i) {
        kq_render_vertex(static_cast<float>(i), 0, 0, 0, 0, 0);
        // Each ignored corner is still followed by its map channel. Were that written to the last
        // accepted corner, slot 255 would end with 299 instead of 255.
        kq_render_mapchannel(static_cast<float>(i), 1);
    }
    EXPECT_EQ(ptr_teng3d->nbstagedvertex, 256);
    EXPECT_EQ(staged(255).x, 255);
    EXPECT_EQ(staged(255).u[0], 255) << "the ignored corners' map channels reach no corner";
    EXPECT_EQ(ptr_trenderdirect->nbchannel, 1);
}

TEST_F(RenderStaging, ChannelCountIsTheMostMapChannelsOfACorner)
{
    kq_render_begin(2);
    kq_render_mapchannel(5, 5); // before the first corner: no corner to fill
    EXPECT_EQ(ptr_trenderdirect->nbchannel, 0);
    kq_render_vertex(0, 0, 0, 0, 0, 0);
    kq_render_mapchannel(1, 2);
    kq_render_mapchannel(3, 4);
    // Planted in slot 1 before its corner is staged. The corner then gets channel 0 alone, so 77
    // surviving shows that staging a corner does not clear its map channels.
    ptr_teng3d->clipbufferb[1].u[1] = 77;
    kq_render_vertex(1, 0, 0, 0, 0, 0);
    kq_render_mapchannel(5, 6);
    kq_render_vertex(2, 0, 0, 0, 0, 0);
    // The count is a running maximum: 2 after the first corner, still 2 after the second, 4 here.
    // The values are 10 to 14, so u[3] is 13 and 14 is dropped.
    for (int k = 0; k < 5; ++k) kq_render_mapchannel(static_cast<float>(10 + k), 0);
    EXPECT_EQ(ptr_trenderdirect->nbchannel, 4) << "a fifth map channel of one corner is ignored";
    EXPECT_EQ(staged(0).u[1], 3);
    EXPECT_EQ(staged(1).u[1], 77) << "a channel a corner did not get keeps what its slot held";
    EXPECT_EQ(staged(2).u[3], 13);
    kq_render_begin(2);
    EXPECT_EQ(ptr_trenderdirect->nbchannel, 0);
    EXPECT_EQ(ptr_teng3d->nbstagedvertex, 0);
}

TEST_F(RenderStaging, ShadersOfOtherChannelsAndNullMatricesAreIgnored)
{
    kq_render_shader(0, 1, 2, 3, 4, 5, 6);
    kq_render_shader(4, 9, 9, 9, 9, 9, 9);
    kq_render_shader(-1, 9, 9, 9, 9, 9, 9);
    const kq_teng3dshader& s = ptr_trenderdirect->shader[0];
    EXPECT_EQ((std::vector<int>{s.material, s.alpha, s.red, s.green, s.blue, s.render}),
              (std::vector<int>{1, 2, 3, 4, 5, 6}));
    for (int k = 1; k < KQ_ENG3D_NBCHANNEL; ++k) EXPECT_EQ(ptr_trenderdirect->shader[k].render, 0) << k;

    const kq_teng3dmatrix turn = {{0, -1, 0, 1, 0, 0, 0, 0, 1}};
    kq_render_camera(1, 2, 3, &turn);
    // The position differs from the stored one, so an update that skipped just the missing matrix
    // would show as 7, 8, 9.
    kq_render_camera(7, 8, 9, nullptr);
    const kq_teng3dcamera& camera = ptr_trenderdirect->camera;
    EXPECT_EQ((std::vector<float>{camera.x, camera.y, camera.z}), (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(camera.matrix.m[1], -1);
}

class RenderScript : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        installform(Form::Screen);
        use([] { kq_zad_install(); },
            [] {
                kq_zad_freeall();
                kq_zad_uninstall();
            });
    }
};

TEST_F(RenderScript, NamesAreRegisteredInTheirOrder)
{
    const std::vector<std::string> all = {
        "kq_render_ginstall",     "kq_render_install",      "kq_render_uninstall",   "kq_render_fastpoint2d",
        "kq_render_fastpoint3d",  "kq_render_fastline2d",   "kq_render_fastline3d",  "kq_render_fastsphere2d",
        "kq_render_fastsphere3d", "kq_render_fastbox2d",    "kq_render_fastbox3d",   "kq_render_fastprint",
        "kq_render_fastprint2d",  "kq_render_fastprint3d",  "kq_render_camera",      "kq_render_shader",
        "kq_render_begin",        "kq_render_vertex",       "kq_render_mapchannel",  "kq_render_end",
        "kq_render_abort",        "kq_render_point",        "kq_render_line2d",      "kq_render_line3d",
        "kq_render_sprite",       "kq_render_sphere",       "kq_render_box"};
    ASSERT_EQ(all.size(), 27u);
    std::vector<KqScriptName> names;
    for (const std::string& name : all) names.push_back({name.c_str(), KQ_GEL_INT});
    // The first check finds listed names without a binding; the exact order comparison after it
    // also catches a registered name the list lacks.
    EXPECT_EQ(kq_unboundnames(kq_render_ginstall, names), std::vector<std::string>{});
    EXPECT_EQ(kq_registeredorder(kq_render_ginstall), all);
}

TEST_F(RenderScript, AScriptStagesAndANullMatrixIsReported)
{
    // The variable none is left unset so that it passes a null pointer; matrix gets its address
    // from the test before the first run.
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim matrix,void
dim none,void
label start
  callcfunction kq_render_camera,1.0,2.0,3.0,matrix
  callcfunction kq_render_begin,2
  callcfunction kq_render_vertex,1.0,2.0,3.0,4.0,5.0,6.0
  callcfunction kq_render_mapchannel,7.0,8.0
  callcfunction kq_render_shader,1,0,255,10,20,30,12
  ret
label nomatrix
  callcfunction kq_render_camera,9.0,9.0,9.0,none
  ret
label noprogram
  callcfunction kq_render_ginstall,none
  ret
)",
                                      kq_render_ginstall);
    kq_teng3dmatrix turn = {{0, -1, 0, 1, 0, 0, 0, 0, 1}};
    // The script variable holds the matrix's address as an integer, so turn has to stay alive
    // while the labels run.
    kq_zadasm_variable("main::matrix")->value.p = reinterpret_cast<kq_ptrint>(&turn);
    auto run = [gel](const char* label) {
        return kq_printed([&] { kq_zad_execute(gel, kq_zadasm_label(gel, label), 0, 0.0f, 0); });
    };
    run("start");
    EXPECT_EQ(ptr_trenderdirect->camera.y, 2);
    EXPECT_EQ(ptr_trenderdirect->camera.matrix.m[3], 1);
    EXPECT_EQ(ptr_teng3d->nbstagedvertex, 1);
    EXPECT_EQ(ptr_teng3d->clipbufferb[0].v[0], 8);
    EXPECT_EQ(ptr_trenderdirect->shader[1].render, 12);
    for (const char* label : {"nomatrix", "noprogram"})
        EXPECT_NE(run(label).find("Error C file:\"kq_render.cpp\""), std::string::npos) << label;
    EXPECT_EQ(ptr_trenderdirect->camera.x, 1) << "a null matrix keeps the camera";
}

} // namespace
