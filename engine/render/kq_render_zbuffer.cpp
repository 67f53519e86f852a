// The software rasterizer's z-buffer: one unsigned depth per screen pixel (smaller is nearer), and
// the span test that reduces a row's span to its runs of visible pixels before any colour work.
#include <cstring>

#include "engine/core/kq_mem.h"
#include "engine/image/kq_screen.h"
#include "engine/render/kq_render.h"
#include "engine/render/kq_render_soft.h"

namespace {

constexpr char ZBUFFER_FILE[] = "kq_render_zbuffer.cpp";

// Values the z-buffer was allocated with; a reset fills exactly these, whatever the screen is now.
uint32_t zbuffer_nbvalue = 0;

template <bool Write>
int zbuffer_span(int x0, int x1, int y, float z0, float z1)
{
    const int n = x1 - x0 + 1;
    float d = 512.0f / z0;
    const float step = (512.0f / z1 - d) / static_cast<float>(n);
    uint32_t* depth = kq_render_zbuffer + static_cast<ptrdiff_t>(y) * ptr_teng3d->screenwidth + x0;
    int32_t* run = ptr_trenderzbufscan;
    int nbrun = 0;
    bool open = false;
    for (int i = 0; i < n; ++i, d += step) {
        const uint32_t value = kq_render_depthvalue(d);
        const bool visible = value <= depth[i];
        if (visible) {
            if constexpr (Write) depth[i] = value;
            if (!open) run[2 * nbrun] = x0 + i;
            run[2 * nbrun + 1] = x0 + i;
        } else if (open) {
            ++nbrun;
        }
        open = visible;
    }
    return open ? nbrun + 1 : nbrun;
}

} // namespace

void kq_render_zbufferinstall()
{
    kq_render_zbufferuninstall();
    const kq_teng3d& e = *ptr_teng3d;
    if (e.flags & KQ_ENG3D_FLAG_HARDWARE) return;
    const uint32_t nbrun = static_cast<uint32_t>(e.clipxmax - e.clipxmin + 1);
    ptr_trenderzbufscan = static_cast<int32_t*>(kq_mem_allocdebug(nbrun * sizeof(kq_trenderrun), ZBUFFER_FILE, __LINE__));
    zbuffer_nbvalue = static_cast<uint32_t>(kq_screen_getsizex()) * static_cast<uint32_t>(kq_screen_getsizey());
    kq_render_zbuffer =
        static_cast<uint32_t*>(kq_mem_allocdebug(zbuffer_nbvalue * sizeof(uint32_t), ZBUFFER_FILE, __LINE__));
    kq_render_zbufferreset();
}

void kq_render_zbufferuninstall()
{
    if (ptr_trenderzbufscan) kq_mem_deallocdebug(ptr_trenderzbufscan, ZBUFFER_FILE, __LINE__);
    if (kq_render_zbuffer) kq_mem_deallocdebug(kq_render_zbuffer, ZBUFFER_FILE, __LINE__);
    ptr_trenderzbufscan = nullptr;
    kq_render_zbuffer = nullptr;
    zbuffer_nbvalue = 0;
}

void kq_render_zbufferreset()
{
    if (kq_render_zbuffer) std::memset(kq_render_zbuffer, 0xFF, zbuffer_nbvalue * sizeof(uint32_t));
}

int kq_render_zbufferspan(int x0, int x1, int y, float z0, float z1) { return zbuffer_span<true>(x0, x1, y, z0, z1); }

int kq_render_zbufferspanreadonly(int x0, int x1, int y, float z0, float z1)
{
    return zbuffer_span<false>(x0, x1, y, z0, z1);
}
