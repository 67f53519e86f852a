// The literal scene rewrites (see the header).
#include "tests/support/kq_scn3d_rewriteref.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/kq_array.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_obj3d_internal.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_scn3d_internal.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/core/kq_math.h"
#include "engine/toolkit/kq_winbox_progress.h"

namespace {

// Collects the faces whose centre lies within the distance of the seed's centre, in ascending face
// order; the explosion deletes from the back of this list and relies on that order. The seed is
// added by its index as well, so the group holds it even if the distance comparison fails.
std::vector<int> reference_group(kq_tobj3d* object, int seed, float distance)
{
    float sx, sy, sz;
    kq_obj3d_getfacecenter(object, seed, &sx, &sy, &sz);
    std::vector<int> group;
    for (int f = 0; f < object->nbface; ++f) {
        float x, y, z;
        kq_obj3d_getfacecenter(object, f, &x, &y, &z);
        const float dx = x - sx, dy = y - sy, dz = z - sz;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) <= distance || f == seed) group.push_back(f);
    }
    return group;
}

bool reference_contains(const std::vector<int>& group, int face)
{
    for (const int f : group)
        if (f == face) return true;
    return false;
}

// Unused points removed from the highest down, each lowering the corners above it.
void reference_compactpoints(kq_tobj3d* object)
{
    // Going down keeps the numbers still to be visited valid. With five points and corners on 0, 2
    // and 4, removing 3 turns 4 into 3, then removing 1 turns 2 into 1 and 3 into 2, which leaves
    // corners on 0, 1 and 2.
    for (int v = object->nbpoint - 1; v >= 0; --v) {
        bool used = false;
        for (int c = 0; c < object->nbpointface; ++c) used = used || object->pointface[c].point == static_cast<uint32_t>(v);
        if (used) continue;
        for (int c = 0; c < object->nbpointface; ++c)
            if (object->pointface[c].point > static_cast<uint32_t>(v)) --object->pointface[c].point;
        kq_array_deleteblockdebug(&object->nbpoint, reinterpret_cast<void**>(&object->pointsrc), sizeof(kq_tobj3dpoint), v, 1,
                                  "reference", __LINE__);
    }
}

// The modulo makes the last corner pair with the first, so the closing edge counts. Both
// directions match, because neighbours wound the same way run along their common edge in opposite
// directions. Points that only share a position have different indices and do not match.
bool reference_sameedge(kq_tobj3d* object, int f, int k, int g, int j)
{
    const int n = object->face[f].nbpointface, m = object->face[g].nbpointface;
    const int a0 = kq_obj3d_getpointfaceindex(object, f, k), a1 = kq_obj3d_getpointfaceindex(object, f, (k + 1) % n);
    const int b0 = kq_obj3d_getpointfaceindex(object, g, j), b1 = kq_obj3d_getpointfaceindex(object, g, (j + 1) % m);
    return (a0 == b0 && a1 == b1) || (a0 == b1 && a1 == b0);
}

// Whether edge k of face f is an edge of another face of the object, by point indices.
bool reference_edgeshared(kq_tobj3d* object, int f, int k)
{
    for (int g = 0; g < object->nbface; ++g)
        for (int j = 0; g != f && j < object->face[g].nbpointface; ++j)
            if (reference_sameedge(object, f, k, g, j)) return true;
    return false;
}

// One edge on an open border is enough to answer false.
bool reference_everyedgeshared(kq_tobj3d* object, int f)
{
    for (int k = 0; k < object->face[f].nbpointface; ++k)
        if (!reference_edgeshared(object, f, k)) return false;
    return true;
}

// A corner where the scene places it: the object's point moved by the object's pivot.
kq_tobj3dpoint reference_corner(kq_tobj3d* object, int f, int k)
{
    kq_tobj3dpoint p;
    kq_obj3d_getpointface(object, f, k, &p.x, &p.y, &p.z);
    return p;
}

