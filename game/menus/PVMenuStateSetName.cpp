/*
 * Builds the on-screen keyboard and edits the name shown in m_pNameField. A key press goes through
 * OnKeyboardButtonCallBack to Type, which tells the special keys apart by widget name, copies the
 * shown text into m_sName, edits it there and shows that buffer. The field starts on the profile's
 * own text, so TakeName has to run before m_sName is edited or stored. The profile's name is
 * written when the player validates, or when Back resets a profile that is not in use.
 */
#include "game/menus/PVMenuStateSetName.h"

#include "engine/core/kq_str.h"
#include "framework/wg_font.h"
#include "framework/wg_subtitle.h"
#include "game/PVProfileManager.h"
#include "game/menus/PVMenuLayout.h"
#include "game/menus/PVMenuStateCreateProfil.h"
#include "game/menus/PVMenuStateSetAge.h"

namespace {

constexpr const char* NAME_FILE = "PVMenuStateSetName.h";
constexpr const char* NAME_KEY = "KeyboardButton";
constexpr const char* NAME_DELETE = "KeyboardDelete";
constexpr const char* NAME_SHIFT = "KeyboardShift";
constexpr const char* NAME_SPACE = "KeyboardSpace";
// This code and the next are just what the delete and space keys display. Type recognises both
// keys by widget name, so neither code ends up in a name.
constexpr uint16_t NAME_DELETE_GLYPH = 127;
constexpr uint16_t NAME_SPACE_GLYPH = 135;
constexpr float NAME_BUTTON_Y = 217.3f;
const kq_vector2d NAME_KEY_SIZE = {14.3f, 16.6f};
// Larger than the 18.5 by 19.3 step between keys, so a highlighted key takes up more than its own
// cell.
const kq_vector2d NAME_KEY_GROWN = {19.3f, 21.6f};
constexpr float NAME_KEY_SCALE_SPEED = 2.0f;
const kq_vector2d NAME_KEY_FONT = {8.0f, 10.0f};
const kq_vector2d NAME_KEY_GROWN_FONT = {12.0f, 14.0f};
const kq_vector2d NAME_SPACE_FONT = {5.0f, 5.8f};
const kq_vector2d NAME_SPACE_GROWN_FONT = {6.5f, 7.3f};
const kq_vector2d NAME_FIELD_FONT = {12.4f, 15.0f};

// The keyboard's rows, column 0 first; 0 is a cell without a character.
const uint16_t NAME_LETTERS[PVMenuStateSetName::ROWS][PVMenuStateSetName::COLUMNS] = {
    {NAME_DELETE_GLYPH, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 233},
    {0, 'a', 'z', 'e', 'r', 't', 'y', 'u', 'i', 'o', 'p', 232},
    {0, 'q', 's', 'd', 'f', 'g', 'h', 'j', 'k', 'l', 'm', 244},
    {0, 'w', 'x', 'c', 'v', 'b', 'n', '-', '.', '\'', NAME_SPACE_GLYPH, 231},
};
// The letter keys' last column in each row: the 26 Latin letters.
const int NAME_LAST_LETTER[PVMenuStateSetName::ROWS] = {0, 10, 10, 6};

const tmenuplace NAME_RETURN = {"ReturnButton", -56, NAME_BUTTON_Y, 0, 56, 23};
const tmenuplace NAME_VALIDATE = {"ValidateButton", 256, NAME_BUTTON_Y, 0, 56, 23};
const tmenuplace NAME_TITLE = {"SetNameTitleLabel", 16, 16, 0, 200, 150};
const tmenuplace NAME_CAPTION = {"SetNameLabel", 25, 97.1f, 0, 200, 150};
const tmenuplace NAME_NAME_BOX = {"BackGround", 13.8f, 89.8f, 3, 228.8f, 31};
const tmenuplace NAME_KEYS_BOX = {"BackGround", 13.8f, 125.6f, 3, 228.8f, 86.8f};

PVMenuStateSetName* name_state(void* state) { return static_cast<PVMenuStateSetName*>(state); }
PVProfile* name_profile() { return PVProfileManager::getsingleton()->GetCurrentProfile(); }
bool name_is(WGWidget* key, const char* name) { return kq_str_cmp(key->m_sName.getstrbuffer(), name) == 0; }

// Returns the constants themselves, which lets CreateKeyboardButtons compare the result by
// pointer. The character keys all share NAME_KEY, so their label is what distinguishes them.
const char* name_keyname(int column, int row)
{
    if (column == 0 && row == 0) return NAME_DELETE;
    if (column == 0 && row == 2) return NAME_SHIFT;
    if (column == 10 && row == 3) return NAME_SPACE;
    return NAME_KEY;
}

// Characters of a name within its field: a damaged record may lack the terminator.
int name_length(const uint16_t* text)
{
    // The count is tested before the unit is read, so at most nine units are examined even when no
    // terminator is found.
    int length = 0;
    while (length < PVMenuStateSetName::NAME_CHARACTERS && text[length] != 0) ++length;
    return length;
}

bool name_blank(const uint16_t* text)
{
    // An empty name counts as blank because the loop does not run. Only the plain space is
    // skipped, so a single other character makes the name acceptable.
    const int length = name_length(text);
    for (int i = 0; i < length; ++i)
        if (text[i] != ' ') return false;
    return true;
}

WGLabel* name_addlabel(PVMenuScreen* screen, const tmenuplace& place, const char* font, kq_vector2d size,
                       const char* textId, uint16_t* text, Color color)
{
    WGLabelDesc desc = menu_plainlabeldesc(place, font, size, textId, color, ALIGN_LEFT);
    // Callers give either a text identifier or a raw text and pass null for the other. This
    // assignment comes after the description is built, so it decides what sLabel finally holds.
    desc.sLabel = text;
    return menu_addwidget<WGLabel>(screen, &desc, "info bar label !", NAME_FILE, __LINE__);
}

PVFourCorneredMenuBox* name_addbox(PVMenuScreen* screen, const tmenuplace& place)
{
    WGWidgetDesc desc;
    menu_fillwidget(desc, place, MENU_WHITE);
    return menu_addwidget<PVFourCorneredMenuBox>(screen, &desc, "info bar label !", NAME_FILE, __LINE__);
}

} // namespace

