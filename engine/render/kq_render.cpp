// Immediate-mode state and staging: the camera, the shaders and the corners of the polygon being
// staged, which live in the 3D engine's staging area.
#include "engine/render/kq_render.h"

#include "engine/core/kq_dsp.h"

namespace {

kq_trenderdirect render_direct;

} // namespace

kq_trenderdirect* const ptr_trenderdirect = &render_direct;
uint32_t* kq_render_zbuffer = nullptr;
int32_t* ptr_trenderzbufscan = nullptr;

void kq_render_install()
{
    kq_render_zbuffer = nullptr;
    ptr_trenderzbufscan = nullptr;
}

void kq_render_uninstall() { kq_render_install(); }

void kq_render_camera(float x, float y, float z, const kq_teng3dmatrix* matrix)
{
    if (!matrix) return;
    kq_teng3dcamera& camera = render_direct.camera;
    camera.x = x;
    camera.y = y;
    camera.z = z;
    kq_dsp_move(matrix, &camera.matrix, sizeof(kq_teng3dmatrix));
}

void kq_render_shader(int channel, int material, int alpha, int r, int g, int b, int render)
{
    if (channel < 0 || channel >= KQ_ENG3D_NBCHANNEL) return;
    render_direct.shader[channel] = kq_teng3dshader{material, alpha, r, g, b, render};
}

// The camera, the shaders and the map-channel counter keep their values.
void kq_render_begin(int mode)
{
    render_direct.beginmode = mode;
    render_direct.nbchannel = 0;
    ptr_teng3d->nbstagedvertex = 0;
}

// The corner's u and v keep what its slot held. A corner past the last slot also shuts the map
// channels that would follow it.
void kq_render_vertex(float x, float y, float z, float r, float g, float b)
{
    kq_teng3d& e = *ptr_teng3d;
    if (e.nbstagedvertex >= KQ_ENG3D_MAXSTAGEDVERTEX) {
        render_direct.mapchannel = KQ_ENG3D_NBCHANNEL;
        return;
    }
    kq_teng3dvertex& corner = e.clipbufferb[e.nbstagedvertex++];
    corner.x = x;
    corner.y = y;
    corner.z = z;
    corner.r = r;
    corner.g = g;
    corner.b = b;
    render_direct.mapchannel = 0;
}

void kq_render_mapchannel(float u, float v)
{
    kq_teng3d& e = *ptr_teng3d;
    const int channel = render_direct.mapchannel;
    if (e.nbstagedvertex == 0 || channel < 0 || channel >= KQ_ENG3D_NBCHANNEL) return;
    kq_teng3dvertex& corner = e.clipbufferb[e.nbstagedvertex - 1];
    corner.u[channel] = u;
    corner.v[channel] = v;
    render_direct.mapchannel = channel + 1;
    if (render_direct.nbchannel < channel + 1) render_direct.nbchannel = channel + 1;
}

void kq_render_abort() {}
