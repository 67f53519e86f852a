// The disc's texture cache files: one picture per name across the levels and models, and the
// validator's check that each cache file in the pack holds what the engine writes for its picture.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_str.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_base.h"
#include "tests/tools/datagen/datagen_fixture.h"
#include "tools/datagen/pack/datagen_caches.h"
#include "tools/datagen/validate/datagen_validate.h"
#include "tools/datagen/world/datagen_rooms.h"

namespace {

using DatagenCachesTest = DatagenTest;

bool readable(const std::string& member, void*)
{
    return kq_file_getsize(member.c_str()) > 0;
}

// A level file storing one 4 x 4 picture of that name, all of one colour (its world, made at load,
// has the engine's stand-in material).
void savelevel(const char* member, const char* picture, uint32_t argb)
{
    kq_tbase* level = kq_base_new();
    kq_tbitmap* stored = kq_bitmap_create(picture, 4, 4, 32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) kq_bitmap_setrawpixel(stored, x, y, argb);
    kq_base_insertbitmap(level, stored);
    const std::string bytes = datagen_savedbytes([level](const char* name) { kq_base_save(level, name); });
    kq_base_free(level);
    kq_filememory_directinstall(member, bytes.data(), static_cast<int>(bytes.size()));
}

datagen_tconfig minigame(const char* level)
{
    return {"config/Fixture.cfg", {{"LevelFile", level}}};
}

// The cache is keyed by the picture's name alone: a name that stands for other pixels in another
// level would show one level's picture in the other, so the data build fails on it.
TEST_F(DatagenCachesTest, ANameStandingForOtherPixelsInAnotherLevelFailsTheBuild)
{
    constexpr uint32_t RED = 0xFF0000FF, BLUE = 0xFFFF0000;
    const struct {
        uint32_t second;
        std::vector<std::string> errors;
    } cases[] = {
        {RED, {}},
        {BLUE, {"picture shadow of levels/B_wii.wld differs from the one of levels/A_wii.wld: one texture cache file cannot hold both"}},
    };
    for (const auto& c : cases) {
        savelevel("levels/A_wii.wld", "Shadow", RED);
        savelevel("levels/B_wii.wld", "shadow", c.second);
        datagen_ttables tables;
        tables.minigames = {minigame("levels/A"), minigame("levels/B")};
        std::vector<std::string> errors;
        std::vector<datagen_ttexture> textures = datagen_caches_textures(tables, readable, nullptr, errors);
        EXPECT_EQ(errors, c.errors);
        int shadows = 0;
        for (const datagen_ttexture& texture : textures)
            if (kq_str_cmpcase(texture.picture->name, "Shadow") == 0) {
                ++shadows;
                EXPECT_EQ(texture.where, "levels/A_wii.wld");
            }
        EXPECT_EQ(shadows, 1);
        datagen_caches_free(textures);
        kq_filememory_uninstall("levels/A_wii.wld");
        kq_filememory_uninstall("levels/B_wii.wld");
    }
}

// The pack's cache files of the dumbbell model hold what the engine writes; one holding another
// picture's textures fails the check, and so does a picture without one. (Memory files are found before the pack's.)
TEST_F(DatagenCachesTest, ACacheFileThatDoesNotHoldItsPicturesTexturesFailsTheCheck)
{
    std::string error;
    kq_tfilevirtual* mounted = datagen_validate_mount(KQ_DATA_OUT "/Pelvora.dat", error);
    ASSERT_NE(mounted, nullptr) << error;
    datagen_ttables tables;
    tables.entities = {{"config/Workout/HaltereLeft.cfg", {{"Name", "Haltere"}, {"Model", "models/Haltere.mdl"}}}};
    std::vector<std::string> errors;
    datagen_caches_check(tables, errors);
    EXPECT_EQ(errors, std::vector<std::string>{});

    std::string other;
    ASSERT_TRUE(datagen_validate_readfile(datagen_caches_member("Haltere_Plate").c_str(), other));
    const std::string bar = datagen_caches_member("Haltere_Bar");
    kq_filememory_directinstall(bar.c_str(), other.data(), static_cast<int>(other.size()));
    errors.clear();
    datagen_caches_check(tables, errors);
    EXPECT_EQ(errors, std::vector<std::string>{bar + ": does not hold the textures of Haltere_Bar (models/Haltere_wii.mdl)"});
    kq_filememory_uninstall(bar.c_str());

    savelevel("levels/A_wii.wld", "Uncached", 0xFF0000FF);
    tables.minigames = {minigame("levels/A")};
    errors.clear();
    datagen_caches_check(tables, errors);
    EXPECT_NE(std::find(errors.begin(), errors.end(), "textures_wii/Uncached.txc: missing, so the game would convert Uncached at every start"),
              errors.end());
    kq_filememory_uninstall("levels/A_wii.wld");
    kq_filevirtual_delete(mounted);
}

} // namespace
