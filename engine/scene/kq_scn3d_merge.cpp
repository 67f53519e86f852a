// Changing a scene's objects wholesale: merging another scene in, duplicating an object, and
// splitting an object into pieces by the distance between its face centres.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/kq_array.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_obj3d_internal.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_scn3d_internal.h"
#include "engine/kernel/kq_progress.h"

namespace {

constexpr char kq_scn3dmergesource[] = "kq_scn3d";

template <typename T>
void scn3d_append(int32_t* count, T** data, int32_t n, const T* source)
{
    kq_array_insertarraydebug(count, reinterpret_cast<void**>(data), sizeof(T), *count, n, source,
                              kq_scn3dmergesource, __LINE__);
}

const char* scn3d_picturename(const kq_tmaterial3d& material)
{
    return material.bitmap != nullptr ? kq_bitmap_getname(material.bitmap) : nullptr;
}

// The receiving scene's pictures named like a source picture become copies of it (the first
// source material of that name); materials without picture never match.
void scn3d_refreshpictures(kq_tscn3d* scene, const kq_tscn3d* source)
{
    for (int m = 0; m < scene->nbmaterial; ++m) {
        const char* name = scn3d_picturename(scene->material[m]);
        if (name == nullptr) continue;
        for (int s = 0; s < source->nbmaterial; ++s) {
            const char* other = scn3d_picturename(source->material[s]);
            if (other == nullptr || kq_str_cmpcase(name, other) != 0) continue;
            kq_bitmap_free(scene->material[m].bitmap);
            scene->material[m].bitmap = nullptr;
            kq_material3d_setbitmap(&scene->material[m], kq_bitmap_copy(source->material[s].bitmap));
            break;
        }
    }
}

// The receiving scene's index for source material s: the first material of the same picture name,
// else a new one holding a copy of the picture. A slot outside the source's materials or a source
// material without picture maps to material 0.
int scn3d_mapmaterial(kq_tscn3d* scene, kq_tscn3d* source, int32_t s)
{
    if (s < 0 || s >= source->nbmaterial) return 0;
    kq_tmaterial3d* material = &source->material[s];
    const char* name = scn3d_picturename(*material);
    if (name == nullptr) return 0;
    kq_tmaterial3d* found = kq_scn3d_getnamedmaterial3d(scene, name);
    if (found != nullptr) return kq_scn3d_getmaterial3dindex(scene, found);
    kq_scn3d_insertmaterial3d(scene, kq_bitmap_copy(material->bitmap), kq_material3d_getcompression(material));
    return scene->nbmaterial - 1;
}

// Every face channel of the object renumbered into the receiving scene's materials. The answer for
// a source material never changes once given, so each is looked up once.
void scn3d_remapfaces(kq_tscn3d* scene, kq_tscn3d* source, kq_tobj3d* object, std::vector<int>* map)
{
    for (int f = 0; f < object->nbface; ++f) {
        kq_tobj3dface& face = object->face[f];
        for (int c = 0; c < face.nbchannel && c < KQ_OBJ3D_NBCHANNEL; ++c) {
            const int32_t s = face.material[c];
            const bool known = s >= 0 && s < source->nbmaterial;
            if (known && (*map)[s] >= 0) {
                face.material[c] = (*map)[s];
                continue;
            }
            face.material[c] = scn3d_mapmaterial(scene, source, s);
            if (known) (*map)[s] = face.material[c];
        }
    }
}

void scn3d_offsetindex(int32_t* value, int32_t by)
{
    if (*value != -1) *value += by;
}

}  // namespace

