/*
 * Holds the behaviour shared by the elements of the interface. Create copies a description into
 * the widget and remembers the starting place, size and colour. After that, Update advances the
 * moving and resizing effects on the GUI's clock, while blinking runs from a timer of its own.
 * OnEvent changes the state, the cursor and the sounds first, then lets the user callback decide
 * whether dispatch goes on. The placement functions work on the rectangle's top left corner and
 * share two alignment tables.
 */
#include "framework/wg_widget.h"

#include <cmath>
#include <string>

#include "engine/kernel/kq_driver.h"
#include "framework/wg_app.h"
#include "framework/wg_button.h"
#include "framework/wg_cursor.h"
#include "framework/wg_screenmanager.h"
#include "framework/wg_soundmanager.h"
#include "framework/wg_timer.h"
#include "framework/wg_utils.h"

namespace {

// The screen taken as 255 units across when a widget centres on it.
constexpr float WIDGET_SCREENSIDE = 255.0f;
// Upper limit of the label margin when the text is centred.
constexpr float WIDGET_CENTREDMARGIN = 0.1f;
// Of each alignment, its column (0 left, 1 centred, 2 right) and its row (0 top, 1 centred, 2 bottom).
constexpr int WIDGET_ALIGNCOLUMNS[] = {1, 0, 2, 0, 1, 2, 0, 1, 2};
// Both tables are indexed by the value of E_TEXT_ALIGNMENT and must follow its order: E_TOP_RIGHT
// is 5, which gives column 2 and row 0.
constexpr int WIDGET_ALIGNROWS[] = {1, 1, 1, 0, 0, 0, 2, 2, 2};

// Guards the table lookups against values outside the enumeration.
bool widget_validalign(E_TEXT_ALIGNMENT align) { return align >= E_CENTERED && align <= E_BOTTOM_RIGHT; }

// Buttons and their kinds steer the cursor's look.
bool widget_isbutton(const WGWidget* widget) { return dynamic_cast<const WGButton*>(widget) != nullptr; }

// One step of `value` towards `target`; true once it is there.
bool widget_approach(float& value, float target, float step)
{
    const float distance = target - value;
    // Landing exactly when a step or less remains prevents swinging around the target: from 8.5 to
    // 10 by steps of 1, the value goes to 9.5 and then 10.
    if (std::fabs(distance) <= step) {
        value = target;
        return true;
    }
    value += distance > 0.0f ? step : -step;
    return false;
}

void widget_blinkcallback(WGTimer*, void* userdata)
{
    auto* widget = static_cast<WGWidget*>(userdata);
    Color color = widget->GetColor();
    // An alpha other than 255 returns to 255 first, whatever it was. The change goes through the
    // virtual SetColor, so a kind that overrides it sees each blink.
    color.m_iAlpha = color.m_iAlpha == 255 ? widget->m_iBlinkToAlpha : 255;
    widget->SetColor(color);
}

WGCursor* widget_cursor() { return WGCursor::getsingleton(); }

bool widget_cursorclicked() { return *widget_cursor()->GetCurrentState(0) == E_CLICKED; }

// The key `stem` + index.
std::string widget_key(const char* stem, int index) { return stem + std::to_string(index); }

} // namespace

// Needs the application to exist. A GUI factor of zero stops the move and resize effects.
float wg_widget_guiframetime() { return kq_driver::getftimer() * g_pApp->m_fTimeFactorGUI; }

WGWidgetDesc::WGWidgetDesc() : vPosition(0.0f, 0.0f, kq_driver::getznearlimit()) {}

WGWidget::WGWidget()
{
    m_eState = E_UNFOCUSED;
    m_fZPos = kq_driver::getznearlimit();
    m_oColor = {255, 255, 255, 255};
    m_iRenderType = WG_RENDER_MAPALPHA;
    m_sName.copy("Widget");
    m_iIsVisible = 1;
    m_iIsEnabled = 1;
}

WGWidget::~WGWidget()
{
    if (m_pInnerTimers != nullptr) m_pInnerTimers->free();
    // Deleted apart from the list, because a timer made by Blink before Create isn't in it. Its
    // destructor also takes it off the application's timers, so the blink callback can't reach a
    // destroyed widget.
    delete m_pBlinkTimer;
}

