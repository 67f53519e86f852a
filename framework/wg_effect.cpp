/*
 * Reads particle descriptions from field files, keeps one per name, and launches bursts from them
 * while emitters are alive. LoadParticlesFromFile goes through LoadNewParticle for each listed
 * name and loads the bitmaps. Update counts the emitters down and hands the due ones to
 * EmitParticle, which copies the description into the engine's particle settings and launches. The
 * manager owns the descriptions and emitters only point to them, so a description must outlive its
 * emitters.
 */
#include "framework/wg_effect.h"
#include "framework/wg_effectmanager.h"

#include <cstring>
#include <iterator>

#include "engine/files/kq_field.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_particle.h"
#include "engine/render/kq_rendermode.h"
#include "engine/scene/kq_world3d.h"
#include "framework/wg_app.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"

namespace {

constexpr int EFFECT_DEFAULTLIFE = 5000;
constexpr float EFFECT_GRAVITYSCALE = 1000.0f;

// The flag keys in bit order.
constexpr const char* EFFECT_FLAGKEYS[] = {"collision",   "gravity",        "randomdirection", "randomang", "randomscale",
                                           "randomvector", "randomrotation", "lockangx",        "lockangy",  "lockangz"};

float effect_float(kq_tfield* field, const char* key, int component = 0)
{
    return WGUtils::GetFloatFromField(field, key, component);
}

int effect_int(kq_tfield* field, const char* key, int component = 0) { return WGUtils::GetIntFromField(field, key, component); }

// Turns a null result into an empty string, so callers can copy and compare without a check.
const char* effect_text(kq_tfield* field, const char* key)
{
    const char* value = WGUtils::GetStringFromField(field, key);
    return value != nullptr ? value : "";
}

// The field components start at first, while out is filled from 0.
void effect_floats(kq_tfield* field, const char* key, float* out, int first, int count)
{
    for (int i = 0; i < count; ++i) out[i] = effect_float(field, key, first + i);
}

int effect_flags(kq_tfield* field)
{
    // A key's place in the table is its bit, so reordering the table changes the flags given to
    // the engine. With only gravity and lockangx set, the result is 2 + 128 = 130.
    int flags = 0;
    for (int bit = 0; bit < static_cast<int>(std::size(EFFECT_FLAGKEYS)); ++bit) {
        const int value = effect_int(field, EFFECT_FLAGKEYS[bit]);
        // "collision" counts only as exactly 1; the others as anything but 0.
        if (bit == 0 ? value == 1 : value != 0) flags |= 1 << bit;
    }
    return flags;
}

// Every key of the description, in the order of its members.
void effect_read(Particle* d, kq_tfield* field)
{
    d->fEmiterPeriod = effect_float(field, "emiterperiod");
    d->fEmiterPause = effect_float(field, "emiterpause");
    d->iFlags = effect_flags(field);
    d->iLifeCount = effect_int(field, "lifecount");
    // A life of 0 is replaced by the default of 5000.
    if (d->iLifeCount == 0) d->iLifeCount = EFFECT_DEFAULTLIFE;
    d->fMaxSpeed = effect_float(field, "maxspeed");
    d->sMaterialName.copy(effect_text(field, "material"));
    d->sRenderName.copy(effect_text(field, "render"));
    // The index is derived from the name, so the name has to be copied first.
    d->iRender = kq_baseed_getrendershortnameindex(d->sRenderName.getstrbuffer());
    d->fSizeMap = effect_float(field, "sizemap");
    d->fSize = effect_float(field, "size");
    effect_floats(field, "rotation", d->fRotation, 0, 3);
    d->fEmiterLife = effect_float(field, "emiterlife");
    effect_floats(field, "emitersize", d->fEmiterSize, 0, 3);
    effect_floats(field, "vector", d->fVector, 0, 3);
    // The colour is taken from components 1 to 3 of its key, unlike the start and end colours,
    // which begin at component 0.
    for (int c = 0; c < 3; ++c) d->iGlobalColor[c] = effect_int(field, "globalcolor", c + 1);
    for (int c = 0; c < 2; ++c) d->iStartColorTime[c] = effect_int(field, "startcolortime", c);
    effect_floats(field, "startcolor", d->fStartColor, 0, 4);
    effect_floats(field, "endcolor", d->fEndColor, 0, 4);
    d->fStartScale = effect_float(field, "startscale");
    d->fEndScale = effect_float(field, "endscale");
    d->fGravitySpeed = effect_float(field, "gravityspeed");
    // The factor is read from component 1 of its key and the ground from component 2. A file value
    // of 500 becomes a factor of 0.5.
    d->fGravityFactor = effect_float(field, "gravityfactor", 1) / EFFECT_GRAVITYSCALE;
    d->fGravityGround = effect_float(field, "gravityground", 2);
    d->iNbParticle = effect_int(field, "nbparticle");
}

kq_tbase* effect_level() { return g_pMiniGame != nullptr ? g_pMiniGame->m_pBase : nullptr; }

} // namespace

