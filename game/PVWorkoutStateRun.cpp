/*
 * Drives the workout as a chain of animations: SetCurrentAnimation plays one on the coach, and its
 * end callback chooses the next. ChangeCurrentExercise is where each exercise enters the chain,
 * going through a tutorial first if it has one, then the way in, the counted cycles, the way out
 * and a pause, whose end asks for the next index. Running past a sequence's last exercise moves to
 * the next sequence, and the last sequence goes to the stretching instead. UpdateState stays
 * outside the chain, apart from starting the warm-up after a delay. The callbacks share
 * m_bOnFloor, which must match the coach's pose for the right transition to be chosen.
 */
#include "game/PVWorkoutStateRun.h"

#include "engine/core/kq_console.h"
#include "engine/core/kq_sys.h"
#include "engine/kernel/kq_driver.h"
#include "engine/level/kq_base.h"
#include "framework/wg_app.h"
#include "framework/wg_debug.h"
#include "framework/wg_soundmanager.h"
#include "game/PVCoach.h"
#include "game/PVMusicManager.h"
#include "game/PVProfileManager.h"
#include "game/PVSessionManager.h"
#include "game/PVTrainee.h"
#include "game/PVWorkoutStateDebrief.h"
#include "game/PVWorkout.h"

namespace {

// In milliseconds, because UpdateState subtracts the frame time from it; the delays ending in _S
// are seconds for the timers.
constexpr float RUN_WARMUP_DELAY_MS = 6000.0f;
constexpr float RUN_DIDAC_DELAY_S = 3.5f;
// Two hours. This timer has no callback and is read for its elapsed time, so the limit just has to
// exceed a workout.
constexpr float RUN_WORKOUT_TIMER_S = 7200.0f;
constexpr float RUN_BAND_S = 4.0f;
constexpr float RUN_DESCRIPTION_S = 3.0f;
constexpr float RUN_MUSIC_FADE_S = 5.0f;
// The driver extension that asks for the remotes.
constexpr int RUN_REMOTES_REQUIRED = 61;

constexpr const char* RUN_STAND = "STAND_RENFO_Debout";
constexpr const char* RUN_BACK = "STAND_RENFO_Dos";
constexpr const char* RUN_GET_DOWN = "STAND_RENFO_Debout_To_STAND_RENFO_Dos";
constexpr const char* RUN_GET_UP = "STAND_RENFO_Dos_To_STAND_RENFO_Debout";
constexpr const char* RUN_STEP_IN = "STEP_IN";
constexpr const char* RUN_STEP_OUT = "STEP_OUT";

// The workout camera of each profile camera position, in the enumeration's order.
constexpr uint8_t RUN_CAMERAS[] = {2, 3, 8, 1, 4, 7, 0, 5, 6};

PVProfile* run_profile() { return PVProfileManager::getsingleton()->GetCurrentProfile(); }
PVSessionManager* run_session() { return PVSessionManager::getsingleton(); }

// Decides more than the final pose: an exercise that ends on the back is also begun there, so the
// callers get the characters down before starting it.
bool run_endsonback(const PVExercise* exercise) { return exercise->GetTo() == EXERCISE_TO_BACK; }

} // namespace

PVWorkoutStateRun::PVWorkoutStateRun()
{
    // The loop stores through the members' addresses. The destructor repeats the list, so a new
    // timer has to be added to both.
    for (WGTimer** timer : {&m_pDidacDelayTimer, &m_pCycleTimer, &m_pWorkoutTimer, &m_pBandTimer, &m_pDescriptionTimer,
                            &m_pRespirationTimer, &m_pDivisionTimer, &m_pBeatTimer})
        *timer = new WGTimer();
}

PVWorkoutStateRun::~PVWorkoutStateRun()
{
    for (WGTimer* timer : {m_pDidacDelayTimer, m_pCycleTimer, m_pWorkoutTimer, m_pBandTimer, m_pDescriptionTimer,
                           m_pRespirationTimer, m_pDivisionTimer, m_pBeatTimer})
        delete timer;
}

// Builds the name of one part of an exercise, such as the file's name followed by "_IN". Callers
// keep the result in a local while they use its buffer, which does not outlive the string.
kq_string PVWorkoutStateRun::Named(const PVExercise* exercise, const char* suffix)
{
    kq_string name(exercise->GetAnimationFile());
    name.append(suffix);
    return name;
}

