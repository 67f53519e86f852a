// The project field: the update's settings keys and standard modules, the field editor command, the
// asset import (all assets, by name, through the list, field errors and missing files) and the help.
#include <string>
#include <vector>

#include "engine/editor/kq_baseed_basic.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/engine/editor/kq_baseed_project_fixture.h"

namespace {

inline int asset_consolopened = 0;

// Hooked in as kq_winbox_consolcb, it counts how often the console is asked for, which lets tests
// check that a failure brings it up and a clean import does not.
inline int asset_consolhook(kq_tgelcontainer*, kq_tplugin*)
{
    ++asset_consolopened;
    return 0;
}

// Prepares the files and the project field that an import reads, and turns the results into lists
// of strings. A whole outcome, including its order, can then be compared in one check.
class KqBaseedAsset : public KqBaseedProjectTest {
protected:
    void SetUp() override
    {
        KqBaseedProjectTest::SetUp();
        asset_consolopened = 0;
        kq_plugin_callbackinsert("kq_winbox_consolcb", asset_consolhook);
        // The import matches this name against the level names in the project field, ignoring
        // case, so "level01" and "LEVEL01" both mean this level.
        kq_base_setname(level, "Level01");
        // The level stays the fixture's: the project lets go of it before it is freed.
        use([this] { ptr_tbaseed.base = level; }, [] { ptr_tbaseed.base = nullptr; });
    }

    // A scene of two parts, with keys for an animation, written to the file.
    void writebody(const char* file, int nbkey, const char* first = "torso")
    {
        // The scene is freed once saved, so whatever an import shows later was read from the file.
        // With nbkey 0 the file serves as a skin; the walk and run files get keys.
        kq_tscn3d* body = bodyscene({{first, 0.0f, 0.0f}, {"head", 2.0f, 2.0f}}, nbkey);
        kq_scn3d_save(body, file);
        kq_scn3d_free(body);
    }

    static void writepicture(const char* file, int sizex, int sizey)
    {
        // Tests recognise a picture by its size: 16 across means that it came from a file written
        // here, while the placeholder is 8 across.
        kq_tbitmap* picture = kq_bitmap_create("picture", sizex, sizey, 32);
        kq_bitmap_savetga(picture, file);
        kq_bitmap_free(picture);
    }

    void writeworld(const char* file, const char* name)
    {
        // The world's own name can differ from its file name, which lets a test prove that the
        // contents of the file arrived.
        kq_tworld3d* built = kq_world3d_new(name);
        kq_world3d_insertsector(built, sectorscene("room", {"stone"}));
        kq_world3d_save(built, file, nullptr);
        kq_world3d_free(built);
    }

    // The project field of these keys, in this order.
    static void declare(std::initializer_list<std::pair<const char*, const char*>> keys)
    {
        // The old pointer is overwritten, not freed, so call this while projectfield is null. Keys
        // may repeat, and their order matters: skin and anim lines belong to the model line before
        // them.
        ptr_tbaseed.projectfield = newfield(keys);
    }

    static std::vector<std::string> modulesettings(std::initializer_list<const char*> names)
    {
        // Builds "name|location|gexname|flags" for each match, in the order the names were asked
        // for. A missing module adds nothing and a doubled one adds two rows, so either shows up
        // in a comparison. The names are compared with case.
        std::vector<std::string> found;
        for (const char* name : names)
            for (int n = 0; n < kq_baseed_getnbbasic(); ++n)
                if (std::string(kq_baseed_basicname(ptr_tbaseed.basic[n])) == name) {
                    const kq_tbaseedbasic& b = ptr_tbaseed.basic[n];
                    found.push_back(std::string(name) + "|" + b.location + "|" + b.gexname + "|" + std::to_string(b.flags));
                }
        return found;
    }

