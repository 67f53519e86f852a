// The editor scene's tools: the tools list, and each tool's outcome on a small scene.
#include <gtest/gtest.h>

#include <array>

#include <algorithm>
#include <cstring>

#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_geom.h"
#include "engine/scene/kq_material3d.h"
#include "tests/engine/editor/kq_baseed_scn3d_fixture.h"

namespace {

using Scn3dTools = KqScn3dToolsTest;
using Texts = std::vector<std::string>;

// The values come in pairs, low then high, for x, y and z, so b[1] is the highest x.
std::array<float, 6> scn3d_box(kq_tscn3d* scene)
{
    std::array<float, 6> b{};
    kq_scn3d_calculatebox(scene, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]);
    return b;
}

// Only x is kept, because the tests give each key its own x to tell the keys apart.
std::vector<float> scn3d_camerakeys(kq_tscn3d* scene)
{
    std::vector<float> xs;
    for (int i = 0; i < kq_scn3d_getnbcameraanim(scene); ++i) {
        float x, y, z;
        int32_t ax, ay, az;
        kq_scn3d_getcameraanimangle(scene, i, &x, &y, &z, &ax, &ay, &az);
        xs.push_back(x);
    }
    return xs;
}

void scn3d_addcamerakeys(kq_tscn3d* scene, std::initializer_list<float> xs)
{
    for (float x : xs) kq_scn3d_insertcameraanimangle(scene, kq_scn3d_getnbcameraanim(scene), x, 0, 0, 0, 0, 0);
    // The length of the animation is worked out again after the keys are in, as the frame dialogs
    // and the checks on it depend on that length.
    kq_scn3d_updatenbmaxanim(scene);
}

// The first launch finds no answer and must change nothing. The second runs "Scale" from the list
// with 200, a percentage, so the highest x doubles.
TEST_F(Scn3dTools, TheListRunsTheChosenTool)
{
    const std::array<float, 6> before = scn3d_box(boxes);
    kq_baseed_launchscn3dtools(boxes);
    EXPECT_EQ(scn3d_box(boxes), before) << "cancelled";
    ASSERT_EQ(scn3d_dialogs.lists.size(), 1u);
    const Texts& texts = scn3d_dialogs.lists[0].texts;
    // The count and the checks at places 0, 21 and 45 pin the order of the list, so a tool added
    // in the middle shows up here.
    ASSERT_EQ(texts.size(), 46u);
    EXPECT_EQ(texts[0], "Set name");
    EXPECT_EQ(texts[21], "Obj3d select current");
    EXPECT_EQ(texts[45], "Texture replace");
    EXPECT_EQ(scn3d_dialogs.lists[0].flags, 0) << "unsorted";

    pick({"Scale"});
    scn3d_dialogs.values = {200};
    kq_baseed_launchscn3dtools(boxes);
    EXPECT_EQ(scn3d_box(boxes)[1], 2 * before[1]);
    EXPECT_EQ(scn3d_dialogs.asked, Texts{"Scale factor 100"});
}

TEST_F(Scn3dTools, ScaleLeavesTheSceneAt100AndShrinksItToAPointAt0)
{
    const std::array<float, 6> before = scn3d_box(boxes);
    for (auto [percent, factor] : {std::pair{100, 1.0f}, {50, 0.5f}, {0, 0.0f}}) {
        // Each percentage gets a new scene, since scaling works on what is already there: 50 after
        // another 50 would leave a quarter.
        kq_tscn3d* scene = scn3d_boxes(5);
        scn3d_dialogs.values = {percent};
        kq_baseed_scn3dscale(scene);
        const std::array<float, 6> after = scn3d_box(scene);
        for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(after[i], before[i] * factor) << percent << " " << i;
        kq_scn3d_free(scene);
    }
}

