/*
 * Drives the state that runs a workout: warm-up, strength blocks, stretch, then the debrief. The
 * fixture writes small content files, fills the exercise table and the session from a list of Move
 * rows, and starts a TestRun as the intro would; frame() then advances timers, screen, workout and
 * actors. Each animation the run starts leaves a line in the console, and chain() collects those
 * lines so that a test can compare the whole sequence. Other tests set timers or call callbacks
 * directly to check timing, calories, pause and leaving early.
 */
#include "game/PVWorkoutStateRun.h"

#include <functional>
#include <tuple>
#include <utility>
#include <string>
#include <vector>

#include "engine/core/kq_console.h"
#include "framework/wg_cursor.h"
#include "framework/wg_input.h"
#include "framework/wg_screenmanager.h"
#include "framework/wg_spritesetmanager.h"
#include "game/PVExerciseTipsManager.h"
#include "game/PVMusicManager.h"
#include "game/PVProfileManager.h"
#include "game/PVSessionManager.h"
#include "game/PVTipsManager.h"
#include "game/PVWiiRemotes.h"
#include "game/menus/PVWorkoutStateShowMealDay.h"
#include "tests/game/kq_meals_fixture.h"
#include "tests/game/kq_workout_fixture.h"

namespace {

// What comes after this prefix on a console line is the animation's name, which chain() cuts out.
constexpr const char* RUN_LINE = "Current animation : ";

// The test's exercise table row.
struct Move {
    const char* anim;
    eExerciseType type;
    eMuscleGroup group;
    eExerciceTo to = EXERCISE_TO_STAND;
    // Set, it makes writecontent() add the _DIDAC animation that the run plays as a demonstration
    // before the exercise.
    uint8_t tutorial = 0;
    // Set, it adds the _IN and _OUT animations played around the cycle.
    uint8_t transitions = 0;
    uint8_t warmup = 0;
    // Beats in one cycle. Four of them at 120 beats a minute make a cycle of 4 * 60 / 120 = 2
    // seconds.
    uint8_t temps = 4;
    // Equal parts of a cycle, at whose starts a trainee may stop or resume: a 2 second cycle in
    // four gives 0.5 seconds each.
    uint8_t divisions = 4;
    float movelimit = -1.0f; // below any average: the remote always counts as moving
};

// The state under test, handing over at the end to a marker state.
class DebriefMarker : public PVState {
public:
    // Does nothing on purpose, so that frames run after the handover change no result.
    void InitState() override {}
    void UpdateState() override {}
    void EndState() override {}
};

class TestRun : public PVWorkoutStateRun {
public:
    // Counts handovers instead of just noting one, so a workout that ends twice fails the test.
    int debriefs = 0;

protected:
    PVState* CreateDebriefState() override
    {
        ++debriefs;
        return new DebriefMarker();
    }
};

class RunTest : public KqWorkoutTest {
protected:
    TestRun* run = nullptr;
    // Beats a minute, written into the music list by writecontent(). SetUp() leaves it alone, so a
    // test can set it and restart the fixture.
    int tempo = 120;

    void SetUp() override
    {
        KqWorkoutTest::SetUp();
        use([] { WGCursor::getsingleton(); }, [] { WGCursor::deletesingleton(); });
        // The console has to stand before the run starts, because chain() reads the order of the
        // animations from it.
        use([] { kq_console_install(); }, [] { kq_console_uninstall(); });
        use([] {}, [] {
            PVTipsManager::deletesingleton();
            PVExerciseTipsManager::deletesingleton();
        });
    }

    // The stand poses, and the animations of every exercise given, for the coach; the sounds of
    // the bank with the beep and the music; the music list; the sprites.
    void writecontent(const std::vector<Move>& moves, int cyclekeys)
    {
        // Poses and pauses shared by the exercises. Their four keys keep them short, which holds
        // down the number of frames a whole workout needs.
        for (const char* stand : {"STAND_RENFO_Dos", "STAND_RENFO_Debout_To_STAND_RENFO_Dos",
                                  "STAND_RENFO_Dos_To_STAND_RENFO_Debout", "RENFO_PAUSE_EnroulerEpaule_IN",
                                  "RENFO_PAUSE_DOS_RelacherSol_IN", "RENFO_PAUSE_RelacherDos_IN"})
            write(std::string("animations/Female_") + stand + ".anm", kq_scenebytes(kq_characterscene(4)));
        for (const Move& move : moves) {
            // Strength and cardio exercises loop and are stored under a name ending in _CYCLE, a
            // stretch under its plain name: CARDIO_A becomes CARDIO_A_CYCLE, STRETCH_Pecto stays
            // as it is.
            const bool timed = move.type == EXERCISE_TYPE_RENFO || move.type == EXERCISE_TYPE_CARDIO;
            std::vector<std::string> names = {std::string(move.anim) + (timed ? "_CYCLE" : "")};
            if (move.tutorial) names.push_back(std::string(move.anim) + "_DIDAC");
            if (move.transitions) {
                names.push_back(std::string(move.anim) + "_IN");
                names.push_back(std::string(move.anim) + "_OUT");
            }
            // Only the cycles take the key count the test asks for.
            for (const std::string& name : names)
                write("animations/Female_" + name + ".anm",
                      kq_scenebytes(kq_characterscene(name.ends_with("_CYCLE") ? cyclekeys : 4)));
        }
        std::vector<std::string> sounds = breaths;
        sounds.insert(sounds.end(), {"Bip_Exercice", "Music1"});
        write("config/W/Sounds.cfg", kq_soundbanktext(sounds));
        write("config/Music/Music.cfg", kq_fieldtext({{"MusicCount", "1"},
                                                      {"Music0", "Music1"},
                                                      {"Name0", "One"},
                                                      {"Tempo0", std::to_string(tempo)}}));
        std::vector<std::string> names = KQ_WORKOUT_RUNSPRITES;
        names.insert(names.end(), KQ_MEALSCREEN_SPRITES.begin(), KQ_MEALSCREEN_SPRITES.end());
        std::string sprites = kq_fieldtext(
            {{"SpriteCount", std::to_string(names.size())}, {"TextureSize", "256"}, {"TextureName", "Atlas"}});
        // All names share one 8 by 8 tile, as the tests look at visibility and not at pictures.
        // The temporary strings behind the c_str() keys live until the full expression ends, which
        // covers the call.
        for (size_t i = 0; i < names.size(); ++i)
            sprites += kq_fieldtext({{("SpriteName" + std::to_string(i)).c_str(), names[i]},
                                     {("Sprite" + std::to_string(i)).c_str(), "0,0,8,8"}});
        write("sprites.cfg", sprites);
        // Gives meal numbers from 1 to 3 in turn: day 0 has 1, day 2 has 3, day 3 has 1 again.
        write("config/Meal/Meal.cfg", kq_mealfiletext([](int day, eMealDay) { return 1 + day % 3; }));
    }

