/*
 * Turns animation lengths into exercise timing and follows whether the trainee keeps moving. An
 * animation's duration decides how many cycles fill a block, and those cycles set the cycle timer
 * and, for paced exercises, the division timer. While the trainee plays the cycle, animation
 * callbacks watch the remote: stillness leads through the way-out animation to an idle pose, and
 * movement leads back in on a division boundary. Calories and the end-of-exercise beep read the
 * same cycle timer, so it has to be started before they mean anything.
 */
#include <cmath>
#include <cstdio>

#include "engine/core/kq_types.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/kernel/kq_driver.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_scn3d.h"
#include "framework/wg_app.h"
#include "framework/wg_soundmanager.h"
#include "game/PVCoach.h"
#include "game/PVMusicManager.h"
#include "game/PVProfileManager.h"
#include "game/PVSessionManager.h"
#include "game/PVTrainee.h"
#include "game/PVWiiRemotes.h"
#include "game/PVWorkout.h"
#include "game/PVWorkoutStateRun.h"

namespace {

// Seconds the cycles of one exercise fill in the workout blocks, by level; 20 s elsewhere.
const float s_fCycleLengths[LEVEL_COUNT] = {120.0f, 210.0f, 300.0f};
constexpr float TIMING_OTHER_LENGTH = 20.0f;
constexpr float TIMING_STRETCH_LENGTH = 15.0f;
// The beep plays while less than this is left on the cycle timer.
constexpr float TIMING_BEEP_SECONDS = 10.0f;
constexpr float TIMING_CALORIE_CAP = 999.0f;
constexpr const char* TIMING_BEEP = "Bip_Exercice";

// Calories of one second moving in step, by sex, for strength work and for any other type.
constexpr float TIMING_MALE_RENFO = 0.11111111f;
// Over an hour of steady movement these add up to 400 and 1000 for men, 250 and 450 for women:
// 0.27777779 * 3600 is about 1000.
constexpr float TIMING_MALE_OTHER = 0.27777779f;
constexpr float TIMING_FEMALE_RENFO = 0.069444448f;
constexpr float TIMING_FEMALE_OTHER = 0.125f;

// The frame's game time in seconds.
float timing_frameseconds() { return kq_driver::getftimer() * g_pApp->m_fTimeFactor / 1000.0f; }

bool timing_moving() { return PVWiiRemotes::getsingleton()->IsMoving(0) != 0; }

// A duration the timing can use: a missing animation or a stopped scene gives none.
bool timing_usable(float seconds) { return std::isfinite(seconds) && seconds > 0.0f; }

// Whole cycles of `duration` filling `length`, at least one; one for an unusable duration.
int timing_cycles(float length, float duration)
{
    if (!timing_usable(duration)) return 1;
    const int cycles = kq_float_toint(length / duration);
    return cycles < 1 ? 1 : cycles;
}

} // namespace

float PVWorkoutStateRun::AnimDuration(WGEntity* entity, const char* name)
{
    kq_tskin* skin = entity != nullptr ? kq_actor_getskin(entity->m_pActor) : nullptr;
    const int anim = skin != nullptr ? kq_skin_getnamedanim(skin, name) : -1;
    const int frames = anim >= 0 ? kq_skin_getanimsize(skin, anim) : 0;
    kq_tscn3d* scene = skin != nullptr ? kq_skin_getscn3d(skin, 0) : nullptr;
    const float rate = static_cast<float>(scene != nullptr ? kq_scn3d_getquaternspeed(scene) : 0) * 1000.0f / 65536.0f;
    return static_cast<float>(frames - 1) / rate;
}

