// A whole workout as a player meets it, from the straps to the saved profile: the program runs in
// process on the generated data from an empty flash along the path of tests/game/kq_playpath.h.
// The flash folder is kept in the build tree for the second run (tests/game/program_playthroughagain),
// which CTest runs after this one. The other program tests draw only the frames they compare:
// this run also draws every frame of a stretch of each screen of the path, under the sanitizers,
// whose first report ends the process.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/wg_date.h"
#include "game/PVLinkedBlobs.h"
#include "game/PVProfileManager.h"
#include "platform/os.h"
#include "tests/game/kq_playpath.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_menurun.h"

namespace {

struct PlayGolden {
    uint32_t frame;
    const char* name;
};
constexpr PlayGolden PLAY_GOLDENS[] = {
    {PLAY_IMMEDIATE - 5, "game/playthrough_welcome"}, {play_frame(0) - 5, "game/playthrough_mainmenu"},
    {play_frame(5) - 5, "game/playthrough_planner"},  {kq_pastmovie(2000), "game/playthrough_intro"},
    {kq_pastmovie(5000), "game/playthrough_warmup"},  {kq_pastmovie(10000), "game/playthrough_block"},
    {kq_pastmovie(33000), "game/playthrough_stretch"},              {PLAY_DEBRIEF_A[0] - 5, "game/playthrough_debrief"}};

// Frames drawn a stretch, and the stretches' first frames: a little after each screen has begun (the
// run's screen changes are at frames 0, 302, 682, 862, 979, 1119, 1439, 1519, 1680, 1963, 3194, 7666,
// 32466, 33661, 34534, 34914 and 35094; the start-up movie plays from 151 to 301) and at every press.
// Sized for the sanitizer build on 2 cores.
constexpr uint32_t PLAY_DRAWN_LENGTH = 24;
constexpr uint32_t PLAY_DRAWN_MOVIE = 200;
constexpr uint32_t PLAY_DRAWN_FROM[] = {
    0,                   PLAY_SKIPSTRAPS,     PLAY_DRAWN_MOVIE,    kq_pastmovie(200),   kq_pastmovie(540),
    kq_pastmovie(720),   PLAY_IMMEDIATE,      kq_pastmovie(1700),  kq_pastmovie(1830),  kq_pastmovie(2400),
    kq_pastmovie(3060),  kq_pastmovie(5000),  kq_pastmovie(7530),  kq_pastmovie(10000), kq_pastmovie(32330),
    kq_pastmovie(33000), kq_pastmovie(33520), kq_pastmovie(34400), kq_pastmovie(34780), kq_pastmovie(35600),
    PLAY_DEBRIEF_A[0],   PLAY_DEBRIEF_A[1]};

std::vector<KqFrameRange> play_drawnstretches()
{
    std::vector<KqFrameRange> stretches;
    const auto add = [&stretches](uint32_t first) { stretches.push_back({first, first + PLAY_DRAWN_LENGTH - 1}); };
    for (uint32_t first : PLAY_DRAWN_FROM) add(first);
    for (uint32_t step = 0; step < PLAY_STEPS; ++step) add(play_frame(step) + 5);
    return stretches;
}
const std::vector<KqFrameRange> play_drawn = play_drawnstretches();

bool play_isdrawn(uint32_t frame)
{
    return std::any_of(play_drawn.begin(), play_drawn.end(),
                       [frame](const KqFrameRange& range) { return range.first <= frame && frame <= range.last; });
}

struct PlayChange {
    uint32_t frame;
    PlayScreen screen;
};

// What the run saw, frame by frame.
struct PlayRecord {
    std::vector<PlayChange> changes;
    uint32_t blockframes = 0;
    std::map<PlayScreen, uint32_t> drawn; // frames drawn of each screen
    int savemustsave = -1; // the save screen's must-save flag when it opened after the workout
    int slot = -1;         // the current player at the end
    // The debrief's score: the seconds moved in step over the seconds planned, and the calories.
    float scorecurrent = -1.0f, scoreglobal = -1.0f;
    int calories = -1;
    // The virtual clock before and at the frame the workout entered the history.
    OSTime previoustime = 0, savetime = -1;
};
PlayRecord play_record;

void play_watch(uint32_t frame)
{
    const PlayScreen screen = kq_playpath_screen();
    if (screen == PLAY_BLOCK) ++play_record.blockframes;
    if (play_isdrawn(frame)) ++play_record.drawn[screen];
    if (screen == PLAY_SAVEUPDATE && play_record.savemustsave < 0) {
        PVState* state = static_cast<PVMenu*>(g_pMiniGame)->m_pCurrentState;
        play_record.savemustsave = static_cast<PVMenuStateMemory*>(state)->m_iMustSave;
    }
    if (screen == PLAY_DEBRIEF) {
        auto* workout = static_cast<PVWorkout*>(g_pMiniGame);
        play_record.scorecurrent = workout->m_fTimerScoreCurrent;
        play_record.scoreglobal = workout->m_fTimerScoreGlobal;
        play_record.calories = workout->GetCalories();
    }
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
        std::vector<uint32_t> keep;
        for (const PlayGolden& golden : PLAY_GOLDENS) keep.push_back(golden.frame);
        s_run = kq_menurun(pv_linkeddata(), KQ_DATA_OUT, kq_playpath_steps(), keep, {}, {}, KQ_PLAYTHROUGH_FLASH,
                           play_watch, play_drawn);
    }
};

// Every screen of the path in order; after the saved workout the menu opens on the save screen,
// which saves and goes on to the main menu.
TEST_F(GamePlaythroughTest, ThePathGoesThroughEveryScreenInOrder)
{
    EXPECT_EQ(s_run.end, OS_EXIT_SHUTDOWN);
    std::vector<PlayScreen> seen;
    for (const PlayChange& change : play_record.changes) seen.push_back(change.screen);
    EXPECT_EQ(seen, PLAY_PATH_SCREENS);
    EXPECT_EQ(play_record.savemustsave, 1);
}

// Every screen of the path had frames drawn; each phase of the workout a whole stretch.
TEST_F(GamePlaythroughTest, EveryScreenHadFramesDrawn)
{
    for (PlayScreen screen : PLAY_PATH_SCREENS) EXPECT_GT(play_record.drawn[screen], 0u) << "screen " << screen;
    for (PlayScreen screen : {PLAY_INTRO, PLAY_WARMUP, PLAY_BLOCK, PLAY_STRETCH, PLAY_DEBRIEF})
        EXPECT_GE(play_record.drawn[screen], PLAY_DRAWN_LENGTH) << "screen " << screen;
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
