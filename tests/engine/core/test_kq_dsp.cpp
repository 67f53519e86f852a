#include "engine/core/kq_dsp.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/core/kq_sys.h"
#include "engine/kernel/kq_plugin.h"
#include "tests/support/kq_hostcpu.h"
#include "tests/support/kq_test_fixture.h"

namespace {

std::vector<uint8_t> pattern(int n)
{
    std::vector<uint8_t> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 7 + 1);
    return v;
}

}  // namespace

// Room for a fill of the library's sizes: the optimiser does not see that a test's counts stay
// small, and takes the library's fill for an overrun of a buffer only as long as the test needs.
constexpr int DSP_ROOM = 2 * KQ_DSP_SMALL;

TEST(KqDsp, FillStoresTheLowByteExactly)
{
    for (int offset = 0; offset < 8; ++offset) {
        for (int n : {0, 1, 3, 10, 37, 100}) {
            std::vector<uint8_t> mem(DSP_ROOM, 0xAA);
            kq_dsp_fill(mem.data() + offset, 0x1234, n);
            std::vector<uint8_t> mem64(128, 0xAA);
            kq_dsp_fill64(mem64.data() + offset, 0x1234, n);
            for (int i = 0; i < 128; ++i) {
                uint8_t expected = (i >= offset && i < offset + n) ? 0x34 : 0xAA;
                ASSERT_EQ(mem[static_cast<size_t>(i)], expected) << offset << " " << n << " " << i;
                ASSERT_EQ(mem64[static_cast<size_t>(i)], expected) << offset << " " << n << " " << i;
            }
        }
    }
    uint8_t untouched = 9;
    kq_dsp_fill(&untouched, 0, -5);
    EXPECT_EQ(untouched, 9);
}

TEST(KqDsp, MovesCopyEveryAlignment)
{
    using Move = void (*)(const void*, void*, int);
    const Move moves[] = {kq_dsp_move, kq_dsp_move8, kq_dsp_move16, kq_dsp_move32};
    std::vector<uint8_t> src = pattern(200);
    for (Move move : moves) {
        for (int so = 0; so < 4; ++so) {
            for (int dso = 0; dso < 4; ++dso) {
                for (int n : {0, 1, 2, 3, 5, 33, 150}) {
                    std::vector<uint8_t> dst(200, 0);
                    move(src.data() + so, dst.data() + dso, n);
                    for (int i = 0; i < 200; ++i) {
                        uint8_t expected = (i >= dso && i < dso + n) ? src[static_cast<size_t>(i - dso + so)] : 0;
                        ASSERT_EQ(dst[static_cast<size_t>(i)], expected) << so << " " << dso << " " << n;
                    }
                }
            }
        }
    }
}

TEST(KqDsp, OverlapIsSafeWithTheDestinationBelow)
{
    using Move = void (*)(const void*, void*, int);
    const Move moves[] = {kq_dsp_move, kq_dsp_move8, kq_dsp_move16, kq_dsp_move32};
    for (Move move : moves) {
        for (int gap : {1, 2, 3, 4, 8, 40}) {
            std::vector<uint8_t> mem = pattern(160);
            std::vector<uint8_t> before = mem;
            move(mem.data() + gap, mem.data(), 100);
            for (int i = 0; i < 100; ++i) ASSERT_EQ(mem[static_cast<size_t>(i)], before[static_cast<size_t>(i + gap)]) << gap;
        }
    }
    // The engine's move also copies truly when the destination lies above the source.
    std::vector<uint8_t> mem = pattern(64);
    std::vector<uint8_t> before = mem;
    kq_dsp_move(mem.data(), mem.data() + 3, 50);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(mem[static_cast<size_t>(i + 3)], before[static_cast<size_t>(i)]);
}

// Every size around the steps of the inline small paths, with the destination below, above and
// apart from the source: each byte of the range is the source's, and nothing around it changes.
TEST(KqDsp, EverySmallSizeMovesAndFillsExactly)
{
    for (int n = 0; n <= 140; ++n) {
        for (int shift : {-17, -1, 1, 5, 16, 200}) {
            std::vector<uint8_t> mem = pattern(480);
            const std::vector<uint8_t> before = mem;
            const int from = 100, to = from + shift;
            kq_dsp_move(mem.data() + from, mem.data() + to, n);
            for (int i = 0; i < 480; ++i) {
                const bool inside = i >= to && i < to + n;
                ASSERT_EQ(mem[static_cast<size_t>(i)], before[static_cast<size_t>(inside ? i - to + from : i)])
                    << n << " " << shift << " " << i;
            }
        }
        std::vector<uint8_t> mem(160, 0xAA);
        kq_dsp_fill(mem.data() + 3, 0x5C, n);
        for (int i = 0; i < 160; ++i) ASSERT_EQ(mem[static_cast<size_t>(i)], i >= 3 && i < 3 + n ? 0x5C : 0xAA) << n << " " << i;
    }
}

