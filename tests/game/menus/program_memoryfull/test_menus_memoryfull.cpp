// A first start on a flash memory without room: the save screen's fresh profile file cannot be
// written, the screen says so and offers the console's data management, which ends the program.
// The message is laid out 3 s after the access message appeared, and again every 3 s, each time
// where the first layout put it.
#include <gtest/gtest.h>

#include "game/PVLinkedBlobs.h"
#include "platform/nand.h"
#include "tests/game/kq_startmovie.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_menurun.h"

namespace {

// The access message is on screen from frame 1793; its popup ends 3 s later, and each layout of
// the message starts the next 3 s.
constexpr uint32_t MEMORYFULL_ACCESS = kq_pastmovie(1821);
constexpr uint32_t MEMORYFULL_FIRST = kq_pastmovie(1822);
constexpr uint32_t MEMORYFULL_LAYOUT_FRAMES = 181;
constexpr uint32_t MEMORYFULL_SIXTH = MEMORYFULL_FIRST + 6 * MEMORYFULL_LAYOUT_FRAMES;
constexpr uint32_t MEMORYFULL_SHOWN = kq_pastmovie(2900);
constexpr uint32_t MEMORYFULL_PRESS = kq_pastmovie(3000);
// The background about the horizon changes a little from frame to frame: over the run's seconds a
// channel moves by less than this (up to 80 at the menus' narrow field of view, where the horizon's
// edge moves the most), while another message, or a box or button moved or missing, differs by far
// more (the text's dark strokes on the light box).
constexpr int MEMORYFULL_DRIFT = 96;

TEST(MenusMemoryFullRunTest, TheMessageOffersTheDataManagementScreen)
{
    // In the order the run presents them, which is the order it hands them back.
    const std::vector<uint32_t> kept = {MEMORYFULL_ACCESS, MEMORYFULL_FIRST, MEMORYFULL_SHOWN, MEMORYFULL_SIXTH - 1,
                                        MEMORYFULL_SIXTH};
    const KqMenuRunResult run = kq_menurun(pv_linkeddata(), KQ_DATA_OUT,
                                           {{MEMORYFULL_PRESS - 20, KqMenuStep::POINT, 128.0f, 202.0f},
                                            {MEMORYFULL_PRESS, KqMenuStep::PRESS_A},
                                            {MEMORYFULL_PRESS + 300, KqMenuStep::POWER}},
                                           kept, {}, [] { NANDHostSetFree(0, 0); });
    EXPECT_EQ(run.end, OS_EXIT_DATAMANAGER);
    EXPECT_TRUE(run.save.empty());
    ASSERT_EQ(run.frames.size(), kept.size());
    for (size_t k = 0; k < kept.size(); ++k) ASSERT_EQ(run.frames[k].first, kept[k]);
    const auto picture = [&run](size_t k) { return KqPicture{run.width, run.height, run.frames[k].second}; };
    EXPECT_TRUE(kq_matchesgolden(picture(0), "game/menus_memory_access"));
    // The first layout, and the frames on both sides of the sixth: the same popup, in place. The
    // exact golden, the frame shown before the press, comes last, as the one a golden refresh writes.
    for (size_t k : {1, 3, 4})
        EXPECT_TRUE(kq_matchesgolden(picture(k), "game/menus_memory_full", MEMORYFULL_DRIFT)) << run.frames[k].first;
    EXPECT_TRUE(kq_matchesgolden(picture(2), "game/menus_memory_full"));
}

} // namespace
