// The level commands: loading, saving and merging level files, the level's field against the
// project's fields, the packed script, the import of a scene's marker objects, the optimisation
// dialogs and the play test's option.
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/kq_mem.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_packfile.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_eventbox.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_path.h"
#include "engine/level/kq_pathfind.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/engine/editor/kq_baseed_level_fixture.h"
#include "tests/support/kq_consolering.h"

namespace {

using KqBaseedLevel = KqBaseedLevelTest;

TEST_F(KqBaseedLevel, ACancelledLoadFreesTheOldLevelAndAnswersNull)
{
    // A name is set beforehand so that the check below can see it being cleared.
    kq_str_copy(ptr_tbaseed.basefilename, "old.bse");
    kq_tbase* old = kq_base_new();
    // The empty name opens the selector, and with no path queued it is cancelled. The old level is
    // gone by then, so a caller must take the returned null in place of its pointer.
    EXPECT_EQ(kq_baseed_loadbase(old, ""), nullptr);
    EXPECT_EQ(basic_dialogs.titles, std::vector<std::string>{"Load base"});
    EXPECT_STREQ(ptr_tbaseed.basefilename, "");
    // The fixture's heap check fails if the old level was kept.
}

// A file that holds no level, picked or named, leaves the level held (the fixture's heap check
// fails if it was freed), with its file name, for a plain and a safe load alike.
TEST_F(KqBaseedLevel, AFailedLoadKeepsTheLevelAndItsFileName)
{
    home.write("text.bse", "not a level");
    kq_str_copy(ptr_tbaseed.basefilename, "old.bse");
    // Four bytes of packed script are attached to catch a safe load that drops the script before
    // it knows the new file is good.
    kq_base_setgez(level, 4, kq_mem_clearallocdebug(4, __FILE__, __LINE__));
    for (auto load : {kq_baseed_loadbase, kq_baseed_safeloadbase}) {
        // Each pass uses up one queued path, so it is refilled here. The first load picks a file
        // that exists but holds no level, the second names one that does not exist.
        basic_dialogs.paths = {"text.bse"};
        EXPECT_EQ(load(level, ""), level);
        EXPECT_EQ(load(level, "missing.bse"), level);
        EXPECT_STREQ(ptr_tbaseed.basefilename, "old.bse");
        int32_t size = 0;
        kq_base_getgez(level, &size, nullptr);
        EXPECT_EQ(size, 4) << "the packed script stays";
    }
}

TEST_F(KqBaseedLevel, ASafeLoadDropsThePackedScriptAPlainLoadKeepsIt)
{
    // The saved level carries one model and a packed script of 16 bytes, the size the plain load
    // must give back.
    savelevel("a.bse", {"knight"}, 16);
    struct {
        kq_tbase* (*load)(kq_tbase*, const char*);
        int32_t size;
    } const cases[] = {{kq_baseed_loadbase, 16}, {kq_baseed_safeloadbase, 0}};
    for (const auto& c : cases) {
        // The camera is moved off zero in each pass, otherwise the reset could not be told from a
        // value never touched.
        ptr_tbaseed.cameraposx = 77.0f;
        kq_tbase* base = keep(c.load(nullptr, "a.bse"));
        ASSERT_NE(base, nullptr);
        // Starting from -1, a getter that left the size alone would fail both cases, since neither
        // expects it.
        int32_t size = -1;
        void* data = nullptr;
        kq_base_getgez(base, &size, &data);
        EXPECT_EQ(size, c.size);
        // The pointer must be null exactly when the size is 0, so a dropped script leaves no stale
        // address behind.
        EXPECT_EQ(data == nullptr, c.size == 0);
        EXPECT_EQ(modelnames(base), std::vector<std::string>{"knight"});
        EXPECT_STREQ(ptr_tbaseed.basefilename, "a.bse");
        EXPECT_EQ(ptr_tbaseed.cameraposx, 0.0f) << "the view is reset";
    }
}

TEST_F(KqBaseedLevel, SaveBacksTheLevelFileUpAndSaveAsDoesNot)
{
    kq_base_insertmodel(level, "first");
    kq_baseed_saveasbase(level, "a.bse");
    EXPECT_STREQ(ptr_tbaseed.basefilename, "a.bse");
    EXPECT_FALSE(home.exists("a.bse.bak"));
    // The bytes of the first save are kept because the next save overwrites the file; the backup
    // is compared with them.
    const std::string first = home.read("a.bse");

    kq_base_insertmodel(level, "second");
    // No name is passed: the save goes to the file name that the save-as above recorded. The
    // backup must hold the level with one model, the file itself the level with two.
    kq_baseed_savebase(level);
    EXPECT_EQ(home.read("a.bse.bak"), first);
    kq_tbase* saved = keep(kq_base_load("a.bse"));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(modelnames(saved), (std::vector<std::string>{"first", "second"}));
}

// A save that replaced the file says so on the console; one that could not write says nothing of
// the kind (its own report is the saver's).
TEST_F(KqBaseedLevel, ASaveThatWroteTheFileSaysSo)
{
    kq_baseed_saveasbase(level, "a.bse");
    EXPECT_EQ(kq_consolelastrows(1), std::vector<std::string>{"Base saved: a.bse"});
    kq_baseed_savebase(level);
    // The save-as and the save each report once, so the last two rows are the same text.
    EXPECT_EQ(kq_consolelastrows(2), (std::vector<std::string>{"Base saved: a.bse", "Base saved: a.bse"}));
    // The directory does not exist, so the file cannot be created. The whole console is searched
    // afterwards, since other rows may follow the failure.
    kq_baseed_saveasbase(level, "missing/b.bse");
    EXPECT_FALSE(home.exists("missing/b.bse"));
    EXPECT_EQ(kq_consoletext().find("Base saved: missing/b.bse"), std::string::npos);
}

TEST_F(KqBaseedLevel, SaveWithoutALevelFileAsksForOne)
{
    // With no file name held, the save opens the selector; nothing is queued, so this first call
    // is a cancel and only its title is checked.
    kq_baseed_savebase(level);
    EXPECT_EQ(basic_dialogs.titles, std::vector<std::string>{"Save base"});
    // The second call gets an answer. The picked file is new, so there is nothing to back up, and
    // its name becomes the level's file name.
    basic_dialogs.paths = {"b.bse"};
    kq_baseed_savebase(level);
    EXPECT_TRUE(home.exists("b.bse"));
    EXPECT_FALSE(home.exists("b.bse.bak"));
    EXPECT_STREQ(ptr_tbaseed.basefilename, "b.bse");
}

TEST_F(KqBaseedLevel, MergeAddsTheMissingObjectsAndKeepsTheFileName)
{
    // The knight is in both levels and the soldier only in the file, so a merge that matches
    // models by name ends with two, not three.
    savelevel("other.bse", {"knight", "soldier"});
    kq_base_insertmodel(level, "knight");
    kq_str_copy(ptr_tbaseed.basefilename, "mine.bse");
    kq_baseed_mergebase(level, "other.bse");
    EXPECT_EQ(modelnames(level), (std::vector<std::string>{"knight", "soldier"}));
    EXPECT_STREQ(ptr_tbaseed.basefilename, "mine.bse");
    // A file that cannot be loaded must leave the merged level as it was, with its two models.
    kq_baseed_mergebase(level, "missing.bse");
    EXPECT_EQ(kq_base_getnbmodel(level), 2);
}

TEST_F(KqBaseedLevel, NewAndCloseForgetTheLevelFile)
{
    kq_str_copy(ptr_tbaseed.basefilename, "a.bse");
    // The level passed in is not freed by the test: the call takes it over and returns a fresh one
    // that already has a world. Closing takes over that one in turn, so base must not be used
    // afterwards.
    kq_tbase* base = kq_baseed_newbase(kq_base_new());
    EXPECT_STREQ(ptr_tbaseed.basefilename, "");
    EXPECT_NE(kq_base_getworld3d(base), nullptr);
    kq_str_copy(ptr_tbaseed.basefilename, "b.bse");
    kq_baseed_closebase(base);
    EXPECT_STREQ(ptr_tbaseed.basefilename, "");
}

// A packed script file read whole becomes the level's; a cancelled selector leaves none.
TEST_F(KqBaseedLevel, InsertingAPackedScriptReplacesTheOldOne)
{
    kq_base_setgez(level, 4, kq_mem_clearallocdebug(4, __FILE__, __LINE__));
    // 13 is the length of "packed script" without its terminating zero.
    kq_packfile_save("s.gez", "s.gex", "packed script", 0, 13);
    // The level keeps the file as it is on disk, still packed, so the check is against the file's
    // bytes and not the 13 characters put in.
    const std::string packed = home.read("s.gez");
    basic_dialogs.paths = {"s.gez"};
    kq_baseed_insertgez(level);
    int32_t size = 0;
    void* data = nullptr;
    kq_base_getgez(level, &size, &data);
    // The size must be proven first, because the next line reads that many bytes from the level's
    // pointer.
    ASSERT_EQ(size, static_cast<int32_t>(packed.size()));
    EXPECT_EQ(std::string(static_cast<const char*>(data), packed.size()), packed);

    // The only queued path is used up, so this selector is cancelled. The script inserted above is
    // dropped all the same: size and pointer both go back to empty.
    kq_baseed_insertgez(level);
    kq_base_getgez(level, &size, &data);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(data, nullptr);
}

// ---- Fields ---------------------------------------------------------------------------------------

kq_tfield* fieldof(std::initializer_list<std::pair<const char*, const char*>> keys)
{
    kq_tfield* field = kq_field_new();
    // Each key gets the same control text, so a test can check that a copy carries the control as
    // well as the name and value. The field belongs to whoever it is handed to, here the level
    // through kq_base_setfield.
    for (const auto& [name, value] : keys) kq_field_insertkey(field, name, value, "ctl");
    return field;
}

std::vector<std::string> keysof(kq_tfield* field)
{
    std::vector<std::string> keys;
    // Keys are listed in field order as name=value, so one comparison covers names, values, order
    // and number.
    for (int i = 0; i < kq_field_getnbkey(field); ++i)
        keys.push_back(std::string(kq_field_getindexedkeyname(field, i)) + "=" + kq_field_getindexedkeyvalue(field, i));
    return keys;
}

// The inserted project field starts with one key and stays at index 0; the export adds its empty
// field behind it at index 1.
TEST_F(KqBaseedLevel, ExportingALevelWithoutAFieldAppendsAnEmptyProjectField)
{
    kq_baseed_insertfield();
    kq_baseed_exportbasefield(level);
    ASSERT_EQ(kq_baseed_getnbfield(), 2);
    EXPECT_EQ(kq_field_getnbkey(kq_baseed_getindexedfield(1)), 0);
    EXPECT_EQ(kq_field_getnbkey(kq_baseed_getindexedfield(0)), 1) << "a field without the key never matches";
}

// The level's "door" matches the project's "Door" whatever the case. The matching field is removed
// and the level's is added at the end, so the count stays 2, "guard" moves to index 0 and "door"
// lands at index 1.
TEST_F(KqBaseedLevel, ExportReplacesTheProjectFieldOfTheSameValue)
{
    for (const char* value : {"Door", "guard"}) {
        kq_baseed_insertfield();
        kq_field_insertkey(kq_baseed_getindexedfield(kq_baseed_getnbfield() - 1), "kq_baseed_field", value, "");
    }
    kq_base_setfield(level, fieldof({{"kq_baseed_field", "door"}, {"speed", "3"}}));
    kq_baseed_exportbasefield(level);
    ASSERT_EQ(kq_baseed_getnbfield(), 2);
    EXPECT_EQ(kq_field_getnamedkeyvalue(kq_baseed_getindexedfield(0), "kq_baseed_field"), std::string("guard"));
    EXPECT_EQ(keysof(kq_baseed_getindexedfield(1)), (std::vector<std::string>{"kq_baseed_field=door", "speed=3"}));
    // Index 1 is the speed key; its control text must survive the export too.
    EXPECT_STREQ(kq_field_getindexedkeycontrol(kq_baseed_getindexedfield(1), 1), "ctl");
}

TEST_F(KqBaseedLevel, ImportCopiesTheKeysOfTheChosenProjectField)
{
    for (const char* value : {"zeta", "alpha"}) {
        kq_baseed_insertfield();
        kq_tfield* field = kq_baseed_getindexedfield(kq_baseed_getnbfield() - 1);
        // The new project field already has this key, so it is set and not inserted; with life
        // added, each field has two keys.
        kq_field_setnamedkeyvalue(field, "baseed_field", value);
        kq_field_insertkey(field, "life", value, "");
    }
    kq_base_setfield(level, fieldof({{"old", "1"}}));
    // Entries are offered in project order, zeta then alpha, so choice 1 is alpha. Its keys
    // replace the level's old one and are not added to it.
    basic_dialogs.choices = {1};
    kq_baseed_importbasefield(level);
    EXPECT_EQ(basic_dialogs.titles, std::vector<std::string>{"Select field"});
    EXPECT_EQ(basic_dialogs.listflags, std::vector<int>{1});
    EXPECT_EQ(basic_dialogs.entries, (std::vector<std::string>{"zeta", "alpha"}));
    EXPECT_EQ(keysof(kq_base_getfield(level)), (std::vector<std::string>{"baseed_field=alpha", "life=alpha"}));

    // The choices are used up, so this call changes nothing and the two imported keys stay.
    kq_baseed_importbasefield(level);  // cancelled
    EXPECT_EQ(kq_field_getnbkey(kq_base_getfield(level)), 2);
}

TEST_F(KqBaseedLevel, AnEditedFieldLeftEmptyIsDropped)
{
    // A level without a field is given one to edit; it is left without keys, so the level must end
    // with a null field and not an empty one. A field that still has a key after the edit is kept,
    // as the second half shows.
    kq_baseed_editbasefield(level);
    EXPECT_EQ(kq_base_getfield(level), nullptr);
    kq_base_setfield(level, fieldof({{"a", "1"}}));
    kq_baseed_editbasefield(level);
    EXPECT_EQ(keysof(kq_base_getfield(level)), std::vector<std::string>{"a=1"});
}

// ---- Scene import -------------------------------------------------------------------------------

class KqBaseedSceneImport : public KqBaseedLevelTest {
protected:
    // The import takes the scene over: no test frees it, and a test that imports twice makes a new
    // scene for the second run.
    kq_tscn3d* scene = nullptr;

