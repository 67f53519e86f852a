/*
 * Takes WGMiniGame from its configuration file through level loading, Install and Render, and
 * checks the sprite sets, blob shadow, saturation script and WGUtils helpers along the way. A test
 * writes small files through the fixture, loads a TestGame from them and reads the resulting
 * engine state directly. Data flows from g.cfg, which names a level and a directory, to the list
 * files in that directory, and from there to sprite sets, fonts and pictures. The tests call Load,
 * then Install, then Render. The application, its singletons and the engine's draw state are
 * shared globals, so the fixture tears down what a loaded game leaves behind.
 */
#include "framework/wg_minigame.h"

#include <string>

#include "engine/eng3d/kq_eng3d.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_packfile.h"
#include "engine/script/kq_zad.h"
#include "engine/render/kq_render.h"
#include "engine/level/kq_base.h"
#include "framework/wg_debug.h"
#include "framework/wg_spritesetmanager.h"
#include "framework/wg_utils.h"
#include "tests/framework/kq_framework_fixture.h"
#include "tests/support/kq_printed.h"
#include "tests/support/kq_zadasm.h"

namespace {

// The two names are put in place before Load, which works from them. An empty level name leaves
// the choice to the configuration's LevelFile key, while a name given here wins over that key.
class TestGame : public WGMiniGame {
public:
    explicit TestGame(const char* config, const char* level = "") : WGMiniGame(SOLO)
    {
        m_sConfigFileName.copy(config);
        m_sLevelFileName.copy(level);
    }
};

class MiniGameTest : public KqFrameworkTest {
protected:
    void SetUp() override
    {
        KqFrameworkTest::SetUp();
        startapp();
        // With 0 a level name ends in "_wii.wld" after Load, with 1 in "_wii.bse". The fixture's
        // level is written for 0, so a test that changes the setting needs another file name.
        app->LoadAllFromBase(0);
    }

    // Loads a mini game of that configuration and deletes it when the test ends.
    TestGame* load(const char* config, const char* level = "")
    {
        auto* game = new TestGame(config, level);
        // The first lambda runs the load and the second is kept for the end of the test. Both
        // capture the raw pointer, so a test that uses this helper must not delete the game
        // itself.
        use([game] { game->Load(); },
            [game] {
                // Several tests load without calling Install, and their base has nothing to
                // uninstall.
                if (kq_base_isinstalled(game->m_pBase)) game->Uninstall();
                delete game;
                WGApp* a = g_pApp;
                // Drops the per-game singletons, such as WGDebug, so that the next test starts
                // without them. It goes through the application and not through the game, which is
                // already deleted here.
                a->AfterGameUninstall();
            });
        return game;
    }

