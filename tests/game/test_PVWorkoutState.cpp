/*
 * Checks how a workout screen lays a speech bubble around a tip label and which tip it picks. A
 * test puts the coach's head somewhere, calls the layout or UpdateState, then reads the bubble's
 * images back through cell(). There are two bubbles of five columns by three rows: number 0 hangs
 * below the head and number 1 stands above it, and the one not in use is parked at 255. Head
 * positions are in screen pixels while cells are in GUI units, 255 across and 256 down, so the
 * tests convert between the two.
 */
#include "game/PVWorkoutState.h"

#include <string>
#include <vector>

#include "engine/image/kq_screen.h"
#include "framework/wg_font.h"
#include "game/PVExerciseTipsManager.h"
#include "game/PVProfileManager.h"
#include "game/PVTipsManager.h"
#include "tests/framework/kq_gui_fixture.h"
#include "tests/game/kq_game_fixture.h"

namespace {

// Fourteen 8 by 8 tiles, eight to a row of the sheet, written as name, x, y, width, height. The
// tiles must not overlap, so a new one goes to the next free place, 48 8.
const std::vector<std::string> BUBBLE_SPRITES = {
    "BubbleTopLeft 0 0 8 8",     "BubbleLeft 8 0 8 8",      "BubbleDownLeft 16 0 8 8",  "BubbleUp 24 0 8 8",
    "BubbleCenter 32 0 8 8",     "BubbleDown 40 0 8 8",     "BubbleSpike 48 0 8 8",     "BubbleSpikeReverse 56 0 8 8",
    "BubbleTopRight 0 8 8 8",    "BubbleRight 8 8 8 8",     "BubbleDownRight 16 8 8 8", "BackgroundBand 24 8 8 8",
    "InfoBarBackground 32 8 8 8", "MyLittleI 40 8 8 8"};

// A workout screen whose coach's head is where the test puts it, with a tip label of its own; no
// font is loaded, so a text width may stand in for the label's measured one.
class TestWorkoutState : public PVWorkoutState {
public:
    // In screen pixels, the unit Get2DCoachHeadPosition() returns here; headat() converts from GUI
    // units for x but leaves y as given.
    kq_vector2d head = {0.0f, 0.0f};
    // Zero lets the width the layout passes go through unchanged; a positive value replaces it,
    // whoever calls SetBubbleWidth.
    float textwidth = 0.0f;
    kq_vector2d Get2DCoachHeadPosition() override { return head; }
    void SetBubbleWidth(float width) override { PVWorkoutState::SetBubbleWidth(textwidth > 0.0f ? textwidth : width); }
    void CreateLabels() override
    {
        // The label is 100 by 20 GUI units; tests that depend on the number of lines change its
        // height afterwards. The cast fits the literal to a non-const field, so nothing may write
        // through sID.
        WGLabelDesc desc;
        desc.sName.copy("TipLabel");
        desc.vDimension = kq_vector2d(100.0f, 20.0f);
        desc.sID = const_cast<char*>("TIP");
        m_pTipLabel = CreateAndAddWidget<WGLabel>(&desc, "label", "add");
    }
};

class WorkoutStateTest : public KqGuiTest {
protected:
    TestWorkoutState* screen = nullptr;

    void SetUp() override
    {
        KqGuiTest::SetUp();
        // Nothing is needed at the start because these singletons come into being on first use.
        // Deleting them at the end keeps tips read from one test's file out of the next test.
        use([] {}, [] {
            PVTipsManager::deletesingleton();
            PVExerciseTipsManager::deletesingleton();
            PVProfileManager::deletesingleton();
            WGFont::deletesingleton();
        });
        holddrawing();
        loadsprites(BUBBLE_SPRITES);
        screen = new TestWorkoutState();
        use([] {}, [this] { delete screen; });
        PVMenuScreenDesc desc;
        desc.sName.copy("Workout");
        screen->Create(&desc);
        screen->CreateLabels();
    }