int WGWidget::Create(WGWidgetDesc* desc)
{
    m_fXPos = desc->vPosition.x;
    m_fYPos = desc->vPosition.y;
    m_fZPos = desc->vPosition.z;
    m_fWidth = desc->vDimension.x;
    m_fHeight = desc->vDimension.y;
    m_oColor = desc->oColor;
    m_iRenderType = desc->iRenderType;
    // The sound names are kept as pointers, so their text must outlive the widget.
    m_sEnteredSoundName = desc->sEnteredSoundName;
    m_sExitedSoundName = desc->sExitedSoundName;
    m_sClickedSoundName = desc->sClickedSoundName;
    m_sName.copy(desc->sName);
    // A second Create keeps the existing list and the timers in it.
    if (m_pInnerTimers == nullptr) m_pInnerTimers = kq_xarraytemplate<WGTimer*>::create();
    m_vInitialPosition = kq_vector2d(m_fXPos, m_fYPos);
    m_vInitialDimension = kq_vector2d(m_fWidth, m_fHeight);
    m_oInitialColor = m_oColor;
    return 1;
}

void WGWidget::Update()
{
    // A hidden widget's move or resize waits and resumes when it is shown again.
    if (m_iIsVisible == 0) return;
    const float frame = wg_widget_guiframetime();
    // Speeds are units per millisecond: 0.01 over a 20 ms frame makes a step of 0.2.
    if (m_iScaleEffect == 1) UpdateScale(m_fScaleSpeed * frame);
    if (m_iTranslateEffect == 1) UpdateTranslate(m_fTranslateSpeed * frame);
}

// The size moves towards its target around the widget's centre.
void WGWidget::UpdateScale(float step)
{
    const float width = m_fWidth;
    const bool wide = widget_approach(m_fWidth, m_vScaledSize.x, step);
    // Half of the growth goes to the left: a width going from 10 to 12 moves x by -1. Using the
    // real change rather than the step stays right for the shorter last one.
    m_fXPos -= (m_fWidth - width) * 0.5f;
    const float height = m_fHeight;
    const bool high = widget_approach(m_fHeight, m_vScaledSize.y, step);
    m_fYPos -= (m_fHeight - height) * 0.5f;
    if (wide && high) m_iScaleEffect = 0;
}

void WGWidget::UpdateTranslate(float step)
{
    // Each axis takes the full step, so the path may bend: from (0, 0) to (4, 2) by 1, y arrives
    // after two steps and x after four.
    const bool x = widget_approach(m_fXPos, m_vTranslatedPos.x, step);
    const bool y = widget_approach(m_fYPos, m_vTranslatedPos.y, step);
    if (x && y) m_iTranslateEffect = 0;
}

void WGWidget::FillWidgetDescFromField(kq_tfield* field, WGWidgetDesc* desc, int index)
{
    // Every key ends in the index, so widget 3 reads "Name_3", "Position_3" and so on. A missing
    // name becomes empty.
    const char* name = WGUtils::GetStringFromField(field, widget_key("Name_", index).c_str());
    desc->sName.copy(name != nullptr ? name : "");
    const std::string position = widget_key("Position_", index);
    desc->vPosition = kq_vector3d(WGUtils::GetFloatFromField(field, position.c_str(), 0),
                                  WGUtils::GetFloatFromField(field, position.c_str(), 1),
                                  WGUtils::GetFloatFromField(field, position.c_str(), 2));
    const std::string dimension = widget_key("Dimension_", index);
    desc->vDimension = kq_vector2d(WGUtils::GetFloatFromField(field, dimension.c_str(), 0),
                                   WGUtils::GetFloatFromField(field, dimension.c_str(), 1));
    const std::string color = widget_key("Color_", index);
    desc->oColor = {WGUtils::GetIntFromField(field, color.c_str(), 0), WGUtils::GetIntFromField(field, color.c_str(), 1),
                    WGUtils::GetIntFromField(field, color.c_str(), 2), WGUtils::GetIntFromField(field, color.c_str(), 3)};
    const struct {
        const char* stem;
        char** name;
    } sounds[] = {{"EnteredSoundName_", &desc->sEnteredSoundName},
                  {"ExitedSoundName_", &desc->sExitedSoundName},
                  {"ClickedSoundName_", &desc->sClickedSoundName}};
    // A sound without a key leaves the record's own value in place, so defaults set beforehand
    // survive.
    for (const auto& sound : sounds)
        if (char* value = WGUtils::GetStringFromField(field, widget_key(sound.stem, index).c_str())) *sound.name = value;
}