    // Writes the smallest setup that loads: a configuration and a level holding one white picture,
    // "Atlas", which the sprite sets below use as their texture. Tests that need more keys write
    // g.cfg again afterwards and replace this one.
    void writeroom(const char* directory = "config/G")
    {
        write("g.cfg", kq_fieldtext({{"LevelFile", "levels/Room.bse"}, {"Directory", directory}}));
        // The configuration says Room.bse, but Load looks for the name it derives from that,
        // Room_wii.wld, so the level is stored under the derived name.
        writelevel("levels/Room_wii.wld", {kq_blobpicture("Atlas", 8, {255, 255, 255})});
    }
};

TEST_F(MiniGameTest, LevelFileNamesFollowTheLevelKind)
{
    // The ending is cut and a new one added: "a/b.c.d" loses ".c.d", not just ".d", and becomes
    // "a/b_wii.wld". A name without a dot, "Menu", simply gets the ending.
    const struct {
        const char* given;
        int loadall;
        const char* named;
    } cases[] = {{"levels/Menu.bse", 0, "levels/Menu_wii.wld"},
                 {"levels/Menu.bse", 1, "levels/Menu_wii.bse"},
                 {"a/b.c.d", 0, "a/b_wii.wld"},
                 {"Menu", 0, "Menu_wii.wld"}};
    for (const auto& c : cases) {
        app->LoadAllFromBase(c.loadall);
        // No such configuration exists, so the name passed in is the sole source of the level
        // name. The game is never installed and can be deleted directly.
        auto* game = new TestGame("missing.cfg", c.given);
        game->Load();
        EXPECT_STREQ(game->m_sLevelFileName.buffer, c.named) << c.given;
        // A missing level gives an empty level with an empty world.
        ASSERT_NE(game->m_pBase, nullptr);
        EXPECT_NE(kq_base_getworld3d(game->m_pBase), nullptr);
        delete game;
    }
}

TEST_F(MiniGameTest, ConfigurationKeysAndTheirDefaults)
{
    // Fov is left out here and reads as 0. Saturation "0" counts as not set and gives the default
    // of 200, whereas the -1 in b.cfg is kept as it is.
    write("a.cfg", kq_fieldtext({{"LevelFile", "levels/X.bse"}, {"Saturation", "0"}, {"ShadowSprite", "Blob"}}));
    write("b.cfg", kq_fieldtext({{"Fov", "45"}, {"Saturation", "-1"}, {"AmbiantGreen", "7"}}));
    auto* a = new TestGame("a.cfg", "levels/Set.bse");
    a->Load();
    EXPECT_STREQ(a->m_sLevelFileName.buffer, "levels/Set_wii.wld") << "a level set by the game stays";
    EXPECT_EQ(a->m_fCamFov, 0.0f);
    EXPECT_EQ(a->m_iSaturation, 200);
    EXPECT_STREQ(a->m_sShadowSpriteName.buffer, "Blob");
    delete a;
    TestGame* b = new TestGame("b.cfg");
    b->Load();
    EXPECT_EQ(b->m_fCamFov, 45.0f);
    EXPECT_EQ(b->m_iSaturation, -1);
    EXPECT_EQ(b->m_iAmbiantGreen, 7);
    EXPECT_EQ(b->m_iMinigameCounter, 0);
    delete b;
}

TEST_F(MiniGameTest, InstallSetsTheFloorShadowAndMakesThePerGameObjects)
{
    writeroom();
    TestGame* game = load("g.cfg");
    game->Install();
    kq_tbase* base = game->m_pBase;
    EXPECT_EQ(kq_base_getshadowrender(base, 0), 19);
    EXPECT_STREQ(kq_base_getshadowmaterialname(base, 0), "Orvalis_Plancher");
    int alpha = 0, red = 0, green = 0, blue = 0;
    kq_base_getshadowcolor(base, 0, &alpha, &red, &green, &blue);
    EXPECT_EQ((std::vector<int>{alpha, red, green, blue}), (std::vector<int>{255, 64, 64, 64}));
    // These start at 0, so the -1 read back for y must come from Install. It is the floor height
    // at which the blob shadow test finds its decal.
    float x = 0, y = 0, z = 0;
    kq_base_getshadowpos(base, 0, &x, &y, &z);
    EXPECT_EQ(y, -1.0f);
    // The global settings, as the last of each stands.
    EXPECT_EQ((std::vector<int>(base->globalshadowplanecolor, base->globalshadowplanecolor + 4)),
              (std::vector<int>{255, 125, 125, 125}));
    EXPECT_EQ((std::vector<int>(base->globalshadowcolor, base->globalshadowcolor + 4)), (std::vector<int>{255, 64, 64, 64}));
    EXPECT_EQ(base->globalshadowplanerender, 19);
    EXPECT_EQ(base->globalshadowplanematerial, 2);
    EXPECT_EQ(base->globalshadowprecision, 3.0f);
    EXPECT_EQ(base->globalshadowdistancelod1, 0.0f);
    EXPECT_EQ(base->globalshadowdistancelod2, 1000000.0f);
    EXPECT_EQ(game->m_pSaturateScript, nullptr) << "no class saturate";
    // The fallback of -1 differs from both 0 and 1, so a key that Install did not write would show
    // up here.
    EXPECT_EQ(kq_field_getnamedkeyint(kq_sys_getfield(), "render_shadow", -1), 1);
    EXPECT_GE(game->GetMaterialIndex("Atlas"), 0);
    // An unknown name gives 0, not a negative number. A caller therefore can't tell a missing
    // material from the one at index 0 by the result alone.
    EXPECT_EQ(game->GetMaterialIndex("NoSuchMaterial"), 0);

    // A per-game object asked for after the mini game's end is a fresh one.
    WGDebug* debug = WGDebug::peeksingleton();
    ASSERT_NE(debug, nullptr);
    app->AfterGameUninstall();
    EXPECT_EQ(WGDebug::peeksingleton(), nullptr);
    EXPECT_NE(WGDebug::getsingleton(), nullptr);
}

TEST_F(MiniGameTest, SpriteSetsLoadInOrderOnceAndScaled)
{
    writeroom();
    // "One" is listed twice, as 1 and 3, to show that a repeated set does no harm. The path, the
    // name and the extension are joined, so entry 1 becomes "s/One.cfg", which is also the key the
    // set is found by.
    write("config/G/SpriteSets.cfg", kq_fieldtext({{"SPRITESET_COUNT", "3"}, {"SPRITESET_PATH", "s/"},
                                                   {"SPRITESET_EXT", ".cfg"}, {"1", "One"}, {"2", "Two"}, {"3", "One"}}));
    // Sprite 1 has an empty name in the middle of the list, and sprite 2 must still load after it.
    write("s/One.cfg", kq_fieldtext({{"SpriteCount", "3"}, {"TextureSize", "512"}, {"TextureName", "Atlas"},
                                     {"SpriteName0", "Button"}, {"Sprite0", "10,20,30,40"}, {"SpriteBorder0", "4,8,6,10"},
                                     {"SpriteName1", ""}, {"Sprite1", "1,1,1,1"},
                                     {"SpriteName2", "Other"}, {"Sprite2", "2,2,2,2"}}));
    // Same sprite name as in One.cfg but for its case, and no TextureSize. It shows both which set
    // wins a lookup and what an unscaled sprite looks like.
    write("s/Two.cfg", kq_fieldtext({{"SpriteCount", "1"}, {"TextureName", "Atlas"},
                                     {"SpriteName0", "button"}, {"Sprite0", "10,20,30,40"}}));
    load("g.cfg");
    WGSpriteSetManager* sets = WGSpriteSetManager::getsingleton();
    ASSERT_NE(sets->GetSpriteSet("s/One.cfg"), nullptr);
    EXPECT_EQ(sets->GetSpriteSet("S/one.cfg"), nullptr) << "set names compare exactly";
    // Unlike set names, sprite names are matched without regard to case: "BUTTON" finds "Button".
    WGSprite* button = sets->GetSprite("BUTTON");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button, sets->GetSpriteSet("s/One.cfg")->GetSprite("button")) << "the first set's sprite wins";
    // Coordinates are scaled by 256 / TextureSize. For 512 that is one half, so "10,20,30,40"
    // becomes x 5, y 10, width 15 and height 20.
    EXPECT_EQ(button->GetX(), 5.0f);
    EXPECT_EQ(button->GetY(), 10.0f);
    EXPECT_EQ(button->GetWidth(), 15.0f);
    EXPECT_EQ(button->GetHeight(), 20.0f);
    EXPECT_STREQ(button->GetTextureName(), "Atlas");
    const WGSpriteBorder& border = button->GetBorder();
    // The border key is read as left, top, right, bottom and is scaled by the same half:
    // "4,8,6,10" becomes 2, 4, 3, 5.
    EXPECT_EQ((std::vector<float>{border.left, border.top, border.right, border.bottom}), (std::vector<float>{2, 4, 3, 5}));
    EXPECT_EQ(sets->GetSpriteSet("s/Two.cfg")->GetSprite("button")->GetX(), 10.0f) << "no texture size: unscaled";
    EXPECT_NE(sets->GetSprite("Other"), nullptr);
    // Loading a set that is already held gives back the one registered under that path. A file
    // that can't be found gives null and leaves no entry behind, as the next two checks show.
    EXPECT_EQ(sets->LoadSpriteSet("s/One.cfg", nullptr), sets->GetSpriteSet("s/One.cfg"));
    EXPECT_EQ(sets->LoadSpriteSet("s/Missing.cfg", nullptr), nullptr);
    EXPECT_EQ(sets->GetSpriteSet("s/Missing.cfg"), nullptr);
}

