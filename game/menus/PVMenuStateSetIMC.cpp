/*
 * Lets the player set weight and height on two sliders and writes both to the current profile on
 * Validate. The state works in whole kilograms and centimetres, while the profile holds the height
 * in metres, so it is converted on the way in and out. Every change goes through
 * SetWeightSliderValue or SetHeightSliderValue, which check the limits, keep the number and redraw
 * the knob. A knob press only raises a held flag; UpdateState moves the value with the pointer
 * until A is released.
 */
#include "game/menus/PVMenuStateChooseAvatar.h"
#include "game/menus/PVMenuStateSetIMC.h"

#include <cmath>
#include <string>

#include "engine/core/kq_types.h"
#include "engine/core/kq_unicode.h"
#include "framework/wg_input.h"
#include "framework/wg_subtitle.h"
#include "game/PVProfileManager.h"
#include "game/menus/PVMenuLayout.h"
#include "game/menus/PVMenuStateSetAge.h"

namespace {

constexpr const char* IMC_FILE = "PVMenuStateSetIMC.h";
constexpr float IMC_BUTTON_Y = 217.3f;
// Each range is used twice, to place the knob for a value and to turn a pointer position back into
// a value. Deriving it from the limits keeps the two directions in step when a limit changes.
constexpr int IMC_WEIGHT_RANGE = PVMenuStateSetIMC::WEIGHT_MAX - PVMenuStateSetIMC::WEIGHT_MIN;
constexpr int IMC_HEIGHT_RANGE = PVMenuStateSetIMC::HEIGHT_MAX - PVMenuStateSetIMC::HEIGHT_MIN;

const tmenuplace IMC_RETURN = {"ReturnButton", 15.4f, IMC_BUTTON_Y, 0, 56, 23};
const tmenuplace IMC_VALIDATE = {"ValidateButton", 185, IMC_BUTTON_Y, 0, 56, 23};
// The weight row repeats the height row 69 lower: knob 167 against 98, + and - 182 against 113,
// track 153 against 84. Moving one part of a row means moving the others with it.
const tmenuplace IMC_WEIGHT_KNOB = {"WeightSlider", 16, 167, 0, 38, 25};
const tmenuplace IMC_WEIGHT_PLUS = {"WeightSliderPlus", 224, 182, 1, 12, 15};
const tmenuplace IMC_WEIGHT_MINUS = {"WeightSliderMinus", 19.5f, 182, 1, 12, 15};
const tmenuplace IMC_HEIGHT_KNOB = {"HeightSlider", 16, 98, 0, 38, 25};
const tmenuplace IMC_HEIGHT_PLUS = {"HeightSliderPlus", 224, 113, 1, 12, 15};
const tmenuplace IMC_HEIGHT_MINUS = {"HeightSliderMinus", 19.5f, 113, 1, 12, 15};
const tmenuplace IMC_TITLE = {"SetNameTitleLabel", 16, 16, 0, 200, 150};
const tmenuplace IMC_WEIGHT_TRACK = {"WeightSliderBackground", 12, 153, 10, 233, 60};
const tmenuplace IMC_HEIGHT_TRACK = {"HeightSliderBackground", 12, 84, 10, 233, 60};
const tmenuplace IMC_HEIGHT_CAPTION = {"TailleLabel", 21, 89.6f, 0, 35, 10};
const tmenuplace IMC_WEIGHT_CAPTION = {"PoidsLabel", 21, 157.7f, 0, 35, 10};

// The printed scales: fixed texts the labels point at.
uint16_t IMC_HEIGHT_TEXTS[PVMenuStateSetIMC::HEIGHT_SCALE_LABELS][8] = {
    {'8', '0', ' ', 'c', 'm'}, {'1', '.', '2', ' ', 'm'}, {'1', '.', '6', ' ', 'm'}, {'2', ' ', 'm'},
    {'2', '.', '4', ' ', 'm'}};
// The units not listed are zero and end the text: "100 kg" takes 6 of the 8, so a label may have
// at most 7 characters. The arrays are not const because imc_addlabel takes a plain uint16_t
// pointer, and their static storage keeps them valid for as long as a label points at them.
uint16_t IMC_WEIGHT_TEXTS[PVMenuStateSetIMC::WEIGHT_SCALE_LABELS][8] = {
    {'4', '0', ' ', 'k', 'g'}, {'6', '0', ' ', 'k', 'g'},      {'8', '0', ' ', 'k', 'g'},
    {'1', '0', '0', ' ', 'k', 'g'}, {'1', '2', '0', ' ', 'k', 'g'}, {'1', '5', '0', ' ', 'k', 'g'}};
// Positions pair by index with the texts above. The heights are 40 cm apart and lie about 39 from
// one another.
const float IMC_HEIGHT_SCALE_X[PVMenuStateSetIMC::HEIGHT_SCALE_LABELS] = {34.8f, 72.2f, 112.8f, 151, 190.2f};
// The last gap is wider because it covers 30 kg instead of 20: 190.2 - 149 = 41.2, against 28 to
// 30 for the others.
const float IMC_WEIGHT_SCALE_X[PVMenuStateSetIMC::WEIGHT_SCALE_LABELS] = {34.8f, 63, 90.6f, 120.2f, 149, 190.2f};

// The state pointer must have been passed as a PVMenuStateSetIMC*, since the class has two bases
// and a cast from void* adjusts no address.
PVMenuStateSetIMC* imc_state(void* state) { return static_cast<PVMenuStateSetIMC*>(state); }
bool imc_pressed(WGWidget* widget, WGEventType event, WGInput::eButtons button)
{
    return menu_buttonevent(widget, event, button) == MENU_EVENT_PRESS_A;
}

void imc_appendtext(uint16_t* buffer, const char* text)
{
    // Appends character by character, so plain ASCII literals can go into a 16-bit text. The
    // buffer must already be terminated and have room for the whole text, as no size is passed.
    for (; *text != 0; ++text) kq_unicode::appendchar(buffer, *text);
}

// A press of + or - moves the weight or the height by one within its limits.
int imc_step(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* state, bool weight, int delta)
{
    // Events other than a press of A change nothing but still return 1, like the other callbacks.
    if (!imc_pressed(widget, event, button)) return 1;
    PVMenuStateSetIMC* imc = imc_state(state);
    if (weight) {
        const int value = imc->m_iWeight + delta;
        // The sum is tested before the setter is called, because the setter throws outside the
        // limits; at a limit the press simply has no effect.
        if (value >= PVMenuStateSetIMC::WEIGHT_MIN && value <= PVMenuStateSetIMC::WEIGHT_MAX)
            imc->SetWeightSliderValue(value);
    } else {
        const int value = imc->m_iHeight + delta;
        if (value >= PVMenuStateSetIMC::HEIGHT_MIN && value <= PVMenuStateSetIMC::HEIGHT_MAX)
            imc->SetHeightSliderValue(value);
    }
    return 1;
}

// Builds both sprite names from one stem: "MenuSliderPlus" gives "MenuSliderPlusUnfocused" and
// "MenuSliderPlusFocused". The last sprite is the focused one for a knob and the unfocused one for
// + and -. It takes the state by its own type, not as a PVMenuScreen, so that the pointer given to
// the callback is the one imc_state expects.
WGButton* imc_addslider(PVMenuStateSetIMC* state, const tmenuplace& place, const char* sprite, bool knob,
                        WGWidgetCallBack callback, const char* words)
{
    // Both strings live until the function returns, so the names taken from them with c_str stay
    // valid through menu_addbutton.
    const std::string unfocused = std::string(sprite) + "Unfocused";
    const std::string focused = std::string(sprite) + "Focused";
    WGButtonDesc desc =
        menu_sliderdesc(place, unfocused.c_str(), focused.c_str(), knob ? focused.c_str() : unfocused.c_str());
    return menu_addbutton(state, &desc, callback, state, words, IMC_FILE, __LINE__);
}

WGImage* imc_addtrack(PVMenuScreen* screen, const tmenuplace& place, const char* words)
{
    WGImageDesc desc = menu_imagedesc(place, "MenuSliderBackground");
    auto* track = menu_addwidget<WGImage>(screen, &desc, words, IMC_FILE, __LINE__);
    // The track has no callback; the knob and the + and - buttons take the input.
    track->SetEnabled(0);
    return track;
}

// Callers give either a text id, for the translated captions, or a ready text, for the printed
// scales, and pass null for the other.
WGLabel* imc_addlabel(PVMenuScreen* screen, const tmenuplace& place, kq_vector2d size, const char* textId,
                      uint16_t* text, AlignType alignment)
{
    WGLabelDesc desc = menu_plainlabeldesc(place, MENU_FONT_FRUTIGER, size, textId, s_MenuFontColorBlue, alignment);
    // Only the pointer is stored in the description, so the text must outlast this call, which the
    // static scale arrays do.
    desc.sLabel = text;
    return menu_addwidget<WGLabel>(screen, &desc, "info bar label !", IMC_FILE, __LINE__);
}

} // namespace

