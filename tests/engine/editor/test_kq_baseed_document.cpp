// The editor's world and scene documents with their dialogs answered by hooks, in a host folder of
// the test's own: build and convert against the editor state, scene files by extension and back,
// backups, merges and the user data of worlds.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/assettools/kq_converter3d.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_xarray.h"
#include "engine/editor/kq_baseed_view.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "tests/engine/editor/kq_baseed_level_fixture.h"

namespace {

// Runs the editor's commands on scene and world documents and checks the pointer they return, the
// editor's state and the files they write. answer() queues paths before a command, each file
// dialog takes the next one, and a dialog that finds the queue empty counts as cancelled; asked()
// lists the titles of the dialogs shown so far. Load, import and build take over the document
// passed in and return the one to hold from then on, so a test frees that result and not its old
// pointer. Save and merge leave the document with the caller.
class KqBaseedDocument : public KqBaseedLevelTest {
protected:
    void SetUp() override
    {
        KqBaseedLevelTest::SetUp();
        // There is nothing to install; the second function frees whatever scene a test leaves with
        // the editor and clears the pointer, so that the freed scene is not reached through it.
        use([] {}, [] {
            kq_scn3d_free(ptr_tbaseed.scn3d);
            kq_baseed_setptrscn3d(nullptr);
        });
    }

    // Boxes of those names, 10 units apart, each with half size 4.
    static kq_tscn3d* boxes(std::initializer_list<const char*> names)
    {
        kq_tscn3d* scene = kq_scn3d_new();
        float x = 0.0f;
        for (const char* name : names) {
            // With half size 4 and a step of 10, the first box spans -4 to 4 and the second 6 to
            // 14, so neighbours stay 2 units apart.
            kq_scn3d_createbox(scene, name, 0, 2, 255, 255, 255, 255, x, 0.0f, 0.0f, 4.0f, 4.0f, 4.0f);
            x += 10.0f;
        }
        return scene;
    }

    // Names in scene order, copied into strings so that the list outlives the scene.
    static std::vector<std::string> names(kq_tscn3d* scene)
    {
        std::vector<std::string> list;
        for (int i = 0; i < kq_scn3d_getnbobj3d(scene); ++i)
            list.emplace_back(kq_obj3d_getname(kq_scn3d_getindexedobj3d(scene, i)));
        return list;
    }

    // Titles add up over a whole test, so an expected list covers each dialog since its start, in
    // order.
    static std::vector<std::string> asked() { return basic_dialogs.titles; }
    static void answer(std::initializer_list<const char*> paths)
    {
        for (const char* path : paths) basic_dialogs.paths.emplace_back(path);
    }

    static kq_tworld3d* userdataworld(const std::string& bytes)
    {
        // The world takes over the scene built here, which is why no pointer to it is kept.
        kq_tworld3d* world = kq_world3d_build("w", boxes({"sector_a"}));
        // The world is handed a heap copy of its own, as the caller's string may be gone before
        // the world is.
        kq_world3d_setuserdata(world, static_cast<int>(bytes.size()),
                               kq_mem_copyallocdebug(bytes.data(), static_cast<uint32_t>(bytes.size()), __FILE__, __LINE__));
        return world;
    }

