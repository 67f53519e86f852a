/*
 * Fills three radio groups from a starting choice, lets the player change them and writes the
 * result into the session's current slot. The constructor settles the choice first, because
 * CreateButtons selects the matching buttons from it. After that the callbacks keep the three
 * choice fields in step with the sprites, and Validate reads only the fields. The session's
 * current sequence index links this form to the planner: 0 means that no slot has been picked yet,
 * while 1 to 3 name the slot being added or modified.
 */
#include "game/menus/PVMenuStateChooseWorkout.h"

#include "game/PVProfileManager.h"
#include "game/PVSessionManager.h"
#include "game/menus/PVMenuLayout.h"
#include "game/menus/PVMenuStateBeginChoice.h"
#include "game/menus/PVMenuStateChooseWorkoutManager.h"

namespace {

constexpr const char* CHOOSE_FILE = "PVMenuStateChooseWorkout.h";
constexpr const char* CHOOSE_SELECTED = "ChoiceButtonWorkoutSelected";
constexpr const char* CHOOSE_UNSELECTED = "ChoiceButtonWorkoutUnselected";
constexpr const char* CHOOSE_HOVERED = "ChoiceButtonWorkoutMouseEnter";
constexpr const char* CHOOSE_RADIO_WORDS = "profile button";
constexpr const char* CHOOSE_LABEL_WORDS = "info bar label !";
// Must equal the width and height in the radio tables below: leaving a button scales it back to
// this size, not to the size in its own place.
const kq_vector2d CHOOSE_RADIO_SIZE = {82.4f, 10.6f};
const kq_vector2d CHOOSE_RADIO_HOVER_SIZE = {95.0f, 15.0f};
const kq_vector2d CHOOSE_RADIO_FONT = {8.0f, 10.0f};
const kq_vector2d CHOOSE_RADIO_HOVER_FONT = {10.0f, 12.0f};
constexpr float CHOOSE_RADIO_SCALE_SPEED = 2.0f;
constexpr Color CHOOSE_GREY = {127, 127, 127, 255};

const tmenuplace CHOOSE_RETURN = {"ReturnButton", 15.4f, 217.3f, 0, 56, 23};
const tmenuplace CHOOSE_VALIDATE = {"ValidateButton", 185, 217.3f, 0, 56, 23};
const tmenuplace CHOOSE_RECOMMEND = {"RecommendButton", 90.2f, 217.3f, 0, 80, 23};

// A radio button: its place and text id.
struct tchooseradio {
    tmenuplace place;
    const char* textId;
};
// The index is the eExerciseType value, because choose_radio casts a button's position in its
// group to the enum. Reordering the rows would store the wrong type. The level table follows the
// same rule.
const tchooseradio CHOOSE_TYPES[PVMenuStateChooseWorkout::TYPE_COUNT] = {
    {{"TypeExercise1", 26.2f, 98.4f, 0, 82.4f, 10.6f}, "TYPEEXERCISE1"},
    {{"TypeExercise2", 26.2f, 113.6f, 0, 82.4f, 10.6f}, "TYPEEXERCISE2"},
};
const tchooseradio CHOOSE_LEVELS[LEVEL_COUNT] = {
    {{"LevelExercise1", 26.2f, 160.4f, 0, 82.4f, 10.6f}, "LEVELEXERCISE1"},
    {{"LevelExercise2", 26.2f, 176.3f, 0, 82.4f, 10.6f}, "LEVELEXERCISE2"},
    {{"LevelExercise3", 26.2f, 192.2f, 0, 82.4f, 10.6f}, "LEVELEXERCISE3"},
};
// By muscle group; the names give the order on screen, top to bottom.
const tchooseradio CHOOSE_MUSCLES[MUSCLE_GROUP_COUNT] = {
    {{"MuscleGroup1", 147.8f, 98.2f, 0, 82.4f, 10.6f}, "MUSCGRP1"},
    {{"MuscleGroup2", 147.8f, 113.6f, 0, 82.4f, 10.6f}, "MUSCGRP2"},
    {{"MuscleGroup4", 147.8f, 144.4f, 0, 82.4f, 10.6f}, "MUSCGRP4"},
    {{"MuscleGroup3", 147.8f, 129, 0, 82.4f, 10.6f}, "MUSCGRP3"},
    {{"MuscleGroup5", 147.8f, 160, 0, 82.4f, 10.6f}, "MUSCGRP5"},
    {{"MuscleGroup6", 147.8f, 175.4f, 0, 82.4f, 10.6f}, "MUSCGRP6"},
    {{"MuscleGroup7", 147.8f, 190.8f, 0, 82.4f, 10.6f}, "MUSCGRP7"},
};
// Creation order on screen: Chest (index 3) stands before Obliques (index 2).
const int CHOOSE_MUSCLE_ORDER[MUSCLE_GROUP_COUNT] = {0, 1, 3, 2, 4, 5, 6};

const tmenuplace CHOOSE_TYPE_FRAME = {"BackGround", 12.4f, 85.4f, 3, 111, 49.6f};
const tmenuplace CHOOSE_MUSCLE_FRAME = {"BackGround", 133.8f, 85.4f, 3, 111, 126.8f};
const tmenuplace CHOOSE_LEVEL_FRAME = {"BackGround", 12.4f, 139.4f, 3, 111, 72.6f};
const tmenuplace CHOOSE_TYPE_HEADING = {"TypeLabel", 26.6f, 88, 0, 30, 10};
const tmenuplace CHOOSE_MUSCLE_HEADING = {"MuscleLabel", 147.6f, 88, 0, 30, 10};
const tmenuplace CHOOSE_LEVEL_HEADING = {"LevelLabel", 26.8f, 149.9f, 0, 30, 10};

// The void pointer must have been made from a PVMenuStateChooseWorkout pointer. The class has two
// bases, and a pointer to one of them may hold a different address, which this cast would not
// correct.
PVMenuStateChooseWorkout* choose_state(void* state) { return static_cast<PVMenuStateChooseWorkout*>(state); }
PVProfile* choose_profile() { return PVProfileManager::getsingleton()->GetCurrentProfile(); }
PVSessionManager* choose_session() { return PVSessionManager::getsingleton(); }

// All four button states get the same sprite, so focus alone does not change the look. Choice and
// hover are shown by swapping the sprites later through SetSpriteAllState.
WGButton* choose_addradio(PVMenuStateChooseWorkout* state, const tchooseradio& radio, WGWidgetCallBack callback)
{
    WGButtonDesc desc = menu_buttondesc(MENU_LOOK_SMALL, radio.place, radio.textId);
    desc.sUnfocusedSpriteName.copy(CHOOSE_UNSELECTED);
    desc.sFocusedSpriteName.copy(CHOOSE_UNSELECTED);
    desc.sActivatedSpriteName.copy(CHOOSE_UNSELECTED);
    desc.sDisabledSpriteName.copy(CHOOSE_UNSELECTED);
    desc.vFontSize = CHOOSE_RADIO_FONT;
    desc.oTextColor = MENU_WHITE;
    desc.sEnteredSoundName = const_cast<char*>("KeyBoardMouseEnter");
    desc.sClickedSoundName = const_cast<char*>("KeyBoardCliked");
    return menu_addbutton(state, &desc, callback, state, CHOOSE_RADIO_WORDS, CHOOSE_FILE, __LINE__);
}

WGLabel* choose_addheading(PVMenuStateChooseWorkout* state, const tmenuplace& place, const char* textId)
{
    WGLabelDesc desc = menu_labeldesc(place, kq_vector2d(6.5f, 8.0f), textId, s_MenuFontColorBlue);
    desc.iMultiline = 1;
    desc.iShadow = 0;
    return menu_addwidget<WGLabel>(state, &desc, CHOOSE_LABEL_WORDS, CHOOSE_FILE, __LINE__);
}

// The button at the index takes the selected look; an index outside the group selects none.
void choose_select(WGButton* const* group, int count, int index)
{
    // Only adds the selected look. A button selected earlier keeps its own, so a caller that
    // changes the choice has to unselect the group first.
    if (index >= 0 && index < count) group[index]->SetSpriteAllState(CHOOSE_SELECTED);
}

void choose_unselectall(WGButton* const* group, int count)
{
    for (int i = 0; i < count; ++i) group[i]->SetSpriteAllState(CHOOSE_UNSELECTED);
}

// A radio group's callback: a press of A chooses the pressed button's index (its place in the
// group); hovering grows an unchosen button with the hover look, leaving undoes it. True on a press.
template <class E>
bool choose_radio(WGWidget* widget, WGEventType event, WGInput::eButtons button, WGButton* const* group, int count,
                  E& chosen)
{
    int index = 0;
    while (index < count && group[index] != widget) ++index;
    // A widget from outside the group is ignored, which also keeps the array access below in
    // range.
    if (index == count) return false;
    WGButton* radio = group[index];
    // Taken before the press below changes the choice, so the hover branches judge by the old one.
    const bool isChosen = index == static_cast<int>(chosen);
    if (event == E_EVENT_MOUSE_EXITED) {
        // The chosen button keeps its selected sprite, yet it shrinks back like the others, since
        // hovering enlarged it too.
        if (!isChosen) radio->SetSpriteAllState(CHOOSE_UNSELECTED);
        radio->ScaleImageOnly(CHOOSE_RADIO_SIZE, CHOOSE_RADIO_SCALE_SPEED);
        radio->SetFontSize(menu_buttonfitsize(radio, CHOOSE_RADIO_FONT, CHOOSE_RADIO_SIZE));
        return false;
    }
    // Unlike the exit branch this one does not return, so the same event still reaches the press
    // test below.
    if (event == E_EVENT_MOUSE_MOVED) {
        if (!isChosen) radio->SetSpriteAllState(CHOOSE_HOVERED);
        radio->ScaleImageOnly(CHOOSE_RADIO_HOVER_SIZE, CHOOSE_RADIO_SCALE_SPEED);
        radio->SetFontSize(menu_buttonfitsize(radio, CHOOSE_RADIO_HOVER_FONT, CHOOSE_RADIO_HOVER_SIZE));
    }
    if (menu_buttonevent(widget, event, button) != MENU_EVENT_PRESS_A) return false;
    // For example, with level 0 chosen, a press on the third level button finds index 2, stores 2,
    // clears all three sprites and marks the third. Clearing the whole group saves having to
    // remember which button was selected before.
    chosen = static_cast<E>(index);
    choose_unselectall(group, count);
    radio->SetSpriteAllState(CHOOSE_SELECTED);
    return true;
}

} // namespace

