// One frame of the level editor's view in four views (mode 0) of a level of 64 actors with every
// overlay on (grid, rulers, collision shapes and labels, 4 key paths, 2 linked waypoint graphs, 8
// event boxes, 4 lights, 2 projected shadows, the cursor), beside the same level's own frame
// display (one full-screen view), in the same run, on the software renderer at 640 x 480.
// Counter "speed_vs_peer": the level frame's time over the editor frame's (below 1.0 the editor
// frame costs more).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "engine/core/kq_sys.h"
#include "engine/editor/kq_baseed.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/kernel/kq_profile.h"
#include "engine/level/kq_automat.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_eventbox.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_path.h"
#include "engine/level/kq_pathfind.h"
#include "engine/render/kq_render.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/script/kq_zad.h"
#include "engine/toolkit/kq_winbox.h"
#include "tests/support/kq_benchpair.h"

namespace {

// Times the editor's drawing of a furnished level against the plain display of that same level.
// The Editor constructor brings up the engine, the fonts and the options, has furnish fill a
// kq_tbase, and then hands it to the editor. Each measured side draws that one shared level,
// flushes and clears the screen, so the closing work is the same for both. Neither side calls
// kq_base_manage, so the comparison is of display work and not of the level's step.
constexpr int NBACTOR = 64, FRAMETIME = 20;
// The memory file and the virtual file system are both given this name, which is how the two calls
// in the constructor refer to one pack.
constexpr char kPack[] = "kestrune_filebuffer.dsk";

// The loop writes 64 pixels of 3 bytes as one run of 192 bytes, so it depends on the 8 by 8 size
// and the 24-bit depth requested here; change them together.
kq_tbitmap* flatpicture(const char* name, uint8_t r, uint8_t g, uint8_t b)
{
    kq_tbitmap* picture = kq_bitmap_create(name, 8, 8, 24);
    uint8_t* p = kq_bitmap_getpicture(picture);
    for (int i = 0; i < 64; ++i, p += 3) p[0] = r, p[1] = g, p[2] = b;
    return picture;
}

// The corners go in between begin and abort, and the face insert, which takes no coordinates, must
// come straight after. The corner order decides which side is the front, so callers list corners
// with that in mind.
void addquad(kq_tscn3d* scene, int object, int material, const float (&c)[4][3])
{
    const float uv[4][2] = {{0, 0}, {255, 0}, {255, 255}, {0, 255}};
    kq_render_begin(KQ_RENDER_BEGINFRONTSIDE);
    for (int k = 0; k < 4; ++k) kq_render_whitecorner(c[k][0], c[k][1], c[k][2], uv[k][0], uv[k][1]);
    kq_render_abort();
    kq_scn3d_insertobj3dsimpleface(scene, object, 3, 1, material, 255, 255, 255, 255, KQ_RENDER_MAP, 0);
}

// The scene name and the object name are repeated as strings in furnish, where the shadows are
// inserted; renaming either here means changing it there too.
kq_tscn3d* floorscene()
{
    kq_tscn3d* floor = kq_scn3d_new();
    kq_scn3d_setname(floor, "sector_null");
    const int material = kq_scn3d_insertmaterial3d(floor, flatpicture("floor", 150, 150, 140), 1);
    kq_scn3d_insertobj3d(floor, "floor", 0, 0, 0);
    addquad(floor, 0, material, {{-2000, 0, -2000}, {2000, 0, -2000}, {2000, 0, 200}, {-2000, 0, 200}});
    kq_scn3d_check(floor);
    return floor;
}

// A box body of six outward quads.
kq_tscn3d* bodyscene()
{
    kq_tscn3d* body = kq_scn3d_new();
    const int material = kq_scn3d_insertmaterial3d(body, flatpicture("body", 200, 120, 60), 1);
    // Negative y is up: a centre at -60 with a half height of 60 makes the body span -120 to 0, so
    // it stands on the floor plane at y = 0 and fits in the 130 high collision cylinder.
    kq_scn3d_insertobj3d(body, "Body", 0, -60, 0);
    const float x = 20, y = 60, z = 15;
    const float faces[6][4][3] = {
        {{-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}},     {{x, -y, -z}, {-x, -y, -z}, {-x, y, -z}, {x, y, -z}},
        {{x, -y, z}, {x, -y, -z}, {x, y, -z}, {x, y, z}},     {{-x, -y, -z}, {-x, -y, z}, {-x, y, z}, {-x, y, -z}},
        {{-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z}}, {{-x, y, z}, {x, y, z}, {x, y, -z}, {-x, y, -z}},
    };
    for (const auto& face : faces) addquad(body, 0, material, face);
    kq_scn3d_check(body);
    return body;
}

// Things are inserted before they are referred to: the model before its skin, cylinder and actors,
// and each light before its fields are set through base->light.
void furnish(kq_tbase* base)
{
    kq_tworld3d* room = kq_world3d_new("Room");
    kq_world3d_insertsector(room, floorscene());
    kq_base_insertworld3d(base, room);
    kq_base_insertmodel(base, "trainee");
    kq_model_insertskin(base, &base->model[0], bodyscene());
    kq_model_setcolcylinder(&base->model[0], 130.0f, 35.0f);
    for (int i = 0; i < NBACTOR; ++i)
        kq_base_insertactor(base, ("actor" + std::to_string(i)).c_str(), 0, float(i % 8) * 120.0f - 420.0f, 0,
                            -200.0f - float(i / 8) * 120.0f, 0, 0, 0);
    for (int p = 0; p < 4; ++p) {
        kq_tpath* path = kq_path_new();
        kq_path_setname(path, ("path" + std::to_string(p)).c_str());
        for (int k = 0; k < 8; ++k) {
            kq_path_insertkey(path, k);
            // The key must have been inserted before it is set. Paths are stacked upwards and away
            // from each other: path 3, key 7 lies at x = 300, y = -130, z = -900.
            kq_path_setkey(path, k, float(k) * 100.0f - 400.0f, -40.0f - float(p) * 30.0f, -150.0f - float(p) * 250.0f, 0, 0, 0);
        }
        kq_base_insertpath(base, path);
    }
    for (int g = 0; g < 2; ++g) {
        kq_tpathfind* graph = kq_pathfind_new();
        kq_pathfind_setname(graph, ("graph" + std::to_string(g)).c_str());
        for (int n = 0; n < 8; ++n) {
            kq_pathfind_insertnode(graph);
            kq_pathfind_setnodename(graph, n, ("node" + std::to_string(n)).c_str());
            kq_pathfind_setnodepos(graph, n, float(n) * 110.0f - 400.0f, -10.0f, -100.0f - float(g) * 600.0f);
            kq_pathfind_setnoderadius(graph, n, 15.0f);
            // Each node is linked to the one before it, so a graph is a chain of 8 nodes with 7
            // links; node 0 has no predecessor and is skipped.
            if (n > 0) kq_pathfind_linknode(graph, n - 1, n, 25.0f);
        }
        kq_base_insertpathfind(base, graph);
    }
    for (int e = 0; e < 8; ++e) {
        kq_teventbox* box = kq_eventbox_new();
        kq_eventbox_setname(box, ("box" + std::to_string(e)).c_str());
        // Types alternate, while boxes 0, 3 and 6 get collision id 1 and the other five get 0, so
        // the overlay has to draw a mixture of both. The turn also grows from box to box, from 0
        // up to 2100.
        kq_eventbox_settype(box, e % 2);
        kq_eventbox_setcollisionid(box, e % 3 == 0 ? 1 : 0);
        kq_eventbox_setfirstpos(box, float(e) * 110.0f - 400.0f, -50.0f, -500.0f);
        kq_eventbox_setsize(box, 40.0f, 30.0f, 20.0f);
        kq_eventbox_setang(box, 0, e * 300, 0);
        kq_base_inserteventbox(base, box);
    }
    for (int l = 0; l < 4; ++l) {
        kq_base_insertlight(base, ("light" + std::to_string(l)).c_str());
        // Looked up afresh after each insert, not kept across inserts, so the pointer stays right
        // even if the light array is moved.
        kq_tlight* light = &base->light[l];
        light->firstposx = float(l) * 250.0f - 375.0f, light->firstposy = -300.0f, light->firstposz = -400.0f;
        light->radius = 500.0f;
    }
    kq_base_insertshadow(base, "sector_null", "floor");
    kq_base_insertshadow(base, "sector_null", "");
}

struct Editor {
    kq_tbase* base;

