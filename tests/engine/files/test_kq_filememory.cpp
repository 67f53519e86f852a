/*
 * Exercises files held in memory: a name is installed with bytes, created empty or copied from
 * disc, then opened, read, written, killed or uninstalled through the kq_file calls. The fixture's
 * openhandle takes 0 to write and 1 to read, and the bytes come back through readall,
 * kq_memoryfilebytes or kq_filememory_getbuffer. Together the cases fix which source a name
 * resolves to, how writes move the end of a file, and what a handle sees once its file is emptied
 * or removed.
 */
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/files/kq_file.h"
#include "tests/support/kq_file_fixture.h"

namespace {

using KqFileMemory = KqFileTest;

// The disc holds a.cfg as well, so the digits can come back only if memory files are looked up
// before the disc.
TEST_F(KqFileMemory, ShadowsOtherFilesAndIgnoresCase)
{
    disc.write("a.cfg", "from the disc");
    kq_filememory_directinstall("a.cfg", "0123456789", 10);
    EXPECT_EQ(readall("A.CFG"), "0123456789");
}

TEST_F(KqFileMemory, GrowsThroughWrites)
{
    kq_filememory_directcreate("new.bin");
    int handle = openhandle("new.bin", 0);
    EXPECT_EQ(kq_file_write(handle, "abcde", 5), 5);
    EXPECT_EQ(kq_file_write(handle, "fghij", 5), 5);
    kq_file_close(handle);
    void* data = nullptr;
    int size = 0;
    kq_filememory_getbuffer("new.bin", &data, &size);
    ASSERT_EQ(size, 10);
    EXPECT_EQ(std::string(static_cast<char*>(data), 10), "abcdefghij");
}

TEST_F(KqFileMemory, WritingPastTheEndGrowsTheFile)
{
    kq_filememory_directinstall("five", "12345", 5);
    int handle = openhandle("five", 0);
    kq_file_seek(handle, 2, 0);
    EXPECT_EQ(kq_file_write(handle, "abcdefghij", 10), 10);
    // The write starts at 2 and covers 10 bytes, so the end moves from 5 to 2 + 10 = 12, and the
    // open handle's own size has to follow. Bytes 0 and 1 keep their "12".
    EXPECT_EQ(ptr_tfileglobal.handle[handle].size, 12);
    kq_file_close(handle);
    EXPECT_EQ(readall("five"), "12abcdefghij");
}

// A write that would take the file past 32-bit positions fails before touching anything.
TEST_F(KqFileMemory, WritesPastThe32BitSizeFail)
{
    kq_filememory_directinstall("small", "ab", 2);
    int handle = openhandle("small", 0);
    kq_file_seek(handle, 1, 0);
    // Position 1 plus INT32_MAX is one more than an int holds. The source is a tiny literal, so
    // the refusal must also come before any byte of it is copied.
    EXPECT_EQ(kq_file_write(handle, "x", INT32_MAX), 0);
    EXPECT_EQ(kq_file_error, -1);
    kq_file_close(handle);
    EXPECT_EQ(kq_memoryfilebytes("small"), "ab");
}

// Open reads the newest of two files of one name; getbuffer, getsize and uninstall take the oldest.
TEST_F(KqFileMemory, TwoFilesOfOneName)
{
    kq_filememory_directinstall("twin", "abc", 3);
    kq_filememory_directinstall("twin", "1234567", 7);
    void* data = nullptr;
    int size = 0;
    kq_filememory_getbuffer("twin", &data, &size);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(kq_file_getsize("twin"), 3);
    EXPECT_EQ(readall("twin"), "1234567");
    kq_filememory_uninstall("twin");
    kq_filememory_getbuffer("twin", &data, &size);
    EXPECT_EQ(size, 7);
}

TEST_F(KqFileMemory, KilledFileStillOpensEmpty)
{
    kq_filememory_directinstall("gone", "abc", 3);
    kq_file_kill("gone");
    // Killing empties the file but keeps its name, so the open succeeds. Reading at the end gives
    // 0 bytes and leaves kq_file_error at 0: an empty file is not an error.
    int handle = openhandle("gone", 1);
    char byte;
    EXPECT_EQ(kq_file_read(handle, &byte, 1), 0);
    EXPECT_EQ(kq_file_error, 0);
    kq_file_close(handle);
}

TEST_F(KqFileMemory, InstallCopiesAFileAndSkipsEmptyOnes)
{
    disc.write("data.txt", "hello");
    disc.write("empty.txt", "");
    kq_filememory_install("data.txt");
    kq_filememory_install("empty.txt");
    EXPECT_EQ(ptr_tfileglobal.nbmemory, 1);
    void* data = nullptr;
    int size = 0;
    kq_filememory_getbuffer("data.txt", &data, &size);
    ASSERT_EQ(size, 5);
    EXPECT_EQ(std::memcmp(data, "hello", 5), 0);
}

// A handle reads within the memory file's current size, even once the file was emptied or
// removed under it, and handles on later memory files keep reading their own bytes.
TEST_F(KqFileMemory, HandlesSurviveKillAndUninstall)
{
    kq_filememory_directinstall("first", "0123456789", 10);
    kq_filememory_directinstall("second", "abcdefghij", 10);
    int first = openhandle("first", 1);
    int second = openhandle("second", 1);
    char buffer[10];
    EXPECT_EQ(kq_file_read(first, buffer, 4), 4);
    kq_file_kill("first");
    EXPECT_EQ(kq_file_read(first, buffer, 4), 0);
    kq_file_seek(first, 5, 0);
    // The file now has 0 bytes, so the seek to 5 is held at 0 instead of leaving a position past
    // the end.
    EXPECT_EQ(kq_file_getpos(first), 0);

    // The entry removed is the earlier one, so a handle that relied on its file's place in the
    // list would now reach the wrong file or none.
    kq_filememory_uninstall("first");
    EXPECT_EQ(kq_file_read(second, buffer, 10), 10);
    EXPECT_EQ(std::string(buffer, 10), "abcdefghij");
    EXPECT_EQ(kq_file_read(first, buffer, 1), 0);
    kq_file_close(first);
    kq_file_close(second);
}

} // namespace
