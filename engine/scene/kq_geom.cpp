// Hardware geometry: building it from a scene's faces, linking it to its scene, releasing it, and
// the accessors through which the display-list back end reads meshes, face lists and vertices.
#include "engine/scene/kq_geom.h"

#include <algorithm>

#include "engine/core/kq_mem.h"
#include "engine/core/kq_xarray.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/kernel/kq_driver.h"
#include "engine/scene/kq_geom_internal.h"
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


// ---- Building --------------------------------------------------------------------------------

enum : int {
    GEOM_TRIANGLELIST = 1,
    GEOM_TRIANGLEFAN = 2,
    GEOM_TRIANGLESTRIP = 3,
    GEOM_FANANDSTRIP = 4,
};
// Render mode of wireframe face lists.
constexpr int GEOM_WIRE = 1;
// Faces up to this many corners go to strips in the fan-and-strip mode, larger ones to fans.
constexpr int GEOM_MAXSTRIPCORNERS = 4;

// The build's state; the vertices of the face list being built gather here until it closes.
struct geombuild {
    kq_tscn3d* scene;
    int mode;
    bool wireframe;
    kq_tgeomstripbuilder strips;
    std::vector<kq_tgeomvertex> triangle;
    std::vector<kq_tgeomvertex> fan;
    std::vector<kq_tgeomvertex> strip;
};

// The module's state: while it is installed, the build keeps its vertex lists and strip builder
// from one build to the next, so that rebuilding a scene's geometry reuses memory already touched
// instead of faulting in fresh pages.
struct geomglobal {
    geombuild* build; // null when the module is not installed: each build then has its own
};
geomglobal geom_global{};

// The render modes whose corners carry their lit colour.
bool geom_litrender(int render) { return (render >= 7 && render <= 11) || (render >= 19 && render <= 25); }

// A face being emitted in one channel into a face list of that render mode, with the face's
// colour read once for all its corners.
struct geomface {
    kq_tobj3d* object;
    int face, channel, render;
    float r, g, b;
};

// Corner k of the face as a vertex of its face list.
kq_tgeomvertex geom_vertex(const geomface& source, int corner)
{
    kq_tobj3d* object = source.object;
    kq_tgeomvertex vertex{};
    vertex.faceindex = source.face;
    vertex.pointfaceindex = corner;
    vertex.pointindex = kq_obj3d_getpointfaceindex(object, source.face, corner);
    vertex.channel = source.channel;
    kq_obj3d_getpointsrc3d(object, vertex.pointindex, &vertex.x, &vertex.y, &vertex.z);
    vertex.r = source.r;
    vertex.g = source.g;
    vertex.b = source.b;
    if (source.render == GEOM_WIRE) return vertex;
    kq_obj3d_getpointfacecoordmap(object, source.face, source.channel, corner, &vertex.u, &vertex.v);
    if (geom_litrender(source.render)) {
        int32_t la = 0, lr = 0, lg = 0, lb = 0;
        kq_obj3d_getpointfacecolor(object, source.face, corner, &la, &lr, &lg, &lb);
        vertex.r = float(lr) * vertex.r * 0.00390625f;
        vertex.g = float(lg) * vertex.g * 0.00390625f;
        vertex.b = float(lb) * vertex.b * 0.00390625f;
    }
    return vertex;
}

void geom_emitfan(std::vector<kq_tgeomvertex>* list, const geomface& source, int corners)
{
    for (int k = 0; k < corners; ++k) {
        list->push_back(geom_vertex(source, k));
        list->back().flag = k == 0 ? 0 : 1;
    }
}

enum class geomemission { none, triangles, fan, strips };

// How a face's vertices go to a face list: separate triangles, one fan, or triangles for the strip
// builder, by the list's render mode, the build's mode and the face's corner count.
geomemission geom_emission(int mode, int render, int corners)
{
    if (render == GEOM_WIRE || mode == GEOM_TRIANGLELIST) return geomemission::triangles;
    if (mode == GEOM_TRIANGLEFAN || (mode == GEOM_FANANDSTRIP && corners > GEOM_MAXSTRIPCORNERS))
        return geomemission::fan;
    if (mode == GEOM_TRIANGLESTRIP || mode == GEOM_FANANDSTRIP) return geomemission::strips;
    return geomemission::none;
}

