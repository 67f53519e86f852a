/*
 * Shows the session's blocks as three rows, each either a filled block with Modify and Delete or
 * an empty slot that may offer Add. Rows count from 0 and the session's sequences from 1, so row +
 * 1 is passed wherever a row meets the session. The session is the only store of the plan; the
 * widgets are refreshed from it by UpdateGUIWithWorkout at the start and after a deletion. Modify
 * and Add set the session's current index and then open the block form, which reads that index in
 * its constructor.
 */
#include "game/menus/PVMenuStateChooseWorkoutManager.h"

#include "framework/wg_font.h"
#include "game/PVIDGeterLOL.h"
#include "game/PVProfileManager.h"
#include "game/PVSessionManager.h"
#include "game/menus/PVMenuLayout.h"
#include "game/menus/PVMenuStateBeginChoice.h"
#include "game/menus/PVMenuStateChooseWorkout.h"
#include "game/menus/PVMenuStateMusicRoom.h"

namespace {

constexpr const char* PLANNER_FILE = "PVMenuStateChooseWorkoutManager.h";
constexpr const char* PLANNER_BUTTON_WORDS = "demo button";
constexpr const char* PLANNER_LABEL_WORDS = "info bar label !";
constexpr int PLANNER_ROWS = PVMenuStateChooseWorkoutManager::ROW_COUNT;

const tmenuplace PLANNER_RETURN = {"ReturnButton", 15.4f, 217.3f, 0, 56, 23};
const tmenuplace PLANNER_VALIDATE = {"ValidateButton", 185, 217.3f, 0, 56, 23};

// What differs between the rows: the y of each kind of widget.
struct tplannerrow {
    float buttonY, addY, frameY, topY, bottomY;
};
// The rows stand about 47 units apart: the buttons, for instance, are at 87.2, 134.4 and 181.6. A
// change to one column of numbers has to be repeated in all three rows to keep a row's widgets
// together.
const tplannerrow PLANNER_ROW_Y[PLANNER_ROWS] = {
    {87.2f, 86.2f, 84.2f, 90.4f, 104},
    {134.4f, 133.4f, 131.4f, 137.5f, 151.1f},
    {181.6f, 180.6f, 178.6f, 184.6f, 198.2f},
};

// Block lengths in minutes by level, and the length shown at creation. Labels show their text in
// place, so these live as long as the program.
uint16_t PLANNER_MINUTES[LEVEL_COUNT][3] = {{'7', 0}, {'1', '2', 0}, {'1', '7', 0}};
// Zero-terminated 16-bit text, as are the arrays around it. The minutes table has room for two
// digits and the terminator, so a three-digit length would need wider rows.
uint16_t PLANNER_NO_LENGTH[] = {' ', '0', '0', '\'', '0', '0', ' ', 0};
uint16_t PLANNER_SPACE[] = {' ', 0};

PVMenuStateChooseWorkoutManager* planner_state(void* state)
{
    return static_cast<PVMenuStateChooseWorkoutManager*>(state);
}
PVSessionManager* planner_session() { return PVSessionManager::getsingleton(); }

// The row of the button in the group, or -1.
int planner_row(WGWidget* widget, WGButton* const* group)
{
    // Works for the Modify, Delete and Add groups alike, since each is an array indexed by row.
    // Callers must test for -1 before they use the result as an index.
    for (int row = 0; row < PLANNER_ROWS; ++row)
        if (group[row] == widget) return row;
    return -1;
}

// Modify or Delete of a row: a picture button without text or sound.
WGButton* planner_addrowbutton(PVMenuStateChooseWorkoutManager* state, const tmenuplace& place,
                               const char* unfocused, const char* focused, WGWidgetCallBack callback)
{
    WGButtonDesc desc = menu_buttondesc(MENU_LOOK_SMALL, place, nullptr);
    desc.sFontName.copy("");
    desc.vFontSize = kq_vector2d(8.0f, 10.0f);
    desc.sEnteredSoundName = const_cast<char*>("");
    desc.sClickedSoundName = const_cast<char*>("");
    desc.oTextColor = MENU_WHITE;
    desc.eAlignment = ALIGN_LEFT;
    // Disabled shares the unfocused picture and activated the focused one, so two pictures serve
    // four states.
    desc.sUnfocusedSpriteName.copy(unfocused);
    desc.sDisabledSpriteName.copy(unfocused);
    desc.sFocusedSpriteName.copy(focused);
    desc.sActivatedSpriteName.copy(focused);
    return menu_addbutton(state, &desc, callback, state, PLANNER_BUTTON_WORDS, PLANNER_FILE, __LINE__, true);
}

WGButton* planner_addadd(PVMenuStateChooseWorkoutManager* state, float y)
{
    // Add has no picture of its own: all four states use the same empty sprite, and its callback
    // shows hovering through the text colour instead.
    WGButtonDesc desc = menu_buttondesc(MENU_LOOK_SMALL, {"AddButton", 25.6f, y, 0, 204.3f, 29.5f}, "WORKOUTMANAGER6");
    for (kq_string* sprite : {&desc.sUnfocusedSpriteName, &desc.sFocusedSpriteName, &desc.sActivatedSpriteName,
                              &desc.sDisabledSpriteName})
        sprite->copy("EmptyImage");
    desc.vFontSize = kq_vector2d(14.2f, 18.0f);
    desc.sEnteredSoundName = const_cast<char*>("");
    desc.sClickedSoundName = const_cast<char*>("");
    return menu_addbutton(state, &desc, PVMenuStateChooseWorkoutManager::OnAddWorkoutButtonCallBack, state,
                          PLANNER_BUTTON_WORDS, PLANNER_FILE, __LINE__);
}

WGLabel* planner_addlabel(PVMenuStateChooseWorkoutManager* state, const tmenuplace& place, const char* textId)
{
    WGLabelDesc desc = menu_labeldesc(place, kq_vector2d(7.0f, 9.0f), textId, s_MenuFontColorBlue);
    desc.iMultiline = 1;
    desc.iShadow = 0;
    // No text id marks the length label. It starts with fixed characters and gets its minutes
    // directly from the table in ShowBlock, not through an id.
    if (textId == nullptr) desc.sLabel = PLANNER_NO_LENGTH;
    return menu_addwidget<WGLabel>(state, &desc, PLANNER_LABEL_WORDS, PLANNER_FILE, __LINE__);
}

void planner_showid(WGLabel* label, const char* textId) { label->SetTextFromID(textId, 1, 0, -1.0f); }

// The unit follows the block's length at one space, one digit or two ("7 Mins", "12 Mins"), both
// measured at the length's own size.
void planner_placeunit(WGLabel* length, WGLabel* unit)
{
    WGFont* font = WGFont::getsingleton();
    // The font object is shared and measures at whatever size was set last, so the label's own
    // size must be set before the two measurements.
    font->SetFontSize(length->m_iCurrentFontIndex, length->GetCurrentCharSize().x, length->GetCurrentCharSize().y);
    const float width = font->GetUnicodeTextPixelSize(length->m_iCurrentFontIndex, length->GetText(), length->m_fSymbolSpacing) +
                        font->GetUnicodeTextPixelSize(length->m_iCurrentFontIndex, PLANNER_SPACE, length->m_fSymbolSpacing);
    // Only x changes. If the length stands at x 161.6 and its text and the space measure 12
    // together, the unit moves to 173.6, whatever x it was created with.
    unit->MoveTo(length->GetX() + width, unit->GetY());
}

void planner_showbutton(WGButton* button, bool shown)
{
    // Both flags change together, so a hidden button is also disabled.
    button->SetEnabled(shown ? 1 : 0);
    button->SetVisible(shown ? 1 : 0);
}

// The session's current block becomes the row's; its type leaves the profile's planned count.
void planner_takeblock(int row)
{
    PVSessionManager* session = planner_session();
    // Selecting the slot comes first, because GetCurrentSequence below and the callers' next steps
    // all work on the current index.
    session->SetCurrentSequenceIndex(static_cast<uint32_t>(row + 1));
    // An empty slot has no type to take off the count, but it still becomes the current one.
    if (const PVSequence* block = session->GetCurrentSequence())
        PVProfileManager::getsingleton()->GetCurrentProfile()->SubPlannedType(block->GetExerciseType());
}

} // namespace

