/*
 * Lets the player pick a sex and an age, and holds both in the state until Validate writes them to
 * the current profile. Opening the screen loads them from that profile; the slider, its + and -
 * buttons and the stored value all pass through SetAge, which checks the range and redraws the
 * knob. A press on the knob only raises a flag, and UpdateState then follows the pointer until A
 * is released. Return leaves without writing anything.
 */
#include "game/menus/PVMenuStateSetAge.h"

#include "engine/core/kq_types.h"
#include "engine/core/kq_unicode.h"
#include "framework/wg_input.h"
#include "framework/wg_subtitle.h"
#include "game/PVProfileManager.h"
#include "game/menus/PVMenuLayout.h"
#include "game/menus/PVMenuStateSetIMC.h"
#include "game/menus/PVMenuStateSetName.h"

namespace {

constexpr const char* AGE_FILE = "PVMenuStateSetAge.h";
constexpr const char* AGE_INVALID = "Not a valid age value : mouhahaha !!";
constexpr float AGE_BUTTON_Y = 217.3f;
// The 75 years between the limits serve both directions: age to knob position in ShowAge, and
// pointer position to age in UpdateState. Both must use the same range, or the knob would part
// from the pointer during a drag.
constexpr int AGE_RANGE = PVMenuStateSetAge::AGE_MAX - PVMenuStateSetAge::AGE_MIN;

const tmenuplace AGE_RETURN = {"ReturnButton", -56, AGE_BUTTON_Y, 0, 56, 23};
const tmenuplace AGE_VALIDATE = {"ValidateButton", 256, AGE_BUTTON_Y, 0, 56, 23};
const tmenuplace AGE_MALE = {"SexButtonMale", 93, 99, 0, 13, 45};
const tmenuplace AGE_FEMALE = {"SexButtonFemale", 172, 99, 0, 16, 45};
// The x is only a starting value, since CreateButtons ends in SetAge, which places the knob by the
// age.
const tmenuplace AGE_KNOB = {"AgeSlider", 16, 167, 0, 38, 25};
const tmenuplace AGE_PLUS = {"AgeSliderPlus", 224, 182, 1, 12, 15};
const tmenuplace AGE_MINUS = {"AgeSliderMinus", 19.5f, 182, 1, 12, 15};
const tmenuplace AGE_TITLE = {"SetNameTitleLabel", 16, 16, 0, 200, 150};
const tmenuplace AGE_TRACK = {"AgeSliderBackground", 12, 153, 10, 233, 60};
const tmenuplace AGE_SEX_BOX = {"SexBackGround", 12, 93.5f, 3, 233, 55};
const tmenuplace AGE_SEX_CAPTION = {"SexeLabel", 21, 98.9f, 0, 30, 10};
const tmenuplace AGE_AGE_CAPTION = {"AgeLabel", 21, 157.7f, 0, 30, 10};
// Paired by index with AGE_SCALE_IDS. A larger SCALE_LABELS needs a new entry in both tables, as a
// missing one would silently become x 0 or a null text id.
const float AGE_SCALE_X[PVMenuStateSetAge::SCALE_LABELS] = {34.8f, 68.8f, 107, 148.6f, 190.2f};
const char* const AGE_SCALE_IDS[PVMenuStateSetAge::SCALE_LABELS] = {"SEXEAGE2", "SEXEAGE3", "SEXEAGE5", "SEXEAGE6",
                                                                    "SEXEAGE7"};

PVMenuStateSetAge* age_state(void* state) { return static_cast<PVMenuStateSetAge*>(state); }
// Looked up on every call instead of being kept, so it is the profile current at that moment.
PVProfile* age_profile() { return PVProfileManager::getsingleton()->GetCurrentProfile(); }
// The callbacks share this test and return 1 whether or not it succeeds.
bool age_pressed(WGWidget* widget, WGEventType event, WGInput::eButtons button)
{
    return menu_buttonevent(widget, event, button) == MENU_EVENT_PRESS_A;
}

// Appends within the buffer's units: a long translation is cut, never written past the end.
void age_appendbounded(uint16_t* buffer, int units, const uint16_t* text)
{
    // Appending starts at the present terminator, so the buffer must already hold a terminated
    // text. With 20 units and "80 " in place, length is 3, at most 16 more units fit, and index 19
    // is left for the final zero. A null text adds nothing.
    int length = kq_unicode::getsize(buffer);
    for (int i = 0; text != nullptr && text[i] != 0 && length < units - 1; ++i) buffer[length++] = text[i];
    buffer[length] = 0;
}

// Describes a button that is a picture without text or sounds. Disabled shares the unfocused
// picture and activated the focused one; SelectSex restores this same pairing on the button that
// loses the choice, so the two must be changed together.
WGButtonDesc age_sexdesc(const tmenuplace& place, const char* unfocused, const char* focused)
{
    WGButtonDesc desc = menu_buttondesc(MENU_LOOK_SMALL, place, nullptr);
    desc.sUnfocusedSpriteName.copy(unfocused);
    desc.sDisabledSpriteName.copy(unfocused);
    desc.sFocusedSpriteName.copy(focused);
    desc.sActivatedSpriteName.copy(focused);
    desc.sFontName.copy("");
    desc.sEnteredSoundName = nullptr;
    desc.sClickedSoundName = nullptr;
    desc.eAlign = E_CENTER_LEFT;
    desc.eAlignment = ALIGN_LEFT;
    desc.oTextColor = {0, 0, 0, 255};
    return desc;
}

// The labels made here share one description and one line number, so a reported failure points at
// this helper and not at the caller.
WGLabel* age_addlabel(PVMenuScreen* screen, const tmenuplace& place, const char* font, kq_vector2d size,
                      const char* textId, Color color, AlignType alignment)
{
    WGLabelDesc desc = menu_plainlabeldesc(place, font, size, textId, color, alignment);
    return menu_addwidget<WGLabel>(screen, &desc, "info bar label !", AGE_FILE, __LINE__);
}

} // namespace

