// The engine's square roots go through the 3D engine's two slots; an empty slot is filled on
// first use by the rule of the 3D engine's install, so they work before that install.
#include "engine/core/kq_math.h"

#include "driver/kq_lowdriver.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_plugin.h"

namespace {

// The driver's dispatch when a plug-in registered its own root, else the low driver's.
kq_eng3d_floatop kq_math_slotfor(kq_tpluginhook hook, kq_eng3d_floatop dispatch,
                                 kq_eng3d_floatop low)
{
    return kq_plugin_gethook(hook) ? dispatch : low;
}

}  // namespace

float kq_eng3d_sqrt(float x)
{
    kq_eng3d_floatop& slot = kq_eng3d_mathstate.sqrtslot;
    if (!slot) slot = kq_math_slotfor(kq_hook_driver_sqrtcb, kq_driver_sqrt, kq_lowdriver_sqrt);
    return slot(x);
}

float kq_eng3d_fastsqrt(float x)
{
    kq_eng3d_floatop& slot = kq_eng3d_mathstate.fastsqrtslot;
    if (!slot)
        slot = kq_math_slotfor(kq_hook_driver_fastsqrtcb, kq_driver_fastsqrt, kq_lowdriver_fastsqrt);
    return slot(x);
}
