// Two mesh rewrites over a whole scene: polygons split into fans of triangles, and face reduction,
// which removes the smallest faces inside flat regions one at a time.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/kq_console.h"
#include "engine/core/kq_math.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/render/kq_render.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_obj3d_internal.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_scn3d_internal.h"

// Rewrites the faces of a scene's objects, either cutting polygons into triangles or deleting
// small faces until a target count is reached. The first rewrite replays a face through the
// renderer's staging calls (look, then corners), appends the staged result to the object and
// finally drops the old faces. The second alternates full steps, which index the edges of each
// object, pick the cheapest face and collapse it, with queued runs handed to scn3d_reducestepwise.
// Both work on face and point indices that an edit can make stale, so octrees are dropped first
// and the edge index is rebuilt for each full step.
void scn3d_stagefacechannels(const kq_tobj3dface& face, scn3d_facelook* look)
{
    for (int c = 0; c < KQ_OBJ3D_NBCHANNEL; ++c) {
        look->materials[c] = face.material[c];
        look->alphas[c] = face.color[c][0];
        look->reds[c] = face.color[c][1];
        look->greens[c] = face.color[c][2];
        look->blues[c] = face.color[c][3];
        look->renders[c] = face.render[c];
        kq_render_shader(c, look->materials[c], look->alphas[c], look->reds[c], look->greens[c], look->blues[c],
                         look->renders[c]);
    }
    kq_render_begin(KQ_RENDER_BEGINFRONTSIDE);
}

// Expects the look to be staged and the primitive begun by scn3d_stagefacechannels. The corner is
// read with the object's position added, so that is subtracted again and the vertex is staged
// relative to the object.
void scn3d_stagecorner(kq_tobj3d* object, int face, int corner, int nbchannel)
{
    float x, y, z;
    kq_obj3d_getpointface(object, face, corner, &x, &y, &z);
    int32_t a, r, g, b;
    kq_obj3d_getpointfacecolor(object, face, corner, &a, &r, &g, &b);
    kq_render_vertex(x - object->posx, y - object->posy, z - object->posz, static_cast<float>(r), static_cast<float>(g),
                     static_cast<float>(b));
    for (int c = 0; c < nbchannel; ++c) {
        float u, v;
        kq_obj3d_getpointfacecoordmap(object, face, c, corner, &u, &v);
        kq_render_mapchannel(u, v);
    }
    // Channels past nbchannel get zeros, so each vertex carries the same number of map
    // coordinates.
    for (int c = nbchannel; c < KQ_OBJ3D_NBCHANNEL; ++c) kq_render_mapchannel(0.0f, 0.0f);
}

// The face must be a copy, not a reference into the object's own array: its flags are read again
// after the append, which can grow that array.
void scn3d_insertstagedface(kq_tscn3d* scene, int index, const kq_tobj3dface& face, const scn3d_facelook& look)
{
    // The primitive only carried the corners, so it is aborted and not drawn.
    kq_render_abort();
    kq_tobj3d* object = &scene->obj3d[index];
    const int before = object->nbface;
    scn3d_appendstagedface(scene, index, face.nbchannel, face.effectchannel, face.smoothinggroup, look.materials,
                             look.alphas, look.reds, look.greens, look.blues, look.renders,
                             static_cast<int>(face.flags & KQ_OBJ3DFACE_DOUBLESIDED));
    // The append is told only about the double-sided bit, so the full flags are copied here. The
    // count test keeps an append that added nothing from overwriting the flags of an older face.
    if (object->nbface > before) object->face[object->nbface - 1].flags = face.flags;
}

