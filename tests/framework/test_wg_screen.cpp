/*
 * Checks how WGScreen and the GUI manager order widgets, find the one under the pointer and turn
 * pointer and button changes into widget events. Each widget made by the fixture reports to one
 * recording callback, so a test compares a list of text lines with what it expects. Input is set
 * with pointat and press, then frame lets the manager dispatch it to the current screen, the one
 * displayed last. A callback that answers 0 stops the dispatch, and the fixture can make it do so
 * for one chosen line. Much of the state carries over from frame to frame, above all the widget
 * last under the pointer.
 */
#include "framework/wg_screen.h"

#include <string>
#include <vector>

#include "tests/framework/kq_gui_fixture.h"

namespace {

class ScreenTest : public KqGuiTest {
protected:
    std::vector<std::string> events;
    std::string refuse; // "<widget> <event>" answered with 0

    void SetUp() override
    {
        KqGuiTest::SetUp();
        releaseall();
    }

    // Static so that it can serve as a plain callback; the fixture comes back through the user
    // pointer given in add. The table is indexed by the event's value, so its order must match
    // WGEventType.
    static int record(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* user)
    {
        auto* test = static_cast<ScreenTest*>(user);
        static const char* const names[] = {"pressed", "released", "dragged", "moved", "entered", "exited"};
        std::string line = std::string(widget->GetName()) + " " + names[event];
        // Button A is the usual case and is left out of the line. Other buttons are added as their
        // number.
        if (button != WGInput::BUTTON_A) line += " " + std::to_string(button);
        test->events.push_back(line);
        // The line is recorded before it is refused, so a test sees the refused event as the last
        // one.
        return line == test->refuse ? 0 : 1;
    }

    // Create also enters the screen in the manager, so most tests don't delete the screens they
    // make. A test that does delete one relies on the screen leaving the manager by itself.
    WGScreen* makescreen(const char* name)
    {
        auto* screen = new WGScreen();
        WGScreenDesc d;
        d.sName.copy(name);
        screen->Create(&d);
        return screen;
    }

    // A larger z is farther away. The screen owns the widget once it is added, and a test deletes
    // it only after RemoveWidget.
    WGWidget* add(WGScreen* screen, const char* name, float x, float y, float w, float h, float z)
    {
        auto* widget = new WGWidget();
        WGWidgetDesc d = desc(name, x, y, w, h, z);
        widget->Create(&d);
        widget->SetWidgetCallBack(record, this);
        EXPECT_EQ(screen->AddWidget(widget), 1);
        return widget;
    }

    static std::string order(WGScreen* screen)
    {
        std::string names;
        for (int i = 0; i < screen->m_pOwnedWidgets->getnbcell(); ++i)
            names += (*screen->m_pOwnedWidgets->getcell(i))->GetName();
        return names;
    }

    // A screen of X (0..50) and Y (100..150) side by side, current, the pointer on X, settled.
    WGScreen* twowidgets()
    {
        WGScreen* screen = makescreen("two");
        add(screen, "X", 0, 0, 50, 50, 5);
        add(screen, "Y", 100, 0, 50, 50, 5);
        // Set before Display, which sends "entered" to the widget under the pointer. The events of
        // this opening are then cleared, so a test begins with the pointer resting on X.
        pointat(10, 10);
        screen->Display();
        events.clear();
        return screen;
    }

