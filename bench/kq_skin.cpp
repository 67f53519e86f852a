// A welded body posed by kq_skin_process: 24 keyed grid objects of 416 points each (9,984 points),
// every seam welded, placed at an actor in camera-relative world space (mode 0) and on the screen
// (mode 1), without and with a half-way cross-fade; beside Eigen doing the same transforms, the
// cross-fade's lerp and the weld averages on the same points and links, in the same run.
#include <benchmark/benchmark.h>

#include <eigen3/Eigen/Dense>
#include <eigen3/Eigen/Geometry>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/kq_array.h"
#include "engine/core/kq_xarray.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"

namespace {

// These sizes drive both sides of the comparison: 24 objects of 16 * 26 = 416 points give the
// 9,984 columns Eigen works on. COLUMNS also sets the pivot spacing, so changing it moves the
// seams as well as the point count.
constexpr int NBOBJECT = 24;
constexpr int COLUMNS = 16, ROWS = 26;  // points of an object's grid, one unit apart
constexpr int NBPOINT = COLUMNS * ROWS;
constexpr int NBKEY = 8;
constexpr float ACTORX = 12.0f, ACTORY = -3.0f, ACTORZ = 40.0f;
constexpr int ACTORAX = 300, ACTORAY = 1200, ACTORAZ = -150;
constexpr float CENTREX = 320.0f, CENTREY = 240.0f;
// Between keys, so that every key is interpolated.
constexpr uint32_t COUNTER = 50, BLENDCOUNTER = 100;

using EigenPoints = Eigen::Matrix<float, 3, Eigen::Dynamic>;
using EigenMatrix = Eigen::Matrix<float, 3, 3, Eigen::RowMajor>;

// Appends n cells by inserting at the current count, and returns the insert's result as the first
// new cell. The array and its count are updated through the pointers passed in.
template <typename T>
T* cells(int32_t* count, T** data, int n)
{
    return static_cast<T*>(kq_array_insertblockdebug(count, reinterpret_cast<void**>(data), sizeof(T), *count, n,
                                                     "bench", __LINE__));
}

// The body's scene and the walk scene both name object i with this, so a part and its keys carry
// the same name.
std::string partname(int i) { return "weld0_part" + std::to_string(i); }

// Object i: a grid of two triangles a cell, its left column on object i - 1's right one.
void buildpart(kq_tscn3d* scene, int i)
{
    kq_scn3d_insertobj3d(scene, partname(i).c_str(), float(i * (COLUMNS - 1)), 0, 0);
    // Indexing by i relies on the scene starting empty and the parts being built in order from 0.
    kq_tobj3d* object = &scene->obj3d[i];
    kq_tobj3dpoint* p = cells(&object->nbpoint, &object->pointsrc, NBPOINT);
    // Seam points must also agree in z. They do because 7 * (COLUMNS - 1) = 105 is a multiple of
    // 5, so x = 15 and x = 0 both give (3y % 5) * 0.25. Another width or formula could separate
    // the two columns by far more than the welding size.
    for (int y = 0; y < ROWS; ++y)
        for (int x = 0; x < COLUMNS; ++x) p[y * COLUMNS + x] = {float(x), float(y), float((x * 7 + y * 3) % 5) * 0.25f};
    const int nbface = 2 * (COLUMNS - 1) * (ROWS - 1);
    kq_tobj3dface* face = cells(&object->nbface, &object->face, nbface);
    kq_tobj3dpointface* corner = cells(&object->nbpointface, &object->pointface, 3 * nbface);
    int f = 0;
    for (int y = 0; y + 1 < ROWS; ++y)
        for (int x = 0; x + 1 < COLUMNS; ++x) {
            // In the first cell a, b, c, d are 0, 1, 16, 17, giving triangles (0, 1, 17) and (0,
            // 17, 16), which share the diagonal a-d and wind the same way.
            const uint32_t a = uint32_t(y * COLUMNS + x), b = a + 1, c = a + COLUMNS, d = c + 1;
            for (const std::array<uint32_t, 3>& t : {std::array<uint32_t, 3>{a, b, d}, std::array<uint32_t, 3>{a, d, c}}) {
                face[f] = {};
                face[f].nbpointface = 3, face[f].nbchannel = 1, face[f].firstpointface = 3 * f;
                for (int k = 0; k < 3; ++k) corner[3 * f + k].point = t[k];
                ++f;
            }
        }
    kq_obj3d_makesphere(object);
}

// Keys that keep each part at its pivot for the welds' rest pose, then turn and shift it a little.
kq_tscn3d* walkscene()
{
    // The caller owns the returned scene and frees it.
    kq_tscn3d* walk = kq_scn3d_new();
    for (int i = 0; i < NBOBJECT; ++i) {
        kq_scn3d_insertobj3d(walk, partname(i).c_str(), 0, 0, 0);
        for (int k = 0; k < NBKEY; ++k) {
            // Key 0 has angle 0 and no shift, which is the rest pose. Sine and cosine of the angle
            // form a unit quaternion turning by twice that angle: object 4 at key 7 has 0.02 * 35
            // = 0.7, a turn of 1.4 radians. The i % 5 + 1 factor turns neighbours by different
            // amounts, so seams pull apart and the welds have something to average.
            const float angle = 0.02f * float(k * (i % 5 + 1));
            const kq_teng3dquatern key{float(i * (COLUMNS - 1)), 0.1f * float(k), 0, 0, std::sin(angle), 0, std::cos(angle)};
            kq_obj3d_insertquaternanim(&walk->obj3d[i], k, &key);
        }
    }
    kq_scn3d_updatenbmaxanim(walk);
    return walk;
}

// The body as a skin in a world, and the same points, keys and links copied for Eigen.
struct Body {
    kq_tworld3d* world;
    kq_tskin* skin;
    kq_tscn3d* level;
    EigenPoints source;                 // every object's points, object after object
    // Indexed by object, then by key, in the same object order as `source`.
    std::vector<std::array<kq_teng3dquatern, NBKEY>> keys;
    std::vector<std::array<int, 2>> links;  // source and target point, as columns of `source`
    EigenMatrix rotation, camera;
    Eigen::Vector3f actor, eye;
    int nblink = 0;

