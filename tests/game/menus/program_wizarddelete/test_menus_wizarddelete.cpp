// Deleting a player end to end: with two players in the profile file, personalised training opens
// the profile slots, and Yes on the second row's delete writes the file with that record fresh.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/PVLinkedBlobs.h"
#include "game/PVProfileManager.h"
#include "tests/game/kq_startmovie.h"
#include "tests/support/kq_menurun.h"

namespace {

constexpr uint32_t WIZARDDELETE_SLOTS = kq_pastmovie(2960);
// Where the second row's delete button is both in place and slid aside by the pointer.
constexpr float WIZARDDELETE_DELETE2[2] = {37.6f, 150.9f};
constexpr float WIZARDDELETE_YES[2] = {173.45f, 168.95f};

TEST(MenusWizardDeleteRunTest, YesWritesTheDeletedRecordFresh)
{
    const KqMenuSeed seed = [](PVProfile* profiles[PVPROFILE_SLOTS]) {
        profiles[0]->SetIsUsed(1);
        profiles[0]->SetName(u"Ana");
        profiles[1]->SetIsUsed(1);
        profiles[1]->SetName(u"Bob");
        profiles[1]->SetWeight(90);
    };
    const std::vector<KqMenuStep> steps = {{WIZARDDELETE_SLOTS - 10, KqMenuStep::POINT, 60.0f, 228.8f},
                                           {WIZARDDELETE_SLOTS, KqMenuStep::PRESS_A},
                                           {WIZARDDELETE_SLOTS + 100, KqMenuStep::POINT, WIZARDDELETE_DELETE2[0],
                                            WIZARDDELETE_DELETE2[1]},
                                           {WIZARDDELETE_SLOTS + 110, KqMenuStep::PRESS_A},
                                           {WIZARDDELETE_SLOTS + 140, KqMenuStep::POINT, WIZARDDELETE_YES[0],
                                            WIZARDDELETE_YES[1]},
                                           {WIZARDDELETE_SLOTS + 150, KqMenuStep::PRESS_A},
                                           {WIZARDDELETE_SLOTS + 200, KqMenuStep::POWER}};
    const KqMenuRunResult run = kq_menurun(pv_linkeddata(), KQ_DATA_OUT, steps, {}, seed);
    EXPECT_EQ(run.end, OS_EXIT_SHUTDOWN);
    const std::vector<PVProfile> saved = kq_readprofiles(run.save);
    ASSERT_EQ(saved.size(), static_cast<size_t>(PVPROFILE_SLOTS));
    EXPECT_EQ(saved[1].GetIsUsed(), 0);
    EXPECT_EQ(saved[1].GetName()[0], 0);
    EXPECT_EQ(saved[1].GetWeight(), 65);
    EXPECT_EQ(saved[0].GetIsUsed(), 1);
    EXPECT_EQ(std::u16string(saved[0].GetName()), u"Ana");
}

} // namespace
