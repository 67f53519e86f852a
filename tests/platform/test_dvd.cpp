#include "platform/dvd.h"

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/kq_tempdir.h"

namespace {

class DvdTest : public ::testing::Test {
protected:
    KqTempDir disc;
    void SetUp() override
    {
        disc.write("Data/Level1.pak", "0123456789abcdef");
        disc.write("Data/sub/x.txt", "x");
        disc.write("readme.txt", "hi");
        DVDHostSetRoot(disc.path().c_str());
    }
};

int32_t dvd_lastresult;
int dvd_completions;
void dvd_done(int32_t result, DVDFileInfo*)
{
    dvd_lastresult = result;
    ++dvd_completions;
}

TEST_F(DvdTest, NamesIgnoreCaseAndStayInsideTheRoot)
{
    DVDFileInfo file;
    ASSERT_TRUE(DVDOpen("/DATA/level1.PAK", &file));
    EXPECT_EQ(file.length, 16u);
    DVDClose(&file);
    EXPECT_FALSE(DVDOpen("/missing.bin", &file));
    EXPECT_FALSE(DVDOpen("/Data", &file)); // a folder is not a file
    EXPECT_FALSE(DVDOpen("/../etc/passwd", &file));
    EXPECT_FALSE(DVDChangeDir(".."));
}

// Neither ".." nor a link inside the disc reaches a file beside it, which is there to be found.
TEST(DvdRootTest, DotsAndLinksCannotLeaveTheRoot)
{
    KqTempDir outer;
    outer.write("disc/data/inside.txt", "in");
    outer.write("secret.txt", "secret");
    ASSERT_EQ(symlink((outer.path() + "/secret.txt").c_str(), (outer.path() + "/disc/link.txt").c_str()), 0);
    ASSERT_EQ(symlink(outer.path().c_str(), (outer.path() + "/disc/up").c_str()), 0);
    DVDHostSetRoot((outer.path() + "/disc").c_str());
    DVDFileInfo file;
    ASSERT_TRUE(DVDOpen("/data/inside.txt", &file));
    DVDClose(&file);
    for (const char* name : {"/../secret.txt", "../secret.txt", "/data/../../secret.txt", "/link.txt", "/up/secret.txt"})
        EXPECT_FALSE(DVDOpen(name, &file)) << name;
    EXPECT_FALSE(DVDChangeDir("up"));
    EXPECT_FALSE(DVDChangeDir(".."));
    EXPECT_EQ(outer.read("secret.txt"), "secret");
}

// A pack reached through a link is refused like any link, and the host is told which part was
// refused and why, once for a run of lookups, rather than left to take the pack for missing.
TEST(DvdRootTest, ALinkRefusedIsNamedToTheHost)
{
    KqTempDir outer;
    outer.write("packs/Pelvora.dat", "pack");
    outer.write("disc/readme.txt", "hi");
    const std::string disc = outer.path() + "/disc";
    ASSERT_EQ(symlink((outer.path() + "/packs/Pelvora.dat").c_str(), (disc + "/Pelvora.dat").c_str()), 0);
    DVDHostSetRoot(disc.c_str());
    DVDFileInfo file;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(DVDOpen("Pelvora.dat", &file));
    EXPECT_FALSE(DVDOpen("/PELVORA.DAT", &file));
    EXPECT_FALSE(DVDOpen("missing.dat", &file));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "disc: Pelvora.dat refused: " + disc + "/Pelvora.dat is a symbolic link (the disc follows none)\n");
}

// A file past the 2 GiB the disc's sizes reach is refused, and named to the host with why, rather
// than taken for a missing one.
TEST_F(DvdTest, AFilePastTwoGibIsRefusedAndNamedToTheHost)
{
    disc.sparse("huge.pak", 2147487744, "", "end");
    DVDFileInfo file;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(DVDOpen("huge.pak", &file));
    EXPECT_TRUE(DVDHostWasOpenRefused());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "disc: huge.pak refused: " + disc.path() + "/huge.pak is larger than the 2 GiB the disc addresses\n");
}

TEST_F(DvdTest, ChangeDirMakesNamesRelative)
{
    ASSERT_TRUE(DVDChangeDir("data/sub"));
    EXPECT_STREQ(DVDHostGetCurrentDir(), "/Data/sub");
    DVDFileInfo file;
    EXPECT_TRUE(DVDOpen("x.txt", &file));
    DVDClose(&file);
    ASSERT_TRUE(DVDChangeDir(".."));
    EXPECT_STREQ(DVDHostGetCurrentDir(), "/Data");
    EXPECT_TRUE(DVDChangeDir("/"));
    EXPECT_STREQ(DVDHostGetCurrentDir(), "/");
}

