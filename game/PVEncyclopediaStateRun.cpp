/*
 * Builds the browsing screen from compact button and label specifications, then answers button
 * events by changing the type, the muscle group, the exercise or the page. Changes of type, group
 * or exercise end in ShowExercise, which runs a short-lived request, moves the current category's
 * cursor, swaps the coach's animation and rewrites the name and description. The type and group
 * select the category, so RefreshCurrentCursor must run between changing either and showing an
 * exercise. CreateLogos shows the first exercise and therefore needs the page arrows that
 * CreateButtons makes.
 */
#include "game/PVEncyclopediaStateRun.h"

#include <cstring>
#include <string>

#include "engine/kernel/kq_driver.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_base.h"
#include "framework/wg_cursor.h"
#include "framework/wg_widgetanimator.h"
#include "game/PVApplication.h"
#include "game/PVCoach.h"
#include "game/PVExerciseManager.h"
#include "game/PVFourCorneredMenuBox.h"
#include "game/PVIDGeterLOL.h"
#include "game/PVPalette.h"
#include "game/PVProfileManager.h"

namespace {

constexpr const char* ENC_FILE = "PVEncyclopediaStateRun";
constexpr const char* ENC_REQUEST = "Encyclopedia";
constexpr const char* ENC_FONT = "Font_FrutigerLinotype";
// Used both to name the next arrow and to recognise it in OnExerciseRightButtonCallBack, which the
// name button shares; with two different strings the arrow would stop growing under the pointer.
constexpr const char* ENC_NEXT_ARROW = "EncyclopediaExercise2";
constexpr const char* ENC_BUTTON_CREATE = "Exception while creating profile button";
constexpr const char* ENC_BUTTON_ADD = "Exception while adding profile button";
constexpr const char* ENC_LABEL_CREATE = "Exception while creating info bar label !";
constexpr const char* ENC_LABEL_ADD = "Exception while adding info bar label !";
constexpr Color ENC_WHITE = {255, 255, 255, 255};
constexpr Color ENC_GREY = {127, 127, 127, 255};
constexpr float ENC_PERMANENT = -1.0f;
constexpr float ENC_HOVER_SPEED = 2.0f;
constexpr float ENC_RETURN_SPEED = 0.002f;
constexpr int ENC_MUSCLE_COUNT = MUSCLE_GROUP_COUNT;

// The arrows' and the choice buttons' sizes at rest and under the pointer.
const kq_vector2d ENC_ARROW_SIZE(13.3f, 11.1f);
const kq_vector2d ENC_ARROW_HOVER(16.0f, 13.0f);
const kq_vector2d ENC_CHOICE_SIZE(82.4f, 10.6f);
const kq_vector2d ENC_CHOICE_HOVER(95.0f, 15.0f);
const kq_vector2d ENC_CHOICE_FONT(8.0f, 10.0f);
const kq_vector2d ENC_CHOICE_HOVER_FONT(10.0f, 12.0f);

// The page label's texts, shown by pointer.
uint16_t ENC_PAGE_TEXT[2][2] = {{'1', 0}, {'2', 0}};

// The four sprites of a button: unfocused, focused, activated, disabled.
struct EncSprites {
    // Filled by position below but read by E_ constant in enc_buttondesc, so the order of the
    // strings must follow the values of those constants.
    const char* state[E_STATE_COUNT];
};
constexpr EncSprites ENC_SMALL = {{"SmallButtonUnfocused", "SmallButtonFocused", "SmallButtonFocused", "SmallButtonFocused"}};
constexpr EncSprites ENC_LEFT = {{"ChoiceButtonArrowLeftUnfocused", "ChoiceButtonArrowLeftFocused",
                                  "ChoiceButtonArrowLeftFocused", "ChoiceButtonArrowLeftUnfocused"}};
constexpr EncSprites ENC_RIGHT = {{"ChoiceButtonArrowRightUnfocused", "ChoiceButtonArrowRightFocused",
                                   "ChoiceButtonArrowRightFocused", "ChoiceButtonArrowRightUnfocused"}};
constexpr EncSprites ENC_CHOICE = {{"ChoiceButtonWorkoutSelected", "ChoiceButtonWorkoutSelected",
                                    "ChoiceButtonWorkoutSelected", "ChoiceButtonWorkoutSelected"}};
constexpr EncSprites ENC_EMPTY = {{"EmptyImage", "EmptyImage", "EmptyImage", "EmptyImage"}};

// The lists in CreateButtons fill these fields by position, so a field added or moved here changes
// what each of them means. The sprites are held by reference and must outlive the specification,
// as the constants above do.
struct EncButton {
    const char* name;
    const EncSprites& sprites;
    float x, y, w, h;
    const char* id; // null: no label
    float fontWidth, fontHeight;
    Color color;
    E_TEXT_ALIGNMENT align;
    const char* entered;
    const char* clicked;
    WGWidgetCallBack callback;
};

// A label of the screen; the depth is an offset above the near limit.
struct EncLabel {
    const char* name;
    float x, y, w, h, depth;
    const char* id;
    float fontWidth, fontHeight;
    Color color;
    AlignType align;
    // This field and the next have defaults so that only the title label needs to give its own
    // font and spacing.
    const char* font = ENC_FONT;
    float symbolSpacing = 0.0f;
};

// The offsets layer the screen: 0 for the buttons and most labels, 1 for the band under the
// description's title, 2 for the exercise name and 3 for the background boxes.
float enc_depth(float offset) { return kq_driver::getznearlimit() + offset; }

// Only the moment A goes down counts, so holding it does not run through the exercises.
bool enc_pressed(WGEventType event, WGInput::eButtons button)
{
    return event == E_EVENT_BUTTON_JUST_PRESSED && button == WGInput::BUTTON_A;
}

WGButtonDesc enc_buttondesc(const EncButton& spec)
{
    WGButtonDesc desc;
    desc.sName.copy(spec.name);
    desc.vPosition = kq_vector3d(spec.x, spec.y, enc_depth(0.0f));
    desc.vDimension = kq_vector2d(spec.w, spec.h);
    desc.iRenderType = WG_RENDER_MAPALPHA;
    desc.vScaleIncrementOnHover = kq_vector2d(0.5f, 0.5f);
    desc.sUnfocusedSpriteName.copy(spec.sprites.state[E_UNFOCUSED]);
    desc.sFocusedSpriteName.copy(spec.sprites.state[E_FOCUSED]);
    desc.sActivatedSpriteName.copy(spec.sprites.state[E_ACTIVATED]);
    desc.sDisabledSpriteName.copy(spec.sprites.state[E_DISABLED]);
    // The descriptor wants a non-const pointer, but the strings given are literals: nothing may
    // write through it. The page arrows pass null for both sounds.
    desc.sEnteredSoundName = const_cast<char*>(spec.entered);
    desc.sClickedSoundName = const_cast<char*>(spec.clicked);
    // Without a text id the text fields keep the descriptor's defaults, so the zero font sizes and
    // the colour given for the arrows are never read.
    if (spec.id == nullptr) return desc;
    desc.sID = const_cast<char*>(spec.id);
    desc.sFontName.copy(ENC_FONT);
    desc.vFontSize = kq_vector2d(spec.fontWidth, spec.fontHeight);
    desc.oTextColor = spec.color;
    desc.eAlign = spec.align;
    // The descriptor has two alignment fields. Anything but E_CENTERED becomes ALIGN_LEFT here, as
    // happens for the name button with E_CENTER_LEFT.
    desc.eAlignment = spec.align == E_CENTERED ? ALIGN_CENTER : ALIGN_LEFT;
    return desc;
}

WGLabelDesc enc_labeldesc(const EncLabel& spec)
{
    WGLabelDesc desc;
    desc.sName.copy(spec.name);
    desc.sID = const_cast<char*>(spec.id);
    desc.vPosition = kq_vector3d(spec.x, spec.y, enc_depth(spec.depth));
    desc.vDimension = kq_vector2d(spec.w, spec.h);
    desc.oColor = spec.color;
    desc.sFontName.copy(spec.font);
    desc.vFontSize = kq_vector2d(spec.fontWidth, spec.fontHeight);
    desc.fSymbolSpacing = spec.symbolSpacing;
    desc.eAlignment = spec.align;
    desc.iSpaceBetweenWords = 8;
    desc.iMultiline = 1;
    desc.iFadeIn = 0;
    desc.fDisplayDuration = ENC_PERMANENT;
    desc.fFadeSpeed = 5.0f;
    desc.iShadow = 0;
    return desc;
}

void enc_showarrow(WGButton* arrow, int shown)
{
    arrow->SetVisible(shown);
    arrow->SetEnabled(shown);
}

// The request's exercise at the cursor moved by step; the request goes whatever happens.
class EncRequest {
public:
    EncRequest(eExerciseType type, eMuscleGroup muscle)
        : m_pRequest(PVExerciseManager::getsingleton()->CreateRequest(ENC_REQUEST))
    {
        m_pRequest->FilterByType(type);
        // The group filters strength exercises alone; cardio ignores it, so the group chosen
        // earlier can stay in m_eMuscle.
        if (type == EXERCISE_TYPE_RENFO) m_pRequest->FilterByMuscleGroup(muscle);
    }
    // The request is destroyed by name through the manager. This also runs when Step throws, since
    // the object is fully built by then.
    ~EncRequest() { PVExerciseManager::getsingleton()->DestroyRequest(ENC_REQUEST); }
    // A copy would destroy the same named request a second time.
    EncRequest(const EncRequest&) = delete;
    EncRequest& operator=(const EncRequest&) = delete;