// These two types have a separate "_CYCLE" animation with a during callback; PlayCycle plays the
// others from the plain file name.
bool PVWorkoutStateRun::BeatTimed(const PVExercise* exercise)
{
    return exercise->GetType() == EXERCISE_TYPE_RENFO || exercise->GetType() == EXERCISE_TYPE_CARDIO;
}

// Null when there is no current sequence, so a caller that can run outside an exercise has to test
// the result.
PVExercise* PVWorkoutStateRun::Exercise()
{
    PVSequence* sequence = Sequence();
    return sequence != nullptr ? sequence->GetCurrentExercise() : nullptr;
}

PVSequence* PVWorkoutStateRun::Sequence() { return run_session()->GetCurrentSequence(); }

uint32_t PVWorkoutStateRun::ExerciseIndex()
{
    PVSequence* sequence = Sequence();
    return sequence != nullptr ? sequence->GetCurrentExerciseIndex() : 0;
}

void PVWorkoutStateRun::InitState()
{
    PVMenuScreenDesc desc;
    desc.sName.copy("WorkoutScreen");
    desc.bDefaultBackground = 0;
    Create(&desc);
    m_pBackgroundGenericBand->SetVisible(0);
    CreateBubble();

    // No exercise starts here: UpdateState counts this down and then begins the warm-up.
    m_fWarmUpDelay = RUN_WARMUP_DELAY_MS;
    // Prepared but not started; the tutorial's last callbacks start it once the characters are
    // back in their starting pose.
    m_pDidacDelayTimer->Init(RUN_DIDAC_DELAY_S, 0, 1, "DidacDelayTimer", 0, nullptr, nullptr, EndAnimDidacDelayCallback,
                             this);
    m_pWorkoutTimer->Init(RUN_WORKOUT_TIMER_S, 0, 1, "WorkoutTimer", 0, nullptr, nullptr, nullptr, nullptr);
    m_pBandTimer->Init(RUN_BAND_S, 0, 1, "BandAnimatorTimer", 0, nullptr, nullptr, EndTimerBackgroundBandCallback, this);
    m_pBandTimer->Start();
    m_bShowBlockHUD = 0;
    m_bShowStretchHUD = 0;

    PVWorkout* workout = Workout();
    workout->SetOptimizeAnimFactor();
    m_bDivisionTimerOn = 0;
    m_bTraineeStopped = 0;

    PVProfile* profile = run_profile();
    if (profile->CameraPositionIsSet() == 0) profile->SetCameraPosition(CAM_POS_CENTER);
    const auto position = static_cast<uint32_t>(profile->GetCameraPosition());
    // The table's size in bytes equals its number of entries because they are uint8_t. Position 2
    // gives camera 8; a position of 9 or more, or a negative one, which the cast makes huge, falls
    // back to the centre camera.
    workout->SetCurrentCam(position < sizeof RUN_CAMERAS ? RUN_CAMERAS[position] : RUN_CAMERAS[CAM_POS_CENTER]);

    workout->m_fTimerScoreGlobal = 0.0f;
    workout->m_fTimerScoreCurrent = 0.0f;
    m_bMusicOn = 0;
    // A length of 0 is a placeholder: StartMusic sets the real beat from the tempo before it
    // starts the timer.
    m_pBeatTimer->Init(0.0f, 0, 1, "BeatTimer", 0, nullptr, nullptr, nullptr, nullptr);
    m_bLeaving = 0;
}

void PVWorkoutStateRun::UpdateState()
{
    PVWorkoutState::UpdateState();
    PVTrainee* trainee = Workout()->GetTrainee();
    WGDebug::Print("anim %s", trainee != nullptr && trainee->m_sCurrentAnimPlayed != nullptr
                                  ? trainee->m_sCurrentAnimPlayed
                                  : "");
    UpdateExerciseBeep();
    CameraButton();
    DisplayPause();
    if (m_fWarmUpDelay > 0.0f) {
        m_fWarmUpDelay -= kq_driver::getftimer() * g_pApp->m_fTimeFactor;
        // True on one frame only, as the outer test fails from then on. At 20 ms a frame and
        // normal speed, the 6000 ms last 300 frames. The weights hidden by the intro come back
        // here.
        if (m_fWarmUpDelay <= 0.0f) {
            Workout()->ShowWeights();
            ChangeSequenceWarmUp();
        }
    }
    UpdateHUD();
}

