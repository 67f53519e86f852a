/*
 * Lets the player pick a language by its flag and applies it on Validate. InitState reads the
 * profile's language, creates the screen and lays the frame around the matching flag. One callback
 * serves the flags: it finds the flag by its widget, then Enter and Leave grow and shrink it, and
 * Choose moves the frame and notes the language in m_eSelectedLanguage. That member is the
 * screen's own copy; the profile and the texts change in Validate, so Back simply drops the
 * choice.
 */
#include "game/menus/PVMenuStateOptionLanguage.h"

#include "framework/wg_cursor.h"
#include "framework/wg_subtitle.h"
#include "game/PVProfileManager.h"
#include "game/menus/PVMenuLayout.h"
#include "game/menus/PVMenuStateOptionChoice.h"

namespace {

constexpr const char* LANGUAGE_FILE = "PVMenuStateOptionLanguage.h";
constexpr float LANGUAGE_FLAG_WIDTH = 45.3f;
constexpr float LANGUAGE_FLAG_HEIGHT = 43.9f;
// A hovered flag grows by this much on each side.
constexpr float LANGUAGE_GROWTH = 4.0f;

// One row per flag, with its resting place. CreateButtons builds the flags from the rows, InitMove
// fades them in by them, and Choose reads x and y again to put two of the flags back.
struct tlanguageflag {
    WGApp::eLanguage language;
    const char* name;
    const char* sprite;
    float x, y;
};
// In creation order; the first is the one the frame is made around.
const tlanguageflag LANGUAGE_FLAGS[] = {
    {WGApp::FRENCH, "FR", "FlagButtonFR", 33, 101.1f},       {WGApp::GERMAN, "D", "FlagButtonD", 102.3f, 101.1f},
    {WGApp::SPANISH, "E", "FlagButtonE", 171.6f, 101.1f},    {WGApp::ENGLISH, "GB", "FlagButtonGB", 13.1f, 153.5f},
    {WGApp::ITALIAN, "I", "FlagButtonI", 75.1f, 153.5f},     {WGApp::DUTCH, "NL", "FlagButtonNL", 137.1f, 153.5f},
    {WGApp::PORTUGUESE, "P", "FlagButtonP", 199.1f, 153.5f},
};

PVMenuStateOptionLanguage* language_state(void* state) { return static_cast<PVMenuStateOptionLanguage*>(state); }

WGButtonDesc language_picturedesc(const tmenuplace& place, const char* sprite)
{
    WGButtonDesc desc = menu_picturedesc(place, sprite);
    // The const_cast is needed because the descriptor's sound fields are plain char pointers,
    // while string literals are const.
    desc.sEnteredSoundName = const_cast<char*>("MenuButtonEnter");
    desc.sClickedSoundName = const_cast<char*>("MenuButtonClicked");
    return desc;
}

WGButton* language_addpicture(PVMenuStateOptionLanguage* state, const tmenuplace& place, const char* sprite,
                              WGWidgetCallBack callback)
{
    WGButtonDesc desc = language_picturedesc(place, sprite);
    WGButton* button = menu_addwidget<WGButton>(state, &desc, "profile button", LANGUAGE_FILE, __LINE__);
    // The frame pieces pass a null callback: they are pictures made as buttons and answer no event
    // of this screen.
    if (callback != nullptr) button->SetWidgetCallBack(callback, state);
    return button;
}

WGButton* language_addsmall(PVMenuStateOptionLanguage* state, WGWidgetCallBack callback)
{
    WGButtonDesc desc = menu_buttondesc(MENU_LOOK_SMALL, {"ValidateButton", 256, 217.3f, 0, 56, 23}, "GENERIC2");
    // The disabled look borrows the focused sprite of the small button.
    desc.sDisabledSpriteName.copy(menu_look(MENU_LOOK_SMALL).focused);
    return menu_addbutton(state, &desc, callback, state, "demo button", LANGUAGE_FILE, __LINE__);
}

} // namespace

// Takes an int so that a value outside the enum's range can be asked about. The array starts out
// all null and CreateButtons fills just the slots with a row in the table, which is why a language
// without a flag gives null as well.
WGButton* PVMenuStateOptionLanguage::FlagOf(int language) const
{
    return language >= 0 && language < WGApp::LANGUAGE_COUNT ? m_pLanguageButtons[language] : nullptr;
}

