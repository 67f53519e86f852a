/*
 * Builds the workout's widgets and then keeps them in step with the workout. CreateButtons and
 * CreateLogos turn small specs into widgets through MakeImage, MakeLabel and MakeButton; UpdateHUD
 * then picks what to show from m_iWorkoutPhase (1 for the blocks, 2 for the stretch) once the
 * running fades have ended. Tips and exercise texts share one band and one timer, m_pBandTimer,
 * whose end callback is swapped to suit each use. DisplayPause opens and closes the pause menu,
 * and the static button callbacks reach the state through their user data to resume it, or to
 * record the work done and leave.
 */
#include <cstdio>
#include <string>

#include "engine/core/kq_str.h"

#include "engine/core/kq_sys.h"
#include "engine/core/kq_types.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/kernel/kq_driver.h"
#include "engine/level/kq_base.h"
#include "framework/wg_app.h"
#include "framework/wg_cursor.h"
#include "framework/wg_date.h"
#include "framework/wg_input.h"
#include "framework/wg_soundmanager.h"
#include "game/PVApplication.h"
#include "game/PVCoach.h"
#include "game/PVMusicManager.h"
#include "game/PVPalette.h"
#include "game/PVProfileManager.h"
#include "game/PVSessionManager.h"
#include "game/PVSportsRoomManager.h"
#include "game/PVTrainee.h"
#include "game/PVWorkout.h"
#include "game/PVWorkoutStateRun.h"
#include "game/menus/PVWorkoutStateShowMealDay.h"

namespace {

constexpr const char* SCREEN_FILE = "PVWorkoutStateRun";
constexpr Color SCREEN_WHITE = {255, 255, 255, 255};
constexpr Color SCREEN_HUD = {40, 50, 99, 255};
constexpr Color SCREEN_PAUSE_BACKGROUND = {12, 76, 105, 200};
constexpr int SCREEN_HINT_RENDER = 14;
constexpr float SCREEN_PERMANENT = -1.0f;
constexpr float SCREEN_BAND_S = 4.0f;
// Full width of the exercise bar. CreateLogos gives m_pExerciseProgressBar the same 95.4, so the
// two have to change together.
constexpr float SCREEN_PROGRESS_WIDTH = 95.4f;
constexpr float SCREEN_HUD_ANIMATOR_SPEED = 0.001f;
// Start offsets of the hint slide. The A hints reach x = 98 at most, so 256 to the left puts them
// wholly below zero; the B hints begin at x = 157 and start from 669 or more.
constexpr float SCREEN_HINT_LEFT_SHIFT = 256.0f;
constexpr float SCREEN_HINT_RIGHT_SHIFT = 512.0f;
// The profile slot of immediate training, which keeps no meal plan.
constexpr uint8_t SCREEN_NO_MEAL_PROFILE = 3;

// One height step of the beat display, drawn twice: at x = left and at x = right, with the same y
// and size. y grows downwards, so the lowest bar has the largest y (42.0) and the top one the
// smallest (25.4).
struct BeatBar {
    float left, right, y, w, h;
};

// From the bottom up.
constexpr BeatBar SCREEN_BEAT_BARS[PVWorkoutStateRun::NB_BEAT_BARS] = {
    {117.1f, 136.4f, 42.0f, 4.0f, 1.9f}, {115.7f, 137.8f, 40.1f, 4.0f, 1.9f}, {114.1f, 139.4f, 37.7f, 4.0f, 1.9f},
    {112.8f, 140.2f, 35.1f, 4.0f, 1.9f}, {112.5f, 141.5f, 32.8f, 3.2f, 1.9f}, {110.5f, 141.7f, 29.7f, 5.0f, 2.5f},
    {109.8f, 141.1f, 25.4f, 6.3f, 4.0f}};

// The pause tips for r = 0, 1, 2 of each group that has some; the ids stay valid as the last tip.
struct PauseTips {
    eMuscleGroup group;
    const char* ids[3];
};
// All three ids of a row must be filled, as the drawn one is used directly. A group with two tips
// repeats one: for MUSCLE_GROUP_ARMS both r = 1 and r = 2 give TIP_WORKOUT328. A group without a
// row gets no pause tip.
constexpr PauseTips SCREEN_PAUSE_TIPS[] = {
    {MUSCLE_GROUP_SHOULDERS, {"TIP_WORKOUT331", "TIP_WORKOUT316", "TIP_WORKOUT332"}},
    {MUSCLE_GROUP_ARMS, {"TIP_WORKOUT324", "TIP_WORKOUT328", "TIP_WORKOUT328"}},
    {MUSCLE_GROUP_BUM, {"TIP_WORKOUT329", "TIP_WORKOUT317", "TIP_WORKOUT317"}},
    {MUSCLE_GROUP_ABDOMINAL, {"TIP_WORKOUT315", "TIP_WORKOUT314", "TIP_WORKOUT314"}},
};

// Layer 0 lies on the driver's near limit and each further layer one unit deeper, so a higher
// layer number sits behind a lower one.
float screen_depth(int layer) { return kq_driver::getznearlimit() + static_cast<float>(layer); }

// Buttons act when A is let go, not when it goes down.
bool screen_released(WGEventType event, WGInput::eButtons button)
{
    return event == E_EVENT_BUTTON_JUST_RELEASED && button == WGInput::BUTTON_A;
}

WGInput::eButtonState screen_button(int button) { return WGInput::getsingleton()->GetButtonState(0, button); }

void screen_sprite(WGImage* image, const char* sprite) { image->SetSprite(kq_string(sprite)); }

// The animator comes back empty and stopped: the caller inserts the widgets, stores it in its slot
// of m_pTabAnimator and starts it.
WGWidgetAnimator* screen_hudanimator()
{
    auto* animator = new WGWidgetAnimator();
    animator->SetAnimationProgressType(PROGRESS_LINEAR);
    animator->SetAnimationSpeed(SCREEN_HUD_ANIMATOR_SPEED);
    return animator;
}

// The music and the room's ambience, paused or resumed together.
void screen_pausesounds(int paused)
{
    WGSoundManager* sounds = WGSoundManager::getsingleton();
    // There may be no current music, and then only the ambience is switched. The sports room has
    // no such check, so one must be current whenever this runs.
    if (const PVMusic* music = PVMusicManager::getsingleton()->GetCurrentMusic())
        sounds->SetSoundPaused(music->GetMusicFilePath(), paused);
    sounds->SetSoundPaused(PVSportsRoomManager::getsingleton()->GetCurrentSportsRoom()->GetAmbiantSoundName(), paused);
}

PVProfile* screen_profile() { return PVProfileManager::getsingleton()->GetCurrentProfile(); }

} // namespace

