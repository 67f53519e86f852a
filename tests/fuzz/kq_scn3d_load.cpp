// Feeds arbitrary bytes, as a memory file, to the scene chunk reader (with its nested materials,
// octrees and geometry), then uses whatever loads: the scene is checked, saved again and freed.
//
// Run with a corpus folder as its first argument: an empty folder is first seeded with a scene the
// engine's own writer made (two materials, a parent and a child object, keys, morph frames and
// normals, octrees).
#include <cstdint>
#include <filesystem>

#include "engine/core/kq_array.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

constexpr char fuzzname[] = "fuzz.scn";

kq_tobj3d* appendobject(kq_tscn3d* scene)
{
    auto* object = static_cast<kq_tobj3d*>(kq_array_insertblockdebug(
        &scene->nbobj3d, reinterpret_cast<void**>(&scene->obj3d), sizeof(kq_tobj3d), scene->nbobj3d, 1, __FILE__, __LINE__));
    object->parent = -1;
    for (int p = 0; p < 4; ++p) kq_obj3d_insertpoint(object, float(p & 1), float(p >> 1), float(p));
    kq_obj3d_insertface(object, 0, 1, 2);
    kq_obj3d_insertface(object, 1, 3, 2);
    return object;
}

void seed(const char* folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error)) return;
    kq_tscn3d* scene = kq_scn3d_new();
    for (const char* name : {"a", "b"}) {
        auto* material = static_cast<kq_tmaterial3d*>(kq_array_insertblockdebug(
            &scene->nbmaterial, reinterpret_cast<void**>(&scene->material), sizeof(kq_tmaterial3d), scene->nbmaterial, 1,
            __FILE__, __LINE__));
        material->bitmap = kq_bitmap_create(name, 8, 8, 32);
    }
    kq_tobj3d* parent = appendobject(scene);
    parent->flags |= KQ_OBJ3D_FORCENORMAL;
    const kq_teng3dquatern key{1, 2, 3, 0, 0, 0, 1};
    kq_obj3d_insertquaternanim(parent, 0, &key);
    kq_obj3d_insertmorphanim(parent, 0);
    appendobject(scene);
    kq_scn3d_unlinkobj3d(scene, 0);
    kq_scn3d_linkobj3d(scene, 1, 0);
    kq_scn3d_insertoctree(scene);
    kq_fuzz_writeseed(folder, "scene.scn", kq_fuzz_saved(fuzzname, [&](const char* name) { kq_scn3d_save(scene, name); }));
    kq_scn3d_free(scene);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_fuzz_startengine();
    kq_bitmap_install();
    if (const char* corpus = kq_fuzz_corpusdir(*argc, *argv)) seed(corpus);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    kq_tscn3d* scene = kq_fuzz_loadchunck(fuzzname, data, size, kq_scn3d_loadchunck);
    if (scene == nullptr) return 0;
    kq_scn3d_check(scene);
    kq_filememory_directcreate(fuzzname);
    kq_scn3d_save(scene, fuzzname);
    kq_filememory_uninstall(fuzzname);
    kq_scn3d_free(scene);
    return 0;
}