void PVMenuStateOptionLanguage::LayFrame(const WGButton* flag)
{
    const float x = flag->GetX() + 1.6f;
    const float y = flag->GetY() + 1.5f;
    const kq_vector2d piece(flag->GetWidth() - 4.5f, flag->GetHeight() - 38.6f);
    m_pContourUp->MoveTo(x, y);
    m_pContourUp->Resize(piece);
    m_pContourDown->MoveTo(x, flag->GetY() + 34.4f);
    m_pContourDown->Resize(piece);
    m_pContourMiddle->MoveTo(x, y + piece.y);
    m_pContourMiddle->Resize(kq_vector2d(piece.x, 27.9f));
}

void PVMenuStateOptionLanguage::CreateButtons()
{
    m_pReturnButton = menu_addreturnbutton(this, OnReturnButtonCallBack, this, LANGUAGE_FILE, __LINE__);
    m_pValidateButton = language_addsmall(this, OnValidateButtonCallBack);
    for (const tlanguageflag& flag : LANGUAGE_FLAGS)
        m_pLanguageButtons[flag.language] =
            language_addpicture(this, {flag.name, flag.x, flag.y, 1, LANGUAGE_FLAG_WIDTH, LANGUAGE_FLAG_HEIGHT},
                                flag.sprite, OnLanguageButtonCallBack);
    // The pieces are made without place or size; LayFrame gives them both, so it has to follow
    // once the three exist.
    m_pContourUp = language_addpicture(this, {"ContourUp", 0, 0, 0, 0, 0}, "FlagButtonContourUp", nullptr);
    m_pContourDown = language_addpicture(this, {"ContourDown", 0, 0, 0, 0, 0}, "FlagButtonContourDown", nullptr);
    m_pContourMiddle = language_addpicture(this, {"ContourMiddle", 0, 0, 0, 0, 0}, "FlagButtonContourMiddle", nullptr);
    // The French flag is in the table, so this call has a flag to measure even when the selected
    // language has none. In that case the frame is laid but stays hidden.
    LayFrame(m_pLanguageButtons[WGApp::FRENCH]);
    const int framed = FlagOf(m_eSelectedLanguage) != nullptr ? 1 : 0;
    for (WGButton* piece : {m_pContourUp, m_pContourDown, m_pContourMiddle}) piece->SetVisible(framed);
}

void PVMenuStateOptionLanguage::CreateLogos()
{
    m_pTitleLabel = menu_addtitle(this, "SetNameTitleLabel", "OPTIONS5", LANGUAGE_FILE, __LINE__);
}

void PVMenuStateOptionLanguage::InitState()
{
    // Read before the screen is created, because CreateButtons decides from it whether the frame
    // is visible.
    m_eSelectedLanguage = PVProfileManager::getsingleton()->GetCurrentProfile()->GetLanguage();
    m_iNoFlagEventYet = 1;
    menu_createscreen(this, "MenuOptionLanguageScreen");
    InitMove();
    ShowInfoBar(WGSubTitle::getsingleton()->GetUnicodeFromID("LANGUAGE1"));
}

void PVMenuStateOptionLanguage::InitMove()
{
    // Moves the frame from the French flag, where CreateButtons laid it, to the selected one.
    // Without a selected flag it stays where it is, hidden.
    if (WGButton* selected = FlagOf(m_eSelectedLanguage)) LayFrame(selected);
    WGWidgetAnimator* slide = menu_slidebackandvalidate(this, m_pReturnButton, m_pValidateButton);
    for (const tlanguageflag& flag : LANGUAGE_FLAGS)
        slide->InsertWidget(m_pLanguageButtons[flag.language], ANIM_FADE, 0, 255);
    for (WGButton* piece : {m_pContourUp, m_pContourDown, m_pContourMiddle}) slide->InsertWidget(piece, ANIM_FADE, 0, 255);
    slide->Start();
}

void PVMenuStateOptionLanguage::Enter(WGButton* flag)
{
    m_iNoFlagEventYet = 0;
    if (flag != FlagOf(m_eSelectedLanguage)) {
        // Moving by -4 and adding 8 to each side length keeps the centre in place: 45.3 by 43.9
        // becomes 53.3 by 51.9. The move is relative while the size is absolute, so a second entry
        // without a Leave between would shift the flag again. The chosen flag is left alone, as
        // the frame fits its resting size.
        flag->Move(kq_vector2d(-LANGUAGE_GROWTH, -LANGUAGE_GROWTH));
        flag->Resize(kq_vector2d(LANGUAGE_FLAG_WIDTH + 2 * LANGUAGE_GROWTH, LANGUAGE_FLAG_HEIGHT + 2 * LANGUAGE_GROWTH));
    }
    m_iFlagEntered = 1;
    flag->m_eState = E_FOCUSED;
    WGCursor::getsingleton()->SetCurrentState(E_SELECTED, 0);
}