void PVWorkoutStateRun::EndState()
{
    PVWorkout* workout = Workout();
    for (WGEntity* character : {static_cast<WGEntity*>(workout->GetCoach()),
                                static_cast<WGEntity*>(workout->GetCoachReflection()),
                                static_cast<WGEntity*>(workout->GetTrainee()),
                                static_cast<WGEntity*>(workout->GetTraineeReflection())})
        if (character != nullptr) character->PlayAnim(RUN_STAND, nullptr);
    // A workout left while paused must have the pause undone, or the base would stay locked and
    // the game's speed changed for the next state. Without a pause the early return avoids an
    // unlock that has no lock to match.
    if (workout->m_iPause == 0) return;
    workout->m_iPause = 0;
    kq_base_unlock(workout->m_pBase);
    g_pApp->ChangeSpeed(1.0f);
}

PVState* PVWorkoutStateRun::CreateDebriefState() { return new PVWorkoutStateDebrief(); }

// The coach leads: its end callback carries the chain on, while the during callback is set on the
// trainee. With both flags at 0 the trainee copies the coach; traineeStands puts the trainee in
// the standing pose and wins over traineeKeeps, which leaves the trainee's current animation
// alone.
void PVWorkoutStateRun::SetCurrentAnimation(const char* name, WGAnimCallback during, WGAnimCallback end,
                                            int traineeStands, int traineeKeeps)
{
    PVWorkout* workout = Workout();
    PVCoach* coach = workout->GetCoach();
    PVTrainee* trainee = workout->GetTrainee();
    // The name may be the entity's own copy, which the plays below replace.
    const kq_string played(name);
    for (bool fallback = false;; fallback = true) {
        if (trainee != nullptr) trainee->SetDuringAnimCallback(played.buffer, during, this);
        coach->SetEndAnimCallback(played.buffer, end, this);
        kq_string line("Current animation : ");
        line.append(played.buffer);
        line.append("\n");
        kq_winbox_printconsol(line.buffer);
        if (coach->PlayAnim(played.buffer, nullptr) != 0) break;
        // A coach lacking the standing pose too stops here rather than retrying for ever.
        if (fallback || kq_str_cmp(played.buffer, RUN_STAND) == 0) return;
        // The standing pose replaces an animation the coach lacks but keeps the same end callback,
        // so the chain goes on: without an "_IN", its end still leads to the cycles. The during
        // callback is dropped.
        return SetCurrentAnimation(RUN_STAND, nullptr, end, 0, 0);
    }
    if (PVCoach* reflection = workout->GetCoachReflection()) reflection->PlayAnim(played.buffer, nullptr);
    const char* copied = traineeStands != 0 ? RUN_STAND : traineeKeeps == 0 ? played.buffer : nullptr;
    if (copied == nullptr) return;
    for (PVTrainee* t : {trainee, workout->GetTraineeReflection()})
        if (t != nullptr) t->PlayAnim(copied, nullptr);
}

void PVWorkoutStateRun::StartMusic()
{
    PVMusic* music = PVMusicManager::getsingleton()->GetCurrentMusic();
    if (music == nullptr) return;
    WGSoundManager* sounds = WGSoundManager::getsingleton();
    // This is called again at each new sequence and after tutorials, so music that is already
    // playing carries on instead of starting over.
    if (sounds->IsPlaying(music->GetMusicFilePath()) == 0) {
        sounds->StartSoundFade(music->GetMusicFilePath(), RUN_MUSIC_FADE_S);
        sounds->PlaySound(music->GetMusicFilePath(), 1, 0, 1.0f, nullptr, 0.0f);
    }
    // Without a tempo there is no beat to follow: the bars stay hidden.
    if (music->GetMusicTempo() <= 0) return;
    m_bMusicOn = 1;
    // The length of one beat in seconds: a tempo of 120 gives 60 / 120 = 0.5.
    m_pBeatTimer->Init(60.0f / static_cast<float>(music->GetMusicTempo()), 1, 1, "BeatTimer", 0, nullptr, nullptr,
                       nullptr, nullptr);
    m_pBeatTimer->Start();
}

