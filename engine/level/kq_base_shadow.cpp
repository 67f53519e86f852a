// Projected-shadow receivers and the one-frame lights of a level.
#include "engine/core/kq_array.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_xarray.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_base_internal.h"
#include "engine/scene/kq_light.h"

namespace {

// Single gate for shadow indices: with nbshadow 3 it accepts 0 to 2 and gives null for the rest,
// as for a null level. The pointer is only good until the next insert or removal, which may move
// the array.
kq_tshadow* shadow_cell(kq_tbase* base, int n)
{
    return base != nullptr && n >= 0 && n < base->nbshadow ? &base->shadow[n] : nullptr;
}

// Only the two names count. Shadows that differ in colour, material or position are still
// duplicates when both names match.
bool shadow_samepair(const kq_tshadow& a, const kq_tshadow& b)
{
    return kq_str_cmpcase(a.sectorname, b.sectorname) == 0 && kq_str_cmpcase(a.objectname, b.objectname) == 0;
}

// The helper gets the addresses of the count and of the array pointer so that it can update both.
// The index is not tested here; callers pass one already in range.
void shadow_remove(kq_tbase* base, int n)
{
    kq_array_deletecelldebug(&base->nbshadow, reinterpret_cast<void**>(&base->shadow), sizeof(kq_tshadow), n,
                             kq_basesource, __LINE__);
}

// For each shadow in order, the first later one of the same pair goes and the scan starts again
// from that shadow: the older of two equal pairs stays.
void shadow_removeduplicates(kq_tbase* base)
{
    // The count is read again on each pass because removals shrink it.
    for (int i = 0; i < base->nbshadow; ++i) {
        for (int j = i + 1; j < base->nbshadow; ++j) {
            if (!shadow_samepair(base->shadow[i], base->shadow[j])) continue;
            shadow_remove(base, j);
            // Cancels the loop's ++i so the same shadow is compared again. With pairs A, B, A, A,
            // the first pass removes cell 2, the second pass from cell 0 removes the last A, and
            // A, B remain.
            --i;
            break;
        }
    }
}

void shadow_setnames(kq_tshadow* shadow, const char* sectorname, const char* objectname)
{
    // A null name is stored as an empty one. The search key is built here too, so a null name
    // finds a shadow whose name is empty.
    kq_str_copy(shadow->sectorname, sectorname != nullptr ? sectorname : "");
    kq_str_copy(shadow->objectname, objectname != nullptr ? objectname : "");
}

// What the getters read: the shadow, or zeros out of range.
const kq_tshadow& shadow_read(kq_tbase* base, int n)
{
    // Static, so the returned reference outlives the call. It lacks the insert defaults: an index
    // out of range reads a distancelod1 of 0, not 512.
    static const kq_tshadow none{};
    const kq_tshadow* shadow = shadow_cell(base, n);
    return shadow != nullptr ? *shadow : none;
}

// N is deduced from both arguments, so a field of three cells given four pointers does not
// compile.
template <typename T, size_t N> void shadow_write(const T (&source)[N], T* const (&out)[N])
{
    for (size_t i = 0; i < N; ++i) *out[i] = source[i];
}

} // namespace

void kq_base_insertshadow(kq_tbase* base, const char* sectorname, const char* objectname)
{
    // The null test must come first, since the installed test is made on the level. A true answer
    // from it refuses the insert.
    if (base == nullptr || kq_base_reportinstalled(base)) return;
    // Inserting at nbshadow appends, which makes the new shadow the later one of an equal pair.
    auto* shadow = static_cast<kq_tshadow*>(kq_array_insertcelldebug(
        &base->nbshadow, reinterpret_cast<void**>(&base->shadow), sizeof(kq_tshadow), base->nbshadow, kq_basesource,
        __LINE__));
    if (shadow == nullptr) return;
    *shadow = kq_tshadow{};
    // Has to follow the reset above, which would wipe the names.
    shadow_setnames(shadow, sectorname, objectname);
    shadow->precision = 3.0f;
    shadow->distancelod1 = 512.0f;
    shadow->distancelod2 = 1024.0f;
    // Must stay last, as it can remove the cell that shadow points to. Inserting an existing pair
    // drops the new shadow and keeps the old one with its settings.
    shadow_removeduplicates(base);
}

void kq_base_deleteshadow(kq_tbase* base, int n)
{
    // An index out of range returns before the installed test, so it causes no report.
    if (shadow_cell(base, n) == nullptr || kq_base_reportinstalled(base)) return;
    shadow_remove(base, n);
}

void kq_base_freeshadow(kq_tbase* base)
{
    if (base == nullptr || kq_base_reportinstalled(base)) return;
    kq_array_freedebug(&base->nbshadow, reinterpret_cast<void**>(&base->shadow), kq_basesource, __LINE__);
}

int kq_base_getnbshadow(kq_tbase* base) { return base != nullptr ? base->nbshadow : 0; }

void kq_base_getshadowname(kq_tbase* base, int n, char* sectorname, char* objectname)
{
    const kq_tshadow* shadow = shadow_cell(base, n);
    // Leaves both buffers untouched, unlike the numeric getters, which write zeros.
    if (shadow == nullptr) return;
    kq_str_copy(sectorname, shadow->sectorname);
    kq_str_copy(objectname, shadow->objectname);
}

