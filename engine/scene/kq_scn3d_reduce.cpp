// Face reduction step by step once every object has been welded and the objects lie apart.
//
// A step pulls to the chosen face's centre the points lying on its corners, deletes it, welds every
// object and snaps every pair. In a welded object no two points lie within the welding size, and
// objects apart never reach one another: so unless some point lies on a corner (the collapse then
// moves it), the step only deletes the face and the points no other face holds. Here each face's
// cost and test are kept in an ordered queue and renewed round each deleted face, and the deletions
// are written to the objects once, through the same weld; a step that would move a point writes them
// first and hands the scene back to the face-by-face form.
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "engine/eng3d/kq_eng3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_obj3d_grid.h"
#include "engine/scene/kq_obj3d_internal.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_scn3d_internal.h"

namespace {

// One object's faces as they stand, its first corner cells and points untouched until the end.
struct reduce_object {
    kq_tobj3d* object = nullptr;
    std::vector<uint8_t> alive;                  // per face
    std::vector<int32_t> uses;                   // per point: corners of living faces on it
    std::vector<std::vector<int32_t>> incident;  // per point: the faces holding it, dead ones too
    std::vector<kq_tobj3dpoint> normal;          // per face
    std::vector<float> cost;                     // per face
    std::vector<uint8_t> optimizable, queued;    // per face
    std::vector<uint32_t> seen;                  // per face: the mark of the last gathering
    uint32_t mark = 0;
    std::vector<std::vector<int32_t>> near;      // per point: the others a collapse on it would move
    bool touched = false;

    uint32_t corner(int face, int k) const
    {
        return object->pointface[object->face[face].firstpointface + k].point;
    }
    int size(int face) const { return object->face[face].nbpointface; }
    // Face g holds the edge (a, b) either way round.
    bool holdsedge(int g, uint32_t a, uint32_t b) const
    {
        const int n = size(g);
        for (int k = 0; k < n; ++k) {
            const uint32_t p = corner(g, k), q = corner(g, (k + 1) % n);
            if ((p == a && q == b) || (p == b && q == a)) return true;
        }
        return false;
    }
    // Calls visit(g) for every living face g other than f holding the edge (a, b).
    template <class Visit>
    bool anyholder(int f, uint32_t a, uint32_t b, Visit visit) const
    {
        for (const int32_t g : incident[a])
            if (g != f && alive[static_cast<size_t>(g)] != 0 && holdsedge(g, a, b) && visit(g)) return true;
        return false;
    }
};

struct reduce_key {
    float cost;
    int object, face;
    bool operator<(const reduce_key& other) const
    {
        if (cost != other.cost) return cost < other.cost;
        return object != other.object ? object < other.object : face < other.face;
    }
};

struct reduce_state {
    std::vector<reduce_object> objects;
    std::set<reduce_key> queue;
    float limit = 0.0f;
};

float reduce_limit()
{
    const float w = kq_eng3d_getweldingsize();
    return w * w;
}

// ---- Where the step-by-step form holds ------------------------------------------------------------

// Every face of three corners or more on points of the object, every corner cell in one face's block.
bool reduce_wellformed(const kq_tobj3d* object)
{
    std::vector<uint8_t> owned(static_cast<size_t>(object->nbpointface), 0);
    int64_t cells = 0;
    for (int f = 0; f < object->nbface; ++f) {
        const kq_tobj3dface& face = object->face[f];
        if (face.nbpointface < 3 || face.firstpointface < 0 || face.firstpointface > object->nbpointface - face.nbpointface)
            return false;
        for (int k = 0; k < face.nbpointface; ++k) {
            const int32_t cell = face.firstpointface + k;
            if (owned[static_cast<size_t>(cell)] != 0 || object->pointface[cell].point >= static_cast<uint32_t>(object->nbpoint))
                return false;
            owned[static_cast<size_t>(cell)] = 1;
        }
        cells += face.nbpointface;
    }
    return cells == object->nbpointface;
}

struct reduce_box {
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
};

// The world box of the object's finite points, and the largest magnitude of their coordinates.
reduce_box reduce_worldbox(const kq_tobj3d* object, double* largest)
{
    reduce_box box;
    for (int32_t p = 0; p < object->nbpoint; ++p) {
        const kq_tobj3dpoint& q = object->pointsrc[p];
        const kq_tobj3dpoint world = {q.x + object->posx, q.y + object->posy, q.z + object->posz};
        if (!obj3d_finitepoint(world)) continue;
        const double v[3] = {world.x, world.y, world.z}, local[3] = {q.x, q.y, q.z};
        for (int a = 0; a < 3; ++a) {
            box.low[a] = std::min(box.low[a], v[a]), box.high[a] = std::max(box.high[a], v[a]);
            *largest = std::max({*largest, std::fabs(v[a]), std::fabs(local[a])});
        }
    }
    return box;
}

// No point of one object comes within twice the welding size of another's box, and the rounding
// of a world position stays far below the welding size: then the collapse of a face only ever
// reaches its own object's points, and near its corners in local positions too.
bool reduce_apart(const kq_tscn3d* scene, float limit)
{
    const double reach = 2.0 * std::sqrt(static_cast<double>(limit)) + 1.0e-6;
    double largest = 0.0;
    std::vector<reduce_box> boxes;
    for (int i = 0; i < scene->nbobj3d; ++i) boxes.push_back(reduce_worldbox(&scene->obj3d[i], &largest));
    if (limit > 0.0f && largest * 0x1p-18 > std::sqrt(static_cast<double>(limit))) return false;
    std::vector<int> order;
    for (int i = 0; i < scene->nbobj3d; ++i)
        if (boxes[static_cast<size_t>(i)].low[0] <= boxes[static_cast<size_t>(i)].high[0]) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return boxes[static_cast<size_t>(a)].low[0] < boxes[static_cast<size_t>(b)].low[0]; });
    for (size_t i = 0; i < order.size(); ++i) {
        const reduce_box& a = boxes[static_cast<size_t>(order[i])];
        for (size_t j = i + 1; j < order.size(); ++j) {
            const reduce_box& b = boxes[static_cast<size_t>(order[j])];
            if (b.low[0] > a.high[0] + reach) break;
            bool near = true;
            for (int axis = 1; axis < 3; ++axis)
                near = near && b.low[axis] <= a.high[axis] + reach && a.low[axis] <= b.high[axis] + reach;
            if (near) return false;
        }
    }
    return true;
}