    // A head whose GUI x is `hx`.
    void headat(float hx, float y = 100.0f)
    {
        // With a screen 510 pixels wide, an hx of 120 becomes 240 pixels. The y stays in pixels,
        // so callers that think in GUI units multiply it themselves.
        screen->head = kq_vector2d(hx * static_cast<float>(kq_screen_getsizex()) / 255.0f, y);
    }
    // Null until CreateBubble() has run, directly or through the first layout or tip.
    WGImage* cell(int bubble, int column, int row) const { return screen->m_pTipsBubble[bubble][column][row]; }
};

// A name ends in the number of its bubble: column 2, row 2 of bubble 1 is CenterDown1. The spike
// makes one cell of column 2 taller, 17.5 instead of 4.4: the top row in the bubble below the
// head, the bottom row in the one above.
TEST_F(WorkoutStateTest, BubbleCellsAreNamedAndPlacedAsTheirTableSays)
{
    screen->CreateBubble();
    WGImage* first = cell(0, 0, 0);
    screen->CreateBubble();
    EXPECT_EQ(cell(0, 0, 0), first) << "a second call makes nothing";
    EXPECT_STREQ(cell(1, 2, 2)->GetName(), "IntroTipsBubbleCenterDown1");
    EXPECT_STREQ(cell(0, 4, 1)->GetName(), "IntroTipsBubbleRight0");
    EXPECT_FLOAT_EQ(cell(0, 2, 0)->GetY(), 133.6f);
    EXPECT_FLOAT_EQ(cell(1, 2, 0)->GetY(), 55.0f);
    EXPECT_FLOAT_EQ(cell(0, 2, 0)->GetHeight(), 17.5f);
    EXPECT_FLOAT_EQ(cell(1, 2, 2)->GetHeight(), 17.5f);
    EXPECT_FLOAT_EQ(cell(1, 2, 0)->GetHeight(), 4.4f);
    EXPECT_FLOAT_EQ(cell(0, 3, 2)->GetX(), 178.2f);
    EXPECT_FLOAT_EQ(cell(0, 3, 2)->GetY(), 153.6f);
}

TEST_F(WorkoutStateTest, TheBubbleAboveTheHeadStartsOnePixelBelowTheTopOfTheBubbleBelow)
{
    const float limit = 133.6f * static_cast<float>(kq_screen_getsizey()) / 256.0f;
    screen->head = kq_vector2d(10.0f, limit);
    screen->ChooseGoodBubble();
    EXPECT_EQ(screen->m_iGoodBubble, 0);
    screen->head = kq_vector2d(10.0f, limit + 1.0f);
    screen->ChooseGoodBubble();
    EXPECT_EQ(screen->m_iGoodBubble, 1);
}

// Wherever the coach's head shows, a tip of one to four lines leaves it clear: the head rises
// about 15 units above the point the game takes for it (the skull's base) and is about 12 wide, as
// the demonstrations' view shows it. A three-line tip above a head just below two fifths of the
// screen hid it.
TEST_F(WorkoutStateTest, NoTipCoversTheCoachsHead)
{
    // The head is treated as a box in GUI units, from 122 to 134 across and from 15 above the
    // tested point down to that point. Mid-screen, neither side edge squeezes the frame.
    constexpr float HEAD = 15.0f, HALFWIDTH = 6.0f, HX = 128.0f;
    const float pixels = static_cast<float>(kq_screen_getsizey()) / 256.0f;
    screen->textwidth = 150.0f;
    // Four label heights times 121 head positions, 15 to 255 in steps of 2, make 484 layouts of 15
    // cells. These floats hold whole numbers exactly, so the loops end where they seem to.
    for (float lines = 1; lines <= 4; ++lines)
        for (float at = HEAD; at < 256.0f; at += 2.0f) {
            screen->m_pTipLabel->SetHeight(10.0f * lines);
            headat(HX, at * pixels);
            screen->ResizeAndReplaceBubbleUsingALabel(screen->m_pTipLabel);
            for (int column = 0; column < 5; ++column)
                for (int row = 0; row < 3; ++row) {
                    const WGImage* c = cell(screen->m_iGoodBubble, column, row);
                    // Strict comparisons let a cell touch the head's box without counting as
                    // covering it: for a head at 55, a cell that starts at y 55 passes.
                    const bool across = c->GetX() < HX + HALFWIDTH && c->GetX() + c->GetWidth() > HX - HALFWIDTH;
                    const bool over = c->GetY() < at && c->GetY() + c->GetHeight() > at - HEAD;
                    ASSERT_FALSE(across && over) << lines << " lines, head at " << at << ": cell " << column << ", " << row;
                }
        }
}

// A bubble placed before the view moves (a tip at the start of the glide to the demonstrations'
// view) goes over to the side of the head where the view brings it, placed again around its label.
TEST_F(WorkoutStateTest, ABubbleGoesOverToTheHeadsOtherSideWhenTheViewMoves)
{
    // UpdateState() alone has to notice the change of side here, since the layout is not called
    // again after the head moves from 400 to 190 pixels.
    screen->textwidth = 100.0f;
    headat(120.0f, 400.0f);
    screen->ResizeAndReplaceBubbleUsingALabel(screen->m_pTipLabel);
    ASSERT_EQ(screen->m_iGoodBubble, 1);
    headat(120.0f, 190.0f);
    screen->UpdateState();
    EXPECT_EQ(screen->m_iGoodBubble, 0);
    EXPECT_FLOAT_EQ(cell(0, 2, 0)->GetY(), 133.6f);
    // The label sits on the cell of column 1, row 1, so it must move together with the frame when
    // the bubbles swap.
    EXPECT_FLOAT_EQ(screen->m_pTipLabel->GetY(), cell(0, 1, 1)->GetY());
    EXPECT_FLOAT_EQ(cell(1, 2, 0)->GetX(), 255.0f) << "the bubble above is put away";
}

// The spike column takes 12.85 of the width, leaving 100 - 12.85 = 87.15 for columns 1 and 3, and
// 14.4 stays free at each screen edge. With the head at 200 the right side has 255 - 200 - 12.85 -
// 14.4 = 27.75, so the left takes the other 59.4.
TEST_F(WorkoutStateTest, AWideTextNearTheRightEdgeTakesItsRoomFromTheLeft)
{
    screen->CreateBubble();
    headat(200.0f);
    screen->ResizeAndReplaceBubbleUsingALabel(screen->m_pTipLabel);
    // The test's textwidth is still zero, so this 100 reaches the base class as it is.
    screen->SetBubbleWidth(100.0f);
    for (int bubble = 0; bubble < 2; ++bubble)
        for (int row = 0; row < 3; ++row) {
            EXPECT_NEAR(cell(bubble, 3, row)->GetWidth(), 27.75f, 1e-3f);
            EXPECT_NEAR(cell(bubble, 1, row)->GetWidth(), 59.4f, 1e-3f);
        }
    // Near the left edge the shortage is mirrored: 20 - 14.4 = 5.6 is left for column 1, and
    // column 3 gets 87.15 - 5.6 = 81.55.
    headat(20.0f);
    screen->ResizeAndReplaceBubbleUsingALabel(screen->m_pTipLabel);
    screen->SetBubbleWidth(100.0f);
    EXPECT_NEAR(cell(0, 1, 0)->GetWidth(), 20.0f - 14.4f, 1e-3f) << "the room on the left";
    EXPECT_NEAR(cell(0, 3, 0)->GetWidth(), 87.15f - 5.6f, 1e-3f);
    headat(120.0f);
    screen->ResizeAndReplaceBubbleUsingALabel(screen->m_pTipLabel);
    screen->SetBubbleWidth(100.0f);
    EXPECT_NEAR(cell(0, 1, 0)->GetWidth(), 43.575f, 1e-3f) << "halves when both sides have room";
}

// Neighbouring cells must share their edges or the frame shows gaps. Column 1 ends at the spike's
// x, column 3 starts 12.85 further on, and each row starts where the one above it ends.
TEST_F(WorkoutStateTest, TheFrameIsChainedAroundTheSpikeAndTheOtherBubbleIsPutAway)
{
    screen->textwidth = 100.0f;
    headat(120.0f, 500.0f); // low on the screen: the bubble above the head
    screen->ResizeAndReplaceBubbleUsingALabel(screen->m_pTipLabel);
    ASSERT_EQ(screen->m_iGoodBubble, 1);
    EXPECT_FLOAT_EQ(cell(1, 2, 0)->GetX(), 120.0f);
    EXPECT_FLOAT_EQ(cell(1, 1, 0)->GetX() + cell(1, 1, 0)->GetWidth(), 120.0f);
    EXPECT_FLOAT_EQ(cell(1, 3, 0)->GetX(), 120.0f + 12.85f);
    EXPECT_FLOAT_EQ(cell(1, 0, 1)->GetY(), cell(1, 0, 0)->GetY() + 4.4f);
    EXPECT_FLOAT_EQ(cell(1, 4, 2)->GetY(), cell(1, 0, 1)->GetY() + cell(1, 0, 1)->GetHeight());
    EXPECT_FLOAT_EQ(cell(1, 1, 0)->GetWidth(), 43.575f);
    EXPECT_FLOAT_EQ(cell(1, 0, 1)->GetHeight(), screen->m_pTipLabel->GetHeight()) << "row 1 takes the label's height";
    EXPECT_FLOAT_EQ(screen->m_pTipLabel->GetX(), cell(1, 1, 1)->GetX());
    EXPECT_FLOAT_EQ(screen->m_pTipLabel->GetY(), cell(1, 1, 1)->GetY());
    // The unused bubble is moved rather than hidden, so a cell forgotten here would stay on the
    // screen beside the good bubble.
    for (int column = 0; column < 5; ++column)
        for (int row = 0; row < 3; ++row) {
            EXPECT_FLOAT_EQ(cell(0, column, row)->GetX(), 255.0f);
            EXPECT_FLOAT_EQ(cell(0, column, row)->GetY(), 255.0f);
        }
}

TEST_F(WorkoutStateTest, TheSpikeFollowsTheHeadWithinTheFrame)
{
    screen->textwidth = 100.0f;
    headat(120.0f);
    screen->ResizeAndReplaceBubbleUsingALabel(screen->m_pTipLabel);
    // Placed for a head at 120, the inside of the frame runs from 120 - 43.575 = 76.425 to 120 +
    // 12.85 + 43.575 = 176.425.
    const float left = cell(0, 1, 0)->GetX();
    const float right = cell(0, 4, 0)->GetX();
    // The spike stops 2 units short of either end: a head at 0 puts it at 78.425, one at 250 at
    // 176.425 - 14.85 = 161.575, and one at 125 lies inside and is followed exactly. Columns 1 and
    // 3 change width to absorb the move.
    struct {
        float hx;
        float spike;
    } cases[] = {{0.0f, left + 2.0f}, {250.0f, right - 12.85f - 2.0f}, {125.0f, 125.0f}};
    for (const auto& c : cases) {
        headat(c.hx);
        screen->UpdateState();
        for (int row = 0; row < 3; ++row) {
            EXPECT_NEAR(cell(0, 2, row)->GetX(), c.spike, 1e-3f) << c.hx;
            EXPECT_NEAR(cell(0, 1, row)->GetX() + cell(0, 1, row)->GetWidth(), c.spike, 1e-3f);
            EXPECT_NEAR(cell(0, 3, row)->GetX() + cell(0, 3, row)->GetWidth(), right, 1e-3f);
        }
        EXPECT_FLOAT_EQ(cell(0, 1, 0)->GetX(), left) << "the frame keeps its place";
    }
}

// The comparisons with first are between pointers, so they hold while the screen keeps the very
// same tip string, not merely an equal one.
TEST_F(WorkoutStateTest, ASingleMatchingTipIsShownAgainAndAnEmptyFilterKeepsTheBubble)
{
    write(KQ_TIPSFILE, kq_fieldtext({{"TipCount", "2"}, {"LabelTip1", "ONLY"}, {"StateTip1", "5"},
                                     {"LabelTip2", "OTHER"}, {"StateTip2", "6"}}));
    screen->ChooseTip(TIP_STATE_START_EXERCISE, 0);
    const char* first = screen->m_sLastTipsUsed;
    EXPECT_STREQ(first, "ONLY");
    ASSERT_NE(cell(0, 0, 0), nullptr) << "the first tip makes the bubble";
    screen->ChooseTip(TIP_STATE_START_EXERCISE, 0);
    EXPECT_EQ(screen->m_sLastTipsUsed, first);
    screen->ChooseTip(TIP_STATE_START_EXERCISE, 1);
    EXPECT_EQ(screen->m_sLastTipsUsed, first) << "no cardio tip: nothing changes";
    // A request left behind by ChooseTip would still carry its filter; a fresh one of that name
    // answers with both tips of the file.
    EXPECT_EQ(PVTipsManager::getsingleton()->CreateRequest("TipsRequest")->GetAnswerCount(), 2u)
        << "every request was destroyed";
}

TEST_F(WorkoutStateTest, TwoMatchingTipsNeverRepeatTheLastOne)
{
    write(KQ_EXERCISETIPSFILE, kq_fieldtext({{"TipExerciseCount", "3"}, {"LabelTip1", "A"}, {"ExerciseTip1", "4"},
                                             {"LabelTip2", "B"}, {"ExerciseTip2", "4"},
                                             {"LabelTip3", "C"}, {"ExerciseTip3", "5"}}));
    // Starts empty, so the first draw has nothing to repeat. The other 11 must each differ from
    // the one before, which a free draw between A and B would manage once in 2048 runs.
    std::string previous;
    for (int i = 0; i < 12; ++i) {
        screen->ChooseExerciseTip(4);
        const std::string shown = screen->m_sLastTipsUsed;
        EXPECT_TRUE(shown == "A" || shown == "B") << shown;
        EXPECT_NE(shown, previous);
        previous = shown;
    }
}

} // namespace
