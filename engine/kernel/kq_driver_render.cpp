// Facade operations of the batch point transforms and of the hardware 3D back end.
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

int kq_driver_rotatepts2d(kq_tdrivertransform* transform)
{
    return kq_driver_dispatch(kq_hook_driver_rotatepts2dcb, kq_lowdriver_rotatepts2d, transform);
}

int kq_driver_rotateblendpts2d(kq_tdrivertransform* transform)
{
    return kq_driver_dispatch(kq_hook_driver_rotateblendpts2dcb, kq_lowdriver_rotateblendpts2d, transform);
}

int kq_driver_rotatepts2dfix(kq_tdrivertransform* transform)
{
    return kq_driver_dispatch(kq_hook_driver_rotatepts2dfixcb, kq_lowdriver_rotatepts2dfix, transform);
}

int kq_driver_rotateblendpts2dfix(kq_tdrivertransform* transform)
{
    return kq_driver_dispatch(kq_hook_driver_rotateblendpts2dfixcb, kq_lowdriver_rotateblendpts2dfix, transform);
}

int kq_driver_rotatepts3d(kq_tdrivertransform* transform)
{
    return kq_driver_dispatch(kq_hook_driver_rotatepts3dcb, kq_lowdriver_rotatepts3d, transform);
}

int kq_driver_rotatepts3dfix(kq_tdrivertransform* transform)
{
    return kq_driver_dispatch(kq_hook_driver_rotatepts3dfixcb, kq_lowdriver_rotatepts3dfix, transform);
}

int kq_driver_rotateblendpts3d(kq_tdrivertransform* transform)
{
    return kq_driver_dispatch(kq_hook_driver_rotateblendpts3dcb, kq_lowdriver_rotateblendpts3d, transform);
}

int kq_driver_rotateblendpts3dfix(kq_tdrivertransform* transform)
{
    return kq_driver_dispatch(kq_hook_driver_rotateblendpts3dfixcb, kq_lowdriver_rotateblendpts3dfix, transform);
}

int kq_driver_rotatenorm3d(kq_tdrivertransform* transform)
{
    return kq_driver_dispatch(kq_hook_driver_rotatenorm3dcb, kq_lowdriver_rotatenorm3d, transform);
}

int kq_driver_rotateblendnorm3d(kq_tdrivertransform* transform)
{
    return kq_driver_dispatch(kq_hook_driver_rotateblendnorm3dcb, kq_lowdriver_rotateblendnorm3d, transform);
}

int kq_driver_morph3d(kq_tdrivertransform* transform)
{
    return kq_driver_dispatch(kq_hook_driver_morph3dcb, kq_lowdriver_morph3d, transform);
}

int kq_driver_render3dinstall() { return kq_driver_dispatch(kq_hook_driver_render3dinstallcb, kq_lowdriver_render3dinstall); }
int kq_driver_render3duninstall() { return kq_driver_dispatch(kq_hook_driver_render3duninstallcb, kq_lowdriver_render3duninstall); }
int kq_driver_render3dstart() { return kq_driver_dispatch(kq_hook_driver_render3dstartcb, kq_lowdriver_render3dstart); }
int kq_driver_render3dstop() { return kq_driver_dispatch(kq_hook_driver_render3dstopcb, kq_lowdriver_render3dstop); }

int kq_driver_render3dshader(kq_tmaterial3d* material, int alpha, int render, int extra)
{
    return kq_driver_dispatch(kq_hook_driver_render3dshadercb, kq_lowdriver_render3dshader, material, alpha, render,
                              extra);
}

int kq_driver_render3dbegin(int count) { return kq_driver_dispatch(kq_hook_driver_render3dbegincb, kq_lowdriver_render3dbegin, count); }

int kq_driver_render3dvertex(float x, float y, float z, float r, float g, float b, float u, float v)
{
    return kq_driver_dispatch(kq_hook_driver_render3dvertexcb, kq_lowdriver_render3dvertex, x, y, z, r, g, b, u, v);
}

