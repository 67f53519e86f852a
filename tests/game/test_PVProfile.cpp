/*
 * Checks a player's profile record: its defaults, the level and goal worked out from the body, the
 * advice on what to train next, and the limits of its setters. Init runs before each test and also
 * resets the record between the rows of some tables, though a few values survive it. The advice
 * draws on the profile's history, its planned counters and the blocks in the session manager, a
 * singleton that lives outside the profile.
 */
#include "game/PVProfile.h"

#include <string>
#include <vector>

#include "game/PVException.h"
#include "platform/sc.h"
#include "tests/game/kq_game_fixture.h"

namespace {

class ProfileTest : public KqGameTest {
protected:
    PVProfile* profile = nullptr;

    void SetUp() override
    {
        KqGameTest::SetUp();
        use([this] { profile = new PVProfile(); },
            [this] {
                delete profile;
                SCHostSetLanguage(SC_LANG_ENGLISH);
            });
        profile->Init(0);
    }

    // A body of that answer, weight and height, and age.
    void body(uint8_t answer, int weight, float height, uint32_t age)
    {
        profile->SetAnswer(0, answer);
        profile->SetWeight(weight);
        profile->SetHeight(height);
        profile->SetAge(age);
    }

    void history(const std::vector<PVHistoryElement>& entries)
    {
        for (const PVHistoryElement& entry : entries) profile->AddHistoryElement(entry);
    }