// At most units - 1 characters are kept, so the final zero always has room: a buffer of 10 holds 9
// characters. units must be at least 1, because the terminator is written even when nothing is
// copied. The cast to uint8_t stops a byte above 127 from being sign-extended, so 0xE9 becomes
// 0x00E9 and not 0xFFE9.
void PVWorkoutStateRun::WriteText(uint16_t* buffer, int units, const char* text)
{
    int i = 0;
    for (; i < units - 1 && text[i] != '\0'; ++i) buffer[i] = static_cast<uint8_t>(text[i]);
    buffer[i] = 0;
}

// A spec that ends at `visible` is drawn with WG_RENDER_MAPALPHA in opaque white. The colour goes
// into the descriptor before creation, while visibility can only be set on the finished widget.
WGImage* PVWorkoutStateRun::MakeImage(const ImageSpec& spec, const char* createFailure, const char* addFailure)
{
    WGImageDesc desc = ImageDesc(spec.name, spec.sprite, kq_vector3d(spec.x, spec.y, static_cast<float>(spec.layer)),
                                 kq_vector2d(spec.w, spec.h), spec.render);
    desc.oColor = spec.color;
    WGImage* image = CreateAndAddWidget<WGImage>(&desc, createFailure, addFailure, SCREEN_FILE);
    image->SetVisible(spec.visible);
    return image;
}

// The spec's trailing defaults give normal spacing, multiline text and the common font; a label
// that differs, such as the pause title, has to list them all up to the one it changes. The
// animation speed is the same for every label made here.
WGLabel* PVWorkoutStateRun::MakeLabel(const LabelSpec& spec, const char* createFailure, const char* addFailure)
{
    WGLabelDesc desc = LabelDesc(spec.name, spec.id, kq_vector3d(spec.x, spec.y, static_cast<float>(spec.layer)),
                                 kq_vector2d(spec.w, spec.h), kq_vector2d(spec.fontWidth, spec.fontHeight), spec.align,
                                 spec.color);
    desc.sFontName.copy(spec.font);
    desc.iMultiline = spec.multiline;
    desc.fSymbolSpacing = spec.spacing;
    desc.fAnimationSpeed = 0.3f;
    WGLabel* label = CreateAndAddWidget<WGLabel>(&desc, createFailure, addFailure, SCREEN_FILE);
    label->SetVisible(spec.visible);
    return label;
}

// Every button starts hidden and is shown by the pause menu or the meal question. Font, sounds,
// border and hover growth are common to all; the spec brings only the place, the text id, the four
// sprites and the callback.
WGButton* PVWorkoutStateRun::MakeButton(const ButtonSpec& spec, const char* createFailure, const char* addFailure)
{
    WGButtonDesc desc;
    desc.sName.copy(spec.name);
    // The descriptor takes a plain char* but the ids are string literals, so nothing may write
    // through this pointer. The same holds for the two sound names below.
    desc.sID = const_cast<char*>(spec.id);
    desc.vPosition = kq_vector3d(spec.x, spec.y, screen_depth(0));
    desc.vDimension = kq_vector2d(spec.w, spec.h);
    desc.sFontName.copy("Font_FrutigerLinotype");
    desc.vFontSize = kq_vector2d(10.0f, 12.0f);
    desc.oTextColor = s_MenuFontColorBlue;
    desc.oBorderColor = SCREEN_WHITE;
    desc.vScaleIncrementOnHover = kq_vector2d(0.5f, 0.5f);
    desc.sEnteredSoundName = const_cast<char*>("MenuButtonEnter");
    desc.sClickedSoundName = const_cast<char*>("MenuButtonClicked");
    desc.eAlign = E_CENTERED;
    desc.eAlignment = ALIGN_CENTER;
    desc.sUnfocusedSpriteName.copy(spec.unfocused);
    desc.sFocusedSpriteName.copy(spec.focused);
    desc.sActivatedSpriteName.copy(spec.activated);
    desc.sDisabledSpriteName.copy(spec.disabled);
    WGButton* button = CreateAndAddWidget<WGButton>(&desc, createFailure, addFailure, SCREEN_FILE);
    if (WGLabel* text = button->GetLabelWidget()) text->m_iShadow = 0;
    button->m_oCallBack = spec.callback;
    // The static callbacks get this pointer back as `data` and turn it into the run state with
    // Of().
    button->m_pUserData = this;
    button->SetVisible(0);
    return button;
}

