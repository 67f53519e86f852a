// The fog module's script names, in registration order; a null matrix or program is reported and
// nothing is drawn or registered.
#include "engine/render/kq_fog.h"
#include "engine/script/kq_zad_bind.h"

namespace {

constexpr char kq_bindingsource[] = "kq_fog.cpp";

const kq_tzadbinding fog_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_fog_ginstall),
    KQ_ZAD_BIND(kq_fog_display),
    KQ_ZAD_BINDOBJECT(kq_fog_displayboxx),
    KQ_ZAD_BINDOBJECT(kq_fog_displayboxy),
    KQ_ZAD_BINDOBJECT(kq_fog_displayboxz),
    KQ_ZAD_BINDOBJECT(kq_fog_displaysphere),
};

} // namespace

int kq_fog_ginstall(kq_tgel* program)
{
    kq_zad_registerbindings(program, fog_bindings);
    return 0;
}
