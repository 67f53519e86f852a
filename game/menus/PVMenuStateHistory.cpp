/*
 * Shows up to eight entries of the current profile's history at a time and lets the player scroll
 * or reverse them. The creation methods build the widgets and end with RefreshLabels, which reads
 * the profile anew on each call and rewrites the row labels. Two numbers steer it: the index of
 * the first entry in the window and the display order. The arrow callbacks change one of them and
 * then refresh, so no row is ever edited by itself. The return callback chooses the next screen by
 * a flag kept in the profile manager.
 */
#include "game/menus/PVMenuStateBeginSession.h"
#include "game/menus/PVMenuStateHistory.h"

#include <algorithm>
#include <cstdio>

#include "framework/wg_date.h"
#include "framework/wg_subtitle.h"
#include "game/PVIDGeterLOL.h"
#include "game/PVProfileManager.h"
#include "game/menus/PVMenuLayout.h"
#include "game/menus/PVMenuStateProfileManagerData.h"

namespace {

constexpr const char* HISTORY_FILE = "PVMenuStateHistory.h";
// Stands in a row's label until an entry supplies its text; RefreshLabels puts it back before each
// refill.
constexpr const char* HISTORY_BLANK = "GENERIC0";
constexpr const char* HISTORY_LABEL_WORDS = "goal field label !";
constexpr float HISTORY_ROW_Y = 70;
constexpr float HISTORY_ROW_STEP = 14.5f;
constexpr float HISTORY_TEXT_DROP = 0.6f;
constexpr float HISTORY_GROW_SPEED = 2;
constexpr Color HISTORY_SHADE_BLUE = {12, 76, 105, 50};
constexpr Color HISTORY_SHADE_GREEN = {48, 194, 161, 50};
const kq_vector2d HISTORY_SMALL_FONT = {7, 9};

// A picture button: its place, sprite, and the size it grows to under the pointer.
struct thistoryarrow {
    tmenuplace place;
    const char* sprite;
    kq_vector2d grown;
};
// The down sprite goes with order 0, the order a new screen starts in; the sort callback swaps the
// sprite but not the place or the grown size.
const thistoryarrow HISTORY_SORT = {{"HistoryArrow", 66.8f, 58.8f, 0, 6.8f, 6.4f}, "HistoryArrowDown", {11.8f, 11.4f}};
const thistoryarrow HISTORY_DOWN = {{"HistoryButtonDown", 19.6f, 193.2f, 0, 26.2f, 10},
                                    "HistoryButtonDown",
                                    {31.2f, 11.9f}};
const thistoryarrow HISTORY_UP = {{"HistoryButtonUp", 58, 193.2f, 0, 26.2f, 10}, "HistoryButtonUp", {31.2f, 11.9f}};

const tmenuplace HISTORY_TITLE = {"SetNameTitleLabel", 16, 16, 0, 200, 150};
const tmenuplace HISTORY_TABLE_FRAME = {"BackGround", 13, 46, 3, 219.2f, 165.6f};
const tmenuplace HISTORY_GOAL_FRAME = {"BackGround", 77, 217.4f, 3, 155.6f, 24.8f};
const tmenuplace HISTORY_OBJECTIVE = {"ObjectiveLabel", 85, 224, 0, 40, 10};
const tmenuplace HISTORY_GOAL = {"ObjectiveLabel", 128.6f, 224, 0, 30, 10};

struct thistoryheading {
    tmenuplace place;
    const char* textId;
};
const thistoryheading HISTORY_HEADINGS[4] = {{{"DateLabel", 23, 56.4f, 0, 60, 10}, "HISTORICAL2"},
                                             {{"DateLabel", 94, 56.4f, 0, 60, 10}, "HISTORICAL4"},
                                             {{"DateLabel", 132, 56.4f, 0, 60, 10}, "HISTORICAL5"},
                                             {{"DateLabel", 170.5f, 56.4f, 0, 60, 10}, "WORKOUTMANAGER3"}};

// A row's cells and labels: x, width, sprite or alignment, by column.
struct thistorycell {
    const char* sprite;
    float x, width;
};
const thistorycell HISTORY_CELL_DATE = {"HistoryBackgroundLong", 19.6f, 57.6f};
const thistorycell HISTORY_CELL_MUSCLE = {"HistoryBackgroundLong", 166.8f, 57.6f};
const thistorycell HISTORY_CELL_LENGTH = {"HistoryBackgroundShort", 90, 32.6f};
const thistorycell HISTORY_CELL_TYPE = {"HistoryBackgroundShort", 128.2f, 32.6f};
// A cell stands about its text: taller than the text's letters, accents and descenders included.
constexpr float HISTORY_CELL_HEIGHT = 12.0f;
constexpr float HISTORY_CELL_ABOVE = 0.9f;

struct thistorytext {
    float x, width;
    AlignType alignment;
};
// The length cell, from 90 to 122.6, holds two labels: the number from 95.6 to 102.6 and this
// fixed text from 105 to 117. Widening one must leave room for the other.
const thistorytext HISTORY_TEXT_MIN = {105, 12, ALIGN_RIGHT};
const thistorytext HISTORY_TEXT_DATE = {21.2f, 55, ALIGN_CENTER};
const thistorytext HISTORY_TEXT_LENGTH = {95.6f, 7, ALIGN_LEFT};
const thistorytext HISTORY_TEXT_TYPE = {129.2f, 30, ALIGN_CENTER};
const thistorytext HISTORY_TEXT_MUSCLE = {167.6f, 55, ALIGN_CENTER};
constexpr float HISTORY_TEXT_HEIGHT = 10;

PVMenuStateHistory* history_state(void* state) { return static_cast<PVMenuStateHistory*>(state); }

// Row 0 lies at 70 and row 7 at 171.5. The step of 14.5 leaves 2.5 between cells 12 high, and the
// last cell ends at 182.6, above the scroll arrows at 193.2.
float history_rowy(int row) { return HISTORY_ROW_Y + HISTORY_ROW_STEP * static_cast<float>(row); }

// Gives the screen's common label settings; a caller can still change the result before adding the
// label, as the goal field does with iMultiline.
WGLabelDesc history_labeldesc(const tmenuplace& place, kq_vector2d fontSize, const char* textId, Color color)
{
    WGLabelDesc desc = menu_labeldesc(place, fontSize, textId, color);
    desc.iMultiline = 1;
    desc.iShadow = 0;
    return desc;
}

WGLabel* history_addlabel(PVMenuScreen* screen, WGLabelDesc& desc, const char* words)
{
    return menu_addwidget<WGLabel>(screen, &desc, words, HISTORY_FILE, __LINE__);
}

// A row that never gets an entry keeps the blue given here, since RefreshLabels shades only the
// rows it fills.
WGImage* history_addcell(PVMenuScreen* screen, const thistorycell& cell, int row)
{
    WGImageDesc desc =
        menu_imagedesc({cell.sprite, cell.x, history_rowy(row) - HISTORY_CELL_ABOVE, 2, cell.width, HISTORY_CELL_HEIGHT}, cell.sprite);
    desc.oColor = HISTORY_SHADE_BLUE;
    return menu_addwidget<WGImage>(screen, &desc, "top button background image", HISTORY_FILE, __LINE__);
}

WGLabel* history_addtext(PVMenuScreen* screen, const thistorytext& text, int row)
{
    WGLabelDesc desc = history_labeldesc(
        {"MinutesLabel", text.x, history_rowy(row) + HISTORY_TEXT_DROP, 0, text.width, HISTORY_TEXT_HEIGHT},
        HISTORY_SMALL_FONT, HISTORY_BLANK, s_MenuFontColorBlue);
    desc.eAlignment = text.alignment;
    return history_addlabel(screen, desc, HISTORY_LABEL_WORDS);
}

// One sprite serves all four button states, so hovering shows through the colour and size that
// history_arrowpressed sets. The state goes along as the callback's data, which the static
// callbacks cast back.
WGButton* history_addarrow(PVMenuStateHistory* state, const thistoryarrow& arrow, WGWidgetCallBack callback)
{
    WGButtonDesc desc;
    menu_fillwidget(desc, arrow.place, s_MenuFontColorBlue);
    for (kq_string* sprite : {&desc.sUnfocusedSpriteName, &desc.sFocusedSpriteName, &desc.sActivatedSpriteName,
                              &desc.sDisabledSpriteName})
        sprite->copy(arrow.sprite);
    WGButton* button = menu_addbutton(state, &desc, callback, state, "button", HISTORY_FILE, __LINE__);
    button->SetColor(s_MenuFontColorBlue);
    return button;
}

// An arrow's protocol: under the pointer it turns green and grows, leaving it turns it back;
// true on a press of A.
bool history_arrowpressed(WGWidget* widget, WGEventType event, WGInput::eButtons button, const thistoryarrow& arrow)
{
    auto* picture = static_cast<WGButton*>(widget);
    // Leaving is dealt with before menu_buttonevent is asked, so it can't count as a press. The
    // size restored is the one in arrow, so a callback must pass the same constant its button was
    // built from.
    if (event == E_EVENT_MOUSE_EXITED) {
        picture->SetColor(s_MenuFontColorBlue);
        picture->ScaleImageOnly(kq_vector2d(arrow.place.width, arrow.place.height), HISTORY_GROW_SPEED);
        return false;
    }
    const eMenuEvent happened = menu_buttonevent(widget, event, button);
    if (happened == MENU_EVENT_HOVER) {
        picture->SetColor(s_MenuFontColorGreen);
        picture->ScaleImageOnly(arrow.grown, HISTORY_GROW_SPEED);
    }
    return happened == MENU_EVENT_PRESS_A;
}

// Appends the ASCII text within the buffer of `units`, always terminated; returns the new end.
int history_append(uint16_t* buffer, int at, int units, const char* text)
{
    // The bound keeps one unit for the terminator: of 12 units at most 11 hold text, and the rest
    // is cut. The caller must pass an at below units, since the terminator is written even when
    // nothing fits. The cast keeps a char above 127 from being sign-extended into a wrong unit.
    for (; *text != 0 && at < units - 1; ++text) buffer[at++] = static_cast<uint8_t>(*text);
    buffer[at] = 0;
    return at;
}

// Does the same for text already in 16-bit units. A null text adds nothing, so a date whose month
// text is null still gets its day and year.
int history_append(uint16_t* buffer, int at, int units, const uint16_t* text)
{
    for (; text != nullptr && *text != 0 && at < units - 1; ++text) buffer[at++] = *text;
    buffer[at] = 0;
    return at;
}

} // namespace

