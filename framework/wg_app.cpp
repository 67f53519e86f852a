/*
 * Runs the application around one mini-game: the constructor brings up settings, singletons and
 * devices, LaunchMiniGame loads the game and drives its frames, and the destructor takes the
 * application down. Each frame handles the pause button, updates the game unless it is paused,
 * then timers, sound, input and interface, and draws between StartManage and EndManage; the loop
 * goes on as long as Flush answers -1. The frame methods reach the game through g_pMiniGame, so
 * they may run only while one exists.
 */
#include "framework/wg_app.h"

#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_sys.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/files/kq_field.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/kernel/kq_profile.h"
#include "engine/level/kq_base.h"
#include "engine/sound/kq_sound.h"
#include "framework/wg_cursor.h"
#include "framework/wg_debug.h"
#include "framework/wg_effectmanager.h"
#include "framework/wg_font.h"
#include "framework/wg_input.h"
#include "framework/wg_launchscreen.h"
#include "framework/wg_loadingscreen.h"
#include "framework/wg_minigame.h"
#include "framework/wg_movieplayer.h"
#include "framework/wg_screenmanager.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_subtitle.h"
#include "framework/wg_texturecache.h"
#include "framework/wg_timer.h"
#include "framework/wg_wiierror.h"

WGApp* g_pApp = nullptr;

// Needs a live g_pApp. A factor of 0.5 turns a 20 ms frame into 10 ms of game time.
float wg_app_gameframetime() { return kq_driver_getftimer() * g_pApp->m_fTimeFactor; }

const char* const WGApp::g_sLanguageAvailable[LANGUAGE_COUNT] = {"fr", "sw", "it", "da", "sp",
                                                                  "ge", "en", "nw", "pt", "du"};

namespace {

constexpr int APP_EXT_HEAPMEM1 = 56;
constexpr int APP_EXT_CLEARERRORCALLBACK = 58;
constexpr int APP_EXT_DISCERRORCALLBACK = 59;
constexpr int APP_EXT_REQUIREDREMOTES = 61;
constexpr int APP_EXT_REQUIREDNUNCHUKS = 62;
constexpr int APP_EXT_REMOTEERRORCALLBACK = 64;
constexpr int APP_EXT_HOMEALLOWED = 79;
constexpr uint32_t APP_ENG3DFLAGS = 304;
constexpr int APP_SOUNDCACHE = 8;
constexpr int APP_STREAMBLOCK = 4096;

// The start-up settings, made while the driver's first memory heap serves the engine.
void app_startsettings()
{
    // The former primary heap is put back at the end; an early return in between would leave later
    // allocations on the driver's heap.
    kq_tlowmemheap* previous = kq_lowmem_getprimaryheap();
    kq_lowmem_setprimaryheap(static_cast<kq_tlowmemheap*>(kq_driver_extgetvoid(APP_EXT_HEAPMEM1)));
    kq_sys_setdebugmode(0);
    kq_profile_disable();
    wg_texturecache_use();
    kq_field_setnamedkeyint(kq_sys_getfield(), "render_highquality", 0);
    kq_eng3d_setbackgroundcolor(100, 100, 100);
    kq_sys_initrandom(kq_driver_getfasttimer());
    kq_lowmem_setprimaryheap(previous);
}

// The 3D engine, keyboard, frame timer and sound as the game runs with them.
void app_installdevices()
{
    kq_kestrune_installeng3d(APP_ENG3DFLAGS);
    kq_keyboard_install();
    kq_driver_settimer();
    kq_sound_init();
    kq_sound_setcachesize(APP_SOUNDCACHE);
    kq_sound_setstreamblocksize(APP_STREAMBLOCK);
}

// Undoes app_installdevices in exactly the reverse order, sound first and the 3D engine last.
void app_uninstalldevices()
{
    kq_sound_reset();
    kq_driver_resettimer();
    kq_keyboard_uninstall();
    kq_kestrune_uninstalleng3d();
}

// Any button of the first remote but HOME and the direction pad.
bool app_skipreleased()
{
    static constexpr WGInput::eButtons buttons[] = {
        WGInput::BUTTON_A,     WGInput::BUTTON_B, WGInput::BUTTON_C, WGInput::BUTTON_Z,     WGInput::BUTTON_1,
        WGInput::BUTTON_2,     WGInput::BUTTON_PLUS, WGInput::BUTTON_MINUS, WGInput::BUTTON_X, WGInput::BUTTON_Y,
        WGInput::BUTTON_L,     WGInput::BUTTON_R, WGInput::BUTTON_START, WGInput::BUTTON_SELECT};
    const WGInput* input = WGInput::getsingleton();
    for (const WGInput::eButtons button : buttons)
        if (input->GetButtonState(button) == WGInput::BUTTON_JUST_RELEASED) return true;
    return false;
}

// Both bounds are excluded: a release at 1.5 is ignored, one at 3 counts, one at 20.5 no longer
// does.
constexpr float APP_SKIPFROM = 1.5f;
constexpr float APP_SKIPUNTIL = 20.5f;

} // namespace