void PVMenuStateSetAge::CreateButtons()
{
    WGButtonDesc back = menu_buttondesc(MENU_LOOK_SMALL, AGE_RETURN, "GENERIC1");
    back.sClickedSoundName = const_cast<char*>("MenuBack");
    m_pReturnButton = menu_addbutton(this, &back, OnReturnButtonCallBack, this, "return button", AGE_FILE, __LINE__);
    WGButtonDesc validate = menu_buttondesc(MENU_LOOK_SMALL, AGE_VALIDATE, "GENERIC2");
    m_pValidateButton =
        menu_addbutton(this, &validate, OnValidateButtonCallBack, this, "validate button", AGE_FILE, __LINE__);
    WGButtonDesc male = age_sexdesc(AGE_MALE, "SexButtonMaleUnfocused", "SexButtonMaleFocused");
    m_pSexMaleButton =
        menu_addbutton(this, &male, OnSexMaleButtonCallBack, this, "male sex check box", AGE_FILE, __LINE__, true);
    WGButtonDesc female = age_sexdesc(AGE_FEMALE, "SexButtonFemaleUnfocused", "SexButtonFemaleFocused");
    m_pSexFemaleButton = menu_addbutton(this, &female, OnSexFemaleButtonCallBack, this, "female sex check box",
                                        AGE_FILE, __LINE__, true);
    WGButtonDesc knob = menu_sliderdesc(AGE_KNOB, "MenuSliderUnfocused", "MenuSliderFocused", "MenuSliderFocused");
    m_pAgeSlider = menu_addbutton(this, &knob, OnSliderCallBack, this, "age slider button", AGE_FILE, __LINE__);
    WGButtonDesc plus =
        menu_sliderdesc(AGE_PLUS, "MenuSliderPlusUnfocused", "MenuSliderPlusFocused", "MenuSliderPlusFocused");
    m_pAgeSliderPlus = menu_addbutton(this, &plus, OnSliderPlusCallBack, this, "age plus button", AGE_FILE, __LINE__);
    WGButtonDesc minus =
        menu_sliderdesc(AGE_MINUS, "MenuSliderMinusUnfocused", "MenuSliderMinusFocused", "MenuSliderMinusFocused");
    m_pAgeSliderMinus =
        menu_addbutton(this, &minus, OnSliderMinusCallBack, this, "age minus button", AGE_FILE, __LINE__);

    // The sex in the profile is marked by giving its button the focused picture in all states, so
    // it stays lit when the pointer leaves. Any value other than SEX_FEMALE lights the male
    // button.
    m_pSexMaleButton->SetEnabled(1);
    m_pSexFemaleButton->SetEnabled(1);
    if (age_profile()->GetSex() == SEX_FEMALE)
        m_pSexFemaleButton->SetSpriteAllState("SexButtonFemaleFocused");
    else
        m_pSexMaleButton->SetSpriteAllState("SexButtonMaleFocused");
    // The stored age is unsigned, so one above 80 is replaced by 81 before the cast, which avoids
    // converting a number too large for int. SetAge then throws for it, as it does for a stored
    // age below 5. The call stands last because it writes to m_pAgeSlider, which must exist by
    // then.
    const uint32_t stored = age_profile()->GetAge();
    SetAge(stored > static_cast<uint32_t>(AGE_MAX) ? AGE_MAX + 1 : static_cast<int>(stored));
}