void kq_scn3d_mergescn3d(kq_tscn3d* scene, kq_tscn3d* source)
{
    if (scene == nullptr || source == nullptr || scene == source) return;
    // Appending may move the object array: the receiving wrappers go first.
    scn3d_releaseobjectwrappers(scene);
    const int32_t base = scene->nbobj3d;
    const int32_t firstroot = scene->nbroot;
    scn3d_append(&scene->nbroot, &scene->root, source->nbroot, source->root);
    for (int32_t r = firstroot; r < scene->nbroot; ++r) scene->root[r] += base;
    if (source->nbmaterial > 0 && source->nbobj3d > 0) scn3d_refreshpictures(scene, source);
    std::vector<int> map(static_cast<size_t>(std::max(source->nbmaterial, 0)), -1);
    for (int32_t i = 0; i < source->nbobj3d; ++i) {
        scn3d_append(&scene->nbobj3d, &scene->obj3d, 1, &source->obj3d[i]);
        kq_tobj3d* object = &scene->obj3d[scene->nbobj3d - 1];
        scn3d_copyobject(object, scene);
        if (source->nbmaterial > 0) scn3d_remapfaces(scene, source, object, &map);
    }
    scn3d_append(&scene->nbcamera, &scene->camera, source->nbcamera, source->camera);
    for (int32_t i = base; i < scene->nbobj3d; ++i) {
        kq_tobj3d& object = scene->obj3d[i];
        scn3d_offsetindex(&object.parent, base);
        for (int32_t c = 0; c < object.nbchild; ++c) object.child[c] += base;
    }
    kq_scn3d_updatenbmaxanim(scene);
}

namespace {

// The mesh a copy takes instead of its source's: points, normals, faces and corners.
struct scn3d_piecemesh {
    std::vector<kq_tobj3dpoint> points, normals;
    std::vector<kq_tobj3dface> faces;
    std::vector<kq_tobj3dpointface> corners;
};

// Appends a copy of object index (with the given mesh, where there is one) under the same parent,
// without children. The array of objects may move: the caller renews every object's pointers.
kq_tobj3d* scn3d_appendcopy(kq_tscn3d* scene, int index, scn3d_piecemesh* mesh)
{
    scn3d_releaseobjectwrappers(scene);
    scn3d_append(&scene->nbobj3d, &scene->obj3d, 1, &scene->obj3d[index]);
    const int copy = scene->nbobj3d - 1;
    kq_tobj3d* object = &scene->obj3d[copy];
    object->parent = -1;
    object->nbchild = 0;
    object->child = nullptr;
    if (mesh != nullptr) {
        // The copy takes these arrays' contents as its own, as it takes its source's.
        object->nbpoint = static_cast<int32_t>(mesh->points.size()), object->pointsrc = mesh->points.data();
        object->nbnormal = static_cast<int32_t>(mesh->normals.size()), object->normalsrc = mesh->normals.data();
        object->nbface = static_cast<int32_t>(mesh->faces.size()), object->face = mesh->faces.data();
        object->nbpointface = static_cast<int32_t>(mesh->corners.size()), object->pointface = mesh->corners.data();
    }
    scn3d_copyobject(object, scene);
    kq_scn3d_unlinkobj3d(scene, copy);
    const int parent = scene->obj3d[index].parent;
    if (parent != -1) kq_scn3d_linkobj3d(scene, copy, parent);
    return &scene->obj3d[copy];
}

void scn3d_renewpointers(kq_tscn3d* scene)
{
    for (int i = 0; i < scene->nbobj3d; ++i) kq_obj3d_makepointer(&scene->obj3d[i], scene);
}

}  // namespace

void kq_scn3d_copyobj3d(kq_tscn3d* scene, int index)
{
    if (scene == nullptr || index < 0 || index >= scene->nbobj3d) return;
    scn3d_appendcopy(scene, index, nullptr);
    scn3d_renewpointers(scene);
}

namespace {

// The split's face centres in a grid of cells of the split distance, so that a group is read from
// the 27 cells round its seed instead of every face. The distance test itself is the plain one.
// Faces are named by their index in the object as the split starts: a pass only removes faces, so
// the centres stay and a face's index in the pass is its rank among the faces left.
struct scn3d_centregrid {
    std::vector<kq_tobj3dpoint> centre;
    std::unordered_map<uint64_t, std::vector<int>> cells;
    double cellsize;