PVMenuStateSetName::~PVMenuStateSetName()
{
    // Forgets the keys without deleting them; the destructor does not release the widgets.
    for (auto& column : m_pKeyboardButtons)
        for (WGButton*& key : column) key = nullptr;
}

void PVMenuStateSetName::CreateButtons()
{
    WGButtonDesc back = menu_buttondesc(MENU_LOOK_SMALL, NAME_RETURN, "GENERIC1");
    back.sClickedSoundName = const_cast<char*>("MenuBack");
    m_pReturnButton =
        menu_addbutton(this, &back, OnReturnButtonCallBack, this, "profile button", NAME_FILE, __LINE__);
    WGButtonDesc validate = menu_buttondesc(MENU_LOOK_SMALL, NAME_VALIDATE, "GENERIC2");
    m_pValidateButton =
        menu_addbutton(this, &validate, OnValidateButtonCallBack, this, "demo button", NAME_FILE, __LINE__);
    CreateKeyboardButtons();
}

void PVMenuStateSetName::InitLetterArray()
{
    for (int row = 0; row < ROWS; ++row)
        for (int column = 0; column < COLUMNS; ++column) {
            // The table is indexed row first and the member column first, so the indexes swap: 'z'
            // at NAME_LETTERS[1][2] goes to m_sLetters[2][1]. The zero after it makes each cell a
            // one-character string.
            m_sLetters[column][row][0] = NAME_LETTERS[row][column];
            m_sLetters[column][row][1] = 0;
        }
}

void PVMenuStateSetName::CreateKeyboardButtons()
{
    // Has to come first, since the key descriptions below point into m_sLetters, which holds only
    // zeros until it is filled.
    InitLetterArray();
    for (int column = 0; column < COLUMNS; ++column)
        for (int row = 0; row < ROWS; ++row) {
            // These two cells have no key, leaving 46 of 48, and their pointers stay null.
            // KeyboardChangeCase starts at column 1 and so does not meet them.
            if (column == 0 && (row == 1 || row == 3)) continue;
            const char* name = name_keyname(column, row);
            // Position follows from the cell: column 11, row 3 lands at x 18.6 + 203.5 = 222.1 and
            // y 131.6 + 57.9 = 189.5.
            const tmenuplace place = {name, 18.6f + 18.5f * column, 131.6f + 19.3f * row, 0, NAME_KEY_SIZE.x,
                                      NAME_KEY_SIZE.y};
            WGButtonDesc desc = menu_buttondesc(MENU_LOOK_SMALL, place, nullptr);
            desc.sUnfocusedSpriteName.copy("KeyboardButtonUnfocused");
            desc.sDisabledSpriteName.copy("KeyboardButtonUnfocused");
            desc.sFocusedSpriteName.copy("KeyboardButtonFocused");
            desc.sActivatedSpriteName.copy("KeyboardButtonFocused");
            desc.sEnteredSoundName = const_cast<char*>("KeyBoardMouseEnter");
            desc.sClickedSoundName = const_cast<char*>("KeyBoardCliked");
            desc.vFontSize = name == NAME_SPACE ? NAME_SPACE_FONT : NAME_KEY_FONT;
            // The shift key's table cell is 0, so its label comes from m_sShiftText instead.
            desc.sLabel = name == NAME_SHIFT ? m_sShiftText : m_sLetters[column][row];
            m_pKeyboardButtons[column][row] =
                menu_addbutton(this, &desc, OnKeyboardButtonCallBack, this, "profile button", NAME_FILE, __LINE__);
        }
}

