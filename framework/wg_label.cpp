/*
 * Shows one text, given directly or found by its subtitle id, through the shared font registry.
 * Whenever text or font size changes, the text is measured again to give the widget its size, and
 * the centre point is worked out from that. Rendering sets the font's size, depth, slant and
 * spacing, moves the fade on by a step, prints the text with its optional shadow and puts the font
 * state back. That state is shared with other users of the fonts, so measuring too has to set the
 * size first.
 */
#include "framework/wg_label.h"

#include <string>

#include "engine/core/kq_str.h"
#include "engine/core/kq_types.h"
#include "engine/image/kq_font.h"
#include "engine/kernel/kq_driver.h"
#include "framework/wg_font.h"
#include "framework/wg_subtitle.h"
#include "framework/wg_timer.h"
#include "framework/wg_utils.h"

namespace {

// The GUI space's width, on which `HCenter` centres.
constexpr float LABEL_GUIWIDTH = 256.0f;
// The alpha here is replaced by the label's own when printing.
constexpr Color LABEL_SHADOWCOLOR = {50, 50, 50, 255};
// A display duration of exactly this value means that no display timer is started.
constexpr float LABEL_PERMANENT = -1.0f;

WGFont* label_fonts() { return WGFont::getsingleton(); }

uint16_t* label_textofid(const char* id) { return WGSubTitle::getsingleton()->GetUnicodeFromID(id); }

std::string label_key(const char* stem, int index) { return stem + std::to_string(index); }

kq_vector2d label_add(kq_vector2d a, kq_vector2d b) { return {a.x + b.x, a.y + b.y}; }

} // namespace

WGLabel::WGLabel()
{
    // The same value GetFontIndex gives for an unknown name, so a label not yet created measures
    // and prints nothing.
    m_iCurrentFontIndex = -1;
    m_eAnimationType = NO_ANIM;
    m_vAnimationFactor = kq_vector2d(1.0f, 1.0f);
    m_fFadeSpeed = 0.5f;
    m_eAlignment = ALIGN_LEFT;
}

WGLabel::~WGLabel()
{
    delete m_pTimer;
    delete m_pAnimationTimer;
}

void WGLabel::KeepID(const char* id)
{
    // Emptied first, so a null id leaves an empty one. The terminator moves along with each
    // character, so the copy is terminated at every step, and an id longer than ID_SIZE - 1 is
    // cut.
    kq_str_copy(m_sID, "");
    if (id == nullptr) return;
    for (int i = 0; i < ID_SIZE - 1 && id[i] != '\0'; ++i) {
        m_sID[i] = id[i];
        m_sID[i + 1] = '\0';
    }
}

void WGLabel::UpdateCentrePoint() { m_vLabelCenterPoint = kq_vector2d(m_fXPos + m_fWidth / 2.0f, m_fYPos + m_fHeight / 2.0f); }

void WGLabel::MakeAnimationTimer()
{
    // Lets Create and SetText both ask for the timer without replacing one that is already there.
    if (m_pAnimationTimer != nullptr) return;
    m_pAnimationTimer = new WGTimer();
    m_pAnimationTimer->Init(m_fAnimationSpeed, 0, 1, "", 0, nullptr, nullptr, nullptr, nullptr);
}