    int frame()
    {
        const int result = manager()->UpdateGUIInput();
        // Buttons last for one frame. A test must press again before each frame in which it wants
        // a button down.
        releaseall();
        return result;
    }
};

TEST_F(ScreenTest, DisplaySortsFarToNearAndEqualDepthsSwapEachTime)
{
    WGScreen* screen = makescreen("s");
    add(screen, "A", 0, 0, 1, 1, 5);
    add(screen, "B", 0, 0, 1, 1, 3);
    add(screen, "C", 0, 0, 1, 1, 5);
    add(screen, "D", 0, 0, 1, 1, 9);
    screen->Display();
    // The widgets were added as A, B, C, D. D at 9 is farthest and B at 3 nearest, while C and A
    // share depth 5 and have changed places. The second display swaps them back.
    EXPECT_EQ(order(screen), "DCAB");
    screen->Display();
    EXPECT_EQ(order(screen), "DACB");
    EXPECT_EQ(manager()->m_pCurrentScreen, screen);
    EXPECT_EQ(screen->IsDisplayed(), 1);
}

TEST_F(ScreenTest, PointerMovesBetweenWidgetsAsExitedThenEntered)
{
    twowidgets();
    struct Step {
        float x, y;
        WGInput::eButtonState a;
        std::vector<std::string> expected;
    } steps[] = {
        {120, 10, WGInput::BUTTON_RELEASED, {"X exited", "Y entered"}},
        {121, 10, WGInput::BUTTON_JUST_PRESSED, {"Y moved", "Y pressed"}},
        {122, 10, WGInput::BUTTON_PRESSED, {"Y dragged"}},
        {122, 10, WGInput::BUTTON_JUST_RELEASED, {"Y released"}},
        {200, 10, WGInput::BUTTON_RELEASED, {"Y exited"}},
        {210, 10, WGInput::BUTTON_JUST_PRESSED, {}},
        {20, 20, WGInput::BUTTON_RELEASED, {"X entered"}},
    };
    for (const Step& s : steps) {
        events.clear();
        pointat(s.x, s.y);
        press(WGInput::BUTTON_A, s.a);
        EXPECT_EQ(frame(), 1);
        EXPECT_EQ(events, s.expected) << s.x;
    }
}

TEST_F(ScreenTest, ARefusedCallbackStopsTheFrameAndTheMoveIsSeenAgain)
{
    twowidgets();
    refuse = "X exited";
    pointat(120, 10);
    press(WGInput::BUTTON_A, WGInput::BUTTON_JUST_PRESSED);
    EXPECT_EQ(frame(), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"X exited"}));
    refuse.clear();
    events.clear();
    // The refused move was not taken over, so both of its events come now. The press is gone,
    // because frame released the buttons.
    EXPECT_EQ(frame(), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"X exited", "Y entered"}));

    // A press of A and B in one frame: A first; a refusal drops the later buttons.
    events.clear();
    press(WGInput::BUTTON_A, WGInput::BUTTON_JUST_PRESSED);
    press(WGInput::BUTTON_B, WGInput::BUTTON_JUST_PRESSED);
    EXPECT_EQ(frame(), 1);
    // The 83 is the number of button B, added by the callback.
    EXPECT_EQ(events, (std::vector<std::string>{"Y pressed", "Y pressed 83"}));
    events.clear();
    refuse = "Y pressed";
    press(WGInput::BUTTON_A, WGInput::BUTTON_JUST_PRESSED);
    press(WGInput::BUTTON_B, WGInput::BUTTON_JUST_PRESSED);
    EXPECT_EQ(frame(), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"Y pressed"}));
}

TEST_F(ScreenTest, HitTestTakesTheNearestVisibleWidgetBelowDepthThousand)
{
    WGScreen* screen = makescreen("s");
    WGWidget* far = add(screen, "far", 0, 0, 100, 100, 5);
    WGWidget* near = add(screen, "near", 0, 0, 50, 50, 3);
    WGWidget* front = add(screen, "front", 0, 0, 10, 10, 1000);
    screen->Display();
    // "front" covers this point too and is nearer the end of the depth range, but at 1000 it is
    // left out of the search.
    EXPECT_EQ(screen->GetWidgetUnderPosition({5, 5}), near);
    EXPECT_EQ(screen->GetWidgetUnderPosition({40, 40}), near);
    EXPECT_EQ(screen->GetWidgetUnderPosition({80, 20}), far);
    EXPECT_EQ(screen->GetWidgetUnderPosition({200, 200}), nullptr);
    // Equal depths: the first in list order, which every display reverses.
    WGScreen* pair = makescreen("pair");
    add(pair, "P", 0, 0, 10, 10, 4);
    add(pair, "Q", 0, 0, 10, 10, 4);
    // The first display turns the insertion order P, Q around, so Q is hit first, and the second
    // one restores it.
    for (const char* first : {"Q", "P"}) {
        pair->Display();
        EXPECT_STREQ(pair->GetWidgetUnderPosition({5, 5})->GetName(), first);
    }
    near->SetVisible(0);
    EXPECT_EQ(screen->GetWidgetUnderPosition({5, 5}), far);
    far->SetEnabled(0);
    EXPECT_EQ(screen->GetWidgetUnderPosition({5, 5}), nullptr) << "front at 1000 is never hit";
    // The depth limit belongs to the screen's search. The widget's own test still reports a hit.
    EXPECT_EQ(front->IsUnderPosition({5, 5}), 1);
}

