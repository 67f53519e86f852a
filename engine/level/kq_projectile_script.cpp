// Script names of the projectiles; kq_projectile_delete reports a null projectile and gives 0.
#include "engine/level/kq_actor.h"
#include "engine/level/kq_projectile.h"
#include "engine/script/kq_zad_bind.h"

namespace {

constexpr char kq_bindingsource[] = "kq_projectile";

const kq_tzadbinding kq_projectile_bindings[] = {
    KQ_ZAD_BIND(kq_projectile_ginstall),
    KQ_ZAD_BIND(kq_projectile_create),
    KQ_ZAD_BINDOBJECT(kq_projectile_delete),
};
static_assert(std::size(kq_projectile_bindings) == 3);

} // namespace

int kq_projectile_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_projectile_bindings);
    return 0;
}