// The unit normal of the face's first three corners (left as it is when its length is 0).
kq_tobj3dpoint reference_facenormal(kq_tobj3d* object, int f)
{
    const kq_tobj3dpoint a = reference_corner(object, f, 0), b = reference_corner(object, f, 1),
                         c = reference_corner(object, f, 2);
    const kq_tobj3dpoint u{b.x - a.x, b.y - a.y, b.z - a.z}, v{c.x - b.x, c.y - b.y, c.z - b.z};
    kq_tobj3dpoint n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
    const float squared = n.x * n.x + n.y * n.y + n.z * n.z;
    // Written as a negation so that a NaN length leaves here too, before the division. A zero
    // normal gives a dot product of 0 with its neighbour's, which is under the limit in
    // reference_edgepasses.
    if (!(squared > 0.0f)) return n;
    const float k = 1.0f / std::sqrt(squared);
    return {n.x * k, n.y * k, n.z * k};
}

// The longest edge between consecutive corners, squared; the closing edge does not count.
float reference_facecost(kq_tobj3d* object, int f)
{
    // For corners (0,0,0), (3,0,0) and (3,4,0) the squared edges are 9 and 16, so the cost is 16;
    // the closing edge of 25 is left out.
    float cost = 0.0f;
    for (int k = 0; k + 1 < object->face[f].nbpointface; ++k) {
        const kq_tobj3dpoint a = reference_corner(object, f, k), b = reference_corner(object, f, k + 1);
        const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
        cost = std::max(cost, dx * dx + dy * dy + dz * dz);
    }
    return cost;
}

int reference_countfaces(const kq_tscn3d* scene)
{
    int total = 0;
    for (int i = 0; i < scene->nbobj3d; ++i) total += scene->obj3d[i].nbface;
    return total;
}

// Edge k of face f may go when a face across it is turned less than 60 degrees from f and has
// every edge shared.
bool reference_edgepasses(kq_tscn3d* scene, int o, int f, int k)
{
    kq_tobj3d* object = &scene->obj3d[o];
    const kq_tobj3dpoint n = reference_facenormal(object, f);
    for (int g = 0; g < object->nbface; ++g) {
        if (g == f) continue;
        for (int j = 0; j < object->face[g].nbpointface; ++j) {
            if (!reference_sameedge(object, f, k, g, j)) continue;
            const kq_tobj3dpoint m = reference_facenormal(object, g);
            // For unit normals the dot product is the cosine of the angle between them, and 0.5 is
            // the cosine of 60 degrees. When several faces share the edge, one that fits is
            // enough; an edge with no face across it falls through to false.
            if (n.x * m.x + n.y * m.y + n.z * m.z >= 0.5f && reference_everyedgeshared(object, g)) return true;
        }
    }
    return false;
}


// ---- The weld and the snap, pair by pair ----------------------------------------------------------

