// A whole workout as a player meets it, from the straps to the saved profile: the program runs in
// process on the generated data from an empty flash. The straps are skipped with A; the save screen
// finds no file and writes the defaults; the welcome screen's immediate training opens the main
// menu; the workout form plans a beginner's strength block for the shoulders, the planner and the
// room (contemporary, the first music) are validated; the intro, the warm-up, the block with the
// remote swinging and the stretches play out; the debrief is passed with A; the menus open on the
// save screen, which saves; the power button ends the run. The flash folder is kept in the build
// tree for the second run (tests/game/program_playthroughagain), which CTest runs after this one.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/wg_date.h"
#include "framework/wg_minigame.h"
#include "game/PVApplication.h"
#include "game/PVLinkedBlobs.h"
#include "game/PVMenu.h"
#include "game/PVProfileManager.h"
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
#include "platform/os.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_menurun.h"

namespace {

// Frames of the console's clock from the run's start; each screen has settled (its slide-in and
// half a second) before the step that leaves it.
constexpr uint32_t PLAY_SKIPSTRAPS = 120;
constexpr uint32_t PLAY_IMMEDIATE = 820;
constexpr uint32_t PLAY_MAINMENU = 960;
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

// The workout, as the run's screen changes show it: the intro from frame 1812 (its recommendation
// first), the warm-up from 3043, the block from 7515 to 32315, the stretches, and the debrief from
// 33510. The remote swings from a little before the block to a little after it; the debrief's
// screens (results, advice: the default player gets no meal advice) are passed with A, once each
// screen takes the button; the menus then save, and the power button ends the run.
constexpr uint32_t PLAY_MOVEFROM = 7400;
constexpr uint32_t PLAY_MOVEUNTIL = 32400;
constexpr uint32_t PLAY_DEBRIEF_A[] = {33910, 34110};
constexpr uint32_t PLAY_POWER = 35800;

struct PlayGolden {
    uint32_t frame;
    const char* name;
};
constexpr PlayGolden PLAY_GOLDENS[] = {
    {PLAY_IMMEDIATE - 5, "game/playthrough_welcome"}, {play_frame(0) - 5, "game/playthrough_mainmenu"},
    {play_frame(5) - 5, "game/playthrough_planner"},  {2000, "game/playthrough_intro"},
    {5000, "game/playthrough_warmup"},                {10000, "game/playthrough_block"},
    {33000, "game/playthrough_stretch"},              {PLAY_DEBRIEF_A[0] - 5, "game/playthrough_debrief"}};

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

struct PlayChange {
    uint32_t frame;
    PlayScreen screen;
};

// What the run saw, frame by frame.
struct PlayRecord {
    std::vector<PlayChange> changes;
    uint32_t blockframes = 0;
    int savemustsave = -1; // the save screen's must-save flag when it opened after the workout
    int slot = -1;         // the current player at the end
    // The debrief's score: the seconds moved in step over the seconds planned, and the calories.
    float scorecurrent = -1.0f, scoreglobal = -1.0f;
    int calories = -1;
    // The virtual clock before and at the frame the workout entered the history.
    OSTime previoustime = 0, savetime = -1;
};
PlayRecord play_record;

PlayScreen play_menuscreen(PVState* state)
{
    if (state == nullptr) return PLAY_MENULOADING;
    if (auto* memory = dynamic_cast<PVMenuStateMemory*>(state)) {
        if (memory->m_eLoadSaveType == LOADSAVE_FIRST_LOAD) return PLAY_FIRSTLOAD;
        if (memory->m_eLoadSaveType != LOADSAVE_UPDATE_PROFILE) return PLAY_OTHER;
        if (play_record.savemustsave < 0) play_record.savemustsave = memory->m_iMustSave;
        return PLAY_SAVEUPDATE;
    }
    if (dynamic_cast<PVMenuStateWelcome*>(state) != nullptr) return PLAY_WELCOME;
    if (dynamic_cast<PVMenuStateBeginChoice*>(state) != nullptr) return PLAY_MAINMENU_SCREEN;
    if (dynamic_cast<PVMenuStateChooseWorkout*>(state) != nullptr) return PLAY_FORM;
    if (dynamic_cast<PVMenuStateChooseWorkoutManager*>(state) != nullptr) return PLAY_PLANNER;
    if (dynamic_cast<PVMenuStateMusicRoom*>(state) != nullptr) return PLAY_ROOM;
    return PLAY_OTHER;
}

PlayScreen play_workoutscreen(PVWorkout* workout)
{
    PVState* state = workout->m_pCurrentState;
    if (state == nullptr) return PLAY_WORKOUTLOADING;
    if (dynamic_cast<PVWorkoutStateIntro*>(state) != nullptr) return PLAY_INTRO;
    if (auto* run = dynamic_cast<PVWorkoutStateRun*>(state)) {
        static constexpr PlayScreen phases[] = {PLAY_WARMUP, PLAY_BLOCK, PLAY_STRETCH};
        return run->m_iWorkoutPhase >= 0 && run->m_iWorkoutPhase <= 2 ? phases[run->m_iWorkoutPhase] : PLAY_OTHER;
    }
    if (dynamic_cast<PVWorkoutStateDebrief*>(state) != nullptr) {
        play_record.scorecurrent = workout->m_fTimerScoreCurrent;
        play_record.scoreglobal = workout->m_fTimerScoreGlobal;
        play_record.calories = workout->GetCalories();
        return PLAY_DEBRIEF;
    }
    return PLAY_OTHER;
}

void play_watch(uint32_t frame)
{
    PlayScreen screen = PLAY_NONE;
    if (auto* menu = dynamic_cast<PVMenu*>(g_pMiniGame))
        screen = play_menuscreen(menu->m_pCurrentState);
    else if (auto* workout = dynamic_cast<PVWorkout*>(g_pMiniGame))
        screen = play_workoutscreen(workout);
    else if (g_pMiniGame != nullptr)
        screen = PLAY_OTHER;
    if (screen == PLAY_BLOCK) ++play_record.blockframes;
    if (play_record.changes.empty() || play_record.changes.back().screen != screen)
        play_record.changes.push_back({frame, screen});
    // The debrief writes the workout into the player's history.
    PVProfileManager* profiles = PVProfileManager::peeksingleton();
    if (profiles != nullptr) play_record.slot = profiles->GetIdCurrentProfile();
    if (play_record.savetime < 0 && profiles != nullptr && profiles->GetCurrentProfile() != nullptr &&
        profiles->GetCurrentProfile()->GetNbHistoryCount() > 0)
        play_record.savetime = OSGetTime();
    if (play_record.savetime < 0) play_record.previoustime = OSGetTime();
}

bool play_hasfile(const char* name)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(KQ_PLAYTHROUGH_FLASH, error))
        if (entry.path().filename() == name) return true;
    return false;
}

