/*
 * Polls the four remotes and turns the raw readings into button edges, averaged accelerations,
 * pointer positions and two gestures. An update runs buttons, remotes and nunchuks first and the
 * gestures last, because the gestures read the nunchuk values just written. A shot starts when the
 * nunchuk leaves its resting pose and ends on return to it or when the shot timer's callback
 * fires; a second timer then blocks the next shot for a pause. The lean is a vote over the last
 * ten classifications, so a single odd frame does not change it.
 */
#include "framework/wg_input.h"

#include <algorithm>

#include "driver/kq_lowdriver_remote.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_joystick.h"
#include "framework/wg_debug.h"
#include "framework/wg_timer.h"

namespace {

constexpr int INPUT_EXT_SAMPLES = 50; // 50 to 53: the samples of remote 0 to 3, newest first
constexpr int INPUT_MAXSAMPLES = 16;
// Serves as the starting threshold of both remotes and nunchuks, and as the limit for a still
// nunchuk when leans are classified.
constexpr float INPUT_NOMOVETHRESHOLD = 0.01f;
constexpr int INPUT_FULLDEFLECTION = 255;
constexpr int INPUT_DPAD = 0;
constexpr int INPUT_STICK = 2;
constexpr float INPUT_SHOTLENGTH = 0.01f;
constexpr float INPUT_SHOTPAUSE = 0.2f;
constexpr float INPUT_ORIENTATIONPERIOD = 0.2f;
constexpr float INPUT_RESTTOLERANCE = 0.25f;
constexpr float INPUT_LEANSPEED = 100.0f;
constexpr float INPUT_LEANPOSTURE = 0.13f;
constexpr int INPUT_LEANVOTES = 5;
const kq_vector3d INPUT_RESTPOSE(0.054f, -0.07f, 0.97f);

// How a mapped button reads as down: an engine button, or full deflection of the cross pad.
struct inputtmapping {
    WGInput::eButtons button;
    int enginebutton; // -1 for a direction
    int dx, dy;       // the direction's deflection
};

// Buttons without a row here, such as BUTTON_X or DS_STYLUS, are not touched by UpdateButtons.
constexpr inputtmapping input_mappings[] = {
    {WGInput::BUTTON_A, 0, 0, 0},      {WGInput::BUTTON_B, 1, 0, 0},      {WGInput::BUTTON_MINUS, 5, 0, 0},
    {WGInput::BUTTON_PLUS, 4, 0, 0},   {WGInput::BUTTON_HOME, 6, 0, 0},   {WGInput::BUTTON_1, 2, 0, 0},
    {WGInput::BUTTON_2, 3, 0, 0},      {WGInput::BUTTON_C, 7, 0, 0},      {WGInput::BUTTON_Z, 8, 0, 0},
    {WGInput::BUTTON_UP, -1, 0, -1},   {WGInput::BUTTON_DOWN, -1, 0, 1},  {WGInput::BUTTON_LEFT, -1, -1, 0},
    {WGInput::BUTTON_RIGHT, -1, 1, 0},
};

bool input_isdown(int player, const inputtmapping& mapping)
{
    // Engine buttons have to be handled first, as their rows carry a zero deflection on both axes.
    // For directions only the exact full value counts: BUTTON_LEFT needs -255 on x, and -254 reads
    // as not pressed.
    if (mapping.enginebutton >= 0) return kq_joystick_getbutton(player, mapping.enginebutton) != 0;
    if (mapping.dx != 0) return kq_joystick_getdeltax(player, INPUT_DPAD) == mapping.dx * INPUT_FULLDEFLECTION;
    return kq_joystick_getdeltay(player, INPUT_DPAD) == mapping.dy * INPUT_FULLDEFLECTION;
}

// Advances one button by one update. A button held for three updates reads just pressed, pressed,
// pressed, then just released once it is up. One held for a single update goes straight from just
// pressed to just released, so a short tap still gives both edges.
WGInput::eButtonState input_step(WGInput::eButtonState state, bool down)
{
    switch (state) {
    case WGInput::BUTTON_RELEASED: return down ? WGInput::BUTTON_JUST_PRESSED : state;
    case WGInput::BUTTON_JUST_PRESSED: return down ? WGInput::BUTTON_PRESSED : WGInput::BUTTON_JUST_RELEASED;
    case WGInput::BUTTON_PRESSED: return down ? state : WGInput::BUTTON_JUST_RELEASED;
    case WGInput::BUTTON_JUST_RELEASED: return down ? state : WGInput::BUTTON_RELEASED;
    }
    return state;
}

kq_vector3d input_vector(const KPADVec3& v) { return {v.x, v.y, v.z}; }

// The result can be null, which callers check before reading; entry 0 is the latest sample.
const KPADStatus* input_samples(int player)
{
    return static_cast<const KPADStatus*>(kq_driver_extgetvoid(INPUT_EXT_SAMPLES + player));
}

// Samples averaged this frame: about one per 10 ms of frame, at least one (a frame under 10 ms
// would otherwise average none) and never more than the driver keeps.
int input_nbsample(float frame)
{
    // A 33 ms frame gives 3 samples, a 5 ms frame 1 and a 500 ms frame 16. The upper limit is
    // applied before the conversion, so a huge frame time cannot overflow the integer.
    return std::clamp(static_cast<int>(std::min(0.1f * frame, float(INPUT_MAXSAMPLES))), 1, INPUT_MAXSAMPLES);
}

WGInput::eAxisState input_axisstate(float now, float before)
{
    // Compares with exact zero. Going from 0 to 0.2 is pushed, 0.2 to 0 is just released, and any
    // non-zero value after a non-zero one is modified, even if it did not change.
    if (now == 0.0f) return before != 0.0f ? WGInput::AXIS_JUST_RELEASED : WGInput::AXIS_RELEASED;
    return before == 0.0f ? WGInput::AXIS_PUSHED : WGInput::AXIS_MODIFIED;
}

// Needs the previous acceleration saved before the new average replaced it, which is why both
// update methods copy it first.
void input_axisstates(WGInput::AccelerometerState& acc)
{
    acc.m_States[0] = input_axisstate(acc.m_vAcceleration.x, acc.m_vPreviousAcceleration.x);
    acc.m_States[1] = input_axisstate(acc.m_vAcceleration.y, acc.m_vPreviousAcceleration.y);
    acc.m_States[2] = input_axisstate(acc.m_vAcceleration.z, acc.m_vPreviousAcceleration.z);
}

// The mean of n accelerations read by `get` from the samples, the latest one as orientation.
template <typename tget>
void input_average(WGInput::AccelerometerState& acc, const KPADStatus* samples, int n, tget get)
{
    kq_vector3d sum;
    for (int i = 0; i < n; ++i) sum += input_vector(get(samples[i]).acc);
    // Division by n relies on input_nbsample returning at least 1.
    acc.m_vAcceleration = sum * (1.0f / static_cast<float>(n));
    acc.m_vOrientation = input_vector(get(samples[0]).acc);
    acc.m_fAccSpeed = get(samples[0]).acc_speed;
}

// Moving: the speed integrates the acceleration beyond the resting one; at rest it is zero.
bool input_integrate(WGInput::AccelerometerState& acc, float threshold, const kq_vector3d& rest, float frame)
{
    // Clearing the speed at rest stops small errors from adding up between movements. The false
    // result tells UpdateNunchucks that the current reading is a resting one.
    if (acc.m_fAccSpeed < threshold) {
        acc.m_vSpeed = kq_vector3d();
        return false;
    }
    // The resting reading is taken off because an accelerometer also reports gravity when nothing
    // moves. An excess of 0.5 over a 16 ms frame adds 8, so an axis passes INPUT_LEANSPEED after
    // thirteen such frames.
    acc.m_vSpeed += (acc.m_vAcceleration - rest) * frame;
    return true;
}

// The three axes must all be within tolerance; x, for example, has to lie between -0.196 and
// 0.304.
bool input_atrest(const kq_vector3d& o)
{
    return std::abs(o.x - INPUT_RESTPOSE.x) <= INPUT_RESTTOLERANCE &&
           std::abs(o.y - INPUT_RESTPOSE.y) <= INPUT_RESTTOLERANCE &&
           std::abs(o.z - INPUT_RESTPOSE.z) <= INPUT_RESTTOLERANCE;
}

} // namespace