    Body()
    {
        kq_driver_start(-1, nullptr, 128u << 20, nullptr, nullptr, nullptr, nullptr, nullptr);
        kq_screen_setmode(640, 480, 16, -1, "");
        kq_eng3d_install(KQ_ENG3D_FLAG_HARDWARE, 4096);
        kq_eng3d_setclipping(0, 639, 0, 479, 30000);
        // Set before the skin gets its scene and animation. Seam points coincide in the rest pose,
        // while other points lie at least one unit apart.
        ptr_teng3d->weldingsize = 0.01f;
        world = kq_world3d_new("bench");
        kq_world3d_setcamera(world, 0, 0, 120, 0, 0, 0);
        kq_tscn3d* scene = kq_scn3d_new();
        for (int i = 0; i < NBOBJECT; ++i) buildpart(scene, i);
        // The welds are made in the rest pose, which the first keys keep.
        kq_tscn3d* walk = walkscene();
        skin = kq_skin_new();
        kq_skin_setscn3d(world, skin, scene);
        kq_skin_insertanim(skin, walk, "walk");
        kq_scn3d_free(walk);
        level = skin->scn3d[0];
        // EigenSkin::place multiplies its counter by this same 4096. The two must change together,
        // or the sides would pose different moments.
        level->quaternspeed = 4096;
        level->flags |= KQ_SCN3D_SCENEMATRIX;
        for (int i = 0; i < NBOBJECT; ++i) kq_obj3d_makepointer(&level->obj3d[i], level);
        // Comes last because it reads the finished welds, the level's keys and the world's camera.
        // A later change to any of them would not reach Eigen's copy.
        copyforeigen();
    }

