// Script names of the scenes. Every binding taking a scene first reports a null one and gives 0.
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/script/kq_zad_bind.h"

namespace {

constexpr char kq_bindingsource[] = "kq_scn3d";

// The object is reported too.
int scn3d_getobj3dindex(kq_tscn3d* scene, kq_tobj3d* object)
{
    if (object != nullptr) return kq_scn3d_getobj3dindex(scene, object);
    kq_geltools_error(kq_bindingsource, __LINE__);
    return 0;
}

// Fields offered to scripts only.
kq_tfield* scn3d_getfield(kq_tscn3d* scene) { return scene->field; }

int scn3d_setfield(kq_tscn3d* scene, kq_tfield* field)
{
    scene->field = field;
    return 0;
}

kq_teng3dmatrix* scn3d_getmatrix1(kq_tscn3d* scene) { return &scene->cameramatrix; }
kq_teng3dmatrix* scn3d_getmatrix2(kq_tscn3d* scene) { return &scene->scenematrix; }
void* scn3d_getstaticgeomhandle(kq_tscn3d* scene) { return scene->staticgeomhandle; }
void* scn3d_getdynamicgeomhandle(kq_tscn3d* scene) { return scene->dynamicgeomhandle; }

int scn3d_setstaticgeomhandle(kq_tscn3d* scene, void* handle)
{
    scene->staticgeomhandle = handle;
    return 0;
}

int scn3d_setdynamicgeomhandle(kq_tscn3d* scene, void* handle)
{
    scene->dynamicgeomhandle = handle;
    return 0;
}

// In the order of the full list; the names of operations still to come take their places here.
const kq_tzadbinding kq_scn3d_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_scn3d_ginstall),
    KQ_ZAD_BINDOBJECT(kq_scn3d_getparentclass),
    KQ_ZAD_BINDOBJECT(kq_scn3d_setparentclass),
    KQ_ZAD_BINDOBJECT(kq_scn3d_checkgeom),
    KQ_ZAD_BINDOBJECT(kq_scn3d_install),
    KQ_ZAD_BINDOBJECT(kq_scn3d_uninstall),
    KQ_ZAD_BIND(kq_scn3d_new),
    KQ_ZAD_BINDOBJECT(kq_scn3d_free),
    KQ_ZAD_BINDOBJECT(kq_scn3d_updatematrix),
    KQ_ZAD_BINDOBJECT(kq_scn3d_transform2d),
    KQ_ZAD_BINDOBJECT(kq_scn3d_transform3d),
    KQ_ZAD_BINDOBJECT(kq_scn3d_getnbobj3d),
    KQ_ZAD_BINDOBJECT(kq_scn3d_getindexedobj3d),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_getobj3dindex", scn3d_getobj3dindex),
    KQ_ZAD_BINDOBJECT(kq_scn3d_unlinkobj3d),
    KQ_ZAD_BINDOBJECT(kq_scn3d_setenvlightcolor),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_getfield", scn3d_getfield),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_setfield", scn3d_setfield),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_getmatrix1", scn3d_getmatrix1),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_getmatrix2", scn3d_getmatrix2),
    KQ_ZAD_BINDOBJECT(kq_scn3d_getindexedmaterial3d),
    KQ_ZAD_BINDOBJECT(kq_scn3d_getgeom),
    KQ_ZAD_BINDOBJECT(kq_scn3d_setgeom),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_getstaticgeomhandle", scn3d_getstaticgeomhandle),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_setstaticgeomhandle", scn3d_setstaticgeomhandle),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_getdynamicgeomhandle", scn3d_getdynamicgeomhandle),
    KQ_ZAD_BINDOBJECTAS("kq_scn3d_setdynamicgeomhandle", scn3d_setdynamicgeomhandle),
};

}  // namespace

int kq_scn3d_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_scn3d_bindings);
    return 0;
}
