/*
 * Runs the end of a workout as a chain of screens: a verdict on the session, the calories burnt,
 * meal advice for a profile in use, then the coach's goodbye. Each update goes to the current
 * screen's handler, which does its setup once while m_iInitBand is 1 and then waits for a button
 * to be released. Leaving a screen plays the shared band animation backwards and restarts the
 * delay that holds back the next one. Timers run the coach's animations and the final exit. The
 * session is written to the profile's history either on the way to the meal day or just before the
 * workout quits.
 */
#include "game/PVWorkoutStateDebrief.h"

#include "engine/core/kq_unicode.h"
#include "framework/wg_date.h"
#include "framework/wg_input.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_subtitle.h"
#include "framework/wg_timer.h"
#include "game/PVApplication.h"
#include "game/PVCoach.h"
#include "game/PVMusicManager.h"
#include "game/PVPalette.h"
#include "game/PVProfileManager.h"
#include "game/PVSessionManager.h"
#include "game/PVTrainee.h"
#include "game/PVWorkout.h"
#include "game/menus/PVWorkoutStateShowMealDay.h"

namespace {

constexpr const char* DEBRIEF_FILE = "PVWorkoutStateDebrief";
constexpr const char* DEBRIEF_IMAGE_CREATE = "Exception in 'WGImage::Create()' !";
constexpr const char* DEBRIEF_IMAGE_ADD = "Exception 'PVMenuScreen::AddWidget()'";
constexpr const char* DEBRIEF_LABEL_CREATE = "Exception while creating field label !";
constexpr const char* DEBRIEF_LABEL_ADD = "Exception while adding field label !";
constexpr const char* DEBRIEF_BLANK = "GENERIC0";
constexpr float DEBRIEF_DELAY_SECONDS = 5.0f;
constexpr float DEBRIEF_PERMANENT = -1.0f;
constexpr int DEBRIEF_STRIP_RENDER = 14;
// The hint strips and the captions' band.
const kq_vector2d DEBRIEF_STRIP_SIZE(96.4f, 10.5f);

PVProfile* debrief_profile() { return PVProfileManager::getsingleton()->GetCurrentProfile(); }

// Goes back through PVWorkoutState, the type StartTimer passed; a direct cast from the void
// pointer could give a wrong address.
PVWorkoutStateDebrief* debrief_of(void* data)
{
    // The timers hand the state over as its base.
    return static_cast<PVWorkoutStateDebrief*>(static_cast<PVWorkoutState*>(data));
}

// The meal advice by goal; another goal adds nothing.
const char* debrief_goaladvice(eGoalType goal)
{
    switch (goal) {
    case GOAL_LOOSE_WEIGHT: return "OBJ1";
    case GOAL_KEEP_FIT: return "OBJ2";
    case GOAL_TONE_UP: return "OBJ3";
    case GOAL_DEVELOP_MUSCLES: return "OBJ4";
    case GOAL_RELAX: return "OBJ2";
    }
    return nullptr;
}

uint16_t* debrief_text(const char* id) { return WGSubTitle::getsingleton()->GetUnicodeFromID(id); }

PVState* debrief_makemealday() { return new PVWorkoutStateShowMealDay(); }

} // namespace

// UpdateMeal gets the next state through this pointer, so another maker can be put in its place.
// With a null pointer no change of state is requested.
PVWorkoutStateDebrief::MealDayStateMaker PVWorkoutStateDebrief::s_pMakeMealDayState = debrief_makemealday;

PVWorkoutStateDebrief::PVWorkoutStateDebrief()
    : m_pDelayTimer(new WGTimer()), m_pZoomEndTimer(new WGTimer()), m_pLeaveWorkoutTimer(new WGTimer()),
      m_pCongratsTimer(new WGTimer())
{
    // A current profile must exist before this state is built, as it is used here without a check.
    debrief_profile()->InitPlannedType();
}

PVWorkoutStateDebrief::~PVWorkoutStateDebrief()
{
    delete m_pDelayTimer;
    delete m_pZoomEndTimer;
    delete m_pLeaveWorkoutTimer;
    delete m_pCongratsTimer;
}

