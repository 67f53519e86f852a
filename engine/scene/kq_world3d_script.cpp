// Script names of the worlds. Every binding taking a world first reports a null one and gives 0.
#include "engine/core/kq_array.h"
#include "engine/core/kq_str.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/scene/kq_world3d_internal.h"
#include "engine/script/kq_zad_bind.h"

namespace {

// Gives scripts their access to worlds through one table of names, which the install function at
// the end registers on a gel. Engine functions that already fit are bound directly. The small
// functions here stand between where a second object needs a null test, or where a script reads or
// changes a record's fields. Entries of the OBJECT kind have their first argument tested before
// the call, so functions bound that way use it unchecked. No state is kept here: flags, portals
// and camera values are read from and written to the world's own records.
constexpr const char* kq_bindingsource = kq_world3dsource;

// A null second object is reported like a null world.
int world3d_getsectorindex(kq_tworld3d* world, kq_tworld3dsector* sector)
{
    // The binding has tested the world by now, so only the second object is left to test here.
    if (sector != nullptr) return kq_world3d_getsectorindex(world, sector);
    kq_geltools_error(kq_bindingsource, __LINE__);
    return 0;
}

int world3d_insertmaterial3d(kq_tworld3d* world, kq_tmaterial3d* material)
{
    // The engine takes the record over: it copies the fields into the world's list and frees the
    // record, unless the record already is one of the list's own. A script must go on with the
    // returned index and not with the material it passed in.
    if (material != nullptr) return kq_world3d_insertmaterial3d(world, material);
    kq_geltools_error(kq_bindingsource, __LINE__);
    return 0;
}

int world3d_getmaterial3dindex(kq_tworld3d* world, kq_tmaterial3d* material)
{
    // The index alone does not prove that the material belongs to the world.
    // kq_world3d_insertmaterial3d reads the record at that index back and compares pointers before
    // it relies on it.
    if (material != nullptr) return kq_world3d_getmaterial3dindex(world, material);
    kq_geltools_error(kq_bindingsource, __LINE__);
    return 0;
}

// A null world is ignored without a report.
int world3d_setname(kq_tworld3d* world, const char* name)
{
    // The table binds this one with KQ_ZAD_BINDAS, without the first-argument test of the OBJECT
    // form, so a null world does get as far as this call.
    kq_world3d_setname(world, name);
    return 0;
}

// Portals and occluders offered to scripts only; indexes outside the arrays answer -1 for an index,
// 0 or zeros otherwise.
int world3d_getnamedportal(kq_tworld3d* world, int sector, const char* name)
{
    // The first match wins when several portals hang on objects of the same name. A portal without
    // an object is passed over, so its index can only be reached by number.
    for (int p = 0; p < kq_world3d_getnbportal(world, sector); ++p) {
        const kq_tobj3d* object = kq_world3d_getportalname(world, sector, p);
        if (object != nullptr && kq_str_cmpcase(object->name, name) == 0) return p;
    }
    return -1;
}

int world3d_getportallink(kq_tworld3d* world, int sector, int portal)
{
    // Reads the stored target through world3d_portal and not world3d_validportal, so a script also
    // sees a link that is never followed. An answer of -1 can therefore mean a missing portal or a
    // portal that aims at -1.
    const kq_tworld3dportal* p = world3d_portal(world, sector, portal);
    return p != nullptr ? p->target : -1;
}

// Shared by lock and unlock. Indexes outside the arrays change nothing, and the two callers return
// 0 whether or not a portal was found.
void world3d_setportalflag(kq_tworld3d* world, int sector, int portal, bool on)
{
    kq_tworld3dportal* p = world3d_portal(world, sector, portal);
    if (p == nullptr) return;
    // Only the lock bit changes; the other bits of flags pass through both branches as they were.
    p->flags = on ? p->flags | KQ_WORLD3DPORTAL_LOCKED : p->flags & ~KQ_WORLD3DPORTAL_LOCKED;
}

int world3d_lockportal(kq_tworld3d* world, int sector, int portal)
{
    world3d_setportalflag(world, sector, portal, true);
    return 0;
}

int world3d_unlockportal(kq_tworld3d* world, int sector, int portal)
{
    world3d_setportalflag(world, sector, portal, false);
    return 0;
}

int world3d_isportallocked(kq_tworld3d* world, int sector, int portal)
{
    const kq_tworld3dportal* p = world3d_portal(world, sector, portal);
    // The null test must stay first, since && then keeps flags from being read through a null
    // portal. The masked bit is turned into exactly 1 or 0 for the script.
    return p != nullptr && (p->flags & KQ_WORLD3DPORTAL_LOCKED) != 0 ? 1 : 0;
}

int world3d_getsectorlastportalparam(kq_tworld3d* world, int sector, float* x, float* y, float* z, float* radius)
{
    const kq_tworld3dsector* s = world3d_sector(world, sector);
    // An empty record stands in for an unknown sector, so the four outputs are written in either
    // case and the script never reads stale values. The values are the same window that
    // world3d_sectorvisible tests against, where a radius of 0 means that no window limits the
    // view.
    const kq_tworld3dsector none{};
    const kq_tworld3dsector& window = s != nullptr ? *s : none;
    *x = window.windowx, *y = window.windowy, *z = window.windowz, *radius = window.windowradius;
    return 0;
}

float world3d_getoccluderradius(kq_tworld3d* world, int sector, int occluder)
{
    const kq_tworld3doccluder* o = world3d_occluder(world, sector, occluder);
    return o != nullptr ? o->radius : 0.0f;
}

int world3d_getoccludersize(kq_tworld3d* world, int sector, int occluder, float* x, float* y, float* z)
{
    const kq_tworld3doccluder* o = world3d_occluder(world, sector, occluder);
    *x = o != nullptr ? o->sizex : 0.0f;
    *y = o != nullptr ? o->sizey : 0.0f;
    *z = o != nullptr ? o->sizez : 0.0f;
    return 0;
}

// Reads the world without a null test, which the bindings of its callers have done. Called from
// elsewhere, it needs a world that exists.
int world3d_isflag(kq_tworld3d* world, uint32_t flag) { return (world->flags & flag) != 0 ? 1 : 0; }
int world3d_isinstalled(kq_tworld3d* world) { return world3d_isflag(world, KQ_WORLD3D_INSTALLED); }
int world3d_ismaterial3dinstalled(kq_tworld3d* world) { return world3d_isflag(world, KQ_WORLD3D_MATERIALINSTALLED); }

// The geometry flags read and set the other way round: 1 means the geometry is made.
int world3d_getflaggeom(kq_tworld3d* world, uint32_t flag) { return 1 - world3d_isflag(world, flag); }
// The stored bits say "no geometry", so switching on clears the bit. With on = 1 the bit becomes 0
// and world3d_getflaggeom answers 1 - 0 = 1; with on = 0 the bit is set and the answer is 1 - 1 =
// 0. Any nonzero value counts as on. Only the flag changes here; no geometry is made or dropped.
int world3d_setflaggeom(kq_tworld3d* world, int on, uint32_t flag)
{
    world->flags = on != 0 ? world->flags & ~flag : world->flags | flag;
    return 0;
}
int world3d_getflagstaticgeom(kq_tworld3d* world) { return world3d_getflaggeom(world, KQ_WORLD3D_NOSTATICGEOM); }
int world3d_setflagstaticgeom(kq_tworld3d* world, int on) { return world3d_setflaggeom(world, on, KQ_WORLD3D_NOSTATICGEOM); }
int world3d_getflagdynamicgeom(kq_tworld3d* world) { return world3d_getflaggeom(world, KQ_WORLD3D_NODYNAMICGEOM); }
int world3d_setflagdynamicgeom(kq_tworld3d* world, int on)
{
    return world3d_setflaggeom(world, on, KQ_WORLD3D_NODYNAMICGEOM);
}

// A null skin is reported like a null world.
int world3d_skinstep(kq_tworld3d* world, kq_tskin* skin, int level, void (*step)(kq_tworld3d*, kq_tskin*, int))
{
    // The step is passed in as a function, so installing and uninstalling share one null test and
    // one report. Both engine functions must keep this same signature.
    if (skin != nullptr)
        step(world, skin, level);
    else
        kq_geltools_error(kq_bindingsource, __LINE__);
    return 0;
}
int world3d_installskin(kq_tworld3d* world, kq_tskin* skin, int level)
{
    return world3d_skinstep(world, skin, level, kq_world3d_installskin);
}
int world3d_uninstallskin(kq_tworld3d* world, kq_tskin* skin, int level)
{
    return world3d_skinstep(world, skin, level, kq_world3d_uninstallskin);
}

// A null world answers nothing, without a report.
int world3d_getcamera(kq_tworld3d* world, float* x, float* y, float* z, int32_t* anglex, int32_t* angley,
                      int32_t* anglez)
{
    // The test is needed here because the table binds this function with KQ_ZAD_BINDAS. On a null
    // world the six outputs keep whatever the caller had in them.
    if (world == nullptr) return 0;
    *x = world->cameraposx, *y = world->cameraposy, *z = world->cameraposz;
    *anglex = world->cameraanglex, *angley = world->cameraangley, *anglez = world->cameraanglez;
    return 0;
}

// Appends a portal unless the sector has one to that target already.
int world3d_linksector(kq_tworld3dsector* sector, int target, int obj3d)
{
    // Only the target is compared. A second call with the same target and another obj3d leaves the
    // first portal on its old object; to move a link, unlink it first and then link it again.
    for (int p = 0; p < sector->nbportal; ++p)
        if (sector->portal[p].target == target) return 0;
    // Inserting at index nbportal appends. The array's address is passed because the array may
    // move, so portal pointers taken earlier must not be used after this. The target is stored
    // unchecked, as the world is not known here.
    auto* portal = static_cast<kq_tworld3dportal*>(kq_array_insertcelldebug(
        &sector->nbportal, reinterpret_cast<void**>(&sector->portal), sizeof(kq_tworld3dportal), sector->nbportal,
        kq_world3dsource, __LINE__));
    *portal = {0, target, obj3d};
    return 0;
}

// The scene is consumed; a null one is reported.
kq_tworld3d* world3d_build(const char* name, kq_tscn3d* scene)
{
    // The first argument is a name and not an object, so the binding tests nothing and the scene
    // is tested here. After this call the scene belongs to the engine and the script must not use
    // or free it.
    if (scene != nullptr) return kq_world3d_build(name, scene);
    kq_geltools_error(kq_bindingsource, __LINE__);
    return nullptr;
}

// Records, sectors and materials, then portals and occluders, then the files. The names of the
// display, the sector editing and visibility tools and the builder take their places before the
// files.
const kq_tzadbinding kq_world3d_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_world3d_ginstall),
    KQ_ZAD_BIND(kq_world3d_new),
    KQ_ZAD_BINDOBJECT(kq_world3d_free),
    KQ_ZAD_BIND(kq_world3d_createemptyworld3d),
    KQ_ZAD_BINDOBJECT(kq_world3d_insertsector),
    KQ_ZAD_BINDOBJECT(kq_world3d_insertoctree),
    KQ_ZAD_BINDOBJECT(kq_world3d_deleteoctree),
    KQ_ZAD_BINDOBJECT(kq_world3d_getparentclass),
    KQ_ZAD_BINDOBJECT(kq_world3d_setparentclass),
    KQ_ZAD_BINDOBJECT(kq_world3d_getname),
    KQ_ZAD_BINDAS("kq_world3d_setname", world3d_setname),
    KQ_ZAD_BINDOBJECT(kq_world3d_setuserptr),
    KQ_ZAD_BINDOBJECT(kq_world3d_getuserptr),
    KQ_ZAD_BINDOBJECT(kq_world3d_getuserdata),
    KQ_ZAD_BINDOBJECT(kq_world3d_setuserdata),
    KQ_ZAD_BINDOBJECT(kq_world3d_freeuserdata),
    KQ_ZAD_BINDOBJECT(kq_world3d_updatescn3d),
    KQ_ZAD_BINDOBJECT(kq_world3d_freescn3d),
    KQ_ZAD_BINDOBJECT(kq_world3d_getnbsector),
    KQ_ZAD_BINDOBJECT(kq_world3d_getindexedsector),
    KQ_ZAD_BINDOBJECT(kq_world3d_getnamedsector),
    KQ_ZAD_BINDOBJECTAS("kq_world3d_getsectorindex", world3d_getsectorindex),
    KQ_ZAD_BINDOBJECT(kq_world3d_getsectorscn3d),
    KQ_ZAD_BINDOBJECT(kq_world3d_getcurrentsector),
    KQ_ZAD_BINDOBJECTAS("kq_world3d_insertmaterial3d", world3d_insertmaterial3d),
    KQ_ZAD_BINDOBJECT(kq_world3d_getnbmaterial3d),
    KQ_ZAD_BINDOBJECT(kq_world3d_getindexedmaterial3d),
    KQ_ZAD_BINDOBJECT(kq_world3d_getnamedmaterial3d),
    KQ_ZAD_BINDOBJECTAS("kq_world3d_getmaterial3dindex", world3d_getmaterial3dindex),
    KQ_ZAD_BINDOBJECT(kq_world3d_getnbportal),
    KQ_ZAD_BINDOBJECT(kq_world3d_getportalname),
    KQ_ZAD_BINDOBJECTAS("kq_world3d_getnamedportal", world3d_getnamedportal),
    KQ_ZAD_BINDOBJECTAS("kq_world3d_getportallink", world3d_getportallink),
    KQ_ZAD_BINDOBJECTAS("kq_world3d_lockportal", world3d_lockportal),
    KQ_ZAD_BINDOBJECTAS("kq_world3d_unlockportal", world3d_unlockportal),
    KQ_ZAD_BINDOBJECTAS("kq_world3d_isportallocked", world3d_isportallocked),
    KQ_ZAD_BINDOBJECTAS("kq_world3d_getsectorlastportalparam", world3d_getsectorlastportalparam),
    KQ_ZAD_BINDOBJECT(kq_world3d_getnboccluder),
    KQ_ZAD_BINDOBJECT(kq_world3d_getoccludertype),
    KQ_ZAD_BINDOBJECT(kq_world3d_getoccluderpos),
    KQ_ZAD_BINDOBJECTAS("kq_world3d_getoccluderradius", world3d_getoccluderradius),
    KQ_ZAD_BINDOBJECTAS("kq_world3d_getoccludersize", world3d_getoccludersize),
    KQ_ZAD_BINDOBJECT(kq_world3d_install),
    KQ_ZAD_BINDOBJECT(kq_world3d_uninstall),
    KQ_ZAD_BINDOBJECTAS("kq_world3d_isinstalled", world3d_isinstalled),
    KQ_ZAD_BINDOBJECT(kq_world3d_installmaterial3d),
    KQ_ZAD_BINDOBJECT(kq_world3d_uninstallmaterial3d),
    KQ_ZAD_BINDOBJECTAS("kq_world3d_ismaterial3dinstalled", world3d_ismaterial3dinstalled),
    KQ_ZAD_BINDOBJECT(kq_world3d_sortmaterial3d),
    KQ_ZAD_BINDOBJECTAS("kq_world3d_getflagstaticgeom", world3d_getflagstaticgeom),
    KQ_ZAD_BINDOBJECTAS("kq_world3d_setflagstaticgeom", world3d_setflagstaticgeom),
    KQ_ZAD_BINDOBJECTAS("kq_world3d_getflagdynamicgeom", world3d_getflagdynamicgeom),
    KQ_ZAD_BINDOBJECTAS("kq_world3d_setflagdynamicgeom", world3d_setflagdynamicgeom),
    KQ_ZAD_BINDOBJECTAS("kq_world3d_installskin", world3d_installskin),
    KQ_ZAD_BINDOBJECTAS("kq_world3d_uninstallskin", world3d_uninstallskin),
    KQ_ZAD_BINDOBJECT(kq_world3d_startdisplay),
    KQ_ZAD_BINDOBJECT(kq_world3d_enddisplay),
    KQ_ZAD_BINDOBJECT(kq_world3d_setcamera),
    KQ_ZAD_BINDAS("kq_world3d_getcamera", world3d_getcamera),
    KQ_ZAD_BINDOBJECT(kq_world3d_getmatrix),
    KQ_ZAD_BINDOBJECT(kq_world3d_generategeom),
    KQ_ZAD_BINDOBJECT(kq_world3d_deletesector),
    KQ_ZAD_BINDOBJECTAS("kq_world3d_linksector", world3d_linksector),
    KQ_ZAD_BINDOBJECT(kq_world3d_unlinksector),
    KQ_ZAD_BINDOBJECT(kq_world3d_testsector),
    KQ_ZAD_BINDOBJECT(kq_world3d_issectorrendered),
    KQ_ZAD_BINDOBJECT(kq_world3d_issectorlinked),
    KQ_ZAD_BINDOBJECT(kq_world3d_issphereboxvisible),
    KQ_ZAD_BINDOBJECT(kq_world3d_issphereboxsectorvisible),
    KQ_ZAD_BINDOBJECT(kq_world3d_issphereboxoccludervisible),
    KQ_ZAD_BINDOBJECT(kq_world3d_testcol3dcylinder),
    KQ_ZAD_BINDOBJECT(kq_world3d_testcol3dsphere),
    KQ_ZAD_BINDOBJECT(kq_world3d_addambient),
    KQ_ZAD_BINDOBJECT(kq_world3d_addomni),
    KQ_ZAD_BINDOBJECT(kq_world3d_printstatus),
    KQ_ZAD_BINDAS("kq_world3d_build", world3d_build),
    KQ_ZAD_BINDOBJECT(kq_world3d_converttoscn3d),
    KQ_ZAD_BINDOBJECT(kq_world3d_check),
    KQ_ZAD_BIND(kq_world3d_load),
    KQ_ZAD_BIND(kq_world3d_loadchunck),
    KQ_ZAD_BINDOBJECT(kq_world3d_save),
    KQ_ZAD_BINDOBJECT(kq_world3d_savechunck),
};

} // namespace

int kq_world3d_ginstall(kq_tgel* gel)
{
    // A function above can be reached from a script only through its line in this table. The AS
    // entries publish a local function under the engine's name, so a changed signature there
    // changes what scripts must pass.
    kq_zad_registerbindings(gel, kq_world3d_bindings);
    return 0;
}
