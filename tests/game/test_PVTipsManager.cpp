/*
 * Writes small tip files into memory, lets the coach tip and exercise tip managers read them, and
 * checks the tables and the requests made from them. A file has to be written before
 * getsingleton() first creates its manager, and a manager must be deleted before another file can
 * take effect. Requests start with the whole table and are narrowed by filters, and a request's
 * name stays taken until it is destroyed. Keys in the files count from 1, while tip ids and
 * indexes count from 0.
 */
#include "game/PVTipsManager.h"

#include <string>

#include "game/PVException.h"
#include "game/PVExerciseTipsManager.h"
#include "tests/game/kq_game_fixture.h"
#include "tests/support/kq_printed.h"

namespace {

using TipsTest = KqGameTest;

// Lists the tip names of a request in answer order, for coach and exercise requests alike. The
// names are copied into strings, so the list does not depend on the request staying alive.
template <class Request>
std::vector<std::string> answers(const Request* request)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; i < request->GetAnswerCount(); ++i) names.emplace_back(request->GetAnswer(i)->GetTipName());
    return names;
}

TEST_F(TipsTest, CoachTipKeysStartAtOne)
{
    // Key 0 lies outside the numbering: with a count of 2 the tips are those of keys 1 and 2, at
    // indexes 0 and 1, and "ZERO" must not appear.
    write(KQ_TIPSFILE, kq_fieldtext({{"TipCount", "2"}, {"LabelTip0", "ZERO"}, {"StateTip0", "5"},
                                     {"LabelTip1", "ONE"}, {"StateTip1", "7"}, {"CardioTip1", "1"},
                                     {"LabelTip2", "TWO"}, {"StateTip2", "12"}}));
    PVTipsManager* tips = PVTipsManager::getsingleton();
    ASSERT_EQ(tips->GetNbTips(), 2u);
    EXPECT_STREQ(tips->GetTipByIndex(0)->GetTipName(), "ONE");
    EXPECT_EQ(tips->GetTipByIndex(0)->GetTipState(), TIP_STATE_RELAXATION);
    EXPECT_EQ(tips->GetTipByIndex(0)->GetTipIsCardio(), 1u);
    EXPECT_EQ(tips->GetTipByIndex(0)->GetTipId(), 0u);
    EXPECT_STREQ(tips->GetTipByIndex(1)->GetTipName(), "TWO");
    EXPECT_EQ(tips->GetTipByIndex(1)->GetTipState(), TIP_STATE_GOOD_ENDING);
    EXPECT_EQ(tips->GetTipByIndex(1)->GetTipId(), 1u);
    try {
        // Index 2 equals the count, so it is the first one past the end.
        tips->GetTipByIndex(2);
        FAIL() << "no exception";
    } catch (const PVException& e) {
        EXPECT_STREQ(e.m_sMessage, "Invalid tip ID used in 'GetTipByIndex()' ! ");
    }
}

TEST_F(TipsTest, StateAndCardioFiltersKeepFileOrderAndAMissingCardioIsZero)
{
    // Tips C and D have no cardio key. C also differs in state, so D alone shows that a missing
    // value passes the filter for 0.
    write(KQ_TIPSFILE, kq_fieldtext({{"TipCount", "5"},
                                     {"LabelTip1", "A"}, {"StateTip1", "12"}, {"CardioTip1", "0"},
                                     {"LabelTip2", "B"}, {"StateTip2", "12"}, {"CardioTip2", "1"},
                                     {"LabelTip3", "C"}, {"StateTip3", "13"},
                                     {"LabelTip4", "D"}, {"StateTip4", "12"},
                                     {"LabelTip5", "E"}, {"StateTip5", "12"}, {"CardioTip5", "0"}}));
    PVTipsManager* tips = PVTipsManager::getsingleton();
    PVRequestTips* request = tips->CreateRequest("TipsRequest");
    // Filters work on what the previous one left and return the number remaining: state 12 keeps
    // A, B, D and E, then cardio 0 drops B and leaves 3.
    EXPECT_EQ(request->FilterByState(TIP_STATE_GOOD_ENDING), 4u);
    EXPECT_EQ(request->FilterByCardio(0), 3u);
    EXPECT_EQ(answers(request), (std::vector<std::string>{"A", "D", "E"}));
    EXPECT_STREQ(request->GetName(), "TipsRequest");
    // A second request starts from the full table again, so it finds B although the first one has
    // filtered it out.
    PVRequestTips* cardio = tips->CreateRequest("Cardio");
    EXPECT_EQ(cardio->FilterByCardio(1), 1u);
    EXPECT_EQ(answers(cardio), (std::vector<std::string>{"B"}));
    EXPECT_EQ(answers(request).size(), 3u) << "requests narrow independently";
}

