// Facade operations of the hardware 3D back end written by hand: the static collision tests.
#include "driver/kq_lowdriver.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_driver_dispatch.h"

namespace {

using tdrivercollision = int (*)(void*, int, float, float, float, float, float*, float*, float*, float*, float*,
                                 float*);

// A static collision test: the hook gets the three positions behind the first pointers in float
// cells 6 to 8 and leaves its results in float cells 6 to 11, which go back through the pointers.
int driver_teststaticcollision(kq_tpluginhook hook, tdrivercollision low, void* geometry, int mode, float a,
                               float b, float c, float d, float* x, float* y, float* z, float* nx, float* ny,
                               float* nz)
{
    kq_tplugincallback* callback = kq_plugin_gethook(hook);
    if (!callback) return low(geometry, mode, a, b, c, d, x, y, z, nx, ny, nz);
    float* results[6] = {x, y, z, nx, ny, nz};
    kq_plugin_callbacksetvoidparameter(0, geometry);
    kq_plugin_callbacksetintparameter(1, mode);
    const float inputs[4] = {a, b, c, d};
    for (unsigned i = 0; i < 4; ++i) kq_plugin_callbacksetfloatparameter(2 + i, inputs[i]);
    for (unsigned i = 0; i < 3; ++i) kq_plugin_callbacksetfloatparameter(6 + i, results[i] ? *results[i] : 0.0f);
    int hit = kq_plugin_callbackrunintfunction(callback);
    for (unsigned i = 0; i < 6; ++i)
        if (results[i]) *results[i] = kq_plugin_callbackgetfloatparameter(6 + i);
    return hit;
}

} // namespace

int kq_driver_render3dteststaticcol3dcylinder(void* geometry, int mode, float a, float b, float c, float d,
                                              float* x, float* y, float* z, float* nx, float* ny, float* nz)
{
    return driver_teststaticcollision(kq_hook_driver_render3dteststaticcol3dcylindercb,
                                      kq_lowdriver_render3dteststaticcol3dcylinder, geometry, mode, a, b, c, d, x, y,
                                      z, nx, ny, nz);
}

int kq_driver_render3dteststaticcol3dsphere(void* geometry, int mode, float a, float b, float c, float d,
                                            float* x, float* y, float* z, float* nx, float* ny, float* nz)
{
    return driver_teststaticcollision(kq_hook_driver_render3dteststaticcol3dspherecb,
                                      kq_lowdriver_render3dteststaticcol3dsphere, geometry, mode, a, b, c, d, x, y, z,
                                      nx, ny, nz);
}

