// The render module's script names, in registration order; the fast debug primitives and the
// shapes take their places among them as they come.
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

const kq_tzadbinding render_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_render_ginstall),
    KQ_ZAD_BIND(kq_render_install),
    KQ_ZAD_BIND(kq_render_uninstall),
    KQ_ZAD_HANDINT("kq_render_camera", render_gcamera, kq_render_camera),
    KQ_ZAD_BIND(kq_render_shader),
    KQ_ZAD_BIND(kq_render_begin),
    KQ_ZAD_BIND(kq_render_vertex),
    KQ_ZAD_BIND(kq_render_mapchannel),
    KQ_ZAD_BIND(kq_render_end),
    KQ_ZAD_BIND(kq_render_abort),
};

} // namespace

int kq_render_ginstall(kq_tgel* program)
{
    kq_zad_registerbindings(program, render_bindings);
    return 0;
}
