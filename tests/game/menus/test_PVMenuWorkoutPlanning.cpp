/*
 * Checks how a workout is planned and started: the form that describes a block, the planner that
 * lists up to three, and the room and music screen that turns the plan into a session. The screens
 * share state through singletons: the session manager holds the blocks by slot and the index being
 * edited, the profile the planned counts and stored choices, the music manager the track list.
 * Tests prepare those first, then enter a screen, press buttons and read both widgets and
 * singletons. Planned blocks use slots from 1, while rows count from 0.
 */
#include <string>
#include <vector>

#include "game/PVIDGeterLOL.h"
#include "game/PVMusicManager.h"
#include "game/PVSessionManager.h"
#include "game/PVSportsRoomManager.h"
#include "game/menus/PVMenuStateBeginChoice.h"
#include "game/menus/PVMenuStateBeginSession.h"
#include "game/menus/PVMenuStateChooseWorkout.h"
#include "game/menus/PVMenuStateChooseWorkoutManager.h"
#include "game/menus/PVMenuStateMusicRoom.h"
#include "tests/game/menus/kq_menus_fixture.h"

namespace {

constexpr const char* PLANTEST_SELECTED = "ChoiceButtonWorkoutSelected";
constexpr const char* PLANTEST_UNSELECTED = "ChoiceButtonWorkoutUnselected";

class WorkoutPlanningTest : public KqMenuStateTest {
protected:
    void SetUp() override
    {
        KqMenuStateTest::SetUp();
        // There is nothing to set up here, just an end to register: the singletons are deleted
        // after the test, so blocks, tracks and counts do not leak into the next one.
        use([] {}, [] {
            PVSessionManager::deletesingleton();
            PVMusicManager::deletesingleton();
            PVSportsRoomManager::deletesingleton();
            PVIDGeterLOL::deletesingleton();
            PVExerciseManager::deletesingleton();
        });
        PVProfileManager::getsingleton()->Init();
        std::vector<std::string> sprites = kq_menusprites();
        kq_addplannersprites(sprites);
        loadsprites(sprites);
    }