WGApp::WGApp()
{
    // Set before anything else, since wg_app_gameframetime and GetLanguage read through it and the
    // objects made below may need them.
    g_pApp = this;
    m_fTimeFactor = 1.0f;
    m_fTimeFactorGUI = 1.0f;
    m_iExitRequested = 0;
    m_pTimers = kq_xarraytemplate<WGTimer*>::create();

    WGInput::getsingleton();

    kq_driver_extsetint(APP_EXT_REQUIREDREMOTES, 0);
    kq_driver_extsetvoid(APP_EXT_CLEARERRORCALLBACK, nullptr);
    kq_driver_extsetvoid(APP_EXT_DISCERRORCALLBACK, nullptr);
    kq_driver_extsetvoid(APP_EXT_REMOTEERRORCALLBACK, nullptr);
    kq_driver_extsetint(APP_EXT_REQUIREDNUNCHUKS, 0);

    app_startsettings();

    WGWiiError::getsingleton();
    WGLoadingScreen::getsingleton();
    WGSubTitle::getsingleton()->SetDefaultLanguage();

    m_pFPSTimer = new WGTimer();
    m_pFPSTimer->Init(1.0f, 0, 0, "", 0, nullptr, nullptr, nullptr, nullptr);
    m_pFPSTimer->Start();
    m_pFPSTimer->m_sName.copy("FPSTimer");
    m_iFPS = 0;
    m_iFrameCount = 0;
    m_iDebugPerfs = 0;
    m_iLoadAllFromBase = 1;

    WGScreenManager::getsingleton();
    app_installdevices();
}

WGApp::~WGApp()
{
    app_uninstalldevices();
    // The screen manager takes the sprite-set registry with it.
    WGScreenManager::deletesingleton();
    WGSubTitle::deletesingleton();
    WGLoadingScreen::deletesingleton();
    WGInput::deletesingleton();
    delete m_pFPSTimer;
    m_pTimers->free();
    m_pTimers = nullptr;
    // WGWiiError goes after this, so its teardown must not reach for g_pApp.
    g_pApp = nullptr;
    WGWiiError::deletesingleton();
}

void WGApp::AfterGameLoad() {}

void WGApp::AfterGameInstall()
{
    WGFont::getsingleton();
    WGDebug::getsingleton();
    WGCursor::getsingleton();
    WGSoundManager::getsingleton();
    WGEffectManager::getsingleton();
}

void WGApp::AfterGameUninstall()
{
    // Effects, sound and cursor go in reverse order of creation, but the font goes before the
    // debug output although it was made first.
    WGEffectManager::deletesingleton();
    WGSoundManager::deletesingleton();
    WGCursor::deletesingleton();
    WGFont::deletesingleton();
    WGDebug::deletesingleton();
}

void WGApp::LaunchMiniGame()
{
    CreateMiniGame();
    if (g_pMiniGame == nullptr) return;
    g_pMiniGame->Load();
    AfterGameLoad();
    g_pMiniGame->Install();
    // Read again because Install can leave no game behind, in which case no frame runs.
    if (g_pMiniGame == nullptr) return;
    g_pMiniGame->Start();
    if (WGScreen* screen = WGScreenManager::getsingleton()->m_pCurrentScreen) screen->Display();

    do {
        WGMiniGame* game = g_pMiniGame;
        // Plus closes an open pause at any time, but opens one only while the game is not
        // finished.
        if (WGInput::getsingleton()->GetButtonState(WGInput::BUTTON_PLUS) == WGInput::BUTTON_JUST_PRESSED) {
            if (game->m_iPause == 1)
                game->DisplayPause(0);
            else if (game->IsGameFinished() == 0)
                game->DisplayPause(1);
        }
        // A pause holds back the game's own update alone; the application's Update and Render
        // still run, so input is read and the pause can be ended.
        if (game->m_iPause == 0) game->Update();
        Update();
        StartManage();
        Render();
        EndManage();
    } while (Flush() == -1);

    WGInput::getsingleton()->Update();
    g_pMiniGame->Uninstall();
    delete g_pMiniGame;
    AfterGameUninstall();
}

