#include "game/PVWorkoutStateRun.h"

#include <functional>
#include <string>
#include <vector>

#include "engine/core/kq_console.h"
#include "framework/wg_cursor.h"
#include "framework/wg_input.h"
#include "framework/wg_screen.h"
#include "framework/wg_sprite.h"
#include "game/PVMusicManager.h"
#include "game/PVSessionManager.h"
#include "game/PVTipsManager.h"
#include "tests/game/kq_workout_fixture.h"

namespace {

// The run's own sprites and those of the screen and bubble under it, all on one cell.
const std::vector<std::string> RUN_SPRITES = {
    "BackgroundHUDLeft", "BackgroundHUDRight", "BackgroundHUDRightEmpty", "BackgroundHUDLeftEmpty",
    "ProgressBarExercise", "PauseBackground", "BackgroundBButton1", "BackgroundBButton2", "BButtonUnselected",
    "BButtonSelected", "BackgroundAButton1", "BackgroundAButton2", "AButtonUnselected", "AButtonSelected",
    "BackgroundBand", "BackGroundBand", "PauseButton1Center", "PauseButton2Center", "PauseButton1Left",
    "PauseButton1Right", "PauseButton2Left", "PauseButton2Right", "SmallButtonUnfocused", "SmallButtonFocused",
    "InfoBarBackground", "MyLittleI", "BubbleTopLeft", "BubbleLeft", "BubbleDownLeft", "BubbleUp", "BubbleCenter",
    "BubbleDown", "BubbleSpike", "BubbleSpikeReverse", "BubbleTopRight", "BubbleRight", "BubbleDownRight",
    "ProgressBarLeft1", "ProgressBarLeft2", "ProgressBarLeft3", "ProgressBarLeft4", "ProgressBarLeft5",
    "ProgressBarLeft6", "ProgressBarLeft7", "ProgressBarRight1", "ProgressBarRight2", "ProgressBarRight3",
    "ProgressBarRight4", "ProgressBarRight5", "ProgressBarRight6", "ProgressBarRight7"};

constexpr const char* RUN_LINE = "Current animation : ";

// The test's exercise table row.
struct Move {
    const char* anim;
    eExerciseType type;
    eMuscleGroup group;
    eExerciceTo to = EXERCISE_TO_STAND;
    uint8_t tutorial = 0;
    uint8_t transitions = 0;
    uint8_t warmup = 0;
    uint8_t temps = 4;
    uint8_t divisions = 4;
    float movelimit = -1.0f; // below any average: the remote always counts as moving
};

// The state under test, handing over at the end to a marker state.
class DebriefMarker : public PVState {
public:
    void InitState() override {}
    void UpdateState() override {}
    void EndState() override {}
};

class TestRun : public PVWorkoutStateRun {
public:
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
    int tempo = 120;

    void SetUp() override
    {
        KqWorkoutTest::SetUp();
        use([] { WGCursor::getsingleton(); }, [] { WGCursor::deletesingleton(); });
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
        for (const char* stand : {"STAND_RENFO_Dos", "STAND_RENFO_Debout_To_STAND_RENFO_Dos",
                                  "STAND_RENFO_Dos_To_STAND_RENFO_Debout", "RENFO_PAUSE_EnroulerEpaule_IN",
                                  "RENFO_PAUSE_DOS_RelacherSol_IN", "RENFO_PAUSE_RelacherDos_IN"})
            write(std::string("animations/Female_") + stand + ".anm", kq_scenebytes(kq_characterscene(4)));
        for (const Move& move : moves) {
            const bool timed = move.type == EXERCISE_TYPE_RENFO || move.type == EXERCISE_TYPE_CARDIO;
            std::vector<std::string> names = {std::string(move.anim) + (timed ? "_CYCLE" : "")};
            if (move.tutorial) names.push_back(std::string(move.anim) + "_DIDAC");
            if (move.transitions) {
                names.push_back(std::string(move.anim) + "_IN");
                names.push_back(std::string(move.anim) + "_OUT");
            }
            for (const std::string& name : names)
                write("animations/Female_" + name + ".anm",
                      kq_scenebytes(kq_characterscene(name.ends_with("_CYCLE") ? cyclekeys : 4)));
        }
        std::vector<std::string> sounds = breaths;
        sounds.insert(sounds.end(), {"Bip_Exercice", "Music1"});
        std::string bank = kq_fieldtext({{"NumSounds", std::to_string(sounds.size())}});
        for (size_t i = 0; i < sounds.size(); ++i) {
            const std::string n = std::to_string(i);
            bank += kq_fieldtext({{("Name" + n).c_str(), sounds[i]},
                                  {("Volume" + n).c_str(), "1.0"},
                                  {("FileCount" + n).c_str(), "1"},
                                  {("Filename" + n + "_0").c_str(), "breath.wav"}});
        }
        write("config/W/Sounds.cfg", bank);
        write("config/Music/Music.cfg", kq_fieldtext({{"MusicCount", "1"},
                                                      {"Music0", "Music1"},
                                                      {"Name0", "One"},
                                                      {"Tempo0", std::to_string(tempo)}}));
        std::string sprites = kq_fieldtext({{"SpriteCount", std::to_string(RUN_SPRITES.size())},
                                            {"TextureSize", "256"},
                                            {"TextureName", "Atlas"}});
        for (size_t i = 0; i < RUN_SPRITES.size(); ++i)
            sprites += kq_fieldtext({{("SpriteName" + std::to_string(i)).c_str(), RUN_SPRITES[i]},
                                     {("Sprite" + std::to_string(i)).c_str(), "0,0,8,8"}});
        write("sprites.cfg", sprites);
    }

