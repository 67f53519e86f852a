// Countdown timers advanced once a frame by the application: a callback on every counting frame,
// one when the time runs out, an optional restart by itself.
#pragma once

#include "engine/core/kq_string.h"
#include "framework/wg_alloc.h"

class WGTimer;
using WGTimerCallback = void (*)(WGTimer* timer, void* userdata);

class WGTimer : public WGHeapObject {
public:
    int m_bIsPaused;
    int m_bIsCounting;
    float m_fTimeLeft;
    float m_fTime;
    WGTimerCallback m_pCountingCallback;
    void* m_pCountingCallbackUserData;
    WGTimerCallback m_pEndCallback;
    void* m_pEndCallbackUserData;
    float m_fLength;
    int m_bCyclic;
    int m_bUseGameTimeFactor;
    float m_fUserTimeFactor;
    kq_string m_sName;
    int m_bPrintDebug;

    WGTimer();
    ~WGTimer();
    WGTimer(const WGTimer&) = delete;
    WGTimer& operator=(const WGTimer&) = delete;

    void Init(float length, int cyclic, int useGameTimeFactor, const char* name, int printDebug,
              WGTimerCallback countingCallback, void* countingUserData, WGTimerCallback endCallback,
              void* endUserData);
    void Start();
    void Stop();
    void Reset();
    void Restart();
    void SetPaused(int paused);
    void Update();
};