    // Throws PVException when the category has no exercise.
    PVExercise* Step(uint32_t& cursor, int step)
    {
        // With no answers the cursor stays as it is and GetAnswer is left to raise the failure.
        const uint32_t count = m_pRequest->GetAnswerCount();
        // Wraps at the end: with 5 answers, cursor 4 and step 1, 5 >= 5 gives 0.
        if (count > 0 && step > 0) cursor = cursor + 1 >= count ? 0 : cursor + 1;
        // Zero is tested before subtracting because the cursor is unsigned, and 0 - 1 would become
        // a huge index. With 5 answers, 0 steps back to 4.
        if (count > 0 && step < 0) cursor = cursor == 0 ? count - 1 : cursor - 1;
        return m_pRequest->GetAnswer(cursor);
    }

private:
    PVRequest* m_pRequest;
};

} // namespace

void PVEncyclopediaStateRun::InitState()
{
    PVMenuScreenDesc desc;
    desc.sName.copy("MenuEncyclopediaScreen");
    desc.bDefaultBackground = 1;
    // Has to come before the slide below, which needs the m_pReturnButton that CreateButtons sets.
    Create(&desc);

    AddNbAnims(1);
    WGWidgetAnimator* slide = new WGWidgetAnimator();
    slide->SetAnimationProgressType(PROGRESS_LINEAR);
    slide->SetAnimationSpeed(ENC_RETURN_SPEED);
    // The button starts its own width, 56, to the left of zero and stops at 15.4, 217.3. That end
    // point repeats the position given in CreateButtons, so the two must be changed together.
    slide->InsertWidget(m_pReturnButton, ANIM_TRANSLATE, kq_vector2d(-56.0f, 217.3f), kq_vector2d(15.4f, 217.3f), 1, 0);
    // Fills the last slot, which is why AddNbAnims comes first.
    m_pTabAnimator[m_iNbAnim - 1] = slide;
    slide->Start();

    PVEncyclopedia* encyclopedia = Encyclopedia();
    PVCoach* coach = encyclopedia->GetCoach();
    if (coach->m_pActor != nullptr) {
        kq_actor_setdisplayon(coach->m_pActor);
        kq_actor_disableblendanim(coach->m_pActor);
    }
    coach->SetOptimizeAnimFactor(PVEncyclopedia::s_fOptimizeEncyclopediaAnimFactor);
    encyclopedia->m_vCamPos = kq_vector3d(-8.8f, -152.5f, -1181.0f);
    encyclopedia->m_iCamOrientX = -20;
    encyclopedia->m_iCamOrientY = 3955;
    encyclopedia->m_iCamOrientZ = 0;
    PVProfileManager::getsingleton()->SetToEncyclopedia(1);
}