void PVWorkoutStateRun::StopMusic()
{
    if (PVMusic* music = PVMusicManager::getsingleton()->GetCurrentMusic())
        WGSoundManager::getsingleton()->StopSoundFade(music->GetMusicFilePath(), RUN_MUSIC_FADE_S);
    // Done even without a current music, so that no beat goes on after a stop.
    m_pBeatTimer->Stop();
    m_bMusicOn = 0;
}

void PVWorkoutStateRun::ChangeCurrentSequence(uint32_t sequence)
{
    PVSessionManager* session = run_session();
    // The last sequence is the stretching: with five sequences, 1 to 3 are the blocks after the
    // warm-up, and index 4 or above turns off here.
    if (sequence + 1 >= session->GetSequenceCount()) {
        ChangeSequenceStretch();
        return;
    }
    if (sequence == 1) {
        m_iWorkoutPhase = 1;
        m_bShowBlockHUD = 1;
        GetAnimatorByID(1)->StartRevert();
    }
    m_pWorkoutTimer->Start();
    StartMusic();
    const int elapsed = kq_float_toint(m_pWorkoutTimer->m_fTime);
    // The elapsed time is split into lengths as a later block begins. With 300 seconds on the
    // timer at sequence 2 and 720 at sequence 3, length 0 is 300 and length 1 is 720 - 300 = 420.
    if (sequence == 2) session->SetLengthWorkout(0, elapsed);
    if (sequence == 3) session->SetLengthWorkout(1, elapsed - session->GetLengthWorkout(0));
    // The index must change before the call below, which reads the current sequence. An empty
    // sequence is passed over, since index 0 is already past its end and leads back here with the
    // next one.
    session->SetCurrentSequenceIndex(sequence);
    ChangeCurrentExercise(0);
}

void PVWorkoutStateRun::ChangeCurrentExercise(uint32_t index)
{
    PVWorkout* workout = Workout();
    PVSessionManager* session = run_session();
    kq_driver_extsetint(RUN_REMOTES_REQUIRED, 1);
    // An exercise about to be repeated keeps its animations; otherwise the finished ones are
    // dropped. This comes before the index is moved below, as previous and next depend on the
    // session's position.
    if (session->GetPreviousExercise() != session->GetNextExercise())
        workout->DeleteAnimations(session->GetPreviousExercise());
    if (run_profile()->GetAutoCameraStatus() == 1) workout->SetCurrentCam(workout->GetCurrentCam() + 1);
    m_fLastCalorieTime = 0.0f;
    PVSequence* sequence = Sequence();
    // Past the last exercise the work goes to the next sequence, which comes back to this method
    // with index 0, so nothing more than the preload may follow here.
    if (sequence == nullptr || index >= sequence->GetExerciseCnt()) {
        ChangeCurrentSequence(session->GetCurrentSequenceIndex() + 1);
        workout->PreloadAnimations(session->GetNextExercise());
        return;
    }
    // Counts three exercises to a block and leaves out the warm-up and the stretching. With five
    // sequences, index 1 of sequence 2 gives 3 * 1 + 1 + 1 = 5 out of 3 * 3 = 9. Blocks of another
    // size would need another formula.
    if (m_iWorkoutPhase == 1)
        WriteExerciseCountText(3 * (session->GetCurrentSequenceIndex() - 1) + index + 1,
                               3 * (session->GetSequenceCount() - 2));
    sequence->SetCurrentExerciseIndex(index);
    PVExercise* e = sequence->GetCurrentExercise();
    // In a tutorial the coach shows the exercise alone while the trainee stands, hence the 1 for
    // traineeStands in these calls. The music stops for it and returns when the demonstration is
    // over.
    if (e->GetHasTutorial() != 0) {
        StopMusic();
        if (m_bOnFloor != 0) {
            SetCurrentAnimation(RUN_GET_UP, nullptr, EndAnimDidacGetUpCallBack, 1, 0);
            // The trainees were on the floor as well, so the standing pose they were just given is
            // replaced by getting up.
            for (PVTrainee* t : {workout->GetTrainee(), workout->GetTraineeReflection()})
                if (t != nullptr) t->PlayAnim(RUN_GET_UP, RUN_STAND);
        } else if (run_endsonback(e)) {
            SetCurrentAnimation(RUN_GET_DOWN, nullptr, EndAnimDidacGetDownCallBack, 1, 0);
        } else if (e->GetHasMoving() == 0) {
            TutorialStart(EndAnimDidacCallBack);
        } else {
            SetCurrentAnimation(RUN_STEP_IN, nullptr, EndAnimDidacStepInCallBack, 1, 0);
        }
    } else if (m_bOnFloor != 0) {
        // Without a tutorial, coach and trainee move together. Two floor exercises in a row need
        // no transition; otherwise the pose is changed first and the exercise starts from that
        // animation's end callback.
        if (run_endsonback(e))
            ExerciseStart();
        else
            SetCurrentAnimation(RUN_GET_UP, nullptr, EndAnimGetUpCallBack, 0, 0);
    } else if (run_endsonback(e)) {
        SetCurrentAnimation(RUN_GET_DOWN, nullptr, EndAnimGetDownCallBack, 0, 0);
    } else if (e->GetHasMoving() == 0) {
        ExerciseStart();
    } else {
        SetCurrentAnimation(RUN_STEP_IN, nullptr, EndAnimStepInCallBack, 0, 0);
    }
    // Comes after the index is set, so that next means the one following the exercise now
    // starting.
    workout->PreloadAnimations(session->GetNextExercise());
}

