/*
 * Checks arithmetic, scaling, byte swapping and table conversion on 16-bit pixels, first through
 * direct calls and then through script functions. The direct tests use images of a few pixels
 * whose results can be worked out by hand. The script tests pass buffer addresses through script
 * variables, run one label for each function and inspect the native buffers afterwards. Output
 * buffers often start with a marker value, so a missing write or one past the end shows up.
 */
#include "engine/core/kq_dsp_pixel16.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/kq_dsp.h"
#include "tests/support/kq_bindingcheck.h"
#include "tests/support/kq_zad_test.h"

namespace {

using Pixels = std::vector<uint16_t>;

// Grey steps whose channels are all even, so that averages are exact halves.
constexpr uint16_t kBlack = 0x0000, kDark = 0x4208, kMid = 0x8410, kLight = 0xC618;

}  // namespace

// Each channel is halved on its own. For white and black, 31, 63 and 31 become 15, 31 and 15,
// which packs to 0x7BEF. A plain shift of 0xF800 would give 0x7C00 and leak a red bit into green,
// where 0x7800 is right.
TEST(KqDspPixel16, AverageDropsTheLowBitOfEachChannel)
{
    EXPECT_EQ(kq_dsp_average16(0xFFFF, 0x0000), 0x7BEF);
    EXPECT_EQ(kq_dsp_average16(0xF800, 0x0000), 0x7800);  // red halves without reaching green
    EXPECT_EQ(kq_dsp_average16(kBlack, kMid), kDark);
    EXPECT_EQ(kq_dsp_swap16(0x1234), 0x3412);
}

// The smallest image has no neighbour to blend with on either side, so the 2 by 2 output is the
// pixel itself four times.
TEST(KqDspPixel16, BoxDoubleOfOnePixelWritesFourCopies)
{
    Pixels out(4, 0);
    const uint16_t pixel = 0xABCD;
    kq_dsp_boxdouble16(&pixel, out.data(), 1, 1);
    EXPECT_EQ(out, Pixels(4, 0xABCD));
}

// Even output rows hold source pixels with horizontal averages between them, and odd rows average
// the row above with the one below, shifted one column right. At the right and bottom edges, where
// no neighbour exists, the last value is repeated.
TEST(KqDspPixel16, BoxDoubleAveragesAcrossAndDownTheDiagonal)
{
    const Pixels in = {kBlack, kMid, kMid, kLight};
    // Filled with 1 because black is 0: a black pixel that was never written would otherwise pass.
    Pixels out(16, 1);
    kq_dsp_boxdouble16(in.data(), out.data(), 2, 2);
    const uint16_t row0[] = {kBlack, kDark, kMid, kMid};
    const uint16_t row2[] = {kMid, kq_dsp_average16(kLight, kMid), kLight, kLight};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(out[i], row0[i]) << i;
        EXPECT_EQ(out[8 + i], row2[i]) << i;
        EXPECT_EQ(out[12 + i], row2[i]) << i;
        // The lower partner is one column to the right, held at column 3 for the last pixel. For i
        // = 0, black meets the average of light and mid, 0xA514, and gives 0x528A.
        const uint16_t below = row2[i < 3 ? i + 1 : 3];
        EXPECT_EQ(out[4 + i], kq_dsp_average16(row0[i], below)) << i;
    }
}

// This doubling blends nothing: each pixel has its two bytes swapped and fills a 2 by 2 square.
TEST(KqDspPixel16, BoxDoubleInvertRepeatsSwappedPixels)
{
    const Pixels in = {0x1234, 0xABCD, 0x00FF};  // one pixel wide, three rows
    Pixels out(12, 0);
    kq_dsp_boxdoubleinvert16(in.data(), out.data(), 1, 3);
    EXPECT_EQ(out, (Pixels{0x3412, 0x3412, 0x3412, 0x3412, 0xCDAB, 0xCDAB, 0xCDAB, 0xCDAB, 0xFF00, 0xFF00,
                           0xFF00, 0xFF00}));

    // A one-pixel-wide image can't tell four copies in a row from two rows of two. Two pixels side
    // by side can: the row 0201 0201 0403 0403 must appear whole and then repeat.
    const Pixels wide = {0x0102, 0x0304};
    Pixels outwide(8, 0);
    kq_dsp_boxdoubleinvert16(wide.data(), outwide.data(), 2, 1);
    EXPECT_EQ(outwide, (Pixels{0x0201, 0x0201, 0x0403, 0x0403, 0x0201, 0x0201, 0x0403, 0x0403}));
}

