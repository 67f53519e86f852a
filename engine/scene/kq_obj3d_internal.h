// Helpers shared by the object module's files: its counted arrays, its bounds and its normals.
#pragma once

#include <cstdint>

#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "engine/scene/kq_obj3d.h"

inline constexpr char kq_obj3dsource[] = "kq_obj3d";

// Typed forms of the counted-array calls on an object's arrays; new cells are zero-filled.
template <typename T>
T* obj3d_insert(int32_t* count, T** data, int32_t index, int32_t n = 1)
{
    return static_cast<T*>(kq_array_insertblockdebug(count, reinterpret_cast<void**>(data), sizeof(T), index, n,
                                                     kq_obj3dsource, __LINE__));
}

template <typename T>
T* obj3d_insertcopy(int32_t* count, T** data, int32_t index, int32_t n, const T* source)
{
    return static_cast<T*>(kq_array_insertarraydebug(count, reinterpret_cast<void**>(data), sizeof(T), index, n,
                                                     source, kq_obj3dsource, __LINE__));
}

template <typename T>
void obj3d_delete(int32_t* count, T** data, int32_t index, int32_t n = 1)
{
    kq_array_deleteblockdebug(count, reinterpret_cast<void**>(data), sizeof(T), index, n, kq_obj3dsource, __LINE__);
}

template <typename T>
void obj3d_free(int32_t* count, T** data)
{
    kq_array_freedebug(count, reinterpret_cast<void**>(data), kq_obj3dsource, __LINE__);
}

// The per-frame arrays (camera-space points and normals, projected points) are plain blocks sized
// by kq_obj3d_makepointer, which records their cell count.
void obj3d_freework(kq_tobj3dpoint** array);

inline bool obj3d_validface(const kq_tobj3d* object, int face)
{
    return object != nullptr && face >= 0 && face < object->nbface;
}

inline bool obj3d_validpoint(const kq_tobj3d* object, int point)
{
    return object != nullptr && point >= 0 && point < object->nbpoint;
}

// The box of every source and morph point, relative to the pivot; the object has points.
void obj3d_localbox(const kq_tobj3d* object, kq_tobj3dpoint* low, kq_tobj3dpoint* high);

// A face whose corners all lie inside the corner and point arrays. Inline: the collision tests ask
// it of every face they visit.
inline bool obj3d_validcorners(const kq_tobj3d* object, const kq_tobj3dface& face)
{
    const int32_t count = face.nbpointface;
    if (face.firstpointface < 0 || face.firstpointface > object->nbpointface - count) return false;
    for (int32_t k = 0; k < count; ++k)
        if (object->pointface[face.firstpointface + k].point >= static_cast<uint32_t>(object->nbpoint)) return false;
    return true;
}
// Camera-space points exist for every point (points added since the frame arrays were last sized
// have none yet).
inline bool obj3d_hasframepoints(const kq_tobj3d* object)
{
    return object->pointdst3d != nullptr && object->nbpointdst >= object->nbpoint;
}
// A face with a plane: at least three corners, all inside the arrays. The others add nothing to
// normals, mappings and inside tests.
inline bool obj3d_usableface(const kq_tobj3d* object, const kq_tobj3dface& face)
{
    return face.nbpointface >= 3 && obj3d_validcorners(object, face);
}

// Corner k of a valid face: its point among the given points (source points, a morph frame or the
// camera-space points) and that point's position with the pivot added when asked.
inline kq_tobj3dpoint obj3d_cornerpoint(const kq_tobj3d* object, const kq_tobj3dpoint* points,
                                        const kq_tobj3dface& face, int k, bool pivot = true)
{
    const kq_tobj3dpoint& p = points[object->pointface[face.firstpointface + k].point];
    if (!pivot) return p;
    return {p.x + object->posx, p.y + object->posy, p.z + object->posz};
}

// The unit normal (b - a) x (c - b) of a triangle, or the plain cross product when it is zero.
kq_tobj3dpoint obj3d_unitnormal(kq_tobj3dpoint a, kq_tobj3dpoint b, kq_tobj3dpoint c);

// Runs fan(m) for every fan triangle (0, m - 1, m) of a face of n corners next to corner k, and
// answers how many there were.
template <typename Fan>
int obj3d_cornerfans(int n, int k, Fan fan)
{
    if (k == 0) {
        for (int m = 2; m < n; ++m) fan(m);
        return n > 2 ? n - 2 : 0;
    }
    if (k == 1 || k == n - 1) {
        fan(k == 1 ? 2 : n - 1);
        return 1;
    }
    fan(k), fan(k + 1);
    return 2;
}

// sum / count (count 0 taken as 1), made unit; the fallback when that is shorter than a half.
kq_tobj3dpoint obj3d_meannormal(kq_tobj3dpoint sum, int count, kq_tobj3dpoint fallback);

// Drops the normals before an edit of the morph frames; true when there were some, to be rebuilt.
bool obj3d_dropnormals(kq_tobj3d* object);

// Removes every face whose keep entry is 0 with its corners, as kq_obj3d_deleteface would one by
// one, in one pass; points stay.
void obj3d_keepfaces(kq_tobj3d* object, const uint8_t* keep);
// Removes every point no corner refers to, renumbering the corners; the other point arrays
// (normals, morph frames) are left as they are.
void obj3d_compactpoints(kq_tobj3d* object);
// Snaps every pair (i, j), i < j, of the objects in that order (kq_obj3d_snapobj3d of i and j),
// calling round(context, i) before the pairs of i.
void obj3d_snapobjects(kq_tobj3d* objects, int count, void (*round)(void* context, int i), void* context);
