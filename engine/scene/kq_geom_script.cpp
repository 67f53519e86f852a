// Script bindings of the hardware geometry. Every binding that takes a record reports a null one
// and returns 0; the field accessors below exist for scripts only.
#include "engine/script/kq_zad_bind.h"
#include "engine/scene/kq_geom.h"

namespace {

constexpr char kq_bindingsource[] = "kq_geom";

// Dereferences the record unchecked, like the other helpers here: the table binds them with
// KQ_ZAD_BINDOBJECTAS, so a null record is reported before the call.
void* geom_getparentclass(kq_tgeom* geometry) { return geometry->parentclass; }

// A deleter handed over by a script must be a registered native function; none clears it.
int geom_setparentclass(kq_tgeom* geometry, void* parentclass, void* deleter)
{
    // The deleter is a raw address from the script, so it is checked before it is stored as a
    // hook. A refused one leaves both fields as they were; a null one skips the check and clears
    // the hook. The result is 0 in each case.
    if (deleter && !kq_zad_checkfunction(reinterpret_cast<kq_tpluginfunction>(deleter))) return 0;
    // Parent and hook are replaced as a pair, and the old hook is not called for the old parent.
    geometry->parentclass = parentclass;
    geometry->deleteclass = reinterpret_cast<kq_tparenthook>(deleter);
    return 0;
}

kq_tscn3d* geom_getscn3d(kq_tgeom* geometry) { return geometry->scn3d; }
// An index into the scene's objects, which is what the file keeps; kq_geom_updatescn3d turns it
// into the obj3d pointer.
int geom_meshgetnumobj3d(kq_tgeommesh* mesh) { return mesh->obj3dindex; }
int geom_facelistgetnummaterial3d(kq_tgeomfacelist* facelist) { return facelist->material3dindex; }
// The pointer is not stored in files: kq_geom_updatescn3d finds it again from material3dindex.
kq_tmaterial3d* geom_facelistgetmaterial3d(kq_tgeomfacelist* facelist) { return facelist->material3d; }
int geom_facelistgettriangleid(kq_tgeomfacelist* facelist) { return facelist->triangleid; }
int geom_facelistgetfanid(kq_tgeomfacelist* facelist) { return facelist->fanid; }
int geom_facelistgetstripid(kq_tgeomfacelist* facelist) { return facelist->stripid; }
void* geom_facelistgetfanpointer(kq_tgeomfacelist* facelist) { return facelist->fanpointer; }
void* geom_facelistgetstrippointer(kq_tgeomfacelist* facelist) { return facelist->strippointer; }
// The three indexes locate a corner. If face 7 uses points 12, 40 and 41, its second corner has
// faceindex 7, pointfaceindex 1 and pointindex 40.
int geom_vertexgetfaceindex(kq_tgeomvertex* vertex) { return vertex->faceindex; }
int geom_vertexgetpointfaceindex(kq_tgeomvertex* vertex) { return vertex->pointfaceindex; }
int geom_vertexgetpointindex(kq_tgeomvertex* vertex) { return vertex->pointindex; }

// Ids are plain numbers that go into the GEOM chunk, so a value set here survives a save and load,
// unlike the driver handles below.
void geom_facelistsettriangleid(kq_tgeomfacelist* facelist, int id) { facelist->triangleid = id; }
void geom_facelistsetfanid(kq_tgeomfacelist* facelist, int id) { facelist->fanid = id; }
void geom_facelistsetstripid(kq_tgeomfacelist* facelist, int id) { facelist->stripid = id; }
// Only overwrites the field. Neither this nor kq_geom_free releases the driver's object, so
// whoever replaces a handle has to deal with the old one first.
void geom_facelistsetfanpointer(kq_tgeomfacelist* facelist, void* handle) { facelist->fanpointer = handle; }
void geom_facelistsetstrippointer(kq_tgeomfacelist* facelist, void* handle) { facelist->strippointer = handle; }

// KQ_ZAD_BIND serves the functions that take no record: ginstall, loadchunck and load. The AS form
// gives a helper from above its kq_geom_ name. The object form also changes a case: a null
// geometry that a script passes to kq_geom_savechunck is reported and gives 0, where a C++ caller
// gets an empty chunk written.
const kq_tzadbinding kq_geom_bindings[] = {
    KQ_ZAD_BIND(kq_geom_ginstall),
    KQ_ZAD_BINDOBJECT(kq_geom_new),
    KQ_ZAD_BINDOBJECT(kq_geom_updatescn3d),
    KQ_ZAD_BINDOBJECT(kq_geom_free),
    KQ_ZAD_BINDOBJECT(kq_geom_freevertex),
    KQ_ZAD_BINDOBJECT(kq_geom_meshfreevertex),
    KQ_ZAD_BIND(kq_geom_loadchunck),
    KQ_ZAD_BINDOBJECT(kq_geom_savechunck),
    KQ_ZAD_BINDOBJECT(kq_geom_getnbmesh),
    KQ_ZAD_BINDOBJECT(kq_geom_getindexedmesh),
    KQ_ZAD_BINDOBJECT(kq_geom_meshgetobj3d),
    KQ_ZAD_BINDOBJECT(kq_geom_meshgetnbface),
    KQ_ZAD_BINDOBJECT(kq_geom_meshgetnbtriangle),
    KQ_ZAD_BINDOBJECT(kq_geom_meshgetnbfacelist),
    KQ_ZAD_BINDOBJECT(kq_geom_meshgetindexedfacelist),
    KQ_ZAD_BINDOBJECT(kq_geom_getnextfacelist),
    KQ_ZAD_BINDOBJECT(kq_geom_facelistgetrender),
    KQ_ZAD_BINDOBJECT(kq_geom_facelistgetalpha),
    KQ_ZAD_BINDOBJECT(kq_geom_facelistgetnbtriangle),
    KQ_ZAD_BINDOBJECT(kq_geom_facelistgetnbfan),
    KQ_ZAD_BINDOBJECT(kq_geom_facelistgetnbstrip),
    KQ_ZAD_BINDOBJECT(kq_geom_facelistgetindexedtriangle),
    KQ_ZAD_BINDOBJECT(kq_geom_facelistgetindexedfan),
    KQ_ZAD_BINDOBJECT(kq_geom_facelistgetindexedstrip),
    KQ_ZAD_BINDOBJECT(kq_geom_facelistgettriangleprimitivecount),
    KQ_ZAD_BINDOBJECT(kq_geom_facelistgetfanprimitivecount),
    KQ_ZAD_BINDOBJECT(kq_geom_facelistgetstripprimitivecount),
    KQ_ZAD_BINDOBJECT(kq_geom_facelistgettrianglepointer),
    KQ_ZAD_BINDOBJECT(kq_geom_facelistsettrianglepointer),
    KQ_ZAD_BINDOBJECT(kq_geom_facelistshader),
    KQ_ZAD_BINDOBJECT(kq_geom_vertexgetflag),
    KQ_ZAD_BINDOBJECT(kq_geom_vertexgetchannel),
    KQ_ZAD_BINDOBJECT(kq_geom_vertexgetpos),
    KQ_ZAD_BINDOBJECT(kq_geom_vertexgetcolor),
    KQ_ZAD_BINDOBJECT(kq_geom_vertexgetcoordmap),
    KQ_ZAD_BINDOBJECT(kq_geom_vertexgetpospointer),
    KQ_ZAD_BINDOBJECT(kq_geom_vertexgetfacecolorpointer),
    KQ_ZAD_BINDOBJECT(kq_geom_vertexgetcolorpointer),
    KQ_ZAD_BINDOBJECT(kq_geom_vertexgetcoordmappointer),
    KQ_ZAD_BINDOBJECTAS("kq_geom_getparentclass", geom_getparentclass),
    KQ_ZAD_BINDOBJECTAS("kq_geom_setparentclass", geom_setparentclass),
    KQ_ZAD_BIND(kq_geom_load),
    KQ_ZAD_BINDOBJECT(kq_geom_save),
    KQ_ZAD_BINDOBJECTAS("kq_geom_getscn3d", geom_getscn3d),
    KQ_ZAD_BINDOBJECTAS("kq_geom_meshgetnumobj3d", geom_meshgetnumobj3d),
    KQ_ZAD_BINDOBJECTAS("kq_geom_facelistgetnummaterial3d", geom_facelistgetnummaterial3d),
    KQ_ZAD_BINDOBJECTAS("kq_geom_facelistgetmaterial3d", geom_facelistgetmaterial3d),
    KQ_ZAD_BINDOBJECTAS("kq_geom_facelistgettriangleid", geom_facelistgettriangleid),
    KQ_ZAD_BINDOBJECTAS("kq_geom_facelistsettriangleid", geom_facelistsettriangleid),
    KQ_ZAD_BINDOBJECTAS("kq_geom_facelistgetfanid", geom_facelistgetfanid),
    KQ_ZAD_BINDOBJECTAS("kq_geom_facelistsetfanid", geom_facelistsetfanid),
    KQ_ZAD_BINDOBJECTAS("kq_geom_facelistgetstripid", geom_facelistgetstripid),
    KQ_ZAD_BINDOBJECTAS("kq_geom_facelistsetstripid", geom_facelistsetstripid),
    KQ_ZAD_BINDOBJECTAS("kq_geom_facelistgetfanpointer", geom_facelistgetfanpointer),
    KQ_ZAD_BINDOBJECTAS("kq_geom_facelistsetfanpointer", geom_facelistsetfanpointer),
    KQ_ZAD_BINDOBJECTAS("kq_geom_facelistgetstrippointer", geom_facelistgetstrippointer),
    KQ_ZAD_BINDOBJECTAS("kq_geom_facelistsetstrippointer", geom_facelistsetstrippointer),
    KQ_ZAD_BINDOBJECTAS("kq_geom_vertexgetfaceindex", geom_vertexgetfaceindex),
    KQ_ZAD_BINDOBJECTAS("kq_geom_vertexgetpointfaceindex", geom_vertexgetpointfaceindex),
    KQ_ZAD_BINDOBJECTAS("kq_geom_vertexgetpointindex", geom_vertexgetpointindex),
};

} // namespace

// Hands the table to the given gel; the result is a constant 0, so it tells nothing about the
// registration.
int kq_geom_ginstall(kq_tgel* gel)
{
    // The table has static storage, so its entries stay valid after this returns.
    kq_zad_registerbindings(gel, kq_geom_bindings);
    return 0;
}
