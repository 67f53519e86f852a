// Per-call cost of the engine's point transform and quaternion-to-matrix conversion beside the
// same operations in Eigen (header-only, Debian's libeigen3-dev), measured in the same run.
#include "engine/core/kq_math.h"

#include <benchmark/benchmark.h>

#include <eigen3/Eigen/Dense>

#include <vector>

namespace {

constexpr int INPUTS = 1024;

struct Inputs {
    std::vector<float> xs, ys, zs;
    std::vector<kq_teng3dquatern> keys;
    Inputs()
    {
        for (int i = 0; i < INPUTS; i++) {
            xs.push_back(static_cast<float>(i % 17) - 8.0f);
            ys.push_back(static_cast<float>(i % 13) * 0.5f);
            zs.push_back(static_cast<float>(i % 7) + 1.0f);
            kq_teng3dquatern q{};
            kq_eng3d_angletoquatern(&q, i * 37, i * 11, i * 5);
            keys.push_back(q);
        }
    }
};

const Inputs& inputs()
{
    static const Inputs shared;
    return shared;
}

void BM_EngineTransform3d(benchmark::State& state)
{
    const Inputs& in = inputs();
    kq_teng3dmatrix m;
    kq_eng3d_angletomatrixyzx(&m, 300, 500, -200);
    int i = 0;
    for (auto _ : state) {
        float x, y, z;
        kq_eng3d_transform3d(&m, in.xs[i], in.ys[i], in.zs[i], &x, &y, &z);
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
        benchmark::DoNotOptimize(z);
        i = (i + 1) & (INPUTS - 1);
    }
}
BENCHMARK(BM_EngineTransform3d);

void BM_EigenTransform3d(benchmark::State& state)
{
    const Inputs& in = inputs();
    kq_teng3dmatrix source;
    kq_eng3d_angletomatrixyzx(&source, 300, 500, -200);
    Eigen::Matrix<float, 3, 3, Eigen::RowMajor> m(source.m);
    int i = 0;
    for (auto _ : state) {
        Eigen::Vector3f p = m * Eigen::Vector3f(in.xs[i], in.ys[i], in.zs[i]);
        benchmark::DoNotOptimize(p);
        i = (i + 1) & (INPUTS - 1);
    }
}
BENCHMARK(BM_EigenTransform3d);

void BM_EngineQuaternToMatrix(benchmark::State& state)
{
    std::vector<kq_teng3dquatern> keys = inputs().keys;
    int i = 0;
    for (auto _ : state) {
        kq_teng3dmatrix m;
        kq_eng3d_quaterntomatrix(&keys[i], &m);
        benchmark::DoNotOptimize(m);
        i = (i + 1) & (INPUTS - 1);
    }
}
BENCHMARK(BM_EngineQuaternToMatrix);

void BM_EigenQuaternToMatrix(benchmark::State& state)
{
    std::vector<Eigen::Quaternionf> keys;
    for (const kq_teng3dquatern& q : inputs().keys) keys.emplace_back(q.qw, q.qx, q.qy, q.qz);
    int i = 0;
    for (auto _ : state) {
        Eigen::Matrix3f m = keys[i].toRotationMatrix();
        benchmark::DoNotOptimize(m);
        i = (i + 1) & (INPUTS - 1);
    }
}
BENCHMARK(BM_EigenQuaternToMatrix);

}  // namespace