void PVMenuStateSetName::CreateLogos()
{
    m_pTitleLabel = name_addlabel(this, NAME_TITLE, MENU_FONT_BORIS, kq_vector2d(11.0f, 16.0f), "SETNAME1",
                                  nullptr, MENU_WHITE);
    m_pNameLabel =
        name_addlabel(this, NAME_CAPTION, MENU_FONT_FRUTIGER, NAME_FIELD_FONT, "PROFIL1", nullptr, s_MenuFontColorBlue);
    // The caption is measured so that the name starts 3 units after it, whatever its text: a width
    // of 40 puts the field at 25 + 40 + 3 = 68. This needs m_pNameLabel to exist already.
    const float captionWidth = WGFont::getsingleton()->GetUnicodeTextPixelSize(
        m_pNameLabel->m_sFontName, m_pNameLabel->GetText(), m_pNameLabel->m_fSymbolSpacing);
    const tmenuplace field = {"SetName", NAME_CAPTION.x + captionWidth + 3.0f, NAME_CAPTION.y, 0, 200, 150};
    // The field first shows the record's own name; typing then writes m_sName.
    m_pNameField = name_addlabel(this, field, MENU_FONT_FRUTIGER, NAME_FIELD_FONT, nullptr,
                                 reinterpret_cast<uint16_t*>(const_cast<char16_t*>(name_profile()->GetName())),
                                 s_MenuFontColorGreen);
    m_pNameBackground = name_addbox(this, NAME_NAME_BOX);
    m_pKeyboardBackground = name_addbox(this, NAME_KEYS_BOX);
}

void PVMenuStateSetName::InitState()
{
    menu_createscreen(this, "MenuSetNameScreen");
    // Uses both button pointers, so it must follow the creation of the screen.
    menu_slidebackandvalidate(this, m_pReturnButton, m_pValidateButton)->Start();
    ShowInfoBar(WGSubTitle::getsingleton()->GetUnicodeFromID("SETNAME2"));
    m_pCurrentPlayerLabel->SetVisible(0);
    m_pCurrentPlayerBackground2->SetVisible(0);
}

void PVMenuStateSetName::KeyboardChangeCase()
{
    // Covers 10, 10 and 6 keys in rows 1 to 3. Row 3 stops at 'n', and digits, accented letters
    // and punctuation keep their labels.
    for (int row = 1; row < ROWS; ++row)
        for (int column = 1; column <= NAME_LAST_LETTER[row]; ++column) {
            WGButton* key = m_pKeyboardButtons[column][row];
            uint16_t* cased = m_sCasedLetters[column][row];
            // Read from the label shown, not from the table, and copied before cased is written,
            // because after an earlier change the key may already show that same buffer.
            const uint16_t c = key->GetText()[0];
            const bool small = c >= 'a' && c <= 'z';
            const bool capital = c >= 'A' && c <= 'Z';
            if (m_bUpperCase == 0)
                cased[0] = small ? static_cast<uint16_t>(c - 'a' + 'A') : c;
            else
                cased[0] = capital ? static_cast<uint16_t>(c - 'A' + 'a') : c;
            cased[1] = 0;
            key->SetText(cased);
        }
    // Flipped after the loop, so every key is converted in the same direction. While it is 0 the
    // keys turn to capitals, 'a' (97) becoming 'A' (65).
    m_bUpperCase = m_bUpperCase == 0 ? 1 : 0;
}

int PVMenuStateSetName::TakeName()
{
    const uint16_t* shown = m_pNameField->GetText();
    const int length = shown == nullptr ? 0 : name_length(shown);
    // The copy is skipped when the field already shows m_sName. Otherwise a longer text is cut to
    // its first nine characters.
    for (int i = 0; i < length && shown != m_sName; ++i) m_sName[i] = shown[i];
    // length is at most 9, the last index of the ten-unit buffer, so the terminator always fits.
    m_sName[length] = 0;
    return length;
}

void PVMenuStateSetName::ShowName() { m_pNameField->SetText(m_sName, 1, 1, -1.0f); }