void PVMenuStateHistory::CreateButtons()
{
    // The flag is only read here: it has to stay set until the return button is pressed, because
    // that callback reads it again to choose the next screen.
    const char* backText = PVProfileManager::getsingleton()->GetToHistorical() == 1 ? "GENERIC2" : "GENERIC1";
    WGButtonDesc back = menu_returndesc(0, backText, "MenuBack");
    back.sDisabledSpriteName.copy("SmallButtonFocused");
    m_pReturnButton = menu_addbutton(this, &back, OnReturnButtonCallBack, this, "button", HISTORY_FILE, __LINE__);
    m_pSortArrow = history_addarrow(this, HISTORY_SORT, OnSortArrowButtonCallBack);
    m_pNextArrow = history_addarrow(this, HISTORY_DOWN, OnNextButtonCallBack);
    m_pPreviousArrow = history_addarrow(this, HISTORY_UP, OnPreviousButtonCallBack);
}

void PVMenuStateHistory::CreateLogos()
{
    WGLabelDesc title = history_labeldesc(HISTORY_TITLE, kq_vector2d(11, 16), "HISTORICAL1", MENU_WHITE);
    title.sFontName.copy("Font_BorisBlackBloxx");
    title.fSymbolSpacing = -0.5f;
    m_pTitleLabel = history_addlabel(this, title, "info bar label !");
    WGWidgetDesc table;
    menu_fillwidget(table, HISTORY_TABLE_FRAME, MENU_WHITE);
    m_pHistoryBackGround = menu_addwidget<PVFourCorneredMenuBox>(this, &table, "info bar label !", HISTORY_FILE, __LINE__);
    WGWidgetDesc goalFrame;
    menu_fillwidget(goalFrame, HISTORY_GOAL_FRAME, MENU_WHITE);
    m_pObjectiveBackGround =
        menu_addwidget<PVFourCorneredMenuBox>(this, &goalFrame, "info bar label !", HISTORY_FILE, __LINE__);

    WGLabelDesc objective = history_labeldesc(HISTORY_OBJECTIVE, kq_vector2d(9, 12), "RESUME3", s_MenuFontColorBlue);
    m_pObjectiveLabel = history_addlabel(this, objective, HISTORY_LABEL_WORDS);
    // The goal is read once, when the screen is built; RefreshLabels does not touch it.
    const eGoalType goal = PVProfileManager::getsingleton()->GetCurrentProfile()->GetGoalType();
    WGLabelDesc goalField = history_labeldesc(HISTORY_GOAL, kq_vector2d(9, 12),
                                              PVIDGeterLOL::getsingleton()->GetIDFromGoal(goal), s_MenuFontColorGreen);
    goalField.iMultiline = 0;
    m_pGoalField = history_addlabel(this, goalField, HISTORY_LABEL_WORDS);

    // Paired by index with HISTORY_HEADINGS, so the two lists must keep the same order, or a
    // heading would end up in another heading's member.
    WGLabel** headings[4] = {&m_pDateLabel, &m_pLengthLabel, &m_pTypeLabel, &m_pMuscleGroupLabel};
    for (int column = 0; column < 4; ++column) {
        WGLabelDesc heading = history_labeldesc(HISTORY_HEADINGS[column].place, HISTORY_SMALL_FONT,
                                                HISTORY_HEADINGS[column].textId, s_MenuFontColorBlue);
        *headings[column] = history_addlabel(this, heading, HISTORY_LABEL_WORDS);
    }
    for (int row = 0; row < NB_ROWS; ++row) {
        m_pDateBackgrounds[row] = history_addcell(this, HISTORY_CELL_DATE, row);
        m_pMuscleGroupBackgrounds[row] = history_addcell(this, HISTORY_CELL_MUSCLE, row);
        m_pLengthBackgrounds[row] = history_addcell(this, HISTORY_CELL_LENGTH, row);
        m_pTypeBackgrounds[row] = history_addcell(this, HISTORY_CELL_TYPE, row);
        m_pMinText[row] = history_addtext(this, HISTORY_TEXT_MIN, row);
        m_pDateText[row] = history_addtext(this, HISTORY_TEXT_DATE, row);
        m_pLengthText[row] = history_addtext(this, HISTORY_TEXT_LENGTH, row);
        m_pTypeText[row] = history_addtext(this, HISTORY_TEXT_TYPE, row);
        m_pMuscleText[row] = history_addtext(this, HISTORY_TEXT_MUSCLE, row);
    }
    // Has to come after the loop: RefreshLabels writes to all five labels of all eight rows
    // without checking them for null.
    RefreshLabels();
}