    std::vector<std::string> anims(kq_tmodel* model) const
    {
        // Writes "run blend 1 into 0" for an animation that blends into animation 0 of the same
        // skin; -1 stands for none.
        std::vector<std::string> found;
        kq_tskin* skin = kq_model_getskin(model);
        for (int n = 0; n < kq_skin_getnbanim(skin); ++n)
            found.push_back(std::string(kq_skin_getanimname(skin, n)) + " blend " + std::to_string(kq_skin_getanimblend(skin, n)) +
                            " into " + std::to_string(kq_skin_getanimblendanim(skin, n)));
        return found;
    }

    static std::vector<std::string> groups(kq_tmodel* model)
    {
        // Each row is the group's name followed by the indexes of its animations, so "move 0 1" is
        // a group of the first two.
        std::vector<std::string> found;
        for (int g = 0; g < kq_model_getnbgroupanim(model); ++g) {
            const kq_tmodelgroupanim* group = kq_model_getindexedgroupanim(model, g);
            std::string text = group->name;
            for (int i = 0; i < group->nbindex; ++i) text += " " + std::to_string(group->index[i]);
            found.push_back(text);
        }
        return found;
    }
};

constexpr uint32_t ASSET_AUTOSAVE = KQ_BASEED_BASICAUTOSAVE;
// Compiled modules carry the autosave flag as well, so comparing with the compile flag alone would
// fail.
constexpr uint32_t ASSET_COMPILED = KQ_BASEED_BASICCOMPILE | KQ_BASEED_BASICAUTOSAVE;

// ---- Update -------------------------------------------------------------------------------------------

TEST_F(KqBaseedAsset, TheUpdateOfAnEmptyFieldAppendsTheSettingsAndTheStandardModulesWithTheirSettings)
{
    // The field exists but holds no keys, so every key and module found after the update was added
    // by it. The list below also fixes the order in which the keys are appended.
    declare({});
    kq_baseed_projectupdate();
    EXPECT_EQ(keysof(ptr_tbaseed.projectfield),
              (std::vector<std::string>{"kestrunedir=../..", "cachedtexturememory=0", "cachedtexturedir=textures",
                                        "cachedtexturepalettedmask=1", "cachedtextures3t1mask=1", "cachedtextures3t5mask=1",
                                        "cachedtexture16bitmask=1", "cachedtexture12bitmask=1", "cachedtexture15bitmask=0",
                                        "cachedtexture24bitmask=0", "cachedtexture32bitmask=0",
                                        "texturedir=resources/textures/", "level0=levels/level01.bse"}));
    EXPECT_STREQ(kq_field_getindexedkeycontrol(ptr_tbaseed.projectfield, 0), "string");
    EXPECT_STREQ(kq_field_getindexedkeycontrol(ptr_tbaseed.projectfield, 1), "bool");
    // The checks at both ends of the list fix the order too: each header comes directly before the
    // module of the same name, and the init pair closes the list at 62 and 63.
    ASSERT_EQ(kq_baseed_getnbbasic(), 64);
    EXPECT_STREQ(kq_baseed_basicname(ptr_tbaseed.basic[0]), "basic/ammo.geh");
    EXPECT_STREQ(kq_baseed_basicname(ptr_tbaseed.basic[1]), "basic/ammo.zad");
    EXPECT_STREQ(kq_baseed_basicname(ptr_tbaseed.basic[62]), "init.geh");
    EXPECT_STREQ(kq_baseed_basicname(ptr_tbaseed.basic[63]), "init.zad");
}

TEST_F(KqBaseedAsset, TheStandardModulesTakeTheEngineDirectoryAndTheirFlagsAndAreNotAddedTwice)
{
    // Both keys are already there, the first in different case. The update must use the directory
    // D and keep "mine.bse", not append its defaults beside them.
    declare({{"KestruneDir", "D"}, {"level0", "mine.bse"}});
    // This header matches a standard module except for its capitals. If the match heeded case, the
    // list would grow to 65; instead it keeps its place at index 0 and its flags of 0.
    addbasic("BASIC/Door.geh", "' mine\n", 0);
    kq_baseed_projectupdate();
    // The directory D leads to a location for a header such as ammo.geh and to a gexname for a
    // compiled module such as camera.zad. The base, player and init entries get neither, and
    // player.geh has no flags at all.
    EXPECT_EQ(modulesettings({"basic/ammo.geh", "basic/camera.zad", "basic/base.geh", "basic/base.zad", "basic/player.geh",
                              "basic/player.zad", "init.geh", "init.zad"}),
              (std::vector<std::string>{
                  "basic/ammo.geh|D/modules/ammo.geh||" + std::to_string(ASSET_AUTOSAVE),
                  "basic/camera.zad||D/modules/camera.gex|" + std::to_string(ASSET_COMPILED),
                  "basic/base.geh|||" + std::to_string(ASSET_AUTOSAVE),
                  "basic/base.zad|||" + std::to_string(ASSET_AUTOSAVE),
                  "basic/player.geh|||0",
                  "basic/player.zad|||" + std::to_string(ASSET_COMPILED),
                  "init.geh|||" + std::to_string(ASSET_AUTOSAVE),
                  "init.zad|||" + std::to_string(ASSET_AUTOSAVE),
              }));
    EXPECT_EQ(kq_baseed_getnbbasic(), 64) << "the project's own door header counts";
    EXPECT_EQ(flags(0), 0u);
    EXPECT_STREQ(kq_field_getnamedkeyvalue(ptr_tbaseed.projectfield, "level0"), "mine.bse");

    // Snapshots taken before a second update: running it again must change neither the keys nor
    // the modules nor their settings.
    const std::vector<std::string> keys = keysof(ptr_tbaseed.projectfield);
    const std::vector<std::string> settings = modulesettings({"basic/ammo.geh", "init.zad"});
    kq_baseed_projectupdate();
    EXPECT_EQ(keysof(ptr_tbaseed.projectfield), keys);
    EXPECT_EQ(kq_baseed_getnbbasic(), 64);
    EXPECT_EQ(modulesettings({"basic/ammo.geh", "init.zad"}), settings);
}

// ---- Field editor ---------------------------------------------------------------------------------

TEST_F(KqBaseedAsset, TheFieldEditorGivesANewFieldAndAnEmptiedFieldLeavesNone)
{
    // No project field has been declared, so the field handed to this hook was made by the
    // command. Once it holds a key, it becomes the project field.
    project_dialogs.edit = [](kq_tfield* field) {
        kq_field_insertkey(field, "texturedir", "tex", "string");
        return field;
    };
    kq_baseed_projecteditfield();
    ASSERT_NE(kq_baseed_projectgetfield(), nullptr);
    EXPECT_EQ(keysof(kq_baseed_projectgetfield()), std::vector<std::string>{"texturedir=tex"});

    // The hook now empties the existing field. A field without keys is not kept, so the project
    // ends up with a null pointer and not with an empty field.
    project_dialogs.edit = [](kq_tfield* field) {
        kq_field_deleteall(field);
        return field;
    };
    kq_baseed_projecteditfield();
    EXPECT_EQ(kq_baseed_projectgetfield(), nullptr);
}

// ---- Asset import -----------------------------------------------------------------------------------

TEST_F(KqBaseedAsset, AllAssetsBringsTheWorldTheModelWithSkinAnimationsGroupsAndBlendsAndTheBitmap)
{
    writeworld("level01.wld", "imported");
    writebody("hero.scn", 0);
    writebody("walk.scn", 3);
    writebody("run.scn", 4);
    writepicture("logo.tga", 16, 16);
    // The anim values are file, name, group, blend and, optionally, the animation to blend into.
    // No file is written for the last world: it belongs to a level named "other", and trying to
    // read it would end the import with an error.
    declare({{"world", "level01,level01.wld"},
             {"model", "hero,all,hero.mdl"},
             {"skin", "hero.scn"},
             {"anim", "walk.scn,walk,move,2"},
             {"anim", "run.scn,run,move,1,walk"},
             {"bitmap", "logo,logo.tga,all"},
             {"world", "other,other.wld"}});
    clearconsole();
    // The list spells this entry "All assets"; the lower-case form shows that names given directly
    // are matched without case.
    kq_baseed_projectimportasset("all assets");

    EXPECT_STREQ(kq_world3d_getname(kq_base_getworld3d(level)), "imported");
    EXPECT_EQ(kq_world3d_getnbsector(kq_base_getworld3d(level)), 1);
    kq_tmodel* hero = kq_base_getnamedmodel(level, "hero");
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(kq_skin_getscn3d(kq_model_getskin(hero), 0), nullptr);
    // The walk line names no animation to blend into and gets -1. The run line names walk, which
    // is stored as its index, 0.
    EXPECT_EQ(anims(hero), (std::vector<std::string>{"walk blend 2 into -1", "run blend 1 into 0"}));
    EXPECT_EQ(groups(hero), std::vector<std::string>{"move 0 1"});
    kq_tbitmap* logo = kq_base_getnamedbitmap(level, "logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(kq_bitmap_getsizex(logo), 16) << "the picture from the file, under its declared name";
    EXPECT_EQ(kq_base_getnbbitmap(level), 1);
    // With all assets the model and the bitmap are reported by their declared names. An import of
    // a single asset reports the files it reads instead, as the tests below show.
    EXPECT_EQ(lines(), (std::vector<std::string>{"Importing asset...", "level01.wld", "hero", "logo"}));
    EXPECT_EQ(asset_consolopened, 0);
}

TEST_F(KqBaseedAsset, TheListShowsTheDeclaredAssetsWithTheirMarksAgainAfterEachImportUntilCancelled)
{
    writebody("hero.scn", 0);
    writepicture("sky.tga", 16, 16);
    addmodels({"hero"});
    // The actor uses model 0, hero, which is why hero is marked in the list although its line says
    // "none".
    addactor("guard", 0);
    declare({{"world", "LEVEL01,w.wld"},
             {"world", "other,o.wld"},
             {"model", "hero,none"},
             {"skin", "hero.scn"},
             {"model", "ghost,other"},
             {"bitmap", "logo,logo.tga,level01"},
             {"bitmap", "sky,sky.tga,other"}});
    // Entries count from 0: the three fixed ones take 0 to 2, then come the world, hero, ghost,
    // logo and, at 7, sky. No choice is left for the second list, which ends the command.
    basic_dialogs.choices = {7};
    clearconsole();
    kq_baseed_projectimportasset(nullptr);

    EXPECT_EQ(basic_dialogs.titles, (std::vector<std::string>{"Select asset", "Select asset"}));
    EXPECT_EQ(basic_dialogs.listflags, (std::vector<int>{0, 0})) << "in key order";
    // The entries are those of the second list. The world of the other level is left out, and this
    // level's world appears under the level's own spelling, not as "LEVEL01". The logo is marked
    // because it is forced for this level, while sky is marked because it now exists.
    EXPECT_EQ(basic_dialogs.entries, (std::vector<std::string>{"All assets", "Wbuilder model", "Textures",
                                                               "World:Level01", "Model:hero (*)", "Model:ghost",
                                                               "Bitmap:logo (*)", "Bitmap:sky (*)"}))
        << "the list shown again after sky was made and imported";
    ASSERT_NE(kq_base_getnamedbitmap(level, "sky"), nullptr);
    EXPECT_EQ(kq_bitmap_getsizex(kq_base_getnamedbitmap(level, "sky")), 16);
    EXPECT_EQ(kq_base_getnamedmodel(level, "ghost"), nullptr) << "forced for another level only";
    EXPECT_EQ(lines(), (std::vector<std::string>{"Importing asset...", "sky.tga"}));
}

TEST_F(KqBaseedAsset, ANamedModelLineImportsWithOrWithoutUseAndTheLaterOfTwoKeysWins)
{
    // The two skins differ in the name of their first part, which is how the test tells which file
    // was used.
    writebody("first.scn", 0, "first");
    writebody("second.scn", 0, "second");
    writebody("walk.scn", 3, "second");
    // The flag names some other level, so nothing here forces hero into this one. Asking for the
    // model by name must import it all the same.
    declare({{"model", "hero,nowhere"},
             {"skin", "first.scn"},
             {"model", "hero,nowhere"},
             {"skin", "second.scn"},
             {"anim", "walk.scn,walk,move,3"}});
    // The order matters: the pass without an actor creates hero, and the second pass looks up its
    // index to place one. The second import meets an existing model and must still leave one walk
    // animation, not two.
    for (const bool used : {false, true}) {
        SCOPED_TRACE(used);
        if (used) addactor("guard", kq_base_getmodelindex(level, kq_base_getnamedmodel(level, "hero")));
        clearconsole();
        kq_baseed_projectimportasset("MODEL:Hero");
        kq_tmodel* hero = kq_base_getnamedmodel(level, "hero");
        ASSERT_NE(hero, nullptr);
        EXPECT_EQ(names(kq_skin_getscn3d(kq_model_getskin(hero), 0)), (std::vector<std::string>{"second", "head"}));
        EXPECT_EQ(anims(hero), std::vector<std::string>{"walk blend 3 into -1"});
        // Only second.scn is reported as a skin file, so the earlier of the two hero keys is
        // passed over, not imported and then replaced.
        EXPECT_EQ(lines(), (std::vector<std::string>{"Importing asset...", "second.scn", "walk.scn"}));
    }
    EXPECT_EQ(basic_dialogs.titles, std::vector<std::string>{}) << "a name shows no list";
}

TEST_F(KqBaseedAsset, FieldErrorsAndMissingFilesEndTheImportInRed)
{
    writebody("hero.scn", 0);
    // A leading "!" in the expected lines marks text printed in red, and consol is the number of
    // times the console must open. A missing world file prints its error without opening it, and
    // an unknown asset name prints nothing at all.
    const struct {
        std::vector<std::pair<const char*, const char*>> keys;
        const char* name;
        std::vector<std::string> printed;
        int consol;
    } cases[] = {
        {{{"model", "hero,all"}, {"anim", "walk.scn,walk,move,2"}}, "All assets",
         {"Importing asset...", "hero", "!Field error found."}, 1},
        {{{"world", "level01"}}, "World:level01", {"Importing asset...", "!Field error found."}, 1},
        {{{"world", "level01,gone.wld"}}, "World:level01",
         {"Importing asset...", "gone.wld", "!Error, file not found:", "gone.wld"}, 0},
        {{{"model", "hero,all"}, {"skin", "gone.scn"}}, "Model:hero",
         {"Importing asset...", "gone.scn", "!Error, file not found:", "gone.scn"}, 1},
        {{{"model", "hero,all"}, {"skin", "hero.scn"}, {"anim", "gone.scn,walk"}, {"bitmap", "logo,logo.tga,all"}},
         "All assets", {"Importing asset...", "hero", "!Error, file not found:", "gone.scn"}, 1},
        {{{"bitmap", "logo,gone.tga,all"}}, "Bitmap:logo", {"Importing asset...", "gone.tga", "!Error, file not found:", "gone.tga"}, 1},
        {{{"model", "hero,all"}}, "Model:nobody", {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.front().second);
        // Every case gets a field of its own, freed and set to null at the end of the loop. The
        // level is not reset in between, so models made by earlier cases may still be there.
        ptr_tbaseed.projectfield = kq_field_new();
        for (const auto& [name, value] : c.keys) kq_field_insertkey(ptr_tbaseed.projectfield, name, value, "");
        clearconsole();
        asset_consolopened = 0;
        kq_baseed_projectimportasset(c.name);
        EXPECT_EQ(lines(), c.printed);
        EXPECT_EQ(asset_consolopened, c.consol);
        kq_field_free(ptr_tbaseed.projectfield);
        ptr_tbaseed.projectfield = nullptr;
    }
}

TEST_F(KqBaseedAsset, TheImportNeedsALevelAndAFieldAndGoesToTheWorkingDirectoryFirst)
{
    kq_file_createdirectory("project");
    kq_file_setcurrentdirectory("project");
    // The skin is written inside the project directory and the current directory then goes back to
    // the root. The import can find hero.scn only if it changes to the working directory itself.
    writebody("hero.scn", 0);
    kq_file_setcurrentdirectory("/");
    kq_baseed_projectsetworkingdirectory("/project");
    declare({{"model", "hero,all"}, {"skin", "hero.scn"}});
    // Without a level the command must return early; the model count is read from the fixture's
    // level, which the editor no longer points at.
    ptr_tbaseed.base = nullptr;
    kq_baseed_projectimportasset("All assets");
    EXPECT_EQ(kq_base_getnbmodel(level), 0);

    ptr_tbaseed.base = level;
    // The directory is set to the root again so that the second import cannot profit from a change
    // made by the first call.
    kq_file_setcurrentdirectory("/");
    kq_baseed_projectimportasset("All assets");
    ASSERT_NE(kq_base_getnamedmodel(level, "hero"), nullptr);
    EXPECT_NE(kq_model_getskin(kq_base_getnamedmodel(level, "hero")), nullptr) << "the skin read in the project";
}

TEST_F(KqBaseedAsset, TexturesAreReadAgainFromTheTextureDirectoryWhenTheFieldNamesOne)
{
    kq_file_createdirectory("tex");
    writepicture("tex/stone.tga", 16, 16);
    // The file named here is never written, and "Textures" does not use it: pictures are looked up
    // in the texture directory by the bitmap's name, here tex/stone.tga.
    declare({{"bitmap", "stone,unused.tga,all"}});
    kq_baseed_projectimportasset("Textures");
    EXPECT_EQ(kq_bitmap_getsizex(kq_base_getnamedbitmap(level, "stone")), 8) << "the placeholder, without texturedir";

    // The field now names the directory, so the same command replaces the 8-pixel placeholder with
    // the 16-pixel picture.
    kq_field_insertkey(ptr_tbaseed.projectfield, "texturedir", "tex", "string");
    kq_baseed_projectimportasset("Textures");
    EXPECT_EQ(kq_bitmap_getsizex(kq_base_getnamedbitmap(level, "stone")), 16);
}

TEST_F(KqBaseedAsset, TheHelpPrintsItsLinesAndOpensTheConsole)
{
    const std::string printed = kq_printed(kq_baseed_projectfieldassethelp);
    std::vector<std::string> rows;
    // Cuts the text at each line break and drops whatever follows the last one: "a\nb\n" gives "a"
    // and "b". An empty first row means that the text starts with a line break.
    for (size_t start = 0, end; (end = printed.find('\n', start)) != std::string::npos; start = end + 1)
        rows.push_back(printed.substr(start, end - start));
    // This must stop the test on a mismatch, because the checks below index into the rows
    // directly.
    ASSERT_EQ(rows.size(), 23u);
    EXPECT_EQ(rows[0], "");
    EXPECT_EQ(rows[1], "Field asset quick help.");
    EXPECT_EQ(rows[14], "- autoloadconfig(flag) -> Automatic load and save configurations files (relative to the "
                        "project, flag=0 for off, flag=1 for on)");
    EXPECT_EQ(rows.back(), "- bitmap(bitmapname,bitmapfile,forceflag[all;basename]) -> Bitmap name, file location "
                           "and forceflag");
    EXPECT_EQ(asset_consolopened, 1);
}

} // namespace
