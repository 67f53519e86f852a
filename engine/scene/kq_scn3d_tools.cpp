// Whole-scene geometry tools: normals, the clean-up check, render modes against their materials,
// face octrees, the object order, the deep copy, welding and scaling.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/kq_array.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_toolhook.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_bitmap.h"
#include "engine/kernel/kq_progress.h"
#include "engine/render/kq_rendermode.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_obj3d_internal.h"
#include "engine/scene/kq_octree.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_scn3d_internal.h"

namespace {

constexpr char kq_scn3dtoolssource[] = "kq_scn3d";
// Mode stored for a face whose mode no renderer knows.
constexpr uint8_t scn3d_fallbackrender = KQ_RENDER_MAP;
constexpr int scn3d_nullpicturesize = 8;
constexpr int scn3d_nullpicturebits = 8;
constexpr char scn3d_nullpicturename[] = "Nullpicture";

bool scn3d_hasmotion(const kq_tobj3d& object) { return object.nbquatern != 0 || object.nbmorph != 0; }
bool scn3d_isempty(const kq_tobj3d& object) { return object.nbface == 0 || object.nbpoint == 0; }

// The blended bit follows channel 0's mode.
void scn3d_setblended(kq_tobj3dface* face)
{
    face->flags = (face->flags & ~KQ_OBJ3DFACE_BLENDED) | (kq_render_flag[face->render[0]] & KQ_OBJ3DFACE_BLENDED);
}

int32_t scn3d_clampmaterial(int32_t index, int count)
{
    if (index >= count) index = count - 1;
    return index < 0 ? 0 : index;
}

void scn3d_deleteemptyobjects(kq_tscn3d* scene)
{
    for (int i = 0; i < scene->nbobj3d;) {
        if (scn3d_isempty(scene->obj3d[i]))
            kq_scn3d_deleteobj3d(scene, i);
        else
            ++i;
    }
}

// 8 x 8 at 8 bits: pixel (x, y) is palette entry 4xy; entry n is alpha n, green 128 + n / 2.
kq_tbitmap* scn3d_nullpicture()
{
    kq_tbitmap* picture =
        kq_bitmap_create(scn3d_nullpicturename, scn3d_nullpicturesize, scn3d_nullpicturesize, scn3d_nullpicturebits);
    if (picture == nullptr) return nullptr;
    for (int y = 0; y < scn3d_nullpicturesize; ++y)
        for (int x = 0; x < scn3d_nullpicturesize; ++x)
            picture->picture[y * scn3d_nullpicturesize + x] = static_cast<uint8_t>(4 * x * y);
    for (int n = 0; n < KQ_BITMAP_NBCOLOR; ++n) {
        uint8_t* entry = &picture->palette[n * 4];
        entry[0] = static_cast<uint8_t>(n);
        entry[1] = 0;
        entry[2] = static_cast<uint8_t>(128 + n / 2);
        entry[3] = 0;
    }
    kq_bitmap_updatepalette(picture);
    return picture;
}

void scn3d_checkface(kq_tobj3dface* face, int nbmaterial)
{
    // A mode no renderer knows must not index the mode table.
    for (uint8_t& render : face->render)
        if (render >= KQ_RENDER_NBMODE) render = scn3d_fallbackrender;
    scn3d_setblended(face);
    face->nbchannel = static_cast<uint8_t>(std::clamp<int>(face->nbchannel, 1, KQ_OBJ3D_NBCHANNEL));
    for (int32_t& material : face->material) material = scn3d_clampmaterial(material, nbmaterial);
}

bool scn3d_needsnormals(const kq_tobj3d& object) { return (object.flags & KQ_OBJ3D_NORMALMASK) != 0; }

bool scn3d_normalsconsistent(const kq_tobj3d& object)
{
    return object.nbnormal == object.nbpoint && object.nbmorphnormal == object.nbmorph * object.nbnormal;
}

void scn3d_checknormals(kq_tobj3d* object)
{
    if (scn3d_needsnormals(*object)) {
        if (object->nbnormal == 0 || !scn3d_normalsconsistent(*object)) kq_obj3d_makenormpts(object);
    } else if (object->nbnormal != 0) {
        kq_obj3d_deletenormpts(object);
    }
}

// The mode a channel should have given its alpha byte and whether its picture has alpha; the
// same mode when nothing is wrong.
int scn3d_correctmode(int mode, int alpha, bool picturealpha)
{
    const bool opaque = alpha == 255;
    switch (mode) {
    case KQ_RENDER_MAPTRANS: return opaque ? KQ_RENDER_MAP : mode;
    case KQ_RENDER_GOURMAPTRANS: return opaque ? KQ_RENDER_GOURMAP : mode;
    case KQ_RENDER_MAPBINARY: return picturealpha ? mode : KQ_RENDER_MAP;
    case KQ_RENDER_MAPALPHA: return picturealpha ? mode : opaque ? KQ_RENDER_MAP : KQ_RENDER_MAPTRANS;
    case KQ_RENDER_GOURMAPBINARY: return picturealpha ? mode : KQ_RENDER_GOURMAP;
    case KQ_RENDER_GOURMAPALPHA: return picturealpha ? mode : opaque ? KQ_RENDER_GOURMAP : KQ_RENDER_GOURMAPTRANS;
    default: return mode;
    }
}

// Moves a tree header handed back by the octree module into the object.
void scn3d_takeoctree(kq_tobj3d* object, kq_toctree* tree)
{
    if (tree == nullptr) return;
    object->octree = *tree;
    kq_mem_deallocdebug(tree, kq_scn3dtoolssource, __LINE__);
}

// The box of a face's corners in scene space; false for a face whose corners lie outside the
// object's arrays.
bool scn3d_facebox(const kq_tobj3d* object, int index, kq_tobj3dpoint* low, kq_tobj3dpoint* high)
{
    if (index < 0 || index >= object->nbface || !obj3d_validcorners(object, object->face[index])) return false;
    const kq_tobj3dface& face = object->face[index];
    for (int k = 0; k < face.nbpointface; ++k) {
        const kq_tobj3dpoint& p = object->pointsrc[object->pointface[face.firstpointface + k].point];
        const kq_tobj3dpoint at{object->posx + p.x, object->posy + p.y, object->posz + p.z};
        if (k == 0) *low = *high = at;
        *low = {std::min(low->x, at.x), std::min(low->y, at.y), std::min(low->z, at.z)};
        *high = {std::max(high->x, at.x), std::max(high->y, at.y), std::max(high->z, at.z)};
    }
    return face.nbpointface > 0;
}

float scn3d_length(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

// What the object sort compares: the first face's channel-0 material, then its mode. Objects
// without faces compare neither before nor after any other, so the exchange sort never moves them.
bool scn3d_sortable(const kq_tobj3d& object) { return object.nbface != 0; }

int64_t scn3d_sortkeyof(const kq_tobj3d& object)
{
    return static_cast<int64_t>(object.face[0].material[0]) * 256 + object.face[0].render[0];
}

// A Fenwick tree of counts over positions 0..size-1.
struct scn3d_counttree {
    std::vector<int32_t> tree;  // 1-based

    explicit scn3d_counttree(int size) : tree(static_cast<size_t>(size) + 1, 0) {}
    // Every position counted once, built in one pass.
    void fill()
    {
        for (size_t i = 1; i < tree.size(); ++i) tree[i] = static_cast<int32_t>(i & (0 - i));
    }
    void add(int at, int32_t change)
    {
        for (size_t i = static_cast<size_t>(at) + 1; i < tree.size(); i += i & (0 - i)) tree[i] += change;
    }
    // The count of positions 0..end-1.
    int32_t before(int end) const
    {
        int32_t sum = 0;
        for (size_t i = static_cast<size_t>(end); i > 0; i -= i & (0 - i)) sum += tree[i];
        return sum;
    }
    // The position of the k-th (from 0) counted position.
    int nth(int32_t k) const
    {
        size_t at = 0;
        for (size_t step = std::bit_floor(tree.size() - 1); step > 0; step >>= 1)
            if (at + step < tree.size() && tree[at + step] <= k) {
                at += step;
                k -= tree[at];
            }
        return static_cast<int>(at);
    }
};

// The order the exchange sort (each place i takes, by swaps, every later key smaller than the
// one it holds) gives the keys, in O(n log n). The elements no larger than a key v go through the
// sort as if they were sorted alone, so the order of the elements equal to v follows from the
// pattern of v's and smaller keys: each pass at whose start a v is first swaps it to the first
// smaller key behind it, that is rotates the leading run of v's by one and removes that smaller key
// from the pattern. The equal keys e1..ec thus end as: a run built by appending each e_j, then
// rotating the run left once per smaller key between e_j and e_j+1 (after ec: up to the end).
// That run is rebuilt from its end, each e_j taking its slot among those left free. The smaller
// keys between two places come from one pass counting, before each place, the keys of each smaller
// rank (the keys' distinct values in order).
std::vector<int32_t> scn3d_exchangeorder(const std::vector<int64_t>& keys)
{
    const int n = static_cast<int>(keys.size());
    struct entry {
        int64_t key;
        int32_t index;
    };
    std::vector<entry> entries(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) entries[static_cast<size_t>(i)] = {keys[static_cast<size_t>(i)], i};
    std::stable_sort(entries.begin(), entries.end(), [](const entry& a, const entry& b) { return a.key < b.key; });
    auto at = [&](int j) { return entries[static_cast<size_t>(j)].index; };
    std::vector<int32_t> order(static_cast<size_t>(n)), smaller(static_cast<size_t>(n)), rank(static_cast<size_t>(n));
    int ranks = 0;
    for (int j = 0; j < n; ++j) {
        if (j > 0 && entries[static_cast<size_t>(j)].key != entries[static_cast<size_t>(j - 1)].key) ++ranks;
        rank[static_cast<size_t>(at(j))] = ranks;
    }
    // lessbefore[i]: the keys before place i smaller than the key at i.
    std::vector<int32_t> lessbefore(static_cast<size_t>(n));
    scn3d_counttree seen(ranks + 1), slots(0);
    for (int i = 0; i < n; ++i) {
        lessbefore[static_cast<size_t>(i)] = seen.before(rank[static_cast<size_t>(i)]);
        seen.add(rank[static_cast<size_t>(i)], 1);
    }
    for (int first = 0, last; first < n; first = last) {
        for (last = first + 1; last < n && entries[static_cast<size_t>(last)].key == entries[static_cast<size_t>(first)].key;)
            ++last;
        // Every smaller key lies before the run's first place in the sorted order: there are first.
        for (int j = first; j < last; ++j)
            smaller[static_cast<size_t>(j)] =
                (j + 1 < last ? lessbefore[static_cast<size_t>(at(j + 1))] : first) - lessbefore[static_cast<size_t>(at(j))];
        const int count = last - first;
        slots.tree.assign(static_cast<size_t>(count) + 1, 0);
        slots.fill();
        for (int size = count, offset = 0; size > 0; --size) {
            const int j = first + size - 1;
            const int turn = smaller[static_cast<size_t>(j)] % size;
            const int slot = (size - 1 - turn + offset) % size;
            const int free = slots.nth(slot);
            slots.add(free, -1);
            order[static_cast<size_t>(first + free)] = at(j);
            if (size > 1) offset = slot % (size - 1);
        }
    }
    return order;
}

// Record i takes the record that stood at order[i], each record moved once, cycle by cycle;
// order is left as the identity.
void scn3d_permuterecords(kq_tobj3d* records, int32_t* order, int n)
{
    kq_tobj3d held;
    for (int start = 0; start < n; ++start) {
        if (order[start] == start) continue;
        std::memcpy(static_cast<void*>(&held), &records[start], sizeof held);
        int at = start;
        for (int from = order[at]; from != start; at = from, from = order[at]) {
            std::memcpy(static_cast<void*>(&records[at]), &records[from], sizeof held);
            order[at] = at;
        }
        std::memcpy(static_cast<void*>(&records[at]), &held, sizeof held);
        order[at] = at;
    }
}

void scn3d_renumber(int32_t* value, const int32_t* position, int n)
{
    if (*value >= 0 && *value < n) *value = position[*value];
}

template <typename T>
void scn3d_ownarray(int32_t* count, T** data)
{
    const T* source = *data;
    kq_array_copydebug(count, reinterpret_cast<void**>(data), sizeof(T), *count, source, kq_scn3dtoolssource, __LINE__);
}

}  // namespace

void scn3d_progressend(kq_twinboxprogress* window, const char* text)
{
    kq_winbox_progress(window, text, scn3d_progressmode, scn3d_progressfull);
    kq_winbox_uninstallprogress(window);
}

void scn3d_copyobject(kq_tobj3d* object, kq_tscn3d* scene)
{
    object->field = kq_field_copy(object->field);
    object->parentclass = nullptr;
    object->deleteclass = nullptr;
    scn3d_ownarray(&object->nbchild, &object->child);
    scn3d_ownarray(&object->nbpoint, &object->pointsrc);
    scn3d_ownarray(&object->nbnormal, &object->normalsrc);
    scn3d_ownarray(&object->nbface, &object->face);
    scn3d_ownarray(&object->nbpointface, &object->pointface);
    scn3d_ownarray(&object->nbquatern, &object->quatern);
    scn3d_ownarray(&object->nbmorphpoint, &object->morphpoint);
    scn3d_ownarray(&object->nbmorphnormal, &object->morphnormal);
    object->pointdst3d = object->pointdst2d = object->normaldst = nullptr;
    object->nbpointdst = object->nbnormaldst = 0;
    const kq_toctree source = object->octree;
    object->octree = kq_toctree{};
    scn3d_takeoctree(object, kq_octree_copy(&source));
    kq_obj3d_makepointer(object, scene);
}

void kq_scn3d_rebuildnormal(kq_tscn3d* scene)
{
    if (scene == nullptr) return;
    for (int i = 0; i < scene->nbobj3d; ++i) {
        kq_tobj3d* object = &scene->obj3d[i];
        if (scn3d_needsnormals(*object))
            kq_obj3d_makenormpts(object);
        else
            kq_obj3d_deletenormpts(object);
        kq_obj3d_makepointer(object, scene);
    }
}

void kq_scn3d_check(kq_tscn3d* scene)
{
    if (scene == nullptr) return;
    scn3d_deleteemptyobjects(scene);
    if (!kq_scn3d_isplaceholderonly(scene)) kq_scn3d_purgematerial3d(scene);
    for (int m = 0; m < scene->nbmaterial; ++m) kq_material3d_check(&scene->material[m]);
    if (scene->nbmaterial == 0) kq_scn3d_insertmaterial3d(scene, scn3d_nullpicture(), 1);
    for (int i = 0; i < scene->nbobj3d; ++i) {
        kq_tobj3d* object = &scene->obj3d[i];
        for (int f = 0; f < object->nbface; ++f) scn3d_checkface(&object->face[f], scene->nbmaterial);
        scn3d_checknormals(object);
        kq_obj3d_makesphere(object);
        if (scn3d_hasmotion(*object)) kq_obj3d_dropoctree(object);
        kq_obj3d_makepointer(object, scene);
    }
    kq_scn3d_updatenbmaxanim(scene);
}

bool kq_scn3d_isplaceholderonly(const kq_tscn3d* scene)
{
    if (scene == nullptr || scene->nbmaterial != 1) return false;
    for (int i = 0; i < scene->nbobj3d; ++i)
        if (scene->obj3d[i].nbface != 0) return false;
    const kq_tbitmap* picture = scene->material[0].bitmap;
    return picture != nullptr && kq_str_cmp(picture->name, scn3d_nullpicturename) == 0 &&
           picture->sizex == scn3d_nullpicturesize && picture->sizey == scn3d_nullpicturesize &&
           picture->bitpixel == scn3d_nullpicturebits;
}

void kq_scn3d_cleanupfacematerial(kq_tscn3d* scene)
{
    if (scene == nullptr || scene->nbmaterial == 0) return;
    static constexpr char text[] = "Cleaning face materials...";
    kq_twinboxprogress* window = kq_winbox_installprogress(-1, -1);
    kq_winbox_printconsol(text);
    const scn3d_progress progress{window, text, 0, scn3d_progressfull, scene->nbobj3d};
    int corrections = 0;
    for (int i = 0; i < scene->nbobj3d; ++i) {
        progress.step(i);
        kq_tobj3d& object = scene->obj3d[i];
        for (int f = 0; f < object.nbface; ++f) {
            kq_tobj3dface* face = &object.face[f];
            for (int c = 0; c < KQ_OBJ3D_NBCHANNEL; ++c) {
                face->material[c] = scn3d_clampmaterial(face->material[c], scene->nbmaterial);
                kq_tbitmap* picture = scene->material[face->material[c]].bitmap;
                const bool picturealpha = picture != nullptr && kq_bitmap_isalphapresent(picture) != 0;
                const int mode = scn3d_correctmode(face->render[c], face->color[c][0], picturealpha);
                if (mode == face->render[c]) continue;
                face->render[c] = static_cast<uint8_t>(mode);
                if (face->render[0] < KQ_RENDER_NBMODE) scn3d_setblended(face);
                ++corrections;
            }
        }
    }
    scn3d_progressend(window, text);
    kq_toolkithooks.geltools_printint("Number of face error found", corrections);
}

void* kq_scn3d_insertoctreecallback(float* e1, float* e2, float* e3, float* radius, int32_t* index, void* user, int mode,
                                    float px, float py, float pz)
{
    if (radius == nullptr || index == nullptr) return nullptr;
    auto* object = static_cast<kq_tobj3d*>(user);
    kq_tobj3dpoint low, high;
    switch (mode) {
    case KQ_OCTREE_FIND:
        for (int f = std::max(*index, 0); f < object->nbface; ++f) {
            if (!scn3d_facebox(object, f, &low, &high)) continue;
            const float x = std::max(std::fabs(low.x - px), std::fabs(high.x - px));
            const float y = std::max(std::fabs(low.y - py), std::fabs(high.y - py));
            const float z = std::max(std::fabs(low.z - pz), std::fabs(high.z - pz));
            if (x > *e1 || y > *e2 || z > *e3) continue;
            *e1 = x, *e2 = y, *e3 = z;
            *index = f;
            *radius = scn3d_length(x, y, z);
            return &object->face[f];
        }
        return nullptr;
    case KQ_OCTREE_CENTRE:
        if (!scn3d_facebox(object, *index, &low, &high)) return nullptr;
        *e1 = (low.x + high.x) * 0.5f, *e2 = (low.y + high.y) * 0.5f, *e3 = (low.z + high.z) * 0.5f;
        return &object->face[*index];
    case KQ_OCTREE_EXTENT:
        if (!scn3d_facebox(object, *index, &low, &high)) return nullptr;
        *e1 = (high.x - low.x) * 0.5f, *e2 = (high.y - low.y) * 0.5f, *e3 = (high.z - low.z) * 0.5f;
        *radius = scn3d_length(*e1, *e2, *e3);
        return &object->face[*index];
    default: return nullptr;
    }
}

void kq_scn3d_insertoctree(kq_tscn3d* scene)
{
    if (scene == nullptr) return;
    kq_scn3d_sortobj3d(scene);
    static constexpr char text[] = "Creating octree...";
    kq_twinboxprogress* window = kq_winbox_installprogress(-1, -1);
    kq_winbox_printconsol(text);
    const scn3d_progress progress{window, text, 0, scn3d_progressfull, scene->nbobj3d};
    for (int i = 0; i < scene->nbobj3d; ++i) {
        progress.step(i);
        kq_tobj3d* object = &scene->obj3d[i];
        kq_obj3d_dropoctree(object);
        if (scn3d_hasmotion(*object)) continue;
        const float depth = kq_field_getnamedkeyfloat(kq_sys_getfield(), "kestrune_octreedepth", 0);
        kq_toctree* tree = kq_octree_new(kq_scn3d_insertoctreecallback, object, object->posx + object->spherex,
                                         object->posy + object->spherey, object->posz + object->spherez,
                                         object->sizex, object->sizey, object->sizez, depth);
        if (tree == nullptr) continue;
        scn3d_takeoctree(object, tree);
        kq_obj3d_makepointer(object, scene);
    }
    scn3d_progressend(window, text);
}

void kq_scn3d_deleteoctree(kq_tscn3d* scene)
{
    if (scene == nullptr) return;
    for (int i = 0; i < scene->nbobj3d; ++i) kq_obj3d_dropoctree(&scene->obj3d[i]);
}

void kq_scn3d_sortobj3d(kq_tscn3d* scene)
{
    if (scene == nullptr) return;
    const int n = scene->nbobj3d;
    scn3d_releaseobjectwrappers(scene);
    // The exchange sort's order, found without its exchanges; records move and every reference
    // is renumbered once at the end. The records are far larger than the cache: each pass over
    // them does all it can.
    std::vector<int32_t> movable;
    std::vector<int64_t> keys;
    for (int i = 0; i < n; ++i) {
        kq_obj3d_sortface(&scene->obj3d[i]);
        if (scn3d_sortable(scene->obj3d[i])) {
            movable.push_back(i);
            keys.push_back(scn3d_sortkeyof(scene->obj3d[i]));
        }
    }
    if (n < 2) return;
    std::vector<int32_t> order(static_cast<size_t>(n)), position(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
    const std::vector<int32_t> sorted = scn3d_exchangeorder(keys);
    for (size_t k = 0; k < sorted.size(); ++k)
        order[static_cast<size_t>(movable[k])] = movable[static_cast<size_t>(sorted[k])];
    for (int i = 0; i < n; ++i) position[static_cast<size_t>(order[static_cast<size_t>(i)])] = i;
    for (int r = 0; r < scene->nbroot; ++r) scn3d_renumber(&scene->root[r], position.data(), n);
    scn3d_permuterecords(scene->obj3d, order.data(), n);
    for (int i = 0; i < n; ++i) {
        kq_tobj3d& object = scene->obj3d[i];
        scn3d_renumber(&object.parent, position.data(), n);
        for (int c = 0; c < object.nbchild; ++c) scn3d_renumber(&object.child[c], position.data(), n);
        kq_obj3d_makepointer(&object, scene);
    }
}

kq_tscn3d* kq_scn3d_copy(kq_tscn3d* source)
{
    if (source == nullptr) return nullptr;
    auto* scene = static_cast<kq_tscn3d*>(kq_mem_copyallocdebug(source, sizeof(kq_tscn3d), kq_scn3dtoolssource, __LINE__));
    scene->parentclass = nullptr;
    scene->deleteclass = nullptr;
    // The property tree too: freeing either scene frees its own.
    scene->field = kq_field_copy(source->field);
    scn3d_ownarray(&scene->nbmaterial, &scene->material);
    for (int m = 0; m < scene->nbmaterial; ++m) {
        kq_tmaterial3d& material = scene->material[m];
        material.parentclass = nullptr;
        material.deleteclass = nullptr;
        material.bitmap = material.bitmap != nullptr ? kq_bitmap_copy(material.bitmap) : nullptr;
    }
    scn3d_ownarray(&scene->nbobj3d, &scene->obj3d);
    for (int i = 0; i < scene->nbobj3d; ++i) scn3d_copyobject(&scene->obj3d[i], scene);
    scn3d_ownarray(&scene->nbroot, &scene->root);
    scn3d_ownarray(&scene->nbcamera, &scene->camera);
    // The hardware geometry and the driver's display lists are the source's: the copy gets its
    // own when it is installed.
    scene->geom = nullptr;
    scene->staticgeomhandle = nullptr;
    scene->dynamicgeomhandle = nullptr;
    return scene;
}

void kq_scn3d_weld(kq_tscn3d* scene)
{
    if (scene == nullptr) return;
    static constexpr char text[] = "Welding...";
    kq_twinboxprogress* window = kq_winbox_installprogress(-1, -1);
    const int n = scene->nbobj3d;
    scn3d_progress snapping{window, text, scn3d_progressfull / 2, scn3d_progressfull / 2, n};
    obj3d_snapobjects(scene->obj3d, n, [](void* progress, int i) { static_cast<scn3d_progress*>(progress)->step(i); },
                      &snapping);
    const scn3d_progress welding{window, text, 0, scn3d_progressfull / 2, n};
    for (int i = 0; i < n; ++i) {
        welding.step(i);
        kq_obj3d_weld(&scene->obj3d[i]);
    }
    scn3d_deleteemptyobjects(scene);
    scn3d_progressend(window, text);
}

void kq_scn3d_scale(kq_tscn3d* scene, float factor)
{
    if (scene == nullptr) return;
    scene->cameraposx *= factor;
    scene->cameraposy *= factor;
    scene->cameraposz *= factor;
    for (int i = 0; i < scene->nbobj3d; ++i) kq_obj3d_scale(&scene->obj3d[i], factor);
    for (int k = 0; k < scene->nbcamera; ++k) {
        scene->camera[k].px *= factor;
        scene->camera[k].py *= factor;
        scene->camera[k].pz *= factor;
    }
}
