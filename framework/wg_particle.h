// The records of particle effects: an effect file by name, a particle description and an emitter.
#pragma once

#include "engine/core/kq_string.h"
#include "engine/core/kq_vector.h"
#include "framework/wg_alloc.h"

struct kq_tfield;
struct kq_tmaterial3d;

struct FxData : public WGHeapObject {
    kq_string sName;
    kq_tfield* pField;
};

// Bits of Particle::iFlags, each set by the effect-file key of the same name.
enum : int {
    WGPARTICLE_COLLISION = 1 << 0,
    WGPARTICLE_GRAVITY = 1 << 1,
    WGPARTICLE_RANDOMDIRECTION = 1 << 2,
    WGPARTICLE_RANDOMANG = 1 << 3,
    WGPARTICLE_RANDOMSCALE = 1 << 4,
    WGPARTICLE_RANDOMVECTOR = 1 << 5,
    WGPARTICLE_RANDOMROTATION = 1 << 6,
    WGPARTICLE_LOCKANGX = 1 << 7,
    WGPARTICLE_LOCKANGY = 1 << 8,
    WGPARTICLE_LOCKANGZ = 1 << 9,
};

// One particle description, shared by every emitter that emits it.
struct Particle : public WGHeapObject {
    kq_string sName;
    float fEmiterPeriod;
    float fEmiterPause;
    int iFlags;
    int iLifeCount;
    float fMaxSpeed;
    kq_string sMaterialName;
    kq_string sRenderName;
    int iRender;
    float fSizeMap;
    float fSize;
    float fRotation[3];
    float fEmiterLife;
    float fEmiterSize[3];
    float fVector[3];
    int iGlobalColor[3];
    int iStartColorTime[2];
    float fStartColor[4];
    float fEndColor[4];
    float fStartScale;
    float fEndScale;
    float fGravitySpeed;
    float fGravityFactor;
    float fGravityGround;
    int iNbParticle;
    kq_tmaterial3d* pMaterial;
};

// One emitter: its description, its life left, whether it never expires, the time to its next
// burst (all in milliseconds), and its place, or its offset from a followed point.
struct SpawningParticle : public WGHeapObject {
    Particle* pParticle;
    float fLife;
    int bEndless;
    float fTimeToNext;
    kq_vector3d* pFollow;
    kq_vector3d vPosition;
};
