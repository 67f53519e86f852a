// The workout's camera: nine presets and three fixed views, reached by a frame-based glide that
// speeds up with the distance covered and brakes over its last part.
#include "engine/core/kq_types.h"
#include "game/PVWorkout.h"

namespace {

constexpr float GLIDE_START_STEP = 0.0135f;
constexpr float GLIDE_DISTANCE_GAIN = 0.0001f;
constexpr float GLIDE_BRAKE_FROM = 0.4f;
constexpr float GLIDE_BRAKE_UNTIL = 0.9f;
constexpr float GLIDE_MIN_STEP = 0.005f;
constexpr float GLIDE_BRAKE = 0.001f;

} // namespace

const PVWorkout::CameraView PVWorkout::s_oCameraPresets[NB_CAMERA_PRESETS] = {
    {-107.73f, -77.44f, 810.31f, 44, 1088, 0},  {-72.72f, -160.0f, 803.74f, -144, 1054, 0},
    {-54.93f, -212.5f, 813.41f, -360, 1021, 0}, {-228.39f, -212.5f, 354.32f, -281, 2042, 0},
    {-215.70f, -160.0f, 355.34f, -144, 2042, 0}, {-257.40f, -54.0f, 355.10f, 205, 2047, 0},
    {-190.47f, -63.62f, 77.08f, 90, 2723, 0},   {-194.67f, -160.0f, 87.12f, -144, 2698, 0},
    {-231.91f, -212.5f, 71.19f, -259, 2678, 0},
};

void PVWorkout::SetCurrentCam(uint8_t preset)
{
    // A number past the table falls back to preset 0. The fixed views leave m_iCurrentCam as it
    // was, even the one that borrows preset 4.
    m_iCurrentCam = preset < NB_CAMERA_PRESETS ? preset : 0;
    StartGlide(s_oCameraPresets[m_iCurrentCam]);
}

void PVWorkout::MoveCameraToWarmUp() { StartGlide({-7.06f, -119.70f, 224.89f, -34, 2062, 0}); }

void PVWorkout::MoveCameraToCoach() { StartGlide({216.30f, -120.0f, 225.0f, 40, 2048, 0}); }

void PVWorkout::MoveCameraOutCoachCenter() { StartGlide(s_oCameraPresets[4]); }

// From where the camera is, whatever glide runs.
void PVWorkout::StartGlide(const CameraView& view)
{
    m_v3CamPosInit = m_vCamPos;
    m_v3CamPosTarget = kq_vector3d(view.fX, view.fY, view.fZ);
    m_v3CamOrientTarget = kq_vector3d(static_cast<float>(view.iAngleX), static_cast<float>(view.iAngleY),
                                      static_cast<float>(view.iAngleZ));
    m_v3CamPosMove = m_v3CamPosTarget - m_vCamPos;
    m_v3CamOrientOld = kq_vector3d(static_cast<float>(m_iCamOrientX), static_cast<float>(m_iCamOrientY),
                                   static_cast<float>(m_iCamOrientZ));
    // Angles are treated as plain numbers, with no turn the shorter way round: from 1088 to 2042
    // the Y angle runs through all 954 units.
    m_v3CamOrientMove = m_v3CamOrientTarget - m_v3CamOrientOld;
    m_fPercent = GLIDE_START_STEP;
    m_fPercentMove = 0.0f;
    m_bSlow = 1;
}

void PVWorkout::StepGlide()
{
    // The last step may carry the camera past its target, by less than that one step; from then on
    // calls leave it alone.
    if (m_fPercentMove >= 1.0f) {
        m_bSlow = 0;
        return;
    }
    float step = 0.0f;
    // A glide starts at 0 and so takes the other branch first, which sets m_fDecel before the
    // braking reads it.
    if (m_bSlow == 1 && m_fPercentMove > GLIDE_BRAKE_FROM) {
        // The limit is tested before the cut, so the step stays above 0.004 and the glide still
        // reaches its end.
        if (m_fPercentMove <= GLIDE_BRAKE_UNTIL && m_fDecel > GLIDE_MIN_STEP) m_fDecel -= GLIDE_BRAKE;
        step = m_fDecel;
    } else {
        // With 100 units covered, the step is 0.0135 + 0.0001 * 100 = 0.0235 of the whole way.
        step = m_fPercent + GLIDE_DISTANCE_GAIN * (m_vCamPos - m_v3CamPosInit).Length();
        m_fDecel = step;
    }
    m_fPercentMove += step;
    // Worked out from the starting angles each time: adding to the integer angles would lose their
    // fractions at every step.
    const kq_vector3d angles = m_v3CamOrientOld + m_v3CamOrientMove * m_fPercentMove;
    m_iCamOrientX = kq_float_toint(angles.x);
    m_iCamOrientY = kq_float_toint(angles.y);
    m_iCamOrientZ = kq_float_toint(angles.z);
    m_vCamPos += m_v3CamPosMove * step;
}