// The face's vertices in the current face list. A face of fewer than three corners has none.
void geom_emitface(geombuild& build, const geomface& source)
{
    const int corners = kq_obj3d_getnbpointface(source.object, source.face);
    const geomemission emission = geom_emission(build.mode, source.render, corners);
    if (corners < 3 || emission == geomemission::none) return;
    if (emission == geomemission::fan) {
        geom_emitfan(corners == 3 ? &build.triangle : &build.fan, source, corners);
        return;
    }
    const kq_tgeomvertex first = geom_vertex(source, 0);
    for (int k = 2; k < corners; ++k) {
        kq_tgeomvertex triangle[3] = {first, geom_vertex(source, k - 1), geom_vertex(source, k)};
        if (emission == geomemission::strips) {
            kq_geom_stripbuilderadd(&build.strips, triangle[0], triangle[1], triangle[2]);
            continue;
        }
        for (int i = 0; i < 3; ++i) {
            triangle[i].flag = i == 0 ? 0 : 1;
            build.triangle.push_back(triangle[i]);
        }
    }
}

// Closing a face list writes its vertices; the lone strips of three of all but the object's last
// face list go to its triangles. A list left empty stays absent.
void geom_closefacelist(geombuild& build, kq_tgeomfacelist* facelist, bool last)
{
    kq_geom_stripbuilderflush(&build.strips, &build.triangle, &build.strip, !last);
    kq_geom_appendvertices(&facelist->triangle, build.triangle);
    kq_geom_appendvertices(&facelist->fan, build.fan);
    kq_geom_appendvertices(&facelist->strip, build.strip);
    build.triangle.clear();
    build.fan.clear();
    build.strip.clear();
}

// The face lists of one object: faces in face order, channel after channel, each joining the
// current face list while its render mode, material and alpha stay those of the list.
void geom_buildmesh(geombuild& build, kq_tgeom* geometry, int index, kq_tobj3d* object)
{
    kq_tgeommesh* mesh = kq_geom_appendmesh(geometry);
    mesh->obj3dindex = index;
    mesh->obj3d = object;
    mesh->nbface = kq_obj3d_getnbface(object);
    kq_tgeomfacelist* current = nullptr;
    for (int channel = 0; channel < KQ_OBJ3D_NBCHANNEL; ++channel) {
        for (int face = 0; face < mesh->nbface; ++face) {
            if (kq_obj3d_getfacenbchannel(object, face) < channel + 1) continue;
            mesh->nbtriangle += std::max(kq_obj3d_getnbpointface(object, face) - 2, 0);
            const int render = kq_obj3d_getfacerender(object, face, channel);
            const int material = kq_obj3d_getfacematerial(object, face, channel);
            int32_t a = 0, r = 0, g = 0, b = 0;
            kq_obj3d_getfacecolor(object, face, channel, &a, &r, &g, &b);
            if (!current || render != current->render || material != current->material3dindex ||
                float(a) != current->alpha) {
                if (current) geom_closefacelist(build, current, false);
                current = kq_geom_appendfacelist(mesh);
                current->render = build.wireframe ? GEOM_WIRE : render;
                current->material3dindex = material;
                current->material3d = kq_scn3d_getindexedmaterial3d(build.scene, material);
                current->alpha = float(a);
            }
            geom_emitface(build, {object, face, channel, current->render, float(r), float(g), float(b)});
        }
    }
    if (current) geom_closefacelist(build, current, true);
}

int geom_countstarts(const kq_txarray* list)
{
    int count = 0;
    for (int i = 0; i < kq_xarray_getnbcell(list); ++i) count += geom_cell<kq_tgeomvertex>(list, i)->flag == 0;
    return count;
}

// In the strip modes a mesh counts its primitives instead of its faces.
void geom_countprimitives(kq_tgeommesh* mesh)
{
    mesh->nbface = 0;
    for (int f = 0; f < kq_geom_meshgetnbfacelist(mesh); ++f) {
        const kq_tgeomfacelist* facelist = kq_geom_meshgetindexedfacelist(mesh, f);
        mesh->nbface += geom_countstarts(facelist->triangle) + geom_countstarts(facelist->fan) +
                        geom_countstarts(facelist->strip);
    }
}

// ---- Linking -----------------------------------------------------------------------------------

// Whether each vertex of the list leads to a corner of the object and a channel.
bool geom_listresolves(const kq_tgeommesh* mesh, const kq_txarray* list)
{
    for (int i = 0; i < kq_xarray_getnbcell(list); ++i) {
        const kq_tgeomvertex* vertex = geom_cell<kq_tgeomvertex>(list, i);
        if (!geom_pointface(mesh, vertex) || vertex->pointindex < 0 || vertex->pointindex >= mesh->obj3d->nbpoint ||
            vertex->channel < 0 || vertex->channel >= KQ_OBJ3D_NBCHANNEL)
            return false;
    }
    return true;
}

bool geom_linkfacelist(const kq_tgeommesh* mesh, kq_tgeomfacelist* facelist, kq_tscn3d* scene)
{
    facelist->material3d = kq_scn3d_getindexedmaterial3d(scene, facelist->material3dindex);
    return facelist->material3d && geom_listresolves(mesh, facelist->triangle) &&
           geom_listresolves(mesh, facelist->fan) && geom_listresolves(mesh, facelist->strip);
}

} // namespace