// Damaged configuration files load cleanly: what can be found loads, nothing else is walked.
TEST_F(MiniGameTest, DamagedConfigurationLoadsCleanly)
{
    writeroom();
    const std::string longname(600, 'n');
    // The count is the largest int, so stepping through every number up to it would hang the test.
    // Entry 2 is a name of 600 characters, far longer than a usual file name.
    write("config/G/SpriteSets.cfg", kq_fieldtext({{"SPRITESET_COUNT", "2147483647"}, {"SPRITESET_PATH", "s/"},
                                                   {"SPRITESET_EXT", ".cfg"}, {"1", "Huge"}, {"2", longname}}));
    // Damages one set in several ways: a huge count, a size and coordinates that are not numbers,
    // and overlong names. "Far" sits at index 7 with nothing between it and index 0, and must
    // still be found.
    write("s/Huge.cfg", kq_fieldtext({{"SpriteCount", "2000000000"}, {"TextureSize", "many"}, {"TextureName", longname},
                                      {"SpriteName0", longname}, {"Sprite0", "a,b,c,d"}, {"SpriteName7", "Far"}}));
    write("config/G/Bitmaps.cfg", kq_fieldtext({{"BITMAP_COUNT", "-5"}}));
    write("config/G/Fonts.cfg", kq_fieldtext({{"FONT_COUNT", "lots"}}));
    load("g.cfg");
    WGSpriteSetManager* sets = WGSpriteSetManager::getsingleton();
    ASSERT_NE(sets->GetSpriteSet("s/Huge.cfg"), nullptr);
    ASSERT_NE(sets->GetSprite("Far"), nullptr);
    // "Far" has no Sprite7 key, so its position stays 0.
    EXPECT_EQ(sets->GetSprite("Far")->GetX(), 0.0f);
}

