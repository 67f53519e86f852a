// The material record: the texture rules, the settings and their clamps, copies, the renderer's
// material list and the standalone "MATE" chunk with its damaged forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/files/kq_filechunck.h"
#include "tests/engine/files/kq_chunckbytes.h"
#include "tests/engine/scene/kq_material3d_fixture.h"

namespace {

// Fixture for single materials. Tests build a picture, pass it through the texture rules directly
// or through a material, and read the pack method before unpacking to see the real depth. For the
// chunk tests, a material is written to bytes, compared with a chunk built by hand, and read back
// through loadbytes, which gives null for a refused chunk and otherwise a material the test must
// free.
class KqMaterial : public KqMaterialTest {
protected:
    // The memory file is opened and closed here, because kq_material3d_loadchunck works on an open
    // handle and is given the number of bytes it may read.
    static kq_tmaterial3d* loadbytes(const std::string& bytes)
    {
        kq_filememory_directinstall("in", bytes.data(), static_cast<int>(bytes.size()));
        int handle = -1;
        kq_file_open("in", &handle, 1);
        kq_tmaterial3d* loaded = kq_material3d_loadchunck(handle, static_cast<int>(bytes.size()), 0);
        kq_file_close(handle);
        kq_filememory_uninstall("in");
        return loaded;
    }
};

// Shared by the tests, so a test that counts sets it to zero first.
int wrappersfreed;
void countwrapper(void*) { ++wrappersfreed; }

TEST_F(KqMaterial, PicturesBecomeSquaresOfAPowerOfTwoRoundedDown)
{
    // The smaller side decides, and it is rounded down to a power of two: 300 x 200 gives 128 in
    // either orientation, 1023 gives 512 while 1024 stays. Sides under 8 are the exception and go
    // up to 8, as 5 and 1 do.
    struct Case {
        int sizex, sizey, bits, side;
    } cases[] = {
        {300, 200, 32, 128}, {200, 300, 32, 128}, {2500, 2500, 24, 2048}, {5, 5, 32, 8},
        {1024, 1024, 24, 1024}, {1023, 1023, 24, 512}, {16, 40, 32, 16}, {1, 1, 32, 8},
    };
    setoption("importer_texturecompression", "none");
    for (const Case& c : cases) {
        kq_tbitmap* made = picture(c.sizex, c.sizey, c.bits);
        kq_material3d_checkbitmap(made, 1);
        EXPECT_EQ(made->sizex, c.side) << c.sizex << " x " << c.sizey;
        EXPECT_EQ(made->sizey, c.side) << c.sizex << " x " << c.sizey;
        kq_bitmap_free(made);
    }
}

TEST_F(KqMaterial, TheCompressionSettingChoosesDepthAndPackMethod)
{
    // An opaque 32-bit picture drops to 24 bits under "rgb", in either letter case, while one with
    // alpha keeps 32. When compression is not allowed, "paletted" and "kqtc" both fall back to
    // method 5 at 24 bits. A setting that is not recognised, such as "other", leaves the picture
    // unpacked at its own depth.
    struct Case {
        const char* setting;
        bool allowed;
        int bits;       // of the source
        bool alpha;
        int crunch;     // pack method after the rules
        int plainbits;  // depth once unpacked
    } cases[] = {
        {"rgb", true, 32, false, 5, 24},     {"RGB", true, 32, true, 5, 32},
        {"paletted", true, 24, false, 5, 8}, {"paletted", false, 24, false, 5, 24},
        {"kqtc", true, 24, false, 6, 24},    {"dct", true, 24, false, 7, 24},
        {"vq", true, 24, false, 8, 24},      {"kqtc", false, 32, false, 5, 24},
        {"other", true, 24, false, 0, 24},   {"", true, 32, false, 0, 32},
    };
    for (const Case& c : cases) {
        setoption("importer_texturecompression", c.setting);
        kq_tbitmap* made = picture(16, 16, c.bits, c.alpha);
        kq_material3d_checkbitmap(made, c.allowed ? 1 : 0);
        EXPECT_EQ(made->crunch, c.crunch) << c.setting << " allowed " << c.allowed;
        // The pack method has to be checked before this call, which unpacks the picture and so
        // ends the state being tested. Only then does bitpixel tell the depth of the pixels.
        kq_bitmap_crunch(made, 0);
        EXPECT_EQ(made->bitpixel, c.plainbits) << c.setting << " allowed " << c.allowed;
        kq_bitmap_free(made);
    }
}

// "kestrune_dithering" spreads each pixel's error against the unconverted picture; at 0 the
// 8-bit texture is the plain conversion.
TEST_F(KqMaterial, PalettedTexturesAreDitheredWhenTheSystemAsks)
{
    // At 8 bits each pixel is one byte, so sizex * sizey bytes cover the picture. The palette is
    // not part of the comparison.
    auto indices = [](const kq_tbitmap* eightbit) {
        return std::vector<uint8_t>(eightbit->picture, eightbit->picture + eightbit->sizex * eightbit->sizey);
    };
    kq_tbitmap* reference = picture(32, 32, 24);
    kq_tbitmap* plain = kq_bitmap_copy(reference);
    kq_bitmap_convert(plain, 8);
    kq_tbitmap* dithered = kq_bitmap_copy(reference);
    kq_bitmap_convert(dithered, 8);
    kq_bitmap_dither(dithered, reference);
    // Were both versions equal, the loop below would pass whether or not the setting had an
    // effect, so the test stops here.
    ASSERT_NE(indices(plain), indices(dithered)) << "the fixture must show the dithering";

    setoption("importer_texturecompression", "paletted");
    // The first round switches dithering off and expects the plain indices, the second switches it
    // on and expects the dithered ones. Both start from a fresh picture, because the check
    // converts it in place.
    for (const kq_tbitmap* expected : {plain, dithered}) {
        setoption("kestrune_dithering", expected == dithered ? "1" : "0");
        kq_tmaterial3d* made = material(picture(32, 32, 24));
        kq_material3d_check(made);
        kq_bitmap_crunch(made->bitmap, 0);
        ASSERT_EQ(made->bitmap->bitpixel, 8);
        EXPECT_EQ(indices(made->bitmap), indices(expected)) << (expected == dithered ? "dithered" : "plain");
        kq_material3d_free(made);
    }
    for (kq_tbitmap* made : {reference, plain, dithered}) kq_bitmap_free(made);
}

TEST_F(KqMaterial, PalettedTexturesBecomeEightBitsAndAMaterialCanForbidCompression)
{
    setoption("importer_texturecompression", "paletted");
    setoption("kestrune_dithering", "1");
    kq_tmaterial3d* paletted = material(picture(32, 32, 24));
    kq_material3d_check(paletted);
    EXPECT_EQ(paletted->bitmap->crunch, 5);
    kq_bitmap_crunch(paletted->bitmap, 0);
    EXPECT_EQ(paletted->bitmap->bitpixel, 8);

    kq_tmaterial3d* kept = material(picture(32, 32, 24));
    // This overrides the global "paletted" setting for one material: the picture is still packed
    // with method 5 but stays at 24 bits instead of becoming 8-bit.
    kq_material3d_setcompression(kept, 0);
    kq_material3d_check(kept);
    EXPECT_EQ(kept->bitmap->crunch, 5);
    kq_bitmap_crunch(kept->bitmap, 0);
    EXPECT_EQ(kept->bitmap->bitpixel, 24);
    kq_material3d_free(paletted);
    kq_material3d_free(kept);
}

TEST_F(KqMaterial, APackedPictureOfTheRightSizeAndARecordWithoutSizeAreLeftAlone)
{
    kq_tbitmap* packed = picture(16, 16, 24);
    kq_bitmap_crunch(packed, 7);
    // The stored bytes are kept as well as the method number, since unpacking and packing again
    // could end with the same method but different bytes.
    const std::vector<uint8_t> stored(packed->picture, packed->picture + packed->size);
    kq_material3d_checkbitmap(packed, 1);
    EXPECT_EQ(packed->crunch, 7);
    EXPECT_EQ(std::vector<uint8_t>(packed->picture, packed->picture + packed->size), stored);

    kq_tbitmap* sizeless = picture(16, 16, 16);
    // The record still has pixels but no sides, like the pictures of referencing material arrays.
    // The rules must return before deriving a side from 0.
    sizeless->sizex = sizeless->sizey = 0;
    kq_material3d_checkbitmap(sizeless, 1);
    EXPECT_EQ(sizeless->sizex, 0);
    EXPECT_EQ(sizeless->crunch, 0);
    kq_bitmap_free(packed);
    kq_bitmap_free(sizeless);
}

TEST_F(KqMaterial, SettingsAreClampedAndDerivedFromTheFlags)
{
    kq_tmaterial3d* m = kq_material3d_new();
    // The speed is held within 0 to 65535 and each block size within 0 to 7, so 70000 becomes
    // 65535, 9 becomes 7, and negative values become 0.
    kq_material3d_setanimationspeed(m, 70000);
    EXPECT_EQ(kq_material3d_getanimationspeed(m), 65535);
    kq_material3d_setanimationspeed(m, -3);
    EXPECT_EQ(kq_material3d_getanimationspeed(m), 0);
    kq_material3d_setanimationsize(m, 9, -2);
    int32_t x = -1, y = -1;
    kq_material3d_getanimationsize(m, &x, &y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 0);

    kq_material3d_setanimationtypewave(m);
    // The type setters exclude each other, and either animation type counts as enabled.
    EXPECT_EQ(kq_material3d_isanimationtypewave(m), 1);
    EXPECT_EQ(kq_material3d_isanimationtypeblock(m), 0);
    EXPECT_EQ(kq_material3d_isanimationenabled(m), 1);
    kq_material3d_disableanimation(m);
    EXPECT_EQ(kq_material3d_isanimationenabled(m), 0);

    kq_material3d_setmipmap(m, 0);
    kq_material3d_setfiltering(m, 0);
    kq_material3d_setcompression(m, 0);
    // Bits 1, 4 and 8 mean "switched off": passing 0 to these setters sets a bit and passing 1
    // clears it. A material with flags 0 therefore has all three features on.
    EXPECT_EQ(m->flags, 1u | 4u | 8u);
    kq_material3d_setmipmap(m, 1);
    kq_material3d_setcompression(m, 1);
    kq_material3d_setdynamic(m, 1);
    // Bits 1 and 4 were cleared again, 8 remains because filtering was not switched back on, and 2
    // marks the texture as dynamic.
    EXPECT_EQ(m->flags, 2u | 8u);
    // A dynamic texture is neither mip-mapped nor compressed, whatever flags 1 and 4 say.
    EXPECT_EQ(kq_material3d_getmipmap(m), 0);
    EXPECT_EQ(kq_material3d_getcompression(m), 0);
    EXPECT_EQ(kq_material3d_getfiltering(m), 0);
    EXPECT_EQ(kq_material3d_isdynamic(m), 1);
    kq_material3d_free(m);

    // x still holds 7 from above, so a sum of 0 shows that the outputs are written even for a null
    // material.
    kq_material3d_getanimationsize(nullptr, &x, &y);
    EXPECT_EQ(x + y, 0);
    EXPECT_EQ(kq_material3d_getanimationspeed(nullptr), 0);
    EXPECT_EQ(kq_material3d_getfiltering(nullptr), 0);
}

TEST_F(KqMaterial, ACopySharesNothingWithItsSource)
{
    wrappersfreed = 0;
    kq_tmaterial3d* source = material(picture(16, 16, 32));
    source->animationspeed = 300;
    int wrapper = 0;
    kq_material3d_setparentclass(source, &wrapper, countwrapper);
    kq_tmaterial3d* copy = kq_material3d_copy(source);
    EXPECT_EQ(copy->animationspeed, 300);
    EXPECT_EQ(kq_material3d_getparentclass(copy), nullptr);
    EXPECT_NE(copy->bitmap, source->bitmap);
    // Taken before the copy is freed and compared afterwards, so a picture shared between the two
    // would show up.
    const std::vector<uint8_t> before = bytesof(source->bitmap);
    kq_material3d_free(copy);
    // The copy did not inherit the wrapper, so freeing it calls nothing. The callback runs once,
    // when the source itself is freed.
    EXPECT_EQ(wrappersfreed, 0);
    EXPECT_EQ(kq_material3d_getparentclass(source), &wrapper);
    EXPECT_EQ(bytesof(source->bitmap), before);
    kq_material3d_free(source);
    EXPECT_EQ(wrappersfreed, 1);
    EXPECT_EQ(kq_material3d_copy(nullptr), nullptr);
}

TEST_F(KqMaterial, SetbitmapChecksThePictureAndHandlesStayNonNull)
{
    kq_tmaterial3d* m = kq_material3d_new();
    kq_tbitmap* made = picture(40, 20, 32);
    // The picture is adjusted in place, so the pointer stays the same while 40 x 20 becomes 16 x
    // 16. From here on it goes with the material, and only the material is freed below.
    kq_material3d_setbitmap(m, made);
    EXPECT_EQ(kq_material3d_getbitmap(m), made);
    EXPECT_EQ(made->sizex, 16);
    int handle = 0;
    kq_material3d_sethandle3d(m, &handle);
    // A null handle is ignored and the earlier one stays.
    kq_material3d_sethandle3d(m, nullptr);
    EXPECT_EQ(kq_material3d_gethandle3d(m), &handle);
    kq_material3d_free(m);
}

TEST_F(KqMaterial, TheRendererListIsRecordedAndClearedByUnloading)
{
    kq_tmaterial3d list[2] = {};
    // The list is recorded in the same way with and without the hardware flag.
    for (uint32_t flags : {0u, uint32_t{KQ_ENG3D_FLAG_HARDWARE}}) {
        ptr_teng3d->flags = flags;
        kq_material3d_render3dloadmaterial(2, list);
        EXPECT_EQ(ptr_teng3d->nbloadedmaterial, 2);
        EXPECT_EQ(ptr_teng3d->loadedmaterial, list);
        // Unloading just the second material still clears the whole record: the count and the list
        // pointer are reset together, not reduced.
        kq_material3d_render3dunloadmaterial(1, &list[1]);
        EXPECT_EQ(ptr_teng3d->nbloadedmaterial, 0);
        EXPECT_EQ(ptr_teng3d->loadedmaterial, nullptr);
    }
}

TEST_F(KqMaterial, TheMateChunkHoldsVersionCheckedPictureAndSettings)
{
    kq_tmaterial3d* m = material(picture(24, 24, 32));
    kq_material3d_setanimationtypeblock(m);
    m->flags = 9;
    m->animationspeed = 1234;
    m->blocksizex = 3;
    m->blocksizey = 5;
    // Saving changes the material's picture, so the expected bytes below are built afterwards,
    // from the picture as it was actually stored.
    const std::string bytes = written([m](int handle) { kq_material3d_savechunck(m, handle); });
    // Saving checked the picture first: 16 x 16, opaque, so 24-bit, packed losslessly.
    ASSERT_EQ(m->bitmap->sizex, 16);
    EXPECT_EQ(m->bitmap->crunch, 5);
    // PMAT holds five integers in a fixed order: animation type, flags, speed, block width and
    // block height. Here that is 1 for the block type, then 9, 1234, 3 and 5.
    EXPECT_EQ(bytes, kq_chunckbytes("MATE", kq_chunckbytes("VERS", ints({6400})) + picturechunk(m->bitmap) +
                                                kq_chunckbytes("PMAT", ints({1, 9, 1234, 3, 5}))));

    kq_tmaterial3d* loaded = loadbytes(bytes);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->animationtype, 1);
    EXPECT_EQ(loaded->flags, 9u);
    EXPECT_EQ(loaded->animationspeed, 1234);
    EXPECT_EQ(loaded->blocksizex, 3);
    EXPECT_EQ(loaded->blocksizey, 5);
    EXPECT_EQ(bytesof(loaded->bitmap), bytesof(m->bitmap));
    kq_material3d_free(loaded);
    kq_material3d_free(m);