// Plays the demonstration; the caller's callback decides what follows, which lets an exercise with
// a step in add the step out. The camera moved here is put back by EndAnimDidacCallBack.
void PVWorkoutStateRun::TutorialStart(WGAnimCallback end)
{
    PVExercise* e = Exercise();
    const kq_string didac = Named(e, "_DIDAC");
    SetCurrentAnimation(didac.buffer, nullptr, end, 1, 0);
    Workout()->MoveCameraToWarmUp();
    m_pDescriptionTimer->Init(RUN_DESCRIPTION_S, 0, 1, "DescriptionTimer", 0, nullptr, nullptr,
                              EndTimerDescriptionExerciceCallback, this);
    m_pDescriptionTimer->Start();
    // The tip shows the band and restarts its timer.
    ChooseTip(TIP_STATE_START_TUTORIAL, 0);
}

void PVWorkoutStateRun::PlayCycle(WGAnimCallback end)
{
    PVExercise* e = Exercise();
    if (!BeatTimed(e)) {
        SetCurrentAnimation(e->GetAnimationFile(), nullptr, end, 0, 0);
        CalculTimeCycle(0, e->GetAnimationFile());
        return;
    }
    const kq_string cycle = Named(e, "_CYCLE");
    SetCurrentAnimation(cycle.buffer, DuringAnimCycleCallBack, end, 0, 0);
    CalculTimeCycle(1, cycle.buffer);
}

// Without transitions the cycles start at once; otherwise the "_IN" animation plays first and its
// end starts them. Unlike EndAnimStepInCallBack, this way in gives no entry tip.
void PVWorkoutStateRun::ExerciseStart()
{
    PVExercise* e = Exercise();
    if (e->GetHasTransitions() == 0) {
        PlayCycle(EndAnimCycleCallBack);
        return;
    }
    const kq_string in = Named(e, "_IN");
    SetCurrentAnimation(in.buffer, nullptr, EndAnimInCallBack, 0, 0);
}

void PVWorkoutStateRun::EntryTip()
{
    PVExercise* e = Exercise();
    // The first exercise of a sequence gets the new-sequence tip, except in the warm-up. Other
    // exercises get a tip only on a draw of 1 out of 0 and 1, chosen by their type.
    if (ExerciseIndex() == 0 && run_session()->GetCurrentSequenceIndex() != 0) {
        ChooseTip(TIP_STATE_NEW_SEQUENCE, 0);
    } else if (kq_sys::getsegmentrandom(0, 1) != 0) {
        switch (e->GetType()) {
        case EXERCISE_TYPE_CARDIO: ChooseTip(TIP_STATE_START_EXERCISE, 0); break;
        case EXERCISE_TYPE_RENFO: ChooseTip(TIP_STATE_RELAXATION, 0); break;
        case EXERCISE_TYPE_STAND: ChooseTip(TIP_STATE_END_EXERCISE, 0); break;
        default: break;
        }
    }
}