namespace {

// The fan of face f (corners 0, k + 1, k + 2) appended to the object, all four channels staged.
void scn3d_appendfan(kq_tscn3d* scene, int index, int f)
{
    // Copied by value because the appends below change the array it comes from.
    const kq_tobj3dface face = scene->obj3d[index].face[f];
    // Five corners give (0, 1, 2), (0, 2, 3) and (0, 3, 4); a face with fewer than three gives
    // nothing and so disappears with the old faces.
    for (int k = 0; k + 2 < face.nbpointface; ++k) {
        scn3d_facelook look;
        scn3d_stagefacechannels(face, &look);
        for (const int corner : {0, k + 1, k + 2}) scn3d_stagecorner(&scene->obj3d[index], f, corner, KQ_OBJ3D_NBCHANNEL);
        scn3d_insertstagedface(scene, index, face, look);
    }
}

// Taking the faces from the last and deleting each after its fan leaves the fans in reverse face
// order, which one pass appending them gives too; the old faces and points then go at once.
void scn3d_trianglifyobject(kq_tscn3d* scene, int index)
{
    kq_tobj3d* object = &scene->obj3d[index];
    kq_obj3d_dropoctree(object);
    // An object with morph frames keeps its polygons, though its octree is already dropped.
    if (object->nbmorph != 0) return;
    const int old = object->nbface;
    // New faces go to the end, so indices below old still name the original faces. If face 0 is a
    // quad and face 1 a triangle, the triangle becomes face 2, the quad faces 3 and 4, and the
    // mask is 0, 0, 1, 1, 1.
    for (int f = old - 1; f >= 0; --f) scn3d_appendfan(scene, index, f);
    object = &scene->obj3d[index];
    std::vector<uint8_t> keep(static_cast<size_t>(object->nbface), 1);
    std::fill(keep.begin(), keep.begin() + old, 0);
    obj3d_keepfaces(object, keep.data());
    obj3d_compactpoints(object);
    // Comes last, once the face and point arrays have their final contents.
    kq_obj3d_makepointer(object, scene);
}

}  // namespace

void kq_scn3d_trianglify(kq_tscn3d* scene)
{
    if (scene == nullptr) return;
    static constexpr char text[] = "Trianglifying...";
    kq_twinboxprogress* window = kq_winbox_installprogress(-1, -1);
    kq_winbox_progress(window, text, scn3d_progressmode, 0);
    const scn3d_progress progress{window, text, 0, scn3d_progressfull, scene->nbobj3d};
    for (int i = 0; i < scene->nbobj3d; ++i) {
        progress.step(i);
        scn3d_trianglifyobject(scene, i);
    }
    scn3d_progressend(window, text);
    kq_scn3d_weld(scene);
}

// ---- Face reduction ---------------------------------------------------------------------------

namespace {

// The smaller index takes the high half, so the direction of travel does not matter: (7, 3) and
// (3, 7) give the same key, and neighbours that run along an edge in opposite directions still
// meet.
uint64_t scn3d_edgekey(uint32_t a, uint32_t b)
{
    return a < b ? (static_cast<uint64_t>(a) << 32) | b : (static_cast<uint64_t>(b) << 32) | a;
}

uint32_t scn3d_cornerpoint(kq_tobj3d* object, int face, int corner)
{
    return static_cast<uint32_t>(kq_obj3d_getpointfaceindex(object, face, corner));
}

// The modulo closes the polygon: in a quad, edge 3 joins corners 3 and 0.
uint64_t scn3d_faceedge(kq_tobj3d* object, int face, int k, int n)
{
    return scn3d_edgekey(scn3d_cornerpoint(object, face, k), scn3d_cornerpoint(object, face, (k + 1) % n));
}

// The faces of one object by edge, with the answers the choice needs of every face.
struct scn3d_edgeindex {
    // Ordered by key and then face, which puts the faces of one edge side by side for the binary
    // search.
    struct entry {
        uint64_t key;
        int face;
        bool operator<(const entry& other) const { return key < other.key || (key == other.key && face < other.face); }
    };
    std::vector<entry> edges;
    std::vector<kq_tobj3dpoint> normal;
    // 1 where each edge of the face is also held by another face, so a face on an open border has
    // 0.
    std::vector<uint8_t> optimizable;

