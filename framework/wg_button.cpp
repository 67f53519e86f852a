/*
 * Builds a clickable widget from a state-dependent image and an optional text, and on top of it a
 * check box that swaps both between two looks. Create copies the descriptor and makes the parts;
 * after that, moves, colours and effects go from the button to whichever parts exist, so either
 * pointer may be null. The label's place is computed from the measured text and the alignment, so
 * it is worked out again after a move or a text change. The sprite names are shared state: events
 * and Render pick the one for the current state, and the check box changes its look by rewriting
 * them.
 */
#include "framework/wg_button.h"
#include "framework/wg_checkboxv2.h"

#include <string>

#include "framework/wg_font.h"
#include "framework/wg_image.h"
#include "framework/wg_label.h"
#include "framework/wg_subtitle.h"
#include "framework/wg_utils.h"

namespace {

// The image follows a scaling at a quarter of the speed, the label on its own at full speed.
constexpr float BUTTON_SLOWSCALE = 0.25f;

// Field names end in the widget's index: the stem "FontSize_" with index 3 gives "FontSize_3".
std::string button_key(const char* stem, int index) { return stem + std::to_string(index); }

// An absent text becomes an empty one. SetTextFromID builds a std::string from the result, which
// must not be done from a null pointer.
const char* button_textorempty(const char* text) { return text != nullptr ? text : ""; }

uint16_t* button_textofid(const char* id) { return WGSubTitle::getsingleton()->GetUnicodeFromID(id); }

// The ratio of the target to the current size; an axis of size 0 keeps its ratio 1, which would
// otherwise send the label's characters after an infinite size.
float button_ratio(float target, float current) { return current != 0.0f ? target / current : 1.0f; }

} // namespace

WGButton::WGButton()
{
    for (kq_string& name : m_sSpriteNames) name.copy("");
    m_eAlign = E_CENTER_LEFT;
}

// Either part may be null, which delete accepts.
WGButton::~WGButton()
{
    delete m_pButtonLabel;
    delete m_pButtonImage;
}

// Goes in order through the base widget, the image, the label and the growth to the label's size.
// Each part is stored in its member before its own Create runs, so when that fails and 0 is
// returned the destructor still frees it. desc must really point to a WGButtonDesc, since the cast
// is not checked.
int WGButton::Create(WGWidgetDesc* desc)
{
    if (WGWidget::Create(desc) == 0) return 0;
    auto* d = static_cast<WGButtonDesc*>(desc);
    m_eAlign = d->eAlign;
    const kq_string* sprites[E_STATE_COUNT] = {&d->sUnfocusedSpriteName, &d->sFocusedSpriteName,
                                               &d->sActivatedSpriteName, &d->sDisabledSpriteName};
    // One non-empty name is enough to get an image. With four empty names none is made, and
    // SetSprite will not add one afterwards.
    bool anySprite = false;
    for (int state = 0; state < E_STATE_COUNT; ++state) {
        m_sSpriteNames[state].copy(*sprites[state]);
        anySprite = anySprite || m_sSpriteNames[state] != "";
    }
    m_vScaleIncrementOnHover = d->vScaleIncrementOnHover;
    if (anySprite) {
        WGImageDesc image;
        image.vPosition = kq_vector3d(m_fXPos, m_fYPos, m_fZPos);
        image.vDimension = GetDimension();
        image.sName.copy("ImageButton_");
        image.sName.append(m_sName);
        image.sSpriteName.copy(m_sSpriteNames[E_UNFOCUSED]);
        image.oColor = d->oBorderColor;
        image.iRenderType = WG_RENDER_MAPALPHA;
        m_pButtonImage = new WGImage();
        if (m_pButtonImage->Create(&image) == 0) return 0;
        m_pButtonImage->SetEnabled(0);
    }
    if (d->sLabel != nullptr || d->sID != nullptr) {
        WGFont* fonts = WGFont::getsingleton();
        // The font gets the label's size first because the width below is measured with it. A
        // direct text wins over an id when both are given.
        fonts->SetFontSize(d->sFontName, d->vFontSize.x, d->vFontSize.y);
        const uint16_t* text = d->sLabel != nullptr ? d->sLabel : button_textofid(d->sID);
        const float width = fonts->GetUnicodeTextPixelSize(d->sFontName, text, d->fSymbolSpacing);
        const kq_vector2d at = GetLabelPosition(kq_vector2d(width, d->vFontSize.y), m_eAlign, 0);
        WGLabelDesc label;
        label.sName.copy("LabelButton_");
        label.sName.append(m_sName);
        label.sLabel = d->sLabel;
        label.sID = d->sID;
        label.sFontName.copy(d->sFontName);
        label.vPosition = kq_vector3d(at.x, at.y, m_fZPos);
        label.vDimension = d->iMultiline == 1 ? d->vLabelDimension : GetDimension();
        label.vFontSize = d->vFontSize;
        label.oColor = d->oTextColor;
        label.iMultiline = d->iMultiline;
        label.eAlignment = d->eAlignment;
        label.fSymbolSpacing = d->fSymbolSpacing;
        m_pButtonLabel = new WGLabel();
        if (m_pButtonLabel->Create(&label) == 0) return 0;
        // The button grows to cover its label but does not shrink to it: 100 wide with a label of
        // 140 becomes 140, with a label of 60 it stays 100.
        if (m_pButtonLabel->GetWidth() > m_fWidth) m_fWidth = m_pButtonLabel->GetWidth();
        if (m_pButtonLabel->GetHeight() > m_fHeight) m_fHeight = m_pButtonLabel->GetHeight();
        m_pButtonLabel->SetEnabled(0);
    }
    // Taken last, so that the initial dimension includes the growth made for the label.
    m_vInitialPosition = GetPosition();
    m_vInitialDimension = GetDimension();
    return 1;
}