void PVMenuStateSetIMC::CreateButtons()
{
    WGButtonDesc back = menu_buttondesc(MENU_LOOK_SMALL, IMC_RETURN, "GENERIC1");
    back.sClickedSoundName = const_cast<char*>("MenuBack");
    m_pReturnButton = menu_addbutton(this, &back, OnReturnButtonCallBack, this, "profile button", IMC_FILE, __LINE__);
    WGButtonDesc validate = menu_buttondesc(MENU_LOOK_SMALL, IMC_VALIDATE, "GENERIC2");
    m_pValidateButton =
        menu_addbutton(this, &validate, OnValidateButtonCallBack, this, "Validate demo button", IMC_FILE, __LINE__);
    // The knobs must exist before the setters at the end of this method, which write the text and
    // position to them.
    m_pWeightSlider =
        imc_addslider(this, IMC_WEIGHT_KNOB, "MenuSlider", true, OnWeightSliderCallBack, "weight slider button");
    m_pWeightSliderPlus = imc_addslider(this, IMC_WEIGHT_PLUS, "MenuSliderPlus", false, OnWeightSliderPlusCallBack,
                                        "weight plus button");
    m_pWeightSliderMinus = imc_addslider(this, IMC_WEIGHT_MINUS, "MenuSliderMinus", false,
                                         OnWeightSliderMinusCallBack, "weight minus button");
    m_pHeightSlider =
        imc_addslider(this, IMC_HEIGHT_KNOB, "MenuSlider", true, OnHeightSliderCallBack, "height slider button");
    m_pHeightSliderPlus = imc_addslider(this, IMC_HEIGHT_PLUS, "MenuSliderPlus", false, OnHeightSliderPlusCallBack,
                                        "height plus button");
    m_pHeightSliderMinus = imc_addslider(this, IMC_HEIGHT_MINUS, "MenuSliderMinus", false,
                                         OnHeightSliderMinusCallBack, "height minus button");

    // The stored values pass through the same checks as the player's, so a profile with a weight
    // or height outside the limits makes the screen's creation throw. Adding 0.5 before floor
    // absorbs float error in the height: a product of 174.9999 becomes 175.4999 and ends as 175,
    // where cutting off would give 174.
    const PVProfile* profile = PVProfileManager::getsingleton()->GetCurrentProfile();
    SetWeightSliderValue(profile->GetWeight());
    // Rounded: a height stored as centimetres / 100 comes back as the same centimetres.
    SetHeightSliderValue(kq_float_toint(std::floor(profile->GetHeight() * 100.0f + 0.5f)));
}