WGEffectManager::WGEffectManager()
{
    // Only the slots below this count are ever read, so the array itself needs no clearing.
    m_iNbEffects = 0;
    m_pFxData = kq_xarraytemplate<FxData*>::create();
    m_pParticles = kq_xarraytemplate<Particle*>::create();
    m_pSpawningParticles = kq_xarraytemplate<SpawningParticle*>::create();
}

WGEffectManager::~WGEffectManager()
{
    DeleteAllEffects();
    // The arrays hold pointers, so the objects are deleted one by one before the array that lists
    // them goes. The field is freed first because its pointer lies inside the object.
    for (int i = 0; i < m_pFxData->getnbcell(); ++i) {
        FxData* data = *m_pFxData->getcell(i);
        kq_field_free(data->pField);
        delete data;
    }
    m_pFxData->free();
    FlushSpawnParticles();
    m_pSpawningParticles->free();
    for (int i = 0; i < m_pParticles->getnbcell(); ++i) delete *m_pParticles->getcell(i);
    m_pParticles->free();
}

void WGEffectManager::LoadParticlesFromFile(const char* list, kq_tbase* level)
{
    if (list == nullptr || list[0] == '\0') return;
    kq_tfield* field = WGUtils::CreateFieldFromFile(list);
    for (const int i : WGUtils::GetListIndexes(field, "PARTICLES_COUNT", "", 1)) {
        // The index in decimal is the key: index 3 looks up "3", whose text is the effect's name.
        kq_string key;
        key.appenddec(i);
        const Particle* d = LoadNewParticle(effect_text(field, key.getstrbuffer()));
        // The name "0" stands for no bitmap. Any other is loaded into the given level even when
        // the description was already known, since LoadNewParticle keeps descriptions across
        // calls.
        if (std::strcmp(d->sMaterialName.buffer, "0") == 0) continue;
        kq_string bitmap("bitmaps/");
        bitmap.append(d->sMaterialName);
        bitmap.append(".qlx");
        WGUtils::LoadBitmap(bitmap.getstrbuffer(), level, 1);
    }
    kq_field_free(field);
}

Particle* WGEffectManager::LoadNewParticle(const char* name)
{
    // A known name returns the same object without reading the file again, so a change made to it
    // shows in every emitter that uses it.
    for (int i = 0; i < m_pParticles->getnbcell(); ++i) {
        Particle* known = *m_pParticles->getcell(i);
        if (std::strcmp(known->sName.buffer, name) == 0) return known;
    }
    kq_string file("Fx/");
    file.append(name);
    file.append(".fld");
    kq_tfield* field = kq_field_load(file.getstrbuffer());
    auto* d = new Particle();
    d->iNbParticle = 1;
    d->sName.copy(name);
    effect_read(d, field);
    kq_field_free(field);
    m_pParticles->append(d);
    return d;
}

