// Welding (points closer than the welding size become one and what collapses goes) and snapping
// (points of one object moved onto the close points of another).
//
// The procedures are defined pair by pair: the weld deletes unused points, then lets each point in
// turn take every later point closer than the welding size, drops per face the second of the
// first pair of equal neighbouring corners and a last corner equal to the first, drops faces left
// with fewer than three corners, and repeats while anything changed; deleting a point deletes its
// normal and its cell in every morph frame at (frame x points + point). Here close points are
// found through a grid of welding-size cells, each face's corners are settled on their own and
// every array is compacted once, with the same points, order, indices and faces as that procedure.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/eng3d/kq_eng3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_obj3d_grid.h"
#include "engine/scene/kq_obj3d_internal.h"

namespace {

float obj3d_squaredistance(kq_tobj3dpoint a, kq_tobj3dpoint b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

float obj3d_weldlimit()
{
    const float w = kq_eng3d_getweldingsize();
    return w * w;
}

// What the weld does to one object, worked out before anything moves.
struct obj3d_weldplan {
    int32_t nbpoint = 0;
    std::vector<int32_t> leader;    // per point: itself, the point that takes it, or -1 when unused
    std::vector<int32_t> owner;     // per corner cell: its face, -1 for none
    bool blocks = true;             // every face's cells inside the corner array, no cell in two
    std::vector<uint8_t> keepcell;  // per corner cell
    std::vector<uint8_t> keepface;  // per face
    std::vector<uint8_t> held;      // per point: held by a face that stays or by a cell of no face
    std::vector<int32_t> place;     // per point: its index after the weld, -1 when it goes

    // The point a corner value stands for; values past the points stand for themselves.
    uint32_t valueof(uint32_t point) const
    {
        return point < static_cast<uint32_t>(nbpoint) ? static_cast<uint32_t>(leader[point]) : point;
    }
    bool stays(int32_t p) const { return place[static_cast<size_t>(p)] >= 0; }
};

void obj3d_findowners(const kq_tobj3d* object, obj3d_weldplan* plan)
{
    plan->owner.assign(static_cast<size_t>(object->nbpointface), -1);
    for (int32_t f = 0; f < object->nbface; ++f) {
        const kq_tobj3dface& face = object->face[f];
        if (face.nbpointface == 0) continue;
        if (face.firstpointface < 0 || face.firstpointface > object->nbpointface - face.nbpointface) {
            plan->blocks = false;
            return;
        }
        for (int32_t k = 0; k < face.nbpointface; ++k) {
            int32_t& owner = plan->owner[static_cast<size_t>(face.firstpointface + k)];
            if (owner >= 0) {
                plan->blocks = false;
                return;
            }
            owner = f;
        }
    }
}

void obj3d_markused(const kq_tobj3d* object, obj3d_weldplan* plan)
{
    plan->leader.assign(static_cast<size_t>(plan->nbpoint), -1);
    for (int32_t c = 0; c < object->nbpointface; ++c) {
        const uint32_t point = object->pointface[c].point;
        if (point < static_cast<uint32_t>(plan->nbpoint)) plan->leader[point] = static_cast<int32_t>(point);
    }
}

// Each used point in order takes every later used point closer than the limit that no earlier
// point took; it keeps its place, so the test is always against its own position.
void obj3d_joinclose(const kq_tobj3d* object, float limit, obj3d_weldplan* plan)
{
    if (!(limit > 0.0f)) return;
    std::vector<int32_t>& leader = plan->leader;
    obj3d_pointgrid grid;
    grid.reset(std::sqrt(static_cast<double>(limit)), static_cast<size_t>(plan->nbpoint));
    for (int32_t p = 0; p < plan->nbpoint; ++p)
        if (leader[static_cast<size_t>(p)] == p) grid.add(object->pointsrc[p], p);
    std::vector<int32_t> close;
    for (int32_t i = 0; i < plan->nbpoint; ++i) {
        if (leader[static_cast<size_t>(i)] != i) continue;
        const kq_tobj3dpoint& at = object->pointsrc[i];
        close.clear();
        grid.visitnear(at, [&](int32_t j) {
            if (j > i && leader[static_cast<size_t>(j)] == j && obj3d_squaredistance(at, object->pointsrc[j]) < limit)
                close.push_back(j);
        });
        for (const int32_t j : close) leader[static_cast<size_t>(j)] = i;
    }
}

// The rounds of one face's corners (values in order): each drops the second of the first pair of
// equal neighbours, then a last corner equal to the first. Earlier pairs never come back, so the
// search goes on from where the last one stopped. True when the face keeps three corners or more
// (the rounds stop as soon as it has fewer); `alive` marks the corners left.
bool obj3d_settleface(const std::vector<uint32_t>& value, std::vector<int32_t>* next, std::vector<int32_t>* prev,
                         std::vector<uint8_t>* alive)
{
    const auto n = static_cast<int32_t>(value.size());
    next->resize(value.size());
    prev->resize(value.size());
    alive->assign(value.size(), 1);
    for (int32_t k = 0; k < n; ++k) (*next)[static_cast<size_t>(k)] = k + 1, (*prev)[static_cast<size_t>(k)] = k - 1;
    int32_t tail = n - 1, count = n, cursor = 0;
    auto unlink = [&](int32_t k) {
        const int32_t before = (*prev)[static_cast<size_t>(k)], after = (*next)[static_cast<size_t>(k)];
        (*next)[static_cast<size_t>(before)] = after;
        if (after < n)
            (*prev)[static_cast<size_t>(after)] = before;
        else
            tail = before;
        (*alive)[static_cast<size_t>(k)] = 0;
        --count;
    };
    for (;;) {
        bool changed = false;
        if (count > 0) {
            auto nextof = [&](int32_t k) { return (*next)[static_cast<size_t>(k)]; };
            while (nextof(cursor) < n && value[static_cast<size_t>(cursor)] != value[static_cast<size_t>(nextof(cursor))])
                cursor = nextof(cursor);
            if (nextof(cursor) < n) unlink(nextof(cursor)), changed = true;
            // The cursor may be the tail: it then has no next and no pair is left to find.
            if (count > 1 && value[0] == value[static_cast<size_t>(tail)]) unlink(tail), changed = true;
        }
        if (count < 3) return false;
        if (!changed) return true;
    }
}

// Which corner cells and faces stay, and per point whether a face that stays (or a cell of no
// face) holds it.
void obj3d_settlefaces(const kq_tobj3d* object, obj3d_weldplan* plan)
{
    plan->keepcell.assign(static_cast<size_t>(object->nbpointface), 1);
    plan->keepface.assign(static_cast<size_t>(object->nbface), 1);
    plan->held.assign(static_cast<size_t>(plan->nbpoint), 0);
    std::vector<uint32_t> value;
    std::vector<int32_t> next, prev;
    std::vector<uint8_t> alive;
    for (int32_t f = 0; plan->blocks && f < object->nbface; ++f) {
        const kq_tobj3dface& face = object->face[f];
        value.clear();
        for (int32_t k = 0; k < face.nbpointface; ++k)
            value.push_back(plan->valueof(object->pointface[face.firstpointface + k].point));
        const bool stays = obj3d_settleface(value, &next, &prev, &alive);
        plan->keepface[static_cast<size_t>(f)] = stays;
        for (int32_t k = 0; k < face.nbpointface; ++k)
            plan->keepcell[static_cast<size_t>(face.firstpointface + k)] = stays && alive[static_cast<size_t>(k)] != 0;
    }
    // A dropped corner's point is its neighbour's: the face's cells that stay hold the same points.
    for (int32_t c = 0; c < object->nbpointface; ++c) {
        const uint32_t v = plan->valueof(object->pointface[c].point);
        const int32_t face = plan->blocks ? plan->owner[static_cast<size_t>(c)] : -1;
        if (v < static_cast<uint32_t>(plan->nbpoint) && (face < 0 || plan->keepface[static_cast<size_t>(face)] != 0))
            plan->held[v] = 1;
    }
}

void obj3d_placepoints(obj3d_weldplan* plan)
{
    plan->place.assign(static_cast<size_t>(plan->nbpoint), -1);
    int32_t kept = 0;
    for (int32_t p = 0; p < plan->nbpoint; ++p)
        if (plan->leader[static_cast<size_t>(p)] == p && plan->held[static_cast<size_t>(p)] != 0)
            plan->place[static_cast<size_t>(p)] = kept++;
}

// Removes the cells whose keep entry is 0, keeping the order of the others.
template <typename T, typename Keep>
void obj3d_keepcells(int32_t* count, T** data, Keep keep)
{
    int32_t kept = 0;
    for (int32_t c = 0; c < *count; ++c)
        if (keep(c)) (*data)[kept++] = (*data)[c];
    obj3d_delete(count, data, kept, *count - kept);
}

// Deleting point p (of c) deletes cell (frame x c + p) of every frame there is a cell for, from the
// last frame: so cell k stands for point k mod c of frame k / c, whatever the array's length, and
// cells past the frames stay. Normals are one such frame.
void obj3d_weldframes(int32_t* count, kq_tobj3dpoint** data, int32_t nbframe, const obj3d_weldplan& plan)
{
    const int32_t n = plan.nbpoint;
    const int64_t frames = int64_t{std::max(nbframe, 0)} * n;
    obj3d_keepcells(count, data, [&](int32_t k) { return k >= frames || plan.stays(k % n); });
}

void obj3d_applyweld(kq_tobj3d* object, const obj3d_weldplan& plan)
{
    const int32_t n = plan.nbpoint;
    int32_t kept = 0;
    for (int32_t p = 0; p < n; ++p) kept += plan.stays(p) ? 1 : 0;
    // Corner values: a point's new place, values past the points lowered by every deletion.
    for (int32_t c = 0; c < object->nbpointface; ++c) {
        uint32_t& point = object->pointface[c].point;
        const uint32_t v = plan.valueof(point);
        point = v < static_cast<uint32_t>(n) ? static_cast<uint32_t>(plan.place[v]) : v - static_cast<uint32_t>(n - kept);
    }
    if (plan.blocks) {
        // A face's first cell never goes: its block moves down by the cells removed before it.
        std::vector<int32_t> removed(static_cast<size_t>(object->nbpointface) + 1, 0);
        for (int32_t c = 0; c < object->nbpointface; ++c)
            removed[static_cast<size_t>(c) + 1] = removed[static_cast<size_t>(c)] + (plan.keepcell[static_cast<size_t>(c)] ? 0 : 1);
        for (int32_t f = 0; f < object->nbface; ++f) {
            kq_tobj3dface& face = object->face[f];
            if (plan.keepface[static_cast<size_t>(f)] == 0) continue;
            const int32_t first = face.firstpointface, last = first + face.nbpointface;
            face.nbpointface = static_cast<uint16_t>(face.nbpointface - (removed[static_cast<size_t>(last)] - removed[static_cast<size_t>(first)]));
            face.firstpointface = first - removed[static_cast<size_t>(first)];
        }
        obj3d_keepcells(&object->nbpointface, &object->pointface, [&](int32_t c) { return plan.keepcell[static_cast<size_t>(c)] != 0; });
        obj3d_keepcells(&object->nbface, &object->face, [&](int32_t f) { return plan.keepface[static_cast<size_t>(f)] != 0; });
    }
    obj3d_weldframes(&object->nbmorphpoint, &object->morphpoint, object->nbmorph, plan);
    obj3d_weldframes(&object->nbmorphnormal, &object->morphnormal, object->nbmorph, plan);
    obj3d_weldframes(&object->nbnormal, &object->normalsrc, 1, plan);
    obj3d_keepcells(&object->nbpoint, &object->pointsrc, [&](int32_t p) { return plan.stays(p); });
}

// ---- Snapping -------------------------------------------------------------------------------------

kq_tobj3dpoint obj3d_worldpoint(const kq_tobj3d* object, int32_t p)
{
    const kq_tobj3dpoint& q = object->pointsrc[p];
    return {q.x + object->posx, q.y + object->posy, q.z + object->posz};
}

// The world positions of an object's points in a grid: what another object's points snap to.
struct obj3d_snaptarget {
    std::vector<kq_tobj3dpoint> world;
    obj3d_pointgrid grid;
};

void obj3d_buildtarget(const kq_tobj3d* object, float limit, obj3d_snaptarget* target)
{
    target->world.resize(static_cast<size_t>(object->nbpoint));
    target->grid.reset(std::sqrt(static_cast<double>(limit)), static_cast<size_t>(object->nbpoint));
    for (int32_t i = 0; i < object->nbpoint; ++i) {
        target->world[static_cast<size_t>(i)] = obj3d_worldpoint(object, i);
        target->grid.add(target->world[static_cast<size_t>(i)], i);
    }
}

// The box of an object's finite world points, grown as they move.
struct obj3d_worldbox {
    double low[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, high[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};

    void add(const kq_tobj3dpoint& p)
    {
        if (!obj3d_finitepoint(p)) return;
        const double v[3] = {p.x, p.y, p.z};
        for (int a = 0; a < 3; ++a) low[a] = std::min(low[a], v[a]), high[a] = std::max(high[a], v[a]);
    }
    // Some point of each may lie within `reach` of the other on every axis.
    bool near(const obj3d_worldbox& other, double reach) const
    {
        for (int a = 0; a < 3; ++a)
            if (!(low[a] - reach <= other.high[a] && other.low[a] <= high[a] + reach)) return false;
        return true;
    }
};

// The target's points in order each move the point onto themselves when it lies closer than the
// limit, the point's position changing as it goes: so it moves to the first close one, then to
// the first later one close to where it now is, and so on.
void obj3d_snapto(const obj3d_snaptarget& target, float limit, kq_tobj3d* object, obj3d_worldbox* box)
{
    const kq_tobj3dpoint pivot = {object->posx, object->posy, object->posz};
    for (int32_t j = 0; j < object->nbpoint; ++j) {
        kq_tobj3dpoint& q = object->pointsrc[j];
        for (int32_t after = -1;;) {
            const kq_tobj3dpoint at = {q.x + pivot.x, q.y + pivot.y, q.z + pivot.z};
            int32_t first = INT32_MAX;
            target.grid.visitnear(at, [&](int32_t i) {
                if (i > after && i < first && obj3d_squaredistance(target.world[static_cast<size_t>(i)], at) < limit)
                    first = i;
            });
            if (first == INT32_MAX) break;
            const kq_tobj3dpoint& to = target.world[static_cast<size_t>(first)];
            q = {to.x - pivot.x, to.y - pivot.y, to.z - pivot.z};
            if (box != nullptr) box->add(obj3d_worldpoint(object, j));
            after = first;
        }
    }
}

}  // namespace

void kq_obj3d_weld(kq_tobj3d* object)
{
    if (object == nullptr) return;
    kq_obj3d_dropoctree(object);
    obj3d_weldplan plan;
    plan.nbpoint = object->nbpoint;
    obj3d_findowners(object, &plan);
    obj3d_markused(object, &plan);
    obj3d_joinclose(object, obj3d_weldlimit(), &plan);
    obj3d_settlefaces(object, &plan);
    obj3d_placepoints(&plan);
    obj3d_applyweld(object, plan);
    if (object->nbnormal > 0) kq_obj3d_makenormpts(object);
    kq_obj3d_makepointer(object, object->scene);
    kq_obj3d_makesphere(object);
}

void kq_obj3d_snapobj3d(kq_tobj3d* a, kq_tobj3d* b)
{
    if (a == nullptr || b == nullptr || a == b) return;
    kq_obj3d_dropoctree(a);
    kq_obj3d_dropoctree(b);
    const float limit = obj3d_weldlimit();
    if (!(limit > 0.0f)) return;
    obj3d_snaptarget target;
    obj3d_buildtarget(a, limit, &target);
    obj3d_snapto(target, limit, b, nullptr);
}

void obj3d_snapobjects(kq_tobj3d* objects, int count, void (*round)(void* context, int i), void* context)
{
    for (int i = 0; count > 1 && i < count; ++i) kq_obj3d_dropoctree(&objects[i]);
    const float limit = obj3d_weldlimit();
    std::vector<obj3d_worldbox> boxes(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        for (int32_t p = 0; p < objects[i].nbpoint; ++p) boxes[static_cast<size_t>(i)].add(obj3d_worldpoint(&objects[i], p));
    const double reach = std::sqrt(static_cast<double>(limit)) * (1.0 + 1.0e-5);
    obj3d_snaptarget target;
    for (int i = 0; i < count; ++i) {
        round(context, i);
        bool built = false;
        for (int j = i + 1; limit > 0.0f && j < count; ++j) {
            if (!boxes[static_cast<size_t>(i)].near(boxes[static_cast<size_t>(j)], reach)) continue;
            if (!built) obj3d_buildtarget(&objects[i], limit, &target), built = true;
            obj3d_snapto(target, limit, &objects[j], &boxes[static_cast<size_t>(j)]);
        }
    }
}
