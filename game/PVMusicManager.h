// The workout's music list, read once from the music file, and the music currently chosen.
#pragma once

#include <cstdint>

#include "engine/core/kq_singleton.h"
#include "game/PVMusic.h"

class PVMusicManager : public kq_singleton<PVMusicManager> {
public:
    PVMusicManager();
    ~PVMusicManager() override;
    PVMusicManager(const PVMusicManager&) = delete;
    PVMusicManager& operator=(const PVMusicManager&) = delete;

    // Reads the list again.
    void Init();
    void SetCurrentMusic(uint32_t index);
    // Null for an empty list: then playing and stopping do nothing.
    PVMusic* GetCurrentMusic() const { return m_iNbMusics > 0 ? m_pMusic[m_iCurrentMusic] : nullptr; }
    uint32_t GetCurrentMusicID() const { return m_iCurrentMusic; }
    uint32_t GetNbMusics() const { return m_iNbMusics; }
    void PlayCurrentMusic();
    // Also empties the engine's sound cache.
    void StopCurrentMusic();

private:
    void Clear();

    PVMusic** m_pMusic;
    uint32_t m_iCurrentMusic;
    uint32_t m_iNbMusics;
};