    void copyforeigen()
    {
        source.resize(3, NBOBJECT * NBPOINT);
        for (int i = 0; i < NBOBJECT; ++i) {
            const kq_tobj3d& o = level->obj3d[i];
            for (int p = 0; p < NBPOINT; ++p) source.col(i * NBPOINT + p) << o.pointsrc[p].x, o.pointsrc[p].y, o.pointsrc[p].z;
            keys.emplace_back();
            for (int k = 0; k < NBKEY; ++k) keys.back()[k] = o.quatern[k];
        }
        // Links are flattened in the engine's order, which matters because EigenSkin::weld works
        // in place. Point 15 of object 2 becomes column 2 * 416 + 15 = 847.
        for (int w = 0; w < skin->nbweld[0]; ++w) {
            const kq_tskinweld& weld = skin->weld[0][w];
            for (int l = 0; l < kq_xarray_getnbcell(weld.vertexlink); ++l) {
                const auto* link = static_cast<const kq_tskinvertexlink*>(kq_xarray_getcell(weld.vertexlink, l, 0));
                links.push_back({weld.srcobj3d * NBPOINT + link->src, weld.dstobj3d * NBPOINT + link->dst});
            }
        }
        nblink = static_cast<int>(links.size());
        kq_teng3dmatrix r;
        kq_eng3d_angletomatrixyzx(&r, ACTORAX, ACTORAY, ACTORAZ);
        // Eigen reads the raw floats in storage order, so the row-major type is what keeps this
        // matrix and the camera's from being transposed.
        rotation = EigenMatrix(r.m);
        camera = EigenMatrix(world->cameramatrix.m);
        actor << ACTORX, ACTORY, ACTORZ;
        eye << world->cameraposx, world->cameraposy, world->cameraposz;
    }

    void process(int mode, float weight)
    {
        kq_skin_process(skin, world, 0, ACTORX, ACTORY, ACTORZ, ACTORAX, ACTORAY, ACTORAZ, nullptr, nullptr, 0, nullptr,
                        COUNTER, BLENDCOUNTER, weight, mode);
    }
};

Body& body()
{
    // Built on the first call and then shared by every benchmark, so the driver and screen are
    // started once.
    static Body shared;
    return shared;
}

// Eigen's side: each object's key at the counter (nlerp of its two keys), its points placed by the
// actor's rotation, optionally seen by the camera and projected; the cross-fade's lerp and the welds.
struct EigenSkin {
    const Body& b;
    // Working buffers are sized once in the constructor, keeping their allocation out of the timed
    // loop.
    EigenPoints world, screen, from, relative, seen;
    Eigen::Array<float, 1, Eigen::Dynamic> depth;

    explicit EigenSkin(const Body& body)
        : b(body), world(3, body.source.cols()), screen(3, body.source.cols()), from(3, body.source.cols()),
          relative(3, body.source.cols()), seen(3, body.source.cols()), depth(body.source.cols())
    {
    }

    void place(uint32_t counter, EigenPoints& out)
    {
        // The product is a key position in 16.16 fixed point, of which the fraction keeps 8 bits.
        // Counter 50 gives 204800: key 3, fraction 32 / 256 = 0.125. Counter 100 gives key 6,
        // fraction 0.25. After key 7 the next key is 0.
        const uint32_t t = counter * 4096u;
        const int frame = static_cast<int>((t >> 16) % NBKEY), next = (frame + 1) % NBKEY;
        const float fraction = static_cast<float>((t >> 8) & 255) / 256.0f;
        for (int i = 0; i < NBOBJECT; ++i) {
            const kq_teng3dquatern &a = b.keys[i][frame], &c = b.keys[i][next];
            const Eigen::Quaternionf qa(a.qw, a.qx, a.qy, a.qz), qc(c.qw, c.qx, c.qy, c.qz);
            // A plain lerp shortens the quaternion, hence the normalizing below. No sign flip is
            // needed: the keys' angles differ by at most 0.7, so their dot product stays positive.
            const Eigen::Quaternionf q(qa.coeffs() + fraction * (qc.coeffs() - qa.coeffs()));
            const EigenMatrix m = b.rotation * q.normalized().toRotationMatrix();
            const Eigen::Vector3f key(a.px + fraction * (c.px - a.px), a.py + fraction * (c.py - a.py),
                                      a.pz + fraction * (c.pz - a.pz));
            // The key's position is itself turned by the actor, so a point ends at rotation * (key
            // turn * point + key position) + actor.
            const Eigen::Vector3f position = b.rotation * key + b.actor;
            auto points = out.middleCols(i * NBPOINT, NBPOINT);
            points.noalias() = m * b.source.middleCols(i * NBPOINT, NBPOINT);
            points.colwise() += position;
        }
    }