void WGEffectManager::Update()
{
    const float ms = wg_app_gameframetime();
    for (int i = 0; i < m_pSpawningParticles->getnbcell();) {
        SpawningParticle* emitter = *m_pSpawningParticles->getcell(i);
        // Life is tested before it is reduced, so an emitter with 10 ms left still runs through a
        // 16 ms frame and is removed on the next one. Endless emitters skip the test.
        if (emitter->bEndless == 0 && !(emitter->fLife > 0.0f)) {
            delete emitter;
            m_pSpawningParticles->deletecell(i);
            // The index stays put, because another emitter now occupies this cell.
            continue;
        }
        emitter->fLife -= ms;
        emitter->fTimeToNext -= ms;
        // At most one burst leaves per frame, and the overshoot is not carried over. With a period
        // of 100 and frames of 16 ms, the timer reaches -12 on the seventh frame, so bursts come
        // 112 ms apart.
        if (emitter->fTimeToNext < 0.0f) {
            EmitParticle(emitter);
            emitter->fTimeToNext = emitter->pParticle->fEmiterPeriod;
        }
        ++i;
    }
}

void WGEffectManager::EmitParticle(SpawningParticle* emitter)
{
    kq_tbase* level = effect_level();
    Particle* d = emitter->pParticle;
    kq_tworld3d* world = kq_base_getworld3d(level);
    // The lookup by name is repeated at each burst until it succeeds, then the result is kept in
    // the description. Without a material, index 0 is used.
    if (d->pMaterial == nullptr && world != nullptr)
        d->pMaterial = kq_world3d_getnamedmaterial3d(world, d->sMaterialName.getstrbuffer());
    const int material = d->pMaterial != nullptr ? kq_world3d_getmaterial3dindex(world, d->pMaterial) : 0;
    // The setters take no particle or emitter, and the launch gets only the level and a count, so
    // every setting must be made before kq_particle_launch.
    kq_particle_setinstance(nullptr, material, d->iRender, 0.0f, 0.0f, d->fSizeMap, d->fSize);
    kq_particle_setflag(static_cast<uint32_t>(d->iFlags), d->iLifeCount, d->fMaxSpeed);
    kq_vector3d at = emitter->vPosition;
    // The followed point is read afresh at each burst, with the emitter's position as an offset
    // from it. It must therefore stay valid as long as the emitter lives.
    if (emitter->pFollow != nullptr) at += *emitter->pFollow;
    kq_particle_setpos(at.x, at.y, at.z, 0);
    kq_particle_setang(0.0f, 0.0f, 0.0f);
    kq_particle_setemitersize(d->fEmiterSize[0], d->fEmiterSize[1], d->fEmiterSize[2]);
    kq_particle_setvector(d->fVector[0], d->fVector[1], d->fVector[2]);
    kq_particle_setrotation(d->fRotation[0], d->fRotation[1], d->fRotation[2]);
    kq_particle_setglobalcolor(d->iGlobalColor[0], d->iGlobalColor[1], d->iGlobalColor[2]);
    kq_particle_setstartcolor(d->iStartColorTime[0], d->iStartColorTime[1]);
    kq_particle_setcolor(d->fStartColor[0], d->fStartColor[1], d->fStartColor[2], d->fStartColor[3], d->fEndColor[0],
                         d->fEndColor[1], d->fEndColor[2], d->fEndColor[3]);
    kq_particle_setscale(d->fStartScale, d->fEndScale);
    kq_particle_setgravity(d->fGravitySpeed, d->fGravityFactor, d->fGravityGround);
    kq_particle_launch(level, d->iNbParticle);
}

void WGEffectManager::FlushSpawnParticles()
{
    // Removes the emitters only; the descriptions stay loaded for later use.
    while (m_pSpawningParticles->getnbcell() > 0) {
        delete *m_pSpawningParticles->getcell(0);
        m_pSpawningParticles->deletecell(0);
    }
}

void WGEffectManager::Render()
{
    for (int i = 0; i < m_iNbEffects; ++i) m_pEffects[i]->Render();
}

void WGEffectManager::DeleteAllEffects()
{
    for (int i = 0; i < m_iNbEffects; ++i) {
        delete m_pEffects[i];
        // Clearing the slots and the count makes a second call harmless, such as the one from the
        // destructor.
        m_pEffects[i] = nullptr;
    }
    m_iNbEffects = 0;
}