void PVMenuStateChooseWorkoutManager::CreateButtons()
{
    WGButtonDesc back = menu_planbuttondesc(PLANNER_RETURN, "GENERIC6", true);
    m_pReturnButton =
        menu_addbutton(this, &back, OnReturnButtonCallBack, this, "profile button", PLANNER_FILE, __LINE__);
    WGButtonDesc validate = menu_planbuttondesc(PLANNER_VALIDATE, "GENERIC2", false);
    m_pValidateButton =
        menu_addbutton(this, &validate, OnValidateButtonCallBack, this, PLANNER_BUTTON_WORDS, PLANNER_FILE, __LINE__);
    for (int row = 0; row < ROW_COUNT; ++row)
        m_pModifyButton[row] =
            planner_addrowbutton(this, {"ModifyButton", 27.2f, PLANNER_ROW_Y[row].buttonY, 0, 16.78f, 26.9f},
                                 "ModifyWorkoutUnfocused", "ModifyWorkoutFocused", OnModifyButtonCallBack);
    for (int row = 0; row < ROW_COUNT; ++row)
        m_pDeleteButton[row] =
            planner_addrowbutton(this, {"DeleteButton", 212.4f, PLANNER_ROW_Y[row].buttonY, 0, 16.78f, 26.9f},
                                 "DestroyWorkoutUnfocused", "DestroyWorkoutFocused", OnDeleteButtonCallBack);
    for (int row = 0; row < ROW_COUNT; ++row) m_pAddWorkoutButton[row] = planner_addadd(this, PLANNER_ROW_Y[row].addY);
}

