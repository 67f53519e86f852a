/*
 * Computes where the camera stands and looks in each frame and hands the result to the mini game's
 * 3D base. WGCamera::Update runs the step of the current mode (spring or rigid follow, key path,
 * constraints), which changes the stored position and angles, then adds shake and sway to copies
 * only. A path advances by travelled length along cubic curves between its keys, and when it
 * reports its end the camera returns to the mode set for that. Steps are scaled by the game frame
 * time, so the game's time factor also slows or speeds the camera.
 */
#include "framework/wg_camera.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "engine/core/kq_math.h"
#include "engine/core/kq_types.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/level/kq_base.h"
#include "framework/wg_app.h"
#include "framework/wg_minigame.h"
#include "framework/wg_utils.h"

namespace {

// The shake decays by a fraction and would never reach zero by itself; below this amplitude it is
// ended.
constexpr float CAMERA_SHAKESTOP = 0.1f;
constexpr float CAMERA_SWAYRATE = 0.25f * 8.0f;
// A follow rotation time of exactly this value means a rotation that does not run out.
constexpr float CAMERA_ENDLESS = -1.0f;
// Beyond this t the path no longer steers its angles towards the next key.
constexpr float CAMERA_PATHSTEERLIMIT = 0.99f;

int camera_int(float value) { return kq_float_toint(value); }

// The yaw that looks from `from` towards `to` in the horizontal plane.
int camera_yawtowards(const kq_vector3d& from, const kq_vector3d& to)
{
    kq_vector3d direction = to - from;
    direction.y = 0.0f;
    direction.BetterNormalize();
    return WGUtils::ComputeYawAngle(direction.x, direction.z);
}

float* camera_axis(kq_vector3d& v, int axis) { return axis == 0 ? &v.x : axis == 1 ? &v.y : &v.z; }

// The rule of one axis: locked returns to `entry`; the limits clamp.
template <class T>
T camera_applyrule(int rule, T value, T entry, T minimum, T maximum)
{
    // A value of 12 under BETWEEN with limits 0 and 10 gives 10. The minimum is tested last, so it
    // wins if the limits are crossed. A rule that is none of those named here leaves the value as
    // it is.
    if (rule == WGCamera::LOCKED) return entry;
    if ((rule == WGCamera::AT_MOST_MAX || rule == WGCamera::BETWEEN) && value > maximum) value = maximum;
    if ((rule == WGCamera::AT_LEAST_MIN || rule == WGCamera::BETWEEN) && value < minimum) value = minimum;
    return value;
}

} // namespace

// ---- Path -----------------------------------------------------------------------------------------

void WGCameraPath::SetSegment()
{
    // Caches what ComputeStep reads for the current pair of keys, so it has to run again whenever
    // the key indices change. Both indices must be valid.
    m_pCurrentKey = &m_pKeys[m_iCurrentKey];
    m_pNextKey = &m_pKeys[m_iNextKey];
    m_pCurrentSegment = &m_pSegments[m_iCurrentKey];
    m_pNextSegment = &m_pSegments[m_iNextKey];
    const kq_vector3d current(m_pCurrentKey->x, m_pCurrentKey->y, m_pCurrentKey->z);
    const kq_vector3d next(m_pNextKey->x, m_pNextKey->y, m_pNextKey->z);
    // The curve's inner control points: the outgoing tangent of the current key and the incoming
    // tangent of the next, both stored relative to their key.
    m_vControl1 = current + m_pCurrentSegment->vOut;
    m_vControl2 = next + m_pNextSegment->vIn;
}

int WGCameraPath::AdvanceToNextPoint()
{
    // Takes off one whole segment per turn, so a long frame can pass several keys: t = 2.3 moves
    // on two segments and leaves 0.3.
    while (m_fT >= 1.0f) {
        // A t so large that a whole segment no longer changes it would never get below 1.
        if (m_fT - 1.0f == m_fT) return 0;
        m_fT -= 1.0f;
        m_iCurrentKey = m_iNextKey;
        m_iNextKey = m_iCurrentKey + 1;
        // With 4 keys, arriving at key 3 makes the next index 4: a looping path wraps it to 0, any
        // other ends. At that end the index stays out of range and SetSegment is not called, so
        // the path must not be stepped further.
        if (m_iNextKey >= m_iNbKeys) {
            if (m_bLoop == 0) return 0;
            m_iNextKey = 0;
        }
        SetSegment();
    }
    return 1;
}

