// Texture generation and the texture cache: each type's depth and byte order, the request order
// (memory, cache file, generation) with the masks' stored types, the ".txc" file's bytes, and its
// damaged forms. A cache file that answers is told from generation by repainting the picture after
// the file was written: the file keeps the old pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/image/kq_bitmap_codec.h"
#include "tests/engine/scene/kq_material3d_fixture.h"

namespace {

using Batches = std::vector<std::pair<int, int>>; // (type, side) of each stored texture, in order

// Fixture for generated textures and their cache. A request goes through request, which returns
// depth and bytes and frees the texture, and the expected answer comes from generated, which skips
// the cache. repaint changes the picture between requests: an answer that still matches the old
// pixels came from memory or from a file. txcbytes and the chunk helpers build whole cache files
// for comparison or for the reader to load.
class KqMaterialCache : public KqMaterialTest {
protected:
    // The file name comes from the picture's name, which is "wall" unless a test gives another
    // one.
    static constexpr const char* kFile = "textures/wall.txc";

    void SetUp() override
    {
        KqMaterialTest::SetUp();
        // The directory exists from the start but is not yet chosen, so no cache file is used
        // until a test calls kq_material3d_setcachedtexturedirectory.
        std::filesystem::create_directories(std::filesystem::path(disc.path()) / "textures");
    }

    // The framework's settings.
    static void framework()
    {
        kq_material3d_setcachedtexturedirectory("textures");
        // Indexed by texture type: types 2 and 6 are not stored, the other types up to 7 may be.
        const int masks[] = {1, 1, 0, 1, 1, 1, 0, 1};
        for (int type = 0; type < 8; ++type) kq_material3d_setcachedtexturedirectorymask(type, masks[type]);
    }

    // Every pixel byte of the picture changed; the name stays.
    static void repaint(kq_tmaterial3d* m)
    {
        // Unpacking comes first, because changing packed bytes would damage the packed data
        // instead of recolouring pixels. The exclusive or with a nonzero value then changes each
        // byte for certain.
        kq_bitmap_crunch(m->bitmap, 0);
        for (int i = 0; i < m->bitmap->size; ++i) m->bitmap->picture[i] = static_cast<uint8_t>(m->bitmap->picture[i] ^ 0x5A);
    }

    // The texture generated from a picture, as its bytes.
    static std::vector<uint8_t> generated(kq_tbitmap* source, int type, int side)
    {
        // The material may be null when a picture is given, so this result depends on the picture,
        // type and side alone.
        kq_tbitmap* texture = kq_material3d_generatetexture(nullptr, source, type, side);
        std::vector<uint8_t> bytes = bytesof(texture);
        kq_bitmap_free(texture);
        return bytes;
    }

    // The answer to a request, as its depth and bytes.
    static std::pair<int, std::vector<uint8_t>> request(kq_tmaterial3d* m, int type, int side)
    {
        kq_tbitmap* texture = kq_material3d_getcachedtexture(m, type, side);
        EXPECT_NE(texture, nullptr) << "type " << type;
        if (texture == nullptr) return {};
        // The depth is kept beside the bytes, since two textures of different depth can have the
        // same byte count at different sides.
        std::pair<int, std::vector<uint8_t>> answer{texture->bitpixel, bytesof(texture)};
        kq_bitmap_free(texture);
        return answer;
    }

    // A cache file as the writer lays it out, from the textures of the picture.
    std::string txcbytes(kq_tbitmap* source, int alpha, const Batches& batches)
    {
        // The order has to match the writer exactly, because tests compare whole files: version,
        // alpha flag, then one BTCH per texture with type, side and picture. The batches follow
        // the order of the list.
        std::string content = kq_chunckbytes("VERS", ints({6400})) + kq_chunckbytes("ALPH", ints({alpha}));
        for (const auto& [type, side] : batches) {
            kq_tbitmap* texture = kq_material3d_generatetexture(nullptr, source, type, side);
            content += kq_chunckbytes("BTCH", kq_chunckbytes("TYPE", ints({type})) +
                                                  kq_chunckbytes("SIZE", ints({side})) + picturechunk(texture));
            kq_bitmap_free(texture);
        }
        return kq_chunckbytes("TXCH", content);
    }