TEST_F(TipsTest, ExerciseTipsMatchTheExerciseNumberNotItsPosition)
{
    // Curl has number 30 at position 0, and Squat number 1 at position 1. A filter that used
    // positions would give Curl the tip written for exercise 0, "POSITION_TIP", instead of
    // "CURL_TIP".
    catalogue({{"Curl", EXERCISE_TYPE_RENFO, MUSCLE_GROUP_ARMS, 30}, {"Squat", EXERCISE_TYPE_RENFO, MUSCLE_GROUP_THIGH, 1}});
    write(KQ_EXERCISETIPSFILE, kq_fieldtext({{"TipExerciseCount", "3"},
                                             {"LabelTip1", "SQUAT_TIP"}, {"ExerciseTip1", "1"},
                                             {"LabelTip2", "CURL_TIP"}, {"ExerciseTip2", "30"},
                                             {"LabelTip3", "POSITION_TIP"}, {"ExerciseTip3", "0"}}));
    PVExerciseTipsManager* tips = PVExerciseTipsManager::getsingleton();
    const std::pair<const char*, std::vector<std::string>> cases[] = {{"Curl", {"CURL_TIP"}}, {"Squat", {"SQUAT_TIP"}}};
    for (const auto& [exercise, expected] : cases) {
        PVRequestExerciseTips* request = tips->CreateRequest("ExerciseTipsRequest");
        request->FilterByExerciseID(PVExerciseManager::getsingleton()->GetExerciseByName(exercise)->GetID());
        EXPECT_EQ(answers(request), expected) << exercise;
        // The next round reuses the name, and CreateRequest throws while a request of that name is
        // live.
        tips->DestroyRequest("ExerciseTipsRequest");
    }
}

TEST_F(TipsTest, RequestNamesAreLiveOnceAndAnswerIndexesChecked)
{
    write(KQ_TIPSFILE, kq_fieldtext({{"TipCount", "1"}, {"LabelTip1", "A"}}));
    PVTipsManager* tips = PVTipsManager::getsingleton();
    PVRequestTips* request = tips->CreateRequest("TipsRequest");
    EXPECT_THROW(tips->CreateRequest("TipsRequest"), PVRequestExistException);
    try {
        // The request holds one answer, so index 1 is the first invalid one.
        request->GetAnswer(1);
        FAIL() << "no exception";
    } catch (const PVException& e) {
        EXPECT_STREQ(e.m_sMessage, "Invalid answer index used in 'GetAnswer()'");
    }
    tips->DestroyRequest("TipsRequest");
    // The name is unknown once destroyed, so destroying it again throws, and the next line can
    // create it afresh with the unfiltered table.
    EXPECT_THROW(tips->DestroyRequest("TipsRequest"), PVException);
    EXPECT_EQ(tips->CreateRequest("TipsRequest")->GetAnswerCount(), 1u);
}