float reference_squaredistance(kq_tobj3dpoint a, kq_tobj3dpoint b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Squared once here so that the pair tests can compare squared distances without a root. Those
// tests are strict, so with a welding size of 0 not even coincident points join.
float reference_weldlimit()
{
    const float w = kq_eng3d_getweldingsize();
    return w * w;
}

// The use of each point is marked once, under its number before any deletion. Deleting from the
// highest down keeps those marks in step with the points still to be looked at. Corner numbers
// beyond the points are passed over.
void reference_deleteunused(kq_tobj3d* object)
{
    std::vector<bool> used(static_cast<size_t>(object->nbpoint), false);
    for (int32_t c = 0; c < object->nbpointface; ++c)
        if (object->pointface[c].point < used.size()) used[object->pointface[c].point] = true;
    for (int32_t i = object->nbpoint - 1; i >= 0; --i)
        if (!used[static_cast<size_t>(i)]) kq_obj3d_deletepoint(object, i);
}

// Point j joins point i (i < j), which keeps its place: corners follow, j's cells go.
void reference_mergepoint(kq_tobj3d* object, int32_t i, int32_t j)
{
    // With i = 1 and j = 3, corners on 0, 1, 2, 3, 4 become 0, 1, 2, 1, 3: those on j go to i, and
    // those above j step down to fill the gap.
    const auto from = static_cast<uint32_t>(j);
    for (int32_t c = 0; c < object->nbpointface; ++c) {
        uint32_t& point = object->pointface[c].point;
        if (point == from)
            point = static_cast<uint32_t>(i);
        else if (point > from)
            --point;
    }
    const int32_t count = object->nbpoint;
    // Morph cells lie frame after frame, one per point, so point j of a frame sits at frame *
    // count + j. Starting at the last frame keeps the earlier positions valid: with 4 points, 2
    // frames and j = 1, cell 5 goes first and then cell 1.
    for (int32_t frame = object->nbmorph - 1; frame >= 0; --frame) {
        obj3d_delete(&object->nbmorphpoint, &object->morphpoint, frame * count + j);
        obj3d_delete(&object->nbmorphnormal, &object->morphnormal, frame * count + j);
    }
    obj3d_delete(&object->nbnormal, &object->normalsrc, j);
    obj3d_delete(&object->nbpoint, &object->pointsrc, j);
}

// After a merge j stays, because the next point has moved into its place. The kept point is not
// averaged, so chains do not collapse: with points at 0, 0.9 and 1.8 on one axis and a limit of 1,
// the second joins the first, but the third is 3.24 away in squared distance and stays.
void reference_mergeclose(kq_tobj3d* object, float limit)
{
    for (int32_t i = 0; i < object->nbpoint; ++i)
        for (int32_t j = i + 1; j < object->nbpoint;) {
            if (reference_squaredistance(object->pointsrc[i], object->pointsrc[j]) < limit)
                reference_mergepoint(object, i, j);
            else
                ++j;
        }
}

int32_t reference_cornerpoint(const kq_tobj3d* object, const kq_tobj3dface& face, int k)
{
    return static_cast<int32_t>(object->pointface[face.firstpointface + k].point);
}

// Removes at most one neighbouring pair and the closing pair from a face in one pass. Corners 5,
// 5, 5, 7 therefore need two passes; the returned flag makes the weld come round again.
bool reference_dropequalcorners(kq_tobj3d* object)
{
    bool changed = false;
    for (int32_t f = 0; f < object->nbface; ++f) {
        const kq_tobj3dface& face = object->face[f];
        for (int k = 0; k + 1 < face.nbpointface; ++k)
            if (reference_cornerpoint(object, face, k) == reference_cornerpoint(object, face, k + 1)) {
                kq_obj3d_deletefacepoint(object, f, k + 1);
                changed = true;
                break;
            }
        const int last = face.nbpointface - 1;
        // The test on last keeps a face with a single corner from being compared with itself.
        if (last > 0 && reference_cornerpoint(object, face, 0) == reference_cornerpoint(object, face, last)) {
            kq_obj3d_deletefacepoint(object, f, last);
            changed = true;
        }
    }
    return changed;
}

bool reference_dropflatfaces(kq_tobj3d* object)
{
    bool changed = false;
    // Fewer than three corners span no area. The index stays after a deletion so that the face
    // moving into the slot is examined too.
    for (int32_t f = 0; f < object->nbface;) {
        if (object->face[f].nbpointface < 3) {
            kq_obj3d_deleteface(object, f);
            changed = true;
        } else {
            ++f;
        }
    }
    return changed;
}
}  // namespace