void PVMenuStateChooseWorkoutManager::CreateLogos()
{
    m_pTitleLabel = menu_plantitle(this, "WORKOUTMANAGER5", PLANNER_LABEL_WORDS, PLANNER_FILE, __LINE__);
    // The frame members do not follow the row order: the middle row's frame is
    // m_pWorkout3BackGround and the bottom row's is m_pWorkout2BackGround.
    PVFourCorneredMenuBox** frames[ROW_COUNT] = {&m_pWorkout1BackGround, &m_pWorkout3BackGround,
                                                 &m_pWorkout2BackGround};
    for (int row = 0; row < ROW_COUNT; ++row)
        *frames[row] = menu_planframe(this, {"BackGround", 24.4f, PLANNER_ROW_Y[row].frameY, 3, 207.8f, 34},
                                      PLANNER_LABEL_WORDS, PLANNER_FILE, __LINE__);
    for (int row = 0; row < ROW_COUNT; ++row)
        m_pTypeLabel[row] = planner_addlabel(this, {"TypeLabel", 53.2f, PLANNER_ROW_Y[row].topY, 0, 30, 10}, "GENERIC0");
    for (int row = 0; row < ROW_COUNT; ++row)
        m_pMuscleLabel[row] =
            planner_addlabel(this, {"TypeLabel", 53.2f, PLANNER_ROW_Y[row].bottomY, 0, 30, 10}, "GENERIC0");
    for (int row = 0; row < ROW_COUNT; ++row)
        m_pLevelLabel[row] =
            planner_addlabel(this, {"TypeLabel", 161.4f, PLANNER_ROW_Y[row].topY, 0, 30, 10}, "GENERIC0");
    // The null text id makes planner_addlabel use the fixed starting length.
    for (int row = 0; row < ROW_COUNT; ++row)
        m_pTimerSequence[row] =
            planner_addlabel(this, {"TimerSequence", 161.6f, PLANNER_ROW_Y[row].bottomY, 0, 20, 10}, nullptr);
    for (int row = 0; row < ROW_COUNT; ++row)
        m_pMinuteLabel[row] =
            planner_addlabel(this, {"MinuteLabel", 170.4f, PLANNER_ROW_Y[row].bottomY, 0, 20, 10}, "GENERIC0");
}

