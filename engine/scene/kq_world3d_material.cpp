// The world's shared material list: one material per picture name, whose picture every sector
// scene's material of that name points at. The world owns the pictures, never a sector scene.
#include <algorithm>

#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/scene/kq_world3d_internal.h"

namespace {

bool world3d_samename(const kq_tbitmap* a, const kq_tbitmap* b)
{
    return a != nullptr && b != nullptr && kq_str_cmpcase(a->name, b->name) == 0;
}

// The first world material whose picture has the picture's name, -1 when none.
int world3d_findpicture(const kq_tworld3d* world, const kq_tbitmap* picture)
{
    for (int m = 0; m < world->nbmaterial; ++m)
        if (world3d_samename(world->material[m].bitmap, picture)) return m;
    return -1;
}

// The world material holding that very picture record, -1 when none.
int world3d_findheld(const kq_tworld3d* world, const kq_tbitmap* picture)
{
    for (int m = 0; m < world->nbmaterial; ++m)
        if (world->material[m].bitmap == picture) return m;
    return -1;
}

void world3d_releasewrappers(kq_tworld3d* world)
{
    for (int m = 0; m < world->nbmaterial; ++m) kq_material3d_releaseparentclass(&world->material[m]);
}

// Appends a copy of the record, without its wrapper; the list may move, so its wrappers go first.
// The new index.
int world3d_appendmaterial(kq_tworld3d* world, const kq_tmaterial3d& record)
{
    world3d_releasewrappers(world);
    auto* cell = static_cast<kq_tmaterial3d*>(kq_array_insertcelldebug(&world->nbmaterial,
                                                                      reinterpret_cast<void**>(&world->material),
                                                                      sizeof(kq_tmaterial3d), world->nbmaterial,
                                                                      kq_world3dsource, __LINE__));
    *cell = record;
    cell->parentclass = nullptr;
    cell->deleteclass = nullptr;
    return world->nbmaterial - 1;
}

// The scene material takes over the world material of the same picture name: the picture moves into
// the world's picture record (unless both already share it), which the scene material then points at,
// and the world's record takes the scene material's settings.
void world3d_mergematerial(kq_tmaterial3d* into, kq_tmaterial3d* from)
{
    if (into->bitmap != from->bitmap) {
        kq_bitmap_merge(into->bitmap, from->bitmap);
        kq_mem_deallocdebug(from->bitmap, kq_world3dsource, __LINE__);
        from->bitmap = into->bitmap;
    }
    kq_material3d_releaseparentclass(from);
    kq_material3d_releaseparentclass(into);
    *into = *from;
}

} // namespace

int kq_world3d_insertmaterial3d(kq_tworld3d* world, kq_tmaterial3d* material)
{
    if (world == nullptr || material == nullptr || material->bitmap == nullptr) return 0;
    const int own = kq_material3d_arraygetmaterialindex(world->nbmaterial, world->material, material);
    if (kq_material3d_arraygetmaterial(world->nbmaterial, world->material, own) == material) return own;
    kq_material3d_releaseparentclass(material);
    for (int m = 0; m < world->nbmaterial; ++m) {
        kq_tmaterial3d* held = &world->material[m];
        kq_material3d_releaseparentclass(held);
        if (!world3d_samename(held->bitmap, material->bitmap)) continue;
        if (held->bitmap != material->bitmap) kq_bitmap_free(held->bitmap);
        *held = *material;
        kq_mem_deallocdebug(material, kq_world3dsource, __LINE__);
        return m;
    }
    const int index = world3d_appendmaterial(world, *material);
    kq_mem_deallocdebug(material, kq_world3dsource, __LINE__);
    return index;
}

int kq_world3d_getnbmaterial3d(kq_tworld3d* world) { return world != nullptr ? world->nbmaterial : 0; }

kq_tmaterial3d* kq_world3d_getindexedmaterial3d(kq_tworld3d* world, int index)
{
    return world != nullptr ? kq_material3d_arraygetmaterial(world->nbmaterial, world->material, index) : nullptr;
}

kq_tmaterial3d* kq_world3d_getnamedmaterial3d(kq_tworld3d* world, const char* name)
{
    if (world == nullptr || name == nullptr) return nullptr;
    for (int m = 0; m < world->nbmaterial; ++m) {
        const kq_tbitmap* picture = world->material[m].bitmap;
        if (picture != nullptr && kq_str_cmpcase(picture->name, name) == 0) return &world->material[m];
    }
    return nullptr;
}

int kq_world3d_getmaterial3dindex(kq_tworld3d* world, kq_tmaterial3d* material)
{
    return world != nullptr ? kq_material3d_arraygetmaterialindex(world->nbmaterial, world->material, material) : 0;
}

void kq_world3d_updatescn3d(kq_tworld3d* world, kq_tscn3d* scene)
{
    if (world == nullptr || scene == nullptr) return;
    for (int m = 0; m < scene->nbmaterial; ++m) {
        kq_tmaterial3d* material = &scene->material[m];
        const int held = world3d_findpicture(world, material->bitmap);
        if (held >= 0)
            world3d_mergematerial(&world->material[held], material);
        else
            world3d_appendmaterial(world, *material);
    }
}

void kq_world3d_freescn3d(kq_tworld3d* world, kq_tscn3d* scene)
{
    if (world == nullptr || scene == nullptr) return;
    for (int m = 0; m < scene->nbmaterial; ++m) scene->material[m].bitmap = nullptr;
    kq_scn3d_free(scene);
}

// The scene's purge would free the pictures of the materials it removes, which are the world's: a
// bare picture record of the world's own stands in for each picture while the purge runs.
void kq_world3d_purgescn3d(kq_tscn3d* scene)
{
    const int n = scene != nullptr ? scene->nbmaterial : 0;
    // A scene the check left without faces keeps its placeholder: dropped here, a picture of the
    // scene's own would be lost, and the check would make another.
    if (n == 0 || kq_scn3d_isplaceholderonly(scene)) return;
    auto** pictures = static_cast<kq_tbitmap**>(
        kq_mem_allocdebug(static_cast<uint32_t>(2 * n * sizeof(kq_tbitmap*)), kq_world3dsource, __LINE__));
    kq_tbitmap** standins = pictures + n;
    for (int m = 0; m < n; ++m) {
        pictures[m] = scene->material[m].bitmap;
        standins[m] = static_cast<kq_tbitmap*>(kq_mem_clearallocdebug(sizeof(kq_tbitmap), kq_world3dsource, __LINE__));
        scene->material[m].bitmap = standins[m];
    }
    kq_scn3d_purgematerial3d(scene);
    for (int m = 0; m < scene->nbmaterial; ++m) {
        kq_tbitmap** standin = std::find(standins, standins + n, scene->material[m].bitmap);
        kq_mem_deallocdebug(*standin, kq_world3dsource, __LINE__);
        scene->material[m].bitmap = pictures[standin - standins];
    }
    kq_mem_deallocdebug(pictures, kq_world3dsource, __LINE__);
}

void world3d_adoptpictures(kq_tworld3d* world, kq_tscn3d* scene)
{
    for (int m = 0; m < scene->nbmaterial; ++m)
        if (world3d_findheld(world, scene->material[m].bitmap) < 0) {
            kq_world3d_updatescn3d(world, scene);
            return;
        }
}

void world3d_checkscene(kq_tworld3d* world, kq_tscn3d* scene)
{
    kq_world3d_purgescn3d(scene);
    kq_scn3d_check(scene);
    world3d_adoptpictures(world, scene);
}