    // A null material is written as an empty chunk, without even a version.
    EXPECT_EQ(written([](int handle) { kq_material3d_savechunck(nullptr, handle); }), kq_chunckbytes("MATE", ""));
}

TEST_F(KqMaterial, AMateChunkWithoutSettingsOrWithStrayOnesLoads)
{
    kq_tbitmap* made = picture(8, 8, 24);
    // Version and picture are the least a chunk needs to load. A missing PMAT only prints a
    // warning and leaves the animation type and flags at 0.
    const std::string head = kq_chunckbytes("VERS", ints({6400})) + picturechunk(made);
    kq_tmaterial3d* plain = loadbytes(kq_chunckbytes("MATE", head));
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(printed("kq_material3d_loadchunck() warning: [PMAT] not found in [MATE]!"));
    EXPECT_EQ(plain->animationtype, 0);
    EXPECT_EQ(plain->flags, 0u);
    EXPECT_EQ(kq_material3d_isanimationenabled(plain), 0);

    // Speeds and block sizes beyond their ranges are clamped as the setters clamp them.
    kq_tmaterial3d* stray = loadbytes(kq_chunckbytes("MATE", head + kq_chunckbytes("PMAT", ints({1, 0, 70000, 9, -2}))));
    ASSERT_NE(stray, nullptr);
    EXPECT_EQ(stray->animationspeed, 65535);
    EXPECT_EQ(stray->blocksizex, 7);
    EXPECT_EQ(stray->blocksizey, 0);
    kq_material3d_free(plain);
    kq_material3d_free(stray);
    kq_bitmap_free(made);
}

