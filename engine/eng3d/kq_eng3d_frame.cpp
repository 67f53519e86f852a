// The 3D frame: begin, end, flush and clear screen, and the face queue between them. Blended faces
// are bucket-sorted by depth and drawn far to near when the outermost frame ends; opaque faces are
// drawn at once, or with a depth-buffered back end kept for channel passes when they have several
// channels. Faces and vertices come from the two cell pools and go back once drawn.
#include <algorithm>
#include <utility>

#include "engine/core/kq_memarray.h"
#include "engine/core/kq_sys.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/kernel/kq_profile.h"
#include "engine/render/kq_render_soft.h"
#include "engine/render/kq_rendermode.h"

namespace {

constexpr char ENG3D_FILE[] = "kq_eng3d_frame.cpp";
constexpr int ENG3D_NOBUCKETMIN = 0x3fffffff;
constexpr int ENG3D_NOBUCKETMAX = -0x40000000;

void eng3d_push(kq_teng3dface** list, kq_teng3dface* face)
{
    face->next = *list;
    *list = face;
}

// The face's vertices and the face itself back to their pools.
void eng3d_free(kq_teng3d& e, kq_teng3dface* face)
{
    kq_teng3dvertex* vertex = face->vertex;
    for (int i = 0; i < face->nbvertex; ++i) {
        kq_teng3dvertex* next = vertex->next;
        kq_memarray_dealloc(e.vertexpool, vertex);
        vertex = next;
    }
    kq_memarray_dealloc(e.facepool, face);
}

void eng3d_drawchannel(const kq_teng3dface* face, int channel)
{
    kq_eng3d_draw3d(face, channel);
    kq_profile_addelementcount(KQ_PROFILE_NBTRIANGLE, face->nbvertex - 2);
}

// Channels 0 to nbchannel - 1 of the face, which then goes back to the pools.
void eng3d_drawface(kq_teng3d& e, kq_teng3dface* face, int nbchannel)
{
    for (int channel = 0; channel < nbchannel; ++channel) eng3d_drawchannel(face, channel);
    kq_profile_addelementcount(KQ_PROFILE_NBFACEFAN, 1);
    eng3d_free(e, face);
}

// Every channel of every face of a list, from its head.
void eng3d_drawlist(kq_teng3d& e, kq_teng3dface* face)
{
    while (face) {
        kq_teng3dface* next = face->next;
        eng3d_drawface(e, face, face->nbchannel);
        face = next;
    }
}

// One channel pass over a direct list, which is emptied: the faces with a further channel go
// onto `rest`, the others back to the pools.
void eng3d_drawpass(kq_teng3d& e, kq_teng3dface** list, int channel, kq_teng3dface** rest)
{
    kq_teng3dface* face = *list;
    *list = nullptr;
    while (face) {
        kq_teng3dface* next = face->next;
        eng3d_drawchannel(face, channel);
        if (channel == 0) kq_profile_addelementcount(KQ_PROFILE_NBFACEFAN, 1);
        if (face->nbchannel > channel + 1)
            eng3d_push(rest, face);
        else
            eng3d_free(e, face);
        face = next;
    }
}

// A pool that ran short last frame grows by a quarter; its cells are all free here.
void eng3d_growpool(kq_tmemarray** pool, int* ranout, int32_t cellsize)
{
    if (!*ranout) return;
    const int32_t total = kq_memarray_getnbtotalcell(*pool);
    kq_memarray_free(*pool);
    *pool = kq_memarray_new(cellsize, total + (total >> 2));
    *ranout = 0;
}

void eng3d_reclaim(kq_tmemarray* pool, const char* message)
{
    if (kq_memarray_getnbusedcell(pool) == 0) return;
    kq_memarray_reinit(pool);
    kq_sys_assert(message, ENG3D_FILE, __LINE__);
}

} // namespace

// Nested frames only count: the outermost pair opens and closes the frame. The frame operations
// of an engine that is not installed do nothing.
void kq_eng3d_begin3d()
{
    kq_teng3d& e = *ptr_teng3d;
    if (!e.installed || ++e.displaynesting != 1) return;
    kq_profile_beginelementtime(KQ_PROFILE_FLUSH);
    std::fill(std::begin(e.directlist), std::end(e.directlist), nullptr);
    if (e.bucketmax >= e.bucketmin) std::fill(e.bucket + e.bucketmin, e.bucket + e.bucketmax + 1, nullptr);
    e.bucketmin = ENG3D_NOBUCKETMIN;
    e.bucketmax = ENG3D_NOBUCKETMAX;
    e.nbqueuedface = 0;
    eng3d_reclaim(e.vertexpool, "Error detected, eng3d pointglobal not empty!");
    eng3d_reclaim(e.facepool, "Error detected, eng3d faceglobal not empty!");
    eng3d_growpool(&e.vertexpool, &e.vertexpoolranout, sizeof(kq_teng3dvertex));
    eng3d_growpool(&e.facepool, &e.facepoolranout, sizeof(kq_teng3dface));
    kq_profile_endelementtime(KQ_PROFILE_FLUSH);
    kq_profile_beginelementtime(KQ_PROFILE_RENDER);
    e.backend.start(&e);
}

