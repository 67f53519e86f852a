// The workout's run end to end: the game's application starts the workout over the test room with a
// test exercise table (three warm-up cardio, a shoulder strength exercise with tutorial and
// transitions, a shoulder stretch pair and the pectoral stretch) and one planned beginner block of
// that exercise. The intro hands over to the run; the input script swings remote 0 at the block's
// start, then holds it still and opens the pause menu. The first run goes back to the workout and
// on to the debrief; the second leaves through the main-menu button and the meal question's No.
// Frames at the tutorial text, in the block, in the pause menu and in the stretch are compared with
// goldens. Each frame lasts 0.2 s, so that the whole workout takes about 2300 frames, and only the
// compared frames are drawn.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/eng3d/kq_eng3d.h"
#include "engine/level/kq_base.h"
#include "framework/wg_subtitle.h"
#include "game/PVApplication.h"
#include "game/PVCoach.h"
#include "game/PVProfileManager.h"
#include "game/PVSessionManager.h"
#include "game/PVTrainee.h"
#include "game/PVWiiRemotes.h"
#include "game/PVWorkout.h"
#include "game/PVWorkoutStateDebrief.h"
#include "game/PVWorkoutStateRun.h"
#include "platform/os.h"
#include "platform/pad.h"
#include "platform/vi.h"
#include "tests/framework/kq_text_fixture.h"
#include "tests/game/kq_workout_fixture.h"
#include "tests/support/kq_golden.h"

namespace {

constexpr int RUNPLAY_HEAPSIZE = 16 * 1048576;
constexpr int RUNPLAY_FRAMEBUDGET = 3200;
// Each frame lasts this much longer than the video's 1/60 s, as on a console drawing five frames a
// second: the frame timer's longest frame, so that the run takes as few frames as it can.
constexpr OSTime RUNPLAY_SLOWFRAME = 184;
constexpr const char* RUNPLAY_EXERCISE = "RENFO_DEV_Epaule";
constexpr const char* RUNPLAY_CYCLE = "RENFO_DEV_Epaule_CYCLE";
constexpr const char* RUNPLAY_STAND = "STAND_RENFO_Debout";
constexpr int RUNPLAY_SHOULDERNUMBER = 1;
// 4 beats at 120 a minute, in 4 divisions.
constexpr float RUNPLAY_DIVISIONMS = 500.0f;
const std::u16string RUNPLAY_DIDAC = u"Lift the dumbbells above your shoulders";

// The remote moves above this average speed in the block's exercise: a still one reads 0.
constexpr const char* RUNPLAY_MOVELIMIT = "0.05";

// The test table: three warm-up cardio, the shoulder exercise, the shoulder pair and the pectoral stretch.
std::string runplay_exercises()
{
    const std::vector<KqExerciseRow> rows = {{"CARDIO_Marche", EXERCISE_TYPE_CARDIO, MUSCLE_GROUP_NONE, 5, 1},
                                             {"CARDIO_Genoux", EXERCISE_TYPE_CARDIO, MUSCLE_GROUP_NONE, 6, 1},
                                             {"CARDIO_Talons", EXERCISE_TYPE_CARDIO, MUSCLE_GROUP_NONE, 7, 1},
                                             {RUNPLAY_EXERCISE, EXERCISE_TYPE_RENFO, MUSCLE_GROUP_SHOULDERS,
                                              RUNPLAY_SHOULDERNUMBER},
                                             {"STRETCH_Epaule_LEFT", EXERCISE_TYPE_STRETCH, MUSCLE_GROUP_SHOULDERS, 2},
                                             {"STRETCH_Epaule_RIGHT", EXERCISE_TYPE_STRETCH, MUSCLE_GROUP_SHOULDERS, 3},
                                             {"STRETCH_Pecto", EXERCISE_TYPE_STRETCH, MUSCLE_GROUP_PECTORAL, 4}};
    std::string extra;
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        extra += kq_fieldtext({{("Temps" + n).c_str(), "4"}, {("Div" + n).c_str(), "4"}});
    }
    // The warm-up counts any remote as moving; the block's exercise needs a swing.
    for (int i = 0; i < 3; ++i) extra += kq_fieldtext({{("WiimoteMoveLimit" + std::to_string(i)).c_str(), "-1"}});
    return kq_exercisetext(rows) + extra +
           kq_fieldtext({{"Tutorial3", "1"}, {"Transitions3", "1"}, {"WiimoteMoveLimit3", RUNPLAY_MOVELIMIT}});
}