    // The catalogue of those exercises; a workout of the warm-up, one block per group given (each of
    // its three draws the only exercise of the group) and the stretch.
    void plan(const std::vector<Move>& moves, const std::vector<eMuscleGroup>& blocks, eLevel level = LEVEL_NEWB)
    {
        PVExerciseManager* table = PVExerciseManager::getsingleton();
        for (const Move& move : moves) {
            auto* e = new PVExercise();
            // The index is the count before adding, so it equals the row the exercise is about to
            // take. Init comes ahead of the setters.
            e->Init(table->GetExerciseCount());
            e->SetAnimationFile(move.anim);
            e->SetType(move.type);
            e->SetMuscleGroup(move.group);
            e->SetTo(move.to);
            e->SetHasTutorial(move.tutorial);
            e->SetHasTransitions(move.transitions);
            e->SetHasWarmUp(move.warmup);
            e->SetNBTemps(move.temps);
            e->SetNbDiv(move.divisions);
            e->SetExerciseWiimoteMoveLimit(move.movelimit);
            table->AddExercise(e);
        }
        PVSessionManager* session = PVSessionManager::getsingleton();
        // Slot 0 is the warm-up, so the block at position b goes to slot b + 1 and the stretch
        // follows the last block. With no blocks the loop is skipped and the stretch comes
        // straight after the warm-up.
        session->SetWarmUpSequence();
        for (size_t b = 0; b < blocks.size(); ++b) {
            // The setters below act on the current sequence, so the index must be moved before a
            // block is created.
            session->SetCurrentSequenceIndex(static_cast<uint32_t>(b + 1));
            session->CreateNewSequence();
            session->GetCurrentSequence()->SetMuscleGroup(blocks[b]);
            session->GetCurrentSequence()->SetExerciseType(EXERCISE_TYPE_RENFO);
            session->GetCurrentSequence()->SetLevel(level);
        }
        session->SetWorkoutSequences();
        session->SetStretchSequence();
        // Back to the warm-up, as the loop leaves the last block current.
        session->SetCurrentSequenceIndex(0);
    }

    // The workout of a woman avatar with that content, planned, and the run state started on it as
    // the intro leaves it.
    void start(const std::vector<Move>& moves, const std::vector<eMuscleGroup>& blocks, int cyclekeys = 8,
               eLevel level = LEVEL_NEWB)
    {
        // The order matters: the files must exist before the music manager, the workout and the
        // sprite set read them, and the session must be planned before its first exercise can be
        // preloaded.
        writecontent(moves, cyclekeys);
        PVMusicManager::getsingleton()->Init();
        install(SEX_FEMALE);
        // Inside this helper a failed ASSERT returns from start() alone, not from the calling
        // test, so later failures of the same test may follow from this one.
        ASSERT_NE(WGSpriteSetManager::getsingleton()->LoadSpriteSet("sprites.cfg", nullptr), nullptr);
        plan(moves, blocks, level);
        workout->PreloadAnimations(PVSessionManager::getsingleton()->GetCurrentSequence()->GetCurrentExercise());
        workout->PreloadStandAnimations();
        run = new TestRun();
        workout->ChangeState(run);
        // Drops what the preparation printed, so that chain() begins with the warm-up.
        kq_console_cleartext();
    }

    // One frame as the application runs it: timers, the screen, the workout unless paused, the level.
    void frame()
    {
        // Timers go first, so the workout sees this frame's time. While paused the workout is
        // skipped but the timers are still visited; they stand still because the pause sets the
        // time factor to 0.
        for (int i = 0; i < app->m_pTimers->getnbcell(); ++i) (*app->m_pTimers->getcell(i))->Update();
        WGScreenManager::getsingleton()->Update();
        if (workout->m_iPause == 0) workout->Update();
        for (int i = 0; i < kq_base_getnbactor(workout->m_pBase); ++i)
            kq_base_manageactor(workout->m_pBase, kq_base_getindexedactor(workout->m_pBase, i));
    }

    // Frames until the condition holds, at most `limit`; the frames run.
    int until(const std::function<bool()>& done, int limit)
    {
        // The condition is tested ahead of each frame, so one that already holds gives 0. A result
        // equal to the limit usually means that it was not met; the checks after the call then
        // fail instead of the test hanging.
        int n = 0;
        while (!done() && n < limit) {
            frame();
            ++n;
        }
        return n;
    }

    bool ended() const { return run->debriefs > 0; }