// The per-directory lists load the numbered keys they hold and nothing for the numbers between:
// no file named by the path and extension alone is tried, and no picture without a name is laid in
// the level.
TEST_F(MiniGameTest, ListsLoadTheirNumberedKeysAlone)
{
    writeroom();
    // Keys 6 and 2 stand in the file in the wrong order on purpose. Loading follows the numbers,
    // so One.cfg comes before Two.cfg.
    write("config/G/SpriteSets.cfg", kq_fieldtext({{"SPRITESET_COUNT", "6"}, {"SPRITESET_PATH", "s/"},
                                                   {"SPRITESET_EXT", ".cfg"}, {"6", "Two"}, {"2", "One"}}));
    // Both sets hold a sprite called "First". As the first loaded set wins a lookup, the one
    // returned later reveals the loading order.
    write("s/One.cfg", kq_fieldtext({{"SpriteCount", "1"}, {"TextureName", "Atlas"}, {"SpriteName0", "First"}}));
    write("s/Two.cfg", kq_fieldtext({{"SpriteCount", "1"}, {"TextureName", "Atlas"}, {"SpriteName0", "First"}}));
    write("config/G/Fonts.cfg", kq_fieldtext({{"FONT_COUNT", "4"}, {"BITMAP_PATH", "bitmaps/"}, {"BITMAP_EXT", ".qlx"},
                                              {"FONT_PATH", "f/"}, {"FONT_EXT", ".cfg"}, {"3", "Glyphs"}}));
    write("f/Glyphs.cfg", kq_fieldtext({{"Compressed", "0"}}));
    write("config/G/Bitmaps.cfg", kq_fieldtext({{"BITMAP_COUNT", "3"}, {"BITMAP_PATH", "bitmaps/"},
                                                {"BITMAP_EXT", ".qlx"}, {"3", "Picture"}}));
    // The sound and particle lists exist but are empty, so they add no files to the load whose
    // output is searched below.
    write("config/G/Sounds.cfg", kq_fieldtext({{"NumSounds", "0"}}));
    write("config/G/Particles.cfg", kq_fieldtext({{"PARTICLES_COUNT", "0"}}));
    TestGame* game = nullptr;
    // Collects what is printed while the game loads. An attempt at a file for one of the gaps,
    // such as "s/.cfg", would leave a "not found" message in it.
    const std::string printed = kq_printed([&] { game = load("g.cfg"); });
    EXPECT_EQ(printed.find("not found"), std::string::npos) << printed;
    WGSpriteSetManager* sets = WGSpriteSetManager::getsingleton();
    EXPECT_NE(sets->GetSpriteSet("s/One.cfg"), nullptr);
    EXPECT_EQ(sets->GetSprite("First"), sets->GetSpriteSet("s/One.cfg")->GetSprite("First")) << "key 2 loads first";
    std::vector<std::string> pictures;
    for (int i = 0; i < kq_base_getnbbitmap(game->m_pBase); ++i)
        pictures.emplace_back(kq_bitmap_getname(kq_base_getindexedbitmap(game->m_pBase, i)));
    // "Atlas" comes with the level, "Glyphs" from the font list and "Picture" from the bitmap
    // list. No .qlx file is written, yet a picture of each name is laid in the level. A number
    // without a key would show up here as an extra entry.
    EXPECT_EQ(pictures, (std::vector<std::string>{"Atlas", "Glyphs", "Picture"}));
}