void PVMenuStateSetIMC::CreateLogos()
{
    WGLabelDesc title = menu_plainlabeldesc(IMC_TITLE, MENU_FONT_BORIS, kq_vector2d(11.0f, 16.0f), "SETNAME1",
                                            MENU_WHITE, ALIGN_LEFT);
    m_pTitleLabel = menu_addwidget<WGLabel>(this, &title, "info bar label !", IMC_FILE, __LINE__);
    m_pWeightSliderBackground = imc_addtrack(this, IMC_WEIGHT_TRACK, "weight slider background");
    m_pHeightSliderBackground = imc_addtrack(this, IMC_HEIGHT_TRACK, "height slider background");
    const kq_vector2d captionFont = {10.0f, 12.0f};
    // The captions come from text ids, so the text pointer is null.
    m_pHeightCaption = imc_addlabel(this, IMC_HEIGHT_CAPTION, captionFont, "PROFIL4", nullptr, ALIGN_LEFT);
    m_pWeightCaption = imc_addlabel(this, IMC_WEIGHT_CAPTION, captionFont, "PROFIL5", nullptr, ALIGN_LEFT);
    const kq_vector2d scaleFont = {8.0f, 10.0f};
    for (int i = 0; i < HEIGHT_SCALE_LABELS; ++i) {
        const tmenuplace place = {"Height_Label", IMC_HEIGHT_SCALE_X[i], 127.5f, 0, 30, 10};
        m_pHeightScaleLabels[i] = imc_addlabel(this, place, scaleFont, nullptr, IMC_HEIGHT_TEXTS[i], ALIGN_CENTER);
    }
    for (int i = 0; i < WEIGHT_SCALE_LABELS; ++i) {
        const tmenuplace place = {"Weight_Label", IMC_WEIGHT_SCALE_X[i], 195.1f, 0, 30, 10};
        m_pWeightScaleLabels[i] = imc_addlabel(this, place, scaleFont, nullptr, IMC_WEIGHT_TEXTS[i], ALIGN_CENTER);
    }
}