    // The names of the chain's console lines, in order.
    static std::vector<std::string> chain()
    {
        std::vector<std::string> names;
        // One more than the columns, for the terminating zero.
        char row[KQ_CONSOLE_COLUMNS + 1];
        int color = 0;
        for (int n = 0; n < KQ_CONSOLE_ROWS; ++n) {
            kq_console_getline(n, row, &color);
            const std::string line = row;
            // Other console output is skipped, so further messages do not disturb the comparison.
            if (line.starts_with(RUN_LINE)) names.push_back(line.substr(std::string(RUN_LINE).size()));
        }
        return names;
    }

    static void press(WGInput::eButtons button, WGInput::eButtonState state)
    {
        // The table starts at FIRSTBUTTON, hence the subtraction. The state is written directly
        // for remote 0, and a test moves it on itself from pressed to released.
        WGInput::getsingleton()->m_iButtons[0][button - WGInput::FIRSTBUTTON] = state;
    }
};

// The last 1 marks it as a warm-up exercise; it has neither tutorial nor transitions.
const Move WARM_A = {"CARDIO_A", EXERCISE_TYPE_CARDIO, MUSCLE_GROUP_NONE, EXERCISE_TO_STAND, 0, 0, 1};
// Planned in every workout of these tests; the expected chains show it as the last stretch, even
// where no block trains that group.
const Move STRETCH_PECTO = {"STRETCH_Pecto", EXERCISE_TYPE_STRETCH, MUSCLE_GROUP_PECTORAL};
const Move STRETCH_ABDO = {"STRETCH_Abdo", EXERCISE_TYPE_STRETCH, MUSCLE_GROUP_ABDOMINAL};

TEST_F(RunTest, AWorkoutWithoutBlocksGoesFromTheWarmUpToTheStretch)
{
    // An empty list of blocks is valid. The phase of strength work is passed over and the debrief
    // is still reached exactly once.
    start({WARM_A, STRETCH_PECTO}, {});
    until([this] { return ended(); }, 3000);
    EXPECT_EQ(chain(), (std::vector<std::string>{"CARDIO_A_CYCLE", "STAND_RENFO_Debout", "STRETCH_Pecto",
                                                 "STAND_RENFO_Debout"}));
    EXPECT_EQ(run->debriefs, 1);
}

const Move BACK = {"RENFO_DOS_Crunch", EXERCISE_TYPE_RENFO, MUSCLE_GROUP_ABDOMINAL, EXERCISE_TO_BACK};
// Both flags are set, so its chain shows the demonstration as well as the _IN and _OUT
// transitions.
const Move SHOULDER = {"RENFO_DEV_Epaule", EXERCISE_TYPE_RENFO, MUSCLE_GROUP_SHOULDERS, EXERCISE_TO_STAND, 1, 1};
// This and the next row form a pair of sides. Either may come first, so a test that plans both
// must accept both orders.
const Move STRETCH_LEFT = {"STRETCH_Epaule_LEFT", EXERCISE_TYPE_STRETCH, MUSCLE_GROUP_SHOULDERS};
const Move STRETCH_RIGHT = {"STRETCH_Epaule_RIGHT", EXERCISE_TYPE_STRETCH, MUSCLE_GROUP_SHOULDERS};

TEST_F(RunTest, ABackExerciseAfterABackExerciseStartsAtOnce)
{
    start({WARM_A, BACK, STRETCH_ABDO, STRETCH_PECTO}, {MUSCLE_GROUP_ABDOMINAL});
    until([this] { return ended(); }, 20000);
    // The move down to the floor appears once, before the first of the three rounds, and the move
    // up once, after the last pause. In between, the coach stays down and the next cycle follows
    // the pause directly.
    EXPECT_EQ(chain(), (std::vector<std::string>{
                           "CARDIO_A_CYCLE", "STAND_RENFO_Debout", "STAND_RENFO_Debout_To_STAND_RENFO_Dos",
                           "RENFO_DOS_Crunch_CYCLE", "RENFO_PAUSE_DOS_RelacherSol", "RENFO_DOS_Crunch_CYCLE",
                           "RENFO_PAUSE_DOS_RelacherSol", "RENFO_DOS_Crunch_CYCLE", "RENFO_PAUSE_DOS_RelacherSol",
                           "STAND_RENFO_Dos_To_STAND_RENFO_Debout", "STRETCH_Abdo", "STRETCH_Pecto",
                           "STAND_RENFO_Debout"}));
    EXPECT_EQ(run->debriefs, 1);
}

TEST_F(RunTest, ALyingTutorialShowsTheCoachAloneThenBothGetDownAndTheExerciseStartsLater)
{
    Move lying = BACK;
    lying.tutorial = 1;
    start({WARM_A, lying, STRETCH_ABDO, STRETCH_PECTO}, {MUSCLE_GROUP_ABDOMINAL});
    // The fourth line is the demonstration, RENFO_DOS_Crunch_DIDAC. By then the coach is down
    // while the trainee has not moved.
    until([this] { return chain().size() >= 4; }, 5000);
    EXPECT_STREQ(workout->GetTrainee()->m_sCurrentAnimPlayed, "STAND_RENFO_Debout") << "the coach demonstrates alone";
    until([this] { return chain().size() >= 7; }, 5000);
    const int delay = until([this] { return chain().size() >= 8; }, 5000);
    EXPECT_NEAR(delay * KQ_WORKOUT_FRAMEMS, 3500.0f, 2 * KQ_WORKOUT_FRAMEMS);
    until([this] { return chain().size() >= 12; }, 20000);
    EXPECT_EQ(chain(), (std::vector<std::string>{
                           "CARDIO_A_CYCLE", "STAND_RENFO_Debout", "STAND_RENFO_Debout_To_STAND_RENFO_Dos",
                           "RENFO_DOS_Crunch_DIDAC", "STAND_RENFO_Dos_To_STAND_RENFO_Debout",
                           "STAND_RENFO_Debout_To_STAND_RENFO_Dos", "STAND_RENFO_Dos", "RENFO_DOS_Crunch_CYCLE",
                           "RENFO_PAUSE_DOS_RelacherSol", "STAND_RENFO_Dos_To_STAND_RENFO_Debout",
                           "STAND_RENFO_Debout_To_STAND_RENFO_Dos", "RENFO_DOS_Crunch_DIDAC"}))
        << "a tutorial while lying down starts with the coach getting up";
}

// The whole workout, the player moving throughout: the chain of a tutorial exercise with
// transitions, the stored block length, the scores and the counts.
TEST_F(RunTest, AMovingPlayerFollowsTheWholeWorkoutToTheDebrief)
{
    start({WARM_A, SHOULDER, STRETCH_LEFT, STRETCH_RIGHT, STRETCH_PECTO}, {MUSCLE_GROUP_SHOULDERS});
    until([this] { return run->m_iWorkoutPhase == 2; }, 30000);
    PVSessionManager* session = PVSessionManager::getsingleton();
    // Blocks count from 0 here, so this is sequence 1. The length is the workout clock in whole
    // seconds, cut and not rounded, and it is compared in the very frame the stretch phase begins.
    EXPECT_EQ(session->GetLengthWorkout(0), static_cast<int>(run->m_pWorkoutTimer->m_fTime));
    // Three exercises of more than two minutes each, above 360 seconds in total.
    EXPECT_GT(session->GetLengthWorkout(0), 3 * 120);
    until([this] { return ended(); }, 30000);
    const std::vector<std::string> exercise = {"RENFO_DEV_Epaule_DIDAC", "STAND_RENFO_Debout", "RENFO_DEV_Epaule_IN",
                                               "RENFO_DEV_Epaule_CYCLE", "RENFO_DEV_Epaule_OUT",
                                               "RENFO_PAUSE_EnroulerEpaule"};
    std::vector<std::string> expected = {"CARDIO_A_CYCLE", "STAND_RENFO_Debout"};
    // Three rounds of six animations after the two of the warm-up make 20 lines; the four of the
    // stretch bring the chain to 24.
    for (int i = 0; i < 3; ++i) expected.insert(expected.end(), exercise.begin(), exercise.end());
    // The pair's drawn side comes first.
    std::vector<std::string> played = chain();
    // Must stop the test on a mismatch, since the next line indexes two places beyond the expected
    // list.
    ASSERT_EQ(played.size(), expected.size() + 4);
    if (played[expected.size()] == "STRETCH_Epaule_RIGHT") std::swap(played[expected.size()], played[expected.size() + 1]);
    expected.insert(expected.end(), {"STRETCH_Epaule_LEFT", "STRETCH_Epaule_RIGHT", "STRETCH_Pecto", "STAND_RENFO_Debout"});
    EXPECT_EQ(played, expected);
    EXPECT_EQ(run->debriefs, 1);
    // A player who moves throughout gathers nearly the planned time; the 5 percent leaves room for
    // frames lost at the changes of exercise.
    EXPECT_NEAR(workout->m_fTimerScoreCurrent, workout->m_fTimerScoreGlobal, 0.05f * workout->m_fTimerScoreGlobal);
    EXPECT_GT(workout->m_fTimerScoreGlobal, 3 * 110.0f);
    EXPECT_EQ(workout->GetCalories(), static_cast<int>(run->m_fCalories));
    EXPECT_GT(run->m_fCalories, 3 * 100 * 0.069f) << "a count a second of strength work";
    // One block of three exercises, so the last one shown is the third of 3.
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(run->m_sExerciseCountText)), u"3/3");
}

