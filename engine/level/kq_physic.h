// Simple physics: one actor kept on the ground or falling under gravity, moved by damped horizontal
// velocities, pushed apart from the other actors and slid along walls by its walking collision test.
// Scripts make a record and attach it to an actor; the running level steps every actor's physics
// once a frame, before its automat, and frees them all when it stops.
#pragma once

#include <cstdint>

#include "engine/core/kq_parentclass.h"

struct kq_tactor;
struct kq_tbase;
struct kq_tgel;

// Bits of kq_tphysic::flag.
enum : uint32_t {
    KQ_PHYSIC_ENABLED = 0x1,
    KQ_PHYSIC_FALLING = 0x2,
};

struct kq_tphysic {
    void* parentclass;
    kq_tparenthook deleteclass;
    kq_tactor* actor;      // its physics field points back
    uint32_t flag;         // KQ_PHYSIC_
    int32_t type;          // kept for scripts
    float proberadius;     // of the swept tests and the ground probe
    float bodyradius;      // of the body spheres
    float stepheight;      // above the feet (negative is higher); also the fall threshold
    float speedx, speedz;  // constant, units per millisecond
    float thrustx, thrustz;
    float velocityx, velocityz;  // damped, units per millisecond
    float gravity;
    float fallspeed;       // vertical speed at the start of a fall
    float fallstart;       // y where the fall began
    float fallheight;      // fall start minus the landing y of the last fall
    int32_t falltime;      // milliseconds since the fall began
};

// The level whose actors the step pushes apart; called by the level's install.
void kq_physic_install(kq_tbase* base);
// Forgets the level.
void kq_physic_uninstall();

// Enabled, attached to nothing, gravity 0.002, radii 10 and 40, step height -80.
kq_tphysic* kq_physic_new();
// Its actor forgets it.
void kq_physic_free(kq_tphysic* physic);
kq_tactor* kq_physic_getactor(kq_tphysic* physic);
// The previous actor forgets the record, the new one (when not null) points at it.
void kq_physic_setactor(kq_tphysic* physic, kq_tactor* actor);
int kq_physic_gettype(kq_tphysic* physic);
void kq_physic_settype(kq_tphysic* physic, int type);
float kq_physic_getgravity(kq_tphysic* physic);
void kq_physic_setgravity(kq_tphysic* physic, float gravity);
void* kq_physic_getparentclass(kq_tphysic* physic);
void kq_physic_setparentclass(kq_tphysic* physic, void* parentclass, kq_tparenthook deleter);

// One frame of the actor: separation, ground or fall, horizontal move, then its walking collision
// test, whose result it returns (0 when the record does nothing).
int kq_physic_manage(kq_tphysic* physic);

int kq_physic_ginstall(kq_tgel* gel);
