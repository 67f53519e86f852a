// Script names of the weapons and the projectiles. Every binding that takes a weapon or a
// projectile reports a null one and gives 0.
#include "engine/core/kq_str.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_fieldbind.h"
#include "engine/level/kq_projectile.h"
#include "engine/level/kq_weapon.h"
#include "engine/script/kq_zad_bind.h"

namespace {

// Gives scripts access to weapon records by registering one table of names on a script class.
// Plain fields go through the kq_fieldget and kq_fieldset templates, which take the member as
// template argument, and the few accessors written out here cover the name, the parent class and
// the argument order of firing. Calls that run script labels go on to the kq_weapon functions.
constexpr char kq_bindingsource[] = "kq_weapon";

// The record itself is the name.
char* weapon_getname(kq_tweapon* weapon) { return weapon->name; }
void weapon_setname(kq_tweapon* weapon, const char* name) { kq_str_copy(weapon->name, name); }

// Pointer and hook are stored together, so that the hook on record belongs to the parent on
// record. The pair being replaced is simply overwritten; its hook is not called here.
void weapon_setparentclass(kq_tweapon* weapon, void* parentclass, kq_tparenthook deleter)
{
    weapon->parentclass = parentclass;
    weapon->deleteclass = deleter;
}

// Scripts give the position before the angles.
void weapon_firescript(kq_tweapon* weapon, float x, float y, float z, int anglex, int angley, int anglez)
{
    // Integers and floats convert silently, so a wrong order here would still compile. A script's
    // (1.5, 2, 3, 90, 0, 0) is passed on as 90, 0, 0, 1.5, 2, 3.
    kq_weapon_fire(weapon, anglex, angley, anglez, x, y, z);
}

const kq_tzadbinding kq_weapon_bindings[] = {
    KQ_ZAD_BIND(kq_weapon_ginstall),
    KQ_ZAD_BINDOBJECTAS("kq_weapon_getparentclass", kq_fieldget<&kq_tweapon::parentclass>),
    KQ_ZAD_BINDOBJECTAS("kq_weapon_setparentclass", weapon_setparentclass),
    KQ_ZAD_BINDOBJECTAS("kq_weapon_getname", weapon_getname),
    KQ_ZAD_BINDOBJECTAS("kq_weapon_setname", weapon_setname),
    KQ_ZAD_BINDOBJECTAS("kq_weapon_getid", kq_fieldget<&kq_tweapon::id>),
    KQ_ZAD_BINDOBJECTAS("kq_weapon_setid", kq_fieldset<&kq_tweapon::id>),
    KQ_ZAD_BINDOBJECTAS("kq_weapon_getuserpointer", kq_fieldget<&kq_tweapon::userpointer>),
    KQ_ZAD_BINDOBJECTAS("kq_weapon_setuserpointer", kq_fieldset<&kq_tweapon::userpointer>),
    KQ_ZAD_BINDOBJECTAS("kq_weapon_getptractor", kq_fieldget<&kq_tweapon::actor>),
    KQ_ZAD_BINDOBJECTAS("kq_weapon_setptractor", kq_fieldset<&kq_tweapon::actor>),
    KQ_ZAD_BINDOBJECTAS("kq_weapon_getptrautomat", kq_fieldget<&kq_tweapon::automat>),
    KQ_ZAD_BINDOBJECTAS("kq_weapon_setptrautomat", kq_fieldset<&kq_tweapon::automat>),
    KQ_ZAD_BINDOBJECTAS("kq_weapon_getactorlink", kq_fieldget<&kq_tweapon::actorlink>),
    KQ_ZAD_BINDOBJECTAS("kq_weapon_setactorlink", kq_fieldset<&kq_tweapon::actorlink>),
    KQ_ZAD_BINDOBJECTAS("kq_weapon_getnbfirstproj", kq_fieldget<&kq_tweapon::nbfirstproj>),
    KQ_ZAD_BINDOBJECT(kq_weapon_setnbfirstproj),
    KQ_ZAD_BINDOBJECTAS("kq_weapon_getnbproj", kq_fieldget<&kq_tweapon::nbproj>),
    KQ_ZAD_BINDOBJECTAS("kq_weapon_setnbproj", kq_fieldset<&kq_tweapon::nbproj>),
    KQ_ZAD_BINDOBJECT(kq_weapon_install),
    KQ_ZAD_BINDOBJECT(kq_weapon_uninstall),
    KQ_ZAD_BINDOBJECTAS("kq_weapon_fire", weapon_firescript),
    KQ_ZAD_BINDOBJECT(kq_weapon_enable),
    KQ_ZAD_BINDOBJECT(kq_weapon_disable),
    KQ_ZAD_BINDOBJECT(kq_weapon_isenabled),
};
// A binding added or removed needs this number changed with it, or the build stops.
static_assert(std::size(kq_weapon_bindings) == 25);

} // namespace

int kq_weapon_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_weapon_bindings);
    return 0;
}
