#include "platform/gx.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/kq_types.h"

namespace {

class FrameBufferTest : public ::testing::Test {
protected:
    void SetUp() override { GXInit(nullptr, 0); }

    static uint32_t peek(uint16_t x, uint16_t y)
    {
        uint32_t color = 0;
        GXPeekARGB(x, y, &color);
        return color;
    }

    // A copy of the source rectangle into an external frame buffer of that width and line count.
    static std::vector<uint8_t> copy(uint16_t left, uint16_t top, uint16_t width, uint16_t height, float scale,
                                     uint16_t lines, bool clear)
    {
        std::vector<uint8_t> xfb(GXHostXfbStride(width) * lines * 2, 0xEE);
        GXSetDispCopySrc(left, top, width, height);
        GXSetDispCopyYScale(scale);
        GXSetDispCopyDst(width, lines);
        GXCopyDisp(xfb.data(), clear);
        GXDrawDone();
        return xfb;
    }
};

TEST_F(FrameBufferTest, PokedColoursReadBackWhole)
{
    const uint32_t colours[] = {0xFF123456, 0x00FFFFFF, 0x80070307, 0xFFF8FCF8};
    for (uint32_t c : colours) {
        GXPokeARGB(639, 527, c);
        EXPECT_EQ(peek(639, 527), c) << std::hex << c;
    }
    GXPokeARGB(640, 0, 0xFFFFFFFF);
    GXPokeARGB(0, 528, 0xFFFFFFFF);
    EXPECT_EQ(peek(640, 0), 0u);
    EXPECT_EQ(peek(0, 0), 0u);
}

// The host's row poke writes what the pixel poke writes for the 2D flip's conversion.
TEST_F(FrameBufferTest, RowPokeMatchesThePixelPokeForEveryRgb565Value)
{
    std::vector<uint8_t> row(2 * 640);
    for (uint32_t first = 0; first < 65536; first += 640) {
        for (uint32_t x = 0; x < 640; ++x) kq_le_set16(&row[2 * x], static_cast<uint16_t>(first + x));
        GXHostPokeRGB565(0, 1, 640, row.data());
        for (uint16_t x = 0; x < 640; ++x) {
            uint32_t c = (first + x) & 0xFFFF;
            uint32_t expected = 0xFF000000u | (((c >> 8) & 0xF8) << 16) | (((c >> 3) & 0xFC) << 8) | ((c << 3) & 0xF8);
            GXPokeARGB(x, 2, expected);
            ASSERT_EQ(peek(x, 1), expected) << c;
            ASSERT_EQ(peek(x, 2), expected) << c;
        }
    }
    // A run past the right edge stops there.
    GXHostPokeRGB565(630, 3, 640, row.data());
    EXPECT_EQ(peek(639, 3) & 0xFF000000u, 0xFF000000u);
    EXPECT_EQ(peek(0, 4), 0u);
}

TEST_F(FrameBufferTest, CopyWritesRowsAndClearsTheSource)
{
    GXPokeARGB(2, 0, 0xFFFF0000);
    GXPokeARGB(3, 1, 0xFF0000FF);
    GXSetCopyClear(GXColor{0x10, 0x20, 0x30, 0x40}, 0);
    std::vector<uint8_t> xfb = copy(0, 0, 16, 2, 1.0f, 2, true);
    EXPECT_EQ(kq_le_get16(&xfb[2 * 2]), 0xF800);
    EXPECT_EQ(kq_le_get16(&xfb[2 * (16 + 3)]), 0x001F);
    EXPECT_EQ(kq_le_get16(&xfb[0]), 0);
    EXPECT_EQ(peek(2, 0), 0x40102030u);
    EXPECT_EQ(peek(15, 1), 0x40102030u);
    EXPECT_EQ(peek(16, 1), 0u) << "outside the source";
}

TEST_F(FrameBufferTest, CopyScalesLinesAndStaysInsideBothBuffers)
{
    for (uint16_t y = 0; y < 4; ++y) GXPokeARGB(0, y, 0xFF000000u | (uint32_t{y} * 8u << 16));
    std::vector<uint8_t> xfb = copy(0, 0, 16, 4, 2.0f, 8, false);
    for (int j = 0; j < 8; ++j) EXPECT_EQ(kq_le_get16(&xfb[2 * 16 * j]), (j / 2) * 8 << 8) << j;
    // Three lines of destination take three lines spread over the source.
    xfb = copy(0, 0, 16, 4, 2.0f, 3, false);
    EXPECT_EQ(kq_le_get16(&xfb[2 * 16 * 2]), 16 << 8);
    xfb = copy(632, 520, 16, 16, 1.0f, 16, false);
    EXPECT_EQ(xfb[2 * 8], 0xEE) << "column 640 is beyond the EFB";
    EXPECT_EQ(xfb[2 * 16 * 8], 0xEE) << "row 528 is beyond the EFB";
}

// A clearing copy writes the lines a plain copy writes, rows read by several lines or skipped
// alike, and leaves the whole source cleared.
TEST_F(FrameBufferTest, ClearingCopyReadsEachRowBeforeClearingIt)
{
    struct Case {
        float scale;
        uint16_t lines;
    };
    for (const Case c : {Case{2.0f, 8}, Case{2.0f, 3}, Case{1.0f, 4}, Case{0.0f, 0}}) {
        auto paint = [] {
            for (uint16_t y = 0; y < 4; ++y) GXPokeARGB(1, y, 0xFF000000u | ((y + 1u) * 8u << 16));
        };
        paint();
        const std::vector<uint8_t> plain = copy(0, 0, 16, 4, c.scale, c.lines, false);
        paint();
        GXSetCopyClear(GXColor{0x10, 0x20, 0x30, 0x40}, 0);
        EXPECT_EQ(copy(0, 0, 16, 4, c.scale, c.lines, true), plain) << c.lines << " lines";
        for (uint16_t y = 0; y < 4; ++y) EXPECT_EQ(peek(1, y), 0x40102030u) << c.lines << " lines, row " << y;
    }
}

// A host EFB of another size takes pixels, row pokes and copies out to its own edges and clips
// there; the console's size holds again once it is set back. Sizes beyond the host's EFB clamp.
TEST_F(FrameBufferTest, AHostEfbSizeMovesTheEdges)
{
    GXHostSetEfbSize(1024, 768);
    GXPokeARGB(1023, 767, 0xFF123456);
    EXPECT_EQ(peek(1023, 767), 0xFF123456u);
    GXPokeARGB(1024, 0, 0xFFFFFFFF);
    EXPECT_EQ(peek(1024, 0), 0u);
    const std::vector<uint8_t> row(2 * 16, 0xFF);
    GXHostPokeRGB565(1016, 700, 16, row.data());
    EXPECT_EQ(peek(1023, 700), 0xFFF8FCF8u);
    std::vector<uint8_t> xfb = copy(1008, 760, 32, 16, 1.0f, 16, false);
    EXPECT_EQ(kq_le_get16(&xfb[2 * (32 * 7 + 15)]), 0x11AA) << "the corner pixel, as RGB565";
    EXPECT_EQ(xfb[2 * 16], 0xEE) << "column 1024 is beyond the EFB";
    EXPECT_EQ(xfb[2 * 32 * 8], 0xEE) << "row 768 is beyond the EFB";

    GXHostSetEfbSize(640, 480);
    GXPokeARGB(0, 480, 0xFFFFFFFF);
    EXPECT_EQ(peek(0, 480), 0u);
    GXHostSetEfbSize(1024, 768);
    EXPECT_EQ(peek(1023, 767), 0u) << "each new size starts from a reset EFB";
    GXHostSetEfbSize(5000, 0);
    EXPECT_EQ(GXHostGetEfbWidth(), GX_HOST_EFB_MAXWIDTH);
    EXPECT_EQ(GXHostGetEfbHeight(), 1);
    GXHostSetEfbSize(GX_EFB_WIDTH, GX_EFB_HEIGHT);
    GXPokeARGB(639, 527, 0xFF123456);
    EXPECT_EQ(peek(639, 527), 0xFF123456u);
}

} // namespace
