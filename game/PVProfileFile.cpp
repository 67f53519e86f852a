// The profile record's bytes: each field at its offset, multi-byte fields big-endian, names as
// big-endian UTF-16 units.
#include <cstring>

#include "engine/core/kq_types.h"
#include "game/PVMusicManager.h"
#include "game/PVProfileManager.h"

namespace {

// Byte offsets within one 3296-byte record. Four-byte fields sit on multiples of four, which
// leaves padding behind the shorter ones: the name's 10 units fill bytes 2 to 21 and the age
// starts at 24. Both directions use this table, so moving an offset changes how existing saves are
// read.
enum : int {
    AT_ID = 0,
    AT_NAME = 2,
    AT_AGE = 24,
    AT_HEIGHT = 28,
    AT_WEIGHT = 32,
    AT_SEX = 36,
    AT_ANSWER = 40,
    AT_AVATARSEX = 44,
    AT_AVATARSKIN = 48,
    AT_KIT = 52,
    AT_COACH = 53,
    AT_LANGUAGE = 56,
    AT_USED = 60,
    AT_GOAL = 64,
    AT_MEALDAY = 68,
    AT_HISTORYCOUNT = 72,
    AT_HISTORY = 76,
    HISTORY_ENTRYSIZE = 16,
    AT_MUSIC = 3276,
    AT_ROOM = 3280,
    AT_CAMERA = 3284,
    AT_CAMERAAUTO = 3288,
    AT_CAMERASET = 3289,
    AT_PREVIOUS = 3290,
    AT_PLANNED = 3291,
};

// 76 + 200 * 16 = 3276: a change to the history's length or entry size stops the build here until
// the offsets behind it are moved too.
static_assert(AT_HISTORY + PVProfile::MAX_HISTORY * HISTORY_ENTRYSIZE == AT_MUSIC);

constexpr int32_t LAST_CAMERA = CAM_POS_RIGHT_DOWN;
constexpr uint8_t DEFAULT_PREVIOUS = 3; // the default player's slot

void file_set32(uint8_t* record, int at, uint32_t value)
{
    kq_be_set32(record + at, value);
}

// The signed result lets a range check see a stored 0xFFFFFFFF as -1 and refuse it by its lower
// bound.
int32_t file_get32(const uint8_t* record, int at)
{
    return static_cast<int32_t>(kq_be_get32(record + at));
}

void file_setfloat(uint8_t* record, int at, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    file_set32(record, at, bits);
}

float file_getfloat(const uint8_t* record, int at)
{
    const uint32_t bits = kq_be_get32(record + at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The stored value when it lies in first..last, else the fallback.
template <class T>
T file_ranged(int32_t stored, int32_t first, int32_t last, T fallback)
{
    // Both bounds are inclusive, and the cast comes after the check, so an enumeration never
    // receives a refused value. A kit of 6 passes 0..6; a kit of 7 gives the fallback.
    return stored >= first && stored <= last ? static_cast<T>(stored) : fallback;
}

} // namespace

void PVProfileFile_Write(const PVProfile& profile, uint8_t* record)
{
    // The caller's buffer may hold anything; clearing it first makes the gaps between fields, and
    // the last three bytes 3293 to 3295, zero.
    std::memset(record, 0, PVPROFILE_RECORDSIZE);
    record[AT_ID] = profile.m_iID;
    for (int n = 0; n < PVProfile::NAME_UNITS; ++n) kq_be_set16(record + AT_NAME + 2 * n, profile.m_sName[n]);
    file_set32(record, AT_AGE, profile.m_iAge);
    file_setfloat(record, AT_HEIGHT, profile.m_fHeight);
    file_set32(record, AT_WEIGHT, static_cast<uint32_t>(profile.m_iWeight));
    file_set32(record, AT_SEX, static_cast<uint32_t>(profile.m_eSex));
    record[AT_ANSWER] = profile.m_pAnswers[0];
    file_set32(record, AT_AVATARSEX, static_cast<uint32_t>(profile.m_eAvatarSex));
    file_set32(record, AT_AVATARSKIN, static_cast<uint32_t>(profile.m_eAvatarSkin));
    record[AT_KIT] = profile.m_iAvatarKit;
    record[AT_COACH] = profile.m_iCoach;
    file_set32(record, AT_LANGUAGE, static_cast<uint32_t>(profile.m_eLanguage));
    record[AT_USED] = profile.m_bIsUsed;
    file_set32(record, AT_GOAL, static_cast<uint32_t>(profile.m_eGoalType));
    record[AT_MEALDAY] = profile.m_iMealDay;
    file_set32(record, AT_HISTORYCOUNT, static_cast<uint32_t>(profile.m_iHistoryCount));
    // All 200 entries are written whatever the history count is, since the fields behind the
    // history have fixed offsets.
    for (int i = 0; i < PVProfile::MAX_HISTORY; ++i) {
        const PVHistoryElement& entry = profile.m_pHistory[i];
        const int at = AT_HISTORY + i * HISTORY_ENTRYSIZE;
        file_set32(record, at, static_cast<uint32_t>(entry.m_eMuscleGroup));
        file_set32(record, at + 4, static_cast<uint32_t>(entry.m_eType));
        file_set32(record, at + 8, static_cast<uint32_t>(entry.m_iLength));
        file_set32(record, at + 12, entry.m_iDate);
    }
    file_set32(record, AT_MUSIC, profile.m_iMusicID);
    file_set32(record, AT_ROOM, static_cast<uint32_t>(profile.m_eSportsRoom));
    file_set32(record, AT_CAMERA, static_cast<uint32_t>(profile.m_eCameraPosition));
    record[AT_CAMERAAUTO] = profile.m_bCameraAuto;
    record[AT_CAMERASET] = profile.m_bCameraPositionSet;
    record[AT_PREVIOUS] = profile.m_iPreviousProfileID;
    record[AT_PLANNED] = profile.m_iPlannedTypeCount[0];
    record[AT_PLANNED + 1] = profile.m_iPlannedTypeCount[1];
}

void PVProfileFile_Read(PVProfile& profile, const uint8_t* record, uint8_t slot)
{
    // The defaults of the fields a stored value may be refused for.
    PVProfile fallback{};
    // Init leaves the goal, the camera position and the previous slot alone, so those three take
    // constants below instead of values from this record.
    fallback.Init(slot);

    // The slot comes from the record's position in the file; the ID byte that Write stores is not
    // read back.
    profile.m_iID = slot;
    for (int n = 0; n < PVProfile::NAME_UNITS; ++n) profile.m_sName[n] = kq_be_get16(record + AT_NAME + 2 * n);
    // A stored name may fill all 10 units. Ending it here leaves at most 9 characters and keeps
    // readers of the name inside the array.
    profile.m_sName[PVProfile::NAME_UNITS - 1] = 0;
    profile.m_iAge = static_cast<uint32_t>(file_get32(record, AT_AGE));
    profile.m_fHeight = file_getfloat(record, AT_HEIGHT);
    profile.m_iWeight = file_get32(record, AT_WEIGHT);
    profile.m_eSex = file_ranged(file_get32(record, AT_SEX), SEX_MALE, SEX_FEMALE, fallback.m_eSex);
    profile.m_pAnswers[0] = record[AT_ANSWER];
    profile.m_eAvatarSex = file_ranged(file_get32(record, AT_AVATARSEX), SEX_MALE, SEX_FEMALE, fallback.m_eAvatarSex);
    profile.m_eAvatarSkin =
        file_ranged(file_get32(record, AT_AVATARSKIN), SKIN_EUROPEAN, SKIN_ASIAN, fallback.m_eAvatarSkin);
    profile.m_iAvatarKit = file_ranged(record[AT_KIT], 0, PVProfile::MAX_KIT, fallback.m_iAvatarKit);
    profile.m_iCoach = record[AT_COACH];
    // The language later indexes the table of language codes in PVProfileManager::FollowLanguage,
    // so a value past the last language must not get through.
    profile.m_eLanguage =
        file_ranged(file_get32(record, AT_LANGUAGE), 0, WGApp::LANGUAGE_COUNT - 1, fallback.m_eLanguage);
    profile.m_bIsUsed = record[AT_USED];
    profile.m_eGoalType = file_ranged(file_get32(record, AT_GOAL), GOAL_LOOSE_WEIGHT, GOAL_RELAX, GOAL_LOOSE_WEIGHT);
    profile.m_iMealDay = file_ranged(record[AT_MEALDAY], 0, PVProfile::MEAL_DAYS - 1, fallback.m_iMealDay);
    const int32_t count = file_get32(record, AT_HISTORYCOUNT);
    // The count is brought to the nearer bound instead of a default: -1 becomes 0, and 250 becomes
    // 200, which keeps the entries that fit.
    profile.m_iHistoryCount = count < 0 ? 0 : count > PVProfile::MAX_HISTORY ? PVProfile::MAX_HISTORY : count;
    for (int i = 0; i < PVProfile::MAX_HISTORY; ++i) {
        PVHistoryElement& entry = profile.m_pHistory[i];
        const int at = AT_HISTORY + i * HISTORY_ENTRYSIZE;
        entry.m_eMuscleGroup = static_cast<eMuscleGroup>(file_get32(record, at));
        entry.m_eType = static_cast<eExerciseType>(file_get32(record, at + 4));
        entry.m_iLength = file_get32(record, at + 8);
        entry.m_iDate = static_cast<uint32_t>(file_get32(record, at + 12));
    }
    const auto music = static_cast<uint32_t>(file_get32(record, AT_MUSIC));
    // Compared unsigned, so a negative stored value turns into a huge one and is refused. The
    // bound is the music manager's present count, so the musics must be registered before profiles
    // are read.
    profile.m_iMusicID = music < PVMusicManager::getsingleton()->GetNbMusics() ? music : fallback.m_iMusicID;
    profile.m_eSportsRoom =
        file_ranged(file_get32(record, AT_ROOM), SPORTS_ROOM_CONTEMPORARY, SPORTS_ROOM_SHIP, fallback.m_eSportsRoom);
    profile.m_eCameraPosition = file_ranged(file_get32(record, AT_CAMERA), 0, LAST_CAMERA, CAM_POS_CENTER);
    profile.m_bCameraAuto = record[AT_CAMERAAUTO];
    profile.m_bCameraPositionSet = record[AT_CAMERASET];
    // A stored 4 or more names no slot and becomes 3, the default player's.
    profile.m_iPreviousProfileID = file_ranged(record[AT_PREVIOUS], 0, PVPROFILE_SLOTS - 1, DEFAULT_PREVIOUS);
    profile.m_iPlannedTypeCount[0] = record[AT_PLANNED];
    profile.m_iPlannedTypeCount[1] = record[AT_PLANNED + 1];
}
