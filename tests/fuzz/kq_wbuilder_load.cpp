// Feeds arbitrary bytes, as a memory file, to the world builder's chunk reader: grid, cells of
// either layout, picture and scene banks, instances and lights. Whatever loads is used: checked,
// saved again and freed.
//
// Run with a corpus folder as its first argument: an empty folder is first seeded with builders
// the engine's own writer made (one of every element, the same with empty bank slots first, an
// empty one) and a grid whose sides once wrapped the reader's checks.
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/assettools/kq_wbuilder.h"
#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_xarray.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/engine/files/kq_chunckbytes.h"
#include "tests/support/kq_fuzzseeds.h"

namespace {

constexpr char fuzzname[] = "fuzz.wbr";

template <typename T> T** append(int32_t* count, T*** slots)
{
    kq_array_insertcelldebug(count, reinterpret_cast<void**>(slots), sizeof(T*), *count, __FILE__, __LINE__);
    return &(*slots)[*count - 1];
}

// A 2 x 2 grid with a picture, a scene in two cells, an instance and a light.
void fullbuilder()
{
    kq_wbuilder_free();
    kq_twbuilder& s = ptr_twbuilder;
    s.flags = KQ_WBUILDER_ENABLED;
    s.sizex = s.sizey = 2;
    s.cellsize = 256;
    s.cells = static_cast<kq_twbuildercell*>(kq_mem_clearallocdebug(4 * sizeof(kq_twbuildercell), __FILE__, __LINE__));
    for (int i = 0; i < 4; ++i) {
        s.cells[i].collisionid = 1;
        for (int32_t& slot : s.cells[i].modelindex) slot = i % 3 == 0 ? 0 : -1;
    }
    *append(&s.nbbitmap, &s.bitmap) = kq_bitmap_create("brick", 8, 8, 24);
    kq_tscn3d* scene = kq_scn3d_new();
    kq_scn3d_setname(scene, "crate");
    kq_scn3d_insertobj3d(scene, "light_top", 0, -10, 0);
    *append(&s.nbmodel, &s.model) = scene;
    s.instance = kq_xarray_newarraydebug(sizeof(kq_twbuilderinstance), __FILE__, __LINE__);
    auto* instance = static_cast<kq_twbuilderinstance*>(kq_xarray_insertcellenddebug(s.instance, __FILE__, __LINE__));
    kq_str_copy(instance->name, "loose");
    kq_array_insertcelldebug(&s.nblight, reinterpret_cast<void**>(&s.light), sizeof(kq_tlight), 0, __FILE__, __LINE__);
    kq_str_copy(s.light[0].name, "lamp");
    s.light[0].radius = 100;
}

void writeseed(const char* folder, const char* name)
{
    kq_fuzz_writeseed(folder, name, kq_fuzz_saved(fuzzname, [](const char* file) { kq_wbuilder_save(file); }));
}

// Grid sides whose product wrapped past the reader's checks, with cells to decode.
std::vector<uint8_t> widegrid()
{
    const std::string grid = kq_chunckbytes("GRID", kq_chunckints({1146316502, 89401061}) + kq_chunckfloats({256}));
    const std::string bytes = kq_chunckbytes(
        "WBUI", kq_chunckbytes("VERS", kq_chunckint(6400)) + grid + kq_chunckbytes("BLOC", std::string(4000, '\0')));
    return {bytes.begin(), bytes.end()};
}

void seed(const char* folder)
{
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error)) return;
    fullbuilder();
    writeseed(folder, "full.wbr");
    // Banks with a slot a reader left empty before the filled ones.
    *append(&ptr_twbuilder.nbbitmap, &ptr_twbuilder.bitmap) = nullptr;
    std::swap(ptr_twbuilder.bitmap[0], ptr_twbuilder.bitmap[1]);
    *append(&ptr_twbuilder.nbmodel, &ptr_twbuilder.model) = nullptr;
    std::swap(ptr_twbuilder.model[0], ptr_twbuilder.model[1]);
    writeseed(folder, "emptyslots.wbr");
    kq_wbuilder_free();
    writeseed(folder, "empty.wbr");
    kq_fuzz_writeseed(folder, "widegrid.wbr", widegrid());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_fuzz_startengine();
    kq_bitmap_install();
    kq_wbuilder_install();
    if (const char* corpus = kq_fuzz_corpusdir(*argc, *argv)) seed(corpus);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    kq_fuzz_readmemoryfile(fuzzname, data, size, [size](int handle) { kq_wbuilder_loadchunck(handle, static_cast<int>(size), 0); });
    kq_wbuilder_check();
    kq_fuzz_saved(fuzzname, [](const char* file) { kq_wbuilder_save(file); });
    kq_wbuilder_free();
    return 0;
}
