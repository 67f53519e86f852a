// The player's avatar in 3D: an entity that follows the coach, carries the names of its breathing
// sounds and switches its clothing kit by rewriting its clothes material's texture. A man loads
// the exercise animations of his own; a woman plays the coach's, which the coach shares into her.
#pragma once

#include <cstdint>

#include "framework/wg_entity.h"
#include "game/PVStateMachine.h"

struct kq_tbitmap;
class PVExercise;

class PVTrainee : public WGEntity, public PVStateMachine {
public:
    static constexpr int NB_KITS = 6; // kits 1 to 6; kit 0 is the model's own clothes

    const char* m_sInspireSoundName = nullptr;
    const char* m_sExpireSoundName = nullptr;
    const char* m_sInspireCardioSoundName = nullptr;
    const char* m_sExpireCardioSoundName = nullptr;
    const char* m_sInspireStretchSoundName = nullptr;
    const char* m_sExpireStretchSoundName = nullptr;
    uint8_t m_iKit = 0;
    kq_tbitmap* m_pSkinBitmap = nullptr;
    kq_tbitmap* m_pKitBitmaps[NB_KITS] = {};

    using WGEntity::WGEntity;
    ~PVTrainee() override;

    void Update() override { WGEntity::Update(); }
    void Render() override { WGEntity::Render(); }
    // The entity's, then the idle state.
    void Init(kq_vector3d position, int angleX, int angleY, int angleZ) override;
    void OnAnimationLoaded(AnimLoadData* data) override = 0;

    virtual void PreloadTextures();
    virtual void PreloadTexture(int kit);
    virtual void UnloadTexture(int kit);
    virtual void RemakeMaterial();
    virtual void LoadExerciseAnimations(PVExercise* exercise) = 0;
    virtual void DeleteExerciseAnimations(PVExercise* exercise) = 0;

    // Kits outside 0 to 6 change nothing.
    void SetKit(uint8_t kit);
    int PlayIdleAnim();

protected:
    // "bitmaps/<prefix>0<kit>.qlx" and the clothes material of the kind.
    virtual const char* KitPicturePrefix() const = 0;
    virtual const char* ClothesMaterialName() const = 0;

private:
    // The kit's slot; null outside 0 to 6.
    kq_tbitmap** KitSlot(int kit);
};
