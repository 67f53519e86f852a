// The engine's square roots go through the 3D engine's two slots; an empty slot is filled on
// first use by the rule of the 3D engine's install, so they work before that install.
#include "engine/core/kq_math.h"

#include "driver/kq_lowdriver.h"
#include "engine/kernel/kq_driver.h"

kq_eng3d_floatop kq_eng3d_sqrtoperation()
{
    return kq_driver_choose<kq_eng3d_floatop>(kq_hook_driver_sqrtcb, kq_driver_sqrt, kq_lowdriver_sqrt);
}

kq_eng3d_floatop kq_eng3d_fastsqrtoperation()
{
    return kq_driver_choose<kq_eng3d_floatop>(kq_hook_driver_fastsqrtcb, kq_driver_fastsqrt, kq_lowdriver_fastsqrt);
}

float kq_eng3d_sqrt(float x)
{
    kq_eng3d_floatop& slot = kq_eng3d_mathstate.sqrtslot;
    if (!slot) slot = kq_eng3d_sqrtoperation();
    return slot(x);
}

float kq_eng3d_fastsqrt(float x)
{
    kq_eng3d_floatop& slot = kq_eng3d_mathstate.fastsqrtslot;
    if (!slot) slot = kq_eng3d_fastsqrtoperation();
    return slot(x);
}
