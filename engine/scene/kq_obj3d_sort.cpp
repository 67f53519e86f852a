// Whole-object passes over the faces: the stable face order by material and render mode, and the
// smoothing of baked light across coincident corners.
#include <cstring>
#include <vector>

#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_obj3d_internal.h"
#include "engine/scene/kq_scn3d.h"

namespace {

// ---- Face order ------------------------------------------------------------------------------------

// The sort key as an unsigned number: the signed material moved to unsigned order, then the mode.
uint64_t obj3d_facekey(const kq_tobj3dface& face)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(face.material[0]) ^ 0x80000000u) << 8) | face.render[0];
}

constexpr int OBJ3D_KEYBYTES = 5;

struct tsortbuffers {
    uint64_t* key[2];
    uint32_t* order[2];
    kq_tobj3dface* faces;
};

// A least-significant-byte-first radix sort of (key, face index) pairs: stable by construction,
// linear in the face count; a byte that every key shares costs one counting pass and no move.
// Answers which buffer of the pair holds the result.
int obj3d_radixsort(int32_t n, tsortbuffers* b)
{
    uint32_t histogram[OBJ3D_KEYBYTES][256] = {};
    for (int32_t i = 0; i < n; ++i)
        for (int byte = 0; byte < OBJ3D_KEYBYTES; ++byte) ++histogram[byte][(b->key[0][i] >> (8 * byte)) & 255];
    int from = 0;
    for (int byte = 0; byte < OBJ3D_KEYBYTES; ++byte) {
        uint32_t* count = histogram[byte];
        if (count[(b->key[from][0] >> (8 * byte)) & 255] == static_cast<uint32_t>(n)) continue;
        uint32_t start = 0;
        for (int v = 0; v < 256; ++v) {
            const uint32_t c = count[v];
            count[v] = start;
            start += c;
        }
        const int to = 1 - from;
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t at = count[(b->key[from][i] >> (8 * byte)) & 255]++;
            b->key[to][at] = b->key[from][i];
            b->order[to][at] = b->order[from][i];
        }
        from = to;
    }
    return from;
}

template <typename T>
T* obj3d_alloc(size_t count)
{
    return static_cast<T*>(kq_mem_allocdebug(static_cast<uint32_t>(count * sizeof(T)), kq_obj3dsource, __LINE__));
}

// ---- Light smoothing -------------------------------------------------------------------------------

struct tcorner {
    int32_t object, face, corner;
};

bool obj3d_isbefore(const tcorner& a, const tcorner& b)
{
    if (a.object != b.object) return a.object < b.object;
    if (a.face != b.face) return a.face < b.face;
    return a.corner < b.corner;
}

bool obj3d_spheresoverlap(const kq_tobj3d& a, const kq_tobj3d& b)
{
    const float dx = (b.posx + b.spherex) - (a.posx + a.spherex);
    const float dy = (b.posy + b.spherey) - (a.posy + a.spherey);
    const float dz = (b.posz + b.spherez) - (a.posz + a.spherez);
    const float reach = b.sphere + a.sphere;
    return dx * dx + dy * dy + dz * dz < reach * reach;
}

// The index of the object in the scene's array, -1 when it is not one of its cells.
int obj3d_sceneindex(const kq_tscn3d* scene, const kq_tobj3d* object)
{
    for (int i = 0; i < scene->nbobj3d; ++i)
        if (&scene->obj3d[i] == object) return i;
    return -1;
}