// Returns 1 with a new position and angles, or 0 once the path is stopped or finished, in which
// case the last ones stay.
int WGCameraPath::ComputeStep(float ms)
{
    if (m_bRunning == 0) return 0;
    const float length = m_pCurrentSegment->pLengths[WGCAMERAPATH_LENGTHS - 1];
    // Dividing by the segment's length turns distance into a share of t: 20 ms at speed 0.1 on a
    // length of 200 adds 0.01.
    const float step = ms * m_fSpeed / length;
    // A segment without length, or a step that is not a number, would make t endless: the path
    // ends there as at its last key.
    if (!(length > 0.0f) || !std::isfinite(step)) return 0;
    m_fT += step;
    if (m_fT >= 1.0f && AdvanceToNextPoint() == 0) return 0;

    const float t = m_fT, u = 1.0f - t;
    const kq_vector3d current(m_pCurrentKey->x, m_pCurrentKey->y, m_pCurrentKey->z);
    const kq_vector3d next(m_pNextKey->x, m_pNextKey->y, m_pNextKey->z);
    // Cubic Bezier: at t = 0 it gives the current key, at t = 1 the next, and at t = 0.5 the four
    // points weigh 1/8, 3/8, 3/8 and 1/8.
    m_vPosition = current * (u * u * u) + m_vControl1 * (3.0f * t * u * u) + m_vControl2 * (3.0f * t * t * u) +
                  next * (t * t * t);

    // With a point to look at, only the yaw is driven; the other two angles keep their values and
    // the key angles are not used.
    if (m_pLookAt != nullptr) {
        m_vAngles.y = static_cast<float>(camera_yawtowards(m_vPosition, *m_pLookAt));
        return 1;
    }
    m_vAngles += m_vAngleSpeed * (ms * m_fSpeed);
    if (t < CAMERA_PATHSTEERLIMIT) {
        const int target[3] = {m_pNextKey->ax, m_pNextKey->ay, m_pNextKey->az};
        // The factor that turns the remaining angle into the speed needed to arrive with the key.
        // It grows without bound as u nears 0, hence the limit on t. With 100 to go, a duration of
        // 1000 and t = 0.5, the speed needed is 0.2; the t * t weight closes a quarter of the gap,
        // so a speed of 0 becomes 0.05.
        const float k = 1.0f / (u * m_pCurrentSegment->fDuration);
        for (int axis = 0; axis < 3; ++axis) {
            const float d = static_cast<float>(
                WGUtils::SmallestAngleBetween2Angles(camera_int(*camera_axis(m_vAngles, axis)), target[axis]));
            float* speed = camera_axis(m_vAngleSpeed, axis);
            *speed += (d * k - *speed) * (t * t);
        }
    }
    return 1;
}

// ---- Camera ---------------------------------------------------------------------------------------

WGCamera::ConstraintDesc::ConstraintDesc()
{
    // The speeds and distances matter only once m_iPosApproach is changed from IMMEDIATE, which
    // jumps straight to the target.
    m_fMinSpeed = 10.0f;
    m_fMaxSpeed = 20.0f;
    m_iPosApproach = IMMEDIATE;
    m_fSpeedDistance = 100.0f;
    m_fReserved[0] = 120.0f;
    m_fReserved[1] = 120.0f;
    m_fReserved[2] = 136.0f;
    m_fReserved[3] = 136.0f;
    m_iReserved = 1;
    m_fSnapDistance = 1.0f;
}

WGCamera::WGCamera()
{
    m_fShakeDamping = 0.01f;
    m_fShakeFrequency = 30.0f;
    m_iMode = SMOOTH_FOLLOW;
    m_bLookAt = 1;
    m_fFollowDamping = 0.1f;
    m_fFollowStiffness = 0.001f;
}