    // The faces holding the edge.
    std::pair<const entry*, const entry*> holders(uint64_t key) const
    {
        // The comparison looks at keys alone, so the face number in the probe plays no part. An
        // unknown key gives an empty range.
        const auto range = std::equal_range(edges.begin(), edges.end(), entry{key, INT32_MIN},
                                            [](const entry& a, const entry& b) { return a.key < b.key; });
        return {edges.data() + (range.first - edges.begin()), edges.data() + (range.second - edges.begin())};
    }
    // Compares face numbers because a face can list the same edge twice, and that must not count
    // as a neighbour.
    bool sharedbyother(uint64_t key, int face) const
    {
        const auto [first, last] = holders(key);
        for (const entry* e = first; e != last; ++e)
            if (e->face != face) return true;
        return false;
    }
};

// The index describes the object as it is now; after an edit to its faces or points it must be
// built again. Each face needs at least three corners for its normal.
void scn3d_buildedgeindex(kq_tobj3d* object, scn3d_edgeindex* index)
{
    index->edges.clear();
    index->normal.resize(static_cast<size_t>(object->nbface));
    index->optimizable.resize(static_cast<size_t>(object->nbface));
    for (int f = 0; f < object->nbface; ++f) {
        const int n = object->face[f].nbpointface;
        for (int k = 0; k < n; ++k) index->edges.push_back({scn3d_faceedge(object, f, k, n), f});
        index->normal[static_cast<size_t>(f)] = scn3d_facenormal(object, f);
    }
    // The second pass searches by key, so it can start only when all edges are in and sorted.
    std::sort(index->edges.begin(), index->edges.end());
    for (int f = 0; f < object->nbface; ++f) {
        const int n = object->face[f].nbpointface;
        bool all = true;
        for (int k = 0; k < n && all; ++k) all = index->sharedbyother(scn3d_faceedge(object, f, k, n), f);
        index->optimizable[static_cast<size_t>(f)] = all ? 1 : 0;
    }
}

// Some other face across the edge turns less than 60 degrees from the face and is optimisable.
bool scn3d_edgepasses(const scn3d_edgeindex& index, uint64_t key, int face)
{
    const kq_tobj3dpoint& n = index.normal[static_cast<size_t>(face)];
    const auto [first, last] = index.holders(key);
    for (const scn3d_edgeindex::entry* e = first; e != last; ++e) {
        if (e->face == face) continue;
        const kq_tobj3dpoint& m = index.normal[static_cast<size_t>(e->face)];
        // For unit normals the product is the cosine of the angle between them, and 0.5 is 60
        // degrees, which itself still passes.
        if (kq_eng3d_getscalarproduct(n.x, n.y, n.z, m.x, m.y, m.z) >= 0.5f &&
            index.optimizable[static_cast<size_t>(e->face)] != 0)
            return true;
    }
    return false;
}

struct scn3d_choice {
    // Only a cost below this start value can win; object stays -1 when no face qualifies.
    float cost = scn3d_nocost;
    int object = -1, face = -1;
};

// The best choice carries over from object to object. Comparisons are strict, so on equal cost the
// earlier object and the lower face win.
void scn3d_choosein(kq_tobj3d* object, int o, scn3d_edgeindex* index, scn3d_choice* best)
{
    scn3d_buildedgeindex(object, index);
    for (int f = 0; f < object->nbface; ++f) {
        float cost = scn3d_facecost(object, f);
        // The cheap test comes first and spares the edge lookups for faces that could not win
        // anyway.
        if (!(cost < best->cost)) continue;
        const int n = object->face[f].nbpointface;
        for (int k = 0; k < n; ++k)
            if (!scn3d_edgepasses(*index, scn3d_faceedge(object, f, k, n), f)) {
                // Costs are never negative, so one failing edge lifts the face to the start value
                // or above and rules it out.
                cost += scn3d_nocost;
                break;
            }
        if (cost < best->cost) *best = {cost, o, f};
    }
}

}  // namespace

