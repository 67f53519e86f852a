/*
 * Owns the four player records and carries them to and from flash memory as one block of 4 * 3296
 * = 13184 bytes. Init sets defaults and makes the last slot current; choosing a slot also switches
 * the texts to its language. Saving packs every record, writes the block and then the banner,
 * while loading checks the banner first and falls back to defaults when the block can't be used.
 * After the driver calls on the failure paths, FlashFailed turns the driver's codes into
 * m_eLastSaveState. Loading changes neither the current slot nor the language of the texts.
 */
#include "game/PVProfileManager.h"

#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/kernel/kq_driver.h"
#include "framework/wg_app.h"
#include "framework/wg_subtitle.h"
#include "game/PVException.h"

namespace {

constexpr const char* SAVE_NAME = "pelvorsv";
constexpr int SAVE_METHOD = 0; // stored

enum : int {
    EXT_MEMORYCARDERROR = 65,
    EXT_MEMORYCARDEXTENDEDERROR = 66,
    EXT_BANNERTITLE = 70,
    EXT_BANNERCOMMENT = 71,
    EXT_WRITEBANNER = 73,
    EXT_CHECKBANNER = 74,
};

// The flash driver's status codes and the platform's result codes that the save screen tells apart.
constexpr int FLASH_NOBLOCKS = 3;
constexpr int FLASH_NOINODES = 4;
constexpr int PLATFORM_AUTHENTICATION = -15;
constexpr int PLATFORM_ECCCRITICAL = -5;

// The driver keeps the pointers until the banner is written.
constexpr char16_t BANNER_TITLE[] = u"My Velmora";
constexpr char16_t BANNER_COMMENT[] = u"";

void manager_setbannertexts()
{
    kq_driver_extsetvoid(EXT_BANNERTITLE, const_cast<char16_t*>(BANNER_TITLE));
    kq_driver_extsetvoid(EXT_BANNERCOMMENT, const_cast<char16_t*>(BANNER_COMMENT));
}

// Runs before the slot indexes the array; the message tells which caller passed the bad number.
void manager_checkslot(uint8_t slot, const char* message)
{
    if (slot >= PVPROFILE_SLOTS) throw PVException(message);
}

} // namespace

PVProfileManager::PVProfileManager()
{
    m_pProfiles = static_cast<PVProfile**>(
        kq_mem_clearallocdebug(PVPROFILE_SLOTS * sizeof(PVProfile*), "PVProfileManager", __LINE__));
    for (int slot = 0; slot < PVPROFILE_SLOTS; ++slot) m_pProfiles[slot] = new PVProfile();
    m_iCurrentProfile = 0;
    m_eLastSaveState = SAVE_STATE_GROOVY;
}

PVProfileManager::~PVProfileManager()
{
    for (int slot = 0; slot < PVPROFILE_SLOTS; ++slot) delete m_pProfiles[slot];
    kq_mem_deallocdebug(m_pProfiles, "PVProfileManager", __LINE__);
}

void PVProfileManager::Init()
{
    m_iCurrentProfile = 0;
    InitAllProfiles();
    // Set after InitAllProfiles, whose defaults would otherwise replace the mark.
    m_pProfiles[PVPROFILE_SLOTS - 1]->SetIsUsed(1);
    m_iCurrentProfile = PVPROFILE_SLOTS - 1;
    FollowLanguage(m_pProfiles[m_iCurrentProfile]);
}

void PVProfileManager::InitAllProfiles()
{
    for (int slot = 0; slot < PVPROFILE_SLOTS; ++slot) m_pProfiles[slot]->Init(static_cast<uint8_t>(slot));
}

void PVProfileManager::DeleteProfile(uint8_t slot)
{
    manager_checkslot(slot, "Not a valid profile ID used in 'InitProfile()' !");
    m_pProfiles[slot]->Init(slot);
    // Writes all four records, so changes pending in the other slots reach the file as well.
    SaveProfiles();
}

void PVProfileManager::SetCurrentProfile(uint8_t slot)
{
    manager_checkslot(slot, "Not a valid profile ID used in 'SetCurrentProfilee' !");
    m_iCurrentProfile = slot;
    FollowLanguage(m_pProfiles[slot]);
}