void WGCamera::UpdatePath(float ms)
{
    if (m_pPath == nullptr) return;
    if (m_pPath->ComputeStep(ms) == 1) {
        m_vPosition = m_pPath->m_vPosition;
        m_iAngleX = camera_int(m_pPath->m_vAngles.x);
        m_iAngleY = camera_int(m_pPath->m_vAngles.y);
        m_iAngleZ = camera_int(m_pPath->m_vAngles.z);
        return;
    }
    // The path has ended: the mode is restored, the field of view is set from the path, and the
    // path is let go without being deleted, so it belongs to someone else. The camera stays at the
    // last position it was given.
    m_iMode = m_iRestoreMode;
    m_pPath->m_bRunning = 0;
    m_pPath->m_pCurrentKey = nullptr;
    m_pPath->m_pNextKey = nullptr;
    kq_eng3d_setfov(m_pPath->m_iFov);
    m_pPath = nullptr;
}

void WGCamera::ShakeAngles(float ms, int* angles)
{
    // With the default damping of 0.01, a 16 ms frame takes an amplitude of 10 to 8.4. A frame
    // longer than 100 ms would make it negative, which the test below treats as the end of the
    // shake.
    m_fShakeAmplitude -= m_fShakeAmplitude * m_fShakeDamping * ms;
    // The phase advances in proportion to the amplitude, so the shake slows down as it fades.
    m_fShakePhase += m_fShakeAmplitude * m_fShakeFrequency * ms;
    if (m_fShakeAmplitude < CAMERA_SHAKESTOP) {
        m_bShake = 0;
        m_fShakeAmplitude = 0.0f;
        return;
    }
    const float a = 2.0f * m_fShakeAmplitude;
    angles[0] += camera_int(a * kq_eng3d_getfcos(camera_int(m_fShakePhase)));
    angles[1] += camera_int(a * kq_eng3d_getfsin(camera_int(m_fShakePhase + 1000.0f)));
    angles[2] += camera_int(a * kq_eng3d_getfcos(camera_int(m_fShakePhase + 500.0f)));
}

void WGCamera::Update()
{
    const float ms = wg_app_gameframetime();
    switch (m_iMode) {
    case SMOOTH_FOLLOW: UpdateFollow(1); break;
    case RIGID_FOLLOW: UpdateFollow(0); break;
    case PATH: UpdatePath(ms); break;
    case CONSTRAINT: UpdateConstraint(); break;
    default: break;
    }
    WGMiniGame* game = g_pMiniGame;
    if (game != nullptr) game->m_vCamPos = m_vPosition;
    // Shake and sway work on these copies. Added to the members, they would pile up from frame to
    // frame and make the camera drift.
    kq_vector3d position = m_vPosition;
    int angles[3] = {m_iAngleX, m_iAngleY, m_iAngleZ};
    if (m_bShake != 0) ShakeAngles(ms, angles);
    if (m_iMode == DIRECT && m_bSway != 0) {
        m_fSwayTime += CAMERA_SWAYRATE * ms;
        // The three rates differ, so the axes drift apart instead of swinging as one.
        const float s[3] = {kq_eng3d_getfsin(camera_int(1000.0f + 1.1f * m_fSwayTime)),
                            kq_eng3d_getfsin(camera_int(200.0f + m_fSwayTime)),
                            kq_eng3d_getfsin(camera_int(0.8f * m_fSwayTime))};
        for (int axis = 0; axis < 3; ++axis) {
            angles[axis] += camera_int(10.0f * s[axis]);
            *camera_axis(position, axis) += 3.0f * s[axis];
        }
    }
    if (game == nullptr) return;
    game->m_iCamOrientX = angles[0];
    game->m_iCamOrientY = angles[1];
    game->m_iCamOrientZ = angles[2];
    kq_base_setcameraang(game->m_pBase, angles[0], angles[1], angles[2]);
    kq_base_setcamerapos(game->m_pBase, position.x, position.y, position.z);
}

