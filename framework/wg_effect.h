// Particle effects: descriptions read from effect files ("Fx/<name>.fld") and turned into the
// engine's emission parameters, emitters that launch bursts of particles at a period for a
// lifetime, and a small set of effect objects that the manager renders and deletes.
#pragma once

#include "engine/core/kq_singleton.h"
#include "engine/core/kq_string.h"
#include "engine/core/kq_vector.h"
#include "engine/core/kq_xarraytemplate.h"
#include "framework/wg_alloc.h"

struct kq_tbase;
struct kq_tfield;
struct kq_tmaterial3d;

class WGEffect : public WGHeapObject {
public:
    virtual ~WGEffect() = default;
    virtual void Render() = 0;
};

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

constexpr int WGEFFECT_MAXEFFECTS = 64;

class WGEffectManager : public kq_singleton<WGEffectManager> {
public:
    WGEffect* m_pEffects[WGEFFECT_MAXEFFECTS];
    int m_iNbEffects;
    int m_iUnused;
    kq_xarraytemplate<FxData*>* m_pFxData;
    kq_xarraytemplate<Particle*>* m_pParticles;
    kq_xarraytemplate<SpawningParticle*>* m_pSpawningParticles;

    WGEffectManager();
    ~WGEffectManager() override;
    WGEffectManager(const WGEffectManager&) = delete;
    WGEffectManager& operator=(const WGEffectManager&) = delete;

    void LoadParticlesFromFile(const char* list, kq_tbase* level);
    Particle* LoadNewParticle(const char* name);
    void Update();
    void EmitParticle(SpawningParticle* emitter);
    void FlushSpawnParticles();
    void Render();
    void DeleteAllEffects();
};