    static PVSessionManager* session() { return PVSessionManager::getsingleton(); }
    static PVProfile* profile() { return PVProfileManager::getsingleton()->GetCurrentProfile(); }
    // "Ana": level pro, a player of her own.
    static void chooseana()
    {
        // Slot 0 is chosen first because profile() follows the current slot, and CalculateGoal
        // comes last, once age, height, weight and answer are in place. The form's recommendation
        // is later read from this profile.
        PVProfileManager::getsingleton()->SetCurrentProfile(0);
        PVProfile* ana = profile();
        ana->SetAge(30);
        ana->SetHeight(1.80f);
        ana->SetWeight(80);
        ana->SetAnswer(0, 5);
        ana->CalculateGoal();
    }
    // A block planned in the slot, as the form's Validate leaves it.
    static void plan(uint32_t slot, eExerciseType type, eLevel level, eMuscleGroup group)
    {
        // The index must be set before CreateNewSequence, which fills the current slot. It also
        // stays there afterwards, so a form entered next edits the block planned last. The planned
        // count is untouched: tests that need it call AddPlannedType themselves.
        session()->SetCurrentSequenceIndex(slot);
        session()->CreateNewSequence();
        session()->GetCurrentSequence()->SetExerciseType(type);
        session()->GetCurrentSequence()->SetLevel(level);
        session()->GetCurrentSequence()->SetMuscleGroup(group);
    }
    static const char* sprite(const WGButton* button) { return button->m_sSpriteNames[E_UNFOCUSED].buffer; }
    template <class S>
    bool current() const
    {
        return dynamic_cast<S*>(machine->m_pCurrentState) != nullptr;
    }
};

// ---- the block form

// The resume question that ends a new profile's creation leads here on Yes.
TEST_F(WorkoutPlanningTest, TheResumeQuestionsYesOpensTheForm)
{
    auto* question = enter<PVMenuStateBeginSession>();
    settle();
    pressat(question->m_pValidateButton);
    EXPECT_NE(dynamic_cast<PVMenuStateChooseWorkout*>(machine->m_pCurrentState), nullptr);
}

TEST_F(WorkoutPlanningTest, TheDefaultPlayerStartsOnStrengthBeginnerShouldersWithoutARecommendation)
{
    auto* form = enter<PVMenuStateChooseWorkout>();
    EXPECT_EQ(form->m_pRecommendButton->IsVisible(), 0);
    // In each row group is the button array, count its length and chosen the index expected to be
    // selected; strength, beginner and shoulders are all at index 0.
    struct {
        WGButton* const* group;
        int count, chosen;
    } groups[] = {{form->m_pTypeButtons, 2, 0}, {form->m_pLevelButtons, 3, 0}, {form->m_pMuscleButtons, 7, 0}};
    for (const auto& g : groups)
        for (int i = 0; i < g.count; ++i)
            EXPECT_STREQ(sprite(g.group[i]), i == g.chosen ? PLANTEST_SELECTED : PLANTEST_UNSELECTED) << i;
    // The muscle buttons stand in name order on screen: Chest third, Obliques fourth.
    EXPECT_LT(form->m_pMuscleButtons[MUSCLE_GROUP_PECTORAL]->GetY(), form->m_pMuscleButtons[MUSCLE_GROUP_OBLIQUE]->GetY());
    EXPECT_STREQ(form->m_pTitleLabel->m_sID, "WORKOUT1");
}

TEST_F(WorkoutPlanningTest, ModifyingACardioBlockGreysTheMusclesAndStrengthThenSelectsShoulders)
{
    // plan() leaves slot 1 as the current one, which is what makes the form open on this block
    // with the title WORKOUT6; in the test above, with no block being edited, the title is
    // WORKOUT1.
    plan(1, EXERCISE_TYPE_CARDIO, LEVEL_PRO, MUSCLE_GROUP_NONE);
    auto* form = enter<PVMenuStateChooseWorkout>();
    EXPECT_STREQ(sprite(form->m_pTypeButtons[EXERCISE_TYPE_CARDIO]), PLANTEST_SELECTED);
    EXPECT_STREQ(sprite(form->m_pLevelButtons[LEVEL_PRO]), PLANTEST_SELECTED);
    EXPECT_STREQ(form->m_pTitleLabel->m_sID, "WORKOUT6");
    for (WGButton* muscle : form->m_pMuscleButtons) {
        EXPECT_STREQ(sprite(muscle), PLANTEST_UNSELECTED);
        EXPECT_EQ(muscle->IsEnabled(), 0);
        EXPECT_EQ(muscle->GetLabelWidget()->GetColor().m_iRed, 127);
    }
    settle();
    // Switching to strength has to bring back what cardio switched off: the muscle buttons work
    // again and shoulders is preselected, as the block had no group of its own to return to.
    pressat(form->m_pTypeButtons[EXERCISE_TYPE_RENFO]);
    EXPECT_EQ(form->m_eExerciseType, EXERCISE_TYPE_RENFO);
    EXPECT_STREQ(sprite(form->m_pTypeButtons[EXERCISE_TYPE_CARDIO]), PLANTEST_UNSELECTED);
    EXPECT_STREQ(sprite(form->m_pMuscleButtons[MUSCLE_GROUP_SHOULDERS]), PLANTEST_SELECTED);
    for (WGButton* muscle : form->m_pMuscleButtons) EXPECT_EQ(muscle->IsEnabled(), 1);
}

// Validate writes the block into the slot being edited (slot 1 when none is), a cardio block with
// no muscle group, keeps the other slots where they are and counts the type as planned.
TEST_F(WorkoutPlanningTest, ValidateWritesTheBlockInPlace)
{
    // index is the slot being edited on entry and stored the group expected afterwards. Index 0
    // means no slot, so that block goes to slot 1; index 2 overwrites slot 2.
    struct Case {
        uint32_t index;
        eExerciseType type;
        eMuscleGroup stored;
    } cases[] = {{0, EXERCISE_TYPE_CARDIO, MUSCLE_GROUP_NONE}, {2, EXERCISE_TYPE_RENFO, MUSCLE_GROUP_THIGH}};
    for (const Case& c : cases) {
        session()->DeleteAllSequences();
        profile()->InitPlannedType();
        plan(1, EXERCISE_TYPE_RENFO, LEVEL_NEWB, MUSCLE_GROUP_ARMS);
        plan(2, EXERCISE_TYPE_RENFO, LEVEL_NEWB, MUSCLE_GROUP_ARMS);
        PVSequence* first = session()->GetSequenceByID(1);
        session()->SetCurrentSequenceIndex(c.index);
        auto* form = enter<PVMenuStateChooseWorkout>();
        settle();
        // The muscle is pressed before the type because a cardio type disables the muscle buttons.
        // In the first case thigh is therefore chosen and then dropped, and MUSCLE_GROUP_NONE is
        // stored; in the second it survives into slot 2.
        pressat(form->m_pMuscleButtons[MUSCLE_GROUP_THIGH]);
        pressat(form->m_pLevelButtons[LEVEL_NORMAL]);
        pressat(form->m_pTypeButtons[c.type]);
        pressat(form->m_pValidateButton);
        ASSERT_TRUE(current<PVMenuStateChooseWorkoutManager>());
        const uint32_t slot = c.index == 0 ? 1 : c.index;
        const PVSequence* block = session()->GetSequenceByID(slot);
        EXPECT_EQ(block->GetExerciseType(), c.type);
        EXPECT_EQ(block->GetLevel(), LEVEL_NORMAL);
        EXPECT_EQ(block->GetMuscleGroup(), c.stored);
        // The other block stays where it was.
        if (slot == 2) {
            EXPECT_EQ(session()->GetSequenceByID(1), first);
        } else {
            EXPECT_NE(session()->GetSequenceByID(2), nullptr);
        }
        EXPECT_EQ(session()->GetSequenceByID(3), nullptr);
        EXPECT_EQ(profile()->m_iPlannedTypeCount[c.type], 1);
        enter<KqNoScreenState>();
    }
}

TEST_F(WorkoutPlanningTest, RecommendedFillsTheFormFromTheProfileTheSameEachTime)
{
    chooseana();
    auto* form = enter<PVMenuStateChooseWorkout>();
    EXPECT_EQ(form->m_pRecommendButton->IsVisible(), 1);
    settle();
    // Moves level and muscle away from the recommended values, so that the first press has
    // something to undo; the second press then shows that recommending again gives the same
    // result, not another suggestion.
    pressat(form->m_pLevelButtons[LEVEL_NEWB]);
    pressat(form->m_pMuscleButtons[MUSCLE_GROUP_ABDOMINAL]);
    for (int press = 0; press < 2; ++press) {
        pressat(form->m_pRecommendButton);
        EXPECT_EQ(form->m_eLevel, LEVEL_PRO);
        EXPECT_EQ(form->m_eExerciseType, EXERCISE_TYPE_RENFO);
        EXPECT_EQ(form->m_eMuscleGroup, MUSCLE_GROUP_SHOULDERS);
        EXPECT_STREQ(sprite(form->m_pLevelButtons[LEVEL_PRO]), PLANTEST_SELECTED);
        EXPECT_STREQ(sprite(form->m_pLevelButtons[LEVEL_NEWB]), PLANTEST_UNSELECTED);
        EXPECT_STREQ(sprite(form->m_pMuscleButtons[MUSCLE_GROUP_ABDOMINAL]), PLANTEST_UNSELECTED);
        EXPECT_STREQ(sprite(form->m_pMuscleButtons[MUSCLE_GROUP_SHOULDERS]), PLANTEST_SELECTED);
    }
}

TEST_F(WorkoutPlanningTest, BackLeadsToThePlannerWhileABlockIsEditedElseToTheMainMenu)
{
    for (uint32_t index : {0u, 2u}) {
        session()->SetCurrentSequenceIndex(index);
        auto* form = enter<PVMenuStateChooseWorkout>();
        settle();
        pressat(form->m_pReturnButton);
        // Comparing with index == 0 checks both ways at once: for 0 the main menu must be current
        // and the planner must not, for 2 the reverse.
        EXPECT_EQ(current<PVMenuStateBeginChoice>(), index == 0) << index;
        EXPECT_EQ(current<PVMenuStateChooseWorkoutManager>(), index != 0) << index;
        EXPECT_EQ(session()->GetCurrentSequenceIndex(), index);
        EXPECT_EQ(session()->GetSequenceByID(1), nullptr);
        enter<KqNoScreenState>();
    }
}

// The hovered radio button grows to 95 x 15 with the hover look; leaving shrinks it back.
TEST_F(WorkoutPlanningTest, AHoveredRadioButtonGrowsAndShrinksBack)
{
    auto* form = enter<PVMenuStateChooseWorkout>();
    settle();
    WGButton* advanced = form->m_pLevelButtons[LEVEL_PRO];
    hoverat(advanced);
    step(30);
    EXPECT_FLOAT_EQ(advanced->GetWidth(), 95.0f);
    EXPECT_FLOAT_EQ(advanced->GetHeight(), 15.0f);
    EXPECT_STREQ(sprite(advanced), "ChoiceButtonWorkoutMouseEnter");
    EXPECT_FLOAT_EQ(advanced->GetLabelWidget()->GetCurrentCharSize().x, 10.0f);
    // The corner at (2, 2) lies off the button. The size does not jump back: input is processed
    // once to notice that the pointer has left, then 30 frames let it shrink.
    pointat(2, 2);
    manager()->UpdateGUIInput();
    step(30);
    EXPECT_FLOAT_EQ(advanced->GetWidth(), 82.4f);
    EXPECT_FLOAT_EQ(advanced->GetHeight(), 10.6f);
    EXPECT_STREQ(sprite(advanced), PLANTEST_UNSELECTED);
    EXPECT_FLOAT_EQ(advanced->GetLabelWidget()->GetCurrentCharSize().x, 8.0f);
}

// ---- the planner

struct RowShown {
    const char *type, *muscle, *level;
    const uint16_t* minutes;
};

TEST_F(WorkoutPlanningTest, ThePlannerShowsEachBlockAndAddOnlyInTheFirstEmptyRow)
{
    plan(1, EXERCISE_TYPE_RENFO, LEVEL_NORMAL, MUSCLE_GROUP_PECTORAL);
    plan(2, EXERCISE_TYPE_CARDIO, LEVEL_NEWB, MUSCLE_GROUP_NONE);
    auto* planner = enter<PVMenuStateChooseWorkoutManager>();
    // The minutes are not given to plan(); they follow from the block, 12 for the normal strength
    // block and 7 for the beginner's cardio one. Row index 0 shows slot 1 and index 1 shows slot
    // 2.
    const std::u16string minutes[2] = {u"12", u"7"};
    const char* rows[2][3] = {{"TYPEEXERCISE1", "MUSCGRP3", "LEVELEXERCISE2"}, {"TYPEEXERCISE2", "GENERIC0", "LEVELEXERCISE1"}};
    for (int row = 0; row < 2; ++row) {
        EXPECT_STREQ(planner->m_pTypeLabel[row]->m_sID, rows[row][0]);
        EXPECT_STREQ(planner->m_pMuscleLabel[row]->m_sID, rows[row][1]);
        EXPECT_STREQ(planner->m_pLevelLabel[row]->m_sID, rows[row][2]);
        EXPECT_STREQ(planner->m_pMinuteLabel[row]->m_sID, "HISTORICAL3");
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(planner->m_pTimerSequence[row]->GetText())),
                  minutes[row]);
        EXPECT_EQ(planner->m_pModifyButton[row]->IsVisible(), 1);
        EXPECT_EQ(planner->m_pAddWorkoutButton[row]->IsVisible(), 0);
    }
    EXPECT_EQ(planner->m_pAddWorkoutButton[2]->IsVisible(), 1);
    EXPECT_EQ(planner->m_pModifyButton[2]->IsVisible(), 0);
    EXPECT_EQ(planner->m_pTypeLabel[2]->IsVisible(), 0);
}

