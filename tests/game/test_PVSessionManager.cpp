/*
 * Checks how a workout session is put together and walked through. A session has five slots: the
 * warm-up in slot 0, up to three planned blocks from slot 1, and the stretch right behind the last
 * block. plan() creates the blocks as the menus do, and build() then adds the warm-up, draws the
 * exercises and appends the stretch. Draws are random, so tests seed the generator and check rules
 * that hold for each seed, or compare two runs with the same seed. The exercises come from a small
 * table in which each group has a chosen number of answers, so the expected names can be worked
 * out by hand.
 */
#include "game/PVSessionManager.h"

#include <set>
#include <string>

#include "game/PVException.h"
#include "tests/game/kq_game_fixture.h"

namespace {

constexpr eExerciseType RENFO = EXERCISE_TYPE_RENFO;
constexpr eExerciseType CARDIO = EXERCISE_TYPE_CARDIO;
constexpr eExerciseType STRETCH = EXERCISE_TYPE_STRETCH;
// Seeds run from 1 to 12, so a failing draw comes back on the next run.
constexpr int SEEDS = 12;

using Names = std::vector<std::string>;

// Strength work for the arms (one exercise), the thighs (two) and the abdominals (four); five
// warm-up cardio exercises and one cardio without the warm-up flag; stretches, some paired.
const std::vector<KqExerciseRow> gym = {
    {"Curl", RENFO, MUSCLE_GROUP_ARMS, 1},          {"Squat", RENFO, MUSCLE_GROUP_THIGH, 2},
    {"Lunge", RENFO, MUSCLE_GROUP_THIGH, 3},        {"Crunch", RENFO, MUSCLE_GROUP_ABDOMINAL, 4},
    {"Plank", RENFO, MUSCLE_GROUP_ABDOMINAL, 5},    {"Twist", RENFO, MUSCLE_GROUP_ABDOMINAL, 6},
    {"Raise", RENFO, MUSCLE_GROUP_ABDOMINAL, 7},    {"Jog", CARDIO, MUSCLE_GROUP_NONE, 8, 1},
    {"Skip", CARDIO, MUSCLE_GROUP_NONE, 9, 1},      {"Hop", CARDIO, MUSCLE_GROUP_NONE, 10, 1},
    {"Step", CARDIO, MUSCLE_GROUP_NONE, 11, 1},     {"March", CARDIO, MUSCLE_GROUP_NONE, 12, 1},
    {"Sprint", CARDIO, MUSCLE_GROUP_NONE, 13},      {"Arm_RIGHT", STRETCH, MUSCLE_GROUP_ARMS, 14},
    {"Arm_LEFT", STRETCH, MUSCLE_GROUP_BUM, 15},    {"Leg_LEFT", STRETCH, MUSCLE_GROUP_THIGH, 16},
    {"Leg_RIGHT", STRETCH, MUSCLE_GROUP_BUM, 17},   {"Abs", STRETCH, MUSCLE_GROUP_ABDOMINAL, 18},
    {"Side_LEFT", STRETCH, MUSCLE_GROUP_OBLIQUE, 19}, {"Pec1", STRETCH, MUSCLE_GROUP_PECTORAL, 20},
    {"Pec2", STRETCH, MUSCLE_GROUP_PECTORAL, 21},
};

// Installs the exercise table before it takes the session manager, so that sequences draw from
// these rows. The helpers work on two levels: chosen() fills a sequence of its own outside the
// session, while plan(), build() and at() change the session's slots and its current index.
class SessionTest : public KqGameTest {
protected:
    PVSessionManager* session = nullptr;

    void SetUp() override
    {
        KqGameTest::SetUp();
        catalogue(gym);
        session = PVSessionManager::getsingleton();
    }

    // A sequence of that type and group, filled by `choose`, as names.
    static Names chosen(eExerciseType type, eMuscleGroup group, void (PVSequence::*choose)())
    {
        PVSequence sequence;
        // Type and group form the question put to the exercise table, so both are set before the
        // choice is made.
        sequence.SetExerciseType(type);
        sequence.SetMuscleGroup(group);
        (sequence.*choose)();
        return names(&sequence);
    }

    // Plans blocks in slots 1, 2, ... as the menus do.
    void plan(std::initializer_list<std::pair<eExerciseType, eMuscleGroup>> blocks)
    {
        // Slot 0 is left free for the warm-up that build() adds.
        uint32_t slot = 1;
        for (const auto& [type, group] : blocks) {
            // The new sequence goes into the current slot, so the index moves first.
            // GetCurrentSequence() then returns the block just made.
            session->SetCurrentSequenceIndex(slot++);
            session->CreateNewSequence();
            session->GetCurrentSequence()->SetExerciseType(type);
            session->GetCurrentSequence()->SetMuscleGroup(group);
        }
        session->SetCurrentSequenceIndex(0);
    }