TEST_F(MiniGameTest, EmptySpriteSetPathStopsTheLoad)
{
    writeroom();
    write("g.cfg", kq_fieldtext({{"LevelFile", "levels/Room.bse"}, {"Directory", "config/G"}, {"Fov", "30"},
                                 {"ShadowSprite", "Atlas"}}));
    write("config/G/SpriteSets.cfg", kq_fieldtext({{"SPRITESET_COUNT", "1"}, {"SPRITESET_PATH", ""}, {"1", "One"}}));
    TestGame* game = load("g.cfg");
    // The sprite sets load before the shadow. A load that stops at them leaves this name empty,
    // although g.cfg asks for "Atlas".
    EXPECT_TRUE(game->m_ShadowManager.m_sSpriteName.buffer[0] == '\0') << "the shadow is never loaded";
}

// A level script program with the class "saturate": its labels keep what the mini game hands
// them, and display counts its runs.
TEST_F(MiniGameTest, SaturationScriptGetsItsLevelAndDepth)
{
    // Each label that takes a value pops it from the stack into a class variable, which the test
    // can read back by its "saturate::" name. The variable shown has no other writer than display.
    kq_tgel* gel = kq_zadasm_load(R"(class saturate
dim level,int
dim depth,float
dim shown,int
label display
  add shown,1
  ret
label setlevel
  pop level
  ret
label setdepth
  pop depth
  ret
)");
    // The memory file must exist before the save, so that the program lands in memory. Its bytes
    // are copied into a string before the file is dropped, and the same steps follow for the
    // archive.
    kq_filememory_directcreate("saturate.gel");
    kq_zad_save(gel, "saturate.gel");
    const std::string program = kq_memoryfilebytes("saturate.gel");
    kq_filememory_uninstall("saturate.gel");
    // The assembled program is released before the game loads, so the class found later comes from
    // the archive and not from this copy.
    kq_zad_freelink(gel);
    ASSERT_FALSE(program.empty());
    kq_filememory_directcreate("saturate.gez");
    // Packs the program under the class name, since the game is given the archive and looks for
    // the class in it.
    kq_packfile_save("saturate.gez", "saturate", program.data(), 0, static_cast<int>(program.size()));
    write("scripts/Test.gez", kq_memoryfilebytes("saturate.gez"));
    kq_filememory_uninstall("saturate.gez");

    writeroom();
    write("g.cfg", kq_fieldtext({{"LevelFile", "levels/Room.bse"}, {"Directory", "config/G"},
                                 {"ScriptFile", "scripts/Test.gez"}}));
    TestGame* game = load("g.cfg");
    game->Install();
    ASSERT_NE(game->m_pSaturateScript, nullptr);
    // g.cfg has no Saturation key, so the script receives the default of 200.
    EXPECT_EQ(kq_zadasm_variable("saturate::level")->value.i, 200);
    EXPECT_EQ(kq_zadasm_variable("saturate::depth")->value.f, kq_driver_getznearlimit() + 10.0f);
    // Pins the near limit itself: 26 minus the added 10 means it is 16. Without this check a
    // changed limit would pass the comparison above unnoticed.
    EXPECT_EQ(kq_driver_getznearlimit() + 10.0f, 26.0f);
    game->Render();
    game->Render();
    // One run of display for each Render call, so two calls give 2.
    EXPECT_EQ(kq_zadasm_variable("saturate::shown")->value.i, 2);
}

// The blob shadow as the decal it lays: corners (world, in drawing order), their texture
// coordinates and the shader, as staged for the 3D engine.
struct Decal {
    std::vector<std::array<float, 5>> corners; // x, y, z, u, v
    int material, alpha, render;
};

// Reads the engine's own staging buffers, which describe the latest draw. Call it straight after
// RenderShadow, before anything else is staged. Vertices carry several texture coordinate sets,
// and the first one is taken.
Decal staged()
{
    Decal decal{};
    for (int i = 0; i < ptr_teng3d->nbstagedvertex; ++i) {
        const kq_teng3dvertex& c = ptr_teng3d->clipbufferb[i];
        decal.corners.push_back({c.x, c.y, c.z, c.u[0], c.v[0]});
    }
    const kq_teng3dshader& shader = ptr_trenderdirect->shader[0];
    decal.material = shader.material;
    decal.alpha = shader.alpha;
    decal.render = shader.render;
    return decal;
}