// The coach's animations of the table, the stand and pause poses, the greeting and congratulation.
void runplay_writeanimations(const KqTempDir& disc)
{
    std::vector<std::pair<std::string, int>> anims = {{"CARDIO_Marche_CYCLE", 8},
                                                      {"CARDIO_Genoux_CYCLE", 8},
                                                      {"CARDIO_Talons_CYCLE", 8},
                                                      {RUNPLAY_CYCLE, 8},
                                                      {std::string(RUNPLAY_EXERCISE) + "_DIDAC", 16},
                                                      {std::string(RUNPLAY_EXERCISE) + "_IN", 2},
                                                      {std::string(RUNPLAY_EXERCISE) + "_OUT", 2},
                                                      {"STRETCH_Epaule_LEFT", 8},
                                                      {"STRETCH_Epaule_RIGHT", 8},
                                                      {"STRETCH_Pecto", 8}};
    for (const char* pose : {"STAND_RENFO_Dos", "STAND_RENFO_Debout_To_STAND_RENFO_Dos",
                             "STAND_RENFO_Dos_To_STAND_RENFO_Debout", "RENFO_PAUSE_EnroulerEpaule_IN",
                             "ACTING_SeeYou", "ACTING_Congratulation"})
        anims.emplace_back(pose, 4);
    for (const auto& [name, keys] : anims)
        disc.write("animations/Female_" + name + ".anm", kq_scenebytes(kq_characterscene(keys)));
}

// The sprite atlas: a cell of its own colour for each kind of sprite, so that the frames show the layout.
struct RunPlayCell {
    const char* prefix;
    std::array<uint8_t, 3> colour;
};
const RunPlayCell RUNPLAY_CELLS[] = {{"Bubble", {250, 240, 200}},      {"BackgroundHUD", {200, 210, 230}},
                                     {"ProgressBarExercise", {240, 220, 40}}, {"ProgressBar", {240, 130, 30}},
                                     {"Pause", {60, 170, 90}},         {"SmallButton", {60, 170, 90}},
                                     {"BackgroundBand", {90, 140, 220}}, {"BackGroundBand", {90, 140, 220}}};
constexpr int RUNPLAY_CELL = 8;
constexpr int RUNPLAY_ATLAS = 32;

int runplay_cellof(const std::string& sprite)
{
    for (size_t c = 0; c < std::size(RUNPLAY_CELLS); ++c)
        if (sprite.starts_with(RUNPLAY_CELLS[c].prefix)) return static_cast<int>(c) + 1;
    return 0; // white
}

kq_tbitmap* runplay_atlas()
{
    kq_tbitmap* picture = kq_bitmap_create("Atlas", RUNPLAY_ATLAS, RUNPLAY_ATLAS, 24);
    uint8_t* p = kq_bitmap_getpicture(picture);
    for (int y = 0; y < RUNPLAY_ATLAS; ++y)
        for (int x = 0; x < RUNPLAY_ATLAS; ++x, p += 3) {
            const int cell = y / RUNPLAY_CELL * (RUNPLAY_ATLAS / RUNPLAY_CELL) + x / RUNPLAY_CELL;
            const std::array<uint8_t, 3> white = {255, 255, 255};
            const std::array<uint8_t, 3>& colour = cell >= 1 && cell <= static_cast<int>(std::size(RUNPLAY_CELLS))
                                                       ? RUNPLAY_CELLS[cell - 1].colour
                                                       : white;
            std::copy(colour.begin(), colour.end(), p);
        }
    return picture;
}

std::string runplay_cellrect(int cell)
{
    const int across = RUNPLAY_ATLAS / RUNPLAY_CELL;
    return std::to_string(cell % across * RUNPLAY_CELL) + "," + std::to_string(cell / across * RUNPLAY_CELL) + "," +
           std::to_string(RUNPLAY_CELL) + "," + std::to_string(RUNPLAY_CELL);
}

