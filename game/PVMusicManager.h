// The workout's music list, read once from the music file: for each music the sound-bank name it
// plays under, the name shown to the player and its tempo, and the music currently chosen.
#pragma once

#include <cstdint>

#include "engine/core/kq_singleton.h"
#include "engine/core/kq_str.h"
#include "framework/wg_alloc.h"

class PVMusic : public WGHeapObject {
public:
    void SetMusicFilePath(const char* name) { kq_str_copy(m_sMusicFilePath, name); }
    const char* GetMusicFilePath() const { return m_sMusicFilePath; }
    void SetMusicName(const char* name) { kq_str_copy(m_sMusicName, name); }
    const char* GetMusicName() const { return m_sMusicName; }
    void SetMusicTempo(int32_t bpm) { m_iTempo = bpm; }
    int32_t GetMusicTempo() const { return m_iTempo; }

private:
    char m_sMusicFilePath[KQ_STR_BUFFERSIZE];
    char m_sMusicName[KQ_STR_BUFFERSIZE];
    int32_t m_iTempo;
};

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
