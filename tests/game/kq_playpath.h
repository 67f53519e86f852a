// A path through the game on the generated data from an empty flash, as the playthrough runs it:
// the straps skipped with A, the start-up movie, the save screen writing the defaults, the welcome screen's immediate
// training opening the main menu; the workout form plans a beginner's strength block for the
// shoulders, the planner and the room (contemporary, the first music) are validated; the intro,
// the warm-up, the block with the remote swinging and the stretches play out; the debrief is passed
// with A; the menus open on the save screen, which saves; the power button ends the run.
#pragma once

#include <cstdint>
#include <iterator>
#include <vector>

#include "framework/wg_minigame.h"
#include "game/PVMenu.h"
#include "game/PVWorkout.h"
#include "game/PVWorkoutStateDebrief.h"
#include "game/PVWorkoutStateIntro.h"
#include "game/PVWorkoutStateRun.h"
#include "game/menus/PVMenuStateBeginChoice.h"
#include "game/menus/PVMenuStateChooseWorkout.h"
#include "game/menus/PVMenuStateChooseWorkoutManager.h"
#include "game/menus/PVMenuStateMemory.h"
#include "game/menus/PVMenuStateMusicRoom.h"
#include "game/menus/PVMenuStateWelcome.h"
#include "tests/game/kq_startmovie.h"
#include "tests/support/kq_menurun.h"

// Frames of the console's clock from the run's start; each screen has settled (its slide-in and
// half a second) before the step that leaves it.
constexpr uint32_t PLAY_SKIPSTRAPS = 120;
constexpr uint32_t PLAY_IMMEDIATE = kq_pastmovie(820);
constexpr uint32_t PLAY_MAINMENU = kq_pastmovie(960);
constexpr uint32_t PLAY_STEP = 80;

// GUI middles of the buttons pressed.
constexpr KqGuiPoint PLAY_DEMO = {196.0f, 228.8f};
constexpr KqGuiPoint PLAY_WORKOUT = {62.4f, 175.35f};
constexpr KqGuiPoint PLAY_STRENGTH = {67.4f, 103.7f};
constexpr KqGuiPoint PLAY_BEGINNER = {67.4f, 165.7f};
constexpr KqGuiPoint PLAY_SHOULDERS = {189.0f, 103.5f};
constexpr KqGuiPoint PLAY_VALIDATE = {213.0f, 228.8f};
constexpr KqGuiPoint PLAY_CONTEMPORARY = {156.3f, 131.9f};

// From the main menu, one press a step: the form's choices and Validate, the planner's Validate,
// the room and Validate (the first music is the one offered).
constexpr KqGuiPoint PLAY_PATH[] = {PLAY_WORKOUT,  PLAY_STRENGTH, PLAY_BEGINNER,     PLAY_SHOULDERS,
                                    PLAY_VALIDATE, PLAY_VALIDATE, PLAY_CONTEMPORARY, PLAY_VALIDATE};
constexpr uint32_t PLAY_STEPS = std::size(PLAY_PATH);
constexpr uint32_t play_frame(uint32_t step) { return PLAY_MAINMENU + step * PLAY_STEP; }

// The workout, as the run's screen changes show it: the intro from frame 1963 (its recommendation
// first), the warm-up from 3194, the block from 7666 to 32466, the stretches, and the debrief from
// 33661. The remote swings from a little before the block to a little after it; the debrief's
// screens (results, advice: the default player gets no meal advice) are passed with A, once each
// screen takes the button; the menus then save, and the power button ends the run.
constexpr uint32_t PLAY_MOVEFROM = kq_pastmovie(7400);
constexpr uint32_t PLAY_MOVEUNTIL = kq_pastmovie(32400);
constexpr uint32_t PLAY_DEBRIEF_A[] = {kq_pastmovie(33910), kq_pastmovie(34110)};
constexpr uint32_t PLAY_POWER = kq_pastmovie(35800);

// The remote script of the whole path.
inline std::vector<KqMenuStep> kq_playpath_steps()
{
    std::vector<KqMenuStep> steps = {{PLAY_SKIPSTRAPS, KqMenuStep::PRESS_A}};
    kq_menupress(steps, PLAY_IMMEDIATE, PLAY_DEMO);
    for (uint32_t step = 0; step < PLAY_STEPS; ++step) kq_menupress(steps, play_frame(step), PLAY_PATH[step]);
    steps.push_back({PLAY_MOVEFROM, KqMenuStep::MOVE, 0.0f, 0.0f, PLAY_MOVEUNTIL});
    for (uint32_t frame : PLAY_DEBRIEF_A) steps.push_back({frame, KqMenuStep::PRESS_A});
    steps.push_back({PLAY_POWER, KqMenuStep::POWER});
    return steps;
}