void PVWorkoutStateRun::PauseSelection()
{
    PVExercise* e = Exercise();
    SetCurrentAnimation(PVCoach::PauseAnimationName(e), nullptr, EndPauseCallBack, 0, 0);
    // On the floor the pause plays without a tip. The pause's end callback, already set above, is
    // what leads to the next exercise.
    if (run_endsonback(e)) return;
    switch (e->GetMuscleGroup()) {
    case MUSCLE_GROUP_SHOULDERS: ChoosePauseTips(MUSCLE_GROUP_SHOULDERS); break;
    case MUSCLE_GROUP_ARMS: ChoosePauseTips(MUSCLE_GROUP_ARMS); break;
    // Pectoral and oblique exercises share the abdominal tips, and a group not listed takes those
    // of the default case.
    case MUSCLE_GROUP_ABDOMINAL:
    case MUSCLE_GROUP_PECTORAL:
    case MUSCLE_GROUP_OBLIQUE: ChoosePauseTips(MUSCLE_GROUP_ABDOMINAL); break;
    default: ChoosePauseTips(MUSCLE_GROUP_BUM); break;
    }
}

void PVWorkoutStateRun::CycleTip()
{
    if (m_bTraineeStopped != 0) {
        ChooseTip(TIP_STATE_BAD_TRAINING, 0);
    } else if (kq_sys::getsegmentrandom(0, 2) != 2) {
        ChooseExerciseTip(Exercise()->GetID());
    } else {
        ChooseTip(kq_sys::getsegmentrandom(0, 1) == 0 ? TIP_STATE_GOOD_TRAINING : TIP_STATE_AVERAGE_TRAINING, 0);
    }
}

void PVWorkoutStateRun::EndAnimDidacGetUpCallBack(WGEntity*, char*, void* data)
{
    PVWorkoutStateRun* run = Of(data);
    // Cleared before the choice below, which repeats that of ChangeCurrentExercise for a standing
    // coach. For another floor exercise the coach goes down again, this time with the trainee
    // standing.
    run->m_bOnFloor = 0;
    PVExercise* e = run->Exercise();
    if (run_endsonback(e))
        run->SetCurrentAnimation(RUN_GET_DOWN, nullptr, EndAnimDidacGetDownCallBack, 1, 0);
    else if (e->GetHasMoving() == 0)
        run->TutorialStart(EndAnimDidacCallBack);
    else
        run->SetCurrentAnimation(RUN_STEP_IN, nullptr, EndAnimDidacStepInCallBack, 1, 0);
}

void PVWorkoutStateRun::EndAnimDidacGetDownCallBack(WGEntity*, char*, void* data)
{
    // The flag follows the coach here: during the demonstration the trainee is still standing.
    Of(data)->m_bOnFloor = 1;
    Of(data)->TutorialStart(EndAnimDidacCallBack);
}

void PVWorkoutStateRun::EndAnimDidacStepInCallBack(WGEntity*, char*, void* data)
{
    // The step out is given as the tutorial's end, so the coach is back in place before the common
    // ending runs.
    Of(data)->TutorialStart(EndAnimDidacStepOutCallBack);
}

void PVWorkoutStateRun::EndAnimDidacStepOutCallBack(WGEntity*, char*, void* data)
{
    Of(data)->SetCurrentAnimation(RUN_STEP_OUT, nullptr, EndAnimDidacCallBack, 1, 0);
}

void PVWorkoutStateRun::EndAnimDidacCallBack(WGEntity*, char*, void* data)
{
    PVWorkoutStateRun* run = Of(data);
    if (run_endsonback(run->Exercise())) {
        // The coach gets up after a floor demonstration so that both can go down together. The
        // floor flag stays at 1 meanwhile, which is right again once they lie down.
        if (run->m_bOnFloor != 0) run->SetCurrentAnimation(RUN_GET_UP, nullptr, EndAnimDidacCoachGetUpCallBack, 1, 0);
    } else {
        run->StartMusic();
        run->SetCurrentAnimation(RUN_STAND, nullptr, nullptr, 0, 0);
        // One timer serves all tutorials, so it is reset before each start to give the full 3.5
        // seconds.
        run->m_pDidacDelayTimer->Reset();
        run->m_pDidacDelayTimer->Start();
    }
    // Setting the current camera again brings back the view that TutorialStart left for the
    // warm-up one.
    run->Workout()->SetCurrentCam(run->Workout()->GetCurrentCam());
}

void PVWorkoutStateRun::EndAnimDidacCoachGetUpCallBack(WGEntity*, char*, void* data)
{
    Of(data)->SetCurrentAnimation(RUN_GET_DOWN, nullptr, EndAnimDidacCTGetDownCallBack, 0, 0);
    Of(data)->StartMusic();
}