    // A planned block of the session's slot.
    static void block(uint32_t slot, eMuscleGroup group, eExerciseType type)
    {
        // The slot has to be chosen first, since the new sequence is made for the current index
        // and then fetched from there. The tests use a different slot for each block, so that
        // earlier ones stay.
        PVSessionManager* session = PVSessionManager::getsingleton();
        session->SetCurrentSequenceIndex(slot);
        session->CreateNewSequence();
        session->GetCurrentSequence()->SetMuscleGroup(group);
        session->GetCurrentSequence()->SetExerciseType(type);
    }
};

TEST_F(ProfileTest, InitGivesTheDefaultsAndKeepsGoalCameraPreviousAndEntries)
{
    profile->SetGoalType(GOAL_RELAX);
    profile->SetCameraPosition(CAM_POS_LEFT_DOWN);
    profile->SetPreviousProfileID(2);
    profile->AddHistoryElement({MUSCLE_GROUP_BUM, EXERCISE_TYPE_RENFO, 30, 77});
    profile->AddPlannedType(EXERCISE_TYPE_CARDIO);
    profile->SetName(u"Ann");
    profile->DisableWorkoutAutoCamera();
    profile->Init(2);

    EXPECT_EQ(profile->GetID(), 2);
    EXPECT_EQ(profile->GetName()[0], 0);
    EXPECT_EQ(profile->GetSex(), SEX_FEMALE);
    EXPECT_EQ(profile->GetAge(), 25u);
    EXPECT_EQ(profile->GetHeight(), 1.70f);
    EXPECT_EQ(profile->GetWeight(), 65);
    EXPECT_EQ(profile->GetAvatarSex(), SEX_FEMALE);
    EXPECT_EQ(profile->GetAvatarSkin(), SKIN_EUROPEAN);
    EXPECT_EQ(profile->GetAvatarKit(), 1);
    EXPECT_EQ(profile->GetNumMealDay(), 6);
    EXPECT_EQ(profile->GetSportsRoom(), SPORTS_ROOM_CONTEMPORARY);
    EXPECT_EQ(profile->GetAutoCameraStatus(), 1);
    EXPECT_EQ(profile->CameraPositionIsSet(), 0);
    EXPECT_EQ(profile->GetIsUsed(), 0);
    EXPECT_EQ(profile->GetNbHistoryCount(), 0);
    EXPECT_EQ(profile->m_iPlannedTypeCount[1], 0);
    // Kept.
    EXPECT_EQ(profile->GetGoalType(), GOAL_RELAX);
    EXPECT_EQ(profile->GetCameraPosition(), CAM_POS_LEFT_DOWN);
    EXPECT_EQ(profile->GetPreviousProfileID(), 2);
    // Init sets the count to 0 and leaves the entries in the array, so the old date is still
    // there.
    EXPECT_EQ(profile->m_pHistory[0].m_iDate, 77u);
}

TEST_F(ProfileTest, LanguageFollowsTheConsole)
{
    const struct {
        SCLanguage console;
        WGApp::eLanguage language;
    } cases[] = {{SC_LANG_JAPANESE, WGApp::ENGLISH},      {SC_LANG_ENGLISH, WGApp::ENGLISH},
                 {SC_LANG_GERMAN, WGApp::GERMAN},         {static_cast<SCLanguage>(3), WGApp::FRENCH},
                 {static_cast<SCLanguage>(4), WGApp::SPANISH}, {static_cast<SCLanguage>(5), WGApp::ITALIAN},
                 {static_cast<SCLanguage>(6), WGApp::DUTCH},   {static_cast<SCLanguage>(7), WGApp::ENGLISH}};
    for (const auto& c : cases) {
        SCHostSetLanguage(c.console);
        profile->Init(1);
        EXPECT_EQ(profile->GetLanguage(), c.language) << int(c.console);
    }
}

TEST_F(ProfileTest, LevelAndGoalFromAnswerBodyAndAge)
{
    // The answer, the BMI (weight over height squared) and the age are each graded, and in these
    // rows the level is the grade that at least two of them share. A height of 1.0 makes the BMI
    // equal to the weight; the first row has 65 / 2.89 = 22.5. A BMI of 30 grades as normal, so
    // the fifth row is pro, normal, pro.
    const struct {
        uint8_t answer;
        int weight;
        float height;
        uint32_t age;
        eLevel level;
        eGoalType goal;
    } cases[] = {
        {3, 65, 1.70f, 25, LEVEL_PRO, GOAL_KEEP_FIT},       // normal, pro, pro
        {0, 31, 1.0f, 70, LEVEL_NEWB, GOAL_LOOSE_WEIGHT},   // newbie three times
        {0, 25, 1.0f, 25, LEVEL_PRO, GOAL_KEEP_FIT},        // BMI 25 is in the pro band and not above 25
        {0, 25, 1.0f, 70, LEVEL_NEWB, GOAL_RELAX},          // newbie, pro, newbie
        {5, 30, 1.0f, 25, LEVEL_PRO, GOAL_DEVELOP_MUSCLES}, // BMI 30 is not above 30
        {3, 30, 1.0f, 50, LEVEL_NORMAL, GOAL_TONE_UP},      // normal three times
        {1, 17, 1.0f, 50, LEVEL_NORMAL, GOAL_KEEP_FIT},     // newbie, normal, normal
        {5, 16, 1.0f, 10, LEVEL_NEWB, GOAL_RELAX},          // pro, newbie, newbie
    };
    for (const auto& c : cases) {
        body(c.answer, c.weight, c.height, c.age);
        EXPECT_EQ(profile->CalculateLevel(), c.level) << c.weight << " kg, age " << c.age;
        // The goal depends on level and BMI: at 30 a pro gets muscles and a normal player toning
        // up, while in the rows at 25 and below both keep fit. The 31 of the second row gives
        // weight loss.
        profile->CalculateGoal();
        EXPECT_EQ(profile->GetGoalType(), c.goal) << c.weight << " kg, age " << c.age;
    }
}

TEST_F(ProfileTest, MuscleWithTheFewestStrengthBlocksLowestFirst)
{
    // With no blocks the seven groups tie at 0, and the tie goes to the lowest group.
    EXPECT_EQ(profile->DetermineMuscle(), MUSCLE_GROUP_SHOULDERS);
    // Cardio entries, and groups outside the seven, are not counted.
    history({{MUSCLE_GROUP_SHOULDERS, EXERCISE_TYPE_RENFO, 1, 1},
             {MUSCLE_GROUP_ARMS, EXERCISE_TYPE_RENFO, 1, 1},
             {MUSCLE_GROUP_OBLIQUE, EXERCISE_TYPE_RENFO, 1, 1},
             {MUSCLE_GROUP_PECTORAL, EXERCISE_TYPE_RENFO, 1, 1},
             {MUSCLE_GROUP_THIGH, EXERCISE_TYPE_RENFO, 1, 1},
             {MUSCLE_GROUP_BUM, EXERCISE_TYPE_RENFO, 1, 1},
             {MUSCLE_GROUP_ABDOMINAL, EXERCISE_TYPE_CARDIO, 1, 1},
             {MUSCLE_GROUP_NONE, EXERCISE_TYPE_RENFO, 1, 1},
             {static_cast<eMuscleGroup>(-5), EXERCISE_TYPE_RENFO, 1, 1},
             {static_cast<eMuscleGroup>(1000), EXERCISE_TYPE_RENFO, 1, 1}});
    EXPECT_EQ(profile->DetermineMuscle(), MUSCLE_GROUP_ABDOMINAL);
    // A planned strength block counts; a cardio one does not.
    block(1, MUSCLE_GROUP_SHOULDERS, EXERCISE_TYPE_CARDIO);
    EXPECT_EQ(profile->DetermineMuscle(), MUSCLE_GROUP_ABDOMINAL);
    // This brings the abdominals to 1 as well, so the seven tie again and the lowest group wins.
    block(2, MUSCLE_GROUP_ABDOMINAL, EXERCISE_TYPE_RENFO);
    EXPECT_EQ(profile->DetermineMuscle(), MUSCLE_GROUP_SHOULDERS);
}

TEST_F(ProfileTest, TypeFromGoalHistoryAndPlan)
{
    constexpr auto R = EXERCISE_TYPE_RENFO;
    constexpr auto C = EXERCISE_TYPE_CARDIO;
    // The answer turns once the goal's favoured type has a large enough share of what is done or
    // planned. Two strength of three, 0.67, turns GOAL_KEEP_FIT to cardio but leaves GOAL_TONE_UP
    // on strength; GOAL_DEVELOP_MUSCLES still asks for strength at 8 of 9 and turns at 9 of 10.
    // The unknown goal 9 gives strength.
    const struct {
        int goal;
        std::vector<eExerciseType> done;
        int strength, cardio; // planned
        eExerciseType expected;
    } cases[] = {
        {GOAL_LOOSE_WEIGHT, {}, 0, 0, C},
        {GOAL_LOOSE_WEIGHT, {}, 1, 1, C}, // share 0.5
        {GOAL_LOOSE_WEIGHT, {}, 1, 3, R}, // share 0.75
        {GOAL_LOOSE_WEIGHT, {C, C, C, R}, 0, 0, R},
        {GOAL_LOOSE_WEIGHT, {C, C, R, R}, 0, 0, C},
        {GOAL_KEEP_FIT, {}, 0, 0, R},
        {GOAL_KEEP_FIT, {}, 1, 1, R},
        {GOAL_KEEP_FIT, {}, 2, 1, C},
        {GOAL_TONE_UP, {}, 0, 2, R},
        {GOAL_TONE_UP, {}, 3, 1, C},
        {GOAL_TONE_UP, {R, R, C}, 0, 0, R},
        {GOAL_DEVELOP_MUSCLES, {}, 9, 1, C},
        {GOAL_DEVELOP_MUSCLES, {}, 8, 1, R},
        {GOAL_RELAX, {}, 0, 0, R},
        {GOAL_RELAX, {C, R}, 0, 0, R},
        {GOAL_RELAX, {R}, 0, 0, C},
        {9, {}, 0, 5, R},
    };
    for (const auto& c : cases) {
        // Empties the history and the planned counters of the last row. The goal survives Init and
        // is therefore set anew.
        profile->Init(0);
        profile->SetGoalType(static_cast<eGoalType>(c.goal));
        for (const eExerciseType type : c.done) profile->AddHistoryElement({MUSCLE_GROUP_ARMS, type, 1, 1});
        for (int i = 0; i < c.strength; ++i) profile->AddPlannedType(R);
        for (int i = 0; i < c.cardio; ++i) profile->AddPlannedType(C);
        EXPECT_EQ(profile->DetermineType(), c.expected)
            << "goal " << c.goal << ", " << c.done.size() << " done, planned " << c.strength << "/" << c.cardio;
    }
}

TEST_F(ProfileTest, SessionBlocksCountAsDoneForTheType)
{
    profile->SetGoalType(GOAL_RELAX);
    profile->AddHistoryElement({MUSCLE_GROUP_ARMS, EXERCISE_TYPE_RENFO, 1, 1});
    EXPECT_EQ(profile->DetermineType(), EXERCISE_TYPE_CARDIO);
    // The history has not changed, so this block alone turns the answer back. Having no muscle
    // group does not stop it from counting.
    block(3, MUSCLE_GROUP_NONE, EXERCISE_TYPE_CARDIO); // share 1 / 1
    EXPECT_EQ(profile->DetermineType(), EXERCISE_TYPE_RENFO);
}

TEST_F(ProfileTest, HistoryKeepsTheNewest200)
{
    // Lengths run from 0 to 200, so each entry can be told by its length: the 201st pushes out
    // length 0, index 0 then holds 1 and index 199 holds 200.
    for (int i = 0; i < 201; ++i) profile->AddHistoryElement({MUSCLE_GROUP_ARMS, EXERCISE_TYPE_RENFO, i, 1});
    EXPECT_EQ(profile->GetNbHistoryCount(), 200);
    EXPECT_EQ(profile->GetHistoryElementByIndex(0).m_iLength, 1);
    EXPECT_EQ(profile->GetHistoryElementByIndex(199).m_iLength, 200);
    for (const int outside : {-1, 200, 1 << 30}) {
        const PVHistoryElement entry = profile->GetHistoryElementByIndex(outside);
        EXPECT_EQ(entry.m_iLength, 0) << outside;
        EXPECT_EQ(entry.m_iDate, 0u) << outside;
    }
    profile->Init(0);
    EXPECT_EQ(profile->GetHistoryElementByIndex(0).m_iLength, 0) << "entries past the count are not answered";
}

TEST_F(ProfileTest, MealDayWrapsAndPlannedCountersStopAtZero)
{
    // Counting starts from the 6 that Init sets and runs modulo 10: 4 steps reach 10, shown as 0,
    // and 15 steps reach 21, shown as 1.
    const struct {
        int incs;
        int day;
    } cases[] = {{1, 7}, {3, 9}, {4, 0}, {14, 0}, {15, 1}};
    for (const auto& c : cases) {
        profile->Init(0);
        for (int i = 0; i < c.incs; ++i) profile->IncMealDay();
        EXPECT_EQ(profile->GetNumMealDay(), c.day) << c.incs;
    }
    profile->AddPlannedType(EXERCISE_TYPE_RENFO);
    profile->SubPlannedType(EXERCISE_TYPE_CARDIO);
    profile->SubPlannedType(EXERCISE_TYPE_RENFO);
    profile->SubPlannedType(EXERCISE_TYPE_RENFO);
    EXPECT_EQ(profile->m_iPlannedTypeCount[0], 0);
    EXPECT_EQ(profile->m_iPlannedTypeCount[1], 0);
}

TEST_F(ProfileTest, RejectedSettersLeaveTheRecord)
{
    // An accepted answer and, further down, an accepted kit come first, so a refused call that
    // still wrote something would show. Kit 6 is taken and 7 refused.
    profile->SetAnswer(0, 4);
    try {
        profile->SetAnswer(1, 2);
        ADD_FAILURE() << "question 1 taken";
    } catch (const PVException& e) {
        EXPECT_STREQ(e.m_sMessage,
                     "Not a valid question number in 'SetAnswer()'. Don't forget that questions start at 0 ;-)");
    }
    EXPECT_EQ(profile->m_pAnswers[0], 4);
    profile->SetAvatarKit(6);
    try {
        profile->SetAvatarKit(7);
        ADD_FAILURE() << "kit 7 taken";
    } catch (const PVException& e) {
        EXPECT_STREQ(e.m_sMessage, "Invalid kit number used in 'SetAvatarKit()'");
    }
    EXPECT_EQ(profile->GetAvatarKit(), 6);
}

TEST_F(ProfileTest, NamesKeepNineUnits)
{
    profile->SetName(u"Abcdefghijkl");
    EXPECT_EQ(std::u16string(profile->GetName()), u"Abcdefghi");
    // A shorter name must end after its own two letters and not show the rest of the nine that
    // were there.
    profile->SetName(u"Bo");
    EXPECT_EQ(std::u16string(profile->GetName()), u"Bo");
}

} // namespace