void WGCamera::UpdateFollow(int smooth)
{
    if (m_fFollowRotationTime != 0.0f) {
        float dt = wg_app_gameframetime();
        if (m_fFollowRotationTime != CAMERA_ENDLESS) {
            // The last step is cut to the time left, so the total turn does not depend on the
            // frame length: with 30 ms left and 16 ms frames, the steps are 16 and 14, and the
            // time lands exactly on 0, which stops the rotation.
            if (dt > m_fFollowRotationTime) dt = m_fFollowRotationTime;
            m_fFollowRotationTime -= dt;
        }
        for (int axis = 0; axis < 3; ++axis)
            *camera_axis(m_vFollowAngles, axis) += static_cast<float>(camera_int(*camera_axis(m_vFollowAngleSpeed, axis) * dt));
    }
    // Starts as the target and is passed by address, so that the call can replace it with the
    // place of the camera.
    m_vFollowPosition = m_vFollowTarget;
    kq_tbase* base = g_pMiniGame != nullptr ? g_pMiniGame->m_pBase : nullptr;
    kq_base_setcamerafollow(base, &m_vFollowPosition.x, &m_vFollowPosition.y, &m_vFollowPosition.z,
                            camera_int(m_vFollowAngles.x), camera_int(m_vFollowAngles.y), camera_int(m_vFollowAngles.z),
                            m_fFollowHeight, m_fFollowDistance);
    // The angles the base worked out are read back; without a base the previous ones stay.
    if (base != nullptr) kq_base_getcameraang(base, &m_iAngleX, &m_iAngleY, &m_iAngleZ);
    if (smooth == 1) {
        // A damped spring towards the follow position. With the default stiffness, a gap of 100
        // from rest gives 0.1; over 16 ms that is a velocity of 1.6 and a move of 25.6. The
        // velocity is updated first and the new one moves the camera.
        const kq_vector3d acceleration =
            (m_vFollowPosition - m_vPosition) * m_fFollowStiffness - m_vFollowVelocity * m_fFollowDamping;
        m_vFollowVelocity += acceleration * wg_app_gameframetime();
        m_vPosition += m_vFollowVelocity * wg_app_gameframetime();
    } else {
        m_vPosition = m_vFollowPosition;
    }
    // Comes after the move, so the yaw fits this frame's position. It replaces only the yaw.
    if (m_bLookAt != 0) m_iAngleY = camera_yawtowards(m_vPosition, m_vLookAt);
}

// Each angle that differs from its target moves towards it by the angle approach.
void WGCamera::ApproachAngles(float ms, int* angles) const
{
    const ConstraintDesc& c = m_Constraint;
    int difference[3];
    float squared = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        difference[axis] = c.m_iTargetAng[axis] - angles[axis];
        squared += static_cast<float>(difference[axis]) * static_cast<float>(difference[axis]);
    }
    // The length over all three axes shares a constant speed between them: differences of 30 and
    // 40 give 50, so at speed 1 over 10 ms the axes turn by 6 and 8 and keep their proportion.
    const float length = std::sqrt(squared);
    for (int axis = 0; axis < 3; ++axis) {
        const int d = difference[axis];
        if (d == 0) continue;
        const float fd = static_cast<float>(d);
        if (c.m_iAngApproach == IMMEDIATE) {
            angles[axis] = c.m_iTargetAng[axis];
        } else if (c.m_iAngApproach == CONSTANT_SPEED) {
            const float reach = static_cast<float>(c.m_iMinAngSpeed) * ms;
            if (fd * fd <= reach * reach)
                angles[axis] = c.m_iTargetAng[axis];
            else
                angles[axis] += camera_int(fd / length * static_cast<float>(c.m_iMinAngSpeed) * ms);
        } else if (c.m_iAngApproach == GROWING_SPEED) {
            const float snap = static_cast<float>(c.m_iAngSnapDifference);
            if (fd * fd <= snap * snap) {
                angles[axis] = c.m_iTargetAng[axis];
                continue;
            }
            // Without a difference to scale by, the speed is the maximum towards the target.
            int speed = d > 0 ? c.m_iMaxAngSpeed : -c.m_iMaxAngSpeed;
            if (c.m_iAngSpeedDifference != 0) {
                // The speed grows with the difference: from 1 to 5 over 100, a difference of 50
                // gives 3. The product is taken in 64 bits so that it cannot overflow, and clamped
                // before it is narrowed to int.
                const int64_t grown = int64_t{c.m_iMaxAngSpeed - c.m_iMinAngSpeed} * d / c.m_iAngSpeedDifference;
                const int64_t limit = std::abs(int64_t{c.m_iMaxAngSpeed});
                speed = static_cast<int>(std::clamp<int64_t>(c.m_iMinAngSpeed + grown, -limit, limit));
            }
            angles[axis] += camera_int(static_cast<float>(speed) * ms);
        }
    }
}

