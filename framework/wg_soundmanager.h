// The mini game's sound bank: the entries of its sound file, played, stopped, paused and faded by
// name. An entry may pick one of several files at every play, loop, follow the game time factor
// in pitch (so that the pause display silences it), start after a delay, or sit at a 3D position
// heard from the level camera.
#pragma once

#include "engine/core/kq_singleton.h"
#include "engine/core/kq_string.h"
#include "engine/core/kq_vector.h"
#include "engine/core/kq_xarraytemplate.h"
#include "framework/wg_alloc.h"

class WGTimer;

class WGSoundData : public WGHeapObject {
public:
    using EndCallback = void (*)(void* userdata);

    kq_string m_sName;
    kq_xarraytemplate<kq_string*>* m_pFiles;
    kq_string m_sCurrentFile;
    int m_iReserved;
    float m_fVolume;
    int m_iPlayVolume;
    int m_iCurrentVolume;
    int m_iVoice;
    int m_bFollowTimeFactor;
    int m_bPaused;
    int m_bLoop;
    int m_iPitch;
    float m_fDelay; // milliseconds
    int m_bPending;
    int m_bStopRequested;
    kq_vector3d* m_pPosition; // the caller's
    EndCallback m_pEndCallback;
    void* m_pEndCallbackUserData;
    WGTimer* m_pFadeOutTimer;
    WGTimer* m_pFadeInTimer;

    WGSoundData();
    ~WGSoundData();
    WGSoundData(const WGSoundData&) = delete;
    WGSoundData& operator=(const WGSoundData&) = delete;
};

class WGSoundManager : public kq_singleton<WGSoundManager> {
public:
    int m_iSoundIndex;
    kq_xarraytemplate<WGSoundData*>* m_pSoundArray;

    WGSoundManager();
    ~WGSoundManager() override;
    WGSoundManager(const WGSoundManager&) = delete;
    WGSoundManager& operator=(const WGSoundManager&) = delete;

    void LoadSoundsFromFile(const char* file);
    void FreeSounds();
    WGSoundData* GetSoundData(const char* name);
    // The delay is in milliseconds.
    void PlaySound(const char* name, int loop, int followTimeFactor, float volume, kq_vector3d* position, float delay);
    void StopSound(const char* name);
    void SetSoundPaused(const char* name, int paused);
    int IsPlaying(const char* name);
    void StopSoundFade(const char* name, float seconds);
    void StartSoundFade(const char* name, float seconds);
    void Update();

private:
    void UpdateFades(WGSoundData* entry);
};
