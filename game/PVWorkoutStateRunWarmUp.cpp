/*
 * Runs the warm-up and the final stretching as chains of animations, where the end callback of one
 * starts the next. A warm-up exercise goes through an optional step in and way in, its counted
 * cycles, then the way out and step out, before the index moves on; past the last exercise a
 * standing pose leads to sequence 1. Stretching gets the trainee up from the floor if needed,
 * plays the exercises in turn, and ends with a standing pose whose callback passes the calories on
 * and changes to the debrief state. The current sequence index has to be set before either chain
 * starts.
 */
#include "engine/core/kq_sys.h"
#include "engine/core/kq_types.h"
#include "game/PVCoach.h"
#include "game/PVSessionManager.h"
#include "game/PVWorkout.h"
#include "game/PVWorkoutStateRun.h"

namespace {

// Interval between breath sounds during stretching.
constexpr float WARMUP_RESPIRATION_S = 5.0f;
constexpr float WARMUP_FIRST_STRETCH_S = 30.0f;
constexpr const char* WARMUP_STAND = "STAND_RENFO_Debout";

PVSessionManager* warmup_session() { return PVSessionManager::getsingleton(); }

} // namespace

void PVWorkoutStateRun::ChangeSequenceWarmUp()
{
    warmup_session()->SetCurrentSequenceIndex(0);
    ChangeWarmUpExercise(0);
    // Asked for after ChangeWarmUpExercise, which requests a during-warm-up tip itself, so this
    // request comes last.
    ChooseTip(TIP_STATE_BEFORE_WARMUP, 0);
    StartMusic();
    const PVSequence* warmUp = Sequence();
    WriteExerciseCountText(1, warmUp != nullptr ? warmUp->GetExerciseCnt() : 0);
    WriteCaloriesText();
}

void PVWorkoutStateRun::ChangeWarmUpExercise(uint32_t index)
{
    PVWorkout* workout = Workout();
    PVSessionManager* session = warmup_session();
    // Done before the index changes, so "previous" is counted from the exercise just ended; the
    // preload at the end runs after it, so "next" is counted from the new one.
    workout->DeleteAnimations(session->GetPreviousExercise());
    ChooseTip(TIP_STATE_DURING_WARMUP, 0);
    // Goes back with the cycle timer: a mark left at 119 s would hold back calorie gains until the
    // new timer had passed 120 s.
    m_fLastCalorieTime = 0.0f;
    PVSequence* sequence = Sequence();
    // An index equal to the count is the normal way to finish, and a missing sequence ends the
    // same way.
    if (sequence != nullptr && index < sequence->GetExerciseCnt()) {
        sequence->SetCurrentExerciseIndex(index);
        const PVExercise* e = sequence->GetCurrentExercise();
        // The step in comes first; its callback then plays the way in if the exercise has one.
        if (e->GetHasMoving() != 0)
            SetCurrentAnimation("STEP_IN", nullptr, EndAnimWarmUpStepInCallBack, 0, 0);
        else if (e->GetHasTransitions() != 0)
            SetCurrentAnimation(Named(e, "_IN").buffer, nullptr, EndAnimWarmUpInCallBack, 0, 0);
        else
            WarmUpCycleStart();
    } else {
        SetCurrentAnimation(WARMUP_STAND, nullptr, EndAnimWarmUpEndCallBack, 0, 0);
    }
    workout->PreloadAnimations(session->GetNextExercise());
}

void PVWorkoutStateRun::WarmUpCycleStart() { PlayCycle(EndAnimWarmUpCycleCallBack); }

void PVWorkoutStateRun::EndAnimWarmUpInCallBack(WGEntity*, char*, void* data) { Of(data)->WarmUpCycleStart(); }

