// The framework's application: the timers, the game and GUI time factors, the language, the
// frames-per-second counter and the frame loop that runs one mini game from creation to deletion.
// The game derives its application from it and makes its mini games in CreateMiniGame.
#pragma once

#include "engine/core/kq_string.h"
#include "engine/core/kq_xarraytemplate.h"
#include "framework/wg_alloc.h"

class WGTimer;

class WGApp : public WGHeapObject {
public:
    enum eLanguage {
        FRENCH = 0,
        SWEDISH = 1,
        ITALIAN = 2,
        DANISH = 3,
        SPANISH = 4,
        GERMAN = 5,
        ENGLISH = 6,
        NORWEGIAN = 7,
        PORTUGUESE = 8,
        DUTCH = 9,
        LANGUAGE_COUNT = 10,
    };
    static const char* const g_sLanguageAvailable[LANGUAGE_COUNT];

    kq_xarraytemplate<WGTimer*>* m_pTimers;
    float m_fTimeFactor;
    float m_fTimeFactorGUI;
    int m_iExitRequested;
    kq_string m_sLanguage;
    WGTimer* m_pFPSTimer;
    int m_iFPS;
    int m_iFrameCount;
    int m_iDebugPerfs;
    int m_iLoadAllFromBase;

    WGApp();
    virtual ~WGApp();
    WGApp(const WGApp&) = delete;
    WGApp& operator=(const WGApp&) = delete;

    virtual void CreateMiniGame() = 0;
    virtual void AfterGameLoad();
    virtual void AfterGameInstall();
    virtual void AfterGameUninstall();
    virtual void LaunchMiniGame();
    virtual void Update();
    virtual void Render();
    virtual void StartManage();
    virtual void EndManage();
    virtual int Flush();

    void ChangeSpeed(float factor) { m_fTimeFactor = factor; }
    static char* GetLanguage();
    void LoadAllFromBase(int flag) { m_iLoadAllFromBase = flag; }
    // The recommendation straps, then the start-up movies: each runs outside the frame loop.
    void NintendoRecommandations();
    void PlayVideos();

private:
    void ForceGameTimer();
};

extern WGApp* g_pApp;

// The driver's frame time in milliseconds times the game time factor: what the game's clocks advance
// by this frame.
float wg_app_gameframetime();