    static std::string userdata(kq_tworld3d* world)
    {
        int32_t size = 0;
        void* data = nullptr;
        kq_world3d_getuserdata(world, &size, &data);
        // Built from the stored size, since the data carries no terminating zero.
        return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
    }
};

TEST_F(KqBaseedDocument, BuildingTakesTheEditorSceneWithoutAskingAndLeavesNoSceneNorSelection)
{
    kq_tscn3d* scene = boxes({"sector_hall", "crate"});
    kq_scn3d_setname(scene, "hall");
    kq_baseed_setptrscn3d(scene);
    // The selection, the current object and the file name are all given values first, so that the
    // checks after the build show a real reset.
    kq_xarray_insertcellenddebug(ptr_tbaseed.selection, __FILE__, __LINE__);
    ptr_tbaseed.currentobj3d = 1;
    kq_str_copy(ptr_tbaseed.world3dfilename, "old.wld");

    // The old world is passed without keeping a pointer: the command disposes of it when it
    // returns the new one.
    kq_tworld3d* world = kq_baseed_buildworld3d(kq_world3d_build("old", boxes({"sector_old"})));
    ASSERT_NE(world, nullptr);
    EXPECT_STREQ(kq_world3d_getname(world), "hall");
    // Of the two boxes just sector_hall makes a sector; the crate does not count as one.
    EXPECT_EQ(kq_world3d_getnbsector(world), 1);
    EXPECT_EQ(asked(), std::vector<std::string>{});
    EXPECT_EQ(ptr_tbaseed.scn3d, nullptr);
    EXPECT_EQ(kq_xarray_getnbcell(ptr_tbaseed.selection), 0);
    EXPECT_EQ(ptr_tbaseed.currentobj3d, 0);
    // The new world has no file yet, so a later save must ask for a name and cannot write over
    // old.wld.
    EXPECT_STREQ(ptr_tbaseed.world3dfilename, "");
    kq_world3d_free(world);
}

TEST_F(KqBaseedDocument, BuildingWithoutASceneAsksForOneAndKeepsTheWorldWhenNoneComes)
{
    kq_tworld3d* world = kq_world3d_build("kept", boxes({"sector_a"}));
    // One answer serves two calls: the first chooses a file that does not exist, the second finds
    // the queue empty and is cancelled. Both return the world they were given.
    answer({"missing.scn"});
    EXPECT_EQ(kq_baseed_buildworld3d(world), world);
    EXPECT_EQ(kq_baseed_buildworld3d(world), world) << "cancelled";
    EXPECT_EQ(asked(), (std::vector<std::string>{"Load 3d scene", "Load 3d scene"}));
    kq_world3d_free(world);
}

TEST_F(KqBaseedDocument, ConvertingAWorldGivesTheEditorANewSceneAndNoWorld)
{
    kq_tworld3d* world = kq_world3d_build("w", boxes({"sector_a", "crate"}));
    kq_baseed_setptrworld3d(world);
    // This scene must give way to the converted one; its box would show up in the names below if
    // it were kept.
    kq_baseed_setptrscn3d(boxes({"old"}));
    kq_xarray_insertcellenddebug(ptr_tbaseed.selection, __FILE__, __LINE__);

    kq_baseed_convertworld3dtoscn3d(world);
    // The command has used up the world, so the editor must not hold it any longer and the test
    // does not free it.
    EXPECT_EQ(kq_baseed_getptrworld3d(), nullptr);
    ASSERT_NE(ptr_tbaseed.scn3d, nullptr);
    std::vector<std::string> converted = names(ptr_tbaseed.scn3d);
    // Sorted because the order of the objects after the way through a world is not part of what is
    // checked.
    std::sort(converted.begin(), converted.end());
    EXPECT_EQ(converted, (std::vector<std::string>{"crate", "sector_a"}));
    EXPECT_EQ(kq_xarray_getnbcell(ptr_tbaseed.selection), 0);
}

// Each kind written by save-as and read back by load, the chosen name kept as the scene's file.
TEST_F(KqBaseedDocument, ASceneSavedByExtensionLoadsBackByExtension)
{
    // The upper-case ANM shows that the extension is matched without regard to case.
    for (const char* file : {"box.scn", "box.ANM", "box.axa", "box.obj"}) {
        SCOPED_TRACE(file);
        kq_tscn3d* scene = boxes({"left", "right"});
        // The first answer is for the save dialog, the second for the load that follows.
        answer({file, file});
        kq_baseed_saveasscn3d(scene);
        EXPECT_STREQ(ptr_tbaseed.scn3dfilename, file);
        ASSERT_TRUE(home.exists(file));
        // Loading takes over the scene passed in, so just the loaded one is freed at the end of
        // the round.
        kq_tscn3d* loaded = kq_baseed_loadscn3d(scene);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(kq_scn3d_getnbobj3d(loaded), 2);
        EXPECT_STREQ(ptr_tbaseed.scn3dfilename, file);
        kq_scn3d_free(loaded);
    }
    // The axa file is also checked as text, for the call that its script must contain.
    EXPECT_NE(home.read("box.axa").find("axa_start()"), std::string::npos);
}

TEST_F(KqBaseedDocument, SavingOverAnExistingFileMakesItsBackupFirst)
{
    kq_tscn3d* first = boxes({"one"});
    kq_scn3d_save(first, "s.scn");
    const std::string old = home.read("s.scn");
    // With a file name already held, the save goes straight to that file and no dialog is shown.
    kq_str_copy(ptr_tbaseed.scn3dfilename, "s.scn");
    kq_tscn3d* second = boxes({"one", "two"});
    kq_baseed_savescn3d(second);
    EXPECT_EQ(asked(), std::vector<std::string>{});
    // The backup holds the earlier bytes exactly, while the file itself is loaded below and has
    // the new second box.
    EXPECT_EQ(home.read("s.scn.bak"), old);
    kq_tscn3d* saved = kq_scn3d_load("s.scn");
    EXPECT_EQ(names(saved), (std::vector<std::string>{"one", "two"}));
    for (kq_tscn3d* scene : {first, second, saved}) kq_scn3d_free(scene);

    kq_tworld3d* world = kq_world3d_build("w", boxes({"sector_a"}));
    kq_world3d_save(world, "w.wld", nullptr);
    const std::string oldworld = home.read("w.wld");
    kq_str_copy(ptr_tbaseed.world3dfilename, "w.wld");
    kq_baseed_saveworld3d(world);
    EXPECT_EQ(home.read("w.wld.bak"), oldworld);
    kq_world3d_free(world);
}

TEST_F(KqBaseedDocument, AWorldOfSectorsAndPortalsSavedLoadsBack)
{
    // Two rooms side by side, a door on each side of their shared wall.
    kq_tscn3d* scene = kq_scn3d_new();
    const struct {
        const char* name;
        // Along x the hall spans -10 to 10 with its portal at 8 to 10, and the room 20 to 40 with
        // its portal at 20 to 22. Each portal lies within one sector, which gives the one portal
        // per sector expected below.
        float x, half;
    } parts[] = {{"sector_hall", 0, 10}, {"sector_room", 30, 10}, {"portal_hallside", 9, 1}, {"portal_roomside", 21, 1}};
    for (const auto& part : parts)
        kq_scn3d_createbox(scene, part.name, 0, 2, 255, 255, 255, 255, part.x, 0, 0, part.half, part.half, part.half);
    kq_baseed_setptrscn3d(scene);
    // No earlier world is needed: null is passed and the scene comes from the editor.
    kq_tworld3d* world = kq_baseed_buildworld3d(nullptr);
    ASSERT_NE(world, nullptr);
    answer({"level.wld", "level.wld"});
    kq_baseed_saveworld3d(world); // no file yet: saved as
    EXPECT_STREQ(ptr_tbaseed.world3dfilename, "level.wld");
    kq_tworld3d* loaded = kq_baseed_loadworld3d(world);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(asked(), (std::vector<std::string>{"Save world3d", "Load world3d"}));
    ASSERT_EQ(kq_world3d_getnbsector(loaded), 2);
    EXPECT_EQ(kq_world3d_getnbportal(loaded, 0), 1);
    EXPECT_EQ(kq_world3d_getnbportal(loaded, 1), 1);
    // Closing frees the world as well as clearing its file name, so no free follows.
    kq_baseed_closeworld3d(loaded);
    EXPECT_STREQ(ptr_tbaseed.world3dfilename, "");
}

// A file of no scene kind loads nothing: the scene held stays, with its own file; saved as that
// name, the scene writes nothing there.
TEST_F(KqBaseedDocument, AnUnknownExtensionLoadsNoSceneAndSavingAsItWritesNothing)
{
    home.write("notes.txt", "some text");
    kq_tscn3d* scene = boxes({"a"});
    kq_str_copy(ptr_tbaseed.scn3dfilename, "held.scn");
    answer({"notes.txt", "notes.txt"});
    // The same pointer comes back, so the scene was not freed before the chosen file was found to
    // be of no known kind.
    EXPECT_EQ(kq_baseed_loadscn3d(scene), scene);
    EXPECT_STREQ(ptr_tbaseed.scn3dfilename, "held.scn");
    EXPECT_EQ(names(scene), std::vector<std::string>{"a"});
    kq_baseed_saveasscn3d(scene);
    EXPECT_EQ(home.read("notes.txt"), "some text");
    // Both dialogs were shown: the extension is judged after the choice.
    EXPECT_EQ(asked(), (std::vector<std::string>{"Load scn3d", "Save scn3d"}));
    kq_scn3d_free(scene);
}

TEST_F(KqBaseedDocument, AnImportedSceneHasNoFileAndItsFirstSaveAsksForOne)
{
    kq_tscn3d* scene = boxes({"a", "b", "c"});
    ASSERT_EQ(kq_converter3d_exportobj(scene, "m.obj"), 0);
    kq_str_copy(ptr_tbaseed.scn3dfilename, "old.scn");
    answer({"m.obj", "m.scn"});
    kq_tscn3d* imported = kq_baseed_importscn3d(scene);
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(kq_scn3d_getnbobj3d(imported), 3);
    // The import keeps neither old.scn nor m.obj as the scene's file, so a save cannot write over
    // either without asking.
    EXPECT_STREQ(ptr_tbaseed.scn3dfilename, "");
    kq_baseed_savescn3d(imported);
    EXPECT_EQ(asked(), (std::vector<std::string>{"Import 3d scene file", "Save scn3d"}));
    EXPECT_TRUE(home.exists("m.scn"));
    kq_baseed_closescn3d(imported);
    EXPECT_STREQ(ptr_tbaseed.scn3dfilename, "");
}

// A unit-size model far from the default camera would be a dot: imported or loaded, the camera
// comes to face it from twice its radius (plus the near plane), the top and front views centre on
// it that far ahead, and the cursor goes to its centre.
TEST_F(KqBaseedDocument, AnImportedOrLoadedModelIsFramedInTheView)
{
    kq_tscn3d* unit = kq_scn3d_new();
    kq_scn3d_createbox(unit, "unit", 0, 2, 255, 255, 255, 255, 100.0f, 50.0f, -20.0f, 0.5f, 0.5f, 0.5f);
    ASSERT_EQ(kq_converter3d_exportobj(unit, "unit.obj"), 0);
    kq_scn3d_save(unit, "unit.scn");
    kq_scn3d_free(unit);
    // Half the diagonal of a unit cube is the root of 3 * 0.5 * 0.5 = 0.75, about 0.866. Twice
    // that plus 1 gives about 2.732, so the camera is expected at z = -20 + 2.732 = -17.268.
    const float away = 2.0f * std::sqrt(0.75f) + 1.0f;
    using opener = kq_tscn3d* (*)(kq_tscn3d*);
    const std::pair<const char*, opener> ways[] = {{"unit.obj", kq_baseed_importscn3d},
                                                   {"unit.scn", kq_baseed_loadscn3d}};
    for (const auto& [file, open] : ways) {
        SCOPED_TRACE(file);
        kq_baseed_resetview();
        // The camera starts out looking down, so the zero angles expected afterwards show that
        // framing turns it and does not merely move it.
        kq_baseed_settopview();
        answer({file});
        kq_tscn3d* opened = open(nullptr);
        ASSERT_NE(opened, nullptr);
        const kq_tbaseedcamera camera = kq_baseed_getcamera(nullptr);
        EXPECT_NEAR(camera.posx, 100.0f, 1e-3f);
        EXPECT_NEAR(camera.posy, 50.0f, 1e-3f);
        EXPECT_NEAR(camera.posz, -20.0f + away, 1e-3f);
        EXPECT_EQ((std::vector<int32_t>{camera.angx, camera.angy, camera.angz}), (std::vector<int32_t>{0, 0, 0}));
        EXPECT_NEAR(ptr_tbaseed.sideviewfocus, away, 1e-3f);
        EXPECT_NEAR(ptr_tbaseed.cursorposx, 100.0f, 1e-3f);
        EXPECT_NEAR(ptr_tbaseed.cursorposy, 50.0f, 1e-3f);
        EXPECT_NEAR(ptr_tbaseed.cursorposz, -20.0f, 1e-3f);
        kq_baseed_closescn3d(opened);
    }
}

TEST_F(KqBaseedDocument, AModelWithoutPointsLeavesTheCameraAlone)
{
    kq_tscn3d* empty = kq_scn3d_new();
    // Framing a model would turn this view to zero angles, so the quarter turn still found at the
    // end shows that the empty scene was passed over.
    kq_baseed_settopview();
    const kq_tbaseedcamera before = kq_baseed_getcamera(nullptr);
    kq_baseed_framescn3d(empty);
    const kq_tbaseedcamera after = kq_baseed_getcamera(nullptr);
    EXPECT_EQ((std::vector<float>{after.posx, after.posy, after.posz}),
              (std::vector<float>{before.posx, before.posy, before.posz}));
    EXPECT_EQ(after.angx, -KQ_BASEED_QUARTERTURN);
    kq_scn3d_free(empty);
}

TEST_F(KqBaseedDocument, MergingAnAnimationReplacesTheAnimationAndAnotherFileAddsObjectsAndMaterials)
{
    kq_tscn3d* scene = boxes({"a"});
    // Three keys against the single key of the file: one key after the merge means the animation
    // was replaced, where adding would give four.
    for (int key = 0; key < 3; ++key) kq_scn3d_insertcameraanimangle(scene, key, 1.0f, 2.0f, 3.0f, 0, 0, 0);
    kq_tscn3d* animation = boxes({"a"});
    kq_scn3d_insertcameraanimangle(animation, 0, 50.0f, 60.0f, 70.0f, 0, 0, 0);
    kq_scn3d_exportanim(animation, "walk.anm");
    kq_tscn3d* other = boxes({"b", "c"});
    const int brick = kq_scn3d_insertmaterial3d(other, kq_bitmap_create("brick", 8, 8, 24), 0);
    kq_scn3d_createbox(other, "wall", brick, 2, 255, 255, 255, 255, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f);
    kq_scn3d_save(other, "more.scn");
    // Counted before the merge, since the check is on the difference: brick is the one material
    // that the second file may add.
    const int materials = kq_scn3d_getnbmaterial3d(scene);

    answer({"walk.anm", "more.scn"});
    kq_baseed_mergescn3d(scene);
    ASSERT_EQ(kq_scn3d_getnbcameraanim(scene), 1);
    float x = 0, y = 0, z = 0;
    int32_t ax = 0, ay = 0, az = 0;
    kq_scn3d_getcameraanimangle(scene, 0, &x, &y, &z, &ax, &ay, &az);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{50, 60, 70}));
    // The animation file brings no objects with it; the scene still has its single box.
    EXPECT_EQ(names(scene), std::vector<std::string>{"a"});

    kq_baseed_mergescn3d(scene);
    EXPECT_EQ(names(scene), (std::vector<std::string>{"a", "b", "c", "wall"}));
    EXPECT_EQ(kq_scn3d_getnbmaterial3d(scene), materials + 1);
    EXPECT_EQ(asked(), (std::vector<std::string>{"Select scene", "Select scene"}));
    // Merging copies from the files and takes over none of these scenes, so all three are freed
    // here.
    for (kq_tscn3d* s : {scene, animation, other}) kq_scn3d_free(s);
}

