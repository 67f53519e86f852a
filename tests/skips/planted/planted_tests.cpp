// Tests that slip out of a run unless CI sees them, in one shard: a golden test that reaches the
// golden header through its fixture alone, which its program's run at the baseline must take; one
// test disabled; one skipped for a reason CI's machine never has, beside one that passes.
#include "planted_fixture.h"

TEST_F(PlantedFrames, ComparesItsFrameWithItsGolden) { EXPECT_TRUE(kq_matchesgolden(frame(), "planted")); }

TEST(Planted, Passes) { EXPECT_EQ(2 + 2, 4); }

TEST(Planted, DISABLED_IsForgotten) { EXPECT_EQ(2 + 2, 5); }

TEST(Planted, SkipsWhereCIRunsEverything) { GTEST_SKIP() << "the planted reason"; }