TEST_F(ScreenTest, ListsOwnWidgetsOnceAndFindsThemByName)
{
    WGScreen* screen = makescreen("s");
    WGWidget* a = add(screen, "A", 0, 0, 1, 1, 5);
    EXPECT_EQ(screen->AddWidget(a), 0);
    EXPECT_EQ(screen->m_pOwnedWidgets->getnbcell(), 1);
    char name[] = "A";
    char other[] = "a";
    EXPECT_EQ(screen->GetWidgetByName(name), a);
    EXPECT_EQ(screen->GetWidgetByName(other), nullptr);
    EXPECT_EQ(screen->RemoveWidget(a), 1);
    EXPECT_EQ(screen->RemoveWidget(a), 0);
    // Removal hands the widget back to the caller, so it is deleted here.
    delete a;

    // Create is never called on this screen. Its methods must then answer 0 or null, and the
    // refused widget still belongs to the test.
    auto* bare = new WGScreen();
    auto* loose = new WGWidget();
    EXPECT_EQ(bare->AddWidget(loose), 0);
    EXPECT_EQ(bare->Display(), 0);
    EXPECT_EQ(bare->Hide(), 0);
    EXPECT_EQ(bare->Render(), 0);
    EXPECT_EQ(bare->GetWidgetByName(name), nullptr);
    delete loose;
    delete bare;
}

TEST_F(ScreenTest, DisplayGivesEnteredToTheWidgetUnderThePointerAndHideExited)
{
    WGScreen* screen = makescreen("s");
    WGWidget* a = add(screen, "A", 0, 0, 50, 50, 5);
    add(screen, "B", 100, 100, 50, 50, 5);
    pointat(10, 10);
    // Starts from the waiting cursor, so that the change to the standard one by Display can be
    // seen.
    cursor()->SetCurrentState(E_WAITING, 0);
    // The press that opened the screen: the input steps once more before the dispatch.
    press(WGInput::BUTTON_A, WGInput::BUTTON_JUST_PRESSED);
    EXPECT_EQ(screen->Display(), 1);
    EXPECT_NE(WGInput::getsingleton()->GetButtonState(WGInput::BUTTON_A), WGInput::BUTTON_JUST_PRESSED);
    // The dispatch sees the pointer leave B (under the middle, where it started) for A, and the
    // stepped press as a release, not a press; then every widget under the pointer is entered
    // once more.
    EXPECT_EQ(events, (std::vector<std::string>{"B exited", "A entered", "A released", "A entered"}));
    EXPECT_EQ(*cursor()->GetCurrentState(0), E_STANDARD);
    EXPECT_EQ(a->m_eState, E_FOCUSED);
    events.clear();
    // Leaves a blink running, to show that Hide stops its timer.
    a->Blink(0.5f, 0);
    EXPECT_EQ(screen->Hide(), 1);
    EXPECT_EQ(events, (std::vector<std::string>{"A exited"}));
    EXPECT_EQ(a->m_pBlinkTimer->m_bIsCounting, 0);
    EXPECT_EQ(screen->IsDisplayed(), 0);
    // Hiding does not clear the manager's current screen; the screen is just no longer displayed.
    EXPECT_EQ(manager()->m_pCurrentScreen, screen);
}

TEST_F(ScreenTest, DisabledGuiInputDeliversNothing)
{
    twowidgets();
    manager()->SetIsGUIInputEnabled(0);
    pointat(120, 10);
    press(WGInput::BUTTON_A, WGInput::BUTTON_JUST_PRESSED);
    // Still 1, as 0 would mean that a callback refused an event.
    EXPECT_EQ(frame(), 1);
    EXPECT_TRUE(events.empty());
}

TEST_F(ScreenTest, DeletedScreensLeaveTheManager)
{
    WGScreen* kept = makescreen("kept");
    WGScreen* current = twowidgets();
    EXPECT_EQ(manager()->GetScreen(kq_string("two")), current);
    EXPECT_EQ(manager()->GetScreen(kq_string("Two")), nullptr);
    delete current;
    EXPECT_EQ(manager()->m_pCurrentScreen, nullptr);
    EXPECT_EQ(manager()->GetScreenArray()->getnbcell(), 1);
    pointat(120, 10);
    // With no current screen a frame passes without an event, and Render answers 0.
    EXPECT_EQ(frame(), 1);
    manager()->Update();
    EXPECT_EQ(manager()->Render(), 0);
    EXPECT_TRUE(events.empty());
    // Adding a screen that is already held succeeds without a second entry, unlike AddWidget,
    // which answers 0 for a repeat.
    EXPECT_EQ(manager()->AddScreen(kept), 1);
    EXPECT_EQ(manager()->GetScreenArray()->getnbcell(), 1);
    twowidgets();
    // Deletes the screens as well as emptying the list, so neither "kept" nor the new "two" is
    // deleted by the test.
    manager()->DeleteAllScreens();
    EXPECT_EQ(manager()->GetScreenArray()->getnbcell(), 0);
    EXPECT_EQ(manager()->m_pCurrentScreen, nullptr);
}

} // namespace