// Only hides the coach. She belongs to PVEncyclopedia, which releases her later.
void PVEncyclopediaStateRun::EndState()
{
    PVCoach* coach = Encyclopedia()->GetCoach();
    if (coach->m_pActor != nullptr) kq_actor_setdisplayoff(coach->m_pActor);
}

void PVEncyclopediaStateRun::CreateButtons()
{
    const Color blue = s_MenuFontColorBlue;
    const auto make = [this](const EncButton& spec) {
        WGButtonDesc desc = enc_buttondesc(spec);
        auto* button = CreateAndAddWidget<WGButton>(&desc, ENC_BUTTON_CREATE, ENC_BUTTON_ADD, ENC_FILE);
        // Buttons made without a text id may have no label, hence the test.
        if (WGLabel* text = button->GetLabelWidget()) text->m_iShadow = 0;
        menu_fitbutton(button);
        button->m_oCallBack = spec.callback;
        // The callbacks cast this pointer straight back to PVEncyclopediaStateRun. The class has
        // two bases, so storing or reading it as one of them through a void pointer could give a
        // wrong address.
        button->m_pUserData = this;
        return button;
    };
    m_pReturnButton = make({"ReturnButton", ENC_SMALL, 15.4f, 217.3f, 56, 23, "GENERIC1", 10, 12, blue, E_CENTERED,
                            "MenuButtonEnter", "MenuBack", OnReturnButtonCallBack});
    m_pExerciseButton[0] = make({"EncyclopediaExercise1", ENC_LEFT, 16, 67, 13.3f, 11.1f, nullptr, 0, 0, blue,
                                 E_CENTERED, "KeyBoardMouseEnter", "KeyBoardCliked", OnExerciseLeftButtonCallBack});
    m_pExerciseButton[1] = make({ENC_NEXT_ARROW, ENC_RIGHT, 226.8f, 67, 13.3f, 11.1f, nullptr, 0, 0, blue, E_CENTERED,
                                 "KeyBoardMouseEnter", "KeyBoardCliked", OnExerciseRightButtonCallBack});
    m_pButtonPage1 = make({"ButtonPage1", ENC_LEFT, 138.8f, 220, 13.3f, 11.1f, nullptr, 0, 0, blue, E_CENTERED, nullptr,
                           nullptr, OnPage1ButtonCallBack});
    // Both page arrows start hidden; ShowPage reveals one of them when a description has more than
    // one part.
    m_pButtonPage1->SetVisible(0);
    m_pButtonPage2 = make({"ButtonPage2", ENC_RIGHT, 226, 220, 13.3f, 11.1f, nullptr, 0, 0, blue, E_CENTERED, nullptr,
                           nullptr, OnPage2ButtonCallBack});
    m_pButtonPage2->SetVisible(0);
    // The starting text must agree with the default of m_eType: TYPEEXERCISE1 is what
    // OnTypeRightButtonCallBack shows for strength.
    m_pTypeButtonWithText = make({"TypeExercise", ENC_CHOICE, 20.8f, 51.2f, 82.4f, 10.6f, "TYPEEXERCISE1", 8, 10,
                                  ENC_WHITE, E_CENTERED, "KeyBoardMouseEnter", "KeyBoardCliked",
                                  OnTypeRightButtonCallBack});
    m_pMuscleButtonWithText = make({"MuscleGroup", ENC_CHOICE, 149.8f, 51.2f, 82.4f, 10.6f, "MUSCGRP1", 8, 10,
                                    ENC_WHITE, E_CENTERED, "KeyBoardMouseEnter", "KeyBoardCliked",
                                    OnMuscleRightButtonCallBack});
    m_pExerciseTextButton = make({"ExerciseNameButton", ENC_EMPTY, 31, 64.8f, 193, 20, "GENERIC0", 8, 10, blue,
                                  E_CENTER_LEFT, "KeyBoardMouseEnter", "KeyBoardCliked", OnExerciseRightButtonCallBack});
}