// Repeats until a round removes neither a corner nor a face: merging points makes corners equal,
// dropping corners can flatten faces, and dropped faces can leave points unused. Each further
// round follows a removal, so the loop ends. The octree goes first, because the geometry it was
// built on is about to change.
void kq_reference_weld(kq_tobj3d* object)
{
    if (object == nullptr) return;
    kq_obj3d_dropoctree(object);
    const float limit = reference_weldlimit();
    bool changed;
    do {
        reference_deleteunused(object);
        reference_mergeclose(object, limit);
        changed = reference_dropequalcorners(object);
        // The call stands before the flag so that flat faces are dropped even when corners have
        // already changed; the other order would skip it.
        changed = reference_dropflatfaces(object) || changed;
    } while (changed);
    // Normals are made anew only for an object that already had some, and only after points and
    // faces have settled.
    if (object->nbnormal > 0) kq_obj3d_makenormpts(object);
    kq_obj3d_makepointer(object, object->scene);
    kq_obj3d_makesphere(object);
}

// Only b's points move; a is the fixed side. Distances are measured in scene space, with each
// object's pivot added, and the result is taken back into b's own space. With pivots 10 and 5 on
// one axis, a's point 1 lies at 11 and b's point 6.001 at 11.001; if that is within the welding
// size, b's point becomes 11 - 5 = 6.
void kq_reference_snapobj3d(kq_tobj3d* a, kq_tobj3d* b)
{
    if (a == nullptr || b == nullptr || a == b) return;
    kq_obj3d_dropoctree(a);
    kq_obj3d_dropoctree(b);
    const float limit = reference_weldlimit();
    const kq_tobj3dpoint pivota = {a->posx, a->posy, a->posz}, pivotb = {b->posx, b->posy, b->posz};
    for (int32_t i = 0; i < a->nbpoint; ++i) {
        const kq_tobj3dpoint pa = {a->pointsrc[i].x + pivota.x, a->pointsrc[i].y + pivota.y, a->pointsrc[i].z + pivota.z};
        for (int32_t j = 0; j < b->nbpoint; ++j) {
            kq_tobj3dpoint& q = b->pointsrc[j];
            const kq_tobj3dpoint pb = {q.x + pivotb.x, q.y + pivotb.y, q.z + pivotb.z};
            if (reference_squaredistance(pa, pb) < limit) q = {pa.x - pivotb.x, pa.y - pivotb.y, pa.z - pivotb.z};
        }
    }
}

// The object with the lower index is the fixed side of each pair. The order of pairs matters,
// since an object moved by an earlier one then serves as the fixed side for later ones.
void kq_reference_snapall(kq_tscn3d* scene)
{
    for (int i = 0; i < scene->nbobj3d; ++i)
        for (int j = i + 1; j < scene->nbobj3d; ++j) kq_reference_snapobj3d(&scene->obj3d[i], &scene->obj3d[j]);
}

// Snapping comes before welding because it can bring points of one object together, and the
// object's own weld then merges them. Objects left without faces or points are deleted last, with
// the index held after each deletion.
void kq_reference_scn3dweld(kq_tscn3d* scene)
{
    if (scene == nullptr) return;
    kq_reference_snapall(scene);
    for (int i = 0; i < scene->nbobj3d; ++i) kq_reference_weld(&scene->obj3d[i]);
    for (int i = 0; i < scene->nbobj3d;) {
        if (scene->obj3d[i].nbface == 0 || scene->obj3d[i].nbpoint == 0)
            kq_scn3d_deleteobj3d(scene, i);
        else
            ++i;
    }
}

