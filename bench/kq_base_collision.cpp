// The level's collisions. Spheres: 1,000 spheres of radius 10 pushed by the level's sphere query out
// of 1,000 solid event boxes turned about all three axes (a grid 100 apart, half sizes 20 to 35),
// beside a plain loop of the same sphere-box tests (a precomputed turn per box, the centre clamped
// into the box, pushed out radially). Walking: 200 actors stepping through a room of walls and
// columns, each through kq_actor_testcol2d, beside the same level queries called directly (the
// swept step, the body sphere and the ground probe), in the same run.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/core/kq_math.h"
#include "engine/core/kq_sys.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_eventbox.h"
#include "engine/render/kq_render.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/script/kq_zad.h"
#include "tests/support/kq_benchpair.h"

namespace {

constexpr int NBBOX = 1000, NBSPHERE = 1000, NBWALKER = 200;
constexpr float SPHERE = 10.0f;

void startengine()
{
    static bool started = false;
    if (started) return;
    started = true;
    kq_driver_start(-1, nullptr, 256u << 20, nullptr, nullptr, nullptr, nullptr, nullptr);
    kq_screen_setmode(640, 480, 16, -1, "");
    kq_eng3d_install(KQ_ENG3D_FLAG_HARDWARE, 4096);
    kq_zad_install();
}

// ---- Spheres against turned boxes ----------------------------------------------------------------

// A box as the plain loop holds it: its turn as rows (into the box frame) and its half sizes.
struct PlainBox {
    float centre[3], half[3], reach;
    float row[3][3];
};

struct Boxes {
    kq_tbase* base;
    std::vector<PlainBox> plain;
    std::vector<std::array<float, 3>> spheres;

    Boxes()
    {
        startengine();
        base = kq_base_new();
        std::mt19937 random(5);
        std::uniform_real_distribution<float> size(20.0f, 35.0f), place(0.0f, 1000.0f);
        std::uniform_int_distribution<int> angle(0, 8191);
        for (int i = 0; i < NBBOX; ++i) {
            kq_teventbox* box = kq_eventbox_new();
            const float c[3] = {float(i % 10) * 100.0f, float(i / 10 % 10) * 100.0f, float(i / 100) * 100.0f};
            kq_eventbox_setfirstpos(box, c[0], c[1], c[2]);
            kq_eventbox_setsize(box, size(random), size(random), size(random));
            kq_eventbox_setang(box, angle(random), angle(random), angle(random));
            kq_eventbox_setcollisionid(box, 1);
            kq_eventbox_enable(box);
            kq_base_inserteventbox(base, box);
            plain.push_back(plainbox(box));
        }
        for (int i = 0; i < NBSPHERE; ++i) spheres.push_back({place(random), place(random), place(random)});
    }

