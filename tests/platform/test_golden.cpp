// The golden check every frame test relies on: a fixture rewritten on request skips its test and
// never passes it, so that a stray KQ_UPDATE_GOLDEN cannot turn the comparisons green.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/kq_golden.h"
#include "tests/support/kq_tempdir.h"

namespace {

class GoldenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* value = std::getenv("KQ_UPDATE_GOLDEN")) saved = value;
        unsetenv("KQ_UPDATE_GOLDEN");
    }
    void TearDown() override
    {
        if (saved) setenv("KQ_UPDATE_GOLDEN", saved->c_str(), 1);
        else unsetenv("KQ_UPDATE_GOLDEN");
    }

    // The check's verdict and the results it reported, caught so that they do not reach this test.
    struct Outcome {
        bool matched = false;
        int skips = 0;
        int failures = 0;
    };
    Outcome check(const KqPicture& picture)
    {
        Outcome outcome;
        ::testing::TestPartResultArray results;
        {
            ::testing::ScopedFakeTestPartResultReporter reporter(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            outcome.matched = static_cast<bool>(kq_matchesgolden(picture, name()));
        }
        for (int i = 0; i < results.size(); ++i) {
            outcome.skips += results.GetTestPartResult(i).skipped();
            outcome.failures += results.GetTestPartResult(i).failed();
        }
        return outcome;
    }

    // A fixture name that lands in the temporary folder rather than among the real fixtures.
    std::string name() const
    {
        return std::filesystem::relative(folder.path(), KQ_FIXTURES_DIR).string() + "/golden";
    }

    KqTempDir folder;
    std::optional<std::string> saved;
    KqPicture picture{2, 1, {10, 20, 30, 200, 100, 0}};
};

TEST_F(GoldenTest, WritingAFixtureSkipsTheTestAndTheFixtureMatchesAfterwards)
{
    setenv("KQ_UPDATE_GOLDEN", "1", 1);
    const Outcome written = check(picture);
    EXPECT_EQ(written.skips, 1);
    EXPECT_EQ(written.failures, 0);
    ASSERT_TRUE(folder.exists("golden.png"));

    unsetenv("KQ_UPDATE_GOLDEN");
    const Outcome compared = check(picture);
    EXPECT_TRUE(compared.matched);
    EXPECT_EQ(compared.skips, 0);
}

TEST_F(GoldenTest, APictureOutsideTheToleranceFailsAndOneWithinItMatches)
{
    ASSERT_TRUE(kq_writepng(folder.path() + "/golden.png", picture));
    KqPicture near = picture;
    near.rgb[3] += 2;
    EXPECT_TRUE(check(near).matched);
    KqPicture far = picture;
    far.rgb[3] += 3;
    EXPECT_FALSE(check(far).matched);
}

} // namespace
