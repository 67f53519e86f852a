// Hardware geometry in files: the "GEOM" chunk, which keeps indices and vertices only, and
// whole-file load and save.
#include "engine/core/kq_sys.h"
#include "engine/core/kq_xarray.h"
#include "engine/files/kq_chunckform.h"
#include "engine/scene/kq_geom.h"
#include "engine/scene/kq_geom_internal.h"

namespace {

// The smallest records a writer makes: a vertex, a face list without vertices, a mesh without
// face lists.
constexpr int GEOM_VERTEXBYTES = 52;
// Render mode, material index and alpha, then a count of 0 for each of the three vertex lists,
// then three ids: 36 bytes.
constexpr int GEOM_FACELISTBYTES = 4 + 4 + 4 + 3 * 4 + 3 * 4;
// Object index, face count, triangle count and a face-list count of 0: 16 bytes. A mesh count of
// 100 therefore needs at least 1600 bytes behind it.
constexpr int GEOM_MESHBYTES = 4 * 4;

// Reads values in turn inside the open "MESH" chunk; once one is missing, every later read gives
// 0 and the whole read fails.
struct geomreader {
    int handle;
    bool complete;
};

int32_t geom_readint(geomreader& reader)
{
    int value = 0;
    // The && stops further calls on the handle after the first short read, and complete does not
    // turn true again, so callers can test it once at the end. 4 is the byte count of a full int.
    reader.complete = reader.complete && kq_filechunck_readint(reader.handle, &value) == 4;
    return reader.complete ? value : 0;
}

float geom_readfloat(geomreader& reader)
{
    float value = 0.0f;
    reader.complete = reader.complete && kq_filechunck_readfloat(reader.handle, &value) == 4;
    return reader.complete ? value : 0.0f;
}

// A count of records of at least that many bytes each, which the bytes left must be able to hold.
int32_t geom_readcount(geomreader& reader, int recordbytes)
{
    const int32_t count = geom_readint(reader);
    // Tested before any caller allocates or loops by the count: 1000 vertices need 52000 bytes
    // left in the chunk. A refused count becomes 0 and marks the whole read as failed.
    reader.complete = reader.complete && kq_chunckform_validcount(reader.handle, count, recordbytes);
    return reader.complete ? count : 0;
}

void geom_readvertex(geomreader& reader, kq_tgeomvertex* vertex)
{
    // Same field order as geom_writevertices: five ints, then eight floats, 13 * 4 = 52 bytes. A
    // new field has to go into the loops here, the loops there and GEOM_VERTEXBYTES.
    for (int32_t* field : {&vertex->flag, &vertex->faceindex, &vertex->pointfaceindex, &vertex->pointindex,
                           &vertex->channel})
        *field = geom_readint(reader);
    for (float* field : {&vertex->x, &vertex->y, &vertex->z, &vertex->r, &vertex->g, &vertex->b, &vertex->u, &vertex->v})
        *field = geom_readfloat(reader);
}

// A stored count of vertices; a count of 0 leaves the list absent.
void geom_readvertices(geomreader& reader, kq_txarray** list)
{
    const int32_t count = geom_readcount(reader, GEOM_VERTEXBYTES);
    // A refused or unreadable count arrives here as 0 too, so it allocates nothing for this list.
    if (count == 0) return;
    *list = kq_xarray_newarraydebug(sizeof(kq_tgeomvertex), __FILE__, __LINE__);
    // One block for all vertices, so the loop fills them in place by plain indexing. If the data
    // ends midway, the remaining fields are set to 0 and kq_geom_loadchunck drops the geometry.
    auto* vertices = static_cast<kq_tgeomvertex*>(kq_xarray_insertblockdebug(*list, 0, count, __FILE__, __LINE__));
    for (int32_t i = 0; i < count; ++i) geom_readvertex(reader, &vertices[i]);
}

void geom_readfacelist(geomreader& reader, kq_tgeomfacelist* facelist)
{
    facelist->render = geom_readint(reader);
    facelist->material3dindex = geom_readint(reader);
    facelist->alpha = geom_readfloat(reader);
    // The vertex lists come before the ids, as geom_writefacelist lays them down. material3d and
    // the driver handles are not in the chunk and keep the zero of the appended face list.
    for (kq_txarray** list : {&facelist->triangle, &facelist->fan, &facelist->strip}) geom_readvertices(reader, list);
    for (int32_t* id : {&facelist->triangleid, &facelist->fanid, &facelist->stripid}) *id = geom_readint(reader);
}

void geom_readmesh(geomreader& reader, kq_tgeom* geometry)
{
    // Appended before it is filled, so the mesh already belongs to the geometry when a read fails,
    // and kq_geom_free releases it with the rest.
    kq_tgeommesh* mesh = kq_geom_appendmesh(geometry);
    mesh->obj3dindex = geom_readint(reader);
    mesh->nbface = geom_readint(reader);
    mesh->nbtriangle = geom_readint(reader);
    const int32_t count = geom_readcount(reader, GEOM_FACELISTBYTES);
    for (int32_t f = 0; f < count && reader.complete; ++f) geom_readfacelist(reader, kq_geom_appendfacelist(mesh));
}

// The meshes of the "MESH" chunk, none without one; false when the chunk holds less than it says.
bool geom_readmeshes(int handle, int end, kq_tgeom* geometry)
{
    if (kq_filechunck_openread(handle, end, "MESH", 0) < 0) return true;
    geomreader reader{handle, true};
    const int32_t count = geom_readcount(reader, GEOM_MESHBYTES);
    for (int32_t m = 0; m < count && reader.complete; ++m) geom_readmesh(reader, geometry);
    // Closed after a failed read as well, because kq_geom_loadchunck still has to close the GEOM
    // chunk around it.
    kq_filechunck_close(handle);
    return reader.complete;
}

void geom_writevertices(int handle, const kq_txarray* list)
{
    const int32_t count = kq_xarray_getnbcell(list);
    kq_filechunck_writeint(handle, count);
    for (int32_t i = 0; i < count; ++i) {
        const auto* vertex = static_cast<const kq_tgeomvertex*>(kq_xarray_getcell(list, i, 0));
        for (int32_t field : {vertex->flag, vertex->faceindex, vertex->pointfaceindex, vertex->pointindex, vertex->channel})
            kq_filechunck_writeint(handle, field);
        for (float field : {vertex->x, vertex->y, vertex->z, vertex->r, vertex->g, vertex->b, vertex->u, vertex->v})
            kq_filechunck_writefloat(handle, field);
    }
}

void geom_writefacelist(int handle, const kq_tgeomfacelist* facelist)
{
    kq_filechunck_writeint(handle, facelist->render);
    kq_filechunck_writeint(handle, facelist->material3dindex);
    kq_filechunck_writefloat(handle, facelist->alpha);
    for (const kq_txarray* list : {facelist->triangle, facelist->fan, facelist->strip}) geom_writevertices(handle, list);
    for (int32_t id : {facelist->triangleid, facelist->fanid, facelist->stripid}) kq_filechunck_writeint(handle, id);
}

void geom_writemesh(int handle, const kq_tgeommesh* mesh)
{
    kq_filechunck_writeint(handle, mesh->obj3dindex);
    kq_filechunck_writeint(handle, mesh->nbface);
    kq_filechunck_writeint(handle, mesh->nbtriangle);
    kq_filechunck_writeint(handle, kq_geom_meshgetnbfacelist(mesh));
    for (int f = 0; f < kq_geom_meshgetnbfacelist(mesh); ++f)
        geom_writefacelist(handle, kq_geom_meshgetindexedfacelist(mesh, f));
}

// Adapts kq_geom_savechunck, which returns nothing, to the int-returning writer handed to
// kq_chunckform_savefile; the result is a constant 0.
int geom_savechunckforfile(kq_tgeom* geometry, int handle)
{
    kq_geom_savechunck(geometry, handle);
    return 0;
}

} // namespace