// The texts the run, the intro and the debrief show.
const std::string& runplay_texts()
{
    static const std::string table = kq_localetable(
        {{"ADV2HALT", u"Take a break if you feel tired"}, {"TIPINTRO", u"Stand up straight"}, {"GENERIC0", u""},
         {"HUDTRAIN", u"Warm-up"}, {"HUDSTRETCH", u"Stretch"}, {"HUD3", u"kcal"}, {"HUD4", u"Exercise"},
         {"HUD5", u"Pause"}, {"HUD6", u"Camera"}, {"HISTORICAL4", u"Time"}, {"CALORIES1", u"kcal"},
         {"PAUSE1", u"Back to the workout"}, {"PAUSE2", u"Main menu"}, {"PAUSE3", u"PAUSE"},
         {"GESPROF9", u"Keep the meal plan of today?"}, {"GENERIC7", u"Yes"}, {"GENERIC8", u"No"},
         {"GENERIC4", u"Continue"}, {"DIDAC1", RUNPLAY_DIDAC}, {"TIP_WORKOUT331", u"Roll your shoulders"},
         {"TIP_WORKOUT316", u"Roll your shoulders back"}, {"TIP_WORKOUT332", u"Let your arms hang"}});
    return table;
}

// What one run saw.
struct RunPlayRecord {
    std::string script;
    std::vector<std::vector<uint8_t>> frames;
    int leftblocks = -1;
    // Frames compared with goldens.
    size_t tutorial = SIZE_MAX, block = SIZE_MAX, pause = SIZE_MAX, stretch = SIZE_MAX;
    int runs = 0, debriefs = 0;
    // Game time of the block, pauses out, and the longest frame of game time.
    float blockMs = 0.0f, longestFrameMs = 0.0f;
    // The block's first exercise: the calories when it began, the remote's first still frame, the
    // game time from there to the trainee's stop, the animations while paused.
    float caloriesAtBlock = -1.0f, caloriesAtStill = -1.0f, stillMs = -1.0f, stopMs = -1.0f;
    bool traineeCycled = false;
    std::string traineeInPause, coachInPause;
    // The last values the run showed: its calories, the workout timer.
    float calories = -1.0f, workoutTimer = -1.0f;
    int caloriesLost = -1;
    // At the stretch's start: the workout timer and block 1's stored length.
    float timerAtStretch = -1.0f;
    int storedLength = -1;
    // At the end: the application's flags and the profile's history.
    eMiniGame nextGame = NB_MINIGAME;
    int mustSave = -1;
    std::vector<PVHistoryElement> history;
};

RunPlayRecord* runplay_record = nullptr;

// The game's application: it plans the workout and starts it, loads the run's script at the first
// frame, makes each frame 0.2 s long, draws only the compared frames and watches the run.
class RunPlayApp : public PVApplication {
public:
    ~RunPlayApp() override
    {
        runplay_record->nextGame = m_eMiniGame;
        runplay_record->mustSave = m_iMustSaveProgression;
        PVProfile* profile = PVProfileManager::getsingleton()->GetCurrentProfile();
        for (int i = 0; i < profile->GetNbHistoryCount(); ++i)
            runplay_record->history.push_back(profile->GetHistoryElementByIndex(i));
        WGSubTitle::SetLanguageDatas(0, "", nullptr, 0);
        kq_deleteworkoutmanagers();
    }

    void CreateMiniGame() override
    {
        kq_workoutplayer(runplay_texts());
        Plan();
        m_eMiniGame = MINIGAME_WORKOUT;
        PVApplication::CreateMiniGame();
    }

    void Update() override
    {
        RunPlayRecord& record = *runplay_record;
        if (m_iFrame == 0) LoadScript(record.script);
        PVWorkout* workout = PVWorkout::Running();
        PVState* state = workout->m_pCurrentState;
        if (state != m_pLastState) {
            m_pLastState = state;
            if (dynamic_cast<PVWorkoutStateRun*>(state) != nullptr) ++record.runs;
            if (dynamic_cast<PVWorkoutStateDebrief*>(state) != nullptr) {
                ++record.debriefs;
                record.caloriesLost = workout->GetCalories();
                kq_base_setflagquit(workout->m_pBase, 0);
            }
        }
        auto* run = dynamic_cast<PVWorkoutStateRun*>(state);
        if (run != nullptr) Watch(record, workout, run);
        OSHostAdvanceTime(OSMillisecondsToTicks(RUNPLAY_SLOWFRAME));
        const float frameMs = kq_driver_getftimer() * m_fTimeFactor;
        record.longestFrameMs = std::max(record.longestFrameMs, frameMs);
        if (run != nullptr && run->m_iWorkoutPhase == 1) record.blockMs += frameMs;
        WGApp::Update();
        if (++m_iFrame > RUNPLAY_FRAMEBUDGET) kq_base_setflagquit(workout->m_pBase, 0);
    }

