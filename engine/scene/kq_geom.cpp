// Hardware geometry: linking it to its scene, releasing it, and the accessors through which the
// display-list back end reads meshes, face lists and vertices.
#include "engine/scene/kq_geom.h"

#include "engine/core/kq_mem.h"
#include "engine/core/kq_xarray.h"
#include "engine/kernel/kq_driver.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"

namespace {

constexpr char GEOM_SOURCE[] = "kq_geom";

template <class T> T* geom_cell(const kq_txarray* array, int index)
{
    return index >= 0 && index < kq_xarray_getnbcell(array) ? static_cast<T*>(kq_xarray_getcell(array, index, 0))
                                                             : nullptr;
}

void geom_freelist(kq_txarray*& list)
{
    kq_xarray_freedebug(list, GEOM_SOURCE, __LINE__);
    list = nullptr;
}

// The vertex count of the primitive starting at the index of a vertex list.
int geom_primitivecount(const kq_txarray* list, int index)
{
    const kq_tgeomvertex* first = geom_cell<kq_tgeomvertex>(list, index);
    if (!first || first->flag != 0) return 0;
    const int count = kq_xarray_getnbcell(list);
    int end = index + 1;
    while (end < count && geom_cell<kq_tgeomvertex>(list, end)->flag != 0) ++end;
    return end - index;
}

// The vertex's corner record in the mesh object's arrays, null when its indices lead outside them.
kq_tobj3dface* geom_face(const kq_tgeommesh* mesh, const kq_tgeomvertex* vertex)
{
    const kq_tobj3d* object = kq_geom_meshgetobj3d(mesh);
    if (!object || !vertex || !object->face || vertex->faceindex < 0 || vertex->faceindex >= object->nbface)
        return nullptr;
    return &object->face[vertex->faceindex];
}

kq_tobj3dpointface* geom_pointface(const kq_tgeommesh* mesh, const kq_tgeomvertex* vertex)
{
    const kq_tobj3dface* face = geom_face(mesh, vertex);
    if (!face || vertex->pointfaceindex < 0 || vertex->pointfaceindex >= face->nbpointface) return nullptr;
    const kq_tobj3d* object = mesh->obj3d;
    const int64_t index = int64_t{face->firstpointface} + vertex->pointfaceindex;
    if (!object->pointface || index < 0 || index >= object->nbpointface) return nullptr;
    return &object->pointface[index];
}

} // namespace

// Building a geometry from a scene's faces is the geometry builder's; until it is in the engine a
// scene has a geometry only when one is given to it.
kq_tgeom* kq_geom_new(kq_tscn3d*, int) { return nullptr; }

int kq_geom_updatescn3d(kq_tgeom* geometry, kq_tscn3d* scene)
{
    if (!geometry || !scene) return 0;
    geometry->scn3d = scene;
    for (int m = 0; m < kq_geom_getnbmesh(geometry); ++m) {
        kq_tgeommesh* mesh = kq_geom_getindexedmesh(geometry, m);
        mesh->obj3d = kq_scn3d_getindexedobj3d(scene, mesh->obj3dindex);
        if (!mesh->obj3d) return 0;
        for (int f = 0; f < kq_geom_meshgetnbfacelist(mesh); ++f) {
            kq_tgeomfacelist* facelist = kq_geom_meshgetindexedfacelist(mesh, f);
            facelist->material3d = kq_scn3d_getindexedmaterial3d(scene, facelist->material3dindex);
            if (!facelist->material3d) return 0;
        }
    }
    return 1;
}

void kq_geom_meshfreevertex(kq_tgeommesh* mesh)
{
    for (int f = 0; f < kq_geom_meshgetnbfacelist(mesh); ++f) {
        kq_tgeomfacelist* facelist = kq_geom_meshgetindexedfacelist(mesh, f);
        geom_freelist(facelist->triangle);
        geom_freelist(facelist->fan);
        geom_freelist(facelist->strip);
    }
}

void kq_geom_free(kq_tgeom* geometry)
{
    if (!geometry) return;
    for (int m = 0; m < kq_geom_getnbmesh(geometry); ++m) {
        kq_tgeommesh* mesh = kq_geom_getindexedmesh(geometry, m);
        kq_geom_meshfreevertex(mesh);
        geom_freelist(mesh->facelist);
    }
    geom_freelist(geometry->mesh);
    kq_mem_deallocdebug(geometry, GEOM_SOURCE, __LINE__);
}

int kq_geom_getnbmesh(const kq_tgeom* geometry) { return geometry ? kq_xarray_getnbcell(geometry->mesh) : 0; }

kq_tgeommesh* kq_geom_getindexedmesh(const kq_tgeom* geometry, int index)
{
    return geometry ? geom_cell<kq_tgeommesh>(geometry->mesh, index) : nullptr;
}

kq_tobj3d* kq_geom_meshgetobj3d(const kq_tgeommesh* mesh) { return mesh ? mesh->obj3d : nullptr; }
int kq_geom_meshgetnbface(const kq_tgeommesh* mesh) { return mesh ? mesh->nbface : 0; }
int kq_geom_meshgetnbtriangle(const kq_tgeommesh* mesh) { return mesh ? mesh->nbtriangle : 0; }
int kq_geom_meshgetnbfacelist(const kq_tgeommesh* mesh) { return mesh ? kq_xarray_getnbcell(mesh->facelist) : 0; }

