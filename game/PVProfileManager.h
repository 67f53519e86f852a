// The four player profiles, the current one, the save screen's navigation flags, and the profile
// file in the console's flash memory: four records field by field, big-endian, in the driver's
// save container beside the save banner.
#pragma once

#include <cstdint>

#include "engine/core/kq_singleton.h"
#include "game/PVGameTypes.h"
#include "game/PVProfile.h"

constexpr int PVPROFILE_SLOTS = 4;
constexpr int PVPROFILE_RECORDSIZE = 3296;
constexpr int PVSAVEDATA_SIZE = PVPROFILE_SLOTS * PVPROFILE_RECORDSIZE;

// One record's 3296 bytes; padding is written as 0, so equal records give equal bytes.
void PVProfileFile_Write(const PVProfile& profile, uint8_t* record);
// One record read from its bytes into `profile` of slot `slot`: the history count is kept within
// 0..200, the name is terminated within its units, and a field whose value is outside its range
// (an enumeration, the kit, the meal day, the previous slot, the music) takes its default.
void PVProfileFile_Read(PVProfile& profile, const uint8_t* record, uint8_t slot);

class PVProfileManager : public kq_singleton<PVProfileManager> {
public:
    PVProfileManager();
    ~PVProfileManager() override;
    PVProfileManager(const PVProfileManager&) = delete;
    PVProfileManager& operator=(const PVProfileManager&) = delete;

    // The four defaults; slot 3 is used and current, and its language becomes the texts'.
    void Init();
    void InitAllProfiles();
    void DeleteProfile(uint8_t slot);
    void SetCurrentProfile(uint8_t slot);
    PVProfile* GetCurrentProfile() { return m_pProfiles[m_iCurrentProfile]; }
    uint8_t GetIdCurrentProfile() const { return m_iCurrentProfile; }
    PVProfile* GetProfile(uint8_t slot);

    // Both leave their outcome in m_eLastSaveState.
    void SaveProfiles();
    void LoadProfiles();

    void SetToHistorical(uint8_t flag) { m_bToHistorical = flag; }
    uint8_t GetToHistorical() const { return m_bToHistorical; }
    void SetToEncyclopedia(uint8_t flag) { m_bToEncyclopedia = flag; }
    uint8_t GetToEncyclopedia() const { return m_bToEncyclopedia; }
    void SetToMainMenu(uint8_t flag) { m_bToMainMenu = flag; }
    uint8_t GetToMainMenu() const { return m_bToMainMenu; }
    void SetToWorkout(uint8_t flag) { m_bToWorkout = flag; }
    uint8_t GetToWorkout() const { return m_bToWorkout; }

private:
    // The texts follow the profile's language unless they are in it already.
    static void FollowLanguage(const PVProfile* profile);
    // Whether the last flash operation failed; the failure is then stored.
    bool FlashFailed();
    void WriteBanner();

    uint8_t m_iCurrentProfile;
    PVProfile** m_pProfiles;
    uint8_t m_bToHistorical;
    uint8_t m_bToEncyclopedia;
    uint8_t m_bToMainMenu;
    uint8_t m_bToWorkout;

public:
    eSaveState m_eLastSaveState;
};