WGInput::WGInput()
{
    std::fill(std::begin(m_fWiimoteNoMoveSpeedThreshold), std::end(m_fWiimoteNoMoveSpeedThreshold),
              INPUT_NOMOVETHRESHOLD);
    std::fill(std::begin(m_fNunchuckNoMoveSpeedThreshold), std::end(m_fNunchuckNoMoveSpeedThreshold),
              INPUT_NOMOVETHRESHOLD);
    m_iJustShoot = 0;
    m_fAccSpeed = 0.0f;
    // Still set when the first resting nunchuk reading arrives, which then becomes the reference
    // for leans.
    m_bWiishootInitFlag = 1;
    // The shot and pause timers get their lengths only when a shot starts or ends.
    m_pTimer = new WGTimer();
    m_pPauseTimer = new WGTimer();
    m_pOrientationTimer = new WGTimer();
    m_pOrientationTimer->Init(INPUT_ORIENTATIONPERIOD, 0, 1, "", 0, nullptr, nullptr, nullptr, nullptr);
}

WGInput::~WGInput()
{
    delete m_pTimer;
    delete m_pPauseTimer;
    delete m_pOrientationTimer;
}

void WGInput::Update()
{
    UpdateButtons();
    UpdateWiimotes();
    UpdateNunchucks();
    UpdateWiishoot(0);
}