void PVWorkoutStateRun::CreateButtons()
{
    const char* imageCreate = "Exception in 'WGImage::Create()' !";
    const char* imageAdd = "Exception 'PVMenuScreen::AddWidget()'";
    m_pBackGameButton = MakeButton({"PauseBackGame", "PAUSE1", 59.5f, 122.2f, 143.0f, 23.0f, "PauseButton1Center",
                                    "PauseButton2Center", "PauseButton2Center", "PauseButton2Center",
                                    OnBackGameButtonCallBack},
                                   imageCreate, imageAdd);
    m_pBackMenuButton = MakeButton({"PauseBackMenu", "PAUSE2", 59.5f, 162.2f, 143.0f, 23.0f, "PauseButton1Center",
                                    "PauseButton2Center", "PauseButton2Center", "PauseButton2Center",
                                    OnBackMenuButtonCallBack},
                                   imageCreate, imageAdd);
    m_pMealNoButton = MakeButton({"NoButton", "GENERIC8", 37.1f, 157.2f, 55.5f, 23.5f, "SmallButtonUnfocused",
                                  "SmallButtonFocused", "SmallButtonFocused", "SmallButtonUnfocused",
                                  OnShowMealNoButtonCallBack},
                                 "Exception while creating no button", "Exception while adding no button");
    m_pMealYesButton = MakeButton({"YesButton", "GENERIC7", 145.7f, 157.2f, 55.5f, 23.5f, "SmallButtonUnfocused",
                                   "SmallButtonFocused", "SmallButtonFocused", "SmallButtonUnfocused",
                                   OnShowMealYesButtonCallBack},
                                  "Exception while creating yes button", "Exception while adding yes button");
    // A pause button is drawn in three pieces that must meet exactly: the left corner covers 56.5
    // to 59.5, the button itself 59.5 to 202.5 and the right corner starts at 202.5. Moving or
    // resizing a button means moving its corners too, and PauseButtonLook swaps the corner sprites
    // along with the focus.
    m_pCornerLeft1 = MakeImage({"CornerButtonLeft1", "PauseButton1Left", 56.5f, 122.2f, 3, 23, 0, 0});
    m_pCornerLeft2 = MakeImage({"CornerButtonLeft2", "PauseButton1Left", 56.5f, 162.2f, 3, 23, 0, 0});
    m_pCornerRight1 =
        MakeImage({"CornerButtonRight1", "PauseButton1Right", 202.5f, 122.2f, 3, 23, 0, 0});
    m_pCornerRight2 =
        MakeImage({"CornerButtonRight2", "PauseButton1Right", 202.5f, 162.2f, 3, 23, 0, 0});
    m_pPauseBand = MakeImage({"HorizBar", "BackgroundBand", 0, 66.6f, 257, 25, 0, 0});
    m_pPauseLabel = MakeLabel({"PauseLabel", "PAUSE3", 0, 67.4f, 257, 25, 0, 13, 18, ALIGN_CENTER, SCREEN_WHITE, 0,
                               -0.5f, 1, "Font_BorisBlackBloxx"},
                              "Exception while creating title lable !", "Exception while adding title label !");
}

void PVWorkoutStateRun::CreateLogos()
{
    const Color blue = s_MenuFontColorBlue;
    m_pCommentLabel = MakeLabel({"CommentTextLabel", "GENERIC0", 12, 165, 230, 30, 1, 8, 10, ALIGN_LEFT, blue, 1, 0, 1},
                                "Exception while creating comment text label !",
                                "Exception while adding comment text label !");
    // Starts fully transparent and then follows the fade of the band it is attached to.
    m_pCommentLabel->SetAlpha(0);
    AddWidgetFadeToBandAnimator(m_pCommentLabel);
    m_pHUDLeftBackground =
        MakeImage({"BackgroundHUDLeft", "BackgroundHUDLeft", 72.4f, 15.2f, 56.2f, 34, 4, 0});
    m_pHUDRightBackground =
        MakeImage({"BackgroundHUDRight", "BackgroundHUDRight", 128.6f, 15.2f, 56.2f, 34, 4, 0});
    // The empty HUD halves lie on the same spot as the block HUD's backgrounds and are the ones
    // visible at the start; UpdateHUD brings in the others when the blocks begin.
    m_pHUDRightEmpty = MakeImage(
        {"BackgroundHUDRightEmpty", "BackgroundHUDRightEmpty", 128.6f, 15.2f, 56.2f, 34, 4, 1});
    m_pHUDLeftEmpty = MakeImage(
        {"BackgroundHUDLeftEmpty", "BackgroundHUDLeftEmpty", 72.4f, 15.2f, 56.2f, 34, 4, 1});
    m_pExerciseProgressBar =
        MakeImage({"ProgressBarExercise", "ProgressBarExercise", 80.8f, 20.6f, 95.4f, 3, 4, 0});
    m_pPauseBackground =
        MakeImage({"PauseBackground", "PauseBackground", 0, 0, 260, 260, 1, 0, WG_RENDER_MAPALPHA, SCREEN_PAUSE_BACKGROUND});
    CreateBeatBars();
    m_pTrainingLabel =
        MakeLabel({"TrainingLabel", "HUDTRAIN", 83.6f, 25.5f, 90, 20, 1, 10, 12, ALIGN_CENTER, SCREEN_HUD, 1, 0, 1});
    m_pExerciseTitleLabel =
        MakeLabel({"ExerciseLabel", "HUD4", 81.4f, 21.5f, 25, 10, 3, 6, 10, ALIGN_CENTER, SCREEN_WHITE, 0, 0, 1});
    m_pLengthTitleLabel =
        MakeLabel({"LengthLabel", "HISTORICAL4", 150.9f, 21.5f, 25, 10, 3, 6, 10, ALIGN_CENTER, SCREEN_WHITE, 0, 0, 1});
    m_pExerciseCountLabel =
        MakeLabel({"ExerciseCountLabel", "GENERIC0", 92, 32, 13, 10.5f, 3, 10, 10, ALIGN_LEFT, SCREEN_HUD, 0, 0, 1});
    m_pMinutesLabel = MakeLabel(
        {"TimeWorkoutMinutesLabel", "GENERIC0", 150.8f, 32, 10, 10.5f, 3, 8, 10, ALIGN_RIGHT, SCREEN_HUD, 0, 0, 1});
    m_pSecondsLabel = MakeLabel(
        {"TimeWorkoutSecondsLabel", "GENERIC0", 161.5f, 31.1f, 18, 10, 3, 6, 9, ALIGN_LEFT, SCREEN_HUD, 0, 2, 1});
    m_pKcalLabel =
        MakeLabel({"kcalLabel", "CALORIES1", 119.5f, 38.0f, 18, 10, 3, 5.5f, 7, ALIGN_CENTER, SCREEN_HUD, 0, 0, 1});
    m_pCalorieTitleLabel =
        MakeLabel({"CalorieLabel", "HUD3", 120.8f, 21.6f, 15, 10, 3, 5.5f, 7, ALIGN_CENTER, SCREEN_HUD, 0, 0, 1});
    m_pCalorieValueLabel =
        MakeLabel({"CalorieValue", "GENERIC0", 118.8f, 24.3f, 18, 15, 3, 10, 15, ALIGN_CENTER, SCREEN_HUD, 0, 0, 1});
    m_pMealQuestionLabel =
        MakeLabel({"DeleteConfirmationText", "GESPROF9", 30.6f, 70, 200, 68, 0, 10, 13, ALIGN_CENTER, blue, 0, 0, 1},
                  "Exception while creating info bar label !", "Exception while adding info bar label !");
    m_pBButtonBackground1 = MakeImage({"BackgroundBButton1", "BackgroundBButton1", 159.2f, 213.6f, 96.8f, 10.5f, 3, 1,
                                       SCREEN_HINT_RENDER});
    m_pBButtonBackground2 = MakeImage({"BackgroundBButton2", "BackgroundBButton2", 159.2f, 224.1f, 96.8f, 10.5f, 3, 1,
                                       SCREEN_HINT_RENDER});
    m_pBButton = MakeImage({"BButton", "BButtonUnselected", 224.9f, 214.5f, 10.8f, 19.5f, 2, 1});
    m_pBButtonLabel = MakeLabel({"RightHudLabel", "HUD5", 157, 220, 60, 10, 2, 8, 9, ALIGN_RIGHT, blue, 1, 0, 1});
    m_pMealQuestionBackground = MakeImage({"ShowMealConfrimationTextBackground", "BackGroundBand", 0, 55, 255, 44.9f, 1, 0},
                                          "Exception while creating text background logo",
                                          "Exception while adding text background logo");
    m_pAButtonBackground1 = MakeImage({"BackgroundAButton1", "BackgroundAButton1", 0, 213.6f, 96.8f, 10.5f, 3, 1,
                                       SCREEN_HINT_RENDER});
    m_pAButtonBackground2 = MakeImage({"BackgroundAButton2", "BackgroundAButton2", 0, 224.1f, 96.8f, 10.5f, 3, 1,
                                       SCREEN_HINT_RENDER});
    m_pAButton = MakeImage({"AButton", "AButtonUnselected", 18.9f, 215.5f, 14, 18.1f, 2, 1});
    m_pAButtonLabel = MakeLabel({"LeftHudLabel", "HUD6", 38, 220, 60, 10, 2, 8, 9, ALIGN_LEFT, blue, 1, 0, 0});
    // Has to come after the hint images and labels are made, because the slide reads their current
    // positions as its end points.
    CreateHUDAnimators();
    m_pTipLabel = MakeLabel({"TipLabel", "GENERIC0", 7.4f, 170, 226.2f, 40, 5, 8, 10, ALIGN_LEFT, blue, 1, 0, 1});
    // The override of ChooseTip ends in TipShown, which sets up and starts m_pBandTimer, so that
    // timer must exist before CreateLogos is called.
    ChooseTip(TIP_STATE_BEFORE_WORKOUT, 0);
    AddWidgetFadeToBandAnimator(m_pTipLabel);
}

