// Simple physics of one actor: separation from the other actors, the ground or a fall, damped
// horizontal velocities integrated per millisecond, and the walking collision test.
#include "engine/level/kq_physic.h"

#include "engine/core/kq_math.h"
#include "engine/core/kq_mem.h"
#include "engine/kernel/kq_driver.h"
#include "engine/level/kq_automat.h"
#include "engine/level/kq_base.h"

namespace {

constexpr char physic_source[] = "kq_physic";

// The level whose actors are pushed apart.
kq_tbase* physic_base = nullptr;

bool physic_isenabled(const kq_tphysic* physic) { return physic != nullptr && (physic->flag & KQ_PHYSIC_ENABLED) != 0; }

// Both actors get a pending collision when the other is pushed out of this one.
void physic_separate(kq_tactor* actor, kq_tactor* other)
{
    if (other == actor || kq_actor_getdisplaystate(other) == 0) return;
    if (kq_actor_recalecol2dactor(actor, other) != 1) return;
    actor->flag |= KQ_ACTOR_FORCECOLLISION;
    other->flag |= KQ_ACTOR_FORCECOLLISION;
}

// Enabled automats first, then enabled physics, each from the last actor to the first.
void physic_separateall(kq_tactor* actor)
{
    if (physic_base == nullptr) return;
    for (int i = physic_base->nbactor - 1; i >= 0; --i) {
        kq_tactor* other = &physic_base->actor[i];
        if (other->automat != nullptr && kq_automat_isenabled(other->automat)) physic_separate(actor, other);
    }
    for (int i = physic_base->nbactor - 1; i >= 0; --i) {
        kq_tactor* other = &physic_base->actor[i];
        if (physic_isenabled(other->physic)) physic_separate(actor, other);
    }
}

void physic_clearslow(float* velocity, float limit)
{
    if (*velocity > -limit && *velocity < limit) *velocity = 0.0f;
}

// On the ground: a fall starts when the feet are above the step, else they stand on the ground;
// thrust feeds the velocities.
void physic_ground(kq_tphysic* physic, kq_tactor* actor, int n, float* dx, float* dz)
{
    if (actor->posy < actor->colposy + physic->stepheight) {
        physic->flag |= KQ_PHYSIC_FALLING;
        physic->fallstart = actor->posy;
        physic->fallspeed = 0.0f;
        physic->falltime = 0;
    } else {
        actor->posy = actor->colposy;
    }
    for (int i = 0; i < n; ++i) {
        physic->velocityx = physic->velocityx * 99.0f / 100.0f + 0.01f * physic->thrustx;
        physic->velocityz = physic->velocityz * 99.0f / 100.0f + 0.01f * physic->thrustz;
        *dx += physic->velocityx;
        *dz += physic->velocityz;
    }
    physic_clearslow(&physic->velocityx, 0.001f);
    physic_clearslow(&physic->velocityz, 0.001f);
}

// Falling: the curve from the fall's start until it reaches the ground; no thrust in the air.
void physic_fall(kq_tphysic* physic, kq_tactor* actor, int n, float* dx, float* dz)
{
    const float y = kq_eng3d_getgravity(physic->fallstart, physic->fallspeed, &physic->falltime, physic->gravity, n);
    if (y >= actor->colposy) {
        actor->posy = actor->colposy;
        physic->fallheight = physic->fallstart - actor->posy;
        physic->flag &= ~KQ_PHYSIC_FALLING;
    } else {
        actor->posy = y;
    }
    for (int i = 0; i < n; ++i) {
        physic->velocityx = physic->velocityx * 99.7f / 100.0f;
        physic->velocityz = physic->velocityz * 99.7f / 100.0f;
        *dx += physic->velocityx;
        *dz += physic->velocityz;
    }
    physic_clearslow(&physic->velocityx, 0.01f);
    physic_clearslow(&physic->velocityz, 0.01f);
}

} // namespace

void kq_physic_install(kq_tbase* base) { physic_base = base; }

// The level goes after it: a step made later must not walk its actors.
void kq_physic_uninstall() { physic_base = nullptr; }

kq_tphysic* kq_physic_new()
{
    auto* physic = static_cast<kq_tphysic*>(kq_mem_clearallocdebug(sizeof(kq_tphysic), physic_source, __LINE__));
    physic->flag = KQ_PHYSIC_ENABLED;
    physic->proberadius = 10.0f;
    physic->bodyradius = 40.0f;
    physic->stepheight = -80.0f;
    physic->gravity = 0.002f;
    return physic;
}

void kq_physic_free(kq_tphysic* physic)
{
    if (physic == nullptr) return;
    if (physic->actor != nullptr) physic->actor->physic = nullptr;
    kq_mem_deallocdebug(physic, physic_source, __LINE__);
}

kq_tactor* kq_physic_getactor(kq_tphysic* physic) { return physic != nullptr ? physic->actor : nullptr; }

void kq_physic_setactor(kq_tphysic* physic, kq_tactor* actor)
{
    if (physic == nullptr) return;
    if (physic->actor != nullptr) physic->actor->physic = nullptr;
    physic->actor = actor;
    if (actor != nullptr) actor->physic = physic;
}

int kq_physic_gettype(kq_tphysic* physic) { return physic != nullptr ? physic->type : 0; }

void kq_physic_settype(kq_tphysic* physic, int type)
{
    if (physic != nullptr) physic->type = type;
}

float kq_physic_getgravity(kq_tphysic* physic) { return physic != nullptr ? physic->gravity : 0.0f; }

void kq_physic_setgravity(kq_tphysic* physic, float gravity)
{
    if (physic != nullptr) physic->gravity = gravity;
}

void* kq_physic_getparentclass(kq_tphysic* physic) { return physic != nullptr ? physic->parentclass : nullptr; }

void kq_physic_setparentclass(kq_tphysic* physic, void* parentclass, kq_tparenthook deleter)
{
    if (physic == nullptr) return;
    physic->parentclass = parentclass;
    physic->deleteclass = deleter;
}

int kq_physic_manage(kq_tphysic* physic)
{
    if (!physic_isenabled(physic) || physic->actor == nullptr) return 0;
    kq_tactor* actor = physic->actor;
    if (kq_actor_getdisplaystate(actor) == 0) return 0;
    physic_separateall(actor);
    const int n = kq_driver_gettimer();
    const float t = kq_driver_getftimer();
    float dx = 0.0f, dz = 0.0f;
    if ((physic->flag & KQ_PHYSIC_FALLING) == 0) {
        physic_ground(physic, actor, n, &dx, &dz);
        kq_actor_move(actor, dx + physic->speedx * t, 0.0f, dz + physic->speedz * t);
    } else {
        physic_fall(physic, actor, n, &dx, &dz);
        // While falling the constant speed counts with the frame length squared.
        kq_actor_move(actor, dx + t * physic->speedx * t, 0.0f, dz + t * physic->speedz * t);
    }
    return kq_actor_testcol2d(actor, static_cast<int>(actor->collisionmask), physic->stepheight, physic->proberadius,
                              physic->bodyradius);
}