float obj3d_distance2(const kq_tobj3dpoint& a, const kq_tobj3dpoint& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Smooths corner (i, f, k) at scene position p against every coincident corner of the neighbours.
void obj3d_smoothcorner(kq_tscn3d* scene, const std::vector<int>& neighbours, const tcorner& self,
                        const kq_tobj3dpoint& p, float weld2)
{
    kq_tobj3d& owner = scene->obj3d[self.object];
    const kq_tobj3dface& face = owner.face[self.face];
    kq_tobj3dpointface& target = owner.pointface[face.firstpointface + self.corner];
    uint32_t sum[3] = {target.color[1], target.color[2], target.color[3]};
    uint32_t count = 1;
    for (int j : neighbours) {
        const kq_tobj3d& other = scene->obj3d[j];
        for (int g = 0; g < other.nbface; ++g) {
            const kq_tobj3dface& otherface = other.face[g];
            if ((face.smoothinggroup & otherface.smoothinggroup) == 0 || !obj3d_validcorners(&other, otherface))
                continue;
            for (int m = 0; m < otherface.nbpointface; ++m) {
                const tcorner candidate = {j, g, m};
                if (j == self.object && g == self.face && m == self.corner) continue;
                if (obj3d_distance2(p, obj3d_cornerpoint(&other, other.pointsrc, otherface, m)) >= weld2) continue;
                const kq_tobj3dpointface& source = other.pointface[otherface.firstpointface + m];
                if (obj3d_isbefore(candidate, self)) {
                    std::memcpy(target.color, source.color, sizeof target.color);
                    return;
                }
                for (int c = 0; c < 3; ++c) sum[c] += source.color[1 + c];
                ++count;
            }
        }
    }
    for (int c = 0; c < 3; ++c) target.color[1 + c] = static_cast<uint8_t>(sum[c] / count);
}

}  // namespace

int kq_obj3d_sortfacecb(const kq_tobj3dface* a, const kq_tobj3dface* b)
{
    if (a->material[0] != b->material[0]) return a->material[0] > b->material[0] ? 1 : 0;
    return a->render[0] > b->render[0] ? 1 : 0;
}

void kq_obj3d_sortface(kq_tobj3d* object)
{
    if (object == nullptr) return;
    kq_obj3d_dropoctree(object);
    const int32_t n = object->nbface;
    if (n < 2) return;
    // Faces often come in order already (a scene sorts every object after loading).
    int32_t ordered = 1;
    while (ordered < n && obj3d_facekey(object->face[ordered - 1]) <= obj3d_facekey(object->face[ordered])) ++ordered;
    if (ordered == n) return;
    tsortbuffers b = {{obj3d_alloc<uint64_t>(n), obj3d_alloc<uint64_t>(n)},
                      {obj3d_alloc<uint32_t>(n), obj3d_alloc<uint32_t>(n)},
                      obj3d_alloc<kq_tobj3dface>(n)};
    for (int32_t i = 0; i < n; ++i) {
        b.key[0][i] = obj3d_facekey(object->face[i]);
        b.order[0][i] = static_cast<uint32_t>(i);
    }
    const uint32_t* order = b.order[obj3d_radixsort(n, &b)];
    for (int32_t i = 0; i < n; ++i) b.faces[i] = object->face[order[i]];
    std::memcpy(object->face, b.faces, static_cast<size_t>(n) * sizeof(kq_tobj3dface));
    for (void* block : {static_cast<void*>(b.key[0]), static_cast<void*>(b.key[1]), static_cast<void*>(b.order[0]),
                        static_cast<void*>(b.order[1]), static_cast<void*>(b.faces)})
        kq_mem_deallocdebug(block, kq_obj3dsource, __LINE__);
}

void kq_obj3d_smoothlight(kq_tscn3d* scene, kq_tobj3d* object)
{
    // The object must be a cell of this scene: another scene's object is left alone.
    if (scene == nullptr || object == nullptr || (object->flags & KQ_OBJ3D_SHAREDVERTEXMASK) == 0) return;
    const int index = obj3d_sceneindex(scene, object);
    if (index < 0) return;
    std::vector<int> neighbours;
    for (int j = 0; j < scene->nbobj3d; ++j)
        if (obj3d_spheresoverlap(scene->obj3d[j], *object)) neighbours.push_back(j);
    const float weld = kq_eng3d_getweldingsize();
    for (int f = 0; f < object->nbface; ++f) {
        const kq_tobj3dface& face = object->face[f];
        if (!obj3d_validcorners(object, face)) continue;
        for (int k = 0; k < face.nbpointface; ++k)
            obj3d_smoothcorner(scene, neighbours, {index, f, k}, obj3d_cornerpoint(object, object->pointsrc, face, k),
                               weld * weld);
    }
}