// Frames count from 0 and both ends belong to the range. With keys 1 to 5, first 1 and last 2
// remove the keys 2 and 3 and leave 1, 4 and 5.
TEST_F(Scn3dTools, KillFrameDeletesTheRangeTyped)
{
    struct Case {
        int first, last;
        std::vector<float> left;
    };
    const Case cases[] = {
        {0, 4, {}},                // the dialogs' own values: the whole animation
        {1, 2, {1, 4, 5}},
        {3, 1, {1, 2, 3, 4, 5}},   // a last frame below the first deletes nothing
    };
    for (const Case& c : cases) {
        // The keys are built anew for each case, so the dialogs propose 0 and 4 every time.
        kq_scn3d_freecameraanim(boxes);
        scn3d_addcamerakeys(boxes, {1, 2, 3, 4, 5});
        scn3d_dialogs.values = {c.first, c.last};
        scn3d_dialogs.asked.clear();
        kq_baseed_scn3dkillframe(boxes);
        EXPECT_EQ(scn3d_camerakeys(boxes), c.left) << c.first << ".." << c.last;
        EXPECT_EQ(scn3d_dialogs.asked, (Texts{"First frame 0", "Last frame 4"}));
    }
    // The last case deleted nothing, so the scene still has its five frames.
    EXPECT_EQ(kq_scn3d_getnbmaxanim(boxes), 5);
}

TEST_F(Scn3dTools, InsertCameraAppendsTheFileKeys)
{
    kq_tscn3d* other = scn3d_boxes(1);
    scn3d_addcamerakeys(other, {10, 20, 30});
    // The file has to exist in memory before the scene can be saved into it.
    kq_filememory_directcreate("cam.scn");
    kq_scn3d_save(other, "cam.scn");
    kq_scn3d_free(other);
    // These keys are added after the file was written, so they must come first in the result, with
    // the file's keys behind them.
    scn3d_addcamerakeys(boxes, {1, 2});
    scn3d_dialogs.paths = {"cam.scn"};
    kq_baseed_scn3dinsertcamera(boxes);
    EXPECT_EQ(scn3d_camerakeys(boxes), (std::vector<float>{1, 2, 10, 20, 30}));
    // No such file was created, so the load fails and the five keys must stay.
    scn3d_dialogs.paths = {"none.scn"};
    kq_baseed_scn3dinsertcamera(boxes);
    EXPECT_EQ(kq_scn3d_getnbcameraanim(boxes), 5) << "a file that does not load";
    kq_filememory_uninstall("cam.scn");
    kq_baseed_scn3ddeletecamera(boxes);
    EXPECT_EQ(kq_scn3d_getnbcameraanim(boxes), 0);
}

TEST_F(Scn3dTools, SetNameEditsTheName)
{
    kq_scn3d_setname(boxes, "Room");
    scn3d_dialogs.text = "Hall";
    kq_baseed_scn3dsetname(boxes);
    // The dialog is opened with the present name, so the user edits "Room" and does not start from
    // nothing.
    EXPECT_EQ(scn3d_dialogs.asked, Texts{"Scn3d name Room"});
    EXPECT_STREQ(kq_scn3d_getname(boxes), "Hall");
}

// The highest red of the baked corners of an object.
int scn3d_red(kq_tscn3d* scene, int index)
{
    kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, index);
    // Starting from 0 makes an object without corners count as unlit.
    int red = 0;
    for (int i = 0; i < object->nbpointface; ++i) red = std::max<int>(red, object->pointface[i].color[1]);
    return red;
}