// Deleting row 1 of three moves the others up and offers Add in row 3; deleting the rest leaves
// row 1's Add alone.
TEST_F(WorkoutPlanningTest, DeletingMovesTheLaterBlocksUp)
{
    plan(1, EXERCISE_TYPE_RENFO, LEVEL_NEWB, MUSCLE_GROUP_ARMS);
    plan(2, EXERCISE_TYPE_CARDIO, LEVEL_NORMAL, MUSCLE_GROUP_NONE);
    plan(3, EXERCISE_TYPE_RENFO, LEVEL_PRO, MUSCLE_GROUP_BUM);
    // plan() does not count, so the strength block that the first Delete is to take off the count
    // is added here by hand; the count then goes from 1 to 0.
    profile()->AddPlannedType(EXERCISE_TYPE_RENFO);
    auto* planner = enter<PVMenuStateChooseWorkoutManager>();
    for (WGButton* add : planner->m_pAddWorkoutButton) EXPECT_EQ(add->IsVisible(), 0);
    settle();
    // Index 0 is slot 1. Once it is gone, cardio moves from row index 1 to 0 and the last strength
    // block from 2 to 1, which frees the third row for Add: {0, 0, 1}.
    pressat(planner->m_pDeleteButton[0]);
    EXPECT_EQ(profile()->m_iPlannedTypeCount[EXERCISE_TYPE_RENFO], 0);
    EXPECT_STREQ(planner->m_pTypeLabel[0]->m_sID, "TYPEEXERCISE2");
    EXPECT_STREQ(planner->m_pMuscleLabel[1]->m_sID, "MUSCGRP6");
    const int addAfterFirst[3] = {0, 0, 1};
    for (int row = 0; row < 3; ++row) EXPECT_EQ(planner->m_pAddWorkoutButton[row]->IsVisible(), addAfterFirst[row]);
    // Deletes from the bottom up, so the block left at index 0 has not moved when its own button
    // is pressed.
    pressat(planner->m_pDeleteButton[1]);
    pressat(planner->m_pDeleteButton[0]);
    EXPECT_EQ(session()->GetCurrentSequenceIndex(), 1u);
    const int addAtEnd[3] = {1, 0, 0};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(planner->m_pAddWorkoutButton[row]->IsVisible(), addAtEnd[row]);
        EXPECT_EQ(planner->m_pDeleteButton[row]->IsVisible(), 0);
        EXPECT_EQ(session()->GetSequenceByID(row + 1), nullptr);
    }
}