// With a game time factor other than 1, the engine's frame clock reads the scaled frame time.
void WGApp::ForceGameTimer()
{
    // A driver frame of 16 with factor 0.5 is forced to 8. At factor 1 nothing is forced, so
    // Update first lifts any earlier force with 0.
    if (m_fTimeFactor != 1.0f) kq_sys_forcetimer(static_cast<float>(kq_driver_gettimer()) * m_fTimeFactor);
}

void WGApp::Update()
{
    for (int i = 0; i < m_pTimers->getnbcell(); ++i) (*m_pTimers->getcell(i))->Update();
    WGSoundManager::getsingleton()->Update();
    // Input is updated on the unscaled clock, so slowing the game does not slow it; the interface
    // input and the effects, after ForceGameTimer, get the scaled one.
    kq_sys_forcetimer(0.0f);
    WGInput::getsingleton()->Update();
    ForceGameTimer();
    WGScreenManager::getsingleton()->UpdateGUIInput();
    if (WGEffectManager* effects = WGEffectManager::peeksingleton()) effects->Update();
    if (m_iDebugPerfs == 1) {
        ++m_iFrameCount;
        // The current frame is included in the count: 60 frames counted when the timer runs out
        // show as 60 FPS until the next period ends.
        if (m_pFPSTimer->m_fTimeLeft <= 0.0f) {
            m_iFPS = m_iFrameCount;
            m_iFrameCount = 0;
            m_pFPSTimer->Restart();
        }
        WGDebug::Print("%d FPS", m_iFPS);
    }
    // Applied afresh because the interface or the effects may have changed m_fTimeFactor; a return
    // to 1 takes hold only through the 0.
    kq_sys_forcetimer(0.0f);
    ForceGameTimer();
}

void WGApp::Render()
{
    g_pMiniGame->Render();
    WGDebug::getsingleton()->Update();
    WGScreenManager* screens = WGScreenManager::getsingleton();
    // Screens are updated here, after the game has rendered, and rendered last so that they lie
    // over it.
    screens->Update();
    screens->Render();
}

void WGApp::StartManage() { kq_base_startmanage(g_pMiniGame->m_pBase); }

void WGApp::EndManage() { kq_base_endmanage(g_pMiniGame->m_pBase); }

int WGApp::Flush() { return kq_base_flush(g_pMiniGame->m_pBase); }

char* WGApp::GetLanguage() { return g_pApp->m_sLanguage.getstrbuffer(); }

void WGApp::NintendoRecommandations()
{
    kq_driver_extsetint(APP_EXT_HOMEALLOWED, 0);
    WGLaunchScreen* straps = WGLaunchScreen::getsingleton();
    straps->LoadBackgrounds(GetLanguage(), "640x480");
    straps->CreateAndStartTimer();
    kq_driver_resettimer();
    kq_driver_settimer();
    int finished = 0;
    while (finished == 0) {
        WGInput::getsingleton()->Update();
        const float elapsed = straps->m_pLaunchTimer->m_fTime;
        // A release is only passed on to the launch screen; the loop itself ends when that
        // screen's Update answers non-zero.
        if (app_skipreleased() && elapsed > APP_SKIPFROM && elapsed < APP_SKIPUNTIL) straps->ButtonPressed();
        finished = straps->Update();
    }
    kq_driver_extsetint(APP_EXT_HOMEALLOWED, 1);
    WGLaunchScreen::deletesingleton();
}

void WGApp::PlayVideos()
{
    kq_driver_extsetint(APP_EXT_HOMEALLOWED, 0);
    // The devices must be up on entry and are down while the movies play; app_installdevices then
    // sets the sound cache and block sizes again. HOME stays refused until they are back.
    app_uninstalldevices();
    WGMoviePlayer::getsingleton()->PlayMoviesFromCFG("config/Movies.cfg");
    WGMoviePlayer::deletesingleton();
    app_installdevices();
    kq_driver_extsetint(APP_EXT_HOMEALLOWED, 1);
}