void WGCamera::UpdateConstraint()
{
    ConstraintDesc& c = m_Constraint;
    const float ms = wg_app_gameframetime();
    // Kept from before the approach, because a LOCKED axis returns to it.
    kq_vector3d entry = m_vPosition;
    // Slides the target along its line to the look-at point until the distance is in range: at 50
    // with a minimum of 80 it is put 80 away. The corrected target is written back and stays for
    // later frames.
    if (c.m_bDistanceConstraint != 0) {
        kq_vector3d v = m_vLookAt - c.m_vTargetPos;
        const float length = v.Length();
        v.BetterNormalize();
        if (length < c.m_fMinDistance) c.m_vTargetPos = m_vLookAt - v * c.m_fMinDistance;
        else if (length > c.m_fMaxDistance) c.m_vTargetPos = m_vLookAt - v * c.m_fMaxDistance;
    }
    kq_vector3d d = c.m_vTargetPos - m_vPosition;
    const float length = d.Length();
    if (length > 0.0f) {
        d.BetterNormalize();
        if (c.m_iPosApproach == IMMEDIATE) {
            m_vPosition = c.m_vTargetPos;
        } else if (c.m_iPosApproach == CONSTANT_SPEED) {
            if (length <= c.m_fMinSpeed * ms) m_vPosition = c.m_vTargetPos;
            else m_vPosition += d * (c.m_fMinSpeed * ms);
        } else if (c.m_iPosApproach == GROWING_SPEED) {
            if (length <= c.m_fSnapDistance) {
                m_vPosition = c.m_vTargetPos;
            } else {
                // With the default values, 50 units away gives a speed of 15, and from 100 units
                // on it stays at 20.
                float speed = c.m_fMinSpeed + (c.m_fMaxSpeed - c.m_fMinSpeed) * length / c.m_fSpeedDistance;
                if (speed > c.m_fMaxSpeed) speed = c.m_fMaxSpeed;
                m_vPosition += d * (speed * ms);
            }
        }
    }
    // The position rules act on the camera after its move, whatever the approach, so a limit holds
    // even when the target lies beyond it.
    for (int axis = 0; axis < 3; ++axis)
        *camera_axis(m_vPosition, axis) =
            camera_applyrule(c.m_iPosRule[axis], *camera_axis(m_vPosition, axis), *camera_axis(entry, axis),
                             c.m_fPosLimits[2 * axis], c.m_fPosLimits[2 * axis + 1]);
    int angles[3] = {m_iAngleX, m_iAngleY, m_iAngleZ};
    ApproachAngles(ms, angles);
    // The angle rules act on the target, not on the angles just computed, so a clamped target
    // takes effect in the next frame's approach. LOCKED makes the target equal to the angle
    // reached now.
    for (int axis = 0; axis < 3; ++axis)
        c.m_iTargetAng[axis] = camera_applyrule(c.m_iAngRule[axis], c.m_iTargetAng[axis], angles[axis],
                                                c.m_iAngLimits[2 * axis], c.m_iAngLimits[2 * axis + 1]);
    m_iAngleX = angles[0];
    m_iAngleY = angles[1];
    m_iAngleZ = angles[2];
}