// With `cycle` at 0 only the cycle count, the cycle timer and the move limit are set, at normal
// speed. Otherwise the animation is also fitted to the music and the division timer is started.
void PVWorkoutStateRun::CalculTimeCycle(int cycle, const char* name)
{
    PVWorkout* workout = Workout();
    auto pace = [workout](float factor) {
        for (WGEntity* character : {static_cast<WGEntity*>(workout->GetCoach()),
                                    static_cast<WGEntity*>(workout->GetCoachReflection()),
                                    static_cast<WGEntity*>(workout->GetTrainee()),
                                    static_cast<WGEntity*>(workout->GetTraineeReflection())})
            if (character != nullptr && character->m_pActor != nullptr) {
                character->SetTimeFactor(factor);
                kq_actor_resetanimcount(character->m_pActor);
            }
    };
    // Back to normal speed before measuring, so a factor left by the preceding exercise does not
    // enter the new one.
    pace(1.0f);
    float duration = AnimDuration(workout->GetCoach(), name);
    PVExercise* exercise = Exercise();
    if (cycle != 0) {
        const PVMusic* music = PVMusicManager::getsingleton()->GetCurrentMusic();
        const float tempo = music != nullptr ? static_cast<float>(music->GetMusicTempo()) : 0.0f;
        // Ratio of the beats the music plays during one cycle to the beats the exercise wants. At
        // tempo 120, a 4 s cycle with 10 beats gives 120 * 4 / (60 * 10) = 0.8, a slower
        // animation. No music gives 0 and a beat count of 0 gives infinity or NaN; timing_usable
        // turns these down and the speed stays at 1.
        const float factor = tempo * duration / (60.0f * static_cast<float>(exercise->GetNBTemps()));
        if (timing_usable(factor)) {
            pace(factor);
            // Measured again because the cycle count and both timers must follow the speed now in
            // use.
            duration = AnimDuration(workout->GetCoach(), name);
        }
    }
    // The unsigned cast sends a negative level past LEVEL_COUNT, so one test guards both ends of
    // the table.
    const auto level = static_cast<uint32_t>(Sequence()->GetLevel());
    const float length = m_iWorkoutPhase == 1 && level < LEVEL_COUNT ? s_fCycleLengths[level] : TIMING_OTHER_LENGTH;
    const bool usable = timing_usable(duration);
    // A 120 s block with a 7 s cycle gives 17 cycles, and the timer is then set to the 119 s they
    // really take.
    m_iCyclesToDo = timing_cycles(length, duration);
    m_iCyclesDone = 0;
    const float planned = usable ? duration * static_cast<float>(m_iCyclesToDo) : 0.0f;
    StartCycleTimer(planned);
    PVWiiRemotes::getsingleton()->SetWiimoteMoveLimit(exercise->GetExerciseWiimoteMoveLimit());
    if (cycle == 0) return;
    m_bTraineeStopped = 0;
    m_bDivisionTimerOn = usable ? 1 : 0;
    if (!usable) return;
    // The planned time goes into the global score timer here, while DuringAnimCycleCallBack adds
    // the time actually spent in the cycle to the current one.
    workout->m_fTimerScoreGlobal += planned;
    // A division count below 1 is taken as 1, which keeps the period finite.
    const int divisions = exercise->GetNbDiv() > 0 ? exercise->GetNbDiv() : 1;
    m_pDivisionTimer->Init(duration / static_cast<float>(divisions), 1, 1, "DivisionTimer", 0, nullptr, nullptr, nullptr,
                           nullptr);
    m_pDivisionTimer->Start();
}

void PVWorkoutStateRun::StartCycleTimer(float seconds)
{
    m_pCycleTimer->Init(seconds, 0, 1, "CycleTimer", 0, nullptr, nullptr, nullptr, nullptr);
    m_pCycleTimer->Reset();
    m_pCycleTimer->Start();
}

void PVWorkoutStateRun::StretchTiming()
{
    const float duration = AnimDuration(Workout()->GetTrainee(), Exercise()->GetAnimationFile());
    m_iCyclesToDo = timing_cycles(TIMING_STRETCH_LENGTH, duration);
    m_iCyclesDone = 0;
    StartCycleTimer(timing_usable(duration) ? duration * static_cast<float>(m_iCyclesToDo) : 0.0f);
}

// The square root makes the early steps pass faster: a quarter of the way through the division the
// step is already 8 * 0.5 = 4, and it reaches 8 at the end. Step 0 marks the start of a division,
// the moment DuringAnimCycleCallBack waits for.
void PVWorkoutStateRun::UpdateDivisionStep()
{
    const float length = m_pDivisionTimer->m_fLength;
    m_iDivisionStep = length > 0.0f ? kq_float_toint(8.0f * kq_eng3d::sqrt(m_pDivisionTimer->m_fTime / length)) : 0;
}