TEST_F(WorkoutPlanningTest, AddTurnsGreenUnderThePointerAndOpensTheFormOnItsRow)
{
    plan(1, EXERCISE_TYPE_RENFO, LEVEL_NEWB, MUSCLE_GROUP_ARMS);
    auto* planner = enter<PVMenuStateChooseWorkoutManager>();
    settle();
    // Slot 1 is planned, so index 1 is the first empty row and its Add stands for slot 2, the
    // index expected after the press.
    WGButton* add = planner->m_pAddWorkoutButton[1];
    hoverat(add);
    EXPECT_EQ(add->GetLabelWidget()->GetColor().m_iGreen, s_MenuFontColorGreen.m_iGreen);
    pointat(2, 2);
    manager()->UpdateGUIInput();
    EXPECT_EQ(add->GetLabelWidget()->GetColor().m_iGreen, s_MenuFontColorBlue.m_iGreen);
    pressat(add);
    EXPECT_TRUE(current<PVMenuStateChooseWorkout>());
    EXPECT_EQ(session()->GetCurrentSequenceIndex(), 2u);
}

TEST_F(WorkoutPlanningTest, ModifyTakesTheBlockOutOfThePlannedCountAndCancelEmptiesThePlan)
{
    plan(1, EXERCISE_TYPE_CARDIO, LEVEL_PRO, MUSCLE_GROUP_NONE);
    plan(2, EXERCISE_TYPE_RENFO, LEVEL_PRO, MUSCLE_GROUP_ARMS);
    profile()->AddPlannedType(EXERCISE_TYPE_CARDIO);
    auto* planner = enter<PVMenuStateChooseWorkoutManager>();
    settle();
    pressat(planner->m_pModifyButton[0]);
    ASSERT_TRUE(current<PVMenuStateChooseWorkout>());
    EXPECT_EQ(session()->GetCurrentSequenceIndex(), 1u);
    EXPECT_EQ(profile()->m_iPlannedTypeCount[EXERCISE_TYPE_CARDIO], 0);
    EXPECT_EQ(static_cast<PVMenuStateChooseWorkout*>(machine->m_pCurrentState)->m_eExerciseType, EXERCISE_TYPE_CARDIO);

    // Modify replaced the planner by the form, so a new planner is entered. The blocks are still
    // in the session, and Return must clear every slot, slot 0 included, and reset the index with
    // them.
    planner = enter<PVMenuStateChooseWorkoutManager>();
    settle();
    pressat(planner->m_pReturnButton);
    EXPECT_TRUE(current<PVMenuStateBeginChoice>());
    for (uint32_t slot = 0; slot < PVSessionManager::SLOT_COUNT; ++slot) EXPECT_EQ(session()->GetSequenceByID(slot), nullptr);
    EXPECT_EQ(session()->GetCurrentSequenceIndex(), 0u);
}