// What the run shows: the menu's screens and the workout's states and phases.
enum PlayScreen {
    PLAY_NONE,
    PLAY_MENULOADING,
    PLAY_FIRSTLOAD,  // the save screen loading the profiles
    PLAY_SAVEUPDATE, // the save screen updating the player's profile
    PLAY_WELCOME,
    PLAY_MAINMENU_SCREEN,
    PLAY_FORM,
    PLAY_PLANNER,
    PLAY_ROOM,
    PLAY_WORKOUTLOADING,
    PLAY_INTRO,
    PLAY_WARMUP,
    PLAY_BLOCK,
    PLAY_STRETCH,
    PLAY_DEBRIEF,
    PLAY_OTHER,
};

// The screens of the path in order; after the saved workout the menu opens on the save screen,
// which saves and goes on to the main menu.
inline const std::vector<PlayScreen> PLAY_PATH_SCREENS = {
    PLAY_NONE,    PLAY_MENULOADING, PLAY_FIRSTLOAD,      PLAY_WELCOME, PLAY_MAINMENU_SCREEN, PLAY_FORM,
    PLAY_PLANNER, PLAY_ROOM,        PLAY_WORKOUTLOADING, PLAY_INTRO,   PLAY_WARMUP,          PLAY_BLOCK,
    PLAY_STRETCH, PLAY_DEBRIEF,     PLAY_MENULOADING,    PLAY_SAVEUPDATE, PLAY_MAINMENU_SCREEN};

inline PlayScreen kq_playpath_menuscreen(PVState* state)
{
    if (state == nullptr) return PLAY_MENULOADING;
    if (auto* memory = dynamic_cast<PVMenuStateMemory*>(state)) {
        if (memory->m_eLoadSaveType == LOADSAVE_FIRST_LOAD) return PLAY_FIRSTLOAD;
        return memory->m_eLoadSaveType == LOADSAVE_UPDATE_PROFILE ? PLAY_SAVEUPDATE : PLAY_OTHER;
    }
    if (dynamic_cast<PVMenuStateWelcome*>(state) != nullptr) return PLAY_WELCOME;
    if (dynamic_cast<PVMenuStateBeginChoice*>(state) != nullptr) return PLAY_MAINMENU_SCREEN;
    if (dynamic_cast<PVMenuStateChooseWorkout*>(state) != nullptr) return PLAY_FORM;
    if (dynamic_cast<PVMenuStateChooseWorkoutManager*>(state) != nullptr) return PLAY_PLANNER;
    if (dynamic_cast<PVMenuStateMusicRoom*>(state) != nullptr) return PLAY_ROOM;
    return PLAY_OTHER;
}

inline PlayScreen kq_playpath_workoutscreen(const PVWorkout* workout)
{
    PVState* state = workout->m_pCurrentState;
    if (state == nullptr) return PLAY_WORKOUTLOADING;
    if (dynamic_cast<PVWorkoutStateIntro*>(state) != nullptr) return PLAY_INTRO;
    if (auto* run = dynamic_cast<PVWorkoutStateRun*>(state)) {
        static constexpr PlayScreen phases[] = {PLAY_WARMUP, PLAY_BLOCK, PLAY_STRETCH};
        return run->m_iWorkoutPhase >= 0 && run->m_iWorkoutPhase <= 2 ? phases[run->m_iWorkoutPhase] : PLAY_OTHER;
    }
    if (dynamic_cast<PVWorkoutStateDebrief*>(state) != nullptr) return PLAY_DEBRIEF;
    return PLAY_OTHER;
}

// The screen the game shows now.
inline PlayScreen kq_playpath_screen()
{
    if (auto* menu = dynamic_cast<PVMenu*>(g_pMiniGame)) return kq_playpath_menuscreen(menu->m_pCurrentState);
    if (auto* workout = dynamic_cast<PVWorkout*>(g_pMiniGame)) return kq_playpath_workoutscreen(workout);
    return g_pMiniGame != nullptr ? PLAY_OTHER : PLAY_NONE;
}
