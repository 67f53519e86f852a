// A whole cardio workout with the remote held still: the default player plans one beginner cardio
// block through the menus, picks the ship room and plays the warm-up, the block and the stretch
// without moving the remote (the script has no motion at all). The trainee stands while the coach
// exercises, the block HUD counts no calories, the debrief scores the workout at the bottom, and
// the menus save the block in the player's history.
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/PVCoach.h"
#include "game/PVLinkedBlobs.h"
#include "game/PVProfileManager.h"
#include "game/PVSessionManager.h"
#include "game/PVTrainee.h"
#include "game/PVWorkout.h"
#include "game/PVWorkoutStateDebrief.h"
#include "game/PVWorkoutStateRun.h"
#include "tests/game/kq_runprobe.h"
#include "tests/game/kq_startmovie.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_menurun.h"

namespace {

// Frames of the console's clock from the run's start. The menus: immediate training, the main
struct StillCardioPress {
    uint32_t frame;
    KqGuiPoint at;
};
constexpr KqGuiPoint STILLCARDIO_VALIDATE = {213.0f, 228.8f};
constexpr StillCardioPress STILLCARDIO_MENUS[] = {{kq_pastmovie(2950), {196.0f, 228.8f}},  // Immediate training
                                                  {kq_pastmovie(3090), {62.4f, 175.35f}},  // Workout
                                                  {kq_pastmovie(3170), {67.4f, 118.9f}},   // Cardiovascular
                                                  {kq_pastmovie(3250), STILLCARDIO_VALIDATE},
                                                  {kq_pastmovie(3330), STILLCARDIO_VALIDATE}, // the planner's
                                                  {kq_pastmovie(3410), {213.9f, 170.9f}},  // the fourth room, the ship
                                                  {kq_pastmovie(3490), STILLCARDIO_VALIDATE}};

// The workout's block runs from about frame 9851 to 36451 (its three exercises, their tutorials
// and pauses); it is looked at every 300 frames. The first exercise's cycles are played from
// about 11051 to 17851.
constexpr uint32_t STILLCARDIO_BLOCK_FIRST = kq_pastmovie(9900);
constexpr uint32_t STILLCARDIO_BLOCK_LAST = kq_pastmovie(36000);
constexpr uint32_t STILLCARDIO_BLOCK_STEP = 300;
constexpr uint32_t STILLCARDIO_HUD = kq_pastmovie(13000);
// The debrief starts before frame 37451; each screen takes A after its first second. Results,
// then the calories, then the meal advice (the default player's slot is in use), then the way out,
// whose leave timer saves the block and returns to the menus, which write the profile file.
constexpr uint32_t STILLCARDIO_RESULTS = kq_pastmovie(37550);
constexpr uint32_t STILLCARDIO_ADVICE = kq_pastmovie(37900);
constexpr uint32_t STILLCARDIO_DEBRIEF_PRESSES[] = {kq_pastmovie(37600), kq_pastmovie(37950), kq_pastmovie(38250)};
constexpr uint32_t STILLCARDIO_POWER = kq_pastmovie(41000);

struct StillCardioGolden {
    uint32_t frame;
    const char* name;
};
constexpr StillCardioGolden STILLCARDIO_GOLDENS[] = {{STILLCARDIO_HUD, "game/still_block"},
                                                     {STILLCARDIO_RESULTS, "game/still_debrief_results"},
                                                     {STILLCARDIO_ADVICE, "game/still_debrief_advice"}};

// What the run state shows at one frame of the block.
struct StillCardioSample {
    uint32_t frame;
    std::string coach, trainee;
    int stopped;
    float calories;
    std::u16string calorietext;
};

std::string stillcardio_anim(WGEntity* entity)
{
    return entity && entity->m_sCurrentAnimPlayed ? entity->m_sCurrentAnimPlayed : "";
}

bool stillcardio_iscycle(const std::string& anim)
{
    const std::string cycle = "_CYCLE";
    return anim.size() > cycle.size() && anim.compare(anim.size() - cycle.size(), cycle.size(), cycle) == 0;
}

class StillCardioTest : public ::testing::Test {
protected:
    static inline KqMenuRunResult s_run;
    static inline std::vector<StillCardioSample> s_block;
    // At the results screen: the debrief's calories, the two score times, the block's recorded length.
    static inline bool s_debrief = false;
    static inline int s_calories = -1;
    static inline float s_scorecurrent = -1.0f, s_scoreglobal = -1.0f;
    static inline int s_blocklength = -1;

    static void look(uint32_t frame)
    {
        PVWorkout* workout = PVWorkout::Running();
        if (workout == nullptr) return;
        if (frame == STILLCARDIO_RESULTS) {
            s_debrief = dynamic_cast<PVWorkoutStateDebrief*>(workout->m_pCurrentState) != nullptr;
            s_calories = workout->GetCalories();
            s_scorecurrent = workout->m_fTimerScoreCurrent;
            s_scoreglobal = workout->m_fTimerScoreGlobal;
            s_blocklength = PVSessionManager::getsingleton()->GetLengthWorkout(0);
            return;
        }
        auto* run = dynamic_cast<PVWorkoutStateRun*>(workout->m_pCurrentState);
        if (run == nullptr || run->m_iWorkoutPhase != 1) return;
        const uint16_t* text = run->m_pCalorieValueLabel->GetText();
        s_block.push_back({frame, stillcardio_anim(workout->GetCoach()), stillcardio_anim(workout->GetTrainee()),
                           run->m_bTraineeStopped, run->m_fCalories,
                           text ? std::u16string(reinterpret_cast<const char16_t*>(text)) : u""});
    }