void PVWorkoutStateDebrief::InitState()
{
    PVMusicManager::getsingleton()->StopCurrentMusic();
    // No callback: this timer is only read, by UpdateState, to hold back the screens.
    StartTimer(m_pDelayTimer, DEBRIEF_DELAY_SECONDS, "DelayTimer", nullptr);
    m_iInitBand = 1;
    m_eScreen = SCREEN_RESULTS;
    PVMenuScreenDesc desc;
    desc.sName.copy("WorkoutDebriefScreen");
    desc.bDefaultBackground = 0;
    Create(&desc);
    m_pBackgroundGenericBand->SetVisible(0);
    // First link of a chain: when it ends, AnimEndCallback starts the congratulation and a second
    // timer, which puts the coach back to waiting.
    StartTimer(m_pZoomEndTimer, ANIMATION_SECONDS, "ZoomEndTimer", AnimEndCallback);
    PVWorkout* workout = Workout();
    workout->MoveCameraToCoach();
    // Loaded under the name that AnimEndCallback plays later, so it has to be done before the zoom
    // timer ends.
    if (PVCoach* coach = workout->GetCoach())
        coach->LoadAnimation("animations/Female_ACTING_Congratulation.anm", "ACTING_Congratulation");
}

void PVWorkoutStateDebrief::CreateLogos()
{
    // The strip starts at minus its own width, just off the left edge, and slides to 0. The second
    // strip lies right below it: 217.6 + 10.5 = 228.1.
    WGImageDesc strip1 = ImageDesc("BackgroundAButton1", "BackgroundAButton1", kq_vector3d(-96.4f, 217.6f, 2.0f),
                                   DEBRIEF_STRIP_SIZE, DEBRIEF_STRIP_RENDER);
    m_pAButtonBackground1 = CreateAndAddImage(&strip1, DEBRIEF_FILE);
    WGImageDesc strip2 = ImageDesc("BackgroundAButton2", "BackgroundAButton2", kq_vector3d(-96.4f, 228.1f, 2.0f),
                                   DEBRIEF_STRIP_SIZE, DEBRIEF_STRIP_RENDER);
    m_pAButtonBackground2 = CreateAndAddImage(&strip2, DEBRIEF_FILE);
    WGImageDesc button = ImageDesc("AButton", "AButtonUnselected", kq_vector3d(-77.5f, 219.3f, 1.0f),
                                   kq_vector2d(14.0f, 18.1f));
    m_pAButton = CreateAndAddImage(&button, DEBRIEF_FILE);
    // At depth 5 the text lies in front of the bubble's images, which are at 6.
    WGLabelDesc tip = LabelDesc("TipLabel", DEBRIEF_BLANK, kq_vector3d(7.4f, 170.0f, 5.0f), kq_vector2d(216.2f, 40.0f),
                                kq_vector2d(8.0f, 10.0f), ALIGN_LEFT, s_MenuFontColorBlue);
    m_pTipLabel = CreateAndAddWidget<WGLabel>(&tip, DEBRIEF_LABEL_CREATE, DEBRIEF_LABEL_ADD, DEBRIEF_FILE);
    WGLabelDesc next = LabelDesc("ContinueLabel", "GENERIC4", kq_vector3d(38.0f, 223.7f, 2.0f), kq_vector2d(60.0f, 10.0f),
                                 kq_vector2d(8.0f, 9.0f), ALIGN_LEFT, s_MenuFontColorBlue);
    m_pContinueLabel = CreateAndAddWidget<WGLabel>(&next, DEBRIEF_IMAGE_CREATE, DEBRIEF_IMAGE_ADD, DEBRIEF_FILE);
    CreateBubble();
    // Needs the tip label, because it writes the chosen tip there and fits the bubble around it.
    ChooseEnding();
    AddWidgetFadeToBandAnimator(m_pTipLabel);
    // The button travels 96.4 units like the strips, so it keeps its place on them during the
    // slide.
    SlideIn(m_pAButton, {-77.5f, 219.3f}, {18.9f, 219.3f});
    SlideIn(m_pAButtonBackground1, {-96.4f, 217.6f}, {0.0f, 217.6f});
    SlideIn(m_pAButtonBackground2, {-96.4f, 228.1f}, {0.0f, 228.1f});
    SlideIn(m_pContinueLabel, {-96.4f, 223.7f}, {38.0f, 223.7f});
    // Started once all the widgets above have been inserted.
    GetBandAnimator()->Start();
}