void PVWorkoutStateRun::CreateBeatBars()
{
    for (int n = 0; n < NB_BEAT_BARS; ++n) {
        const BeatBar& bar = SCREEN_BEAT_BARS[n];
        // Widget and sprite share one name, numbered from 1: index 0, the bottom bar, is
        // "ProgressBarLeft1". The strings die at the end of each pass, so the pointers in the spec
        // are good only during the two MakeImage calls.
        const std::string left = "ProgressBarLeft" + std::to_string(n + 1);
        const std::string right = "ProgressBarRight" + std::to_string(n + 1);
        m_pBeatBarsLeft[n] = MakeImage({left.c_str(), left.c_str(), bar.left, bar.y, bar.w, bar.h, 3, 0});
        m_pBeatBarsRight[n] = MakeImage({right.c_str(), right.c_str(), bar.right, bar.y, bar.w, bar.h, 3, 0});
    }
}

// Slot 0 fades the block HUD in; slot 1 the warm-up HUD; slot 2 slides the A and B hints in.
void PVWorkoutStateRun::CreateHUDAnimators()
{
    // Only filled here, not started: UpdateHUD starts it when the first block is due.
    // m_pSecondsLabel and m_pExerciseProgressBar are not part of this fade, so UpdateHUD has to
    // show and hide them by hand.
    WGWidgetAnimator* blockHUD = GetAnimatorByID(0);
    for (WGWidget* widget : {static_cast<WGWidget*>(m_pExerciseTitleLabel), static_cast<WGWidget*>(m_pLengthTitleLabel),
                             static_cast<WGWidget*>(m_pKcalLabel), static_cast<WGWidget*>(m_pExerciseCountLabel),
                             static_cast<WGWidget*>(m_pMinutesLabel), static_cast<WGWidget*>(m_pCalorieValueLabel),
                             static_cast<WGWidget*>(m_pCalorieTitleLabel), static_cast<WGWidget*>(m_pHUDLeftBackground),
                             static_cast<WGWidget*>(m_pHUDRightBackground)})
        blockHUD->InsertWidget(widget, ANIM_FADE, 0, 255);
    // Called once ahead of each new slot, before the animator is stored in m_pTabAnimator; slot 0
    // is already there.
    AddNbAnims(1);
    WGWidgetAnimator* warmUpHUD = screen_hudanimator();
    m_pTabAnimator[1] = warmUpHUD;
    for (WGWidget* widget : {static_cast<WGWidget*>(m_pHUDLeftEmpty), static_cast<WGWidget*>(m_pHUDRightEmpty),
                             static_cast<WGWidget*>(m_pTrainingLabel)})
        warmUpHUD->InsertWidget(widget, ANIM_FADE, 0, 255);
    // The warm-up HUD is the first one on screen, so its fade begins at once, as does the slide of
    // the hints below.
    warmUpHUD->Start();
    AddNbAnims(1);
    WGWidgetAnimator* hints = screen_hudanimator();
    m_pTabAnimator[2] = hints;
    // Each widget ends where it was laid out and starts `shift` away on the same height. The A
    // button, laid out at x = 18.9, starts at -237.1; the B button, at 224.9, starts at 736.9.
    auto slide = [hints](WGWidget* widget, float shift) {
        const kq_vector2d at(widget->GetX(), widget->GetY());
        hints->InsertWidget(widget, ANIM_TRANSLATE, kq_vector2d(at.x + shift, at.y), at, 1, 0);
    };
    for (WGWidget* widget : {static_cast<WGWidget*>(m_pAButtonBackground1), static_cast<WGWidget*>(m_pAButtonBackground2),
                             static_cast<WGWidget*>(m_pAButton), static_cast<WGWidget*>(m_pAButtonLabel)})
        slide(widget, -SCREEN_HINT_LEFT_SHIFT);
    for (WGWidget* widget : {static_cast<WGWidget*>(m_pBButtonBackground1), static_cast<WGWidget*>(m_pBButtonBackground2),
                             static_cast<WGWidget*>(m_pBButton), static_cast<WGWidget*>(m_pBButtonLabel)})
        slide(widget, SCREEN_HINT_RIGHT_SHIFT);
    hints->Start();
}

