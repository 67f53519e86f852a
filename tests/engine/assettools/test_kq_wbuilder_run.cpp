// The world builder as a user meets it, headless: an input script drives its window on a level with
// a world (a new grid, a bank picture and scene, floor levels and textures clicked and dragged, a
// model slot, an instance inserted and moved in live mode, "Update view", "Save as" and "Load"),
// the view it drew is compared with a golden frame and the file loaded again saves the same bytes.
// The ground generator's window makes the editor's terrain from a ramp and a ground picture, and
// the instance window and the texture strip are driven and read back from the screen.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/assettools/kq_groundgenerator.h"
#include "engine/assettools/kq_wbuilder_internal.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "platform/pad.h"
#include "platform/vi.h"
#include "tests/engine/assettools/kq_quill_fixture.h"
#include "tests/engine/editor/kq_baseed_view_fixture.h"
#include "tests/support/kq_hostdriver.h"
#include "tests/support/kq_inputscript.h"
#include "tests/support/kq_tempdir.h"

namespace {


// The editor's view: the screen's last pixels, bottom right.
int wbuilder_viewwidth, wbuilder_viewheight;

KqPicture wbuilder_screencorner()
{
    const int left = kq_screen_getsizex() - wbuilder_viewwidth, top = kq_screen_getsizey() - wbuilder_viewheight;
    KqPicture view{static_cast<uint32_t>(wbuilder_viewwidth), static_cast<uint32_t>(wbuilder_viewheight), {}};
    for (int y = top; y < top + wbuilder_viewheight; ++y)
        for (int x = left; x < left + wbuilder_viewwidth; ++x) {
            const uint16_t p = kq_screen_getbuffer()[y * kq_screen_getsizex() + x];
            view.rgb.insert(view.rgb.end(), {static_cast<uint8_t>((p >> 11) << 3),
                                             static_cast<uint8_t>(((p >> 5) & 63) << 2),
                                             static_cast<uint8_t>((p & 31) << 3)});
        }
    return view;
}

// The view as the last level taken down left it on the screen.
KqPicture wbuilder_runview;
int wbuilder_runviews;

int wbuilder_keepview(kq_tgelcontainer*, kq_tplugin*)
{
    wbuilder_runview = wbuilder_screencorner();
    ++wbuilder_runviews;
    return 0;
}

// The model name asked for a scene picked: the file's own name kept.
int wbuilder_keepname(kq_tgelcontainer*, kq_tplugin*) { return 0; }

// The world builder's own steps on its centred window.
class WbuilderDesk : public QuillWindowDesk {
public:
    WbuilderDesk& on(int sizex, int sizey, bool menu = false)
    {
        QuillWindowDesk::on(sizex, sizey, menu);
        return *this;
    }
    WbuilderDesk& press(int ux, int uy)
    {
        QuillWindowDesk::press(ux, uy);
        return *this;
    }
    WbuilderDesk& menu(int title, int entry)
    {
        QuillWindowDesk::menu(title, entry);
        return *this;
    }
    // A number input: its value erased (digits), the number typed and Enter.
    WbuilderDesk& number(int ux, int uy, int digits, const std::string& value)
    {
        press(ux, uy);
        for (int d = 0; d < digits; ++d) desk("keys 8");
        desk("type \"" + value + "\"", static_cast<int>(value.size()));
        desk("keys 13", 3);
        return *this;
    }
    // The grid view's cell at view column c, row r.
    int cellx(int c) const { return x(2) + 4 + 8 * c + 3; }
    int celly(int r) const { return y(10) + 4 + 8 * r + 3; }
    WbuilderDesk& cell(int c, int r)
    {
        click(cellx(c), celly(r)).hold(cellx(c), celly(r), "none", 2);
        return *this;
    }
    WbuilderDesk& close()
    {
        QuillWindowDesk::close();
        return *this;
    }
};

class KqWbuilderRun : public KqBaseedDeskTest {
protected:
    void SetUp() override
    {
        KqBaseedDeskTest::SetUp();
        quill_dialogs = {};
        wbuilder_runview = {};
        wbuilder_runviews = 0;
        use([] {
                kq_plugin_callbackinsert("kq_winbox_requestcb", quill_requesthook);
                kq_plugin_callbackinsert("kq_winbox_modifycb", quill_modifyhook);
                kq_plugin_callbackinsert("kq_winbox_fileselectcb", quill_filehook);
                kq_plugin_callbackinsert("kq_winbox_selectcb", quill_listhook);
                kq_plugin_callbackinsert("kq_winbox_stringmodifycb", wbuilder_keepname);
                kq_plugin_callbackinsert("kq_base_uninstallcb", wbuilder_keepview);
            },
            kq_plugin_callbackfree);
        use([] {}, kq_winbox_freeselect);
        use(kq_wbuilder_install, kq_wbuilder_free);
        // One view of filled faces without edges, the grid's rulers and the collision cylinders.
        setoption("kestrune_viewmode", "1");
        setoption("baseeditor_edgedface", "0");
        setoption("baseeditor_displaygrid", "0");
        setoption("baseeditor_displaycollision", "0");
        useview(64, 64);
    }