// The share of the planned timed seconds the player moved in step; no timed cycle counts as all.
void PVWorkoutStateDebrief::ChooseEnding()
{
    PVWorkout* workout = Workout();
    // The zeros are replaced in the workout itself. With both at 0 the ratio is 1 / 1 = 1; with
    // only the current score at 0 and 200 planned it is 1 / 200 = 0.005.
    if (workout->m_fTimerScoreCurrent == 0.0f) workout->m_fTimerScoreCurrent = 1.0f;
    if (workout->m_fTimerScoreGlobal == 0.0f) workout->m_fTimerScoreGlobal = 1.0f;
    const float ratio = workout->m_fTimerScoreCurrent / workout->m_fTimerScoreGlobal;
    // A ratio equal to the limit still counts as average. The same result picks the tip and the
    // sound, so the two agree.
    const bool good = ratio > GOOD_ENDING_RATIO;
    ChooseTip(good ? TIP_STATE_GOOD_ENDING : TIP_STATE_AVERAGE_ENDING, 0);
    WGSoundManager::getsingleton()->PlaySound(good ? "BravoSession" : "GoodSession", 0, 0, 1.0f, nullptr, 0.0f);
}

void PVWorkoutStateDebrief::SlideIn(WGWidget* widget, kq_vector2d from, kq_vector2d to)
{
    GetBandAnimator()->InsertWidget(widget, ANIM_TRANSLATE, from, to, 1, 1);
}

bool PVWorkoutStateDebrief::Pressed(int button)
{
    return WGInput::getsingleton()->GetButtonState(button) == WGInput::BUTTON_JUST_PRESSED;
}

bool PVWorkoutStateDebrief::Released(int button)
{
    return WGInput::getsingleton()->GetButtonState(button) == WGInput::BUTTON_JUST_RELEASED;
}

void PVWorkoutStateDebrief::UpdateState()
{
    // Done before the delay is checked, so the bubble follows the head even while buttons are
    // ignored.
    PVWorkoutState::UpdateState();
    // Holds back the next screen's setup as well as its buttons. LeaveScreen restarts the timer,
    // so each change of screen brings the same pause.
    if (m_pDelayTimer->m_fTime <= BUTTON_DELAY_SECONDS) return;
    switch (m_eScreen) {
    case SCREEN_RESULTS: UpdateResults(); break;
    case SCREEN_ADVICE: UpdateAdvice(); break;
    case SCREEN_MEAL: UpdateMeal(); break;
    case SCREEN_OUT: UpdateOut(); break;
    }
}

void PVWorkoutStateDebrief::LeaveScreen(eScreens next)
{
    // Sends the widgets back out the way they came in. A handler whose next screen has a setup
    // step also sets m_iInitBand back to 1 after this call.
    GetBandAnimator()->RestartRevert();
    m_eScreen = next;
    m_pDelayTimer->Restart();
}

void PVWorkoutStateDebrief::UpdateResults()
{
    if (m_iInitBand == 1) {
        m_pAButton->SetSprite(const_cast<char*>("AButtonUnselected"));
        m_iInitBand = 0;
        PlayAnimation({Workout()->GetTrainee(), Workout()->GetTraineeReflection()}, "Stand_Wait_End");
    }
    // Pressing only changes the button's picture; the screen moves on at the release.
    if (Pressed(WGInput::BUTTON_A)) m_pAButton->SetSprite(const_cast<char*>("AButtonSelected"));
    if (!Released(WGInput::BUTTON_A)) return;
    LeaveScreen(SCREEN_ADVICE);
    m_iInitBand = 1;
    // Clears the tip when the screen is left; the next screen writes its own text in its setup.
    m_pTipLabel->SetTextFromID(DEBRIEF_BLANK, 1, 0, DEBRIEF_PERMANENT);
}

void PVWorkoutStateDebrief::UpdateAdvice()
{
    if (m_iInitBand == 1) {
        // Ending the buffer at its first unit empties it, since AppendText writes from the current
        // end. The line reads: first text, " : ", the number, a space, second text.
        m_sCaloriesText[0] = 0;
        AppendText(debrief_text("WORKOUTMEAL4"));
        AppendText(" : ");
        // Sixteen units are enough for a 32-bit number: the longest, -2147483648, takes 11 and the
        // terminator one more.
        uint16_t calories[16];
        kq_unicode_inttodec(calories, Workout()->GetCalories());
        AppendText(calories);
        AppendText(" ");
        AppendText(debrief_text("WORKOUTMEAL3"));
        ShowText();
        m_pAButton->SetSprite(const_cast<char*>("AButtonUnselected"));
        m_iInitBand = 0;
        // The label has new text, so the bubble is fitted again before the band slides back in.
        ResizeAndReplaceBubbleUsingALabel(m_pTipLabel);
        GetBandAnimator()->Restart();
    }
    if (Pressed(WGInput::BUTTON_A)) m_pAButton->SetSprite(const_cast<char*>("AButtonSelected"));
    if (!Released(WGInput::BUTTON_A)) return;
    // Only a profile in use plans meals.
    LeaveScreen(debrief_profile()->GetIsUsed() != 0 ? SCREEN_MEAL : SCREEN_OUT);
    m_iInitBand = 1;
    m_pTipLabel->SetTextFromID(DEBRIEF_BLANK, 1, 0, DEBRIEF_PERMANENT);
}

