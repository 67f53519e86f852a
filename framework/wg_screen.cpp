/*
 * Implements GUI screens and the manager that runs them. A screen owns an array of widgets, which
 * Display sorts by depth before making the screen current; the manager then updates and draws that
 * screen while it is displayed. Input starts in UpdateGUIInput, which turns pointer moves and
 * button changes into events; OnEvent finds the widget under the pointer through HitAt and passes
 * the event on. A result other than 1 from a widget ends the input step.
 */
#include "framework/wg_screen.h"
#include "framework/wg_screenmanager.h"

#include "engine/core/kq_str.h"
#include "framework/wg_cursor.h"
#include "framework/wg_input.h"
#include "framework/wg_spritesetmanager.h"

namespace {

// The middle of the GUI space, where the pointer is taken to start.
constexpr float SCREEN_MIDDLE = 128.0f;
// A size change that completes in the next widget update.
constexpr float SCREEN_RESTORESPEED = 1000.0f;

kq_vector2d screen_cursorposition() { return *WGCursor::getsingleton()->GetPosition(0); }

WGInput::eButtonState screen_button(int button) { return WGInput::getsingleton()->GetButtonState(button); }

} // namespace

// The widget array stays null until Create, and most methods take that null as a screen with
// nothing to do.
WGScreen::WGScreen()
{
    m_sDisplaySoundName.copy("");
    m_sHideSoundName.copy("");
    m_pOwnedWidgets = nullptr;
    m_iIsDisplayed = 0;
}

// Deletes the widgets the screen still owns, then takes the screen out of the manager's array and,
// if needed, out of its current slot.
WGScreen::~WGScreen()
{
    if (m_pOwnedWidgets == nullptr) return;
    for (int i = 0; i < m_pOwnedWidgets->getnbcell(); ++i) {
        WGWidget** cell = m_pOwnedWidgets->getcell(i);
        delete *cell;
        *cell = nullptr;
    }
    m_pOwnedWidgets->free();
    m_pOwnedWidgets = nullptr;
    // During the manager's own destruction there is none to leave: it empties its array itself.
    WGScreenManager* manager = WGScreenManager::peeksingleton();
    if (manager == nullptr) return;
    kq_xarraytemplate<WGScreen*>* screens = manager->GetScreenArray();
    for (int i = 0; i < screens->getnbcell(); ++i)
        if (*screens->getcell(i) == this) {
            screens->deletecell(i);
            break;
        }
    // A screen deleted while current must not stay the target of updates, drawing and events.
    if (manager->m_pCurrentScreen == this) manager->m_pCurrentScreen = nullptr;
}

// May be called again: the existing widgets are kept, since the array is made only once, and
// AddScreen ignores a screen it already holds.
int WGScreen::Create(WGScreenDesc* desc)
{
    m_sName.copy(desc->sName);
    m_sNextScreen.copy(desc->sNextScreen);
    m_sPreviousScreen.copy(desc->sPreviousScreen);
    m_sDisplaySoundName.copy(desc->sDisplaySoundName);
    m_sHideSoundName.copy(desc->sHideSoundName);
    if (m_pOwnedWidgets == nullptr) m_pOwnedWidgets = kq_xarraytemplate<WGWidget*>::create();
    WGScreenManager::getsingleton()->AddScreen(this);
    return 1;
}

// The screen owns the widget from here on and deletes it in its destructor. A second entry would
// be deleted twice, so a duplicate is refused with 0, as is any widget before Create.
int WGScreen::AddWidget(WGWidget* widget)
{
    if (m_pOwnedWidgets == nullptr) return 0;
    for (int i = 0; i < m_pOwnedWidgets->getnbcell(); ++i)
        if (*m_pOwnedWidgets->getcell(i) == widget) return 0;
    m_pOwnedWidgets->append(widget);
    return 1;
}

// The widget is taken out but not deleted, so it belongs to the caller afterwards.
int WGScreen::RemoveWidget(WGWidget* widget)
{
    if (m_pOwnedWidgets == nullptr) return 0;
    for (int i = 0; i < m_pOwnedWidgets->getnbcell(); ++i)
        if (*m_pOwnedWidgets->getcell(i) == widget) {
            m_pOwnedWidgets->deletecell(i);
            return 1;
        }
    return 0;
}