// ---- The queue ------------------------------------------------------------------------------------

bool reduce_shared(const reduce_object& r, int f)
{
    const int n = r.size(f);
    for (int k = 0; k < n; ++k)
        if (!r.anyholder(f, r.corner(f, k), r.corner(f, (k + 1) % n), [](int) { return true; })) return false;
    return true;
}

// Below the no-cost mark, and across every edge some face turning less than 60 degrees from it
// that has all its own edges shared.
bool reduce_eligible(const reduce_object& r, int f)
{
    if (!(r.cost[static_cast<size_t>(f)] < scn3d_nocost)) return false;
    const kq_tobj3dpoint& n = r.normal[static_cast<size_t>(f)];
    const int size = r.size(f);
    for (int k = 0; k < size; ++k) {
        const bool passes = r.anyholder(f, r.corner(f, k), r.corner(f, (k + 1) % size), [&](int g) {
            const kq_tobj3dpoint& m = r.normal[static_cast<size_t>(g)];
            return kq_eng3d_getscalarproduct(n.x, n.y, n.z, m.x, m.y, m.z) >= 0.5f && r.optimizable[static_cast<size_t>(g)] != 0;
        });
        if (!passes) return false;
    }
    return true;
}

// The face in the queue when it passes, out of it when not (its cost never changes here).
void reduce_requeue(reduce_state* state, int o, int f)
{
    reduce_object& r = state->objects[static_cast<size_t>(o)];
    const auto face = static_cast<size_t>(f);
    const uint8_t queued = r.alive[face] != 0 && reduce_eligible(r, f) ? 1 : 0;
    if (queued == r.queued[face]) return;
    r.queued[face] = queued;
    if (queued != 0)
        state->queue.insert({r.cost[face], o, f});
    else
        state->queue.erase({r.cost[face], o, f});
}

// Per point, the other points lying on it as the collapse measures it (world positions, the point
// as the corner): they are found in local cells twice the welding size wide, which the rounding of
// the world positions never leaves (see reduce_apart). Points never move here, so this holds.
void reduce_findnear(reduce_object* r, float limit)
{
    const kq_tobj3d* object = r->object;
    r->near.assign(static_cast<size_t>(object->nbpoint), {});
    if (!(limit > 0.0f)) return;
    obj3d_pointgrid grid;
    grid.reset(2.0 * std::sqrt(static_cast<double>(limit)), static_cast<size_t>(object->nbpoint));
    for (int32_t p = 0; p < object->nbpoint; ++p) grid.add(object->pointsrc[p], p);
    for (int32_t own = 0; own < object->nbpoint; ++own) {
        const kq_tobj3dpoint& c = object->pointsrc[own];
        const float cx = c.x + object->posx, cy = c.y + object->posy, cz = c.z + object->posz;
        grid.visitnear(c, [&](int32_t v) {
            const kq_tobj3dpoint& p = object->pointsrc[v];
            const float dx = p.x + object->posx - cx, dy = p.y + object->posy - cy, dz = p.z + object->posz - cz;
            if (v != own && dx * dx + dy * dy + dz * dz < limit) r->near[static_cast<size_t>(own)].push_back(v);
        });
    }
}

