// The editor's 3D view drawn on the software renderer: layouts and passes, the scene's current
// object and selection, the level's overlays, install and uninstall with the helper model, the
// desktop's level-view frame, and golden frames of a furnished level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "engine/assettools/kq_converter3d.h"
#include "engine/core/kq_xarray.h"
#include "engine/editor/kq_kestrune_display.h"
#include "engine/level/kq_automat.h"
#include "engine/level/kq_eventbox.h"
#include "engine/level/kq_path.h"
#include "engine/level/kq_pathfind.h"
#include "engine/sound/kq_sound.h"
#include "tests/engine/editor/kq_baseed_view_fixture.h"
#include "tests/support/kq_golden.h"

namespace {

class KqBaseedView : public KqBaseedViewTest {
protected:
    static int pixelof(int r, int g, int b) { return kq_bitmap_pixelconvert24to16(r, g, b); }

    // The level the goldens show: two actors on bodies with collision cylinders (the second
    // mirrored, the first with an automat), a key path, a linked waypoint graph, a box and a sphere
    // event box, a light and a projected shadow, seen from above and in front.
    void furnish()
    {
        const int trainee = addmodel("trainee", boxscene({{"Body", {200, 120, 60}, {0, -60, 0}, {30, 60, 20}}}));
        const int coach = addmodel("coach", boxscene({{"Body", {60, 120, 200}, {0, -60, 0}, {30, 60, 20}}}));
        kq_model_setcolcylinder(&level->model[trainee], 150.0f, 40.0f);
        kq_model_setcolcylinder(&level->model[coach], 120.0f, 50.0f);
        kq_model_setflagmirrorcolcylinder(&level->model[coach]);
        placeactor("Sam", trainee, -250.0f, 0.0f, -100.0f);
        placeactor("Kim", coach, 250.0f, 0.0f, -100.0f);

        kq_tpath* path = kq_path_new();
        kq_path_setname(path, "Jog");
        const float keys[3][3] = {{-300, -50, -450}, {0, -100, -550}, {300, -50, -450}};
        for (int k = 0; k < 3; ++k) {
            kq_path_insertkey(path, k);
            kq_path_setkey(path, k, keys[k][0], keys[k][1], keys[k][2], 0, 0, 0);
        }
        kq_base_insertpath(level, path);

        kq_tpathfind* graph = kq_pathfind_new();
        kq_pathfind_setname(graph, "Track");
        for (int n = 0; n < 2; ++n) {
            kq_pathfind_insertnode(graph);
            kq_pathfind_setnodename(graph, n, n == 0 ? "West" : "East");
            kq_pathfind_setnodepos(graph, n, n == 0 ? -450.0f : 450.0f, -20.0f, 100.0f);
            kq_pathfind_setnoderadius(graph, n, 20.0f);
        }
        kq_pathfind_linknode(graph, 0, 1, 30.0f);
        kq_base_insertpathfind(level, graph);

        addeventbox("Gate", 0, 0, {0, -60, -250});
        kq_eventbox_setsize(level_eventbox(0), 60.0f, 40.0f, 30.0f);
        kq_eventbox_setang(level_eventbox(0), 0, 700, 0);
        addeventbox("Pool", 1, 1, {-500, -60, -300});
        kq_eventbox_setradius(level_eventbox(1), 50.0f);

        addlight("Lamp", 0, 0.0f, -300.0f, -200.0f, 60.0f);
        kq_base_insertshadow(level, "sector_null", "floor");
        kq_base_setshadowpos(level, 0, 150.0f, -10.0f, -350.0f);

        ptr_tbaseed.cameraposx = 0.0f, ptr_tbaseed.cameraposy = -700.0f, ptr_tbaseed.cameraposz = 700.0f;
        ptr_tbaseed.cameraangx = -700, ptr_tbaseed.cameraangy = 0, ptr_tbaseed.cameraangz = 0;
    }

