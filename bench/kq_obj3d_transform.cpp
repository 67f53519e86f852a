// One frame of a 10k-point object with normals (morph between two frames, points to the screen,
// normals to camera space, environment light and environment map on every corner) beside the same
// arithmetic in Eigen on the same data, in the same run; and the environment map on its own.
#include <benchmark/benchmark.h>

#include <eigen3/Eigen/Dense>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/kq_array.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"

namespace {

constexpr int SIDE = 100;  // a grid of SIDE x SIDE points, two triangles a cell
constexpr int NBPOINT = SIDE * SIDE;
// For a side of 100 this is 2 * 99 * 99 = 19,602 triangles, hence 58,806 corners.
constexpr int NBFACE = 2 * (SIDE - 1) * (SIDE - 1);
// Half of the 640 x 480 mode set in Frame, used only by the Eigen projection; a change of the mode
// must be repeated here.
constexpr float CENTREX = 320.0f, CENTREY = 240.0f;
constexpr float LIGHTR = 255.0f, LIGHTG = 128.0f, LIGHTB = 40.0f;

using EigenPoints = Eigen::Matrix<float, 3, Eigen::Dynamic>;
using EigenMatrix = Eigen::Matrix<float, 3, 3, Eigen::RowMajor>;
using EigenBytes = Eigen::Array<uint8_t, Eigen::Dynamic, 1>;

template <typename T>
T* cells(int32_t* count, T** data, int n)
{
    return static_cast<T*>(kq_array_insertblockdebug(count, reinterpret_cast<void**>(data), sizeof(T), *count, n,
                                                     "bench", __LINE__));
}

// A rippled grid in a scene, with two morph frames and normals; the same points, frames, normals,
// matrix and corner indices copied for Eigen.
struct Frame {
    kq_tscn3d* scene;
    kq_tobj3d* object;
    EigenPoints frames[2], normalframes[2];
    EigenMatrix matrix;
    Eigen::Vector3f translation;
    std::vector<int> corners;

    // The engine is started and the object built before anything is copied for Eigen. The matrix,
    // the frames and the normals are read back from the engine's own structures, so both sides
    // start from the same floats.
    Frame()
    {
        kq_driver_start(-1, nullptr, 64u << 20, nullptr, nullptr, nullptr, nullptr, nullptr);
        kq_screen_setmode(640, 480, 16, -1, "");
        kq_eng3d_install(KQ_ENG3D_FLAG_HARDWARE, 4096);
        scene = kq_scn3d_new();
        object = cells(&scene->nbobj3d, &scene->obj3d, 1);
        object->parent = -1;
        build();
        kq_obj3d_makepointer(object, scene);
        // BM_EigenFrame repeats this 4096 as a literal in its fraction, so the two must change
        // together.
        scene->morphspeed = 4096;
        scene->envlightr = LIGHTR, scene->envlightg = LIGHTG, scene->envlightb = LIGHTB;
        kq_eng3d_angletomatrixyzx(&object->matrixdst, 300, 500, -200);
        object->posdstx = 3.5f, object->posdsty = -7.25f, object->posdstz = 400.0f;
        matrix = EigenMatrix(object->matrixdst.m);
        translation << object->posdstx, object->posdsty, object->posdstz;
        for (int f = 0; f < 2; ++f) {
            frames[f] = copy(object->morphpoint + f * NBPOINT);
            normalframes[f] = copy(object->morphnormal + f * NBPOINT);
        }
        for (int i = 0; i < object->nbpointface; ++i) corners.push_back(static_cast<int>(object->pointface[i].point));
    }

    void build()
    {
        kq_tobj3dpoint* p = cells(&object->nbpoint, &object->pointsrc, NBPOINT);
        // The ripple runs from -5 to 5: x = 1, y = 2 gives 13 % 11 - 5 = -3.
        for (int y = 0; y < SIDE; ++y)
            for (int x = 0; x < SIDE; ++x)
                p[y * SIDE + x] = {float(x) - 50.0f, float(y) - 50.0f, float((x * 7 + y * 3) % 11) - 5.0f};
        kq_tobj3dface* face = cells(&object->nbface, &object->face, NBFACE);
        kq_tobj3dpointface* corner = cells(&object->nbpointface, &object->pointface, 3 * NBFACE);
        int f = 0;
        for (int y = 0; y + 1 < SIDE; ++y)
            for (int x = 0; x + 1 < SIDE; ++x) {
                // Both triangles share the diagonal a to d and turn the same way. The first cell
                // has a = 0, b = 1, c = 100, d = 101, which gives 0, 1, 101 and 0, 101, 100.
                const uint32_t a = uint32_t(y * SIDE + x), b = a + 1, c = a + SIDE, d = c + 1;
                const std::array<std::array<uint32_t, 3>, 2> triangles = {{{a, b, d}, {a, d, c}}};
                for (const std::array<uint32_t, 3>& t : triangles) {
                    face[f] = {};
                    // Corners are not shared between faces: face f owns the entries 3f to 3f + 2
                    // of pointface.
                    face[f].nbpointface = 3, face[f].nbchannel = 1, face[f].firstpointface = 3 * f;
                    for (int k = 0; k < 3; ++k) corner[3 * f + k].point = t[k];
                    ++f;
                }
            }
        // Frame 0 repeats the source points and frame 1 doubles their z, so the morph changes
        // depth alone. The normals are made after both frames are filled, because the constructor
        // then copies morphnormal for each of them.
        for (int frame = 0; frame < 2; ++frame) {
            kq_obj3d_insertmorphanim(object, frame);
            for (int i = 0; i < NBPOINT; ++i)
                object->morphpoint[frame * NBPOINT + i] = {p[i].x, p[i].y, p[i].z * float(frame + 1)};
        }
        kq_obj3d_makenormpts(object);
    }