// The animator takes the return button and the goal field, so both must exist by the time Create
// has returned. The goal field fades from 0 to 255 in the same animator that slides the button,
// and joins it before the start.
void PVMenuStateHistory::InitState()
{
    PVMenuScreenDesc desc;
    desc.sName.copy("MenuHistoryScreen");
    desc.bDefaultBackground = 1;
    Create(&desc);
    WGWidgetAnimator* slide = menu_slidereturn(this, m_pReturnButton);
    slide->InsertWidget(m_pGoalField, ANIM_FADE, 0, 255);
    slide->Start();
}

// RefreshLabels and Scroll both go by this bounded count, so the range in which the window may
// move and the entries that are read agree.
int PVMenuStateHistory::HistoryCount()
{
    const int stored = PVProfileManager::getsingleton()->GetCurrentProfile()->GetNbHistoryCount();
    return std::clamp(stored, 0, PVProfile::MAX_HISTORY);
}

void PVMenuStateHistory::RefreshLabels()
{
    // All eight rows are blanked first because the fill may reach fewer, and because FillRow
    // leaves the muscle label alone for types other than EXERCISE_TYPE_RENFO; without this an old
    // muscle group would stay beside a new entry.
    for (int row = 0; row < NB_ROWS; ++row)
        for (WGLabel* label : {m_pDateText[row], m_pLengthText[row], m_pMinText[row], m_pTypeText[row], m_pMuscleText[row]})
            label->SetTextFromID(HISTORY_BLANK, 1, 0, -1.0f);
    const int count = HistoryCount();
    // With 3 entries the window starts at 0 and holds 3. With 8 or more, Scroll keeps the start at
    // no more than count - 8, so the window is full. Other code that moves m_iFirstHistory must
    // keep that bound, or entries past the count would be read.
    const int shown = m_iFirstHistory + NB_ROWS <= count ? NB_ROWS : count;
    // With an empty history the table stays blank and the read of a first entry below is not
    // reached.
    if (shown <= 0) return;
    const PVProfile* profile = PVProfileManager::getsingleton()->GetCurrentProfile();
    uint32_t previousDay = WGDate::CalculateDaysInYear(profile->GetHistoryElementByIndex(m_iFirstHistory).m_iDate);
    bool blue = true;
    for (int k = 0; k < shown; ++k) {
        const int entry = m_iFirstHistory + k;
        const uint32_t date = profile->GetHistoryElementByIndex(entry).m_iDate;
        const uint32_t day = WGDate::CalculateDaysInYear(date);
        // The Monday opening the entry's week; for a week begun last year the difference wraps, as
        // an unsigned number, above any day and so changes the shade.
        const uint32_t monday = day - static_cast<uint32_t>(WGDate::CalculateDayInWeek(date));
        // The shade flips when the entry's week opened after the previous entry's day. With the
        // previous entry on day 100, one on day 103 with weekday number 1 gives 102 and flips;
        // with weekday number 4 it gives 99 and keeps the shade.
        if (monday > previousDay) blue = !blue;
        previousDay = day;
        // Order 1 mirrors within the filled rows only: with 3 shown, k of 0, 1, 2 goes to rows 2,
        // 1, 0 and the unused rows stay at the bottom. Shades are worked out by entry, not by row,
        // so reversing the table leaves each entry its colour.
        const int row = m_iOrder == 1 ? shown - 1 - k : k;
        ShadeRow(row, blue);
        FillRow(row, entry);
    }
}