// ---- room and music

class MusicRoomTest : public WorkoutPlanningTest {
protected:
    // The music list of `count` tracks "Track1", "Track2"...
    PVMusicManager* musics(int count)
    {
        // The file has to be written before the manager is asked for, because the manager takes
        // its list from it; a test that changes the list deletes the old manager beforehand. Keys
        // count from 0 and names from 1, so Name0 holds Track1.
        std::string text = kq_fieldtext({{"MusicCount", std::to_string(count)}});
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            // The c_str() pointers come from temporaries that live until the end of this full
            // statement, long enough for kq_fieldtext to read them; they must not be kept beyond
            // it.
            text += kq_fieldtext(
                {{("Music" + n).c_str(), "Music" + n}, {("Name" + n).c_str(), "Track" + std::to_string(i + 1)}});
        }
        write("config/Music/Music.cfg", text);
        return PVMusicManager::getsingleton();
    }
    static std::u16string shown(WGLabel* label)
    {
        return std::u16string(reinterpret_cast<const char16_t*>(label->GetText()));
    }
};

// Next past the last track and Previous before the first wrap round; a single track restarts.
TEST_F(MusicRoomTest, NextAndPreviousWrapRoundTheList)
{
    // start is the stored track and expected the one after the press, both from 0, while the
    // counter is shown from 1: with 12 tracks, Next from 11 gives 0 and 01/12.
    struct Case {
        int count, start;
        bool next;
        int expected;
        const char16_t* counter;
    } cases[] = {{12, 11, true, 0, u"01/12"}, {12, 0, false, 11, u"12/12"}, {3, 1, true, 2, u"03/03"},
                 {1, 0, true, 0, u"01/01"},   {1, 0, false, 0, u"01/01"}};
    for (const Case& c : cases) {
        PVMusicManager::deletesingleton();
        musics(c.count);
        profile()->SetMusicID(static_cast<uint32_t>(c.start));
        auto* room = enter<PVMenuStateMusicRoom>();
        settle();
        pressat(c.next ? room->m_pNextButton : room->m_pPreviousButton);
        EXPECT_EQ(PVMusicManager::getsingleton()->GetCurrentMusicID(), static_cast<uint32_t>(c.expected));
        EXPECT_EQ(shown(room->m_pMusicCountLabel), c.counter);
        const std::string track = "Track" + std::to_string(c.expected + 1);
        EXPECT_EQ(shown(room->m_pMusicTrackLabel), std::u16string(track.begin(), track.end())) << c.count;
        EXPECT_EQ(room->m_iPlay, 1);
        enter<KqNoScreenState>();
    }
}

