// A first start on a flash memory without room: the save screen's fresh profile file cannot be
// written, the screen says so and offers the console's data management, which ends the program.
#include <gtest/gtest.h>

#include "game/PVLinkedBlobs.h"
#include "platform/nand.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_menurun.h"

namespace {

constexpr uint32_t MEMORYFULL_SHOWN = 2900;
constexpr uint32_t MEMORYFULL_PRESS = 3000;

TEST(MenusMemoryFullRunTest, TheMessageOffersTheDataManagementScreen)
{
    const KqMenuRunResult run = kq_menurun(pv_linkeddata(), KQ_DATA_OUT,
                                           {{MEMORYFULL_PRESS - 20, KqMenuStep::POINT, 128.0f, 202.0f},
                                            {MEMORYFULL_PRESS, KqMenuStep::PRESS_A},
                                            {MEMORYFULL_PRESS + 300, KqMenuStep::POWER}},
                                           {MEMORYFULL_SHOWN}, {}, [] { NANDHostSetFree(0, 0); });
    EXPECT_EQ(run.end, OS_EXIT_DATAMANAGER);
    EXPECT_TRUE(run.save.empty());
    ASSERT_EQ(run.frames.size(), 1u);
    const KqPicture picture{run.width, run.height, run.frames[0].second};
    EXPECT_TRUE(kq_matchesgolden(picture, "game/menus_memory_full"));
}

} // namespace
