// The 3D coach who demonstrates the exercises: an entity that names, queues and drops each
// exercise's animations, keeps the copies that play its animation set up to date, and registers
// the workout's breathing cue lookup on every animation that has breathing cues.
#pragma once

#include "framework/wg_entity.h"
#include "game/PVStateMachine.h"

class PVExercise;

class PVCoach : public WGEntity, public PVStateMachine {
public:
    const char* m_sInspireSoundName = "CoachInspire";
    const char* m_sExpireSoundName = "CoachExpire";
    const char* m_sInspireCardioSoundName = "CoachInspireCardio";
    const char* m_sExpireCardioSoundName = "CoachExpireCardio";

    static PVCoach* Create(const char* configFile, const char* unused, int index);
    // Nothing for null.
    static void Release(PVCoach* coach) { delete coach; }

    PVCoach(const char* configFile, const char* unused, int index);
    ~PVCoach() override = default;

    void Update() override { WGEntity::Update(); }
    void Render() override { WGEntity::Render(); }
    void Init(kq_vector3d position, int angleX, int angleY, int angleZ) override
    {
        WGEntity::Init(position, angleX, angleY, angleZ);
    }
    void OnAnimationLoaded(AnimLoadData* data) override;

    void LoadExerciseAnimations(PVExercise* exercise);
    void DeleteExerciseAnimations(PVExercise* exercise);

    // The exercise animations of the game's file naming, shared with the man trainee: files are
    // `prefix` + name + ".anm"; the tutorial step only when `tutorial` is set.
    static void QueueExerciseAnimations(WGEntity* entity, PVExercise* exercise, const char* prefix, bool tutorial);
    // Drops the tutorial (when `tutorial`), the transitions and the main animation.
    static void DropExerciseAnimations(WGEntity* entity, PVExercise* exercise, bool tutorial);
    // Queues `name` from prefix + file (the name when null) + ".anm": 1 when queued or loaded already.
    static int QueueAnimation(WGEntity* entity, const char* prefix, const char* name, const char* file = nullptr);
    // The relaxation pause played after the exercise.
    static const char* PauseAnimationName(const PVExercise* exercise);
};
