/*
 * Tests reading and writing pictures: the chunked QLXF format in its several versions, the old
 * flat QUILL files, texture caches, and the choice of format by file extension. Files live in
 * memory under a name: a test creates or installs one, runs the loader or saver, and compares
 * bytes or fields. The free functions assemble chunks by hand, so the expected layout does not
 * depend on the saver being tested. Plug-in loaders and savers are stood in for by small callbacks
 * that record their calls in one shared list, which a test clears before using it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/kq_lowmem.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filechunck.h"
#include "engine/image/kq_bitmap.h"
#include "engine/kernel/kq_plugin.h"
#include "tests/engine/files/kq_chunckbytes.h"
#include "tests/engine/image/kq_bitmap_fixture.h"
#include "tests/support/kq_printed.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The line printed by the chunk reader itself, after the one that names the file and its damage.
constexpr char DAMAGED[] = "kq_bitmap_loadchunck() error: [QLXF] damaged!";

// Moves pictures to and from in-memory files, so that a test can look at the stored bytes or
// supply its own.
class KqBitmapFile : public KqBitmapTest {
protected:
    // The memory file is created before saving and its bytes are taken before it is uninstalled,
    // so the fixed name is free again for the next call.
    static std::string savedbytes(kq_tbitmap* picture)
    {
        kq_filememory_directcreate("out.qlx");
        kq_bitmap_save(picture, "out.qlx");
        std::string bytes = kq_memoryfilebytes("out.qlx");
        kq_filememory_uninstall("out.qlx");
        return bytes;
    }

    static void install(const char* name, const std::string& bytes)
    {
        kq_filememory_directinstall(name, bytes.data(), static_cast<int>(bytes.size()));
    }

    // Returns null when the loader refuses the bytes; otherwise the caller frees the picture. The
    // fixed name "in.qlx" reappears in the damage reports expected further down.
    static kq_tbitmap* loadbytes(const std::string& bytes)
    {
        install("in.qlx", bytes);
        kq_tbitmap* picture = kq_bitmap_load("in.qlx");
        kq_filememory_uninstall("in.qlx");
        return picture;
    }

    // Takes all size bytes, which can be more than the pixels: a flat file's trailer is included.
    static std::string text(const kq_tbitmap* picture)
    {
        return std::string(reinterpret_cast<const char*>(picture->picture), static_cast<size_t>(picture->size));
    }
};

// Joins bare integers with no tags between them, as the old single header chunk stores its fields.
std::string ints(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values) bytes += kq_chunckint(value);
    return bytes;
}

// One integer in a chunk of its own, the form the split header uses.
std::string field(const char* tag, int value) { return kq_chunckbytes(tag, kq_chunckint(value)); }

// The five size fields of the split header.
std::string sizes(int sizex, int sizey, int bits, int crunch, int size)
{
    return field("SIZX", sizex) + field("SIZY", sizey) + field("BITP", bits) + field("PACK", crunch) + field("SIZE", size);
}

// 256 entries of alpha, red, green, blue. Red equals the index, so a misplaced entry shows at
// once; blue keeps only the low byte of n * 3, so entry 100 holds 300 - 256 = 44.
std::string entries(int alpha)
{
    std::string bytes(1024, '\0');
    for (int n = 0; n < 256; ++n) {
        bytes[n * 4] = static_cast<char>(alpha);
        bytes[n * 4 + 1] = static_cast<char>(n);
        bytes[n * 4 + 2] = static_cast<char>(255 - n);
        bytes[n * 4 + 3] = static_cast<char>(n * 3);
    }
    return bytes;
}

// The same colours as entries() but without the alpha byte, for the layouts that store 3 bytes an
// entry.
std::string rgbentries()
{
    std::string bytes(768, '\0');
    for (int n = 0; n < 256; ++n) {
        bytes[n * 3] = static_cast<char>(n);
        bytes[n * 3 + 1] = static_cast<char>(255 - n);
        bytes[n * 3 + 2] = static_cast<char>(n * 3);
    }
    return bytes;
}

// The palette's entries, and whether every RGB565 copy follows its entry.
void expectpalette(kq_tbitmap* picture, int alpha)
{
    // The palette block holds 256 entries of 4 bytes and behind them 256 copies of 2 bytes, 1536
    // bytes in all. The copy is recomputed here from the entry's red, green and blue.
    for (int n = 0; n < 256; ++n) {
        const uint8_t* entry = picture->palette + n * 4;
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_EQ(std::vector<int>(entry, entry + 4), (std::vector<int>{alpha, n, 255 - n, (n * 3) & 255})) << n;
        EXPECT_EQ(kq_le_get16(picture->palette + KQ_BITMAP_PALETTEENTRIES + n * 2),
                  kq_bitmap_pixelconvert24to16(entry[1], entry[2], entry[3])) << n;
    }
}

// Loaders asked by the tests through the registry, and what they were asked.
std::vector<std::string> asked;

// Serves two kinds of call. With a buffer in parameter 1 it is being asked which extension it
// handles, and writes the name there; without one it must load the path in parameter 0. The
// capital letters show that the extension is matched without regard to case.
void* loaderpng(kq_tgelcontainer*, kq_tplugin*)
{
    auto* buffer = static_cast<char*>(kq_plugin_callbackgetvoidparameter(1));
    if (buffer != nullptr) {
        std::strcpy(buffer, "PNG");
        return nullptr;
    }
    const auto* path = static_cast<const char*>(kq_plugin_callbackgetvoidparameter(0));
    asked.push_back(std::string("png ") + path);
    // The new picture passes to the caller of kq_bitmap_loadall, which frees it.
    return kq_bitmap_create("plugin", 2, 2, 8);
}

// Claims the same extension as loaderpng but loads nothing, so a test can tell which of the two
// was asked and whether the other is tried after a failure.
void* loaderpng2(kq_tgelcontainer*, kq_tplugin*)
{
    auto* buffer = static_cast<char*>(kq_plugin_callbackgetvoidparameter(1));
    if (buffer != nullptr) {
        std::strcpy(buffer, "png");
        return nullptr;
    }
    asked.push_back("second");
    return nullptr;
}

// The saver's protocol is like the loader's, but the extension buffer is parameter 2, since the
// picture and the path take the first two places.
int saverpng(kq_tgelcontainer*, kq_tplugin*)
{
    auto* buffer = static_cast<char*>(kq_plugin_callbackgetvoidparameter(2));
    if (buffer != nullptr) {
        std::strcpy(buffer, "png");
        return 0;
    }
    const auto* picture = static_cast<const kq_tbitmap*>(kq_plugin_callbackgetvoidparameter(0));
    // Only the request is noted and nothing is written, so the target file stays empty.
    asked.push_back(std::string(picture->name) + " to " + static_cast<const char*>(kq_plugin_callbackgetvoidparameter(1)));
    return 0;
}

}  // namespace

TEST_F(KqBitmapFile, AnEightBitPictureIsWrittenFieldByField)
{
    kq_tbitmap* picture = picturewith(2, 1, 8, {7, 9});
    kq_bitmap_setname(picture, "ab");
    // The string from entries() lives until the end of this statement, so the pointer is good for
    // the duration of the call and no longer.
    kq_bitmap_setallpalette(picture, reinterpret_cast<const uint8_t*>(entries(255).data()));
    const std::string expected =
        kq_chunckbytes("QLXF", field("VERS", 6400) + kq_chunckbytes("NAME", kq_chunckpacked("ab")) + sizes(2, 1, 8, 0, 2) +
                                   kq_chunckbytes("PALE", kq_chunckpack(entries(255), 3)) + kq_chunckbytes("PICT", "\x07\x09"));
    // Comparing the whole file fixes the order of the chunks as well as their contents, including
    // the name and palette being packed while the unpacked picture's pixels are stored plain.
    EXPECT_EQ(savedbytes(picture), expected);
    kq_bitmap_free(picture);
}

// Sizes 6 x 5 give 30, 60, 90 and 120 bytes for the four depths.
TEST_F(KqBitmapFile, EveryDepthRoundTrips)
{
    for (int bits : {8, 16, 24, 32}) {
        const Bytes pixels = mixedbytes(static_cast<size_t>(6 * 5 * bits / 8));
        kq_tbitmap* picture = picturewith(6, 5, bits, pixels);
        kq_bitmap_setname(picture, "round trip");
        // The palette is set at each depth, so the deeper pictures show that theirs is left out of
        // the file and comes back as zeros.
        kq_bitmap_setallpalette(picture, reinterpret_cast<const uint8_t*>(entries(40).data()));
        const std::string bytes = savedbytes(picture);
        EXPECT_EQ(bytes.find("PALE") != std::string::npos, bits == 8) << bits;
        kq_tbitmap* back = loadbytes(bytes);
        ASSERT_NE(back, nullptr) << bits;
        EXPECT_STREQ(back->name, "round trip");
        EXPECT_EQ(std::vector<int>({back->sizex, back->sizey, back->bitpixel, back->crunch}), std::vector<int>({6, 5, bits, 0}));
        EXPECT_EQ(bytesof(back), pixels);
        if (bits == 8)
            expectpalette(back, 40);
        else
            EXPECT_EQ(Bytes(back->palette, back->palette + KQ_BITMAP_PALETTESIZE), Bytes(KQ_BITMAP_PALETTESIZE, 0));
        kq_bitmap_free(back);
        kq_bitmap_free(picture);
    }
}

TEST_F(KqBitmapFile, PackedPicturesStayPackedWithTheirMethod)
{
    for (int method = 1; method <= 5; ++method) {
        const Bytes pixels = mixedbytes(8 * 8 * 3);
        kq_tbitmap* picture = picturewith(8, 8, 24, pixels);
        kq_bitmap_crunch(picture, method);
        kq_tbitmap* back = loadbytes(savedbytes(picture));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->crunch, method);
        // The packed bytes are compared before unpacking: the loader must hand over what was
        // stored, not unpack it or pack it anew.
        EXPECT_EQ(bytesof(back), bytesof(picture));
        kq_bitmap_decrunch(back);
        EXPECT_EQ(bytesof(back), pixels) << method;
        kq_bitmap_free(back);
        kq_bitmap_free(picture);
    }
}

TEST_F(KqBitmapFile, OlderVersionsReadTheirOwnLayouts)
{
    // Without "VERS": version 1280, one "HEAD" chunk whose name keeps 15 characters.
    kq_tbitmap* picture = loadbytes(kq_chunckbytes(
        "QLXF", kq_chunckbytes("HEAD", "abcdefghijklmnop" + ints({99, 2, 1, 8, 0, 2})) + kq_chunckbytes("PALE", rgbentries()) +
                    kq_chunckbytes("PICT", "\x01\x02")));
    ASSERT_NE(picture, nullptr);
    EXPECT_STREQ(picture->name, "abcdefghijklmno");
    EXPECT_EQ(std::vector<int>({picture->sizex, picture->sizey, picture->bitpixel, picture->size}), std::vector<int>({2, 1, 8, 2}));
    // These entries carry no alpha, and this version gives them 0; the flat files further down
    // give 255 instead.
    expectpalette(picture, 0);
    kq_bitmap_free(picture);

    // 1285: split fields, a 512-byte name field, 3-byte palette entries with alpha 0.
    picture = loadbytes(kq_chunckbytes("QLXF", field("VERS", 1285) + kq_chunckbytes("NAME", kq_chunckfield("old")) +
                                                   sizes(1, 1, 8, 0, 1) + kq_chunckbytes("PALE", rgbentries()) +
                                                   kq_chunckbytes("PICT", "\x05")));
    ASSERT_NE(picture, nullptr);
    EXPECT_STREQ(picture->name, "old");
    expectpalette(picture, 0);
    kq_bitmap_free(picture);

    // 6000: the whole palette block as it was in memory, copies included, even stale ones.
    std::string block = entries(9) + std::string(512, '\x5A');
    picture = loadbytes(kq_chunckbytes("QLXF", field("VERS", 6000) + kq_chunckbytes("NAME", kq_chunckfield("mid")) +
                                                   sizes(1, 1, 8, 0, 1) + kq_chunckbytes("PALE", block) + kq_chunckbytes("PICT", "\x05")));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(picture->palette), KQ_BITMAP_PALETTESIZE), block);
    kq_bitmap_free(picture);

    // 6226: a counted name; one too long for the field keeps its first 511 characters.
    for (const std::string& name : {std::string("counted"), std::string(600, 'c')}) {
        picture = loadbytes(kq_chunckbytes("QLXF", field("VERS", 6226) + kq_chunckbytes("NAME", kq_chunckint(int(name.size())) + name) +
                                                       sizes(1, 1, 24, 0, 3) + kq_chunckbytes("PICT", "abc")));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(std::string(picture->name), name.substr(0, 511));
        kq_bitmap_free(picture);
    }
}

TEST_F(KqBitmapFile, AnEmptyStoredNameReadsAsNullPicture)
{
    kq_tbitmap* picture = kq_bitmap_create("", 1, 1, 16);
    kq_tbitmap* back = loadbytes(savedbytes(picture));
    ASSERT_NE(back, nullptr);
    // The saved name was empty, so the replacement is made on the way through the file.
    EXPECT_STREQ(back->name, "Null_picture");
    kq_bitmap_free(back);
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapFile, MissingChunksGiveNullSilently)
{
    const std::string pict = kq_chunckbytes("PICT", "abc");
    const std::string name = kq_chunckbytes("NAME", kq_chunckpacked("n"));
    // In order: a foreign outer tag, no height, no name, an 8-bit picture without its palette, no
    // pixels, and neither a version nor the old header.
    const std::string cases[] = {
        kq_chunckbytes("QLXZ", field("VERS", 6400) + name + sizes(1, 1, 24, 0, 3) + pict),
        kq_chunckbytes("QLXF", field("VERS", 6400) + name + field("SIZX", 1) + field("BITP", 24) + field("PACK", 0) +
                                   field("SIZE", 3) + pict),
        kq_chunckbytes("QLXF", field("VERS", 6400) + sizes(1, 1, 24, 0, 3) + pict),
        kq_chunckbytes("QLXF", field("VERS", 6400) + name + sizes(1, 1, 8, 0, 1) + kq_chunckbytes("PICT", "a")),
        kq_chunckbytes("QLXF", field("VERS", 6400) + name + sizes(1, 1, 24, 0, 3)),
        kq_chunckbytes("QLXF", kq_chunckbytes("PICT", "abc")),
    };
    for (const std::string& bytes : cases) {
        // Something absent gives null with no output, whereas a field that is present but wrong
        // gives a report, as the next test shows.
        EXPECT_EQ(kq_printed([&] { EXPECT_EQ(loadbytes(bytes), nullptr); }), "");
    }
}

// A damaged picture is refused with two lines: the file named with its damage, then the reader's.
TEST_F(KqBitmapFile, DamagedFieldsAreRefusedWithAReport)
{
    const std::string name = kq_chunckbytes("NAME", kq_chunckpacked("n"));
    // An 8-bit picture without this chunk would be turned down silently as incomplete, and the
    // case of too few packed bytes would not reach its report.
    const std::string palette = kq_chunckbytes("PALE", kq_chunckpack(entries(0), 3));
    auto qlxf = [&](int version, const std::string& body) {
        return kq_chunckbytes("QLXF", field("VERS", version) + name + body);
    };
    // Sizes, depth, packing method and byte counts are each put out of range in turn. For 65536 x
    // 65536 the number of pixels is 2 to the 32nd, which wraps to 0 in 32 bits. A plain 2 x 1
    // picture at 24 bits needs 6 bytes and has 3. The last three cases damage the palette as each
    // version stores it: 1024 bytes packed, 1536 plain, or 768 without alpha.
    const struct {
        std::string bytes;
        const char* damage;
    } cases[] = {
        {qlxf(6400, sizes(0, 1, 24, 0, 3) + kq_chunckbytes("PICT", "abc")), "a picture of 0 x 1 at 24 bits in 3 bytes packed by 0"},
        {qlxf(6400, sizes(1, -5, 24, 0, 3) + kq_chunckbytes("PICT", "abc")), "a picture of 1 x -5 at 24 bits in 3 bytes packed by 0"},
        {qlxf(6400, sizes(1, 1, 12, 0, 3) + kq_chunckbytes("PICT", "abc")), "a picture of 1 x 1 at 12 bits in 3 bytes packed by 0"},
        {qlxf(6400, sizes(1, 1, 24, 11, 3) + kq_chunckbytes("PICT", "abc")), "a picture of 1 x 1 at 24 bits in 3 bytes packed by 11"},
        {qlxf(6400, sizes(1, 1, 24, -1, 3) + kq_chunckbytes("PICT", "abc")), "a picture of 1 x 1 at 24 bits in 3 bytes packed by -1"},
        {qlxf(6400, sizes(65536, 65536, 32, 0, 3) + kq_chunckbytes("PICT", "abc")),
         "a picture of 65536 x 65536 at 32 bits in 3 bytes packed by 0"},
        {qlxf(6400, sizes(2, 1, 24, 0, 3) + kq_chunckbytes("PICT", "abc")), "a picture of 2 x 1 at 24 bits in 3 bytes packed by 0"},
        {qlxf(6400, sizes(1, 1, 24, 0, 0) + kq_chunckbytes("PICT", "")), "a picture of 1 x 1 at 24 bits in 0 bytes packed by 0"},
        {qlxf(6400, sizes(1, 1, 24, 0, 30) + kq_chunckbytes("PICT", "abc")), "[SIZE] claims 30 bytes, 3 there"},
        {qlxf(6400, sizes(100, 100, 8, 1, 2) + palette + kq_chunckbytes("PICT", "ab")),
         "a picture of 100 x 100 at 8 bits in 2 bytes packed by 1"},
        {qlxf(6400, sizes(1, 1, 8, 0, 1) + kq_chunckbytes("PALE", "\xFF\xFF\xFF") + kq_chunckbytes("PICT", "a")),
         "a block of 3 bytes does not give its 1024"},
        {qlxf(6000, sizes(1, 1, 8, 0, 1) + kq_chunckbytes("PALE", std::string(1000, '\0')) + kq_chunckbytes("PICT", "a")),
         "[PALE] claims 1536 bytes, 1000 there"},
        {qlxf(1285, sizes(1, 1, 8, 0, 1) + kq_chunckbytes("PALE", std::string(700, '\0')) + kq_chunckbytes("PICT", "a")),
         "[PALE] claims 768 bytes, 700 there"},
    };
    for (const auto& c : cases) {
        // The inner check covers the null result while the outer one compares the printed text, so
        // both lines must appear exactly, in this order and with nothing more.
        EXPECT_EQ(kq_printed([&] { EXPECT_EQ(loadbytes(c.bytes), nullptr); }),
                  std::string("in.qlx damaged: ") + c.damage + "!\n" + DAMAGED + "\n");
    }
}

// A 16384 x 16384 frame-coded picture needs a byte per 8 x 8 block at least: a file of about a
// hundred bytes storing four bytes of either frame method is refused before its 512 MiB are
// allocated.
TEST_F(KqBitmapFile, FrameCodedPicturesLargerThanTheirStoredBytesCanCodeAreRefused)
{
    for (int method : {9, 10}) {
        // There are 2048 x 2048 blocks, so at least 4194304 bytes would be needed against the 4
        // stored. The explicit length keeps the zero bytes, since the literal alone would end at
        // the first of them.
        const std::string bytes = kq_chunckbytes(
            "QLXF", field("VERS", 6400) + kq_chunckbytes("NAME", kq_chunckpacked("n")) +
                        sizes(16384, 16384, 16, method, 4) + kq_chunckbytes("PICT", std::string("\x00\x01\x00\x00", 4)));
        // Taken before loading as the base for the peak check below.
        const uint32_t used = kq_lowmem_getused();
        EXPECT_EQ(kq_printed([&] { EXPECT_EQ(loadbytes(bytes), nullptr); }),
                  "in.qlx damaged: a picture of 16384 x 16384 at 16 bits in 4 bytes packed by " + std::to_string(method) +
                      "!\n" + DAMAGED + "\n")
            << method;
        // The peak is measured rather than the present use, because a large block allocated and
        // released again before the refusal would show only there.
        EXPECT_LT(kq_lowmem_getmaxused() - used, 1u << 20) << method;
    }
}

TEST_F(KqBitmapFile, PicturesAreFoundInsideAnOpenChunkFile)
{
    kq_tbitmap* first = picturewith(1, 1, 24, {1, 2, 3});
    kq_tbitmap* second = picturewith(1, 1, 32, {4, 5, 6, 7});
    kq_filememory_directcreate("list.bin");
    // Mode 0 opens for writing here and mode 1 for reading further down.
    int handle = openhandle("list.bin", 0);
    kq_filechunck_openwrite(handle, "BITM");
    kq_filechunck_writeint(handle, 2);
    kq_bitmap_savechunck(first, handle);
    kq_bitmap_savechunck(second, handle);
    kq_filechunck_close(handle);
    // Written after the list chunk is closed, so it stands behind the list and not inside it.
    kq_bitmap_savechunck(nullptr, handle);
    kq_file_close(handle);
    const std::string bytes = kq_memoryfilebytes("list.bin");
    const int end = static_cast<int>(bytes.size());
    // A null picture still leaves its mark: a chunk with the tag and a length but no contents, 8
    // bytes long.
    EXPECT_EQ(bytes.substr(bytes.size() - 8), kq_chunckbytes("QLXF", ""));

    // A list chunk holds a count, then the pictures: each is searched from past the one before.
    handle = openhandle("list.bin", 1);
    ASSERT_GE(kq_filechunck_openread(handle, end, "BITM", 0), 0);
    kq_tbitmap* one = kq_bitmap_loadchunck(handle, end, 4);
    // The file starts with the list's tag and length (bytes 0 to 7), the count (8 to 11) and the
    // first picture's tag (12 to 15), so byte 16 is where that picture's length is stored.
    kq_tbitmap* two = kq_bitmap_loadchunck(handle, end, 4 + static_cast<int>(kq_le_get32(bytes.data() + 16)));
    kq_filechunck_close(handle);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(bytesof(one), (Bytes{1, 2, 3}));
    EXPECT_EQ(bytesof(two), (Bytes{4, 5, 6, 7}));
    // The empty chunk of a null picture reads as no picture.
    const int last = end - 8;
    // The start is now the file offset of the last 8 bytes, as the list chunk has been closed.
    // Nothing may be printed, because an empty chunk counts as missing and not as damaged.
    EXPECT_EQ(kq_printed([&] { EXPECT_EQ(kq_bitmap_loadchunck(handle, end, last), nullptr); }), "");
    kq_file_close(handle);
    kq_filememory_uninstall("list.bin");
    for (kq_tbitmap* picture : {first, second, one, two}) kq_bitmap_free(picture);
}

TEST_F(KqBitmapFile, OldFlatFilesRoundTripWithTheirTrailer)
{
    kq_tbitmap* picture = picturewith(5, 3, 8, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
    kq_bitmap_setallpalette(picture, reinterpret_cast<const uint8_t*>(entries(0).data()));
    kq_filememory_directcreate("pics/old.qly");
    kq_bitmap_saveqly(picture, "pics/old.qly");
    const std::string bytes = kq_memoryfilebytes("pics/old.qly");
    // 50 bytes of header, 768 of palette, 15 pixels and 14 of trailer.
    ASSERT_EQ(bytes.size(), 847u);
    // The dimensions are stored less one as four hexadecimal digits: 5 x 3 becomes 0004*0002.
    EXPECT_EQ(bytes.substr(0, 50), "QUILL 0004*0002 00FF NC 00000000" + std::string(17, ' ') + "\x1A");
    EXPECT_EQ(bytes.substr(50, 768), rgbentries());
    EXPECT_EQ(bytes.substr(833), "X_Brivane_Tolk");

    kq_tbitmap* back = kq_bitmap_loadqly("pics/old.qly");
    ASSERT_NE(back, nullptr);
    // The format has no name field, so the name is taken from the path without its folder and
    // extension.
    EXPECT_STREQ(back->name, "old");
    EXPECT_EQ(std::vector<int>({back->sizex, back->sizey, back->bitpixel, back->crunch, back->size}),
              std::vector<int>({5, 3, 8, 0, 29}));
    EXPECT_EQ(text(back), bytes.substr(818));
    // The picture was saved with alpha 0, but the file holds only three bytes an entry, and
    // loading makes them opaque.
    expectpalette(back, 255);
    kq_filememory_uninstall("pics/old.qly");
    kq_bitmap_free(back);
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapFile, OldFlatHeadersReadInEitherCaseAndPacked)
{
    const std::string palette(768, '\x11');
    // The 23 characters and 27 spaces fill the 50-byte header. 000A is 10, so the width is 11;
    // with a height of 2 that takes 22 pixels. No trailer follows, and none is needed.
    install("upper.qly", "quill 000A*0001 00ff nc" + std::string(27, ' ') + palette + std::string(22, 'p'));
    kq_tbitmap* picture = kq_bitmap_loadqly("upper.qly");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(std::vector<int>({picture->sizex, picture->sizey, picture->crunch, picture->size}), std::vector<int>({11, 2, 0, 22}));
    kq_bitmap_free(picture);

    // "FC": the pixels packed with method 1.
    const std::string packed = kq_chunckpack(std::string(12, 'z'), 1);
    // 0003*0002 means 4 x 3, matching the 12 pixels that were packed.
    install("packed.qly", "QUILL 0003*0002 00FF Fc" + std::string(27, ' ') + palette + packed);
    picture = kq_bitmap_loadqly("packed.qly");
    ASSERT_NE(picture, nullptr);
    // Checked before any pixel is read, while the picture is still packed.
    EXPECT_EQ(picture->crunch, 1);
    EXPECT_EQ(argbat(picture, 3, 2)[1], 0x11);
    // The bytes are plain by now, since reading the pixel above needed the picture unpacked;
    // exchanging the two checks would compare packed data.
    EXPECT_EQ(text(picture), std::string(12, 'z'));
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapFile, OldFlatFilesThatAreNotOrAreShortAreRefused)
{
    const std::string palette(768, '\0');
    const std::string rest(27, ' ');
    // In order: another signature, another value in the third field, a palette of 700 bytes
    // instead of 768, 99 pixels where 10 x 10 needs 100, and 2 packed bytes for a 256 x 256
    // picture.
    const std::string cases[] = {
        "QUILX 0001*0001 00FF NC" + rest + palette + "abcd",
        "QUILL 0001*0001 0FFF NC" + rest + palette + "abcd",
        "QUILL 0001*0001 00FF NC" + rest + palette.substr(0, 700),
        "QUILL 0009*0009 00FF NC" + rest + palette + std::string(99, 'a'),
        "QUILL 00FF*00FF 00FF FC" + rest + palette + "ab",
    };
    for (const std::string& bytes : cases) {
        install("bad.qly", bytes);
        EXPECT_EQ(kq_bitmap_loadqly("bad.qly"), nullptr) << bytes.substr(0, 23);
        kq_filememory_uninstall("bad.qly");
    }
    EXPECT_EQ(kq_bitmap_loadqly("missing.qly"), nullptr);
}

TEST_F(KqBitmapFile, OldFlatFilesAreWrittenAtEightBits)
{
    kq_tbitmap* picture = picturewith(2, 1, 24, {200, 10, 10, 10, 10, 200});
    kq_bitmap_crunch(picture, 2);
    kq_filememory_directcreate("deep.qly");
    kq_bitmap_saveqly(picture, "deep.qly");
    // The reduction to 8 bits must not touch the caller's picture, which keeps both its depth and
    // its packing.
    EXPECT_EQ(picture->bitpixel, 24);
    EXPECT_EQ(picture->crunch, 2);
    kq_tbitmap* back = kq_bitmap_loadqly("deep.qly");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->size, 2 + 14);
    // The two colours must get different entries; the checks after it allow each main channel to
    // be off by 3, since fitting colours into a palette need not be exact.
    EXPECT_NE(back->picture[0], back->picture[1]);
    EXPECT_LE(std::abs(argbat(back, 0, 0)[1] - 200), 3);
    EXPECT_LE(std::abs(argbat(back, 1, 0)[3] - 200), 3);
    kq_filememory_uninstall("deep.qly");
    kq_bitmap_free(back);
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapFile, LoadingByExtensionFallsBackToTheOtherFiles)
{
    kq_tbitmap* picture = picturewith(1, 1, 24, {1, 2, 3});
    kq_bitmap_setname(picture, "stored");
    kq_filememory_directcreate("pics/cat.qlx");
    kq_bitmap_save(picture, "pics/cat.qlx");
    kq_filememory_directcreate("pics/dog.qly");
    kq_bitmap_saveqly(picture, "pics/dog.qly");

    // Only the first path names the file exactly. The others differ in case, have an extension
    // with no such file, or have none, and must still end at cat.qlx. The name "stored" proves it,
    // because it exists only inside that file.
    for (const char* path : {"pics/cat.qlx", "pics/CAT.QLX", "pics/cat.bmp", "pics/cat.xyz", "pics/cat"}) {
        kq_tbitmap* back = kq_bitmap_loadall(path);
        ASSERT_NE(back, nullptr) << path;
        EXPECT_STREQ(back->name, "stored") << path;
        kq_bitmap_free(back);
    }
    // There is neither a dog.tga nor a dog.qlx, so the search goes on to the flat file. The name
    // from the path, the 8 bits and the 14 trailer bytes confirm the source.
    kq_tbitmap* dog = kq_bitmap_loadall("pics/dog.tga");
    ASSERT_NE(dog, nullptr);
    EXPECT_STREQ(dog->name, "dog");
    EXPECT_EQ(dog->bitpixel, 8);
    EXPECT_EQ(dog->size, 1 + 14);
    kq_bitmap_free(dog);
    EXPECT_EQ(kq_bitmap_loadall("pics/bird.qlx"), nullptr);
    kq_filememory_uninstall("pics/cat.qlx");
    kq_filememory_uninstall("pics/dog.qly");
    kq_bitmap_free(picture);
}

// A texture cache written for a picture reads back as the picture: at 24 bits from its 24-bit
// form, with alpha from its 32-bit one.
TEST_F(KqBitmapFile, TextureCachesRoundTripThroughLoadingByExtension)
{
    for (const int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        // Mixed bytes give the 32-bit picture varying alphas, so losing the alpha channel would be
        // noticed.
        kq_tbitmap* picture = picturewith(8, 8, bits, mixedbytes(static_cast<size_t>(8 * 8 * bits / 8)));
        kq_filememory_directcreate("tex/stone.txc");
        kq_bitmap_saveall(picture, "tex/stone.txc");
        ASSERT_EQ(kq_memoryfilebytes("tex/stone.txc").substr(0, 4), "TXCH");
        kq_tbitmap* back = kq_bitmap_loadall("tex/stone.txc");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->sizex, 8);
        EXPECT_EQ(back->sizey, 8);
        EXPECT_EQ(back->bitpixel, bits);
        // The comparison is exact: the form the picture is read from must keep each byte, with no
        // loss from texture compression.
        EXPECT_EQ(bytesof(back), bytesof(picture));
        kq_bitmap_free(back);
        kq_filememory_uninstall("tex/stone.txc");
        kq_bitmap_free(picture);
    }
    EXPECT_EQ(kq_bitmap_loadtxc("tex/none.txc"), nullptr);
}

// A missing file falls back to the cache of the same name after the old flat file and before the
// foreign files.
TEST_F(KqBitmapFile, LoadingFallsBackToATextureCacheInItsPlace)
{
    // The two pictures differ in depth and contents, so the result tells which file was read.
    kq_tbitmap* cached = picturewith(8, 8, 24, Bytes(8 * 8 * 3, 9));
    kq_tbitmap* flat = picturewith(8, 8, 8, Bytes(8 * 8, 3));
    kq_filememory_directcreate("tex/wall.txc");
    kq_bitmap_savetxc(cached, "tex/wall.txc");
    kq_filememory_directcreate("tex/wall.tga");
    kq_bitmap_savetga(flat, "tex/wall.tga");

    kq_tbitmap* back = kq_bitmap_loadall("tex/wall.qlx");
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->name, "wall");
    // A wall.tga holding the 8-bit picture is there too, so getting the 24-bit one shows that the
    // cache comes first.
    EXPECT_EQ(bytesof(back), bytesof(cached));
    kq_bitmap_free(back);

    kq_filememory_directcreate("tex/wall.qly");
    kq_bitmap_saveqly(flat, "tex/wall.qly");
    back = kq_bitmap_loadall("tex/wall.qlx");
    ASSERT_NE(back, nullptr);
    // The cache is still in place, and it was preferred to the .tga above, so 8 bits can now come
    // only from the flat file.
    EXPECT_EQ(back->bitpixel, 8);
    kq_bitmap_free(back);
    for (const char* name : {"tex/wall.txc", "tex/wall.tga", "tex/wall.qly"}) kq_filememory_uninstall(name);
    kq_bitmap_free(flat);
    kq_bitmap_free(cached);
}

TEST_F(KqBitmapFile, OtherExtensionsGoToTheLastRegisteredPlugIn)
{
    asked.clear();
    kq_plugin_callbackinsert("kq_bitmap_extensionload", loaderpng);
    kq_tbitmap* picture = kq_bitmap_loadall("art/sky.png");
    ASSERT_NE(picture, nullptr);
    EXPECT_STREQ(picture->name, "plugin");
    // No plug-in claims this extension and no other file of that name is there. The list compared
    // below has one entry, so the loader was not asked to load it.
    EXPECT_EQ(kq_bitmap_loadall("art/sky.jpg"), nullptr);
    kq_bitmap_free(picture);
    EXPECT_EQ(asked, (std::vector<std::string>{"png art/sky.png"}));

    asked.clear();
    kq_plugin_callbackinsert("kq_bitmap_extensionload", loaderpng2);
    // The newer plug-in takes over the extension, and its null is final: the first loader, which
    // would have returned a picture, is not tried.
    EXPECT_EQ(kq_bitmap_loadall("art/sky.png"), nullptr);
    EXPECT_EQ(asked, (std::vector<std::string>{"second"}));
}

TEST_F(KqBitmapFile, SavingByExtension)
{
    kq_tbitmap* picture = picturewith(1, 1, 8, {4});
    kq_bitmap_setname(picture, "pic");
    // No save extension: a QLXF file under the very path.
    kq_filememory_directcreate("x.png");
    kq_bitmap_saveall(picture, "x.png");
    kq_tbitmap* back = kq_bitmap_load("x.png");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(bytesof(back), (Bytes{4}));
    kq_bitmap_free(back);
    kq_filememory_uninstall("x.png");

    kq_filememory_directcreate("x.QLY");
    // The capital letters check that the extension is compared without regard to case when saving
    // too.
    kq_bitmap_saveall(picture, "x.QLY");
    EXPECT_EQ(kq_memoryfilebytes("x.QLY").substr(0, 6), "QUILL ");
    kq_filememory_uninstall("x.QLY");

    asked.clear();
    kq_plugin_callbackinsert("kq_bitmap_extensionsave", saverpng);
    kq_filememory_directcreate("y.png");
    kq_bitmap_saveall(picture, "y.png");
    // A null picture must not reach the saver, which would read its name; the single entry in the
    // list confirms it.
    kq_bitmap_saveall(nullptr, "y.png");
    EXPECT_EQ(asked, (std::vector<std::string>{"pic to y.png"}));
    // Once a plug-in takes the save, no QLXF file is written in addition.
    EXPECT_EQ(kq_memoryfilebytes("y.png"), "");
    kq_filememory_uninstall("y.png");
    kq_bitmap_free(picture);
}

TEST_F(KqBitmapFile, CodecPackedPicturesReadBackPackedAndDecodeAlike)
{
    for (int method = 6; method <= 10; ++method) {
        // 10 x 9 is not a multiple of 8 in either direction, so these methods also have to deal
        // with incomplete blocks at the edges.
        kq_tbitmap* picture = picturewith(10, 9, 32, mixedbytes(10 * 9 * 4));
        kq_bitmap_crunch(picture, method);
        kq_tbitmap* back = loadbytes(savedbytes(picture));
        ASSERT_NE(back, nullptr) << method;
        EXPECT_EQ(back->crunch, method);
        // Compared with the packed picture and not with 32, which leaves room for a method that
        // changes the depth when packing.
        EXPECT_EQ(back->bitpixel, picture->bitpixel);
        EXPECT_EQ(bytesof(back), bytesof(picture));
        kq_bitmap_decrunch(back);
        kq_bitmap_decrunch(picture);
        // Both sides are unpacked copies of the same packed bytes. The original pixels are not
        // used, so the test does not require these methods to be lossless.
        EXPECT_EQ(bytesof(back), bytesof(picture)) << method;
        kq_bitmap_free(back);
        kq_bitmap_free(picture);
    }
}
