// Feeds arbitrary bytes to the players' data readers: as one profile payload to the record reader
// (cut or padded to its length), as the profile save file on flash, both as it stands and wrapped in
// a valid save container, through the game's own load, and as the music and meal tables. Every
// field read must be within its range afterwards, and every table walks cleanly.
//
// Run with a corpus folder as its first argument: an empty folder is first seeded with a payload of
// filled profiles and tables of the form the game's data holds.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/kq_str.h"
#include "engine/files/kq_file.h"
#include "engine/kernel/kq_driver.h"
#include "game/PVException.h"
#include "game/PVMealManager.h"
#include "game/PVMusicManager.h"
#include "game/PVProfileManager.h"
#include "game/PVSessionManager.h"
#include "platform/nand.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

// The one input is installed under all three paths for a run, so the same bytes are parsed as the
// music table and as the meal tables.
constexpr const char* tables[] = {"config/Music/Music.cfg", "config/Meal/Meal.cfg", "config/Meal/Nutrition.cfg"};

// Host path of the profile save, set once by the initializer and overwritten with raw bytes in
// each run that gets past the size check.
std::string savefile;

// Aborts instead of using assert, so a broken range still ends the process in a build that defines
// NDEBUG.
void require(bool condition)
{
    if (!condition) std::abort();
}

// Order matters here: the history count is proved in range before the loop below uses it as its
// bound.
void checkprofile(const PVProfile& p, int slot)
{
    // The id must be the slot the record was read for, whatever the bytes say.
    require(p.GetID() == slot);
    // A zero in the last unit guarantees that the name ends inside its array.
    require(p.GetName()[PVProfile::NAME_UNITS - 1] == 0);
    require(p.GetNbHistoryCount() >= 0 && p.GetNbHistoryCount() <= PVProfile::MAX_HISTORY);
    require(p.GetSex() == SEX_MALE || p.GetSex() == SEX_FEMALE);
    require(p.GetAvatarSex() == SEX_MALE || p.GetAvatarSex() == SEX_FEMALE);
    require(p.GetAvatarSkin() >= SKIN_EUROPEAN && p.GetAvatarSkin() <= SKIN_ASIAN);
    require(p.GetAvatarKit() <= PVProfile::MAX_KIT);
    require(p.GetLanguage() >= 0 && p.GetLanguage() < WGApp::LANGUAGE_COUNT);
    require(p.GetGoalType() >= GOAL_LOOSE_WEIGHT && p.GetGoalType() <= GOAL_RELAX);
    require(p.GetNumMealDay() < PVProfile::MEAL_DAYS);
    const uint32_t musics = PVMusicManager::getsingleton()->GetNbMusics();
    // Zero passes even when the table gave no music: with a count of 0 no id is below it, so only
    // the second half can accept the record.
    require(p.GetMusicID() < musics || p.GetMusicID() == 0);
    require(p.GetSportsRoom() >= SPORTS_ROOM_CONTEMPORARY && p.GetSportsRoom() < SPORTS_ROOM_COUNT);
    require(p.GetCameraPosition() >= CAM_POS_LEFT_UP && p.GetCameraPosition() <= CAM_POS_RIGHT_DOWN);
    require(p.GetPreviousProfileID() < PVPROFILE_SLOTS);
    // What the menus and the workout then ask of the record.
    for (int i = 0; i < p.GetNbHistoryCount(); ++i) (void)p.GetHistoryElementByIndex(i);
    require(p.DetermineMuscle() >= 0 && p.DetermineMuscle() < MUSCLE_GROUP_COUNT);
    (void)p.DetermineType();
    (void)p.CalculateLevel();
}

void readrecords(const uint8_t* data, size_t size)
{
    // An input longer than the payload is cut here. A shorter one is filled up with zeros by the
    // resize, so the reads at slot * PVPROFILE_RECORDSIZE have bytes behind them and an empty
    // input gives all-zero records.
    std::vector<uint8_t> payload(data, data + std::min(size, size_t(PVSAVEDATA_SIZE)));
    payload.resize(PVSAVEDATA_SIZE);
    for (int slot = 0; slot < PVPROFILE_SLOTS; ++slot) {
        // A fresh record for each slot, so that no field left from the previous one can pass the
        // checks in its place.
        PVProfile profile{};
        PVProfileFile_Read(profile, payload.data() + slot * PVPROFILE_RECORDSIZE, static_cast<uint8_t>(slot));
        checkprofile(profile, slot);
    }
}

// Called twice in a run on the same manager, so the second load goes over the profiles the first
// one left.
void loadprofiles()
{
    PVProfileManager* manager = PVProfileManager::getsingleton();
    manager->LoadProfiles();
    for (int slot = 0; slot < PVPROFILE_SLOTS; ++slot)
        checkprofile(*manager->GetProfile(static_cast<uint8_t>(slot)), slot);
}

void readmusic()
{
    PVMusicManager* musics = PVMusicManager::getsingleton();
    for (uint32_t i = 0; i < musics->GetNbMusics(); ++i) {
        musics->SetCurrentMusic(i);
        // Strictly below the buffer size, which leaves room for the terminator.
        require(kq_str_getsize(musics->GetCurrentMusic()->GetMusicFilePath()) < KQ_STR_BUFFERSIZE);
        require(kq_str_getsize(musics->GetCurrentMusic()->GetMusicName()) < KQ_STR_BUFFERSIZE);
    }
}