    // The editor's one view in the screen's bottom right corner.
    static void useview(int sizex, int sizey)
    {
        wbuilder_viewwidth = sizex, wbuilder_viewheight = sizey;
        ptr_tbaseed.viewleft = width - sizex;
        ptr_tbaseed.viewtop = height - sizey;
    }

    std::string bytes(const char* name) const
    {
        std::ifstream in(home.path() + "/" + name, std::ios::binary);
        std::ostringstream read;
        read << in.rdbuf();
        return read.str();
    }

    static kq_twbuildercell& cell(int x, int z) { return *wbuilder_cell(x, z); }

    // A new builder of that grid of 256-unit cells, as the three value editors answer.
    static void newgrid(int sizex, int sizey)
    {
        quill_dialogs.values = {sizex, sizey, 256};
        kq_wbuilder_new();
    }

    // A blue crate of 128 units standing on its origin.
    static kq_tscn3d* crate() { return boxscene({{"Crate", {60, 160, 220}, {0, -64, 0}, {64, 64, 64}}}); }
};

TEST_F(KqWbuilderRun, AnInputScriptBuildsAGridViewsItAndSavesWhatLoadsAgain)
{
    for (const auto& [name, rgb] : {std::pair{"brick", std::array<uint8_t, 3>{180, 90, 40}},
                                    std::pair{"moss", std::array<uint8_t, 3>{60, 140, 50}}}) {
        kq_tbitmap* picture = flatpicture(name, rgb);
        kq_bitmap_save(picture, (std::string(name) + ".qlx").c_str());
        kq_bitmap_free(picture);
    }
    kq_tscn3d* model = crate();
    kq_scn3d_save(model, "crate.scn");
    kq_scn3d_free(model);
    // The level's camera above the grid's front, looking at its middle; the instance starts there.
    int ax = 0, ay = 0;
    kq_base_setcameratarget(level, 512, -300, 1200, 512, -100, 512, &ax, &ay, 0);

    quill_dialogs.values = {4, 4, 256}; // "New"
    quill_dialogs.paths = {"brick.qlx", "moss.qlx", "crate.scn", "", "w.wbr", "w.wbr"};
    quill_dialogs.lists = {0, 0}; // the slot's model, the instance's model
    WbuilderDesk desk;
    desk.on(317, 207, true).menu(0, 0).menu(1, 0).menu(1, 0).menu(2, 0);
    // View row 0 is grid row 3: cell (0, 3) gets floor level 3, a shown floor and picture 1.
    desk.press(262, 107).cell(0, 0).number(150, 19, 1, "3").press(150, 43).press(39, 167);
    // Copy mode with levels and shades: dragged over two cells to the right and one down.
    desk.press(150, 106).press(150, 127).press(203, 127);
    desk.hold(desk.cellx(0), desk.celly(0), "none").hold(desk.cellx(0), desk.celly(0), "left");
    for (const auto& [c, r] : {std::pair{1, 0}, std::pair{2, 0}, std::pair{2, 1}})
        desk.hold(desk.cellx(c), desk.celly(r), "left", 2);
    desk.hold(desk.cellx(2), desk.celly(1), "none", 2);
    desk.press(150, 106);
    // The model in slot 0 of grid cell (1, 1).
    desk.cell(1, 2).press(210, 13);
    // An instance at the camera: the view flies back, the instance is dragged 120 units along x.
    desk.menu(3, 0).on(300, 92).press(2, 80);
    const int px = desk.x(2) + 6, py = desk.y(80) + 6; // the pointer stays put while the view flies
    desk.hold(px, py, "right", 20).hold(px, py, "none", 2);
    for (int step = 1; step <= 8; ++step) desk.hold(px + 15 * step, py, "left right");
    // Held still before the release, so that no movement is left to turn the view.
    desk.hold(px + 120, py, "left right").hold(px + 120, py, "none", 2).desk("keys 27", 3);
    desk.close();
    desk.on(317, 207, true).press(148, 149).menu(0, 3).menu(0, 1).menu(0, 15);
    kq_test_script(desk.lines());

    kq_wbuilder_launch(level);

    EXPECT_EQ(quill_dialogs.paths.size(), 0u) << "every file picked";
    ASSERT_EQ(ptr_twbuilder.sizex, 4);
    ASSERT_EQ(ptr_twbuilder.nbbitmap, 2);
    ASSERT_EQ(ptr_twbuilder.nbmodel, 1);
    EXPECT_STREQ(ptr_twbuilder.filename, "w.wbr");
    for (const auto& [x, z] : {std::pair{0, 3}, std::pair{1, 3}, std::pair{2, 3}, std::pair{2, 2}}) {
        EXPECT_EQ(cell(x, z).floorlevel, 3) << x << "," << z;
        EXPECT_EQ(cell(x, z).flags & KQ_WBUILDER_CELLFLOOR, KQ_WBUILDER_CELLFLOOR) << x << "," << z;
        EXPECT_EQ(cell(x, z).floortexture, 1) << x << "," << z;
    }
    EXPECT_EQ(cell(3, 3).floorlevel, 0);
    EXPECT_EQ(cell(3, 3).floortexture, 0);
    EXPECT_EQ(cell(1, 1).modelindex[0], 0);
    ASSERT_EQ(wbuilder_nbinstance(), 1);
    EXPECT_EQ(wbuilder_instance(0)->posx, 512.0f + 120.0f);
    EXPECT_EQ(wbuilder_instance(0)->posz, 1200.0f);
    EXPECT_GE(wbuilder_runviews, 2) << "live mode, then the view updated";
    EXPECT_TRUE(kq_matchesgolden(wbuilder_runview, "assettools/wbuilder_run", 0));

    const std::string saved = bytes("w.wbr");
    ASSERT_FALSE(saved.empty());
    kq_wbuilder_save("again.wbr");
    EXPECT_EQ(bytes("again.wbr"), saved);
}

TEST_F(KqWbuilderRun, TheGroundGeneratorWindowMakesTheEditorsTerrain)
{
    use(kq_groundgenerator_install, [] {
        kq_groundgenerator_free();
        kq_groundgenerator_uninstall();
    });
    use([] {}, [] {
        kq_scn3d_free(kq_baseed_getptrscn3d());
        kq_baseed_setptrscn3d(nullptr);
    });
    // A ramp rising along x; a ground picture of four colours, one a tile.
    kq_tbitmap* ramp = kq_bitmap_create("ramp", 32, 32, 24);
    for (int x = 0; x < 32; ++x)
        kq_bitmap_drawbox(ramp, x, 0, 1, 32, 255, 8 * x, 8 * x, 8 * x, 0, 255, 255, 255, 255);
    kq_bitmap_save(ramp, "ramp.qlx");
    kq_bitmap_free(ramp);
    kq_tbitmap* ground = kq_bitmap_create("ground", 64, 64, 24);
    const int colours[4][3] = {{200, 60, 40}, {60, 180, 60}, {50, 80, 200}, {220, 200, 60}};
    for (int t = 0; t < 4; ++t)
        kq_bitmap_drawbox(ground, 32 * (t % 2), 32 * (t / 2), 32, 32, 255, colours[t][0], colours[t][1],
                          colours[t][2], 0, 255, 255, 255, 255);
    kq_bitmap_save(ground, "ground.qlx");
    kq_bitmap_free(ground);
    setoption("importer_optimizationlevel", "0");

    quill_dialogs.paths = {"ramp.qlx", "ground.qlx"};
    WbuilderDesk desk;
    desk.on(156, 104).press(4, 42).press(4, 55).press(112, 74).press(1, 91).close();
    kq_test_script(desk.lines());
    kq_groundgenerator_launch();

    EXPECT_EQ(ptr_tgroundgenerator.height, nullptr) << "the window frees its pictures";
    kq_tscn3d* terrain = kq_baseed_getptrscn3d();
    ASSERT_NE(terrain, nullptr);
    ASSERT_EQ(kq_scn3d_getnbobj3d(terrain), 4);
    for (int o = 0; o < 4; ++o) {
        kq_tobj3d* tile = kq_scn3d_getindexedobj3d(terrain, o);
        EXPECT_EQ(std::string(kq_obj3d_getname(tile)), "Groundgenerator_" + std::to_string(o));
        EXPECT_EQ(tile->nbface, 512) << o;
    }

    useengine();
    useview(128, 96);
    kq_baseed_setptrbase(nullptr);
    int ax = 0, ay = 0;
    kq_base_setcameratarget(level, 4096, -6000, 11000, 4096, -1000, 3500, &ax, &ay, 0);
    kq_tbaseed& view = ptr_tbaseed;
    view.cameraposx = 4096, view.cameraposy = -6000, view.cameraposz = 11000;
    view.cameraangx = ax, view.cameraangy = ay, view.cameraangz = 0;
    drawview(nullptr);
    EXPECT_TRUE(kq_matchesgolden(wbuilder_screencorner(), "assettools/groundgenerator_run", 0));
}

// Three instance windows in turn: a drag with only "Move y" checked, then "Find floor" over the
// room's floor 100 units below and beside it, where nothing is hit.
TEST_F(KqWbuilderRun, TheInstanceWindowDragsTheCheckedAxisOnlyAndFindsTheFloorBelow)
{
    newgrid(1, 1);
    *wbuilder_appendmodel() = crate();
    const float places[3][3] = {{100.5f, -100, 7}, {-300, -100, 50}, {3000, -100, 50}};
    for (const auto& place : places) {
        auto* instance = static_cast<kq_twbuilderinstance*>(
            kq_xarray_insertcellenddebug(ptr_twbuilder.instance, __FILE__, __LINE__));
        *instance = {};
        instance->posx = place[0], instance->posy = place[1], instance->posz = place[2];
    }
    quill_dialogs.lists = {0, 1, 2};
    WbuilderDesk desk;
    desk.on(300, 92).press(145, 44).press(145, 68).press(2, 80);
    const int px = desk.x(2) + 6, py = desk.y(80) + 6;
    desk.hold(px, py, "none", 2);
    for (int step = 1; step <= 3; ++step) desk.hold(px + 10 * step, py, "left right");
    desk.hold(px + 30, py, "left right").hold(px + 30, py, "none", 2).desk("keys 27", 3);
    desk.close();
    // "Find floor" pressed at its left end, which its neighbour "Goto camera" does not reach.
    desk.press(107, 80).close();
    desk.press(107, 80).close();
    kq_test_script(desk.lines());
    for (int k = 0; k < 3; ++k) kq_wbuilder_instanceproperty(level);

    const kq_twbuilderinstance& dragged = *wbuilder_instance(0);
    EXPECT_EQ(dragged.posx, 100.5f);
    EXPECT_EQ(dragged.posy, -70.0f);
    EXPECT_EQ(dragged.posz, 7.0f);
    EXPECT_EQ(wbuilder_instance(1)->posy, 0.0f) << "on the floor";
    EXPECT_EQ(wbuilder_instance(2)->posy, -100.0f) << "no floor there";
    EXPECT_EQ(quill_dialogs.lists.size(), 0u);
}

// Five bank pictures fill the strip's first five boxes; box 6 picks the last picture, and with the
// ceiling and floor modes on, "Prim" offers the floor's primitive (Enter keeps what it shows).
TEST_F(KqWbuilderRun, TheStripShowsTheBankAndPrimOffersTheFloorsPrimitive)
{
    newgrid(2, 2);
    const std::array<uint8_t, 3> colours[] = {{248, 0, 0}, {0, 248, 0}, {0, 0, 248}, {248, 248, 0}, {0, 248, 248}};
    for (const auto& rgb : colours) *wbuilder_appendbitmap() = flatpicture("flat", rgb);
    ptr_twbuilder.flags |= KQ_WBUILDER_CEILINGMODE | KQ_WBUILDER_FLOORMODE;
    kq_twbuildercell& selected = cell(0, 1); // view cell (0, 0)
    selected.ceilingprimitive = 1;
    selected.floorprimitive = 3;
    WbuilderDesk desk;
    desk.on(317, 207, true).press(269, 52).desk("keys 13", 3);
    desk.press(224, 167).menu(0, 15);
    kq_test_script(desk.lines());
    kq_wbuilder_launch(level);

    EXPECT_EQ(selected.ceilingprimitive, 3);
    EXPECT_EQ(selected.floorprimitive, 3);
    EXPECT_EQ(selected.ceilingtexture, 4);
    EXPECT_EQ(selected.floortexture, 4);
    std::vector<uint8_t> frame;
    uint32_t framewidth = 0, frameheight = 0;
    ASSERT_TRUE(VIHostReadFrame(frame, &framewidth, &frameheight));
    for (int k = 0; k < 8; ++k) {
        const uint8_t* shown = frame.data() + 3 * (size_t{framewidth} * (desk.y(167) + 32) + desk.x(2 + 37 * k) + 32);
        const std::array<uint8_t, 3> expected = k < 5 ? colours[k] : std::array<uint8_t, 3>{0, 0, 0};
        EXPECT_EQ((std::array<uint8_t, 3>{shown[0], shown[1], shown[2]}), expected) << "box " << k;
    }
}

// A new instance stands at the level's camera and its position inputs offer the coordinates
// truncated toward zero: Enter in each keeps what it shows.
TEST_F(KqWbuilderRun, TheInstanceInputsOfferThePositionTruncated)
{
    newgrid(1, 1);
    *wbuilder_appendmodel() = crate();
    kq_base_setcamerapos(level, 100.5f, -20.5f, 7.75f);
    quill_dialogs.lists = {0};
    WbuilderDesk desk;
    desk.on(300, 92);
    for (const int row : {44, 56, 68}) desk.press(2, row).desk("keys 13", 3);
    desk.close();
    kq_test_script(desk.lines());
    kq_wbuilder_instanceinsert(level);

    ASSERT_EQ(wbuilder_nbinstance(), 1);
    const kq_twbuilderinstance& instance = *wbuilder_instance(0);
    EXPECT_EQ((std::array<float, 3>{instance.posx, instance.posy, instance.posz}), (std::array<float, 3>{100, -20, 7}));
}

} // namespace