TEST_F(MiniGameTest, BlobShadowGrowsAndFadesWithHeight)
{
    writeroom();
    write("g.cfg", kq_fieldtext({{"LevelFile", "levels/Room.bse"}, {"Directory", "config/G"}, {"ShadowSprite", ""}}));
    write("config/G/SpriteSets.cfg", kq_fieldtext({{"SPRITESET_COUNT", "1"}, {"SPRITESET_PATH", "s/"},
                                                   {"SPRITESET_EXT", ".cfg"}, {"1", "Shadow"}}));
    write("s/Shadow.cfg", kq_fieldtext({{"SpriteCount", "1"}, {"TextureSize", "64"}, {"TextureName", "Atlas"},
                                        {"SpriteName0", "ShadowSprite"}, {"Sprite0", "16,8,32,16"}}));
    TestGame* game = load("g.cfg");
    game->Install();
    ASSERT_NE(game->m_ShadowManager.m_pShadowSprite, nullptr) << "an empty name takes \"ShadowSprite\"";
    const int material = game->GetMaterialIndex("Atlas");
    // In mode 1 the decal lies on the floor at -1 and follows the height. At 150 up the side
    // doubles to 200 and alpha halves to 127 (127.5 cut down). At 300 it reaches three times the
    // size and alpha 0, and higher points change nothing more. In mode 0 it stays at full size and
    // alpha, 1 below the point itself.
    const struct {
        int mode;
        float pointy;
        float size; // the decal's side for a shadow of size 100
        float y;
        int alpha;
    } cases[] = {{1, 0.0f, 100.0f, -1.0f, 255},     {1, -150.0f, 200.0f, -1.0f, 127}, {1, -300.0f, 300.0f, -1.0f, 0},
                 {1, -450.0f, 300.0f, -1.0f, 0},    {0, -150.0f, 100.0f, -151.0f, 255}};
    for (const auto& c : cases) {
        game->m_ShadowManager.RenderShadow(*game->m_pBase, kq_vector3d(10.0f, c.pointy, 20.0f), 100.0f,
                                           static_cast<WGShadowManager::_eProjectionMode>(c.mode), 0.0f, 0.0f);
        const Decal decal = staged();
        // Corners lie half a side from the centre at x 10, z 20.
        const float h = c.size / 2;
        // With a TextureSize of 64 the sprite is scaled by 256 / 64 = 4, so "16,8,32,16" becomes x
        // 64, y 32, width 128, height 64. The horizontal coordinate runs backwards: the corner at
        // the smaller x takes the right edge, 64 + 128.
        const std::vector<std::array<float, 5>> want = {{10 - h, c.y, 20 - h, 64 + 128, 32},
                                                         {10 + h, c.y, 20 - h, 64, 32},
                                                         {10 + h, c.y, 20 + h, 64, 32 + 64},
                                                         {10 - h, c.y, 20 + h, 64 + 128, 32 + 64}};
        EXPECT_EQ(decal.corners, want) << c.mode << " " << c.pointy;
        EXPECT_EQ(decal.alpha, c.alpha) << c.mode << " " << c.pointy;
        EXPECT_EQ(decal.material, material);
        EXPECT_EQ(decal.render, 18);
    }
}

TEST(UtilsTest, FieldsAnglesAndScale)
{
    // A full turn is 8192. The result lies above -4096 and up to 4096, so an exact half turn stays
    // positive. From 8000 to 100 the plain difference is -7900, and adding a turn gives 292.
    EXPECT_EQ(WGUtils::SmallestAngleBetween2Angles(0, 4096), 4096);
    EXPECT_EQ(WGUtils::SmallestAngleBetween2Angles(0, 4097), -4095);
    EXPECT_EQ(WGUtils::SmallestAngleBetween2Angles(8000, 100), 292);
    EXPECT_EQ(WGUtils::SmallestAngleBetween2Angles(100, 8000), -292);
    // Maps the range 0..10 onto 100..200 without clamping: 15 lies one and a half ranges up, so
    // the result is 100 + 150 = 250.
    EXPECT_EQ(WGUtils::Scale(0.0f, 10.0f, 100.0f, 200.0f, 15.0f), 250.0f);
    // The last argument is a position in a comma separated value, not a default, so a null field
    // gives 0 and not -1.
    EXPECT_EQ(WGUtils::GetIntFromField(nullptr, "k", -1), 0);
    EXPECT_EQ(WGUtils::GetStringFromField(nullptr, "k"), nullptr);
}

