// The state that runs a planned workout: the warm-up, the workout blocks and the stretch, exercise
// by exercise, through a chain of coach animations whose end callbacks pick the next step. The
// trainee copies the coach while the player's remote moves, stops when it does not and resumes on
// a division of the coach's cycle; cycles follow the music's beat, calories and the workout clock
// are counted, and the HUD, the tip band and the pause menu with its ways out are shown.
#pragma once

#include <cstdint>

#include "engine/core/kq_string.h"
#include "framework/wg_button.h"
#include "framework/wg_entity.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "framework/wg_timer.h"
#include "game/PVGameTypes.h"
#include "game/PVWorkoutState.h"

class PVExercise;
class PVSequence;

class PVWorkoutStateRun : public PVWorkoutState {
public:
    static constexpr int NB_BEAT_BARS = 7;
    static constexpr int NB_PAUSE_WIDGETS = 9;
    static constexpr int CLOCK_TEXT_UNITS = 10;
    static constexpr int CALORIES_TEXT_UNITS = 16;
    static constexpr int COUNT_TEXT_UNITS = 10;

    float m_fWarmUpDelay = 0.0f;
    WGTimer* m_pDidacDelayTimer = nullptr;
    WGTimer* m_pCycleTimer = nullptr;

    WGLabel* m_pCommentLabel = nullptr;
    WGImage* m_pHUDLeftBackground = nullptr;
    WGImage* m_pHUDRightBackground = nullptr;
    WGImage* m_pExerciseProgressBar = nullptr;
    WGImage* m_pHUDLeftEmpty = nullptr;
    WGImage* m_pHUDRightEmpty = nullptr;
    WGImage* m_pBButtonBackground1 = nullptr;
    WGImage* m_pBButtonBackground2 = nullptr;
    WGImage* m_pBButton = nullptr;
    WGLabel* m_pBButtonLabel = nullptr;
    WGImage* m_pAButtonBackground1 = nullptr;
    WGImage* m_pAButtonBackground2 = nullptr;
    WGImage* m_pAButton = nullptr;
    WGLabel* m_pAButtonLabel = nullptr;
    WGImage* m_pBeatBarsLeft[NB_BEAT_BARS] = {};
    WGImage* m_pBeatBarsRight[NB_BEAT_BARS] = {};
    WGImage* m_pPauseBackground = nullptr;
    WGButton* m_pBackGameButton = nullptr;
    WGButton* m_pBackMenuButton = nullptr;
    WGImage* m_pCornerLeft1 = nullptr;
    WGImage* m_pCornerLeft2 = nullptr;
    WGImage* m_pCornerRight1 = nullptr;
    WGImage* m_pCornerRight2 = nullptr;
    WGImage* m_pPauseBand = nullptr;
    WGLabel* m_pPauseLabel = nullptr;
    WGButton* m_pMealYesButton = nullptr;
    WGButton* m_pMealNoButton = nullptr;
    WGLabel* m_pMealQuestionLabel = nullptr;
    WGImage* m_pMealQuestionBackground = nullptr;
    WGLabel* m_pTrainingLabel = nullptr;
    WGLabel* m_pExerciseTitleLabel = nullptr;
    WGLabel* m_pLengthTitleLabel = nullptr;
    WGLabel* m_pKcalLabel = nullptr;
    WGLabel* m_pCalorieTitleLabel = nullptr;
    WGLabel* m_pExerciseCountLabel = nullptr;
    WGLabel* m_pMinutesLabel = nullptr;
    WGLabel* m_pSecondsLabel = nullptr;
    WGLabel* m_pCalorieValueLabel = nullptr;

    uint16_t m_sMinutesText[CLOCK_TEXT_UNITS] = {};
    uint16_t m_sSecondsText[CLOCK_TEXT_UNITS] = {};
    uint16_t m_sCaloriesText[CALORIES_TEXT_UNITS] = {};
    uint16_t m_sExerciseCountText[COUNT_TEXT_UNITS] = {};

