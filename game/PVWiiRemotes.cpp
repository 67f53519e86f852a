#include "game/PVWiiRemotes.h"

#include "driver/kq_lowdriver_remote.h"
#include "engine/kernel/kq_driver.h"
#include "framework/wg_debug.h"

namespace {

constexpr int EXT_SAMPLES = 50; // remote 0's sample buffer, the newest sample first

// Remote 0's latest measure, 0.0 when the driver has no sample buffer.
float remotes_latestspeed()
{
    const auto* samples = static_cast<const KPADStatus*>(kq_driver_extgetvoid(EXT_SAMPLES));
    return samples != nullptr ? samples[0].acc_speed : 0.0f;
}

} // namespace

void PVWiiRemotes::Init()
{
    for (float& value : m_fLastSpeedValues[0]) value = 0.0f;
    m_iCurrentSpeedIndex = 0;
    m_fWiimoteMoveLimit = DEFAULT_MOVE_LIMIT;
}

float PVWiiRemotes::GetAverage() const
{
    float sum = 0.0f;
    for (const float value : m_fLastSpeedValues[0]) sum += value;
    return sum / static_cast<float>(NB_SPEED_VALUES);
}

void PVWiiRemotes::Update()
{
    m_fLastSpeedValues[0][m_iCurrentSpeedIndex] = remotes_latestspeed();
    const float average = GetAverage();
    WGDebug::Print("Seuil value :%f", static_cast<double>(m_fWiimoteMoveLimit));
    WGDebug::Print("Our value :%f", static_cast<double>(average));
    m_iCurrentSpeedIndex = (m_iCurrentSpeedIndex + 1) % NB_SPEED_VALUES;
}

int PVWiiRemotes::IsMoving(int remote) const
{
    // A NaN average is not above the limit either.
    return remote == 0 && GetAverage() > m_fWiimoteMoveLimit ? 1 : 0;
}