void PVMenuStateSetName::Type(WGButton* key)
{
    if (name_is(key, NAME_SHIFT)) {
        KeyboardChangeCase();
        return;
    }
    const uint16_t* shown = m_pNameField->GetText();
    const int length = shown == nullptr ? 0 : name_length(shown);
    if (name_is(key, NAME_DELETE)) {
        TakeName();
        // With "Anna" the length is 4, so index 3 is cleared and "Ann" remains. An empty name is
        // left empty.
        if (length > 0) m_sName[length - 1] = 0;
    } else {
        const uint16_t* label = key->GetText();
        // Taking the character from the label makes typing follow the current case without
        // consulting m_bUpperCase.
        const uint16_t c = name_is(key, NAME_SPACE) ? ' ' : (label == nullptr ? 0 : label[0]);
        // A full name or a key without a character changes nothing. The ninth character goes to
        // index 8 and its terminator to index 9, which fills the buffer.
        if (length >= NAME_CHARACTERS || c == 0) return;
        // Must precede the write below: it brings in the characters already shown and puts a
        // terminator at the very index that c then replaces.
        TakeName();
        m_sName[length] = c;
        m_sName[length + 1] = 0;
    }
    ShowName();
}

void PVMenuStateSetName::HighlightKey(WGButton* key)
{
    const bool space = name_is(key, NAME_SPACE);
    key->SetTextColor(s_MenuFontColorGreen);
    key->ScaleImageOnly(NAME_KEY_GROWN, NAME_KEY_SCALE_SPEED);
    // One flag serves the whole keyboard. Until a first hover sets it, UnhighlightKey leaves the
    // image size alone.
    m_bKeyboardButtonScaled = 1;
    key->SetFontSize(space ? NAME_SPACE_GROWN_FONT : NAME_KEY_GROWN_FONT);
}

void PVMenuStateSetName::UnhighlightKey(WGButton* key)
{
    key->SetTextColor(s_MenuFontColorBlue);
    if (m_bKeyboardButtonScaled == 1) key->ScaleImageOnly(NAME_KEY_SIZE, NAME_KEY_SCALE_SPEED);
    key->SetFontSize(name_is(key, NAME_SPACE) ? NAME_SPACE_FONT : NAME_KEY_FONT);
}

void PVMenuStateSetName::Validate()
{
    const uint16_t* shown = m_pNameField->GetText();
    // A missing or blank name makes the press do nothing, and the player stays on this page.
    if (shown == nullptr || name_blank(shown)) return;
    // Needed even if nothing was typed: the field may still show the profile's own text, and
    // SetName is then given a separate, terminated copy.
    TakeName();
    name_profile()->SetName(reinterpret_cast<const char16_t*>(m_sName));
    menu_changestate(this, new PVMenuStateSetAge());
}

void PVMenuStateSetName::Back()
{
    PVProfileManager* profiles = PVProfileManager::getsingleton();
    PVProfile* profile = profiles->GetCurrentProfile();
    // A profile not yet in use gets its default values back, discarding what was entered for it.
    // One already in use keeps its stored data.
    if (profile->GetIsUsed() == 0) {
        profile->SetName(u"");
        profile->SetAge(25);
        profile->SetHeight(1.7f);
        profile->SetWeight(65);
        profile->SetSex(SEX_FEMALE);
        profile->SetAvatarSex(SEX_FEMALE);
        profile->SetAvatarSkin(SKIN_EUROPEAN);
        profile->SetAvatarKit(1);
    }
    // Taken from the profile being left, and used both for the label text and for the switch of
    // current profile.
    const uint8_t previous = profile->GetPreviousProfileID();
    m_pCurrentPlayerLabel->SetText(
        reinterpret_cast<uint16_t*>(const_cast<char16_t*>(profiles->GetProfile(previous)->GetName())), 1, 0, -1.0f);
    profiles->SetCurrentProfile(previous);
    menu_changestate(this, new PVMenuStateCreateProfil());
}

int PVMenuStateSetName::OnKeyboardButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                 void* state)
{
    auto* key = static_cast<WGButton*>(widget);
    // Leaving a key is handled before menu_buttonevent, whose results are used here just for hover
    // and press.
    if (event == E_EVENT_MOUSE_EXITED) {
        name_state(state)->UnhighlightKey(key);
        return 1;
    }
    const eMenuEvent happened = menu_buttonevent(widget, event, button);
    if (happened == MENU_EVENT_HOVER) name_state(state)->HighlightKey(key);
    if (happened == MENU_EVENT_PRESS_A) name_state(state)->Type(key);
    return 1;
}

int PVMenuStateSetName::OnValidateButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                 void* state)
{
    if (menu_buttonevent(widget, event, button) == MENU_EVENT_PRESS_A) name_state(state)->Validate();
    return 1;
}

int PVMenuStateSetName::OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                               void* state)
{
    if (menu_buttonevent(widget, event, button) == MENU_EVENT_PRESS_A) name_state(state)->Back();
    return 1;
}
