// The octree over 50,000 boxes (the build also over 12,500 and 25,000): the build beside a plain
// sort of the same boxes by the Morton code of their centres, then a view walk (sphere, then box,
// against the six planes of a view per node; sphere per item) beside a plain loop testing every
// item's sphere, for a wide and a narrow view, in the same run. The goal: the build at most 10
// times the sort's time at every size; the walk has none.
#include "engine/scene/kq_octree.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "tests/support/kq_benchheap.h"

namespace {

constexpr int NBBOX = 50000;
constexpr float WORLD = 1000.0f;

struct Box {
    float x, y, z, ex, ey, ez, radius;
};

struct Plane {
    float nx, ny, nz, d;  // inside where nx x + ny y + nz z + d >= 0
};

// The owner: boxes sorted by their lowest x, so that a question scans only the boxes whose lowest x
// lies inside the box asked about.
struct Owner {
    std::vector<Box> boxes;
    std::vector<float> minx;

    static void* item(float* sx, float* sy, float* sz, float* radius, int32_t* index, void* user, int mode, float cx,
                      float cy, float cz)
    {
        auto* owner = static_cast<Owner*>(user);
        if (sx == nullptr) return nullptr;
        if (mode == KQ_OCTREE_FIND) return owner->find(sx, sy, sz, radius, index, cx, cy, cz);
        Box& box = owner->boxes[static_cast<size_t>(*index)];
        *sx = mode == KQ_OCTREE_CENTRE ? box.x : box.ex;
        *sy = mode == KQ_OCTREE_CENTRE ? box.y : box.ey;
        *sz = mode == KQ_OCTREE_CENTRE ? box.z : box.ez;
        if (mode == KQ_OCTREE_EXTENT) *radius = box.radius;
        return &box;
    }

    // The asked item itself is tried first (the build asks about one item at a time); then the
    // boxes whose lowest x lies inside the box asked about.
    void* find(float* sx, float* sy, float* sz, float* radius, int32_t* index, float cx, float cy, float cz)
    {
        const auto from = static_cast<ptrdiff_t>(std::max(*index, 0));
        const auto count = static_cast<ptrdiff_t>(boxes.size());
        const bool scanned = from < count && minx[static_cast<size_t>(from)] >= cx - *sx &&
                             minx[static_cast<size_t>(from)] <= cx + *sx;
        if (scanned && inside(from, sx, sy, sz, radius, index, cx, cy, cz)) return &boxes[static_cast<size_t>(from)];
        const auto first = std::lower_bound(minx.begin(), minx.end(), cx - *sx) - minx.begin();
        for (auto i = std::max<ptrdiff_t>(first, from + 1); i < count && minx[static_cast<size_t>(i)] <= cx + *sx; ++i)
            if (inside(i, sx, sy, sz, radius, index, cx, cy, cz)) return &boxes[static_cast<size_t>(i)];
        return nullptr;
    }

    bool inside(ptrdiff_t i, float* sx, float* sy, float* sz, float* radius, int32_t* index, float cx, float cy,
                float cz) const
    {
        const Box& box = boxes[static_cast<size_t>(i)];
        const float dx = std::fabs(box.x - cx) + box.ex, dy = std::fabs(box.y - cy) + box.ey,
                    dz = std::fabs(box.z - cz) + box.ez;
        if (dx > *sx || dy > *sy || dz > *sz) return false;
        *sx = dx, *sy = dy, *sz = dz;
        *radius = std::sqrt(dx * dx + dy * dy + dz * dz);
        *index = static_cast<int32_t>(i);
        return true;
    }
};

Owner makeowner(int count)
{
    Owner owner;
    uint32_t seed = 12345;
    auto random = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1 << 24);
    };
    for (int i = 0; i < count; ++i) {
        Box box{(random() - 0.5f) * WORLD, (random() - 0.5f) * WORLD, (random() - 0.5f) * WORLD,
                0.5f + random() * 3, 0.5f + random() * 3, 0.5f + random() * 3, 0};
        box.radius = std::sqrt(box.ex * box.ex + box.ey * box.ey + box.ez * box.ez);
        owner.boxes.push_back(box);
    }
    std::sort(owner.boxes.begin(), owner.boxes.end(),
              [](const Box& a, const Box& b) { return a.x - a.ex < b.x - b.ex; });
    for (const Box& box : owner.boxes) owner.minx.push_back(box.x - box.ex);
    return owner;
}

void* fixedpointer(int32_t index, void* user)
{
    return &static_cast<Owner*>(user)->boxes[static_cast<size_t>(index)];
}

struct Scene {
    Owner owner;
    kq_toctree* octree = nullptr;

    explicit Scene(int count) : owner(makeowner(count))
    {
        // A heap from the host's allocator: in the console's memory the heap's free-block index
        // runs out of driver memory during the build.
        static const bool started = kq_bench_startheap(256u << 20);
        (void)started;
        build();
    }
    void build()
    {
        kq_octree_free(octree);
        const float half = WORLD / 2 + 4;
        octree = kq_octree_new(Owner::item, &owner, 0, 0, 0, half, half, half, 1);
        kq_octree_updatepointer(octree, fixedpointer, &owner);
    }
};