void PVWorkoutStateRun::EndAnimWarmUpStepInCallBack(WGEntity*, char*, void* data)
{
    PVWorkoutStateRun* run = Of(data);
    const PVExercise* e = run->Exercise();
    if (e->GetHasTransitions() != 0)
        run->SetCurrentAnimation(Named(e, "_IN").buffer, nullptr, EndAnimWarmUpInCallBack, 0, 0);
    else
        run->WarmUpCycleStart();
}

void PVWorkoutStateRun::EndAnimWarmUpCycleCallBack(WGEntity*, char* name, void* data)
{
    PVWorkoutStateRun* run = Of(data);
    ++run->m_iCyclesDone;
    // With 3 cycles to do, the first two ends repeat the animation and the third goes on to the
    // way out. The timing code plans at least one cycle.
    if (run->m_iCyclesDone < run->m_iCyclesToDo) {
        run->ChooseTip(TIP_STATE_DURING_WARMUP, 0);
        PVWorkout::BeginCardioAnimCallback(nullptr, name, nullptr);
        return;
    }
    run->m_bDivisionTimerOn = 0;
    run->ShowBeatBars(0);
    const PVExercise* e = run->Exercise();
    if (e->GetHasTransitions() != 0) {
        // A beat-timed exercise has a separate "_OUT" animation, and the trainee's stopped flag is
        // passed along with it; the others play the exercise's own animation file here.
        if (BeatTimed(e))
            run->SetCurrentAnimation(Named(e, "_OUT").buffer, nullptr, EndAnimWarmUpOutCallBack, 0,
                                     run->m_bTraineeStopped);
        else
            run->SetCurrentAnimation(e->GetAnimationFile(), nullptr, EndAnimWarmUpOutCallBack, 0, 0);
    } else if (e->GetHasMoving() != 0) {
        run->SetCurrentAnimation("STEP_OUT", nullptr, EndAnimWarmUpStepOutCallBack, 0, 0);
    } else {
        run->ChangeWarmUpExercise(run->ExerciseIndex() + 1);
    }
}

// The step out comes after the way out, mirroring the order used on entry.
void PVWorkoutStateRun::EndAnimWarmUpOutCallBack(WGEntity*, char*, void* data)
{
    PVWorkoutStateRun* run = Of(data);
    if (run->Exercise()->GetHasMoving() != 0)
        run->SetCurrentAnimation("STEP_OUT", nullptr, EndAnimWarmUpStepOutCallBack, 0, 0);
    else
        run->ChangeWarmUpExercise(run->ExerciseIndex() + 1);
}

void PVWorkoutStateRun::EndAnimWarmUpStepOutCallBack(WGEntity*, char*, void* data)
{
    Of(data)->ChangeWarmUpExercise(Of(data)->ExerciseIndex() + 1);
}

void PVWorkoutStateRun::EndAnimWarmUpEndCallBack(WGEntity*, char*, void* data) { Of(data)->ChangeCurrentSequence(1); }

void PVWorkoutStateRun::ChangeSequenceStretch()
{
    PVSessionManager* session = warmup_session();
    const int count = static_cast<int>(session->GetSequenceCount());
    int before = 0;
    // Adds up the blocks before the last one. With 5 sequences, blocks 0 and 1 are summed and
    // block 2 gets the rest: 700 s on the workout timer less 200 and 250 leaves 250. With 2
    // sequences or fewer no length is stored.
    for (int block = 0; block < count - 3; ++block) before += session->GetLengthWorkout(block);
    if (count > 2) session->SetLengthWorkout(count - 3, kq_float_toint(m_pWorkoutTimer->m_fTime - static_cast<float>(before)));
    StopMusic();
    // Phase 2 also stops UpdateCalories from adding anything.
    m_iWorkoutPhase = 2;
    GetAnimatorByID(0)->StartRevert();
    m_bShowStretchHUD = 1;
    m_pRespirationTimer->Init(WARMUP_RESPIRATION_S, 1, 1, "RespirationTimer", 0, nullptr, nullptr,
                              EndTimerRespirationCallback, this);
    m_pRespirationTimer->Start();
    // Stretching is the last sequence; it must be current before ChangeStretchExercise looks it
    // up.
    session->SetCurrentSequenceIndex(count > 0 ? static_cast<uint32_t>(count - 1) : 0);
    Workout()->HideWeights();
    ChangeStretchExercise(0);
}