TEST_F(RunTest, AStillRemoteStopsTheTraineeAtTheFirstDivisionAndCountsNothing)
{
    Move still = SHOULDER;
    still.tutorial = 0;
    still.transitions = 0;
    // The limit lies far above what the idle remote measures, so the player counts as still in
    // this exercise, though not in the warm-up.
    still.movelimit = 100.0f;
    start({WARM_A, still, STRETCH_LEFT, STRETCH_PECTO}, {MUSCLE_GROUP_SHOULDERS});
    until([this] { return run->m_iWorkoutPhase == 1 && run->m_bDivisionTimerOn != 0; }, 5000);
    // The warm-up has already earned calories and score, so the test compares against these values
    // and not against zero.
    const float calories = run->m_fCalories;
    const float moved = workout->m_fTimerScoreCurrent;
    // Once the HUD stands, the division step follows the coach's divisions.
    until([this] { return run->m_bTraineeStopped != 0; }, 200);
    EXPECT_EQ(run->m_bTraineeStopped, 1);
    // Less than two frames into a division means that the stop happened on its boundary and not in
    // the middle of a movement.
    EXPECT_LT(run->m_pDivisionTimer->m_fTime, 2 * KQ_WORKOUT_FRAMEMS / 1000.0f) << "stopped at a division start";
    EXPECT_STREQ(workout->GetTrainee()->m_sCurrentAnimPlayed, "STAND_RENFO_Debout");
    until([this] { return run->m_iWorkoutPhase == 2; }, 20000);
    EXPECT_EQ(run->m_fCalories, calories);
    // A few frames may count before the stop takes hold, so the score is given 3 seconds, while
    // the calories must not change.
    EXPECT_LT(workout->m_fTimerScoreCurrent - moved, 3.0f);
    EXPECT_GT(workout->m_fTimerScoreGlobal, 300.0f) << "the coach completes the exercise alone";
}