    // A texture picture's chunk as stored in a hand-built file.
    std::string storedpicture(int sizex, int bits) { return picturechunkof(picture(sizex, sizex, bits)); }

    // Takes over the picture and frees it once its chunk is made, so a temporary can be passed in.
    std::string picturechunkof(kq_tbitmap* made)
    {
        std::string bytes = picturechunk(made);
        kq_bitmap_free(made);
        return bytes;
    }
};

TEST_F(KqMaterialCache, EachTypeHasItsDepthByteOrderAndSide)
{
    kq_tbitmap* source = picture(4, 4, 32, true);
    // In a picture 4 pixels wide, pixel (1, 1) has index 1 * 4 + 1 = 5, at four bytes each. The
    // same index 5 is used below with the other pixel sizes.
    const uint8_t* p = source->picture + 4 * 5; // pixel (1, 1): A, R, G, B
    const uint8_t a = p[0], r = p[1], g = p[2], b = p[3];
    const int rgb565 = kq_bitmap_pixelconvert24to16(r, g, b);
    // The alpha forms through the picture module's own converters, from the A, R, G, B bytes or
    // from the rotated R, G, B, A bytes.
    auto argb16 = [&](bool rotated, void (*convert)(kq_tbitmap*)) {
        kq_tbitmap* copy = kq_bitmap_copy(source);
        // Each group of four bytes moves left by one, with A going to the end: A, R, G, B becomes
        // R, G, B, A.
        if (rotated)
            for (int i = 0; i < copy->size; i += 4) std::rotate(copy->picture + i, copy->picture + i + 1, copy->picture + i + 4);
        convert(copy);
        const std::vector<uint8_t> pixel(copy->picture + 2 * 5, copy->picture + 2 * 5 + 2);
        kq_bitmap_free(copy);
        return pixel;
    };
    const std::vector<uint8_t> argb4444 = argb16(false, kq_bitmap_converttoargb16);
    const std::vector<uint8_t> rotated4444 = argb16(true, kq_bitmap_converttoargb16);
    // Types 10, 11 and 12 are types 3, 4 and 8 with the two bytes of each pixel swapped. Types 7
    // and 9 hold the same four channels with alpha first or last.
    struct Case {
        int type, bits;
        std::vector<uint8_t> pixel; // bytes of pixel (1, 1); empty for the block types
    } cases[] = {
        {0, 8, {}},
        {3, 16, {uint8_t(rgb565), uint8_t(rgb565 >> 8)}},
        {4, 16, argb4444},
        {5, 16, argb16(false, kq_bitmap_converttoargb15)},
        {6, 24, {r, g, b}},
        {7, 32, {a, r, g, b}},
        {8, 16, rotated4444},
        {9, 32, {r, g, b, a}},
        {10, 16, {uint8_t(rgb565 >> 8), uint8_t(rgb565)}},
        {11, 16, {argb4444[1], argb4444[0]}},
        {12, 16, {rotated4444[1], rotated4444[0]}},
    };
    for (const Case& c : cases) {
        kq_tbitmap* texture = kq_material3d_generatetexture(nullptr, source, c.type, 4);
        ASSERT_NE(texture, nullptr) << c.type;
        EXPECT_EQ(texture->bitpixel, c.bits) << c.type;
        EXPECT_EQ(texture->sizex, 4) << c.type;
        EXPECT_EQ(texture->crunch, 0) << c.type;
        // Type 0 has no expected pixel either, so for it only the depth, side and unpacked state
        // are checked.
        if (!c.pixel.empty()) {
            const int bytes = c.bits / 8;
            const uint8_t* at = texture->picture + bytes * 5;
            EXPECT_EQ(std::vector<uint8_t>(at, at + bytes), c.pixel) << c.type;
        }
        kq_bitmap_free(texture);
    }
    // The block types: one row of 8-bit pixels holding the blocks, named after the source.
    for (auto [type, mode, bits] : {std::tuple{1, 0, 24}, std::tuple{2, 2, 32}}) {
        kq_tbitmap* working = kq_bitmap_copy(source);
        // The expected blocks are made from the depth the type works in: 24 bits with mode 0 for
        // type 1, 32 bits with mode 2 for type 2.
        kq_bitmap_convert(working, bits);
        kq_tbitmap* texture = kq_material3d_generatetexture(nullptr, source, type, 4);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->sizey, 1);
        EXPECT_EQ(texture->bitpixel, 8);
        EXPECT_STREQ(texture->name, "wall");
        // The buffer is sized by the module for this picture and mode before the conversion writes
        // into it.
        std::vector<uint8_t> blocks(static_cast<size_t>(kq_bitmap_getkqtcsize(working, mode)));
        kq_bitmap_converttokqtc(working, blocks.data(), mode);
        EXPECT_EQ(bytesof(texture), blocks) << type;
        kq_bitmap_free(texture);
        kq_bitmap_free(working);
    }
    kq_tmaterial3d* empty = kq_material3d_new();
    // Refused are a request with no picture from either argument, a side of 0, and types outside 0
    // to 12.
    for (auto [m, pic, type, side] : {std::tuple{empty, (kq_tbitmap*)nullptr, 3, 4}, std::tuple{empty, source, 3, 0},
                                      std::tuple{empty, source, 13, 4}, std::tuple{empty, source, -1, 4}})
        EXPECT_EQ(kq_material3d_generatetexture(m, pic, type, side), nullptr) << type << " " << side;
    kq_material3d_free(empty);
    kq_bitmap_free(source);
}