void kq_geom_appendvertices(kq_txarray** list, const std::vector<kq_tgeomvertex>& vertices)
{
    if (vertices.empty()) return;
    if (!*list) *list = kq_xarray_newarraydebug(sizeof(kq_tgeomvertex), GEOM_SOURCE, __LINE__);
    const int32_t count = kq_xarray_getnbcell(*list);
    auto* block = static_cast<kq_tgeomvertex*>(
        kq_xarray_insertblockdebug(*list, count, static_cast<int32_t>(vertices.size()), GEOM_SOURCE, __LINE__));
    std::copy(vertices.begin(), vertices.end(), block);
}

kq_tgeom* kq_geom_alloc()
{
    auto* geometry = static_cast<kq_tgeom*>(kq_mem_clearallocdebug(sizeof(kq_tgeom), GEOM_SOURCE, __LINE__));
    geometry->mesh = kq_xarray_newarraydebug(sizeof(kq_tgeommesh), GEOM_SOURCE, __LINE__);
    return geometry;
}

kq_tgeommesh* kq_geom_appendmesh(kq_tgeom* geometry)
{
    auto* mesh = static_cast<kq_tgeommesh*>(kq_xarray_insertcellenddebug(geometry->mesh, GEOM_SOURCE, __LINE__));
    *mesh = {};
    mesh->facelist = kq_xarray_newarraydebug(sizeof(kq_tgeomfacelist), GEOM_SOURCE, __LINE__);
    return mesh;
}

kq_tgeomfacelist* kq_geom_appendfacelist(kq_tgeommesh* mesh)
{
    auto* facelist = static_cast<kq_tgeomfacelist*>(kq_xarray_insertcellenddebug(mesh->facelist, GEOM_SOURCE, __LINE__));
    *facelist = {};
    facelist->owner = mesh->facelist;
    return facelist;
}

void kq_geom_install()
{
    if (geom_global.build == nullptr) geom_global.build = new geombuild{};
}

void kq_geom_uninstall()
{
    delete geom_global.build;
    geom_global.build = nullptr;
}

kq_tgeom* kq_geom_new(kq_tscn3d* scene, int mode)
{
    if (!scene || mode == 0) return nullptr;
    kq_tgeom* geometry = kq_geom_alloc();
    geometry->scn3d = scene;
    geombuild own{};
    geombuild& build = geom_global.build != nullptr ? *geom_global.build : own;
    build.scene = scene;
    build.mode = mode;
    build.wireframe = (kq_eng3d_getflag() & KQ_ENG3D_FLAG_WIREFRAME) != 0;
    kq_geom_stripbuilderstart(&build.strips, kq_eng3d_getweldingsize());
    for (int index = 0; index < kq_scn3d_getnbobj3d(scene); ++index) {
        kq_tobj3d* object = kq_scn3d_getindexedobj3d(scene, index);
        if (kq_obj3d_isstaticgeom(object) || kq_obj3d_isdynamicgeom(object)) geom_buildmesh(build, geometry, index, object);
    }
    if (mode == GEOM_TRIANGLESTRIP || mode == GEOM_FANANDSTRIP)
        for (int m = 0; m < kq_geom_getnbmesh(geometry); ++m) geom_countprimitives(kq_geom_getindexedmesh(geometry, m));
    return geometry;
}

// Records already linked keep their new pointers when a later one does not resolve.
int kq_geom_updatescn3d(kq_tgeom* geometry, kq_tscn3d* scene)
{
    if (!geometry || !scene) return 0;
    geometry->scn3d = scene;
    for (int m = 0; m < kq_geom_getnbmesh(geometry); ++m) {
        kq_tgeommesh* mesh = kq_geom_getindexedmesh(geometry, m);
        mesh->obj3d = kq_scn3d_getindexedobj3d(scene, mesh->obj3dindex);
        if (!mesh->obj3d) return 0;
        for (int f = 0; f < kq_geom_meshgetnbfacelist(mesh); ++f)
            if (!geom_linkfacelist(mesh, kq_geom_meshgetindexedfacelist(mesh, f), scene)) return 0;
    }
    return 1;
}

void kq_geom_freevertex(kq_tgeom* geometry)
{
    for (int m = 0; m < kq_geom_getnbmesh(geometry); ++m) kq_geom_meshfreevertex(kq_geom_getindexedmesh(geometry, m));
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

kq_tgeomfacelist* kq_geom_getnextfacelist(const kq_tgeomfacelist* facelist)
{
    return facelist ? static_cast<kq_tgeomfacelist*>(kq_xarray_getnextcell(facelist->owner, facelist)) : nullptr;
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

int kq_geom_facelistgettriangleprimitivecount(const kq_tgeomfacelist* facelist, int index)
{
    return facelist ? geom_primitivecount(facelist->triangle, index) : 0;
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