// The first widget in array order with an equal name is returned, and sorting can change that
// order.
WGWidget* WGScreen::GetWidgetByName(char* name)
{
    if (m_pOwnedWidgets == nullptr) return nullptr;
    for (int i = 0; i < m_pOwnedWidgets->getnbcell(); ++i) {
        WGWidget* widget = *m_pOwnedWidgets->getcell(i);
        if (kq_str_cmp(widget->GetName(), name) == 0) return widget;
    }
    return nullptr;
}

void WGScreen::DisplayAllWidgets(int visible)
{
    if (m_pOwnedWidgets == nullptr) return;
    for (int i = 0; i < m_pOwnedWidgets->getnbcell(); ++i) (*m_pOwnedWidgets->getcell(i))->SetVisible(visible);
}

void WGScreen::SetInitialPosition()
{
    if (m_pOwnedWidgets == nullptr) return;
    for (int i = 0; i < m_pOwnedWidgets->getnbcell(); ++i) {
        WGWidget* widget = *m_pOwnedWidgets->getcell(i);
        widget->MoveTo(widget->m_vInitialPosition);
    }
}

void WGScreen::SetInitialDimension()
{
    if (m_pOwnedWidgets == nullptr) return;
    for (int i = 0; i < m_pOwnedWidgets->getnbcell(); ++i) {
        WGWidget* widget = *m_pOwnedWidgets->getcell(i);
        widget->Scale(widget->m_vInitialDimension, SCREEN_RESTORESPEED);
    }
}

// Near to far.
void WGScreen::Update()
{
    if (m_pOwnedWidgets == nullptr) return;
    for (int i = m_pOwnedWidgets->getnbcell() - 1; i >= 0; --i) (*m_pOwnedWidgets->getcell(i))->Update();
}

// Far to near, so that the nearest widget ends on top.
int WGScreen::Render()
{
    if (m_pOwnedWidgets == nullptr) return 0;
    // The first widget that does not return 1 ends the pass, so the nearer widgets after it are
    // not drawn.
    for (int i = 0; i < m_pOwnedWidgets->getnbcell(); ++i)
        if ((*m_pOwnedWidgets->getcell(i))->Render() != 1) return 0;
    return 1;
}

// Answers 1 when the earlier widget has to move behind the moving one. A larger Z index is farther
// away: for 10 before 50 the answer is 1, for 50 before 10 it is 0.
int WGScreen::SortWidgetCallBack(WGWidget* earlier, WGWidget* moving)
{
    return earlier->GetZIndex() <= moving->GetZIndex() ? 1 : 0;
}

// Farthest first; widgets of equal depth swap their order at every sort.
void WGScreen::SortWidgets()
{
    // An insertion sort: depths 10, 50, 30 become 50, 10, 30 and then 50, 30, 10. The array must
    // exist, which Display checks before calling.
    for (int i = 1; i < m_pOwnedWidgets->getnbcell(); ++i) {
        WGWidget* moving = *m_pOwnedWidgets->getcell(i);
        int j = i;
        for (; j > 0 && SortWidgetCallBack(*m_pOwnedWidgets->getcell(j - 1), moving) == 1; --j)
            *m_pOwnedWidgets->getcell(j) = *m_pOwnedWidgets->getcell(j - 1);
        *m_pOwnedWidgets->getcell(j) = moving;
    }
}

// Chooses the widget with the smallest Z index among those under the point, then lets that widget
// answer for what lies inside it.
WGWidget* WGScreen::GetWidgetUnderPosition(kq_vector2d p)
{
    if (m_pOwnedWidgets == nullptr) return nullptr;
    WGWidget* nearest = nullptr;
    for (int i = 0; i < m_pOwnedWidgets->getnbcell(); ++i) {
        WGWidget* widget = *m_pOwnedWidgets->getcell(i);
        // Widgets at WG_WIDGET_HITDEPTH or farther are passed over here, so they can be drawn
        // without taking part in pointer events.
        if (widget->IsUnderPosition(p) != 1 || widget->GetZIndex() >= WG_WIDGET_HITDEPTH) continue;
        // The comparison is strict, so of two widgets with equal depth the earlier one in the
        // array is kept.
        if (nearest == nullptr || widget->GetZIndex() < nearest->GetZIndex()) nearest = widget;
    }
    return nearest != nullptr ? nearest->GetWidgetUnderPosition(p) : nullptr;
}