    // What the first actor's script gives it at install: an automat with a collision sphere.
    void arm()
    {
        kq_tautomat* automat = kq_automat_new();
        automat->colsphere = 40.0f;
        automat->colposition = -40.0f;
        level->actor[0].automat = automat;
    }

    void addeventbox(const char* name, int type, int collisionid, std::array<float, 3> at)
    {
        kq_teventbox* box = kq_eventbox_new();
        kq_eventbox_setname(box, name);
        kq_eventbox_settype(box, type);
        kq_eventbox_setcollisionid(box, collisionid);
        kq_eventbox_setfirstpos(box, at[0], at[1], at[2]);
        kq_base_inserteventbox(level, box);
    }

    kq_teventbox* level_eventbox(int n) { return kq_base_getindexedeventbox(level, n); }

    // Pixels of that colour within the rectangle.
    static int count(int colour, int x0 = 0, int y0 = 0, int x1 = width, int y1 = height)
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += pixel(x, y) == colour;
        return n;
    }

    // The middle of the box around the pixels of that colour in the rectangle.
    static std::pair<int, int> middleof(int colour, int x0, int y0, int x1, int y1)
    {
        int left = x1, right = x0, top = y1, bottom = y0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (pixel(x, y) == colour) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        return {(left + right) / 2, (top + bottom) / 2};
    }
};

TEST_F(KqBaseedView, OneViewModesDrawOnePassAndKeepFieldOfViewAndRenderer)
{
    useengine();
    furnish();
    setoption("baseeditor_animateactor", "1");
    uint32_t& counter = level->actor[0].count;
    for (const char* mode : {"1", "2"}) {
        setoption("kestrune_viewmode", mode);
        kq_eng3d_setfov(1000);
        kq_eng3d_switchtowireframe();
        drawview(level, [&] { counter = 5; });
        EXPECT_EQ(counter, uint32_t{5 + frametime}) << "one pass, mode " << mode;
        EXPECT_EQ(kq_eng3d_getfov(), 1000) << mode;
        EXPECT_NE(kq_eng3d_getflag() & KQ_ENG3D_FLAG_WIREFRAME, 0) << mode;
    }
    setoption("kestrune_viewmode", "0");
    drawview(level, [&] { counter = 5; });
    EXPECT_EQ(counter, uint32_t{5 + 4 * frametime}) << "four passes";
    EXPECT_EQ(kq_eng3d_getfov(), 2048) << "the last view is the perspective one";
    EXPECT_EQ(kq_eng3d_getflag() & KQ_ENG3D_FLAG_WIREFRAME, 0) << "and filled";
    setoption("baseeditor_animateactor", "0");
    drawview(level, [&] { counter = 5; });
    EXPECT_EQ(counter, 0u);
}

// The frames of the four views sit where the layout puts them, in whatever is current.
TEST_F(KqBaseedView, FourViewsDrawTheirFramesEvenWithNothingCurrent)
{
    useengine();
    kq_baseed_setptrbase(nullptr);
    drawview(nullptr);
    const int frame = pixelof(192, 192, 0);
    const int left = ptr_tbaseed.viewleft, top = ptr_tbaseed.viewtop;
    const int midx = left + (width - left) / 2 - 1, midy = top + (height - top) / 2 - 1;
    for (auto [x, y] : {std::pair{left, top + 50}, {midx + 1, top + 50}, {width - 1, top + 50}, {left + 50, top},
                        {left + 50, midy + 2}, {left + 50, height - 1}})
        EXPECT_EQ(pixel(x, y), frame) << x << "," << y;
    EXPECT_EQ(count(frame, 0, 0, left, height), 0) << "nothing left of the view";
    EXPECT_GT(count(pixelof(92, 92, 92)), 0) << "grey views";
    EXPECT_GT(count(pixelof(64, 128, 64)), 0) << "grid";
    EXPECT_GT(count(pixelof(0, 64, 255)), 0) << "axes";
    EXPECT_EQ(count(pixelof(0, 255, 0)), 0) << "no cursor without a level";
}

