// A save the flash memory fails as damaged: the default player, with a history of workouts in the
// profile file, takes German in the options; Back saves while the flash fails, so the save screen
// says the file cannot be used and offers to delete it. The press writes the profiles held in
// memory, German and the history included, not fresh ones, and the game goes on to the main menu.
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/wg_app.h"
#include "framework/wg_minigame.h"
#include "game/PVLinkedBlobs.h"
#include "game/PVMenu.h"
#include "game/PVProfileManager.h"
#include "game/menus/PVMenuLayout.h"
#include "game/menus/PVMenuStateBeginChoice.h"
#include "tests/game/kq_startmovie.h"
#include "tests/game/menus/kq_flashfault.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_menurun.h"

namespace {

// Frames of the console's clock from the run's start, the options' path as in their own run.
struct MemoryFaultPress {
    uint32_t frame;
    float x, y; // the middle of the widget pressed, in GUI units
};
constexpr MemoryFaultPress MEMORYFAULT_PRESSES[] = {
    {kq_pastmovie(2960), 196.0f, 228.8f},   // welcome: immediate training
    {kq_pastmovie(3110), 194.6f, 175.35f},  // main menu: options
    {kq_pastmovie(3200), 128.1f, 163.5f},   // options: languages
    {kq_pastmovie(3290), 124.95f, 123.05f}, // languages: the flag "D"
    {kq_pastmovie(3330), 213.0f, 228.8f},   // Validate
    {kq_pastmovie(3430), 47.35f, 228.75f},  // options: Back, saving
};
// The flash fails from just before Back until the message is on screen, then works again.
constexpr uint32_t MEMORYFAULT_FROM = kq_pastmovie(3420);
constexpr uint32_t MEMORYFAULT_SHOWN = kq_pastmovie(3720);
constexpr uint32_t MEMORYFAULT_DELETE = kq_pastmovie(3730);
constexpr uint32_t MEMORYFAULT_POWER = kq_pastmovie(4100);
constexpr float MEMORYFAULT_BUTTON[2] = {128.0f, 202.0f};

const PVHistoryElement MEMORYFAULT_HISTORY[] = {{MUSCLE_GROUP_ARMS, EXERCISE_TYPE_RENFO, 300, 1000},
                                                {MUSCLE_GROUP_NONE, EXERCISE_TYPE_CARDIO, 420, 1001}};

class MenusMemoryFaultRunTest : public ::testing::Test {
protected:
    static inline KqMenuRunResult s_run;
    static inline eSaveState s_failed = SAVE_STATE_GROOVY;
    static inline bool s_mainMenu = false;

    static void SetUpTestSuite()
    {
        std::vector<KqMenuStep> steps;
        for (const MemoryFaultPress& press : MEMORYFAULT_PRESSES) {
            steps.push_back({press.frame - 10, KqMenuStep::POINT, press.x, press.y});
            steps.push_back({press.frame - 5, KqMenuStep::POINT, press.x + 1.0f, press.y});
            steps.push_back({press.frame, KqMenuStep::PRESS_A});
        }
        steps.push_back({MEMORYFAULT_DELETE - 8, KqMenuStep::POINT, MEMORYFAULT_BUTTON[0], MEMORYFAULT_BUTTON[1]});
        steps.push_back({MEMORYFAULT_DELETE, KqMenuStep::PRESS_A});
        steps.push_back({MEMORYFAULT_POWER, KqMenuStep::POWER});
        const KqMenuSeed seed = [](PVProfile* profiles[PVPROFILE_SLOTS]) {
            PVProfile* player = profiles[MENU_DEFAULT_PROFILE];
            player->SetName(u"Ana");
            for (const PVHistoryElement& entry : MEMORYFAULT_HISTORY) player->AddHistoryElement(entry);
        };
        const auto prepare = [] {
            kq_flashfault_set(MEMORYFAULT_FROM, MEMORYFAULT_SHOWN,
                              [] { s_failed = PVProfileManager::getsingleton()->m_eLastSaveState; });
        };
        s_run = kq_menurun(pv_linkeddata(), KQ_DATA_OUT, steps, {MEMORYFAULT_SHOWN}, seed, prepare);
        kq_flashfault_clear();
        if (PVMenu* menu = dynamic_cast<PVMenu*>(g_pMiniGame))
            s_mainMenu = dynamic_cast<PVMenuStateBeginChoice*>(menu->m_pCurrentState) != nullptr;
    }
};

TEST_F(MenusMemoryFaultRunTest, DeleteFileWritesTheProfilesInMemoryThenTheMainMenu)
{
    EXPECT_EQ(s_run.end, OS_EXIT_SHUTDOWN);
    EXPECT_EQ(s_failed, SAVE_CURRUPTED);
    EXPECT_TRUE(s_mainMenu);
    const std::vector<PVProfile> saved = kq_readprofiles(s_run.save);
    ASSERT_EQ(saved.size(), static_cast<size_t>(PVPROFILE_SLOTS));
    const PVProfile& player = saved[MENU_DEFAULT_PROFILE];
    EXPECT_EQ(player.GetIsUsed(), 1);
    EXPECT_EQ(std::u16string(player.GetName()), u"Ana");
    EXPECT_EQ(player.GetLanguage(), WGApp::GERMAN);
    ASSERT_EQ(player.GetNbHistoryCount(), static_cast<int32_t>(std::size(MEMORYFAULT_HISTORY)));
    for (int i = 0; i < player.GetNbHistoryCount(); ++i) {
        const PVHistoryElement entry = player.GetHistoryElementByIndex(i);
        EXPECT_EQ(entry.m_eMuscleGroup, MEMORYFAULT_HISTORY[i].m_eMuscleGroup) << i;
        EXPECT_EQ(entry.m_eType, MEMORYFAULT_HISTORY[i].m_eType) << i;
        EXPECT_EQ(entry.m_iLength, MEMORYFAULT_HISTORY[i].m_iLength) << i;
        EXPECT_EQ(entry.m_iDate, MEMORYFAULT_HISTORY[i].m_iDate) << i;
    }
}

// The damaged-file message in German, the language the options chose, with its "Delete file".
TEST_F(MenusMemoryFaultRunTest, TheMessageMatchesItsGolden)
{
    ASSERT_EQ(s_run.frames.size(), 1u);
    const KqPicture picture{s_run.width, s_run.height, s_run.frames[0].second};
    EXPECT_TRUE(kq_matchesgolden(picture, "game/menus_memory_savefault"));
}

} // namespace