int WGLabel::Create(WGWidgetDesc* desc)
{
    WGWidget::Create(desc);
    auto* d = static_cast<WGLabelDesc*>(desc);
    // Exactly one of text and id has to be given; with both or neither the label fails, after the
    // base part has been created.
    if ((d->sLabel != nullptr) == (d->sID != nullptr)) return 0;
    KeepID(d->sID);
    m_pLabel = d->sLabel;
    m_sFontName.copy(d->sFontName);
    m_iSpaceBetweenWords = d->iSpaceBetweenWords;
    m_iFadeInEffect = d->iFadeIn;
    m_fFadeSpeed = d->fFadeSpeed;
    m_eAlignment = d->eAlignment;
    m_vFontSize = d->vFontSize;
    m_iMultiline = d->iMultiline;
    m_fItalicOffset = d->fItalicOffset;
    m_fSymbolSpacing = d->fSymbolSpacing;
    m_iShadow = d->iShadow;
    m_eAnimationType = d->eAnimationType;
    m_fAnimationSpeed = d->fAnimationSpeed;
    m_vAnimationFactor = d->vAnimationFactor;
    // An unregistered font gives -1, with which the text measures 0 wide and prints nothing.
    m_iCurrentFontIndex = label_fonts()->GetFontIndex(m_sFontName);
    if (d->fDisplayDuration != LABEL_PERMANENT && m_pTimer == nullptr) {
        // Started with the widget's other timers.
        m_pTimer = new WGTimer();
        m_pInnerTimers->append(m_pTimer);
        m_pTimer->Init(d->fDisplayDuration, 0, 1, m_sName.getstrbuffer(), 0, nullptr, nullptr, nullptr, nullptr);
    }
    if (m_pLabel == nullptr) m_pLabel = label_textofid(d->sID);
    // The fade in starts from full transparency, and Render raises the alpha from there.
    if (m_iFadeInEffect == 1) m_oColor.m_iAlpha = 0;
    // Needs the font index, the font size and the text set above. The initial dimension is stored
    // after it so that it holds the measured size.
    AdaptWidthAndHeight();
    UpdateCentrePoint();
    m_vInitialPosition = GetPosition();
    m_vInitialDimension = GetDimension();
    if (m_eAnimationType != NO_ANIM && m_pAnimationTimer == nullptr) {
        MakeAnimationTimer();
        m_pInnerTimers->append(m_pAnimationTimer);
    }
    // The blank width belongs to the engine font, so it reaches every label of that font.
    if (kq_font* font = kq_font::getnamedfont(m_sFontName.getstrbuffer())) font->setspacesizex(m_iSpaceBetweenWords);
    return 1;
}

void WGLabel::FillWidgetDescFromField(kq_tfield* field, WGWidgetDesc* desc, int index)
{
    auto* d = static_cast<WGLabelDesc*>(desc);
    // Only the pointer is stored here; Create copies the characters through KeepID.
    d->sID = WGUtils::GetStringFromField(field, label_key("ID_", index).c_str());
    const char* font = WGUtils::GetStringFromField(field, label_key("FontName_", index).c_str());
    d->sFontName.copy(font != nullptr ? font : "");
    const std::string size = label_key("FontSize_", index);
    d->vFontSize = kq_vector2d(WGUtils::GetFloatFromField(field, size.c_str(), 0),
                               WGUtils::GetFloatFromField(field, size.c_str(), 1));
    // One Params_ field holds nine values by position: alignment, multiline, italic offset, symbol
    // spacing, shadow, animation type, animation speed, and the animation factor's x and y.
    const std::string params = label_key("Params_", index);
    const char* p = params.c_str();
    d->eAlignment = static_cast<AlignType>(WGUtils::GetIntFromField(field, p, 0));
    d->iMultiline = WGUtils::GetIntFromField(field, p, 1);
    d->fItalicOffset = WGUtils::GetFloatFromField(field, p, 2);
    d->fSymbolSpacing = WGUtils::GetFloatFromField(field, p, 3);
    d->iShadow = WGUtils::GetIntFromField(field, p, 4);
    d->eAnimationType = static_cast<eWidgetAnimType>(WGUtils::GetIntFromField(field, p, 5));
    d->fAnimationSpeed = WGUtils::GetFloatFromField(field, p, 6);
    d->vAnimationFactor = kq_vector2d(WGUtils::GetFloatFromField(field, p, 7), WGUtils::GetFloatFromField(field, p, 8));
    WGWidget::FillWidgetDescFromField(field, desc, index);
}

