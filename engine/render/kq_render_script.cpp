// The render module's script names, in registration order.
#include "engine/render/kq_render.h"
#include "engine/script/kq_zad_bind.h"

namespace {

constexpr char kq_bindingsource[] = "kq_render.cpp";

// A null matrix is reported and keeps the camera.
int render_gcamera(kq_tgelcontainer*, kq_tplugin*)
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    void* matrix = nullptr;
    kq_zad_getargumentfloat(0, &x);
    kq_zad_getargumentfloat(1, &y);
    kq_zad_getargumentfloat(2, &z);
    kq_zad_getargumentvoid(3, &matrix);
    if (!matrix) {
        kq_geltools_error(kq_bindingsource, __LINE__);
        return 0;
    }
    kq_render_camera(x, y, z, static_cast<const kq_teng3dmatrix*>(matrix));
    return 0;
}

// A line as a polygon of three corners whose last two coincide: it shows where polygons are drawn
// as outlines. Scripts only; its corners' texture coordinates are 0 so that nothing depends on
// what earlier polygons staged.
void render_line(int beginmode, float x1, float y1, float z1, float x2, float y2, float z2)
{
    kq_render_begin(beginmode);
    kq_render_whitecorner(x1, y1, z1);
    kq_render_whitecorner(x2, y2, z2);
    kq_render_whitecorner(x2, y2, z2);
    kq_render_end();
}

// Between two points of the virtual screen.
void render_line2d(float x1, float y1, float z1, float x2, float y2, float z2)
{
    render_line(KQ_RENDER_BEGINSCREEN, x1, y1, z1, x2, y2, z2);
}

// Between two world points, both sides drawn.
void render_line3d(float x1, float y1, float z1, float x2, float y2, float z2)
{
    render_line(KQ_RENDER_BEGINBOTHSIDES, x1, y1, z1, x2, y2, z2);
}

// A rectangle outline around (x, y) of the clip window. Scripts only.
void render_fastbox2d(float x, float y, float halfwidth, float halfheight, int colour)
{
    kq_render_fastline2d(x - halfwidth, y - halfheight, x + halfwidth, y - halfheight, colour);
    kq_render_fastline2d(x + halfwidth, y - halfheight, x + halfwidth, y + halfheight, colour);
    kq_render_fastline2d(x + halfwidth, y + halfheight, x - halfwidth, y + halfheight, colour);
    kq_render_fastline2d(x - halfwidth, y + halfheight, x - halfwidth, y - halfheight, colour);
}

const kq_tzadbinding render_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_render_ginstall),
    KQ_ZAD_BIND(kq_render_install),
    KQ_ZAD_BIND(kq_render_uninstall),
    KQ_ZAD_BIND(kq_render_fastpoint2d),
    KQ_ZAD_BIND(kq_render_fastpoint3d),
    KQ_ZAD_BIND(kq_render_fastline2d),
    KQ_ZAD_BIND(kq_render_fastline3d),
    KQ_ZAD_BIND(kq_render_fastsphere2d),
    KQ_ZAD_BIND(kq_render_fastsphere3d),
    KQ_ZAD_BINDAS("kq_render_fastbox2d", render_fastbox2d),
    KQ_ZAD_BIND(kq_render_fastbox3d),
    KQ_ZAD_BIND(kq_render_fastprint),
    KQ_ZAD_BIND(kq_render_fastprint2d),
    KQ_ZAD_BIND(kq_render_fastprint3d),
    KQ_ZAD_HANDINT("kq_render_camera", render_gcamera, kq_render_camera),
    KQ_ZAD_BIND(kq_render_shader),
    KQ_ZAD_BIND(kq_render_begin),
    KQ_ZAD_BIND(kq_render_vertex),
    KQ_ZAD_BIND(kq_render_mapchannel),
    KQ_ZAD_BIND(kq_render_end),
    KQ_ZAD_BIND(kq_render_abort),
    KQ_ZAD_BIND(kq_render_point),
    KQ_ZAD_BINDAS("kq_render_line2d", render_line2d),
    KQ_ZAD_BINDAS("kq_render_line3d", render_line3d),
    KQ_ZAD_BIND(kq_render_sprite),
    KQ_ZAD_BIND(kq_render_sphere),
    KQ_ZAD_BIND(kq_render_box),
};

} // namespace

int kq_render_ginstall(kq_tgel* program)
{
    kq_zad_registerbindings(program, render_bindings);
    return 0;
}