    void SetUp() override
    {
        KqBaseedLevelTest::SetUp();
        scene = kq_scn3d_new();
    }

    // A box object of that name, centre, half sizes and colour.
    void box(const char* name, float x, float y, float z, float hx, float hy, float hz, int red = 0, int green = 0,
             int blue = 0)
    {
        kq_scn3d_createbox(scene, name, 0, 0, 255, red, green, blue, x, y, z, hx, hy, hz);
    }

    // An empty object; boxes made after it would drop it when they check the scene.
    void marker(const char* name, float x, float y, float z) { kq_scn3d_insertobj3d(scene, name, x, y, z); }
};

// An object's name decides what it becomes: a prefix for the kind, then the level object's name,
// then for some kinds a model, key index or node name. The boxes are made before the empty
// markers, which a later box would drop.
TEST_F(KqBaseedSceneImport, MarkerObjectsBecomeLevelObjects)
{
    // Only this model exists, so actor-guard01-soldier can be made and actor-hero-knight cannot.
    kq_base_insertmodel(level, "soldier");
    // The upper-case prefix must be accepted like the lower-case one below. The name "ambient" is
    // what makes this light an ambient one; lamp01 stays an ordinary light.
    box("LIGHT_ambient", 1, 2, 3, 4, 4, 4, 10, 20, 30);
    box("light_lamp01", 5, 6, 7, 1, 1, 1, 200, 100, 50);
    box("eventbox_gate", 0, 20, 0, 10, 20, 5);
    marker("actor-hero-knight", 1, 1, 1);
    marker("actor-guard01-soldier", 8, 9, 10);
    // The last part is a key index, not a count: index 4 needs keys 0 to 4, so the path gets five
    // and the position goes into the last.
    marker("path-p1-4", 11, 12, 13);
    // Growing the path up to this index would ask for two billion keys. The path itself is still
    // made, but stays empty.
    marker("path-far-2000000000", 0, 0, 0);
    // This prefix also starts with "path", yet it must make a node in a path-finding graph and not
    // a key in a path.
    marker("pathfind-village-node7", 14, 15, 16);
    marker("unknown-thing-1", 0, 0, 0);
    kq_baseed_importassetfromscn3d(level, scene);

    ASSERT_EQ(kq_base_getnblight(level), 2);
    kq_tlight* ambient = kq_base_getnamedlight(level, "ambient");
    ASSERT_NE(ambient, nullptr);
    EXPECT_NE(kq_light_isambient(ambient), 0);
    EXPECT_NE(kq_light_isactor(ambient), 0);
    int r = 0, g = 0, b = 0;
    kq_light_getcolor(ambient, &r, &g, &b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{10, 20, 30}));
    float x = 0, y = 0, z = 0;
    kq_light_getfirstpos(ambient, &x, &y, &z);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{1, 2, 3}));
    // The radius is the length of the half-size vector: for 4, 4, 4 it is 4 x sqrt(3), about 6.93.
    EXPECT_NEAR(kq_light_getradius(ambient), 4.0f * std::sqrt(3.0f), 1e-3f);
    EXPECT_EQ(kq_light_isambient(kq_base_getnamedlight(level, "lamp01")), 0);

    EXPECT_EQ(kq_base_getnbactor(level), 1) << "no model knight: no hero";
    kq_tactor* guard = kq_base_getnamedactor(level, "guard01");
    ASSERT_NE(guard, nullptr);
    kq_actor_getfirstpos(guard, &x, &y, &z);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{8, 9, 10}));

    kq_tpath* path = kq_base_getnamedpath(level, "p1");
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(kq_path_getnbkey(path), 5);
    int a1 = 0, a2 = 0, a3 = 0;
    kq_path_getkey(path, 4, &x, &y, &z, &a1, &a2, &a3);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{11, 12, 13}));
    kq_tpath* far = kq_base_getnamedpath(level, "far");
    ASSERT_NE(far, nullptr);
    EXPECT_EQ(kq_path_getnbkey(far), 0) << "a key index beyond the cap adds no keys";

    kq_tpathfind* village = kq_base_getnamedpathfind(level, "village");
    ASSERT_NE(village, nullptr);
    const int node = kq_pathfind_getnamednode(village, "node7");
    // The graph was created by the import, so its first node has index 0.
    ASSERT_EQ(node, 0);
    kq_pathfind_getnodepos(village, node, &x, &y, &z);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{14, 15, 16}));

    kq_teventbox* gate = kq_base_getnamedeventbox(level, "gate");
    ASSERT_NE(gate, nullptr);
    kq_eventbox_getfirstpos(gate, &x, &y, &z);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{0, 20, 0}));
    // The event box takes the half sizes as they are, not the full extents of 20, 40 and 10.
    kq_eventbox_getsize(gate, &x, &y, &z);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{10, 20, 5}));
}