TEST_F(RunTest, FourBeatsAt120BeatsAMinuteLastTwoSecondsAndFillTheNormalLevel)
{
    // Forty keys make a cycle long enough to be played at the music's tempo, and the normal level
    // sets how long the exercise lasts.
    start({WARM_A, {"RENFO_Beat", EXERCISE_TYPE_RENFO, MUSCLE_GROUP_ARMS}, STRETCH_PECTO}, {MUSCLE_GROUP_ARMS}, 40,
          LEVEL_NORMAL);
    PVSessionManager* session = PVSessionManager::getsingleton();
    // Jumps straight to the block without playing the warm-up, so its animations must be preloaded
    // and the phase set by hand.
    session->SetCurrentSequenceIndex(1);
    workout->PreloadAnimations(session->GetCurrentSequence()->GetCurrentExercise());
    // Preloading is spread over frames; the timing can be worked out only once the coach has the
    // cycle.
    until([this] { return workout->GetCoach()->AnimExists("RENFO_Beat_CYCLE") == 1; }, 200);
    run->m_iWorkoutPhase = 1;
    workout->GetCoach()->PlayAnim("RENFO_Beat_CYCLE", nullptr);
    run->CalculTimeCycle(1, "RENFO_Beat_CYCLE");
    const float cycle = PVWorkoutStateRun::AnimDuration(workout->GetCoach(), "RENFO_Beat_CYCLE");
    EXPECT_NEAR(cycle, 2.0f, 0.01f);
    // 105 cycles of 2 seconds fill 210 seconds, and the planned score grows by that same length.
    EXPECT_EQ(run->m_iCyclesToDo, 105);
    EXPECT_NEAR(run->m_pCycleTimer->m_fLength, 210.0f, 0.5f);
    EXPECT_NEAR(run->m_pDivisionTimer->m_fLength, cycle / 4.0f, 1e-4f);
    EXPECT_FLOAT_EQ(workout->m_fTimerScoreGlobal, run->m_pCycleTimer->m_fLength);
}

// Timing survives what the content rules forbid: a missing cycle, no divisions, no tempo.
TEST_F(RunTest, AMissingCycleNoDivisionsOrNoTempoKeepTheTimersFinite)
{
    // The flag timed says whether timing is expected at all: only the missing cycle leaves the
    // division timer off and the length zero.
    struct Case {
        const char* what;
        const char* anim;
        uint8_t divisions;
        int tempo;
        bool timed;
    } cases[] = {{"missing cycle", "NOPE_CYCLE", 4, 120, false},
                 {"no divisions", "CARDIO_A_CYCLE", 0, 120, true},
                 {"no tempo", "CARDIO_A_CYCLE", 4, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tempo = c.tempo;
        // Restarting the fixture by hand gives each case a fresh workout. The tempo has to be set
        // by then or at least before start(), which writes it to the music list.
        TearDown();
        SetUp();
        Move warm = WARM_A;
        warm.divisions = c.divisions;
        start({warm, STRETCH_PECTO}, {});
        until([this] { return workout->GetCoach()->AnimExists("CARDIO_A_CYCLE") == 1; }, 200);
        // Called directly with the case's name; for the missing cycle that is an animation the
        // coach does not have.
        run->CalculTimeCycle(1, c.anim);
        // At least one cycle even without a duration, so that code dividing by the count or
        // looping over it stays defined.
        EXPECT_GE(run->m_iCyclesToDo, 1);
        EXPECT_TRUE(std::isfinite(run->m_pCycleTimer->m_fLength));
        EXPECT_EQ(run->m_bDivisionTimerOn, c.timed ? 1 : 0);
        EXPECT_TRUE(std::isfinite(run->m_pDivisionTimer->m_fLength));
        EXPECT_EQ(workout->m_fTimerScoreGlobal > 0.0f, c.timed);
        if (!c.timed) {
            EXPECT_EQ(run->m_pCycleTimer->m_fLength, 0.0f);
        }
        // With zero divisions the step must still come out as a valid number, not negative.
        run->UpdateDivisionStep();
        EXPECT_GE(run->m_iDivisionStep, 0);
        // Without a tempo the music plays with no beat to show; the workout still runs to its end.
        until([this] { return run->m_fWarmUpDelay <= 0.0f; }, 500);
        EXPECT_EQ(run->m_bMusicOn, c.tempo > 0 ? 1 : 0);
        EXPECT_EQ(run->m_pBeatTimer->m_bIsCounting, c.tempo > 0 ? 1 : 0);
        until([this] { return ended(); }, 5000);
        EXPECT_EQ(run->debriefs, 1);
    }
}

TEST_F(RunTest, CaloriesCountOncePerSecondUpToTheCapAndWriteThreeDigits)
{
    start({WARM_A, STRETCH_PECTO}, {});
    // Below what an idle remote gives, so the player counts as moving and calories are earned.
    PVWiiRemotes::getsingleton()->SetWiimoteMoveLimit(-1.0f);
    run->m_pCycleTimer->Init(100.0f, 0, 1, "CycleTimer", 0, nullptr, nullptr, nullptr, nullptr);
    run->m_pCycleTimer->Start();
    // Time of the last count. Calories are added when the cycle timer is more than a second past
    // it: 0.5 adds nothing, 1.5 adds one count.
    run->m_fLastCalorieTime = 0.0f;
    run->m_pCycleTimer->m_fTime = 0.5f;
    run->UpdateCalories();
    EXPECT_EQ(run->m_fCalories, 0.0f) << "not a second yet";
    run->m_pCycleTimer->m_fTime = 1.5f;
    run->UpdateCalories();
    EXPECT_FLOAT_EQ(run->m_fCalories, 0.125f) << "a woman's count of cardio";
    // 998.9 + 0.125 = 999.025, just over the cap. The cap is checked before adding, so the value
    // may pass 999 once and then stays where it is.
    run->m_fCalories = 998.9f;
    run->m_pCycleTimer->m_fTime = 3.0f;
    run->UpdateCalories();
    EXPECT_GT(run->m_fCalories, 999.0f);
    const float capped = run->m_fCalories;
    run->m_pCycleTimer->m_fTime = 5.0f;
    run->UpdateCalories();
    EXPECT_EQ(run->m_fCalories, capped);
    // The fraction is cut and zeros fill up to three digits: 45.5 becomes 045.
    for (auto [calories, text] : {std::pair{0.0f, u"000"}, {7.9f, u"007"}, {45.5f, u"045"}, {999.0f, u"999"}}) {
        run->m_fCalories = calories;
        run->WriteCaloriesText();
        EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(run->m_sCaloriesText)), text);
    }
}