void PVEncyclopediaStateRun::CreateLogos()
{
    const Color blue = s_MenuFontColorBlue;
    const auto label = [this](const EncLabel& spec, const char* createFailure = ENC_LABEL_CREATE,
                              const char* addFailure = ENC_LABEL_ADD) {
        WGLabelDesc desc = enc_labeldesc(spec);
        return CreateAndAddWidget<WGLabel>(&desc, createFailure, addFailure, ENC_FILE);
    };
    const auto box = [this](float x, float y, float w, float h) {
        WGWidgetDesc desc;
        desc.sName.copy("BackGround");
        desc.vPosition = kq_vector3d(x, y, enc_depth(3.0f));
        desc.vDimension = kq_vector2d(w, h);
        return CreateAndAddWidget<PVFourCorneredMenuBox>(&desc, ENC_LABEL_CREATE, ENC_LABEL_ADD, ENC_FILE);
    };
    m_pTitleLabel = label({"SetNameTitleLabel", 16, 16, 200, 150, 0, "GAME4", 11, 16, ENC_WHITE, ALIGN_LEFT,
                           "Font_BorisBlackBloxx", -0.5f},
                          "Exception while creating title lable !", "Exception while adding title label !");
    m_pDescriptionBackGround = box(133.6f, 91.2f, 111, 147.2f);
    m_pChoiceBackGround = box(12.4f, 38.2f, 232.2f, 50);
    m_pTypeLabel = label({"TypeLabel", 20.8f, 41.2f, 82.4f, 10, 0, "ENCYCLOPEDIA1", 6.5f, 8, blue, ALIGN_LEFT});
    m_pMuscleLabel = label({"MuscleLabel", 149.8f, 41.2f, 82.4f, 10, 0, "ENCYCLOPEDIA2", 6.5f, 8, blue, ALIGN_LEFT});
    m_pPageLabel = label({"PageLabel", 183.6f, 220, 10, 10, 0, "GENERIC0", 9, 11, blue, ALIGN_CENTER});
    m_pPageLabel->SetText(ENC_PAGE_TEXT[0], 0, 0, ENC_PERMANENT);
    m_pDescriptionLabel =
        label({"DescriptionLabel", 139.6f, 97, 96, 10, 0, "ENCYCLOPEDIA0", 8, 10, ENC_WHITE, ALIGN_CENTER});
    m_pExerciseName = label({"ExerciseName", 31, 67, 193, 20, 2, "NAMEEXO1", 8, 10, blue, ALIGN_CENTER});
    WGImageDesc band;
    band.sName.copy("TypeBackGroundImage");
    band.sSpriteName.copy("BackgroundLabelEncyclopedia");
    // Same corner and width as the description label, one step deeper, so that the band lies
    // behind that text.
    band.vPosition = kq_vector3d(139.6f, 97, enc_depth(1.0f));
    band.vDimension = kq_vector2d(96, 11.4f);
    m_pDescriptionImage = CreateAndAddWidget<WGImage>(&band, ENC_LABEL_CREATE, ENC_LABEL_ADD, ENC_FILE);
    m_pDescriptionText =
        label({"DescriptionText", 139.6f, 111.6f, 95, 120, 0, "NAMEEXO1", 7, 8.5f, blue, ALIGN_LEFT});
    // Comes last because it writes to the name, page and description labels made above. It also
    // replaces the NAMEEXO1 texts they were created with.
    RefreshExercise();
}