void PVMenuStateChooseWorkoutManager::InitState()
{
    PVMenuScreenDesc desc;
    desc.sName.copy("MenuChooseWorkoutManagerScreen");
    desc.bDefaultBackground = 1;
    Create(&desc);
    // Both this call and the refresh below use the widgets, so they must follow Create.
    menu_slidebackandvalidate(this, m_pReturnButton, m_pValidateButton)->Start();
    UpdateGUIWithWorkout();
    menu_showinfo(this, "WORKOUTMANAGER4");
}

void PVMenuStateChooseWorkoutManager::UpdateGUIWithWorkout()
{
    // The first pass treats each row by itself and gives every empty one an Add button. The second
    // pass then hides the surplus ones. It starts at row 1 and asks for sequence number row, which
    // is the block of the row above. With one block, row 1 keeps Add because sequence 1 exists,
    // and row 2 loses it because sequence 2 does not. With no blocks only row 0 keeps it.
    for (int row = 0; row < ROW_COUNT; ++row) {
        if (planner_session()->GetSequenceByID(static_cast<uint32_t>(row + 1)) != nullptr)
            ShowBlock(row);
        else
            ShowEmpty(row);
    }
    // Blocks stay contiguous: only the first empty row offers Add.
    for (int row = 1; row < ROW_COUNT; ++row)
        if (planner_session()->GetSequenceByID(static_cast<uint32_t>(row)) == nullptr)
            planner_showbutton(m_pAddWorkoutButton[row], false);
}

// Requires a block in the row's slot, since the pointer is used without a test;
// UpdateGUIWithWorkout checks that before the call.
void PVMenuStateChooseWorkoutManager::ShowBlock(int row)
{
    const PVSequence* block = planner_session()->GetSequenceByID(static_cast<uint32_t>(row + 1));
    PVIDGeterLOL* ids = PVIDGeterLOL::getsingleton();
    planner_showid(m_pLevelLabel[row], ids->GetIDFromEnumLevel(block->GetLevel()));
    planner_showid(m_pTypeLabel[row], ids->GetIDFromEnumExerciseType(block->GetExerciseType(), 0));
    planner_showid(m_pMinuteLabel[row], "HISTORICAL3");
    const eLevel level = block->GetLevel();
    // The level indexes the minutes table, so a value outside it leaves the label's text
    // unchanged.
    if (level >= LEVEL_NEWB && level < LEVEL_COUNT) m_pTimerSequence[row]->SetText(PLANNER_MINUTES[level], 1, 0, -1.0f);
    // Must follow the new length text, because the unit's position depends on its width: "12"
    // pushes the unit further right than "7" does.
    planner_placeunit(m_pTimerSequence[row], m_pMinuteLabel[row]);
    const bool strength = block->GetExerciseType() == EXERCISE_TYPE_RENFO;
    // Only strength blocks have a muscle group to name. Any other type gets the id the label was
    // created with, which also replaces a group name left from the row's previous block.
    planner_showid(m_pMuscleLabel[row], strength ? ids->GetIDFromEnumMuscleGroup(block->GetMuscleGroup()) : "GENERIC0");
    planner_showbutton(m_pModifyButton[row], true);
    planner_showbutton(m_pDeleteButton[row], true);
    planner_showbutton(m_pAddWorkoutButton[row], false);
}

// Offers Add without looking at the rows above; UpdateGUIWithWorkout takes it away again where the
// row above is empty too.
void PVMenuStateChooseWorkoutManager::ShowEmpty(int row)
{
    planner_showbutton(m_pAddWorkoutButton[row], true);
    for (WGLabel* label : {m_pLevelLabel[row], m_pMuscleLabel[row], m_pTypeLabel[row], m_pTimerSequence[row],
                           m_pMinuteLabel[row]})
        label->SetVisible(0);
    planner_showbutton(m_pModifyButton[row], false);
    planner_showbutton(m_pDeleteButton[row], false);
}