int kq_driver_render3dend() { return kq_driver_dispatch(kq_hook_driver_render3dendcb, kq_lowdriver_render3dend); }

int kq_driver_render3dclearscreen()
{
    return kq_driver_dispatch(kq_hook_driver_render3dclearscreencb, kq_lowdriver_render3dclearscreen);
}

int kq_driver_render3dsetstaticcamera(float x, float y, float z, int anglex, int angley, int anglez)
{
    return kq_driver_dispatch(kq_hook_driver_render3dsetstaticcameracb, kq_lowdriver_render3dsetstaticcamera, x, y,
                              z, anglex, angley, anglez);
}

int kq_driver_render3daddstaticlight(float x, float y, float z, float size, int r, int g, int b)
{
    return kq_driver_dispatch(kq_hook_driver_render3daddstaticlightcb, kq_lowdriver_render3daddstaticlight, x, y, z,
                              size, r, g, b);
}

void* kq_driver_render3dloadstaticgeom(kq_tscn3d* scene)
{
    return kq_driver_dispatch(kq_hook_driver_render3dloadstaticgeomcb, kq_lowdriver_render3dloadstaticgeom, scene);
}

int kq_driver_render3dunloadstaticgeom(void* geometry)
{
    return kq_driver_dispatch(kq_hook_driver_render3dunloadstaticgeomcb, kq_lowdriver_render3dunloadstaticgeom,
                              geometry);
}

int kq_driver_render3ddrawstaticgeom(void* geometry)
{
    return kq_driver_dispatch(kq_hook_driver_render3ddrawstaticgeomcb, kq_lowdriver_render3ddrawstaticgeom, geometry);
}

void* kq_driver_render3dloaddynamicgeom(kq_tscn3d* scene)
{
    return kq_driver_dispatch(kq_hook_driver_render3dloaddynamicgeomcb, kq_lowdriver_render3dloaddynamicgeom, scene);
}

int kq_driver_render3dunloaddynamicgeom(void* geometry)
{
    return kq_driver_dispatch(kq_hook_driver_render3dunloaddynamicgeomcb, kq_lowdriver_render3dunloaddynamicgeom,
                              geometry);
}

int kq_driver_render3ddrawdynamicgeom(void* geometry)
{
    return kq_driver_dispatch(kq_hook_driver_render3ddrawdynamicgeomcb, kq_lowdriver_render3ddrawdynamicgeom,
                              geometry);
}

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

int kq_driver_render3dloadmaterial(int count, kq_tmaterial3d* materials)
{
    return kq_driver_dispatch(kq_hook_driver_render3dloadmaterialcb, kq_lowdriver_render3dloadmaterial, count,
                              materials);
}

int kq_driver_render3dunloadmaterial(int count, kq_tmaterial3d* materials)
{
    return kq_driver_dispatch(kq_hook_driver_render3dunloadmaterialcb, kq_lowdriver_render3dunloadmaterial, count,
                              materials);
}

int kq_driver_render3dgettexturesize(kq_tmaterial3d* material)
{
    return kq_driver_dispatch(kq_hook_driver_render3dgettexturesizecb, kq_lowdriver_render3dgettexturesize, material);
}

int kq_driver_render3dscreencapture(void* buffer, int width, int height)
{
    return kq_driver_dispatch(kq_hook_driver_render3dscreencapturecb, kq_lowdriver_render3dscreencapture, buffer,
                              width, height);
}

int kq_driver_render3dupdatematerial(kq_tmaterial3d* material, kq_tbitmap* picture, int width, int height)
{
    return kq_driver_dispatch(kq_hook_driver_render3dupdatematerialcb, kq_lowdriver_render3dupdatematerial, material,
                              picture, width, height);
}

int kq_driver_render3dscreentomaterial(kq_tmaterial3d* material)
{
    return kq_driver_dispatch(kq_hook_driver_render3dscreentomaterialcb, kq_lowdriver_render3dscreentomaterial,
                              material);
}
