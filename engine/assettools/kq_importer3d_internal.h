// What the 3D import module's files share: the staged arrays' cells, the texts staged faces own,
// the option names of the texture compressions, and the state of one conversion.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/assettools/kq_importer3d.h"
#include "engine/core/kq_xarray.h"
#include "engine/toolkit/kq_winbox_progress.h"

struct kq_teng3dquatern;

// Texture compressions by their number (KQ_IMPORTER3D_COMPRESSION), as the option keys name them.
inline constexpr const char* importer3d_compressions[] = {"rgb", "paletted", "kqtc", "dct", "vq"};

inline int importer3d_count(const kq_txarray* array) { return kq_xarray_getnbcell(array); }

template <typename T>
T* importer3d_cell(const kq_txarray* array, int index)
{
    return static_cast<T*>(kq_xarray_getcell(array, index, 0));
}

// A new cell at the end, cleared (the array clears the cells it inserts).
template <typename T>
T* importer3d_append(kq_txarray* array)
{
    static_assert(std::is_trivially_default_constructible_v<T>);
    return static_cast<T*>(kq_xarray_insertcellenddebug(array, __FILE__, __LINE__));
}

// A channel's render name as a short name: the given name as a short, then a long name, then its
// prefix; then the fallback (a material's own name for its first channel, else null) as a long
// name, then its prefix; flat when nothing matches.
void importer3d_rendername(char* out, const char* render, const char* fallback);
// The index of the first material of that name (ignoring case), -1 for none.
int importer3d_findmaterial(const kq_timporter3d* importer, const char* name);
// The record's shared copy of a render short name, made at the first request for that name.
char* importer3d_sharedrender(kq_timporter3d* importer, const char* render);
// One triangle on three new vertices of the last object, staged as kq_importer3d_faceinsert and then
// kq_importer3d_faceinsertchannel (opaque white, no texture file, map the three corners' u, v) stage
// it, for a reader that stages many with the same material and render: the material is already an
// index (importer3d_findmaterial, -1 for none) and the render the record's shared copy of a short
// name (importer3d_sharedrender of importer3d_rendername's), which the face refers to. False when
// no object was inserted or the object's arrays could not take the triangle (nothing is staged).
bool importer3d_inserttriangle(kq_timporter3d* importer, const float position[9], int material, char* render,
                               const float map[6]);
// Room for count more triangles of importer3d_inserttriangle on the last object, made at once: a
// file's reader that knows how many it will stage spares the arrays' growth one triangle at a time.
// Nothing else may stage on the record until importer3d_endtriangles gives back the room not used.
void importer3d_reservetriangles(kq_timporter3d* importer, int count);
void importer3d_endtriangles(kq_timporter3d* importer);

// A copy of the text on the engine heap for a staged face of the record to own.
char* importer3d_newfacetext(kq_timporter3d* importer, const char* text);
// The object of the record loses its faces (with the texts they own) and its vertices (with their
// weights); name, pivot, parent, keys and settings stay.
void importer3d_emptyobject(kq_timporter3d* importer, kq_timporter3dobject* object);

// One conversion: the scene being built, the missing-texture flag tested at the end, and the key
// record staged keys pass through.
struct importer3d_conversion {
    kq_timporter3d* importer;
    kq_tscn3d* scene;
    int32_t error;
    kq_teng3dquatern* key;
};

// Materials, skinning and objects (the first six steps).
void importer3d_convertobjects(importer3d_conversion& conversion);
// Lights, geometry passes, light baking and output (the steps after them); releases the key record.
void importer3d_convertoutput(importer3d_conversion& conversion);

// A progress window over n elements, its title printed on the console first: element i shows
// (i x 256) / n when that differs from element i - 1's value.
struct importer3d_progress {
    kq_twinboxprogress* window;
    const char* title;
    int64_t n;
    mutable int value = 0; // the last fraction shown

    static importer3d_progress open(const char* title, int64_t n);
    void step(int64_t i) const;
    // Shows the value again (after a line printed during the step).
    void refresh() const;
    void close() const;
};
// The title printed and the console shown at once, for a step without a progress window.
void importer3d_title(const char* title);