TEST_F(KqBaseedDocument, UserDataComesFromAWorldFileAndAMissingFileChangesNothing)
{
    kq_tworld3d* source = userdataworld("from the file");
    kq_world3d_save(source, "data.wld", nullptr);
    // The source is gone before the merge, so the bytes can come from the saved file alone.
    kq_world3d_free(source);
    kq_tworld3d* world = userdataworld("own");

    answer({"missing.wld"});
    kq_baseed_mergeworld3duserdata(world);
    // The file could not be loaded, so the world keeps the data it had.
    EXPECT_EQ(userdata(world), "own");
    answer({"data.wld"});
    kq_baseed_mergeworld3duserdata(world);
    EXPECT_EQ(userdata(world), "from the file");
    kq_world3d_free(world);
}

TEST_F(KqBaseedDocument, CancelledSelectorsLeaveNoDocumentWhereTheCommandFreesItFirst)
{
    kq_str_copy(ptr_tbaseed.scn3dfilename, "s.scn");
    kq_str_copy(ptr_tbaseed.world3dfilename, "w.wld");
    // No answer is queued, so each dialog is cancelled. The document passed in is freed all the
    // same and null is returned, so a caller must store the result and drop its old pointer.
    EXPECT_EQ(kq_baseed_loadscn3d(boxes({"a"})), nullptr);
    EXPECT_EQ(kq_baseed_importscn3d(boxes({"a"})), nullptr);
    EXPECT_EQ(kq_baseed_loadworld3d(kq_world3d_build("w", boxes({"sector_a"}))), nullptr);
    // The names go with the documents; a name left behind would send a later save to the old file.
    EXPECT_STREQ(ptr_tbaseed.scn3dfilename, "");
    EXPECT_STREQ(ptr_tbaseed.world3dfilename, "");
}

} // namespace