void WGInput::UpdateButtons()
{
    for (int player = 0; player < NBPLAYER; ++player)
        for (const inputtmapping& mapping : input_mappings) {
            // The array starts at FIRSTBUTTON, so BUTTON_B, 83, is entry 1.
            eButtonState& state = m_iButtons[player][mapping.button - FIRSTBUTTON];
            state = input_step(state, input_isdown(player, mapping));
        }
}

WGInput::eButtonState WGInput::GetButtonState(int player, int button) const
{
    // Keeps the subtraction below inside the array; BUTTON_COUNT itself is already outside.
    if (player < 0 || player >= NBPLAYER || button < FIRSTBUTTON || button >= BUTTON_COUNT) return BUTTON_RELEASED;
    return m_iButtons[player][button - FIRSTBUTTON];
}

WGInput::WiimoteState* WGInput::GetWiimoteState(int player)
{
    return player >= 0 && player < NBPLAYER ? &m_WiimoteState[player] : nullptr;
}

void WGInput::UpdateWiimotes()
{
    const float frame = kq_driver_getftimer();
    for (int player = 0; player < NBPLAYER; ++player) {
        WiimoteState& remote = m_WiimoteState[player];
        AccelerometerState& acc = remote.m_WiimoteAcc;
        acc.m_vPreviousAcceleration = acc.m_vAcceleration;
        const KPADStatus* samples = input_samples(player);
        // Without samples the remote keeps its last values, including its axis states.
        if (samples == nullptr) continue;
        input_average(acc, samples, input_nbsample(frame), [](const KPADStatus& s) -> const KPADStatus& { return s; });
        input_integrate(acc, m_fWiimoteNoMoveSpeedThreshold[player], m_vWiimoteNoMoveAcc[player], frame);
        // Maps the pointer's range of -1 to 1 onto 0 to 256: 0 becomes 128 and -0.5 becomes 64.
        // Only the latest sample is used, so the pointer is not smoothed.
        remote.m_vIRPosition = kq_vector2d((samples[0].pos.x + 1.0f) * 256.0f * 0.5f,
                                           (samples[0].pos.y + 1.0f) * 256.0f * 0.5f);
        input_axisstates(acc);
    }
}

