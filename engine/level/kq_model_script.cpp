// Script names of the models. Every binding reports a null first argument (model, level or program)
// and gives 0 (-1 for kq_model_getnamedgroupanim).
#include "engine/level/kq_base_internal.h"
#include "engine/level/kq_model.h"
#include "engine/script/kq_zad_bind.h"

namespace {

// Makes the model functions callable from scripts. The functions are gathered in one constant
// table, and kq_model_ginstall hands that table to the script program it is given. Nearly all
// entries bind a kq_model function directly. The exception is the lookup of a group by name, which
// goes through a small wrapper that turns a miss into 0, while the unwrapped lookup is bound
// beside it.
constexpr const char* kq_bindingsource = kq_modelsource;

// The named lookup as scripts have it: 0 when no group has the name.
int model_getgroupanimindex(kq_tmodel* model, const char* name)
{
    // A negative result means that no group has the name.
    const int group = kq_model_getnamedgroupanim(model, name);
    // A miss of -1 becomes 0 and a found group 3 stays 3. A found group 0 also gives 0, so a
    // script that must tell the two apart needs kq_model_getnamedgroupanim.
    return group >= 0 ? group : 0;
}

// A function added to the model code stays out of reach of this installation until it has an entry
// here. An entry whose failure value is not 0 names it, as the -1 below does.
const kq_tzadbinding kq_model_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_model_ginstall),
    KQ_ZAD_BINDOBJECT(kq_model_getparentclass),
    KQ_ZAD_BINDOBJECT(kq_model_setparentclass),
    KQ_ZAD_BINDOBJECT(kq_model_load),
    KQ_ZAD_BINDOBJECT(kq_model_loadchunck),
    KQ_ZAD_BINDOBJECT(kq_model_save),
    KQ_ZAD_BINDOBJECT(kq_model_savechunck),
    KQ_ZAD_BINDOBJECT(kq_model_getfield),
    KQ_ZAD_BINDOBJECT(kq_model_setfield),
    KQ_ZAD_BINDOBJECT(kq_model_insertskin),
    KQ_ZAD_BINDOBJECT(kq_model_insertskinlod),
    KQ_ZAD_BINDOBJECT(kq_model_deleteskin),
    KQ_ZAD_BINDOBJECT(kq_model_setcustomskin),
    KQ_ZAD_BINDOBJECT(kq_model_getcustomskin),
    KQ_ZAD_BINDOBJECT(kq_model_insertanim),
    KQ_ZAD_BINDOBJECT(kq_model_cloneanim),
    KQ_ZAD_BINDOBJECT(kq_model_uncloneanim),
    KQ_ZAD_BINDOBJECT(kq_model_replaceanim),
    KQ_ZAD_BINDOBJECT(kq_model_deleteanim),
    KQ_ZAD_BINDOBJECT(kq_model_insertweld),
    KQ_ZAD_BINDOBJECT(kq_model_deleteweld),
    KQ_ZAD_BINDOBJECT(kq_model_getdynamiclighttype),
    KQ_ZAD_BINDOBJECT(kq_model_setdynamiclighttype),
    KQ_ZAD_BINDOBJECT(kq_model_setflagmirrorcolcylinder),
    KQ_ZAD_BINDOBJECT(kq_model_unsetflagmirrorcolcylinder),
    KQ_ZAD_BINDOBJECT(kq_model_getflagmirrorcolcylinder),
    KQ_ZAD_BINDOBJECT(kq_model_setflagdynamiccollision),
    KQ_ZAD_BINDOBJECT(kq_model_unsetflagdynamiccollision),
    KQ_ZAD_BINDOBJECT(kq_model_getflagdynamiccollision),
    KQ_ZAD_BINDOBJECT(kq_model_getflagnostaticgeom),
    KQ_ZAD_BINDOBJECT(kq_model_setflagnostaticgeom),
    KQ_ZAD_BINDOBJECT(kq_model_getflagdynamicgeom),
    KQ_ZAD_BINDOBJECT(kq_model_setflagdynamicgeom),
    KQ_ZAD_BINDOBJECT(kq_model_getmass),
    KQ_ZAD_BINDOBJECT(kq_model_setmass),
    KQ_ZAD_BINDOBJECT(kq_model_getname),
    KQ_ZAD_BINDOBJECT(kq_model_setname),
    KQ_ZAD_BINDOBJECT(kq_model_getskin),
    KQ_ZAD_BINDOBJECT(kq_model_autocol3dcylinder),
    KQ_ZAD_BINDOBJECT(kq_model_getcolcylinder),
    KQ_ZAD_BINDOBJECT(kq_model_setcolcylinder),
    KQ_ZAD_BINDOBJECT(kq_model_insertgroupanim),
    KQ_ZAD_BINDOBJECT(kq_model_deletegroupanim),
    KQ_ZAD_BINDOBJECT(kq_model_freegroupanim),
    KQ_ZAD_BINDOBJECT(kq_model_getnbgroupanim),
    KQ_ZAD_BINDOBJECT(kq_model_getindexedgroupanim),
    KQ_ZAD_BINDOBJECTOR(kq_model_getnamedgroupanim, -1),
    KQ_ZAD_BINDOBJECTAS("kq_model_getgroupanimindex", model_getgroupanimindex),
    KQ_ZAD_BINDOBJECT(kq_model_getgroupanimname),
    KQ_ZAD_BINDOBJECT(kq_model_getgroupanimnbanim),
    KQ_ZAD_BINDOBJECT(kq_model_getgroupanimindexanim),
    KQ_ZAD_BINDOBJECT(kq_model_getrandomgroupanim),
    KQ_ZAD_BINDOBJECT(kq_model_checkgroupanim),
};

} // namespace

int kq_model_ginstall(kq_tgel* gel)
{
    // The table is constant and has static storage, so it stays valid after this call returns.
    kq_zad_registerbindings(gel, kq_model_bindings);
    return 0;
}
