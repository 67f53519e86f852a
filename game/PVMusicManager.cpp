#include "game/PVMusicManager.h"

#include "engine/sound/kq_sound.h"
#include "framework/wg_soundmanager.h"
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
    // A count the file's keys do not reach (or below 0) is cut to the musics it describes.
    const int count = file.GetListEnd("MusicCount", 0, "Music", "Name", "Tempo");
    m_iNbMusics = static_cast<uint32_t>(count);
    const auto bytes = static_cast<uint32_t>(count * sizeof(PVMusic*));
    m_pMusic = count > 0 ? static_cast<PVMusic**>(kq_mem_clearallocdebug(bytes, "PVMusicManager", __LINE__)) : nullptr;
    for (int i = 0; i < count; ++i) m_pMusic[i] = new PVMusic();
    for (int i = 0; i < count; ++i) m_pMusic[i]->SetMusicFilePath(file.GetText("Music", i));
    for (int i = 0; i < count; ++i) m_pMusic[i]->SetMusicName(file.GetText("Name", i));
    for (int i = 0; i < count; ++i) m_pMusic[i]->SetMusicTempo(file.GetInt("Tempo", i));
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
