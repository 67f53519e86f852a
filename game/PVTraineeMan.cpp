/*
 * Gives the man trainee his sound names and manages his own exercise animations through the
 * coach's queue and drop helpers. After an animation loads or an exercise is dropped, his set is
 * shared again into the workout's trainee reflection, if there is one.
 */
#include "game/PVTraineeMan.h"

#include "game/PVCoach.h"
#include "game/PVEntityFactory.h"
#include "game/PVWorkout.h"

PVTraineeMan* PVTraineeMan::Create(const char* configFile, const char* unused, int index)
{
    return PVEntityFactory<PVTraineeMan>("PVTraineeMan", configFile, unused, index);
}

PVTraineeMan::PVTraineeMan(const char* configFile, const char* unused, int index)
    : PVTrainee(configFile, unused, index)
{
    m_sInspireSoundName = "ManInspire";
    m_sExpireSoundName = "ManExpire";
    m_sInspireCardioSoundName = "ManInspireCardio";
    m_sExpireCardioSoundName = "ManExpireCardio";
    m_sInspireStretchSoundName = "ManInspireStretch";
    m_sExpireStretchSoundName = "ManExpireStretch";
}

void PVTraineeMan::LoadExerciseAnimations(PVExercise* exercise)
{
    PVCoach::QueueExerciseAnimations(this, exercise, "animations/Male_", false);
}

void PVTraineeMan::DeleteExerciseAnimations(PVExercise* exercise)
{
    PVWorkout* workout = PVWorkout::Running();
    PVTrainee* reflection = workout != nullptr ? workout->GetTraineeReflection() : nullptr;
    // Both figures go back to the idle animation first, so neither is left playing an exercise
    // animation that is about to be dropped.
    for (PVTrainee* trainee : {static_cast<PVTrainee*>(this), reflection}) {
        if (trainee == nullptr) continue;
        trainee->PlayIdleAnim();
        PVWorkout::RestartAnimCount(trainee);
    }
    // The reflection borrows his animations, so it gives them up before the drop and receives the
    // remaining set afterwards.
    if (reflection != nullptr) PVWorkout::UnshareAnimations(reflection);
    PVCoach::DropExerciseAnimations(this, exercise, false);
    ShareIntoReflection();
}

void PVTraineeMan::OnAnimationLoaded(AnimLoadData* data)
{
    WGEntity::OnAnimationLoaded(data);
    ShareIntoReflection();
}

void PVTraineeMan::ShareIntoReflection()
{
    PVWorkout* workout = PVWorkout::Running();
    // Does nothing outside a running workout or without a reflection.
    if (workout == nullptr || workout->GetTraineeReflection() == nullptr) return;
    PVWorkout::ShareAnimations(this, workout->GetTraineeReflection());
    PVWorkout::CloneLodAnimations(this);
}