void PVEncyclopediaStateRun::RefreshCurrentCursor()
{
    // Indexed by muscle group, whose order differs from the categories': index 2 gives
    // ENC_MUSCLE_GROUP_OBLIQUE, which is 4, and index 3 gives ENC_MUSCLE_GROUP_PECTORAL, which is
    // 3. A group added without an entry here would read as zero, which is ENC_CARDIO.
    static constexpr eCategoryEncyclopedia byMuscle[ENC_MUSCLE_COUNT] = {
        ENC_MUSCLE_GROUP_SHOULDERS, ENC_MUSCLE_GROUP_ARMS,     ENC_MUSCLE_GROUP_OBLIQUE,  ENC_MUSCLE_GROUP_PECTORAL,
        ENC_MUSCLE_GROUP_THIGH,     ENC_MUSCLE_GROUP_BUM,      ENC_MUSCLE_GROUP_ABDOMINAL};
    // Cardio is tested first because m_eMuscle still holds the last strength group while cardio is
    // shown. A group out of range leaves the category unchanged.
    if (m_eType == EXERCISE_TYPE_CARDIO)
        m_eCurrentCategory = ENC_CARDIO;
    else if (m_eMuscle >= 0 && m_eMuscle < ENC_MUSCLE_COUNT)
        m_eCurrentCategory = byMuscle[m_eMuscle];
}

