/*
 * Walks the debrief that follows a workout: results, then advice with the calories, then either
 * the meal screen or the way out, depending on whether the profile slot is in use. The fixture
 * prepares texts, coach animations and a profile; start() sets the two score times and makes a new
 * debrief current, and next() waits out a screen's first second and clicks. The tests then read
 * the debrief's labels, the history entries it leaves in the profile, and the state or quit flag
 * that ends the workout.
 */
#include "game/PVWorkoutStateDebrief.h"

#include <string>
#include <vector>

#include "engine/level/kq_base.h"
#include "framework/wg_date.h"
#include "framework/wg_sprite.h"
#include "tests/game/kq_workoutstate_fixture.h"

namespace {

// Copies unit by unit up to the terminating zero, so the result can be compared with a u""
// literal. A null pointer gives an empty string.
std::u16string debrieftest_text(const uint16_t* text)
{
    std::u16string out;
    for (; text != nullptr && *text != 0; ++text) out += static_cast<char16_t>(*text);
    return out;
}

class DebriefTest : public KqWorkoutStateTest {
protected:
    // Handed to the workout by ChangeState() and not deleted by the tests. It is still read after
    // the workout has moved on to another state.
    PVWorkoutStateDebrief* debrief = nullptr;

    void SetUp() override
    {
        KqWorkoutStateTest::SetUp();
        write("animations/Female_ACTING_SeeYou.anm", kq_scenebytes(kq_characterscene(4)));
        // The maker is static and would outlive the test that sets it, so it goes back to null at
        // the end.
        use([] {}, [] { PVWorkoutStateDebrief::s_pMakeMealDayState = nullptr; });
        texts({{"WORKOUTMEAL4", u"You used"},
               {"WORKOUTMEAL3", u"calories"},
               {"WORKOUTMEAL1", u"Eat well. "},
               {"OBJ1", u"Lighter"},
               {"OBJ2", u"Balanced"},
               {"OBJ3", u"Toned"},
               {"OBJ4", u"Protein"}});
        installscreens();
        // One small four-key file serves under both names, as the tests look at which animation
        // plays and not at its movement. The coach receives them first; sharing then lets the
        // trainee play them too.
        for (const char* name : {"ACTING_SeeYou", "Stand_Wait_End"})
            workout->m_pCoach->InsertAnimation("animations/Female_ACTING_SeeYou.anm", name);
        workout->ShareCoachAnimations();
        // The number turns up again in the advice text, "You used : 123 calories".
        workout->SetCaloriesLost(123);
        // A slot in use is what leads from the advice to the meal screen; the test of the other
        // way out sets this back to 0.
        profile()->SetIsUsed(1);
    }

    // A new debrief, current, after a workout of those score times.
    void start(float moved = 0.0f, float planned = 0.0f)
    {
        // The times go in before ChangeState(), because the ending is chosen as the debrief
        // becomes current.
        workout->m_fTimerScoreCurrent = moved;
        workout->m_fTimerScoreGlobal = planned;
        debrief = new PVWorkoutStateDebrief();
        workout->ChangeState(debrief);
    }

    // A screen's first second, then a click of the button.
    void next(WGInput::eButtons button = WGInput::BUTTON_A)
    {
        // One frame past the first second, as a click before that is ignored.
        frame(frames(1.0f) + 1);
        click(button);
    }

    std::u16string tip() const { return debrieftest_text(debrief->m_pTipLabel->GetText()); }
    static std::string sprite(WGImage* image) { return image->m_pSprite->GetName(); }

