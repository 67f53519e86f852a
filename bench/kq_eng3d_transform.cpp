// The batch transforms over 100k points beside the same work in Eigen (a 3x3 matrix times a 3 x N
// matrix, then the projection per column), and the view tests of spheres and boxes in calls per
// second, in the same run.
#include <benchmark/benchmark.h>

#include <eigen3/Eigen/Dense>

#include <random>
#include <vector>

#include "engine/eng3d/kq_eng3d.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/scene/kq_obj3d.h"

namespace {

constexpr int NBPOINT = 100000;
constexpr float TX = 3.5f, TY = -7.25f, TZ = 400.0f;
constexpr float CENTREX = 320.0f, CENTREY = 240.0f;

using EigenPoints = Eigen::Matrix<float, 3, Eigen::Dynamic>;
using EigenMatrix = Eigen::Matrix<float, 3, 3, Eigen::RowMajor>;

// The driver started and the engine installed once over its 640 x 480 screen; random points, the
// same ones for both sides.
struct Scene {
    // All three hold NBPOINT points once the constructor ends; records point straight into them,
    // so they must not be resized afterwards.
    std::vector<kq_tobj3dpoint> source, destination, projected;
    kq_teng3dmatrix matrix;
    EigenPoints eigensource;
    EigenMatrix eigenmatrix;

    // The order matters: the driver comes first, then the screen mode, then the 3D engine over
    // both. ptr_teng3d is read by record() and by the Eigen side, so a Scene must exist before
    // either runs.
    Scene()
    {
        kq_driver_start(-1, nullptr, 16u << 20, nullptr, nullptr, nullptr, nullptr, nullptr);
        kq_screen_setmode(640, 480, 16, -1, "");
        kq_eng3d_install(KQ_ENG3D_FLAG_HARDWARE, 4096);
        kq_eng3d_angletomatrixyzx(&matrix, 300, 500, -200);
        // A fixed seed gives the same points in every run, so timings and visible shares can be
        // compared between runs.
        std::mt19937 random(6400);
        std::uniform_real_distribution<float> coordinate(-200.0f, 200.0f);
        eigensource.resize(3, NBPOINT);
        for (int i = 0; i < NBPOINT; ++i) {
            const kq_tobj3dpoint p = {coordinate(random), coordinate(random), coordinate(random)};
            source.push_back(p);
            eigensource.col(i) << p.x, p.y, p.z;
        }
        // Copies of the source serve to give both arrays their full length, since the transforms
        // write through bare pointers and cannot grow a vector.
        destination = source;
        projected = source;
        // Eigen reads nine consecutive floats from the pointer and, the type being RowMajor, takes
        // them as three rows. With Eigen's default column order the same floats would give the
        // transposed matrix.
        eigenmatrix = EigenMatrix(matrix.m);
    }