void PVWorkoutStateDebrief::UpdateMeal()
{
    if (m_iInitBand == 1) {
        // Also sets m_iInitBand to 0, so the widgets are created once. It makes m_pBButton, which
        // the code below uses.
        InitScreenMeal();
        ResizeAndReplaceBubbleUsingALabel(m_pTipLabel);
        GetBandAnimator()->Restart();
    }
    if (Pressed(WGInput::BUTTON_A)) m_pAButton->SetSprite(const_cast<char*>("AButtonSelected"));
    if (Released(WGInput::BUTTON_A)) {
        // Nothing is saved here: this way leads to UpdateOut, whose timer saves when it ends.
        LeaveScreen(SCREEN_OUT);
        return;
    }
    if (Pressed(WGInput::BUTTON_B)) m_pBButton->SetSprite(const_cast<char*>("BButtonSelected"));
    if (!Released(WGInput::BUTTON_B)) return;
    GetBandAnimator()->RestartRevert();
    // This way never reaches the leave timer, so the session is saved here, before the state
    // changes.
    SaveWorkout();
    if (s_pMakeMealDayState != nullptr) m_pStateMachine->ChangeState(s_pMakeMealDayState());
}

void PVWorkoutStateDebrief::UpdateOut()
{
    // Waits for the band to finish sliding out. The flag then lets the goodbye start only once,
    // though this runs on every update.
    if (GetBandAnimator()->IsAnimRunning() != 0 || m_bEndOfGame != 0) return;
    StartTimer(m_pLeaveWorkoutTimer, ANIMATION_SECONDS, "LeaveWorkoutTimer", LeaveWorkoutCallback);
    PlayCoach("ACTING_SeeYou");
    m_bEndOfGame = 1;
}

void PVWorkoutStateDebrief::InitScreenMeal()
{
    // The A button now leads out of the workout, so the caption created below takes this label's
    // place.
    m_pContinueLabel->SetVisible(0);
    // Depends on the setup running once; a second run would count another meal day.
    debrief_profile()->IncMealDay();
    // Mirrors the A side: the strip starts at the right edge, 256, and slides in by its width to
    // 256 - 96.4 = 159.6.
    WGImageDesc strip1 = ImageDesc("BackgroundBButton1", "BackgroundBButton1", kq_vector3d(256.0f, 217.6f, 2.0f),
                                   DEBRIEF_STRIP_SIZE, DEBRIEF_STRIP_RENDER);
    m_pBButtonBackground1 = CreateAndAddImage(&strip1, DEBRIEF_FILE);
    WGImageDesc strip2 = ImageDesc("BackgroundBButton2", "BackgroundBButton2", kq_vector3d(256.0f, 228.1f, 2.0f),
                                   DEBRIEF_STRIP_SIZE, DEBRIEF_STRIP_RENDER);
    m_pBButtonBackground2 = CreateAndAddImage(&strip2, DEBRIEF_FILE);
    WGImageDesc button = ImageDesc("BButton", "BButtonUnselected", kq_vector3d(286.3f, 218.3f, 1.0f),
                                   kq_vector2d(10.8f, 19.5f));
    m_pBButton = CreateAndAddImage(&button, DEBRIEF_FILE);
    // The depths put the captions at 0 in front of the button at 1, and that in front of the
    // strips at 2.
    WGLabelDesc meal = LabelDesc("MealAdvice", "GESPROF9", kq_vector3d(137.6f, 223.8f, 0.0f), kq_vector2d(80.0f, 40.0f),
                                 kq_vector2d(7.0f, 9.0f), ALIGN_RIGHT, s_MenuFontColorBlue);
    m_pMealAdvice = CreateAndAddWidget<WGLabel>(&meal, DEBRIEF_LABEL_CREATE, DEBRIEF_LABEL_ADD, DEBRIEF_FILE);
    WGLabelDesc menu = LabelDesc("MainScreen", "PAUSE2", kq_vector3d(34.8f, 223.8f, 0.0f), kq_vector2d(100.0f, 40.0f),
                                 kq_vector2d(7.0f, 9.0f), ALIGN_LEFT, s_MenuFontColorBlue);
    m_pMainScreen = CreateAndAddWidget<WGLabel>(&menu, DEBRIEF_LABEL_CREATE, DEBRIEF_LABEL_ADD, DEBRIEF_FILE);

    m_sCaloriesText[0] = 0;
    AppendText(debrief_text("WORKOUTMEAL1"));
    // For a goal without advice of its own, the general sentence stands alone.
    if (const char* advice = debrief_goaladvice(debrief_profile()->GetGoalType())) AppendText(debrief_text(advice));
    ShowText();

    m_pAButton->SetSprite(const_cast<char*>("AButtonUnselected"));
    m_iInitBand = 0;
    SlideIn(m_pBButtonBackground1, {256.0f, 217.6f}, {159.6f, 217.6f});
    SlideIn(m_pBButtonBackground2, {256.0f, 228.1f}, {159.6f, 228.1f});
    SlideIn(m_pBButton, {286.3f, 218.3f}, {224.9f, 218.3f});
    // Both captions travel 200 units, one from each side, to the places they were created at.
    SlideIn(m_pMealAdvice, {337.6f, 223.8f}, {137.6f, 223.8f});
    SlideIn(m_pMainScreen, {-165.2f, 223.8f}, {34.8f, 223.8f});
}

