// Polygon merging: faces of an object that share an edge, agree in their channels and lie in nearly
// one plane are joined into one polygon, staged through immediate mode and added back as a face.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <vector>

#include "engine/core/kq_console.h"
#include "engine/core/kq_math.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_obj3d_internal.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_scn3d_internal.h"

namespace {

constexpr int scn3d_maxcorners = 256;      // the staging area's vertices
constexpr float scn3d_normaltolerance = 1.0f;
constexpr float scn3d_flattolerance = 0.01f;
constexpr float scn3d_coordtolerance = 1.1f;

kq_tobj3dpoint scn3d_corner(kq_tobj3d* object, int face, int k)
{
    kq_tobj3dpoint p;
    kq_obj3d_getpointface(object, face, k, &p.x, &p.y, &p.z);
    return p;
}

float scn3d_squaredistance(const kq_tobj3dpoint& a, const kq_tobj3dpoint& b)
{
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

bool scn3d_within(const kq_tobj3dpoint& a, const kq_tobj3dpoint& b, float size)
{
    return std::sqrt(scn3d_squaredistance(a, b)) <= size;
}

// The squared distance between the unit normals of two faces with equal channels, or -1 when
// they cannot be joined.
float scn3d_pairdistance(kq_tobj3d* object, int a, int b)
{
    const kq_tobj3dface& fa = object->face[a];
    const kq_tobj3dface& fb = object->face[b];
    if (fa.nbpointface + fb.nbpointface - 2 > scn3d_maxcorners || fa.nbchannel != fb.nbchannel) return -1.0f;
    for (int c = 0; c < fa.nbchannel && c < KQ_OBJ3D_NBCHANNEL; ++c)
        if (fa.render[c] != fb.render[c] || fa.material[c] != fb.material[c] ||
            std::memcmp(fa.color[c], fb.color[c], sizeof fa.color[c]) != 0)
            return -1.0f;
    const kq_tobj3dpoint na = obj3d_unitnormal(scn3d_corner(object, a, 0), scn3d_corner(object, a, 1), scn3d_corner(object, a, 2));
    const kq_tobj3dpoint nb = obj3d_unitnormal(scn3d_corner(object, b, 0), scn3d_corner(object, b, 1), scn3d_corner(object, b, 2));
    const float d = scn3d_squaredistance(na, nb);
    return d < scn3d_normaltolerance ? d : -1.0f;
}

// Edge k of a face of n corners is a candidate: any edge of a flat pair, else the first and last.
bool scn3d_candidateedge(int k, int n, bool flat) { return flat || k == 0 || k == n - 1; }

bool scn3d_coordsclose(kq_tobj3d* object, int a, int ka, int b, int kb, int nbchannel)
{
    for (int c = 0; c < nbchannel && c < KQ_OBJ3D_NBCHANNEL; ++c) {
        float ua, va, ub, vb;
        kq_obj3d_getpointfacecoordmap(object, a, c, ka, &ua, &va);
        kq_obj3d_getpointfacecoordmap(object, b, c, kb, &ub, &vb);
        if (std::fabs(ua - ub) > scn3d_coordtolerance || std::fabs(va - vb) > scn3d_coordtolerance) return false;
    }
    return true;
}

// The first pair of candidate edges running over the same points in opposite directions, or false.
bool scn3d_findedges(kq_tobj3d* object, int a, int b, bool flat, int* ka, int* kb)
{
    const int n = object->face[a].nbpointface, m = object->face[b].nbpointface;
    const int channels = object->face[a].nbchannel;
    const float size = kq_eng3d_getweldingsize();
    for (int k = 0; k < n; ++k) {
        if (!scn3d_candidateedge(k, n, flat)) continue;
        const kq_tobj3dpoint a0 = scn3d_corner(object, a, k), a1 = scn3d_corner(object, a, (k + 1) % n);
        for (int j = 0; j < m; ++j) {
            if (!scn3d_candidateedge(j, m, flat)) continue;
            const int j1 = (j + 1) % m;
            if (!scn3d_within(a0, scn3d_corner(object, b, j1), size) || !scn3d_within(a1, scn3d_corner(object, b, j), size))
                continue;
            if (!scn3d_coordsclose(object, a, k, b, j1, channels) || !scn3d_coordsclose(object, a, (k + 1) % n, b, j, channels))
                continue;
            *ka = k, *kb = j;
            return true;
        }
    }
    return false;
}

// Every fan triangle of the face turns less than 60 degrees from its first.
bool scn3d_fanpasses(kq_tobj3d* object, int face)
{
    const int n = object->face[face].nbpointface;
    auto normal = [&](int p, int q, int r) {
        const kq_tobj3dpoint a = scn3d_corner(object, face, p), b = scn3d_corner(object, face, q),
                             c = scn3d_corner(object, face, r);
        kq_tobj3dpoint v;
        kq_eng3d_getcrossproduct(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, &v.x, &v.y, &v.z);
        kq_eng3d_normalizevector(&v.x, &v.y, &v.z);
        return v;
    };
    const kq_tobj3dpoint first = normal(0, 1, 2);
    for (int i = 1; i <= n - 3; ++i)
        if (scn3d_squaredistance(normal(0, i + 1, i + 2), first) > scn3d_normaltolerance) return false;
    return true;
}

// The new face's corners turned by one until its fans pass, at most once round.
bool scn3d_rotateuntilpasses(kq_tobj3d* object, int face)
{
    const kq_tobj3dface& f = object->face[face];
    kq_tobj3dpointface* first = object->pointface + f.firstpointface;
    for (int attempt = 0; attempt < f.nbpointface; ++attempt) {
        std::rotate(first, first + 1, first + f.nbpointface);
        if (scn3d_fanpasses(object, face)) return true;
    }
    return false;
}

void scn3d_stagejoin(kq_tobj3d* object, int a, int ka, int b, int kb)
{
    const int n = object->face[a].nbpointface, m = object->face[b].nbpointface;
    const int channels = object->face[a].nbchannel;
    for (int k = 0; k < ka; ++k) scn3d_stagecorner(object, a, k, channels);
    for (int k = kb + 1; k < m; ++k) scn3d_stagecorner(object, b, k, channels);
    for (int k = 0; k < kb; ++k) scn3d_stagecorner(object, b, k, channels);
    for (int k = ka + 1; k < n; ++k) scn3d_stagecorner(object, a, k, channels);
}

}  // namespace

int scn3d_ngonifytry(kq_tscn3d* scene, int index, int a, int b, int mode)
{
    kq_tobj3d* object = &scene->obj3d[index];
    const float distance = scn3d_pairdistance(object, a, b);
    if (distance < 0.0f) return scn3d_ngonifynone;
    const bool flat = mode == 1 && distance < scn3d_flattolerance;
    int ka, kb;
    if (!scn3d_findedges(object, a, b, flat, &ka, &kb)) return scn3d_ngonifynone;
    const kq_tobj3dface face = object->face[a];
    scn3d_facelook look;
    scn3d_stagefacechannels(face, &look);
    scn3d_stagejoin(object, a, ka, b, kb);
    scn3d_insertstagedface(scene, index, face, look);
    object = &scene->obj3d[index];
    const int joined = object->nbface - 1;
    const bool passes = scn3d_fanpasses(object, joined) || (flat && scn3d_rotateuntilpasses(object, joined));
    return passes ? scn3d_ngonifyjoined : scn3d_ngonifyrejected;
}

int scn3d_ngonifypair(kq_tscn3d* scene, int index, int a, int b, int mode)
{
    const int outcome = scn3d_ngonifytry(scene, index, a, b, mode);
    kq_tobj3d* object = &scene->obj3d[index];
    if (outcome == scn3d_ngonifyrejected) kq_obj3d_deleteface(object, object->nbface - 1);
    if (outcome == scn3d_ngonifyjoined) {
        kq_obj3d_deleteface(object, b);
        kq_obj3d_deleteface(object, a);
    }
    if (outcome != scn3d_ngonifynone) kq_obj3d_makepointer(object, scene);
    return outcome;
}

namespace {

// The object's faces during the scan. A face deleted by a join stays in the arrays, only marked
// dead and unlinked from the live faces, until a compaction of the points or the end of the object
// drops all such faces at once; deleting each at once would move every later face. Live faces keep
// their order in the arrays (joined faces go to the end), so array indices compare as the indices
// of the scan without dead faces do.
//
// Their corners are kept in cells of twice the welding size: a face B can share an edge with face
// A only when one of B's corners lies within the welding size of the start of one of A's edges,
// that is in the cell of that start or, on each axis, in the neighbour on its nearer side, so the
// scan asks those eight cells round A's corners instead of every later face.
struct scn3d_ngonifyfaces {
    // The cells: corners chained by cell from a table of chain heads kept at most half full, in
    // flat arrays, so that asking a cell reads few cache lines.
    struct corner {
        uint64_t key;
        int32_t face;
        int32_t next;
    };
    double cellsize = 1.0;
    std::vector<corner> corners;
    std::vector<int32_t> heads;
    int shift = 64;
    std::vector<uint8_t> alive;
    std::vector<int32_t> previous, next;  // the live faces' links; -1 at either end
    int32_t head = -1, tail = -1;
    int32_t nbdead = 0;
    bool appended = false;  // a polygon was added since the object's work arrays were renewed