    Editor()
    {
        // The order of this start-up matters: the driver comes first, the screen mode is set
        // before the 3D engine is installed, and the level is created after all the installs.
        kq_driver_start(-1, nullptr, 256u << 20, nullptr, nullptr, nullptr, nullptr, nullptr);
        kq_bitmap_install();
        kq_profile_install(); // the frame flush clears its counters
        kq_screen_setmode(640, 480, 16, -1, "");
        kq_mouse_install();
        kq_filevirtual_install();
        kq_filememory_directinstall(kPack, kq_kestrune_getfilebufferpointer(), kq_kestrune_getfilebuffersize());
        kq_filevirtual_insert(kPack, 0);
        // The pack is registered just before this call. A failure ends the program, since without
        // fonts the labels could not be drawn and the timing would mean nothing.
        if (kq_winbox_install() != 0) std::abort(); // the labels' fonts
        kq_tfield* options = kq_field_new();
        kq_field_insertkey(options, "render_texturelimit", "2048", "");
        kq_field_insertkey(options, "baseeditor_displayshadow", "1", "");
        kq_field_insertkey(options, "baseeditor_animateactor", "1", "");
        // The options are complete before they are handed over, and kq_kestrune_updateoption comes
        // after, so that it runs with these values in place.
        kq_sys_setfield(options);
        kq_kestrune_updateoption();
        kq_sys_setdebugmode(0);
        kq_zad_install();
        kq_eng3d_install(0, 4096);
        // A fixed time step keeps the frames alike from run to run, whatever the machine's speed.
        ptr_tsys->forcedtimer = FRAMETIME, ptr_tsys->forcedftimer = float(FRAMETIME);
        kq_baseed_install();
        kq_baseed_setcursormode(1);
        base = kq_base_new();
        // The level is furnished before the editor is given it, so the editor's display is
        // installed on a complete level.
        furnish(base);
        kq_baseed_setptrbase(base);
        kq_baseed_installdisplay(base);
        // Every second actor, 32 in all, gets an automaton with a collision sphere of radius 30
        // centred 30 above its origin; the others have just the model's cylinder.
        for (int i = 0; i < NBACTOR; i += 2) {
            kq_tautomat* automat = kq_automat_new();
            automat->colsphere = 30.0f;
            automat->colposition = -30.0f;
            base->actor[i].automat = automat;
        }
        kq_base_setcamerapos(base, 0, -600, 700);
        kq_base_setcameraang(base, -600, 0, 0);
    }