void WGWidget::PlayWidgetSound(const char* name)
{
    if (name != nullptr) WGSoundManager::getsingleton()->PlaySound(name, 0, 0, 1.0f, nullptr, 0.0f);
}

int WGWidget::OnEvent(WGEventType event, WGInput::eButtons button)
{
    // Ignored events answer 1 without reaching the callback, so they don't hold up the dispatch.
    if (WGScreenManager::getsingleton()->GetIsGUIInputEnabled() == 0 || m_iIsEnabled == 0 || m_iIsVisible == 0)
        return 1;
    switch (event) {
    case E_EVENT_MOUSE_ENTERED:
        // A cursor showing a click keeps that look when it enters a button.
        if (widget_isbutton(this) && !widget_cursorclicked()) widget_cursor()->SetCurrentState(E_SELECTED, 0);
        m_eState = E_FOCUSED;
        PlayWidgetSound(m_sEnteredSoundName);
        break;
    case E_EVENT_MOUSE_EXITED:
        m_eState = E_UNFOCUSED;
        PlayWidgetSound(m_sExitedSoundName);
        widget_cursor()->SetCurrentState(E_STANDARD, 0);
        break;
    case E_EVENT_BUTTON_JUST_RELEASED:
        if (widget_isbutton(this)) widget_cursor()->SetCurrentState(E_SELECTED, 0);
        break;
    case E_EVENT_BUTTON_JUST_PRESSED:
        // Other buttons leave the state alone but still reach the callback below.
        if (button != WGInput::BUTTON_A) break;
        m_eState = E_ACTIVATED;
        if (widget_cursor()->IsStateLinkedWithInput() == 0 && widget_isbutton(this)) {
            widget_cursor()->SetCurrentState(E_CLICKED, 0);
            PlayWidgetSound(m_sClickedSoundName);
        }
        break;
    default:
        break;
    }
    if (m_oCallBack == nullptr) return 1;
    // Any answer but 1 becomes 0. The callback comes last, so it finds the new state in the
    // widget.
    return m_oCallBack(this, event, button, m_pUserData) == 1 ? 1 : 0;
}

int WGWidget::Contains(kq_vector2d p)
{
    // The edges count as inside, so two widgets that touch both contain a point on their common
    // edge.
    return p.x >= m_fXPos && p.x <= m_fXPos + m_fWidth && p.y >= m_fYPos && p.y <= m_fYPos + m_fHeight ? 1 : 0;
}

int WGWidget::IsUnderPosition(kq_vector2d p)
{
    // Contains tests the rectangle alone; the hit test also needs the widget enabled and visible.
    if (m_iIsEnabled == 0 || m_iIsVisible == 0) return 0;
    return Contains(p);
}

int WGWidget::IsUnderCursor() { return IsUnderPosition(*widget_cursor()->GetPosition(0)); }

void WGWidget::Resize(kq_vector2d size)
{
    m_fWidth = size.x;
    m_fHeight = size.y;
}

void WGWidget::SetEnabled(int enabled)
{
    m_iIsEnabled = enabled;
    // Enabling resets the state even on a widget that was already enabled and focused.
    m_eState = enabled != 0 ? E_UNFOCUSED : E_DISABLED;
}

void WGWidget::MoveTo(float x, float y)
{
    m_fXPos = x;
    m_fYPos = y;
}

// With x 10, w 100 and a width of 20, the widget goes to 50.
void WGWidget::HCenterTo(float x, float w) { m_fXPos = x + (w - m_fWidth) * 0.5f; }

void WGWidget::VCenterTo(float y, float h) { m_fYPos = y + (h - m_fHeight) * 0.5f; }

void WGWidget::HCenterTo(WGWidget* other)
{
    // No other widget means the screen: a width of 55 goes to x = 100.
    if (other == nullptr)
        m_fXPos = (WIDGET_SCREENSIDE - m_fWidth) * 0.5f;
    else
        m_fXPos = other->m_fXPos + (other->m_fWidth - m_fWidth) * 0.5f;
}

void WGWidget::VCenterTo(WGWidget* other)
{
    if (other == nullptr)
        m_fYPos = (WIDGET_SCREENSIDE - m_fHeight) * 0.5f;
    else
        m_fYPos = other->m_fYPos + (other->m_fHeight - m_fHeight) * 0.5f;
}