    // The catalogue of those exercises; a workout of the warm-up, one block per group given (each of
    // its three draws the only exercise of the group) and the stretch.
    void plan(const std::vector<Move>& moves, const std::vector<eMuscleGroup>& blocks, eLevel level = LEVEL_NEWB)
    {
        PVExerciseManager* table = PVExerciseManager::getsingleton();
        for (const Move& move : moves) {
            auto* e = new PVExercise();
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
        session->SetWarmUpSequence();
        for (size_t b = 0; b < blocks.size(); ++b) {
            session->SetCurrentSequenceIndex(static_cast<uint32_t>(b + 1));
            session->CreateNewSequence();
            session->GetCurrentSequence()->SetMuscleGroup(blocks[b]);
            session->GetCurrentSequence()->SetExerciseType(EXERCISE_TYPE_RENFO);
            session->GetCurrentSequence()->SetLevel(level);
        }
        session->SetWorkoutSequences();
        session->SetStretchSequence();
        session->SetCurrentSequenceIndex(0);
    }

    // The workout of a woman avatar with that content, planned, and the run state started on it as
    // the intro leaves it.
    void start(const std::vector<Move>& moves, const std::vector<eMuscleGroup>& blocks, int cyclekeys = 8,
               eLevel level = LEVEL_NEWB)
    {
        writecontent(moves, cyclekeys);
        PVMusicManager::getsingleton()->Init();
        install(SEX_FEMALE);
        ASSERT_NE(WGSpriteSetManager::getsingleton()->LoadSpriteSet("sprites.cfg", nullptr), nullptr);
        plan(moves, blocks, level);
        workout->PreloadAnimations(PVSessionManager::getsingleton()->GetCurrentSequence()->GetCurrentExercise());
        workout->PreloadStandAnimations();
        run = new TestRun();
        workout->ChangeState(run);
        kq_console_cleartext();
    }

    // One frame as the application runs it: timers, the screen, the workout unless paused, the level.
    void frame()
    {
        for (int i = 0; i < app->m_pTimers->getnbcell(); ++i) (*app->m_pTimers->getcell(i))->Update();
        WGScreenManager::getsingleton()->Update();
        if (workout->m_iPause == 0) workout->Update();
        for (int i = 0; i < kq_base_getnbactor(workout->m_pBase); ++i)
            kq_base_manageactor(workout->m_pBase, kq_base_getindexedactor(workout->m_pBase, i));
    }

    // Frames until the condition holds, at most `limit`; the frames run.
    int until(const std::function<bool()>& done, int limit)
    {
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
        char row[KQ_CONSOLE_COLUMNS + 1];
        int color = 0;
        for (int n = 0; n < KQ_CONSOLE_ROWS; ++n) {
            kq_console_getline(n, row, &color);
            const std::string line = row;
            if (line.starts_with(RUN_LINE)) names.push_back(line.substr(std::string(RUN_LINE).size()));
        }
        return names;
    }

    static void press(WGInput::eButtons button, WGInput::eButtonState state)
    {
        WGInput::getsingleton()->m_iButtons[0][button - WGInput::FIRSTBUTTON] = state;
    }
};

const Move WARM_A = {"CARDIO_A", EXERCISE_TYPE_CARDIO, MUSCLE_GROUP_NONE, EXERCISE_TO_STAND, 0, 0, 1};
const Move STRETCH_PECTO = {"STRETCH_Pecto", EXERCISE_TYPE_STRETCH, MUSCLE_GROUP_PECTORAL};
const Move STRETCH_ABDO = {"STRETCH_Abdo", EXERCISE_TYPE_STRETCH, MUSCLE_GROUP_ABDOMINAL};

TEST_F(RunTest, AWorkoutWithoutBlocksGoesFromTheWarmUpToTheStretch)
{
    start({WARM_A, STRETCH_PECTO}, {});
    until([this] { return ended(); }, 3000);
    EXPECT_EQ(chain(), (std::vector<std::string>{"CARDIO_A_CYCLE", "STAND_RENFO_Debout", "STRETCH_Pecto",
                                                 "STAND_RENFO_Debout"}));
    EXPECT_EQ(run->debriefs, 1);
}

} // namespace