// A non-zero index with a block in the slot means Modify, so the form starts from that block. A
// non-zero index with an empty slot means Add, and index 0 means the form was entered without the
// planner; both start from the recommendation.
PVMenuStateChooseWorkout::PVMenuStateChooseWorkout()
{
    PVSessionManager* session = choose_session();
    const PVSequence* block = session->GetCurrentSequence();
    if (session->GetCurrentSequenceIndex() != 0 && block != nullptr) {
        m_eLevel = block->GetLevel();
        m_eMuscleGroup = block->GetMuscleGroup();
        m_eExerciseType = block->GetExerciseType();
        return;
    }
    // The default profile gets no recommendation, so the initial values of the fields stand.
    if (PVProfileManager::getsingleton()->GetIdCurrentProfile() == MENU_DEFAULT_PROFILE) return;
    TakeRecommendation();
}

// Overwrites all three choices but touches no widget, which lets the constructor call it before
// any button exists. Once the buttons are there, the caller must refresh them itself.
void PVMenuStateChooseWorkout::TakeRecommendation()
{
    const PVProfile* profile = choose_profile();
    m_eLevel = profile->CalculateLevel();
    m_eExerciseType = profile->DetermineType();
    m_eMuscleGroup = profile->DetermineMuscle();
}

void PVMenuStateChooseWorkout::CreateButtons()
{
    WGButtonDesc back = menu_planbuttondesc(CHOOSE_RETURN, "GENERIC1", true);
    m_pReturnButton = menu_addbutton(this, &back, OnReturnButtonCallBack, this, CHOOSE_RADIO_WORDS, CHOOSE_FILE,
                                     __LINE__);
    WGButtonDesc validate = menu_planbuttondesc(CHOOSE_VALIDATE, "GENERIC2", false);
    m_pValidateButton =
        menu_addbutton(this, &validate, OnValidateButtonCallBack, this, "demo button", CHOOSE_FILE, __LINE__);
    WGButtonDesc recommend = menu_planbuttondesc(CHOOSE_RECOMMEND, "WORKOUT5", false);
    recommend.vFontSize = kq_vector2d(5.8f, 7.3f);
    m_pRecommendButton =
        menu_addbutton(this, &recommend, OnRecommendButtonCallBack, this, "demo button", CHOOSE_FILE, __LINE__);
    for (int type = 0; type < TYPE_COUNT; ++type)
        m_pTypeButtons[type] = choose_addradio(this, CHOOSE_TYPES[type], OnRadioTypeButtonCallBack);
    for (int level = 0; level < LEVEL_COUNT; ++level)
        m_pLevelButtons[level] = choose_addradio(this, CHOOSE_LEVELS[level], OnRadioLevelButtonCallBack);
    // Buttons are created in screen order but stored by muscle group. The third one created is
    // therefore m_pMuscleButtons[3], and its index can be cast directly to the group.
    for (int group : CHOOSE_MUSCLE_ORDER)
        m_pMuscleButtons[group] = choose_addradio(this, CHOOSE_MUSCLES[group], OnRadioMuscleButtonCallBack);

    // Hidden for the same profile that the constructor gives no recommendation.
    if (PVProfileManager::getsingleton()->GetIdCurrentProfile() == MENU_DEFAULT_PROFILE)
        m_pRecommendButton->SetVisible(0);
    // These two calls go through the button arrays without null checks, so they must follow the
    // three creation loops.
    SelectChoice();
    SetAllMuscleButtonActivity();
}

