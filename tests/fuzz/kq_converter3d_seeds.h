// Seeds of the exchange-text fuzz targets: a small scene of a box and a five-corner face written by
// the engine's own AXA and OBJ writers, beside short texts of the lines the writers never write.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/assettools/kq_converter3d.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/render/kq_render.h"
#include "engine/render/kq_rendermode.h"
#include "engine/scene/kq_scn3d.h"
#include "tests/support/kq_fuzzseeds.h"

// The engine as the converters need it: pictures, the option keys at their defaults in a system
// field, and no debug prints.
inline void kq_fuzz_converterstart()
{
    kq_fuzz_startengine();
    kq_bitmap_install();
    kq_sys_setfield(kq_field_new());
    kq_kestrune_updateoption();
    kq_sys_setdebugmode(0);
}

inline kq_tscn3d* kq_fuzz_converterscene()
{
    kq_tscn3d* scene = kq_scn3d_new();
    kq_scn3d_insertmaterial3d(scene, kq_bitmap_create("wood", 8, 8, 32), 0);
    kq_scn3d_createbox(scene, "crate", 0, KQ_RENDER_GOURMAP, 255, 200, 100, 50, 0, 0, 0, 1, 2, 3);
    kq_scn3d_insertobj3d(scene, "roof", 1, 2, 3);
    kq_render_begin(KQ_RENDER_BEGINBOTHSIDES);
    const float corners[5][2] = {{0, 0}, {2, 0}, {3, 2}, {1, 3}, {-1, 2}};
    for (const auto& c : corners) {
        kq_render_vertex(c[0], 0, c[1], 10 * c[0], 20, 30);
        kq_render_mapchannel(16 * c[0], 16 * c[1]);
    }
    kq_render_abort();
    kq_scn3d_insertobj3dsimpleface(scene, 1, 0, 0, 0, 255, 1, 2, 3, KQ_RENDER_MAPADD, 1);
    return scene;
}

// Seeds the folder, when it is empty, with what the writer makes of the scene and the texts given.
inline void kq_fuzz_converterseeds(const char* folder, const char* name, int (*write)(kq_tscn3d*, const char*),
                                   const std::vector<std::string>& texts)
{
    std::error_code error;
    if (!folder || !std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error)) return;
    kq_tscn3d* scene = kq_fuzz_converterscene();
    kq_fuzz_writeseed(folder, "written", kq_fuzz_saved(name, [&](const char* file) { write(scene, file); }));
    kq_scn3d_free(scene);
    int n = 0;
    for (const std::string& text : texts)
        kq_fuzz_writeseed(folder, "text" + std::to_string(n++), std::vector<uint8_t>(text.begin(), text.end()));
}
