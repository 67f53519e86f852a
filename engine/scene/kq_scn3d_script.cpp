// Script names of the scenes. Every binding taking a scene first reports a null one and gives 0.
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_scn3d_internal.h"
#include "engine/script/kq_zad_bind.h"

namespace {

// Source name passed to kq_geltools_error along with the line number when a wrapper here reports a
// null argument.
constexpr char kq_bindingsource[] = "kq_scn3d";

// The object is reported too.
int scn3d_getobj3dindex(kq_tscn3d* scene, kq_tobj3d* object)
{
    // Only the object is tested here: the function is bound with KQ_ZAD_BINDOBJECTAS, which deals
    // with a null scene before the call. A null object gives the script 0, just as a null scene
    // does.
    if (object != nullptr) return kq_scn3d_getobj3dindex(scene, object);
    kq_geltools_error(kq_bindingsource, __LINE__);
    return 0;
}

// A null scene has no roots, without a report.
int scn3d_getnbparentobj3d(kq_tscn3d* scene) { return scene != nullptr ? kq_scn3d_getnbparentobj3d(scene) : 0; }

// Bound with KQ_ZAD_BINDAS like the root count above, so a null scene does reach this function and
// must be tested before it is passed on. A script that loops up to the count never gets here with
// a null scene, as that count is 0.
int scn3d_getindexedparentobj3d(kq_tscn3d* scene, int index)
{
    // The index is passed on as given, with no range test at this level.
    return scene != nullptr ? kq_scn3d_getindexedparentobj3d(scene, index) : 0;
}

// A null picture is reported like a null scene, and kept.
int scn3d_insertmaterial3d(kq_tscn3d* scene, kq_tbitmap* picture, int compression)
{
    // The compression value goes through untouched, and the script gets the scene function's own
    // result.
    if (picture != nullptr) return kq_scn3d_insertmaterial3d(scene, picture, compression);
    kq_geltools_error(kq_bindingsource, __LINE__);
    return 0;
}

// The smoothing group comes first; the arrays are addresses of four ints each.
int scn3d_insertobj3dface(kq_tscn3d* scene, int smoothinggroup, int index, int nbchannel, int effectchannel,
                          void* materials, void* alphas, void* reds, void* greens, void* blues, void* renders,
                          int flag)
{
    // The smoothing group moves from first to fourth among the ints. They are all plain ints, so a
    // slip in this order would still compile and quietly build the face with the wrong group or
    // channels. The six array addresses are cast without any test, so the script must pass arrays
    // of the size named above.
    kq_scn3d_insertobj3dface(scene, index, nbchannel, effectchannel, smoothinggroup, static_cast<int*>(materials),
                             static_cast<int*>(alphas), static_cast<int*>(reds), static_cast<int*>(greens),
                             static_cast<int*>(blues), static_cast<int*>(renders), flag);
    // The script gets 0 whatever became of the face, so it cannot learn the outcome from this
    // value.
    return 0;
}

// Fields offered to scripts only.
kq_tfield* scn3d_getfield(kq_tscn3d* scene) { return scene->field; }

// Gives the address of the matrix inside the scene, not a copy: a script sees each later
// kq_scn3d_setcamera through it, can write to it, and must not use it once the scene is freed.
kq_teng3dmatrix* scn3d_getmatrix1(kq_tscn3d* scene) { return &scene->cameramatrix; }
// Also an address inside the scene, with the same lifetime as the camera matrix above.
kq_teng3dmatrix* scn3d_getmatrix2(kq_tscn3d* scene) { return &scene->scenematrix; }
// The handles are opaque here: these bindings only carry them between the script and the scene,
// and never look inside.
void* scn3d_getstaticgeomhandle(kq_tscn3d* scene) { return scene->staticgeomhandle; }
void* scn3d_getdynamicgeomhandle(kq_tscn3d* scene) { return scene->dynamicgeomhandle; }

// Only stores the handle. The one it replaces is not released here, so a script that still needs
// it should read it first with the getter.
int scn3d_setstaticgeomhandle(kq_tscn3d* scene, void* handle)
{
    scene->staticgeomhandle = handle;
    return 0;
}

// Stores the dynamic handle under the same rule as the static one; the two fields are independent,
// and setting one leaves the other alone.
int scn3d_setdynamicgeomhandle(kq_tscn3d* scene, void* handle)
{
    scene->dynamicgeomhandle = handle;
    return 0;
}

// Object mappings on every object, all channels.
int scn3d_facemap(kq_tscn3d* scene)
{
    // The -1 stands for all channels. A scene without objects skips the loop and still gives 0.
    for (int i = 0; i < scene->nbobj3d; ++i) kq_obj3d_facemap(&scene->obj3d[i], -1);
    return 0;
}

int scn3d_cubemap(kq_tscn3d* scene)
{
    // Each object is mapped by its own call, so the objects are treated one by one and not as one
    // shape spanning the scene.
    for (int i = 0; i < scene->nbobj3d; ++i) kq_obj3d_cubemap(&scene->obj3d[i], -1);
    return 0;
}

int scn3d_spheremap(kq_tscn3d* scene)
{
    // Same walk in array order as the two mappings above, with every object included whatever its
    // place in the hierarchy.
    for (int i = 0; i < scene->nbobj3d; ++i) kq_obj3d_spheremap(&scene->obj3d[i], -1);
    return 0;
}

// The colour comes back through the three pointers, which are written without a test and so must
// all be valid; the returned 0 carries no information.
int scn3d_getenvlightcolor(kq_tscn3d* scene, float* r, float* g, float* b)
{
    *r = scene->envlightr, *g = scene->envlightg, *b = scene->envlightb;
    return 0;
}

// Scripts give the centre first.
int scn3d_addparallelomnidst(kq_tscn3d* scene, float cx, float cy, float cz, int r, int g, int b, float x, float y,
                             float z, float radius)
{
    // The colour moves ahead of the centre: a script's 1, 2, 3, 255, 128, 0, 4, 5, 6, 10 arrives
    // as 255, 128, 0, 1, 2, 3, 4, 5, 6, 10. Ints and floats convert to each other silently, so the
    // compiler would not stop a swapped pair.
    return kq_scn3d_addparallelomnidst(scene, r, g, b, cx, cy, cz, x, y, z, radius);
}

// The shapes take their floats before their ints.
int scn3d_createbox(kq_tscn3d* scene, const char* name, float x, float y, float z, float hx, float hy, float hz,
                    int material, int render, int alpha, int red, int green, int blue)
{
    // The six floats go from just after the name to the end of the call, behind the six ints, and
    // both groups keep their inner order. The script gets 0 in every case.
    kq_scn3d_createbox(scene, name, material, render, alpha, red, green, blue, x, y, z, hx, hy, hz);
    return 0;
}

// The segment count follows the radius in the script's order but leads the ints in the scene's,
// right after the name; the centre and the radius go last.
int scn3d_createsphere(kq_tscn3d* scene, const char* name, float x, float y, float z, float radius, int segments,
                       int material, int render, int alpha, int red, int green, int blue)
{
    kq_scn3d_createsphere(scene, name, segments, material, render, alpha, red, green, blue, x, y, z, radius);
    return 0;
}

// The collision tests write a zero normal back when nothing was hit.
template <auto Test>
int scn3d_testcol3d(kq_tscn3d* scene, uint32_t mask, float x, float y, float z, float radius, float* endx, float* endy,
                    float* endz, int32_t* obj3d, int32_t* face, float* normx, float* normy, float* normz)
{
    *normx = *normy = *normz = 0.0f;
    // One wrapper serves the four collision tests, each passed as the template argument. The
    // normal is cleared before the call, so a test that leaves it alone gives zeros instead of
    // whatever the script's variables held. The end position and the object and face numbers are
    // not cleared here, so after a miss a script should go by the returned value before reading
    // them.
    return Test(scene, mask, x, y, z, radius, endx, endy, endz, obj3d, face, normx, normy, normz);
}

// Camera keys from a script's array of records: before key index, the frame count recomputed.
int scn3d_insertcameraanimarray(kq_tscn3d* scene, int index, int count, void* keys)
{
    // An empty or null array leaves both the camera track and the stored frame count as they were,
    // without a report.
    if (count <= 0 || keys == nullptr) return 0;
    // The address is read as count kq_teng3dquatern records in a row. The cast cannot check this,
    // so the script's records must have exactly that layout and there must be at least count of
    // them.
    scn3d_insertcamerakeys(scene, index, count, static_cast<const kq_teng3dquatern*>(keys));
    // Without this kq_scn3d_getnbmaxanim would go on giving the old length: with 30 keys on the
    // longest object, a camera track growing from 28 to 33 keys raises it from 30 to 33.
    kq_scn3d_updatenbmaxanim(scene);
    return 0;
}

// Key 0 cannot be deleted this way.
int scn3d_deletecameraanim(kq_tscn3d* scene, int start, int n)
{
    // A start of 0 or below, or nothing to delete, returns before the track is touched. Only the
    // lower bounds are tested here: a range running past the last key is passed on as it stands.
    if (start <= 0 || n <= 0) return 0;
    scn3d_deletecamerakeys(scene, start, n);
    // The count can shrink as well: with 50 camera keys and 30 on the longest object, deleting 25
    // leaves 25 and the count drops from 50 to 30.
    kq_scn3d_updatenbmaxanim(scene);
    return 0;
}

// In the order of the full list.
const kq_tzadbinding kq_scn3d_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_scn3d_ginstall),
    KQ_ZAD_BINDOBJECT(kq_scn3d_getparentclass),
    KQ_ZAD_BINDOBJECT(kq_scn3d_setparentclass),
    KQ_ZAD_BINDOBJECT(kq_scn3d_checkgeom),
    KQ_ZAD_BINDOBJECT(kq_scn3d_install),
    KQ_ZAD_BINDOBJECT(kq_scn3d_uninstall),
    KQ_ZAD_BIND(kq_scn3d_new),
    KQ_ZAD_BIND(kq_scn3d_load),
    KQ_ZAD_BIND(kq_scn3d_loadchunck),
    KQ_ZAD_BINDOBJECT(kq_scn3d_save),
    KQ_ZAD_BIND(kq_scn3d_savechunck),
    KQ_ZAD_BINDOBJECT(kq_scn3d_free),
    KQ_ZAD_BINDOBJECT(kq_scn3d_display),
    KQ_ZAD_BINDOBJECT(kq_scn3d_updatematrix),
    KQ_ZAD_BINDOBJECT(kq_scn3d_transform2d),
    KQ_ZAD_BINDOBJECT(kq_scn3d_blend2d),
    KQ_ZAD_BINDOBJECT(kq_scn3d_transform3d),
    KQ_ZAD_BINDOBJECT(kq_scn3d_blend3d),
    KQ_ZAD_BINDOBJECT(kq_scn3d_displaytransform),
    KQ_ZAD_BINDOBJECT(kq_scn3d_rebuildnormal),
    KQ_ZAD_BINDOBJECT(kq_scn3d_check),
    KQ_ZAD_BINDOBJECT(kq_scn3d_cleanupfacematerial),
    KQ_ZAD_BINDOBJECT(kq_scn3d_insertoctree),
    KQ_ZAD_BINDOBJECT(kq_scn3d_deleteoctree),
    KQ_ZAD_BINDOBJECT(kq_scn3d_trianglify),
    KQ_ZAD_BINDOBJECT(kq_scn3d_ngonify),
    KQ_ZAD_BINDOBJECT(kq_scn3d_sortobj3d),
    KQ_ZAD_BINDAS("kq_scn3d_getnbparentobj3d", scn3d_getnbparentobj3d),
    KQ_ZAD_BINDAS("kq_scn3d_getindexedparentobj3d", scn3d_getindexedparentobj3d),
    KQ_ZAD_BINDOBJECT(kq_scn3d_getnbobj3d),
    KQ_ZAD_BINDOBJECT(kq_scn3d_getindexedobj3d),
    KQ_ZAD_BINDOBJECT(kq_scn3d_getnamedobj3d),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_getobj3dindex", scn3d_getobj3dindex),
    KQ_ZAD_BINDOBJECT(kq_scn3d_getobj3dparent),
    KQ_ZAD_BINDOBJECT(kq_scn3d_getobj3dnbchild),
    KQ_ZAD_BINDOBJECT(kq_scn3d_getobj3dchild),
    KQ_ZAD_BINDOBJECT(kq_scn3d_isparentobj3d),
    KQ_ZAD_BINDOBJECT(kq_scn3d_linkobj3d),
    KQ_ZAD_BINDOBJECT(kq_scn3d_unlinkobj3d),
    KQ_ZAD_BINDOBJECT(kq_scn3d_unhierarchyquatern),
    KQ_ZAD_BINDOBJECT(kq_scn3d_mergescn3d),
    KQ_ZAD_BINDOBJECT(kq_scn3d_copyobj3d),
    KQ_ZAD_BINDOBJECT(kq_scn3d_explodeobj3d),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_facemap", scn3d_facemap),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_cubemap", scn3d_cubemap),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_spheremap", scn3d_spheremap),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_getenvlightcolor", scn3d_getenvlightcolor),
    KQ_ZAD_BINDOBJECT(kq_scn3d_setenvlightcolor),
    KQ_ZAD_BINDOBJECT(kq_scn3d_clearlight),
    KQ_ZAD_BINDOBJECT(kq_scn3d_addambient),
    KQ_ZAD_BINDOBJECT(kq_scn3d_addambientdst),
    KQ_ZAD_BINDOBJECT(kq_scn3d_mulambient),
    KQ_ZAD_BINDOBJECT(kq_scn3d_mulambientdst),
    KQ_ZAD_BINDOBJECT(kq_scn3d_addomni),
    KQ_ZAD_BINDOBJECT(kq_scn3d_addomnistatic),
    KQ_ZAD_BINDOBJECT(kq_scn3d_addomnidst),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_addparallelomnidst", scn3d_addparallelomnidst),
    // The light baking, filled by a program that carries the asset tools.
    KQ_ZAD_SLOTOBJECT("kq_scn3d_addomniraytrace", void(kq_tscn3d*, int, int, int, float, float, float, float)),
    KQ_ZAD_SLOTOBJECT("kq_scn3d_addradiosity", void(kq_tscn3d*, int, float, float, int)),
    KQ_ZAD_SLOTOBJECT("kq_scn3d_smoothlight", void(kq_tscn3d*)),
    KQ_ZAD_BINDOBJECT(kq_scn3d_updatenbmaxanim),
    KQ_ZAD_BINDOBJECT(kq_scn3d_exportanim),
    KQ_ZAD_BINDOBJECT(kq_scn3d_optimizeanim),
    KQ_ZAD_BINDOBJECT(kq_scn3d_copy),
    KQ_ZAD_BINDOBJECT(kq_scn3d_weld),
    KQ_ZAD_BINDOBJECT(kq_scn3d_scale),
    KQ_ZAD_BINDOBJECT(kq_scn3d_optimizeface),
    KQ_ZAD_BINDOBJECT(kq_scn3d_insertanim),
    KQ_ZAD_BINDOBJECT(kq_scn3d_deleteanim),
    KQ_ZAD_BINDOBJECT(kq_scn3d_freeanim),
    KQ_ZAD_BINDOBJECT(kq_scn3d_getnbcameraanim),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_insertcameraanimarray", scn3d_insertcameraanimarray),
    KQ_ZAD_BINDOBJECT(kq_scn3d_insertcameraanim),
    KQ_ZAD_BINDOBJECT(kq_scn3d_insertcameraanimangle),
    KQ_ZAD_BINDOBJECT(kq_scn3d_getcameraanimangle),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_deletecameraanim", scn3d_deletecameraanim),
    KQ_ZAD_BINDOBJECT(kq_scn3d_freecameraanim),
    KQ_ZAD_BINDOBJECT(kq_scn3d_insertobj3d),
    KQ_ZAD_BINDOBJECT(kq_scn3d_deleteobj3d),
    KQ_ZAD_BIND(kq_scn3d_insertobj3dsimpleface),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_insertobj3dface", scn3d_insertobj3dface),
    KQ_ZAD_BINDOBJECT(kq_scn3d_calculatesphere),
    KQ_ZAD_BINDOBJECT(kq_scn3d_calculatebox),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_createbox", scn3d_createbox),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_createsphere", scn3d_createsphere),
    KQ_ZAD_BINDOBJECT(kq_scn3d_getname),
    KQ_ZAD_BINDOBJECT(kq_scn3d_setname),
    KQ_ZAD_BINDOBJECT(kq_scn3d_getflag),
    KQ_ZAD_BINDOBJECT(kq_scn3d_setflag),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_getfield", scn3d_getfield),
    KQ_ZAD_BINDOBJECT(kq_scn3d_setfield),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_getmatrix1", scn3d_getmatrix1),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_getmatrix2", scn3d_getmatrix2),
    KQ_ZAD_BINDOBJECT(kq_scn3d_getcameraspeed),
    KQ_ZAD_BINDOBJECT(kq_scn3d_setcameraspeed),
    KQ_ZAD_BINDOBJECT(kq_scn3d_getquaternspeed),
    KQ_ZAD_BINDOBJECT(kq_scn3d_setquaternspeed),
    KQ_ZAD_BINDOBJECT(kq_scn3d_getmorphspeed),
    KQ_ZAD_BINDOBJECT(kq_scn3d_setmorphspeed),
    KQ_ZAD_BINDOBJECT(kq_scn3d_getnbmaxanim),
    KQ_ZAD_BINDOBJECT(kq_scn3d_getcount),
    KQ_ZAD_BINDOBJECT(kq_scn3d_setcount),
    KQ_ZAD_BINDOBJECT(kq_scn3d_addcount),
    KQ_ZAD_BINDOBJECT(kq_scn3d_getcameracount),
    KQ_ZAD_BINDOBJECT(kq_scn3d_setcameracount),
    KQ_ZAD_BINDOBJECT(kq_scn3d_getquaterncount),
    KQ_ZAD_BINDOBJECT(kq_scn3d_setquaterncount),
    KQ_ZAD_BINDOBJECT(kq_scn3d_getmorphcount),
    KQ_ZAD_BINDOBJECT(kq_scn3d_setmorphcount),
    KQ_ZAD_BINDOBJECT(kq_scn3d_getcamera),
    KQ_ZAD_BINDOBJECT(kq_scn3d_setcamera),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_insertmaterial3d", scn3d_insertmaterial3d),
    KQ_ZAD_BINDOBJECT(kq_scn3d_deletematerial3d),
    KQ_ZAD_BINDOBJECT(kq_scn3d_replacematerial3d),
    KQ_ZAD_BIND(kq_scn3d_purgematerial3d),
    KQ_ZAD_BINDOBJECT(kq_scn3d_getnbmaterial3d),
    KQ_ZAD_BINDOBJECT(kq_scn3d_getindexedmaterial3d),
    KQ_ZAD_BINDOBJECT(kq_scn3d_getnamedmaterial3d),
    KQ_ZAD_BINDOBJECT(kq_scn3d_getmaterial3dindex),
    KQ_ZAD_BINDOBJECT(kq_scn3d_getgeom),
    KQ_ZAD_BINDOBJECT(kq_scn3d_setgeom),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_getstaticgeomhandle", scn3d_getstaticgeomhandle),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_setstaticgeomhandle", scn3d_setstaticgeomhandle),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_getdynamicgeomhandle", scn3d_getdynamicgeomhandle),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_setdynamicgeomhandle", scn3d_setdynamicgeomhandle),
    KQ_ZAD_BINDOBJECT(kq_scn3d_printstatus),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_testcol3dcylindersrc", scn3d_testcol3d<kq_scn3d_testcol3dcylindersrc>),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_testcol3dcylinderdst", scn3d_testcol3d<kq_scn3d_testcol3dcylinderdst>),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_testcol3dspheresrc", scn3d_testcol3d<kq_scn3d_testcol3dspheresrc>),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_testcol3dspheredst", scn3d_testcol3d<kq_scn3d_testcol3dspheredst>),
};

}  // namespace

// Makes every entry of the table known to the given gel. The binding macro chosen for an entry
// decides who handles a null scene: the KQ_ZAD_BINDOBJECT forms do it before the call, while a
// function under KQ_ZAD_BIND or KQ_ZAD_BINDAS receives the null itself. The AS forms let a wrapper
// from this file stand under the scene function's name. The three light baking slots carry just a
// name and a signature, with no function given here.
int kq_scn3d_ginstall(kq_tgel* gel)
{
    // The array goes in whole, so a new entry needs no count changed here.
    kq_zad_registerbindings(gel, kq_scn3d_bindings);
    return 0;
}