TEST_F(KqMaterialCache, WithoutDirectoryOrMemoryEveryRequestIsGenerated)
{
    kq_tmaterial3d* m = material(picture(16, 16));
    const auto first = request(m, 3, 8);
    EXPECT_EQ(first, request(m, 3, 8));
    repaint(m);
    // Two equal answers alone would not rule out a cache. Only the changed picture shows that each
    // request is generated anew.
    EXPECT_NE(first, request(m, 3, 8));
    EXPECT_EQ(kq_material3d_getcachedtexture(nullptr, 3, 8), nullptr);
    EXPECT_EQ(kq_material3d_getcachedtexture(m, 13, 8), nullptr);
    kq_material3d_free(m);
}

// A cache file the folder refuses (a read-only disc) is tried once, and reported: the textures are
// generated, and no later request tries, nor says it tries, a cache file again until a folder is
// chosen anew.
TEST_F(KqMaterialCache, ACacheFileThatCannotBeWrittenIsNotTriedAgain)
{
    // Counts the save announcements in all console text so far, so the number only grows during a
    // test.
    const auto savings = [] {
        const std::string text = kq_consoletext();
        int count = 0;
        for (size_t at = text.find("Saving TXC:"); at != std::string::npos; at = text.find("Saving TXC:", at + 1))
            ++count;
        return count;
    };
    kq_material3d_setcachedtexturedirectory("textures");
    // With the rename refused, saving the cache file fails even though the directory exists.
    host->refuserename = true;
    kq_tmaterial3d* wall = material(picture(8, 8));
    kq_tmaterial3d* floor = material(picture(8, 8, 32, false, "floor"));
    EXPECT_EQ(request(wall, 3, 8).second, generated(wall->bitmap, 3, 8));
    EXPECT_TRUE(printed("kq_material3d_generatetxc() error: " + std::string(kFile) + " not saved!"));
    EXPECT_EQ(request(wall, 3, 4).second, generated(wall->bitmap, 3, 4));
    // The failure holds for the folder, not for one picture: another side of the same material and
    // a different material both go straight to generation.
    EXPECT_EQ(request(floor, 3, 8).second, generated(floor->bitmap, 3, 8));
    EXPECT_EQ(savings(), 1);
    EXPECT_FALSE(disc.exists(kFile));
    EXPECT_FALSE(disc.exists("textures/floor.txc"));

    host->refuserename = false;
    // Choosing a folder, even the same one, allows saving again. The count below becomes 2 because
    // the first announcement is still in the console text.
    kq_material3d_setcachedtexturedirectory("textures");
    request(floor, 3, 8);
    EXPECT_EQ(savings(), 2);
    EXPECT_TRUE(disc.exists("textures/floor.txc"));
    kq_material3d_free(floor);
    kq_material3d_free(wall);
}

