// One frame of a running level: 64 skinned actors of 2,000 vertices each (500 textured quads in 20
// keyed parts), half of them cross-fading between two animations, lit by three lights with light
// type 3 (each point light added on the transformed points); beside the same poses and lights drawn
// through the scene calls directly (the world's frame, each skin transformed, lit and drawn), in
// the same run. The ratio is the level's own cost: its frame step, visibility, levels of detail and
// light selection. The goal: at most 1.11 times the peer's time (0.9 of its speed).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/core/kq_math.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_xarray.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_skin.h"
#include "engine/render/kq_render.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/script/kq_zad.h"
#include "tests/support/kq_benchpair.h"

namespace {

// Builds one level and draws it in two ways, so that the level's frame step can be timed against a
// hand-written equivalent. Level starts the engine and fills the level with one model, its two
// animations, the actors and the lights. The first measured side runs kq_base_manage; the second,
// directframe, reads actor, camera, light and timer values from the same kq_tbase and issues the
// scene calls itself. Both sides call holdblends first, so they blend the same poses.
constexpr int NBACTOR = 64, NBPART = 20, GRID = 5, NBKEY = 8;  // 20 parts x 25 quads x 4 corners
constexpr int FRAMETIME = 20;

// The insert call receives no coordinates, so it has to follow directly after the four corners
// given between begin and abort. Each corner's x and y also serve as its texture coordinates.
void addquad(kq_tscn3d* scene, int object, int material, float x, float y, float size)
{
    const float c[4][2] = {{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}};
    kq_render_begin(1);
    for (int k = 0; k < 4; ++k) kq_render_vertex(c[k][0], c[k][1], 0.0f, 255.0f, 255.0f, 255.0f), kq_render_mapchannel(c[k][0], c[k][1]);
    kq_render_abort();
    kq_scn3d_insertobj3dsimpleface(scene, object, 3, 1, material, 255, 255, 255, 255, 3, 0);
}

// With keyed false the parts get their quads; with keyed true they get no faces, just animation
// keys. Both forms create the same part names, order and positions, and a change to one must be
// matched in the other for the keys to fit the skin.
kq_tscn3d* bodyscene(bool keyed)
{
    kq_tscn3d* scene = kq_scn3d_new();
    kq_tbitmap* picture = kq_bitmap_create("skin", 8, 8, 24);
    const int material = kq_scn3d_insertmaterial3d(scene, picture, 1);
    for (int p = 0; p < NBPART; ++p) {
        // Four parts to a row, 12 apart, rows going towards negative y: part 7 sits at x = 3 * 12
        // - 24 = 12, y = -12. A part is 5 quads of size 2, so 10 wide, which leaves a gap of 2.
        const float px = float(p % 4) * 12.0f - 24.0f, py = -float(p / 4) * 12.0f;
        kq_scn3d_insertobj3d(scene, ("part" + std::to_string(p)).c_str(), px, py, 0);
        if (!keyed) {
            for (int q = 0; q < GRID * GRID; ++q) addquad(scene, p, material, float(q % GRID) * 2.0f, float(q / GRID) * 2.0f, 2.0f);
            continue;
        }
        for (int k = 0; k < NBKEY; ++k) {
            // The swing grows with the key and differs between neighbouring parts: part 5, key 7
            // gives 0.05 * 7 * 3 = 1.05. Sine and cosine of one angle keep the quaternion at unit
            // length, and key 0 has no rotation.
            const float angle = 0.05f * float(k * (p % 3 + 1));
            const kq_teng3dquatern key{px, py - float(k), 0, 0, std::sin(angle), 0, std::cos(angle)};
            kq_obj3d_insertquaternanim(&scene->obj3d[p], k, &key);
        }
    }
    if (!keyed) kq_scn3d_check(scene);
    kq_scn3d_updatenbmaxanim(scene);
    // Integer division, so the value stored is 655.
    scene->quaternspeed = 65536 / 100;
    return scene;
}

struct Level {
    kq_tbase* base;

    Level()
    {
        kq_driver_start(-1, nullptr, 256u << 20, nullptr, nullptr, nullptr, nullptr, nullptr);
        kq_screen_setmode(640, 480, 16, -1, "");
        kq_eng3d_install(KQ_ENG3D_FLAG_HARDWARE, 4096);
        kq_eng3d_setclipping(0, 639, 0, 479, 30000);
        kq_zad_install();
        // A fixed time step, set as integer and as float, keeps the amount of animation per frame
        // independent of how fast the machine runs.
        ptr_tsys->forcedtimer = FRAMETIME, ptr_tsys->forcedftimer = float(FRAMETIME);
        base = kq_base_new();
        kq_base_insertmodel(base, "trainee");
        kq_tmodel* model = &base->model[0];
        kq_model_insertskin(base, model, bodyscene(false));
        kq_model_insertanim(model, bodyscene(true), "a");
        kq_model_insertanim(model, bodyscene(true), "b");
        model->dynamiclighttype = 3;
        // Eight actors to a row, 80 apart, with later rows further along negative z: actor 13
        // stands at x = 5 * 80 - 280 = 120, z = -300 - 80 = -380.
        for (int i = 0; i < NBACTOR; ++i)
            kq_base_insertactor(base, ("a" + std::to_string(i)).c_str(), 0, float(i % 8) * 80.0f - 280.0f, 0,
                                -300.0f - float(i / 8) * 80.0f, 0, 0, 0);
        const float lights[3][3] = {{-200, -300, -200}, {250, -100, -400}, {0, -200, -700}};
        for (int l = 0; l < 3; ++l) {
            kq_base_insertlight(base, ("l" + std::to_string(l)).c_str());
            kq_tlight* light = &base->light[l];
            light->flags = KQ_LIGHT_FLAG_ACTOR;
            // These are the starting positions, set before kq_base_install; directframe reads
            // posx, posy and posz instead.
            light->firstposx = lights[l][0], light->firstposy = lights[l][1], light->firstposz = lights[l][2];
            light->radius = 600.0f;
        }
        kq_base_install(base);
        kq_base_setcamerapos(base, 0, -150, 250);
        kq_base_setcameraang(base, 300, 0, 0);
        kq_base_manage(base);
        // Half the actors cross-fade from the other animation.
        for (int i = 1; i < NBACTOR; i += 2) kq_actor_setnextanim(&base->actor[i], 1);
        kq_base_manage(base);
    }