// Reads each value under its stem plus the index. The id is kept as the pointer the lookup
// returned, while the font and sprite names are copied, an absent one as empty, which Create then
// counts as no sprite.
void WGButton::FillWidgetDescFromField(kq_tfield* field, WGWidgetDesc* desc, int index)
{
    auto* d = static_cast<WGButtonDesc*>(desc);
    d->sID = WGUtils::GetStringFromField(field, button_key("ID_", index).c_str());
    d->sFontName.copy(button_textorempty(WGUtils::GetStringFromField(field, button_key("FontName_", index).c_str())));
    const std::string size = button_key("FontSize_", index);
    d->vFontSize = kq_vector2d(WGUtils::GetFloatFromField(field, size.c_str(), 0),
                               WGUtils::GetFloatFromField(field, size.c_str(), 1));
    const struct {
        const char* stem;
        kq_string* name;
    } sprites[] = {{"UnfocusedSpriteName_", &d->sUnfocusedSpriteName},
                   {"FocusedSpriteName_", &d->sFocusedSpriteName},
                   {"ActivatedSpriteName_", &d->sActivatedSpriteName},
                   {"DisabledSpriteName_", &d->sDisabledSpriteName}};
    for (const auto& sprite : sprites)
        sprite.name->copy(button_textorempty(WGUtils::GetStringFromField(field, button_key(sprite.stem, index).c_str())));
    WGWidget::FillWidgetDescFromField(field, desc, index);
}

// The name is looked up from the state at the time of the call, so a new state or a rewritten name
// shows up at the next call, at the latest in Render.
void WGButton::ShowStateSprite()
{
    if (m_pButtonImage != nullptr) m_pButtonImage->SetSprite(m_sSpriteNames[m_eState].getstrbuffer());
}

int WGButton::Render()
{
    // Done before the visibility test, so that a hidden button's image also keeps up with the
    // state.
    ShowStateSprite();
    if (m_iIsVisible == 0) return 1;
    if (m_pButtonLabel != nullptr) m_pButtonLabel->Render();
    if (m_pButtonImage != nullptr) m_pButtonImage->Render();
    return 1;
}

void WGButton::Update()
{
    // The frame that ends a resize places the label at the final size too.
    const bool resizing = m_iScaleEffect == 1;
    WGWidget::Update();
    if (m_pButtonImage != nullptr) m_pButtonImage->Update();
    if (m_pButtonLabel != nullptr) m_pButtonLabel->Update();
    // The label is placed after all three have advanced, since its place depends on the button and
    // on its own character size.
    if (resizing) ReplaceLabel();
}

int WGButton::OnEvent(WGEventType event, WGInput::eButtons button)
{
    // The base class handles the event first, so that the sprite is chosen from the state it
    // leaves behind. When it does not return 1, the sprite is left alone.
    if (WGWidget::OnEvent(event, button) != 1) return 0;
    ShowStateSprite();
    return 1;
}