void PVMenuStateHistory::ShadeRow(int row, bool blue)
{
    for (WGImage* cell :
         {m_pDateBackgrounds[row], m_pLengthBackgrounds[row], m_pTypeBackgrounds[row], m_pMuscleGroupBackgrounds[row]})
        cell->SetColor(blue ? HISTORY_SHADE_BLUE : HISTORY_SHADE_GREEN);
}

// Counts on RefreshLabels to have blanked the row and to pass an entry within the count; it checks
// neither itself.
void PVMenuStateHistory::FillRow(int row, int entry)
{
    const PVHistoryElement element = PVProfileManager::getsingleton()->GetCurrentProfile()->GetHistoryElementByIndex(entry);
    PVIDGeterLOL* ids = PVIDGeterLOL::getsingleton();
    m_pTypeText[row]->SetTextFromID(ids->GetIDFromEnumExerciseType(element.m_eType, 1), 1, 0, -1.0f);
    m_pMinText[row]->SetTextFromID("HISTORICAL3", 1, 0, -1.0f);
    if (element.m_eType == EXERCISE_TYPE_RENFO)
        m_pMuscleText[row]->SetTextFromID(ids->GetIDFromEnumMuscleGroup(element.m_eMuscleGroup), 1, 0, -1.0f);

    char number[LENGTH_UNITS];
    // Whole division drops the remainder: a length of 3599 shows as 59.
    std::snprintf(number, sizeof number, "%d", element.m_iLength / 60);
    history_append(m_TabLength[row], 0, LENGTH_UNITS, number);
    m_pLengthText[row]->SetText(m_TabLength[row], 1, 0, -1.0f);

    const uint32_t date = element.m_iDate;
    char day[16];
    char year[16];
    std::snprintf(day, sizeof day, "%u ", WGDate::CalculateDayInMonth(date));
    std::snprintf(year, sizeof year, " %u", WGDate::CalculateYear(date));
    const uint16_t* month =
        WGSubTitle::getsingleton()->GetUnicodeFromID(ids->GetMonthIDFromMonthDate(WGDate::CalculateMonth(date)));
    // Each append starts at the end the one before returned and so overwrites its terminator. Day
    // 5 with its space ends at 2, a month of five letters brings that to 7, and a space with a
    // four-digit year to 12.
    int at = history_append(m_TabDate[row], 0, DATE_UNITS, day);
    at = history_append(m_TabDate[row], at, DATE_UNITS, month);
    history_append(m_TabDate[row], at, DATE_UNITS, year);
    m_pDateText[row]->SetText(m_TabDate[row], 1, 0, -1.0f);
}

