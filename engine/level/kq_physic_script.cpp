// Script names of the simple physics. Every binding that takes a record reports a null one and
// gives 0.
#include "engine/level/kq_physic.h"
#include "engine/script/kq_zad_bind.h"

namespace {

constexpr char kq_bindingsource[] = "kq_physic";

const kq_tzadbinding kq_physic_bindings[] = {
    KQ_ZAD_BIND(kq_physic_ginstall),
    KQ_ZAD_BIND(kq_physic_new),
    KQ_ZAD_BINDOBJECT(kq_physic_free),
    KQ_ZAD_BINDOBJECT(kq_physic_getactor),
    KQ_ZAD_BINDOBJECT(kq_physic_setactor),
    KQ_ZAD_BINDOBJECT(kq_physic_gettype),
    KQ_ZAD_BINDOBJECT(kq_physic_settype),
    KQ_ZAD_BINDOBJECT(kq_physic_getgravity),
    KQ_ZAD_BINDOBJECT(kq_physic_setgravity),
    KQ_ZAD_BINDOBJECT(kq_physic_getparentclass),
    KQ_ZAD_BINDOBJECT(kq_physic_setparentclass),
    KQ_ZAD_BINDOBJECT(kq_physic_manage),
    KQ_ZAD_BIND(kq_physic_uninstall),
};
static_assert(std::size(kq_physic_bindings) == 13);

} // namespace

int kq_physic_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_physic_bindings);
    return 0;
}
