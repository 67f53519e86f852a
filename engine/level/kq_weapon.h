// Weapons: entries of an automat's weapon list whose behaviour lives in a script class. Firing,
// enabling and disabling run labels of the class of an actor the script gives the weapon, with that
// actor's cloned variables in place. The engine never counts projectiles: scripts do.
#pragma once

#include <cstdint>

#include "engine/core/kq_parentclass.h"

struct kq_tactor;
struct kq_tautomat;
struct kq_tgel;

constexpr int KQ_WEAPON_NAMESIZE = 512;

// Bits of kq_tweapon::flag.
enum : uint32_t {
    KQ_WEAPON_DISABLED = 0x1,
    KQ_WEAPON_INSTALLED = 0x2,   // the labels were looked up: fire, enable and disable may run them
};

struct kq_tweapon {
    char name[KQ_WEAPON_NAMESIZE];     // looked up without case
    uint32_t flag;                     // KQ_WEAPON_
    void* parentclass;                 // deleted whenever the weapon array changes
    kq_tparenthook deleteclass;
    kq_tactor* actor;                  // whose class holds the labels and whose variables are used
    int32_t id;
    kq_tautomat* automat;              // the owner
    void* actorlink;
    int32_t nbfirstproj;
    int32_t nbproj;                    // an automat is armed while its current weapon has some
    int32_t labelfire, labelenable, labeldisable;  // -1 when the class lacks one
    void* userpointer;
};

// Looks the labels up in the actor's class and runs its "weapon_install" with the weapon.
void kq_weapon_install(kq_tweapon* weapon);
void kq_weapon_uninstall(kq_tweapon* weapon);
// The fire label with the position and the angles, for an installed, enabled weapon.
void kq_weapon_fire(kq_tweapon* weapon, int anglex, int angley, int anglez, float x, float y, float z);
void kq_weapon_enable(kq_tweapon* weapon);
void kq_weapon_disable(kq_tweapon* weapon);
int kq_weapon_isenabled(kq_tweapon* weapon);
// The count of projectiles at the start and now.
void kq_weapon_setnbfirstproj(kq_tweapon* weapon, int count);

int kq_weapon_ginstall(kq_tgel* gel);
