// A frame of 10,000 billboards through kq_particle_display into a sink that only counts its calls,
// paired in the same iterations with a plain loop over an array of the same particles doing the
// same motion, fade, scale, ageing and corner arithmetic into the same sink; and 10,000 launches
// with every random spread, timed alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "engine/core/kq_sys.h"
#include "engine/core/kq_xarray.h"
#include "engine/files/kq_file.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_particle.h"
#include "engine/render/kq_render.h"
#include "engine/scene/kq_world3d.h"
#include "tests/support/kq_benchbackend.h"
#include "tests/support/kq_benchpair.h"

namespace {

// Both benchmarks launch this many, and it is also the factor that turns iterations into items
// processed.
constexpr int NBPARTICLE = 10000;
// The engine reads this through the forced timers and the peer takes it as its step, so both sides
// advance by the same time.
constexpr int FRAMETIME = 16;  // milliseconds
// Long enough that nothing expires while the benchmark runs, short enough that every step moves.
constexpr int LIFE = 2000000000;

// A running total that is never reset. Engine and peer share the sink, so each side takes the
// difference around its own run.
long bench_nbcall = 0;

// The initialisers are positional, so the lambdas must keep the order and signatures of the fields
// in kq_tparticlesink. They capture nothing, which lets them convert to plain function pointers.
const kq_tparticlesink counting_sink = {
    [](float, float, float, const kq_teng3dmatrix*) { ++bench_nbcall; },
    [](int, int, int, int, int, int, int) { ++bench_nbcall; },
    [](int) { ++bench_nbcall; },
    [](float, float, float, float, float, float) { ++bench_nbcall; },
    [](float, float) { ++bench_nbcall; },
    [] { ++bench_nbcall; },
    [](kq_tskin*, kq_tworld3d*, int, float, float, float, int, int, int, kq_teng3dmatrix*, kq_tskin*, int, kq_tobj3d*,
       uint32_t, uint32_t, float, int) { ++bench_nbcall; },
};

// Spinning, fading, shrinking billboards thrown in every direction.
void bench_setparameters()
{
    // The defaults come first so that they cannot overwrite the settings made below.
    kq_particle_setdefaultparam();
    kq_particle_setflag(KQ_PARTICLE_RANDOMSPEED | KQ_PARTICLE_RANDOMANGLE | KQ_PARTICLE_RANDOMSCALE |
                            KQ_PARTICLE_RANDOMROTATION,
                        LIFE, 0.01f);
    kq_particle_setemitersize(500, 500, 500);
    kq_particle_setstartcolor(LIFE, LIFE);
    kq_particle_setcolor(255, 255, 255, 255, 0, 0, 0, 0);
    kq_particle_setscale(255, 0);
}

// The engine state both benchmarks share. The particle list has to exist before anything is
// launched, and the launch parameters are set just once, here, so a benchmark that changed them
// would affect the next one.
struct Level {
    kq_tbase* base;
    Level()
    {
        kq_bench_installengine();
        kq_file_setcachesize(8192);
        base = kq_base_new();
        base->particle = kq_xarray_newfreelistdebug(sizeof(kq_tparticle), __FILE__, __LINE__);
        kq_particle_install();
        kq_particle_setsink(&counting_sink);
        // The integer and float timers carry the same value and must be changed together.
        ptr_tsys->forcedtimer = FRAMETIME;
        ptr_tsys->forcedftimer = static_cast<float>(FRAMETIME);
        // A fixed seed makes the random spreads repeat from one run of the program to the next.
        kq_sys_initrandom(1);
        bench_setparameters();
    }
};

// Built on the first call, so the engine is set up when a benchmark first needs it and not during
// static initialisation.
Level& level()
{
    static Level shared;
    return shared;
}

float bench_clamp255(float value) { return std::clamp(value, 0.0f, 255.0f); }

// The peer: the particles copied into a plain array, stepped and drawn with the same arithmetic.
struct ReferenceLoop {
    // Copies, so stepping the peer leaves the engine's own particles alone.
    std::vector<kq_tparticle> particles;
    kq_teng3dmatrix orientation{};