// The light is placed where the scene's camera stands, near the last box, and the range 60 typed
// here does not reach the first box. Afterwards the tool leaves the camera at the origin with its
// angles cleared.
TEST_F(Scn3dTools, AddOmniBakesAtTheSceneCameraAndLeavesItAtTheOrigin)
{
    // The baked light is cleared first, so that any red found later comes from this light.
    kq_baseed_scn3dclearlight(boxes);
    // The angles are not 0 either, so the check of the matrix below can tell whether they were
    // reset.
    kq_scn3d_setcamera(boxes, 400.0f, 0.0f, -20.0f, 100, 200, 300);
    scn3d_dialogs.values = {60};
    scn3d_dialogs.colour[1] = 200;
    kq_baseed_scn3daddomni(boxes);
    EXPECT_EQ(scn3d_dialogs.asked, Texts{"Light range 4096"});
    EXPECT_GT(scn3d_red(boxes, 4), 0) << "the box at the camera is lit";
    EXPECT_EQ(scn3d_red(boxes, 0), 0) << "the box at the origin is out of range";
    float x, y, z;
    kq_scn3d_getcamera(boxes, &x, &y, &z);
    // One sum checks all three coordinates, as squares cannot cancel each other out.
    EXPECT_EQ(x * x + y * y + z * z, 0.0f);
    kq_tscn3d* origin = kq_scn3d_new();
    kq_scn3d_setcamera(origin, 0.0f, 0.0f, 0.0f, 0, 0, 0);
    // The matrices are compared byte by byte, so the reference comes from the same camera call
    // with position and angles 0.
    EXPECT_EQ(std::memcmp(&boxes->cameramatrix, &origin->cameramatrix, sizeof origin->cameramatrix), 0) << "angles 0";
    kq_scn3d_free(origin);
}

TEST_F(Scn3dTools, GenerateGeomReplacesTheGeometry)
{
    // The order matters: "None" runs on the scene that already has strips, which shows that it
    // removes geometry and does not merely build none.
    for (auto [mode, built] : {std::pair{"Triangle strip", true}, {"None", false}}) {
        pick({mode});
        kq_baseed_scn3dgenerategeom(boxes);
        kq_tgeom* geometry = kq_scn3d_getgeom(boxes);
        EXPECT_EQ(geometry != nullptr, built) << mode;
        if (geometry) {
            // The count of five cells matches the five boxes of the scene.
            EXPECT_EQ(kq_xarray_getnbcell(geometry->mesh), 5) << mode;
        }
    }
    EXPECT_EQ(scn3d_dialogs.lists[0].texts,
              (Texts{"None", "Triangle list", "Triangle fan", "Triangle strip", "Triangle fan and strip"}));
    pick({"Triangle list"});
    kq_baseed_scn3dgenerategeom(boxes);
    kq_tgeom* kept = kq_scn3d_getgeom(boxes);
    kq_baseed_scn3dgenerategeom(boxes);
    EXPECT_EQ(kq_scn3d_getgeom(boxes), kept) << "cancelled";
}

// New objects are centred on the editor's camera, not on the scene's, and with the dialogs left
// alone both shapes are 512 wide along x.
TEST_F(Scn3dTools, NewObjectsUntouchedTakeTheirDefaultsAtTheEditorCamera)
{
    ptr_tbaseed.cameraposx = 10.0f, ptr_tbaseed.cameraposy = -20.0f, ptr_tbaseed.cameraposz = 30.0f;
    struct Case {
        void (*tool)(kq_tscn3d*);
        const char* name;
    };
    const Case cases[] = {{kq_baseed_scn3dobj3dcreatebox, "Box"}, {kq_baseed_scn3dobj3dcreatesphere, "Sphere"}};
    for (const Case& c : cases) {
        // A new scene for each shape keeps the bounding box that of the one object.
        kq_tscn3d* scene = kq_scn3d_new();
        c.tool(scene);
        ASSERT_EQ(scn3d_names(scene), Texts{c.name});
        const std::array<float, 6> b = scn3d_box(scene);
        EXPECT_NEAR((b[0] + b[1]) / 2, 10.0f, 0.01f) << c.name;
        EXPECT_NEAR((b[2] + b[3]) / 2, -20.0f, 0.01f) << c.name;
        EXPECT_NEAR((b[4] + b[5]) / 2, 30.0f, 0.01f) << c.name;
        EXPECT_NEAR(b[1] - b[0], 512.0f, 0.01f) << c.name;
        kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, 0);
        EXPECT_EQ(kq_obj3d_getfacerender(object, 0, 0), 12) << c.name;
        EXPECT_EQ(kq_obj3d_getfacematerial(object, 0, 0), 0) << c.name;
        kq_scn3d_free(scene);
    }
}

