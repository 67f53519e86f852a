// The recommendation straps shown at start-up: two pictures that alternate for 21 seconds, faded
// in and out, which a released button skips to the fade-out.
#pragma once

#include "engine/core/kq_singleton.h"

struct kq_tbitmap;
class WGTimer;

class WGLaunchScreen : public kq_singleton<WGLaunchScreen> {
public:
    kq_tbitmap* m_pStrapA;
    kq_tbitmap* m_pStrapB;
    kq_tbitmap* m_pShown;
    WGTimer* m_pLaunchTimer;
    WGTimer* m_pChangeScreenTimer;
    int m_bFinished;
    int m_bAlternate;

    WGLaunchScreen();
    ~WGLaunchScreen() override;
    WGLaunchScreen(const WGLaunchScreen&) = delete;
    WGLaunchScreen& operator=(const WGLaunchScreen&) = delete;

    // The straps' language follows the console, not the code given.
    void LoadBackgrounds(const char* language, const char* resolution);
    void CreateAndStartTimer();
    // One frame; the finished flag.
    int Update();
    void ButtonPressed();
};