TEST_F(MusicRoomTest, PauseThenNextPlaysWithThePauseLook)
{
    musics(3);
    auto* room = enter<PVMenuStateMusicRoom>();
    EXPECT_EQ(shown(room->m_pMusicCountLabel), u"01/03");
    settle();
    // The button's look names what a press would do next: while music plays it shows MusicPause,
    // after pausing MusicPlay. Next must start playing again and swap both the plain and the hover
    // sprite.
    pressat(room->m_pPlayPauseButton);
    EXPECT_EQ(room->m_iPlay, 0);
    EXPECT_STREQ(sprite(room->m_pPlayPauseButton), "MusicPlay");
    EXPECT_STREQ(room->m_pPlayPauseButton->m_sSpriteNames[E_FOCUSED].buffer, "MusicPlayMouseOver");
    pressat(room->m_pNextButton);
    EXPECT_EQ(room->m_iPlay, 1);
    EXPECT_STREQ(sprite(room->m_pPlayPauseButton), "MusicPause");
    EXPECT_STREQ(room->m_pPlayPauseButton->m_sSpriteNames[E_FOCUSED].buffer, "MusicPauseMouseOver");
}

// The stored room is shown selected and disabled; a stored room or music out of range starts on
// the first (the managers would refuse them).
TEST_F(MusicRoomTest, TheStoredRoomAndMusicAreShownOrTheFirstWhenOutOfRange)
{
    // With 3 tracks the valid ids are 0 to 2, so 3 is the first one past the end and 99 far
    // beyond. Room 9 lies above the four rooms and -1 below them; those rows fall back to room 0
    // and music 0.
    struct Case {
        int room;
        uint32_t music;
        int shownRoom;
        uint32_t shownMusic;
    } cases[] = {{2, 1, 2, 1}, {9, 99, 0, 0}, {-1, 3, 0, 0}};
    musics(3);
    for (const Case& c : cases) {
        profile()->SetSportsRoom(static_cast<eSportsRooms>(c.room));
        profile()->SetMusicID(c.music);
        auto* room = enter<PVMenuStateMusicRoom>();
        WGButton* buttons[4] = {room->m_pRoom1Button, room->m_pRoom2Button, room->m_pRoom3Button, room->m_pRoom4Button};
        for (int k = 0; k < 4; ++k) {
            EXPECT_STREQ(sprite(buttons[k]), k == c.shownRoom ? "RoomBorderSelected" : "RoomBorder") << c.room << k;
            EXPECT_EQ(buttons[k]->IsEnabled(), k == c.shownRoom ? 0 : 1) << c.room << k;
        }
        EXPECT_EQ(room->m_eSportsRoom, c.shownRoom);
        EXPECT_EQ(PVMusicManager::getsingleton()->GetCurrentMusicID(), c.shownMusic);
        EXPECT_EQ(profile()->GetSportsRoom(), c.room); // changed on Validate only
        enter<KqNoScreenState>();
    }
}