    WGTimer* m_pWorkoutTimer = nullptr;
    WGTimer* m_pBandTimer = nullptr;
    WGTimer* m_pDescriptionTimer = nullptr;
    WGTimer* m_pRespirationTimer = nullptr;
    int m_bNextBreathIsInspire = 1;
    float m_fCalories = 0.0f;
    int m_iWorkoutPhase = 0;
    uint8_t m_bShowBlockHUD = 0;
    uint8_t m_bShowStretchHUD = 0;
    uint8_t m_bPaused = 0;
    uint8_t m_bPauseRequested = 0;
    float m_fLastCalorieTime = 0.0f;
    int m_bDivisionTimerOn = 0;
    WGTimer* m_pDivisionTimer = nullptr;
    uint8_t m_bOnFloor = 0;
    uint8_t m_bTraineeStopped = 0;
    float m_fInDuration = 0.0f;
    int m_iDivisionStep = 0;
    int m_iCyclesToDo = 0;
    int m_iCyclesDone = 0;
    WGTimer* m_pBeatTimer = nullptr;
    int m_bMusicOn = 0;
    uint8_t m_bHUDShown = 0;
    int m_bLeaving = 0;

    PVWorkoutStateRun();
    ~PVWorkoutStateRun() override;

    void CreateButtons() override;
    void CreateLogos() override;
    void InitState() override;
    void UpdateState() override;
    void EndState() override;

    // The one way a chain step starts: the trainee stands, keeps its animation or copies the coach.
    void SetCurrentAnimation(const char* name, WGAnimCallback during, WGAnimCallback end, int traineeStands,
                             int traineeKeeps);
    void ChangeCurrentSequence(uint32_t sequence);
    void ChangeCurrentExercise(uint32_t exercise);
    void ChangeSequenceWarmUp();
    void ChangeWarmUpExercise(uint32_t exercise);
    void ChangeSequenceStretch();
    void ChangeStretchExercise(uint32_t exercise);
    uint8_t GetCoachOnFloor() const { return m_bOnFloor; }

    // Timing of the cycle just started on coach and trainee; `cycle` for the beat-timed "_CYCLE".
    void CalculTimeCycle(int cycle, const char* name);
    float ComputeCalories();
    void SetTimeInWorkout();
    // Seconds of one play of the named animation at the entity's current speed.
    static float AnimDuration(WGEntity* entity, const char* name);

    void DisplayPause();
    void UpdateDivisionStep();
    // Adds this frame's count while the player moves in a counted exercise, up to the cap.
    void UpdateCalories();
    void UpdateExerciseBeep();
    void WriteCaloriesText();
    // Shown on its label in the workout blocks once the block HUD stands.
    void WriteExerciseCountText(uint32_t number, uint32_t total);
    // The time of the block being played and the history of the blocks played, on leaving early.
    void RecordLeftEarly();
    void UpdateProgressBarTimer();
    void ChooseDidac();
    void ChoosePauseTips(eMuscleGroup group);

    // The chain's end callbacks (entity, animation name, run state).
    static void EndAnimDidacCallBack(WGEntity*, char*, void* data);
    static void EndAnimInCallBack(WGEntity*, char*, void* data);
    static void EndAnimCycleCallBack(WGEntity*, char* name, void* data);
    static void EndAnimOutCallBack(WGEntity*, char*, void* data);
    static void EndAnimStepInCallBack(WGEntity*, char*, void* data);
    static void EndAnimStepOutCallBack(WGEntity*, char*, void* data);
    static void EndPauseCallBack(WGEntity*, char*, void* data);
    static void EndAnimDidacStepInCallBack(WGEntity*, char*, void* data);
    static void EndAnimDidacStepOutCallBack(WGEntity*, char*, void* data);
    static void EndAnimDidacGetUpCallBack(WGEntity*, char*, void* data);
    static void EndAnimDidacGetDownCallBack(WGEntity*, char*, void* data);
    static void EndAnimGetUpCallBack(WGEntity*, char*, void* data);
    static void EndAnimGetDownCallBack(WGEntity*, char*, void* data);
    static void EndAnimDidacCoachGetUpCallBack(WGEntity*, char*, void* data);
    static void EndAnimDidacCTGetDownCallBack(WGEntity*, char*, void* data);
    static void EndAnimWarmUpInCallBack(WGEntity*, char*, void* data);
    static void EndAnimWarmUpCycleCallBack(WGEntity*, char* name, void* data);
    static void EndAnimWarmUpOutCallBack(WGEntity*, char*, void* data);
    static void EndAnimWarmUpStepInCallBack(WGEntity*, char*, void* data);
    static void EndAnimWarmUpStepOutCallBack(WGEntity*, char*, void* data);
    static void EndAnimWarmUpEndCallBack(WGEntity*, char*, void* data);
    static void EndAnimStretchGetUpCallBack(WGEntity*, char*, void* data);
    static void EndAnimStretchCallBack(WGEntity*, char*, void* data);
    static void EndLastAnimCallBack(WGEntity* entity, char*, void* data);
    // The trainee's callbacks of the motion gating.
    static void DuringAnimCycleCallBack(WGEntity*, char*, void* data);
    static void BeginCallBackNotMove(WGEntity*, char*, void* data);
    static void DuringCallBackNotMove(WGEntity*, char*, void* data);
    static void EndCallBackNotMove(WGEntity*, char*, void* data);