class GamePlaythroughTest : public ::testing::Test {
protected:
    static inline KqMenuRunResult s_run;

    static void SetUpTestSuite()
    {
        std::vector<KqMenuStep> steps = {{PLAY_SKIPSTRAPS, KqMenuStep::PRESS_A}};
        kq_menupress(steps, PLAY_IMMEDIATE, PLAY_DEMO);
        for (uint32_t step = 0; step < PLAY_STEPS; ++step) kq_menupress(steps, play_frame(step), PLAY_PATH[step]);
        steps.push_back({PLAY_MOVEFROM, KqMenuStep::MOVE, 0.0f, 0.0f, PLAY_MOVEUNTIL});
        for (uint32_t frame : PLAY_DEBRIEF_A) steps.push_back({frame, KqMenuStep::PRESS_A});
        steps.push_back({PLAY_POWER, KqMenuStep::POWER});
        std::vector<uint32_t> keep;
        for (const PlayGolden& golden : PLAY_GOLDENS) keep.push_back(golden.frame);
        s_run = kq_menurun(pv_linkeddata(), KQ_DATA_OUT, steps, keep, {}, {}, KQ_PLAYTHROUGH_FLASH, play_watch);
    }
};

// Every screen of the path in order; after the saved workout the menu opens on the save screen,
// which saves and goes on to the main menu.
TEST_F(GamePlaythroughTest, ThePathGoesThroughEveryScreenInOrder)
{
    EXPECT_EQ(s_run.end, OS_EXIT_SHUTDOWN);
    const std::vector<PlayScreen> expected = {
        PLAY_NONE,  PLAY_MENULOADING, PLAY_FIRSTLOAD, PLAY_WELCOME,  PLAY_MAINMENU_SCREEN, PLAY_FORM,
        PLAY_PLANNER, PLAY_ROOM,      PLAY_WORKOUTLOADING, PLAY_INTRO, PLAY_WARMUP,        PLAY_BLOCK,
        PLAY_STRETCH, PLAY_DEBRIEF,   PLAY_MENULOADING, PLAY_SAVEUPDATE, PLAY_MAINMENU_SCREEN};
    std::vector<PlayScreen> seen;
    for (const PlayChange& change : play_record.changes) seen.push_back(change.screen);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(play_record.savemustsave, 1);
}