// Objects are matched by name, so a second import changes what is there and adds no twins. The
// same holds for the guard, which was in the level before the first import.
TEST_F(KqBaseedSceneImport, ASecondImportUpdatesTheObjectsItMade)
{
    kq_base_insertmodel(level, "soldier");
    kq_base_insertmodel(level, "archer");
    kq_base_insertactor(level, "guard", 0, 0, 0, 0, 1, 2, 3);
    box("eventbox_gate", 1, 1, 1, 1, 1, 1);
    marker("actor-guard-archer", 4, 5, 6);
    // Index 1 makes a path of two keys. The second scene names only key 0, which must be rewritten
    // without shortening the path, so two keys remain.
    marker("path-p-1", 1, 0, 0);
    kq_baseed_importassetfromscn3d(level, scene);
    // The first scene now belongs to the import, so the pointer is replaced and not freed.
    scene = kq_scn3d_new();
    box("eventbox_gate", 2, 2, 2, 3, 3, 3);
    marker("path-p-0", 2, 0, 0);
    kq_baseed_importassetfromscn3d(level, scene);

    ASSERT_EQ(kq_base_getnbactor(level), 1);
    kq_tactor* guard = kq_base_getnamedactor(level, "guard");
    // The marker names another model than the one the guard had, so the existing actor is switched
    // to it.
    EXPECT_STREQ(kq_actor_getmodelname(level, guard), "archer");
    EXPECT_EQ(kq_base_getnbpath(level), 1);
    EXPECT_EQ(kq_path_getnbkey(kq_base_getnamedpath(level, "p")), 2);
    ASSERT_EQ(kq_base_getnbeventbox(level), 1);
    float x = 0, y = 0, z = 0;
    kq_eventbox_getsize(kq_base_getnamedeventbox(level, "gate"), &x, &y, &z);
    EXPECT_EQ((std::vector<float>{x, y, z}), (std::vector<float>{3, 3, 3}));
}

