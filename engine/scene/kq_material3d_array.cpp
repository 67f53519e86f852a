// Material arrays: (count, pointer) pairs of materials held by value, as scenes and worlds keep them
// and as scripts build them.
#include <cstring>

#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_material3d.h"

namespace {

constexpr char kq_material3dsource[] = "kq_material3d";
// What the referencing insert declares of the data it refers to.
constexpr int MATERIAL3D_REFERENCEBITS = 16;
constexpr int MATERIAL3D_REFERENCEBYTES = 65536;

// Wrappers hold the address of their record: they go before the records may move.
void material3d_releasewrappers(int32_t count, kq_tmaterial3d* array)
{
    for (int32_t i = 0; array != nullptr && i < count; ++i) kq_material3d_releaseparentclass(&array[i]);
}

kq_tmaterial3d* material3d_append(int32_t* count, kq_tmaterial3d** array)
{
    material3d_releasewrappers(*count, *array);
    auto* material = static_cast<kq_tmaterial3d*>(kq_array_insertcelldebug(
        count, reinterpret_cast<void**>(array), sizeof(kq_tmaterial3d), *count, kq_material3dsource, __LINE__));
    *material = kq_tmaterial3d{};
    return material;
}

// A 16-bit picture record over the caller's pixel data, with its own copy of the palette.
kq_tbitmap* material3d_referencepicture(const char* name, const uint8_t* palette, void* data)
{
    auto* picture = static_cast<kq_tbitmap*>(kq_mem_clearallocdebug(sizeof(kq_tbitmap), kq_material3dsource, __LINE__));
    kq_str_copy(picture->name, name != nullptr ? name : "");
    picture->bitpixel = MATERIAL3D_REFERENCEBITS;
    picture->size = MATERIAL3D_REFERENCEBYTES;
    picture->palette =
        static_cast<uint8_t*>(kq_mem_clearallocdebug(KQ_BITMAP_PALETTESIZE, kq_material3dsource, __LINE__));
    if (palette != nullptr) std::memcpy(picture->palette, palette, KQ_BITMAP_PALETTEENTRIES);
    picture->picture = static_cast<uint8_t*>(data);
    kq_bitmap_updatepalette(picture);
    return picture;
}

void material3d_freearray(int32_t* count, kq_tmaterial3d** array)
{
    kq_array_freedebug(count, reinterpret_cast<void**>(array), kq_material3dsource, __LINE__);
}

}  // namespace

kq_tmaterial3d* kq_material3d_arraygetmaterial(int count, kq_tmaterial3d* array, int index)
{
    return array != nullptr && index >= 0 && index < count ? &array[index] : nullptr;
}

kq_tbitmap* kq_material3d_arraygetbitmap(int count, kq_tmaterial3d* array, int index)
{
    return kq_material3d_getbitmap(kq_material3d_arraygetmaterial(count, array, index));
}

int kq_material3d_arraygetmaterialindex(int count, kq_tmaterial3d* array, const kq_tmaterial3d* material)
{
    if (array == nullptr || material == nullptr || count <= 0) return 0;
    // Compared as addresses: a pointer outside the array is no element of it.
    const auto first = reinterpret_cast<uintptr_t>(array);
    const auto at = reinterpret_cast<uintptr_t>(material);
    if (at < first || at >= first + static_cast<uintptr_t>(count) * sizeof(kq_tmaterial3d)) return 0;
    if ((at - first) % sizeof(kq_tmaterial3d) != 0) return 0;
    return static_cast<int>((at - first) / sizeof(kq_tmaterial3d));
}

void kq_material3d_arrayinsert(int32_t* count, kq_tmaterial3d** array, kq_tbitmap* picture)
{
    material3d_append(count, array)->bitmap = picture;
    kq_material3d_checkbitmap(picture, 1);
}

void kq_material3d_arrayinsertreference(int32_t* count, kq_tmaterial3d** array, const char* name,
                                        const uint8_t* palette, void* data)
{
    kq_tmaterial3d* material = material3d_append(count, array);
    material->bitmap = material3d_referencepicture(name, palette, data);
    kq_material3d_check(material);
}

void kq_material3d_arrayfree(int32_t* count, kq_tmaterial3d** array)
{
    material3d_releasewrappers(*count, *array);
    material3d_freearray(count, array);
}

void kq_material3d_arrayfreereference(int32_t* count, kq_tmaterial3d** array)
{
    material3d_releasewrappers(*count, *array);
    for (int32_t i = 0; *array != nullptr && i < *count; ++i) {
        kq_tbitmap* picture = (*array)[i].bitmap;
        if (picture == nullptr) continue;
        // The pixel data stays the caller's.
        picture->picture = nullptr;
        kq_bitmap_free(picture);
        (*array)[i].bitmap = nullptr;
    }
    material3d_freearray(count, array);
}