TEST_F(MiniGameTest, FieldElementsListEndsAndPictures)
{
    // Holds traps for the index search: a key that appears twice ("4"), one with a leading zero
    // ("04"), one with a letter in front ("x5") and one far beyond the others.
    write("f.cfg", kq_fieldtext({{"v", "3,7"}, {"COUNT", "1000000"}, {"FAR", "999999999"}, {"999999999", "e"}, {"4", "b"},
                                 {"1", "a"}, {"04", "c"}, {"x5", "d"}, {"4", "f"}}));
    kq_tfield* field = WGUtils::CreateFieldFromFile("f.cfg");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(WGUtils::GetIntFromField(field, "v", 1), 7);
    // "3,7" has no item at position 5, so the first one, 3, is returned.
    EXPECT_EQ(WGUtils::GetIntFromField(field, "v", 5), 3);
    EXPECT_EQ(WGUtils::GetListIndexes(field, "v", "", 1), std::vector<int>{1}) << "a count of 3 keeps index 4 out";
    // The indexes present in number order, each once, however far the last lies.
    EXPECT_EQ(WGUtils::GetListIndexes(field, "COUNT", "", 1), (std::vector<int>{1, 4}));
    EXPECT_EQ(WGUtils::GetListIndexes(field, "FAR", "", 1), (std::vector<int>{1, 4, 999999999}));
    // The count is a number of entries from the given start. Starting at 2 it drops index 1, and
    // the range moves up by one and still includes 999999999.
    EXPECT_EQ(WGUtils::GetListIndexes(field, "FAR", "", 2), (std::vector<int>{4, 999999999})) << "a count from 2 on";
    // A list without its count key is empty, whatever numbered keys the field holds.
    EXPECT_EQ(WGUtils::GetListIndexes(field, "none", "", 1), std::vector<int>{});
    // With several stems an index counts if one of them has it. "X" matches the key "x5" without
    // regard to case, which adds 5.
    EXPECT_EQ(WGUtils::GetListIndexes(field, "COUNT", {"", "X"}, 1), (std::vector<int>{1, 4, 5})) << "any stem's";
    // The caller owns a field made by CreateFieldFromFile and must free it.
    kq_field_free(field);
    EXPECT_EQ(WGUtils::CreateFieldFromFile("missing.cfg"), nullptr);

    // Opposite directions lie half a turn apart. Comparing the two leaves open which direction
    // counts as 0.
    EXPECT_EQ(WGUtils::ComputeYawAngle(0.0f, 1.0f) - WGUtils::ComputeYawAngle(0.0f, -1.0f), 4096);

    // A picture the level holds is returned as it is, and no file is read for it.
    kq_tbase* base = kq_base_new();
    kq_tbitmap* held = kq_blobpicture("Held", 8, {1, 2, 3});
    kq_base_insertbitmap(base, held);
    // The directory and extension are stripped before the lookup, so the path finds the picture
    // named "Held".
    EXPECT_EQ(WGUtils::LoadBitmap("bitmaps/Held.qlx", base, 1), held);
    EXPECT_EQ(WGUtils::LoadBitmap("bitmaps/Held.qlx", base, 1), held);
    // Nothing of this name is in the level or on disk. With a base given, a picture is made all
    // the same and inserted under the bare name "New".
    kq_tbitmap* standin = WGUtils::LoadBitmap("bitmaps/New.qlx", base, 1);
    ASSERT_NE(standin, nullptr);
    EXPECT_STREQ(kq_bitmap_getname(standin), "New");
    EXPECT_EQ(kq_base_getnamedbitmap(base, "New"), standin);
    kq_base_free(base);
    // Without a base and with 0 as the last argument, a missing file gives null.
    EXPECT_EQ(WGUtils::LoadBitmap("bitmaps/Missing.qlx", nullptr, 0), nullptr);

    kq_vector3d v(3.0f, 4.0f, 0.0f);
    EXPECT_FLOAT_EQ(v.Length(), 5.0f);
    v.BetterNormalize();
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    kq_vector3d zero;
    // A zero vector has no direction. It must stay zero, as dividing by its length would give NaN
    // and fail the check below.
    zero.BetterNormalize();
    EXPECT_EQ(zero.Length(), 0.0f);
}

} // namespace
