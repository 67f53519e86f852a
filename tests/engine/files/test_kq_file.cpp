/*
 * Checks the file layer by handle and by whole file: opening and closing, reads, seeks, typed
 * values, and copies between named files. Most tests install a memory file or write one to the
 * test disc, open it with openhandle (mode 1 reads, mode 0 writes), and compare both the result
 * and kq_file_error. Handle records sit in the global ptr_tfileglobal, so tests close what they
 * open, and some check that its count is back at 0. Targets for writing are created as memory
 * files first, since the disc is read-only.
 */
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/kq_file.h"
#include "tests/support/kq_file_fixture.h"

namespace {

using KqFile = KqFileTest;

// Cycles through a to z, so a byte tells its offset modulo 26: offset 7 holds 'h' and offset 26 is
// 'a' again.
std::string repeated(int n)
{
    std::string bytes;
    for (int i = 0; i < n; i++) bytes.push_back(static_cast<char>('a' + i % 26));
    return bytes;
}

TEST_F(KqFile, HandleNumbersComeBackOnceTheRecordsAboveAreClosed)
{
    kq_filememory_directinstall("m", "x", 1);
    int first = openhandle("m", 1);
    kq_file_close(first);
    EXPECT_EQ(openhandle("m", 1), first);
    int second = openhandle("m", 1);
    kq_file_close(first);
    // Closing the lower handle only marks its record, because the one above is still open and must
    // keep its number. Closing that one then drops both, and the count goes from 2 to 0.
    EXPECT_EQ(ptr_tfileglobal.nbhandle, 2);
    EXPECT_EQ(ptr_tfileglobal.handle[first].kind, KQ_FILE_KINDCLOSED);
    kq_file_close(second);
    EXPECT_EQ(ptr_tfileglobal.nbhandle, 0);
}

TEST_F(KqFile, FailedOpensLeaveNoRecord)
{
    // Starts at a value no failed open gives back, so the -1 below proves that the call wrote it.
    int handle = 7;
    kq_file_open("", &handle, 1);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(kq_file_error, -1);
    kq_file_open("missing.bin", &handle, 1);
    EXPECT_EQ(handle, -1);
    EXPECT_EQ(kq_file_error, -1);
    EXPECT_EQ(ptr_tfileglobal.nbhandle, 0);
}

// A disc file reached through a symbolic link is refused, which its caller can tell from a missing one.
TEST_F(KqFile, ADiscFileThroughALinkIsRefusedNotMissing)
{
    disc.write("plain.bin", "bytes");
    std::filesystem::create_symlink(disc.path() + "/plain.bin", disc.path() + "/linked.bin");
    kq_filememory_directinstall("memory.bin", "x", 1);
    // Just the link counts as refused. A plain file, a missing one, a memory file and an empty
    // name all answer false, so false does not mean that the file exists.
    const std::pair<const char*, bool> cases[] = {
        {"linked.bin", true}, {"plain.bin", false}, {"missing.bin", false}, {"memory.bin", false}, {"", false}};
    for (const auto& [name, refused] : cases) EXPECT_EQ(kq_file_isrefused(name), refused) << name;
    // Asking for the size of a refused file gives 0 and leaves no handle record behind.
    EXPECT_EQ(kq_file_getsize("linked.bin"), 0);
    EXPECT_EQ(ptr_tfileglobal.nbhandle, 0);
}

TEST_F(KqFile, OtherModesGiveAHandleThatTransfersNothing)
{
    // Mode 5 is neither read nor write. The open still succeeds for a name that was not created,
    // and transfers of 0 bytes are not reported as errors.
    int handle = openhandle("anything", 5);
    char byte = 'x';
    EXPECT_EQ(kq_file_read(handle, &byte, 1), 0);
    EXPECT_EQ(kq_file_write(handle, &byte, 1), 0);
    EXPECT_EQ(kq_file_error, 0);
    kq_file_close(handle);
}

// Reads of 0 bytes leave kq_file_error alone; reads at the end give 0 with no error; reads of
// more than remains give what remains, for disc and memory files alike.
TEST_F(KqFile, ReadsAreCutAtTheEnd)
{
    disc.write("disc.bin", "0123456789");
    kq_filememory_directinstall("memory.bin", "0123456789", 10);
    for (const char* name : {"disc.bin", "memory.bin"}) {
        SCOPED_TRACE(name);
        int handle = openhandle(name, 1);
        char buffer[20] = {};
        // Set to a failure by hand, so that the next check can show a read of 0 bytes leaving it
        // as it was; the later reads must bring it to 0.
        kq_file_error = -1;
        EXPECT_EQ(kq_file_read(handle, buffer, 0), 0);
        EXPECT_EQ(kq_file_error, -1);
        kq_file_seek(handle, 6, 0);
        EXPECT_EQ(kq_file_read(handle, buffer, 20), 4);
        EXPECT_EQ(std::string(buffer, 4), "6789");
        EXPECT_EQ(kq_file_read(handle, buffer, 1), 0);
        EXPECT_EQ(kq_file_error, 0);
        kq_file_close(handle);
    }
}

TEST_F(KqFile, SeeksAreClamped)
{
    disc.write("forty", repeated(40));
    int handle = openhandle("forty", 1);
    struct Case {
        int offset;
        int whence;
        int expected;
    };
    // The order matters, since a seek with whence 1 starts where the case before ended. After -15
    // from the end of 40 the position is 25; -30 from there would be -5 and is held at 0, and 7
    // more gives 7. Past the end, 5 from 40 is held at 40.
    for (const Case& c : std::vector<Case>{{100, 0, 40}, {-10, 0, 0}, {5, 2, 40}, {-15, 2, 25}, {-30, 1, 0}, {7, 1, 7}}) {
        kq_file_seek(handle, c.offset, c.whence);
        EXPECT_EQ(kq_file_getpos(handle), c.expected) << c.offset << " " << c.whence;
    }
    char byte;
    EXPECT_EQ(kq_file_read(handle, &byte, 1), 1);
    // Offset 7 of the pattern is 'h', which shows that the data follows the reported position.
    EXPECT_EQ(byte, 'h');
    kq_file_close(handle);
}

TEST_F(KqFile, TypedValuesAreLittleEndian)
{
    // The first two pairs are equal so that the signed read gives -2 and the unsigned one 65534.
    // The last byte, 0x80, must come back as 128 and not as a negative number.
    const uint8_t bytes[] = {0xFE, 0xFF, 0xFE, 0xFF, 0x01, 0x02, 0x03, 0x84, 0x80};
    kq_filememory_directinstall("typed", bytes, sizeof bytes);
    int handle = openhandle("typed", 1);
    int value = 0;
    EXPECT_EQ(kq_file_readint16(handle, &value), 2);
    EXPECT_EQ(value, -2);
    EXPECT_EQ(kq_file_readuint16(handle, &value), 2);
    EXPECT_EQ(value, 0xFFFE);
    EXPECT_EQ(kq_file_readint32(handle, &value), 4);
    EXPECT_EQ(value, static_cast<int>(0x84030201u));
    EXPECT_EQ(kq_file_readuint8(handle, &value), 1);
    EXPECT_EQ(value, 0x80);
    kq_file_close(handle);

    kq_filememory_directcreate("written");
    handle = openhandle("written", 0);
    kq_file_writeint16(handle, -2);
    kq_file_writeint32(handle, 0x01020304);
    // Only the low byte is stored, so 0x1FF leaves 0xFF in the file.
    kq_file_writeint8(handle, 0x1FF);
    uint8_t three[] = {1, 2, 3};
    // Writes the bytes in the order they have in memory, with no swapping.
    EXPECT_EQ(kq_file_writecpu(handle, three, 3), 3);
    kq_file_close(handle);
    EXPECT_EQ(readall("written"), std::string("\xFE\xFF\x04\x03\x02\x01\xFF\x01\x02\x03", 10));
}

TEST_F(KqFile, WholeFileOperationsOnMemoryFiles)
{
    kq_filememory_directinstall("source", "0123456789", 10);
    kq_filememory_directcreate("copy");
    EXPECT_EQ(kq_file_copy("source", "copy"), 0);
    EXPECT_EQ(readall("copy"), "0123456789");
    EXPECT_EQ(kq_file_append("source", "copy"), 0);
    EXPECT_EQ(readall("copy"), "01234567890123456789");
    kq_filememory_directcreate("tail");
    EXPECT_EQ(kq_file_middle("source", "tail", 6, 4), 0);
    EXPECT_EQ(readall("tail"), "6789");
    // Five bytes from offset 6 would pass the end at 10. The call still succeeds and gives the
    // four that exist, and they replace the old content of "tail" instead of following it.
    EXPECT_EQ(kq_file_middle("source", "tail", 6, 5), 0);
    EXPECT_EQ(readall("tail"), "6789");
    kq_filememory_directcreate("source.bak");
    EXPECT_EQ(kq_file_backup("source"), 0);
    EXPECT_EQ(readall("source.bak"), "0123456789");
    // A missing source is not a failure for a backup, so a result of 0 does not prove that a copy
    // was made.
    EXPECT_EQ(kq_file_backup("missing"), 0);
}

// The disc is read-only: a copy onto it fails and says so.
TEST_F(KqFile, WholeFileOperationsReportFailures)
{
    kq_filememory_directinstall("source", "0123456789", 10);
    EXPECT_EQ(kq_file_copy("source", "ondisc.bin"), -1);
    EXPECT_FALSE(disc.exists("ondisc.bin"));
}

} // namespace