TEST(KqDspPixel16, BoxZoomTakesTruncatedSamples)
{
    Pixels four(16);
    // Each pixel carries its own position, so a result names the sample taken: index 10 is row 2,
    // column 2, stored as 0x0202.
    for (int i = 0; i < 16; ++i) four[i] = static_cast<uint16_t>(0x100 * (i / 4) + i % 4);  // 0xYYXX
    Pixels down(4, 0);
    // Four to two is a step of 2, which picks rows and columns 0 and 2.
    kq_dsp_boxzoom16(four.data(), 4, 4, down.data(), 2, 2);
    EXPECT_EQ(down, (Pixels{0x0000, 0x0002, 0x0200, 0x0202}));

    const Pixels two = {1, 2, 3, 4};
    Pixels up(16, 0);
    // Two to four is a step of 0.5: positions 0, 0.5, 1 and 1.5 are cut to 0, 0, 1 and 1, so each
    // pixel appears twice each way.
    kq_dsp_boxzoom16(two.data(), 2, 2, up.data(), 4, 4);
    EXPECT_EQ(up, (Pixels{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));

    Pixels upswapped(16, 0);
    kq_dsp_boxzoominvert16(two.data(), 2, 2, upswapped.data(), 4, 4);
    // The swapping version must choose the same samples, so it is compared with the plain result
    // checked just above.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(upswapped[i], kq_dsp_swap16(up[i])) << i;

    // 3 to 2: step 1.5, so the samples are 0 and 1 (truncated), not 0 and 2.
    const Pixels three = {7, 8, 9};
    Pixels two_out(2, 0);
    kq_dsp_boxzoom16(three.data(), 3, 1, two_out.data(), 2, 1);
    EXPECT_EQ(two_out, (Pixels{7, 8}));
}

// A zero or negative size, whether of the source, the output or a byte count, must return before
// anything is written. One case per function is tried on a shared buffer, whose marker has to
// survive them all.
TEST(KqDspPixel16, EmptySizesWriteNothing)
{
    const Pixels in(4, 0x1111);
    Pixels out(16, 0x7777);
    kq_dsp_boxdouble16(in.data(), out.data(), 0, 2);
    kq_dsp_boxdoubleinvert16(in.data(), out.data(), 2, -1);
    kq_dsp_boxzoom16(in.data(), 2, 2, out.data(), 0, 4);
    kq_dsp_boxzoominvert16(in.data(), 2, 0, out.data(), 4, 4);
    kq_dsp_invert16(in.data(), out.data(), -4);
    EXPECT_EQ(out, Pixels(16, 0x7777));
}

// The count is in bytes, so 3 holds one whole pixel and a stray byte. The stray byte is neither
// swapped nor copied, which the 0xEE in the output shows.
TEST(KqDspPixel16, InvertIgnoresALastOddByte)
{
    const uint8_t in[] = {0x12, 0x34, 0x56};
    uint8_t out[] = {0, 0, 0xEE};
    kq_dsp_invert16(in, out, 3);
    EXPECT_EQ(out[0], 0x34);
    EXPECT_EQ(out[1], 0x12);
    EXPECT_EQ(out[2], 0xEE);
}

// The single version advances 4 bytes per pixel and leaves the fourth untouched, while the doubled
// version packs its pixels 3 bytes apart. Callers must size and read the two outputs differently.
TEST(KqDspPixel16, TwentyFourBitOutputKeepsTheLayoutChosen)
{
    // One entry for each 16-bit value, since the pixel itself is the index.
    std::vector<uint32_t> table(65536, 0);
    // The top byte is set on purpose: 0xAA must not reach the output, where the 0xEE marker stays
    // in fourth place.
    table[5] = 0xAA332211;
    table[9] = 0x00665544;
    const Pixels in = {5, 9};
    std::vector<uint8_t> out(8, 0xEE);
    kq_dsp_flush16to24(in.data(), out.data(), table.data(), 2);
    EXPECT_EQ(out, (std::vector<uint8_t>{0x11, 0x22, 0x33, 0xEE, 0x44, 0x55, 0x66, 0xEE}));

    // Two pixels, doubled, at 3 bytes each make 12; the thirteenth byte is a guard.
    std::vector<uint8_t> packed(13, 0xEE);
    kq_dsp_flushdouble16to24(in.data(), packed.data(), table.data(), 2);
    EXPECT_EQ(packed, (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x44, 0x55,
                                            0x66, 0xEE}));
}