// The reflection plays the same animation as the trainee, but callbacks are registered on the
// trainee alone, so each event is handled once.
void PVWorkoutStateRun::TraineePlays(const char* name)
{
    PVWorkout* workout = Workout();
    for (PVTrainee* trainee : {workout->GetTrainee(), workout->GetTraineeReflection()})
        if (trainee != nullptr) trainee->PlayAnim(name, nullptr);
}

// A moving exercise takes its own pose whatever m_bOnFloor says. The callback attached to the pose
// is what later notices that movement has resumed.
void PVWorkoutStateRun::TraineeIdle()
{
    const char* pose = Exercise()->GetHasMoving() != 0 ? "STAND_RENFO_Debout_02"
                       : m_bOnFloor != 0                ? "STAND_RENFO_Dos"
                                                        : "STAND_RENFO_Debout";
    Workout()->GetTrainee()->SetDuringAnimCallback(pose, DuringCallBackNotMove, this);
    TraineePlays(pose);
}

void PVWorkoutStateRun::DuringAnimCycleCallBack(WGEntity*, char*, void* data)
{
    PVWorkoutStateRun* run = Of(data);
    run->Workout()->m_fTimerScoreCurrent += timing_frameseconds();
    // Stopping is allowed only at step 0, so a short stillness in mid-division does not interrupt
    // the cycle.
    if (run->m_iDivisionStep != 0 || timing_moving() || run->m_bTraineeStopped != 0) return;
    run->m_bTraineeStopped = 1;
    PVExercise* exercise = run->Exercise();
    if (exercise->GetHasTransitions() == 0) {
        run->m_fInDuration = 0.0f;
        run->TraineeIdle();
        return;
    }
    PVTrainee* trainee = run->Workout()->GetTrainee();
    // Measured now because DuringCallBackNotMove needs the length of the way in to choose when to
    // start it.
    run->m_fInDuration = AnimDuration(trainee, Named(exercise, "_IN").buffer);
    const kq_string out = Named(exercise, "_OUT");
    trainee->SetEndAnimCallback(out.buffer, BeginCallBackNotMove, run);
    run->TraineePlays(out.buffer);
}

void PVWorkoutStateRun::BeginCallBackNotMove(WGEntity*, char*, void* data) { Of(data)->TraineeIdle(); }

// Runs while the idle pose plays and starts the way back so that it ends on a division boundary.
void PVWorkoutStateRun::DuringCallBackNotMove(WGEntity*, char*, void* data)
{
    PVWorkoutStateRun* run = Of(data);
    // No room left for the entry transition (a NaN duration gives none either).
    if (run->m_bLeaving != 0 || !(run->m_fInDuration < run->m_pCycleTimer->m_fTimeLeft) || !timing_moving()) return;
    const float period = run->m_pDivisionTimer->m_fLength;
    const float whole = static_cast<float>(kq_float_toint(run->m_fInDuration / period));
    // Time to the boundary the way in should end on. With a 2 s period and a 2.5 s way in, `whole`
    // is 1, so the start comes when about 0.5 s of the division is left: 0.5 + 2 = 2.5.
    const float due = run->m_pDivisionTimer->m_fTimeLeft + whole * period;
    const float dt = timing_frameseconds();
    // One frame of tolerance on either side, since frames rarely fall exactly on the wanted
    // moment.
    if (!(due > run->m_fInDuration - dt && due < run->m_fInDuration + dt)) return;
    run->m_bTraineeStopped = 0;
    PVExercise* exercise = run->Exercise();
    PVTrainee* trainee = run->Workout()->GetTrainee();
    if (exercise->GetHasTransitions() != 0) {
        const kq_string in = Named(exercise, "_IN");
        trainee->SetEndAnimCallback(in.buffer, EndCallBackNotMove, run);
        run->TraineePlays(in.buffer);
        return;
    }
    // Without a transition the cycle starts at once, through the same step that would follow the
    // way in.
    EndCallBackNotMove(trainee, nullptr, data);
}