    static constexpr double limit = 1.0e15;  // far cells share one slot: still found, tested exactly
    static int64_t cellof(float value, double size)
    {
        return static_cast<int64_t>(std::floor(std::clamp(static_cast<double>(value) / size, -limit, limit)));
    }
    static uint64_t keyof(int64_t x, int64_t y, int64_t z)
    {
        return static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(y) * 0xC2B2AE3D27D4EB4Full ^
               static_cast<uint64_t>(z) * 0x27D4EB2F165667C5ull;
    }
    uint64_t keyat(const kq_tobj3dpoint& p) const
    {
        return keyof(cellof(p.x, cellsize), cellof(p.y, cellsize), cellof(p.z, cellsize));
    }
    // The cell of value on one axis and its neighbour on the side value lies nearer to (a far
    // slot's neighbour: the one towards the origin).
    void axiscells(float value, int64_t cells[2]) const
    {
        const double scaled = static_cast<double>(value) / cellsize;
        cells[0] = cellof(value, cellsize);
        const bool far = std::fabs(static_cast<double>(cells[0])) >= limit;
        const bool lower = far ? cells[0] > 0 : scaled - std::floor(scaled) < 0.5;
        cells[1] = cells[0] + (lower ? -1 : 1);
    }
    static bool finite(const kq_tobj3dpoint& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

    int32_t& headof(uint64_t key) { return heads[static_cast<size_t>(key >> shift)]; }
    int32_t headof(uint64_t key) const { return heads.empty() ? -1 : heads[static_cast<size_t>(key >> shift)]; }
    void insert(uint64_t key, int32_t face)
    {
        if (2 * (corners.size() + 1) > heads.size()) {
            const size_t size = std::max<size_t>(heads.size() * 2, 1024);
            shift = 64 - std::countr_zero(size);
            heads.assign(size, -1);
            for (size_t c = 0; c < corners.size(); ++c) {
                int32_t& head = headof(corners[c].key);
                corners[c].next = head;
                head = static_cast<int32_t>(c);
            }
        }
        int32_t& head = headof(key);
        corners.push_back({key, face, head});
        head = static_cast<int32_t>(corners.size() - 1);
    }

    // Face (the last in the arrays) becomes live, after every other.
    void add(kq_tobj3d* object, int32_t face)
    {
        alive.push_back(1);
        previous.push_back(tail);
        next.push_back(-1);
        (tail >= 0 ? next[static_cast<size_t>(tail)] : head) = face;
        tail = face;
        for (int k = 0; k < object->face[face].nbpointface; ++k) {
            const kq_tobj3dpoint p = scn3d_corner(object, face, k);
            if (finite(p)) insert(keyat(p), face);
        }
    }
    // Face (the last in the arrays) is dead at once: a polygon its fan test refused.
    void adddead()
    {
        alive.push_back(0);
        previous.push_back(-1);
        next.push_back(-1);
        ++nbdead;
    }
    void kill(int32_t face)
    {
        const size_t f = static_cast<size_t>(face);
        alive[f] = 0;
        ++nbdead;
        (previous[f] >= 0 ? next[static_cast<size_t>(previous[f])] : head) = next[f];
        (next[f] >= 0 ? previous[static_cast<size_t>(next[f])] : tail) = previous[f];
    }
    // The live face after the place of face (dead or not), or the first when face is -1.
    int32_t after(int32_t face) const { return face < 0 ? head : next[static_cast<size_t>(face)]; }

    void build(kq_tobj3d* object)
    {
        cellsize = 2.0 * std::max(static_cast<double>(kq_eng3d_getweldingsize()), 1.0e-3) * (1.0 + 1.0e-6);
        corners.clear();
        heads.clear();
        alive.clear();
        previous.clear();
        next.clear();
        head = tail = -1;
        nbdead = 0;
        for (int32_t f = 0; f < object->nbface; ++f) add(object, f);
    }
    // Dead faces leave the arrays; every index changes, so the cells are built again. Answers the
    // new index of face (live), or -1 for -1.
    int32_t purge(kq_tobj3d* object, int32_t face)
    {
        if (nbdead == 0) return face;
        int32_t renumbered = -1;
        for (int32_t f = 0, live = 0; f <= face; ++f) renumbered = alive[static_cast<size_t>(f)] ? live++ : renumbered;
        obj3d_keepfaces(object, alive.data());
        build(object);
        return renumbered;
    }

    // The live faces after A with a corner near the start of one of A's edges, or near any corner
    // of A that is no number (which the exact test then refuses), in order.
    void laterneighbours(kq_tobj3d* object, int32_t a, std::vector<int32_t>* ids) const
    {
        ids->clear();
        for (int k = 0; k < object->face[a].nbpointface; ++k) {
            const kq_tobj3dpoint p = scn3d_corner(object, a, k);
            if (!finite(p)) continue;
            int64_t x[2], y[2], z[2];
            axiscells(p.x, x), axiscells(p.y, y), axiscells(p.z, z);
            for (const int64_t cx : x)
                for (const int64_t cy : y)
                    for (const int64_t cz : z) {
                        const uint64_t key = keyof(cx, cy, cz);
                        for (int32_t c = headof(key); c >= 0; c = corners[static_cast<size_t>(c)].next) {
                            const corner& at = corners[static_cast<size_t>(c)];
                            if (at.key == key && at.face > a && alive[static_cast<size_t>(at.face)] != 0)
                                ids->push_back(at.face);
                        }
                    }
        }
        std::sort(ids->begin(), ids->end());
        ids->erase(std::unique(ids->begin(), ids->end()), ids->end());
    }
};

// The first pair (A, B), B after A, that joins; its outcome for every pair tried counted in steps.
// Answers B, or -1.
int32_t scn3d_joinafter(kq_tscn3d* scene, int index, int mode, scn3d_ngonifyfaces* faces, int32_t a,
                        std::vector<int32_t>* ids, int* steps)
{
    faces->laterneighbours(&scene->obj3d[index], a, ids);
    for (const int32_t b : *ids) {
        const int outcome = scn3d_ngonifytry(scene, index, a, b, mode);
        if (outcome == scn3d_ngonifynone) continue;
        ++*steps;
        faces->appended = true;
        if (outcome == scn3d_ngonifyjoined) return b;
        faces->adddead();
    }
    return -1;
}

// The scan of face pairs (A, B), A before B, going back to the face before A after every join.
// Unused points go when the steps reach the compaction period, or when no old face follows A.
void scn3d_ngonifyobject(kq_tscn3d* scene, int index, int mode, int* steps)
{
    kq_obj3d_dropoctree(&scene->obj3d[index]);
    if (scene->obj3d[index].nbmorph != 0) return;
    scn3d_ngonifyfaces faces;
    faces.build(&scene->obj3d[index]);
    std::vector<int32_t> ids;
    for (int32_t a = faces.head; a >= 0;) {
        const int32_t b = scn3d_joinafter(scene, index, mode, &faces, a, &ids, steps);
        if (b < 0) {
            a = faces.after(a);
            continue;
        }
        kq_tobj3d* object = &scene->obj3d[index];
        int32_t back = faces.previous[static_cast<size_t>(a)];
        faces.kill(b);
        faces.kill(a);
        faces.add(object, object->nbface - 1);
        if (*steps >= scn3d_compactionperiod || faces.after(back) == object->nbface - 1) {
            back = faces.purge(object, back);
            obj3d_compactpoints(object);
            *steps = 0;
        }
        a = back >= 0 ? back : faces.head;
    }
    kq_tobj3d* object = &scene->obj3d[index];
    faces.purge(object, -1);
    if (faces.appended) kq_obj3d_makepointer(object, scene);
}

}  // namespace

void scn3d_ngonifycompact(kq_tobj3d* object, int a, int* steps)
{
    if (*steps < scn3d_compactionperiod && a != object->nbface - 1) return;
    obj3d_compactpoints(object);
    *steps = 0;
}

void kq_scn3d_ngonify(kq_tscn3d* scene, int mode)
{
    if (scene == nullptr) return;
    static constexpr char text[] = "Ngonifying...";
    kq_winbox_printconsol(text);
    kq_twinboxprogress* window = kq_winbox_installprogress(-1, -1);
    kq_winbox_progress(window, text, scn3d_progressmode, 0);
    const scn3d_progress progress{window, text, 0, scn3d_progressfull, scene->nbobj3d};
    int steps = 0;
    for (int i = 0; i < scene->nbobj3d; ++i) {
        progress.step(i);
        scn3d_ngonifyobject(scene, i, mode, &steps);
    }
    scn3d_progressend(window, text);
    kq_scn3d_weld(scene);
}