TEST_F(MusicRoomTest, PressingARoomMovesTheSelectionAndHoverGrowsIt)
{
    musics(1);
    auto* room = enter<PVMenuStateMusicRoom>();
    settle();
    // The growth is centred: the room widens from 45 to 48 and its left edge moves out by half of
    // those 3 units, from 191.4 to 189.9. The checks alternate between m_pRoomD and its button,
    // since the two must change together.
    hoverat(room->m_pRoom4Button);
    EXPECT_FLOAT_EQ(room->m_pRoomD->GetX(), 189.9f);
    EXPECT_FLOAT_EQ(room->m_pRoom4Button->GetWidth(), 48.0f);
    EXPECT_FLOAT_EQ(room->m_pRoomD->GetHeight(), 33.0f);
    pressat(room->m_pRoom4Button);
    EXPECT_EQ(room->m_eSportsRoom, SPORTS_ROOM_SHIP);
    EXPECT_FLOAT_EQ(room->m_pRoom4Button->GetX(), 191.4f);
    EXPECT_FLOAT_EQ(room->m_pRoomD->GetWidth(), 45.0f);
    EXPECT_STREQ(sprite(room->m_pRoom4Button), "RoomBorderSelected");
    EXPECT_STREQ(sprite(room->m_pRoom1Button), "RoomBorder");
    EXPECT_EQ(room->m_pRoom1Button->IsEnabled(), 1);
    EXPECT_EQ(room->m_pRoom4Button->IsEnabled(), 0);
}

