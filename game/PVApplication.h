// The game's one application: it makes the mini game the last one chose, and carries the few flags
// one mini game leaves for the next.
#pragma once

#include "engine/core/kq_singleton.h"
#include "framework/wg_app.h"
#include "game/PVGameTypes.h"

class PVApplication : public kq_singleton<PVApplication>, public WGApp {
public:
    // The main loop runs mini games while this is EXIT_CODE_NONE.
    eExitCode m_eExitCode = EXIT_CODE_NONE;
    // What the next CreateMiniGame makes: the mini game that leaves stores it before asking its
    // level to quit.
    eMiniGame m_eMiniGame = MINIGAME_MENU;
    // 1 from the first saved workout on: the menu then opens on the save screen.
    int m_iMustSaveProgression = 0;
    // 1 when the menu must open at the main menu (the encyclopedia was left); the menu clears it.
    int m_iDoNothing = 0;
    // 1 when the profile screens were entered from the welcome screen, 0 from the main menu.
    int m_iProfileMenuComeFromWelcome = 0;

    PVApplication();
    ~PVApplication() override;
    PVApplication(const PVApplication&) = delete;
    PVApplication& operator=(const PVApplication&) = delete;

    void CreateMiniGame() override;
    void AfterGameInstall() override { WGApp::AfterGameInstall(); }
    void AfterGameLoad() override { WGApp::AfterGameLoad(); }
    // No voice and no cached sound outlives a mini game.
    void AfterGameUninstall() override;
    virtual void CreateLevelScreens() {}
    virtual void CreateGUIScreens() {}

    // The application running the mini games, or null when they run under another one: the mini
    // games only leave their flags for the game's own.
    static PVApplication* Running() { return peeksingleton(); }
    // A workout ended through one of its saving paths: the menus save the profile from now on.
    static void SaveProgression()
    {
        if (PVApplication* application = Running()) application->m_iMustSaveProgression = 1;
    }
};