// A running level keeps the receivers it resolved at start; the names take effect at the next one.
void kq_base_setshadowname(kq_tbase* base, int n, const char* sectorname, const char* objectname)
{
    kq_tshadow* shadow = shadow_cell(base, n);
    if (shadow == nullptr) return;
    shadow_setnames(shadow, sectorname, objectname);
    // The new names may equal another pair, and the later shadow goes. Renaming shadow 2 to the
    // pair of shadow 0 removes shadow 2 itself, so look indices up again afterwards.
    shadow_removeduplicates(base);
}

int kq_base_getshadowindex(kq_tbase* base, const char* sectorname, const char* objectname)
{
    kq_tshadow key{};
    shadow_setnames(&key, sectorname, objectname);
    // A null level counts 0 shadows, so the loop is skipped and the answer is -1.
    for (int i = 0; i < kq_base_getnbshadow(base); ++i)
        if (shadow_samepair(base->shadow[i], key)) return i;
    return -1;
}

char* kq_base_getshadowmaterialname(kq_tbase* base, int n)
{
    kq_tshadow* shadow = shadow_cell(base, n);
    // Points into the shadow, not to a copy; do not keep it across an insert or removal.
    return shadow != nullptr ? shadow->materialname : nullptr;
}

void kq_base_setshadowmaterialname(kq_tbase* base, int n, const char* name)
{
    kq_tshadow* shadow = shadow_cell(base, n);
    if (shadow == nullptr) return;
    // The result is ignored on purpose of flow: an installed level is reported, but the name is
    // still written, unlike in insert and delete.
    kq_base_reportinstalled(base);
    kq_str_copy(shadow->materialname, name != nullptr ? name : "");
}

int kq_base_getshadowrender(kq_tbase* base, int n) { return shadow_read(base, n).render; }

void kq_base_setshadowrender(kq_tbase* base, int n, int render)
{
    kq_tshadow* shadow = shadow_cell(base, n);
    if (shadow == nullptr) return;
    kq_base_reportinstalled(base);
    shadow->render = render;
}

void kq_base_getshadowpos(kq_tbase* base, int n, float* x, float* y, float* z)
{
    shadow_write(shadow_read(base, n).pos, {x, y, z});
}

void kq_base_setshadowpos(kq_tbase* base, int n, float x, float y, float z)
{
    kq_tshadow* shadow = shadow_cell(base, n);
    if (shadow == nullptr) return;
    shadow->pos[0] = x, shadow->pos[1] = y, shadow->pos[2] = z;
}

void kq_base_getshadowang(kq_tbase* base, int n, int* x, int* y, int* z)
{
    shadow_write(shadow_read(base, n).ang, {x, y, z});
}

void kq_base_setshadowang(kq_tbase* base, int n, int x, int y, int z)
{
    kq_tshadow* shadow = shadow_cell(base, n);
    if (shadow == nullptr) return;
    // Wraps each angle into 0 to 8191: 8200 becomes 8 and -1 becomes 8191.
    shadow->ang[0] = x & 8191, shadow->ang[1] = y & 8191, shadow->ang[2] = z & 8191;
}

void kq_base_getshadowcolor(kq_tbase* base, int n, int* alpha, int* red, int* green, int* blue)
{
    shadow_write(shadow_read(base, n).color, {alpha, red, green, blue});
}

void kq_base_setshadowcolor(kq_tbase* base, int n, int alpha, int red, int green, int blue)
{
    kq_tshadow* shadow = shadow_cell(base, n);
    if (shadow == nullptr) return;
    // Wraps instead of clamping: 300 becomes 44, and -1 becomes 255.
    shadow->color[0] = alpha & 255, shadow->color[1] = red & 255, shadow->color[2] = green & 255;
    shadow->color[3] = blue & 255;
}

float kq_base_getshadowdistancelod1(kq_tbase* base, int n) { return shadow_read(base, n).distancelod1; }

float kq_base_getshadowdistancelod2(kq_tbase* base, int n) { return shadow_read(base, n).distancelod2; }

void kq_base_setshadowdistancelod1(kq_tbase* base, int n, float distance)
{
    if (kq_tshadow* shadow = shadow_cell(base, n)) shadow->distancelod1 = distance;
}

void kq_base_setshadowdistancelod2(kq_tbase* base, int n, float distance)
{
    if (kq_tshadow* shadow = shadow_cell(base, n)) shadow->distancelod2 = distance;
}

void kq_base_launchimmediatelight(kq_tbase* base, kq_tlight* light, int sector, float x, float y, float z, int red,
                                  int green, int blue, float radius, int flags)
{
    if (base == nullptr || base->immediatelight == nullptr) return;
    // Index 0 puts the newest light first.
    auto* cell = static_cast<kq_tlight*>(
        kq_xarray_insertcelldebug(base->immediatelight, 0, kq_basesource, __LINE__));
    if (cell == nullptr) return;
    // A given light is copied whole, and the sector, position, colour, radius and flags arguments
    // are then ignored.
    if (light != nullptr) {
        *cell = *light;
        return;
    }
    *cell = kq_tlight{};
    cell->currentsector = sector;
    cell->posx = x, cell->posy = y, cell->posz = z;
    cell->colorr = red, cell->colorg = green, cell->colorb = blue;
    cell->radius = radius;
    cell->flags = static_cast<uint32_t>(flags);
}
