// Feeds arbitrary bytes, as a memory file, to the AXA reader and frees the staging record it makes.
//
// Run with a corpus folder as its first argument: an empty folder is first seeded with a scene the
// engine's AXA writer wrote and texts of the lines it never writes.
#include <cstdint>

#include "engine/assettools/kq_importer3d.h"
#include "engine/files/kq_field.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/core/kq_sys.h"
#include "tests/fuzz/kq_converter3d_seeds.h"

namespace {

constexpr char fuzzname[] = "fuzz.axa";

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_fuzz_converterstart();
    kq_fuzz_converterseeds(kq_fuzz_corpusdir(*argc, *argv), fuzzname, kq_converter3d_exportaxa,
                           {"axa_start()\nscene_insertcameraangle(1,2,3,1e30,-1e30,nan)\n"
                            "material(\"m\")\nmaterial_animtexture(1,2,3,4)\nobject(\"o\",0,0,0)\n"
                            "object_animmatrix(1,2,3,4,5,6,7,8,9,10,11,12)\nvertex(0,0,0)\nvertex_weight(9,\"o\")\n"
                            "face(0,0,0,1,0,0,0,1,0,0,0,0,\"m\")\nface_weight(1,\"o\",2,\"o\",3,\"o\")\n"
                            "light(\"l\",0,0,0,5,1,2,3)\nscene_mergescene(\"missing.scn\")\naxa_end()\n"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kq_filememory_directinstall(fuzzname, data, static_cast<int>(size));
    kq_importer3d_free(kq_converter3d_preimportaxa(fuzzname));
    kq_filememory_uninstall(fuzzname);
    return 0;
}
