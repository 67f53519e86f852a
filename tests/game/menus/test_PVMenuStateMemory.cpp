/*
 * Runs the load and save screen against flash storage kept in a temporary directory, and checks
 * the file written, the message shown and the state that follows. visit() opens the screen with an
 * operation type and a save flag, and frames() carries it past its popup of three seconds, which
 * is 150 frames of 20 ms. Failures are brought about by setting the free space or the driver's
 * fault mode before the operation runs. Both live outside the screen, so the fault mode has to be
 * lifted again before a remedy can succeed.
 */
#include "game/menus/PVMenuStateMemory.h"

#include <string>

#include "engine/core/kq_sys.h"
#include "engine/core/kq_types.h"
#include "engine/kernel/kq_driver.h"
#include "game/PVSessionManager.h"
#include "game/menus/PVMenuStateBeginChoice.h"
#include "game/menus/PVMenuStateBeginSession.h"
#include "game/menus/PVMenuStateWelcome.h"
#include "platform/nand.h"
#include "tests/game/menus/kq_menus_fixture.h"
#include "tests/support/kq_menurun.h"
#include "tests/support/kq_programend.h"
#include "tests/support/kq_tempdir.h"

namespace {

constexpr int MEMORYTEST_EXT_DEBUGMODE = 86;
// The driver's fault mode in which flash operations report uncorrectable data.
constexpr int MEMORYTEST_FAULT_ECC = 12;

class MenuMemoryTest : public KqMenuStateTest {
protected:
    KqTempDir flash;

    void beforeapp() override
    {
        // Each test gets a directory of its own, so a profile file written by one test cannot be
        // found by the next.
        NANDHostSetRoot(flash.path().c_str());
        NANDHostSetFree(2048, 64);
    }
    void SetUp() override
    {
        KqMenuStateTest::SetUp();
        // The second function resets what would outlive a test. A fault mode left on would make
        // the flash operations of later tests fail.
        use([] {}, [] {
            kq_driver_extsetint(MEMORYTEST_EXT_DEBUGMODE, 0);
            PVSessionManager::deletesingleton();
        });
        loadmenusprites();
    }

    PVMenuStateMemory* visit(eLoadSaveType type, int save)
    {
        auto* memory = new PVMenuStateMemory();
        // Type and save flag are set before ChangeState enters the screen, as they decide which
        // operation it runs and where it goes afterwards.
        memory->m_eLoadSaveType = type;
        memory->m_iMustSave = save;
        machine->ChangeState(memory);
        return memory;
    }
    // Frames drawn and stepped as the menu runs them.
    void frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            // There may be no current screen to draw, so the pointer is tested on each pass.
            if (manager()->m_pCurrentScreen != nullptr) manager()->m_pCurrentScreen->Render();
            step();
        }
    }
    template <class S>
    bool current() const
    {
        // The cast gives null for a state of another type and also when there is no state, so both
        // count as not current.
        return dynamic_cast<S*>(machine->m_pCurrentState) != nullptr;
    }
    static PVProfileManager* profiles() { return PVProfileManager::getsingleton(); }
    static std::string labelid(PVMenuStateMemory* memory) { return memory->m_pMemoryLabel->m_sID; }
};

TEST_F(MenuMemoryTest, AFirstLoadWithoutAFileWritesDefaultsAndWelcomesAfterThreeSeconds)
{
    PVMenuStateMemory* memory = visit(LOADSAVE_FIRST_LOAD, 0);
    EXPECT_EQ(labelid(memory), "ACCESMEM");
    EXPECT_EQ(memory->m_pMemoryButton->IsVisible(), 0);
    EXPECT_EQ(memory->m_pCurrentPlayerLabel->IsVisible(), 0);
    frames(149); // 2.98 s
    EXPECT_EQ(machine->m_pCurrentState, memory);
    // The file has to be complete while the popup is still up; the frames that follow bring the
    // time to 3.02 s and only then change the state.
    EXPECT_EQ(kq_profilefile().size(), 13184u);
    frames(2);
    EXPECT_TRUE(current<PVMenuStateWelcome>());
    EXPECT_EQ(profiles()->GetIdCurrentProfile(), 3);
}