// Sorting comes first because drawing relies on the array order. The screen has to be flagged and
// current before UpdateGUIInput, whose events go to the manager's current screen.
int WGScreen::Display()
{
    if (m_pOwnedWidgets == nullptr) return 0;
    SortWidgets();
    m_iIsDisplayed = 1;
    WGScreenManager* manager = WGScreenManager::getsingleton();
    // The screen is found by name, so names have to be unique: with two equal ones, the screen
    // added first becomes current.
    manager->m_pCurrentScreen = manager->GetScreen(m_sName);
    // The press that opened this screen is no longer a fresh one.
    WGInput::getsingleton()->Update();
    manager->UpdateGUIInput();
    WGCursor::getsingleton()->SetCurrentState(E_STANDARD, 0);
    const kq_vector2d cursor = screen_cursorposition();
    for (int i = 0; i < m_pOwnedWidgets->getnbcell(); ++i) {
        WGWidget* widget = *m_pOwnedWidgets->getcell(i);
        // Every widget containing the cursor is told, not only the nearest one as in the manager's
        // OnEvent.
        if (widget->Contains(cursor) == 1) widget->OnEvent(E_EVENT_MOUSE_ENTERED, WGInput::BUTTON_A);
    }
    return 1;
}

// The manager keeps pointing to this screen; it is the cleared flag that stops its updates and
// drawing.
int WGScreen::Hide()
{
    if (m_pOwnedWidgets == nullptr) return 0;
    m_iIsDisplayed = 0;
    WGInput::getsingleton()->Update();
    WGCursor::getsingleton()->SetCurrentState(E_STANDARD, 0);
    const kq_vector2d cursor = screen_cursorposition();
    for (int i = 0; i < m_pOwnedWidgets->getnbcell(); ++i) {
        WGWidget* widget = *m_pOwnedWidgets->getcell(i);
        // Timers are stopped for all widgets, whether or not the cursor is over them.
        widget->ActiveTimers(0);
        if (widget->Contains(cursor) == 1) widget->OnEvent(E_EVENT_MOUSE_EXITED, WGInput::BUTTON_A);
    }
    return 1;
}

WGScreenManager::WGScreenManager()
{
    m_pCurrentScreen = nullptr;
    m_pScreenArray = kq_xarraytemplate<WGScreen*>::create();
    m_vOldMousePosition = kq_vector2d(SCREEN_MIDDLE, SCREEN_MIDDLE);
    m_vMousePosition = kq_vector2d(SCREEN_MIDDLE, SCREEN_MIDDLE);
    m_bIsGUIInputEnabled = 1;
    // Called only to have the sprite set manager exist; the destructor deletes it again.
    WGSpriteSetManager::getsingleton();
}

WGScreenManager::~WGScreenManager()
{
    // The screens go while the array still exists, and the sprite set manager is deleted last,
    // after the widgets.
    DeleteAllScreens();
    m_pScreenArray->free();
    m_pScreenArray = nullptr;
    WGSpriteSetManager::deletesingleton();
}

// Adding a screen twice leaves one entry and still counts as success; 0 is returned only without
// an array.
int WGScreenManager::AddScreen(WGScreen* screen)
{
    if (m_pScreenArray == nullptr) return 0;
    for (int i = 0; i < m_pScreenArray->getnbcell(); ++i)
        if (*m_pScreenArray->getcell(i) == screen) return 1;
    m_pScreenArray->append(screen);
    return 1;
}

WGScreen* WGScreenManager::GetScreen(kq_string name)
{
    for (int i = 0; i < m_pScreenArray->getnbcell(); ++i) {
        WGScreen* screen = *m_pScreenArray->getcell(i);
        if (kq_str_cmp(screen->GetName(), name.getstrbuffer()) == 0) return screen;
    }
    return nullptr;
}

// A screen's destructor leaves the array itself; during the manager's destruction it cannot, so
// the cell is taken out here when it is still there.
void WGScreenManager::DeleteAllScreens()
{
    while (m_pScreenArray->getnbcell() > 0) {
        WGScreen* screen = *m_pScreenArray->getcell(0);
        delete screen;
        if (m_pScreenArray->getnbcell() > 0 && *m_pScreenArray->getcell(0) == screen) m_pScreenArray->deletecell(0);
    }
    m_pCurrentScreen = nullptr;
}

