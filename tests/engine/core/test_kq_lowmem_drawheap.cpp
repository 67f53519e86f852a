#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_sys.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_plugin.h"
#include "tests/support/kq_test_fixture.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 300;
constexpr uint32_t kHeap = 256 * 1024; // 4096 bytes a column

int heapmap_setmode(kq_tgelcontainer*, kq_tplugin*) { return 0; }

// A heap of 256 KB and a 64 x 300 screen of the test's own.
class HeapMapTest : public KqModuleTest {
protected:
    std::vector<uint16_t> screen = std::vector<uint16_t>(kWidth * kHeight, 0);

    void SetUp() override
    {
        use(kq_plugin_install, kq_plugin_uninstall);
        use(kq_lowdriver_install, kq_lowdriver_uninstall);
        use([] { kq_sys_setdebugmode(0); }, [] {});
        use([] { kq_lowmem_init(kHeap); }, kq_lowmem_reset);
        ASSERT_EQ(kq_lowmem_gettotal(), kHeap);
        use(
            [this] {
                kq_plugin_callbackinsert("kq_driver_screensetmodecb", heapmap_setmode);
                kq_screen_insertmode(kWidth, kHeight, 16, 0, nullptr, nullptr, "map");
                kq_screen_setmode(kWidth, kHeight, 16, -1, "map");
                kq_screen_setbuffer(screen.data());
            },
            [] {
                kq_screen_setbuffer(nullptr);
                kq_screen_freemode();
            });
    }

    uint16_t at(int x, int y) const { return screen[static_cast<size_t>(y * kWidth + x)]; }

    // The heap ends before the test does; the mode table on it goes first. The screen keeps its
    // mode.
    static void resetheap()
    {
        kq_screen_freemode();
        kq_lowmem_reset();
    }

    // The columns lying wholly inside n bytes at p of heap 0.
    static std::pair<int, int> columnsof(const void* p, uint32_t n, uint32_t bytespercolumn)
    {
        const auto offset = static_cast<uint32_t>(static_cast<const uint8_t*>(p) -
                                                  reinterpret_cast<const uint8_t*>(ptr_tlowmem.heaptable[0]));
        return {static_cast<int>((offset + bytespercolumn - 1) / bytespercolumn),
                static_cast<int>((offset + n) / bytespercolumn)};
    }

    static constexpr uint16_t kGreen = 0x0400;  // (0, 128, 0)
    static constexpr uint16_t kRed = 0x8000;    // (128, 0, 0)
    static constexpr uint16_t kPanel = 0x4208;  // (64, 64, 64)
};

TEST_F(HeapMapTest, TheFrameAndItsTitleBandSpanTheBottomOfTheScreen)
{
    kq_lowmem_drawheap();
    for (int x : {0, kWidth - 1}) {
        EXPECT_EQ(at(x, kHeight - 275), 0) << "above the map";
        EXPECT_EQ(at(x, kHeight - 274), 0xFFFF);
        EXPECT_EQ(at(x, kHeight - 273), 0x8410) << "grey 128";
        EXPECT_EQ(at(x, kHeight - 258), 0x630C) << "grey 98";
        EXPECT_EQ(at(x, kHeight - 257), 0x0000);
        EXPECT_EQ(at(x, kHeight - 256), kPanel);
    }
}

// Written bytes raise a column's bar to 255 pixels; bytes holding the fill pattern leave only the
// bar's foot, on the bottom row.
TEST_F(HeapMapTest, BarsShowTheShareOfWrittenBytes)
{
    constexpr uint32_t kBlock = 64 * 1024;
    void* written = kq_lowmem_allocdebug(kBlock, __FILE__, __LINE__);
    void* filled = kq_lowmem_allocdebug(kBlock, __FILE__, __LINE__);
    std::memset(written, 0, kBlock);
    std::memset(filled, KQ_LOWMEM_FILL, kBlock);
    kq_lowmem_drawheap();
    const auto [wfirst, wlast] = columnsof(written, kBlock, kHeap / kWidth);
    const auto [ffirst, flast] = columnsof(filled, kBlock, kHeap / kWidth);
    ASSERT_GE(wlast - wfirst, 15);
    ASSERT_GE(flast - ffirst, 15);
    for (int x = wfirst; x < wlast; ++x) {
        EXPECT_EQ(at(x, kHeight - 256), kGreen) << "top of a full bar, column " << x;
        EXPECT_EQ(at(x, kHeight - 100), kGreen) << x;
    }
    for (int x = ffirst; x < flast; ++x) {
        EXPECT_EQ(at(x, kHeight - 2), kPanel) << x;
        EXPECT_EQ(at(x, kHeight - 1), kGreen) << "foot of an empty bar, column " << x;
    }
    kq_lowmem_deallocdebug(filled, __FILE__, __LINE__);
    kq_lowmem_deallocdebug(written, __FILE__, __LINE__);
}

// A second heap doubles the bytes a column stands for and draws its bars in red.
TEST_F(HeapMapTest, NeighbouringHeapsAlternateGreenAndRed)
{
    // Whatever the memory held before, a heap's bytes stand for the fill pattern until reached.
    std::vector<uint8_t> custom(kHeap + 16, 0x11);
    kq_lowmem_addcustomheap(custom.data(), static_cast<uint32_t>(custom.size()));
    ASSERT_EQ(kq_lowmem_getnbheap(), 2);
    const uint32_t bytespercolumn = kq_lowmem_gettotal() / kWidth;
    void* written = kq_lowmem_allocdebug(kHeap / 2, __FILE__, __LINE__);
    std::memset(written, 0, kHeap / 2);
    kq_lowmem_drawheap();
    const auto [first, last] = columnsof(written, kHeap / 2, bytespercolumn);
    ASSERT_GE(last - first, 15);
    for (int x = first; x < last; ++x) EXPECT_EQ(at(x, kHeight - 256), kGreen) << x;
    // Past its header the custom heap holds the fill pattern only.
    const int heap1 = static_cast<int>(ptr_tlowmem.heaptable[0]->size / bytespercolumn) + 1;
    ASSERT_LT(heap1, kWidth - 10);
    for (int x = heap1; x < kWidth; ++x) {
        EXPECT_EQ(at(x, kHeight - 1), kRed) << x;
        EXPECT_EQ(at(x, kHeight - 2), kPanel) << x;
    }
    kq_lowmem_deallocdebug(written, __FILE__, __LINE__);
    resetheap();
}

TEST_F(HeapMapTest, NothingIsDrawnWithoutAHeap)
{
    resetheap();
    kq_lowmem_drawheap();
    EXPECT_EQ(screen, std::vector<uint16_t>(kWidth * kHeight, 0));
}

} // namespace