TEST_F(MenuMemoryTest, ANavigationFlagLeadsToTheMainMenuAndIsCleared)
{
    profiles()->SetToMainMenu(1);
    visit(LOADSAVE_UPDATE_PROFILE, 1);
    frames(151);
    EXPECT_TRUE(current<PVMenuStateBeginChoice>());
    // The visit uses the flag up. Left set, it could send a later save to the main menu as well.
    EXPECT_EQ(profiles()->GetToMainMenu(), 0);
}

// A new profile's save goes on to the question whether to start a workout now.
TEST_F(MenuMemoryTest, ANewProfileSavedAsksWhetherToStartAWorkout)
{
    // Set on purpose although another screen is expected: for this type the workout question takes
    // precedence over the main menu flag.
    profiles()->SetToMainMenu(1);
    visit(LOADSAVE_MODIFY_PROFILE_THEN_BEGIN_SESSION, 1);
    frames(151);
    EXPECT_TRUE(current<PVMenuStateBeginSession>());
    EXPECT_EQ(kq_profilefile().size(), 13184u);
}

// A delete's failed save left its state behind: the good load after it continues.
TEST_F(MenuMemoryTest, AnOlderFailureIsNotShownAfterAGoodLoad)
{
    profiles()->m_eLastSaveState = SAVE_STATE_NO_BLOCS;
    visit(LOADSAVE_FIRST_LOAD, 0);
    frames(151);
    EXPECT_TRUE(current<PVMenuStateWelcome>());
}

// A frame longer than the popup ends it before the operation has run: the outcome waits for it.
TEST_F(MenuMemoryTest, APopupEndingBeforeTheOperationWaitsForIt)
{
    // An old success is planted while the free space is set to fail the save. A screen that read
    // the state too early would take the success and move on.
    profiles()->m_eLastSaveState = SAVE_STATE_GROOVY;
    NANDHostSetFree(0, 64);
    PVMenuStateMemory* memory = visit(LOADSAVE_UPDATE_PROFILE, 1);
    // 4000 ms exceeds the popup's 3000 ms, so a single frame is enough to end it.
    kq_sys_forcetimer(4000.0f);
    frames(1);
    EXPECT_EQ(machine->m_pCurrentState, memory);
    // After the first frame the operation has run and the screen is still there; its message is
    // checked only after the second.
    EXPECT_EQ(memory->m_iOperationDone, 1);
    frames(1);
    EXPECT_EQ(machine->m_pCurrentState, memory);
    EXPECT_EQ(labelid(memory), "NAND_02");
}

TEST_F(MenuMemoryTest, NoRoomShowsItsMessageEveryThreeSecondsAndTheButtonOpensTheDataManager)
{
    NANDHostSetFree(0, 0);
    PVMenuStateMemory* memory = visit(LOADSAVE_UPDATE_PROFILE, 1);
    frames(151);
    EXPECT_EQ(labelid(memory), "NAND_02");
    ASSERT_EQ(memory->m_pMemoryButton->IsVisible(), 1);
    EXPECT_STREQ(memory->m_pMemoryButton->GetID(), "NAND_OP1");
    EXPECT_FLOAT_EQ(memory->m_pMemoryButton->GetY(), 200.0f);
    // Twice the x plus the width equals 256 only when the button's centre is at 128. The label is
    // checked the same way for its height, and the background has to be 30 units wider than the
    // label.
    EXPECT_NEAR(memory->m_pMemoryButton->GetX() * 2 + memory->m_pMemoryButton->GetWidth(), 256.0f, 0.01f);
    EXPECT_NEAR(memory->m_pMemoryLabel->GetY() * 2 + memory->m_pMemoryLabel->GetHeight(), 256.0f, 0.01f);
    EXPECT_NEAR(memory->m_pMemoryBackGround->GetWidth(), memory->m_pMemoryLabel->GetWidth() + 30.0f, 0.01f);
    // Overwrites the message so that the check after the next three seconds passes only if the
    // screen has set it again.
    memory->m_pMemoryLabel->SetTextFromID("OTHER", 1, 0, -1.0f);
    frames(151);
    EXPECT_EQ(labelid(memory), "NAND_02"); // laid out again
    EXPECT_EQ(machine->m_pCurrentState, memory);

    settle();
    KqProgramEndCatcher catcher;
    // The press ends the program, so it runs inside the catcher, which hands back the exit code
    // for comparison.
    EXPECT_EQ(KqProgramEndCatcher::run([&] { pressat(memory->m_pMemoryButton); }), OS_EXIT_DATAMANAGER);
}