void reduce_build(reduce_state* state, kq_tscn3d* scene)
{
    state->objects.resize(static_cast<size_t>(scene->nbobj3d));
    for (int o = 0; o < scene->nbobj3d; ++o) {
        reduce_object& r = state->objects[static_cast<size_t>(o)];
        kq_tobj3d* object = &scene->obj3d[o];
        r.object = object;
        const auto faces = static_cast<size_t>(object->nbface), points = static_cast<size_t>(object->nbpoint);
        r.alive.assign(faces, 1);
        r.queued.assign(faces, 0);
        r.seen.assign(faces, 0);
        r.optimizable.resize(faces);
        r.normal.resize(faces);
        r.cost.resize(faces);
        r.uses.assign(points, 0);
        r.incident.assign(points, {});
        for (int f = 0; f < object->nbface; ++f) {
            for (int k = 0; k < r.size(f); ++k) {
                std::vector<int32_t>& held = r.incident[r.corner(f, k)];
                if (held.empty() || held.back() != f) held.push_back(f);
                ++r.uses[r.corner(f, k)];
            }
            r.normal[static_cast<size_t>(f)] = scn3d_facenormal(object, f);
            r.cost[static_cast<size_t>(f)] = scn3d_facecost(object, f);
        }
        for (int f = 0; f < object->nbface; ++f) r.optimizable[static_cast<size_t>(f)] = reduce_shared(r, f) ? 1 : 0;
        if (object->nbface >= 2)
            for (int f = 0; f < object->nbface; ++f) reduce_requeue(state, o, f);
        reduce_findnear(&r, state->limit);
    }
}

// ---- A step ---------------------------------------------------------------------------------------

// Some point still held, but the corner's own, lies on a corner of the face: the collapse would
// move it.
bool reduce_moves(const reduce_object& r, int face)
{
    for (int k = 0; k < r.size(face); ++k)
        for (const int32_t v : r.near[r.corner(face, k)])
            if (r.uses[static_cast<size_t>(v)] != 0) return true;
    return false;
}

// The living faces holding the points, each once, appended to `faces`.
void reduce_gather(reduce_object* r, const std::vector<uint32_t>& points, std::vector<int>* faces)
{
    for (const uint32_t p : points)
        for (const int32_t g : r->incident[p])
            if (r->alive[static_cast<size_t>(g)] != 0 && r->seen[static_cast<size_t>(g)] != r->mark) {
                r->seen[static_cast<size_t>(g)] = r->mark;
                faces->push_back(g);
            }
}

// Deletes the face; the faces round its corners get their shared-edge answer again, and the faces
// round those their place in the queue.
void reduce_deleteface(reduce_state* state, int o, int face)
{
    reduce_object& r = state->objects[static_cast<size_t>(o)];
    std::vector<uint32_t> points;
    for (int k = 0; k < r.size(face); ++k) points.push_back(r.corner(face, k));
    r.alive[static_cast<size_t>(face)] = 0;
    r.touched = true;
    reduce_requeue(state, o, face);
    for (const uint32_t p : points) --r.uses[p];
    std::vector<int> round, wider;
    ++r.mark;
    reduce_gather(&r, points, &round);
    points.clear();
    for (const int g : round) {
        const uint8_t shared = reduce_shared(r, g) ? 1 : 0;
        if (shared == r.optimizable[static_cast<size_t>(g)]) continue;
        r.optimizable[static_cast<size_t>(g)] = shared;
        for (int k = 0; k < r.size(g); ++k) points.push_back(r.corner(g, k));
    }
    reduce_gather(&r, points, &wider);
    for (const int g : round) reduce_requeue(state, o, g);
    for (const int g : wider) reduce_requeue(state, o, g);
}

// The deletions written to the objects: the faces dropped in order, then the weld every step ended
// with, which drops the points no face holds.
void reduce_write(reduce_state* state)
{
    for (reduce_object& r : state->objects) {
        if (!r.touched) continue;
        obj3d_keepfaces(r.object, r.alive.data());
        kq_obj3d_weld(r.object);
    }
}

}  // namespace

scn3d_reduction scn3d_reducestepwise(kq_tscn3d* scene, int target, int count, const std::function<void(int)>& progress)
{
    reduce_state state;
    state.limit = reduce_limit();
    for (int i = 0; i < scene->nbobj3d; ++i)
        if (scene->obj3d[i].nbface > 0 && !reduce_wellformed(&scene->obj3d[i])) return {count, false};
    if (!reduce_apart(scene, state.limit)) return {count, false};
    reduce_build(&state, scene);
    while (count > target) {
        if (state.queue.empty()) {
            reduce_write(&state);
            return {count, true};
        }
        const reduce_key best = *state.queue.begin();
        if (reduce_moves(state.objects[static_cast<size_t>(best.object)], best.face)) break;
        progress(count);
        reduce_deleteface(&state, best.object, best.face);
        --count;
    }
    reduce_write(&state);
    return {count, false};
}
