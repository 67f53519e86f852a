/*
 * Follows a label through its animations over many updates: scale pulses, swings, loops, resizing
 * and following a linked widget. Pulses write to a size offset and a position offset beside the
 * label's own values, while a swing changes its position and italic offset directly, so the tests
 * read different fields for each. Animations take their progress from the label's animation timer,
 * which the application steps; frames() therefore steps the timers before every update. Tests
 * either let that timer run for a known number of frames or set its fields to jump to a chosen
 * moment.
 */
#include <functional>
#include <vector>

#include "framework/wg_label.h"
#include "tests/framework/kq_text_fixture.h"

namespace {

class LabelUpdateTest : public KqTextTest {
protected:
    // Ten characters: 40 units wide at (4, 6), centred on (120, 53) at (100, 50).
    const std::vector<uint16_t> ten = kq_text16("ABCDEFGHIJ");

    void SetUp() override
    {
        KqTextTest::SetUp();
        write("config/Font/Font_A.cfg", kq_fontdescription("4,6"));
        install(kq_fieldtext({{"FONT_COUNT", "1"}, {"1", "Font_A"}}), {"Font_A"});
    }

    // The length is the duration of one animation run in seconds, although the description calls
    // it a speed.
    WGLabel* make(eWidgetAnimType animation, float length, kq_vector2d factor = {1.0f, 1.0f})
    {
        WGLabelDesc d;
        d.sName.copy("label");
        d.sFontName.copy("Font_A");
        d.vPosition = kq_vector3d(100.0f, 50.0f, 20.0f);
        d.vFontSize = kq_vector2d(4.0f, 6.0f);
        d.sLabel = const_cast<uint16_t*>(ten.data());
        d.eAnimationType = animation;
        d.fAnimationSpeed = length;
        d.vAnimationFactor = factor;
        auto* label = new WGLabel();
        EXPECT_EQ(label->Create(&d), 1);
        use([] {}, [label] { delete label; });
        return label;
    }

    // Nothing is drawn here. Tests that depend on what Render does to the label call it
    // themselves.
    void frames(WGLabel* label, int count)
    {
        for (int f = 0; f < count; ++f) {
            steptimers();
            label->Update();
        }
    }