void PVWorkoutStateRun::EndAnimDidacCTGetDownCallBack(WGEntity*, char*, void* data)
{
    PVWorkoutStateRun* run = Of(data);
    run->SetCurrentAnimation(RUN_BACK, nullptr, nullptr, 0, 0);
    run->m_pDidacDelayTimer->Reset();
    run->m_pDidacDelayTimer->Start();
}

void PVWorkoutStateRun::EndAnimDidacDelayCallback(WGTimer*, void* data)
{
    PVWorkoutStateRun* run = Of(data);
    PVExercise* e = run->Exercise();
    if (e->GetHasMoving() != 0) {
        run->SetCurrentAnimation(RUN_STEP_IN, nullptr, EndAnimStepInCallBack, 0, 0);
        return;
    }
    // With no step to play, its end callback is called directly; the null entity and name do no
    // harm, as that callback ignores both.
    EndAnimStepInCallBack(nullptr, nullptr, data);
}

void PVWorkoutStateRun::EndAnimStepInCallBack(WGEntity*, char*, void* data)
{
    PVWorkoutStateRun* run = Of(data);
    PVExercise* e = run->Exercise();
    if (e->GetHasTransitions() == 0) {
        run->PlayCycle(EndAnimCycleCallBack);
        return;
    }
    const kq_string in = Named(e, "_IN");
    run->SetCurrentAnimation(in.buffer, nullptr, EndAnimInCallBack, 0, 0);
    run->EntryTip();
}

void PVWorkoutStateRun::EndAnimGetUpCallBack(WGEntity*, char*, void* data)
{
    Of(data)->m_bOnFloor = 0;
    Of(data)->ExerciseStart();
}

void PVWorkoutStateRun::EndAnimGetDownCallBack(WGEntity*, char*, void* data)
{
    Of(data)->m_bOnFloor = 1;
    Of(data)->ExerciseStart();
}

void PVWorkoutStateRun::EndAnimInCallBack(WGEntity*, char*, void* data) { Of(data)->PlayCycle(EndAnimCycleCallBack); }

void PVWorkoutStateRun::EndAnimCycleCallBack(WGEntity*, char* name, void* data)
{
    PVWorkoutStateRun* run = Of(data);
    ++run->m_iCyclesDone;
    if (run->m_iCyclesDone < run->m_iCyclesToDo) {
        // Tips come after odd cycles that are not the last: with four to do, after the first and
        // the third, while the fourth goes on to the way out.
        if (run->m_iCyclesDone % 2 == 1) run->CycleTip();
        if (run->m_bDivisionTimerOn != 0) run->m_pDivisionTimer->Restart();
        PVWorkout::BeginRenfoThenCardioAnimCallBack(nullptr, name, nullptr);
        return;
    }
    run->m_bDivisionTimerOn = 0;
    PVExercise* e = run->Exercise();
    if (e->GetHasTransitions() == 0) {
        run->PauseSelection();
        return;
    }
    const kq_string out = Named(e, "_OUT");
    // The stopped flag is passed as traineeKeeps, so a trainee who has stopped stays as they are
    // instead of copying the coach's way out.
    run->SetCurrentAnimation(out.buffer, nullptr, EndAnimOutCallBack, 0, run->m_bTraineeStopped);
}

void PVWorkoutStateRun::EndAnimOutCallBack(WGEntity*, char*, void* data)
{
    PVWorkoutStateRun* run = Of(data);
    if (kq_sys::getsegmentrandom(0, 1) != 0) run->ChooseTip(TIP_STATE_RELAXATION, 1);
    if (run->Exercise()->GetHasMoving() != 0)
        run->SetCurrentAnimation(RUN_STEP_OUT, nullptr, EndAnimStepOutCallBack, 0, 0);
    else
        run->PauseSelection();
}

void PVWorkoutStateRun::EndAnimStepOutCallBack(WGEntity*, char*, void* data) { Of(data)->PauseSelection(); }

void PVWorkoutStateRun::EndPauseCallBack(WGEntity*, char*, void* data)
{
    // The index may run past the sequence's end: after index 2 of three exercises, 3 makes
    // ChangeCurrentExercise go to the next sequence.
    Of(data)->ChangeCurrentExercise(Of(data)->ExerciseIndex() + 1);
}
