// The main menu shows the current player's trainee: a saved female African avatar stands as the
// African woman, in her standing animation.
#include <gtest/gtest.h>

#include "game/PVProfileManager.h"
#include "tests/game/menus/kq_mainmenurun.h"
#include "tests/support/kq_golden.h"

namespace {

TEST(MenusAvatarRunTest, ASavedFemaleAfricanAvatarStandsInTheMainMenu)
{
    const KqMainMenuRun run = kq_mainmenurun([](PVProfile* profiles[PVPROFILE_SLOTS]) {
        profiles[PVPROFILE_SLOTS - 1]->SetAvatarSex(SEX_FEMALE);
        profiles[PVPROFILE_SLOTS - 1]->SetAvatarSkin(SKIN_AFRICAN);
    });
    ASSERT_TRUE(run.mainMenu);
    EXPECT_EQ(run.trainee, TRAINEE_AFRICAN_WOMAN);
    EXPECT_EQ(run.animation, "Female_Stand_Wait");
    EXPECT_EQ(run.displayed, 1);
    ASSERT_EQ(run.run.frames.size(), 1u);
    const KqPicture picture{run.run.width, run.run.height, run.run.frames[0].second};
    EXPECT_TRUE(kq_matchesgolden(picture, "game/menus_avatar_african"));
}

} // namespace
