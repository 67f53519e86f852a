// A damaged profile file: the save screen says the file cannot be used and offers to delete it; the
// press writes fresh profiles over it and the game goes on to the welcome screen.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "game/PVLinkedBlobs.h"
#include "platform/nand.h"
#include "tests/game/kq_startmovie.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_menurun.h"

namespace {

constexpr uint32_t MEMORYDAMAGED_SHOWN = kq_pastmovie(2900);
constexpr uint32_t MEMORYDAMAGED_PRESS = kq_pastmovie(3000);
constexpr uint32_t MEMORYDAMAGED_WELCOME = kq_pastmovie(3500);

// One byte of the stored profile file changed: its check no longer matches.
void memorydamaged_damage()
{
    char home[NAND_MAX_PATH];
    ASSERT_EQ(NANDGetHomeDir(home), NAND_RESULT_OK);
    std::fstream file(std::string(NANDHostGetRoot()) + home + "/pelvorsv.sav",
                      std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(file.is_open());
    file.seekp(1000);
    file.put('\x5A');
}

TEST(MenusMemoryDamagedRunTest, DeleteFileWritesFreshProfilesThenWelcomes)
{
    const KqMenuSeed seed = [](PVProfile* profiles[PVPROFILE_SLOTS]) {
        profiles[0]->SetIsUsed(1);
        profiles[0]->SetName(u"Bo");
    };
    const KqMenuRunResult run = kq_menurun(pv_linkeddata(), KQ_DATA_OUT,
                                           {{MEMORYDAMAGED_PRESS - 20, KqMenuStep::POINT, 128.0f, 202.0f},
                                            {MEMORYDAMAGED_PRESS, KqMenuStep::PRESS_A},
                                            {MEMORYDAMAGED_WELCOME + 30, KqMenuStep::POWER}},
                                           {MEMORYDAMAGED_SHOWN, MEMORYDAMAGED_WELCOME}, seed, memorydamaged_damage);
    const std::vector<PVProfile> saved = kq_readprofiles(run.save);
    ASSERT_EQ(saved.size(), static_cast<size_t>(PVPROFILE_SLOTS));
    EXPECT_EQ(saved[0].GetIsUsed(), 0);
    EXPECT_EQ(saved[0].GetName()[0], u'\0');
    ASSERT_EQ(run.frames.size(), 2u);
    const KqPicture message{run.width, run.height, run.frames[0].second};
    EXPECT_TRUE(kq_matchesgolden(message, "game/menus_memory_damaged"));
    const KqPicture welcome{run.width, run.height, run.frames[1].second};
    EXPECT_TRUE(kq_matchesgolden(welcome, "game/menus_memory_welcome"));
}

} // namespace
