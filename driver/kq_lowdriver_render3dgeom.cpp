// Static and dynamic hardware geometry: a scene's face lists turned into display lists once, at
// load, and replayed each frame. Static lists hold their vertices and are drawn through the
// object's matrix; dynamic lists index arrays that are refreshed each frame from the scene's
// current points, colours and texture coordinates.
//
// A primitive holds at most 65,535 vertices (its count is 16-bit) and a dynamic list's indices
// reach 65,536 vertices, so longer primitives are cut into several and longer dynamic face lists
// into several parts; the scratch area lists are built in grows to the largest list.
#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "driver/kq_lowdriver.h"
#include "driver/kq_lowdriver_render3d.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_xarray.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/kernel/kq_profile.h"
#include "engine/scene/kq_geom.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"

namespace {

constexpr char LOWDRIVER_SOURCE[] = "kq_lowdriver_render3dgeom";
constexpr int LOWDRIVER_SCRATCHSIZE = 0x100000;
constexpr int LOWDRIVER_LISTALIGN = GX_DISPLAYLIST_ALIGN;
// Vertices one primitive may have; a multiple of 3, so that triangle lists are cut between
// triangles.
constexpr int LOWDRIVER_MAXPRIMITIVE = 65535;
// Triangles of a strip piece: even, so that each piece starts with a triangle of the same turn.
constexpr int LOWDRIVER_STRIPSTEP = LOWDRIVER_MAXPRIMITIVE - 3;
// Vertices 16-bit indices reach.
constexpr int LOWDRIVER_MAXINDEXED = 65536;
// Bytes a vertex takes in a list: position, colour and texture coordinate sent directly, or as
// three 16-bit indices; and the bytes that open a primitive.
constexpr int LOWDRIVER_DIRECTVERTEX = 12 + 4 + 8;
constexpr int LOWDRIVER_INDEXEDVERTEX = 3 * 2;
constexpr int LOWDRIVER_PRIMITIVEHEADER = 3;
// The largest list the scratch area grows to.
constexpr int64_t LOWDRIVER_MAXLIST = int64_t{1} << 30;

using lowdriververtexat = kq_tgeomvertex* (*)(const kq_tgeomfacelist*, int);

// A primitive to draw: an optional first vertex (the centre of a cut fan), then `count` vertices
// from `first` of one of the face list's vertex lists.
struct lowdriverprimitive {
    GXPrimitive type;
    lowdriververtexat vertex;
    int centre; // -1 for none
    int first;
    int count;

    int nbvertex() const { return count + (centre >= 0 ? 1 : 0); }