TEST_F(RunTest, TheWorkoutClockWritesMinutesAndSeconds)
{
    start({WARM_A, STRETCH_PECTO}, {});
    // 65 seconds give 1 minute and 5 seconds, both padded to two digits. The letters m and s
    // belong to the second text, so the two labels read together as 01m05s.
    for (auto [seconds, minutes, rest] : {std::tuple{65.0f, u"01", u"m05s"}, {600.0f, u"10", u"m00s"}}) {
        run->m_pWorkoutTimer->m_fTime = seconds;
        run->SetTimeInWorkout();
        EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(run->m_sMinutesText)), minutes);
        EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(run->m_sSecondsText)), rest);
    }
}

TEST_F(RunTest, TheBeepPlaysAgainInTheLastTenSeconds)
{
    start({WARM_A, STRETCH_PECTO}, {});
    WGSoundManager* sounds = WGSoundManager::getsingleton();
    run->m_pCycleTimer->Init(60.0f, 0, 1, "CycleTimer", 0, nullptr, nullptr, nullptr, nullptr);
    // The time left is set by hand while the timer is not started, so nothing but the test moves
    // it.
    run->m_pCycleTimer->m_fTimeLeft = 11.0f;
    run->UpdateExerciseBeep();
    EXPECT_EQ(sounds->IsPlaying("Bip_Exercice"), 0);
    run->m_pCycleTimer->m_fTimeLeft = 9.0f;
    run->UpdateExerciseBeep();
    EXPECT_EQ(sounds->IsPlaying("Bip_Exercice"), 1);
    // Stands in for the sound reaching its end. The next update must start it again while time is
    // left.
    sounds->StopSound("Bip_Exercice");
    run->UpdateExerciseBeep();
    EXPECT_EQ(sounds->IsPlaying("Bip_Exercice"), 1) << "started again once finished";
    // At zero the update has to stop a beep that is still sounding, not just refrain from starting
    // another.
    run->m_pCycleTimer->m_fTimeLeft = 0.0f;
    run->UpdateExerciseBeep();
    EXPECT_EQ(sounds->IsPlaying("Bip_Exercice"), 0);
}

TEST_F(RunTest, BReleasedWithoutAOpensThePauseMenuAndContinueClosesIt)
{
    start({WARM_A, STRETCH_PECTO}, {});
    // Waits for animator 2 to finish before any button is tried.
    until([this] { return run->GetAnimatorByID(2)->IsAnimRunning() == 0; }, 200);
    press(WGInput::BUTTON_A, WGInput::BUTTON_PRESSED);
    press(WGInput::BUTTON_B, WGInput::BUTTON_JUST_PRESSED);
    frame();
    EXPECT_EQ(run->m_bPaused, 0) << "B while A is held";
    // B is still marked as just pressed, so letting go of A is enough for this frame to accept the
    // request.
    press(WGInput::BUTTON_A, WGInput::BUTTON_RELEASED);
    frame();
    EXPECT_EQ(run->m_bPaused, 1);
    EXPECT_EQ(workout->m_iPause, 0) << "held, not yet paused";
    // The pause takes effect on the release of B. Until then m_bPaused is set while the workout
    // itself still runs.
    press(WGInput::BUTTON_B, WGInput::BUTTON_JUST_RELEASED);
    frame();
    EXPECT_EQ(workout->m_iPause, 1);
    // The timers are updated during a pause too; the factor 0 is what holds them.
    EXPECT_EQ(app->m_fTimeFactor, 0.0f);
    EXPECT_EQ(run->m_pBackGameButton->m_iIsVisible, 1);
    EXPECT_EQ(run->m_pPauseBackground->m_iIsVisible, 1);
    const float delay = run->m_fWarmUpDelay;
    frame();
    EXPECT_EQ(run->m_fWarmUpDelay, delay) << "nothing runs while paused";
    // Calls the button's callback as a click would, passing the run as its user data.
    PVWorkoutStateRun::OnBackGameButtonCallBack(run->m_pBackGameButton, E_EVENT_BUTTON_JUST_RELEASED,
                                                WGInput::BUTTON_A, run);
    EXPECT_EQ(workout->m_iPause, 0);
    EXPECT_EQ(app->m_fTimeFactor, 1.0f);
    EXPECT_EQ(run->m_pBackGameButton->m_iIsVisible, 0);
}