// Puts the stillness watch back on the cycle, closing the loop between moving and idle.
void PVWorkoutStateRun::EndCallBackNotMove(WGEntity*, char*, void* data)
{
    PVWorkoutStateRun* run = Of(data);
    const kq_string cycle = Named(run->Exercise(), "_CYCLE");
    run->Workout()->GetTrainee()->SetDuringAnimCallback(cycle.buffer, DuringAnimCycleCallBack, run);
    run->TraineePlays(cycle.buffer);
}

float PVWorkoutStateRun::ComputeCalories()
{
    if (m_bTraineeStopped != 0) return 0.0f;
    const float elapsed = m_pCycleTimer->m_fTime;
    if (!(elapsed - m_fLastCalorieTime > 1.0f)) return 0.0f;
    // The mark moves to the current time, not by exactly one second: after a gain at 1.02 s the
    // next needs more than 2.02 s.
    m_fLastCalorieTime = elapsed;
    const PVExercise* exercise = Exercise();
    const bool renfo = exercise != nullptr && exercise->GetType() == EXERCISE_TYPE_RENFO;
    if (PVProfileManager::getsingleton()->GetCurrentProfile()->GetAvatarSex() == SEX_MALE)
        return renfo ? TIMING_MALE_RENFO : TIMING_MALE_OTHER;
    return renfo ? TIMING_FEMALE_RENFO : TIMING_FEMALE_OTHER;
}

void PVWorkoutStateRun::UpdateCalories()
{
    float gain = 0.0f;
    // The mark stands still while the trainee does, so a pause of 7 s brings one gain on resuming,
    // not seven.
    if (m_pCycleTimer->m_bIsCounting != 0 && m_iWorkoutPhase != 2 && timing_moving()) gain = ComputeCalories();
    // The cap is tested before adding, so the total may end above 999 by less than one gain.
    if (m_fCalories < TIMING_CALORIE_CAP) m_fCalories += gain;
}

// 125 s is shown as "02" and "m05s" on two separate labels.
void PVWorkoutStateRun::SetTimeInWorkout()
{
    const float seconds = m_pWorkoutTimer->m_fTime;
    const int minutes = kq_float_toint(seconds / 60.0f);
    const int rest = kq_float_toint(seconds - 60.0f * static_cast<float>(minutes));
    char text[32]; // wider than any number: the buffer bounds what is kept
    std::snprintf(text, sizeof text, "%02d", minutes);
    WriteText(m_sMinutesText, CLOCK_TEXT_UNITS, text);
    std::snprintf(text, sizeof text, "m%02ds", rest);
    WriteText(m_sSecondsText, CLOCK_TEXT_UNITS, text);
    m_pMinutesLabel->SetText(m_sMinutesText, 1, 0, -1.0f);
    m_pSecondsLabel->SetText(m_sSecondsText, 1, 0, -1.0f);
}

void PVWorkoutStateRun::UpdateExerciseBeep()
{
    WGSoundManager* sounds = WGSoundManager::getsingleton();
    const float left = m_pCycleTimer->m_fTimeLeft;
    // A time factor of 0 freezes game time, so the beep is silenced then as well as outside the
    // last seconds.
    if (g_pApp->m_fTimeFactor == 0.0f || !(left < TIMING_BEEP_SECONDS && left != 0.0f)) {
        sounds->StopSound(TIMING_BEEP);
        return;
    }
    // Started only when not already playing, so repeated updates do not restart it.
    if (sounds->IsPlaying(TIMING_BEEP) == 0) sounds->PlaySound(TIMING_BEEP, 0, 0, 1.0f, nullptr, 0.0f);
}

void PVWorkoutStateRun::EndTimerRespirationCallback(WGTimer*, void* data)
{
    PVWorkoutStateRun* run = Of(data);
    const PVTrainee* trainee = run->Workout()->GetTrainee();
    const char* sound = run->m_bNextBreathIsInspire != 0 ? trainee->m_sInspireStretchSoundName
                                                         : trainee->m_sExpireStretchSoundName;
    // Flipped before the null test, so breathing in and out keep alternating even when one sound
    // is missing.
    run->m_bNextBreathIsInspire = run->m_bNextBreathIsInspire != 0 ? 0 : 1;
    if (sound != nullptr) WGSoundManager::getsingleton()->PlaySound(sound, 0, 0, 1.0f, nullptr, 0.0f);
}