kq_tgeom* kq_geom_loadchunck(int handle, int end, int start)
{
    if (!kq_chunckform_openread(handle, end, "GEOM", start, "kq_geom_loadchunck() error: [GEOM] not found!"))
        return nullptr;
    // The version and the pack setting are not used: every list is stored unpacked.
    int version = 0, pack = 0;
    kq_chunckform_readint(handle, end, "VERS", 0, &version);
    kq_tgeom* geometry = nullptr;
    // The value goes unused but the chunk has to be present: an empty GEOM chunk, as written for a
    // null geometry, stops here and loads as null again.
    if (kq_chunckform_readint(handle, end, "PACK", 0, &pack)) {
        geometry = kq_geom_alloc();
        if (!geom_readmeshes(handle, end, geometry)) {
            // Meshes read before the failure go too: the caller gets a whole geometry or null.
            kq_geom_free(geometry);
            geometry = nullptr;
        }
    }
    kq_filechunck_close(handle);
    return kq_chunckform_undamaged(handle, geometry, kq_geom_free);
}

void kq_geom_savechunck(kq_tgeom* geometry, int handle)
{
    kq_filechunck_openwrite(handle, "GEOM");
    if (geometry) {
        kq_chunckform_writeint(handle, "VERS", KQ_FILECHUNCK_ENGINEVERSION);
        // Must be written whatever its value, since the loader returns null without it.
        kq_chunckform_writeint(handle, "PACK", kq_sys_getpack());
        kq_filechunck_openwrite(handle, "MESH");
        kq_filechunck_writeint(handle, kq_geom_getnbmesh(geometry));
        for (int m = 0; m < kq_geom_getnbmesh(geometry); ++m) geom_writemesh(handle, kq_geom_getindexedmesh(geometry, m));
        kq_filechunck_close(handle);
    }
    kq_filechunck_close(handle);
}

kq_tgeom* kq_geom_load(const char* filename)
{
    return kq_chunckform_loadfile<kq_tgeom>(filename, kq_geom_loadchunck, nullptr);
}

int kq_geom_save(kq_tgeom* geometry, const char* filename)
{
    return kq_chunckform_savefile(geometry, filename, geom_savechunckforfile);
}