    template <class F> void forvertices(const kq_tgeomfacelist* facelist, F visit) const
    {
        if (centre >= 0) visit(vertex(facelist, centre));
        for (int i = first; i < first + count; ++i) visit(vertex(facelist, i));
    }
};

// A fan of `count` vertices from `first`: one primitive, or pieces that each start again from
// the centre and the last vertex of the piece before.
template <class F> void lowdriver_fan(lowdriververtexat vertex, int first, int count, F emit)
{
    const int end = first + count;
    int next = first + std::min(count, LOWDRIVER_MAXPRIMITIVE);
    emit(lowdriverprimitive{GX_TRIANGLEFAN, vertex, -1, first, next - first});
    while (next < end) {
        const int from = next - 1;
        next = std::min(end, from + LOWDRIVER_MAXPRIMITIVE - 1);
        emit(lowdriverprimitive{GX_TRIANGLEFAN, vertex, first, from, next - from});
    }
}

// A strip: one primitive, or pieces of LOWDRIVER_STRIPSTEP triangles sharing two vertices.
template <class F> void lowdriver_strip(lowdriververtexat vertex, int first, int count, F emit)
{
    for (int offset = 0; offset == 0 || offset + 2 < count; offset += LOWDRIVER_STRIPSTEP)
        emit(lowdriverprimitive{GX_TRIANGLESTRIP, vertex, -1, first + offset,
                                std::min(count - offset, LOWDRIVER_STRIPSTEP + 2)});
}

// The fans (or strips) of a vertex list: each vertex whose flag is 0 starts one of its
// primitive count.
template <class F>
void lowdriver_runs(const kq_tgeomfacelist* facelist, int nbvertex, lowdriververtexat vertex,
                    int (*primitivecount)(const kq_tgeomfacelist*, int), bool fan, F emit)
{
    for (int i = 0; i < nbvertex;) {
        const int count = primitivecount(facelist, i);
        if (count == 0) {
            ++i;
            continue;
        }
        if (fan) lowdriver_fan(vertex, i, count, emit);
        else lowdriver_strip(vertex, i, count, emit);
        i += count;
    }
}

// Every primitive of a face list in order: its triangles, its fans, then its strips.
template <class F> void lowdriver_forprimitives(const kq_tgeomfacelist* facelist, F emit)
{
    const int triangles = kq_geom_facelistgetnbtriangle(facelist);
    for (int first = 0; first < triangles; first += LOWDRIVER_MAXPRIMITIVE)
        emit(lowdriverprimitive{GX_TRIANGLES, kq_geom_facelistgetindexedtriangle, -1, first,
                                std::min(triangles - first, LOWDRIVER_MAXPRIMITIVE)});
    lowdriver_runs(facelist, kq_geom_facelistgetnbfan(facelist), kq_geom_facelistgetindexedfan,
                   kq_geom_facelistgetfanprimitivecount, true, emit);
    lowdriver_runs(facelist, kq_geom_facelistgetnbstrip(facelist), kq_geom_facelistgetindexedstrip,
                   kq_geom_facelistgetstripprimitivecount, false, emit);
}

// ---- Building display lists -----------------------------------------------------------------

// The area display lists are recorded in, from MEM2.
struct lowdriverscratch {
    uint8_t* base;
    int size;
};

lowdriverscratch lowdriver_newscratch(int size)
{
    auto* base = static_cast<uint8_t*>(kq_lowmem::allocalign(size, LOWDRIVER_LISTALIGN));
    std::memset(base, 0, size);
    return {base, size};
}

void lowdriver_freescratch(lowdriverscratch& scratch)
{
    kq_lowmem::deallocalign(scratch.base);
    scratch = {};
}

// Bytes of the commands of a list of `nbprimitive` primitives and `nbvertex` vertices.
int64_t lowdriver_listbytes(int64_t nbprimitive, int64_t nbvertex, int vertexbytes)
{
    return nbprimitive * LOWDRIVER_PRIMITIVEHEADER + nbvertex * vertexbytes;
}

// Records what `commands` sends, `bytes` bytes, into the scratch area (grown first when they do
// not fit) and keeps the list in a new 32-byte aligned block; false for an empty list.
template <class F> bool lowdriver_record(lowdriverscratch& scratch, int64_t bytes, kq_tlowdrivergeom* record, F commands)
{
    const int64_t padded = (bytes + LOWDRIVER_LISTALIGN - 1) / LOWDRIVER_LISTALIGN * LOWDRIVER_LISTALIGN;
    if (bytes == 0 || padded > LOWDRIVER_MAXLIST) return false;
    if (padded > scratch.size) {
        lowdriver_freescratch(scratch);
        scratch = lowdriver_newscratch(static_cast<int>(padded));
    }
    GXBeginDisplayList(scratch.base, static_cast<uint32_t>(scratch.size));
    commands();
    const uint32_t size = GXEndDisplayList();
    if (size == 0) return false;
    record->size = static_cast<int>(size);
    record->pointer = kq_lowmem::allocalign(size + LOWDRIVER_LISTALIGN, LOWDRIVER_LISTALIGN);
    std::memset(record->pointer, 0, size + LOWDRIVER_LISTALIGN);
    std::memcpy(record->pointer, scratch.base, size);
    return true;
}

kq_tlowdrivergeom* lowdriver_newrecord()
{
    return static_cast<kq_tlowdrivergeom*>(kq_mem_clearallocdebug(sizeof(kq_tlowdrivergeom), LOWDRIVER_SOURCE, __LINE__));
}

kq_txarray* lowdriver_newarray(int cellsize, int count)
{
    kq_txarray* array = kq_xarray_newarraydebug(cellsize, LOWDRIVER_SOURCE, __LINE__);
    kq_xarray_insertblockdebug(array, 0, count, LOWDRIVER_SOURCE, __LINE__);
    return array;
}

template <class T> T* lowdriver_cells(const kq_txarray* array) { return static_cast<T*>(kq_xarray_getptrcell(array)); }

void lowdriver_freearray(kq_txarray*& array)
{
    kq_xarray_freedebug(array, LOWDRIVER_SOURCE, __LINE__);
    array = nullptr;
}

void lowdriver_freerecord(kq_tlowdrivergeom* record)
{
    while (record) {
        kq_tlowdrivergeom* next = record->next;
        if (record->pointer) kq_lowmem::deallocalign(record->pointer);
        for (kq_txarray** array : {&record->vertexarray, &record->colorarray, &record->texmaparray,
                                   &record->vertexpointer, &record->colorpointer, &record->texmappointer})
            lowdriver_freearray(*array);
        kq_mem_deallocdebug(record, LOWDRIVER_SOURCE, __LINE__);
        record = next;
    }
}

// A static face list: its vertices inside the list. Null for a face list without vertices.
kq_tlowdrivergeom* lowdriver_buildstatic(lowdriverscratch& scratch, const kq_tgeomfacelist* facelist)
{
    const auto alpha = static_cast<uint8_t>(kq_float_toint(kq_geom_facelistgetalpha(facelist)));
    int64_t nbprimitive = 0, nbvertex = 0;
    lowdriver_forprimitives(facelist, [&](const lowdriverprimitive& primitive) {
        ++nbprimitive;
        nbvertex += primitive.nbvertex();
    });
    kq_tlowdrivergeom* record = lowdriver_newrecord();
    const int64_t bytes = lowdriver_listbytes(nbprimitive, nbvertex, LOWDRIVER_DIRECTVERTEX);
    const bool recorded = lowdriver_record(scratch, bytes, record, [&] {
        lowdriver_forprimitives(facelist, [&](const lowdriverprimitive& primitive) {
            GXBegin(primitive.type, GX_VTXFMT0, static_cast<uint16_t>(primitive.nbvertex()));
            primitive.forvertices(facelist, [&](const kq_tgeomvertex* vertex) {
                float x, y, z, r, g, b, u, v;
                kq_geom_vertexgetpos(vertex, &x, &y, &z);
                kq_geom_vertexgetcolor(vertex, &r, &g, &b);
                kq_geom_vertexgetcoordmap(vertex, &u, &v);
                kq_lowdriver_render3dsendvertex(x, y, z, r, g, b, alpha, u, v);
            });
            GXEnd();
        });
    });
    if (recorded) return record;
    lowdriver_freerecord(record);
    return nullptr;
}

// The six arrays of a dynamic part of `count` vertices, from MEM1.
void lowdriver_newarrays(kq_tlowdrivergeom* record, int count)
{
    kq_lowdriverheapscope mem1(ptr_tlowdriverglobal->heapmem1);
    record->vertexarray = lowdriver_newarray(sizeof(kq_tlowdriververtex), count);
    record->colorarray = lowdriver_newarray(sizeof(kq_tlowdrivercolor), count);
    record->texmaparray = lowdriver_newarray(sizeof(kq_tlowdrivertexmap), count);
    record->vertexpointer = lowdriver_newarray(sizeof(float*), count);
    record->colorpointer = lowdriver_newarray(sizeof(uint8_t*), 2 * count);
    record->texmappointer = lowdriver_newarray(sizeof(float*), count);
}

// Entry k of a dynamic part's arrays, from the vertex; false when the vertex does not lead into
// its object's live arrays.
bool lowdriver_fillentry(kq_tlowdrivergeom* record, int k, const kq_tgeommesh* mesh, const kq_tgeomvertex* vertex,
                         uint8_t alpha)
{
    float* position = kq_geom_vertexgetpospointer(mesh, vertex);
    uint8_t* facecolor = kq_geom_vertexgetfacecolorpointer(mesh, vertex);
    uint8_t* color = kq_geom_vertexgetcolorpointer(mesh, vertex);
    float* coordinates = kq_geom_vertexgetcoordmappointer(mesh, vertex);
    const int channel = kq_geom_vertexgetchannel(vertex);
    if (!position || !facecolor || !color || !coordinates || channel < 0 || channel > 3) return false;
    float x, y, z, r, g, b, u, v;
    kq_geom_vertexgetpos(vertex, &x, &y, &z);
    kq_geom_vertexgetcolor(vertex, &r, &g, &b);
    kq_geom_vertexgetcoordmap(vertex, &u, &v);
    auto byte = [](float value) { return static_cast<uint8_t>(kq_float_toint(value)); };
    lowdriver_cells<kq_tlowdriververtex>(record->vertexarray)[k] = {x, y, z};
    lowdriver_cells<kq_tlowdrivercolor>(record->colorarray)[k] = {byte(r), byte(g), byte(b), alpha};
    lowdriver_cells<kq_tlowdrivertexmap>(record->texmaparray)[k] = {u * KQ_LOWDRIVER_TEXELSCALE,
                                                                    v * KQ_LOWDRIVER_TEXELSCALE};
    lowdriver_cells<float*>(record->vertexpointer)[k] = position;
    lowdriver_cells<uint8_t*>(record->colorpointer)[2 * k] = facecolor;
    lowdriver_cells<uint8_t*>(record->colorpointer)[2 * k + 1] = color;
    lowdriver_cells<float*>(record->texmappointer)[k] = coordinates + channel;
    return true;
}

// One part of a dynamic face list: primitives `skip` to `skip + nbprimitive - 1` of its
// sequence, `count` vertices in all. Null when a vertex does not lead into its object's arrays.
kq_tlowdrivergeom* lowdriver_builddynamicpart(lowdriverscratch& scratch, const kq_tgeommesh* mesh,
                                              const kq_tgeomfacelist* facelist, int skip, int nbprimitive, int count)
{
    const auto alpha = static_cast<uint8_t>(kq_float_toint(kq_geom_facelistgetalpha(facelist)));
    kq_tlowdrivergeom* record = lowdriver_newrecord();
    lowdriver_newarrays(record, count);
    bool resolved = true;
    const int64_t bytes = lowdriver_listbytes(nbprimitive, count, LOWDRIVER_INDEXEDVERTEX);
    const bool recorded = lowdriver_record(scratch, bytes, record, [&] {
        int primitiveindex = 0, k = 0;
        lowdriver_forprimitives(facelist, [&](const lowdriverprimitive& primitive) {
            const int index = primitiveindex++;
            if (index < skip || index >= skip + nbprimitive) return;
            GXBegin(primitive.type, GX_VTXFMT0, static_cast<uint16_t>(primitive.nbvertex()));
            primitive.forvertices(facelist, [&](const kq_tgeomvertex* vertex) {
                resolved = lowdriver_fillentry(record, k, mesh, vertex, alpha) && resolved;
                const auto entry = static_cast<uint16_t>(k++);
                GXPosition1x16(entry);
                GXColor1x16(entry);
                GXTexCoord1x16(entry);
            });
            GXEnd();
        });
    });
    if (recorded && resolved) return record;
    lowdriver_freerecord(record);
    return nullptr;
}

// A dynamic face list: parts of whole primitives, each of at most 65,536 vertices.
kq_tlowdrivergeom* lowdriver_builddynamic(lowdriverscratch& scratch, const kq_tgeommesh* mesh,
                                          const kq_tgeomfacelist* facelist)
{
    kq_tlowdrivergeom* first = nullptr;
    kq_tlowdrivergeom** link = &first;
    for (int skip = 0;;) {
        int primitiveindex = 0, nbprimitive = 0, count = 0;
        bool full = false;
        lowdriver_forprimitives(facelist, [&](const lowdriverprimitive& primitive) {
            if (primitiveindex++ < skip || full) return;
            full = count + primitive.nbvertex() > LOWDRIVER_MAXINDEXED;
            if (full) return;
            count += primitive.nbvertex();
            ++nbprimitive;
        });
        if (nbprimitive == 0) return first;
        *link = lowdriver_builddynamicpart(scratch, mesh, facelist, skip, nbprimitive, count);
        if (!*link) {
            lowdriver_freerecord(first);
            return nullptr;
        }
        link = &(*link)->next;
        skip += nbprimitive;
    }
}

// ---- Loading and unloading ------------------------------------------------------------------

using lowdriverobjectkind = int (*)(const kq_tobj3d*);

// The scene's geometry, built when it has none and linked to it when it has; detached from the
// scene, whose display lists now own it. A geometry that does not match its scene is left with
// the scene and nothing is loaded.
kq_tgeom* lowdriver_takegeometry(kq_tscn3d* scene)
{
    kq_tgeom* geometry = kq_scn3d_getgeom(scene);
    if (!geometry) geometry = kq_geom_new(scene, 2);
    else if (!kq_geom_updatescn3d(geometry, scene)) return nullptr;
    if (geometry) kq_scn3d_setgeom(scene, nullptr);
    return geometry;
}

template <class F> void* lowdriver_load(kq_tscn3d* scene, lowdriverobjectkind kind, F build)
{
    kq_lowdriverheapscope mem2(ptr_tlowdriverglobal->heapmem2);
    kq_tgeom* geometry = lowdriver_takegeometry(scene);
    if (!geometry) return nullptr;
    lowdriverscratch scratch = lowdriver_newscratch(LOWDRIVER_SCRATCHSIZE);
    for (int m = 0; m < kq_geom_getnbmesh(geometry); ++m) {
        kq_tgeommesh* mesh = kq_geom_getindexedmesh(geometry, m);
        if (!kind(kq_geom_meshgetobj3d(mesh))) continue;
        for (int f = 0; f < kq_geom_meshgetnbfacelist(mesh); ++f) {
            kq_tgeomfacelist* facelist = kq_geom_meshgetindexedfacelist(mesh, f);
            kq_geom_facelistsettrianglepointer(facelist, build(scratch, mesh, facelist));
        }
        kq_geom_meshfreevertex(mesh);
    }
    lowdriver_freescratch(scratch);
    return geometry;
}

// Every face list's display lists go, whatever its object is now, then the geometry: once the
// graphics unit is done with every list and array it was sent.
int lowdriver_unload(void* handle)
{
    GXDrawDone();
    auto* geometry = static_cast<kq_tgeom*>(handle);
    for (int m = 0; m < kq_geom_getnbmesh(geometry); ++m) {
        kq_tgeommesh* mesh = kq_geom_getindexedmesh(geometry, m);
        for (int f = 0; f < kq_geom_meshgetnbfacelist(mesh); ++f) {
            kq_tgeomfacelist* facelist = kq_geom_meshgetindexedfacelist(mesh, f);
            lowdriver_freerecord(static_cast<kq_tlowdrivergeom*>(kq_geom_facelistgettrianglepointer(facelist)));
            kq_geom_facelistsettrianglepointer(facelist, nullptr);
        }
    }
    kq_geom_free(geometry);
    return 0;
}

// ---- Drawing --------------------------------------------------------------------------------

void lowdriver_countmesh(const kq_tgeommesh* mesh)
{
    kq_profile_addelementcount(KQ_PROFILE_NBFACEFAN, kq_geom_meshgetnbface(mesh));
    kq_profile_addelementcount(KQ_PROFILE_NBTRIANGLE, kq_geom_meshgetnbtriangle(mesh));
}

// The object's points into the graphics unit's eye space: its camera matrix and position, then
// the flip of y and z of the frame's camera matrix.
void lowdriver_loadobjectmatrix(kq_tobj3d* object)
{
    const float* m = kq_obj3d_getmatrix(object)->m;
    float px, py, pz;
    kq_obj3d_getposdst(object, &px, &py, &pz);
    const Mtx matrix = {{m[0], m[1], m[2], px}, {-m[3], -m[4], -m[5], -py}, {-m[6], -m[7], -m[8], -pz}};
    GXLoadPosMtxImm(matrix, GX_PNMTX0);
}

bool lowdriver_gouraud(int render) { return (render >= 7 && render <= 11) || (render >= 19 && render <= 25); }

// A dynamic part's arrays from the scene's current values: positions always, colours in the
// Gouraud modes (vertex colour times face colour), texture coordinates when they changed.
void lowdriver_refresh(kq_tlowdrivergeom* record, bool gouraud, bool coordinates)
{
    const int count = kq_xarray_getnbcell(record->vertexarray);
    auto* vertices = lowdriver_cells<kq_tlowdriververtex>(record->vertexarray);
    float* const* positions = lowdriver_cells<float*>(record->vertexpointer);
    for (int k = 0; k < count; ++k) std::memcpy(&vertices[k], positions[k], sizeof vertices[k]);
    if (gouraud) {
        auto* colors = lowdriver_cells<kq_tlowdrivercolor>(record->colorarray);
        uint8_t* const* sources = lowdriver_cells<uint8_t*>(record->colorpointer);
        for (int k = 0; k < count; ++k) {
            const uint8_t* face = sources[2 * k];
            const uint8_t* lit = sources[2 * k + 1];
            colors[k].r = static_cast<uint8_t>((lit[1] * face[1]) >> 8);
            colors[k].g = static_cast<uint8_t>((lit[2] * face[2]) >> 8);
            colors[k].b = static_cast<uint8_t>((lit[3] * face[3]) >> 8);
        }
    }
    if (coordinates) {
        auto* texmaps = lowdriver_cells<kq_tlowdrivertexmap>(record->texmaparray);
        float* const* sources = lowdriver_cells<float*>(record->texmappointer);
        for (int k = 0; k < count; ++k)
            texmaps[k] = {sources[k][0] * KQ_LOWDRIVER_TEXELSCALE, sources[k][4] * KQ_LOWDRIVER_TEXELSCALE};
    }
}

void lowdriver_setvertexinput(GXAttrType type)
{
    for (GXAttr attr : {GX_VA_POS, GX_VA_CLR0, GX_VA_TEX0}) GXSetVtxDesc(attr, type);
}

// A dynamic mesh's face lists, each with its arrays refreshed once the graphics unit has drawn
// their last draw (it may still read them: the mesh's draw sync sent after it), then a draw sync
// that marks this draw. The unit goes on with the rest of the frame meanwhile.
void lowdriver_drawdynamicmesh(kq_tgeommesh* mesh, bool coordinates)
{
    const uint16_t token = kq_lowdriver_nextdrawsync();
    bool drawn = false;
    for (int f = 0; f < kq_geom_meshgetnbfacelist(mesh); ++f) {
        kq_tgeomfacelist* facelist = kq_geom_meshgetindexedfacelist(mesh, f);
        auto* record = static_cast<kq_tlowdrivergeom*>(kq_geom_facelistgettrianglepointer(facelist));
        if (!record) continue;
        kq_geom_facelistshader(facelist);
        const bool gouraud = lowdriver_gouraud(kq_geom_facelistgetrender(facelist));
        for (; record; record = record->next) {
            GXHostWaitDrawSync(record->drawsync);
            lowdriver_refresh(record, gouraud, coordinates);
            GXSetArray(GX_VA_POS, kq_xarray_getptrcell(record->vertexarray), sizeof(kq_tlowdriververtex));
            GXSetArray(GX_VA_CLR0, kq_xarray_getptrcell(record->colorarray), sizeof(kq_tlowdrivercolor));
            GXSetArray(GX_VA_TEX0, kq_xarray_getptrcell(record->texmaparray), sizeof(kq_tlowdrivertexmap));
            GXCallDisplayList(record->pointer, static_cast<uint32_t>(record->size));
            record->drawsync = token;
            drawn = true;
        }
    }
    if (drawn) kq_lowdriver_senddrawsync();
}

} // namespace