TEST_F(KqMaterialCache, TheFirstRequestWritesTheFileOfTheMaskedTypesAndTheNextLoadsIt)
{
    kq_material3d_setcachedtexturedirectory("textures");
    kq_tmaterial3d* m = material(picture(8, 8));
    // Kept because repaint below changes the material's own picture, and the answers from the file
    // must be compared with the old pixels.
    kq_tbitmap* original = kq_bitmap_copy(m->bitmap);
    const auto answer = request(m, 3, 8);
    EXPECT_TRUE(printed("Saving TXC:\n" + std::string(kFile)));
    // Opaque: types 0, 1 and 3 of the masks 0 to 4, every halving side.
    const Batches batches = {{0, 8}, {0, 4}, {0, 2}, {0, 1}, {1, 8}, {1, 4}, {1, 2}, {1, 1},
                             {3, 8}, {3, 4}, {3, 2}, {3, 1}};
    EXPECT_EQ(disc.read(kFile), txcbytes(original, 0, batches));
    EXPECT_EQ(answer.second, generated(original, 3, 8));

    repaint(m);
    // The material now has other pixels, so a match with the original proves the answer was read
    // from the file.
    EXPECT_EQ(request(m, 3, 4).second, generated(original, 3, 4));
    // Type 6 is not stored: from the stored type 3, back to 24 bits.
    kq_tbitmap* rgb565 = kq_material3d_generatetexture(nullptr, original, 3, 8);
    // Going through 16 bits loses the low bits of each channel, so the expected texture has to
    // take the same detour. One generated directly as type 6 would keep the full channels.
    kq_bitmap_convert(rgb565, 24);
    const auto type6 = request(m, 6, 8);
    EXPECT_EQ(type6.first, 24);
    EXPECT_EQ(type6.second, bytesof(rgb565));
    kq_bitmap_free(rgb565);

    // A side the file lacks is generated from the picture, and the file stays as it is.
    const std::string file = disc.read(kFile);
    // The file holds the sides 8, 4, 2 and 1. Side 3 is not among them, so the answer follows the
    // repainted picture.
    EXPECT_EQ(request(m, 3, 3).second, generated(m->bitmap, 3, 3));
    EXPECT_EQ(disc.read(kFile), file);
    kq_bitmap_free(original);
    kq_material3d_free(m);
}

TEST_F(KqMaterialCache, WithoutMipMapsTheFileHoldsTheWidthOnlyAndAlphaPicturesTheirTypes)
{
    // The trailing slash makes no difference: the file is still found under the same path.
    kq_material3d_setcachedtexturedirectory("textures/");
    kq_material3d_setcachedtexturedirectorymipmap(0);
    EXPECT_EQ(kq_material3d_getcachedtexturedirectorymipmap(), 0);
    kq_tmaterial3d* m = material(picture(8, 8, 32, true));
    kq_tbitmap* original = kq_bitmap_copy(m->bitmap);
    request(m, 4, 8);
    // A picture with alpha stores types 0, 2 and 4 where an opaque one stores 0, 1 and 3. Without
    // mip maps, each appears only at the full width of 8.
    EXPECT_EQ(disc.read(kFile), txcbytes(original, 1, {{0, 8}, {2, 8}, {4, 8}}));
    kq_bitmap_free(original);
    kq_material3d_free(m);
}