namespace {

class KqDspPixel16Script : public KqZadTest {
protected:
    // Passes an address, not a copy, so the buffer must stay alive and unmoved until the label has
    // run.
    void point(const char* name, const void* pointer)
    {
        kq_zadasm_variable(name)->value.p = reinterpret_cast<kq_ptrint>(pointer);
    }
};

}  // namespace

TEST_F(KqDspPixel16Script, EveryNameIsBound)
{
    // The names are string literals, so the records can point at them directly without separate
    // storage.
    std::vector<KqScriptName> names;
    for (const char* name :
         {"kq_dsp_flush8to16", "kq_dsp_flushdouble16", "kq_dsp_flush16to8", "kq_dsp_flushdouble16to8",
          "kq_dsp_flush16to15", "kq_dsp_flushdouble16to15", "kq_dsp_flush16to24", "kq_dsp_flushdouble16to24",
          "kq_dsp_flush16to32", "kq_dsp_flushdouble16to32", "kq_dsp_flushblur16", "kq_dsp_boxdouble16",
          "kq_dsp_boxdoubleinvert16", "kq_dsp_boxzoom16", "kq_dsp_boxzoominvert16", "kq_dsp_invert16",
          "kq_dsp_fill", "kq_dsp_getcrc"})
        names.push_back({name, KQ_GEL_INT});
    EXPECT_EQ(kq_unboundnames(kq_dsp_ginstall, names), std::vector<std::string>{});
}

