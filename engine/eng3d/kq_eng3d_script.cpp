// Script names of the 3D engine module.
#include "engine/eng3d/kq_eng3d.h"
#include "engine/script/kq_zad_bind.h"

namespace {

constexpr char kq_bindingsource[] = "kq_eng3d";

// The batch transforms refuse a null record; the get forms of the view tests write their in-out
// and out arguments back.
const kq_tzadbinding kq_eng3d_transformbindings[] = {
    KQ_ZAD_BINDOBJECT(kq_eng3d_rotatepts2d),
    KQ_ZAD_BINDOBJECT(kq_eng3d_rotateblendpts2d),
    KQ_ZAD_BINDOBJECT(kq_eng3d_rotatepts2dfix),
    KQ_ZAD_BINDOBJECT(kq_eng3d_rotateblendpts2dfix),
    KQ_ZAD_BINDOBJECT(kq_eng3d_rotatepts3d),
    KQ_ZAD_BINDOBJECT(kq_eng3d_rotatepts3dfix),
    KQ_ZAD_BINDOBJECT(kq_eng3d_rotateblendpts3d),
    KQ_ZAD_BINDOBJECT(kq_eng3d_rotateblendpts3dfix),
    KQ_ZAD_BINDOBJECT(kq_eng3d_rotatenorm3d),
    KQ_ZAD_BINDOBJECT(kq_eng3d_rotateblendnorm3d),
    KQ_ZAD_BINDOBJECT(kq_eng3d_morph3d),
    KQ_ZAD_BIND(kq_eng3d_getspherevisibilitymin),
    KQ_ZAD_BIND(kq_eng3d_getspherevisibilitymax),
    KQ_ZAD_BIND(kq_eng3d_checkspherevisibility),
    KQ_ZAD_BIND(kq_eng3d_getboxvisibilitymax),
    KQ_ZAD_BIND(kq_eng3d_getboxvisibilitymin),
    KQ_ZAD_BIND(kq_eng3d_checkboxvisibility),
    KQ_ZAD_BIND(kq_eng3d_checkspheretosphereintersection),
    KQ_ZAD_BIND(kq_eng3d_checkspheretoboxintersection),
    KQ_ZAD_BIND(kq_eng3d_checkboxtoboxintersection),
};

} // namespace

int kq_eng3d_transformginstall(kq_tgel* program)
{
    kq_zad_registerbindings(program, kq_eng3d_transformbindings);
    return 0;
}