void PVMenuStateSetIMC::InitState()
{
    // The buttons passed to the slide are null until CreateButtons has run, so the screen is
    // created first.
    menu_createscreen(this, "MenuSetIMCScreen");
    menu_slidebackandvalidate(this, m_pReturnButton, m_pValidateButton)->Start();
    // Both drags start released, so a knob follows the pointer only after a press on it here.
    m_bHeightSliderHeld = 0;
    m_bWeightSliderHeld = 0;
    ShowInfoBar(WGSubTitle::getsingleton()->GetUnicodeFromID("IMC1"));
}

void PVMenuStateSetIMC::SetWeightSliderValue(int weight)
{
    // Checked before anything is stored, so a rejected weight leaves the number and the knob
    // unchanged.
    if (weight < WEIGHT_MIN || weight > WEIGHT_MAX)
        throw PVException("Not a valid weight value : mouhahaha !!", IMC_FILE, __LINE__);
    m_iWeight = weight;
    // The text is rebuilt from empty each time because the calls after it append: 72 becomes "72"
    // and then "72 kg".
    kq_unicode::clear(m_sWeightText);
    kq_unicode::appenddec(m_sWeightText, weight);
    imc_appendtext(m_sWeightText, " kg");
    menu_sliderknobshow(m_pWeightSlider, m_sWeightText, menu_sliderknobx(weight, WEIGHT_MIN, IMC_WEIGHT_RANGE));
}

void PVMenuStateSetIMC::SetHeightSliderValue(int height)
{
    if (height < HEIGHT_MIN || height > HEIGHT_MAX)
        throw PVException("Not a valid height value : mouhahaha !!", IMC_FILE, __LINE__);
    m_iHeight = height;
    kq_unicode::clear(m_sHeightText);
    // Below one metre the height is shown in centimetres: 95 becomes "95 cm".
    if (height < 100) {
        kq_unicode::appenddec(m_sHeightText, height);
        imc_appendtext(m_sHeightText, " cm");
    } else {
        // From 100 up, the number is split into metres and centimetres: 175 gives 1 and 75, shown
        // as "1,75 m".
        kq_unicode::appenddec(m_sHeightText, height / 100);
        // The zero is added by hand for remainders below 10, as the number alone would have one
        // digit: 205 gives "2", ",0", "5", so "2,05 m" and not "2,5 m".
        imc_appendtext(m_sHeightText, height % 100 < 10 ? ",0" : ",");
        kq_unicode::appenddec(m_sHeightText, height % 100);
        imc_appendtext(m_sHeightText, " m");
    }
    menu_sliderknobshow(m_pHeightSlider, m_sHeightText, menu_sliderknobx(height, HEIGHT_MIN, IMC_HEIGHT_RANGE));
}