// The label's place inside the button for that text at the label's size.
void WGButton::PlaceLabel(const uint16_t* text)
{
    WGLabel* label = m_pButtonLabel;
    WGFont* fonts = WGFont::getsingleton();
    const kq_vector2d size = label->GetCurrentCharSize();
    fonts->SetFontSize(label->m_iCurrentFontIndex, size.x, size.y);
    const float width = fonts->GetUnicodeTextPixelSize(label->m_iCurrentFontIndex, text, label->m_fSymbolSpacing);
    label->MoveTo(GetLabelPosition(kq_vector2d(width, size.y), m_eAlign, label->m_iMultiline));
}

void WGButton::SetText(uint16_t* text)
{
    if (m_pButtonLabel == nullptr) return;
    // The place is worked out from the text passed in, because the label still holds the old one
    // at this point. ReplaceLabel passes the label's own text, so the pointer may be the one the
    // label already has.
    PlaceLabel(text);
    m_pButtonLabel->SetText(text, 1, 0, -1.0f);
}

void WGButton::SetTextFromID(const char* id)
{
    if (m_pButtonLabel == nullptr) return;
    // A copy is taken because SetFontSize passes the label's own m_sID, which must stay readable
    // while the label takes the id again.
    const std::string whole = button_textorempty(id);
    PlaceLabel(button_textofid(whole.c_str()));
    m_pButtonLabel->SetTextFromID(whole.c_str(), 1, 0, -1.0f);
}

// The label set again with its current text, so that it follows the button.
void WGButton::ReplaceLabel()
{
    if (m_pButtonLabel != nullptr) SetText(m_pButtonLabel->GetText());
}

uint16_t* WGButton::GetText() { return m_pButtonLabel != nullptr ? m_pButtonLabel->GetText() : nullptr; }

char* WGButton::GetID() { return m_pButtonLabel != nullptr ? m_pButtonLabel->m_sID : nullptr; }

// Only the stored name changes here; the image takes it at the next ShowStateSprite. A state
// outside the table is ignored, which keeps the index in range, and a null name is stored as
// empty.
void WGButton::SetSprite(const char* name, WidgetState state)
{
    if (state >= E_UNFOCUSED && state < E_STATE_COUNT) m_sSpriteNames[state].copy(button_textorempty(name));
}

void WGButton::SetSpriteAllState(const char* name)
{
    for (kq_string& sprite : m_sSpriteNames) sprite.copy(button_textorempty(name));
}

// Colours the image alone; SetColor colours the button and both parts.
void WGButton::SetBackGroundColor(Color color)
{
    if (m_pButtonImage != nullptr) m_pButtonImage->SetColor(color);
}

void WGButton::SetTextColor(Color color)
{
    if (m_pButtonLabel != nullptr) m_pButtonLabel->SetColor(color);
}

void WGButton::SetFontSize(kq_vector2d size)
{
    if (m_pButtonLabel == nullptr) return;
    m_pButtonLabel->SetFontSize(size);
    // A label made from an id has no text of its own: it is laid out with the id's text.
    if (m_pButtonLabel->m_sID[0] != '\0')
        SetTextFromID(m_pButtonLabel->m_sID);
    else
        ReplaceLabel();
}

void WGButton::ScaleImageOnly(kq_vector2d size, float speed)
{
    // The three-float form: the vector one would come back to this button's own scaling.
    WGWidget::Scale(size.x, size.y, speed);
    if (m_pButtonImage != nullptr) m_pButtonImage->Scale(size, speed);
}

void WGButton::Resize(kq_vector2d size)
{
    WGWidget::Resize(size);
    if (m_pButtonImage != nullptr) m_pButtonImage->Resize(size);
}

// Create leaves both parts disabled, so a later call here is what enables them together with the
// button.
void WGButton::SetEnabled(int enabled)
{
    WGWidget::SetEnabled(enabled);
    if (m_pButtonLabel != nullptr) m_pButtonLabel->SetEnabled(enabled);
    if (m_pButtonImage != nullptr) m_pButtonImage->SetEnabled(enabled);
}

void WGButton::SetColor(Color color)
{
    WGWidget::SetColor(color);
    if (m_pButtonImage != nullptr) m_pButtonImage->SetColor(color);
    if (m_pButtonLabel != nullptr) m_pButtonLabel->SetColor(color);
}

