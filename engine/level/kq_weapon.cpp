// Weapons: the labels of the class of the weapon's actor, run with that actor's cloned variables.
#include "engine/level/kq_weapon.h"

#include "engine/level/kq_actor.h"
#include "engine/script/kq_zad.h"

namespace {

// The actor's class runs the label with its cloned variables in place, saved back after; push
// hands the label its arguments. Nothing without an actor or a class.
template <typename Push> void weapon_run(kq_tweapon* weapon, int label, Push push)
{
    kq_tactor* actor = weapon->actor;
    if (actor == nullptr || actor->gelclass == nullptr) return;
    if (actor->clonedvar != nullptr) kq_zad_restoreclonedvar(actor->gelclass, actor->clonedvar);
    push();
    kq_zad_execute(actor->gelclass, label, 0, 0.0f, 0);
    if (actor->clonedvar != nullptr) kq_zad_clonevar(actor->gelclass, actor->clonedvar);
}

void weapon_noarguments() {}

bool weapon_isready(const kq_tweapon* weapon)
{
    return weapon != nullptr && weapon->actor != nullptr && (weapon->flag & KQ_WEAPON_INSTALLED) != 0;
}

// Enable and disable: the bit flips and its label runs, once the labels were looked up.
void weapon_switch(kq_tweapon* weapon, bool enable)
{
    if (!weapon_isready(weapon)) return;
    const bool enabled = (weapon->flag & KQ_WEAPON_DISABLED) == 0;
    if (enabled == enable) return;
    if (enable)
        weapon->flag &= ~KQ_WEAPON_DISABLED;
    else
        weapon->flag |= KQ_WEAPON_DISABLED;
    weapon_run(weapon, enable ? weapon->labelenable : weapon->labeldisable, weapon_noarguments);
}

} // namespace

void kq_weapon_install(kq_tweapon* weapon)
{
    if (weapon == nullptr || weapon->actor == nullptr || weapon->actor->gelclass == nullptr) return;
    kq_tgel* gel = weapon->actor->gelclass;
    weapon->labelfire = kq_zad_getlabeladress(gel, "weapon_fire");
    weapon->labelenable = kq_zad_getlabeladress(gel, "weapon_enable");
    weapon->labeldisable = kq_zad_getlabeladress(gel, "weapon_disable");
    weapon->flag |= KQ_WEAPON_INSTALLED;
    weapon_run(weapon, kq_zad_getlabeladress(gel, "weapon_install"), [weapon] { kq_zad_pushvoid(weapon); });
}

void kq_weapon_uninstall(kq_tweapon* weapon)
{
    if (weapon == nullptr || weapon->actor == nullptr || weapon->actor->gelclass == nullptr) return;
    weapon_run(weapon, kq_zad_getlabeladress(weapon->actor->gelclass, "weapon_uninstall"), weapon_noarguments);
}

void kq_weapon_fire(kq_tweapon* weapon, int anglex, int angley, int anglez, float x, float y, float z)
{
    if (!weapon_isready(weapon) || (weapon->flag & KQ_WEAPON_DISABLED) != 0) return;
    weapon_run(weapon, weapon->labelfire, [&] {
        kq_zad_pushfloat(x);
        kq_zad_pushfloat(y);
        kq_zad_pushfloat(z);
        kq_zad_pushint(anglex);
        kq_zad_pushint(angley);
        kq_zad_pushint(anglez);
    });
}

void kq_weapon_enable(kq_tweapon* weapon) { weapon_switch(weapon, true); }

void kq_weapon_disable(kq_tweapon* weapon) { weapon_switch(weapon, false); }

int kq_weapon_isenabled(kq_tweapon* weapon)
{
    return weapon != nullptr && (weapon->flag & KQ_WEAPON_DISABLED) == 0 ? 1 : 0;
}

void kq_weapon_setnbfirstproj(kq_tweapon* weapon, int count)
{
    if (weapon == nullptr) return;
    weapon->nbfirstproj = count;
    weapon->nbproj = count;
}