// A count below 0 reads as none, and one beyond the tips the file holds keys for is cut there.
TEST_F(TipsTest, CountsAreCutToTheTipsTheFileHolds)
{
    const std::pair<const char*, uint32_t> cases[] = {{"-3", 0}, {"0", 0}, {"2", 2}, {"2147483647", 3}};
    for (const auto& [count, expected] : cases) {
        // Tips 1, 2 and 3 have a single key each in the coach file, and of different kinds: one
        // key of any of them is enough to make a tip. A count of 2 therefore leaves out tip 3, and
        // the largest count still gives 3.
        write(KQ_TIPSFILE, kq_fieldtext({{"TipCount", count}, {"LabelTip1", "A"}, {"StateTip2", "4"}, {"CardioTip3", "1"}}));
        write(KQ_EXERCISETIPSFILE, kq_fieldtext({{"TipExerciseCount", count}, {"LabelTip1", "A"}, {"LabelTip2", "B"}, {"ExerciseTip3", "9"}}));
        EXPECT_EQ(PVTipsManager::getsingleton()->GetNbTips(), expected) << count;
        EXPECT_EQ(PVExerciseTipsManager::getsingleton()->GetNbTips(), expected) << count;
        // Both managers go before their files do, so that the next round's getsingleton() reads
        // the new count instead of returning the table already built.
        PVTipsManager::deletesingleton();
        PVExerciseTipsManager::deletesingleton();
        kq_filememory_uninstall(KQ_TIPSFILE);
        kq_filememory_uninstall(KQ_EXERCISETIPSFILE);
    }
}

// Only the tips the file holds keys for are made, in key order, each keeping the id of its position:
// one far key makes one tip, not a table reaching it.
TEST_F(TipsTest, AFarKeyMakesOneTip)
{
    write(KQ_TIPSFILE, kq_fieldtext({{"TipCount", "2147483647"}, {"LabelTip1", "A"}, {"LabelTip999999999", "FAR"},
                                     {"StateTip999999999", "12"}}));
    // The far key is written first on purpose: the table must follow key numbers, so tip 3 comes
    // at index 0 with id 2 and tip 999 at index 1 with id 998.
    write(KQ_EXERCISETIPSFILE, kq_fieldtext({{"TipExerciseCount", "1000"}, {"ExerciseTip999", "4"}, {"LabelTip3", "C"}}));
    PVTipsManager* tips = PVTipsManager::getsingleton();
    ASSERT_EQ(tips->GetNbTips(), 2u);
    EXPECT_STREQ(tips->GetTipByIndex(0)->GetTipName(), "A");
    EXPECT_EQ(tips->GetTipByIndex(0)->GetTipId(), 0u);
    EXPECT_STREQ(tips->GetTipByIndex(1)->GetTipName(), "FAR");
    EXPECT_EQ(tips->GetTipByIndex(1)->GetTipState(), TIP_STATE_GOOD_ENDING);
    EXPECT_EQ(tips->GetTipByIndex(1)->GetTipId(), 999999998u);
    PVExerciseTipsManager* exercisetips = PVExerciseTipsManager::getsingleton();
    ASSERT_EQ(exercisetips->GetNbTips(), 2u);
    EXPECT_STREQ(exercisetips->GetTipByIndex(0)->GetTipName(), "C");
    EXPECT_EQ(exercisetips->GetTipByIndex(0)->GetTipId(), 2u);
    // Tip 999 has only an exercise number, so its name reads as an empty string.
    EXPECT_STREQ(exercisetips->GetTipByIndex(1)->GetTipName(), "");
    EXPECT_EQ(exercisetips->GetTipByIndex(1)->GetTipExerciseID(), 4u);
    EXPECT_EQ(exercisetips->GetTipByIndex(1)->GetTipId(), 998u);
}

TEST_F(TipsTest, MissingFilesGiveEmptyTablesWithTheNotFoundMessage)
{
    // The managers are created inside the captured call because the messages are printed while
    // they look for their files. A missing file is not an error for the caller: the table is empty
    // and requests still work, with no answers.
    const std::string printed = kq_printed([] {
        EXPECT_EQ(PVTipsManager::getsingleton()->GetNbTips(), 0u);
        EXPECT_EQ(PVExerciseTipsManager::getsingleton()->GetNbTips(), 0u);
        EXPECT_EQ(PVTipsManager::getsingleton()->CreateRequest("TipsRequest")->GetAnswerCount(), 0u);
    });
    EXPECT_NE(printed.find("File 'config/Tips/Tips.cfg' not found."), std::string::npos) << printed;
    EXPECT_NE(printed.find("File 'config/Tips/TipsExercices.cfg' not found."), std::string::npos) << printed;
}

} // namespace