    // t and ft are the same frame time as integer and float.
    void step(kq_tparticle& p, int t, float ft)
    {
        const float ftime = static_cast<float>(t);
        p.posx += p.speedx * ftime;
        p.posy += p.speedy * ftime;
        p.posz += p.speedz * ftime;
        // The cast drops the fraction and the mask wraps into 0 to 8191, also for negatives: 8190
        // + 0.5 * 16 = 8198 becomes 6, and -3.5 becomes -3, then 8189. As the fraction is lost
        // each step, a rotation of 0.05 adds 0.8 to a whole angle and leaves it where it was.
        p.angx = static_cast<float>(static_cast<int>(p.angx + p.rotationx * ftime) & 8191);
        p.angy = static_cast<float>(static_cast<int>(p.angy + p.rotationy * ftime) & 8191);
        p.angz = static_cast<float>(static_cast<int>(p.angz + p.rotationz * ftime) & 8191);
        p.alpha = bench_clamp255(p.alpha + p.alphastep * ft);
        p.r = bench_clamp255(p.r + p.rstep * ft);
        p.g = bench_clamp255(p.g + p.gstep * ft);
        p.b = bench_clamp255(p.b + p.bstep * ft);
        // The fades only climb to 1; the min stops the last step from overshooting, and the test
        // then skips the work.
        if (p.colorfade < 1.0f) p.colorfade = std::min(p.colorfade + p.colorfadestep * ft, 1.0f);
        if (p.alphafade < 1.0f) p.alphafade = std::min(p.alphafade + p.alphafadestep * ft, 1.0f);
        p.scale = bench_clamp255(p.scale + p.scalestep * ft);
        // At 16 a frame, this takes 125 million frames to reach LIFE.
        p.count += t;
    }

    void draw(const kq_tparticle& p, const kq_tparticlesink& sink)
    {
        kq_eng3d_angletomatrixzxy(&orientation, static_cast<int>(p.angx), static_cast<int>(p.angy),
                                  static_cast<int>(p.angz));
        sink.shader(0, p.material, static_cast<int>(p.alpha * p.alphafade), p.globalr, p.globalg, p.globalb, p.render);
        sink.begin(KQ_RENDER_BEGINFRONTSIDE);
        // Half the edge of the square: scale runs to 255, so size 100 at full scale gives 100 *
        // 255 / 510 = 50, a square 100 wide.
        const float s = p.size * p.scale / 510.0f, m = p.mapsize;
        // Each row is x, y, u, v, going round the square; z is 0 until the orientation turns it.
        const float corners[4][4] = {
            {-s, -s, p.u, p.v}, {s, -s, p.u + m, p.v}, {s, s, p.u + m, p.v + m}, {-s, s, p.u, p.v + m}};
        const float r = p.r * p.colorfade, g = p.g * p.colorfade, b = p.b * p.colorfade;
        for (const auto& c : corners) {
            float x, y, z;
            kq_eng3d_transform3d(&orientation, c[0], c[1], 0.0f, &x, &y, &z);
            sink.vertex(p.posx + x, p.posy + y, p.posz + z, r, g, b);
            sink.mapchannel(c[2], c[3]);
        }
        sink.end();
    }

    // One camera call, then 11 calls per particle (shader, begin, four vertex and mapchannel
    // pairs, end), so 110,001 for 10,000 particles. The null matrix is fine for a sink that
    // ignores its arguments.
    void run(const kq_tbase* base, const kq_tparticlesink& sink)
    {
        sink.camera(base->cameraposx, base->cameraposy, base->cameraposz, nullptr);
        for (kq_tparticle& p : particles) {
            step(p, FRAMETIME, static_cast<float>(FRAMETIME));
            draw(p, sink);
        }
    }
};

// The particles are copied after the launch and before the first display, so both sides start from
// the same state. The calls per frame are reported for each side so that a difference in the work
// done shows up.
void BM_DisplayBillboards(benchmark::State& state)
{
    kq_tbase* base = level().base;
    kq_particle_deleteall(base);
    kq_particle_launch(base, NBPARTICLE);
    ReferenceLoop peer;
    for (void* c = kq_xarray_getcellfirst(base->particle, 0); c; c = kq_xarray_getnextcell(base->particle, c))
        peer.particles.push_back(*static_cast<kq_tparticle*>(c));
    long enginecalls = 0, peercalls = 0;
    kq_bench_pair(
        state,
        [&] {
            const long before = bench_nbcall;
            kq_particle_display(base);
            enginecalls += bench_nbcall - before;
        },
        [&] {
            const long before = bench_nbcall;
            peer.run(base, counting_sink);
            peercalls += bench_nbcall - before;
        });
    const auto frames = static_cast<double>(state.iterations());
    state.counters["calls/frame"] = static_cast<double>(enginecalls) / frames;
    state.counters["peer calls/frame"] = static_cast<double>(peercalls) / frames;
    state.SetItemsProcessed(state.iterations() * NBPARTICLE);
}
BENCHMARK(BM_DisplayBillboards)->Unit(benchmark::kMicrosecond);

// Emptying the list is kept out of the timing, and doing it every iteration stops launches from
// piling up. Fetching the level before the loop keeps its setup out as well.
void BM_Launch(benchmark::State& state)
{
    kq_tbase* base = level().base;
    for (auto _ : state) {
        state.PauseTiming();
        kq_particle_deleteall(base);
        state.ResumeTiming();
        kq_particle_launch(base, NBPARTICLE);
    }
    state.SetItemsProcessed(state.iterations() * NBPARTICLE);
}
BENCHMARK(BM_Launch)->Unit(benchmark::kMicrosecond);

} // namespace