void readmeals()
{
    PVMealManager* plans = nullptr;
    // Tables refused with a PVException are an accepted outcome and end the meal check. Any other
    // exception escapes and fails the run.
    try {
        plans = PVMealManager::getsingleton();
    } catch (const PVException&) {
        return;
    }
    // Walks each day up to the maximum, not just those the input names, so days without keys must
    // hold valid counts too.
    for (int d = 0; d < PVMealManager::MAX_MEAL_DAYS; ++d)
        for (int m = 0; m < MEAL_DAY_COUNT; ++m) {
            const PVMeal* meal = plans->GetMealDayByIndex(d)->GetMeal(static_cast<eMealDay>(m));
            require(meal->GetNbDish() >= 0 && meal->GetNbDish() <= PVMeal::MAX_DISHES);
            require(meal->GetNbNutrition() >= 0 && meal->GetNbNutrition() <= PVMeal::MAX_NUTRITION);
            for (int j = 0; j < meal->GetNbDish(); ++j) require(kq_str_getsize(meal->GetDishID(j)) < KQ_STR_BUFFERSIZE);
            for (int j = 0; j < meal->GetNbNutrition(); ++j) (void)meal->GetNutrition(j);
        }
    PVMealManager::deletesingleton();
}

// Builds one table line: key("Music", 0, "Funk") gives Music0("Funk","") and a newline. The value
// is not escaped, so it must hold no double quote.
std::string key(const std::string& name, int index, const std::string& value)
{
    return name + std::to_string(index) + "(\"" + value + "\",\"\")\n";
}

void seed(const char* folder)
{
    std::error_code error;
    // Errors go into the code instead of being thrown, and both calls return false on one, so a
    // missing or unreadable folder is left alone just like one that already has files.
    if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error)) return;
    std::vector<uint8_t> payload(PVSAVEDATA_SIZE);
    PVProfile profile{};
    for (int slot = 0; slot < PVPROFILE_SLOTS; ++slot) {
        profile.Init(static_cast<uint8_t>(slot));
        profile.SetName(u"Player");
        profile.SetIsUsed(1);
        profile.SetAvatarSkin(static_cast<eSkin>(slot % 3));
        profile.SetCameraPosition(CAM_POS_CENTER_UP);
        profile.AddHistoryElement({MUSCLE_GROUP_ARMS, EXERCISE_TYPE_RENFO, 300, 946684801u});
        // Uses the same offsets as readrecords, so this seed is exactly one payload long and is
        // neither cut nor padded.
        PVProfileFile_Write(profile, payload.data() + slot * PVPROFILE_RECORDSIZE);
    }
    kq_fuzz_writeseed(folder, "profiles.bin", payload);
    std::string music = "MusicCount(\"2\",\"\")\n" + key("Music", 0, "Funk") + key("Name", 0, "Funky") +
                        key("Tempo", 0, "120") + key("Music", 1, "Calm") + key("Tempo", 1, "90");
    kq_fuzz_writeseed(folder, "music.txt", std::vector<uint8_t>(music.begin(), music.end()));
    // A count and a key far past the musics there are: one music more, not a table reaching it.
    std::string farmusic = "MusicCount(\"536870913\",\"\")\n" + key("Music", 0, "Funk") + key("Tempo", 536870912, "90");
    kq_fuzz_writeseed(folder, "farmusic.txt", std::vector<uint8_t>(farmusic.begin(), farmusic.end()));
    std::string meals = "MealCount(\"40\",\"\")\n";
    // Meal keys count from 1, music keys from 0. The type runs 1, 2, 3, 0 over the days, and
    // dinner gets no nutrition key.
    for (int d = 1; d <= 40; ++d)
        meals += key("TypeMeal", d, std::to_string(d % 4)) + key("BreakfastMeal", d, "2") + key("LunchMeal", d, "3") +
                 key("DinnerMeal", d, "1") + key("BreakfastNutrition", d, "300,20,-1") +
                 key("LunchNutrition", d, "1,2,3,4,5,6");
    kq_fuzz_writeseed(folder, "meals.txt", std::vector<uint8_t>(meals.begin(), meals.end()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_fuzz_startengine();
    std::string flash = (std::filesystem::temp_directory_path() / "pvprofilesXXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so from here on flash holds the real
    // folder name.
    if (mkdtemp(flash.data()) == nullptr || !NANDHostSetRoot(flash.c_str())) std::abort();
    NANDHostSetFree(2048, 64);
    char home[NAND_MAX_PATH];
    NANDGetHomeDir(home);
    // The home directory is joined with no separator, and the file name must match the name given
    // to kq_driver_memorycardsave, or the raw write would miss the file the game loads.
    savefile = flash + home + "/pelvorsv.sav";
    if (const char* corpus = kq_fuzz_corpusdir(*argc, *argv)) seed(corpus);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The shift binds first: 65536 bytes are still taken, 65537 are not.
    if (size > 1 << 16) return 0;
    for (const char* table : tables) kq_filememory_directinstall(table, data, static_cast<int>(size));
    // Runs while the tables are installed, and before the profile checks that need the music
    // count.
    readmusic();
    readmeals();
    readrecords(data, size);
    if (size > 0) kq_driver_memorycardsave("pelvorsv", data, static_cast<int>(size), 0);
    loadprofiles();
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the load that follows. Truncating drops the tail of a longer earlier file.
    std::ofstream(savefile, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    loadprofiles();
    // The managers go only after the last profile check, which still asks for the music count.
    // Dropping them makes the next run read its own tables.
    PVProfileManager::deletesingleton();
    PVSessionManager::deletesingleton();
    PVMusicManager::deletesingleton();
    for (const char* table : tables) kq_filememory_uninstall(table);
    return 0;
}