void PVMenuStateChooseWorkout::CreateLogos()
{
    // Slots 1 to 3 each have their own title; any other index, such as 0 before a slot is picked,
    // gets the general one.
    const uint32_t block = choose_session()->GetCurrentSequenceIndex();
    const char* title = block == 1 ? "WORKOUT6" : block == 2 ? "WORKOUT7" : block == 3 ? "WORKOUT8" : "WORKOUT1";
    m_pTitleLabel = menu_plantitle(this, title, CHOOSE_LABEL_WORDS, CHOOSE_FILE, __LINE__);
    m_pTypeBackGround = menu_planframe(this, CHOOSE_TYPE_FRAME, CHOOSE_LABEL_WORDS, CHOOSE_FILE, __LINE__);
    m_pMuscleBackGround = menu_planframe(this, CHOOSE_MUSCLE_FRAME, CHOOSE_LABEL_WORDS, CHOOSE_FILE, __LINE__);
    m_pLevelBackGround = menu_planframe(this, CHOOSE_LEVEL_FRAME, CHOOSE_LABEL_WORDS, CHOOSE_FILE, __LINE__);
    m_pTypeLabel = choose_addheading(this, CHOOSE_TYPE_HEADING, "WORKOUT3");
    m_pMuscleLabel = choose_addheading(this, CHOOSE_MUSCLE_HEADING, "WORKOUT3");
    m_pLevelLabel = choose_addheading(this, CHOOSE_LEVEL_HEADING, "WORKOUT4");
}