void PVEncyclopediaStateRun::ShowExercise(int step)
{
    // The request filters by type and group while the cursor is picked by category, so
    // m_eCurrentCategory must already match both. The request lasts until this method returns.
    EncRequest request(m_eType, m_eMuscle);
    // The cursor is passed by reference, which is how each category remembers its place. If this
    // throws, the exercise on screen and the coach's animation have not been touched yet.
    PVExercise* shown = request.Step(m_iTabCursor[m_eCurrentCategory], step);
    // Saved before m_pCurrentExercise is replaced: PlayExerciseCycle needs the old exercise to
    // know which animation to drop, and reads the new one from the field. That field is kept after
    // the request is destroyed, so the exercise has to outlive the request.
    PVExercise* previous = m_pCurrentExercise;
    m_pCurrentExercise = shown;
    PlayExerciseCycle(previous);
    m_pExerciseName->SetTextFromID(shown->GetNameID().buffer, 1, 0, ENC_PERMANENT);
    if (shown->GetNbPartDesc() > 1) {
        ShowPage(1);
        return;
    }
    m_pButtonPage1->SetVisible(0);
    m_pButtonPage2->SetVisible(0);
    m_pPageLabel->SetText(ENC_PAGE_TEXT[0], 0, 0, ENC_PERMANENT);
    // A description in one part uses its id as it stands; only ShowPage adds a page suffix.
    ShowDescription(shown->GetDescriptionID().buffer);
}

// The cycle replaces the one shown before; without it, the coach stands.
void PVEncyclopediaStateRun::PlayExerciseCycle(PVExercise* previous)
{
    PVCoach* coach = Encyclopedia()->GetCoach();
    // The old cycle goes before the new one is inserted. In a category with a single exercise,
    // next leads back to the same one, and deleting afterwards would remove the animation just
    // inserted.
    if (previous != nullptr) coach->DeleteAnimation(previous->GetAnimationFile());
    const char* name = m_pCurrentExercise->GetAnimationFile();
    // The file name carries a prefix and a suffix, but the animation is registered under the bare
    // name, which is also what the deletion above uses next time.
    const std::string path = std::string("animations/Female_") + name + "_CYCLE.anm";
    // InsertAnimation returning 0 means the cycle is not available; the standing animation was
    // inserted by PVEncyclopedia::Load.
    coach->PlayAnim(coach->InsertAnimation(path.c_str(), name) != 0 ? name : PVEncyclopedia::STANDING_ANIMATION, nullptr);
}

void PVEncyclopediaStateRun::ShowPage(int page)
{
    // Each page has its own text id: for a description id D, page 2 reads D_2.
    const std::string id = std::string(m_pCurrentExercise->GetDescriptionID().buffer) + "_" + std::to_string(page);
    ShowDescription(id.c_str());
    // The page must be 1 or 2: page - 1 indexes a table of two texts.
    m_pPageLabel->SetText(ENC_PAGE_TEXT[page - 1], 1, 0, ENC_PERMANENT);
    // One arrow shows at a time: the left one on page 2, leading back, and the right one on page
    // 1, leading on.
    enc_showarrow(m_pButtonPage1, page == 2);
    enc_showarrow(m_pButtonPage2, page == 1);
}

