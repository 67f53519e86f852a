// Script names of the skins. Every binding but kq_skin_new, kq_skin_save and kq_skin_savechunck
// reports a null first argument and gives 0.
#include "engine/core/kq_xarray.h"
#include "engine/level/kq_skin.h"
#include "engine/level/kq_skin_internal.h"
#include "engine/script/kq_zad_bind.h"

namespace {

// Makes the skin functions callable from scripts: kq_skin_ginstall registers one table of names on
// a script class. Most entries bind an engine function directly, while the weld queries go through
// small wrappers here, because a weld is a record in a per-level array that scripts address by
// level, weld and link numbers. The wrappers rest on two lookups that answer null out of range, so
// a bad number gives the script 0 instead of a read past an array.
constexpr const char* kq_bindingsource = kq_skinsource;

// The weld of the level, null out of range.
const kq_tskinweld* skin_weld(kq_tskin* skin, int level, int weld)
{
    // The level is tested first because it indexes nbweld. With three welds on a level, 0 to 2
    // pass and 3 gives null. The skin itself is not tested: the object bindings have already
    // turned a null one away.
    if (!kq_skin_validlevel(level) || weld < 0 || weld >= skin->nbweld[level]) return nullptr;
    // The pointer leads into an array that kq_skin_makeweld and kq_skin_deleteweld resize, so it
    // must not be kept across them. New welds go in at index 0, which also shifts the numbers of
    // the older ones.
    return &skin->weld[level][weld];
}

const kq_tskinvertexlink* skin_vertexlink(kq_tskin* skin, int level, int weld, int link)
{
    const kq_tskinweld* w = skin_weld(skin, level, weld);
    // The weld is tested before the link because the number of links is read from the weld's own
    // array.
    if (w == nullptr || link < 0 || link >= kq_xarray_getnbcell(w->vertexlink)) return nullptr;
    return static_cast<const kq_tskinvertexlink*>(kq_xarray_getcell(w->vertexlink, link, 0));
}

// 0 is also a valid object number, so a caller that must tell the two apart checks the weld number
// against the level's count first.
int skin_weldgetsrcobj3d(kq_tskin* skin, int level, int weld)
{
    const kq_tskinweld* w = skin_weld(skin, level, weld);
    return w != nullptr ? w->srcobj3d : 0;
}

int skin_weldgetdstobj3d(kq_tskin* skin, int level, int weld)
{
    const kq_tskinweld* w = skin_weld(skin, level, weld);
    return w != nullptr ? w->dstobj3d : 0;
}

int skin_weldgetnbvertexlink(kq_tskin* skin, int level, int weld)
{
    const kq_tskinweld* w = skin_weld(skin, level, weld);
    return w != nullptr ? kq_xarray_getnbcell(w->vertexlink) : 0;
}

int skin_weldgetsrcvertexlink(kq_tskin* skin, int level, int weld, int link)
{
    const kq_tskinvertexlink* l = skin_vertexlink(skin, level, weld, link);
    return l != nullptr ? l->src : 0;
}

int skin_weldgetdstvertexlink(kq_tskin* skin, int level, int weld, int link)
{
    const kq_tskinvertexlink* l = skin_vertexlink(skin, level, weld, link);
    return l != nullptr ? l->dst : 0;
}

// The entries ending in AS spell out the script name because their C++ function has another one.
const kq_tzadbinding kq_skin_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_skin_ginstall),
    KQ_ZAD_BINDOBJECT(kq_skin_getparentclass),
    KQ_ZAD_BINDOBJECT(kq_skin_setparentclass),
    KQ_ZAD_BIND(kq_skin_new),
    KQ_ZAD_BINDOBJECT(kq_skin_load),
    KQ_ZAD_BINDOBJECT(kq_skin_loadchunck),
    KQ_ZAD_BIND(kq_skin_save),
    KQ_ZAD_BIND(kq_skin_savechunck),
    KQ_ZAD_BINDOBJECT(kq_skin_free),
    KQ_ZAD_BINDOBJECT(kq_skin_copy),
    KQ_ZAD_BINDOBJECT(kq_skin_check),
    KQ_ZAD_BINDOBJECT(kq_skin_install),
    KQ_ZAD_BINDOBJECT(kq_skin_uninstall),
    KQ_ZAD_BINDOBJECT(kq_skin_process),
    KQ_ZAD_BINDOBJECT(kq_skin_getscn3d),
    KQ_ZAD_BINDOBJECT(kq_skin_setscn3d),
    KQ_ZAD_BINDOBJECT(kq_skin_freescn3d),
    KQ_ZAD_BINDOBJECT(kq_skin_generatelod),
    KQ_ZAD_BINDOBJECT(kq_skin_freelod),
    KQ_ZAD_BINDOBJECT(kq_skin_makeweld),
    KQ_ZAD_BINDOBJECT(kq_skin_deleteweld),
    KQ_ZAD_BINDOBJECT(kq_skin_getnbweld),
    KQ_ZAD_BINDOBJECTAS("kq_skin_weldgetsrcobj3d", skin_weldgetsrcobj3d),
    KQ_ZAD_BINDOBJECTAS("kq_skin_weldgetdstobj3d", skin_weldgetdstobj3d),
    KQ_ZAD_BINDOBJECTAS("kq_skin_weldgetnbvertexlink", skin_weldgetnbvertexlink),
    KQ_ZAD_BINDOBJECTAS("kq_skin_weldgetsrcvertexlink", skin_weldgetsrcvertexlink),
    KQ_ZAD_BINDOBJECTAS("kq_skin_weldgetdstvertexlink", skin_weldgetdstvertexlink),
    KQ_ZAD_BINDOBJECT(kq_skin_insertanim),
    KQ_ZAD_BINDOBJECT(kq_skin_clonelodanim),
    KQ_ZAD_BINDOBJECT(kq_skin_cloneanim),
    KQ_ZAD_BINDOBJECT(kq_skin_uncloneanim),
    KQ_ZAD_BINDOBJECT(kq_skin_replaceanim),
    KQ_ZAD_BINDOBJECT(kq_skin_deleteanim),
    KQ_ZAD_BINDOBJECT(kq_skin_optimizeanim),
    KQ_ZAD_BINDOBJECT(kq_skin_initanim),
    KQ_ZAD_BINDOBJECT(kq_skin_updateanim),
    KQ_ZAD_BINDOBJECT(kq_skin_getnbanim),
    KQ_ZAD_BINDOBJECT(kq_skin_getnamedanim),
    KQ_ZAD_BINDOBJECT(kq_skin_getanimname),
    KQ_ZAD_BINDOBJECT(kq_skin_setanimname),
    KQ_ZAD_BINDOBJECT(kq_skin_getanimstart),
    KQ_ZAD_BINDOBJECT(kq_skin_getanimsize),
    KQ_ZAD_BINDOBJECT(kq_skin_getanimevent),
    KQ_ZAD_BINDOBJECT(kq_skin_setanimevent),
    KQ_ZAD_BINDOBJECT(kq_skin_getanimblend),
    KQ_ZAD_BINDOBJECT(kq_skin_setanimblend),
    KQ_ZAD_BINDOBJECT(kq_skin_initanimblend),
    KQ_ZAD_BINDOBJECT(kq_skin_getanimblendanim),
    KQ_ZAD_BINDOBJECT(kq_skin_setanimblendanim),
    KQ_ZAD_BINDOBJECT(kq_skin_initanimblendanim),
};

} // namespace

int kq_skin_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_skin_bindings);
    return 0;
}