// The remote swung through the whole block: the player moved in step for most of the planned time.
TEST_F(GamePlaythroughTest, TheSwingingRemoteScoresAGoodEnding)
{
    const auto block = std::find_if(play_record.changes.begin(), play_record.changes.end(),
                                    [](const PlayChange& change) { return change.screen == PLAY_BLOCK; });
    ASSERT_NE(block, play_record.changes.end());
    EXPECT_LE(PLAY_MOVEFROM, block->frame);
    EXPECT_GE(PLAY_MOVEUNTIL, block->frame + play_record.blockframes);
    ASSERT_GT(play_record.scoreglobal, 0.0f);
    EXPECT_GT(play_record.scorecurrent / play_record.scoreglobal, PVWorkoutStateDebrief::GOOD_ENDING_RATIO);
    EXPECT_GT(play_record.calories, 0);
    std::printf("debrief: %.6f of %.6f timed seconds moved in step, %d kcal\n", play_record.scorecurrent,
                play_record.scoreglobal, play_record.calories);
}

TEST_F(GamePlaythroughTest, TheFlashHoldsTheProfileFileAndTheBanner)
{
    EXPECT_TRUE(play_hasfile("pelvorsv.sav"));
    EXPECT_TRUE(play_hasfile("banner.bin"));
}

// The saved file, read back: the default player in slot 3 with the workout in the history (its
// block's whole seconds, dated by the console's clock), the room and music chosen, nothing planned;
// the other slots as the defaults left them.
TEST_F(GamePlaythroughTest, TheSavedProfileHoldsTheWorkout)
{
    EXPECT_EQ(play_record.slot, 3);
    const std::vector<PVProfile> saved = kq_readprofiles(s_run.save);
    ASSERT_EQ(saved.size(), static_cast<size_t>(PVPROFILE_SLOTS));
    for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(saved[slot].GetNbHistoryCount(), 0) << "slot " << slot;
    const PVProfile& player = saved[3];
    ASSERT_EQ(player.GetNbHistoryCount(), 1);
    const PVHistoryElement entry = player.GetHistoryElementByIndex(0);
    EXPECT_EQ(entry.m_eType, EXERCISE_TYPE_RENFO);
    EXPECT_EQ(entry.m_eMuscleGroup, MUSCLE_GROUP_SHOULDERS);
    EXPECT_NEAR(entry.m_iLength, play_record.blockframes / 60.0, 1.0);
    ASSERT_GE(play_record.savetime, 0);
    const uint32_t epoch = WGDate::GetTime(1, WGDate::MONTH_JANUARY, 2000);
    EXPECT_GE(entry.m_iDate, epoch + static_cast<uint32_t>(play_record.previoustime / OS_TIMER_CLOCK));
    EXPECT_LE(entry.m_iDate, epoch + static_cast<uint32_t>(play_record.savetime / OS_TIMER_CLOCK));
    EXPECT_EQ(player.GetSportsRoom(), SPORTS_ROOM_CONTEMPORARY);
    EXPECT_EQ(player.GetMusicID(), 0u);
    EXPECT_EQ(player.m_iPlannedTypeCount[0], 0);
    EXPECT_EQ(player.m_iPlannedTypeCount[1], 0);
}

TEST_F(GamePlaythroughTest, TheScreensOfThePathMatchGoldens)
{
    ASSERT_EQ(s_run.frames.size(), std::size(PLAY_GOLDENS));
    for (size_t g = 0; g < std::size(PLAY_GOLDENS); ++g) {
        ASSERT_EQ(s_run.frames[g].first, PLAY_GOLDENS[g].frame);
        const KqPicture picture{s_run.width, s_run.height, s_run.frames[g].second};
        EXPECT_TRUE(kq_matchesgolden(picture, PLAY_GOLDENS[g].name)) << PLAY_GOLDENS[g].name;
    }
}

} // namespace