void PVEncyclopediaStateRun::ShowDescription(const char* id)
{
    m_pDescriptionText->SetTextFromID(id, 1, 0, ENC_PERMANENT);
}

// Runs on every mouse move over a widget, so it only sets states and can be repeated freely.
void PVEncyclopediaStateRun::Focus(WGWidget* widget)
{
    widget->m_eState = E_FOCUSED;
    WGCursor::getsingleton()->SetCurrentState(E_SELECTED, 0);
}

void PVEncyclopediaStateRun::ArrowLook(WGButton* button, int hovered, int scaled)
{
    m_pExerciseName->SetColor(hovered != 0 ? s_MenuFontColorGreen : s_MenuFontColorBlue);
    // The resting size repeats the 13.3 by 11.1 given in CreateButtons; if they differed, the
    // arrow would not return to its first size when the pointer leaves.
    if (scaled != 0) button->ScaleImageOnly(hovered != 0 ? ENC_ARROW_HOVER : ENC_ARROW_SIZE, ENC_HOVER_SPEED);
    if (hovered != 0) Focus(button);
}

// The button grows under the pointer; its text stays white, which alone stands out from its dark
// plate (blue would by 3.4 to 1 only).
void PVEncyclopediaStateRun::ChoiceButtonLook(WGButton* button, int hovered)
{
    const kq_vector2d size = hovered != 0 ? ENC_CHOICE_HOVER : ENC_CHOICE_SIZE;
    button->ScaleImageOnly(size, ENC_HOVER_SPEED);
    // The font is fitted to the size the button is heading for, not to the one it has when the
    // scaling starts.
    button->SetFontSize(menu_buttonfitsize(button, hovered != 0 ? ENC_CHOICE_HOVER_FONT : ENC_CHOICE_FONT, size));
    if (hovered != 0) Focus(button);
}

// The caller changes the type or group before this call and refreshes the exercise after it,
// because the category is recomputed here.
void PVEncyclopediaStateRun::ShowChoice(WGButton* button, const char* id)
{
    RefreshCurrentCursor();
    button->SetTextFromID(id);
    // The new text may be longer than the old one, so it is fitted again. The resting size is used
    // although the pointer is on the button; the next mouse move brings back the larger fit.
    button->SetFontSize(menu_buttonfitsize(button, ENC_CHOICE_FONT, ENC_CHOICE_SIZE));
}

int PVEncyclopediaStateRun::OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                   void* data)
{
    auto* run = static_cast<PVEncyclopediaStateRun*>(data);
    if (event == E_EVENT_MOUSE_MOVED) Focus(widget);
    if (!enc_pressed(event, button)) return 1;
    // The menu is set as the next mini-game before the quit flag goes up, so the choice is in
    // place when the encyclopedia ends. With no running application the flag is still set.
    if (PVApplication* application = PVApplication::Running()) {
        application->m_eMiniGame = MINIGAME_MENU;
        application->m_iDoNothing = 1;
    }
    kq_base_setflagquit(run->Encyclopedia()->m_pBase, 0);
    return 1;
}

int PVEncyclopediaStateRun::OnExerciseLeftButtonCallBack(WGWidget* widget, WGEventType event,
                                                         WGInput::eButtons button, void* data)
{
    auto* run = static_cast<PVEncyclopediaStateRun*>(data);
    auto* arrow = static_cast<WGButton*>(widget);
    if (enc_pressed(event, button)) run->SetExerciseMM();
    if (event == E_EVENT_MOUSE_MOVED) run->ArrowLook(arrow, 1, 1);
    if (event == E_EVENT_MOUSE_EXITED) run->ArrowLook(arrow, 0, 1);
    return 1;
}