    static int64_t cellof(double value, double size)
    {
        constexpr double limit = 1.0e15;  // far cells share one slot: still found, tested exactly
        return static_cast<int64_t>(std::floor(std::clamp(value / size, -limit, limit)));
    }
    static uint64_t keyof(int64_t x, int64_t y, int64_t z)
    {
        const uint64_t ux = static_cast<uint64_t>(x), uy = static_cast<uint64_t>(y), uz = static_cast<uint64_t>(z);
        return ux * 0x9E3779B97F4A7C15ull ^ (uy * 0xC2B2AE3D27D4EB4Full + 0x165667B19E3779F9ull) ^ uz * 0x27D4EB2F165667C5ull;
    }
    static bool finite(const kq_tobj3dpoint& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
};

void scn3d_buildgrid(kq_tobj3d* object, float distance, scn3d_centregrid* grid)
{
    // The cells are a little wider than the distance so that rounding never hides a neighbour.
    grid->cellsize = static_cast<double>(distance) * (1.0 + 1.0e-6);
    grid->centre.resize(static_cast<size_t>(object->nbface));
    grid->cells.clear();
    for (int f = 0; f < object->nbface; ++f) {
        kq_tobj3dpoint& c = grid->centre[static_cast<size_t>(f)];
        kq_obj3d_getfacecenter(object, f, &c.x, &c.y, &c.z);
        if (!scn3d_centregrid::finite(c)) continue;
        const double s = grid->cellsize;
        grid->cells[scn3d_centregrid::keyof(scn3d_centregrid::cellof(c.x, s), scn3d_centregrid::cellof(c.y, s),
                                            scn3d_centregrid::cellof(c.z, s))]
            .push_back(f);
    }
}

// The faces whose centre lies within the distance of the seed's, in face order, dead or not; the
// seed is always one of them, whatever its centre. The relation is symmetric: a face is in the
// seed's group exactly when the seed is in the face's.
void scn3d_groupof(const scn3d_centregrid& grid, int seed, float distance, std::vector<int>* group)
{
    group->clear();
    const kq_tobj3dpoint& s = grid.centre[static_cast<size_t>(seed)];
    if (!scn3d_centregrid::finite(s)) {
        group->push_back(seed);
        return;
    }
    const double size = grid.cellsize;
    const int64_t cx = scn3d_centregrid::cellof(s.x, size), cy = scn3d_centregrid::cellof(s.y, size),
                  cz = scn3d_centregrid::cellof(s.z, size);
    for (int64_t x = cx - 1; x <= cx + 1; ++x)
        for (int64_t y = cy - 1; y <= cy + 1; ++y)
            for (int64_t z = cz - 1; z <= cz + 1; ++z) {
                const auto cell = grid.cells.find(scn3d_centregrid::keyof(x, y, z));
                if (cell == grid.cells.end()) continue;
                for (const int f : cell->second) {
                    const kq_tobj3dpoint& c = grid.centre[static_cast<size_t>(f)];
                    const float dx = c.x - s.x, dy = c.y - s.y, dz = c.z - s.z;
                    if (std::sqrt(dx * dx + dy * dy + dz * dz) <= distance || f == seed) group->push_back(f);
                }
            }
    std::sort(group->begin(), group->end());
    // Far cells may share a slot, and one cell may be reached twice through it.
    group->erase(std::unique(group->begin(), group->end()), group->end());
}

// The groups of the faces left, kept from pass to pass: each face's group size among the faces
// left, and a tree of those sizes answering the largest (the first of that size) at once. Removing
// a piece lowers the sizes of the faces round its own, which is all that changes.
struct scn3d_splitgroups {
    scn3d_centregrid grid;
    float distance = 0.0f;
    bool largest = false;      // the largest group of any seed, else the group of the first face
    std::vector<uint8_t> left;
    int nbleft = 0;
    std::vector<int> size;     // the group sizes, as leaves of the tree: -1 for a face gone
    std::vector<int> tree;     // the leaf holding the largest size of each node's range, the first
    int leaves = 1;
    std::vector<int> near;

