// Script names of the levels. Every binding reports a null first argument (the level; the world for
// the chunk reader and writer; the program for the installer) and gives 0, 0.0 or null; kq_base_new,
// kq_base_load and kq_base_getinstalledbase take no level.
#include "engine/level/kq_base_internal.h"
#include "engine/level/kq_fieldbind.h"
#include "engine/level/kq_levelbind.h"
#include "engine/script/kq_zad_bind.h"

namespace {

// Source name that the two null-object wrappers below pass to kq_geltools_error, so their reports
// name the same source as the rest of the level module.
constexpr const char* kq_bindingsource = kq_basesource;

// The table binds functions, not variables, hence this wrapper. It reads main_tbase at the moment
// of the call, so a script gets the current pointer, null included, and must not keep it across an
// install or uninstall.
kq_tbase* base_getinstalledbase() { return main_tbase; }

// Bit is a template argument so that each flag yields a plain function taking only the level,
// which is the shape the table can bind. The comparison reduces the masked value to 1 or 0: with
// flag 0x41 and Bit 0x40 the mask leaves 0x40 and the script gets 1. The level is not tested here
// because the object binding has already reported a null one.
template <uint32_t Bit> int base_getbit(kq_tbase* base) { return (base->flag & Bit) != 0 ? 1 : 0; }
// Sets the bit and keeps the others. Nothing is counted: two kq_base_lockdisplay calls in a row
// are undone by one kq_base_unlockdisplay.
template <uint32_t Bit> void base_setbit(kq_tbase* base) { base->flag |= Bit; }
// Inverting the mask protects the other flags: flag 0x45 with Bit 0x04 becomes 0x41. Clearing a
// bit that is already clear changes nothing.
template <uint32_t Bit> void base_clearbit(kq_tbase* base) { base->flag &= ~Bit; }

// The four values of a colour setting, written into the script's arguments.
template <int32_t (kq_tbase::*Color)[4]>
void base_getcolor(kq_tbase* base, int32_t* alpha, int32_t* red, int32_t* green, int32_t* blue)
{
    // Color is a pointer to a four-cell member, so this refers to the level's own array and copies
    // nothing. Cell 0 is alpha, then red, green and blue; a setting stored as {255, 10, 20, 30}
    // gives alpha 255 and blue 30. The setters of these colours have to keep the same cell order.
    const int32_t* color = base->*Color;
    *alpha = color[0], *red = color[1], *green = color[2], *blue = color[3];
}

// The lookups by object that report a null object (the actor lookup then answers 0, not -1).
template <typename T, int (*Lookup)(kq_tbase*, T*)> int base_objectindex(kq_tbase* base, T* object)
{
    // The object binding only covers the first argument, the level; the second one needs its own
    // test before Lookup sees it.
    if (object == nullptr) {
        // __LINE__ belongs to the template, so every lookup bound through it reports this same
        // line. The report alone does not tell which script name was called.
        kq_geltools_error(kq_bindingsource, __LINE__);
        // Same answer as the binding gives for a null level. A script that uses the result as an
        // index should make sure of its object first.
        return 0;
    }
    // Lookup is fixed at compile time by the template argument, and its answer passes through
    // unchanged, including whatever it gives for an object the level does not hold.
    return Lookup(base, object);
}

// Inserts and merges that report a null object and do nothing.
template <typename T, void (*Insert)(kq_tbase*, T*)> void base_insertobject(kq_tbase* base, T* object)
{
    // T can be kq_tbase itself: for kq_base_merge the object is the second level, and this is the
    // test that covers it.
    if (object == nullptr) {
        kq_geltools_error(kq_bindingsource, __LINE__);
        return;
    }
    // Insert returns nothing, so the script gets no result to check after the call.
    Insert(base, object);
}

// The field name is used twice: BASE_GET(distancelod1) binds "kq_base_getdistancelod1" to a getter
// of kq_tbase::distancelod1. Renaming such a field therefore also renames the script function and
// breaks scripts that call it. A field whose script name differs, such as projectile, is bound
// with its name written out.
#define BASE_GET(field) KQ_ZAD_BINDOBJECTAS("kq_base_get" #field, kq_fieldget<&kq_tbase::field>)
// Stores the value straight into the field, so it suits only settings with no further rule.
// globalshadowcollisionid is the one that uses it; the other settings read through BASE_GET are
// set by functions of their own.
#define BASE_SET(field) KQ_ZAD_BINDOBJECTAS("kq_base_set" #field, kq_fieldset<&kq_tbase::field>)
// The inner parentheses are required: the preprocessor would otherwise split the template
// arguments at their comma and pass the binding macro one argument too many.
#define BASE_INDEX(name, type, lookup) KQ_ZAD_BINDOBJECTAS(name, (base_objectindex<type, lookup>))
// The type has to be given beside the function because it is also the type of the pointer that the
// wrapper tests for null.
#define BASE_INSERT(name, type, insert) KQ_ZAD_BINDOBJECTAS(name, (base_insertobject<type, insert>))

// Links each script name to its function. The OBJECT forms test the first argument, so a function
// without a level must use KQ_ZAD_BIND or KQ_ZAD_BINDAS, as kq_base_new, kq_base_load and
// base_getinstalledbase do. The AS forms take the script name as a string, needed where a template
// instance stands in for a named function. Script names are what scripts depend on, so a C++
// function can change behind an AS entry while its string stays.
const kq_tzadbinding kq_base_bindings[] = {
    // Module, record, file and contents.
    KQ_ZAD_BINDOBJECT(kq_base_ginstall),
    KQ_ZAD_BIND(kq_base_new),
    KQ_ZAD_BIND(kq_base_load),
    KQ_ZAD_BINDOBJECT(kq_base_loadchunck),
    KQ_ZAD_BINDOBJECT(kq_base_save),
    KQ_ZAD_BINDOBJECT(kq_base_savechunck),
    KQ_ZAD_BINDOBJECT(kq_base_free),
    KQ_ZAD_BINDOBJECT(kq_base_check),
    BASE_INSERT("kq_base_merge", kq_tbase, kq_base_merge),
    BASE_GET(parentclass),
    KQ_ZAD_BINDOBJECT(kq_base_setparentclass),
    KQ_ZAD_BINDOBJECT(kq_base_insertworld3d),
    KQ_ZAD_BINDOBJECT(kq_base_getgez),
    KQ_ZAD_BINDOBJECT(kq_base_setgez),
    // Editor tools.
    KQ_ZAD_BINDOBJECT(kq_base_importtexture),
    KQ_ZAD_BINDOBJECT(kq_base_optimizeanim),
    KQ_ZAD_BINDOBJECT(kq_base_optimizetexture),
    // Geometry, lifecycle, frame, record and camera.
    KQ_ZAD_BINDOBJECT(kq_base_generategeom),
    KQ_ZAD_BINDOBJECT(kq_base_install),
    KQ_ZAD_BINDOBJECT(kq_base_uninstall),
    KQ_ZAD_BINDAS("kq_base_getinstalledbase", base_getinstalledbase),
    KQ_ZAD_BINDOBJECT(kq_base_restart),
    KQ_ZAD_BINDOBJECT(kq_base_manage),
    KQ_ZAD_BINDOBJECT(kq_base_startmanage),
    KQ_ZAD_BINDOBJECT(kq_base_endmanage),
    KQ_ZAD_BINDOBJECT(kq_base_startdisplay),
    KQ_ZAD_BINDOBJECT(kq_base_enddisplay),
    KQ_ZAD_BINDOBJECT(kq_base_flush),
    KQ_ZAD_BINDOBJECT(kq_base_forcemanageautomat),
    KQ_ZAD_BINDOBJECT(kq_base_forcedisplay),
    KQ_ZAD_BINDOBJECT(kq_base_isinstalled),
    KQ_ZAD_BINDOBJECT(kq_base_ismanaging),
    KQ_ZAD_BINDOBJECT(kq_base_loadsequence),
    KQ_ZAD_BINDOBJECT(kq_base_savesequence),
    KQ_ZAD_BINDOBJECT(kq_base_getname),
    KQ_ZAD_BINDOBJECT(kq_base_setname),
    KQ_ZAD_BINDOBJECT(kq_base_getworld3d),
    KQ_ZAD_BINDOBJECT(kq_base_getfield),
    KQ_ZAD_BINDOBJECT(kq_base_setfield),
    KQ_ZAD_BINDOBJECT(kq_base_setflagquit),
    KQ_ZAD_BINDOBJECT(kq_base_lock),
    KQ_ZAD_BINDOBJECT(kq_base_unlock),
    KQ_ZAD_BINDOBJECTAS("kq_base_getlock", base_getbit<KQ_BASE_LOCK>),
    KQ_ZAD_BINDOBJECTAS("kq_base_lockdisplay", base_setbit<KQ_BASE_LOCKDISPLAY>),
    KQ_ZAD_BINDOBJECTAS("kq_base_unlockdisplay", base_clearbit<KQ_BASE_LOCKDISPLAY>),
    KQ_ZAD_BINDOBJECTAS("kq_base_getlockdisplay", base_getbit<KQ_BASE_LOCKDISPLAY>),
    KQ_ZAD_BINDOBJECT(kq_base_getcamerapos),
    KQ_ZAD_BINDOBJECT(kq_base_setcamerapos),
    KQ_ZAD_BINDOBJECT(kq_base_getcameraang),
    KQ_ZAD_BINDOBJECT(kq_base_setcameraang),
    KQ_ZAD_BINDOBJECT(kq_base_getcamerasector),
    KQ_ZAD_BINDOBJECT(kq_base_movecamera),
    KQ_ZAD_BINDOBJECT(kq_base_setcameratarget),
    KQ_ZAD_BINDOBJECT(kq_base_setcamerafollow),
    // Models and actors.
    KQ_ZAD_BINDOBJECT(kq_base_insertmodel),
    KQ_ZAD_BINDOBJECT(kq_base_deletemodel),
    KQ_ZAD_BINDOBJECT(kq_base_getnbmodel),
    KQ_ZAD_BINDOBJECT(kq_base_getindexedmodel),
    KQ_ZAD_BINDOBJECT(kq_base_getnamedmodel),
    BASE_INDEX("kq_base_getmodelindex", kq_tmodel, kq_base_getmodelindex),
    KQ_ZAD_BINDOBJECT(kq_base_insertactor),
    KQ_ZAD_BINDOBJECT(kq_base_deleteactor),
    KQ_ZAD_BINDOBJECT(kq_base_copyactor),
    KQ_ZAD_BINDOBJECT(kq_base_getnbactor),
    KQ_ZAD_BINDOBJECT(kq_base_getindexedactor),
    KQ_ZAD_BINDOBJECT(kq_base_getnamedactor),
    BASE_INDEX("kq_base_getactorindex", kq_tactor, kq_base_getactorindex),
    KQ_ZAD_BINDOBJECTAS("kq_base_getprojectilexarray", kq_fieldget<&kq_tbase::projectile>),
    // Lights.
    KQ_ZAD_BINDOBJECT(kq_base_insertlight),
    KQ_ZAD_BINDOBJECT(kq_base_deletelight),
    KQ_ZAD_BINDOBJECT(kq_base_freelight),
    KQ_ZAD_BINDOBJECT(kq_base_getnblight),
    KQ_ZAD_BINDOBJECT(kq_base_getindexedlight),
    KQ_ZAD_BINDOBJECT(kq_base_getnamedlight),
    BASE_INDEX("kq_base_getlightindex", kq_tlight, kq_base_getlightindex),
    KQ_ZAD_BINDOBJECT(kq_base_optimizelight),
    KQ_ZAD_BINDOBJECT(kq_base_scalelight),
    KQ_ZAD_BINDOBJECT(kq_base_launchimmediatelight),
    KQ_ZAD_BINDOBJECTAS("kq_base_getimmediatelightxarray", kq_fieldget<&kq_tbase::immediatelight>),
    // Projected shadows.
    KQ_ZAD_BINDOBJECT(kq_base_insertshadow),
    KQ_ZAD_BINDOBJECT(kq_base_deleteshadow),
    KQ_ZAD_BINDOBJECT(kq_base_freeshadow),
    KQ_ZAD_BINDOBJECT(kq_base_getnbshadow),
    KQ_ZAD_BINDOBJECT(kq_base_getshadowname),
    KQ_ZAD_BINDOBJECT(kq_base_setshadowname),
    KQ_ZAD_BINDOBJECT(kq_base_getshadowindex),
    KQ_ZAD_BINDOBJECT(kq_base_getshadowmaterialname),
    KQ_ZAD_BINDOBJECT(kq_base_setshadowmaterialname),
    KQ_ZAD_BINDOBJECT(kq_base_getshadowrender),
    KQ_ZAD_BINDOBJECT(kq_base_setshadowrender),
    KQ_ZAD_BINDOBJECT(kq_base_getshadowpos),
    KQ_ZAD_BINDOBJECT(kq_base_setshadowpos),
    KQ_ZAD_BINDOBJECT(kq_base_getshadowang),
    KQ_ZAD_BINDOBJECT(kq_base_setshadowang),
    KQ_ZAD_BINDOBJECT(kq_base_getshadowcolor),
    KQ_ZAD_BINDOBJECT(kq_base_setshadowcolor),
    KQ_ZAD_BINDOBJECT(kq_base_getshadowdistancelod1),
    KQ_ZAD_BINDOBJECT(kq_base_setshadowdistancelod1),
    KQ_ZAD_BINDOBJECT(kq_base_getshadowdistancelod2),
    KQ_ZAD_BINDOBJECT(kq_base_setshadowdistancelod2),
    // Bitmaps.
    BASE_INSERT("kq_base_insertbitmap", kq_tbitmap, kq_base_insertbitmap),
    KQ_ZAD_BINDOBJECT(kq_base_deletebitmap),
    KQ_ZAD_BINDOBJECT(kq_base_freebitmap),
    KQ_ZAD_BINDOBJECT(kq_base_getnbbitmap),
    KQ_ZAD_BINDOBJECT(kq_base_getindexedbitmap),
    KQ_ZAD_BINDOBJECT(kq_base_getnamedbitmap),
    BASE_INDEX("kq_base_getbitmapindex", kq_tbitmap, kq_base_getbitmapindex),
    KQ_ZAD_BINDOBJECT(kq_base_getindexedbitmapmaterial3d),
    KQ_ZAD_BINDOBJECT(kq_base_getnamedbitmapmaterial3d),
    KQ_ZAD_BINDOBJECT(kq_base_getbitmapmaterial3dindex),
    // Key paths, waypoint graphs and event boxes.
    BASE_INSERT("kq_base_insertpath", kq_tpath, kq_base_insertpath),
    KQ_ZAD_BINDOBJECT(kq_base_deletepath),
    KQ_ZAD_BINDOBJECT(kq_base_copypath),
    KQ_ZAD_BINDOBJECT(kq_base_freepath),
    KQ_ZAD_BINDOBJECT(kq_base_getnbpath),
    KQ_ZAD_BINDOBJECT(kq_base_getindexedpath),
    KQ_ZAD_BINDOBJECT(kq_base_getnamedpath),
    BASE_INDEX("kq_base_getpathindex", kq_tpath, kq_base_getpathindex),
    KQ_ZAD_BINDOBJECT(kq_base_insertpathfind),
    KQ_ZAD_BINDOBJECT(kq_base_deletepathfind),
    KQ_ZAD_BINDOBJECT(kq_base_freepathfind),
    KQ_ZAD_BINDOBJECT(kq_base_getnbpathfind),
    KQ_ZAD_BINDOBJECT(kq_base_getindexedpathfind),
    KQ_ZAD_BINDOBJECT(kq_base_getnamedpathfind),
    KQ_ZAD_BINDOBJECT(kq_base_getpathfindindex),
    KQ_ZAD_BINDOBJECT(kq_base_inserteventbox),
    KQ_ZAD_BINDOBJECT(kq_base_deleteeventbox),
    KQ_ZAD_BINDOBJECT(kq_base_freeeventbox),
    KQ_ZAD_BINDOBJECT(kq_base_getnbeventbox),
    KQ_ZAD_BINDOBJECT(kq_base_getindexedeventbox),
    KQ_ZAD_BINDOBJECT(kq_base_getnamedeventbox),
    KQ_ZAD_BINDOBJECT(kq_base_geteventboxindex),
    // Collision queries: hand-written, their flags argument also receives an output.
    KQ_ZAD_HANDINT("kq_base_testcol3dcylinder", kq_gbase_testcol3dcylinder, kq_base_testcol3dcylinder),
    KQ_ZAD_HANDINT("kq_base_testcol3dsphere", kq_gbase_testcol3dsphere, kq_base_testcol3dsphere),
    // Level of detail, global shadow and status.
    BASE_GET(distancelod1),
    KQ_ZAD_BINDOBJECT(kq_base_setdistancelod1),
    BASE_GET(distancelod2),
    KQ_ZAD_BINDOBJECT(kq_base_setdistancelod2),
    KQ_ZAD_BINDOBJECTAS("kq_base_getglobalshadowplanecolor", base_getcolor<&kq_tbase::globalshadowplanecolor>),
    KQ_ZAD_BINDOBJECT(kq_base_setglobalshadowplanecolor),
    BASE_GET(globalshadowplanerender),
    KQ_ZAD_BINDOBJECT(kq_base_setglobalshadowplanerender),
    BASE_GET(globalshadowplanematerial),
    KQ_ZAD_BINDOBJECT(kq_base_setglobalshadowplanematerial),
    KQ_ZAD_BINDOBJECTAS("kq_base_getglobalshadowcolor", base_getcolor<&kq_tbase::globalshadowcolor>),
    KQ_ZAD_BINDOBJECT(kq_base_setglobalshadowcolor),
    BASE_GET(globalshadowcollisionid),
    BASE_SET(globalshadowcollisionid),
    BASE_GET(globalshadowprecision),
    KQ_ZAD_BINDOBJECT(kq_base_setglobalshadowprecision),
    BASE_GET(globalshadowdistancelod1),
    KQ_ZAD_BINDOBJECT(kq_base_setglobalshadowdistancelod1),
    BASE_GET(globalshadowdistancelod2),
    KQ_ZAD_BINDOBJECT(kq_base_setglobalshadowdistancelod2),
    KQ_ZAD_BINDOBJECT(kq_base_printstatus),
};
// Stops the build when an entry is dropped or added without updating the count. It does not notice
// a wrong name or two swapped functions, so check those by eye when editing the table.
static_assert(std::size(kq_base_bindings) == 155);

#undef BASE_GET
#undef BASE_SET
#undef BASE_INDEX
#undef BASE_INSERT

} // namespace

// The only function here visible outside the file, and the way the table leaves it. The array is
// passed whole, so new entries need no change at this point. It is also an entry of its own table,
// where the binding tests the program for null; a direct C++ call hands gel on untested, and the
// result is that of kq_level_registerbindings.
int kq_base_ginstall(kq_tgel* gel) { return kq_level_registerbindings(gel, kq_base_bindings); }