void* kq_lowdriver_render3dloadstaticgeom(kq_tscn3d* scene)
{
    return lowdriver_load(scene, kq_obj3d_isstaticgeom,
                          [](lowdriverscratch& scratch, const kq_tgeommesh*, const kq_tgeomfacelist* facelist) {
                              return lowdriver_buildstatic(scratch, facelist);
                          });
}

void* kq_lowdriver_render3dloaddynamicgeom(kq_tscn3d* scene)
{
    return lowdriver_load(scene, kq_obj3d_isdynamicgeom, lowdriver_builddynamic);
}

namespace {

// The faces that turn away from the camera; the other way round for a mirror image.
GXCullMode lowdriver_cullmode() { return ptr_teng3d->mirrored ? GX_CULL_BACK : GX_CULL_FRONT; }

} // namespace

int kq_lowdriver_render3dunloadstaticgeom(void* geometry) { return lowdriver_unload(geometry); }
int kq_lowdriver_render3dunloaddynamicgeom(void* geometry) { return lowdriver_unload(geometry); }

int kq_lowdriver_render3ddrawstaticgeom(void* handle)
{
    auto* geometry = static_cast<kq_tgeom*>(handle);
    GXSetCullMode(lowdriver_cullmode());
    for (int m = 0; m < kq_geom_getnbmesh(geometry); ++m) {
        kq_tgeommesh* mesh = kq_geom_getindexedmesh(geometry, m);
        kq_tobj3d* object = kq_geom_meshgetobj3d(mesh);
        if (!kq_obj3d_isstaticgeom(object) || kq_obj3d_ishided(object) || kq_obj3d_isdynamiclightset(object) ||
            !kq_obj3d_isdisplay(object))
            continue;
        lowdriver_countmesh(mesh);
        lowdriver_loadobjectmatrix(object);
        for (int f = 0; f < kq_geom_meshgetnbfacelist(mesh); ++f) {
            kq_tgeomfacelist* facelist = kq_geom_meshgetindexedfacelist(mesh, f);
            auto* record = static_cast<kq_tlowdrivergeom*>(kq_geom_facelistgettrianglepointer(facelist));
            if (!record) continue;
            kq_geom_facelistshader(facelist);
            GXCallDisplayList(record->pointer, static_cast<uint32_t>(record->size));
        }
    }
    GXSetCullMode(GX_CULL_NONE);
    GXLoadPosMtxImm(KQ_LOWDRIVER_CAMERAMTX, GX_PNMTX0);
    return 0;
}

int kq_lowdriver_render3ddrawdynamicgeom(void* handle)
{
    auto* geometry = static_cast<kq_tgeom*>(handle);
    GXInvalidateVtxCache();
    GXSetCullMode(lowdriver_cullmode());
    lowdriver_setvertexinput(GX_INDEX16);
    for (int m = 0; m < kq_geom_getnbmesh(geometry); ++m) {
        kq_tgeommesh* mesh = kq_geom_getindexedmesh(geometry, m);
        kq_tobj3d* object = kq_geom_meshgetobj3d(mesh);
        if (!kq_obj3d_isdynamicgeom(object) || kq_obj3d_ishided(object) || !kq_obj3d_isdisplay(object)) continue;
        lowdriver_countmesh(mesh);
        lowdriver_drawdynamicmesh(mesh, kq_obj3d_isdynamicuvset(object) != 0);
    }
    lowdriver_setvertexinput(GX_DIRECT);
    GXSetCullMode(GX_CULL_NONE);
    return 0;
}