    static void SetUpTestSuite()
    {
        std::vector<KqMenuStep> steps;
        for (const StillCardioPress& press : STILLCARDIO_MENUS) kq_menupress(steps, press.frame, press.at);
        for (uint32_t frame : STILLCARDIO_DEBRIEF_PRESSES) steps.push_back({frame, KqMenuStep::PRESS_A});
        steps.push_back({STILLCARDIO_POWER, KqMenuStep::POWER});
        std::vector<uint32_t> looks;
        for (uint32_t frame = STILLCARDIO_BLOCK_FIRST; frame <= STILLCARDIO_BLOCK_LAST; frame += STILLCARDIO_BLOCK_STEP)
            looks.push_back(frame);
        looks.push_back(STILLCARDIO_RESULTS);
        std::vector<uint32_t> keep;
        for (const StillCardioGolden& golden : STILLCARDIO_GOLDENS) keep.push_back(golden.frame);
        KqRunProbe probe(looks, look);
        s_run = kq_menurun(pv_linkeddata(), KQ_DATA_OUT, steps, keep);
        std::printf("still remote: debrief calories %d, moved in step %.3f s of %.3f s planned (ratio %.5f), "
                    "block %d s\n",
                    s_calories, s_scorecurrent, s_scoreglobal, s_scorecurrent / s_scoreglobal, s_blocklength);
    }
};

// Through the whole block the coach plays the exercises' cycles while the trainee never does: it
// stands (or copies the coach's steps and pauses between exercises), stopped by the still remote.
TEST_F(StillCardioTest, TheTraineeStandsThroughTheBlockWhileTheCoachExercises)
{
    ASSERT_GT(s_block.size(), 80u);
    size_t coachcycles = 0;
    for (const StillCardioSample& sample : s_block) {
        EXPECT_FALSE(stillcardio_iscycle(sample.trainee)) << sample.frame << ": " << sample.trainee;
        EXPECT_EQ(sample.stopped, 1) << sample.frame;
        if (stillcardio_iscycle(sample.coach)) ++coachcycles;
    }
    // Three exercises of 120 s of cycles each: most of the block.
    EXPECT_GT(coachcycles, 60u);
}

// The block HUD counts no calories: its value stays 000 (the golden shows it with the coach in
// her first exercise and the trainee standing).
TEST_F(StillCardioTest, TheBlockHudShowsNoCalories)
{
    for (const StillCardioSample& sample : s_block) {
        EXPECT_EQ(sample.calories, 0.0f) << sample.frame;
        EXPECT_TRUE(sample.calorietext == u"000") << sample.frame;
    }
}

// The debrief: no calories, and the time moved in step is a few frames at the start of each timed
// exercise (the trainee stops at the first division), far under the 0.7 of the good ending.
TEST_F(StillCardioTest, TheDebriefScoresTheStillWorkoutAtTheBottom)
{
    ASSERT_TRUE(s_debrief);
    EXPECT_EQ(s_calories, 0);
    EXPECT_GT(s_scoreglobal, 360.0f);
    EXPECT_LT(s_scorecurrent, 1.0f);
    EXPECT_LE(s_scorecurrent / s_scoreglobal, 0.7f);
}

// The debrief's way out records the cardio block, which the menus save with the ship room.
TEST_F(StillCardioTest, TheMenusSaveTheCardioBlock)
{
    EXPECT_EQ(s_run.end, OS_EXIT_SHUTDOWN);
    const std::vector<PVProfile> saved = kq_readprofiles(s_run.save);
    ASSERT_EQ(saved.size(), static_cast<size_t>(PVPROFILE_SLOTS));
    const PVProfile& player = saved[PVPROFILE_SLOTS - 1];
    EXPECT_EQ(player.GetSportsRoom(), SPORTS_ROOM_SHIP);
    ASSERT_EQ(player.GetNbHistoryCount(), 1);
    const PVHistoryElement entry = player.GetHistoryElementByIndex(0);
    EXPECT_EQ(entry.m_eType, EXERCISE_TYPE_CARDIO);
    EXPECT_EQ(entry.m_eMuscleGroup, MUSCLE_GROUP_NONE);
    EXPECT_EQ(entry.m_iLength, s_blocklength);
    EXPECT_GE(entry.m_iLength, 360);
}

TEST_F(StillCardioTest, BlockHudAndDebriefMatchGoldens)
{
    ASSERT_EQ(s_run.frames.size(), std::size(STILLCARDIO_GOLDENS));
    for (size_t g = 0; g < std::size(STILLCARDIO_GOLDENS); ++g) {
        ASSERT_EQ(s_run.frames[g].first, STILLCARDIO_GOLDENS[g].frame);
        const KqPicture picture{s_run.width, s_run.height, s_run.frames[g].second};
        EXPECT_TRUE(kq_matchesgolden(picture, STILLCARDIO_GOLDENS[g].name)) << STILLCARDIO_GOLDENS[g].name;
    }
}

} // namespace