void kq_reference_trianglify(kq_tscn3d* scene)
{
    if (scene == nullptr) return;
    kq_twinboxprogress* window = kq_winbox_installprogress(-1, -1);
    int deleted = 0;
    for (int i = 0; i < scene->nbobj3d; ++i) {
        kq_obj3d_dropoctree(&scene->obj3d[i]);
        // Objects with morph frames stay as they are: reference_compactpoints takes cells from the
        // source points alone, and the frames hold one cell per point.
        if (scene->obj3d[i].nbmorph != 0) continue;
        for (int f = scene->obj3d[i].nbface - 1; f >= 0; --f) {
            // A copy, because the insertions below add to the object while the face's values are
            // still needed.
            const kq_tobj3dface face = scene->obj3d[i].face[f];
            // The fan turns at corner 0: a quad gives the triangles 0, 1, 2 and 0, 2, 3. A
            // triangle is rebuilt as one triangle, and a face with fewer corners yields none and
            // is simply deleted.
            for (int k = 0; k + 2 < face.nbpointface; ++k) {
                scn3d_facelook look;
                scn3d_stagefacechannels(face, &look);
                for (const int corner : {0, k + 1, k + 2}) scn3d_stagecorner(&scene->obj3d[i], f, corner, 4);
                scn3d_insertstagedface(scene, i, face, look);
            }
            // Deleted only after its triangles are in, under the same index f, so the insertion
            // must leave the faces up to f in place.
            kq_obj3d_deleteface(&scene->obj3d[i], f);
            // Unused points are cleared in batches, after 8192 deleted faces or at the object's
            // last one, since each clearing scans the corners for each point.
            if (++deleted == 8192 || f == 0) {
                reference_compactpoints(&scene->obj3d[i]);
                deleted = 0;
            }
        }
    }
    kq_winbox_uninstallprogress(window);
    kq_reference_scn3dweld(scene);
}

// Each round collapses the cheapest face that may go, then welds and snaps the whole scene, so
// several faces can vanish at once and the count may end below the target. With the count already
// at the target the loop is skipped, but the final weld and finish still run.
void kq_reference_optimizeface(kq_tscn3d* scene, int target)
{
    if (scene == nullptr || target < 2) return;
    for (int i = 0; i < scene->nbobj3d; ++i) kq_obj3d_dropoctree(&scene->obj3d[i]);
    for (int count = reference_countfaces(scene); count > target;) {
        // The same figure is the starting bound and the penalty below. A face with an edge that
        // does not pass therefore costs at least the bound and cannot be chosen.
        float best = 322122547200.0f;
        int bo = -1, bf = -1;
        for (int o = 0; o < scene->nbobj3d; ++o) {
            if (scene->obj3d[o].nbface < 2) continue;
            for (int f = 0; f < scene->obj3d[o].nbface; ++f) {
                float cost = reference_facecost(&scene->obj3d[o], f);
                // The cheap test comes first, so the costly edge search runs only for a face that
                // could still win. On equal cost the earlier face stays.
                if (!(cost < best)) continue;
                for (int k = 0; k < scene->obj3d[o].face[f].nbpointface; ++k)
                    if (!reference_edgepasses(scene, o, f, k)) {
                        cost += 322122547200.0f;
                        break;
                    }
                if (cost < best) best = cost, bo = o, bf = f;
            }
        }
        if (bo >= 0) {
            scn3d_collapseface(scene, bo, bf);
            for (int i = 0; i < scene->nbobj3d; ++i) kq_reference_weld(&scene->obj3d[i]);
            kq_reference_snapall(scene);
        }
        const int after = reference_countfaces(scene);
        // Ends the loop when no face qualified or when the collapse left the count as it was;
        // otherwise the same round could repeat without end.
        if (after == count) break;
        count = after;
    }
    kq_reference_scn3dweld(scene);
    scn3d_finishoptimizeface(scene);
}

void kq_reference_ngonify(kq_tscn3d* scene, int mode)
{
    if (scene == nullptr) return;
    kq_twinboxprogress* window = kq_winbox_installprogress(-1, -1);
    int steps = 0;
    for (int i = 0; i < scene->nbobj3d; ++i) {
        kq_obj3d_dropoctree(&scene->obj3d[i]);
        if (scene->obj3d[i].nbmorph != 0) continue;
        for (int a = 0; a < scene->obj3d[i].nbface;) {
            bool joined = false;
            for (int b = a + 1; b < scene->obj3d[i].nbface && !joined; ++b) {
                const int outcome = scn3d_ngonifypair(scene, i, a, b, mode);
                // An outcome that is neither none nor joined counts as a step, but the search goes
                // on with the next b.
                if (outcome != scn3d_ngonifynone) ++steps;
                joined = outcome == scn3d_ngonifyjoined;
            }
            if (joined) scn3d_ngonifycompact(&scene->obj3d[i], a, &steps);
            // After a join the walk steps back one face, so that the face before gets another try
            // against the joined one: a join at 4 continues at 3, and one at 0 stays at 0.
            a = joined ? std::max(a - 1, 0) : a + 1;
        }
    }
    kq_winbox_uninstallprogress(window);
    kq_reference_scn3dweld(scene);
}

