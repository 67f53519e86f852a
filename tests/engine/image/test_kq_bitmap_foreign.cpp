/*
 * Builds picture files in memory as byte lists, hands them to the loaders, and compares the name,
 * depth, pixel bytes and palette entries that come back. kq_loadforeign takes a loader, a file
 * name and the bytes, and returns either a picture the test has to free or nullptr. Files that
 * load are checked next to near misses that must give nullptr, with expectrefused running those
 * lists. The last tests go through kq_bitmap_loadall, where the extension selects the reader, and
 * through the GIF and TGA writers, whose output is read back from a memory file.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_bitmap_codec.h"
#include "tests/engine/image/kq_bitmap_fixture.h"
#include "tests/engine/image/kq_codec_pictures.h"
#include "tests/support/kq_foreignpictures.h"
#include "tests/support/kq_printed.h"

namespace {

using KqBitmapForeign = KqBitmapTest;

// Palette entry n of a picture read with kq_rgbtable: opaque (n, 255 - n, n / 2).
std::vector<int32_t> tableentry(int n) { return {255, n, 255 - n, n / 2}; }

struct Refused {
    const char* what;
    KqBytes bytes;
};

// The loader is passed as a function pointer so that one helper serves each format. EXPECT rather
// than ASSERT lets the remaining cases run after one fails, and the label in what tells which one
// it was.
void expectrefused(kq_tbitmap* (*load)(const char*), const char* name, const std::vector<Refused>& cases)
{
    for (const Refused& c : cases) EXPECT_EQ(kq_loadforeign(load, name, c.bytes), nullptr) << c.what;
}

}  // namespace

TEST_F(KqBitmapForeign, IffChunkyPicturesLoadWithTheirColourMap)
{
    // The picture is 3 wide and its body holds exactly 6 bytes, so the rows are read back to back,
    // with no pad byte after an odd row.
    kq_tbitmap* picture = kq_loadforeign(kq_bitmap_loadiff, "art/tiles.lbm", kq_iffbytes(3, 2, 8, 0, {1, 2, 3, 4, 5, 6}));
    ASSERT_NE(picture, nullptr);
    // The name loses both the directory and the extension.
    EXPECT_STREQ(picture->name, "tiles");
    EXPECT_EQ(picture->bitpixel, 8);
    EXPECT_EQ(bytesof(picture), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(entryof(picture, 0), tableentry(0));
    EXPECT_EQ(entryof(picture, 200), tableentry(200));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapForeign, IffByteRun1IsBoundedByTheDataAndThePicture)
{
    // A run of 3 across the row end, a literal of 2, then a run of 128 cut at the picture's end.
    kq_tbitmap* picture =
        kq_loadforeign(kq_bitmap_loadiff, "a.iff", kq_iffbytes(4, 2, 8, 1, {0xFE, 9, 0x01, 7, 8, 0x81, 5}));
    ASSERT_NE(picture, nullptr);
    // A control byte above 0x80 repeats the next byte 257 - n times: 0xFE gives 3 nines and 0x81
    // gives 128 fives. 0x01 copies the 2 bytes after it. Row 0 is therefore 9 9 9 7 and row 1 is 8
    // 5 5 5, with 125 fives dropped.
    EXPECT_EQ(bytesof(picture), (std::vector<uint8_t>{9, 9, 9, 7, 8, 5, 5, 5}));
    kq_bitmap_free(picture);
    // Data that stops before the picture is full is damage.
    EXPECT_EQ(kq_printed([] {
                  // 0xFF yields 2 pixels, then 0x05 promises 6 literal bytes where the list holds
                  // 1, so at most 3 of the 8 pixels are covered.
                  EXPECT_EQ(kq_loadforeign(kq_bitmap_loadiff, "a.iff", kq_iffbytes(4, 2, 8, 1, {0xFF, 6, 0x05, 1})), nullptr);
              }),
              "a.iff damaged: its pixel data ends before its pixels!\n");
}

TEST_F(KqBitmapForeign, IffFilesOfOtherKindsAreRefused)
{
    // The last case asks for 3,600,000,000 pixels, more than a signed 32-bit int holds, from a
    // body that unpacks to 128.
    expectrefused(kq_bitmap_loadiff, "a.iff",
                  {{"interleaved planar form", kq_iffbytes(2, 2, 8, 0, {1, 2, 3, 4}, "ILBM")},
                   {"four planes", kq_iffbytes(2, 2, 4, 0, {1, 2, 3, 4})},
                   {"no FORM", KqBytes(64, 'x')},
                   {"body shorter than the picture", kq_iffbytes(2, 2, 8, 0, {1, 2, 3})},
                   {"packed body that cannot fill the picture", kq_iffbytes(60000, 60000, 8, 1, {0x81, 1})}});
    KqBytes headless = kq_iffbytes(2, 2, 8, 0, {1, 2, 3, 4});
    // The chunk id sits at offset 12, after "FORM", a 4-byte length and the 4-byte form type.
    headless[12] = 'X'; // "BMHD" becomes "XMHD"
    EXPECT_EQ(kq_loadforeign(kq_bitmap_loadiff, "a.iff", headless), nullptr);
}

TEST_F(KqBitmapForeign, PcxRowsKeepTheirWidthAndRunsCrossRows)
{
    // Rows of 4 stored bytes for a width of 3; a run of 2 crosses from row 0 into row 1.
    kq_tbitmap* picture =
        kq_loadforeign(kq_bitmap_loadpcx, "b.pcx", kq_pcxbytes(5, 1, 3, 2, 4, {1, 0xC1, 0xC1, 2, 0xC2, 7, 3, 0xC1, 0xD0}));
    ASSERT_NE(picture, nullptr);
    // Bytes with both top bits set are run counts, so the pixel 0xC1 has to be stored as a run of
    // one, 0xC1 0xC1. The run 0xC2 7 gives row 0 its padding byte and row 1 its first pixel. The
    // list unpacks to 7 of the 8 stored bytes; the one left out would be the last row's padding,
    // and the picture still loads.
    EXPECT_EQ(bytesof(picture), (std::vector<uint8_t>{1, 0xC1, 2, 7, 3, 0xD0}));
    EXPECT_EQ(entryof(picture, 77), tableentry(77));
    kq_bitmap_free(picture);
    // With encoding 0 the bytes are taken as they are, and the fourth byte of each row is skipped.
    picture = kq_loadforeign(kq_bitmap_loadpcx, "b.pcx", kq_pcxbytes(5, 0, 3, 2, 4, {1, 2, 3, 0, 4, 5, 6, 0}));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(bytesof(picture), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapForeign, PcxFilesOfOtherKindsAreRefused)
{
    // The marker before the palette is normally 12, so 11 means that no palette is there. A header
    // of 128 bytes and a palette of 769 with its marker need 897 bytes, which 800 cannot hold. The
    // 30000 x 30000 case offers one run of 63 bytes.
    expectrefused(kq_bitmap_loadpcx, "b.pcx",
                  {{"version 3", kq_pcxbytes(3, 0, 2, 1, 2, {1, 2})},
                   {"no palette marker", kq_pcxbytes(5, 0, 2, 1, 2, {1, 2}, 11)},
                   {"rows shorter than the width", kq_pcxbytes(5, 1, 4, 1, 2, {1, 2})},
                   {"rows missing", kq_pcxbytes(5, 0, 2, 2, 2, {1, 2})},
                   {"runs that cannot fill the picture", kq_pcxbytes(5, 1, 30000, 30000, 30000, {0xFF, 1})},
                   {"too short for the header and palette", KqBytes(800, 0)}});
}

TEST_F(KqBitmapForeign, BmpRowsAreReadBottomUpWithoutTheirPadding)
{
    // Width 3 at 24 bits: rows of 9 bytes and 3 of padding, the bottom row first.
    const KqBytes rows = {3, 2, 1, 6, 5, 4, 9, 8, 7, 0xEE, 0xEE, 0xEE, 13, 12, 11, 16, 15, 14, 19, 18, 17, 0xEE, 0xEE, 0xEE};
    kq_tbitmap* picture = kq_loadforeign(kq_bitmap_loadbmp, "c.bmp", kq_bmpbytes(24, 3, 2, rows));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->bitpixel, 24);
    // Pixels are stored blue first and come back red first, so 13 12 11 turns into 11 12 13. An
    // 0xEE in the result would mean that padding was taken for pixels.
    EXPECT_EQ(bytesof(picture), (std::vector<uint8_t>{11, 12, 13, 14, 15, 16, 17, 18, 19, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // A 24-bit file brings no palette here, so the entries are the default ones, whose first
    // component is 0 and not the 255 of tableentry.
    EXPECT_EQ(entryof(picture, 255), (std::vector<int32_t>{0, 255, 255, 255})); // the colour cube
    kq_bitmap_free(picture);
    // A negative height stores the rows from the top.
    picture = kq_loadforeign(kq_bitmap_loadbmp, "c.bmp", kq_bmpbytes(24, 3, -2, rows));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(bytesof(picture), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapForeign, BmpPalettesAnd16BitPixels)
{
    kq_tbitmap* picture = kq_loadforeign(kq_bitmap_loadbmp, "d.bmp", kq_bmpbytes(8, 2, 1, {5, 250, 0, 0}));
    ASSERT_NE(picture, nullptr);
    // Rows are padded to 4 bytes, so the two zeros are not pixels.
    EXPECT_EQ(bytesof(picture), (std::vector<uint8_t>{5, 250}));
    EXPECT_EQ(entryof(picture, 250), tableentry(250));
    kq_bitmap_free(picture);
    // X1 R5 G5 B5 0x7FFF (white) and 0x7C1F (red and blue) become RGB565 with green's low bit 0.
    picture = kq_loadforeign(kq_bitmap_loadbmp, "d.bmp", kq_bmpbytes(16, 2, 1, {0xFF, 0x7F, 0x1F, 0x7C}));
    ASSERT_NE(picture, nullptr);
    // The words are stored low byte first. Red 31 gives 0xF800, green 31 doubled to 62 gives
    // 0x07C0 and blue 31 gives 0x001F, together 0xFFDF.
    EXPECT_EQ(kq_bitmap_getrawpixel(picture, 0, 0), 0xFFDFu);
    EXPECT_EQ(kq_bitmap_getrawpixel(picture, 1, 0), 0xF81Fu);
    kq_bitmap_free(picture);
}

// Current tools write a 108- or 124-byte information header and may leave bytes before the rows:
// the palette follows the header's own size and the rows start at the data offset.
TEST_F(KqBitmapForeign, BmpPalettesFollowTheHeaderAndRowsStartAtTheDataOffset)
{
    struct Layout {
        int headersize, gap;
    };
    // With a 124-byte header the palette starts at 14 + 124 = 138, while a reader that assumed 54
    // would take header bytes for colours. A gap moves only the rows, not the palette.
    for (const Layout layout : {Layout{40, 0}, Layout{40, 6}, Layout{108, 0}, Layout{124, 0}, Layout{124, 10}}) {
        SCOPED_TRACE(testing::Message() << "header " << layout.headersize << ", gap " << layout.gap);
        kq_tbitmap* picture =
            kq_loadforeign(kq_bitmap_loadbmp, "v.bmp", kq_bmpbytes(8, 3, 2, {1, 2, 3, 0, 200, 5, 6, 0}, 0, layout.headersize, layout.gap));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(bytesof(picture), (std::vector<uint8_t>{200, 5, 6, 1, 2, 3}));
        EXPECT_EQ(entryof(picture, 0), tableentry(0));
        EXPECT_EQ(entryof(picture, 200), tableentry(200));
        kq_bitmap_free(picture);
    }
    // 24-bit rows at a later offset.
    kq_tbitmap* picture = kq_loadforeign(kq_bitmap_loadbmp, "w.bmp", kq_bmpbytes(24, 1, 1, {3, 2, 1, 0}, 0, 124, 4));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(bytesof(picture), (std::vector<uint8_t>{1, 2, 3}));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapForeign, BmpFilesOfOtherKindsAreRefused)
{
    KqBytes notbmp = kq_bmpbytes(8, 2, 1, {1, 2, 0, 0});
    notbmp[0] = 'X';
    // Each case breaks one rule. INT32_MIN has no positive counterpart in 32 bits, so it cannot
    // simply be negated like other top-down heights. Three bytes times 0x6B6B6B6B squared is about
    // 9.7e18, above the signed 64-bit limit of 9.2e18. In the last case 20 bytes follow a gap of
    // 8: the 28 together would pass for the 24 needed, so the length has to be counted from the
    // data offset.
    expectrefused(kq_bitmap_loadbmp, "e.bmp",
                  {{"RLE8", kq_bmpbytes(8, 2, 1, {1, 2, 0, 0}, 1)},
                   {"32 bits", kq_bmpbytes(32, 1, 1, {1, 2, 3, 4})},
                   {"no BM", notbmp},
                   {"rows missing", kq_bmpbytes(24, 3, 2, KqBytes(12, 0))},
                   {"width 0", kq_bmpbytes(24, 0, 2, KqBytes(8, 0))},
                   {"lowest height", kq_bmpbytes(8, 1, INT32_MIN, KqBytes(64, 0))},
                   {"rows of bytes past 64 bits", kq_bmpbytes(24, 0x6B6B6B6B, 0x6B6B6B6B, KqBytes(64, 0))},
                   {"12-byte header of the older layout", kq_bmpbytes(24, 1, 1, {3, 2, 1, 0}, 0, 12)},
                   {"rows missing after the data offset", kq_bmpbytes(24, 3, 2, KqBytes(20, 0), 0, 124, 8)}});
}

TEST_F(KqBitmapForeign, DdsTexturesDecodeTheirTopLevel)
{
    // The codes differ in letter case because the reader has to accept them in any of these
    // spellings. Mode 0 decodes to 24 bits, modes 1 and 2 to 32.
    struct Case {
        const char* code;
        int mode;
        int bits;
    };
    for (const Case& c : {Case{"DXT1", 0, 24}, Case{"dxt3", 1, 32}, Case{"Dxt5", 2, 32}}) {
        kq_tbitmap* source = kq_testpicture(KqPictureKind::alphaedge, 64, 32);
        KqBytes blocks(static_cast<size_t>(kq_bitmap_getkqtcsize(source, c.mode)));
        kq_bitmap_converttokqtc(source, blocks.data(), c.mode);
        kq_tbitmap* expected = kq_bitmap_create("x", 64, 32, c.bits);
        // The blocks lose detail, so the loader is compared with the codec's own decoding of the
        // same blocks and not with the source.
        kq_bitmap_convertfromkqtc(expected, blocks.data(), c.mode);
        blocks.resize(blocks.size() + 40, 0xAB); // the next level, not read
        kq_tbitmap* picture = kq_loadforeign(kq_bitmap_loaddds, "tex/wall.dds", kq_ddsbytes(c.code, 64, 32, blocks));
        ASSERT_NE(picture, nullptr) << c.code;
        // Loaded directly, a DDS is named "kqtc" whatever its file is called.
        EXPECT_STREQ(picture->name, "kqtc");
        EXPECT_EQ(picture->bitpixel, c.bits) << c.code;
        EXPECT_EQ(picture->sizex, 64);
        EXPECT_EQ(picture->sizey, 32);
        EXPECT_EQ(bytesof(picture), bytesof(expected)) << c.code;
        for (kq_tbitmap* p : {source, expected, picture}) kq_bitmap_free(p);
    }
}

TEST_F(KqBitmapForeign, DdsFilesOfOtherKindsOrCutShortAreRefused)
{
    // A 6 x 6 texture touches four 4 x 4 tiles: 32 bytes in "dxt1".
    kq_tbitmap* picture = kq_loadforeign(kq_bitmap_loaddds, "f.dds", kq_ddsbytes("dxt1", 6, 6, KqBytes(32, 0)));
    ASSERT_NE(picture, nullptr);
    kq_bitmap_free(picture);
    expectrefused(kq_bitmap_loaddds, "f.dds",
                  {{"dxt2", kq_ddsbytes("dxt2", 4, 4, KqBytes(16, 0))},
                   {"header size 100", kq_ddsbytes("dxt1", 4, 4, KqBytes(8, 0), 100)},
                   {"blocks cut short", kq_ddsbytes("dxt1", 6, 6, KqBytes(18, 0))},
                   {"height 0", kq_ddsbytes("dxt1", 4, 0, KqBytes(8, 0))}});
}

TEST_F(KqBitmapForeign, LoadingByExtensionReachesEveryReader)
{
    struct Case {
        const char* path;
        KqBytes bytes;
        const char* name;
    };
    const Case cases[] = {
        {"pics/a.iff", kq_iffbytes(2, 1, 8, 0, {1, 2}), "a"},
        {"pics/b.LBM", kq_iffbytes(2, 1, 8, 0, {1, 2}), "b"},
        {"pics/c.pcx", kq_pcxbytes(5, 0, 2, 1, 2, {1, 2}), "c"},
        {"pics/d.bmp", kq_bmpbytes(8, 2, 1, {1, 2, 0, 0}), "d"},
        {"pics/e.tga", kq_tgabytes(2, 24, 2, 1, 0x20, KqBytes(6, 1)), "e"},
        {"pics/f.gif", kq_gifbytes(2, 1, kq_gifdata(2, kq_gifrootcodes({1, 2}, 2), 3)), "f"},
        {"pics/g.dds", kq_ddsbytes("dxt1", 4, 4, KqBytes(8, 0)), "kqtc"},
    };
    for (const Case& c : cases) {
        kq_tbitmap* picture = kq_loadforeign(kq_bitmap_loadall, c.path, c.bytes);
        ASSERT_NE(picture, nullptr) << c.path;
        EXPECT_STREQ(picture->name, c.name);
        // path[5] is the letter after "pics/"; only the DDS, g, is 4 wide, as a whole tile.
        EXPECT_EQ(picture->sizex, c.path[5] == 'g' ? 4 : 2) << c.path;
        kq_bitmap_free(picture);
    }
    // Found through the other extensions, a DDS takes the file's name.
    kq_tbitmap* picture = kq_loadforeign(kq_bitmap_loadall, "pics/g.png", {});
    // With nothing installed under another extension the load fails, which shows that the later
    // success comes from pics/g.dds.
    EXPECT_EQ(picture, nullptr);
    // Index 6 has to stay the DDS row of cases.
    kq_filememory_directinstall("pics/g.dds", cases[6].bytes.data(), static_cast<int>(cases[6].bytes.size()));
    picture = kq_bitmap_loadall("pics/g.png");
    // Uninstalling before the assertion keeps a failure from leaving the file behind for later
    // tests.
    kq_filememory_uninstall("pics/g.dds");
    ASSERT_NE(picture, nullptr);
    EXPECT_STREQ(picture->name, "g");
    kq_bitmap_free(picture);
}

// GIF and TGA store each side in 16 bits: a wider picture is refused with an error and writes
// nothing, while one of the largest width is written.
TEST_F(KqBitmapForeign, WritersRefuseSidesBeyondSixteenBits)
{
    struct Writer {
        int (*save)(kq_tbitmap*, const char*);
        const char* name;
        const char* error;
    };
    for (const Writer& writer : {Writer{kq_bitmap_savegif, "wide.gif", "kq_bitmap_savegif() error"},
                                 Writer{kq_bitmap_savetga, "wide.tga", "kq_bitmap_savetga() error"}}) {
        // 65535 is the largest value 16 bits hold; 70000 would be cut to 70000 - 65536 = 4464.
        for (const int sizex : {65535, 70000}) {
            SCOPED_TRACE(testing::Message() << writer.name << " " << sizex);
            kq_tbitmap* picture = kq_bitmap_create("wide", sizex, 1, 8);
            ASSERT_NE(picture, nullptr);
            kq_filememory_directcreate(writer.name);
            int result = 0;
            // The writer runs inside kq_printed, so its return value leaves through the captured
            // result while the printed text is returned.
            const std::string printed = kq_printed([&] { result = writer.save(picture, writer.name); });
            kq_bitmap_free(picture);
            EXPECT_EQ(result, sizex == 70000 ? -1 : 0);
            // A refused picture must leave the file empty, without even a header.
            EXPECT_EQ(kq_memoryfilebytes(writer.name).empty(), sizex == 70000);
            EXPECT_EQ(printed.find(writer.error) != std::string::npos, sizex == 70000) << printed;
            kq_filememory_uninstall(writer.name);
        }
    }
}
