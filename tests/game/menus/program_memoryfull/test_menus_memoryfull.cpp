// A first start on a flash memory without room: the save screen's fresh profile file cannot be
// written, the screen says so and offers the console's data management, which ends the program.
// The message is laid out 3 s after the access message appeared, and again every 3 s, each time
// where the first layout put it.
#include <gtest/gtest.h>

#include "game/PVLinkedBlobs.h"
#include "platform/nand.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_menurun.h"

namespace {

// The access message is on screen from frame 1642; its popup ends 3 s later, and each layout of
// the message starts the next 3 s.
constexpr uint32_t MEMORYFULL_ACCESS = 1821;
constexpr uint32_t MEMORYFULL_FIRST = 1822;
constexpr uint32_t MEMORYFULL_LAYOUT_FRAMES = 181;
constexpr uint32_t MEMORYFULL_SIXTH = MEMORYFULL_FIRST + 6 * MEMORYFULL_LAYOUT_FRAMES;
constexpr uint32_t MEMORYFULL_SHOWN = 2900;
constexpr uint32_t MEMORYFULL_PRESS = 3000;
// The background about the horizon changes a little from frame to frame: over the run's seconds a
// channel moves by less than this, while another message, or a box or button moved or missing,
// differs by far more.
constexpr int MEMORYFULL_DRIFT = 64;

TEST(MenusMemoryFullRunTest, TheMessageOffersTheDataManagementScreen)
{
    const KqMenuRunResult run = kq_menurun(pv_linkeddata(), KQ_DATA_OUT,
                                           {{MEMORYFULL_PRESS - 20, KqMenuStep::POINT, 128.0f, 202.0f},
                                            {MEMORYFULL_PRESS, KqMenuStep::PRESS_A},
                                            {MEMORYFULL_PRESS + 300, KqMenuStep::POWER}},
                                           {MEMORYFULL_ACCESS, MEMORYFULL_FIRST, MEMORYFULL_SIXTH - 1,
                                            MEMORYFULL_SIXTH, MEMORYFULL_SHOWN},
                                           {}, [] { NANDHostSetFree(0, 0); });
    EXPECT_EQ(run.end, OS_EXIT_DATAMANAGER);
    EXPECT_TRUE(run.save.empty());
    ASSERT_EQ(run.frames.size(), 5u);
    const auto picture = [&run](size_t kept) { return KqPicture{run.width, run.height, run.frames[kept].second}; };
    EXPECT_TRUE(kq_matchesgolden(picture(0), "game/menus_memory_access"));
    // The first layout, and the frames on both sides of the sixth: the same popup, in place. The
    // exact golden comes last, as the one a golden refresh writes.
    for (size_t kept = 1; kept <= 3; ++kept)
        EXPECT_TRUE(kq_matchesgolden(picture(kept), "game/menus_memory_full", MEMORYFULL_DRIFT))
            << run.frames[kept].first;
    EXPECT_TRUE(kq_matchesgolden(picture(4), "game/menus_memory_full"));
}

} // namespace