    static EigenPoints copy(const kq_tobj3dpoint* p)
    {
        EigenPoints out(3, NBPOINT);
        for (int i = 0; i < NBPOINT; ++i) out.col(i) << p[i].x, p[i].y, p[i].z;
        return out;
    }
};

// Built on first use and shared by the four benchmarks, so the engine is started once; what one
// benchmark leaves in the object is still there for the next.
Frame& frame()
{
    static Frame shared;
    return shared;
}

void BM_EngineFrame(benchmark::State& state)
{
    Frame& s = frame();
    for (auto _ : state) {
        // The counter moves on by one an iteration, like count on the Eigen side, and the object
        // takes the new value before the stages run.
        s.object->count = static_cast<uint32_t>(++s.scene->count);
        kq_obj3d_morph(s.scene, s.object);
        kq_obj3d_rotatepts2d(s.object);
        // The light and map steps below work from the rotated normals, so this call has to come
        // before them.
        kq_obj3d_rotatenormpts(s.object);
        kq_obj3d_envlight(s.scene, s.object);
        kq_obj3d_envmap(s.scene, s.object);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * NBPOINT);
}
BENCHMARK(BM_EngineFrame);

// The corner steps of the Eigen side: the normal of each corner gathered, light and coordinates in
// arrays of their own.
struct EigenCorners {
    EigenBytes r, g, b;
    Eigen::ArrayXf u, v;

    void light(const EigenPoints& normals, const std::vector<int>& corners)
    {
        // Light depends on the size of the normal's z, not its sign: z = -0.5 gives 127.5, 64 and
        // 20, stored as 127, 64 and 20. The limit of 255 comes before the narrowing to a byte,
        // where a larger value would wrap round. A point is gathered once for every corner that
        // uses it.
        const Eigen::ArrayXf z = normals.row(2)(corners).transpose().array().abs();
        r = (z * LIGHTR).min(255.0f).cast<int32_t>().cast<uint8_t>();
        g = (z * LIGHTG).min(255.0f).cast<int32_t>().cast<uint8_t>();
        b = (z * LIGHTB).min(255.0f).cast<int32_t>().cast<uint8_t>();
    }

    void map(const EigenPoints& normals, const std::vector<int>& corners)
    {
        // Maps -1 to 1 onto 0 to 254, so a component of 0 lands on 127 and 0.5 on 190.5.
        u = 127.0f + 127.0f * normals.row(0)(corners).transpose().array();
        v = 127.0f + 127.0f * normals.row(1)(corners).transpose().array();
    }
};

void BM_EigenFrame(benchmark::State& state)
{
    Frame& s = frame();
    EigenPoints points(3, NBPOINT), normals(3, NBPOINT), destination(3, NBPOINT), projected(3, NBPOINT),
        rotated(3, NBPOINT);
    EigenCorners corners;
    // Valid only after frame() has run, since the 3D engine is installed there.
    const float projection = ptr_teng3d->projection;
    uint32_t count = 0;
    for (auto _ : state) {
        // Each iteration adds 4096 >> 8 = 16 steps of 256: the first has fraction 0.0625, the
        // fifteenth 0.9375, and the sixteenth is back at 0.
        const float fraction = static_cast<float>(((++count * 4096u) >> 8) & 255) / 256.0f;
        points.noalias() = s.frames[0] + fraction * (s.frames[1] - s.frames[0]);
        normals.noalias() = s.normalframes[0] + fraction * (s.normalframes[1] - s.normalframes[0]);
        // noalias writes the product straight into destination without a temporary, which is
        // allowed because destination shares no storage with the matrix or the points.
        destination.noalias() = s.matrix * points;
        destination.colwise() += s.translation;
        // Depths below 1 count as 1, so the inverse never divides by zero or a negative depth. The
        // array type makes Eigen compute k once here for both rows below; the third row keeps the
        // depth without this limit.
        const Eigen::Array<float, 1, Eigen::Dynamic> k = (destination.row(2).array().max(1.0f) * projection).inverse();
        projected.row(0) = destination.row(0).array() * k + CENTREX;
        projected.row(1) = destination.row(1).array() * k + CENTREY;
        projected.row(2) = destination.row(2);
        // Normals are directions, so they get the rotation without the translation.
        rotated.noalias() = s.matrix * normals;
        corners.light(rotated, s.corners);
        corners.map(rotated, s.corners);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * NBPOINT);
}
BENCHMARK(BM_EigenFrame);

void BM_EngineEnvmap(benchmark::State& state)
{
    Frame& s = frame();
    // Fills the rotated normals once, outside the timing, so this benchmark also works when
    // BM_EngineFrame has not run.
    kq_obj3d_rotatenormpts(s.object);
    for (auto _ : state) {
        kq_obj3d_envmap(s.scene, s.object);
        benchmark::ClobberMemory();
    }
    // Items here are the 58,806 corners, whereas the frame benchmarks count the 10,000 points, so
    // the two rates can't be compared directly.
    state.SetItemsProcessed(state.iterations() * s.object->nbpointface);
}
BENCHMARK(BM_EngineEnvmap);

void BM_EigenEnvmap(benchmark::State& state)
{
    Frame& s = frame();
    EigenCorners corners;
    // The explicit matrix type makes Eigen compute the product here; with auto it would stay an
    // unevaluated expression and be worked out inside the timed loop.
    const EigenPoints rotated = s.matrix * s.normalframes[0];
    for (auto _ : state) {
        corners.map(rotated, s.corners);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(s.corners.size()));
}
BENCHMARK(BM_EigenEnvmap);

}  // namespace