// Also the name button's: only the arrow grows under the pointer.
int PVEncyclopediaStateRun::OnExerciseRightButtonCallBack(WGWidget* widget, WGEventType event,
                                                          WGInput::eButtons button, void* data)
{
    auto* run = static_cast<PVEncyclopediaStateRun*>(data);
    auto* arrow = static_cast<WGButton*>(widget);
    const int scaled = std::strcmp(widget->GetName(), ENC_NEXT_ARROW) == 0 ? 1 : 0;
    if (enc_pressed(event, button)) run->SetExercisePP();
    if (event == E_EVENT_MOUSE_MOVED) run->ArrowLook(arrow, 1, scaled);
    if (event == E_EVENT_MOUSE_EXITED) run->ArrowLook(arrow, 0, scaled);
    return 1;
}

int PVEncyclopediaStateRun::OnTypeRightButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                      void* data)
{
    auto* run = static_cast<PVEncyclopediaStateRun*>(data);
    auto* choice = static_cast<WGButton*>(widget);
    if (event == E_EVENT_MOUSE_MOVED) ChoiceButtonLook(choice, 1);
    if (event == E_EVENT_MOUSE_EXITED) ChoiceButtonLook(choice, 0);
    if (!enc_pressed(event, button)) return 1;
    // Holds the new type, not the old one: it is true when the press switches from strength to
    // cardio.
    const bool cardio = run->m_eType != EXERCISE_TYPE_CARDIO;
    run->m_eType = cardio ? EXERCISE_TYPE_CARDIO : EXERCISE_TYPE_RENFO;
    run->ShowChoice(choice, cardio ? "TYPEEXERCISE2" : "TYPEEXERCISE1");
    // The muscle group means nothing for cardio, so its button is disabled and greyed but
    // m_eMuscle is kept: switching back to strength returns to the same group and to the exercise
    // last seen in it.
    run->m_pMuscleButtonWithText->SetEnabled(cardio ? 0 : 1);
    run->m_pMuscleButtonWithText->SetTextColor(cardio ? ENC_GREY : ENC_WHITE);
    // Must follow ShowChoice, which updates the category. Otherwise the cardio list would be read
    // with a strength group's cursor, say 12, which may lie beyond its end.
    run->RefreshExercise();
    return 1;
}

int PVEncyclopediaStateRun::OnMuscleRightButtonCallBack(WGWidget* widget, WGEventType event,
                                                        WGInput::eButtons button, void* data)
{
    auto* run = static_cast<PVEncyclopediaStateRun*>(data);
    auto* choice = static_cast<WGButton*>(widget);
    if (event == E_EVENT_MOUSE_MOVED) ChoiceButtonLook(choice, 1);
    if (event == E_EVENT_MOUSE_EXITED) ChoiceButtonLook(choice, 0);
    if (!enc_pressed(event, button)) return 1;
    // The button only goes forward and wraps: with seven groups, 6 becomes (6 + 1) % 7 = 0.
    run->m_eMuscle = static_cast<eMuscleGroup>((run->m_eMuscle + 1) % ENC_MUSCLE_COUNT);
    run->ShowChoice(choice, PVIDGeterLOL::getsingleton()->GetIDFromEnumMuscleGroup(run->m_eMuscle));
    run->RefreshExercise();
    return 1;
}

int PVEncyclopediaStateRun::OnPage1ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                  void* data)
{
    if (event == E_EVENT_MOUSE_MOVED) Focus(widget);
    // ShowPage hides and disables the arrow just pressed and brings up the other one. The
    // exercise, its cursor and the coach's animation are left alone, so turning pages does not
    // restart the demonstration.
    if (enc_pressed(event, button)) static_cast<PVEncyclopediaStateRun*>(data)->ShowPage(1);
    return 1;
}

int PVEncyclopediaStateRun::OnPage2ButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                  void* data)
{
    if (event == E_EVENT_MOUSE_MOVED) Focus(widget);
    if (enc_pressed(event, button)) static_cast<PVEncyclopediaStateRun*>(data)->ShowPage(2);
    return 1;
}