TEST_F(KqMaterialCache, TheFrameworkMasksAnswerFromTheStoredTypes)
{
    framework();
    kq_tmaterial3d* opaque = material(picture(8, 8, 32, false, "floor"));
    kq_tmaterial3d* alpha = material(picture(8, 8, 32, true, "glass"));
    kq_tbitmap* opaqueoriginal = kq_bitmap_copy(opaque->bitmap);
    kq_tbitmap* alphaoriginal = kq_bitmap_copy(alpha->bitmap);
    // One request per material, whatever its type, writes the file with all the types it stores.
    request(opaque, 0, 8);
    request(alpha, 0, 8);
    // Type 5 joins the file because its mask is now set. Types 4 and 7 have their masks set too,
    // but the file of an opaque picture does not hold them.
    EXPECT_EQ(disc.read("textures/floor.txc"),
              txcbytes(opaqueoriginal, 0, {{0, 8}, {0, 4}, {0, 2}, {0, 1}, {1, 8}, {1, 4}, {1, 2}, {1, 1}, {3, 8},
                                            {3, 4}, {3, 2}, {3, 1}, {5, 8}, {5, 4}, {5, 2}, {5, 1}}));
    repaint(opaque);
    repaint(alpha);

    // Type 10 from the stored type 3, type 11 from the stored type 4 brought back to 32 bits.
    kq_tbitmap* stored3 = kq_material3d_generatetexture(nullptr, opaqueoriginal, 3, 8);
    // The request is for a repainted material, yet the expected bytes come from the old picture,
    // so the stored type 3 must have been the source.
    EXPECT_EQ(request(opaque, 10, 8).second, generated(stored3, 10, 8));
    kq_tbitmap* stored4 = kq_material3d_generatetexture(nullptr, alphaoriginal, 4, 8);
    // The expected texture is taken back to 32 bits from the stored 4444 form, so it carries the
    // same loss of precision as the answer.
    kq_bitmap_convertfromargb16(stored4);
    EXPECT_EQ(request(alpha, 11, 8).second, generated(stored4, 11, 8));
    // Type 2 is not kept in files: generated from the picture now that the file exists.
    EXPECT_EQ(request(alpha, 2, 8).second, generated(alpha->bitmap, 2, 8));
    kq_bitmap_free(stored3);
    kq_bitmap_free(stored4);
    kq_bitmap_free(opaqueoriginal);
    kq_bitmap_free(alphaoriginal);
    kq_material3d_free(opaque);
    kq_material3d_free(alpha);
}

TEST_F(KqMaterialCache, TheMemoryCacheAnswersCopiesUntilItIsSwitchedAgain)
{
    // No directory is chosen, so repeated answers can only come from memory.
    kq_material3d_setcachedtexturememory(1);
    kq_tmaterial3d* m = material(picture(16, 16));
    kq_tbitmap* first = kq_material3d_getcachedtexture(m, 7, 8);
    repaint(m);
    kq_tbitmap* second = kq_material3d_getcachedtexture(m, 7, 8);
    ASSERT_NE(second, nullptr);
    // Each answer is a separate copy that the caller frees, which leaves the cached texture
    // intact.
    EXPECT_NE(second, first);
    EXPECT_EQ(bytesof(second), bytesof(first));
    int32_t alpha = -1, side = -1;
    // This smaller request comes after the one for side 8, so the side reported below is the
    // largest, not the latest.
    kq_bitmap_free(kq_material3d_getcachedtexture(m, 7, 4));
    kq_material3d_getcachedtextureinfo(m, &alpha, &side);
    EXPECT_EQ(alpha, 1); // the fast test of a 32-bit picture
    EXPECT_EQ(side, 8);  // the largest side requested

    // Switching the memory cache on empties it even when it was already on, so the next answer
    // follows the repainted picture.
    kq_material3d_setcachedtexturememory(1);
    EXPECT_EQ(kq_material3d_iscachedtexturememory(), 1);
    EXPECT_EQ(request(m, 7, 8).second, generated(m->bitmap, 7, 8));
    kq_bitmap_free(first);
    kq_bitmap_free(second);
    kq_material3d_free(m);
}

TEST_F(KqMaterialCache, TextureInformationComesFromThePictureOrItsFile)
{
    kq_tmaterial3d* m = material(picture(16, 16, 24));
    int32_t alpha = -1, side = -1;
    // With no cache in use, the values come from the picture itself: 24 bits, so no alpha, and a
    // width of 16.
    kq_material3d_getcachedtextureinfo(m, &alpha, &side);
    EXPECT_EQ(std::pair(alpha, side), std::pair(0, 16));
    kq_material3d_setcachedtexturedirectory("textures");
    // The file claims alpha and side 64, both different from the picture, to show which source
    // answered. TYPE and QLXF are absent because reading the information does not need them.
    disc.write(kFile, kq_chunckbytes("TXCH", kq_chunckbytes("VERS", ints({6400})) + kq_chunckbytes("ALPH", ints({1})) +
                                                 kq_chunckbytes("BTCH", kq_chunckbytes("SIZE", ints({64})))));
    kq_material3d_getcachedtextureinfo(m, &alpha, &side);
    EXPECT_EQ(std::pair(alpha, side), std::pair(1, 64));
    kq_material3d_free(m);
    alpha = side = -1;
    // A null material leaves both outputs as they were, here at -1.
    kq_material3d_getcachedtextureinfo(nullptr, &alpha, &side);
    EXPECT_EQ(std::pair(alpha, side), std::pair(-1, -1));
}