// With no music at all nothing plays, the labels stay blank, the player buttons do nothing and
// Validate stores music 0.
TEST_F(MusicRoomTest, AnEmptyMusicListLeavesThePlayerIdle)
{
    musics(0);
    // With an empty list no id can be valid, so the stored 4 has to be replaced by 0 on Validate.
    profile()->SetMusicID(4);
    auto* room = enter<PVMenuStateMusicRoom>();
    settle();
    for (WGButton* button : {room->m_pNextButton, room->m_pPreviousButton, room->m_pPlayPauseButton})
        pressat(button);
    EXPECT_EQ(room->m_iPlay, 0);
    EXPECT_EQ(shown(room->m_pMusicTrackLabel), u" ");
    EXPECT_EQ(shown(room->m_pMusicCountLabel), u" ");
    pressat(room->m_pValidateButton);
    EXPECT_EQ(profile()->GetMusicID(), 0u);
}

// Validate stores the music and room chosen and builds the session around the planned blocks (the
// switch to the workout is seen in the whole program's run); Back changes neither the profile nor
// the session.
TEST_F(MusicRoomTest, ValidateStoresTheChoiceAndBuildsTheSession)
{
    musics(3);
    plan(1, EXERCISE_TYPE_RENFO, LEVEL_NEWB, MUSCLE_GROUP_ARMS);
    plan(2, EXERCISE_TYPE_CARDIO, LEVEL_PRO, MUSCLE_GROUP_NONE);
    auto* room = enter<PVMenuStateMusicRoom>();
    settle();
    // The first round makes the same choices as the second but leaves by Return, so the unchanged
    // music id and the empty slot 0 show that pressing alone stores nothing.
    pressat(room->m_pNextButton);
    pressat(room->m_pRoom3Button);
    pressat(room->m_pReturnButton);
    EXPECT_TRUE(current<PVMenuStateChooseWorkoutManager>());
    EXPECT_EQ(profile()->GetMusicID(), 0u);
    EXPECT_EQ(session()->GetSequenceByID(0), nullptr);

    room = enter<PVMenuStateMusicRoom>();
    settle();
    pressat(room->m_pNextButton);
    pressat(room->m_pRoom3Button);
    pressat(room->m_pValidateButton);
    EXPECT_EQ(profile()->GetMusicID(), 1u);
    EXPECT_EQ(profile()->GetSportsRoom(), SPORTS_ROOM_GOLF);
    EXPECT_EQ(room->m_iPlay, 0);
    // Four blocks come from two planned ones: a cardio block put in slot 0, the planned ones still
    // at 1 and 2, and a stretch block after them in slot 3.
    ASSERT_EQ(session()->GetSequenceCount(), 4u);
    EXPECT_EQ(session()->GetSequenceByID(0)->GetExerciseType(), EXERCISE_TYPE_CARDIO);
    EXPECT_EQ(session()->GetSequenceByID(1)->GetMuscleGroup(), MUSCLE_GROUP_ARMS);
    EXPECT_EQ(session()->GetSequenceByID(2)->GetLevel(), LEVEL_PRO);
    EXPECT_EQ(session()->GetSequenceByID(3)->GetExerciseType(), EXERCISE_TYPE_STRETCH);
    EXPECT_TRUE(current<PVMenuStateMusicRoom>());
}

} // namespace