    int better(int a, int b) const
    {
        if (a < 0 || b < 0) return a < 0 ? b : a;
        return size[static_cast<size_t>(b)] > size[static_cast<size_t>(a)] ? b : a;
    }
    void settle(int face)
    {
        for (size_t node = (static_cast<size_t>(leaves + face)) / 2; node >= 1; node /= 2)
            tree[node] = better(tree[2 * node], tree[2 * node + 1]);
    }
    void start(kq_tobj3d* object, float d, bool bylargest)
    {
        distance = d;
        largest = bylargest;
        scn3d_buildgrid(object, d, &grid);
        const int n = object->nbface;
        left.assign(static_cast<size_t>(n), 1);
        nbleft = n;
        if (!largest) return;
        size.assign(static_cast<size_t>(n), 0);
        while (leaves < n) leaves *= 2;
        tree.assign(2 * static_cast<size_t>(leaves), -1);
        for (int f = 0; f < n; ++f) {
            scn3d_groupof(grid, f, d, &near);
            size[static_cast<size_t>(f)] = static_cast<int>(near.size());
            tree[static_cast<size_t>(leaves + f)] = f;
        }
        for (size_t node = static_cast<size_t>(leaves) - 1; node >= 1; --node)
            tree[node] = better(tree[2 * node], tree[2 * node + 1]);
    }
    // The seed of this pass.
    int seed() const
    {
        if (largest) return tree[1];
        return static_cast<int>(std::find(left.begin(), left.end(), 1) - left.begin());
    }
    // The seed's group among the faces left, by first index.
    void group(int first, std::vector<int>* out)
    {
        scn3d_groupof(grid, first, distance, out);
        out->erase(std::remove_if(out->begin(), out->end(), [&](int f) { return left[static_cast<size_t>(f)] == 0; }),
                   out->end());
    }
    void remove(const std::vector<int>& piece)
    {
        for (const int f : piece) {
            left[static_cast<size_t>(f)] = 0;
            if (!largest) continue;
            size[static_cast<size_t>(f)] = -1;
            tree[static_cast<size_t>(leaves + f)] = -1;
            settle(f);
        }
        nbleft -= static_cast<int>(piece.size());
        if (!largest) return;
        for (const int f : piece) {
            scn3d_groupof(grid, f, distance, &near);
            for (const int g : near) {
                if (left[static_cast<size_t>(g)] == 0) continue;
                --size[static_cast<size_t>(g)];
                settle(g);
            }
        }
    }
    // Which faces of the object as it stands now (the faces left, in order) the piece holds.
    void piecemask(const std::vector<int>& piece, std::vector<uint8_t>* keep) const
    {
        keep->assign(static_cast<size_t>(nbleft), 0);
        std::vector<uint8_t> in(left.size(), 0);
        for (const int f : piece) in[static_cast<size_t>(f)] = 1;
        int at = 0;
        for (size_t f = 0; f < left.size(); ++f)
            if (left[f] != 0) (*keep)[static_cast<size_t>(at++)] = in[f];
    }
};

// Every face's corners one block after the last face's, on points of the object, no morph frames,
// and a normal per point or none: a piece is then its faces' blocks and the points they use, which
// the weld leaves as it leaves them in a copy of the whole object, and the object itself is
// written once, at the end.
bool scn3d_plainmesh(const kq_tobj3d& object)
{
    if (object.nbmorph != 0 || object.nbmorphpoint != 0 || object.nbmorphnormal != 0) return false;
    if (object.nbnormal != 0 && object.nbnormal != object.nbpoint) return false;
    int32_t next = 0;
    for (int f = 0; f < object.nbface; ++f) {
        if (object.face[f].firstpointface != next) return false;
        next += object.face[f].nbpointface;
    }
    if (next != object.nbpointface) return false;
    for (int32_t c = 0; c < object.nbpointface; ++c)
        if (object.pointface[c].point >= static_cast<uint32_t>(object.nbpoint)) return false;
    return true;
}

// The piece's faces (by first index, in order) with their corners, and the points they use in
// order, renumbered.
void scn3d_piecemeshof(const kq_tobj3d& object, const std::vector<int>& piece, scn3d_piecemesh* mesh)
{
    mesh->faces.clear();
    mesh->corners.clear();
    mesh->points.clear();
    mesh->normals.clear();
    std::vector<uint32_t> used;
    for (const int f : piece) {
        const kq_tobj3dface& face = object.face[f];
        for (int k = 0; k < face.nbpointface; ++k) used.push_back(object.pointface[face.firstpointface + k].point);
    }
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    for (const int f : piece) {
        kq_tobj3dface face = object.face[f];
        const int32_t first = face.firstpointface;
        face.firstpointface = static_cast<int32_t>(mesh->corners.size());
        mesh->faces.push_back(face);
        for (int k = 0; k < face.nbpointface; ++k) {
            kq_tobj3dpointface corner = object.pointface[first + k];
            corner.point = static_cast<uint32_t>(std::lower_bound(used.begin(), used.end(), corner.point) - used.begin());
            mesh->corners.push_back(corner);
        }
    }
    for (const uint32_t p : used) {
        mesh->points.push_back(object.pointsrc[p]);
        if (object.nbnormal != 0) mesh->normals.push_back(object.normalsrc[p]);
    }
}

void scn3d_weldpiece(kq_tobj3d* object)
{
    kq_obj3d_weld(object);
    kq_obj3d_centerpivot(object);
}

}  // namespace

void kq_scn3d_explodeobj3d(kq_tscn3d* scene, int index, float distance)
{
    // A distance that is no number would group nothing.
    if (scene == nullptr || index < 0 || index >= scene->nbobj3d || !(distance > 1.0f) || !std::isfinite(distance))
        return;
    kq_obj3d_dropoctree(&scene->obj3d[index]);
    static constexpr char text[] = "Exploding object...";
    kq_winbox_printconsol(text);
    kq_winbox_printconsol(scene->obj3d[index].name);
    kq_twinboxprogress* window = kq_winbox_installprogress(-1, -1);
    kq_winbox_progress(window, text, scn3d_progressmode, 0);
    const int total = scene->obj3d[index].nbface;
    scn3d_splitgroups groups;
    if (total != 0)
        groups.start(&scene->obj3d[index], distance,
                     kq_field_getnamedkeyint(kq_sys_getfield(), "importer_optimizationlevel", 0) == 2);
    const bool plain = scn3d_plainmesh(scene->obj3d[index]);
    std::vector<int> group;
    std::vector<uint8_t> keep;
    scn3d_piecemesh mesh;
    for (int piece = 0;; ++piece) {
        kq_winbox_progress(window, text, scn3d_progressmode, total != 0 ? scn3d_progressfull * (total - groups.nbleft) / total : 0);
        group.clear();
        if (groups.nbleft != 0) groups.group(groups.seed(), &group);
        if (static_cast<int>(group.size()) == groups.nbleft) break;
        const std::string name = std::string(scene->obj3d[index].name) + "_exploded" + std::to_string(piece);
        kq_tobj3d* copy;
        if (plain) {
            scn3d_piecemeshof(scene->obj3d[index], group, &mesh);
            copy = scn3d_appendcopy(scene, index, &mesh);
        } else {
            copy = scn3d_appendcopy(scene, index, nullptr);
            groups.piecemask(group, &keep);
            obj3d_keepfaces(copy, keep.data());
            for (uint8_t& k : keep) k ^= 1;
            obj3d_keepfaces(&scene->obj3d[index], keep.data());
        }
        kq_obj3d_setname(copy, name.c_str());
        groups.remove(group);
        scn3d_weldpiece(copy);
    }
    if (plain && groups.nbleft != total) obj3d_keepfaces(&scene->obj3d[index], groups.left.data());
    scn3d_weldpiece(&scene->obj3d[index]);
    scn3d_renewpointers(scene);
    kq_scn3d_check(scene);
    scn3d_progressend(window, text);
}
