/*
 * Tests the exercise table and the requests made on it. The table is read from a key and value
 * file when it is built, so tests write that file, or call catalogue(), before asking for the
 * singleton. A request starts with the whole table as its answers; filters narrow that list in
 * place and return the new count, and fetching an answer marks the exercise as used. Marks live on
 * the shared exercises, so one request can affect what another sees, and creating a request clears
 * them.
 */
#include "game/PVExerciseManager.h"

#include <string>

#include "game/PVException.h"
#include "tests/game/kq_game_fixture.h"
#include "tests/support/kq_printed.h"

namespace {

using ExerciseTest = KqGameTest;

// Ids 40, 7 and 12 differ from positions 0, 1 and 2, so a lookup that confuses the two gives a
// wrong exercise or throws.
const std::vector<KqExerciseRow> trio = {{"Squat", EXERCISE_TYPE_RENFO, MUSCLE_GROUP_THIGH, 40},
                                         {"Curl", EXERCISE_TYPE_RENFO, MUSCLE_GROUP_ARMS, 7},
                                         {"Run", EXERCISE_TYPE_CARDIO, MUSCLE_GROUP_NONE, 12}};

TEST_F(ExerciseTest, ReadsEveryKeyOfARecordWithIdsCountedByPosition)
{
    // The suffix 2 addresses the third record, as keys count from zero; its string ids count from
    // one and end in 3.
    write(KQ_EXERCISEFILE, kq_exercisetext(trio, {{"Transitions2", "1"}, {"Tutorial2", "1"}, {"Moving2", "1"},
                                                  {"Desc2", "259"}, {"Div2", "4"}, {"Temps2", "8"},
                                                  {"WiimoteMoveLimit2", "0.35"}, {"To2", "Back"}}));
    PVExerciseManager* table = PVExerciseManager::getsingleton();
    ASSERT_EQ(table->GetExerciseCount(), 3u);
    PVExercise* third = table->GetExerciseByIndex(2);
    EXPECT_EQ(third->GetID(), 12u);
    EXPECT_STREQ(third->GetNameID().getstrbuffer(), "NAMEEXO3");
    EXPECT_STREQ(third->GetDescriptionID().getstrbuffer(), "DESCEXO3");
    EXPECT_STREQ(third->GetAnimationFile(), "Run");
    EXPECT_EQ(third->GetType(), EXERCISE_TYPE_CARDIO);
    EXPECT_EQ(third->GetMuscleGroup(), MUSCLE_GROUP_NONE);
    EXPECT_EQ(third->GetTo(), EXERCISE_TO_BACK);
    EXPECT_EQ(third->GetHasTransitions(), 1);
    EXPECT_EQ(third->GetHasTutorial(), 1);
    EXPECT_EQ(third->GetHasMoving(), 1);
    // 259 is 256 + 3, so eight bits leave 3.
    EXPECT_EQ(third->GetNbPartDesc(), 3) << "low 8 bits kept";
    EXPECT_EQ(third->GetNbDiv(), 4);
    EXPECT_EQ(third->GetNBTemps(), 8);
    EXPECT_FLOAT_EQ(third->GetExerciseWiimoteMoveLimit(), 0.35f);
    EXPECT_EQ(table->GetExerciseByIndex(0)->GetTo(), EXERCISE_TO_STAND) << "no To key";
    // Fetching by index from the table leaves the used mark at 0; marking comes with a request's
    // GetAnswer().
    EXPECT_EQ(table->GetExerciseByIndex(0)->GetIsUsed(), 0u);
    EXPECT_STREQ(table->GetExerciseByIndex(1)->GetNameID().getstrbuffer(), "NAMEEXO2");
}

TEST_F(ExerciseTest, EndPostureNamesAreExactInCase)
{
    // A name that matches no posture exactly falls back to EXERCISE_TO_STAND, as "walk" and
    // "STAND_ACTING" do here.
    const std::pair<const char*, eExerciceTo> cases[] = {{"walk", EXERCISE_TO_STAND},
                                                         {"Walk", EXERCISE_TO_WALK},
                                                         {"Stand", EXERCISE_TO_STAND},
                                                         {"Back", EXERCISE_TO_BACK},
                                                         {"Stand_Acting", EXERCISE_TO_STAND_ACTING},
                                                         {"STAND_ACTING", EXERCISE_TO_STAND}};
    std::vector<KqExerciseRow> rows;
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
        rows.push_back({"E" + std::to_string(i), EXERCISE_TYPE_RENFO, MUSCLE_GROUP_ARMS, i});
    std::string text = kq_exercisetext(rows);
    for (size_t i = 0; i < std::size(cases); ++i) text += kq_fieldtext({{("To" + std::to_string(i)).c_str(), cases[i].first}});
    write(KQ_EXERCISEFILE, text);
    PVExerciseManager* table = PVExerciseManager::getsingleton();
    for (uint32_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(table->GetExerciseByIndex(i)->GetTo(), cases[i].second) << cases[i].first;
}

TEST_F(ExerciseTest, LookupByNameIsExactAndBadIndexesThrow)
{
    PVExerciseManager* table = catalogue(trio);
    EXPECT_EQ(table->GetExerciseByName("Curl"), table->GetExerciseByIndex(1));
    EXPECT_EQ(table->GetExerciseByName("curl"), nullptr);
    EXPECT_EQ(table->GetExerciseByName("Cur"), nullptr);
    try {
        // Three records make 2 the last valid index, so 3 tests the first one past the end. FAIL()
        // is reached only if nothing was thrown.
        table->GetExerciseByIndex(3);
        FAIL() << "no exception";
    } catch (const PVException& e) {
        EXPECT_STREQ(e.m_sMessage, "Invalid exercise ID used in 'GetExercise()' ! ");
    }
    PVRequest* request = table->CreateRequest("R");
    try {
        request->GetAnswer(3);
        FAIL() << "no exception";
    } catch (const PVException& e) {
        EXPECT_STREQ(e.m_sMessage, "Invalid answer index used in 'GetAnswer()'");
    }
}

TEST_F(ExerciseTest, FiltersNarrowInPlaceKeepingTableOrder)
{
    std::vector<KqExerciseRow> rows = trio;
    // The trailing 1 flags a warm-up exercise; rows without it are not, so FilterWarmUp() below
    // keeps Jog alone.
    rows.push_back({"Jog", EXERCISE_TYPE_CARDIO, MUSCLE_GROUP_NONE, 3, 1});
    rows.push_back({"Press", EXERCISE_TYPE_RENFO, MUSCLE_GROUP_ARMS, 5});
    PVExerciseManager* table = catalogue(rows);
    PVRequest* arms = table->CreateRequest("Arms");
    EXPECT_EQ(arms->GetAnswerCount(), 5u);
    // Five answers shrink to Squat, Curl and Press by type, then to Curl and Press by group; Press
    // has the lower id, 5 against 7, yet stays second because table order counts.
    EXPECT_EQ(arms->FilterByType(EXERCISE_TYPE_RENFO), 3u);
    EXPECT_EQ(arms->FilterByMuscleGroup(MUSCLE_GROUP_ARMS), 2u);
    EXPECT_STREQ(arms->GetAnswer(0)->GetAnimationFile(), "Curl");
    EXPECT_STREQ(arms->GetAnswer(1)->GetAnimationFile(), "Press");
    PVRequest* warm = table->CreateRequest("Warm");
    EXPECT_EQ(warm->FilterWarmUp(), 1u);
    EXPECT_STREQ(warm->GetAnswer(0)->GetAnimationFile(), "Jog");
    EXPECT_STREQ(arms->GetName(), "Arms");
}

TEST_F(ExerciseTest, UsedFilterKeepsALastAnswerAndNewRequestsClearTheMarks)
{
    PVExerciseManager* table = catalogue(trio);
    PVRequest* one = table->CreateRequest("One");
    one->FilterByType(EXERCISE_TYPE_CARDIO);
    PVExercise* run = one->GetAnswer(0);
    EXPECT_EQ(run->GetIsUsed(), 1u);
    EXPECT_EQ(one->FilterByUsed(), 1u) << "a single used answer stays";

    PVRequest* two = table->CreateRequest("Two");
    EXPECT_EQ(run->GetIsUsed(), 0u) << "a new request clears the marks";
    two->FilterByType(EXERCISE_TYPE_RENFO);
    // Fetching both answers marks Squat and Curl. The exception for a single answer looks at the
    // list before filtering, so here both are removed and none is spared.
    two->GetAnswer(0);
    two->GetAnswer(1);
    EXPECT_EQ(two->FilterByUsed(), 0u) << "two used answers go";

    PVRequest* three = table->CreateRequest("Three");
    // Marks Curl alone; the filter then drops it and keeps Squat and Run in table order.
    three->GetAnswer(1);
    EXPECT_EQ(three->FilterByUsed(), 2u);
    EXPECT_STREQ(three->GetAnswer(0)->GetAnimationFile(), "Squat");
    EXPECT_STREQ(three->GetAnswer(1)->GetAnimationFile(), "Run");
}

TEST_F(ExerciseTest, RequestNamesAreLiveOnce)
{
    PVExerciseManager* table = catalogue(trio);
    for (const char* name : {"A", "B", "C"}) table->CreateRequest(name);
    try {
        table->CreateRequest("A");
        FAIL() << "no exception";
    } catch (const PVRequestExistException& e) {
        EXPECT_STREQ(e.m_sExceptionName, "PVRequestExistException");
        EXPECT_STREQ(e.m_sMessage, "You tried to create a request that already exists in 'CreateRequest()'! ");
    }
    EXPECT_NE(table->CreateRequest("a"), nullptr) << "names compare exactly";
    table->DestroyRequest("A");
    EXPECT_NE(table->CreateRequest("A"), nullptr);
    // The first of the others gone, the rest are still live and whole.
    table->DestroyRequest("B");
    EXPECT_THROW(table->CreateRequest("C"), PVRequestExistException);
    EXPECT_THROW(table->CreateRequest("a"), PVRequestExistException);
    try {
        table->DestroyRequest("B");
        FAIL() << "no exception";
    } catch (const PVException& e) {
        EXPECT_STREQ(e.m_sExceptionName, "PVException");
        EXPECT_STREQ(e.m_sMessage, "You tried to destroy a request that doesn't exist !");
    }
}

TEST_F(ExerciseTest, ManyLiveRequestsGrowAndShrinkTheirList)
{
    PVExerciseManager* table = catalogue(trio);
    std::vector<std::string> names;
    for (int i = 0; i < 25; ++i) names.push_back("R" + std::to_string(i));
    // names is complete before the first c_str() is taken and is not changed afterwards, so the
    // pointers stay valid to the end of the test.
    for (const std::string& name : names) table->CreateRequest(name.c_str())->FilterByType(EXERCISE_TYPE_RENFO);
    for (int i = 0; i < 20; ++i) table->DestroyRequest(names[i].c_str());
    // R20 to R24 were not destroyed, so their names must still be refused after twenty removals
    // from the list, while R0 is free again.
    for (int i = 20; i < 25; ++i) EXPECT_THROW(table->CreateRequest(names[i].c_str()), PVRequestExistException);
    EXPECT_NE(table->CreateRequest("R0"), nullptr);
}

TEST_F(ExerciseTest, TwoRecordsWithoutNumberAreTheSameIdAndThrowWhileReading)
{
    // Neither record has a number key, so both get the same id and the constructor throws at the
    // second.
    write(KQ_EXERCISEFILE, kq_fieldtext({{"ExerciseCount", "2"}, {"FileName0", "A"}, {"FileName1", "B"}}));
    try {
        PVExerciseManager table;
        FAIL() << "no exception";
    } catch (const PVException& e) {
        EXPECT_STREQ(e.m_sMessage, "You tried to add an exercise with the same ID as an existing one in 'AddExercise()' ! "
                                   "Don't waste my time ;-) ");
    }
}

TEST_F(ExerciseTest, MissingFileOrCountGivesAnEmptyTable)
{
    // No file has been written yet, so the first table is built without one and the printed text
    // is captured for the check below.
    const std::string printed = kq_printed([] {
        PVExerciseManager* table = PVExerciseManager::getsingleton();
        EXPECT_EQ(table->GetExerciseCount(), 0u);
        EXPECT_EQ(table->CreateRequest("R")->GetAnswerCount(), 0u);
    });
    EXPECT_NE(printed.find("File 'config/Exercises/Exercises.cfg' not found."), std::string::npos) << printed;
    PVExerciseManager::deletesingleton();
    // FileName0 is present in every round, so the count decides by itself: "-4" gives 0 and does
    // not wrap to a huge unsigned value.
    const std::pair<const char*, uint32_t> cases[] = {{"0", 0}, {"-4", 0}, {"", 0}, {"1", 1}};
    for (const auto& [count, expected] : cases) {
        write(KQ_EXERCISEFILE, kq_fieldtext({{"ExerciseCount", count}, {"FileName0", "A"}}));
        PVExerciseManager table;
        EXPECT_EQ(table.GetExerciseCount(), expected) << count;
        kq_filememory_uninstall(KQ_EXERCISEFILE);
    }
}

} // namespace