    // The session's workout blocks: a type in each slot from 1 on, and the seconds each took.
    static void blocks(const std::vector<eExerciseType>& types)
    {
        // Group and seconds both tell the slot: the third type gets group 3 and 300 seconds, so a
        // recorded entry shows which block it came from.
        std::vector<KqSessionBlock> session;
        for (size_t i = 0; i < types.size(); ++i)
            session.push_back({types[i], static_cast<eMuscleGroup>(i + 1), 100 * static_cast<int>(i + 1)});
        kq_writesessionblocks(session);
    }
};

// The better ending needs a share above 0.7: 70 of 100 is still average and 71 of 100 is good.
// With both times zero they are replaced by 1, which gives a share of 1 and the good ending
// without a division by zero.
TEST_F(DebriefTest, TheEndingFollowsTheShareOfTimeMovedInStep)
{
    const struct {
        float moved, planned;
        const char* tip;
        const char* sound;
    } cases[] = {{0.0f, 0.0f, "TIPGOOD", "BravoSession"},
                 {70.0f, 100.0f, "TIPAVERAGE", "GoodSession"},
                 {71.0f, 100.0f, "TIPGOOD", "BravoSession"}};
    for (const auto& c : cases) {
        // Sounds of the previous case would otherwise satisfy, or spoil, the checks on this one.
        forgetsounds();
        start(c.moved, c.planned);
        EXPECT_STREQ(debrief->m_pTipLabel->m_sID, c.tip) << c.moved;
        EXPECT_TRUE(played(c.sound)) << c.moved;
        EXPECT_FALSE(played(std::string(c.sound) == "BravoSession" ? "GoodSession" : "BravoSession")) << c.moved;
    }
    start(0.0f, 0.0f);
    EXPECT_EQ(workout->m_fTimerScoreCurrent, 1.0f) << "the replacement is written back";
    EXPECT_EQ(workout->m_fTimerScoreGlobal, 1.0f);
}

TEST_F(DebriefTest, EachScreenIgnoresTheButtonsForItsFirstSecond)
{
    start();
    frame(frames(0.5f));
    click(WGInput::BUTTON_A);
    EXPECT_EQ(debrief->m_eScreen, PVWorkoutStateDebrief::SCREEN_RESULTS);
    frame(frames(0.5f) + 1);
    EXPECT_EQ(current(workout->m_pTrainee), "Stand_Wait_End");
    // Pressing merely lights the button; the screen changes on the release. The last press() puts
    // the button in its resting state, so that one release is not taken twice.
    press(WGInput::BUTTON_A, WGInput::BUTTON_JUST_PRESSED);
    frame();
    EXPECT_EQ(sprite(debrief->m_pAButton), "AButtonSelected");
    press(WGInput::BUTTON_A, WGInput::BUTTON_JUST_RELEASED);
    frame();
    press(WGInput::BUTTON_A, WGInput::BUTTON_RELEASED);
    EXPECT_EQ(debrief->m_eScreen, PVWorkoutStateDebrief::SCREEN_ADVICE);
    // The wait starts afresh with each screen, so this click straight after the change has no
    // effect.
    click(WGInput::BUTTON_A);
    EXPECT_EQ(debrief->m_eScreen, PVWorkoutStateDebrief::SCREEN_ADVICE) << "the advice screen's first second";
}

// Keeping fit and relaxing share one advice. The goal 9 lies outside the table and adds nothing,
// leaving just "Eat well. " in the tip.
TEST_F(DebriefTest, TheAdviceShowsTheCaloriesAndTheMealScreenTheGoalsAdvice)
{
    const struct {
        eGoalType goal;
        std::u16string advice;
    } cases[] = {{GOAL_LOOSE_WEIGHT, u"Lighter"}, {GOAL_KEEP_FIT, u"Balanced"}, {GOAL_TONE_UP, u"Toned"},
                 {GOAL_DEVELOP_MUSCLES, u"Protein"}, {GOAL_RELAX, u"Balanced"}, {static_cast<eGoalType>(9), u""}};
    for (const auto& c : cases) {
        profile()->SetGoalType(c.goal);
        // Read before the debrief starts, since reaching the meal screen moves it on. After the
        // last of MEAL_DAYS the count returns to 0.
        const uint8_t day = profile()->GetNumMealDay();
        start();
        next();
        frame(frames(1.0f) + 1);
        EXPECT_EQ(tip(), u"You used : 123 calories");
        EXPECT_EQ(sprite(debrief->m_pAButton), "AButtonUnselected");
        click(WGInput::BUTTON_A);
        frame(frames(1.0f) + 1);
        ASSERT_EQ(debrief->m_eScreen, PVWorkoutStateDebrief::SCREEN_MEAL);
        EXPECT_EQ(tip(), u"Eat well. " + c.advice) << c.goal;
        EXPECT_EQ(profile()->GetNumMealDay(), (day + 1) % PVProfile::MEAL_DAYS) << "one meal day consumed";
        EXPECT_EQ(debrief->m_pContinueLabel->IsVisible(), 0);
        EXPECT_STREQ(debrief->m_pMealAdvice->m_sID, "GESPROF9");
    }
}

// A slot not in use plans no meals: the advice leads out, and the way out records the strength
// and cardio blocks in slot order before asking the level to quit.
TEST_F(DebriefTest, ASlotNotInUseLeavesAfterTheAdviceAndRecordsTheBlocks)
{
    // With the slot not in use the second next() leads from the advice straight to the way out,
    // and no meal day is consumed.
    profile()->SetIsUsed(0);
    blocks({EXERCISE_TYPE_RENFO, EXERCISE_TYPE_STRETCH, EXERCISE_TYPE_CARDIO});
    const uint8_t day = profile()->GetNumMealDay();
    const int entries = profile()->GetNbHistoryCount();
    start();
    next();
    next();
    EXPECT_EQ(debrief->m_eScreen, PVWorkoutStateDebrief::SCREEN_OUT);
    EXPECT_EQ(profile()->GetNumMealDay(), day);
    // The screen's first second, and the band's way out.
    frame(frames(1.5f));
    // After 1.5 seconds the farewell has begun but nothing is recorded yet; entries and quit
    // request come together once 3.5 seconds more have passed.
    EXPECT_EQ(debrief->m_bEndOfGame, 1);
    EXPECT_EQ(current(workout->m_pCoach), "ACTING_SeeYou");
    EXPECT_EQ(profile()->GetNbHistoryCount(), entries);
    frame(frames(3.5f) + 1);
    // Three blocks give two entries, as the stretch in the middle is left out. The lengths 100 and
    // 300 show that slots 1 and 3 were kept, in that order.
    ASSERT_EQ(profile()->GetNbHistoryCount(), entries + 2);
    const PVHistoryElement strength = profile()->GetHistoryElementByIndex(entries);
    const PVHistoryElement cardio = profile()->GetHistoryElementByIndex(entries + 1);
    EXPECT_EQ(strength.m_eType, EXERCISE_TYPE_RENFO);
    EXPECT_EQ(strength.m_eMuscleGroup, static_cast<eMuscleGroup>(1));
    EXPECT_EQ(strength.m_iLength, 100);
    EXPECT_EQ(cardio.m_eType, EXERCISE_TYPE_CARDIO);
    EXPECT_EQ(cardio.m_iLength, 300);
    EXPECT_EQ(cardio.m_iDate, WGDate::GetTime());
    EXPECT_NE(workout->m_pBase->flag & KQ_BASE_QUIT, 0u);
}

TEST_F(DebriefTest, LeavingThroughTheMealScreenRecordsOnceAndStartsNoLeaveTimer)
{
    // With a maker set, leaving the meal screen goes to the marker state instead of the level's
    // quit.
    PVWorkoutStateDebrief::s_pMakeMealDayState = kq_makehandedover;
    blocks({EXERCISE_TYPE_CARDIO});
    const int entries = profile()->GetNbHistoryCount();
    start();
    next();
    next();
    frame(frames(1.0f) + 1);
    press(WGInput::BUTTON_B, WGInput::BUTTON_JUST_PRESSED);
    frame();
    EXPECT_EQ(sprite(debrief->m_pBButton), "BButtonSelected");
    press(WGInput::BUTTON_B, WGInput::BUTTON_JUST_RELEASED);
    frame();
    press(WGInput::BUTTON_B, WGInput::BUTTON_RELEASED);
    EXPECT_EQ(profile()->GetNbHistoryCount(), entries + 1);
    EXPECT_NE(dynamic_cast<KqHandedOverState*>(workout->m_pCurrentState), nullptr);
    // Five seconds is as long as the other way out takes, so a leave timer started by mistake
    // would have recorded a second time or set the quit flag by now.
    frame(frames(5.0f));
    EXPECT_EQ(profile()->GetNbHistoryCount(), entries + 1);
    EXPECT_EQ(debrief->m_pLeaveWorkoutTimer->m_bIsCounting, 0);
    EXPECT_EQ(workout->m_pBase->flag & KQ_BASE_QUIT, 0u);
}

// A translation longer than the text buffer is cut at its end.
TEST_F(DebriefTest, ALongMealAdviceIsCutToTheBuffer)
{
    // Together 600 units. The result keeps TEXT_UNITS - 1 of them, as the last unit of the buffer
    // holds the terminating zero. The cut is exercised as long as TEXT_UNITS is at most 600.
    const std::u16string first(450, u'x');
    const std::u16string advice(150, u'y');
    texts({{"WORKOUTMEAL1", first}, {"OBJ1", advice}});
    profile()->SetGoalType(GOAL_LOOSE_WEIGHT);
    start();
    next();
    next();
    frame(frames(1.0f) + 1);
    ASSERT_EQ(debrief->m_eScreen, PVWorkoutStateDebrief::SCREEN_MEAL);
    EXPECT_EQ(tip(), (first + advice).substr(0, PVWorkoutStateDebrief::TEXT_UNITS - 1));
}

} // namespace