// The cursor lives from a mini game's install to its uninstall; the application's frame steps
// outside that time find none and leave it alone.
void WGScreenManager::Update()
{
    if (WGCursor* cursor = WGCursor::peeksingleton()) cursor->Update();
    if (m_pCurrentScreen != nullptr && m_pCurrentScreen->IsDisplayed()) m_pCurrentScreen->Update();
}

// The cursor is drawn even when no screen is displayed. The result tells whether a screen was
// displayed, not whether all its widgets were drawn.
int WGScreenManager::Render()
{
    if (WGCursor* cursor = WGCursor::peeksingleton()) cursor->Render();
    if (m_pCurrentScreen == nullptr || !m_pCurrentScreen->IsDisplayed()) return 0;
    m_pCurrentScreen->Render();
    return 1;
}

// Compares the pointer with its last position, sends a move or drag event if it changed, then one
// event for each button just pressed or released. Returns 0 as soon as an event is answered with
// anything but 1.
int WGScreenManager::UpdateGUIInput()
{
    // Without a cursor there is no pointer to follow.
    if (m_bIsGUIInputEnabled == 0 || WGCursor::peeksingleton() == nullptr) return 1;
    m_vMousePosition = screen_cursorposition();
    if (m_vMousePosition.x != m_vOldMousePosition.x || m_vMousePosition.y != m_vOldMousePosition.y) {
        // Holding either A or B makes the move a drag, but the event carries BUTTON_A in both
        // cases.
        const bool held = screen_button(WGInput::BUTTON_A) == WGInput::BUTTON_PRESSED ||
                          screen_button(WGInput::BUTTON_B) == WGInput::BUTTON_PRESSED;
        if (OnEvent(held ? E_EVENT_MOUSE_DRAGGED : E_EVENT_MOUSE_MOVED, WGInput::BUTTON_A) != 1) return 0;
    }
    for (int button = WGInput::BUTTON_A; button <= WGInput::DS_STYLUS; ++button) {
        const WGInput::eButtonState state = screen_button(button);
        const auto which = static_cast<WGInput::eButtons>(button);
        if (state == WGInput::BUTTON_JUST_PRESSED && OnEvent(E_EVENT_BUTTON_JUST_PRESSED, which) != 1) return 0;
        if (state == WGInput::BUTTON_JUST_RELEASED && OnEvent(E_EVENT_BUTTON_JUST_RELEASED, which) != 1) return 0;
    }
    // The old position is replaced last, because OnEvent compares both. After an early return it
    // is unchanged, so the next call sees the same movement again.
    m_vOldMousePosition = m_vMousePosition;
    return 1;
}

WGWidget* WGScreenManager::HitAt(kq_vector2d p)
{
    return m_pCurrentScreen != nullptr ? m_pCurrentScreen->GetWidgetUnderPosition(p) : nullptr;
}

// Button events go to the widget under the current position. Having no widget there counts as
// handled and gives 1.
int WGScreenManager::OnEvent(WGEventType event, WGInput::eButtons button)
{
    // Both hits are looked up before any widget is called, so a handler that changes the screen
    // does not affect which widgets were chosen.
    WGWidget* now = HitAt(m_vMousePosition);
    WGWidget* before = HitAt(m_vOldMousePosition);
    switch (event) {
    case E_EVENT_BUTTON_JUST_PRESSED:
    case E_EVENT_BUTTON_JUST_RELEASED:
        return now == nullptr || now->OnEvent(event, button) == 1 ? 1 : 0;
    case E_EVENT_MOUSE_DRAGGED:
    case E_EVENT_MOUSE_MOVED:
        // Moves and drags are passed on only while the pointer stays on one widget. Going from one
        // widget to another sends an exit to the first and an enter to the second, and neither
        // gets the move itself.
        if (now == before) return now == nullptr || now->OnEvent(event, button) == 1 ? 1 : 0;
        // The exit comes first, and if it is not answered with 1 the new widget is not entered.
        if (before != nullptr && before->OnEvent(E_EVENT_MOUSE_EXITED, button) != 1) return 0;
        return now == nullptr || now->OnEvent(E_EVENT_MOUSE_ENTERED, button) == 1 ? 1 : 0;
    default:
        return 1;
    }
}