    // Only the frames compared with goldens are drawn and written to KQ_FRAMEDIR: the others are
    // drawn in an empty 3D window, which the game has back before its next update (the bubbles are
    // placed by the projection).
    void StartManage() override
    {
        const RunPlayRecord& record = *runplay_record;
        const size_t now = record.frames.size();
        m_bUndrawn = now != record.tutorial && now != record.block && now != record.pause && now != record.stretch;
        if (m_bUndrawn) {
            kq_eng3d_setclipping(1, 0, 1, 0, m_iWindow[4]);
            VIHostSetFrameFolder(nullptr);
        }
        WGApp::StartManage();
    }

    int Flush() override
    {
        const int quit = WGApp::Flush();
        if (m_bUndrawn) {
            kq_eng3d_setclipping(m_iWindow[0], m_iWindow[1], m_iWindow[2], m_iWindow[3], m_iWindow[4]);
            VIHostSetFrameFolder(std::getenv("KQ_FRAMEDIR"));
        }
        return quit;
    }

private:
    // The screen's 3D window: x, y bounds and depth.
    const int m_iWindow[5] = {kq_eng3d_getclippingxmin(), kq_eng3d_getclippingxmax(), kq_eng3d_getclippingymin(),
                              kq_eng3d_getclippingymax(), kq_eng3d_getclippingzmax()};
    int m_iFrame = 0;
    PVState* m_pLastState = nullptr;
    bool m_bPaused = false;
    int m_iPausedFrames = 0;

    bool m_bUndrawn = false;

    // The warm-up, one beginner shoulder block and the stretch, as the menus plan them.
    static void Plan()
    {
        PVSessionManager* session = PVSessionManager::getsingleton();
        session->SetWarmUpSequence();
        session->SetCurrentSequenceIndex(1);
        session->CreateNewSequence();
        PVSequence* block = session->GetCurrentSequence();
        block->SetMuscleGroup(MUSCLE_GROUP_SHOULDERS);
        block->SetExerciseType(EXERCISE_TYPE_RENFO);
        block->SetLevel(LEVEL_NEWB);
        session->SetWorkoutSequences();
        session->SetStretchSequence();
        session->SetCurrentSequenceIndex(0);
    }

    static void LoadScript(const std::string& script)
    {
        KPADHostClearScript();
        std::string error;
        EXPECT_TRUE(KPADHostLoadScriptFile(script.c_str(), error)) << error;
    }

    static std::string Playing(const WGEntity* entity)
    {
        return entity->m_sCurrentAnimPlayed != nullptr ? entity->m_sCurrentAnimPlayed : "";
    }

    static int BeatBarsShown(const PVWorkoutStateRun* run)
    {
        int shown = 0;
        for (const WGImage* bar : run->m_pBeatBarsLeft) shown += bar->m_iIsVisible;
        return shown;
    }

    // Before the frame is drawn: the run's values and the frames to keep.
    void Watch(RunPlayRecord& record, PVWorkout* workout, PVWorkoutStateRun* run)
    {
        const size_t now = record.frames.size();
        const bool moving = PVWiiRemotes::getsingleton()->IsMoving(0) != 0;
        record.calories = run->m_fCalories;
        record.workoutTimer = run->m_pWorkoutTimer->m_fTime;
        if (workout->m_iPause != 0) {
            if (!m_bPaused) {
                record.traineeInPause = Playing(workout->GetTrainee());
                record.coachInPause = Playing(workout->GetCoach());
            }
            m_bPaused = true;
            if (++m_iPausedFrames == 3) record.pause = now;
            return;
        }
        if (run->m_iWorkoutPhase == 1 && !m_bPaused) WatchBlock(record, workout, run, moving, now);
        if (run->m_iWorkoutPhase == 2 && record.timerAtStretch < 0.0f) {
            record.timerAtStretch = run->m_pWorkoutTimer->m_fTime;
            record.storedLength = PVSessionManager::getsingleton()->GetLengthWorkout(0);
        }
        if (run->m_iWorkoutPhase == 2 && record.stretch == SIZE_MAX && run->m_bShowStretchHUD == 0 &&
            run->GetAnimatorByID(1)->IsAnimRunning() == 0 && run->GetAnimatorByID(2)->IsAnimRunning() == 0 &&
            Playing(workout->GetCoach()).starts_with("STRETCH_"))
            record.stretch = now;
    }

