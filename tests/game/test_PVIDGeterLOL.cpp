/*
 * Checks the mapping from enum values to string ids. Each test walks a table of expected ids,
 * indexed by the enum value where the values run on from zero, and goes past the named values to
 * show that the rest fall back to "GENERIC0". The getter is a singleton made on first use and
 * deleted in the teardown.
 */
#include "game/PVIDGeterLOL.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/support/kq_test_fixture.h"

namespace {

class IDGeterTest : public KqModuleTest {
protected:
    void SetUp() override
    {
        usedriver();
        use([] {}, [] { PVIDGeterLOL::deletesingleton(); });
    }
    static PVIDGeterLOL* ids() { return PVIDGeterLOL::getsingleton(); }
};

TEST_F(IDGeterTest, ExerciseTypesTakeTheShortFormOnlyForFlagOne)
{
    struct Case {
        // Held as int so that -1, which is no exercise type, can sit in the table and be cast at
        // the call.
        int type;
        int16_t flag;
        std::string id;
    } cases[] = {
        {EXERCISE_TYPE_RENFO, 0, "TYPEEXERCISE1"},  {EXERCISE_TYPE_CARDIO, 0, "TYPEEXERCISE2"},
        {EXERCISE_TYPE_RENFO, 1, "TYPEEXERCISE3"},  {EXERCISE_TYPE_CARDIO, 1, "TYPEEXERCISE4"},
        {EXERCISE_TYPE_CARDIO, 2, "TYPEEXERCISE2"}, {EXERCISE_TYPE_CARDIO, -1, "TYPEEXERCISE2"},
        {EXERCISE_TYPE_PAUSE, 0, "GENERIC0"},       {EXERCISE_TYPE_STAND, 1, "GENERIC0"},
        {-1, 1, "GENERIC0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids()->GetIDFromEnumExerciseType(static_cast<eExerciseType>(c.type), c.flag), c.id)
            << c.type << " " << c.flag;
}

TEST_F(IDGeterTest, LevelsGoalsAndMuscleGroups)
{
    const std::string levels[] = {"LEVELEXERCISE1", "LEVELEXERCISE2", "LEVELEXERCISE3", "GENERIC0"};
    // The upper bound is inclusive: LEVEL_COUNT is itself passed in and must give "GENERIC0", the
    // fourth entry.
    for (int level = LEVEL_NEWB; level <= LEVEL_COUNT; ++level)
        EXPECT_EQ(ids()->GetIDFromEnumLevel(static_cast<eLevel>(level)), levels[level]);

    const std::string goals[] = {"GOALTYP1", "GOALTYP2", "GOALTYP3", "GOALTYP4", "GOALTYP5", "GENERIC0"};
    // GOAL_RELAX is the last goal, at index 4, so adding 1 tests the first value with no name.
    for (int goal = GOAL_LOOSE_WEIGHT; goal <= GOAL_RELAX + 1; ++goal)
        EXPECT_EQ(ids()->GetIDFromGoal(static_cast<eGoalType>(goal)), goals[goal]);

    // Oblique and pectoral swap their numbers; the cardio group and the count have no name.
    const std::string groups[] = {"MUSCGRP1", "MUSCGRP2", "MUSCGRP4", "MUSCGRP3", "MUSCGRP5",
                                  "MUSCGRP6", "MUSCGRP7", "GENERIC0", "GENERIC0"};
    for (int group = MUSCLE_GROUP_SHOULDERS; group <= MUSCLE_GROUP_NONE; ++group)
        EXPECT_EQ(ids()->GetIDFromEnumMuscleGroup(static_cast<eMuscleGroup>(group)), groups[group]);
}

TEST_F(IDGeterTest, MonthsInCalendarOrder)
{
    const std::string months[] = {"PV_JANUARY", "PV_FEBRUARY", "PV_MARCH",     "PV_APRIL",   "PV_MAY",
                                  "PV_JUNE",    "PV_JULY",     "PV_AUGUST",    "PV_SEPTEMBER", "PV_OCTOBER",
                                  "PV_NOVEMBER", "PV_DECEMBER", "GENERIC0"};
    // Month values start at zero, so MONTH_COUNT reads the thirteenth entry, the fallback.
    for (int month = WGDate::MONTH_JANUARY; month <= WGDate::MONTH_COUNT; ++month)
        EXPECT_EQ(ids()->GetMonthIDFromMonthDate(static_cast<WGDate::eMonth>(month)), months[month]);
}

} // namespace