void PVMenuStateHistory::Scroll(int towardsBelow)
{
    const int count = HistoryCount();
    // Up to eight entries are all on the table at once, so the window stays at 0.
    if (count <= NB_ROWS) return;
    // In order 1 lower rows hold smaller indexes, so going down means stepping back. With 10
    // entries and the window at 2, Scroll(1) moves to 1 in order 1; in order 0 it would give 3,
    // above 10 - 8, and is refused.
    const int next = m_iFirstHistory + (m_iOrder == 1 ? -towardsBelow : towardsBelow);
    if (next < 0 || next > count - NB_ROWS) return;
    m_iFirstHistory = next;
    RefreshLabels();
}

// Reached from the update question, the resume question follows once it is built.
int PVMenuStateHistory::OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                               void* state)
{
    if (menu_buttonevent(widget, event, button) != MENU_EVENT_PRESS_A) return 1;
    PVProfileManager* profiles = PVProfileManager::getsingleton();
    if (profiles->GetToHistorical() == 1) {
        // Cleared on the way out, so that a later visit without the flag leads back to the profile
        // manager's screen.
        profiles->SetToHistorical(0);
        menu_changestate(history_state(state), new PVMenuStateBeginSession());
        return 1;
    }
    menu_changestate(history_state(state), new PVMenuStateProfileManagerData());
    return 1;
}

int PVMenuStateHistory::OnSortArrowButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                  void* state)
{
    if (!history_arrowpressed(widget, event, button, HISTORY_SORT)) return 1;
    PVMenuStateHistory* history = history_state(state);
    // Only the order flips; the window keeps its place, so the same entries come back mirrored.
    history->m_iOrder = history->m_iOrder == 0 ? 1 : 0;
    history->m_pSortArrow->SetSpriteAllState(history->m_iOrder == 1 ? "HistoryArrowUp" : "HistoryArrowDown");
    history->RefreshLabels();
    return 1;
}

int PVMenuStateHistory::OnNextButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                             void* state)
{
    // The helper has to see every event, not just presses, since it also sets and undoes the hover
    // look.
    if (history_arrowpressed(widget, event, button, HISTORY_DOWN)) history_state(state)->Scroll(1);
    return 1;
}

int PVMenuStateHistory::OnPreviousButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                 void* state)
{
    if (history_arrowpressed(widget, event, button, HISTORY_UP)) history_state(state)->Scroll(-1);
    return 1;
}
