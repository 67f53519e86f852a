// Material arrays: inserting releases the wrappers first and never merges pictures, lookups stay
// inside the array, and referencing arrays free what they made but not the pixel data they refer to.
#include <gtest/gtest.h>

#include <vector>

#include "tests/engine/scene/kq_material3d_fixture.h"

namespace {

using KqMaterialArray = KqMaterialTest;

// Records which wrappers were released, and in what order, for the array tests below. Those tests
// grow an array by passing its count and pointer by address, look records up by index or by
// address, and free the array again. Plain arrays leave the pictures to the test, while
// referencing arrays make their own picture records around pixel data that stays with the caller.
std::vector<void*> wrappersfreed;
void recordwrapper(void* wrapper) { wrappersfreed.push_back(wrapper); }

TEST_F(KqMaterialArray, InsertingReleasesEveryWrapperAndKeepsEachPicture)
{
    wrappersfreed.clear();
    int32_t count = 0;
    kq_tmaterial3d* array = nullptr;
    kq_tbitmap* shared = picture(40, 40, 24);
    // Inserting applies the texture rules to the caller's own picture: 40 x 40 becomes 32 x 32,
    // packed with method 5.
    kq_material3d_arrayinsert(&count, &array, shared);
    EXPECT_EQ(shared->sizex, 32);
    EXPECT_EQ(shared->crunch, 5);
    int wrappers[1] = {};
    kq_material3d_setparentclass(&array[0], &wrappers[0], recordwrapper);
    // The second insertion releases the wrapper of record 0 and clears its pointer. The array
    // pointer may change here, so records are reached through the updated variable.
    kq_material3d_arrayinsert(&count, &array, shared);
    EXPECT_EQ(wrappersfreed, std::vector<void*>{&wrappers[0]});
    EXPECT_EQ(kq_material3d_getparentclass(&array[0]), nullptr);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(kq_material3d_arraygetbitmap(count, array, 0), shared);
    EXPECT_EQ(kq_material3d_arraygetbitmap(count, array, 1), shared);
    EXPECT_EQ(kq_material3d_arraygetbitmap(count, array, 2), nullptr);
    EXPECT_EQ(kq_material3d_arraygetmaterial(count, array, -1), nullptr);
    kq_material3d_arrayfree(&count, &array);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(array, nullptr);
    // Two records held this picture and kq_material3d_arrayfree released neither reference's
    // target, so it is freed once, here.
    kq_bitmap_free(shared);
}

TEST_F(KqMaterialArray, AnIndexIsFoundOnlyForARecordOfTheArray)
{
    int32_t count = 0;
    kq_tmaterial3d* array = nullptr;
    std::vector<kq_tbitmap*> pictures;
    for (int i = 0; i < 3; ++i) {
        pictures.push_back(picture(8, 8, 24));
        kq_material3d_arrayinsert(&count, &array, pictures.back());
    }
    kq_tmaterial3d outside{};
    // 0 is the answer for "not found" as well as the index of the first record, so the cases that
    // must match use records 1 and 2. An address 4 bytes into a record lies within the array but
    // is not the start of one, and counts as not found.
    struct Case {
        const kq_tmaterial3d* material;
        int index;
    } cases[] = {
        {&array[2], 2},
        {&array[1], 1},
        {&outside, 0},
        {&array[0] + 3, 0},
        {reinterpret_cast<const kq_tmaterial3d*>(reinterpret_cast<const char*>(&array[1]) + 4), 0},
        {nullptr, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(kq_material3d_arraygetmaterialindex(count, array, c.material), c.index);
    EXPECT_EQ(kq_material3d_arraygetmaterialindex(count, nullptr, &array[1]), 0);
    kq_material3d_arrayfree(&count, &array);
    for (kq_tbitmap* made : pictures) kq_bitmap_free(made);
}

TEST_F(KqMaterialArray, ReferencingMaterialsOwnTheirPaletteButNotTheirPixels)
{
    std::vector<uint8_t> palette(1024);
    // The cast keeps the low eight bits, so the values wrap: byte 20 is 260 and is stored as 4.
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i * 13);
    std::vector<uint8_t> data(65536, 0x77);
    int32_t count = 0;
    kq_tmaterial3d* array = nullptr;
    kq_material3d_arrayinsertreference(&count, &array, "grid", palette.data(), data.data());
    // The same name and data give a second record, not a reuse of the first.
    kq_material3d_arrayinsertreference(&count, &array, "grid", palette.data(), data.data());
    ASSERT_EQ(count, 2);
    kq_tbitmap* made = array[0].bitmap;
    EXPECT_STREQ(made->name, "grid");
    EXPECT_EQ(made->bitpixel, 16);
    EXPECT_EQ(made->size, 65536);
    EXPECT_EQ(made->picture, data.data());
    // Without a size the texture rules leave the record as made.
    EXPECT_EQ(made->sizex, 0);
    EXPECT_EQ(made->crunch, 0);
    EXPECT_EQ(std::vector<uint8_t>(made->palette, made->palette + 1024), palette);
    // The RGB565 copy of entry 1: A, R, G, B = 52, 65, 78, 91.
    const int rgb565 = kq_bitmap_pixelconvert24to16(65, 78, 91);
    // The RGB565 table follows the 1024 palette bytes with two bytes per entry, low byte first, so
    // entry 1 starts at 1024 + 2.
    EXPECT_EQ(made->palette[1024 + 2], rgb565 & 0xFF);
    EXPECT_EQ(made->palette[1024 + 3], rgb565 >> 8);
    kq_material3d_arrayfreereference(&count, &array);
    EXPECT_EQ(array, nullptr);
    // The pixel data must come through untouched, as it was only referred to. The palette in the
    // record was a copy and went with the array.
    EXPECT_EQ(data, std::vector<uint8_t>(65536, 0x77));
}

}  // namespace