void PVMenuStateOptionLanguage::Leave(WGButton* flag)
{
    m_iNoFlagEventYet = 0;
    // An exit before any entry must not move the flag, since it never grew and would end up 4 too
    // far along both axes.
    if (flag == FlagOf(m_eSelectedLanguage) || m_iFlagEntered == 0) return;
    flag->Move(kq_vector2d(LANGUAGE_GROWTH, LANGUAGE_GROWTH));
    flag->Resize(kq_vector2d(LANGUAGE_FLAG_WIDTH, LANGUAGE_FLAG_HEIGHT));
}

// A flag grown under the pointer gets back its resting size and place before the frame is laid
// around it. "D" and "E" are put back where they were made; the others are moved back, unless no
// pointer event came since the screen opened (then they never grew).
void PVMenuStateOptionLanguage::Choose(WGButton* flag, WGApp::eLanguage language)
{
    // Pressing the flag already chosen skips the restoring step, because it was not grown and a
    // move back would displace it.
    if (flag != FlagOf(m_eSelectedLanguage)) {
        flag->Resize(kq_vector2d(LANGUAGE_FLAG_WIDTH, LANGUAGE_FLAG_HEIGHT));
        if (language == WGApp::GERMAN || language == WGApp::SPANISH) {
            for (const tlanguageflag& row : LANGUAGE_FLAGS)
                if (row.language == language) flag->MoveTo(row.x, row.y);
        } else if (m_iNoFlagEventYet == 1) {
            m_iNoFlagEventYet = 0;
        } else {
            // Undoes the move made in Enter: the GB flag rests at 13.1, 153.5, stands at 9.1,
            // 149.5 while grown, and returns to 13.1, 153.5.
            flag->Move(kq_vector2d(LANGUAGE_GROWTH, LANGUAGE_GROWTH));
        }
    }
    LayFrame(flag);
    for (WGButton* piece : {m_pContourUp, m_pContourDown, m_pContourMiddle}) piece->SetVisible(1);
    // Set last, since the test at the top has to compare with the previous choice. From here on
    // Leave treats this flag as the chosen one and no longer shrinks it.
    m_eSelectedLanguage = language;
}

// A language read from a damaged record selects no flag; Validate then keeps the profile and the
// texts as they are rather than index past the language codes.
void PVMenuStateOptionLanguage::Validate()
{
    if (m_eSelectedLanguage < 0 || m_eSelectedLanguage >= WGApp::LANGUAGE_COUNT) return;
    PVProfileManager::getsingleton()->GetCurrentProfile()->SetLanguage(m_eSelectedLanguage);
    WGSubTitle::getsingleton()->SetLanguage(WGApp::g_sLanguageAvailable[m_eSelectedLanguage]);
}

int PVMenuStateOptionLanguage::OnLanguageButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                        void* state)
{
    PVMenuStateOptionLanguage* screen = language_state(state);
    // The array is indexed by language, so the position of the widget is the language itself. A
    // widget that is not a flag runs the search to its end and is ignored.
    int language = 0;
    while (language < WGApp::LANGUAGE_COUNT && screen->m_pLanguageButtons[language] != widget) ++language;
    if (language == WGApp::LANGUAGE_COUNT) return 1;
    WGButton* flag = screen->m_pLanguageButtons[language];
    if (event == E_EVENT_MOUSE_ENTERED)
        screen->Enter(flag);
    else if (event == E_EVENT_MOUSE_EXITED)
        screen->Leave(flag);
    else if (event == E_EVENT_BUTTON_JUST_PRESSED && button == WGInput::BUTTON_A)
        screen->Choose(flag, static_cast<WGApp::eLanguage>(language));
    return 1;
}

int PVMenuStateOptionLanguage::OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                      void* state)
{
    if (menu_buttonevent(widget, event, button) == MENU_EVENT_PRESS_A)
        menu_changestate(language_state(state), new PVMenuStateOptionChoice());
    return 1;
}

int PVMenuStateOptionLanguage::OnValidateButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                        void* state)
{
    if (menu_buttonevent(widget, event, button) != MENU_EVENT_PRESS_A) return 1;
    // Validate works on this screen's members, so it comes before the change of state. The change
    // follows even when Validate kept the old language.
    language_state(state)->Validate();
    menu_changestate(language_state(state), new PVMenuStateOptionChoice());
    return 1;
}