TEST_F(KqMaterialCache, PictureNamesThatCouldLeaveTheDirectoryAreKeptInside)
{
    kq_material3d_setcachedtexturedirectory("textures");
    // Only the part after the last slash or backslash names the file. Names that end in ".." or in
    // a slash leave nothing usable, so the texture is generated without a file.
    struct Case {
        const char* name;
        const char* file; // null: no cache file
    } cases[] = {{"../../wall", kFile}, {"sub\\dir/wall", kFile}, {"..", nullptr}, {"dir/", nullptr}};
    for (const Case& c : cases) {
        // Starts each case without the file, so neither its presence nor its content can come from
        // the case before.
        std::filesystem::remove(std::filesystem::path(disc.path()) / kFile);
        kq_tmaterial3d* m = material(picture(8, 8, 24, false, "x"));
        kq_bitmap_setname(m->bitmap, c.name);
        EXPECT_EQ(request(m, 3, 8).second, generated(m->bitmap, 3, 8)) << c.name;
        EXPECT_EQ(disc.exists(kFile), c.file != nullptr) << c.name;
        kq_material3d_free(m);
    }
    // Followed literally from inside "textures", "../../wall" would end up one level above the
    // disc's folder.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(disc.path()).parent_path() / "wall.txc"));
}

TEST_F(KqMaterialCache, MasksOutsideTheStoredTypesAreNeitherReadNorSet)
{
    kq_material3d_setcachedtexturedirectory("textures");
    // By default types 0 to 4 are stored and 5 to 7 are not.
    for (int type = 0; type < 8; ++type) EXPECT_EQ(kq_material3d_getcachedtexturedirectorymask(type), type <= 4 ? 1 : 0);
    // Types outside the mask table are ignored when set and read as 0, so callers need no range
    // check.
    kq_material3d_setcachedtexturedirectorymask(8, 1);
    kq_material3d_setcachedtexturedirectorymask(-1, 1);
    EXPECT_EQ(kq_material3d_getcachedtexturedirectorymask(8), 0);
    EXPECT_EQ(kq_material3d_getcachedtexturedirectorymask(-1), 0);
    EXPECT_EQ(std::string(kq_material3d_getcachedtexturedirectory()), "textures");
}

TEST_F(KqMaterialCache, OldFilesNumberTheTypesFromFiveOneLower)
{
    // The stored number 5 in a file of version 6200 means today's type 6, so the request for 6
    // below finds it and the request for 5 does not.
    const std::string batch = kq_chunckbytes("BTCH", kq_chunckbytes("TYPE", ints({5})) + kq_chunckbytes("SIZE", ints({4})) +
                                                         storedpicture(4, 24));
    disc.write("old.txc", kq_chunckbytes("TXCH", kq_chunckbytes("VERS", ints({6200})) + kq_chunckbytes("ALPH", ints({0})) + batch));
    kq_tbitmap* texture = kq_material3d_loadtxc("old.txc", 6, 4);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->bitpixel, 24);
    kq_bitmap_free(texture);
    EXPECT_EQ(kq_material3d_loadtxc("old.txc", 5, 4), nullptr);
    EXPECT_EQ(kq_material3d_loadtxc("missing.txc", 6, 4), nullptr);
}