// The bucket is clamped: the far limit may have changed inside the frame. A face whose channel 0
// has no render mode is not drawn.
void kq_eng3d_addfacetowzlist(kq_teng3dface* face, int depth)
{
    kq_teng3d& e = *ptr_teng3d;
    const int render = face->render[0];
    if (render >= KQ_RENDER_NBMODE) {
        eng3d_free(e, face);
        return;
    }
    if (kq_render_flag[render] & KQ_RENDER_BLENDED) {
        const int bucket = std::clamp(std::max(depth, 1) >> e.bucketshift, 0, KQ_ENG3D_NBBUCKET - 1);
        e.bucketmin = std::min(e.bucketmin, bucket);
        e.bucketmax = std::max(e.bucketmax, bucket);
        eng3d_push(&e.bucket[bucket], face);
    } else if ((e.flags & KQ_ENG3D_FLAG_DEPTHBUFFER) && face->nbchannel > 1) {
        eng3d_push(&e.directlist[0], face);
    } else {
        eng3d_drawface(e, face, (e.flags & KQ_ENG3D_FLAG_DEPTHBUFFER) ? 1 : face->nbchannel);
        return;
    }
    if (++e.nbqueuedface >= e.facebudget) {
        kq_eng3d_update3d();
        e.nbqueuedface = 0;
    }
}

// With the hardware back end the kept faces are drawn in channel passes, so that channel k of
// every face blends over channel k - 1 of all of them.
void kq_eng3d_update3d()
{
    kq_teng3d& e = *ptr_teng3d;
    if (!e.installed) return;
    kq_teng3dface** list = e.directlist;
    if (e.flags & KQ_ENG3D_FLAG_HARDWARE) {
        eng3d_drawpass(e, &list[0], 0, &list[1]);
        eng3d_drawpass(e, &list[1], 1, &list[2]);
        eng3d_drawpass(e, &list[2], 2, &list[1]);
        eng3d_drawpass(e, &list[1], 3, nullptr);
        return;
    }
    eng3d_drawlist(e, std::exchange(list[0], nullptr));
}

// The bucket heads are cleared by the next begin.
void kq_eng3d_end3d()
{
    kq_teng3d& e = *ptr_teng3d;
    if (!e.installed) return;
    if (--e.displaynesting < 0) {
        e.displaynesting = 0;
        kq_sys_assert("Error, kq_eng3d::start3d() was not called!", ENG3D_FILE, __LINE__);
        return;
    }
    if (e.displaynesting > 0) return;
    kq_eng3d_update3d();
    for (int bucket = e.bucketmax; bucket >= e.bucketmin; --bucket) eng3d_drawlist(e, e.bucket[bucket]);
    e.backend.stop(&e);
    kq_profile_endelementtime(KQ_PROFILE_RENDER);
}

void kq_eng3d_draw3d(const kq_teng3dface* face, int channel)
{
    kq_teng3d& e = *ptr_teng3d;
    const int render = face->render[channel];
    const uint8_t* color = face->color[channel];
    e.backend.shader(face->material[channel], color[KQ_ENG3D_ALPHA], render, 1);
    e.backend.begin(face->nbvertex);
    const float red = color[KQ_ENG3D_RED], green = color[KQ_ENG3D_GREEN], blue = color[KQ_ENG3D_BLUE];
    const bool gouraud = kq_render_isgouraud(render);
    const kq_teng3dvertex* v = face->vertex;
    for (int i = 0; i < face->nbvertex; ++i, v = v->next) {
        if (gouraud)
            e.backend.vertex(v->x, v->y, v->z, v->r * (red / 256.0f), v->g * (green / 256.0f), v->b * (blue / 256.0f),
                             v->u[channel], v->v[channel]);
        else
            e.backend.vertex(v->x, v->y, v->z, red, green, blue, v->u[channel], v->v[channel]);
    }
    e.backend.end(&e);
}

void kq_eng3d_flush()
{
    kq_teng3d& e = *ptr_teng3d;
    if (!e.installed) return;
    if (e.displaynesting != 0) kq_sys_assert("Error, kq_eng3d::end3d() was not called!", ENG3D_FILE, __LINE__);
    // The profiler's overlay: the full one in a 3D frame of its own, unmeasured, where the driver
    // draws; the compact one straight into the software rasterizer's screen.
    if (kq_profile_isenabled()) {
        if (e.flags & KQ_ENG3D_FLAG_HARDWARE) {
            kq_profile_lock();
            kq_eng3d_begin3d();
            kq_profile_display3d();
            kq_eng3d_end3d();
            kq_profile_unlock();
        } else {
            kq_profile_fastdisplay3d();
        }
    }
    kq_profile_clear();
    kq_profile_beginelementtime(KQ_PROFILE_FLUSH);
    e.backend.flush();
    kq_profile_endelementtime(KQ_PROFILE_FLUSH);
    e.fastprintline = 0;
}

// The software z-buffer is reset before the clear (a no-op while none is installed).
void kq_eng3d_clearscreen()
{
    kq_teng3d& e = *ptr_teng3d;
    if (!(e.flags & KQ_ENG3D_FLAG_HARDWARE)) kq_render_zbufferreset();
    if (e.installed) e.backend.clearscreen(&e);
}