TEST_F(KqBaseedView, TheCurrentObjectPastTheEndIsShownAsTheLast)
{
    useengine();
    kq_baseed_setptrbase(nullptr);
    kq_tscn3d* boxes = boxscene({{"A", {200, 0, 0}, {-100, -50, 0}, {40, 40, 40}}, {"B", {0, 200, 0}, {100, -50, 0}, {40, 40, 40}}});
    kq_baseed_setptrscn3d(boxes);
    ptr_tbaseed.currentobj3d = 7;
    setoption("kestrune_viewmode", "1");
    kq_baseed_resetview();
    drawview(nullptr);
    EXPECT_EQ(ptr_tbaseed.currentobj3d, 1);
    EXPECT_GT(count(pixelof(255, 0, 128)), 0) << "the current object's outline";
    kq_baseed_setptrscn3d(nullptr);
    kq_scn3d_free(boxes);
}

// A selection the scene tools left behind: an index past the objects is skipped, and a face of two
// corners has no facing and no outline.
TEST_F(KqBaseedView, StaleSelectionsAndShortFacesAreSkipped)
{
    useengine();
    kq_baseed_setptrbase(nullptr);
    kq_tscn3d* boxes = boxscene({{"A", {200, 0, 0}, {-100, -50, 0}, {40, 40, 40}}, {"B", {0, 200, 0}, {100, -50, 0}, {40, 40, 40}}});
    boxes->obj3d[1].face[0].nbpointface = 2;
    kq_baseed_setptrscn3d(boxes);
    for (int32_t index : {1, 5, -3}) *static_cast<int32_t*>(kq_xarray_insertcellenddebug(ptr_tbaseed.selection, __FILE__, __LINE__)) = index;
    setoption("kestrune_viewmode", "1");
    kq_baseed_resetview();
    drawview(nullptr);
    EXPECT_GT(count(pixelof(127, 0, 64)), 0) << "object 1's outline";
    kq_baseed_setptrscn3d(nullptr);
    kq_scn3d_free(boxes);
}

TEST_F(KqBaseedView, AnActorOnAMissingModelIsDrawnWithoutABody)
{
    useengine();
    furnish();
    setoption("kestrune_viewmode", "1");
    drawview(level, [&] { level->actor[1].modelindex = 9; });
    level->actor[1].modelindex = 1;
    EXPECT_GT(count(pixelof(255, 0, 0)), 0) << "the other actor's cylinder";
}

TEST_F(KqBaseedView, InstallLendsTheLevelTheHelperModelAndTheCamera)
{
    useengine();
    kq_tscn3d* helper = boxscene({{"Arrow", {255, 255, 255}, {0, 0, 0}, {5, 5, 50}}});
    kq_baseed_sethelpermodel(helper);
    addmodel("trainee", boxscene({{"Body", {200, 120, 60}, {0, -60, 0}, {30, 60, 20}}}));
    ptr_tbaseed.cameraposx = 11.0f, ptr_tbaseed.cameraposy = -22.0f, ptr_tbaseed.cameraposz = 33.0f;
    ptr_tbaseed.cameraangx = 100, ptr_tbaseed.cameraangy = 200, ptr_tbaseed.cameraangz = 300;
    kq_baseed_installdisplay(level);
    EXPECT_EQ(kq_baseed_geteditmode(), KQ_BASEED_EDITVIEW);
    ASSERT_EQ(level->nbmodel, 2);
    EXPECT_STREQ(level->model[1].name, "helpermodel");
    EXPECT_EQ(ptr_tbaseed.helpermodelindex, 1);
    ASSERT_EQ(level->nbactor, 1);
    EXPECT_STREQ(level->actor[0].name, "helpermodel");
    EXPECT_NE(level->actor[0].flag & KQ_ACTOR_DISPLAY, 0u);
    float x, y, z;
    kq_base_getcamerapos(level, &x, &y, &z);
    EXPECT_EQ(x, 11.0f);
    EXPECT_EQ(z, 33.0f);
    kq_base_setcamerapos(level, 1.0f, 2.0f, 3.0f);
    kq_base_setcameraang(level, 4, 5, 6);
    kq_baseed_uninstalldisplay(level);
    EXPECT_EQ(kq_baseed_geteditmode(), KQ_BASEED_EDITOFF);
    EXPECT_EQ(level->nbmodel, 1);
    EXPECT_EQ(level->nbactor, 0);
    EXPECT_EQ(ptr_tbaseed.cameraposy, 2.0f);
    EXPECT_EQ(ptr_tbaseed.cameraangz, 6);
    EXPECT_EQ(kq_scn3d_getnbobj3d(kq_baseed_gethelpermodel()), 1) << "the helper stays the editor's";
    kq_baseed_sethelpermodel(nullptr);
    kq_scn3d_free(helper);
}