void WGButton::SetRenderType(int type)
{
    WGWidget::SetRenderType(type);
    if (m_pButtonImage != nullptr) m_pButtonImage->SetRenderType(type);
    if (m_pButtonLabel != nullptr) m_pButtonLabel->SetRenderType(type);
}

// The button moves first, because ReplaceLabel then aligns the text inside its new rectangle.
// Giving the label x and y directly would lose the alignment.
void WGButton::MoveTo(float x, float y)
{
    WGWidget::MoveTo(x, y);
    if (m_pButtonImage != nullptr) m_pButtonImage->MoveTo(x, y);
    ReplaceLabel();
}

// The image is centred by the same call instead of taking the button's x, since its width can
// differ once Create has widened the button around its label.
void WGButton::HCenterTo(float x, float w)
{
    WGWidget::HCenterTo(x, w);
    if (m_pButtonImage != nullptr) m_pButtonImage->HCenterTo(x, w);
    ReplaceLabel();
}

void WGButton::HCenterTo(WGWidget* other)
{
    WGWidget::HCenterTo(other);
    if (m_pButtonImage != nullptr) m_pButtonImage->HCenterTo(other);
    ReplaceLabel();
}

void WGButton::VCenterTo(float y, float h)
{
    WGWidget::VCenterTo(y, h);
    if (m_pButtonImage != nullptr) m_pButtonImage->VCenterTo(y, h);
    ReplaceLabel();
}

void WGButton::VCenterTo(WGWidget* other)
{
    WGWidget::VCenterTo(other);
    if (m_pButtonImage != nullptr) m_pButtonImage->VCenterTo(other);
    ReplaceLabel();
}

void WGButton::UpdateInitialPosition()
{
    WGWidget::UpdateInitialPosition();
    if (m_pButtonImage != nullptr) m_pButtonImage->UpdateInitialPosition();
    if (m_pButtonLabel != nullptr) m_pButtonLabel->UpdateInitialPosition();
}

// The label keeps its offset from the image (from the button without one).
void WGButton::Translate(float x, float y, float speed)
{
    WGWidget::Translate(x, y, speed);
    // Read before the image's own Translate, so that the offset is taken from where it stands now.
    // With the image at (100, 50), the label at (120, 60) and a target of (300, 50), the label is
    // sent to (320, 60).
    const kq_vector2d from = m_pButtonImage != nullptr ? m_pButtonImage->GetPosition() : GetPosition();
    if (m_pButtonImage != nullptr) m_pButtonImage->Translate(x, y, speed);
    if (m_pButtonLabel != nullptr)
        m_pButtonLabel->Translate(x + m_pButtonLabel->GetX() - from.x, y + m_pButtonLabel->GetY() - from.y, speed);
}

// Both parts are first given their initial dimension as target. The image is then sent to the
// requested size at full speed and the label to a matching character size at a quarter of it.
// Without an image there is no ratio to take, so the label gets the first call only.
void WGButton::Scale(float width, float height, float speed)
{
    WGWidget::Scale(width, height, speed);
    if (m_pButtonLabel != nullptr) m_pButtonLabel->Scale(m_pButtonLabel->m_vInitialDimension, speed);
    if (m_pButtonImage == nullptr) return;
    m_pButtonImage->Scale(m_pButtonImage->m_vInitialDimension, speed * BUTTON_SLOWSCALE);
    const kq_vector2d current = m_pButtonImage->GetDimension();
    // The ratio uses the image's size at this moment, not its initial one: a target width of 200
    // with the image at 100 gives 2, and characters 20 wide are sent towards 40.
    const kq_vector2d ratio(button_ratio(width, current.x), button_ratio(height, current.y));
    m_pButtonImage->Scale(width, height, speed);
    if (m_pButtonLabel == nullptr) return;
    const kq_vector2d c = m_pButtonLabel->GetCurrentCharSize();
    m_pButtonLabel->Scale(c.x * ratio.x, c.y * ratio.y, speed * BUTTON_SLOWSCALE);
}

// The effect is carried by the parts alone; the base widget's Blink is not called.
void WGButton::Blink(float period, int alpha)
{
    if (m_pButtonImage != nullptr) m_pButtonImage->Blink(period, alpha);
    if (m_pButtonLabel != nullptr) m_pButtonLabel->Blink(period, alpha);
}