void WGWidget::AlignTo(WGWidget* target, E_TEXT_ALIGNMENT align, float dx, float dy)
{
    if (target == nullptr) return;
    const float left = target->m_fXPos + dx;
    // The offsets push inwards from either side and don't count on a centred axis. For a target at
    // x 100, 50 wide, a widget 10 wide and dx 5, left is 105 and right is 135.
    const float right = target->m_fXPos + target->m_fWidth - m_fWidth - dx;
    const float top = target->m_fYPos + dy;
    const float bottom = target->m_fYPos + target->m_fHeight - m_fHeight - dy;
    if (widget_validalign(align)) {
        const int column = WIDGET_ALIGNCOLUMNS[align];
        const int row = WIDGET_ALIGNROWS[align];
        if (column == 1)
            HCenterTo(target);
        else
            m_fXPos = column == 0 ? left : right;
        if (row == 1)
            VCenterTo(target);
        else
            m_fYPos = row == 0 ? top : bottom;
    }
    // The aligned place becomes the new initial position; a null target returns before this.
    UpdateInitialPosition();
}

void WGWidget::Translate(float x, float y, float speed)
{
    m_vTranslatedPos = kq_vector2d(x, y);
    m_fTranslateSpeed = speed;
    m_iTranslateEffect = 1;
}

void WGWidget::Scale(float width, float height, float speed)
{
    m_vScaledSize = kq_vector2d(width, height);
    m_fScaleSpeed = speed;
    m_iScaleEffect = 1;
}

void WGWidget::Blink(float period, int alpha)
{
    m_fBlinkSpeed = period;
    m_iBlinkToAlpha = alpha;
    if (period == 0.0f) {
        m_iBlinkEffect = 0;
        if (m_pBlinkTimer != nullptr) m_pBlinkTimer->Stop();
        // Ending the blink restores full opacity, since the timer may have stopped on the other
        // alpha.
        m_oColor.m_iAlpha = 255;
        return;
    }
    m_iBlinkEffect = 1;
    // The timer is made once and set up again by later calls.
    if (m_pBlinkTimer == nullptr) {
        m_pBlinkTimer = new WGTimer();
        if (m_pInnerTimers != nullptr) m_pInnerTimers->append(m_pBlinkTimer);
    }
    // Cyclic, with the period in seconds between two switches, so a full blink takes two periods.
    // It isn't scaled by the game's time factor, though a factor of zero still halts it.
    m_pBlinkTimer->Init(period, 1, 0, "BlinkTimer", 0, nullptr, nullptr, widget_blinkcallback, this);
    m_pBlinkTimer->Start();
}

void WGWidget::ActiveTimers(int on)
{
    if (m_pInnerTimers == nullptr) return;
    for (int i = 0; i < m_pInnerTimers->getnbcell(); ++i) {
        WGTimer* timer = *m_pInnerTimers->getcell(i);
        // Start doesn't rewind, so a timer stopped here goes on with the time it had left.
        if (on == 1)
            timer->Start();
        else
            timer->Stop();
    }
}

kq_vector2d WGWidget::GetLabelPosition(kq_vector2d labelSize, E_TEXT_ALIGNMENT align, int centredText)
{
    return GetLabelPosition(GetDimension(), GetPosition(), labelSize, align, centredText);
}

kq_vector2d WGWidget::GetLabelPosition(kq_vector2d S, kq_vector2d P, kq_vector2d L, E_TEXT_ALIGNMENT align,
                                       int centredText)
{
    // The margin is 5% of the box's width on both axes. A box at x 10, 100 wide, with a label 20
    // wide has a margin of 5 and gives x = 15, 50 or 85 for left, centred and right.
    float m = S.x * 5.0f / 100.0f;
    if (centredText != 0 && m > WIDGET_CENTREDMARGIN) m = WIDGET_CENTREDMARGIN;
    // An unknown alignment gives the origin of the GUI space, not the box's corner.
    if (!widget_validalign(align)) return {0.0f, 0.0f};
    const float xs[] = {P.x + m, P.x + (S.x - L.x) * 0.5f, P.x + S.x - L.x - m};
    const float ys[] = {P.y + m, P.y + (S.y - L.y) * 0.5f, P.y + S.y - L.y - m};
    kq_vector2d position(xs[WIDGET_ALIGNCOLUMNS[align]], ys[WIDGET_ALIGNROWS[align]]);
    // Centred text sits half a label higher, whichever row was chosen.
    if (centredText != 0) position.y -= L.y * 0.5f;
    return position;
}
