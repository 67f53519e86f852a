#include "tools/datagen/body/datagen_bodysheet.h"

#include <algorithm>
#include <cmath>

#include "engine/core/kq_math.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"

namespace {

constexpr float AMBIENT = 0.55f, KEY = 0.6f;
constexpr int SHEETFOV = KQ_ENG3D_FULLTURN / 32;  // 11.25 degrees, the narrowest the engine takes

} // namespace

void datagen_bodysheet_light(kq_tscn3d* scene)
{
    // From above, in front and to the body's left (+x, -y, -z), normalised.
    const float lx = 0.45f, ly = -0.6f, lz = -0.66f, length = std::sqrt(lx * lx + ly * ly + lz * lz);
    for (int i = 0; i < scene->nbobj3d; ++i) {
        kq_tobj3d* o = &scene->obj3d[i];
        for (int f = 0; f < o->nbface; ++f)
            for (int k = 0; k < kq_obj3d_getnbpointface(o, f); ++k) {
                float nx = 0, ny = 0, nz = 0;
                kq_obj3d_getnormalsrc(o, kq_obj3d_getpointfaceindex(o, f, k), &nx, &ny, &nz);
                const float lit = AMBIENT + KEY * std::max(0.0f, (nx * lx + ny * ly + nz * lz) / length);
                const int c = std::clamp(static_cast<int>(std::lround(255 * lit)), 0, 255);
                kq_obj3d_setpointfacecolor(o, f, k, 255, c, c, c);
            }
    }
    kq_scn3d_setenvlightcolor(scene, 255, 255, 255);
    kq_scn3d_resetlightuv(scene);
}

void datagen_bodysheet_draw(kq_tscn3d* scene, float height, datagen_tsheetview view, const datagen_tsheetcell& cell, kq_tscn3d* const* extras,
                            int nbextra)
{
    // A narrow field of view, from far away: near orthographic, so that the side view does not
    // enlarge the near arm.
    const int fov = kq_eng3d_getfov();
    kq_eng3d_setfov(SHEETFOV);
    kq_eng3d_setclipping(cell.x, cell.x + cell.width - 1, cell.y, cell.y + cell.height - 1, 32767);
    // A pixel at depth z spans z x projection units: the body and a margin fill the cell, and so
    // do its arms held out (a T-pose spans about its height).
    const float pixels = static_cast<float>(std::min(cell.width, cell.height));
    const float distance = height * 1.1f / (pixels * ptr_teng3d->projection);
    const float middle = -height * 0.5f;
    auto place = [&](kq_tscn3d* s) {
        // A camera at yaw 0 looks along -z: turned half round it faces the body's front.
        if (view == DATAGEN_FRONT) kq_scn3d_setcamera(s, 0, middle, -distance, 0, KQ_ENG3D_FULLTURN / 2, 0);
        else kq_scn3d_setcamera(s, distance, middle, 0, 0, -KQ_ENG3D_FULLTURN / 4, 0);
    };
    kq_eng3d_begin3d();
    for (int e = -1; e < nbextra; ++e) {
        kq_tscn3d* s = e < 0 ? scene : extras[e];
        place(s);
        kq_scn3d_display(s);
    }
    kq_eng3d_end3d();
    kq_eng3d_setfov(fov);
}