int PVMenuStateChooseWorkoutManager::OnReturnButtonCallBack(WGWidget* widget, WGEventType event,
                                                            WGInput::eButtons button, void* state)
{
    if (menu_buttonevent(widget, event, button) != MENU_EVENT_PRESS_A) return 1;
    // Leaving backwards drops the whole plan, whereas Validate below leaves the session's blocks
    // in place for the next state.
    planner_session()->DeleteAllSequences();
    menu_changestate(planner_state(state), new PVMenuStateBeginChoice());
    return 1;
}

int PVMenuStateChooseWorkoutManager::OnValidateButtonCallBack(WGWidget* widget, WGEventType event,
                                                              WGInput::eButtons button, void* state)
{
    // Hovering only sets the focused state and ends here, as on the block form.
    if (event == E_EVENT_MOUSE_MOVED) {
        widget->m_eState = E_FOCUSED;
        return 1;
    }
    if (menu_buttonevent(widget, event, button) != MENU_EVENT_PRESS_A) return 1;
    menu_changestate(planner_state(state), new PVMenuStateMusicRoom());
    return 1;
}

int PVMenuStateChooseWorkoutManager::OnModifyButtonCallBack(WGWidget* widget, WGEventType event,
                                                            WGInput::eButtons button, void* state)
{
    PVMenuStateChooseWorkoutManager* self = planner_state(state);
    const int row = planner_row(widget, self->m_pModifyButton);
    // The row is looked up for every event, but nothing is done with it unless A was pressed on a
    // button of this group.
    if (menu_buttonevent(widget, event, button) != MENU_EVENT_PRESS_A || row < 0) return 1;
    // Must come before the form is constructed, as its constructor reads the current slot to
    // choose its starting values.
    planner_takeblock(row);
    menu_changestate(self, new PVMenuStateChooseWorkout());
    return 1;
}

int PVMenuStateChooseWorkoutManager::OnDeleteButtonCallBack(WGWidget* widget, WGEventType event,
                                                            WGInput::eButtons button, void* state)
{
    PVMenuStateChooseWorkoutManager* self = planner_state(state);
    const int row = planner_row(widget, self->m_pDeleteButton);
    if (menu_buttonevent(widget, event, button) != MENU_EVENT_PRESS_A || row < 0) return 1;
    // The type has to leave the planned count while the block still exists; after the deletion it
    // could no longer be read from it.
    planner_takeblock(row);
    planner_session()->DeleteCurrentSequence();
    // This state stays open after a deletion, so all rows are read again from the session, not
    // just the one pressed.
    self->UpdateGUIWithWorkout();
    return 1;
}

int PVMenuStateChooseWorkoutManager::OnAddWorkoutButtonCallBack(WGWidget* widget, WGEventType event,
                                                                WGInput::eButtons button, void* state)
{
    PVMenuStateChooseWorkoutManager* self = planner_state(state);
    const int row = planner_row(widget, self->m_pAddWorkoutButton);
    auto* add = static_cast<WGButton*>(widget);
    // The two colour changes do not return, so the event still goes through the press test below.
    if (event == E_EVENT_MOUSE_EXITED) add->SetTextColor(s_MenuFontColorBlue);
    if (event == E_EVENT_MOUSE_MOVED) add->SetTextColor(s_MenuFontColorGreen);
    if (menu_buttonevent(widget, event, button) != MENU_EVENT_PRESS_A || row < 0) return 1;
    // The slot is empty, so there is no type to take off the planned count and planner_takeblock
    // is not needed. The form finds no block at this index and starts from its recommendation or
    // its initial values.
    planner_session()->SetCurrentSequenceIndex(static_cast<uint32_t>(row + 1));
    menu_changestate(self, new PVMenuStateChooseWorkout());
    return 1;
}