TEST_F(KqMaterialCache, DamagedCacheFilesAreRefusedWithTheirReport)
{
    // The reader checks the parts in this order, and each case supplies all the parts before the
    // one it breaks, so that exactly this part's message is reached. In the last case a QLXF chunk
    // is present, but its two integers are no picture.
    const std::string vers = kq_chunckbytes("VERS", ints({6400}));
    const std::string alph = kq_chunckbytes("ALPH", ints({0}));
    const std::string type = kq_chunckbytes("TYPE", ints({3}));
    const std::string size = kq_chunckbytes("SIZE", ints({4}));
    struct Case {
        std::string content; // of TXCH, or the whole file when `whole`
        const char* message;
        bool whole = false;
    } cases[] = {
        {kq_chunckbytes("TXCX", vers + alph), "kq_material3d_loadtxc() error: [TXCH] not found:", true},
        {alph, "kq_material3d_loadtxc() error: [VERS] not found in [TXCH]:"},
        {kq_chunckbytes("VERS", ints({-1})) + alph, "kq_material3d_loadtxc() error: obsolete version found:"},
        {vers, "kq_material3d_loadtxc() error: [ALPH] not found in [TXCH]:"},
        {vers + alph + kq_chunckbytes("BTCH", size), "kq_material3d_loadtxc() error: [TYPE] not found in [BTCH]:"},
        {vers + alph + kq_chunckbytes("BTCH", type), "kq_material3d_loadtxc() error: [SIZE] not found in [BTCH]:"},
        {vers + alph + kq_chunckbytes("BTCH", type + size), "kq_material3d_loadtxc() error: [QLXF] not found in [BTCH]!"},
        {vers + alph + kq_chunckbytes("BTCH", type + size + kq_chunckbytes("QLXF", ints({1, 2}))),
         "kq_material3d_loadtxc() error: [QLXF] not loaded in [BTCH]!"},
    };
    for (const Case& c : cases) {
        // Content is wrapped in TXCH unless the case replaces the outer chunk itself.
        disc.write("bad.txc", c.whole ? c.content : kq_chunckbytes("TXCH", c.content));
        EXPECT_EQ(kq_material3d_loadtxc("bad.txc", 3, 4), nullptr) << c.message;
        // The report ends with the file's name on a line of its own.
        EXPECT_TRUE(printed(std::string(c.message) + "\nbad.txc")) << c.message;
    }
}

TEST_F(KqMaterialCache, TheInformationReaderNeedsAHeaderAndATextureSide)
{
    const std::string vers = kq_chunckbytes("VERS", ints({6400}));
    const std::string alph = kq_chunckbytes("ALPH", ints({1}));
    // A result of 1 needs a version, an alpha flag and a usable side. Otherwise both outputs
    // become 0, even where ALPH itself was readable. Sides of 0 and 4096 are refused, and the null
    // messages mean that no report is checked.
    struct Case {
        std::string content;
        int result, alpha, side;
        const char* message;
    } cases[] = {
        {vers + alph + kq_chunckbytes("BTCH", kq_chunckbytes("SIZE", ints({32}))), 1, 1, 32, nullptr},
        {alph, 0, 0, 0, "kq_material3d_isalphatxc() error: [VERS] not found in [TXCH]:"},
        {kq_chunckbytes("VERS", ints({-5})) + alph, 0, 0, 0, "kq_material3d_isalphatxc() error: obsolete version found:"},
        {vers + alph + kq_chunckbytes("BTCH", kq_chunckbytes("TYPE", ints({3}))), 0, 0, 0, "kq_material3d_getsizetxc() error: [SIZE] not found in [BTCH]:"},
        {vers + alph, 0, 0, 0, nullptr},
        {vers + kq_chunckbytes("BTCH", kq_chunckbytes("SIZE", ints({32}))), 0, 0, 0, nullptr},
        {vers + alph + kq_chunckbytes("BTCH", kq_chunckbytes("SIZE", ints({4096}))), 0, 0, 0, nullptr},
        {vers + alph + kq_chunckbytes("BTCH", kq_chunckbytes("SIZE", ints({0}))), 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        disc.write("info.txc", kq_chunckbytes("TXCH", c.content));
        // Starting from -1 separates an output written as 0 from one that was not touched.
        int32_t alpha = -1, side = -1;
        EXPECT_EQ(kq_material3d_getinfotxc("info.txc", &alpha, &side), c.result);
        EXPECT_EQ(std::pair(alpha, side), std::pair(c.alpha, c.side));
        if (c.message != nullptr) {
            EXPECT_TRUE(printed(std::string(c.message) + "\ninfo.txc")) << c.message;
        }
    }
    // The whole file is a wrong tag of four bytes, with no size or content after it.
    disc.write("info.txc", "TXCX");
    int32_t alpha = -1, side = -1;
    EXPECT_EQ(kq_material3d_getinfotxc("info.txc", &alpha, &side), 0);
    EXPECT_TRUE(printed("kq_material3d_isalphatxc() error: [TXCH] not found:\ninfo.txc"));
    EXPECT_EQ(kq_material3d_getinfotxc("none.txc", &alpha, &side), 0);
}

}  // namespace