void PVMenuStateSetAge::CreateLogos()
{
    m_pTitleLabel =
        age_addlabel(this, AGE_TITLE, MENU_FONT_BORIS, kq_vector2d(11.0f, 16.0f), "SETNAME1", MENU_WHITE, ALIGN_LEFT);
    WGImageDesc track = menu_imagedesc(AGE_TRACK, "MenuSliderBackground");
    m_pAgeSliderBackground =
        menu_addwidget<WGImage>(this, &track, "age slider background", AGE_FILE, __LINE__);
    WGWidgetDesc box;
    menu_fillwidget(box, AGE_SEX_BOX, MENU_WHITE);
    m_pSexBackGround = menu_addwidget<PVFourCorneredMenuBox>(this, &box, "info bar label !", AGE_FILE, __LINE__);
    const kq_vector2d captionFont = {10.0f, 12.0f};
    m_pGenderLabel =
        age_addlabel(this, AGE_SEX_CAPTION, MENU_FONT_FRUTIGER, captionFont, "PROFIL2", s_MenuFontColorBlue, ALIGN_LEFT);
    m_pAgeLabel = age_addlabel(this, AGE_AGE_CAPTION, MENU_FONT_FRUTIGER, captionFont, "PROFIL3", s_MenuFontColorBlue, ALIGN_LEFT);
    // The five scale labels share one y and differ in x and text; they are centred in boxes 30
    // wide.
    for (int i = 0; i < SCALE_LABELS; ++i) {
        const tmenuplace place = {"Age_Label", AGE_SCALE_X[i], 195.1f, 0, 30, 10};
        m_pAgeScaleLabels[i] = age_addlabel(this, place, MENU_FONT_FRUTIGER, kq_vector2d(8.0f, 10.0f), AGE_SCALE_IDS[i],
                                            s_MenuFontColorBlue, ALIGN_CENTER);
    }
}

// Creation comes first, since the slide needs the buttons. m_eSex is read from the same profile as
// the lit picture, so Validate without a new choice writes back the sex that was there.
void PVMenuStateSetAge::InitState()
{
    menu_createscreen(this, "MenuSetAgeScreen");
    menu_slidebackandvalidate(this, m_pReturnButton, m_pValidateButton)->Start();
    m_eSex = age_profile()->GetSex();
    m_bAgeSliderDragged = 0;
    ShowInfoBar(WGSubTitle::getsingleton()->GetUnicodeFromID("SEXEAGE1"));
}

void PVMenuStateSetAge::SetAge(int age)
{
    // The check precedes the assignment, so a rejected age leaves m_iAge and the knob's text as
    // they were.
    if (age < AGE_MIN || age > AGE_MAX) throw PVException(AGE_INVALID, AGE_FILE, __LINE__);
    m_iAge = age;
    ShowAge();
}

void PVMenuStateSetAge::ShowAge()
{
    // The buffer is emptied first because the following calls append; without that, a change from
    // 30 to 31 would add to the old text.
    kq_unicode::clear(m_sAgeText);
    kq_unicode::appenddec(m_sAgeText, m_iAge);
    kq_unicode::appendchar(m_sAgeText, ' ');
    WGLabel* label = m_pAgeSlider->GetLabelWidget();
    // The knob's own label is used to look up the translated word: it is set to that text, the
    // word is copied behind the number, and menu_sliderknobshow then gets the finished buffer.
    // Showing the buffer before this lookup would leave only the word on the knob.
    label->SetTextFromID("SLIDEAGE", 1, 0, -1.0f);
    age_appendbounded(m_sAgeText, AGE_TEXT_UNITS, label->GetText());
    menu_sliderknobshow(m_pAgeSlider, m_sAgeText, menu_sliderknobx(m_iAge, AGE_MIN, AGE_RANGE));
}