// The converters that exist only as script functions, each run on the same two source pixels.
TEST_F(KqDspPixel16Script, TableConvertersWriteSingleOrDoubledPixels)
{
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim bytes,void
dim words,void
dim table,void
dim out,void
label flush8to16
  callcfunction kq_dsp_flush8to16,bytes,out,table,2
  ret
label flushdouble16
  callcfunction kq_dsp_flushdouble16,words,out,2
  ret
label flush16to8
  callcfunction kq_dsp_flush16to8,words,out,table,2
  ret
label flushdouble16to8
  callcfunction kq_dsp_flushdouble16to8,words,out,table,2
  ret
label flush16to15
  callcfunction kq_dsp_flush16to15,words,out,table,2
  ret
label flushdouble16to15
  callcfunction kq_dsp_flushdouble16to15,words,out,table,2
  ret
label flush16to32
  callcfunction kq_dsp_flush16to32,words,out,table,2
  ret
label flushdouble16to32
  callcfunction kq_dsp_flushdouble16to32,words,out,table,2
  ret
label flushblur16
  callcfunction kq_dsp_flushblur16,words,out,2
  ret
)");
    // The functions are bound after loading, which has to happen before the first label runs.
    kq_dsp_ginstall(gel);
    const uint8_t bytes[] = {3, 200};
    // 0xF800 has its top bit set, as 200 has among the bytes, so an index taken as signed would
    // miss its table entry.
    const uint16_t words[] = {3, 0xF800};
    std::vector<uint16_t> table16(256, 0);
    table16[3] = 0x1111;
    table16[200] = 0x2222;
    std::vector<uint8_t> table8(65536, 0);
    table8[3] = 0x33;
    table8[0xF800] = 0x44;
    std::vector<uint32_t> table32(65536, 0);
    // The two halves of the entry differ, so the 15-bit converters can be seen to keep the low
    // one: 0x12345555 becomes 0x5555.
    table32[3] = 0x12345555;
    table32[0xF800] = 0xABCD6666;
    point("main::bytes", bytes);
    point("main::words", words);

    // unitsize is the width in bytes of one output pixel, and expected lists the pixels in order,
    // doubled ones twice.
    struct Case {
        const char* label;
        const void* table;
        int unitsize;
        std::vector<uint32_t> expected;
    };
    // The blur case has no table because it averages each source pixel with what the output
    // already holds, here the 0xEEEE filling. That is why the buffer must be filled afresh for
    // each case.
    const Case cases[] = {
        {"flush8to16", table16.data(), 2, {0x1111, 0x2222}},
        {"flushdouble16", nullptr, 2, {3, 3, 0xF800, 0xF800}},
        {"flush16to8", table8.data(), 1, {0x33, 0x44}},
        {"flushdouble16to8", table8.data(), 1, {0x33, 0x33, 0x44, 0x44}},
        {"flush16to15", table32.data(), 2, {0x5555, 0x6666}},
        {"flushdouble16to15", table32.data(), 2, {0x5555, 0x5555, 0x6666, 0x6666}},
        {"flush16to32", table32.data(), 4, {0x12345555, 0xABCD6666}},
        {"flushdouble16to32", table32.data(), 4, {0x12345555, 0x12345555, 0xABCD6666, 0xABCD6666}},
        {"flushblur16", nullptr, 2, {kq_dsp_average16(3, 0xEEEE), kq_dsp_average16(0xF800, 0xEEEE)}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> out(5, 0xEEEEEEEE);  // one guard unit past the longest output
        point("main::table", c.table);
        point("main::out", out.data());
        run(gel, c.label);
        EXPECT_EQ(intof("$d0"), 0) << c.label;
        const auto* raw = reinterpret_cast<const uint8_t*>(out.data());
        // The bound is inclusive: the unit after the last expected one is read too and must still
        // hold the filling.
        for (size_t i = 0; i <= c.expected.size(); ++i) {
            uint32_t unit = 0;
            std::memcpy(&unit, raw + i * c.unitsize, c.unitsize);
            // Cuts the filling to the unit's width: a shift of 24 leaves 0xEE for one byte, 16
            // leaves 0xEEEE for two, and 0 keeps all four.
            const uint32_t want = i < c.expected.size() ? c.expected[i] : 0xEEEEEEEEu >> (32 - 8 * c.unitsize);
            EXPECT_EQ(unit, want) << c.label << " unit " << i;
        }
    }
}

// Source and output sizes all differ or mirror each other (2 by 1 to 4 by 2), so swapped arguments
// would change the picture.
TEST_F(KqDspPixel16Script, ScalersTakeTheirArgumentsInOrder)
{
    kq_tgel* gel = kq_zadasm_load(R"(class main
dim in,void
dim out,void
label zoom
  callcfunction kq_dsp_boxzoom16,in,2,1,out,4,2
  ret
label upscale
  callcfunction kq_dsp_boxdouble16,in,out,2,1
  ret
label invert
  callcfunction kq_dsp_invert16,in,out,4
  ret
)");
    kq_dsp_ginstall(gel);
    const Pixels in = {kBlack, kMid};
    Pixels out(8, 0);
    point("main::in", in.data());
    point("main::out", out.data());
    run(gel, "zoom");
    EXPECT_EQ(out, (Pixels{kBlack, kBlack, kMid, kMid, kBlack, kBlack, kMid, kMid}));
    // Writes over the zoomed picture in the same buffer. Blending turns the second pixel of each
    // row from black to dark, which tells the two results apart.
    run(gel, "upscale");
    EXPECT_EQ(out, (Pixels{kBlack, kDark, kMid, kMid, kBlack, kDark, kMid, kMid}));
    run(gel, "invert");
    // Four bytes cover two pixels, so the second one must change from dark to swapped mid, 0x8410
    // to 0x1084.
    EXPECT_EQ(out[1], kq_dsp_swap16(kMid));
}
