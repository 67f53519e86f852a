// Script names of the objects. Every binding but those of the pivot moves reports a null object.
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/script/kq_zad_bind.h"

namespace {

// Makes the object functions callable from scripts through one table that pairs script names with
// C++ functions and is handed to the script layer by the install call. Most entries bind a
// function directly under its own name. The small wrappers above the table serve the entries whose
// script call differs from the C++ one: a second pointer to test, an argument to discard, or a
// sample count in another place. A wrapper that finds its second pointer null reports this name
// with the line and skips the call, yet still answers 0.
constexpr char kq_bindingsource[] = "kq_obj3d";

// The scene is reported too: the object's owner must be a scene.
int obj3d_makepointer(kq_tobj3d* object, kq_tscn3d* scene)
{
    // The binding itself covers a null object, but not the second argument, so the scene is tested
    // here before the call is made.
    if (scene == nullptr)
        kq_geltools_error(kq_bindingsource, __LINE__);
    else
        kq_obj3d_makepointer(object, scene);
    // Scripts get 0 whether the call was made or the error was reported, so they cannot tell the
    // two apart by the result.
    return 0;
}

// Scripts pass a value the flag does not depend on.
int obj3d_setforcenormal(kq_tobj3d* object, int)
{
    // The unnamed int only keeps the two-argument form scripts use. Passing 0 does not clear the
    // flag: the call made is the same for every value.
    kq_obj3d_setforcenormal(object);
    return 0;
}

// The object is reported too.
int obj3d_smoothlight(kq_tscn3d* scene, kq_tobj3d* object)
{
    // The scene comes first in this call, which leaves the object as the second argument, so it
    // needs its own test here. A null scene is not tested in this wrapper.
    if (object == nullptr)
        kq_geltools_error(kq_bindingsource, __LINE__);
    else
        kq_obj3d_smoothlight(scene, object);
    return 0;
}

// Scripts give the sample count last.
int obj3d_testcol3dinsidesrc(kq_tobj3d* object, float x0, float y0, float z0, float x1, float y1, float z1,
                             int samples)
{
    // Moves the sample count from last place to second. A script call (object, 0, 0, 0, 1, 1, 1,
    // 8) becomes (object, 8, 0, 0, 0, 1, 1, 1). The result goes back to the script unchanged.
    return kq_obj3d_testcol3dinsidesrc(object, samples, x0, y0, z0, x1, y1, z1);
}

// Takes its arguments in the same script order as the src version, so a change to the order in one
// has to be made in both.
int obj3d_testcol3dinsidedst(kq_tobj3d* object, float x0, float y0, float z0, float x1, float y1, float z1,
                             int samples)
{
    // Without this reordering the coordinates would still convert silently between int and float,
    // and the sample count would be read as z1.
    return kq_obj3d_testcol3dinsidedst(object, samples, x0, y0, z0, x1, y1, z1);
}

// The plain forms take the function's name as the script name, so renaming such a function in C++
// also renames it for scripts. The AS form gives the script name as a string, which lets a wrapper
// stand behind the public name; binding the public function directly there would bring back the
// C++ argument list and lose the wrapper's test. The three pivot moves use KQ_ZAD_BIND, so a null
// object is not reported for them. A function missing from this table is not registered by the
// install call below.
const kq_tzadbinding kq_obj3d_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_obj3d_ginstall),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getparentclass),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setparentclass),
    KQ_ZAD_BINDOBJECTAS("kq_obj3d_makepointer", obj3d_makepointer),
    KQ_ZAD_BINDOBJECT(kq_obj3d_weld),
    KQ_ZAD_BINDOBJECT(kq_obj3d_snapobj3d),
    KQ_ZAD_BINDOBJECT(kq_obj3d_scale),
    KQ_ZAD_BIND(kq_obj3d_changepivot),
    KQ_ZAD_BIND(kq_obj3d_centerpivot),
    KQ_ZAD_BIND(kq_obj3d_centerpivoty),
    // Keys and morph frames.
    KQ_ZAD_BINDOBJECT(kq_obj3d_insertanim),
    KQ_ZAD_BINDOBJECT(kq_obj3d_deleteanim),
    KQ_ZAD_BINDOBJECT(kq_obj3d_freeanim),
    KQ_ZAD_BINDOBJECT(kq_obj3d_insertquaternanim),
    KQ_ZAD_BINDOBJECT(kq_obj3d_freequaternanim),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getnbquaternanim),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getindexedquaternanim),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setindexedquaternanim),
    KQ_ZAD_BINDOBJECT(kq_obj3d_insertmorphanimobj3d),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getnbmorphanim),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getindexedmorphanim),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setindexedmorphanim),
    KQ_ZAD_BINDOBJECT(kq_obj3d_deletequaternanim),
    KQ_ZAD_BINDOBJECT(kq_obj3d_insertmorphanim),
    KQ_ZAD_BINDOBJECT(kq_obj3d_deletemorphanim),
    KQ_ZAD_BINDOBJECT(kq_obj3d_freemorphanim),
    // Mapping, face order and light smoothing.
    KQ_ZAD_BINDOBJECT(kq_obj3d_facemap),
    KQ_ZAD_BINDOBJECT(kq_obj3d_cubemap),
    KQ_ZAD_BINDOBJECT(kq_obj3d_spheremap),
    KQ_ZAD_BINDOBJECT(kq_obj3d_sortface),
    KQ_ZAD_BINDOBJECTAS("kq_obj3d_smoothlight", obj3d_smoothlight),
    // Flags.
    KQ_ZAD_BINDOBJECT(kq_obj3d_setsprite),
    KQ_ZAD_BINDOBJECT(kq_obj3d_resetsprite),
    KQ_ZAD_BINDOBJECT(kq_obj3d_issprite),
    KQ_ZAD_BINDOBJECT(kq_obj3d_hide),
    KQ_ZAD_BINDOBJECT(kq_obj3d_unhide),
    KQ_ZAD_BINDOBJECT(kq_obj3d_ishided),
    KQ_ZAD_BINDOBJECTAS("kq_obj3d_setforcenormal", obj3d_setforcenormal),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getforcenormal),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setenvlight),
    KQ_ZAD_BINDOBJECT(kq_obj3d_unsetenvlight),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getenvlight),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setenvmap),
    KQ_ZAD_BINDOBJECT(kq_obj3d_unsetenvmap),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getenvmap),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setrefmap),
    KQ_ZAD_BINDOBJECT(kq_obj3d_unsetrefmap),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getrefmap),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setabsmap),
    KQ_ZAD_BINDOBJECT(kq_obj3d_unsetabsmap),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getabsmap),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setsmoothlight),
    KQ_ZAD_BINDOBJECT(kq_obj3d_unsetsmoothlight),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getsmoothlight),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setsimplelight),
    KQ_ZAD_BINDOBJECT(kq_obj3d_unsetsimplelight),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getsimplelight),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setlod),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getlod),
    KQ_ZAD_BINDOBJECT(kq_obj3d_isdisplay),
    KQ_ZAD_BINDOBJECT(kq_obj3d_isdynamiclightset),
    KQ_ZAD_BINDOBJECT(kq_obj3d_isdynamicuvset),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setstaticgeom),
    KQ_ZAD_BINDOBJECT(kq_obj3d_unsetstaticgeom),
    KQ_ZAD_BINDOBJECT(kq_obj3d_isstaticgeom),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setdynamicgeom),
    KQ_ZAD_BINDOBJECT(kq_obj3d_unsetdynamicgeom),
    KQ_ZAD_BINDOBJECT(kq_obj3d_isdynamicgeom),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setfastgeom),
    KQ_ZAD_BINDOBJECT(kq_obj3d_unsetfastgeom),
    KQ_ZAD_BINDOBJECT(kq_obj3d_isfastgeom),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setmarker),
    KQ_ZAD_BINDOBJECT(kq_obj3d_resetmarker),
    KQ_ZAD_BINDOBJECT(kq_obj3d_ismarker),
    // Values.
    KQ_ZAD_BINDOBJECT(kq_obj3d_getname),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setname),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getfield),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setfield),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getpos),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setpos),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getsphere),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getspherepos),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getsize),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getposdst),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getsphereposdst),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getmatrix),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getabspos),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getabsmatrix),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getcollisionid),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setcollisionid),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getzlimit),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setzlimit),
    KQ_ZAD_BINDOBJECT(kq_obj3d_calculatebox),
    // Points.
    KQ_ZAD_BINDOBJECT(kq_obj3d_insertpoint),
    KQ_ZAD_BINDOBJECT(kq_obj3d_deletepoint),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getnbpoint),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getpointsrc3d),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setpointsrc3d),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getpointdst3d),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setpointdst3d),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getpointdst2d),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setpointdst2d),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getnormalsrc),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setnormalsrc),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getnormaldst),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setnormaldst),
    // Faces.
    KQ_ZAD_BINDOBJECT(kq_obj3d_getnbtriangle),
    KQ_ZAD_BINDOBJECT(kq_obj3d_insertface),
    KQ_ZAD_BINDOBJECT(kq_obj3d_deleteface),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getnbface),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getfacerender),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setfacerender),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getfacenbchannel),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setfacenbchannel),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getfaceeffectchannel),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setfaceeffectchannel),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getfacesmoothinggroup),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setfacesmoothinggroup),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getfacecolor),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setfacecolor),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getfacematerial),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setfacematerial),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getfaceflag),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setfaceflag),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getfacecenter),
    // Face corners.
    KQ_ZAD_BINDOBJECT(kq_obj3d_deletefacepoint),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getnbpointface),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getpointface),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getpointfaceindex),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getpointfacecoordmap),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setpointfacecoordmap),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getpointfacecolor),
    KQ_ZAD_BINDOBJECT(kq_obj3d_setpointfacecolor),
    // Normals and inside tests.
    KQ_ZAD_BINDOBJECT(kq_obj3d_getnormalfacepoint),
    KQ_ZAD_BINDOBJECT(kq_obj3d_getnormalface),
    KQ_ZAD_BINDOBJECTAS("kq_obj3d_testcol3dinsidesrc", obj3d_testcol3dinsidesrc),
    KQ_ZAD_BINDOBJECTAS("kq_obj3d_testcol3dinsidedst", obj3d_testcol3dinsidedst),
};

}  // namespace

// The table's first entry is this function, so once it has run, scripts can call it by name as
// well.
int kq_obj3d_ginstall(kq_tgel* gel)
{
    // The table is passed whole with no entry count, so adding a binding means adding one line to
    // the table and nothing here.
    kq_zad_registerbindings(gel, kq_obj3d_bindings);
    return 0;
}