// The cost is the largest squared distance between successive corners; steps of length 3 and 4
// cost 16. Squares order the faces as lengths would, without a root.
float scn3d_facecost(kq_tobj3d* object, int face)
{
    float cost = 0.0f;
    const int n = kq_obj3d_getnbpointface(object, face);
    for (int k = 0; k + 1 < n; ++k) {
        float ax, ay, az, bx, by, bz;
        kq_obj3d_getpointface(object, face, k, &ax, &ay, &az);
        kq_obj3d_getpointface(object, face, k + 1, &bx, &by, &bz);
        const float dx = bx - ax, dy = by - ay, dz = bz - az;
        cost = std::max(cost, dx * dx + dy * dy + dz * dz);
    }
    return cost;
}

// Only corners 0, 1 and 2 are used, so the rest of the polygon is taken to lie in their plane.
kq_tobj3dpoint scn3d_facenormal(kq_tobj3d* object, int face)
{
    float p[3][3];
    for (int k = 0; k < 3; ++k) kq_obj3d_getpointface(object, face, k, &p[k][0], &p[k][1], &p[k][2]);
    kq_tobj3dpoint n;
    kq_eng3d_getcrossproduct(p[0][0], p[0][1], p[0][2], p[1][0], p[1][1], p[1][2], p[2][0], p[2][1], p[2][2], &n.x, &n.y,
                             &n.z);
    kq_eng3d_normalizevector(&n.x, &n.y, &n.z);
    return n;
}

int scn3d_countfaces(const kq_tscn3d* scene)
{
    int total = 0;
    for (int i = 0; i < scene->nbobj3d; ++i) total += scene->obj3d[i].nbface;
    return total;
}

// Points of any object that lie within the welding size of a corner, under another index, move to
// the face's centre, and then the face is deleted. Points are stored relative to their object, so
// distances and the target are formed in scene coordinates and converted back.
void scn3d_collapseface(kq_tscn3d* scene, int o, int face)
{
    kq_tobj3d* chosen = &scene->obj3d[o];
    const int n = chosen->face[face].nbpointface;
    kq_tobj3dpoint centre{0.0f, 0.0f, 0.0f};
    for (int k = 0; k < n; ++k) {
        const kq_tobj3dpoint& p = chosen->pointsrc[kq_obj3d_getpointfaceindex(chosen, face, k)];
        centre.x += p.x, centre.y += p.y, centre.z += p.z;
    }
    if (n > 0) centre = {centre.x / static_cast<float>(n), centre.y / static_cast<float>(n), centre.z / static_cast<float>(n)};
    const kq_tobj3dpoint target{centre.x + chosen->posx, centre.y + chosen->posy, centre.z + chosen->posz};
    // Squared to match the squared distance below.
    const float limit = kq_eng3d_getweldingsize() * kq_eng3d_getweldingsize();
    for (int i = 0; i < scene->nbobj3d; ++i) {
        kq_tobj3d* object = &scene->obj3d[i];
        for (int v = 0; v < object->nbpoint; ++v)
            for (int k = 0; k < n; ++k) {
                const int own = kq_obj3d_getpointfaceindex(chosen, face, k);
                if (object == chosen && v == own) continue;
                float cx, cy, cz;
                kq_obj3d_getpointface(chosen, face, k, &cx, &cy, &cz);
                kq_tobj3dpoint& p = object->pointsrc[v];
                const float dx = p.x + object->posx - cx, dy = p.y + object->posy - cy, dz = p.z + object->posz - cz;
                if (dx * dx + dy * dy + dz * dz < limit)
                    p = {target.x - object->posx, target.y - object->posy, target.z - object->posz};
            }
    }
    // Deleted last, since the loops above read the corners through the face.
    kq_obj3d_deleteface(chosen, face);
}

