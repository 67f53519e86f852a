// Feeds arbitrary bytes, as a memory file, to the world chunk reader (with its nested scenes,
// octrees, portals, occluders and user chunk), with the level's kind of user reader when the first
// byte is odd and without one when it is even; then uses whatever loads: every portal is looked up,
// the world saved again and freed.
//
// Run with a corpus folder as its first argument: an empty folder is first seeded with worlds the
// engine's own writer made (two sectors with portals, an occluder, octrees and a user chunk, read
// with and without the reader; the empty world).
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/core/kq_array.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_xarray.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_filechunck.h"
#include "engine/image/kq_bitmap.h"
#include "engine/render/kq_render.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

constexpr char fuzzname[] = "fuzz.wld";

// The level's reader: a BASE chunk of ints inside the user chunk.
int readbase(kq_tworld3d*, int handle, int limit, int start)
{
    if (kq_filechunck_openread(handle, limit, "BASE", start) < 0) return -1;
    int value = 0;
    while (kq_filechunck_getremaining(handle) >= 4) kq_filechunck_readint(handle, &value);
    kq_filechunck_close(handle);
    return value;
}

int writebase(kq_tworld3d*, int handle)
{
    kq_filechunck_openwrite(handle, "BASE");
    for (int value : {1, 2, 3}) kq_filechunck_writeint(handle, value);
    return kq_filechunck_close(handle);
}

// A sector scene of two quads on two pictures, far enough apart for an octree.
kq_tscn3d* sectorscene(const char* name, const char* first, const char* second)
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
void writeseed(const std::filesystem::path& folder, const char* name, kq_tworld3d* world, kq_tworld3dwriter writer,
               uint8_t withreader)
{
    std::vector<uint8_t> bytes = kq_fuzz_saved(fuzzname, [&](const char* file) { kq_world3d_save(world, file, writer); });
    bytes.insert(bytes.begin(), withreader);
    kq_fuzz_writeseed(folder, name, bytes);
}

void seed(const char* folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error)) return;
    kq_tworld3d* world = kq_world3d_new("seed");
    kq_world3d_insertsector(world, sectorscene("a", "wood", "rock"));
    kq_world3d_insertsector(world, sectorscene("b", "rock", "sand"));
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
    writeseed(folder, "twin.wld", world, writebase, 1);
    writeseed(folder, "twinraw.wld", world, writebase, 0);
    kq_world3d_free(world);
    kq_tworld3d* empty = kq_world3d_createemptyworld3d();
    writeseed(folder, "empty.wld", empty, nullptr, 0);
    kq_world3d_free(empty);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_fuzz_startengine();
    kq_bitmap_install();
    kq_field_insertkey(kq_sys_getfield(), "kestrune_octreedepth", "3", "");
    if (const char* corpus = kq_fuzz_corpusdir(*argc, *argv)) seed(corpus);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 16) return 0;
    const kq_tworld3dreader reader = (data[0] & 1) != 0 ? readbase : nullptr;
    kq_filememory_directinstall(fuzzname, data + 1, static_cast<int>(size - 1));
    int handle = -1;
    kq_file_open(fuzzname, &handle, 1);
    kq_tworld3d* world = handle >= 0 ? kq_world3d_loadchunck(handle, static_cast<int>(size - 1), 0, reader) : nullptr;
    kq_file_close(handle);
    kq_filememory_uninstall(fuzzname);
    if (world == nullptr) return 0;
    for (int s = 0; s < world->nbsector; ++s)
        for (int p = 0; p < kq_world3d_getnbportal(world, s); ++p) kq_world3d_getportalname(world, s, p);
    kq_filememory_directcreate(fuzzname);
    kq_world3d_save(world, fuzzname, nullptr);
    kq_filememory_uninstall(fuzzname);
    kq_world3d_free(world);
    return 0;
}