void PVMenuStateSetAge::UpdateState()
{
    // The pointer's share of the track is scaled to 75 years: the left end gives 5, a third of the
    // way 5 + 25 = 30, the right end 80. The x must lie within the track's span, because SetAge
    // throws outside the limits.
    if (m_bAgeSliderDragged == 1) {
        const float x = menu_sliderpointerx(m_pAgeSlider);
        SetAge(AGE_MIN + kq_float_toint(static_cast<float>(AGE_RANGE) * (x - MENU_SLIDER_LEFT) / MENU_SLIDER_SPAN));
    }
    // Tested after the drag is applied, so the pointer position in the update that sees the
    // release still counts. The release is looked for here and not in the knob's callback, so the
    // drag also ends when the pointer has left the knob.
    if (WGInput::getsingleton()->GetButtonState(0, WGInput::BUTTON_A) == WGInput::BUTTON_JUST_RELEASED)
        m_bAgeSliderDragged = 0;
}

void PVMenuStateSetAge::SelectSex(eSex sex)
{
    // Other values are ignored, which lets the conditions below treat everything that is not male
    // as female.
    if (sex != SEX_MALE && sex != SEX_FEMALE) return;
    WGButton* chosen = sex == SEX_MALE ? m_pSexMaleButton : m_pSexFemaleButton;
    WGButton* other = sex == SEX_MALE ? m_pSexFemaleButton : m_pSexMaleButton;
    chosen->SetSpriteAllState(sex == SEX_MALE ? "SexButtonMaleFocused" : "SexButtonFemaleFocused");
    // Sprite names are found whatever their case.
    const char* otherUnfocused = sex == SEX_MALE ? "SexButtonFemaleUnFocused" : "SexButtonMaleUnFocused";
    const char* otherFocused = sex == SEX_MALE ? "SexButtonFemaleFocused" : "SexButtonMaleFocused";
    // The other button gets its pictures back state by state, because SetSpriteAllState may have
    // given all of them the focused one when it was the chosen button.
    other->SetSprite(otherUnfocused, E_UNFOCUSED);
    other->SetSprite(otherUnfocused, E_DISABLED);
    other->SetSprite(otherFocused, E_FOCUSED);
    other->SetSprite(otherFocused, E_ACTIVATED);
    // Only the state changes here; the profile keeps its sex until Validate.
    m_eSex = sex;
}

int PVMenuStateSetAge::OnSexMaleButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                               void* state)
{
    if (age_pressed(widget, event, button)) age_state(state)->SelectSex(SEX_MALE);
    return 1;
}

int PVMenuStateSetAge::OnSexFemaleButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                 void* state)
{
    if (age_pressed(widget, event, button)) age_state(state)->SelectSex(SEX_FEMALE);
    return 1;
}

int PVMenuStateSetAge::OnSliderCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state)
{
    // A press starts the drag without changing the age; the next UpdateState reads the pointer.
    if (age_pressed(widget, event, button)) age_state(state)->m_bAgeSliderDragged = 1;
    return 1;
}

int PVMenuStateSetAge::OnSliderPlusCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                            void* state)
{
    PVMenuStateSetAge* age = age_state(state);
    // The limit is tested before the step, so a press at 80 does nothing instead of making SetAge
    // throw.
    if (age_pressed(widget, event, button) && age->m_iAge < AGE_MAX) age->SetAge(age->m_iAge + 1);
    return 1;
}

int PVMenuStateSetAge::OnSliderMinusCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                             void* state)
{
    // The mirror of the + button: at 5 a press has no effect.
    PVMenuStateSetAge* age = age_state(state);
    if (age_pressed(widget, event, button) && age->m_iAge > AGE_MIN) age->SetAge(age->m_iAge - 1);
    return 1;
}

int PVMenuStateSetAge::OnValidateButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                void* state)
{
    if (!age_pressed(widget, event, button)) return 1;
    PVMenuStateSetAge* age = age_state(state);
    PVProfile* profile = age_profile();
    // The cast loses nothing, as SetAge has kept m_iAge between 5 and 80. The avatar's sex is set
    // along with the profile's, so the two agree when the next screens open.
    profile->SetAge(static_cast<uint32_t>(age->m_iAge));
    profile->SetSex(age->m_eSex);
    profile->SetAvatarSex(age->m_eSex);
    menu_changestate(age, new PVMenuStateSetIMC());
    return 1;
}

int PVMenuStateSetAge::OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                              void* state)
{
    // Goes back without touching the profile, so an age or sex changed here is dropped.
    if (age_pressed(widget, event, button)) menu_changestate(age_state(state), new PVMenuStateSetName());
    return 1;
}