TEST_F(KqBaseedView, TheDesktopDrawsTheLevelOnceAndLeavesNoEngine)
{
    furnish();
    kq_screen_clear();
    kq_kestrune_display(0);
    EXPECT_EQ(count(0), width * height) << "nothing drawn";
    kq_kestrune_display(1);
    EXPECT_EQ(pixel(ptr_tbaseed.viewleft, ptr_tbaseed.viewtop + 50), pixelof(192, 192, 0));
    EXPECT_FALSE(ptr_teng3d->installed);
    EXPECT_EQ(ptr_tglobalsound.cache, nullptr) << "sound reset";
    EXPECT_FALSE(kq_base_isinstalled(level));
}

// The furnished level in each layout, with and without the outlines over filled views.
TEST_F(KqBaseedView, GoldenFramesOfAFurnishedLevel)
{
    useengine();
    furnish();
    for (const char* mode : {"0", "1", "2"})
        for (const char* edged : {"1", "0"}) {
            setoption("kestrune_viewmode", mode);
            setoption("baseeditor_edgedface", edged);
            drawview(level, [this] { arm(); });
            const std::string name = std::string("editor/view_mode") + mode + (edged[0] == '1' ? "_edged" : "");
            EXPECT_TRUE(kq_matchesgolden(screenpicture(), name, 0)) << name;
        }
}

// A unit-size model framed as an import frames it: each of the four views shows it across many
// pixels (the top and front views too, which would otherwise look from 32768 away), with no level
// open and over an open one, and a reset view puts the side views back at their distance.
TEST_F(KqBaseedView, AFramedUnitModelShowsInEveryViewWithOrWithoutALevel)
{
    useengine();
    for (kq_tbase* open : {static_cast<kq_tbase*>(nullptr), level}) {
        kq_baseed_setptrbase(open);
        kq_tscn3d* unit = boxscene({{"Unit", {250, 250, 0}, {100, 50, -20}, {0.5f, 0.5f, 0.5f}}});
        kq_baseed_setptrscn3d(unit);
        kq_baseed_framescn3d(unit);
        setoption("kestrune_viewmode", "0");
        drawview(open);
        EXPECT_FALSE(kq_base_isinstalled(level));
        const int left = ptr_tbaseed.viewleft, top = ptr_tbaseed.viewtop;
        const int midx = left + (width - left) / 2, midy = top + (height - top) / 2;
        // The current object's outline, in each view: the camera's in wireframe, the top, the front
        // and the camera's filled.
        const int outline = pixelof(255, 0, 128);
        const int views[4][4] = {{left, top, midx, midy}, {midx, top, width, midy}, {left, midy, midx, height},
                                 {midx, midy, width, height}};
        for (const auto& v : views) {
            EXPECT_GT(count(outline, v[0], v[1], v[2], v[3]), 60)
                << "view at " << v[0] << "," << v[1] << (open ? " over the level" : "");
            // Framed: the outline's middle lies in the middle third of the view.
            const auto [x, y] = middleof(outline, v[0], v[1], v[2], v[3]);
            EXPECT_LT(std::abs(3 * (2 * x - v[0] - v[2])), v[2] - v[0])
                << "view at " << v[0] << "," << v[1] << (open ? " over the level" : "");
            EXPECT_LT(std::abs(3 * (2 * y - v[1] - v[3])), v[3] - v[1])
                << "view at " << v[0] << "," << v[1] << (open ? " over the level" : "");
        }
        kq_baseed_resetview();
        EXPECT_EQ(ptr_tbaseed.sideviewdistance, KQ_BASEED_SIDEDISTANCE);
        EXPECT_EQ(ptr_tbaseed.sideviewfocus, 0.0f);
        kq_baseed_setptrscn3d(nullptr);
        kq_scn3d_free(unit);
    }
}