TEST(KqDsp, Crc)
{
    // The standard reflected table (two entries of the well-known table stand for it).
    EXPECT_EQ(kq_sys_crctable[1], 0x77073096u);
    EXPECT_EQ(kq_sys_crctable[255], 0x2D02EF8Du);
    EXPECT_EQ(static_cast<uint32_t>(kq_dsp_getcrc("abc", 3)), 0xCA6598D0u);
    EXPECT_EQ(kq_dsp_getcrc("abc", 0), 0);
    EXPECT_EQ(kq_dsp_getcrc("abc", -3), 0);
    // The standard check value is the inverted CRC of "123456789" started from all ones; here the
    // same table started from 0 without inversion.
    EXPECT_EQ(static_cast<uint32_t>(kq_dsp_getcrc("123456789", 9)), 0x2DFD2D88u);
}

// The CRCs on each tier's path: the sliced table at the baseline, carry-less multiplies from AVX2
// (in 256-bit registers for a record where the processor has them).
class KqDspCrc : public ::testing::TestWithParam<hostcpu_ttier> {
protected:
    void SetUp() override { KQ_REQUIRE_TIER(GetParam()); }

    const KqCpuTier capped_{GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Tiers, KqDspCrc, ::testing::Values(HOSTCPU_TIERBASELINE, HOSTCPU_TIERAVX2), kq_tiername);

// The buffer CRC (sixteen bytes a step) gives the results of the one-byte step of the system
// services run over every byte, whatever the length and the alignment of the buffer.
TEST_P(KqDspCrc, CrcIsTheByteStepForEveryLengthAndAlignment)
{
    std::mt19937 random(7);
    std::vector<uint8_t> buffer(300);
    for (uint8_t& byte : buffer) byte = static_cast<uint8_t>(random());
    for (int start = 0; start < 8; ++start) {
        for (int n = 0; n <= 200; ++n) {
            uint32_t expected = 0;
            for (int i = 0; i < n; ++i) expected = kq_sys_getcrc(expected, buffer[static_cast<size_t>(start + i)]);
            ASSERT_EQ(static_cast<uint32_t>(kq_dsp_getcrc(buffer.data() + start, n)), expected) << start << " " << n;
        }
    }
}

// The 64-byte record CRC (the heap's headers) is the buffer CRC of those 64 bytes.
TEST_P(KqDspCrc, RecordCrcIsTheBufferCrcOfItsSixtyFourBytes)
{
    std::mt19937 random(11);
    std::vector<uint8_t> buffer(64 + 8);
    for (int round = 0; round < 500; ++round) {
        for (uint8_t& byte : buffer) byte = static_cast<uint8_t>(random());
        const int start = round % 8;
        ASSERT_EQ(kq_dsp_getcrc64(buffer.data() + start), kq_dsp_getcrc(buffer.data() + start, 64)) << round;
    }
    const std::vector<uint8_t> zeros(64, 0);
    EXPECT_EQ(kq_dsp_getcrc64(zeros.data()), 0);
}

// Changing one word of a record changes its CRC by what the change of that word alone gives:
// every word, changes of the low half only and of all 64 bits.
TEST_P(KqDspCrc, RecordCrcFollowsTheChangeOfOneWord)
{
    std::mt19937_64 random(5);
    uint8_t record[64];
    for (uint8_t& byte : record) byte = static_cast<uint8_t>(random());
    for (int round = 0; round < 400; ++round) {
        const int word = round % 8;
        const uint64_t change = round % 3 ? random() & 0xFFFFFFFFu : random();
        const uint32_t before = static_cast<uint32_t>(kq_dsp_getcrc64(record));
        for (int i = 0; i < 8; ++i) record[8 * word + i] ^= static_cast<uint8_t>(change >> (8 * i));
        ASSERT_EQ(static_cast<uint32_t>(kq_dsp_getcrc64(record)),
                  before ^ static_cast<uint32_t>(kq_dsp_getcrc64change(word, change)))
            << word << " " << change;
    }
}

namespace {

int dsp_hookresult;
int dsp_hookcalls;
int dsp_hook(kq_tgelcontainer*, kq_tplugin*)
{
    ++dsp_hookcalls;
    return dsp_hookresult;
}

class KqDspDriverTest : public KqModuleTest {
protected:
    void SetUp() override
    {
        use(kq_plugin_install, kq_plugin_uninstall);
        kq_plugin_callbackinsert("kq_driver_dspfillcb", dsp_hook);
        kq_plugin_callbackinsert("kq_driver_dspmovecb", dsp_hook);
    }
};

}  // namespace

TEST_F(KqDspDriverTest, ThePlatformMayTakeTheWorkOver)
{
    for (int accepts : {0, 1}) {
        dsp_hookresult = accepts;
        dsp_hookcalls = 0;
        uint8_t mem[16] = {};
        kq_dsp_fill(mem, 0x77, 8);
        kq_dsp_move(mem, mem + 8, 8);
        EXPECT_EQ(dsp_hookcalls, 2);
        EXPECT_EQ(mem[15], accepts ? 0 : 0x77) << accepts;
    }
}

TEST_F(KqDspDriverTest, NothingToDoAsksNoPlatform)
{
    dsp_hookresult = 1;
    for (int n : {0, -5}) {
        dsp_hookcalls = 0;
        uint8_t mem[DSP_ROOM] = {};
        kq_dsp_fill(mem, 0x77, n);
        kq_dsp_move(mem, mem + 8, n);
        EXPECT_EQ(dsp_hookcalls, 0) << n;
    }
}