TEST_F(DvdTest, ReadCompletesAtTheNextPollAndPadsWithZeros)
{
    DVDFileInfo file;
    ASSERT_TRUE(DVDOpen("/Data/Level1.pak", &file));
    char buffer[32];
    std::memset(buffer, '?', sizeof buffer);
    dvd_completions = 0;
    ASSERT_TRUE(DVDReadAsyncPrio(&file, buffer, 32, 4, dvd_done, 2));
    EXPECT_EQ(dvd_completions, 0);
    EXPECT_FALSE(DVDReadAsyncPrio(&file, buffer, 32, 0, dvd_done, 2)); // one read per file at a time
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
    EXPECT_EQ(dvd_completions, 1);
    EXPECT_EQ(dvd_lastresult, 32);
    EXPECT_EQ(std::string(buffer, 12), "456789abcdef");
    EXPECT_EQ(buffer[12], 0);
    EXPECT_EQ(buffer[31], 0);
    DVDClose(&file);
}

// Polls of the drive status until the read in flight completes, at most `limit`.
int dvd_pollsuntildone(int limit)
{
    int polls = 0;
    while (dvd_completions == 0 && polls < limit) {
        DVDGetDriveStatus();
        ++polls;
    }
    return polls;
}

TEST_F(DvdTest, ADriveErrorHoldsReadsBackForItsPollsThenTheDriveWorksAgain)
{
    DVDFileInfo file;
    ASSERT_TRUE(DVDOpen("readme.txt", &file));
    char buffer[32];
    for (int32_t status : {DVD_STATE_NO_DISK, DVD_STATE_COVER_OPEN, DVD_STATE_WRONG_DISK, DVD_STATE_RETRY}) {
        dvd_completions = 0;
        DVDHostSetDriveStatus(status, 3);
        ASSERT_TRUE(DVDReadAsyncPrio(&file, buffer, 32, 0, dvd_done, 2));
        for (int poll = 0; poll < 3; ++poll) EXPECT_EQ(DVDGetDriveStatus(), status) << status;
        EXPECT_EQ(dvd_completions, 0) << status;
        EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END) << status;
        EXPECT_EQ(dvd_completions, 1) << status;
        EXPECT_EQ(dvd_lastresult, 32) << status;
    }
    // Without a count of its own an error still ends.
    dvd_completions = 0;
    DVDHostSetDriveStatus(DVD_STATE_COVER_OPEN);
    DVDReadAsyncPrio(&file, buffer, 32, 0, dvd_done, 2);
    EXPECT_EQ(dvd_pollsuntildone(10000), static_cast<int>(DVD_HOST_ERRORPOLLS) + 1);
    DVDClose(&file);
}

TEST_F(DvdTest, ReadsFailOnAFatalDriveOrWhenTheHostSaysSo)
{
    DVDFileInfo file;
    ASSERT_TRUE(DVDOpen("readme.txt", &file));
    char buffer[32];
    dvd_completions = 0;
    DVDHostSetDriveStatus(DVD_STATE_FATAL_ERROR, 2);
    DVDReadAsyncPrio(&file, buffer, 32, 0, dvd_done, 2);
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_FATAL_ERROR);
    EXPECT_EQ(dvd_completions, 0);
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_FATAL_ERROR);
    EXPECT_EQ(dvd_completions, 1);
    EXPECT_EQ(dvd_lastresult, -1);
    // The drive stays lost: a later read fails at the next poll.
    DVDReadAsyncPrio(&file, buffer, 32, 0, dvd_done, 2);
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_FATAL_ERROR);
    EXPECT_EQ(dvd_completions, 2);
    EXPECT_EQ(dvd_lastresult, -1);

    DVDHostSetDriveStatus(DVD_STATE_END);
    DVDHostFailNextRead();
    DVDReadAsyncPrio(&file, buffer, 32, 0, dvd_done, 2);
    DVDGetDriveStatus();
    EXPECT_EQ(dvd_completions, 3);
    EXPECT_EQ(dvd_lastresult, -1);
    DVDReadAsyncPrio(&file, buffer, 32, 0, dvd_done, 2);
    DVDGetDriveStatus();
    EXPECT_EQ(dvd_lastresult, 32); // only the next one
    DVDClose(&file);
}

TEST_F(DvdTest, ListingIsInNameOrder)
{
    DVDDir dir;
    ASSERT_TRUE(DVDOpenDir("", &dir));
    std::vector<std::string> names;
    DVDDirEntry entry;
    while (DVDReadDir(&dir, &entry)) names.push_back(std::string(entry.name) + (entry.isDir ? "/" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"Data/", "readme.txt"}));
    EXPECT_TRUE(DVDCloseDir(&dir));
    EXPECT_FALSE(DVDReadDir(&dir, &entry));
}

} // namespace