// ---- Optimisation dialogs ----------------------------------------------------------------------------

TEST_F(KqBaseedLevel, TheTextureLimitsAreOfferedLargestFirst)
{
    // The limits halve from entry to entry: 2048 >> 3 = 256 is the fourth, and 2048 >> 8 = 8 is
    // the ninth and last.
    basic_dialogs.choices = {3};
    level_dialogs.values = {16};
    kq_baseed_optimizetexture(level);
    ASSERT_EQ(basic_dialogs.entries.size(), 9u);
    EXPECT_EQ(basic_dialogs.entries[0], "Texture size optimization = 2048");
    EXPECT_EQ(basic_dialogs.entries[3], "Texture size optimization = 256");
    EXPECT_EQ(basic_dialogs.entries[8], "Texture size optimization = 8");
    EXPECT_EQ(basic_dialogs.listflags, std::vector<int>{0});
    EXPECT_EQ(level_dialogs.modified, std::vector<std::string>{"Number of colors"});

    // The record is emptied so that the next check sees only the second call. With no choice left
    // the list is cancelled, and the number of colours must not be asked for.
    level_dialogs.modified.clear();
    kq_baseed_optimizetexture(level);  // cancelled
    EXPECT_TRUE(level_dialogs.modified.empty());
}

TEST_F(KqBaseedLevel, GeometryModesAreOfferedInOrder)
{
    // The position in this list is what the choice returns, so the order matters: 2 is the
    // triangle fan. Only the entries offered are checked here, not the geometry made.
    basic_dialogs.choices = {2};
    kq_baseed_generategeom(level);
    EXPECT_EQ(level_dialogs.listentries, (std::vector<std::string>{"None", "Triangle list", "Triangle fan",
                                                                   "Triangle strip", "Triangle fan and strip"}));
}

} // namespace