void WGLabel::AdaptWidthAndHeight()
{
    WGFont* fonts = label_fonts();
    const kq_vector2d size = label_add(m_vFontSize, m_vFontSizeOffset);
    // The registry measures with the font's current size, which another label may have changed, so
    // it is set before either measurement.
    fonts->SetFontSize(m_iCurrentFontIndex, size.x, size.y);
    if (m_iMultiline == 1) {
        // A wrapped label keeps the width it was given.
        m_fHeight = fonts->GetHeightText(m_iCurrentFontIndex, m_pLabel, kq_float_toint(m_fWidth));
        return;
    }
    // A label on one line takes its width from the text and its height from the font size, while
    // its position stays, so a longer text grows to the right.
    m_fWidth = fonts->GetUnicodeTextPixelSize(m_iCurrentFontIndex, m_pLabel, m_fSymbolSpacing);
    m_fHeight = size.y;
}

void WGLabel::SetText(uint16_t* text, int visible, int fadeIn, float displayDuration)
{
    // The text is not copied, so it has to stay alive as long as the label shows it.
    m_pLabel = text;
    if (displayDuration != LABEL_PERMANENT) {
        if (m_pTimer == nullptr) m_pTimer = new WGTimer();
        m_pTimer->Init(displayDuration, 0, 1, m_sName.getstrbuffer(), 0, nullptr, nullptr, nullptr, nullptr);
        m_pTimer->Start();
    } else {
        // A permanent text cancels the countdown of the one before and undoes a fade that may have
        // left the alpha low.
        if (m_pTimer != nullptr) m_pTimer->Reset();
        m_oColor.m_iAlpha = 255;
    }
    // Has to come before the fade check, which reads the new visibility. A label hidden with a
    // fade keeps its alpha, so Render can lower it step by step instead of cutting the text off.
    SetVisible(visible);
    m_iFadeInEffect = fadeIn;
    if (fadeIn == 1 && m_iIsVisible != 0) m_oColor.m_iAlpha = 0;
    AdaptWidthAndHeight();
    UpdateCentrePoint();
    if (m_eAnimationType != NO_ANIM) {
        MakeAnimationTimer();
        // Starts the animation over for the new text, even if the timer was already running.
        m_pAnimationTimer->Restart();
    }
}

void WGLabel::SetTextFromID(const char* id, int visible, int fadeIn, float displayDuration)
{
    // Copied first because the caller may pass the label's own m_sID, which KeepID empties before
    // it reads.
    const std::string whole = id != nullptr ? id : "";
    KeepID(whole.c_str());
    SetText(label_textofid(whole.c_str()), visible, fadeIn, displayDuration);
}

void WGLabel::SetFontSize(kq_vector2d size)
{
    m_vFontSize = size;
    AdaptWidthAndHeight();
    UpdateCentrePoint();
}

void WGLabel::HCenter()
{
    // Uses the measured width, so it has to be called again after a text or size change: a width
    // of 100 gives x = 78, and a width of 56 gives x = 100.
    m_fXPos = (LABEL_GUIWIDTH - m_fWidth) / 2.0f;
    UpdateCentrePoint();
}

void WGLabel::MoveTo(float x, float y)
{
    WGWidget::MoveTo(x, y);
    UpdateCentrePoint();
}

int WGLabel::IsUnderPosition(kq_vector2d p)
{
    // A hidden or disabled label is never under the pointer.
    if (m_iIsEnabled == 0 || m_iIsVisible == 0) return 0;
    const float half = m_fHeight / 2.0f;
    return p.x >= m_fXPos && p.x <= m_fXPos + m_fWidth && p.y >= m_fYPos - half && p.y <= m_fYPos + half ? 1 : 0;
}

int WGLabel::OnEvent(WGEventType event, WGInput::eButtons button)
{
    return WGWidget::OnEvent(event, button) == 1 ? 1 : 0;
}