    // Returned by value, so a benchmark can redirect its own copy, as the morph does, while the
    // arrays and the matrix behind the pointers stay shared by all.
    kq_tdrivertransform record()
    {
        return {source.data(), destination.data(), projected.data(), &matrix, NBPOINT, TX, TY, TZ, CENTREX,
                CENTREY,       1.0f,               ptr_teng3d->projection, 0.5f};
    }
};

// Built on the first call, which each benchmark makes ahead of its timed loop, so starting the
// engine and making the points are not measured.
Scene& scene()
{
    static Scene shared;
    return shared;
}

// The transform is a template argument, so one body serves the three registrations below and each
// names its function at compile time. Name() replaces the template spelling in the report.
template <void (*Transform)(kq_tdrivertransform*)>
void BM_Engine(benchmark::State& state)
{
    Scene& s = scene();
    kq_tdrivertransform t = s.record();
    for (auto _ : state) {
        Transform(&t);
        benchmark::ClobberMemory();
    }
    // One item is one point, on the Eigen side too, so the items per second of a pair compare
    // directly.
    state.SetItemsProcessed(state.iterations() * NBPOINT);
}
BENCHMARK(BM_Engine<kq_eng3d_rotatepts2d>)->Name("BM_EngineRotatepts2d");
BENCHMARK(BM_Engine<kq_eng3d_rotatepts3d>)->Name("BM_EngineRotatepts3d");
BENCHMARK(BM_Engine<kq_eng3d_rotatenorm3d>)->Name("BM_EngineRotatenorm3d");

// The morph writes its source; keys are the destination and projected arrays.
void BM_EngineMorph3d(benchmark::State& state)
{
    Scene& s = scene();
    std::vector<kq_tobj3dpoint> out(NBPOINT);
    kq_tdrivertransform t = s.record();
    // The morph gets its own output because the scene's source is the input of the other
    // benchmarks, which would otherwise work on changed points.
    t.source = out.data();
    // The same weight as in BM_EigenMorph3d, replacing the value that record() sets.
    t.factor = 0.25f;
    for (auto _ : state) {
        kq_eng3d_morph3d(&t);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * NBPOINT);
}
BENCHMARK(BM_EngineMorph3d);

void BM_EigenRotatepts2d(benchmark::State& state)
{
    Scene& s = scene();
    const Eigen::Vector3f t(TX, TY, TZ);
    const float projection = ptr_teng3d->projection;
    EigenPoints destination(3, NBPOINT), projected(3, NBPOINT);
    for (auto _ : state) {
        // noalias() lets Eigen write the product straight into destination without a temporary,
        // which is correct only because destination is not one of the factors.
        destination.noalias() = s.eigenmatrix * s.eigensource;
        destination.colwise() += t;
        for (int i = 0; i < NBPOINT; ++i) {
            const float z = destination(2, i);
            // Depths below 1 count as 1, which keeps the divisor away from zero and from negative
            // values: z = 0.25 gives k = 1 / projection, z = 400 gives 1 / (400 * projection). The
            // third row of projected still receives the unclamped z.
            const float k = 1.0f / ((z >= 1.0f ? z : 1.0f) * projection);
            projected.col(i) << destination(0, i) * k + CENTREX, destination(1, i) * k + CENTREY, z;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * NBPOINT);
}
BENCHMARK(BM_EigenRotatepts2d);

void BM_EigenRotatepts3d(benchmark::State& state)
{
    Scene& s = scene();
    const Eigen::Vector3f t(TX, TY, TZ);
    EigenPoints destination(3, NBPOINT);
    for (auto _ : state) {
        destination.noalias() = s.eigenmatrix * s.eigensource;
        destination.colwise() += t;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * NBPOINT);
}
BENCHMARK(BM_EigenRotatepts3d);

// Normals are directions, so the translation of the point versions is left out and only the matrix
// product is timed.
void BM_EigenRotatenorm3d(benchmark::State& state)
{
    Scene& s = scene();
    EigenPoints destination(3, NBPOINT);
    for (auto _ : state) {
        destination.noalias() = s.eigenmatrix * s.eigensource;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * NBPOINT);
}
BENCHMARK(BM_EigenRotatenorm3d);

void BM_EigenMorph3d(benchmark::State& state)
{
    Scene& s = scene();
    // Declared as EigenPoints, not auto, so the halving is evaluated once here; an auto variable
    // would hold the expression and repeat it in every pass. A coordinate of 80 has the keys 80
    // and 40 and morphs to 80 + 0.25 * (40 - 80) = 70.
    const EigenPoints first = s.eigensource, second = s.eigensource * 0.5f;
    EigenPoints out(3, NBPOINT);
    for (auto _ : state) {
        out.noalias() = first + 0.25f * (second - first);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * NBPOINT);
}
BENCHMARK(BM_EigenMorph3d);

// Spheres and boxes around the view: some behind, some beyond the sides, most in front.
void BM_EngineCheckSphereVisibility(benchmark::State& state)
{
    const Scene& s = scene();
    int visible = 0;
    for (auto _ : state) {
        for (const kq_tobj3dpoint& p : s.source)
            visible += kq_eng3d_checkspherevisibility(0, 0, -100, &s.matrix, p.x, p.y, p.z, 10.0f) != 0;
    }
    // The share of tests that returned nonzero, from 0 to 1, averaged over all passes. Reporting
    // it also keeps the results in use, so the calls cannot be discarded.
    state.counters["visible"] = static_cast<double>(visible) / static_cast<double>(state.iterations() * NBPOINT);
    state.SetItemsProcessed(state.iterations() * NBPOINT);
}
BENCHMARK(BM_EngineCheckSphereVisibility);

void BM_EngineCheckBoxVisibility(benchmark::State& state)
{
    const Scene& s = scene();
    int visible = 0;
    for (auto _ : state) {
        // The same centres and view arguments as in the sphere test, with three extents in place
        // of the radius 10, so the two rates differ by the test alone.
        for (const kq_tobj3dpoint& p : s.source)
            visible += kq_eng3d_checkboxvisibility(0, 0, -100, &s.matrix, p.x, p.y, p.z, 10.0f, 5.0f, 8.0f) != 0;
    }
    state.counters["visible"] = static_cast<double>(visible) / static_cast<double>(state.iterations() * NBPOINT);
    state.SetItemsProcessed(state.iterations() * NBPOINT);
}
BENCHMARK(BM_EngineCheckBoxVisibility);

} // namespace
