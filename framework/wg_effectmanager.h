// The effect manager: effect descriptions read from effect files ("Fx/<name>.fld") and turned into
// the engine's emission parameters, emitters that launch bursts of particles at a period for a
// lifetime, and a small set of effect objects that it renders and deletes.
#pragma once

#include "engine/core/kq_singleton.h"
#include "engine/core/kq_xarraytemplate.h"
#include "framework/wg_effect.h"
#include "framework/wg_particle.h"

struct kq_tbase;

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
