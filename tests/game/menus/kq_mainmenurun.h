// The main menu end to end from a seeded profile file: the program runs to the welcome screen, where
// immediate training opens the main menu as the default player (slot 3); once the run has ended on
// the power button, the menu's objects tell which trainee the main menu shows.
#pragma once

#include <cstdint>
#include <string>

#include "engine/level/kq_actor.h"
#include "framework/wg_minigame.h"
#include "game/PVLinkedBlobs.h"
#include "game/PVMenu.h"
#include "game/PVTrainee.h"
#include "game/menus/PVMenuStateBeginChoice.h"
#include "tests/game/kq_startmovie.h"
#include "tests/support/kq_menurun.h"

// Frames of the console's clock from the run's start, as in the first-run test: the welcome screen
// has settled, then the main menu's slide-in is over well before the kept frame.
constexpr uint32_t KQ_MAINMENURUN_IMMEDIATE = kq_pastmovie(2950);
constexpr uint32_t KQ_MAINMENURUN_KEPT = kq_pastmovie(3090);
// The middle of "Immediate training" on the welcome screen.
constexpr float KQ_MAINMENURUN_DEMO[2] = {196.0f, 228.8f};

struct KqMainMenuRun {
    KqMenuRunResult run;
    bool mainMenu = false;
    int trainee = -1; // the menu's trainee type shown, -1 for none
    std::string animation;
    int displayed = 0;
};

inline KqMainMenuRun kq_mainmenurun(const KqMenuSeed& seed)
{
    KqMainMenuRun result;
    result.run = kq_menurun(pv_linkeddata(), KQ_DATA_OUT,
                            {{KQ_MAINMENURUN_IMMEDIATE, KqMenuStep::POINT, KQ_MAINMENURUN_DEMO[0], KQ_MAINMENURUN_DEMO[1]},
                             {KQ_MAINMENURUN_IMMEDIATE + 10, KqMenuStep::PRESS_A},
                             {KQ_MAINMENURUN_KEPT + 10, KqMenuStep::POWER}},
                            {KQ_MAINMENURUN_KEPT}, seed);
    auto* menu = dynamic_cast<PVMenu*>(g_pMiniGame);
    auto* choice = menu != nullptr ? dynamic_cast<PVMenuStateBeginChoice*>(menu->m_pCurrentState) : nullptr;
    result.mainMenu = choice != nullptr;
    if (choice == nullptr || choice->m_pTrainee == nullptr) return result;
    for (int type = 0; type < NB_TRAINEE_TYPES; ++type)
        if (menu->GetTrainee(static_cast<eTraineeType>(type)) == choice->m_pTrainee) result.trainee = type;
    const char* playing = choice->m_pTrainee->m_sCurrentAnimPlayed;
    result.animation = playing != nullptr ? playing : "";
    result.displayed = kq_actor_getdisplaystate(choice->m_pTrainee->m_pActor);
    return result;
}