PVProfile* PVProfileManager::GetProfile(uint8_t slot)
{
    manager_checkslot(slot, "Not a valid profile ID used in 'GetProfile' !");
    return m_pProfiles[slot];
}

void PVProfileManager::FollowLanguage(const PVProfile* profile)
{
    const char* code = WGApp::g_sLanguageAvailable[profile->GetLanguage()];
    // The codes are compared as text, and the subtitles are switched only when they differ.
    if (kq_str_cmp(WGApp::GetLanguage(), code) != 0) WGSubTitle::getsingleton()->SetLanguage(code);
}

bool PVProfileManager::FlashFailed()
{
    // A full flash is tested first and so wins over a platform code. Codes other than the four
    // tested here don't count as failure, and a false result leaves m_eLastSaveState untouched.
    const int status = kq_driver_extgetint(EXT_MEMORYCARDERROR);
    if (status == FLASH_NOBLOCKS || status == FLASH_NOINODES) {
        m_eLastSaveState = status == FLASH_NOBLOCKS ? SAVE_STATE_NO_BLOCS : SAVE_STATE_NO_INODES;
        return true;
    }
    const int platform = kq_driver_extgetint(EXT_MEMORYCARDEXTENDEDERROR);
    if (platform == PLATFORM_AUTHENTICATION || platform == PLATFORM_ECCCRITICAL) {
        m_eLastSaveState = SAVE_CURRUPTED;
        return true;
    }
    return false;
}

void PVProfileManager::WriteBanner()
{
    manager_setbannertexts();
    kq_driver_extrun(EXT_WRITEBANNER);
}

void PVProfileManager::SaveProfiles()
{
    uint8_t payload[PVSAVEDATA_SIZE];
    for (int slot = 0; slot < PVPROFILE_SLOTS; ++slot)
        PVProfileFile_Write(*m_pProfiles[slot], payload + slot * PVPROFILE_RECORDSIZE);
    kq_driver_memorycardsave(SAVE_NAME, payload, PVSAVEDATA_SIZE, SAVE_METHOD);
    // Checked before the banner is written, so a failed save keeps its own state and starts no
    // further write.
    if (FlashFailed()) return;
    WriteBanner();
    if (FlashFailed()) return;
    m_eLastSaveState = SAVE_STATE_GROOVY;
}

void PVProfileManager::LoadProfiles()
{
    manager_setbannertexts();
    kq_driver_extrun(EXT_CHECKBANNER);
    // A failure here leaves defaults in memory and the file as it is.
    if (FlashFailed()) {
        InitAllProfiles();
        return;
    }
    void* data = nullptr;
    int size = 0;
    const int result = kq_driver_memorycardload(SAVE_NAME, &data, &size);
    // The exact length is required because the slots are found by multiplication: slot 3 starts at
    // byte 9888.
    if (result == 1 && size == PVSAVEDATA_SIZE) {
        for (int slot = 0; slot < PVPROFILE_SLOTS; ++slot) {
            PVProfileFile_Read(*m_pProfiles[slot], static_cast<const uint8_t*>(data) + slot * PVPROFILE_RECORDSIZE,
                               static_cast<uint8_t>(slot));
            // Follows the read, which overwrites both planned counts; in the other order, whatever
            // this call set there would be lost.
            m_pProfiles[slot]->InitPlannedType();
        }
        kq_mem_deallocdebug(data, "PVProfileManager", __LINE__);
        return;
    }
    // The driver may hand over a buffer even when its result is refused, and this method has to
    // release it.
    if (data != nullptr) kq_mem_deallocdebug(data, "PVProfileManager", __LINE__);
    // A read the platform failed may be passing, and a sound record of another length is the save
    // of another version or one cut by another tool: either file is kept for the player to decide on.
    if (result == -1 || result == 1) {
        m_eLastSaveState = SAVE_CURRUPTED;
        InitAllProfiles();
        return;
    }
    // A provisional state: FlashFailed may still replace it with a more exact one.
    m_eLastSaveState = result == -2 ? SAVE_CURRUPTED : SAVE_STATE_GROOVY;
    const bool failed = FlashFailed();
    InitAllProfiles();
    // No file on healthy memory: a fresh file of defaults.
    if (!failed && m_eLastSaveState == SAVE_STATE_GROOVY) SaveProfiles();
}
