/*
 * Gives the coach the animations of an exercise and takes them away again. Loading builds file
 * names from the exercise's base name and queues them; OnAnimationLoaded then has the running
 * workout share the coach's animations. Deleting goes the opposite way: the figures are put on a
 * standing or idle animation, the sharing is undone, the exercise's animations are deleted and the
 * rest is shared again. The exercise's tutorial and transition flags tie the two paths together,
 * as a failed load clears them.
 */
#include "game/PVCoach.h"

#include "engine/kernel/kq_driver.h"
#include "game/PVEntityFactory.h"
#include "game/PVExerciseManager.h"
#include "game/PVTrainee.h"
#include "game/PVWorkout.h"

namespace {

// Both are names PauseAnimationName can return, so the spellings must agree.
constexpr const char* COACH_RELAXATION_CALLBACKS[] = {"RENFO_PAUSE_SecouerBras", "RENFO_PAUSE_EnroulerEpaule"};

constexpr const char* COACH_CARDIO_CALLBACKS[] = {
    "CARDIO_STEP_CYCLE", "CARDIO_STEP_ELE_LAT_BrasPlie_CYCLE", "CARDIO_STEP_ELE_FRO_BrasTendu_CYCLE",
    "CARDIO_STEP_Biceps_CYCLE", "CARDIO_DOUBLESTEP_CYCLE", "CARDIO_DOUBLESTEP_ELE_LAT_BrasPlie_CYCLE",
    "CARDIO_DOUBLESTEP_ELE_FRO_BrasTendu_CYCLE", "CARDIO_DOUBLESTEP_Biceps_CYCLE", "CARDIO_GRAPE_CYCLE",
    "CARDIO_GRAPE_ELE_LAT_BrasPlie_CYCLE", "CARDIO_GRAPE_ELE_FRO_BrasTendu_CYCLE", "CARDIO_GRAPE_Biceps_CYCLE",
    "CARDIO_TALON_CYCLE", "CARDIO_TALON_ELE_LAT_BrasPlie_CYCLE", "CARDIO_TALON_ELE_FRO_BrasTendu_CYCLE",
    "CARDIO_TALON_Biceps_CYCLE", "CARDIO_GEN_CYCLE", "CARDIO_GEN_BrasTenduDevant_CYCLE",
    "CARDIO_GEN_BrasTenduHaut_CYCLE", "CARDIO_V_LEFT_CYCLE", "CARDIO_V_LEFT_ELE_FRO_BrasTendu_CYCLE",
    "CARDIO_V_LEFT_Reverse_CYCLE", "CARDIO_V_RIGHT_CYCLE", "CARDIO_V_RIGHT_ELE_FRO_BrasTendu_CYCLE",
    "CARDIO_V_RIGHT_Reverse_CYCLE", "CARDIO_SIDE_CYCLE", "CARDIO_SIDE_ELE_LAT_BrasFlechi_CYCLE",
    "CARDIO_SIDE_ELE_FRO_BrasTendu_CYCLE", "CARDIO_MAMBO_LEFT_CYCLE", "CARDIO_MAMBO_RIGHT_CYCLE",
    "CARDIO_GEN_PasDevant_CYCLE", "CARDIO_THREE_GEN_PasDevant_CYCLE",
};

// The main animation's name: the base name, with "_CYCLE" for the strength and cardio types.
kq_string coach_mainname(const PVExercise* exercise)
{
    kq_string name(exercise->GetAnimationFile());
    const eExerciseType type = exercise->GetType();
    // Queueing and dropping both take the name from here, so a changed suffix reaches the load and
    // the delete together.
    if (type == EXERCISE_TYPE_RENFO || type == EXERCISE_TYPE_CARDIO) name.append("_CYCLE");
    return name;
}

// The base name with a suffix.
kq_string coach_suffixed(const PVExercise* exercise, const char* suffix)
{
    kq_string name(exercise->GetAnimationFile());
    name.append(suffix);
    return name;
}

} // namespace

PVCoach* PVCoach::Create(const char* configFile, const char* unused, int index)
{
    return PVEntityFactory<PVCoach>("PVCoach", configFile, unused, index);
}

PVCoach::PVCoach(const char* configFile, const char* unused, int index) : WGEntity(configFile, unused, index)
{
    for (const char* name : COACH_RELAXATION_CALLBACKS)
        SetBeginAnimCallback(name, PVWorkout::BeginRelacheAnimCallback, nullptr);
    for (const char* name : COACH_CARDIO_CALLBACKS) SetBeginAnimCallback(name, PVWorkout::BeginCardioAnimCallback, nullptr);
    // The table belongs to PVWorkout, so a row added there is registered here without further
    // change.
    for (const PVWorkout::RenfoBreath& row : PVWorkout::s_oRenfoBreaths)
        SetBeginAnimCallback(row.sAnimName, PVWorkout::BeginRenfoAnimCallBack, nullptr);
}

// Reads the file at prefix, file and ".anm" and loads it under name; without a file, name serves
// for both. The pauses use the difference: RENFO_PAUSE_RelacherDos comes from
// animations/Female_RENFO_PAUSE_RelacherDos_IN.anm. Callers take a result of 0 as failure.
int PVCoach::QueueAnimation(WGEntity* entity, const char* prefix, const char* name, const char* file)
{
    kq_string path(prefix);
    path.append(file != nullptr ? file : name);
    path.append(".anm");
    return entity->LoadAnimation(path.buffer, name);
}