    void WatchBlock(RunPlayRecord& record, PVWorkout* workout, PVWorkoutStateRun* run, bool moving, size_t now)
    {
        if (record.caloriesAtBlock < 0.0f) record.caloriesAtBlock = run->m_fCalories;
        const uint16_t* tip = run->m_pTipLabel->GetText();
        if (record.tutorial == SIZE_MAX && tip != nullptr && kq_u16(tip) == RUNPLAY_DIDAC &&
            run->GetBandAnimator()->IsAnimRunning() == 0)
            record.tutorial = now;
        const bool cycling = Playing(workout->GetTrainee()) == RUNPLAY_CYCLE;
        if (cycling && moving) record.traineeCycled = true;
        if (record.block == SIZE_MAX && cycling && moving && run->m_bHUDShown != 0 &&
            run->GetAnimatorByID(0)->IsAnimRunning() == 0 && BeatBarsShown(run) >= 4)
            record.block = now;
        if (record.traineeCycled && !moving && record.stillMs < 0.0f) {
            record.stillMs = record.blockMs;
            record.caloriesAtStill = run->m_fCalories;
        }
        if (record.stillMs >= 0.0f && run->m_bTraineeStopped != 0 && record.stopMs < 0.0f)
            record.stopMs = record.blockMs - record.stillMs;
    }
};

void runplay_program(RunPlayRecord& record)
{
    runplay_record = &record;
    kq_frameworkkeep = [](size_t index) {
        const RunPlayRecord& r = *runplay_record;
        return index == r.tutorial || index == r.block || index == r.pause || index == r.stretch;
    };
    record.leftblocks = kq_frameworkprogram(RUNPLAY_HEAPSIZE, record.frames, [] { return new RunPlayApp(); });
    kq_frameworkkeep = nullptr;
    runplay_record = nullptr;
    KPADHostClearScript();
}

void runplay_expectgolden(const RunPlayRecord& record, size_t index, const char* name)
{
    ASSERT_LT(index, record.frames.size()) << name;
    const VIHostState& vi = VIHostGetState();
    KqPicture picture{vi.configured.fbWidth, vi.configured.xfbHeight, record.frames[index]};
    EXPECT_TRUE(kq_matchesgolden(picture, name)) << name;
}

class GameWorkoutRunTest : public ::testing::Test {
protected:
    KqTempDir disc;

    void SetUp() override
    {
        kq_writeminigamedisc(disc, [this] {
            KqMiniGameDisc content;
            std::vector<std::string> sprites = KQ_WORKOUT_SCREENSPRITES;
            sprites.insert(sprites.end(), KQ_WORKOUT_RUNSPRITES.begin(), KQ_WORKOUT_RUNSPRITES.end());
            std::sort(sprites.begin(), sprites.end());
            sprites.erase(std::unique(sprites.begin(), sprites.end()), sprites.end());
            for (const std::string& sprite : sprites) content.sprites.emplace_back(sprite, runplay_cellrect(runplay_cellof(sprite)));
            content.texturesize = RUNPLAY_ATLAS;
            content.extra = [this] {
                kq_writeworkoutdisc(disc);
                kq_writeworkoutlists(disc, {"Font_FrutigerLinotype", "Font_BorisBlackBloxx"});
                kq_writelevel(disc, "levels/Room_wii.wld",
                              {runplay_atlas(), kq_glyphsheet("Font_FrutigerLinotype"),
                               kq_glyphsheet("Font_BorisBlackBloxx")});
                std::vector<std::string> sounds = KQ_WORKOUT_BREATHS;
                sounds.insert(sounds.end(), {"Bip_Exercice", "Track"});
                disc.write("config/W/Sounds.cfg", kq_soundbanktext(sounds));
                disc.write("config/Music/Music.cfg",
                           kq_fieldtext({{"MusicCount", "1"}, {"Music0", "Track"}, {"Tempo0", "120"}}));
                disc.write(KQ_TIPSFILE, kq_fieldtext({{"TipCount", "1"},
                                                      {"LabelTip1", "TIPINTRO"},
                                                      {"StateTip1", std::to_string(TIP_STATE_BEFORE_WORKOUT)}}));
                disc.write(KQ_EXERCISEFILE, runplay_exercises());
                runplay_writeanimations(disc);
            };
            return content;
        });
    }
};

