/*
 * Drives the NAND calls against a temporary host folder that stands for the flash memory,
 * comparing what the calls report with what lies on the host. The root and current folder are set
 * through calls without a handle, so they are shared state: the root must be set before the home
 * folder is asked for and entered. Relative names then resolve in the home folder, while names
 * with a leading slash start at the flash root. Single-use host hooks bring about a short write or
 * a failed flush.
 */
#include "platform/nand.h"

#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/hostpath.h"
#include "tests/support/kq_tempdir.h"

namespace {

class NandTest : public ::testing::Test {
protected:
    KqTempDir flash;
    // Absolute within the flash memory, with a leading slash; substr(1) drops it to make a path
    // relative to the host folder.
    std::string home;
    void SetUp() override
    {
        ASSERT_TRUE(NANDHostSetRoot(flash.path().c_str()));
        char path[NAND_MAX_PATH];
        ASSERT_EQ(NANDGetHomeDir(path), NAND_RESULT_OK);
        home = path;
        ASSERT_EQ(NANDChangeDir(path), NAND_RESULT_OK);
    }

    // Creates the file or takes the one already there, then writes through a fresh handle. Gives
    // the byte count written, or the code of the create or open that failed, so a short write
    // shows as a smaller count.
    int32_t writefile(const char* name, const std::string& bytes)
    {
        NANDFileInfo info;
        int32_t result = NANDCreate(name, NAND_PERM_OWNER_READ | NAND_PERM_OWNER_WRITE, 0);
        if (result != NAND_RESULT_OK && result != NAND_RESULT_EXISTS) return result;
        if ((result = NANDOpen(name, &info, NAND_ACCESS_RW)) != NAND_RESULT_OK) return result;
        int32_t written = NANDWrite(&info, bytes.data(), static_cast<uint32_t>(bytes.size()));
        NANDClose(&info);
        return written;
    }
};

TEST_F(NandTest, CreateWriteReadBack)
{
    EXPECT_EQ(writefile("game.sav", "profile"), 7);
    EXPECT_EQ(flash.read(home.substr(1) + "/game.sav"), "profile");
    NANDFileInfo info;
    // Opening by another case finds the same file, so names are matched without regard to case.
    ASSERT_EQ(NANDOpen("GAME.SAV", &info, NAND_ACCESS_READ), NAND_RESULT_OK);
    uint32_t length = 0;
    EXPECT_EQ(NANDGetLength(&info, &length), NAND_RESULT_OK);
    EXPECT_EQ(length, 7u);
    char buffer[16] = {};
    // Asks for 16 bytes and gets the 7 there are; the zeroed buffer ends the string for the
    // comparison that follows.
    EXPECT_EQ(NANDRead(&info, buffer, sizeof buffer), 7);
    EXPECT_STREQ(buffer, "profile");
    // The handle was opened for reading only, so the write is refused although the file's
    // permissions include writing.
    EXPECT_EQ(NANDWrite(&info, "x", 1), NAND_RESULT_ACCESS);
    EXPECT_EQ(NANDClose(&info), NAND_RESULT_OK);
    EXPECT_EQ(NANDCreate("game.sav", 0x30, 0), NAND_RESULT_EXISTS);
}

TEST_F(NandTest, MissingFilesAndEscapes)
{
    NANDFileInfo info;
    EXPECT_EQ(NANDOpen("none.sav", &info, NAND_ACCESS_READ), NAND_RESULT_NOEXISTS);
    EXPECT_EQ(NANDDelete("none.sav"), NAND_RESULT_NOEXISTS);
    EXPECT_NE(NANDOpen("/../../etc/passwd", &info, NAND_ACCESS_READ), NAND_RESULT_OK);
    EXPECT_NE(NANDCreate("", 0x30, 0), NAND_RESULT_OK);
}

// Neither ".." nor a link inside the flash memory reaches a file beside its root: the file stays
// as it was, although it is there to be found.
TEST(NandRootTest, DotsAndLinksCannotLeaveTheRoot)
{
    KqTempDir outer;
    outer.write("secret.txt", "secret");
    // The root is a folder inside outer, which puts secret.txt directly beside it, one step up.
    ASSERT_TRUE(NANDHostSetRoot((outer.path() + "/flash").c_str()));
    char home[NAND_MAX_PATH];
    ASSERT_EQ(NANDGetHomeDir(home), NAND_RESULT_OK);
    ASSERT_EQ(NANDChangeDir(home), NAND_RESULT_OK);
    const std::string link = outer.path() + "/flash" + home + "/link.sav";
    ASSERT_EQ(symlink((outer.path() + "/secret.txt").c_str(), link.c_str()), 0);
    NANDFileInfo info;
    // One name climbs from the root, one climbs from the home folder and one is a link standing in
    // it. Creating is tried too, as it must not succeed through a path that leaves the root.
    for (const char* name : {"/../secret.txt", "../../../../../secret.txt", "link.sav"}) {
        EXPECT_NE(NANDOpen(name, &info, NAND_ACCESS_RW), NAND_RESULT_OK) << name;
        EXPECT_NE(NANDCreate(name, NAND_PERM_OWNER_READ | NAND_PERM_OWNER_WRITE, 0), NAND_RESULT_OK) << name;
        EXPECT_NE(NANDDelete(name), NAND_RESULT_OK) << name;
    }
    EXPECT_EQ(outer.read("secret.txt"), "secret");
    NANDHostSetRoot(nullptr);
}

TEST_F(NandTest, MoveReplacesTheTarget)
{
    writefile("save.sav", "old");
    writefile("/tmp/save.sav", "new!");
    // The target is a folder, here the home folder, and the file keeps its own name in it,
    // replacing the one of that name.
    EXPECT_EQ(NANDMove("/tmp/save.sav", "."), NAND_RESULT_OK);
    EXPECT_EQ(flash.read(home.substr(1) + "/save.sav"), "new!");
    EXPECT_FALSE(flash.exists("tmp/save.sav"));
}

// A move whose folder cannot be flushed afterwards stands: the file is in its place, which the
// move reports, and the host is told the rest.
TEST_F(NandTest, AMoveNotFlushedStandsAndIsNamedToTheHost)
{
    writefile("save.sav", "old");
    writefile("/tmp/save.sav", "new!");
    // Armed after both files are written, so the flush that fails is the one belonging to the
    // move.
    hostpath_hostfailnextflush();
    testing::internal::CaptureStderr();
    EXPECT_EQ(NANDMove("/tmp/save.sav", "."), NAND_RESULT_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "nand: /tmp/save.sav moved, but its folder could not be flushed\n");
    EXPECT_EQ(flash.read(home.substr(1) + "/save.sav"), "new!");
}

// The console's lengths are 32 bits: a host file past 4 GiB has none, rather than its length cut.
TEST_F(NandTest, AFileLongerThanALengthHoldsHasNone)
{
    flash.sparse(home.substr(1) + "/huge.sav", (int64_t{1} << 32) + 10, "", "tail");
    NANDFileInfo info;
    ASSERT_EQ(NANDOpen("huge.sav", &info, NAND_ACCESS_READ), NAND_RESULT_OK);
    uint32_t length = 0;
    // Cut to 32 bits, 2^32 + 10 would pass for a length of 10. The call fails instead and leaves
    // length at 0.
    EXPECT_EQ(NANDGetLength(&info, &length), NAND_RESULT_INVALID);
    EXPECT_EQ(length, 0u);
    NANDClose(&info);
}

TEST_F(NandTest, LimitedWriteStoresOnlyItsFirstBytes)
{
    NANDHostLimitNextWrite(3);
    // The write still returns a count, 3 of the 6 bytes asked for, so a caller notices the cut
    // only by comparing the two.
    EXPECT_EQ(writefile("cut.sav", "abcdef"), 3);
    EXPECT_EQ(flash.read(home.substr(1) + "/cut.sav"), "abc");
    EXPECT_EQ(writefile("whole.sav", "abcdef"), 6);
    EXPECT_EQ(flash.read(home.substr(1) + "/whole.sav"), "abcdef") << "the limit holds for one write only";
}

TEST_F(NandTest, CheckReportsWhatIsShort)
{
    NANDHostSetFree(10, 2);
    uint32_t answer = 99;
    // Asking for exactly what is free fits. The answer starts at 99 so that the 0 must have been
    // written by the call.
    EXPECT_EQ(NANDCheck(10, 2, &answer), NAND_RESULT_OK);
    EXPECT_EQ(answer, 0u);
    NANDCheck(11, 3, &answer);
    // One more than is free of each sets both bits, so the shortages are reported together and not
    // just the first.
    EXPECT_EQ(answer, NAND_CHECK_HOME_NOSPACE | NAND_CHECK_HOME_NOINODE);
}

TEST_F(NandTest, BannerHeader)
{
    NANDBanner banner;
    const uint16_t title[] = {'F', 'i', 't', 0};
    NANDInitBanner(&banner, 0x10, title, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(banner.signature), 4), "WIBN");
    EXPECT_EQ(banner.flag[3], 0x10);
    // Titles are stored as 16-bit units, high byte first: 'F' is unit 0 with its low byte at 1,
    // and 't' is unit 2 with its low byte at 2 * 2 + 1 = 5.
    EXPECT_EQ(banner.comment[0][1], 'F');
    EXPECT_EQ(banner.comment[0][5], 't');
    EXPECT_EQ(banner.comment[1][1], 0);
}

} // namespace