// The base class picks the tip; this adds the band around it and the countdown that takes it away
// again. ChooseExerciseTip works the same way.
void PVWorkoutStateRun::ChooseTip(eTipState state, uint32_t cardio)
{
    PVWorkoutState::ChooseTip(state, cardio);
    TipShown();
}

void PVWorkoutStateRun::ChooseExerciseTip(uint32_t exercise)
{
    PVWorkoutState::ChooseExerciseTip(exercise);
    TipShown();
}

// Init sets the length and the end callback afresh each time, since ChooseDidac borrows the same
// timer with other values. A tip chosen while another is up therefore restarts the full four
// seconds, and one chosen during a ChooseDidac text takes over its countdown as well.
void PVWorkoutStateRun::TipShown()
{
    ShowBackgroundBand();
    m_pBandTimer->Init(SCREEN_BAND_S, 0, 1, "BandAnimatorTimer", 0, nullptr, nullptr, EndTimerBackgroundBandCallback,
                       this);
    m_pBandTimer->Reset();
    m_pBandTimer->Start();
}

void PVWorkoutStateRun::EndTimerBackgroundBandCallback(WGTimer*, void* data) { Of(data)->HideBackgroundBand(); }

// The band is hidden with the text it carried and then brought back by ChooseDidac with the next
// one.
void PVWorkoutStateRun::EndTimerDescriptionExerciceCallback(WGTimer*, void* data)
{
    Of(data)->HideBackgroundBand();
    Of(data)->ChooseDidac();
}

// Shows the current exercise's own text for as long as one play of the coach's current animation.
// It does not go through TipShown, which would cut the time to four seconds. An exercise must be
// current, since its id is read without a check.
void PVWorkoutStateRun::ChooseDidac()
{
    PVCoach* coach = Workout()->GetCoach();
    // The length is taken from the animation the coach is playing at this moment, so the coach's
    // animation has to be set before this is called.
    m_pBandTimer->Init(AnimDuration(coach, coach->m_sCurrentAnimPlayed), 0, 1, "BandAnimatorTimer", 0, nullptr, nullptr,
                       EndTimerReInitCallback, this);
    m_pBandTimer->Reset();
    m_pBandTimer->Start();
    char id[32];
    // Exercise 12 gives "DIDAC12". The longest result, with a ten-digit id, takes 16 bytes with
    // its terminator, well within the 32.
    std::snprintf(id, sizeof id, "DIDAC%u", Exercise()->GetID());
    m_pTipLabel->SetTextFromID(id, 1, 0, SCREEN_PERMANENT);
    // The bubble is fitted to the label, so this must follow the change of text.
    ResizeAndReplaceBubbleUsingALabel(m_pTipLabel);
    ShowBackgroundBand();
}

void PVWorkoutStateRun::EndTimerReInitCallback(WGTimer*, void* data)
{
    PVWorkoutStateRun* run = Of(data);
    run->HideBackgroundBand();
    // Gives the timer back its usual four seconds and plain hiding callback once the exercise text
    // is over. It is reset but not started: the next TipShown does that.
    run->m_pBandTimer->Init(SCREEN_BAND_S, 0, 1, "BandAnimatorTimer", 0, nullptr, nullptr,
                            EndTimerBackgroundBandCallback, run);
    run->m_pBandTimer->Reset();
}

void PVWorkoutStateRun::ChoosePauseTips(eMuscleGroup group)
{
    const int r = kq_sys::getsegmentrandom(0, 2);
    for (const PauseTips& tips : SCREEN_PAUSE_TIPS) {
        // The range check on r protects the index into the three ids. A group that matches no row
        // leaves the label and the band untouched.
        if (tips.group != group || r < 0 || r > 2) continue;
        // Keeps the pointer itself, which works because the ids are literals that live as long as
        // the program.
        m_sLastTipsUsed = tips.ids[r];
        m_pTipLabel->SetTextFromID(tips.ids[r], 1, 0, SCREEN_PERMANENT);
        ResizeAndReplaceBubbleUsingALabel(m_pTipLabel);
        TipShown();
    }
}

