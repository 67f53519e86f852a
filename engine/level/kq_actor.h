// Actors: the placed things of a level (characters, props, projectiles), each an instance of one of
// the level's models. The level creates them (kq_base_insertactor, kq_base_copyactor) and keeps them
// by value in its actor array, whose cells move when actors come and go; the level's start fills
// their run-time state.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/kq_parentclass.h"
#include "engine/core/kq_str.h"

struct kq_teng3dmatrix;
struct kq_tautomat;
struct kq_tfield;
struct kq_tgel;
struct kq_tlist;
struct kq_tmodel;
struct kq_tobj3d;
struct kq_tphysic;

constexpr int KQ_ACTOR_NAMESIZE = 512;
constexpr int KQ_ACTOR_NBLINKOBJ3D = 3;

// The class labels a level and its actors look up at start, in this order.
enum : int {
    KQ_LABEL_INSTALL,
    KQ_LABEL_UNINSTALL,
    KQ_LABEL_MANAGE,
    KQ_LABEL_DISPLAY2D,
    KQ_LABEL_DISPLAY3D,
    KQ_LABEL_MEMORYCARDLOAD,
    KQ_LABEL_MEMORYCARDSAVE,
    KQ_NBLABEL,
};

// Bits of kq_tactor::flag.
enum : uint32_t {
    KQ_ACTOR_DISPLAY = 0x1,             // drawn; automats, physics and visibility take it into account
    KQ_ACTOR_PROJECTILEDELETE = 0x2,    // the level removes the projectile after its manage pass
    KQ_ACTOR_BLENDANIM = 0x4,           // animation changes blend
    KQ_ACTOR_FORCECOLLISION = 0x8,      // the next collision test reports a hit
    KQ_ACTOR_NOCOLLISION2D = 0x10,      // the 2D test only probes the ground
    KQ_ACTOR_NOCOLLISION3D = 0x20,      // the 2D test does nothing
    KQ_ACTOR_NOCOLLISIONACTOR = 0x40,   // skipped by the actor-against-actor tests
    KQ_ACTOR_SHADOW = 0x80,             // casts a projected shadow
    KQ_ACTOR_COLLISION = 0x100,         // the last collision test hit
    KQ_ACTOR_VISIBLE = 0x200,           // visible this frame
    KQ_ACTOR_PAUSEANIM = 0x400,         // the level does not advance the count
};

struct kq_tactor {
    char name[KQ_ACTOR_NAMESIZE];        // compared without case by the level's lookup
    char classname[KQ_ACTOR_NAMESIZE];   // the script class that runs the actor
    void* parentclass;                   // the kq_actor wrapper, or null
    kq_tparenthook deleteclass;          // run with it whenever the level invalidates actor wrappers
    uint32_t flag;                       // KQ_ACTOR_
    int32_t modelindex;                  // into the level's model array
    kq_tmodel* model;                    // that cell, re-pointed whenever the model array changes
    kq_tactor* link;                     // the actor this one is attached to, or null
    kq_tobj3d* linkobj3d[KQ_ACTOR_NBLINKOBJ3D];  // objects of the link target's scene that carry it
    kq_tactor* nextlink;                 // next actor attached to the same target
    kq_tfield* field;                    // owned
    kq_tphysic* physic;                  // owned, or null
    kq_tautomat* automat;                // owned, or null
    uint32_t lastcount;                  // the animation time drawn and tested this frame
    uint32_t count;                      // animation time in milliseconds
    int32_t anim;                        // the playing animation
    int32_t nextanim;                    // the requested one, taken at the next step
    uint32_t blendcount;                 // where the blend source animation is held
    int32_t blendanim;                   // the animation blended from
    float blendweight;                   // 1.0 shows only the playing animation
    uint32_t event;                      // animation event bits of the last step
    void* userptr;                       // free for scripts
    kq_teng3dmatrix* matrix;             // extra rotation of the posed skin, owned, or null
    int32_t currentsector;               // -1 when no sector holds the position
    float cylinderheight;
    float cylinderradius;
    uint32_t collisionmask;              // 0: never hit
    float firstposx, firstposy, firstposz;
    int32_t firstangx, firstangy, firstangz;
    float lastposx, lastposy, lastposz;  // before the last move
    float posx, posy, posz;              // the feet; y grows downwards
    float colposx, colposy, colposz;     // resolved by the last collision test, y the ground
    float groundnormx, groundnormy, groundnormz;  // (0, -1, 0) on flat ground
    int32_t angx, angy, angz;            // pitch, heading, roll
    int32_t headangx, headangy, headangz;
    int32_t result;                      // of the last install or manage label run
    kq_tgel* gelclass;                   // the class running the actor, or null
    int32_t label[KQ_NBLABEL];           // KQ_LABEL_ addresses, -1 where the class lacks one
    int32_t nbmessage;
    kq_tlist* messagehead;               // newest
    kq_tlist* messagetail;               // oldest, read next
    int32_t soundstate;                  // 0 none, 1 waiting to start, 2 playing
    char soundname[KQ_ACTOR_NAMESIZE];
    int32_t soundvoice;                  // -1 when none plays
    uint32_t soundflag;
    int32_t soundpitch;                  // 256 unchanged
    int32_t soundvolume;                 // 0 to 255
    float sounddistance;                 // silent and stopped beyond it
    float cameradistance;                // written by the renderer each frame
    void* clonedvar;                     // the actor's copy of its class's clonable variables
    float col3dnormx, col3dnormy, col3dnormz;  // of the last 3D collision test hit
};
static_assert(offsetof(kq_tactor, name) == 0, "the actor's address is its name");

inline void* kq_actor_getparentclass(kq_tactor* actor) { return actor != nullptr ? actor->parentclass : nullptr; }

inline void kq_actor_setparentclass(kq_tactor* actor, void* parentclass, kq_tparenthook deleter)
{
    if (actor == nullptr) return;
    actor->parentclass = parentclass;
    actor->deleteclass = deleter;
}

inline char* kq_actor_getname(kq_tactor* actor) { return actor != nullptr ? actor->name : nullptr; }

inline void kq_actor_setname(kq_tactor* actor, const char* name)
{
    if (actor != nullptr) kq_str_copy(actor->name, name);
}