// Leaving early stores the length of the block being played and a history entry per block played.
TEST_F(RunTest, LeavingEarlyRecordsTheBlocksPlayed)
{
    // current is the sequence being played, with 0 for the warm-up, so block n of the session has
    // its length stored at n - 1. lengths and history are what leaving should produce.
    struct Case {
        const char* what;
        uint32_t current;
        std::vector<int> lengths;
        int history;
    } cases[] = {{"in the warm-up", 0, {11, 22, 33}, 0},
                 {"in block 2", 2, {30, 70, 33}, 2},
                 {"in the stretch after three blocks", 4, {11, 22, 33}, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        start({WARM_A, STRETCH_PECTO, {"RENFO_B", EXERCISE_TYPE_RENFO, MUSCLE_GROUP_BUM}},
              {MUSCLE_GROUP_BUM, MUSCLE_GROUP_BUM, MUSCLE_GROUP_BUM});
        PVSessionManager* session = PVSessionManager::getsingleton();
        const int before = profile()->GetNbHistoryCount();
        // In block 2 the clock of 100.4 covers both blocks, so the second gets 100.4 - 30 = 70,
        // cut to whole seconds. The third keeps its preset 33 but earns no history entry.
        session->SetLengthWorkout(0, c.current == 2 ? 30 : 11);
        session->SetLengthWorkout(1, 22);
        session->SetLengthWorkout(2, 33);
        session->SetCurrentSequenceIndex(c.current);
        run->m_pWorkoutTimer->m_fTime = 100.4f;
        run->RecordLeftEarly();
        for (int b = 0; b < 3; ++b) EXPECT_EQ(session->GetLengthWorkout(b), c.lengths[b]) << b;
        ASSERT_EQ(profile()->GetNbHistoryCount(), before + c.history);
        // Entries are appended in block order after those the profile already had.
        for (int h = 0; h < c.history; ++h) {
            const PVHistoryElement entry = profile()->GetHistoryElementByIndex(before + h);
            EXPECT_EQ(entry.m_eMuscleGroup, MUSCLE_GROUP_BUM);
            EXPECT_EQ(entry.m_iLength, c.lengths[h]);
        }
    }
}

TEST_F(RunTest, AnAnimationTheCoachLacksFallsBackToStandingOnce)
{
    start({WARM_A, STRETCH_PECTO}, {});
    run->SetCurrentAnimation("NOPE", nullptr, nullptr, 0, 0);
    // Both the request and its replacement are logged, so two lines mean exactly one fallback.
    EXPECT_EQ(chain(), (std::vector<std::string>{"NOPE", "STAND_RENFO_Debout"}));
    EXPECT_STREQ(workout->GetCoach()->m_sCurrentAnimPlayed, "STAND_RENFO_Debout");
    kq_console_cleartext();
    // Kept so that the count can be put back before anything else uses the coach's animation list.
    const int animations = workout->GetCoach()->m_iNbAnims;
    workout->GetCoach()->m_iNbAnims = 0; // a coach without any animation, the standing one included
    run->SetCurrentAnimation("NOPE", nullptr, nullptr, 0, 0);
    workout->GetCoach()->m_iNbAnims = animations;
    // With the standing animation missing as well, a fallback that called itself again would print
    // more than two lines or not return.
    EXPECT_EQ(chain(), (std::vector<std::string>{"NOPE", "STAND_RENFO_Debout"}));
}

// The trainee resumes only where its entry transition ends on a division boundary, and never
// when the transition no longer fits in the exercise.
TEST_F(RunTest, AStoppedTraineeResumesOnADivisionWhenItsEntryFits)
{
    start({WARM_A, STRETCH_PECTO}, {});
    until([this] { return run->m_bDivisionTimerOn != 0; }, 500);
    // The player counts as moving, so in the cases below only the timing decides whether the
    // trainee resumes.
    PVWiiRemotes::getsingleton()->SetWiimoteMoveLimit(-1.0f);
    // An entry of 0 seconds ends now, so it fits when the division has 0.01 left and not when 0.2
    // remain. An entry of 20 seconds cannot finish within the 10 left of the exercise, whatever
    // the division.
    struct Case {
        const char* what;
        float inDuration, cycleLeft, divisionLeft;
        int resumes;
    } cases[] = {{"entry ends on this division", 0.0f, 10.0f, 0.01f, 1},
                 {"entry ends mid-division", 0.0f, 10.0f, 0.2f, 0},
                 {"entry longer than what is left", 20.0f, 10.0f, 0.01f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run->m_bTraineeStopped = 1;
        run->m_fInDuration = c.inDuration;
        run->m_pCycleTimer->m_fTimeLeft = c.cycleLeft;
        run->m_pDivisionTimer->m_fTimeLeft = c.divisionLeft;
        // The callback is invoked by hand, so no frame changes the three times between setting and
        // checking.
        PVWorkoutStateRun::DuringCallBackNotMove(workout->GetTrainee(), nullptr, run);
        EXPECT_EQ(run->m_bTraineeStopped, c.resumes ? 0 : 1);
    }
}

// The pause menu's main-menu button: immediate training quits at once, a player's profile is asked
// about the meal plan first; "Yes" records the workout, stops the chain, moves the meal day on and shows that day's meals.
TEST_F(RunTest, TheMainMenuButtonQuitsImmediateTrainingAndAsksAPlayerAboutMeals)
{
    // Slot 3 stands for immediate training, slot 0 for a player's profile.
    for (uint8_t slot : {uint8_t{3}, uint8_t{0}}) {
        SCOPED_TRACE(slot);
        TearDown();
        SetUp();
        PVProfileManager::getsingleton()->SetCurrentProfile(slot);
        profile()->Init(slot);
        start({WARM_A, STRETCH_PECTO}, {});
        until([this] { return run->m_bMusicOn != 0; }, 500);
        const int history = profile()->GetNbHistoryCount();
        const int mealDay = profile()->GetNumMealDay();
        // With the request flag already set, the release of B completes the pause in a single
        // frame.
        press(WGInput::BUTTON_B, WGInput::BUTTON_JUST_RELEASED);
        run->m_bPauseRequested = 1;
        frame();
        ASSERT_EQ(workout->m_iPause, 1);
        PVWorkoutStateRun::OnBackMenuButtonCallBack(run->m_pBackMenuButton, E_EVENT_BUTTON_JUST_RELEASED,
                                                    WGInput::BUTTON_A, run);
        EXPECT_EQ(run->m_pBackMenuButton->m_iIsVisible, 0);
        EXPECT_EQ(run->m_pPauseBackground->m_iIsVisible, 1);
        EXPECT_EQ(run->m_pMealYesButton->m_iIsVisible, slot == 3 ? 0 : 1);
        // Peeks instead of getting, because getsingleton() would create the manager again and hide
        // that the workout has quit.
        EXPECT_EQ(PVSessionManager::peeksingleton() == nullptr, slot == 3) << "the workout quits to the menu";
        // The workout has quit for this slot, so the meal question below applies to the player's
        // profile alone.
        if (slot == 3) continue;
        PVWorkoutStateRun::OnShowMealYesButtonCallBack(run->m_pMealYesButton, E_EVENT_BUTTON_JUST_RELEASED,
                                                       WGInput::BUTTON_A, run);
        EXPECT_EQ(run->m_bLeaving, 1);
        EXPECT_EQ(profile()->GetNumMealDay(), mealDay + 1);
        auto* meals = dynamic_cast<PVWorkoutStateShowMealDay*>(workout->m_pCurrentState);
        ASSERT_NE(meals, nullptr) << "the meal plan follows";
        EXPECT_EQ(meals->m_oMealDay.m_iNumMealDay, mealDay + 1);
        EXPECT_EQ(profile()->GetNbHistoryCount(), history) << "left in the warm-up: no block played";
        // With the callback cleared, the end of the coach's current animation can no longer start
        // the next link behind the meal screen.
        EXPECT_EQ(workout->GetCoach()->m_pCurrentAnimCallback, nullptr) << "the chain stops";
    }
}

TEST_F(RunTest, TheExerciseCountRunsOverAllBlocks)
{
    start({WARM_A, STRETCH_PECTO, {"RENFO_B", EXERCISE_TYPE_RENFO, MUSCLE_GROUP_BUM}},
          {MUSCLE_GROUP_BUM, MUSCLE_GROUP_BUM, MUSCLE_GROUP_BUM});
    // Set by hand to stand in for a running block with its HUD, without playing up to it.
    run->m_iWorkoutPhase = 1;
    run->m_bHUDShown = 1;
    PVSessionManager* session = PVSessionManager::getsingleton();
    // The number is (sequence - 1) * 3 + exercise + 1, as a block has three exercises: sequence 2,
    // exercise 1 gives 3 + 1 + 1 = 5 of 9.
    for (auto [sequence, exercise, text] : {std::tuple{1u, 0u, u"1/9"}, {2u, 1u, u"5/9"}, {3u, 2u, u"9/9"}}) {
        session->SetCurrentSequenceIndex(sequence);
        run->ChangeCurrentExercise(exercise);
        EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(run->m_sExerciseCountText)), text);
        // Compares addresses: the label points at the run's own buffer, which must therefore live
        // as long as the label shows it.
        EXPECT_EQ(run->m_pExerciseCountLabel->GetText(), run->m_sExerciseCountText);
    }
}

