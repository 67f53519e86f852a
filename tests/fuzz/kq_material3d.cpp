// Feeds arbitrary bytes, as a memory file, to the material chunk reader and to both texture-cache
// file readers, then uses what loads: the material's picture is read, copied and saved again, and
// every stored type of the side the file names is loaded and read.
//
// Run with a corpus folder as its first argument: an empty folder is first seeded with a material
// chunk and a cache file the engine's own writers made.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_material3d.h"
#include "tests/support/kq_fuzzpicture.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

constexpr char fuzzname[] = "fuzz.txc";

void writeseed(const std::filesystem::path& folder, const char* name)
{
    void* data = nullptr;
    int size = 0;
    kq_filememory_getbuffer(fuzzname, &data, &size);
    std::ofstream(folder / name, std::ios::binary).write(static_cast<const char*>(data), size);
    kq_filememory_uninstall(fuzzname);
}

void seed(const char* folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error)) return;
    kq_tbitmap* picture = kq_bitmap_create("seed", 8, 8, 32);
    for (int i = 0; i < picture->size; ++i) picture->picture[i] = static_cast<uint8_t>(i * 37 / 5);
    kq_material3d_setcachedtexturedirectory("cache");
    kq_filememory_directcreate(fuzzname);
    kq_material3d_generatetxc(picture, fuzzname);
    writeseed(folder, "seed.txc");

    kq_tmaterial3d* material = kq_material3d_new();
    material->bitmap = picture;
    kq_material3d_setanimationtypeblock(material);
    kq_filememory_directcreate(fuzzname);
    int handle = -1;
    kq_file_open(fuzzname, &handle, 0);
    kq_material3d_savechunck(material, handle);
    kq_file_close(handle);
    writeseed(folder, "seed.mat");
    kq_material3d_free(material);
}

void usematerial(kq_tmaterial3d* material)
{
    if (material == nullptr) return;
    kq_tmaterial3d* copy = kq_material3d_copy(material);
    kq_filememory_directcreate("copy.mat");
    int handle = -1;
    kq_file_open("copy.mat", &handle, 0);
    kq_material3d_savechunck(copy, handle);
    kq_file_close(handle);
    kq_filememory_uninstall("copy.mat");
    kq_material3d_free(copy);
    // The picture's use ends by releasing it.
    kq_fuzzpicture_use(material->bitmap);
    material->bitmap = nullptr;
    kq_material3d_free(material);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_fuzzpicture_start();
    if (const char* corpus = kq_fuzz_corpusdir(*argc, *argv)) seed(corpus);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    kq_filememory_directinstall(fuzzname, data, static_cast<int>(size));
    int handle = -1;
    kq_file_open(fuzzname, &handle, 1);
    kq_tmaterial3d* material = handle >= 0 ? kq_material3d_loadchunck(handle, static_cast<int>(size), 0) : nullptr;
    kq_file_close(handle);
    int32_t alpha = 0, side = 0;
    if (kq_material3d_getinfotxc(fuzzname, &alpha, &side))
        for (int type = 0; type < KQ_MATERIAL3D_NBSTOREDTEXTURE; ++type)
            kq_fuzzpicture_use(kq_material3d_loadtxc(fuzzname, type, side));
    // The same file read as a picture, decoded from the blocks of its best stored type.
    kq_fuzzpicture_use(kq_bitmap_loadtxc(fuzzname));
    kq_filememory_uninstall(fuzzname);
    usematerial(material);
    return 0;
}