void scn3d_finishoptimizeface(kq_tscn3d* scene)
{
    kq_scn3d_rebuildnormal(scene);
    kq_scn3d_check(scene);
    kq_winbox_printconsol(("Total face: " + std::to_string(scn3d_countfaces(scene))).c_str());
}

namespace {

// The face collapsed, every object welded and every pair snapped.
void scn3d_removeface(kq_tscn3d* scene, int o, int face)
{
    scn3d_collapseface(scene, o, face);
    for (int i = 0; i < scene->nbobj3d; ++i) kq_obj3d_weld(&scene->obj3d[i]);
    obj3d_snapobjects(scene->obj3d, scene->nbobj3d, [](void*, int) {}, nullptr);
}

}  // namespace

void kq_scn3d_optimizeface(kq_tscn3d* scene, int target)
{
    if (scene == nullptr || target < 2) return;
    static constexpr char text[] = "Optimizing scn3d...";
    kq_twinboxprogress* window = kq_winbox_installprogress(-1, -1);
    kq_winbox_progress(window, text, scn3d_progressmode, 0);
    for (int i = 0; i < scene->nbobj3d; ++i) kq_obj3d_dropoctree(&scene->obj3d[i]);
    const int first = scn3d_countfaces(scene);
    // Positive whenever progress is called, because the loop runs only while count exceeds target.
    // From 1000 faces to 400, a count of 700 shows half the bar.
    const int64_t span = static_cast<int64_t>(first) - target;
    const auto progress = [&](int count) {
        kq_winbox_progress(window, text, scn3d_progressmode,
                           static_cast<int>(scn3d_progressfull * (static_cast<int64_t>(first) - count) / span));
    };
    scn3d_edgeindex index;
    // The first step welds every object; from there the steps that move no point go through the
    // queue, which is tried again after a step that moves points only where it got somewhere.
    bool stepwise = false, retry = true;
    for (int count = first; count > target;) {
        if (stepwise) {
            const scn3d_reduction reached = scn3d_reducestepwise(scene, target, count, progress);
            if (reached.stopped) break;
            stepwise = false;
            // Once a queued run removes nothing, retry stays false and the remaining steps are all
            // full ones.
            retry = reached.count < count;
            count = reached.count;
            continue;
        }
        stepwise = retry;
        progress(count);
        scn3d_choice best;
        for (int i = 0; i < scene->nbobj3d; ++i)
            if (scene->obj3d[i].nbface >= 2) scn3d_choosein(&scene->obj3d[i], i, &index, &best);
        if (best.object >= 0) scn3d_removeface(scene, best.object, best.face);
        // Counted afresh because the step also welds and snaps. An unchanged total means no
        // progress is possible and ends the loop.
        const int after = scn3d_countfaces(scene);
        if (after == count) break;
        count = after;
    }
    // Reached even when the scene was already at or below the target, so such a scene is still
    // welded, checked and given new normals.
    kq_scn3d_weld(scene);
    scn3d_finishoptimizeface(scene);
    scn3d_progressend(window, text);
}

// Applies the same rule as the edge index's optimizable mark, but by comparing against every edge
// of every other face, which suits single questions and not loops over all faces. The object and
// face indices are not checked.
int kq_scn3d_optimizefaceisfaceoptimizable(kq_tscn3d* scene, int o, int face)
{
    kq_tobj3d* object = &scene->obj3d[o];
    const int n = object->face[face].nbpointface;
    for (int k = 0; k < n; ++k) {
        const uint64_t key = scn3d_faceedge(object, face, k, n);
        bool shared = false;
        for (int g = 0; g < object->nbface && !shared; ++g) {
            if (g == face) continue;
            const int m = object->face[g].nbpointface;
            for (int j = 0; j < m && !shared; ++j) shared = scn3d_faceedge(object, g, j, m) == key;
        }
        if (!shared) return 0;
    }
    return 1;
}