// Each HUD waits for the other's fade to stop before it comes in, so the two are not crossed on
// the same spot. The m_bShow flags are requests: they stay set until the fade has ended, and are
// cleared here so that the switch happens once.
void PVWorkoutStateRun::UpdateHUD()
{
    WGWidgetAnimator* blockHUD = GetAnimatorByID(0);
    WGWidgetAnimator* warmUpHUD = GetAnimatorByID(1);
    if (warmUpHUD->IsAnimRunning() == 0 && m_iWorkoutPhase == 1 && m_bShowBlockHUD != 0) {
        for (WGWidget* widget :
             {static_cast<WGWidget*>(m_pHUDLeftBackground), static_cast<WGWidget*>(m_pHUDRightBackground),
              static_cast<WGWidget*>(m_pExerciseTitleLabel), static_cast<WGWidget*>(m_pLengthTitleLabel),
              static_cast<WGWidget*>(m_pKcalLabel), static_cast<WGWidget*>(m_pExerciseCountLabel),
              static_cast<WGWidget*>(m_pCalorieValueLabel), static_cast<WGWidget*>(m_pMinutesLabel),
              static_cast<WGWidget*>(m_pSecondsLabel), static_cast<WGWidget*>(m_pExerciseProgressBar)})
            widget->SetVisible(1);
        blockHUD->Start();
        m_bShowBlockHUD = 0;
    }
    if (blockHUD->IsAnimRunning() == 0 && m_iWorkoutPhase == 2 && m_bShowStretchHUD != 0) {
        // The bars are no longer updated in phase 2, so any still lit would stay on for the whole
        // stretch.
        ShowBeatBars(0);
        m_pTrainingLabel->SetTextFromID("HUDSTRETCH", 1, 0, SCREEN_PERMANENT);
        for (WGWidget* widget : {static_cast<WGWidget*>(m_pAButtonBackground1),
                                 static_cast<WGWidget*>(m_pAButtonBackground2), static_cast<WGWidget*>(m_pAButton),
                                 static_cast<WGWidget*>(m_pAButtonLabel), static_cast<WGWidget*>(m_pBButtonBackground1),
                                 static_cast<WGWidget*>(m_pBButtonBackground2), static_cast<WGWidget*>(m_pBButton),
                                 static_cast<WGWidget*>(m_pBButtonLabel)})
            widget->SetVisible(1);
        // The stretch reuses the warm-up HUD with a new title in m_pTrainingLabel, and the hints
        // slide in again.
        warmUpHUD->Start();
        GetAnimatorByID(2)->Start();
        m_bShowStretchHUD = 0;
        m_pSecondsLabel->SetVisible(0);
        m_pExerciseProgressBar->SetVisible(0);
    }
    // While a fade runs, neither the division step nor the clock and bars are updated; in the
    // stretch this part is skipped altogether.
    if (blockHUD->IsAnimRunning() == 0 && warmUpHUD->IsAnimRunning() == 0 && m_iWorkoutPhase < 2) {
        UpdateDivisionStep();
        if (m_iWorkoutPhase == 1) {
            // The bar shows how much of m_pCycleTimer has passed: 3 seconds into a cycle of 12
            // gives 95.4 * 3 / 12 = 23.85. A timer without a length yet gives an empty bar instead
            // of a division by zero.
            const float length = m_pCycleTimer->m_fLength;
            m_pExerciseProgressBar->SetWidth(length > 0.0f ? SCREEN_PROGRESS_WIDTH * m_pCycleTimer->m_fTime / length
                                                           : 0.0f);
            SetTimeInWorkout();
            if (m_bPaused == 0) UpdateProgressBarTimer();
            // The count written before the HUD stood is shown now.
            if (m_bHUDShown == 0) m_pExerciseCountLabel->SetText(m_sExerciseCountText, 1, 0, SCREEN_PERMANENT);
            // From here on WriteExerciseCountText and the calorie line below write straight to
            // their labels; before this they only fill their buffers.
            m_bHUDShown = 1;
        }
    }
    // Runs in every phase and during fades, so the count and its text stay current even when the
    // label is not being written.
    UpdateCalories();
    WriteCaloriesText();
    if (m_iWorkoutPhase == 1 && m_bHUDShown != 0) m_pCalorieValueLabel->SetText(m_sCaloriesText, 1, 0, SCREEN_PERMANENT);
}

// Pads the number with zeros to three digits: 0 gives "000", 4 gives "004" and 42 gives "042",
// while 150 stays as it is. Each test adds one zero when its division comes to nothing. Two zeros,
// the widest int and the terminator take 14 of the 16 bytes.
void PVWorkoutStateRun::WriteCaloriesText()
{
    char text[CALORIES_TEXT_UNITS] = "";
    if (kq_float_toint(m_fCalories / 100.0f) == 0) kq_str_append(text, "0");
    if (kq_float_toint(m_fCalories / 10.0f) == 0) kq_str_append(text, "0");
    char digits[CALORIES_TEXT_UNITS];
    std::snprintf(digits, sizeof digits, "%d", kq_float_toint(m_fCalories));
    kq_str_append(text, digits);
    WriteText(m_sCaloriesText, CALORIES_TEXT_UNITS, text);
}

// Number 3 of 12 becomes "3/12". The text is kept in m_sExerciseCountText even when it can't be
// shown yet, and UpdateHUD puts it on the label once the block HUD stands. A result of more than
// nine characters is cut by WriteText.
void PVWorkoutStateRun::WriteExerciseCountText(uint32_t number, uint32_t total)
{
    char text[32]; // wider than any two numbers: the buffer bounds what is kept
    std::snprintf(text, sizeof text, "%u/%u", number, total);
    WriteText(m_sExerciseCountText, COUNT_TEXT_UNITS, text);
    if (m_iWorkoutPhase == 1 && m_bHUDShown != 0)
        m_pExerciseCountLabel->SetText(m_sExerciseCountText, 1, 0, SCREEN_PERMANENT);
}

// Lights the lowest `level` bars on both sides and puts out the rest: 0 clears them all and
// NB_BEAT_BARS lights them all.
void PVWorkoutStateRun::ShowBeatBars(int level)
{
    for (int n = 0; n < NB_BEAT_BARS; ++n) {
        m_pBeatBarsLeft[n]->SetVisible(n < level ? 1 : 0);
        m_pBeatBarsRight[n]->SetVisible(n < level ? 1 : 0);
    }
}

// The bars rise over the first fifth of each beat and fall over the rest.
void PVWorkoutStateRun::UpdateProgressBarTimer()
{
    if (m_bMusicOn == 0) {
        ShowBeatBars(0);
        return;
    }
    const float length = m_pBeatTimer->m_fLength;
    const float x = length > 0.0f ? m_pBeatTimer->m_fTime / length : 0.0f;
    // Both slopes meet at 1 when x = 0.2, so there is no jump at the peak, and both reach 0 at the
    // ends of the beat. x = 0.08 on the way up and x = 0.68 on the way down each give 0.4.
    const float rise = x < 0.2f ? 5.0f * x : 1.25f * (1.0f - x);
    // The square root lifts the low values, so the bars climb fast and linger near the top: 0.4
    // becomes 0.632, times 8 is 5.06, so five bars. At the peak the result is 8, one more than
    // there are bars, and the clamp below brings it to 7.
    const int level = kq_float_toint(8.0f * kq_eng3d::sqrt(rise));
    ShowBeatBars(level < 0 ? 0 : level > NB_BEAT_BARS ? NB_BEAT_BARS : level);
}