TEST_F(MenuMemoryTest, ADamagedFileIsReplacedByDefaultsThenWelcomes)
{
    // Writes a good file first, so that the second load meets a file it cannot read and not a
    // missing one.
    visit(LOADSAVE_FIRST_LOAD, 0);
    frames(151);
    ASSERT_EQ(kq_profilefile().size(), 13184u);
    machine->ChangeState(new KqNoScreenState());
    kq_driver_extsetint(MEMORYTEST_EXT_DEBUGMODE, MEMORYTEST_FAULT_ECC);
    PVMenuStateMemory* memory = visit(LOADSAVE_FIRST_LOAD, 0);
    frames(151);
    // The fault is lifted before the button is pressed, otherwise the write of the defaults would
    // fail too.
    kq_driver_extsetint(MEMORYTEST_EXT_DEBUGMODE, 0);
    ASSERT_EQ(labelid(memory), "NAND_07");
    EXPECT_STREQ(memory->m_pMemoryButton->GetID(), "NAND_OP2");
    settle();
    pressat(memory->m_pMemoryButton);
    // The same screen object starts over: the access message returns, the button hides and another
    // popup of three seconds has to pass.
    EXPECT_EQ(labelid(memory), "ACCESMEM");
    EXPECT_EQ(memory->m_pMemoryButton->IsVisible(), 0);
    frames(151);
    EXPECT_TRUE(current<PVMenuStateWelcome>());
    EXPECT_EQ(kq_profilefile().size(), 13184u);
}

// A save that fails as damaged after a workout: the remedy writes the profiles held in memory, so
// the new profile and its history survive.
TEST_F(MenuMemoryTest, AFailedSaveIsRemediedWithTheProfilesInMemory)
{
    profiles()->Init();
    PVProfile* player = profiles()->GetProfile(1);
    player->SetName(u"Kim");
    player->SetIsUsed(1);
    player->AddHistoryElement(PVHistoryElement{MUSCLE_GROUP_ARMS, EXERCISE_TYPE_CARDIO, 12, 1000});
    const int history = player->GetNbHistoryCount();
    kq_driver_extsetint(MEMORYTEST_EXT_DEBUGMODE, MEMORYTEST_FAULT_ECC);
    PVMenuStateMemory* memory = visit(LOADSAVE_UPDATE_PROFILE, 1);
    frames(151);
    kq_driver_extsetint(MEMORYTEST_EXT_DEBUGMODE, 0);
    ASSERT_EQ(labelid(memory), "NAND_07");
    settle();
    pressat(memory->m_pMemoryButton);
    frames(151);
    EXPECT_TRUE(current<PVMenuStateWelcome>());
    const std::string bytes = kq_profilefile();
    ASSERT_EQ(bytes.size(), 13184u);
    // Slot 1's record: its name from byte 2, its history count at byte 72, big-endian.
    const auto* record = reinterpret_cast<const uint8_t*>(bytes.data()) + PVPROFILE_RECORDSIZE;
    // Records lie back to back from the start of the file, so slot 1 begins one record size in.
    // Name characters take two bytes each, which puts them at bytes 2, 4 and 6.
    EXPECT_EQ(kq_be_get16(record + 2), 'K');
    EXPECT_EQ(kq_be_get16(record + 4), 'i');
    EXPECT_EQ(kq_be_get16(record + 6), 'm');
    EXPECT_EQ(static_cast<int>(kq_be_get32(record + 72)), history);
    // Zero on both sides would satisfy the comparison above without showing that any history had
    // survived.
    EXPECT_GT(history, 0);
}

} // namespace
