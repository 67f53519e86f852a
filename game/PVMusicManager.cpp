#include "game/PVMusicManager.h"

#include "engine/sound/kq_sound.h"
#include "framework/wg_soundmanager.h"
#include "game/PVCells.h"
#include "game/PVException.h"
#include "game/PVFieldFile.h"

namespace {

constexpr const char* MUSIC_FILE = "config/Music/Music.cfg";

} // namespace

PVMusicManager::PVMusicManager()
{
    Init();
}

PVMusicManager::~PVMusicManager()
{
    StopCurrentMusic();
    Clear();
}

void PVMusicManager::Clear()
{
    for (uint32_t i = 0; i < m_iNbMusics; ++i) delete m_pMusic[i];
    if (m_pMusic != nullptr) kq_mem_deallocdebug(m_pMusic, "PVMusicManager", __LINE__);
    m_pMusic = nullptr;
    m_iNbMusics = 0;
}

void PVMusicManager::Init()
{
    Clear();
    const PVFieldFile file(MUSIC_FILE);
    // One music per index below the count that the file holds a key for, in index order: a damaged
    // count or a far key never makes more musics than the file describes, a count below 0 none.
    const std::vector<int> keys = file.GetListIndexes("MusicCount", 0, {"Music", "Name", "Tempo"});
    m_pMusic = PVCells_AllocateTable<PVMusic>(keys.size(), "PVMusicManager");
    m_iNbMusics = static_cast<uint32_t>(keys.size());
    for (uint32_t i = 0; i < m_iNbMusics; ++i) m_pMusic[i] = new PVMusic();
    for (uint32_t i = 0; i < m_iNbMusics; ++i) m_pMusic[i]->SetMusicFilePath(file.GetText("Music", keys[i]));
    for (uint32_t i = 0; i < m_iNbMusics; ++i) m_pMusic[i]->SetMusicName(file.GetText("Name", keys[i]));
    for (uint32_t i = 0; i < m_iNbMusics; ++i) m_pMusic[i]->SetMusicTempo(file.GetInt("Tempo", keys[i]));
    m_iCurrentMusic = 0;
    // Sounds load whole from here on, not in blocks streamed as they play.
    kq_sound_setstreamblocksize(0);
}

void PVMusicManager::SetCurrentMusic(uint32_t index)
{
    if (index >= m_iNbMusics) throw PVException("Invalid music is used in 'SetCurrentMusic()", __FILE__, __LINE__);
    m_iCurrentMusic = index;
}

void PVMusicManager::PlayCurrentMusic()
{
    if (const PVMusic* music = GetCurrentMusic())
        WGSoundManager::getsingleton()->PlaySound(music->GetMusicFilePath(), 1, 0, 1.0f, nullptr, 0.0f);
}

void PVMusicManager::StopCurrentMusic()
{
    const PVMusic* music = GetCurrentMusic();
    if (music == nullptr) return;
    // Without a sound bank nothing plays: none is made just to be told to stop.
    if (WGSoundManager* bank = WGSoundManager::peeksingleton()) bank->StopSound(music->GetMusicFilePath());
    kq_sound_uncacheall();
}