    static PlainBox plainbox(const kq_teventbox* box)
    {
        PlainBox p{};
        for (int i = 0; i < 3; ++i) p.centre[i] = box->pos[i], p.half[i] = box->size[i];
        p.reach = box->radius + SPHERE;
        const float axes[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int k = 0; k < 3; ++k)
            kq_eng3d_rotatepoint3d(axes[k][0], axes[k][1], axes[k][2], box->ang[0], box->ang[1], box->ang[2],
                                   &p.row[k][0], &p.row[k][1], &p.row[k][2]);
        return p;
    }
};

Boxes& boxes()
{
    static Boxes shared;
    return shared;
}

// The classic sphere-box push: the centre taken into the box, clamped, pushed out from the clamp.
int plainpush(const PlainBox& b, float* c)
{
    float d[3] = {c[0] - b.centre[0], c[1] - b.centre[1], c[2] - b.centre[2]};
    if (d[0] * d[0] + d[1] * d[1] + d[2] * d[2] >= b.reach * b.reach) return 0;
    float local[3], nearest[3], away[3];
    for (int k = 0; k < 3; ++k) {
        local[k] = b.row[k][0] * d[0] + b.row[k][1] * d[1] + b.row[k][2] * d[2];
        nearest[k] = std::fmax(-b.half[k], std::fmin(b.half[k], local[k]));
        away[k] = local[k] - nearest[k];
    }
    const float distance = std::sqrt(away[0] * away[0] + away[1] * away[1] + away[2] * away[2]);
    if (distance >= SPHERE) return 0;
    if (distance != 0.0f) {
        for (int k = 0; k < 3; ++k) local[k] = nearest[k] + away[k] * (SPHERE / distance);
    } else {
        // A centre inside the box leaves through its nearest face, if that face is within the radius.
        int k = 0;
        for (int i = 1; i < 3; ++i)
            if (b.half[i] - std::fabs(local[i]) < b.half[k] - std::fabs(local[k])) k = i;
        if (b.half[k] - std::fabs(local[k]) >= SPHERE) return 0;
        local[k] = std::copysign(b.half[k] + SPHERE, local[k]);
    }
    for (int i = 0; i < 3; ++i)
        c[i] = b.centre[i] + b.row[0][i] * local[0] + b.row[1][i] * local[1] + b.row[2][i] * local[2];
    return 1;
}

void BM_SphereAgainstTurnedBoxes(benchmark::State& state)
{
    Boxes& b = boxes();
    int hits = 0, plainhits = 0;
    kq_bench_pair(
        state,
        [&] {
            hits = 0;
            for (const auto& s : b.spheres) {
                float o[3], n[3];
                hits += kq_base_testcol3dsphere(b.base, 1, s[0], s[1], s[2], SPHERE, &o[0], &o[1], &o[2], &n[0], &n[1],
                                                &n[2], 0) != 0;
                benchmark::DoNotOptimize(o);
            }
        },
        [&] {
            plainhits = 0;
            for (const auto& s : b.spheres) {
                // Counted per sphere, as the level's query answers: did any box push it.
                float c[3] = {s[0], s[1], s[2]};
                int pushed = 0;
                for (const PlainBox& box : b.plain) pushed |= plainpush(box, c);
                plainhits += pushed;
                benchmark::DoNotOptimize(c);
            }
        });
    state.counters["hits"] = hits;
    state.counters["plain_hits"] = plainhits;
}

// ---- Walking actors -------------------------------------------------------------------------------

void addquad(kq_tscn3d* scene, int object, int material, const float (&c)[4][3])
{
    kq_render_begin(KQ_RENDER_BEGINFRONTSIDE);
    for (const auto& p : c) kq_render_vertex(p[0], p[1], p[2], 255.0f, 255.0f, 255.0f), kq_render_mapchannel(0, 0);
    kq_render_abort();
    kq_scn3d_insertobj3dsimpleface(scene, object, 3, 1, material, 255, 255, 255, 255, 3, 0);
}

struct Walkers {
    kq_tbase* base;
    std::vector<std::array<float, 3>> from, step;