void kq_reference_explodeobj3d(kq_tscn3d* scene, int index, float distance)
{
    // The negated comparison turns away NaN as well as distances up to and including 1; infinity
    // is caught by the last test.
    if (scene == nullptr || index < 0 || index >= scene->nbobj3d || !(distance > 1.0f) || !std::isfinite(distance))
        return;
    kq_obj3d_dropoctree(&scene->obj3d[index]);
    kq_winbox_printconsol("Exploding object...");
    kq_winbox_printconsol(scene->obj3d[index].name);
    kq_twinboxprogress* window = kq_winbox_installprogress(-1, -1);
    kq_winbox_progress(window, "Exploding object...", 2, 0);
    const int total = scene->obj3d[index].nbface;
    // Each round splits one group of faces off into a copy, until one group covers all that
    // remains. A group holds at least its seed, so the object shrinks with each split and the loop
    // ends.
    for (int piece = 0;; ++piece) {
        kq_tobj3d* object = &scene->obj3d[index];
        // Progress runs to 256: with 40 faces at the start and 30 left it shows 256 * 10 / 40 =
        // 64. An object without faces would divide by zero, hence the test.
        kq_winbox_progress(window, "Exploding object...", 2, total != 0 ? 256 * (total - object->nbface) / total : 0);
        std::vector<int> best;
        for (int seed = 0; seed < object->nbface; ++seed) {
            std::vector<int> group = reference_group(object, seed, distance);
            // The largest group wins, and the earlier seed on a tie. Unless the optimization level
            // is 2, the loop stops after seed 0 and its group is taken as it is.
            if (seed == 0 || group.size() > best.size()) best = group;
            if (kq_field_getnamedkeyint(kq_sys_getfield(), "importer_optimizationlevel", 0) != 2) break;
        }
        // An object without faces ends here too, as its best group is empty.
        if (static_cast<int>(best.size()) == object->nbface) {
            kq_reference_weld(object);
            kq_obj3d_centerpivot(object);
            break;
        }
        kq_scn3d_copyobj3d(scene, index);
        // Fetched again because the copy adds an object to the scene's array, which may have
        // moved. The copy is read from the last slot.
        object = &scene->obj3d[index];
        kq_tobj3d* copy = &scene->obj3d[scene->nbobj3d - 1];
        kq_obj3d_setname(copy, (std::string(object->name) + "_exploded" + std::to_string(piece)).c_str());
        // The group is in ascending order, so deleting from its end keeps the remaining numbers
        // valid. The copy below keeps exactly the faces that the object loses here.
        for (int k = static_cast<int>(best.size()) - 1; k >= 0; --k) kq_obj3d_deleteface(object, best[k]);
        for (int f = copy->nbface - 1; f >= 0; --f)
            if (!reference_contains(best, f)) kq_obj3d_deleteface(copy, f);
        // Only the piece is welded now; what remains is welded in the last round, so the face
        // centres the next groups are measured from stay unwelded until then.
        kq_reference_weld(copy);
        kq_obj3d_centerpivot(copy);
    }
    kq_scn3d_check(scene);
    kq_winbox_progress(window, "Exploding object...", 2, 256);
    kq_winbox_uninstallprogress(window);
}