// A picture's name loses its extension on the way to the material: "wood.qlx" is listed as "wood",
// and that is the text to pick.
TEST_F(Scn3dTools, MaterialsComeFromPicturesAndGoToThePlaceholder)
{
    auto names = [](kq_tscn3d* scene) {
        Texts out;
        for (int i = 0; i < kq_scn3d_getnbmaterial3d(scene); ++i)
            out.emplace_back(kq_bitmap_getname(kq_scn3d_getindexedmaterial3d(scene, i)->bitmap));
        return out;
    };
    kq_tscn3d* scene = kq_scn3d_new();
    for (const char* name : {"wood.qlx", "stone.qlx"}) {
        kq_filememory_directcreate(name);
        kq_tbitmap* picture = kq_bitmap_create(name, 8, 8, 16);
        kq_bitmap_save(picture, name);
        kq_bitmap_free(picture);
    }
    scn3d_dialogs.paths = {"wood.qlx"};
    kq_baseed_scn3dtextureinsert(scene);
    EXPECT_EQ(names(scene), Texts{"wood"});

    scn3d_dialogs.paths = {"stone.qlx"};
    pick({"wood"});
    kq_baseed_scn3dtexturereplace(scene);
    // Replacing keeps the number of materials: the new picture takes the place of the old one.
    EXPECT_EQ(names(scene), Texts{"stone"});
    EXPECT_EQ(scn3d_dialogs.lists.back().title, "Select texture to replace");

    pick({"stone"});
    kq_baseed_scn3dtexturedelete(scene);
    // Deleting keeps the material and gives it the placeholder picture. The list does not shrink,
    // so no material changes its index under the faces that use it.
    EXPECT_EQ(names(scene), Texts{"Nullpicture"});
    EXPECT_EQ(scn3d_dialogs.lists.back().title, "Select texture to delete");
    kq_scn3d_free(scene);
    for (const char* name : {"wood.qlx", "stone.qlx"}) kq_filememory_uninstall(name);
}

// Both records stay empty, which shows that the tools return before they open a dialog.
TEST_F(Scn3dTools, ToolsDoNothingWithoutAScene)
{
    using Tool = void (*)(kq_tscn3d*);
    for (Tool tool : {Tool{kq_baseed_scn3dsetname}, kq_baseed_scn3dkillframe, kq_baseed_scn3dscale,
                      kq_baseed_scn3daddomni, kq_baseed_scn3dgenerategeom, kq_baseed_scn3dobj3dcreatebox,
                      kq_baseed_scn3dtexturedelete, kq_baseed_scn3drender, kq_baseed_scn3drecordcamera})
        tool(nullptr);
    EXPECT_TRUE(scn3d_dialogs.lists.empty());
    EXPECT_TRUE(scn3d_dialogs.asked.empty());
}

TEST_F(Scn3dTools, ScriptsReachTheToolsAndANullSceneIsReported)
{
    // The program has one label per call, so each can be run alone. "s" carries the scene's
    // address and "r" takes the result of the scaling.
    kq_tgel* gel = kq_zadasm_loadwith(R"(class main
dim s,void
dim r,int
label scale
  callcfunction kq_baseed_scn3dscale,s
  mov r,$d0
  ret
label view
  callcfunction kq_baseed_testscn3d,s
  ret
)",
                                      kq_baseed_ginstall);
    // "s" has not been given a scene yet, so both calls must print an error, and the scale tool
    // must not get as far as asking for a factor.
    for (const char* label : {"scale", "view"})
        EXPECT_NE(run(gel, label).find("Error C file:\"kq_baseed\""), std::string::npos) << label;
    EXPECT_TRUE(scn3d_dialogs.asked.empty());
    const std::array<float, 6> before = scn3d_box(boxes);
    cell("main::s")->value.p = reinterpret_cast<kq_ptrint>(boxes);
    // The 7 makes the returned 0 visible; without it a result that was never stored could pass.
    cell("main::r")->value.i = 7;
    scn3d_dialogs.values = {200};
    EXPECT_EQ(run(gel, "scale"), "");
    EXPECT_EQ(cell("main::r")->value.i, 0);
    EXPECT_EQ(scn3d_box(boxes)[1], 2 * before[1]);
}

} // namespace
