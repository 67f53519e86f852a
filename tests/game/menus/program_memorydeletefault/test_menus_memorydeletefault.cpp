// A delete whose save the flash fails: with two players in the profile file, personalised training
// opens the profile slots and Yes on the second row's delete writes while the flash fails as
// damaged. The game goes on: Back to the welcome screen, immediate training, the options, and Back
// from them saves through the save screen, which shows its own good outcome, not the delete's
// failure, and returns to the main menu; the file then holds the deleted record fresh.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/wg_minigame.h"
#include "game/PVLinkedBlobs.h"
#include "game/PVMenu.h"
#include "game/PVProfileManager.h"
#include "game/menus/PVMenuStateBeginChoice.h"
#include "tests/game/kq_startmovie.h"
#include "tests/game/menus/kq_flashfault.h"
#include "tests/support/kq_menurun.h"

namespace {

struct DeleteFaultPress {
    uint32_t frame;
    float x, y; // the middle of the widget pressed, in GUI units
};
// Frames of the console's clock from the run's start; the slots as in the delete's own run.
constexpr DeleteFaultPress DELETEFAULT_PRESSES[] = {
    {kq_pastmovie(2960), 60.0f, 228.8f},    // welcome: personalised training
    {kq_pastmovie(3070), 37.6f, 150.9f},    // slots: the second row's delete
    {kq_pastmovie(3110), 173.45f, 168.95f}, // Yes, deleting while the flash fails
    {kq_pastmovie(3220), 43.25f, 228.75f},  // slots: Back to the welcome screen
    {kq_pastmovie(3420), 196.0f, 228.8f},   // welcome: immediate training
    {kq_pastmovie(3570), 194.6f, 175.35f},  // main menu: options
    {kq_pastmovie(3660), 47.35f, 228.75f},  // options: Back, saving
};
constexpr uint32_t DELETEFAULT_FROM = kq_pastmovie(3100);
constexpr uint32_t DELETEFAULT_UNTIL = kq_pastmovie(3120);
constexpr uint32_t DELETEFAULT_POWER = kq_pastmovie(4000);

TEST(MenusMemoryDeleteFaultRunTest, AFailedDeleteSaveLeavesTheNextSaveToShowItsOwnOutcome)
{
    std::vector<KqMenuStep> steps;
    for (const DeleteFaultPress& press : DELETEFAULT_PRESSES) {
        steps.push_back({press.frame - 10, KqMenuStep::POINT, press.x, press.y});
        steps.push_back({press.frame, KqMenuStep::PRESS_A});
    }
    steps.push_back({DELETEFAULT_POWER, KqMenuStep::POWER});
    const KqMenuSeed seed = [](PVProfile* profiles[PVPROFILE_SLOTS]) {
        profiles[0]->SetIsUsed(1);
        profiles[0]->SetName(u"Ana");
        profiles[1]->SetIsUsed(1);
        profiles[1]->SetName(u"Bob");
        profiles[1]->SetWeight(90);
    };
    eSaveState deleted = SAVE_STATE_GROOVY;
    std::string fileafterdelete;
    const auto prepare = [&] {
        kq_flashfault_set(DELETEFAULT_FROM, DELETEFAULT_UNTIL, [&] {
            deleted = PVProfileManager::getsingleton()->m_eLastSaveState;
            fileafterdelete = kq_profilefile();
        });
    };
    const KqMenuRunResult run = kq_menurun(pv_linkeddata(), KQ_DATA_OUT, steps, {}, seed, prepare);
    kq_flashfault_clear();
    const PVMenu* menu = dynamic_cast<PVMenu*>(g_pMiniGame);
    EXPECT_EQ(run.end, OS_EXIT_SHUTDOWN);
    EXPECT_EQ(deleted, SAVE_CURRUPTED);
    // The failed write left the file as it was: Bob is still in it.
    const std::vector<PVProfile> before = kq_readprofiles(fileafterdelete);
    ASSERT_EQ(before.size(), static_cast<size_t>(PVPROFILE_SLOTS));
    EXPECT_EQ(std::u16string(before[1].GetName()), u"Bob");
    ASSERT_NE(menu, nullptr);
    EXPECT_NE(dynamic_cast<PVMenuStateBeginChoice*>(menu->m_pCurrentState), nullptr);
    const std::vector<PVProfile> saved = kq_readprofiles(run.save);
    ASSERT_EQ(saved.size(), static_cast<size_t>(PVPROFILE_SLOTS));
    EXPECT_EQ(saved[1].GetIsUsed(), 0);
    EXPECT_EQ(saved[1].GetName()[0], 0);
    EXPECT_EQ(saved[1].GetWeight(), 65);
    EXPECT_EQ(std::u16string(saved[0].GetName()), u"Ana");
}

} // namespace