TEST_F(KqMaterial, DamagedMateChunksAreRefused)
{
    kq_tbitmap* made = picture(8, 8, 24);
    const std::string version = kq_chunckbytes("VERS", ints({6400}));
    const std::string pmat = kq_chunckbytes("PMAT", ints({0, 0, 0, 0, 0}));
    // Each case breaks one requirement: the outer tag, the version, then the picture. The case
    // without a version has a null message, so only its refusal is checked.
    struct Case {
        std::string bytes;
        const char* message;
    } cases[] = {
        {kq_chunckbytes("MATX", version + picturechunk(made)), "kq_material3d_loadchunck() error: [MATE] not found!"},
        {kq_chunckbytes("MATE", picturechunk(made) + pmat), nullptr},
        {kq_chunckbytes("MATE", version + pmat), "kq_material3d_loadchunck() error: [QLXF] not found in [MATE]!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(loadbytes(c.bytes), nullptr);
        if (c.message != nullptr) {
            EXPECT_TRUE(printed(c.message)) << c.message;
        }
    }
    // Every cut of a whole chunk is refused or read without reaching past its bytes.
    const std::string whole = kq_chunckbytes("MATE", version + picturechunk(made) + pmat);
    // The cuts go from zero bytes upwards in steps of three, so they fall inside tags, sizes and
    // data alike. Whatever comes back is freed, null included.
    for (size_t n = 0; n < whole.size(); n += 3) kq_material3d_free(loadbytes(whole.substr(0, n)));
    kq_bitmap_free(made);
}

}  // namespace
