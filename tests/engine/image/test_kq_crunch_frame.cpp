/*
 * Checks the frame codecs that code 16-bit frames, with method 9 working in 8x8 blocks that may
 * copy from the previous frame. Streams written by hand pin down the decoder, and blocksof parses
 * the encoder's output on its own, so a mistake shared by packer and unpacker can still show.
 * Round trips then set floors for quality. Method 10 is checked as method 9 with a further packing
 * step, and methods 6 to 8 by undoing their outer packing. Every unpacker advances the caller's
 * stream and frame pointers, which the tests use to count the bytes read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/kq_sys.h"
#include "engine/files/kq_crunch.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_crunch_frame.h"
#include "tests/engine/image/kq_bitmap_fixture.h"
#include "tests/engine/image/kq_codec_pictures.h"
#include "tests/support/kq_printed.h"

namespace {

using KqCrunchFrame = KqBitmapTest;
using Bytes = std::vector<uint8_t>;
using Frame = std::vector<uint16_t>;

// The error reported when two blocks differ by more than the threshold or a picture is null; being
// the largest int, it loses every comparison for the smallest error.
constexpr int NOMATCH = 0x7FFFFFFF;

using tpacker = void (*)(const uint16_t*, const uint16_t*, uint8_t*, int, int, int*, int);
using tunpacker = void (*)(uint8_t**, const uint16_t*, uint16_t**, int, int, int);

Bytes packed(tpacker pack, const Frame& frame, const Frame& previous, int sizex, int sizey, int q)
{
    // size carries the frame's byte count in and the stream's length out; the buffer is allocated
    // for the worst case first and cut down after.
    int size = sizex * sizey * 2;
    Bytes out(static_cast<size_t>(kq_crunch_getsize(size)));
    pack(frame.data(), previous.data(), out.data(), sizex, sizey, &size, q);
    out.resize(static_cast<size_t>(size));
    return out;
}

// Decodes a stream into a frame that starts as `start`; used is the count of bytes read.
Frame unpacked(tunpacker unpack, Bytes stream, const Frame& previous, int sizex, int sizey, Frame start = {},
               int* used = nullptr)
{
    // The output takes its size from previous, so previous must have the frame's full size even
    // when the stream holds no copies.
    Frame out = start.empty() ? Frame(previous.size(), 0) : start;
    uint8_t* in = stream.data();
    uint16_t* at = out.data();
    unpack(&in, previous.data(), &at, sizex, sizey, static_cast<int>(stream.size()));
    // The frame pointer must end past the whole frame, even when the stream stops early or the
    // frame has columns and rows that no block covers.
    EXPECT_EQ(at, out.data() + out.size());
    if (used != nullptr) *used = static_cast<int>(in - stream.data());
    return out;
}

// The kind (0 cp8, 1 cl8, 2 cl4, 3 cl2, 4 grd, 5 cl1, 6 cl0) and, for copies, the offset byte of
// every block of a method-9 stream.
struct KqBlock {
    int kind;
    // The high nibble is the row and the low nibble the column, each with 8 added, so 0x88 is the
    // same place; -1 for blocks that are not copies.
    int offset;
};

// Walks the stream as the decoder would, but collects block kinds instead of pixels. It does not
// check bounds, so it is meant for complete streams made by the packer.
std::vector<KqBlock> blocksof(const Bytes& stream, int nbblock)
{
    // Payload bytes by kind. Kind 6 is absent because its colour list varies in length.
    static const int payload[] = {1, 2, 5, 8, 8, 32};
    std::vector<KqBlock> blocks;
    size_t at = 1;
    int classbyte = stream[0], used = 0;
    // Codes are 2 bits, highest first: 0x50 gives 1, 1, 0, 0. The next class byte is fetched when
    // a fifth code is needed and not right after the fourth, because the payload of the fourth
    // block lies in between.
    auto code = [&] {
        if (used == 4) {
            classbyte = stream[at++];
            used = 0;
        }
        return (classbyte >> (6 - 2 * used++)) & 3;
    };
    for (int n = 0; n < nbblock; ++n) {
        int kind = code();
        // Class 3 is followed by a subclass code of 0 to 3, which gives kinds 3 to 6. This has to
        // come before the payload is read, since fetching a class byte moves the position.
        if (kind == 3) kind += code();
        const KqBlock block = {kind, kind == 0 ? stream[at] : -1};
        if (kind < 6) {
            at += static_cast<size_t>(payload[kind]);
        } else {
            const int first = stream[at] << 8 | stream[at + 1];
            int count = 1;
            at += 2;
            // The list ends after 16 words or after the first word appears again, and that repeat
            // is part of the stream. Words A, B, A take 6 bytes.
            while (count < 16) {
                ++count;
                const int word = stream[at] << 8 | stream[at + 1];
                at += 2;
                if (word == first) break;
            }
            // 64 pixels with a 4-bit index each.
            at += 32;
        }
        blocks.push_back(block);
    }
    // A payload length that is wrong anywhere leaves the position off the end, so this check
    // covers the whole walk.
    EXPECT_EQ(at, stream.size());
    return blocks;
}

Frame flatframe(int sizex, int sizey, uint16_t colour) { return Frame(static_cast<size_t>(sizex) * sizey, colour); }

// Every pixel a different value, so that copies show where they came from.
Frame numbered(int sizex, int sizey)
{
    Frame frame(static_cast<size_t>(sizex) * sizey);
    // Values stay distinct up to 65536 pixels; the 24 x 24 frame here uses 576.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint16_t>(i);
    return frame;
}

uint16_t at(const Frame& frame, int sizex, int x, int y) { return frame[static_cast<size_t>(y) * sizex + x]; }

}  // namespace

TEST_F(KqCrunchFrame, TwoFlatBlocksAreTwoWordsAfterOneClassByte)
{
    Frame frame = flatframe(16, 8, 0xF800);
    for (int y = 0; y < 8; ++y)
        for (int x = 8; x < 16; ++x) frame[static_cast<size_t>(y) * 16 + x] = 0x07E0;
    const Frame previous = flatframe(16, 8, 0);
    const Bytes stream = packed(kq_crunch_pack9, frame, previous, 16, 8, 0);
    // 0x50 holds the codes 1, 1 and two unused zeros. The colours follow with their high byte
    // first.
    EXPECT_EQ(stream, (Bytes{0x50, 0xF8, 0x00, 0x07, 0xE0}));
    int used = 0;
    EXPECT_EQ(unpacked(kq_crunch_unpack9, stream, previous, 16, 8, {}, &used), frame);
    EXPECT_EQ(used, 5);
}

TEST_F(KqCrunchFrame, UnchangedBlocksAreCopiedFromTheSamePlace)
{
    const Frame frame = flatframe(40, 8, 0x1234);
    // Five blocks need a second class byte, which sits after the fourth offset and not beside the
    // first class byte.
    EXPECT_EQ(packed(kq_crunch_pack9, frame, frame, 40, 8, 0), (Bytes{0x00, 0x88, 0x88, 0x88, 0x88, 0x00, 0x88}));
    // A frame smaller than a block is one empty class byte.
    EXPECT_EQ(packed(kq_crunch_pack9, flatframe(7, 12, 5), flatframe(7, 12, 0), 7, 12, 0), Bytes{0x00});
}

TEST_F(KqCrunchFrame, ASubclassCodeMayStartTheNextClassByte)
{
    // Three cl8 blocks and a cl2 whose class code is the last of the first class byte: its subclass
    // code 0 starts a new class byte before the cl2 payload.
    const Bytes stream = {0x57, 0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0x00, 0xF8, 0x00, 0x00, 0x1F, 0x1B, 0x00, 0x00, 0xFF};
    int used = 0;
    const Frame out = unpacked(kq_crunch_unpack9, stream, flatframe(32, 8, 0), 32, 8, {}, &used);
    // One class byte, three 2-byte colours, the second class byte and 8 bytes of cl2 make 16.
    EXPECT_EQ(used, 16);
    EXPECT_EQ(at(out, 32, 23, 7), 0x3333);
    // Row 0 of the cl2 block: cells 0 to 3 take indices 0, 1, 2, 3.
    const std::vector<uint16_t> row0 = {at(out, 32, 24, 0), at(out, 32, 26, 0), at(out, 32, 28, 1), at(out, 32, 31, 1)};
    // The byte 0x1B holds the indices 0, 1, 2, 3. Indices 0 and 3 are the two colours sent; 1 and
    // 2 lie a third and two thirds of the way between them, so red goes 31, 20, 10, 0. Each index
    // covers 2x2 pixels.
    EXPECT_EQ(row0, (std::vector<uint16_t>{0xF800, 0xA00A, 0x5014, 0x001F}));
    EXPECT_EQ(at(out, 32, 24, 2), 0xF800);
    EXPECT_EQ(at(out, 32, 31, 7), 0x001F);
}

TEST_F(KqCrunchFrame, FourColourQuartersAndGradients)
{
    // cl4 (class 2), then grd (class 3, subclass 1).
    const Bytes stream = {0xB4, 0xF8, 0x00, 0x00, 0x1F, 0x1B, 0xF8, 0x00, 0x00, 0x1F, 0x07, 0xE0, 0xFF, 0xFF};
    const Frame out = unpacked(kq_crunch_unpack9, stream, flatframe(16, 8, 0), 16, 8);
    const std::vector<uint16_t> quarters = {at(out, 16, 0, 0), at(out, 16, 7, 3), at(out, 16, 3, 4), at(out, 16, 4, 7)};
    EXPECT_EQ(quarters, (std::vector<uint16_t>{0xF800, 0xA00A, 0x5014, 0x001F}));
    // The four words of a gradient are its corners: top left, top right, bottom left, bottom
    // right.
    EXPECT_EQ(at(out, 16, 8, 0), 0xF800);
    EXPECT_EQ(at(out, 16, 15, 7), 0xFFFF);
    // Left column one row down: (6 x 248 + 0) / 7 = 212, 252 / 7 = 36, 0.
    EXPECT_EQ(at(out, 16, 8, 1), 0xD120);
}

TEST_F(KqCrunchFrame, ColourListsEndAfterARepeatOfTheirFirstWord)
{
    // Words A, B, then A again end the list (three entries); index 5 was not sent and takes entry 0.
    Bytes stream = {0xF0, 0x12, 0x34, 0x56, 0x78, 0x12, 0x34, 0x15};
    stream.resize(stream.size() + 31, 0x22);
    int used = 0;
    const Frame out = unpacked(kq_crunch_unpack9, stream, flatframe(8, 8, 0), 8, 8, {}, &used);
    // One class byte, three words and 32 index bytes: 1 + 6 + 32 = 39.
    EXPECT_EQ(used, 39);
    EXPECT_EQ(at(out, 8, 0, 0), 0x5678);
    EXPECT_EQ(at(out, 8, 1, 0), 0x1234);
    EXPECT_EQ(at(out, 8, 7, 7), 0x1234);
}

TEST_F(KqCrunchFrame, CopyOffsetsReachEightBackAndSevenOnAndStayInTheFrame)
{
    // Nine copies: block 0 at 0x00 (clamped to its own place), block 4 at 0xFF, block 8 at 0x00.
    const Frame previous = numbered(24, 24);
    // The class bytes are at positions 0, 5 and 10. Offset 0x00 means 8 back in both directions
    // and 0xFF means 7 on.
    const Bytes stream = {0x00, 0x00, 0x88, 0x88, 0x88, 0x00, 0xFF, 0x88, 0x88, 0x88, 0x00, 0x00};
    const Frame out = unpacked(kq_crunch_unpack9, stream, previous, 24, 24);
    EXPECT_EQ(at(out, 24, 0, 0), at(previous, 24, 0, 0));
    // Block 4 starts at (8, 8), so 0xFF takes its source from (15, 15).
    EXPECT_EQ(at(out, 24, 8, 8), at(previous, 24, 15, 15));
    EXPECT_EQ(at(out, 24, 15, 15), at(previous, 24, 22, 22));
    // Block 8 starts at (16, 16), where 8 back is (8, 8) and needs no clamping, unlike the same
    // offset in block 0.
    EXPECT_EQ(at(out, 24, 16, 16), at(previous, 24, 8, 8));
    EXPECT_EQ(at(out, 24, 20, 3), at(previous, 24, 20, 3));
}

TEST_F(KqCrunchFrame, OnlyWholeBlocksAreWrittenAndShortStreamsStop)
{
    // 20 x 12: two blocks; the last 4 columns and rows keep what the output held.
    const Bytes stream = {0x50, 0x11, 0x11, 0x22, 0x22};
    const Frame out = unpacked(kq_crunch_unpack9, stream, flatframe(20, 12, 0), 20, 12, flatframe(20, 12, 0xABCD));
    EXPECT_EQ(at(out, 20, 15, 7), 0x2222);
    EXPECT_EQ(at(out, 20, 16, 0), 0xABCD);
    EXPECT_EQ(at(out, 20, 0, 8), 0xABCD);
    // Without the last byte the second block is not written; the half word is left unread.
    int used = 0;
    const Frame cut = unpacked(kq_crunch_unpack9, Bytes(stream.begin(), stream.end() - 1), flatframe(20, 12, 0), 20, 12,
                               flatframe(20, 12, 0xABCD), &used);
    // The class byte and one whole colour were read. The frame pointer still reaches the end, so
    // the caller has to compare the bytes read to notice a short stream.
    EXPECT_EQ(used, 3);
    EXPECT_EQ(at(cut, 20, 0, 0), 0x1111);
    EXPECT_EQ(at(cut, 20, 8, 0), 0xABCD);
}

TEST_F(KqCrunchFrame, SizesOfZeroOrBelowDoNothing)
{
    Frame frame = flatframe(8, 8, 3), out(64, 0);
    Bytes stream(8, 0);
    uint8_t* in = stream.data();
    uint16_t* to = out.data();
    for (tunpacker unpack : {kq_crunch_unpack9, kq_crunch_unpack10}) {
        // With size 0 even the frame pointer stays put, unlike a short stream, which still moves
        // it to the end of the frame.
        unpack(&in, frame.data(), &to, 8, 8, 0);
        EXPECT_EQ(in, stream.data());
        EXPECT_EQ(to, out.data());
    }
    uint8_t* bytesout = reinterpret_cast<uint8_t*>(out.data());
    kq_crunch_unpack6(&in, &bytesout, 8, 8, 0);
    EXPECT_EQ(in, stream.data());
    // The packers read the size before writing, so with 0 not even the first class byte is put
    // out.
    int size = 0;
    kq_crunch_pack9(frame.data(), frame.data(), stream.data(), 8, 8, &size, 0);
    kq_crunch_pack7(frame.data(), stream.data(), 8, 8, &size);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(stream, Bytes(8, 0));
}

TEST_F(KqCrunchFrame, StrictCodingFallsThroughToTheColourList)
{
    const Frame noise = kq_testframe(KqPictureKind::noise, 8, 8);
    const Bytes stream = packed(kq_crunch_pack9, noise, flatframe(8, 8, 0), 8, 8, 0);
    ASSERT_EQ(blocksof(stream, 1).size(), 1u);
    EXPECT_EQ(blocksof(stream, 1)[0].kind, 6);
    // The class byte, a full list of 16 words and 64 indices of 4 bits: the noise has too many
    // colours for the list to end early.
    EXPECT_EQ(stream.size(), 1u + 32 + 32);
    // Without debug mode the packer must print nothing; the block counts appear once it is
    // switched on below.
    EXPECT_EQ(kq_printed([&] { packed(kq_crunch_pack9, noise, noise, 8, 8, 0); }), "");
    kq_sys_setdebugmode(1);
    const std::string line = kq_printed([&] { packed(kq_crunch_pack9, noise, flatframe(8, 8, 0), 8, 8, 0); });
    // Debug mode is switched off again so that it does not add output to later tests.
    kq_sys_setdebugmode(0);
    EXPECT_NE(line.find("cl8:0,cp8:0,cl4:0,cl2:0,grd:0,cl1:0,cl0:1"), std::string::npos) << line;
}

TEST_F(KqCrunchFrame, TheCopySearchKeepsTheSmallestOffsetOfEqualError)
{
    // The previous frame is flat except its centre block; the current centre block is flat: the same
    // place fails and every neighbour matches exactly, so offset 0x00 wins.
    Frame previous = flatframe(24, 24, 0x4208);
    for (int y = 8; y < 16; ++y)
        for (int x = 8; x < 16; ++x) previous[static_cast<size_t>(y) * 24 + x] = 0xF81F;
    const Frame frame = flatframe(24, 24, 0x4208);
    const std::vector<KqBlock> blocks = blocksof(packed(kq_crunch_pack9, frame, previous, 24, 24, 0), 9);
    EXPECT_EQ(blocks[4].kind, 0);
    EXPECT_EQ(blocks[4].offset, 0x00);
    // Block 0 lies in the corner, where every smaller offset would start outside the frame, so the
    // same place is the smallest offset left.
    EXPECT_EQ(blocks[0].offset, 0x88);
}

TEST_F(KqCrunchFrame, CopiesNeverLeaveTheFrame)
{
    // The frame is the previous one moved 3 pixels right and 2 down: every block is a copy, the
    // moved edges of the areas from their new places, and none from outside the frame.
    const int sizex = 48, sizey = 40;
    const Frame previous = kq_testframe(KqPictureKind::flat, sizex, sizey);
    Frame frame(previous.size());
    // Pixels come from 3 to the left and 2 up, so a moved block finds its source at row 8 - 2 = 6
    // and column 8 - 3 = 5, offset 0x65. The limit at 0 repeats the first column and row along the
    // new edges.
    for (int y = 0; y < sizey; ++y)
        for (int x = 0; x < sizex; ++x) frame[static_cast<size_t>(y) * sizex + x] = at(previous, sizex, std::max(x - 3, 0), std::max(y - 2, 0));
    const Bytes stream = packed(kq_crunch_pack9, frame, previous, sizex, sizey, 0);
    const std::vector<KqBlock> blocks = blocksof(stream, 6 * 5);
    int moved = 0;
    for (size_t n = 0; n < blocks.size(); ++n) {
        ASSERT_EQ(blocks[n].kind, 0) << n;
        moved += blocks[n].offset != 0x88;
        // The source position is worked out without clamping. The decoder would pull an outside
        // offset back in, so the round trip alone could hide one.
        const int x = static_cast<int>(n % 6) * 8 + (blocks[n].offset & 15) - 8;
        const int y = static_cast<int>(n / 6) * 8 + (blocks[n].offset >> 4) - 8;
        EXPECT_TRUE(x >= 0 && x <= sizex - 8 && y >= 0 && y <= sizey - 8) << n;
    }
    // Without a moved block the test would say nothing about the search.
    EXPECT_GT(moved, 0);
    EXPECT_EQ(unpacked(kq_crunch_unpack9, stream, previous, sizex, sizey), frame);
}

TEST_F(KqCrunchFrame, BlockErrorOfTwoPictures)
{
    kq_tbitmap* a = kq_testpicture(KqPictureKind::gradient, 8, 8);
    kq_tbitmap* b = kq_bitmap_copy(a);
    EXPECT_EQ(kq_crunch_packgetblock9error(a, b, 0), 0);
    // Flipping one bit changes every byte by 64, enough to fail at threshold 0 and still
    // measurable under a generous one.
    for (int i = 0; i < b->size; ++i) b->picture[i] = static_cast<uint8_t>(b->picture[i] ^ 0x40);
    EXPECT_EQ(kq_crunch_packgetblock9error(a, b, 0), NOMATCH);
    EXPECT_LT(kq_crunch_packgetblock9error(a, b, 100000), NOMATCH);
    EXPECT_EQ(kq_crunch_packgetblock9error(a, nullptr, 100000), NOMATCH);
    kq_bitmap_free(b);
    kq_bitmap_free(a);
}

TEST_F(KqCrunchFrame, TestFramesRoundTripWithinTheirPsnr)
{
    struct Case {
        KqPictureKind kind;
        int q;
        double psnr;
    };
    const Case cases[] = {{KqPictureKind::gradient, 0, 38.5}, {KqPictureKind::noise, 0, 18.5},
                          {KqPictureKind::flat, 0, 99.0},      {KqPictureKind::gradient, 16, 30.0},
                          {KqPictureKind::noise, 16, 12.0},    {KqPictureKind::flat, 16, 36.0}};
    const int sizex = 64, sizey = 48;
    for (const Case& c : cases) {
        const Frame frame = kq_testframe(c.kind, sizex, sizey);
        // Copies from a black frame can give nothing but black, so the quality measured here comes
        // almost wholly from the other block kinds.
        const Frame zero = flatframe(sizex, sizey, 0);
        const Bytes stream = packed(kq_crunch_pack9, frame, zero, sizex, sizey, c.q);
        const double psnr = kq_framepsnr(unpacked(kq_crunch_unpack9, stream, zero, sizex, sizey), frame, sizex, sizey);
        EXPECT_GE(psnr, c.psnr) << kq_picturekindname(c.kind) << " q " << c.q;
    }
}

TEST_F(KqCrunchFrame, MethodTenIsTheMethodNineStreamPackedWithItsLength)
{
    const int sizex = 40, sizey = 24;
    const Frame previous = kq_testframe(KqPictureKind::flat, sizex, sizey);
    const Frame frame = kq_testframe(KqPictureKind::gradient, sizex, sizey);
    const Bytes nine = packed(kq_crunch_pack9, frame, previous, sizex, sizey, 4);
    const Bytes ten = packed(kq_crunch_pack10, frame, previous, sizex, sizey, 4);
    ASSERT_GE(ten.size(), 4u);
    // The first four bytes, low byte first, are the length of the method-9 stream before it was
    // packed.
    EXPECT_EQ(static_cast<size_t>(kq_le_get32(ten.data())), nine.size());
    const Frame expected = unpacked(kq_crunch_unpack9, nine, previous, sizex, sizey);
    int used = 0;
    EXPECT_EQ(unpacked(kq_crunch_unpack10, ten, previous, sizex, sizey, {}, &used), expected);
    EXPECT_EQ(used, static_cast<int>(ten.size()));
    // The fast variant unpacks the inner stream into memory the caller supplies, so this must have
    // room for the method-9 data.
    std::vector<uint8_t> work(static_cast<size_t>(sizex * sizey * 4 + 65536));
    Frame fast(frame.size());
    Bytes input = ten;
    uint8_t* in = input.data();
    uint16_t* out = fast.data();
    kq_crunch_fastunpack10(work.data(), &in, previous.data(), &out, sizex, sizey, static_cast<int>(input.size()));
    EXPECT_EQ(fast, expected);
    // A length beyond the work buffer, or method-3 data that is cut short, decodes nothing.
    for (const Bytes& damaged : {Bytes{0xFF, 0xFF, 0xFF, 0x7F, 0, 0}, Bytes(ten.begin(), ten.end() - 1)}) {
        Bytes bytes = damaged;
        Frame untouched(frame.size(), 0x5555);
        in = bytes.data();
        out = untouched.data();
        // Unlike method 9, which writes the blocks it can from a short stream, method 10 refuses
        // as a whole: neither pointer moves and the frame keeps its 0x5555.
        kq_crunch_unpack10(&in, previous.data(), &out, sizex, sizey, static_cast<int>(bytes.size()));
        EXPECT_EQ(in, bytes.data());
        EXPECT_EQ(out, untouched.data());
        EXPECT_EQ(untouched, Frame(frame.size(), 0x5555));
    }
}

TEST_F(KqCrunchFrame, PictureCodecMethodsPackAndUnpackFrames)
{
    const Frame frame = kq_testframe(KqPictureKind::gradient, 12, 12);
    using tpack = void (*)(const uint16_t*, uint8_t*, int, int, int*);
    using tunpack = void (*)(uint8_t**, uint8_t**, int, int, int);
    struct Case {
        int method;
        tpack pack;
        tunpack unpack;
        int codesize;
        double psnr;
    };
    // The level is shared state and not a parameter of the packers, so it must be set before
    // packing. At 0, method 8 uses 2x2 blocks.
    kq_bitmap_setquantization(0);
    // For method 8 the code is 1 + 2048 bytes of codebook and 6 x 6 = 36 indices for a 12 x 12
    // frame.
    const Case cases[] = {{6, kq_crunch_pack6, kq_crunch_unpack6, 72, 23.5},
                          {7, kq_crunch_pack7, kq_crunch_unpack7, 160, 28.5},
                          {8, kq_crunch_pack8, kq_crunch_unpack8, 2049 + 36, 99.0}};
    for (const Case& c : cases) {
        // 12 x 12 pixels at 2 bytes each; the packer replaces this with the packed length.
        int size = 288;
        Bytes out(static_cast<size_t>(kq_crunch_getsize(size)));
        c.pack(frame.data(), out.data(), 12, 12, &size);
        out.resize(static_cast<size_t>(size));
        // Undoing method 5 gives exactly the codec's data.
        Bytes code(static_cast<size_t>(c.codesize));
        void* source = out.data();
        void* destination = code.data();
        EXPECT_EQ(kq_crunch_unpack(&source, size, &destination, c.codesize, 5), 0) << c.method;
        // Asking for one byte more than the codec wrote must fail. Together with the success
        // above, this pins the length of the inner data exactly.
        Bytes longer(static_cast<size_t>(c.codesize) + 1);
        // Both pointers are set again because the first call received their addresses and may have
        // moved them.
        source = out.data();
        destination = longer.data();
        EXPECT_NE(kq_crunch_unpack(&source, size, &destination, c.codesize + 1, 5), 0) << c.method;
        if (c.method == 8) {
            EXPECT_EQ(code[0], 2);
        }
        Frame back(frame.size());
        uint8_t* in = out.data();
        auto* to = reinterpret_cast<uint8_t*>(back.data());
        c.unpack(&in, &to, 12, 12, size);
        EXPECT_EQ(in, out.data() + size);
        EXPECT_EQ(to, reinterpret_cast<uint8_t*>(back.data()) + 288);
        const double psnr = kq_framepsnr(back, frame, 12, 12);
        EXPECT_GE(psnr, c.psnr) << c.method;
    }
    // Method 8 uses 4x4 blocks at a non-zero level.
    kq_bitmap_setquantization(3);
    int size = 288;
    Bytes out(static_cast<size_t>(kq_crunch_getsize(size)));
    kq_crunch_pack8(frame.data(), out.data(), 12, 12, &size);
    // 4x4 blocks make a codebook of 8193 bytes with its size byte, and 3 x 3 = 9 indices.
    Bytes code(8193 + 9);
    void* source = out.data();
    void* destination = code.data();
    ASSERT_EQ(kq_crunch_unpack(&source, size, &destination, 8193 + 9, 5), 0);
    EXPECT_EQ(code[0], 4);
}