kq_tgeomfacelist* kq_geom_meshgetindexedfacelist(const kq_tgeommesh* mesh, int index)
{
    return mesh ? geom_cell<kq_tgeomfacelist>(mesh->facelist, index) : nullptr;
}

int kq_geom_facelistgetrender(const kq_tgeomfacelist* facelist) { return facelist ? facelist->render : 0; }
float kq_geom_facelistgetalpha(const kq_tgeomfacelist* facelist) { return facelist ? facelist->alpha : 0.0f; }

int kq_geom_facelistgetnbtriangle(const kq_tgeomfacelist* facelist)
{
    return facelist ? kq_xarray_getnbcell(facelist->triangle) : 0;
}

int kq_geom_facelistgetnbfan(const kq_tgeomfacelist* facelist) { return facelist ? kq_xarray_getnbcell(facelist->fan) : 0; }

int kq_geom_facelistgetnbstrip(const kq_tgeomfacelist* facelist)
{
    return facelist ? kq_xarray_getnbcell(facelist->strip) : 0;
}

kq_tgeomvertex* kq_geom_facelistgetindexedtriangle(const kq_tgeomfacelist* facelist, int index)
{
    return facelist ? geom_cell<kq_tgeomvertex>(facelist->triangle, index) : nullptr;
}

kq_tgeomvertex* kq_geom_facelistgetindexedfan(const kq_tgeomfacelist* facelist, int index)
{
    return facelist ? geom_cell<kq_tgeomvertex>(facelist->fan, index) : nullptr;
}

kq_tgeomvertex* kq_geom_facelistgetindexedstrip(const kq_tgeomfacelist* facelist, int index)
{
    return facelist ? geom_cell<kq_tgeomvertex>(facelist->strip, index) : nullptr;
}

int kq_geom_facelistgetfanprimitivecount(const kq_tgeomfacelist* facelist, int index)
{
    return facelist ? geom_primitivecount(facelist->fan, index) : 0;
}

int kq_geom_facelistgetstripprimitivecount(const kq_tgeomfacelist* facelist, int index)
{
    return facelist ? geom_primitivecount(facelist->strip, index) : 0;
}

void* kq_geom_facelistgettrianglepointer(const kq_tgeomfacelist* facelist)
{
    return facelist ? facelist->trianglepointer : nullptr;
}

void kq_geom_facelistsettrianglepointer(kq_tgeomfacelist* facelist, void* handle)
{
    if (facelist) facelist->trianglepointer = handle;
}

void kq_geom_facelistshader(const kq_tgeomfacelist* facelist)
{
    kq_driver_render3dshader(facelist->material3d, kq_float_toint(facelist->alpha), facelist->render, 0);
}

int kq_geom_vertexgetflag(const kq_tgeomvertex* vertex) { return vertex ? vertex->flag : 0; }
int kq_geom_vertexgetchannel(const kq_tgeomvertex* vertex) { return vertex ? vertex->channel : 0; }

void kq_geom_vertexgetpos(const kq_tgeomvertex* vertex, float* x, float* y, float* z)
{
    *x = vertex ? vertex->x : 0.0f;
    *y = vertex ? vertex->y : 0.0f;
    *z = vertex ? vertex->z : 0.0f;
}

void kq_geom_vertexgetcolor(const kq_tgeomvertex* vertex, float* r, float* g, float* b)
{
    *r = vertex ? vertex->r : 0.0f;
    *g = vertex ? vertex->g : 0.0f;
    *b = vertex ? vertex->b : 0.0f;
}

void kq_geom_vertexgetcoordmap(const kq_tgeomvertex* vertex, float* u, float* v)
{
    *u = vertex ? vertex->u : 0.0f;
    *v = vertex ? vertex->v : 0.0f;
}

float* kq_geom_vertexgetpospointer(const kq_tgeommesh* mesh, const kq_tgeomvertex* vertex)
{
    const kq_tobj3d* object = kq_geom_meshgetobj3d(mesh);
    if (!object || !vertex || !object->pointdst3d || vertex->pointindex < 0 || vertex->pointindex >= object->nbpointdst)
        return nullptr;
    return &object->pointdst3d[vertex->pointindex].x;
}

uint8_t* kq_geom_vertexgetfacecolorpointer(const kq_tgeommesh* mesh, const kq_tgeomvertex* vertex)
{
    kq_tobj3dface* face = geom_face(mesh, vertex);
    return face ? face->color[0] : nullptr;
}

uint8_t* kq_geom_vertexgetcolorpointer(const kq_tgeommesh* mesh, const kq_tgeomvertex* vertex)
{
    kq_tobj3dpointface* corner = geom_pointface(mesh, vertex);
    return corner ? corner->colordst : nullptr;
}

float* kq_geom_vertexgetcoordmappointer(const kq_tgeommesh* mesh, const kq_tgeomvertex* vertex)
{
    kq_tobj3dpointface* corner = geom_pointface(mesh, vertex);
    return corner ? corner->u : nullptr;
}