// A crate two units wide read from OBJ text, which carries no light: imported and framed, its faces
// fill the filled view around the cursor instead of being baked black on the view's black, with no
// level open and over an open one.
TEST_F(KqBaseedView, AnImportedObjCrateShowsFilledWithOrWithoutALevel)
{
    useengine();
    static const char crate[] = "o Crate\nv -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\n"
                                "v -1 1 1\nf 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";
    kq_filememory_directinstall("crate.obj", crate, sizeof crate - 1);
    for (kq_tbase* open : {static_cast<kq_tbase*>(nullptr), level}) {
        kq_baseed_setptrbase(open);
        kq_tscn3d* scene = kq_converter3d_importobj("crate.obj");
        ASSERT_NE(scene, nullptr);
        kq_baseed_setptrscn3d(scene);
        kq_baseed_framescn3d(scene);
        setoption("kestrune_viewmode", "0");
        drawview(open);
        // The filled view is the lower right one; a point of the front face beside the cursor.
        const int left = ptr_tbaseed.viewleft, top = ptr_tbaseed.viewtop;
        const int midx = left + (width - left) / 2, midy = top + (height - top) / 2;
        const int face = pixel((midx + width) / 2 + 20, (midy + height) / 2 + 20);
        EXPECT_NE(face, pixelof(0, 0, 0)) << (open ? "over the level" : "no level");
        EXPECT_GT(count(face, midx, midy, width, height), 2000) << (open ? "over the level" : "no level");
        kq_baseed_setptrscn3d(nullptr);
        kq_scn3d_free(scene);
    }
    kq_filememory_uninstall("crate.obj");
}

TEST_F(KqBaseedView, GoldenFrameOfASceneWithThreeSelectedObjects)
{
    useengine();
    kq_baseed_setptrbase(nullptr);
    kq_tscn3d* boxes = boxscene({{"A", {200, 60, 60}, {-240, -60, 0}, {50, 50, 50}},
                                 {"B", {60, 200, 60}, {-80, -60, 0}, {50, 50, 50}},
                                 {"C", {60, 60, 200}, {80, -60, 0}, {50, 50, 50}},
                                 {"D", {200, 200, 60}, {240, -60, 0}, {50, 50, 50}}});
    kq_baseed_setptrscn3d(boxes);
    for (int32_t index : {0, 1, 3}) *static_cast<int32_t*>(kq_xarray_insertcellenddebug(ptr_tbaseed.selection, __FILE__, __LINE__)) = index;
    ptr_tbaseed.currentobj3d = 1;
    ptr_tbaseed.cameraposx = 0.0f, ptr_tbaseed.cameraposy = -250.0f, ptr_tbaseed.cameraposz = 420.0f;
    ptr_tbaseed.cameraangx = -500;
    setoption("kestrune_viewmode", "1");
    drawview(nullptr);
    EXPECT_TRUE(kq_matchesgolden(screenpicture(), "editor/view_selection", 0));
    kq_baseed_setptrscn3d(nullptr);
    kq_scn3d_free(boxes);
}

} // namespace