void WGInput::UpdateNunchucks()
{
    const float frame = kq_driver_getftimer();
    for (int player = 0; player < NBPLAYER; ++player) {
        NunchuckState& nunchuk = m_NunchuckState[player];
        AccelerometerState& acc = nunchuk.m_NunchuckAcc;
        acc.m_vPreviousAcceleration = acc.m_vAcceleration;
        const KPADStatus* samples = input_samples(player);
        if (samples == nullptr) continue;
        input_average(acc, samples, input_nbsample(frame),
                      [](const KPADStatus& s) -> const KPADNunchukStatus& { return s.ex_status.fs; });
        if (!input_integrate(acc, m_fNunchuckNoMoveSpeedThreshold[player], m_vNunchuckNoMoveAcc[player], frame)) {
            // Each resting reading becomes the value subtracted from the next movement, so the
            // integration follows how the nunchuk is being held.
            m_vNunchuckNoMoveAcc[player] = acc.m_vOrientation;
            // The lean reference is taken once; later changes of the resting pose do not move it.
            if (m_bWiishootInitFlag) {
                m_vWiiShootOrientationNoLean = acc.m_vOrientation;
                m_bWiishootInitFlag = 0;
            }
        }
        nunchuk.m_NunchuckStick = kq_vector2d(static_cast<float>(kq_joystick_getdeltax(player, INPUT_STICK)),
                                              static_cast<float>(kq_joystick_getdeltay(player, INPUT_STICK)));
        input_axisstates(acc);
    }
}

void WGInput::UpdateWiishoot(int player)
{
    if (player < 0 || player >= NBPLAYER) return;
    const AccelerometerState& first = m_NunchuckState[0].m_NunchuckAcc;
    const AccelerometerState& shooter = m_NunchuckState[player].m_NunchuckAcc;
    // Counts the votes of earlier calls, since this call's classification is only entered further
    // down.
    m_iCurrentOrientation = CalculateLean();

    const bool rest = input_atrest(first.m_vOrientation);
    // A new shot needs the nunchuk out of its resting pose, no shot running and no pause after the
    // last one. The acceleration at that moment is the first peak to beat.
    if (!m_pTimer->m_bIsCounting && !rest && !m_pPauseTimer->m_bIsCounting) {
        m_pTimer->Init(INPUT_SHOTLENGTH, 0, 0, "WIISHOOT TIMER", 0, nullptr, nullptr, EndWiishootCallback, nullptr);
        m_pTimer->Start();
        m_vWiishootDelta = shooter.m_vAcceleration;
        m_iNbValues = 0;
    }
    if (m_pTimer->m_bIsCounting) {
        if (rest) {
            // Returning to the resting pose ends the shot before its timer does.
            EndShot();
        } else if (shooter.m_vAcceleration.squaredlength() > m_vWiishootDelta.squaredlength()) {
            // Keeps the strongest acceleration of the shot. Squared lengths order like lengths
            // without a root. Lengths of 1, 1.5, 1.2 and 2 leave 2 as the peak and m_iNbValues at
            // 2.
            m_vWiishootDelta = shooter.m_vAcceleration;
            ++m_iNbValues;
        }
    }

    // The newest classification enters at the front; the oldest of the ten leaves.
    const kq_vector3d& s = first.m_vSpeed;
    const kq_vector3d& o = first.m_vOrientation;
    const kq_vector3d& r = m_vWiiShootOrientationNoLean;
    // Posture counts only while the nunchuk is still, because during a movement the reading also
    // holds the hand's own acceleration.
    const bool still = first.m_fAccSpeed < INPUT_NOMOVETHRESHOLD;
    // A direction is chosen by a fast movement or a still tilt, in both cases only if its axis
    // outweighs the other. With a reference y of -0.07, a still y of -0.25 is below -0.20 and
    // gives LEAN_FRONT, provided x is smaller in size. The first match wins, and no match leaves
    // NO_LEAN.
    eLeanType lean = NO_LEAN;
    if ((s.y < -INPUT_LEANSPEED && s.y * s.y > s.x * s.x) ||
        (still && o.y < r.y - INPUT_LEANPOSTURE && o.y * o.y > o.x * o.x))
        lean = LEAN_FRONT;
    else if ((s.x > INPUT_LEANSPEED && s.x * s.x > s.y * s.y) ||
             (still && o.x > r.x + INPUT_LEANPOSTURE && o.x * o.x > o.y * o.y))
        lean = LEAN_RIGHT;
    else if ((s.y > INPUT_LEANSPEED && s.y * s.y > s.x * s.x) ||
             (still && o.y > r.y + INPUT_LEANPOSTURE && o.y * o.y > o.x * o.x))
        lean = LEAN_BACK;
    else if ((s.x < -INPUT_LEANSPEED && s.x * s.x > s.y * s.y) ||
             (still && o.x < r.x - INPUT_LEANPOSTURE && o.x * o.x > o.y * o.y))
        lean = LEAN_LEFT;
    // Source and target overlap with the target further on, so the copy has to run from the back.
    std::copy_backward(m_iOrientationArray, m_iOrientationArray + NBORIENTATION - 1,
                       m_iOrientationArray + NBORIENTATION);
    m_iOrientationArray[0] = lean;

    const KPADStatus* samples = input_samples(0);
    const float accspeed = samples != nullptr ? samples[0].ex_status.fs.acc_speed : 0.0f;
    m_vWiishootDirection = kq_vector2d(shooter.m_vSpeed.x, accspeed / 3.0f);
}

