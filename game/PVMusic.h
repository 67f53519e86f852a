// One music of the workout's list: the sound-bank name it plays under, the name shown to the
// player and its tempo.
#pragma once

#include <cstdint>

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
