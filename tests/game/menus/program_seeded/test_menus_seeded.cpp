// The menus' end-to-end runs can start from a profile file the test seeds: the game loads it as its
// own, the save screen leads to the welcome screen, and the file is left as it was.
#include <string>

#include <gtest/gtest.h>

#include "game/PVLinkedBlobs.h"
#include "game/PVProfileManager.h"
#include "tests/game/kq_startmovie.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_menurun.h"

namespace {

// The welcome screen has settled at this frame of the console's clock, as in the first-run test.
constexpr uint32_t SEEDEDRUN_WELCOME = kq_pastmovie(2900);

TEST(MenusSeededRunTest, TheGameLoadsASeededProfileFile)
{
    const KqMenuSeed seed = [](PVProfile* profiles[PVPROFILE_SLOTS]) {
        profiles[0]->SetIsUsed(1);
        profiles[0]->SetName(u"Bo");
        profiles[0]->SetWeight(81);
    };
    const KqMenuRunResult run = kq_menurun(pv_linkeddata(), KQ_DATA_OUT, {{SEEDEDRUN_WELCOME + 30, KqMenuStep::POWER}},
                                           {SEEDEDRUN_WELCOME}, seed);
    ASSERT_EQ(run.frames.size(), 1u);
    const KqPicture picture{run.width, run.height, run.frames[0].second};
    EXPECT_TRUE(kq_matchesgolden(picture, "game/menus_welcome"));
    const std::vector<PVProfile> saved = kq_readprofiles(run.save);
    ASSERT_EQ(saved.size(), static_cast<size_t>(PVPROFILE_SLOTS));
    EXPECT_EQ(std::u16string(saved[0].GetName()), u"Bo");
    EXPECT_EQ(saved[0].GetWeight(), 81);
    PVProfileManager* profiles = PVProfileManager::peeksingleton();
    ASSERT_NE(profiles, nullptr);
    EXPECT_EQ(std::u16string(profiles->GetProfile(0)->GetName()), u"Bo");
}

} // namespace
