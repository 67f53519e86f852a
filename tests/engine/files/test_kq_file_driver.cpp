// Driver files: the read window, short reads, asynchronous requests. A hook in front of the low
// driver's read records every read the file layer asks for.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/kq_lowdriver.h"
#include "engine/files/kq_file.h"
#include "engine/kernel/kq_plugin.h"
#include "platform/dvd.h"
#include "tests/support/kq_file_fixture.h"

namespace {

std::vector<int> driverreads;
int drivershortfall = 0;

int recordingread(kq_tgelcontainer*, kq_tplugin*)
{
    void* file = kq_plugin_callbackgetvoidparameter(0);
    void* buffer = kq_plugin_callbackgetvoidparameter(1);
    int count = kq_plugin_callbackgetintparameter(2);
    driverreads.push_back(count);
    return kq_lowdriver_fileread(file, buffer, count - drivershortfall);
}

int synchronousonly(kq_tgelcontainer*, kq_tplugin*)
{
    return -1;
}

class KqFileDriver : public KqFileTest {
protected:
    std::string content;

    void SetUp() override
    {
        KqFileTest::SetUp();
        driverreads.clear();
        drivershortfall = 0;
        for (int i = 0; i < 40000; i++) content.push_back(static_cast<char>(i * 7 + i / 256));
        disc.write("big.bin", content);
        kq_plugin_callbackinsert("kq_driver_filereadcb", recordingread);
    }
};

// With the engine's 8192-byte cache, small reads cost one 8192-byte read, then one 2048-byte read
// each time 4096 bytes of the window are used (the window then moves on by 2048 bytes, so in a
// sequential run one read per 2048 bytes); a 2048-byte read goes straight to the driver.
TEST_F(KqFileDriver, SmallReadsGoThroughTheWindow)
{
    int handle = openhandle("big.bin", 1);
    std::string got;
    for (int i = 0; i < 4 * 4096 / 4; i++) {
        char word[4];
        ASSERT_EQ(kq_file_read(handle, word, 4), 4);
        got.append(word, 4);
    }
    EXPECT_EQ(got, content.substr(0, got.size()));
    EXPECT_EQ(driverreads, (std::vector<int>{8192, 2048, 2048, 2048, 2048, 2048, 2048, 2048}));

    driverreads.clear();
    kq_file_resetcache(handle);
    std::string block(2048, '\0');
    EXPECT_EQ(kq_file_read(handle, block.data(), 2048), 2048);
    EXPECT_EQ(block, content.substr(got.size(), 2048));
    EXPECT_EQ(driverreads, (std::vector<int>{2048}));
    kq_file_close(handle);
}

TEST_F(KqFileDriver, SeeksInsideTheWindowCostNoRead)
{
    int handle = openhandle("big.bin", 1);
    char bytes[16];
    kq_file_read(handle, bytes, 16);
    kq_file_seek(handle, 3, 0);
    ASSERT_EQ(kq_file_read(handle, bytes, 4), 4);
    EXPECT_EQ(std::string(bytes, 4), content.substr(3, 4));
    kq_file_seek(handle, 3000, 0);
    ASSERT_EQ(kq_file_read(handle, bytes, 4), 4);
    EXPECT_EQ(std::string(bytes, 4), content.substr(3000, 4));
    EXPECT_EQ(driverreads, (std::vector<int>{8192}));

    // A seek to the window's start drops the window.
    kq_file_seek(handle, 0, 0);
    kq_file_read(handle, bytes, 4);
    EXPECT_EQ(driverreads, (std::vector<int>{8192, 8192}));
    EXPECT_EQ(std::string(bytes, 4), content.substr(0, 4));
    kq_file_close(handle);
}

// A long read across the window's end takes the rest of the window, then the driver.
TEST_F(KqFileDriver, ReadsAcrossTheWindowEnd)
{
    int handle = openhandle("big.bin", 1);
    char small[100];
    kq_file_read(handle, small, 100);
    std::string rest(20000, '\0');
    ASSERT_EQ(kq_file_read(handle, rest.data(), 20000), 20000);
    EXPECT_EQ(rest, content.substr(100, 20000));
    EXPECT_EQ(kq_file_getpos(handle), 20100);
    kq_file_close(handle);
}

// Small reads through the window at the end of a file of 2 GiB, where the window's end lies past
// what an int holds.
TEST_F(KqFileDriver, TheWindowReadsTheLastBytesOfAFileOfTwoGib)
{
    disc.sparse("edge.bin", INT32_MAX, "", "the end");
    int handle = openhandle("edge.bin", 1);
    kq_file_seek(handle, INT32_MAX - 7, 0);
    std::string got;
    for (char byte; kq_file_read(handle, &byte, 1) == 1;) got.push_back(byte);
    EXPECT_EQ(got, "the end");
    EXPECT_EQ(kq_file_getpos(handle), INT32_MAX);
    kq_file_close(handle);
}

// A driver that delivers less than asked: the position moves by what came, and the handle fails.
TEST_F(KqFileDriver, ShortDriverReadFailsTheHandle)
{
    drivershortfall = 10;
    int handle = openhandle("big.bin", 1);
    std::string block(4000, '\0');
    EXPECT_EQ(kq_file_read(handle, block.data(), 4000), 3990);
    EXPECT_EQ(kq_file_error, -1);
    EXPECT_EQ(ptr_tfileglobal.handle[handle].position, 3990);
    char byte;
    EXPECT_EQ(kq_file_read(handle, &byte, 1), 0);
    EXPECT_EQ(kq_file_error, -1);
    kq_file_close(handle);
    EXPECT_EQ(kq_file_error, -1);
}

// The read runs while the caller polls: with the drive busy for a few polls, the first polls
// answer busy and nothing has arrived yet; the bytes are there once a poll answers done.
TEST_F(KqFileDriver, AsynchronousReadWithAnAsynchronousDriver)
{
    int handle = openhandle("big.bin", 1);
    kq_file_seek(handle, 1000, 0);
    std::string block(10000, '\0');
    kq_tfileasync* request = kq_file_asyncstart(handle, 10000, block.data(), 0);
    DVDHostSetDriveStatus(DVD_STATE_BUSY, 3);
    ASSERT_EQ(kq_file_asyncread(request), 1);
    EXPECT_EQ(block, std::string(10000, '\0'));
    int polls = 1;
    while (kq_file_asyncread(request) != 0) polls++;
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(block, content.substr(1000, 10000));
    EXPECT_EQ(kq_file_getpos(handle), 11000);
    kq_file_asyncstop(request);
    kq_file_close(handle);
}

TEST_F(KqFileDriver, AsynchronousReadWithASynchronousDriver)
{
    kq_plugin_callbackinsert("kq_driver_fileisasyncreadycb", synchronousonly);
    int handle = openhandle("big.bin", 1);
    std::string block(10000, '\0');
    kq_tfileasync* request = kq_file_asyncstart(handle, 10000, block.data(), 4096);
    int polls = 1;
    while (kq_file_asyncread(request) != 0) polls++;
    EXPECT_EQ(polls, 3);
    kq_file_asyncstop(request);
    EXPECT_EQ(block, content.substr(0, 10000));

    kq_tfileasync* empty = kq_file_asyncstart(handle, 0, block.data(), 4096);
    EXPECT_EQ(kq_file_asyncread(empty), 0);
    kq_file_asyncstop(empty);
    kq_file_close(handle);
}

} // namespace