void WGLabel::SetEnabled(int enabled)
{
    WGWidget::SetEnabled(enabled);
    m_iIsEnabled = enabled;
}

// At the default speed of 0.5 a frame time of 20 gives a step of 10, so a full fade in takes 26
// frames.
int WGLabel::FadeStep() const { return kq_float_toint(m_fFadeSpeed * wg_widget_guiframetime()); }

// Where the engine places the lines for the alignment, from that origin; a justified (or unknown)
// alignment prints at the widget's own position.
kq_vector2d WGLabel::PrintPoint(kq_vector2d origin) const
{
    // The printing position is the line's start, middle or end depending on the alignment. With an
    // origin of 40 and a width of 60 it is 40 for left, 70 for centre and 100 for right.
    switch (m_eAlignment) {
    case ALIGN_LEFT:
        return origin;
    case ALIGN_CENTER:
        return {origin.x + m_fWidth / 2.0f, origin.y};
    case ALIGN_RIGHT:
        return {origin.x + m_fWidth, origin.y};
    default:
        return GetPosition();
    }
}

void WGLabel::PrintWithShadow(kq_vector2d at, float wrapWidth)
{
    WGFont* fonts = label_fonts();
    fonts->PrintUnicode(m_pLabel, at.x, at.y, m_oColor, m_iCurrentFontIndex, wrapWidth, m_eAlignment);
    if (m_iShadow != 1) return;
    Color shadow = LABEL_SHADOWCOLOR;
    // The shadow takes the text's alpha, so both fade together.
    shadow.m_iAlpha = m_oColor.m_iAlpha;
    fonts->PrintUnicode(m_pLabel, at.x + 1.0f, at.y + 1.0f, shadow, m_iCurrentFontIndex, wrapWidth, m_eAlignment);
}

int WGLabel::Render()
{
    WGFont* fonts = label_fonts();
    const kq_vector2d size = label_add(m_vFontSize, m_vFontSizeOffset);
    fonts->SetFontSize(m_iCurrentFontIndex, size.x, size.y);
    fonts->SetDepth(m_iCurrentFontIndex, m_fZPos);
    WGFont::SetItalicOffset(m_fItalicOffset);
    WGFont::SetSymbolSpacing(m_fSymbolSpacing);
    // A scale effect changes the size from frame to frame, so the text is measured again before it
    // is placed.
    if (m_iScaleEffect == 1) AdaptWidthAndHeight();
    if (m_iIsVisible != 0) {
        if (m_iFadeInEffect == 1) {
            // The sum is made in an int and held at 255: 250 plus a step of 10 gives 255, not 260.
            const int alpha = m_oColor.m_iAlpha + FadeStep();
            m_oColor.m_iAlpha = alpha < 256 ? alpha : 255;
        }
        // The extra unit leaves a text measured at exactly m_fWidth some room, so that rounding
        // does not wrap its last word.
        PrintWithShadow(PrintPoint(label_add(GetPosition(), m_vPositionOffset)), m_fWidth + 1.0f);
    } else if (m_iFadeInEffect == 1) {
        // A hidden label with the fade set is still drawn while its alpha falls, and disappears
        // when it reaches 0.
        const int alpha = m_oColor.m_iAlpha - FadeStep();
        m_oColor.m_iAlpha = alpha > 0 ? alpha : 0;
        if (alpha > 0) PrintWithShadow(PrintPoint(GetPosition()), m_fWidth);
    }
    // Puts the shared state back to its defaults, so that text printed next does not inherit this
    // label's size, depth, slant or spacing.
    fonts->SetDefaultFontSize(m_iCurrentFontIndex);
    fonts->SetDepth(m_iCurrentFontIndex, kq_driver::getznearlimit());
    WGFont::SetItalicOffset(0.0f);
    WGFont::SetSymbolSpacing(0.0f);
    return 1;
}