    static void EndAnimDidacDelayCallback(WGTimer*, void* data);
    static void EndTimerRespirationCallback(WGTimer*, void* data);
    static void EndTimerBackgroundBandCallback(WGTimer*, void* data);
    static void EndTimerDescriptionExerciceCallback(WGTimer*, void* data);
    static void EndTimerReInitCallback(WGTimer*, void* data);

    static int OnBackGameButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* data);
    static int OnBackMenuButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* data);
    static int OnShowMealNoButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* data);
    static int OnShowMealYesButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* data);

protected:
    // The state that follows the last stretch: the debrief; tests put a marker there.
    virtual PVState* CreateDebriefState();

    void ChooseTip(eTipState state, uint32_t cardio) override;
    void ChooseExerciseTip(uint32_t exercise) override;

private:
    struct ImageSpec {
        const char* name;
        const char* sprite;
        float x, y, w, h;
        int layer;
        int visible;
        int render = WG_RENDER_MAPALPHA;
        Color color = {255, 255, 255, 255};
    };
    struct LabelSpec {
        const char* name;
        const char* id;
        float x, y, w, h;
        int layer;
        float fontWidth, fontHeight;
        AlignType align;
        Color color;
        int visible;
        float spacing = 0.0f;
        int multiline = 1;
        const char* font = "Font_FrutigerLinotype";
    };
    struct ButtonSpec {
        const char* name;
        const char* id;
        float x, y, w, h;
        const char* unfocused;
        const char* focused;
        const char* activated;
        const char* disabled;
        WGWidgetCallBack callback;
    };

    static PVWorkoutStateRun* Of(void* data) { return static_cast<PVWorkoutStateRun*>(data); }
    // The exercise's animation base name with a suffix.
    static kq_string Named(const PVExercise* exercise, const char* suffix);
    // Strength and cardio exercises cycle on "_CYCLE" timed to the beat; the others on their base name.
    static bool BeatTimed(const PVExercise* exercise);
    // The current sequence's current exercise; null without one.
    PVExercise* Exercise();
    PVSequence* Sequence();
    uint32_t ExerciseIndex();

    void StartMusic();
    void StopMusic();
    // Chain steps shared by several callbacks.
    void ExerciseStart();
    void TutorialStart(WGAnimCallback end);
    void PlayCycle(WGAnimCallback end);
    void EntryTip();
    void PauseSelection();
    void CycleTip();
    void WarmUpCycleStart();
    void StretchEnd(bool slideHints);
    void StretchTiming();
    void StartCycleTimer(float seconds);
    // The ASCII text into a UTF-16 buffer of that many units, cut to fit and terminated.
    static void WriteText(uint16_t* buffer, int units, const char* text);

    // The trainee's and its reflection's animation, with a callback registered on the trainee.
    void TraineePlays(const char* name);
    void TraineeIdle();

    // The screen.
    WGImage* MakeImage(const ImageSpec& spec, const char* createFailure = "Exception in 'WGImage::Create()' !",
                       const char* addFailure = "Exception 'PVMenuScreen::AddWidget()'");
    void CreateBeatBars();
    void ShowBeatBars(int level);
    void CreateHUDAnimators();
    WGLabel* MakeLabel(const LabelSpec& spec, const char* createFailure = "Exception while creating field label !",
                       const char* addFailure = "Exception while adding field label !");
    WGButton* MakeButton(const ButtonSpec& spec, const char* createFailure, const char* addFailure);
    void TipShown();
    void UpdateHUD();
    void CameraButton();
    void Pause();
    void Resume();
    void ShowPauseWidgets(int visible);
    void LeaveToMenu();
    void PauseButtonLook(WGButton* button, int focused);
};