void PVWorkoutStateRun::CameraButton()
{
    // m_bPaused is set as soon as B goes down, so the camera is already locked before the menu
    // appears. Otherwise the A press that picks a menu button would change the camera too.
    if (m_bPaused != 0) return;
    const WGInput::eButtonState a = screen_button(WGInput::BUTTON_A);
    if (a == WGInput::BUTTON_JUST_PRESSED) {
        Workout()->SetCurrentCam(Workout()->GetCurrentCam() + 1);
        screen_sprite(m_pAButton, "AButtonSelected");
    } else if (a == WGInput::BUTTON_JUST_RELEASED) {
        screen_sprite(m_pAButton, "AButtonUnselected");
    }
}

// A pause takes a press and a release of B. The press sets both flags; the release runs Resume,
// which clears m_bPaused, and the last line then calls Pause in the same pass because the request
// still stands. Once paused, a new press sets nothing, so the next release runs Resume with no
// request left and the workout goes on.
void PVWorkoutStateRun::DisplayPause()
{
    const WGInput::eButtonState b = screen_button(WGInput::BUTTON_B);
    const WGInput::eButtonState a = screen_button(WGInput::BUTTON_A);
    const bool aHeld = a == WGInput::BUTTON_JUST_PRESSED || a == WGInput::BUTTON_PRESSED;
    // With A held the press is ignored, so that the release of A still reaches CameraButton, which
    // does nothing while m_bPaused is set.
    if (m_bPaused == 0 && b == WGInput::BUTTON_JUST_PRESSED && !aHeld) {
        screen_sprite(m_pBButton, "BButtonSelected");
        m_bPauseRequested = 1;
        m_bPaused = 1;
    }
    if (b == WGInput::BUTTON_JUST_RELEASED && m_bPaused != 0) Resume();
    // If the hints are still sliding when B is released, the request waits here and the menu opens
    // on the first call after the slide ends.
    if (m_bPaused == 0 && m_bPauseRequested != 0 && GetAnimatorByID(2)->IsAnimRunning() == 0) Pause();
}

void PVWorkoutStateRun::ShowPauseWidgets(int visible)
{
    for (WGWidget* widget : {static_cast<WGWidget*>(m_pPauseBackground), static_cast<WGWidget*>(m_pBackGameButton),
                             static_cast<WGWidget*>(m_pBackMenuButton), static_cast<WGWidget*>(m_pCornerLeft1),
                             static_cast<WGWidget*>(m_pCornerLeft2), static_cast<WGWidget*>(m_pCornerRight1),
                             static_cast<WGWidget*>(m_pCornerRight2), static_cast<WGWidget*>(m_pPauseBand),
                             static_cast<WGWidget*>(m_pPauseLabel)})
        widget->SetVisible(visible);
}

// Clearing the request first keeps DisplayPause from opening the menu again after a resume. The
// lock on the base, the zero speed, the silenced sounds, the cursor and the menu are all undone in
// Resume, so a new step added to one belongs in the other as well.
void PVWorkoutStateRun::Pause()
{
    PVWorkout* workout = Workout();
    m_bPauseRequested = 0;
    WGCursor::getsingleton()->SetVisible(1, 0, 0);
    screen_sprite(m_pBButton, "BButtonUnselected");
    WGInput::getsingleton()->UpdateButtons();
    workout->m_iPause = 1;
    kq_base_lock(workout->m_pBase);
    g_pApp->ChangeSpeed(0.0f);
    screen_pausesounds(1);
    m_bPaused = 1;
    ShowPauseWidgets(1);
}

// Reached from the menu's first button and from each release of B while m_bPaused is set,
// including the release that is about to open the menu. The speed goes back to 1.0 whatever it was
// before the pause.
void PVWorkoutStateRun::Resume()
{
    PVWorkout* workout = Workout();
    WGCursor::getsingleton()->SetVisible(0, 0, 0);
    m_bPaused = 0;
    workout->m_iPause = 0;
    kq_base_unlock(workout->m_pBase);
    g_pApp->ChangeSpeed(1.0f);
    screen_pausesounds(0);
    ShowPauseWidgets(0);
}

// The look of a pause button under the pointer or not: its corners and its text colour.
void PVWorkoutStateRun::PauseButtonLook(WGButton* button, int focused)
{
    // Any button other than m_pBackGameButton is taken to be the menu one, so a third pause button
    // would need its own corners and a case here.
    const bool game = button == m_pBackGameButton;
    screen_sprite(game ? m_pCornerLeft1 : m_pCornerLeft2, focused != 0 ? "PauseButton2Left" : "PauseButton1Left");
    screen_sprite(game ? m_pCornerRight1 : m_pCornerRight2, focused != 0 ? "PauseButton2Right" : "PauseButton1Right");
    button->SetTextColor(focused != 0 ? s_MenuFontColorGreen : s_MenuFontColorBlue);
    // Losing the focus only restores the look; the button's state and the cursor are set on entry
    // alone.
    if (focused == 0) return;
    button->m_eState = E_FOCUSED;
    WGCursor::getsingleton()->SetCurrentState(E_SELECTED, 0);
}

int PVWorkoutStateRun::OnBackGameButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                void* data)
{
    PVWorkoutStateRun* run = Of(data);
    auto* pause = static_cast<WGButton*>(widget);
    if (screen_released(event, button)) {
        // The menu is about to be hidden under the pointer, so the look is reset now; the next
        // pause then opens with this button unlit.
        run->PauseButtonLook(pause, 0);
        run->Resume();
    } else if (event == E_EVENT_MOUSE_ENTERED) {
        run->PauseButtonLook(pause, 1);
    } else if (event == E_EVENT_MOUSE_EXITED) {
        run->PauseButtonLook(pause, 0);
    }
    return 1;
}