const char* PVCoach::PauseAnimationName(const PVExercise* exercise)
{
    // Tested before the muscle group, so it wins: even an exercise of MUSCLE_GROUP_ARMS gets this
    // pause when its GetTo is EXERCISE_TO_BACK.
    if (exercise->GetTo() == EXERCISE_TO_BACK) return "RENFO_PAUSE_DOS_RelacherSol";
    switch (exercise->GetMuscleGroup()) {
    case MUSCLE_GROUP_OBLIQUE:
    case MUSCLE_GROUP_PECTORAL:
    case MUSCLE_GROUP_ABDOMINAL:
        return "RENFO_PAUSE_RelacherDos";
    case MUSCLE_GROUP_SHOULDERS:
        return "RENFO_PAUSE_EnroulerEpaule";
    case MUSCLE_GROUP_ARMS:
        return "RENFO_PAUSE_SecouerBras";
    default: // thigh, bum and any other group
        return "RENFO_PAUSE_SecouerJambe";
    }
}

void PVCoach::QueueExerciseAnimations(WGEntity* entity, PVExercise* exercise, const char* prefix, bool tutorial)
{
    const kq_string main = coach_mainname(exercise);
    // A failed main animation ends the queueing: no tutorial, transition or pause is tried, and
    // the exercise's flags stay as they were.
    if (QueueAnimation(entity, prefix, main.buffer) == 0) {
        kq_driver_printconsol("Error loading animation !!");
        return;
    }
    if (tutorial && exercise->GetHasTutorial() != 0) {
        const kq_string didac = coach_suffixed(exercise, "_DIDAC");
        // With the flag cleared, DropExerciseAnimations won't try to delete a tutorial animation
        // that failed to load.
        if (QueueAnimation(entity, prefix, didac.buffer) == 0) exercise->SetHasTutorial(0);
    }
    if (exercise->GetHasTransitions() != 0) {
        const kq_string in = coach_suffixed(exercise, "_IN");
        const kq_string out = coach_suffixed(exercise, "_OUT");
        // The exit transition is not tried after a failed entry.
        if (QueueAnimation(entity, prefix, in.buffer) == 0 || QueueAnimation(entity, prefix, out.buffer) == 0)
            exercise->SetHasTransitions(0);
    }
    if (exercise->GetHasMoving() != 0)
        for (const char* name : {"STEP_IN", "STEP_OUT", "STAND_RENFO_Debout_02"}) QueueAnimation(entity, prefix, name);
    const char* pause = PauseAnimationName(exercise);
    kq_string pauseFile(pause);
    pauseFile.append("_IN");
    QueueAnimation(entity, prefix, pause, pauseFile.buffer);
}

// Deletes the names built from the exercise's base name, going by the flags as the queueing left
// them, so these must not change in between. The step and pause animations stay on the entity.
void PVCoach::DropExerciseAnimations(WGEntity* entity, PVExercise* exercise, bool tutorial)
{
    if (tutorial && exercise->GetHasTutorial() != 0) entity->DeleteAnimation(coach_suffixed(exercise, "_DIDAC").buffer);
    if (exercise->GetHasTransitions() != 0) {
        entity->DeleteAnimation(coach_suffixed(exercise, "_IN").buffer);
        entity->DeleteAnimation(coach_suffixed(exercise, "_OUT").buffer);
    }
    entity->DeleteAnimation(coach_mainname(exercise).buffer);
}

void PVCoach::LoadExerciseAnimations(PVExercise* exercise)
{
    QueueExerciseAnimations(this, exercise, "animations/Female_", true);
}

void PVCoach::DeleteExerciseAnimations(PVExercise* exercise)
{
    PVWorkout* workout = PVWorkout::Running();
    if (workout == nullptr) {
        DropExerciseAnimations(this, exercise, true);
        return;
    }
    // The coach's animations come from the Female_ files, and the trainee and its reflection are
    // taken off them only when the avatar is a woman. Either may be null.
    if (workout->AvatarIsWoman())
        for (PVTrainee* trainee : {workout->GetTrainee(), workout->GetTraineeReflection()}) {
            if (trainee == nullptr) continue;
            trainee->PlayIdleAnim();
            PVWorkout::RestartAnimCount(trainee);
            PVWorkout::UnshareAnimations(trainee);
        }
    // The coach and its reflection must also leave the exercise's animation before it is deleted;
    // the replacement depends on whether the coach is on the floor.
    const char* stand = workout->CoachOnFloor() ? "STAND_RENFO_Dos" : "STAND_RENFO_Debout";
    PlayAnim(stand, nullptr);
    PVWorkout::RestartAnimCount(this);
    if (PVCoach* reflection = workout->GetCoachReflection()) {
        reflection->PlayAnim(stand, nullptr);
        PVWorkout::RestartAnimCount(reflection);
        PVWorkout::UnshareAnimations(reflection);
    }
    DropExerciseAnimations(this, exercise, true);
    // Sharing was undone above so that no figure held on to a deleted animation; this shares those
    // that remain.
    workout->ShareCoachAnimations();
}

void PVCoach::OnAnimationLoaded(AnimLoadData* data)
{
    // The base class handles the new animation first, so the sharing below comes after it is taken
    // in.
    WGEntity::OnAnimationLoaded(data);
    if (PVWorkout* workout = PVWorkout::Running()) workout->ShareCoachAnimations();
}