// A long translation is cut at the buffer's end rather than written past it.
void PVWorkoutStateDebrief::AppendText(const uint16_t* text)
{
    // A text that was not found is left out, and what is already in the buffer stays.
    if (text == nullptr) return;
    int length = kq_unicode_getsize(m_sCaloriesText);
    // Stops one unit short of the buffer's size, which leaves room for the terminator. A full
    // buffer takes nothing more and keeps its end.
    for (; length < TEXT_UNITS - 1 && *text != 0; ++length, ++text) m_sCaloriesText[length] = *text;
    m_sCaloriesText[length] = 0;
}

void PVWorkoutStateDebrief::AppendText(const char* text)
{
    uint16_t units[8] = {};
    // Copies at most 7 characters, so the eighth unit stays 0 and ends the text. Going through
    // uint8_t keeps characters above 127 positive: 0xE9 becomes 0x00E9, not 0xFFE9.
    for (int i = 0; i < 7 && text[i] != 0; ++i) units[i] = static_cast<uint8_t>(text[i]);
    AppendText(units);
}

void PVWorkoutStateDebrief::ShowText() { m_pTipLabel->SetText(m_sCaloriesText, 1, 0, DEBRIEF_PERMANENT); }

void PVWorkoutStateDebrief::PlayCoach(const char* animation)
{
    // The reflection is an entity of its own and has to be given the same animation to match the
    // coach.
    PlayAnimation({Workout()->GetCoach(), Workout()->GetCoachReflection()}, animation);
}

void PVWorkoutStateDebrief::SaveWorkout()
{
    PVSessionManager* session = PVSessionManager::getsingleton();
    PVProfile* profile = debrief_profile();
    // Sequence IDs count from 1 but workout lengths from 0, so slot 3 reads length 2. Empty slots
    // and blocks of other types leave no entry in the history.
    for (uint32_t slot = 1; slot <= PVSessionManager::BLOCK_COUNT; ++slot) {
        const PVSequence* block = session->GetSequenceByID(slot);
        if (block == nullptr) continue;
        const eExerciseType type = block->GetExerciseType();
        if (type != EXERCISE_TYPE_RENFO && type != EXERCISE_TYPE_CARDIO) continue;
        profile->AddHistoryElement(
            {block->GetMuscleGroup(), type, session->GetLengthWorkout(static_cast<int>(slot) - 1), WGDate::GetTime()});
    }
    PVApplication::SaveProgression();
    // Comes last, because the loop above still reads the blocks.
    session->DeleteAllSequences();
}

void PVWorkoutStateDebrief::AnimEndCallback(WGTimer*, void* data)
{
    // Plays the congratulation for ANIMATION_SECONDS, after which EndAnimCongratsCallBack returns
    // the coach to waiting.
    PVWorkoutStateDebrief* debrief = debrief_of(data);
    debrief->StartTimer(debrief->m_pCongratsTimer, ANIMATION_SECONDS, "CongratsTimer", EndAnimCongratsCallBack);
    debrief->PlayCoach("ACTING_Congratulation");
}

void PVWorkoutStateDebrief::EndAnimCongratsCallBack(WGTimer*, void* data) { debrief_of(data)->PlayCoach("Stand_Wait_End"); }

void PVWorkoutStateDebrief::LeaveWorkoutCallback(WGTimer*, void* data)
{
    PVWorkoutStateDebrief* debrief = debrief_of(data);
    // Saved before quitting, while the session still holds the blocks of this workout.
    debrief->SaveWorkout();
    debrief->Workout()->QuitWorkout();
}
