// Converts small AXA records made from arbitrary bytes into scenes: the reader's record, its target
// files cleared (a fuzzed text must not write files) and at optimization level 0, then the scene
// freed.
//
// Run with a corpus folder as its first argument: an empty folder is first seeded with a scene the
// engine's AXA writer wrote, and a text of lights, weights and keys.
#include <cstdint>

#include "engine/assettools/kq_importer3d.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "engine/kernel/kq_kestrune.h"
#include "tests/fuzz/kq_converter3d_seeds.h"

namespace {

constexpr char fuzzname[] = "fuzz.axa";

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kq_fuzz_converterstart();
    kq_fuzz_converterseeds(kq_fuzz_corpusdir(*argc, *argv), fuzzname, kq_converter3d_exportaxa,
                           {"axa_start()\nscene_ngonify(0)\nobject(\"bone\",0,1,0)\nobject_animangle(0,0,0,1,2,3)\n"
                            "object(\"skin\",0,0,0)\nvertex(0,0,0)\nvertex(1,0,0)\nvertex(0,1,0)\n"
                            "face_indexed(0,1,2,\"\")\nface_weight(100,\"bone\",50,\"bone\",0,\"\")\n"
                            "light(\"sun\",0,5,0,20,255,255,255)\naxa_end()\n"});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096) return 0;
    kq_filememory_directinstall(fuzzname, data, static_cast<int>(size));
    kq_timporter3d* importer = kq_converter3d_preimportaxa(fuzzname);
    kq_filememory_uninstall(fuzzname);
    if (!importer) return 0;
    kq_importer3d_scenesettargetfile(importer, "");
    kq_importer3d_scenesettargetworld3dfile(importer, "");
    kq_importer3d_scenesetoptimizationlevel(importer, 0);
    kq_scn3d_free(kq_importer3d_convert(importer));
    kq_importer3d_free(importer);
    return 0;
}
