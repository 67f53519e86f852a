/*
 * Checks the driver's file calls against a temporary folder that stands for the disc. An
 * asynchronous read is started with filereadasync and finished by polling fileisasyncready or by
 * fileasyncstop, which waits for it; fileread does both in one call. The file position moves on
 * with the bytes delivered, so a following read continues there. Memory and transfer failures end
 * the program and are tested in a child process.
 */
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "driver/kq_lowdriver.h"
#include "engine/kernel/kq_driver.h"
#include "platform/dvd.h"
#include "tests/support/kq_tempdir.h"
#include "tests/support/kq_test_fixture.h"

namespace {

class DiscTest : public KqModuleTest {
protected:
    KqTempDir disc;
    void SetUp() override
    {
        // Twenty different characters, so the text read shows its offset: '6' stands at 6, 'A' at
        // 10 and 'G' at 16. The root is set before the driver starts.
        disc.write("data/digits.bin", "0123456789ABCDEFGHIJ");
        DVDHostSetRoot(disc.path().c_str());
        usedriver();
    }
};

TEST_F(DiscTest, OpenGivesTheSizeAndMissingFilesGiveNull)
{
    int size = -1;
    // Backslashes and capitals still find data/digits.bin: the path is brought to the disc's form
    // before the search.
    void* file = kq_driver_fileopen("DATA\\Digits.bin", 1, &size);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(size, 20);
    kq_driver_fileclose(file);
    EXPECT_EQ(kq_driver_fileopen("data/none.bin", 1, &size), nullptr);
}

TEST_F(DiscTest, UnalignedReadTransfersAnAlignedBlock)
{
    void* file = kq_driver_fileopen("data/digits.bin", 1, nullptr);
    // The read wants bytes 6 to 15. The transfer starts at 4, the multiple of four below, and its
    // 2 + 10 = 12 bytes round up to 32. Only the ten wanted bytes reach the buffer, and the
    // position ends at 6 + 10 = 16, not at the end of the block.
    kq_driver_fileseek(file, 6, 0);
    char buffer[16] = {};
    kq_driver_filereadasync(file, buffer, 10);
    const kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    EXPECT_EQ(g.filereadcallbacknewoffset, 4);
    EXPECT_EQ(g.filereadcallbacknewsize, 32);
    EXPECT_EQ(kq_driver_fileisasyncready(), 1);
    EXPECT_EQ(std::string(buffer), "6789ABCDEF");
    EXPECT_EQ(kq_driver_filetell(file), 16);
    kq_driver_fileclose(file);
}

TEST_F(DiscTest, ReadAtTheEndReturnsWhatWasCopied)
{
    void* file = kq_driver_fileopen("data/digits.bin", 1, nullptr);
    // Origin 2 counts back from the end: 20 - 4 = 16, which leaves four bytes for a request of
    // ten. The next read starts at the end and returns 0.
    kq_driver_fileseek(file, 4, 2);
    char buffer[16] = {};
    EXPECT_EQ(kq_driver_fileread(file, buffer, 10), 4);
    EXPECT_EQ(std::string(buffer), "GHIJ");
    EXPECT_EQ(kq_driver_fileread(file, buffer, 10), 0);
    kq_driver_fileclose(file);
}

// A read larger than the memory left ends the program with the memory manager's report.
TEST_F(DiscTest, NoMemoryForTheTransferEndsWithTheMemoryReport)
{
    disc.write("big.bin", "");
    // Gives the file its 96 MiB length without writing the data, so the request is not cut short
    // at the end of the file.
    std::filesystem::resize_file(std::filesystem::path(disc.path()) / "big.bin", 96u << 20);
    void* file = kq_driver_fileopen("big.bin", 1, nullptr);
    char buffer[16];
    EXPECT_EXIT(
        {
            std::fflush(stdout);
            dup2(STDERR_FILENO, STDOUT_FILENO);
            kq_driver_fileread(file, buffer, 96 << 20);
        },
        ::testing::ExitedWithCode(EXIT_FAILURE), "Not enough memory");
    kq_driver_fileclose(file);
}

TEST_F(DiscTest, SeekClampsToTheFile)
{
    void* file = kq_driver_fileopen("data/digits.bin", 1, nullptr);
    struct Case {
        int offset, origin, expected;
    };
    // The order matters, as origin 1 counts from where the case before it left the file: 5 + 3 =
    // 8, then 8 - 100 stops at 0.
    const Case cases[] = {{-5, 0, 0}, {0, 2, 20}, {30, 0, 20}, {5, 0, 5}, {3, 1, 8}, {-100, 1, 0}};
    for (const Case& c : cases) {
        kq_driver_fileseek(file, c.offset, c.origin);
        EXPECT_EQ(kq_driver_filetell(file), c.expected) << c.offset << " " << c.origin;
    }
    kq_driver_fileclose(file);
}

TEST_F(DiscTest, ANewReadCollectsThePreviousOne)
{
    void* file = kq_driver_fileopen("data/digits.bin", 1, nullptr);
    char first[4] = {}, second[4] = {};
    kq_driver_filereadasync(file, first, 3);
    // Starting the second read first finishes the one under way, so its three bytes arrive and the
    // second begins at offset 3.
    kq_driver_filereadasync(file, second, 3);
    kq_driver_fileasyncstop();
    EXPECT_EQ(std::string(first, 3), "012");
    EXPECT_EQ(std::string(second, 3), "345");
    kq_driver_fileclose(file);
}

TEST_F(DiscTest, ReadsWaitOutADriveErrorAndThenComplete)
{
    void* file = kq_driver_fileopen("data/digits.bin", 1, nullptr);
    char buffer[8] = {};
    // The cover stays open for four polls. The one poll below still finds it open, so the read is
    // not ready and the buffer is untouched.
    DVDHostSetDriveStatus(DVD_STATE_COVER_OPEN, 4);
    kq_driver_filereadasync(file, buffer, 4);
    EXPECT_EQ(kq_driver_fileisasyncready(), 0);
    EXPECT_EQ(buffer[0], 0);
    kq_driver_fileasyncstop(); // the headless drive comes back by itself
    EXPECT_EQ(std::string(buffer), "0123");
    DVDHostSetDriveStatus(DVD_STATE_NO_DISK);
    EXPECT_EQ(kq_driver_fileread(file, buffer, 4), 4);
    EXPECT_EQ(std::string(buffer), "4567");
    kq_driver_fileclose(file);
}

// A transfer that fails is fatal: the read error is reported and the program ends. (A drive lost
// for good ends it through the disc-error screen before any transfer, see the disc-error tests.)
TEST_F(DiscTest, AFailedTransferEndsTheProgram)
{
    // The failure is armed inside the child process, so it cannot hit a read of a later test.
    EXPECT_EXIT(
        {
            std::fflush(stdout);
            dup2(STDERR_FILENO, STDOUT_FILENO); // the console's report, where the test sees it
            void* file = kq_driver_fileopen("data/digits.bin", 1, nullptr);
            char buffer[4];
            DVDHostFailNextRead();
            kq_driver_fileread(file, buffer, 4);
        },
        testing::ExitedWithCode(1), "kq_lowdriver::fileisasyncready.. read error");
}

} // namespace