    void project(const EigenPoints& in, EigenPoints& out)
    {
        relative = in.colwise() - b.eye;
        seen.noalias() = b.camera * relative;
        // Depth is clamped to at least 1 before the reciprocal, so points at or behind the eye
        // neither divide by zero nor flip sign. The third output row keeps the unclamped depth.
        depth = (seen.row(2).array().max(1.0f) * ptr_teng3d->projection).inverse();
        out.row(0) = seen.row(0).array() * depth + CENTREX;
        out.row(1) = seen.row(1).array() * depth + CENTREY;
        out.row(2) = seen.row(2);
    }

    void weld(EigenPoints& points) const
    {
        // `s` is a view, so the first two passes write the average to both ends, and the last
        // copies source to target. With links A-B and B-C on 0, 4, 8, the passes give 2, 5, 5,
        // then 3.5, 4.25, 4.25, then 3.5 throughout.
        for (int pass = 0; pass < 3; ++pass)
            for (const std::array<int, 2>& link : b.links) {
                auto s = points.col(link[0]);
                if (pass < 2) s = (s + points.col(link[1])) * 0.5f;
                points.col(link[1]) = s;
            }
    }

    void run(bool onscreen, float weight)
    {
        place(COUNTER, world);
        // Weight is the share of the COUNTER pose: 1 skips the second placement, 0.5 takes the
        // midpoint. The blend happens in world space, before projection.
        if (weight < 1.0f) {
            place(BLENDCOUNTER, from);
            world = from + weight * (world - from);
        }
        if (onscreen) {
            // Projects the points before they are welded, then welds the screen copy separately,
            // since averaging projected points differs from projecting an average.
            project(world, screen);
            weld(screen);
        }
        weld(world);
    }
};

void engine(benchmark::State& state, int mode, float weight)
{
    // Fetched before the loop so that building the body is not timed.
    Body& b = body();
    for (auto _ : state) {
        b.process(mode, weight);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * NBOBJECT * NBPOINT);
    state.counters["links"] = b.nblink;
}

void eigen(benchmark::State& state, bool onscreen, float weight)
{
    EigenSkin skin(body());
    for (auto _ : state) {
        skin.run(onscreen, weight);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * NBOBJECT * NBPOINT);
}

// Each engine row has an Eigen twin with the same weight, and KQ_SKIN_TRANSFORM corresponds to
// onscreen = true. Change both together to keep a pair comparable.
void BM_EngineOrigin(benchmark::State& state) { engine(state, KQ_SKIN_ORIGIN, 1.0f); }
void BM_EigenOrigin(benchmark::State& state) { eigen(state, false, 1.0f); }
void BM_EngineScreen(benchmark::State& state) { engine(state, KQ_SKIN_TRANSFORM, 1.0f); }
void BM_EigenScreen(benchmark::State& state) { eigen(state, true, 1.0f); }
void BM_EngineOriginCrossFade(benchmark::State& state) { engine(state, KQ_SKIN_ORIGIN, 0.5f); }
void BM_EigenOriginCrossFade(benchmark::State& state) { eigen(state, false, 0.5f); }
void BM_EngineScreenCrossFade(benchmark::State& state) { engine(state, KQ_SKIN_TRANSFORM, 0.5f); }
void BM_EigenScreenCrossFade(benchmark::State& state) { eigen(state, true, 0.5f); }
BENCHMARK(BM_EngineOrigin);
BENCHMARK(BM_EigenOrigin);
BENCHMARK(BM_EngineScreen);
BENCHMARK(BM_EigenScreen);
BENCHMARK(BM_EngineOriginCrossFade);
BENCHMARK(BM_EigenOriginCrossFade);
BENCHMARK(BM_EngineScreenCrossFade);
BENCHMARK(BM_EigenScreenCrossFade);

} // namespace
