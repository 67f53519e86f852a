/*
 * Turns the length of each frame into seconds and takes it from a countdown. A timer joins the
 * application's list when it is made and leaves it when destroyed. Init describes the run but
 * leaves the timer stopped, so Start or Restart must follow. Update then does the counting and
 * reports through the two callbacks.
 */
#include "framework/wg_timer.h"

#include "engine/kernel/kq_driver.h"
#include "framework/wg_app.h"
#include "framework/wg_debug.h"

WGTimer::WGTimer()
{
    m_bIsPaused = 0;
    m_bIsCounting = 0;
    m_fTimeLeft = 0.0f;
    m_fTime = 0.0f;
    m_fLength = 0.0f;
    m_bCyclic = 0;
    m_bUseGameTimeFactor = 1;
    m_fUserTimeFactor = 1.0f;
    m_bPrintDebug = 0;
    m_pCountingCallback = nullptr;
    m_pCountingCallbackUserData = nullptr;
    m_pEndCallback = nullptr;
    m_pEndCallbackUserData = nullptr;
    if (g_pApp != nullptr) g_pApp->m_pTimers->append(this);
}

WGTimer::~WGTimer()
{
    if (g_pApp == nullptr) return;
    kq_xarraytemplate<WGTimer*>* timers = g_pApp->m_pTimers;
    // Walking from the end keeps the indexes still to visit valid once a cell is gone.
    for (int i = timers->getnbcell() - 1; i >= 0; --i)
        if (*timers->getcell(i) == this) timers->deletecell(i);
}

void WGTimer::Init(float length, int cyclic, int useGameTimeFactor, const char* name, int printDebug,
                   WGTimerCallback countingCallback, void* countingUserData, WGTimerCallback endCallback,
                   void* endUserData)
{
    m_bCyclic = cyclic;
    m_fLength = length;
    m_fTimeLeft = length;
    m_fTime = 0.0f;
    m_bUseGameTimeFactor = useGameTimeFactor;
    m_sName.copy(name);
    m_bPrintDebug = printDebug;
    m_pCountingCallback = countingCallback;
    m_pCountingCallbackUserData = countingUserData;
    m_pEndCallback = endCallback;
    m_pEndCallbackUserData = endUserData;
    m_bIsCounting = 0;
    m_bIsPaused = 0;
}

void WGTimer::Start()
{
    m_bIsCounting = 1;
    m_bIsPaused = 0;
}

void WGTimer::Stop()
{
    m_bIsCounting = 0;
    m_bIsPaused = 0;
}

void WGTimer::Reset()
{
    Stop();
    m_fTimeLeft = m_fLength;
    m_fTime = 0.0f;
}

void WGTimer::Restart()
{
    Start();
    m_fTimeLeft = m_fLength;
    m_fTime = 0.0f;
}

void WGTimer::SetPaused(int paused)
{
    // A stopped timer can't be paused, and Start, Stop and Init clear a pause.
    if (m_bIsCounting) m_bIsPaused = paused;
}

// The print comes first, so that a callback may delete its own timer: nothing of the timer is
// touched after its callback.
void WGTimer::Update()
{
    if (g_pApp == nullptr) return;
    if (m_bPrintDebug)
        WGDebug::Print("Timer \"%s\": %f / %f", m_sName.getstrbuffer(), m_fTimeLeft < 0.0f ? 0.0f : m_fTimeLeft,
                       m_fLength);
    if (!m_bIsCounting || m_bIsPaused) return;

    const float frame = kq_driver::getftimer();
    const float factor = g_pApp->m_fTimeFactor;
    // With a 20 ms frame, a user factor of 1 and a game factor of 0.5, the step is 0.01 s. Without
    // the game factor it is 0.02 s, yet a game factor of zero still halts the timer.
    float step = 0.0f;
    if (m_bUseGameTimeFactor)
        step = factor * (m_fUserTimeFactor * frame) / 1000.0f;
    else if (factor != 0.0f)
        step = m_fUserTimeFactor * frame / 1000.0f;
    m_fTimeLeft -= step;
    m_fTime += step;

    if (m_fTimeLeft > 0.0f) {
        if (m_pCountingCallback) m_pCountingCallback(this, m_pCountingCallbackUserData);
        return;
    }
    // The overshoot is dropped: a cyclic timer begins again with its full length.
    m_fTimeLeft = 0.0f;
    m_fTime = m_fLength;
    if (m_bCyclic)
        Restart();
    else
        m_bIsCounting = 0;
    if (m_pEndCallback) m_pEndCallback(this, m_pEndCallbackUserData);
}