// The scene of that many boxes, made once.
Scene& scene(int count = NBBOX)
{
    static std::map<int, std::unique_ptr<Scene>> scenes;
    std::unique_ptr<Scene>& shared = scenes[count];
    if (shared == nullptr) shared = std::make_unique<Scene>(count);
    return *shared;
}

// Six planes of a view from the camera at z = -800 looking along +z: a wide one (90 degrees) and a
// narrow one (20 degrees).
struct View {
    Plane planes[6];
};

View makeview(float halfangle)
{
    const float c = std::cos(halfangle), s = std::sin(halfangle), camera = -800.0f;
    View view{};
    view.planes[0] = {c, 0, s, -s * camera};
    view.planes[1] = {-c, 0, s, -s * camera};
    view.planes[2] = {0, c, s, -s * camera};
    view.planes[3] = {0, -c, s, -s * camera};
    view.planes[4] = {0, 0, 1, -(camera + 1)};
    view.planes[5] = {0, 0, -1, camera + 2000};
    return view;
}

const View& viewof(int kind)
{
    static const View views[] = {makeview(0.785f), makeview(0.175f)};
    return views[kind];
}

float distance(const Plane& p, float x, float y, float z)
{
    return p.nx * x + p.ny * y + p.nz * z + p.d;
}

bool spherevisible(const View& view, float x, float y, float z, float radius)
{
    for (const Plane& p : view.planes)
        if (distance(p, x, y, z) < -radius) return false;
    return true;
}

struct WalkState {
    const View* view;
    int visible;
};

// A node out of the view is skipped, one wholly inside is taken whole, any other is looked into.
int visit(void* item, void* user, float x, float y, float z, float sx, float sy, float sz, float radius)
{
    auto* state = static_cast<WalkState*>(user);
    const View& view = *state->view;
    if (item != nullptr) {
        const Box& box = *static_cast<const Box*>(item);
        state->visible += spherevisible(view, box.x, box.y, box.z, box.radius);
        return 0;
    }
    if (!spherevisible(view, x, y, z, radius)) return -1;
    bool inside = true;
    for (const Plane& p : view.planes) {
        const float d = distance(p, x, y, z);
        const float reach = std::fabs(p.nx) * sx + std::fabs(p.ny) * sy + std::fabs(p.nz) * sz;
        if (d < -reach) return -1;
        inside = inside && d >= reach;
    }
    return inside ? 1 : 0;
}

void BM_OctreeBuild(benchmark::State& state)
{
    Scene& shared = scene(static_cast<int>(state.range(0)));
    // The previous tree is freed outside the timing: the build alone is compared with the sort.
    for (auto _ : state) {
        state.PauseTiming();
        kq_octree_free(shared.octree);
        shared.octree = nullptr;
        state.ResumeTiming();
        shared.build();
    }
    state.counters["nodes"] = shared.octree->nbnode;
    state.counters["levels"] = shared.octree->nblevel;
}
BENCHMARK(BM_OctreeBuild)->Arg(12500)->Arg(25000)->Arg(NBBOX)->Unit(benchmark::kMillisecond);

// Ten bits of v spread to every third bit.
uint32_t spreadbits(uint32_t v)
{
    v = (v | (v << 16)) & 0x030000FFu;
    v = (v | (v << 8)) & 0x0300F00Fu;
    v = (v | (v << 4)) & 0x030C30C3u;
    return (v | (v << 2)) & 0x09249249u;
}

uint32_t mortoncell(float v)
{
    return static_cast<uint32_t>(std::clamp((v / WORLD + 0.5f) * 1024.0f, 0.0f, 1023.0f));
}

void BM_MortonSort(benchmark::State& state)
{
    const Scene& shared = scene(static_cast<int>(state.range(0)));
    std::vector<std::pair<uint32_t, int32_t>> keys(shared.owner.boxes.size());
    for (auto _ : state) {
        for (size_t i = 0; i < keys.size(); ++i) {
            const Box& box = shared.owner.boxes[i];
            keys[i] = {spreadbits(mortoncell(box.x)) << 2 | spreadbits(mortoncell(box.y)) << 1 |
                           spreadbits(mortoncell(box.z)),
                       static_cast<int32_t>(i)};
        }
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
}
BENCHMARK(BM_MortonSort)->Arg(12500)->Arg(25000)->Arg(NBBOX)->Unit(benchmark::kMillisecond);

void BM_OctreeViewWalk(benchmark::State& state)
{
    Scene& shared = scene();
    WalkState walk{&viewof(static_cast<int>(state.range(0))), 0};
    for (auto _ : state) {
        walk.visible = 0;
        kq_octree_test(shared.octree, visit, &walk);
        benchmark::DoNotOptimize(walk.visible);
    }
    state.counters["visible"] = walk.visible;
}
BENCHMARK(BM_OctreeViewWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PlainSphereLoop(benchmark::State& state)
{
    Scene& shared = scene();
    const View& view = viewof(static_cast<int>(state.range(0)));
    int visible = 0;
    for (auto _ : state) {
        visible = 0;
        for (const Box& box : shared.owner.boxes) visible += spherevisible(view, box.x, box.y, box.z, box.radius);
        benchmark::DoNotOptimize(visible);
    }
    state.counters["visible"] = visible;
}
BENCHMARK(BM_PlainSphereLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
