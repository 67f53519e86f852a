// Feeds arbitrary bytes, as a memory file, to the OBJ reader up to its staging record, then frees it.
//
// Run with a corpus folder as its first argument: an empty folder is first seeded with a scene the
// engine's OBJ writer wrote and a text in the forms modellers write (quads, relative indices,
// normals, groups, material names).
#include <cstdint>

#include "engine/assettools/kq_converter3d_internal.h"
#include "engine/assettools/kq_importer3d.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "engine/kernel/kq_kestrune.h"
#include "tests/fuzz/kq_converter3d_seeds.h"

namespace {

constexpr char fuzzname[] = "fuzz.obj";

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_fuzz_converterstart();
    kq_fuzz_converterseeds(kq_fuzz_corpusdir(*argc, *argv), fuzzname, kq_converter3d_exportobj,
                           {"# quads\nmtllib a.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 1\nvn 0 0 1\n"
                            "g side\nusemtl brick\ns 1\nf 1/1/1 2/2/1 3/1/1 4/2/1\nf -4//1 -3//1 -2//1\ng\nf 1 2 3 4 1 2\n"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kq_filememory_directinstall(fuzzname, data, static_cast<int>(size));
    kq_importer3d_free(converter3d_preimportobj(fuzzname));
    kq_filememory_uninstall(fuzzname);
    return 0;
}