    // Holds the cross-fades half way, so that every frame blends.
    void holdblends()
    {
        // The odd indices must stay those of the constructor's cross-fade loop. The 32 writes are
        // made on both measured sides, so they don't favour either.
        for (int i = 1; i < NBACTOR; i += 2) base->actor[i].blendweight = 0.5f;
    }
};

// The level is built on the first call and reused afterwards, so repeated runs of the benchmark
// neither restart the engine nor insert the actors again.
Level& level()
{
    static Level shared;
    return shared;
}

// The same poses and lights, straight through the world and the skins.
void directframe(kq_tbase* base)
{
    kq_tworld3d* world = base->world3d;
    kq_world3d_setcamera(world, base->cameraposx, base->cameraposy, base->cameraposz, base->cameraangx,
                         base->cameraangy, base->cameraangz);
    kq_world3d_startdisplay(world, base->timer);
    const kq_teng3dmatrix* matrix = kq_world3d_getmatrix(world);
    for (int i = 0; i < base->nbactor; ++i) {
        const kq_tactor& a = base->actor[i];
        kq_tskin* skin = a.model->skin;
        kq_tscn3d* scene = kq_skin_getscn3d(skin, 0);
        // The actors share the one model and so the same skin and scene. Each must therefore be
        // transformed, lit and drawn before the next one is started; splitting this into separate
        // loops over the actors would mix their points.
        kq_skin_process(skin, world, 0, a.posx, a.posy, a.posz, a.angx, a.angy, a.angz, a.matrix, nullptr, 0, nullptr,
                        a.lastcount, a.blendcount, a.blendweight, KQ_SKIN_TRANSFORM);
        // The actor's position is taken into camera space because the light call below needs it in
        // the same space as the transformed points.
        float ax = a.posx, ay = a.posy, az = a.posz;
        kq_eng3d_projectpointtocamera3d(base->cameraposx, base->cameraposy, base->cameraposz, matrix, &ax, &ay, &az);
        for (int l = 0; l < base->nblight; ++l) {
            const kq_tlight& light = base->light[l];
            const float dx = light.posx - a.posx, dy = light.posy - a.posy, dz = light.posz - a.posz;
            // A light is skipped when its sphere can't reach the actor's larger cylinder measure:
            // with radius 600 and a measure of 100, a light 699 away is used and one 700 away is
            // not.
            if (std::sqrt(dx * dx + dy * dy + dz * dz) >= light.radius + std::max(a.cylinderheight, a.cylinderradius))
                continue;
            // Projected through copies, since the call writes its result back and the next actor
            // needs the light's world position.
            float lx = light.posx, ly = light.posy, lz = light.posz;
            kq_eng3d_projectpointtocamera3d(base->cameraposx, base->cameraposy, base->cameraposz, matrix, &lx, &ly, &lz);
            kq_scn3d_addparallelomnidst(scene, light.colorr, light.colorg, light.colorb, ax, ay, az, lx, ly, lz,
                                        light.radius);
        }
        kq_skin_process(skin, world, 0, a.posx, a.posy, a.posz, a.angx, a.angy, a.angz, a.matrix, nullptr, 0, nullptr,
                        a.lastcount, a.blendcount, a.blendweight, KQ_SKIN_DRAWTRANSFORMED);
    }
    kq_world3d_enddisplay(world, 1);
    kq_eng3d_flush();
    kq_eng3d_clearscreen();
}

void BM_LevelFrame(benchmark::State& state)
{
    Level& l = level();
    kq_bench_pair(
        state,
        [&] {
            l.holdblends();
            kq_base_manage(l.base);
        },
        [&] {
            l.holdblends();
            directframe(l.base);
        });
    // Read from the flags after the timed runs. directframe has no visibility test and draws every
    // actor, so the two sides draw the same number just when this counter reads 64.
    int visible = 0;
    for (int i = 0; i < NBACTOR; ++i) visible += (l.base->actor[i].flag & KQ_ACTOR_VISIBLE) != 0;
    state.counters["visible_actors"] = visible;
}

} // namespace

BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMillisecond);
