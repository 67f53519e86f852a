// Shared steps of the world fuzz targets: the input as a world file behind a byte choosing the
// level's kind of user reader (odd) or none (even), and seeds of worlds the engine's own writer made
// (two sectors with portals, an occluder, octrees and a user chunk, read with and without the
// reader; the empty world).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/core/kq_array.h"
#include "engine/core/kq_xarray.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filechunck.h"
#include "engine/image/kq_bitmap.h"
#include "engine/render/kq_render.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "tests/support/kq_fuzzseeds.h"

inline constexpr char kq_fuzzworld_name[] = "fuzz.wld";

// The level's reader: a BASE chunk of ints inside the user chunk.
inline int kq_fuzzworld_readbase(kq_tworld3d*, int handle, int limit, int start)
{
    if (kq_filechunck_openread(handle, limit, "BASE", start) < 0) return -1;
    int value = 0;
    while (kq_filechunck_getremaining(handle) >= 4) kq_filechunck_readint(handle, &value);
    kq_filechunck_close(handle);
    return value;
}

inline int kq_fuzzworld_writebase(kq_tworld3d*, int handle)
{
    kq_filechunck_openwrite(handle, "BASE");
    for (int value : {1, 2, 3}) kq_filechunck_writeint(handle, value);
    return kq_filechunck_close(handle);
}

// A sector scene of two quads on two pictures, far enough apart for an octree.
inline kq_tscn3d* kq_fuzzworld_sectorscene(const char* name, const char* first, const char* second)
{
    kq_tscn3d* scene = kq_scn3d_new();
    kq_scn3d_setname(scene, name);
    const char* pictures[] = {first, second};
    for (int i = 0; i < 2; ++i) {
        const int material = kq_scn3d_insertmaterial3d(scene, kq_bitmap_create(pictures[i], 8, 8, 24), 1);
        kq_scn3d_insertobj3d(scene, pictures[i], 100.0f * i, 0, 0);
        kq_render_begin(KQ_RENDER_BEGINFRONTSIDE);
        const float corners[4][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
        for (const auto& c : corners) kq_render_whitecorner(c[0], c[1], 0);
        kq_render_abort();
        kq_scn3d_insertobj3dsimpleface(scene, i, 3, 1, material, 255, 255, 255, 255, 12, 0);
    }
    return scene;
}

// The world's file behind the byte that chooses the reader (1: the level's, 0: none).
inline void kq_fuzzworld_writeseed(const std::filesystem::path& folder, const char* name, kq_tworld3d* world,
                                   kq_tworld3dwriter writer, uint8_t withreader)
{
    std::vector<uint8_t> bytes =
        kq_fuzz_saved(kq_fuzzworld_name, [&](const char* file) { kq_world3d_save(world, file, writer); });
    bytes.insert(bytes.begin(), withreader);
    kq_fuzz_writeseed(folder, name, bytes);
}

// Seeds an empty corpus folder.
inline void kq_fuzzworld_seed(const char* folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error)) return;
    kq_tworld3d* world = kq_world3d_new("seed");
    kq_world3d_insertsector(world, kq_fuzzworld_sectorscene("a", "wood", "rock"));
    kq_world3d_insertsector(world, kq_fuzzworld_sectorscene("b", "rock", "sand"));
    kq_world3d_insertoctree(world);
    for (int s = 0; s < 2; ++s) {
        kq_tworld3dsector* sector = &world->sector[s];
        auto* portal = static_cast<kq_tworld3dportal*>(kq_array_insertcelldebug(
            &sector->nbportal, reinterpret_cast<void**>(&sector->portal), sizeof(kq_tworld3dportal), 0, __FILE__, __LINE__));
        *portal = {0, 1 - s, 1};
    }
    world->sector[0].occluder = kq_xarray_newarraydebug(sizeof(kq_tworld3doccluder), __FILE__, __LINE__);
    auto* occluder = static_cast<kq_tworld3doccluder*>(kq_xarray_insertcellenddebug(world->sector[0].occluder, __FILE__, __LINE__));
    *occluder = kq_tworld3doccluder{};
    occluder->type = KQ_WORLD3DOCCLUDER_BOX, occluder->radius = occluder->sizex = 5;
    kq_fuzzworld_writeseed(folder, "twin.wld", world, kq_fuzzworld_writebase, 1);
    kq_fuzzworld_writeseed(folder, "twinraw.wld", world, kq_fuzzworld_writebase, 0);
    kq_world3d_free(world);
    kq_tworld3d* empty = kq_world3d_createemptyworld3d();
    kq_fuzzworld_writeseed(folder, "empty.wld", empty, nullptr, 0);
    kq_world3d_free(empty);
}

// The world the input describes, or null.
inline kq_tworld3d* kq_fuzzworld_load(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 16) return nullptr;
    const kq_tworld3dreader reader = (data[0] & 1) != 0 ? kq_fuzzworld_readbase : nullptr;
    kq_filememory_directinstall(kq_fuzzworld_name, data + 1, static_cast<int>(size - 1));
    int handle = -1;
    kq_file_open(kq_fuzzworld_name, &handle, 1);
    kq_tworld3d* world = handle >= 0 ? kq_world3d_loadchunck(handle, static_cast<int>(size - 1), 0, reader) : nullptr;
    kq_file_close(handle);
    kq_filememory_uninstall(kq_fuzzworld_name);
    return world;
}