void PVWorkoutStateRun::ChangeStretchExercise(uint32_t index)
{
    PVWorkout* workout = Workout();
    PVSessionManager* session = warmup_session();
    workout->DeleteAnimations(session->GetPreviousExercise());
    PVSequence* sequence = Sequence();
    // Getting up comes before the first stretch. The exercise index is left alone here, and the
    // callback starts the stretch itself.
    if (m_bOnFloor != 0 && index == 0) {
        SetCurrentAnimation("STAND_RENFO_Dos_To_STAND_RENFO_Debout", nullptr, EndAnimStretchGetUpCallBack, 0, 0);
    } else if (sequence != nullptr && index < sequence->GetExerciseCnt()) {
        sequence->SetCurrentExerciseIndex(index);
        SetCurrentAnimation(Exercise()->GetAnimationFile(), nullptr, EndAnimStretchCallBack, 0, 0);
        // Needs the new exercise index, because it measures the current exercise's animation.
        StretchTiming();
        ChooseExerciseTip(Exercise()->GetID());
    } else {
        StretchEnd(true);
    }
    workout->PreloadAnimations(session->GetNextExercise());
}

// The coach stands a last time; its end hands over to the debrief.
void PVWorkoutStateRun::StretchEnd(bool slideHints)
{
    SetCurrentAnimation(WARMUP_STAND, nullptr, EndLastAnimCallBack, 0, 0);
    m_pWorkoutTimer->Stop();
    if (slideHints) {
        GetAnimatorByID(2)->RestartRevert();
        m_pRespirationTimer->Stop();
    }
    if (kq_sys::getsegmentrandom(0, 1) != 0) ChooseTip(TIP_STATE_RELAXATION, 1);
}

void PVWorkoutStateRun::EndAnimStretchGetUpCallBack(WGEntity*, char*, void* data)
{
    PVWorkoutStateRun* run = Of(data);
    // Cleared once the trainee is up, so later idle poses and stretches start from standing.
    run->m_bOnFloor = 0;
    PVSequence* sequence = run->Sequence();
    // Covers an empty or missing sequence, which goes straight to the closing pose.
    if (sequence == nullptr || run->ExerciseIndex() >= sequence->GetExerciseCnt()) {
        run->StretchEnd(false);
        return;
    }
    run->SetCurrentAnimation(run->Exercise()->GetAnimationFile(), nullptr, EndAnimStretchCallBack, 0, 0);
    // After getting up, the first stretch has this fixed time instead of one worked out by
    // StretchTiming.
    run->StartCycleTimer(WARMUP_FIRST_STRETCH_S);
}

void PVWorkoutStateRun::EndAnimStretchCallBack(WGEntity*, char*, void* data)
{
    Of(data)->ChangeStretchExercise(Of(data)->ExerciseIndex() + 1);
}

void PVWorkoutStateRun::EndLastAnimCallBack(WGEntity* entity, char*, void* data)
{
    PVWorkoutStateRun* run = Of(data);
    // The callback holds a pointer to this state, so it is detached before the state changes and
    // cannot fire for it again.
    if (entity != nullptr && entity->m_sCurrentAnimPlayed != nullptr)
        entity->SetEndAnimCallback(entity->m_sCurrentAnimPlayed, nullptr, nullptr);
    // Handed to the workout before the change of state, while the total held by this state is
    // still at hand.
    run->Workout()->SetCaloriesLost(kq_float_toint(run->m_fCalories));
    run->Workout()->ChangeState(run->CreateDebriefState());
}