// desc must really point to a WGCheckBoxV2Desc. Ids and sprite names are copied, but the two label
// texts are kept as pointers and have to outlive the check box. A state other than E_CHECKED gets
// the unchecked look.
int WGCheckBoxV2::Create(WGButtonDesc* desc)
{
    auto* d = static_cast<WGCheckBoxV2Desc*>(desc);
    m_sCheckedID.copy(button_textorempty(d->sCheckedID));
    m_sUncheckedID.copy(button_textorempty(d->sUncheckedID));
    m_sCheckedLabel = d->sCheckedLabel;
    m_sUncheckedLabel = d->sUncheckedLabel;
    m_sCheckedSpriteName.copy(button_textorempty(d->sCheckedSpriteName));
    m_sUncheckedSpriteName.copy(button_textorempty(d->sUncheckedSpriteName));
    m_iState = d->iState;
    const bool checked = m_iState == E_CHECKED;
    kq_string& id = checked ? m_sCheckedID : m_sUncheckedID;
    kq_string& sprite = checked ? m_sCheckedSpriteName : m_sUncheckedSpriteName;
    // Worked on as a copy, so the caller's descriptor keeps its own id, label and sprites.
    WGButtonDesc button(*desc);
    // An empty id has to become null, because WGButton::Create makes a label as soon as either
    // pointer is set.
    button.sID = id != "" ? id.getstrbuffer() : nullptr;
    button.sLabel = checked ? m_sCheckedLabel : m_sUncheckedLabel;
    for (kq_string* name : {&button.sUnfocusedSpriteName, &button.sFocusedSpriteName, &button.sActivatedSpriteName})
        name->copy(sprite);
    if (WGButton::Create(&button) == 0) return 0;
    // WGButton::Create prefers the direct text when both are given, ShowLook the id, so this call
    // settles which text is shown.
    ShowLook(checked ? E_CHECKED : E_UNCHECKED);
    return 1;
}

// The state's text in the label and its sprite in the image.
void WGCheckBoxV2::ShowLook(eStateCheckBox state)
{
    kq_string& id = state == E_CHECKED ? m_sCheckedID : m_sUncheckedID;
    uint16_t* text = state == E_CHECKED ? m_sCheckedLabel : m_sUncheckedLabel;
    // With neither an id nor a text for the state, the label keeps what it had.
    if (m_pButtonLabel != nullptr) {
        if (id != "")
            SetTextFromID(id.getstrbuffer());
        else if (text != nullptr)
            SetText(text);
    }
    if (m_pButtonImage != nullptr) m_pButtonImage->SetSprite(m_sSpriteNames[E_UNFOCUSED].getstrbuffer());
}

// Switches the look only for a valid state that differs from the current one; otherwise it just
// puts the stored sprite back in the image.
void WGCheckBoxV2::ChangeState(eStateCheckBox state)
{
    if ((state == E_UNCHECKED || state == E_CHECKED) && state != m_iState) {
        m_iState = state;
        kq_string& sprite = state == E_CHECKED ? m_sCheckedSpriteName : m_sUncheckedSpriteName;
        // Relies on the unfocused, focused and activated states being consecutive. The disabled
        // sprite is left as it was. The slots must be filled before ShowLook, which reads the
        // unfocused one.
        for (int look = E_UNFOCUSED; look <= E_ACTIVATED; ++look) m_sSpriteNames[look].copy(sprite);
        ShowLook(state);
        return;
    }
    if (m_pButtonImage != nullptr) m_pButtonImage->SetSprite(m_sSpriteNames[E_UNFOCUSED].getstrbuffer());
}

int WGCheckBoxV2::OnEvent(WGEventType event, WGInput::eButtons button)
{
    if (WGButton::OnEvent(event, button) != 1) return 0;
    // Toggles once per press of A, and only when the button accepted the event. A state that is
    // not E_CHECKED goes to E_CHECKED.
    if (event == E_EVENT_BUTTON_JUST_PRESSED && button == WGInput::BUTTON_A)
        ChangeState(m_iState == E_CHECKED ? E_UNCHECKED : E_CHECKED);
    return 1;
}

void WGCheckBoxV2::ChangeAllSpriteCheck(const char* name)
{
    m_sCheckedSpriteName.copy(button_textorempty(name));
    m_sUncheckedSpriteName.copy(button_textorempty(name));
    ChangeState(static_cast<eStateCheckBox>(m_iState));
}