WGInput::eLeanType WGInput::CalculateLean()
{
    int counts[5] = {};
    for (eLeanType lean : m_iOrientationArray) ++counts[lean];
    for (int lean = LEAN_FRONT; lean <= LEAN_LEFT; ++lean) {
        // A lean needs five of the ten votes and strictly more than each other direction; NO_LEAN
        // entries count for none. Six front, one right and three NO_LEAN give front, while five
        // front and five back tie and give NO_LEAN.
        bool wins = counts[lean] >= INPUT_LEANVOTES;
        for (int other = LEAN_FRONT; other <= LEAN_LEFT && wins; ++other)
            wins = other == lean || counts[lean] > counts[other];
        if (wins) return static_cast<eLeanType>(lean);
    }
    return NO_LEAN;
}

// Reached from UpdateWiishoot on return to rest and from the shot timer's callback when its time
// is up.
void WGInput::EndShot()
{
    m_pPauseTimer->Init(INPUT_SHOTPAUSE, 0, 0, "PAUSE TIMER", 0, nullptr, nullptr, EndPauseWiishootCallback, nullptr);
    m_pPauseTimer->Start();
    // Stopped so that a shot ended early is not ended a second time by its timer.
    m_pTimer->Stop();
    const KPADStatus* samples = input_samples(0);
    m_fAccSpeed = samples != nullptr ? samples[0].ex_status.fs.acc_speed : 0.0f;
    // Stays 1 through the pause, until EndPauseWiishootCallback clears it.
    m_iJustShoot = 1;
}

void WGInput::ControlWiiRemotePointer(unsigned char channel, unsigned char enable)
{
    // A non-zero result is the driver's failure code; it is only logged, and the caller is not
    // told.
    if (kq_lowdriver_setpointer(channel, enable) != 0)
        WGDebug::Print("An error occured in WPADControlDpd for channel %i", channel);
}

// Timer callbacks are free functions, so they reach the input object through its singleton and
// ignore their arguments.
void EndWiishootCallback(WGTimer*, void*) { WGInput::getsingleton()->EndShot(); }

void EndPauseWiishootCallback(WGTimer*, void*) { WGInput::getsingleton()->m_iJustShoot = 0; }