// The bars rise over the first fifth of the beat and fall over the rest.
TEST_F(RunTest, TheBeatBarsFollowTheBeat)
{
    start({WARM_A, STRETCH_PECTO}, {});
    until([this] { return run->m_bMusicOn != 0; }, 500);
    ASSERT_NEAR(run->m_pBeatTimer->m_fLength, 0.5f, 1e-6f) << "120 beats a minute";
    // Counts the lit bars of both sides and checks that they are equal and lit without a gap from
    // the first one on.
    auto shown = [this] {
        int left = 0;
        int right = 0;
        for (int n = 0; n < PVWorkoutStateRun::NB_BEAT_BARS; ++n) {
            left += run->m_pBeatBarsLeft[n]->m_iIsVisible;
            right += run->m_pBeatBarsRight[n]->m_iIsVisible;
            // Counted from the first bar.
            EXPECT_LE(run->m_pBeatBarsLeft[n]->m_iIsVisible, n > 0 ? run->m_pBeatBarsLeft[n - 1]->m_iIsVisible : 1);
        }
        EXPECT_EQ(left, right);
        return left;
    };
    // x is the part of the beat gone by. 0.1 is half way up and 0.6 half way down, as (0.6 - 0.2)
    // / 0.8 = 0.5, so both show 5 bars; the peak at 0.2 shows 7.
    for (auto [x, bars] : {std::pair{0.0f, 0}, {0.1f, 5}, {0.2f, 7}, {0.6f, 5}, {0.99f, 0}}) {
        run->m_pBeatTimer->m_fTime = x * run->m_pBeatTimer->m_fLength;
        run->UpdateProgressBarTimer();
        EXPECT_EQ(shown(), bars) << x;
    }
    // Tried at the peak, where music would light 7 bars, so a result of 0 can come only from the
    // music being off.
    run->m_bMusicOn = 0;
    run->m_pBeatTimer->m_fTime = 0.2f * run->m_pBeatTimer->m_fLength;
    run->UpdateProgressBarTimer();
    EXPECT_EQ(shown(), 0) << "no music, no bars";
}

} // namespace
