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

// Drops the normals before an edit of the morph frames; true when there were some, to be rebuilt.
bool obj3d_dropnormals(kq_tobj3d* object);