    Walkers()
    {
        startengine();
        base = kq_base_new();
        kq_tworld3d* world = kq_world3d_new("room");
        kq_tscn3d* floor = kq_scn3d_new();
        kq_scn3d_setname(floor, "sector_null");
        const int material = kq_scn3d_insertmaterial3d(floor, kq_bitmap_create("floor", 8, 8, 24), 1);
        kq_scn3d_insertobj3d(floor, "floor", 0, 0, 0);
        addquad(floor, 0, material, {{-2000, 0, -2000}, {2000, 0, -2000}, {2000, 0, 2000}, {-2000, 0, 2000}});
        kq_scn3d_check(floor);
        kq_obj3d_setcollisionid(&floor->obj3d[0], 1);
        kq_world3d_insertsector(world, floor);
        kq_base_insertworld3d(base, world);
        // Walls round the room and a few columns, as solid event boxes.
        const float walls[][6] = {{0, -100, -1000, 1000, 100, 10},  {0, -100, 1000, 1000, 100, 10},
                                  {-1000, -100, 0, 10, 100, 1000}, {1000, -100, 0, 10, 100, 1000},
                                  {-300, -100, -300, 40, 100, 40}, {300, -100, 300, 40, 100, 40},
                                  {-300, -100, 300, 40, 100, 40},  {300, -100, -300, 40, 100, 40}};
        for (const auto& w : walls) {
            kq_teventbox* box = kq_eventbox_new();
            kq_eventbox_setfirstpos(box, w[0], w[1], w[2]);
            kq_eventbox_setsize(box, w[3], w[4], w[5]);
            kq_eventbox_setcollisionid(box, 1);
            kq_base_inserteventbox(base, box);
        }
        kq_base_insertmodel(base, "walker");
        base->model[0].flag = KQ_MODEL_CYLINDEROBSTACLE;
        base->model[0].cylinderheight = 170.0f;
        base->model[0].cylinderradius = 20.0f;
        std::mt19937 random(9);
        std::uniform_real_distribution<float> place(-950.0f, 950.0f), turn(0.0f, 6.2831853f);
        for (int i = 0; i < NBWALKER; ++i) {
            kq_base_insertactor(base, ("w" + std::to_string(i)).c_str(), 0, place(random), 0, place(random), 0, 0, 0);
            const float a = turn(random);
            step.push_back({3.0f * std::sin(a), 0.0f, 3.0f * std::cos(a)});
        }
        kq_base_install(base);
        for (int i = 0; i < NBWALKER; ++i) {
            kq_tactor& actor = base->actor[i];
            actor.collisionmask = 1;
            from.push_back({actor.posx, actor.posy, actor.posz});
        }
    }

    // Every actor back at its place and one step further.
    void stepall()
    {
        for (int i = 0; i < NBWALKER; ++i) {
            kq_tactor& a = base->actor[i];
            a.lastposx = from[i][0], a.lastposy = from[i][1], a.lastposz = from[i][2];
            a.posx = from[i][0] + step[i][0], a.posy = from[i][1], a.posz = from[i][2] + step[i][2];
        }
    }
};

Walkers& walkers()
{
    static Walkers shared;
    return shared;
}

constexpr float HEIGHT = -40.0f, SWEEP = 10.0f;

// What kq_actor_testcol2d asks of the level for one step, asked directly.
void directstep(kq_tbase* base, kq_tactor& a)
{
    const uint32_t mask = a.collisionmask;
    a.collisionmask = 0;
    float x = a.posx, y = a.posy + HEIGHT, z = a.posz, n[3];
    kq_base_testcol3dcylinder(base, 1, a.lastposx, a.lastposy + HEIGHT, a.lastposz, SWEEP, &x, &y, &z, &n[0], &n[1],
                              &n[2], -1);
    y = a.posy + HEIGHT;
    kq_base_testcol3dsphere(base, 1, x, y, z, a.cylinderradius, &x, &y, &z, &n[0], &n[1], &n[2], -1);
    float gx = x, gy = a.posy + HEIGHT + 32768.0f, gz = z;
    kq_base_testcol3dcylinder(base, 1, x, a.posy + HEIGHT, z, SWEEP, &gx, &gy, &gz, &n[0], &n[1], &n[2], -1);
    a.colposx = x, a.colposy = gy + SWEEP, a.colposz = z;
    a.posx = x, a.posz = z;
    a.collisionmask = mask;
}

void BM_WalkingActors(benchmark::State& state)
{
    Walkers& w = walkers();
    int hits = 0;
    kq_bench_pair(
        state,
        [&] {
            w.stepall();
            hits = 0;
            for (int i = 0; i < NBWALKER; ++i) hits += kq_actor_testcol2d(&w.base->actor[i], 1, HEIGHT, SWEEP, 0.0f);
        },
        [&] {
            w.stepall();
            for (int i = 0; i < NBWALKER; ++i) directstep(w.base, w.base->actor[i]);
        });
    state.counters["hits"] = hits;
}

} // namespace

BENCHMARK(BM_SphereAgainstTurnedBoxes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkingActors)->Unit(benchmark::kMillisecond);