int PVWorkoutStateRun::OnBackMenuButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                void* data)
{
    PVWorkoutStateRun* run = Of(data);
    auto* pause = static_cast<WGButton*>(widget);
    if (event == E_EVENT_MOUSE_ENTERED) run->PauseButtonLook(pause, 1);
    if (event == E_EVENT_MOUSE_EXITED) run->PauseButtonLook(pause, 0);
    if (!screen_released(event, button)) return 1;
    // Everything of the menu goes except m_pPauseBackground, which stays behind the question that
    // follows.
    for (WGWidget* shown : {static_cast<WGWidget*>(run->m_pBackGameButton), static_cast<WGWidget*>(run->m_pBackMenuButton),
                            static_cast<WGWidget*>(run->m_pCornerLeft1), static_cast<WGWidget*>(run->m_pCornerLeft2),
                            static_cast<WGWidget*>(run->m_pCornerRight1), static_cast<WGWidget*>(run->m_pCornerRight2),
                            static_cast<WGWidget*>(run->m_pPauseBand), static_cast<WGWidget*>(run->m_pPauseLabel)})
        shown->SetVisible(0);
    // This profile is not asked about a meal: it leaves at once, without passing through
    // RecordLeftEarly as the two answers do.
    if (screen_profile()->GetID() == SCREEN_NO_MEAL_PROFILE) {
        run->LeaveToMenu();
        return 1;
    }
    for (WGWidget* question : {static_cast<WGWidget*>(run->m_pMealYesButton), static_cast<WGWidget*>(run->m_pMealNoButton),
                               static_cast<WGWidget*>(run->m_pMealQuestionLabel),
                               static_cast<WGWidget*>(run->m_pMealQuestionBackground)})
        question->SetVisible(1);
    return 1;
}

// The sequences are deleted here, so anything that reads them, such as RecordLeftEarly, must run
// before this.
void PVWorkoutStateRun::LeaveToMenu()
{
    PVApplication::SaveProgression();
    PVSessionManager::getsingleton()->DeleteAllSequences();
    PVProfileManager::getsingleton()->SetToWorkout(1);
    Workout()->QuitWorkout();
}

int PVWorkoutStateRun::OnShowMealNoButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                  void* data)
{
    PVWorkoutStateRun* run = Of(data);
    if (event == E_EVENT_MOUSE_ENTERED) {
        widget->m_eState = E_FOCUSED;
        WGCursor::getsingleton()->SetCurrentState(E_SELECTED, 0);
    }
    // An answer counts only while the workout is paused; Resume clears m_iPause, and a release on
    // the button does nothing after that.
    if (!screen_released(event, button) || run->Workout()->m_iPause == 0) return 1;
    run->RecordLeftEarly();
    run->LeaveToMenu();
    return 1;
}

int PVWorkoutStateRun::OnShowMealYesButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                   void* data)
{
    PVWorkoutStateRun* run = Of(data);
    if (event == E_EVENT_MOUSE_ENTERED) {
        widget->m_eState = E_FOCUSED;
        WGCursor::getsingleton()->SetCurrentState(E_SELECTED, 0);
    }
    if (!screen_released(event, button) || run->Workout()->m_iPause == 0) return 1;
    // Comes before SaveProgression, as in the answer No, so the block lengths and history are in
    // place when the progress is saved.
    run->RecordLeftEarly();
    run->m_bLeaving = 1;
    PVWorkout* workout = run->Workout();
    // The chain's end callbacks carry this state as their data, so they are removed before the
    // state machine moves on; otherwise an animation that ends later could call into a state that
    // is no longer current. A character that is absent is passed over.
    for (WGEntity* character : {static_cast<WGEntity*>(workout->GetCoach()),
                                static_cast<WGEntity*>(workout->GetTrainee()),
                                static_cast<WGEntity*>(workout->GetCoachReflection()),
                                static_cast<WGEntity*>(workout->GetTraineeReflection())})
        if (character != nullptr) character->ClearAllAnimCallbacks();
    PVApplication::SaveProgression();
    screen_profile()->IncMealDay();
    run->m_pStateMachine->ChangeState(new PVWorkoutStateShowMealDay());
    return 1;
}

// The block being played gets the time spent in it. Leaving in the warm-up, or in the stretch after
// a third block, names no block whose length is kept: then no length is stored.
void PVWorkoutStateRun::RecordLeftEarly()
{
    PVSessionManager* session = PVSessionManager::getsingleton();
    const int current = static_cast<int>(session->GetCurrentSequenceIndex());
    // Sequence 0 is the warm-up, so the blocks start at sequence 1 and their lengths at index 0.
    // In the warm-up this gives -1 and the range check skips the storing.
    const int block = current - 1;
    if (block >= 0 && block < PVSessionManager::BLOCK_COUNT) {
        // The workout timer covers all blocks together, so the stored lengths of the earlier ones
        // are taken off. With 500 seconds on the timer and blocks of 180 and 200 behind it, the
        // third block gets 500 - 380 = 120. The earlier lengths must therefore be stored already.
        int before = 0;
        for (int b = 0; b < block; ++b) before += session->GetLengthWorkout(b);
        session->SetLengthWorkout(block, kq_float_toint(m_pWorkoutTimer->m_fTime) - before);
    }
    // Includes the block being left, whose length was stored just above; in the warm-up, with
    // current at 0, the loop does not run and no history is added.
    for (int i = 1; i <= current; ++i) {
        const PVSequence* sequence = session->GetSequenceByID(static_cast<uint32_t>(i));
        if (sequence == nullptr) continue;
        const eExerciseType type = sequence->GetExerciseType();
        // Only strength and cardio blocks go into the history. The test also comes before the
        // length is read, so a stretch, which has no length of its own, is skipped in time.
        if (type != EXERCISE_TYPE_RENFO && type != EXERCISE_TYPE_CARDIO) continue;
        screen_profile()->AddHistoryElement(
            {sequence->GetMuscleGroup(), type, session->GetLengthWorkout(i - 1), WGDate::GetTime()});
    }
}