namespace {

void reference_printpoints(std::ostringstream& out, const char* label, const kq_tobj3dpoint* points, int32_t count)
{
    out << " " << label << " " << count;
    for (int32_t p = 0; p < count; ++p) out << " (" << points[p].x << " " << points[p].y << " " << points[p].z << ")";
    out << "\n";
}

void reference_printcorner(std::ostringstream& out, const kq_tobj3dpointface& corner, int nbchannel)
{
    // Colour entry 0 is not printed, so corners that differ only there give the same text.
    out << "  corner " << corner.point << " " << int{corner.color[1]} << " " << int{corner.color[2]} << " "
        << int{corner.color[3]};
    for (int c = 0; c < nbchannel; ++c) out << " " << corner.u[c] << "," << corner.v[c];
    out << "\n";
}

}  // namespace

// Writes the mesh as text that can be compared as a whole, in stored order, so the same shape with
// its points or faces in another order gives a different text. Nine significant digits are enough
// to tell any two different finite floats apart.
std::string kq_obj3dmesh(const kq_tobj3d* object)
{
    const kq_tobj3d& o = *object;
    std::ostringstream out;
    out.precision(9);
    reference_printpoints(out, "points", o.pointsrc, o.nbpoint);
    reference_printpoints(out, "normals", o.normalsrc, o.nbnormal);
    out << " morph " << o.nbmorph << "\n";
    reference_printpoints(out, "morphpoints", o.morphpoint, o.nbmorphpoint);
    reference_printpoints(out, "morphnormals", o.morphnormal, o.nbmorphnormal);
    std::vector<bool> inface(static_cast<size_t>(o.nbpointface), false);
    for (int f = 0; f < o.nbface; ++f) {
        const kq_tobj3dface& face = o.face[f];
        out << " face " << face.flags << " " << int{face.nbchannel} << " " << int{face.effectchannel} << " "
            << face.smoothinggroup << " first " << face.firstpointface;
        for (int c = 0; c < KQ_OBJ3D_NBCHANNEL; ++c)
            out << " [" << int{face.render[c]} << " " << face.material[c] << " " << int{face.color[c][0]} << " "
                << int{face.color[c][1]} << " " << int{face.color[c][2]} << " " << int{face.color[c][3]} << "]";
        out << "\n";
        for (int k = 0; k < face.nbpointface; ++k) {
            const int32_t cell = face.firstpointface + k;
            // A face that points outside the corner array is noted in the text instead of being
            // read.
            if (cell < 0 || cell >= o.nbpointface) {
                out << "  corner outside\n";
                continue;
            }
            inface[static_cast<size_t>(cell)] = true;
            reference_printcorner(out, o.pointface[cell], face.nbchannel);
        }
    }
    // Corners that no face claimed are listed as well, with all channels, since there is no face
    // to give a channel count.
    for (int32_t cell = 0; cell < o.nbpointface; ++cell)
        if (!inface[static_cast<size_t>(cell)]) {
            out << " loose " << cell;
            reference_printcorner(out, o.pointface[cell], KQ_OBJ3D_NBCHANNEL);
        }
    return out.str();
}

// Materials are told by their bitmap's name, or a dash without one, while roots, parents and
// children are printed as indices. Two scenes thus give the same text only if their objects are
// numbered alike.
std::string kq_scn3dmesh(const kq_tscn3d* scene)
{
    std::ostringstream out;
    out.precision(9);
    for (int m = 0; m < scene->nbmaterial; ++m)
        out << "material " << (scene->material[m].bitmap != nullptr ? kq_bitmap_getname(scene->material[m].bitmap) : "-") << "\n";
    out << "roots";
    for (int r = 0; r < scene->nbroot; ++r) out << " " << scene->root[r];
    out << "\n";
    for (int i = 0; i < scene->nbobj3d; ++i) {
        const kq_tobj3d& o = scene->obj3d[i];
        out << "object " << o.name << " at " << o.posx << " " << o.posy << " " << o.posz << " parent " << o.parent
            << " flags " << o.flags << " children";
        for (int c = 0; c < o.nbchild; ++c) out << " " << o.child[c];
        out << "\n" << kq_obj3dmesh(&o);
    }
    return out.str();
}
