// Host paths below a root: a name checked part by part is opened without following a link that
// was planted after the check, so a swap between the two cannot reach outside the root.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/hostpath.h"
#include "tests/support/kq_tempdir.h"

namespace {

namespace fs = std::filesystem;

class HostPathTest : public ::testing::Test {
protected:
    KqTempDir outer;
    std::string root;

    void SetUp() override
    {
        outer.write("outside/file", "secret");
        outer.write("root/dir/file", "inside");
        root = outer.path() + "/root";
    }

    // The host path of the parts, checked as the platform checks it before opening.
    std::string checked(const std::vector<std::string>& parts) const
    {
        std::string hostpath;
        EXPECT_TRUE(hostpath_resolve(root, parts, true, hostpath));
        return hostpath;
    }

    // Writes through hostpath_open; the errno of a failure, 0 once written.
    int write(const std::string& hostpath, int flags) const
    {
        errno = 0;
        const int fd = hostpath_open(root, hostpath, O_WRONLY | flags, 0644);
        if (fd < 0) return errno;
        const bool written = ::write(fd, "new", 3) == 3;
        close(fd);
        return written ? 0 : -1;
    }
};

TEST_F(HostPathTest, OpensCheckedNamesBelowTheRoot)
{
    EXPECT_EQ(write(checked({"dir", "file"}), O_TRUNC), 0);
    EXPECT_EQ(outer.read("root/dir/file"), "new");
    EXPECT_EQ(write(checked({"dir", "made"}), O_CREAT | O_EXCL), 0);
    EXPECT_EQ(outer.read("root/dir/made"), "new");
}

// The folder, then the file itself, swapped for a link out of the root once checked.
TEST_F(HostPathTest, ALinkPlantedAfterTheCheckIsNotFollowed)
{
    const std::string folder = checked({"dir", "file"});
    fs::rename(root + "/dir", root + "/moved");
    fs::create_directory_symlink(outer.path() + "/outside", root + "/dir");
    const int refused = write(folder, O_TRUNC);
    EXPECT_TRUE(refused == ELOOP || refused == ENOTDIR) << refused;

    const std::string file = checked({"moved", "file"});
    fs::remove(root + "/moved/file");
    fs::create_symlink(outer.path() + "/outside/file", root + "/moved/file");
    EXPECT_EQ(write(file, O_CREAT | O_TRUNC), ELOOP);
    EXPECT_EQ(outer.read("outside/file"), "secret");
}

TEST_F(HostPathTest, PathsOutsideTheRootAreRefused)
{
    EXPECT_EQ(write(outer.path() + "/outside/file", 0), EINVAL);
    EXPECT_EQ(write(root + "x/file", 0), EINVAL);
    EXPECT_EQ(write(root, 0), EINVAL);
    EXPECT_EQ(outer.read("outside/file"), "secret");
}

} // namespace
