// Host paths below a root: a name checked part by part is opened, deleted, moved, made or listed
// without following a link that was planted after the check, so a swap between the two cannot
// reach outside the root.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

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

// Every other operation on a checked name: it acts on the folder checked, and what is not a plain
// file or folder is left alone.
TEST_F(HostPathTest, DeletesMovesMakesAndListsCheckedNames)
{
    fs::create_symlink(outer.path() + "/outside/file", root + "/link");
    EXPECT_EQ(hostpath_makefolder(root, checked({"dir", "made"})), 0);
    EXPECT_EQ(hostpath_rename(root, checked({"dir", "file"}), checked({"dir", "made", "moved"})), 0);
    EXPECT_EQ(outer.read("root/dir/made/moved"), "inside");
    std::vector<hostpath_tentry> entries;
    ASSERT_TRUE(hostpath_list(root, root, entries));
    ASSERT_EQ(entries.size(), 1u) << "the link is left out";
    EXPECT_EQ(entries[0].name, "dir");
    EXPECT_TRUE(entries[0].folder);
    ASSERT_TRUE(hostpath_list(root, checked({"dir", "made"}), entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "moved");
    EXPECT_FALSE(entries[0].folder);

    EXPECT_EQ(hostpath_remove(root, root + "/link", false), -1);
    EXPECT_EQ(hostpath_remove(root, checked({"dir", "made"}), false), -1) << "a folder is no file";
    EXPECT_EQ(hostpath_remove(root, checked({"dir", "made"}), true), -1) << "not empty";
    EXPECT_EQ(hostpath_remove(root, checked({"dir", "made", "moved"}), false), 0);
    EXPECT_EQ(hostpath_remove(root, checked({"dir", "made"}), true), 0);
    EXPECT_FALSE(fs::exists(root + "/dir/made"));
    EXPECT_TRUE(fs::is_symlink(root + "/link"));
    EXPECT_EQ(outer.read("outside/file"), "secret");
}

// Each operation with the folder of its checked name swapped for a link out of the root between
// the check and the operation, as another program could: it is refused, and nothing outside the
// root changes or is read.
TEST_F(HostPathTest, AFolderSwappedForALinkAfterTheCheckStopsEveryOperation)
{
    fs::create_directory(outer.path() + "/outside/sub");
    outer.write("root/other", "other");
    std::vector<hostpath_tentry> entries;
    struct Case {
        const char* what;
        std::vector<std::string> parts;
        std::function<int(const std::string&)> act;
    };
    const std::vector<Case> cases = {
        {"delete", {"dir", "file"}, [&](const std::string& path) { return hostpath_remove(root, path, false); }},
        {"delete folder", {"dir", "sub"}, [&](const std::string& path) { return hostpath_remove(root, path, true); }},
        {"make folder", {"dir", "made"}, [&](const std::string& path) { return hostpath_makefolder(root, path); }},
        {"move away", {"dir", "file"}, [&](const std::string& path) { return hostpath_rename(root, path, root + "/away"); }},
        {"move over", {"dir", "file"}, [&](const std::string& path) { return hostpath_rename(root, root + "/other", path); }},
        {"list", {"dir", "sub"}, [&](const std::string& path) { return hostpath_list(root, path, entries) ? 0 : -1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root + "/dir");
        outer.write("root/dir/file", "inside");
        fs::create_directory(root + "/dir/sub");
        const std::string path = checked(c.parts);
        fs::remove_all(root + "/dir");
        fs::create_directory_symlink(outer.path() + "/outside", root + "/dir");
        errno = 0;
        EXPECT_EQ(c.act(path), -1);
        EXPECT_TRUE(errno == ELOOP || errno == ENOTDIR) << errno;
        EXPECT_EQ(outer.read("outside/file"), "secret");
        EXPECT_TRUE(fs::is_directory(outer.path() + "/outside/sub"));
        EXPECT_FALSE(fs::exists(outer.path() + "/outside/made"));
        EXPECT_EQ(outer.read("root/other"), "other");
    }
}

// A move stands once made: a folder that cannot then be flushed is told apart from a move that
// failed.
TEST_F(HostPathTest, AMoveWhoseFolderIsNotFlushedStands)
{
    hostpath_hostfailnextflush();
    errno = 0;
    EXPECT_EQ(hostpath_rename(root, checked({"dir", "file"}), checked({"moved"})), 1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(outer.read("root/moved"), "inside");
    EXPECT_EQ(hostpath_rename(root, checked({"moved"}), checked({"dir", "file"})), 0) << "the next move is flushed";
}

TEST_F(HostPathTest, PathsOutsideTheRootAreRefused)
{
    EXPECT_EQ(write(outer.path() + "/outside/file", 0), EINVAL);
    EXPECT_EQ(write(root + "x/file", 0), EINVAL);
    EXPECT_EQ(write(root, 0), EINVAL);
    EXPECT_EQ(outer.read("outside/file"), "secret");
}

} // namespace
