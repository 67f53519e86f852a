// A profile file whose current player has an avatar skin the game does not know still opens the
// main menu, with a trainee of the avatar's sex standing.
#include <gtest/gtest.h>

#include "game/PVProfileManager.h"
#include "tests/game/menus/kq_mainmenurun.h"

namespace {

TEST(MenusAvatarSkinRunTest, AnUnknownSavedSkinStillShowsTheMainMenu)
{
    const KqMainMenuRun run = kq_mainmenurun([](PVProfile* profiles[PVPROFILE_SLOTS]) {
        profiles[PVPROFILE_SLOTS - 1]->SetAvatarSex(SEX_MALE);
        profiles[PVPROFILE_SLOTS - 1]->SetAvatarSkin(static_cast<eSkin>(7));
    });
    ASSERT_TRUE(run.mainMenu);
    EXPECT_EQ(run.trainee, TRAINEE_EUROPEAN_MAN);
    EXPECT_EQ(run.animation, "Male_Stand_Wait");
    EXPECT_EQ(run.displayed, 1);
}

} // namespace
