/*
 * Shows two pictures in turn at start-up, fading the first in and the last one out. Each Update
 * advances the timers, whose callbacks set the finished flag and swap the picture, then chooses a
 * fade or plain drawing from the time left. LoadBackgrounds and CreateAndStartTimer come before
 * the first Update, which returns non-zero once the show is over.
 */
#include "framework/wg_launchscreen.h"

#include "engine/core/kq_string.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "framework/wg_app.h"
#include "framework/wg_timer.h"
#include "framework/wg_utils.h"

namespace {

constexpr int LAUNCH_EXT_LANGUAGE = 77;
constexpr float LAUNCH_LENGTH = 21.0f;
constexpr float LAUNCH_CHANGELENGTH = 5.01f;
constexpr float LAUNCH_FADE = 0.5f;
constexpr int LAUNCH_DRAWBLEND = 8;
constexpr int LAUNCH_DRAWFACTORS = 1;

// The console's system language as the straps name it.
const char* launch_language()
{
    static constexpr const char* codes[] = {"jp", "en", "ge", "fr", "sp", "it", "du", "cn", "tw", "kr"};
    const int language = kq_driver_extgetint(LAUNCH_EXT_LANGUAGE);
    // A number outside the ten entries falls back to "en"; the limit must grow with the table.
    return language >= 0 && language < 10 ? codes[language] : "en";
}

kq_tbitmap* launch_loadstrap(const char* stem, const char* resolution)
{
    kq_string name(stem);
    name.append(resolution);
    name.append("_");
    name.append(launch_language());
    name.append(".qlx");
    return WGUtils::LoadBitmap(name.buffer, nullptr, 0);
}

void launch_finished(WGTimer* timer, void* userdata)
{
    static_cast<WGLaunchScreen*>(userdata)->m_bFinished = 1;
    timer->Stop();
}

void launch_change(WGTimer*, void* userdata)
{
    auto* screen = static_cast<WGLaunchScreen*>(userdata);
    // 1 stands for strap A. The fade-in sets it, so the first change brings strap B.
    screen->m_bAlternate = screen->m_bAlternate != 0 ? 0 : 1;
    screen->m_pShown = screen->m_bAlternate != 0 ? screen->m_pStrapA : screen->m_pStrapB;
}

void launch_draw(kq_tbitmap* picture, int mode, int alpha, int factor)
{
    if (picture != nullptr) kq_screen_drawbitmap(0, 0, picture, mode, alpha, factor, factor, factor);
}

} // namespace

// Their own factor cancels the game factor, so that the straps keep real time.
WGLaunchScreen::WGLaunchScreen()
{
    m_pLaunchTimer = new WGTimer();
    m_pChangeScreenTimer = new WGTimer();
    m_pLaunchTimer->m_fUserTimeFactor = 1.0f / g_pApp->m_fTimeFactor;
    m_pChangeScreenTimer->m_fUserTimeFactor = 1.0f / g_pApp->m_fTimeFactor;
}

// m_pShown only points at one of the two straps, so it is not freed itself.
WGLaunchScreen::~WGLaunchScreen()
{
    delete m_pLaunchTimer;
    delete m_pChangeScreenTimer;
    kq_bitmap_free(m_pStrapA);
    kq_bitmap_free(m_pStrapB);
}

void WGLaunchScreen::LoadBackgrounds(const char*, const char* resolution)
{
    m_pStrapA = launch_loadstrap("bitmaps/strapA_", resolution);
    m_pStrapB = launch_loadstrap("bitmaps/strapB_", resolution);
    // Unless both straps load, neither is resized; a single one is still drawn, at its own size.
    if (m_pStrapA == nullptr || m_pStrapB == nullptr) return;
    kq_bitmap_changesize(m_pStrapA, kq_screen_getsizex(), kq_screen_getsizey());
    kq_bitmap_changesize(m_pStrapB, kq_screen_getsizex(), kq_screen_getsizey());
}

void WGLaunchScreen::CreateAndStartTimer()
{
    m_pLaunchTimer->Init(LAUNCH_LENGTH, 0, 1, "LaunchTimer", 0, nullptr, nullptr, launch_finished, this);
    m_pLaunchTimer->Start();
    m_pChangeScreenTimer->Init(LAUNCH_CHANGELENGTH, 1, 1, "ChangeScreenTimer", 0, nullptr, nullptr, launch_change, this);
}

int WGLaunchScreen::Update()
{
    kq_screen_clear();
    m_pLaunchTimer->Update();
    if (m_pChangeScreenTimer->m_bIsCounting) m_pChangeScreenTimer->Update();
    const float left = m_pLaunchTimer->m_fTimeLeft;
    const float elapsed = m_pLaunchTimer->m_fTime;
    if (left >= LAUNCH_LENGTH - LAUNCH_FADE) {
        // A quarter of a second in, the alpha is 255 * 0.25 / 0.5 = 127.
        launch_draw(m_pStrapA, LAUNCH_DRAWBLEND, static_cast<int>(255.0f * elapsed / LAUNCH_FADE), 255);
        m_bAlternate = 1;
        m_pShown = m_pStrapA;
    } else if (left <= LAUNCH_FADE) {
        if (m_pChangeScreenTimer->m_bIsCounting) m_pChangeScreenTimer->Stop();
        // Here the alpha stays full and the colour factors fall instead: 127 at a quarter of a
        // second before the end.
        launch_draw(m_pShown, LAUNCH_DRAWFACTORS, 255, static_cast<int>(255.0f * left / LAUNCH_FADE));
    } else {
        if (elapsed > LAUNCH_FADE && !m_pChangeScreenTimer->m_bIsCounting) m_pChangeScreenTimer->Start();
        launch_draw(m_pShown, LAUNCH_DRAWBLEND, 255, 255);
    }
    kq_screen_flush();
    return m_bFinished;
}

void WGLaunchScreen::ButtonPressed()
{
    // Both times are set so that they still add up to 21 seconds; the next Update then takes the
    // fade-out branch.
    m_pLaunchTimer->m_fTimeLeft = LAUNCH_FADE;
    m_pLaunchTimer->m_fTime = LAUNCH_LENGTH - LAUNCH_FADE;
    m_pChangeScreenTimer->Stop();
}