    void editorframe()
    {
        kq_baseed_display(base);
        kq_eng3d_flush();
        kq_eng3d_clearscreen();
    }

    // The level's own frame display, one view over the whole screen.
    void levelframe()
    {
        // Clipping, field of view and z-buffer are set again on each call, because the editor's
        // four views use the same engine state and this frame must not depend on what they left.
        // The limits are inclusive: 0 to 639 covers all 640 columns.
        kq_eng3d_setclipping(0, 639, 0, 479, 32767);
        kq_eng3d_setfov(2048);
        kq_eng3d_switchtozbuffer();
        kq_base_startdisplay(base);
        kq_base_enddisplay(base);
        kq_eng3d_flush();
        kq_eng3d_clearscreen();
    }
};

// Built on first use and kept, so the installs in the constructor run once however often the
// benchmark function is called.
Editor& editor()
{
    static Editor shared;
    return shared;
}

void BM_EditorViewFrame(benchmark::State& state)
{
    Editor& e = editor();
    // The editor's frame is the measured side and the level's frame the peer. If the level took 2
    // ms and the editor 8 ms, the speed would be 2 / 8 = 0.25.
    kq_bench_pair(state, [&] { e.editorframe(); }, [&] { e.levelframe(); });
}

} // namespace

BENCHMARK(BM_EditorViewFrame)->Unit(benchmark::kMillisecond);