TEST_F(GameWorkoutRunTest, TheRunFollowsTheRemoteThroughItsBlockAndReachesTheDebrief)
{
    RunPlayRecord record;
    record.script = KQ_FIXTURES_DIR "/game/workout_run.txt";
    runplay_program(record);
    EXPECT_EQ(record.leftblocks, 0) << "blocks left on the heap";
    EXPECT_EQ(record.runs, 1) << "the intro hands over once";
    EXPECT_EQ(record.debriefs, 1);

    // The trainee copied the coach while the remote swung, and stopped at the first division start
    // once it held still; no calorie counted from then on.
    EXPECT_TRUE(record.traineeCycled);
    EXPECT_GT(record.caloriesAtStill, record.caloriesAtBlock) << "counted while the remote swung";
    ASSERT_GE(record.stopMs, 0.0f) << "the trainee stopped";
    // The next division start as the frames see it: the division timer restarts on the frame that
    // passes its end, and the trainee's check runs before the timers in a frame.
    const float frameMs = record.longestFrameMs;
    EXPECT_LE(record.stopMs, std::ceil(RUNPLAY_DIVISIONMS / frameMs) * frameMs + frameMs);
    EXPECT_EQ(record.traineeInPause, RUNPLAY_STAND);
    EXPECT_EQ(record.coachInPause, RUNPLAY_CYCLE) << "the coach goes on alone";
    EXPECT_EQ(record.calories, record.caloriesAtStill);
    EXPECT_EQ(record.caloriesLost, static_cast<int>(record.calories));

    // Block 1's length is the workout timer's whole seconds, the block's game time.
    EXPECT_EQ(record.storedLength, static_cast<int>(record.timerAtStretch));
    EXPECT_NEAR(record.timerAtStretch * 1000.0f, record.blockMs, 2.0f * record.longestFrameMs);
    EXPECT_GT(record.storedLength, 3 * 120) << "three exercises of 120 s";

    const std::pair<size_t, const char*> goldens[] = {{record.tutorial, "game/run_tutorial"},
                                                      {record.block, "game/run_block"},
                                                      {record.pause, "game/run_pause"},
                                                      {record.stretch, "game/run_stretch"}};
    for (const auto& [index, name] : goldens) runplay_expectgolden(record, index, name);
}

TEST_F(GameWorkoutRunTest, LeavingThroughThePauseMenusNoRecordsTheBlock)
{
    RunPlayRecord record;
    record.script = KQ_FIXTURES_DIR "/game/workout_run_leave.txt";
    runplay_program(record);
    EXPECT_EQ(record.leftblocks, 0) << "blocks left on the heap";
    EXPECT_EQ(record.runs, 1);
    EXPECT_EQ(record.debriefs, 0);
    ASSERT_LT(record.pause, record.frames.size()) << "the pause menu showed";
    EXPECT_EQ(record.nextGame, MINIGAME_MENU);
    EXPECT_EQ(record.mustSave, 1);
    ASSERT_EQ(record.history.size(), 1u);
    EXPECT_EQ(record.history[0].m_eMuscleGroup, MUSCLE_GROUP_SHOULDERS);
    EXPECT_EQ(record.history[0].m_eType, EXERCISE_TYPE_RENFO);
    EXPECT_EQ(record.history[0].m_iLength, static_cast<int>(record.workoutTimer));
    EXPECT_NEAR(record.workoutTimer * 1000.0f, record.blockMs, 2.0f * record.longestFrameMs);
}

} // namespace
