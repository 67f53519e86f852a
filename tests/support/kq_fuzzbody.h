// The small scene the skin and model fuzz targets seed their files with: unit quads, one object per
// name, alternating between x = 0 and x = 1, on one 8 x 8 picture.
#pragma once

#include "engine/image/kq_bitmap.h"
#include "engine/render/kq_render.h"
#include "engine/scene/kq_scn3d.h"

inline kq_tscn3d* kq_fuzz_quadscene(const char* const* names, int count)
{
    kq_tscn3d* scene = kq_scn3d_new();
    const int material = kq_scn3d_insertmaterial3d(scene, kq_bitmap_create("skin", 8, 8, 24), 1);
    for (int i = 0; i < count; ++i) {
        kq_scn3d_insertobj3d(scene, names[i], float(i & 1), 0, 0);
        kq_render_begin(KQ_RENDER_BEGINFRONTSIDE);
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& c : corners) kq_render_whitecorner(c[0], c[1], 0);
        kq_render_abort();
        kq_scn3d_insertobj3dsimpleface(scene, i, 3, 1, material, 255, 255, 255, 255, 12, 0);
    }
    return scene;
}
