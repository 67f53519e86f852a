/*
 * Checks how an animator moves, fades and resizes widgets while its cursor travels between 0 and
 * 1. The fixture owns the animator and the widgets from make, so a test only inserts widgets,
 * picks a curve and a speed, starts a run and compares the widgets' values. The expected step
 * counts come from the frame time multiplied by the speed, so changing either one changes them.
 */
#include "framework/wg_widgetanimator.h"

#include <cmath>
#include <vector>

#include "tests/framework/kq_gui_fixture.h"

namespace {

class AnimatorTest : public KqGuiTest {
protected:
    WGWidgetAnimator* animator = nullptr;

    void SetUp() override
    {
        KqGuiTest::SetUp();
        use([this] { animator = new WGWidgetAnimator(); }, [this] { delete animator; });
    }

    WGWidget* make(const char* name)
    {
        auto* widget = new WGWidget();
        WGWidgetDesc d = desc(name, 0, 0, 10, 10, 5);
        widget->Create(&d);
        // The widget exists already, so the first function does nothing. The second one deletes
        // it, so a test must not.
        use([] {}, [widget] { delete widget; });
        return widget;
    }

    // Steps of a run from its start to its end.
    int run(void (WGWidgetAnimator::*start)())
    {
        (animator->*start)();
        // The start call already advances the cursor, so it counts as the first step. The cap
        // turns a run that never ends into a failed comparison instead of a hang.
        int steps = 1;
        while (animator->IsAnimRunning() && steps < 100000) {
            animator->Update();
            ++steps;
        }
        return steps;
    }
};

TEST_F(AnimatorTest, LinearRunTakesThirtyStepsAndEndsExactlyAtTheEnd)
{
    kq_sys_forcetimer(16.7f);
    WGWidget* w = make("w");
    animator->InsertWidget(w, ANIM_TRANSLATE, kq_vector2d(0, 100), kq_vector2d(100, 0), 1, 1);
    animator->SetAnimationProgressType(PROGRESS_LINEAR);
    // One step is 16.7 * 0.002 = 0.0334. After 29 steps the cursor is at 0.9686, and the 30th
    // would pass 1, so it has to be held at exactly 1.
    animator->SetAnimationSpeed(0.002f);
    animator->Start();
    EXPECT_NEAR(animator->m_fAnimCursor, 0.0334f, 1e-5f);
    EXPECT_NEAR(w->GetX(), 3.34f, 1e-3f);
    EXPECT_EQ(run(&WGWidgetAnimator::Restart), 30);
    EXPECT_EQ(animator->m_fAnimCursor, 1.0f);
    EXPECT_EQ(w->GetPosition().x, 100.0f);
    EXPECT_EQ(w->GetPosition().y, 0.0f);
    EXPECT_EQ(run(&WGWidgetAnimator::StartRevert), 30);
    EXPECT_EQ(animator->m_fAnimCursor, 0.0f);
    EXPECT_EQ(w->GetPosition().y, 100.0f);
    // At the end already, a start finishes in its one step.
    EXPECT_EQ(run(&WGWidgetAnimator::StartRevert), 1);
}

TEST_F(AnimatorTest, FadeAndResizeFollowTheProgress)
{
    WGWidget* fading = make("fading");
    WGWidget* growing = make("growing");
    animator->InsertWidget(fading, ANIM_FADE, 0, 255);
    animator->InsertWidget(growing, ANIM_RESIZE, kq_vector2d(10, 20), kq_vector2d(30, 60), 0, 0);
    animator->SetAnimationProgressType(PROGRESS_LINEAR);
    // Each step covers half the run: the alpha of 127.5 is cut to 127, and the size is midway, 20
    // by 40.
    animator->SetAnimationSpeed(0.5f / frame);
    animator->Restart();
    EXPECT_EQ(fading->GetColor().m_iAlpha, 127);
    EXPECT_EQ(growing->GetWidth(), 20.0f);
    EXPECT_EQ(growing->GetHeight(), 40.0f);
    animator->Update();
    EXPECT_EQ(fading->GetColor().m_iAlpha, 255);
    EXPECT_FALSE(animator->IsAnimRunning());
}

TEST_F(AnimatorTest, SinusoidalCurveStartsAtItsMiddleUnlessRestartedAndFollowsTheGuiFactor)
{
    WGWidget* w = make("w");
    animator->InsertWidget(w, ANIM_FADE, 0, 200);
    animator->SetAnimationSpeed(0.001f); // a whole run takes 1000 ms: 50 frames
    animator->Start();
    EXPECT_GT(animator->m_fAnimCursor, 0.5f);
    EXPECT_LT(animator->m_fAnimCursor, 0.6f);
    animator->Clear();
    EXPECT_EQ(animator->m_pAnimatedWidgets->getnbcell(), 0);
    EXPECT_EQ(run(&WGWidgetAnimator::Restart), 51);
    EXPECT_EQ(animator->m_fSinAnimCursor, 2048.0f);

    // Game factor 0: the linear curve stands still, the sinusoidal one runs on.
    app->ChangeSpeed(0.0f);
    animator->Restart();
    const float sinusoidal = animator->m_fAnimCursor;
    animator->Update();
    EXPECT_GT(animator->m_fAnimCursor, sinusoidal);
    animator->SetAnimationProgressType(PROGRESS_LINEAR);
    animator->Restart();
    animator->Update();
    EXPECT_EQ(animator->m_fAnimCursor, 0.0f);
    EXPECT_TRUE(animator->IsAnimRunning());
}

TEST_F(AnimatorTest, RecordsAreUniqueByNameAndMovesShareTheLastFlags)
{
    WGWidget* a = make("a");
    WGWidget* b = make("b");
    WGWidget* twin = make("a");
    animator->InsertWidget(a, ANIM_TRANSLATE, kq_vector2d(0, 0), kq_vector2d(100, 100), 1, 1);
    animator->InsertWidget(b, ANIM_TRANSLATE, kq_vector2d(0, 0), kq_vector2d(50, 50), 0, 1);
    // The twin carries the name of a, so the call answers 1 but adds no record, and the twin's
    // alpha stays at 255.
    EXPECT_EQ(animator->InsertWidget(twin, ANIM_FADE, 0, 0), 1);
    EXPECT_EQ(animator->m_pAnimatedWidgets->getnbcell(), 2);
    // The flags 0 and 1 given last, with b, now hold for a as well: its x keeps this 7 while its y
    // is still animated to 100.
    a->MoveTo(7, 7);
    animator->SetAnimationProgressType(PROGRESS_LINEAR);
    animator->SetAnimationSpeed(1.0f);
    animator->Start();
    EXPECT_EQ(a->GetPosition().x, 7.0f);
    EXPECT_EQ(a->GetPosition().y, 100.0f);
    EXPECT_EQ(b->GetPosition().y, 50.0f);
    EXPECT_EQ(twin->GetColor().m_iAlpha, 255);
}

} // namespace
