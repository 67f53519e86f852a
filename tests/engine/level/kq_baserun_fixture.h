// The running level's fixture: a level whose world has one sector "sector_null" (a floor of 4000 x
// 2200 units at y = 0 under the origin, drawn on the graphics stand-in through a 64 x 64 window),
// the script machine for the level's classes, the 3D engine, a fixed frame time, and bodies built
// from boxes of flat colours. The level is uninstalled at the end of the test when it still runs.
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/kq_sys.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/kernel/kq_profile.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_skin.h"
#include "engine/render/kq_render.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_world3d.h"
#include "tests/engine/level/kq_level_fixture.h"
#include "tests/support/kq_golden.h"
#include "tests/support/kq_script_fixture.h"

// A box of a body: its object name, colour, centre and half sizes.
struct KqBox {
    const char* name;
    std::array<uint8_t, 3> rgb;
    std::array<float, 3> centre, half;
};

class KqBaseRunTest : public KqScriptFixture<KqLevelTest> {
protected:
    static constexpr int side = 64;
    static constexpr int frametime = 20;

    void SetUp() override
    {
        KqScriptFixture::SetUp();
        kq_sys_setdebugmode(0);
        options(false);
        use(kq_profile_install, kq_profile_uninstall);
        use([] { kq_screen_setmode(1024, 768, 16, -1, ""); }, [] { kq_screen_freemode(); });
        use([] { kq_eng3d_install(KQ_ENG3D_FLAG_HARDWARE, 100); },
            [] {
                if (ptr_teng3d->installed) kq_eng3d_uninstall();
            });
        kq_eng3d_setclipping(0, side - 1, 0, side - 1, 32767);
        use([] { ptr_tsys->forcedtimer = frametime, ptr_tsys->forcedftimer = float(frametime); },
            [] { ptr_tsys->forcedtimer = 0, ptr_tsys->forcedftimer = 0.0f; });
        use([] {}, [this] {
            if (kq_base_isinstalled(level)) kq_base_uninstall(level);
        });
        kq_tworld3d* room = kq_world3d_new("Room");
        kq_world3d_insertsector(room, floorscene());
        kq_base_insertworld3d(level, room);
    }

    // The system options: the texture limit without which the driver uploads no texture, and the
    // level's shadows.
    void options(bool shadows)
    {
        if (shadows)
            usesystemfield({{"render_texturelimit", "2048"}, {"render_shadow", "1"}});
        else
            usesystemfield({{"render_texturelimit", "2048"}});
    }

    // An 8 x 8 picture of one colour.
    static kq_tbitmap* flatpicture(const char* name, std::array<uint8_t, 3> rgb)
    {
        kq_tbitmap* picture = kq_bitmap_create(name, 8, 8, 24);
        uint8_t* p = kq_bitmap_getpicture(picture);
        for (int i = 0; i < 64; ++i, p += 3) p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2];
        return picture;
    }

    // A one-sided quad of these corners, seen from the side where they turn clockwise on screen.
    static void addquad(kq_tscn3d* scene, int object, int material, const std::array<std::array<float, 3>, 4>& c)
    {
        const float uv[4][2] = {{0, 0}, {255, 0}, {255, 255}, {0, 255}};
        kq_render_begin(KQ_RENDER_BEGINFRONTSIDE);
        for (int k = 0; k < 4; ++k) kq_render_whitecorner(c[k][0], c[k][1], c[k][2], uv[k][0], uv[k][1]);
        kq_render_abort();
        kq_scn3d_insertobj3dsimpleface(scene, object, 3, 1, material, 255, 255, 255, 255, KQ_RENDER_MAP, 0);
    }

    // The sector the actors stand in: a grey floor facing up (-y).
    static kq_tscn3d* floorscene()
    {
        kq_tscn3d* floor = kq_scn3d_new();
        kq_scn3d_setname(floor, "sector_null");
        const int material = kq_scn3d_insertmaterial3d(floor, flatpicture("Orvalis_Plancher", {150, 150, 140}), 1);
        kq_scn3d_insertobj3d(floor, "floor", 0, 0, 0);
        addquad(floor, 0, material, {{{-2000, 0, -2000}, {2000, 0, -2000}, {2000, 0, 200}, {-2000, 0, 200}}});
        kq_scn3d_check(floor);
        return floor;
    }

    // A closed box of six outward quads, an object of its own.
    static void addbox(kq_tscn3d* scene, const KqBox& box)
    {
        const int material = kq_scn3d_insertmaterial3d(scene, flatpicture(box.name, box.rgb), 1);
        kq_scn3d_insertobj3d(scene, box.name, box.centre[0], box.centre[1], box.centre[2]);
        const int object = scene->nbobj3d - 1;
        const float x = box.half[0], y = box.half[1], z = box.half[2];
        using Quad = std::array<std::array<float, 3>, 4>;
        const Quad faces[6] = {
            {{{-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}}},      // +z
            {{{x, -y, -z}, {-x, -y, -z}, {-x, y, -z}, {x, y, -z}}},  // -z
            {{{x, -y, z}, {x, -y, -z}, {x, y, -z}, {x, y, z}}},      // +x
            {{{-x, -y, -z}, {-x, -y, z}, {-x, y, z}, {-x, y, -z}}},  // -x
            {{{-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z}}},  // -y, the top
            {{{-x, y, z}, {x, y, z}, {x, y, -z}, {-x, y, -z}}},      // +y, the bottom
        };
        for (const Quad& face : faces) addquad(scene, object, material, face);
    }

    static kq_tscn3d* boxscene(const std::vector<KqBox>& boxes)
    {
        kq_tscn3d* body = kq_scn3d_new();
        for (const KqBox& box : boxes) addbox(body, box);
        kq_scn3d_check(body);
        return body;
    }

    // A model of that name whose skin is the scene.
    int addmodel(const char* name, kq_tscn3d* body)
    {
        kq_base_insertmodel(level, name);
        const int n = level->nbmodel - 1;
        kq_model_insertskin(level, &level->model[n], body);
        return n;
    }

    int placeactor(const char* name, int model, float x, float y, float z, int angley = 0)
    {
        kq_base_insertactor(level, name, model, x, y, z, 0, angley, 0);
        return level->nbactor - 1;
    }

    // A light of those flags at the position, radius 2000, white.
    void addlight(const char* name, uint32_t flags, float x, float y, float z, float radius = 2000.0f)
    {
        kq_base_insertlight(level, name);
        kq_tlight* light = &level->light[level->nblight - 1];
        light->flags = flags;
        light->firstposx = x, light->firstposy = y, light->firstposz = z;
        light->radius = radius;
    }

    void install() { kq_base_install(level); }

    // One frame with the caller's steps between its start and its end; the flush's result.
    template <typename Step> int frame(Step step)
    {
        kq_base_startmanage(level);
        step();
        kq_base_endmanage(level);
        return kq_base_flush(level);
    }
    int frame() { return kq_base_manage(level); }

    // The window as the last frame left it in the frame buffer, before it is presented.
    static KqPicture window() { return kq_efbpicture(0, 0, side, side); }

    // A frame drawn and kept: the picture of the frame buffer before the flush clears it.
    KqPicture drawnframe()
    {
        kq_base_startmanage(level);
        kq_base_endmanage(level);
        KqPicture picture = window();
        kq_base_flush(level);
        return picture;
    }
};