void PVMenuStateChooseWorkout::InitState()
{
    PVMenuScreenDesc desc;
    desc.sName.copy("MenuChooseWorkoutScreen");
    desc.bDefaultBackground = 1;
    Create(&desc);
    // Needs the Return, Validate and Recommend buttons, so it can only follow Create.
    WGWidgetAnimator* slide = menu_slidebackandvalidate(this, m_pReturnButton, m_pValidateButton);
    // Recommend joins the same animator before Start, so that it moves with the other two. Its x
    // stays at 90.2 while its y runs from 256 to 217.3.
    slide->InsertWidget(m_pRecommendButton, ANIM_TRANSLATE, kq_vector2d(CHOOSE_RECOMMEND.x, 256.0f),
                        kq_vector2d(CHOOSE_RECOMMEND.x, CHOOSE_RECOMMEND.y), 1, 1);
    slide->Start();
    menu_showinfo(this, "WORKOUT2");
    // A cardio block is stored with no muscle group. Modifying such a block would otherwise leave
    // the form without a group when the player switches to strength, so shoulders becomes the
    // fallback.
    if (m_eMuscleGroup == MUSCLE_GROUP_NONE) m_eMuscleGroup = MUSCLE_GROUP_SHOULDERS;
}

void PVMenuStateChooseWorkout::SelectChoice()
{
    choose_select(m_pTypeButtons, TYPE_COUNT, m_eExerciseType);
    choose_select(m_pLevelButtons, LEVEL_COUNT, m_eLevel);
    // A cardio choice may still carry a muscle group in the field, and that group must not look
    // selected.
    if (m_eExerciseType != EXERCISE_TYPE_CARDIO) choose_select(m_pMuscleButtons, MUSCLE_GROUP_COUNT, m_eMuscleGroup);
}

// Changes only the look and the enabled flag, and leaves m_eMuscleGroup alone. If the player picks
// group 4, switches to cardio and then back to strength, group 4 is selected again.
void PVMenuStateChooseWorkout::SetAllMuscleButtonActivity()
{
    const bool cardio = m_eExerciseType == EXERCISE_TYPE_CARDIO;
    for (WGButton* muscle : m_pMuscleButtons) {
        if (cardio) muscle->SetSpriteAllState(CHOOSE_UNSELECTED);
        muscle->SetTextColor(cardio ? CHOOSE_GREY : MENU_WHITE);
        muscle->SetEnabled(cardio ? 0 : 1);
    }
    if (!cardio) choose_select(m_pMuscleButtons, MUSCLE_GROUP_COUNT, m_eMuscleGroup);
}