    // The middle of the text as it prints: the box moved by the position offset.
    static kq_vector2d printedmiddle(WGLabel* label)
    {
        // GetX and GetY leave out the animation's offset, so it has to be added to find where the
        // text really appears.
        return {label->GetX() + label->m_vPositionOffset.x + label->GetWidth() / 2.0f,
                label->GetY() + label->m_vPositionOffset.y + label->GetHeight() / 2.0f};
    }
};

TEST_F(LabelUpdateTest, ScalePulseIsLargestAtHalfTheRunAboutTheMiddleAndEndsPlain)
{
    WGLabel* label = make(ANIM_SCALE, 1.0f, {2.0f, 2.0f});
    label->ActiveTimers(1);
    frames(label, 25); // 0.5 s of 20 ms frames
    // The factor is added in units, not multiplied: 4 + 2 = 6 wide and 6 + 2 = 8 high. The box
    // becomes 60 by 8 and shifts by -10 and -1, which keeps its middle at (120, 53).
    EXPECT_NEAR(label->m_vFontSizeOffset.x, 2.0f, 0.05f);
    EXPECT_NEAR(label->m_vFontSizeOffset.y, 2.0f, 0.05f);
    EXPECT_NEAR(label->GetWidth(), 60.0f, 0.5f);
    EXPECT_NEAR(printedmiddle(label).x, 120.0f, 0.01f);
    EXPECT_NEAR(printedmiddle(label).y, 53.0f, 0.01f);
    // 51 frames in all make 1.02 s, just past the end of the run, where both offsets must be back
    // at exactly 0.
    frames(label, 26);
    EXPECT_EQ(label->m_vFontSizeOffset.x, 0.0f);
    EXPECT_EQ(label->m_vPositionOffset.y, 0.0f);
    EXPECT_FLOAT_EQ(label->GetWidth(), 40.0f);
}

TEST_F(LabelUpdateTest, SwingMovesByItsStepOnGameTimeAndSlantsInStep)
{
    kq_sys_forcetimer(16.0f);
    WGLabel* label = make(ANIM_SWING, 2.0f);
    label->ActiveTimers(1);
    frames(label, 1);
    // One step is 4 units per second of game time: 4 * 0.016 = 0.064. The first quarter of the run
    // goes left while the slant grows by the same amount.
    EXPECT_NEAR(label->GetX(), 100.0f - 0.064f, 1e-4f);
    EXPECT_NEAR(label->m_fItalicOffset, 0.064f, 1e-4f);
    EXPECT_EQ(label->m_pAnimationTimer->m_bCyclic, 1);
    // In the middle half it goes right and slants the other way.
    frames(label, 40);
    // 41 frames of 16 ms are 0.656 s, inside the middle half of the 2 s run, which lasts from 0.5
    // to 1.5 s. Only differences are compared, because the turn at 0.5 s makes the totals awkward.
    const float x = label->GetX(), italic = label->m_fItalicOffset;
    frames(label, 1);
    EXPECT_NEAR(label->GetX() - x, 0.064f, 1e-4f);
    EXPECT_NEAR(label->m_fItalicOffset - italic, -0.064f, 1e-4f);
    // Paused game time holds the sway, whatever the GUI does.
    app->ChangeSpeed(0.0f);
    frames(label, 5);
    EXPECT_FLOAT_EQ(label->GetX(), x + 0.064f);
    app->ChangeSpeed(1.0f);
}

TEST_F(LabelUpdateTest, LoopingAnimationsJoinAndStoppedOnesHoldTheirFirstPose)
{
    // Size factors at the start of a run and just before its end.
    const struct {
        // Spring and elastic end at the factors they begin with, so a loop has no jump. Zoom in
        // goes from nothing to full size. A factor f gives an offset of (f - 1) times the
        // character size: elastic starts at -0.1 * 4 = -0.4 and -0.2 * 6 = -1.2.
        eWidgetAnimType animation;
        float startx, starty, endx, endy;
    } cases[] = {{ANIM_SPRING, 0.9f, 0.9f, 0.9f, 0.9f},
                 {ANIM_ELASTIC, 0.9f, 0.8f, 0.9f, 0.8f},
                 {ANIM_ZOOM_IN, 0.0f, 0.0f, 1.0f, 1.0f},
                 {ANIM_SCALE, 1.0f, 1.0f, 1.0f, 1.0f}};
    for (const auto& c : cases) {
        WGLabel* label = make(c.animation, 1.0f, {0.0f, 0.0f});
        WGTimer* timer = label->m_pAnimationTimer;
        // Never started: time left L, elapsed 0.
        frames(label, 1);
        EXPECT_NEAR(label->m_vFontSizeOffset.x, (c.startx - 1.0f) * 4.0f, 1e-4f) << c.animation;
        EXPECT_NEAR(label->m_vFontSizeOffset.y, (c.starty - 1.0f) * 6.0f, 1e-4f) << c.animation;
        // The timer is put just before its end by hand. Both fields are set so that time left and
        // time elapsed still add up to the run of 1 s, and Update is called alone because a timer
        // step would pass the end.
        timer->m_fTimeLeft = 1e-4f;
        timer->m_fTime = 1.0f - 1e-4f;
        label->Update();
        EXPECT_NEAR(label->m_vFontSizeOffset.x, (c.endx - 1.0f) * 4.0f, 1e-3f) << c.animation;
        EXPECT_NEAR(label->m_vFontSizeOffset.y, (c.endy - 1.0f) * 6.0f, 1e-3f) << c.animation;
        // Drawn at the scaled size, its box shifted by half of what it lacks.
        EXPECT_NEAR(label->m_vPositionOffset.x, 0.5f * label->GetWidth() * (1.0f - c.endx), 5e-3f) << c.animation;
    }
    // A type the label does not know runs its timer and changes nothing.
    WGLabel* unknown = make(static_cast<eWidgetAnimType>(9), 1.0f);
    unknown->ActiveTimers(1);
    frames(unknown, 10);
    EXPECT_LT(unknown->m_pAnimationTimer->m_fTimeLeft, 1.0f);
    EXPECT_EQ(unknown->m_vFontSizeOffset.x, 0.0f);
    EXPECT_EQ(unknown->GetX(), 100.0f);
}

TEST_F(LabelUpdateTest, ShrinkingTheCharactersEndsWithTheMoveHomeGrowingDoesNot)
{
    const struct {
        kq_vector2d target;
        int home;
    } cases[] = {{{2.0f, 3.0f}, 1}, {{8.0f, 12.0f}, 0}};
    for (const auto& c : cases) {
        WGLabel* label = make(NO_ANIM, 0.0f);
        // Moves the label away from where it was created, so that going home can be told from
        // staying. Its centre in x is now 10 + 40 / 2 = 30.
        label->MoveTo(10.0f, 10.0f);
        label->Scale(c.target, 0.01f);
        // The box, measured again at each drawing, is put back on its centre at each update.
        for (int f = 0; f < 2; ++f) {
            label->Update();
            EXPECT_NEAR(label->GetX() + label->GetWidth() / 2.0f, 30.0f, 1e-3f);
            label->Render();
        }
        // Two updates change each character's width by 0.2 apiece, the speed of 0.01 times 20 ms.
        // Over ten characters that is 4 units, up or down.
        EXPECT_NEAR(label->GetWidth(), 40.0f + (c.target.x > 4.0f ? 4.0f : -4.0f), 1e-3f);
        EXPECT_EQ(label->m_iTranslateEffect, 0);
        // Growing from 4 to 8 in steps of 0.2 takes about 20 updates, so 40 leave room and also
        // bound the loop.
        for (int f = 0; f < 40 && label->m_iScaleEffect == 1; ++f) {
            label->Update();
            label->Render();
        }
        EXPECT_EQ(label->m_iScaleEffect, 0);
        EXPECT_EQ(label->GetCurrentCharSize().x, c.target.x);
        EXPECT_EQ(label->m_iTranslateEffect, c.home) << c.target.x;
        if (c.home == 1) {
            // Home is the position given at creation, not the one set by MoveTo.
            EXPECT_EQ(label->m_fTranslateSpeed, 0.1f);
            EXPECT_EQ(label->m_vTranslatedPos.x, 100.0f);
            EXPECT_EQ(label->m_vTranslatedPos.y, 50.0f);
        }
    }
}

TEST_F(LabelUpdateTest, HiddenLabelsStandStillAndLinkedOnesFollowWhenShown)
{
    WGLabel* label = make(ANIM_SWING, 2.0f);
    auto* anchor = new WGWidget();
    use([] {}, [anchor] { delete anchor; });
    WGWidgetDesc d = desc("anchor", 90.0f, 40.0f, 10.0f, 10.0f, 30.0f);
    anchor->Create(&d);
    label->m_bIsLinked = 1;
    label->m_pWidgetLinkedTo = anchor;
    // The difference is the anchor's position minus the label's: 90 - 100 and 40 - 50. Following
    // subtracts it again, so an anchor at (50, 60) puts the label at (60, 70).
    label->m_vPositionDiff = kq_vector2d(-10.0f, -10.0f);
    label->ActiveTimers(1);
    label->SetVisible(0);
    anchor->MoveTo(50.0f, 60.0f);
    frames(label, 10);
    EXPECT_EQ(label->GetX(), 100.0f);
    EXPECT_EQ(label->m_fItalicOffset, 0.0f);
    // The timer runs on while the label is hidden: 10 frames of 20 ms took 0.2 s off it, although
    // neither the sway nor the link moved the label.
    EXPECT_FLOAT_EQ(label->m_pAnimationTimer->m_fTimeLeft, 2.0f - 0.2f);
    label->SetVisible(1);
    frames(label, 1);
    // Followed, then swayed by one step.
    EXPECT_NEAR(label->GetX(), 60.0f - 0.08f, 1e-4f);
    EXPECT_FLOAT_EQ(label->GetY(), 70.0f);
    // Not while it moves on its own.
    label->Translate(0.0f, 0.0f, 0.001f);
    anchor->MoveTo(0.0f, 0.0f);
    frames(label, 1);
    EXPECT_GT(label->GetY(), 60.0f);
}

} // namespace
