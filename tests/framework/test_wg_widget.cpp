/*
 * Checks the base widget without drawing: hit tests, centring and alignment, scale and move
 * effects, blinking, events and the filling of descriptions. Most tests make widgets at known
 * places, drive them by Update, steptimers or OnEvent, and compare positions, colours or states
 * with values worked out by hand. Effects advance by frame, so their expected values depend on the
 * frame time; blinking runs on the widget's own timers instead of Update.
 */
#include "framework/wg_widget.h"

#include <string>
#include <vector>

#include "engine/files/kq_field.h"
#include "tests/framework/kq_gui_fixture.h"

namespace {

class WidgetTest : public KqGuiTest {
protected:
    // Registers the widget's deletion for the end of the test, so a test must not delete it
    // itself.
    WGWidget* make(const char* name, float x, float y, float w, float h, float z = 10.0f)
    {
        auto* widget = new WGWidget();
        WGWidgetDesc d = desc(name, x, y, w, h, z);
        widget->Create(&d);
        use([] {}, [widget] { delete widget; });
        return widget;
    }

    std::vector<std::string> events;
    // What record returns to OnEvent; a test sets it before each event.
    int answer = 1;

    // Logs the name and the numbers of event and button, such as "w 0 82", so a test can tell
    // which calls reached the callback.
    static int record(WGWidget* widget, WGEventType event, WGInput::eButtons button, void* user)
    {
        auto* test = static_cast<WidgetTest*>(user);
        test->events.push_back(std::string(widget->GetName()) + " " + std::to_string(event) + " " +
                               std::to_string(button));
        return test->answer;
    }
};

TEST_F(WidgetTest, HitTestIsInclusiveAndSkipsDisabledOrInvisibleWidgets)
{
    // Covers x 10 to 40 and y 20 to 60, and both ends count as inside.
    WGWidget* w = make("w", 10, 20, 30, 40);
    struct Case {
        float x, y;
        int inside;
    } cases[] = {{10, 20, 1}, {40, 60, 1}, {25, 40, 1}, {9.99f, 30, 0}, {40.01f, 30, 0}, {20, 60.01f, 0}, {20, 19.9f, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(w->Contains({c.x, c.y}), c.inside) << c.x << "," << c.y;
        EXPECT_EQ(w->IsUnderPosition({c.x, c.y}), c.inside) << c.x << "," << c.y;
    }
    w->SetEnabled(0);
    EXPECT_EQ(w->m_eState, E_DISABLED);
    EXPECT_EQ(w->IsUnderPosition({20, 30}), 0);
    // Contains looks at the rectangle alone; IsUnderPosition also wants the widget enabled and
    // visible.
    EXPECT_EQ(w->Contains({20, 30}), 1);
    w->SetEnabled(1);
    EXPECT_EQ(w->m_eState, E_UNFOCUSED);
    w->SetVisible(0);
    EXPECT_EQ(w->IsUnderPosition({20, 30}), 0);
    EXPECT_EQ(w->GetWidgetUnderPosition({20, 30}), nullptr);
    w->SetVisible(1);
    EXPECT_EQ(w->GetWidgetUnderPosition({20, 30}), w);
    pointat(20, 30);
    EXPECT_EQ(w->IsUnderCursor(), 1);
}

TEST_F(WidgetTest, CentresOnTheScreenAsTwoHundredFiftyFiveUnitsAndOnOtherWidgets)
{
    WGWidget* w = make("w", 0, 0, 100, 55);
    w->HCenterTo(nullptr);
    w->VCenterTo(nullptr);
    // The screen measures 255 units each way here: (255 - 100) / 2 = 77.5 and (255 - 55) / 2 =
    // 100.
    EXPECT_FLOAT_EQ(w->GetX(), 77.5f);
    EXPECT_FLOAT_EQ(w->GetY(), 100.0f);
    WGWidget* box = make("box", 10, 20, 200, 75);
    w->HCenterTo(box);
    w->VCenterTo(box);
    // The target's own position is added: 10 + (200 - 100) / 2 = 60 and 20 + (75 - 55) / 2 = 30.
    EXPECT_FLOAT_EQ(w->GetX(), 60.0f);
    EXPECT_FLOAT_EQ(w->GetY(), 30.0f);
    // This form takes a start and a length instead of a widget: 5 + (120 - 100) / 2 = 15, and
    // below 1 + (65 - 55) / 2 = 6.
    w->HCenterTo(5.0f, 120.0f);
    w->VCenterTo(1.0f, 65.0f);
    EXPECT_FLOAT_EQ(w->GetX(), 15.0f);
    EXPECT_FLOAT_EQ(w->GetY(), 6.0f);
}

TEST_F(WidgetTest, ScaleGrowsAroundTheCentreAndTranslateSnapsToItsTarget)
{
    WGWidget* w = make("w", 50, 50, 10, 10);
    w->Scale(20.0f, 10.0f, 4.0f / frame); // a step of 4 units a frame
    std::vector<float> widths, xs;
    for (int i = 0; i < 4; ++i) {
        w->Update();
        widths.push_back(w->GetWidth());
        xs.push_back(w->GetX());
    }
    // The third step would reach 22 and is held at the target of 20. x moves back by half of each
    // growth, so the centre stays at 55; the fourth update finds the effect over.
    EXPECT_EQ(widths, (std::vector<float>{14, 18, 20, 20}));
    EXPECT_EQ(xs, (std::vector<float>{48, 46, 45, 45}));
    EXPECT_EQ(w->m_iScaleEffect, 0);
    EXPECT_FLOAT_EQ(w->GetY(), 50.0f);

    // The way is from (45, 50) to (40, 56). Each axis moves by itself: x arrives after one step, y
    // needs 5 and then the last 1, and the effect stays on until both have arrived.
    w->Translate(kq_vector2d(40, 56), 0.25f); // 5 units a frame
    w->Update();
    EXPECT_EQ(w->GetPosition().x, 40.0f);
    EXPECT_EQ(w->GetPosition().y, 55.0f);
    EXPECT_EQ(w->m_iTranslateEffect, 1);
    w->Update();
    EXPECT_EQ(w->GetPosition().y, 56.0f);
    EXPECT_EQ(w->m_iTranslateEffect, 0);

    // Invisible widgets stand still; the GUI factor scales the step.
    w->Translate(0.0f, 56.0f, 0.25f);
    w->SetVisible(0);
    w->Update();
    EXPECT_EQ(w->GetX(), 40.0f);
    w->SetVisible(1);
    app->m_fTimeFactorGUI = 2.0f;
    w->Update();
    // The step of 5 doubles to 10, from 40 to 30. The update made while invisible added nothing to
    // catch up.
    EXPECT_EQ(w->GetX(), 30.0f);
}

TEST_F(WidgetTest, BlinkAlternatesAlphaEveryPeriodAndZeroRestoresOpacity)
{
    WGWidget* w = make("w", 0, 0, 10, 10);
    // Half a second is 25 frames of 20 ms, so 80 frames hold three changes, near frames 25, 50 and
    // 75.
    w->Blink(0.5f, 64);
    std::vector<int> changes, alphas;
    int alpha = w->GetColor().m_iAlpha;
    for (int f = 1; f <= 80; ++f) {
        steptimers();
        if (w->GetColor().m_iAlpha != alpha) {
            alpha = w->GetColor().m_iAlpha;
            changes.push_back(f);
            alphas.push_back(alpha);
        }
    }
    EXPECT_EQ(alphas, (std::vector<int>{64, 255, 64}));
    ASSERT_EQ(changes.size(), 3u);
    // One frame of slack, since summed float times may reach the period a frame early or late.
    for (size_t i = 0; i < changes.size(); ++i) EXPECT_NEAR(changes[i], 25 * (i + 1), 1) << i;
    EXPECT_EQ(w->m_pInnerTimers->getnbcell(), 1);

    w->Blink(0.0f, 64);
    // The opacity comes back at once, without a timer step; the 30 frames below are longer than a
    // period and show that no change follows.
    EXPECT_EQ(w->GetColor().m_iAlpha, 255);
    for (int f = 0; f < 30; ++f) steptimers();
    EXPECT_EQ(w->GetColor().m_iAlpha, 255);

    // A second blink reuses its timer; stopping the widget's timers freezes it.
    w->Blink(0.5f, 10);
    EXPECT_EQ(w->m_pInnerTimers->getnbcell(), 1);
    w->ActiveTimers(0);
    for (int f = 0; f < 30; ++f) steptimers();
    EXPECT_EQ(w->GetColor().m_iAlpha, 255);
    w->ActiveTimers(1);
    // One frame more than the period's 25, for the same slack.
    for (int f = 0; f < 26; ++f) steptimers();
    EXPECT_EQ(w->GetColor().m_iAlpha, 10);
}

TEST_F(WidgetTest, EventsChangeTheLookStateAndTheCallbackAnswerDecides)
{
    WGWidget* w = make("w", 0, 0, 10, 10);
    EXPECT_EQ(w->OnEvent(E_EVENT_MOUSE_ENTERED, WGInput::BUTTON_A), 1) << "no callback";
    EXPECT_EQ(w->m_eState, E_FOCUSED);
    w->SetWidgetCallBack(record, this);
    // The rows build on each other, as the state carries over: only A activates, and neither
    // release nor movement takes that back, but leaving does. An answer of 2 comes back as 0, so
    // OnEvent does not pass the callback's number through.
    struct Case {
        WGEventType event;
        WGInput::eButtons button;
        int answer;
        int result;
        WidgetState state;
    } cases[] = {
        {E_EVENT_BUTTON_JUST_PRESSED, WGInput::BUTTON_B, 1, 1, E_FOCUSED},
        {E_EVENT_BUTTON_JUST_PRESSED, WGInput::BUTTON_A, 2, 0, E_ACTIVATED},
        {E_EVENT_BUTTON_JUST_RELEASED, WGInput::BUTTON_A, 0, 0, E_ACTIVATED},
        {E_EVENT_MOUSE_MOVED, WGInput::BUTTON_A, 1, 1, E_ACTIVATED},
        {E_EVENT_MOUSE_EXITED, WGInput::BUTTON_A, 1, 1, E_UNFOCUSED},
    };
    // Set to a state other than the standard one, so that the reset on exit can be seen below.
    cursor()->SetCurrentState(E_SELECTED, 0);
    for (const Case& c : cases) {
        answer = c.answer;
        EXPECT_EQ(w->OnEvent(c.event, c.button), c.result) << c.event;
        EXPECT_EQ(w->m_eState, c.state) << c.event;
    }
    EXPECT_EQ(events.size(), 5u);
    // The second event is the press of A: 0 is the number of the event and 82 that of the button.
    EXPECT_EQ(events[1], "w 0 82");
    // No widget kind here is a button: a press leaves the cursor alone; an exit resets it.
    EXPECT_EQ(*cursor()->GetCurrentState(0), E_STANDARD);

    // Gates: GUI input off, disabled, invisible: 1 without a state change or a call.
    events.clear();
    // With this answer a call of the callback would make OnEvent return 0, so each 1 below shows
    // that it was not asked.
    answer = 0;
    manager()->SetIsGUIInputEnabled(0);
    EXPECT_EQ(w->OnEvent(E_EVENT_MOUSE_ENTERED, WGInput::BUTTON_A), 1);
    manager()->SetIsGUIInputEnabled(1);
    w->SetVisible(0);
    EXPECT_EQ(w->OnEvent(E_EVENT_MOUSE_ENTERED, WGInput::BUTTON_A), 1);
    w->SetVisible(1);
    w->SetEnabled(0);
    EXPECT_EQ(w->OnEvent(E_EVENT_MOUSE_ENTERED, WGInput::BUTTON_A), 1);
    EXPECT_EQ(w->m_eState, E_DISABLED);
    EXPECT_TRUE(events.empty());
}

TEST_F(WidgetTest, AlignToPlacesInsideTheTargetAndRecordsTheInitialPosition)
{
    // With margins of 3 and 4, left is 10 + 3 = 13, right 110 - 20 - 3 = 87, top 20 + 4 = 24 and
    // bottom 70 - 10 - 4 = 56. A centred axis ignores its margin. The unknown alignment 9 leaves
    // the widget at (5, 6), yet still records that as the initial position.
    WGWidget* target = make("t", 10, 20, 100, 50);
    WGWidget* w = make("w", 0, 0, 20, 10);
    // R = 110, B = 70; centred x = 50, centred y = 40.
    struct Case {
        int align;
        float x, y;
    } cases[] = {{E_CENTERED, 50, 40},     {E_CENTER_LEFT, 13, 40},  {E_CENTER_RIGHT, 87, 40},
                 {E_TOP_LEFT, 13, 24},     {E_TOP_CENTER, 50, 24},   {E_TOP_RIGHT, 87, 24},
                 {E_BOTTOM_LEFT, 13, 56},  {E_BOTTOM_CENTER, 50, 56}, {E_BOTTOM_RIGHT, 87, 56},
                 {9, 5, 6}};
    for (const Case& c : cases) {
        // Starts each row from the same place, so a row that moves nothing cannot pass on the
        // result of the one before.
        w->MoveTo(5, 6);
        w->AlignTo(target, static_cast<E_TEXT_ALIGNMENT>(c.align), 3, 4);
        EXPECT_FLOAT_EQ(w->GetX(), c.x) << c.align;
        EXPECT_FLOAT_EQ(w->GetY(), c.y) << c.align;
        EXPECT_FLOAT_EQ(w->m_vInitialPosition.x, c.x) << c.align;
        EXPECT_FLOAT_EQ(w->m_vInitialPosition.y, c.y) << c.align;
    }
    w->MoveTo(1, 2);
    w->AlignTo(nullptr, E_TOP_LEFT, 3, 4);
    EXPECT_EQ(w->GetPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(w->m_vInitialPosition.x, 5.0f) << "a null target records nothing";
}

TEST_F(WidgetTest, LabelPositionsInsideABox)
{
    // S is the box's size, P its position and L the label's size. Right is 10 + 100 - 5 - 30 = 75
    // and bottom 20 + 40 - 5 - 10 = 45. For centred text at the bottom right, x is 110 - 0.1 - 30
    // = 79.9 and y is 60 - 0.1 - 10 - 5 = 44.9. An unknown alignment gives (0, 0).
    const kq_vector2d S(100, 40), P(10, 20), L(30, 10);
    // m = 5; centred x = 45, centred y = 35, right = 75, bottom = 45.
    struct Case {
        int align;
        int centred;
        float x, y;
    } cases[] = {{E_CENTERED, 0, 45, 35},       {E_CENTER_LEFT, 0, 15, 35},   {E_CENTER_RIGHT, 0, 75, 35},
                 {E_TOP_LEFT, 0, 15, 25},       {E_TOP_CENTER, 0, 45, 25},    {E_TOP_RIGHT, 0, 75, 25},
                 {E_BOTTOM_LEFT, 0, 15, 45},    {E_BOTTOM_CENTER, 0, 45, 45}, {E_BOTTOM_RIGHT, 0, 75, 45},
                 {9, 0, 0, 0},                  {9, 1, 0, 0},
                 // Centred text: margin 0.1, then y up by half the label.
                 {E_TOP_LEFT, 1, 10.1f, 15.1f}, {E_BOTTOM_RIGHT, 1, 79.9f, 44.9f}};
    for (const Case& c : cases) {
        const kq_vector2d at = WGWidget::GetLabelPosition(S, P, L, static_cast<E_TEXT_ALIGNMENT>(c.align), c.centred);
        EXPECT_FLOAT_EQ(at.x, c.x) << c.align << " " << c.centred;
        EXPECT_FLOAT_EQ(at.y, c.y) << c.align << " " << c.centred;
    }
    WGWidget* box = make("box", P.x, P.y, S.x, S.y);
    // The member form takes size and position from the widget itself.
    EXPECT_FLOAT_EQ(box->GetLabelPosition(L, E_BOTTOM_CENTER, 0).y, 45.0f);
}

TEST_F(WidgetTest, DescriptionFromIndexedFieldKeys)
{
    kq_tfield* field = kq_field_new();
    use([] {}, [field] { kq_field_free(field); });
    // Each key ends in the index of its widget; Name_4 is there to show that filling for index 3
    // does not pick up a neighbour.
    const std::pair<const char*, const char*> keys[] = {
        {"Name_3", "Logo"},           {"Position_3", "12.5,20,7"},  {"Dimension_3", "64,32"},
        {"Color_3", "10,20,30,40"},   {"ClickedSoundName_3", "Click"}, {"Name_4", "Other"}};
    for (const auto& [key, value] : keys) kq_field_insertkey(field, key, value, "");
    WGWidgetDesc d;
    char kept[] = "Kept";
    d.sEnteredSoundName = kept;
    auto* w = new WGWidget();
    use([] {}, [w] { delete w; });
    w->FillWidgetDescFromField(field, &d, 3);
    EXPECT_STREQ(d.sName.getstrbuffer(), "Logo");
    EXPECT_EQ((std::vector<float>{d.vPosition.x, d.vPosition.y, d.vPosition.z, d.vDimension.x, d.vDimension.y}),
              (std::vector<float>{12.5f, 20, 7, 64, 32}));
    EXPECT_EQ((std::vector<int>{d.oColor.m_iRed, d.oColor.m_iGreen, d.oColor.m_iBlue, d.oColor.m_iAlpha}),
              (std::vector<int>{10, 20, 30, 40}));
    EXPECT_STREQ(d.sClickedSoundName, "Click");
    // Compares the pointers, so the description must still hold this very buffer and not an equal
    // text.
    EXPECT_EQ(d.sEnteredSoundName, kept) << "an absent key keeps the description's value";
    EXPECT_EQ(d.sExitedSoundName, nullptr);

    // No key ends in _7. Name and position are then overwritten with empty and zero, while the
    // sound names stay from the last fill, so a description used again carries them over.
    w->FillWidgetDescFromField(field, &d, 7);
    EXPECT_STREQ(d.sName.getstrbuffer(), "");
    EXPECT_EQ(d.vPosition.z, 0.0f);
    EXPECT_STREQ(d.sClickedSoundName, "Click");
}

TEST_F(WidgetTest, DescriptionDefaults)
{
    // The descriptions differ where nothing is set: a label starts 1 by 1, while widget and button
    // start with a width of 0.
    const WGWidgetDesc widget;
    const WGButtonDesc button;
    const WGLabelDesc label;
    EXPECT_EQ(widget.vPosition.z, kq_driver_getznearlimit());
    EXPECT_EQ(widget.iRenderType, 18);
    EXPECT_EQ(widget.vDimension.x, 0.0f);
    EXPECT_EQ(label.vDimension.x, 1.0f);
    EXPECT_EQ(label.vDimension.y, 1.0f);
    EXPECT_EQ(button.vDimension.x, 0.0f);
    EXPECT_EQ(button.eAlign, E_CENTER_LEFT);
    EXPECT_EQ(button.oTextColor.m_iRed, 0);
    EXPECT_EQ(label.fDisplayDuration, -1.0f);
    EXPECT_EQ(label.iShadow, 1);
}

} // namespace
