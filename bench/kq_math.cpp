// The engine's point transform and quaternion-to-matrix conversion over arrays of inputs, beside
// the same operations in Eigen (header-only, Debian's libeigen3-dev) in the same iterations: the
// counter "speed_vs_peer" is Eigen's time over the engine's. Points are turned through the batch
// form the 3D engine's transforms use (the rotation alone, as Eigen's product), and also one call
// per point through the 3x3 and the 4x4 forms (into point records, and into separate coordinate
// arrays). The goal: "speed_vs_peer" at least 0.8 on every form.
#include "engine/core/kq_math.h"

#include <benchmark/benchmark.h>

#include <eigen3/Eigen/Dense>

#include <vector>

#include "engine/eng3d/kq_eng3d.h"
#include "engine/scene/kq_obj3d.h"
#include "tests/support/kq_benchpair.h"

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

void BM_RotatePoints(benchmark::State& state)
{
    const Inputs& in = inputs();
    kq_teng3dmatrix m;
    kq_eng3d_angletomatrixyzx(&m, 300, 500, -200);
    const Eigen::Matrix<float, 3, 3, Eigen::RowMajor> peermatrix(m.m);
    std::vector<kq_tobj3dpoint> source(INPUTS), destination(INPUTS);
    std::vector<Eigen::Vector3f> points(INPUTS), out(INPUTS);
    for (int i = 0; i < INPUTS; i++) {
        source[i] = {in.xs[i], in.ys[i], in.zs[i]};
        points[i] = Eigen::Vector3f(in.xs[i], in.ys[i], in.zs[i]);
    }
    kq_tdrivertransform record{};
    record.source = source.data();
    record.destination = destination.data();
    record.matrix = &m;
    record.count = INPUTS;
    kq_bench_pair(
        state,
        [&] {
            kq_eng3d_rotatenorm3d(&record);
            benchmark::ClobberMemory();
        },
        [&] {
            for (int i = 0; i < INPUTS; i++) out[i] = peermatrix * points[i];
            benchmark::ClobberMemory();
        });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * INPUTS);
}
BENCHMARK(BM_RotatePoints);

// One call a point, its outputs written either into point records, as the engine's callers keep
// them and as the peer writes its array of vectors, or into three separate arrays of coordinates,
// through the 3x3 form (a rotation) or the 4x4 form (a rotation and a move, beside Eigen's affine
// transform). Both sides take their arrays' pointers once before the loop, as a batch caller holds
// them: read through the containers, every pointer is loaded again after each float store (the
// build allows no strict aliasing), which times the benchmark's containers rather than the work.
struct Rotation {
    kq_teng3dmatrix m;
    Eigen::Matrix<float, 3, 3, Eigen::RowMajor> peer;
    Rotation() { kq_eng3d_angletomatrixyzx(&m, 300, 500, -200), peer = decltype(peer)(m.m); }
    void engine(float x, float y, float z, float* ox, float* oy, float* oz) const
    {
        kq_eng3d_transform3d(&m, x, y, z, ox, oy, oz);
    }
};

struct Affine {
    kq_teng3dmatrix4 m;
    Eigen::Transform<float, 3, Eigen::Affine> peer;
    Affine()
    {
        kq_teng3dmatrix r;
        kq_eng3d_angletomatrixyzx(&r, 300, 500, -200);
        kq_eng3d_matrixtomatrix4(12.5f, -3.0f, 40.0f, &r, &m);
        peer.linear() = Eigen::Matrix<float, 3, 3, Eigen::RowMajor>(r.m);
        peer.translation() = Eigen::Vector3f(12.5f, -3.0f, 40.0f);
    }
    void engine(float x, float y, float z, float* ox, float* oy, float* oz) const
    {
        kq_eng3d_matrix4transform3d(&m, x, y, z, ox, oy, oz);
    }
};

template <class Form, bool Records> void BM_TransformPoints(benchmark::State& state)
{
    const Inputs& in = inputs();
    const Form form;
    std::vector<kq_tobj3dpoint> records(INPUTS);
    std::vector<float> x(INPUTS), y(INPUTS), z(INPUTS);
    std::vector<Eigen::Vector3f> points(INPUTS), out(INPUTS);
    for (int i = 0; i < INPUTS; i++) points[i] = Eigen::Vector3f(in.xs[i], in.ys[i], in.zs[i]);
    kq_bench_pair(
        state,
        [&] {
            const float *xs = in.xs.data(), *ys = in.ys.data(), *zs = in.zs.data();
            kq_tobj3dpoint* p = records.data();
            float *ox = x.data(), *oy = y.data(), *oz = z.data();
            for (int i = 0; i < INPUTS; i++) {
                if constexpr (Records)
                    form.engine(xs[i], ys[i], zs[i], &p[i].x, &p[i].y, &p[i].z);
                else
                    form.engine(xs[i], ys[i], zs[i], &ox[i], &oy[i], &oz[i]);
            }
            benchmark::ClobberMemory();
        },
        [&] {
            const Eigen::Vector3f* from = points.data();
            Eigen::Vector3f* to = out.data();
            for (int i = 0; i < INPUTS; i++) to[i] = form.peer * from[i];
            benchmark::ClobberMemory();
        });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * INPUTS);
}
BENCHMARK(BM_TransformPoints<Rotation, true>)->Name("BM_Transform3dPoints/records");
BENCHMARK(BM_TransformPoints<Rotation, false>)->Name("BM_Transform3dPoints/arrays");
BENCHMARK(BM_TransformPoints<Affine, true>)->Name("BM_Matrix4Transform3dPoints/records");
BENCHMARK(BM_TransformPoints<Affine, false>)->Name("BM_Matrix4Transform3dPoints/arrays");

void BM_QuaternToMatrixKeys(benchmark::State& state)
{
    std::vector<kq_teng3dquatern> keys = inputs().keys;
    std::vector<Eigen::Quaternionf> peerkeys;
    for (const kq_teng3dquatern& q : keys) peerkeys.emplace_back(q.qw, q.qx, q.qy, q.qz);
    std::vector<kq_teng3dmatrix> matrices(INPUTS);
    std::vector<Eigen::Matrix3f> peermatrices(INPUTS);
    kq_bench_pair(
        state,
        [&] {
            for (int i = 0; i < INPUTS; i++) kq_eng3d_quaterntomatrix(&keys[i], &matrices[i]);
            benchmark::ClobberMemory();
        },
        [&] {
            for (int i = 0; i < INPUTS; i++) peermatrices[i] = peerkeys[i].toRotationMatrix();
            benchmark::ClobberMemory();
        });
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * INPUTS);
}
BENCHMARK(BM_QuaternToMatrixKeys);

}  // namespace