    // Runs the three steps in playing order. The stretch comes last because it is derived from the
    // blocks and takes the slot behind them: one block gives 3 sequences, with the stretch in slot
    // 2, and three blocks fill the five slots.
    void build()
    {
        session->SetWarmUpSequence();
        session->SetWorkoutSequences();
        session->SetStretchSequence();
    }

    // Makes slot `slot` current, at exercise `index` of its sequence.
    void at(uint32_t slot, uint32_t index)
    {
        session->SetCurrentSequenceIndex(slot);
        // The slot must hold a sequence with an exercise at this index; an empty sequence throws
        // even for 0. The index belongs to the sequence and stays there when another slot becomes
        // current.
        session->GetCurrentSequence()->SetCurrentExerciseIndex(index);
    }
};

TEST_F(SessionTest, BlockDrawsThreeRoundsAmongTheExercisesNotYetTaken)
{
    for (int seed = 1; seed <= SEEDS; ++seed) {
        kq_sys_initrandom(seed);
        EXPECT_EQ(chosen(RENFO, MUSCLE_GROUP_ARMS, &PVSequence::ChooseExercises), (Names{"Curl", "Curl", "Curl"}));
        const Names two = chosen(RENFO, MUSCLE_GROUP_THIGH, &PVSequence::ChooseExercises);
        ASSERT_EQ(two.size(), 3u);
        EXPECT_NE(two[0], two[1]);
        // With both exercises taken, the third round repeats the last one drawn: Squat, Lunge,
        // Lunge or Lunge, Squat, Squat. In the same way the single arm exercise comes three times.
        EXPECT_EQ(two[1], two[2]);
        const Names four = chosen(RENFO, MUSCLE_GROUP_ABDOMINAL, &PVSequence::ChooseExercises);
        EXPECT_EQ(std::set<std::string>(four.begin(), four.end()).size(), 3u);
        // The table has pectoral stretches but no pectoral strength work. A valid group without
        // answers gives an empty sequence, not an exception.
        EXPECT_EQ(chosen(RENFO, MUSCLE_GROUP_PECTORAL, &PVSequence::ChooseExercises), Names{});
    }
}

TEST_F(SessionTest, WarmUpHoldsDifferentWarmUpCardioExercises)
{
    // Sprint is cardio too but lacks the warm-up flag, so it must not be drawn.
    const std::set<std::string> warmups = {"Jog", "Skip", "Hop", "Step", "March"};
    for (int seed = 1; seed <= SEEDS; ++seed) {
        kq_sys_initrandom(seed);
        const Names warmup = chosen(CARDIO, MUSCLE_GROUP_NONE, &PVSequence::ChooseWarmUpExercises);
        ASSERT_EQ(warmup.size(), 3u);
        EXPECT_EQ(std::set<std::string>(warmup.begin(), warmup.end()).size(), 3u);
        for (const std::string& name : warmup) EXPECT_TRUE(warmups.count(name)) << name;
    }
}

TEST_F(SessionTest, WarmUpWithFewerThanThreeAnswersTakesEachOnce)
{
    const std::pair<int, Names> cases[] = {{2, {"Jog", "Skip"}}, {1, {"Jog"}}, {0, {}}};
    for (const auto& [count, expected] : cases) {
        // The manager goes before its file, so that the next one reads the new rows and not those
        // of the previous case.
        PVExerciseManager::deletesingleton();
        kq_filememory_uninstall(KQ_EXERCISEFILE);
        // Sprint is there in each case, so with a count of 0 the table still has cardio, but none
        // for the warm-up.
        std::vector<KqExerciseRow> rows = {{"Sprint", CARDIO, MUSCLE_GROUP_NONE, 1}};
        for (int i = 0; i < count; ++i) rows.push_back({expected[i], CARDIO, MUSCLE_GROUP_NONE, 2 + i, 1});
        catalogue(rows);
        for (int seed = 1; seed <= SEEDS; ++seed) {
            kq_sys_initrandom(seed);
            Names warmup = chosen(CARDIO, MUSCLE_GROUP_NONE, &PVSequence::ChooseWarmUpExercises);
            // The order of the draw is random; sorted, it can be compared with the expected names,
            // which are listed alphabetically. Unlike a block, a short warm-up is not padded with
            // repeats.
            std::sort(warmup.begin(), warmup.end());
            EXPECT_EQ(warmup, expected) << count << " answers";
        }
    }
}

TEST_F(SessionTest, PairedStretchComesWithItsTwinAndAMissingTwinLeavesItAlone)
{
    // Both twins are filed under another group than the one asked for, so they can only be found
    // by the _LEFT or _RIGHT in the name. Each group here has at most one stretch to draw, so no
    // seed is needed.
    const std::pair<eMuscleGroup, Names> cases[] = {{MUSCLE_GROUP_ARMS, {"Arm_RIGHT", "Arm_LEFT"}},
                                                    {MUSCLE_GROUP_THIGH, {"Leg_LEFT", "Leg_RIGHT"}},
                                                    {MUSCLE_GROUP_ABDOMINAL, {"Abs"}},
                                                    {MUSCLE_GROUP_OBLIQUE, {"Side_LEFT"}},
                                                    {MUSCLE_GROUP_SHOULDERS, {}}};
    for (const auto& [group, expected] : cases)
        EXPECT_EQ(chosen(STRETCH, group, &PVSequence::ChooseExercises), expected) << group;
}

TEST_F(SessionTest, ExtraPectoralStretchIsTheTablesFirstUnlessAlreadyThere)
{
    // Collects the different outcomes. Drawing Pec1 adds nothing, and drawing Pec2 adds Pec1
    // behind it; the comparison at the end also requires that both have turned up within the
    // twelve seeds.
    std::set<Names> seen;
    for (int seed = 1; seed <= SEEDS; ++seed) {
        kq_sys_initrandom(seed);
        PVSequence sequence;
        sequence.SetExerciseType(STRETCH);
        sequence.SetMuscleGroup(MUSCLE_GROUP_PECTORAL);
        sequence.ChooseExercises();
        sequence.AddAdditionnalStretch(MUSCLE_GROUP_PECTORAL);
        seen.insert(names(&sequence));
    }
    EXPECT_EQ(seen, (std::set<Names>{{"Pec1"}, {"Pec2", "Pec1"}}));
}

TEST_F(SessionTest, OneBlockSessionPutsTheStretchInSlotTwo)
{
    plan({{RENFO, MUSCLE_GROUP_ARMS}});
    build();
    EXPECT_EQ(session->GetSequenceCount(), 3u);
    EXPECT_EQ(session->GetSequenceByID(0)->GetExerciseType(), CARDIO);
    EXPECT_EQ(session->GetSequenceByID(0)->GetExerciseCnt(), 3u);
    EXPECT_EQ(names(session->GetSequenceByID(1)), (Names{"Curl", "Curl", "Curl"}));
    PVSequence* stretch = session->GetSequenceByID(2);
    ASSERT_NE(stretch, nullptr);
    EXPECT_EQ(stretch->GetExerciseType(), STRETCH);
    EXPECT_EQ(stretch->GetMuscleGroup(), MUSCLE_GROUP_ARMS);
    // The arm stretch brings its twin, and the extra pectoral stretch closes the sequence although
    // no pectoral block was planned.
    EXPECT_EQ(names(stretch), (Names{"Arm_RIGHT", "Arm_LEFT", "Pec1"}));
    EXPECT_EQ(session->GetSequenceByID(3), nullptr);
    EXPECT_EQ(session->GetSequenceByID(4), nullptr);
    // Asking for a slot past the last answers null, whereas making it current throws.
    EXPECT_EQ(session->GetSequenceByID(5), nullptr);
}

TEST_F(SessionTest, StretchSequenceCoversEveryBlockAndKeepsTheLastGroup)
{
    plan({{RENFO, MUSCLE_GROUP_THIGH}, {CARDIO, MUSCLE_GROUP_NONE}, {RENFO, MUSCLE_GROUP_ABDOMINAL}});
    build();
    EXPECT_EQ(session->GetSequenceCount(), 5u);
    // The cardio block has no muscle group and adds no stretch. The thigh pair and Abs follow the
    // order of the blocks, with the extra Pec1 at the end.
    EXPECT_EQ(names(session->GetSequenceByID(4)), (Names{"Leg_LEFT", "Leg_RIGHT", "Abs", "Pec1"}));
    EXPECT_EQ(session->GetSequenceByID(4)->GetMuscleGroup(), MUSCLE_GROUP_ABDOMINAL);
    // Every slot is taken: further build calls change nothing.
    PVSequence* before[5];
    // Keeps the pointers, as equal names would not show that a sequence had been replaced by a new
    // one.
    for (uint32_t i = 0; i < 5; ++i) before[i] = session->GetSequenceByID(i);
    session->SetWarmUpSequence();
    session->SetWorkoutSequences();
    session->SetStretchSequence();
    EXPECT_EQ(session->GetSequenceCount(), 5u);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(session->GetSequenceByID(i), before[i]);
}

TEST_F(SessionTest, SameSeedDrawsTheSameWorkout)
{
    auto workout = [this] {
        // Seeded before the build, so both runs start from the same random state.
        kq_sys_initrandom(77);
        plan({{RENFO, MUSCLE_GROUP_ABDOMINAL}, {RENFO, MUSCLE_GROUP_THIGH}});
        build();
        std::vector<Names> all;
        for (uint32_t i = 0; i < session->GetSequenceCount(); ++i) all.push_back(names(session->GetSequenceByID(i)));
        // Building into taken slots changes nothing, so the second run needs them empty to draw
        // again.
        session->DeleteAllSequences();
        return all;
    };
    const std::vector<Names> first = workout();
    EXPECT_EQ(first.size(), 4u);
    EXPECT_EQ(workout(), first);
}

TEST_F(SessionTest, DeletingABlockClosesTheGap)
{
    const std::pair<uint32_t, std::vector<eLevel>> cases[] = {{1, {LEVEL_NORMAL, LEVEL_PRO}},
                                                              {2, {LEVEL_NEWB, LEVEL_PRO}},
                                                              {3, {LEVEL_NEWB, LEVEL_NORMAL}}};
    for (const auto& [deleted, kept] : cases) {
        plan({{RENFO, MUSCLE_GROUP_ARMS}, {RENFO, MUSCLE_GROUP_ARMS}, {RENFO, MUSCLE_GROUP_ARMS}});
        // The three blocks are alike, so the level serves as a mark: slots 1, 2 and 3 get NEWB,
        // NORMAL and PRO. With slot 2 deleted, PRO has to move from 3 to 2.
        for (uint32_t slot = 1; slot <= 3; ++slot) session->GetSequenceByID(slot)->SetLevel(static_cast<eLevel>(slot - 1));
        session->SetLengthWorkout(0, 11);
        session->SetCurrentSequenceIndex(deleted);
        session->DeleteCurrentSequence();
        for (uint32_t slot = 1; slot <= 2; ++slot) {
            ASSERT_NE(session->GetSequenceByID(slot), nullptr) << deleted;
            EXPECT_EQ(session->GetSequenceByID(slot)->GetLevel(), kept[slot - 1]) << deleted;
        }
        EXPECT_EQ(session->GetSequenceByID(3), nullptr);
        // Two blocks are still there, yet the count is 0, as no warm-up has been built. It does
        // not tell how many slots are filled.
        EXPECT_EQ(session->GetSequenceCount(), 0u);
        EXPECT_EQ(session->GetLengthWorkout(0), 11) << "block times stay";
        // Empties the slots for the next case; the block times survive this as well.
        session->DeleteAllSequences();
        EXPECT_EQ(session->GetLengthWorkout(0), 11);
    }
}

TEST_F(SessionTest, NavigationCrossesSequencesAndEndsAfterTheStretch)
{
    plan({{RENFO, MUSCLE_GROUP_ARMS}});
    build();
    const Names warmup = names(session->GetSequenceByID(0));
    auto name = [](const PVExercise* exercise) { return exercise ? std::string(exercise->GetAnimationFile()) : "null"; };
    at(0, 0);
    EXPECT_EQ(name(session->GetPreviousExercise()), "null");
    EXPECT_EQ(name(session->GetNextExercise()), warmup[1]);
    at(0, 2);
    EXPECT_EQ(name(session->GetNextExercise()), "Curl");
    // Stepping back into the warm-up gives that sequence's own current exercise, not its last one
    // by rule. It is warmup[2] here because at(0, 2) left the index there.
    at(1, 0);
    EXPECT_EQ(name(session->GetPreviousExercise()), warmup[2]) << "the warm-up played through";
    at(1, 2);
    EXPECT_EQ(name(session->GetNextExercise()), "Arm_RIGHT");
    // Nothing follows the last stretch, so the next exercise is null. Going back stays within the
    // sequence and gives index 1.
    at(2, 2);
    EXPECT_EQ(name(session->GetNextExercise()), "null");
    EXPECT_EQ(name(session->GetPreviousExercise()), "Arm_LEFT");
}

TEST_F(SessionTest, NavigationAnswersNullAtAnEmptyOrMissingSlot)
{
    plan({{RENFO, MUSCLE_GROUP_PECTORAL}}); // no pectoral strength work: the block stays empty
    build();
    ASSERT_EQ(session->GetSequenceCount(), 3u);
    PVSequence* empty = session->GetSequenceByID(1);
    ASSERT_EQ(empty->GetExerciseCnt(), 0u);
    EXPECT_EQ(empty->GetCurrentExercise(), nullptr);
    EXPECT_EQ(empty->GetNextExercise(), nullptr);
    EXPECT_EQ(empty->GetPreviousExercise(), nullptr);
    try {
        empty->SetCurrentExerciseIndex(0);
        FAIL() << "no exception";
    } catch (const PVException& e) {
        EXPECT_STREQ(e.m_sMessage, "Invalid index used in 'SetCurrentExerciseIndex()'");
    }
    // The block behind the warm-up is empty. Navigation answers null there and does not skip ahead
    // to the stretch.
    at(0, 2);
    EXPECT_EQ(session->GetNextExercise(), nullptr);
    // Sets the slot directly, since at() would also set an exercise index, which throws on an
    // empty sequence.
    session->SetCurrentSequenceIndex(1);
    // Without this check, two null pointers would pass the comparison below.
    ASSERT_NE(session->GetSequenceByID(2)->GetCurrentExercise(), nullptr);
    EXPECT_EQ(session->GetNextExercise(), session->GetSequenceByID(2)->GetCurrentExercise());
    EXPECT_EQ(session->GetPreviousExercise(), session->GetSequenceByID(0)->GetCurrentExercise());
    at(2, 0);
    EXPECT_EQ(session->GetPreviousExercise(), nullptr);

    session->DeleteAllSequences();
    // A slot without a sequence can still be made current; the lookups then answer null.
    session->SetCurrentSequenceIndex(3);
    EXPECT_EQ(session->GetCurrentSequence(), nullptr);
    EXPECT_EQ(session->GetNextExercise(), nullptr);
    EXPECT_EQ(session->GetPreviousExercise(), nullptr);
}

TEST_F(SessionTest, IndexesOutsideTheSlotsAndBlocksAreRefused)
{
    try {
        session->SetCurrentSequenceIndex(5);
        FAIL() << "no exception";
    } catch (const PVException& e) {
        EXPECT_STREQ(e.m_sMessage, "Invalid index used in SetCurrentSequenceIndex()");
    }
    session->SetCurrentSequenceIndex(4);
    EXPECT_EQ(session->GetCurrentSequenceIndex(), 4u);
    // Blocks 0 to 2 have a time. Writing 99 to block -1 and 103 to block 3 is ignored without an
    // exception, and both read back as 0. The values differ, so a write that landed in another
    // block would show.
    for (int block : {-1, 0, 1, 2, 3}) session->SetLengthWorkout(block, 100 + block);
    const std::pair<int, int> lengths[] = {{-1, 0}, {0, 100}, {1, 101}, {2, 102}, {3, 0}};
    for (const auto& [block, seconds] : lengths) EXPECT_EQ(session->GetLengthWorkout(block), seconds) << block;
}

TEST_F(SessionTest, NewSequencesStartAsNewbieCardioWithoutGroupAndBadGroupsAreRefused)
{
    session->SetCurrentSequenceIndex(1);
    session->CreateNewSequence();
    PVSequence* block = session->GetCurrentSequence();
    EXPECT_EQ(block->GetLevel(), LEVEL_NEWB);
    EXPECT_EQ(block->GetExerciseType(), CARDIO);
    EXPECT_EQ(block->GetMuscleGroup(), MUSCLE_GROUP_NONE);
    EXPECT_EQ(block->GetCurrentExerciseIndex(), 0u);
    // The block exists in slot 1, but the count stays 0 until the warm-up is there.
    EXPECT_EQ(session->GetSequenceCount(), 0u);
    for (int group : {9, -1}) {
        // The setter takes the bad group without complaint; ChooseExercises() is what refuses it.
        block->SetMuscleGroup(static_cast<eMuscleGroup>(group));
        try {
            block->ChooseExercises();
            FAIL() << "no exception for " << group;
        } catch (const PVException& e) {
            EXPECT_STREQ(e.m_sMessage, "Invalid sequence muscle group is set in 'ChooseExercises()' !");
        }
    }
    // The refused choice left no request behind.
    EXPECT_NE(PVExerciseManager::getsingleton()->CreateRequest("SequenceRequest"), nullptr);
}

} // namespace