void PVMenuStateSetIMC::UpdateState()
{
    // Here t is the pointer's share of the track, 0 at the left end and 1 at the right, which give
    // HEIGHT_MIN and HEIGHT_MAX. It must stay within 0 to 1, as the setter throws beyond the
    // limits.
    if (m_bHeightSliderHeld == 1) {
        const float t = (menu_sliderpointerx(m_pHeightSlider) - MENU_SLIDER_LEFT) / MENU_SLIDER_SPAN;
        SetHeightSliderValue(HEIGHT_MIN + kq_float_toint(static_cast<float>(IMC_HEIGHT_RANGE) * t));
    }
    if (m_bWeightSliderHeld == 1) {
        const float t = (menu_sliderpointerx(m_pWeightSlider) - MENU_SLIDER_LEFT) / MENU_SLIDER_SPAN;
        SetWeightSliderValue(WEIGHT_MIN + kq_float_toint(static_cast<float>(IMC_WEIGHT_RANGE) * t));
    }
    // One release ends either drag, since both are held with the same button. It is tested after
    // the values are updated, so the position at the moment of release is still taken.
    if (WGInput::getsingleton()->GetButtonState(0, WGInput::BUTTON_A) == WGInput::BUTTON_JUST_RELEASED) {
        m_bHeightSliderHeld = 0;
        m_bWeightSliderHeld = 0;
    }
}

int PVMenuStateSetIMC::OnReturnButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                              void* state)
{
    // Goes back to the age screen without writing the weight or height to the profile.
    if (imc_pressed(widget, event, button)) menu_changestate(imc_state(state), new PVMenuStateSetAge());
    return 1;
}

int PVMenuStateSetIMC::OnValidateButtonCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                void* state)
{
    if (!imc_pressed(widget, event, button)) return 1;
    PVMenuStateSetIMC* imc = imc_state(state);
    PVProfile* profile = PVProfileManager::getsingleton()->GetCurrentProfile();
    // Centimetres become metres: 175 is stored as 1.75, the form CreateButtons converts back when
    // the screen is opened again. Both values are already within their limits, because the setters
    // let no others through.
    profile->SetHeight(static_cast<float>(imc->m_iHeight) / 100.0f);
    profile->SetWeight(imc->m_iWeight);
    menu_changestate(imc, new PVMenuStateChooseAvatar());
    return 1;
}

int PVMenuStateSetIMC::OnWeightSliderCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                              void* state)
{
    // The weight itself does not change on the press; UpdateState takes it from the pointer while
    // the flag is 1.
    if (imc_pressed(widget, event, button)) imc_state(state)->m_bWeightSliderHeld = 1;
    return 1;
}

int PVMenuStateSetIMC::OnHeightSliderCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                              void* state)
{
    if (imc_pressed(widget, event, button)) imc_state(state)->m_bHeightSliderHeld = 1;
    return 1;
}

int PVMenuStateSetIMC::OnWeightSliderPlusCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                  void* state)
{
    // The four step callbacks differ only in the last two arguments: true picks the weight and
    // false the height, and the delta is 1 or -1.
    return imc_step(widget, event, button, state, true, 1);
}

int PVMenuStateSetIMC::OnWeightSliderMinusCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                   void* state)
{
    return imc_step(widget, event, button, state, true, -1);
}

int PVMenuStateSetIMC::OnHeightSliderPlusCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                  void* state)
{
    return imc_step(widget, event, button, state, false, 1);
}

int PVMenuStateSetIMC::OnHeightSliderMinusCallBack(WGWidget* widget, WGEventType event, WGInput::eButtons button,
                                                   void* state)
{
    return imc_step(widget, event, button, state, false, -1);
}