int PVMenuStateChooseWorkout::OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                     void* state)
{
    if (menu_buttonevent(widget, event, button) != MENU_EVENT_PRESS_A) return 1;
    PVState* next = nullptr;
    // Return goes back to where the form was opened from: the planner if a slot was picked,
    // otherwise the begin choice. The fields are dropped without touching the session.
    if (choose_session()->GetCurrentSequenceIndex() != 0)
        next = new PVMenuStateChooseWorkoutManager();
    else
        next = new PVMenuStateBeginChoice();
    menu_changestate(choose_state(state), next);
    return 1;
}

int PVMenuStateChooseWorkout::OnValidateButtonCallBack(WGWidget* widget, WGEventType event,
                                                       WGInput::eButtons button, void* state)
{
    // Hovering sets the focused state directly and ends here, so a mouse move never reaches
    // menu_buttonevent.
    if (event == E_EVENT_MOUSE_MOVED) {
        widget->m_eState = E_FOCUSED;
        return 1;
    }
    if (menu_buttonevent(widget, event, button) != MENU_EVENT_PRESS_A) return 1;
    PVMenuStateChooseWorkout* self = choose_state(state);
    PVSessionManager* session = choose_session();
    // Without the planner no slot has been picked, so the block becomes the first one. This must
    // come before the current sequence is read or created.
    if (session->GetCurrentSequenceIndex() == 0) session->SetCurrentSequenceIndex(1);
    // The slot is refilled at once, so the blocks after it do not move up.
    delete session->GetCurrentSequence();
    // Add and Modify share this path: deleting the null pointer of an empty slot does nothing. The
    // old block must not be used after the delete, so the new one is fetched again below.
    session->CreateNewSequence();
    PVSequence* block = session->GetCurrentSequence();
    block->SetLevel(self->m_eLevel);
    block->SetExerciseType(self->m_eExerciseType);
    // Cardio is stored without a group even though the field may still hold one from an earlier
    // strength choice.
    block->SetMuscleGroup(self->m_eExerciseType == EXERCISE_TYPE_CARDIO ? MUSCLE_GROUP_NONE : self->m_eMuscleGroup);
    // Counts the block's type as planned. The planner takes the old type off the count before it
    // opens this form for Modify, so a block that is modified and validated is counted once.
    choose_profile()->AddPlannedType(self->m_eExerciseType);
    menu_changestate(self, new PVMenuStateChooseWorkoutManager());
    return 1;
}

int PVMenuStateChooseWorkout::OnRecommendButtonCallBack(WGWidget* widget, WGEventType event,
                                                        WGInput::eButtons button, void* state)
{
    if (menu_buttonevent(widget, event, button) != MENU_EVENT_PRESS_A) return 1;
    PVMenuStateChooseWorkout* self = choose_state(state);
    // The old selection has to be cleared while the new one is still unknown, because SelectChoice
    // only marks buttons. Without this, the previous level and the recommended one could both look
    // selected.
    choose_unselectall(self->m_pLevelButtons, LEVEL_COUNT);
    choose_unselectall(self->m_pTypeButtons, TYPE_COUNT);
    choose_unselectall(self->m_pMuscleButtons, MUSCLE_GROUP_COUNT);
    self->TakeRecommendation();
    self->SelectChoice();
    // The recommendation can change the exercise type, so the muscle buttons may have to be
    // disabled or enabled again.
    self->SetAllMuscleButtonActivity();
    return 1;
}

int PVMenuStateChooseWorkout::OnRadioTypeButtonCallBack(WGWidget* widget, WGEventType event,
                                                        WGInput::eButtons button, void* state)
{
    PVMenuStateChooseWorkout* self = choose_state(state);
    // Only a press can change the type, so hovering leaves the muscle buttons as they are.
    if (choose_radio(widget, event, button, self->m_pTypeButtons, TYPE_COUNT, self->m_eExerciseType))
        self->SetAllMuscleButtonActivity();
    return 1;
}

int PVMenuStateChooseWorkout::OnRadioLevelButtonCallBack(WGWidget* widget, WGEventType event,
                                                         WGInput::eButtons button, void* state)
{
    PVMenuStateChooseWorkout* self = choose_state(state);
    // The level affects no other group, so the result is not needed.
    choose_radio(widget, event, button, self->m_pLevelButtons, LEVEL_COUNT, self->m_eLevel);
    return 1;
}

int PVMenuStateChooseWorkout::OnRadioMuscleButtonCallBack(WGWidget* widget, WGEventType event,
                                                          WGInput::eButtons button, void* state)
{
    PVMenuStateChooseWorkout* self = choose_state(state);
    choose_radio(widget, event, button, self->m_pMuscleButtons, MUSCLE_GROUP_COUNT, self->m_eMuscleGroup);
    return 1;
}
