// Script names of the key paths. Every binding given a path reports a null one and gives 0, but
// those that make or save paths.
#include "engine/level/kq_path.h"
#include "engine/script/kq_zad_bind.h"

namespace {

constexpr char kq_bindingsource[] = "kq_path";

// The path is checked by the binding, the scene here.
void path_importscn3d(kq_tpath* path, kq_tscn3d* scene)
{
    if (scene == nullptr) {
        kq_geltools_error(kq_bindingsource, __LINE__);
        return;
    }
    kq_path_importscn3d(path, scene);
}

const kq_tzadbinding kq_path_bindings[] = {
    KQ_ZAD_BIND(kq_path_ginstall),
    KQ_ZAD_BINDOBJECT(kq_path_getparentclass),
    KQ_ZAD_BINDOBJECT(kq_path_setparentclass),
    KQ_ZAD_BIND(kq_path_new),
    KQ_ZAD_BIND(kq_path_load),
    KQ_ZAD_BIND(kq_path_loadchunck),
    KQ_ZAD_BIND(kq_path_save),
    KQ_ZAD_BIND(kq_path_savechunck),
    KQ_ZAD_BINDOBJECT(kq_path_free),
    KQ_ZAD_BINDOBJECT(kq_path_deleteall),
    KQ_ZAD_BINDOBJECT(kq_path_copy),
    KQ_ZAD_BINDOBJECT(kq_path_getname),
    KQ_ZAD_BINDOBJECT(kq_path_setname),
    KQ_ZAD_BINDOBJECTAS("kq_path_importscn3d", path_importscn3d),
    KQ_ZAD_BINDOBJECT(kq_path_move),
    KQ_ZAD_BINDOBJECT(kq_path_getnbkey),
    KQ_ZAD_BINDOBJECT(kq_path_insertkey),
    KQ_ZAD_BINDOBJECT(kq_path_deletekey),
    KQ_ZAD_BINDOBJECT(kq_path_getanimationspeed),
    KQ_ZAD_BINDOBJECT(kq_path_setanimationspeed),
    KQ_ZAD_BINDOBJECT(kq_path_getmaxcount),
    KQ_ZAD_BINDOBJECT(kq_path_getcount),
    KQ_ZAD_BINDOBJECT(kq_path_setcount),
    KQ_ZAD_BINDOBJECT(kq_path_getkey),
    KQ_ZAD_BINDOBJECT(kq_path_setkey),
    KQ_ZAD_BINDOBJECT(kq_path_getcurrentkey),
    KQ_ZAD_BINDOBJECT(kq_path_tessellate),
    KQ_ZAD_BINDOBJECT(kq_path_recaletofloor),
    KQ_ZAD_BINDOBJECT(kq_path_getdistancefrompoint),
};
static_assert(std::size(kq_path_bindings) == 29);

} // namespace

int kq_path_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_path_bindings);
    return 0;
}
