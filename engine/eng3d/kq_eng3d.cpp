// The 3D engine's context: install with the choice of back end and its slots, uninstall, and the
// clipping window, far limit, field of view, background colour and welding size.
#include "engine/eng3d/kq_eng3d.h"

#include <algorithm>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_memarray.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/render/kq_render_soft.h"
#include "engine/scene/kq_geom.h"

namespace {

constexpr char ENG3D_FILE[] = "kq_eng3d.cpp";

// Driver capabilities the install asks.
enum : int {
    // These are query codes passed one at a time to kq_driver_extgetint, not bits to combine.
    ENG3D_CAPHARDWARE = 1,
    ENG3D_CAPDEPTHBUFFER = 2,
    ENG3D_CAPCAMERASPACE = 3,
    ENG3D_CAPSTATICGEOM = 4,
    ENG3D_CAPDYNAMICGEOM = 6,
};

// Equal to KQ_ENG3D_NBBUCKET, so at bucket shift 0 each depth below it has a bucket of its own.
constexpr int ENG3D_DEFAULTFAR = 32767;
// Angles count 8192 steps a turn: the default 2048 is 90 degrees, and the limits 256 and 3000 are
// 11.25 and about 132 degrees.
constexpr int ENG3D_DEFAULTFOV = 2048;
constexpr int ENG3D_MINFOV = 256;
constexpr int ENG3D_MAXFOV = 3000;
// KQ_ENG3D_MAXFAR is 32767 << 8, or 8388352, so this shift is enough for the farthest limit
// allowed. Change the two together.
constexpr int ENG3D_MAXBUCKETSHIFT = 8;
constexpr float ENG3D_MAXWELDING = 256.0f;
constexpr float ENG3D_WELDINGUNIT = 256.0f; // the welding option counts 256ths
// Vertex cells per face cell.
constexpr int ENG3D_VERTICESPERFACE = 3;

// Static storage starts every field at zero except weldingsize, which its initializer sets to 1.0.
kq_teng3d eng3d_global;

// The slots that hand the engine state over take it and leave it: the driver's operations have
// no use for it.
template <int (*Operation)()>
int eng3d_withoutstate(kq_teng3d*)
{
    return Operation();
}

// The verb is pasted into three names, so each slot needs a hook, a driver operation and a low
// driver operation spelled alike; kq_driver_choose picks among them.
#define ENG3D_HOOKRULE(verb) kq_driver_choose(kq_hook_driver_##verb##cb, kq_driver_##verb, kq_lowdriver_##verb)
// The driver's operations take no argument and are wrapped to fit the slot's type. The hook is
// passed unwrapped, so it receives the engine pointer itself.
#define ENG3D_HOOKRULESTATE(verb)                                                                                      \
    kq_driver_choose(kq_hook_driver_##verb##cb, &eng3d_withoutstate<kq_driver_##verb>,                                \
                     &eng3d_withoutstate<kq_lowdriver_##verb>)

// Slots 2 to 11 of the hardware back end.
void eng3d_fillhardwareslots(kq_teng3dbackend* backend)
{
    // The two square root slots are not filled here; kq_eng3d_install sets them for either back
    // end.
    backend->start = ENG3D_HOOKRULESTATE(render3dstart);
    backend->stop = ENG3D_HOOKRULESTATE(render3dstop);
    backend->shader = ENG3D_HOOKRULE(render3dshader);
    backend->begin = ENG3D_HOOKRULE(render3dbegin);
    backend->vertex = ENG3D_HOOKRULE(render3dvertex);
    backend->end = ENG3D_HOOKRULESTATE(render3dend);
    backend->drawstaticgeom = ENG3D_HOOKRULE(render3ddrawstaticgeom);
    backend->drawdynamicgeom = ENG3D_HOOKRULE(render3ddrawdynamicgeom);
    backend->flush = ENG3D_HOOKRULE(screenflush3d);
    backend->clearscreen = ENG3D_HOOKRULESTATE(render3dclearscreen);
}

#undef ENG3D_HOOKRULE
#undef ENG3D_HOOKRULESTATE

// What the driver's 3D hardware offers decides how vertices reach it and which geometry it keeps.
uint32_t eng3d_hardwareflags(uint32_t flags)
{
    // Camera space without a depth buffer sets 0x40 and clears 0x80; with both capabilities 0x80
    // is set and 0x40 stays as the caller gave it. Without camera space 0x80 is cleared, whatever
    // the depth buffer answer, and 0x40 is again left alone.
    const int cameraspace = kq_driver_extgetint(ENG3D_CAPCAMERASPACE);
    if (cameraspace && !kq_driver_extgetint(ENG3D_CAPDEPTHBUFFER))
        flags = (flags | KQ_ENG3D_FLAG_CAMERASPACE) & ~KQ_ENG3D_FLAG_DEPTHBUFFER;
    else if (cameraspace)
        flags |= KQ_ENG3D_FLAG_DEPTHBUFFER;
    else
        flags &= ~KQ_ENG3D_FLAG_DEPTHBUFFER;
    // The geometry flags are requests: a missing capability clears them, but a present one does
    // not turn them on.
    if (!kq_driver_extgetint(ENG3D_CAPSTATICGEOM)) flags &= ~KQ_ENG3D_FLAG_STATICGEOM;
    if (!kq_driver_extgetint(ENG3D_CAPDYNAMICGEOM)) flags &= ~KQ_ENG3D_FLAG_DYNAMICGEOM;
    return flags;
}

void eng3d_setwindow(kq_teng3d& e, int xmin, int xmax, int ymin, int ymax)
{
    // Integer bounds include their last pixel, while the float maximum is that pixel's far edge: 0
    // to 639 becomes 0.0 to 640.0. Both forms are written together so that they cannot disagree.
    e.clipxmin = xmin;
    e.fclipxmin = static_cast<float>(xmin);
    e.clipxmax = xmax;
    e.fclipxmax = static_cast<float>(xmax) + 1.0f;
    e.clipymin = ymin;
    e.fclipymin = static_cast<float>(ymin);
    e.clipymax = ymax;
    e.fclipymax = static_cast<float>(ymax) + 1.0f;
}

void eng3d_setfar(kq_teng3d& e, int far)
{
    e.farlimit = far;
    e.ffarlimit = static_cast<float>(far);
}

// The window and the field of view give the world size of a pixel at depth 1.
void eng3d_updateprojection(kq_teng3d& e)
{
    // The height alone enters, so the field of view is vertical. With the default 2048 the half
    // angle is 1024, whose tangent is 1, and a window 480 pixels high gives 2 / 480. This has to
    // run again after each change of window or angle.
    e.projection = 2.0f * kq_eng3d_getftan((e.fov + 1) >> 1) / (e.fclipymax - e.fclipymin);
}

// The smallest shift that brings every depth below the far limit into the buckets.
int eng3d_bucketshift(int far)
{
    // A far limit of 32767 gives 0 and 40000 gives 1. At 65534 the shift is still 1, and the
    // deepest drawable depth, 65533, lands in bucket 32766, the last one.
    int shift = 0;
    while (shift < ENG3D_MAXBUCKETSHIFT && far > (KQ_ENG3D_NBBUCKET << shift)) ++shift;
    return shift;
}

// The whole screen, the default far limit (the bucket shift keeps its value) and field of view.
void eng3d_setwholescreen(kq_teng3d& e)
{
    const int width = kq_screen_getsizex(), height = kq_screen_getsizey();
    eng3d_setwindow(e, 0, width - 1, 0, height - 1);
    eng3d_setfar(e, ENG3D_DEFAULTFAR);
    // Screen pixels are 16 bits wide, hence two bytes for each.
    e.screenpitch = width * 2;
    e.screenwidth = width;
    e.centerx = static_cast<float>(width >> 1);
    e.centery = static_cast<float>(height >> 1);
    e.fov = ENG3D_DEFAULTFOV;
    // Comes last because it reads the window and the angle set above.
    eng3d_updateprojection(e);
}

void eng3d_newpools(kq_teng3d& e, int facebudget)
{
    // A budget below the minimum is raised: asking for 10 faces gives 90 face cells and 270 vertex
    // cells. The vertex pool is sized for triangles, so faces with more corners use it up sooner.
    e.facebudget = std::max(facebudget, KQ_ENG3D_MINFACEBUDGET);
    e.vertexpool = kq_memarray_new(sizeof(kq_teng3dvertex), ENG3D_VERTICESPERFACE * e.facebudget);
    e.vertexpoolranout = 0;
    e.facepool = kq_memarray_new(sizeof(kq_teng3dface), e.facebudget);
    e.facepoolranout = 0;
}

void eng3d_freepools(kq_teng3d& e)
{
    kq_memarray_free(e.vertexpool);
    e.vertexpool = nullptr;
    e.vertexpoolranout = 0;
    kq_memarray_free(e.facepool);
    e.facepool = nullptr;
    e.facepoolranout = 0;
}

void eng3d_setwireframe(bool wireframe)
{
    // Ignored before install and with the hardware back end. Only the wireframe bit changes; the
    // single channel bit keeps the value install gave it.
    kq_teng3d& e = eng3d_global;
    if (!e.installed || (e.flags & KQ_ENG3D_FLAG_HARDWARE)) return;
    if (wireframe)
        e.flags |= KQ_ENG3D_FLAG_WIREFRAME;
    else
        e.flags &= ~KQ_ENG3D_FLAG_WIREFRAME;
}

} // namespace

kq_teng3d* const ptr_teng3d = &eng3d_global;

// The record is mutable, so constinit only works because the members bind to its fields instead of
// copying them. Readers therefore see the current window, projection and square root operations
// with no refresh. The order has to match the members' declaration.
constinit const kq_teng3dmathstate kq_eng3d_mathstate = {
    eng3d_global.projection, eng3d_global.clipxmin,    eng3d_global.clipxmax,     eng3d_global.clipymin,
    eng3d_global.clipymax,   eng3d_global.centerx,     eng3d_global.centery,      eng3d_global.weldingsize,
    eng3d_global.backend.sqrt, eng3d_global.backend.fastsqrt,
};

// Without 3D hardware (flag 0x20) the software rasterizer draws: it takes screen-space corners
// only, so none of the camera-space or geometry flags survives, a caller's 0x40 included.
int kq_eng3d_install(uint32_t flags, int facebudget)
{
    kq_teng3d& e = eng3d_global;
    // A second install leaves the running engine untouched and returns 0.
    if (e.installed) {
        kq_sys_assert("Error, eng3d is allready installed!", ENG3D_FILE, __LINE__);
        return 0;
    }
    // A hardware request the driver cannot meet falls back to software. The decision is taken once
    // and steers the flags, the slots and the return value below.
    if (!kq_driver_extgetint(ENG3D_CAPHARDWARE)) flags &= ~KQ_ENG3D_FLAG_HARDWARE;
    const bool hardware = (flags & KQ_ENG3D_FLAG_HARDWARE) != 0;

    e.flags = flags | KQ_ENG3D_FLAG_ENABLED;
    *ptr_teng3dcol3dinfo = kq_teng3dcol3dinfo{};
    e.screenbuffer = kq_screen_getbuffer();
    e.installed = 1;
    eng3d_setwholescreen(e);
    // Cleared memory makes every bucket head null, an empty list.
    e.bucket = static_cast<kq_teng3dface**>(
        kq_mem_clearallocdebug(KQ_ENG3D_NBBUCKET * sizeof(kq_teng3dface*), ENG3D_FILE, __LINE__));
    // An empty range: the minimum lies above every bucket index and the maximum below, so the
    // first index compared with them replaces both.
    e.bucketmin = 0x3fffffff;
    e.bucketmax = -0x40000000;
    kq_render_zbufferinstall();
    if (!hardware) {
        e.flags &= ~(KQ_ENG3D_FLAG_CAMERASPACE | KQ_ENG3D_FLAG_DEPTHBUFFER | KQ_ENG3D_FLAG_STATICGEOM |
                     KQ_ENG3D_FLAG_DYNAMICGEOM);
        // Needs the window from eng3d_setwholescreen. A 640 by 480 screen gives 640 spans, and
        // since kq_eng3d_setclipping keeps windows within the screen, a later one of the same
        // screen needs no more.
        const int rows = std::max(e.clipxmax - e.clipxmin + 1, e.clipymax - e.clipymin + 1);
        e.spanbuffer = kq_mem_clearallocdebug(static_cast<uint32_t>(rows) * sizeof(kq_trenderspan), ENG3D_FILE, __LINE__);
    }
    if (e.flags & KQ_ENG3D_FLAG_WIREFRAME) e.flags |= KQ_ENG3D_FLAG_SINGLECHANNEL;
    if (hardware) {
        e.flags = eng3d_hardwareflags(e.flags);
        eng3d_fillhardwareslots(&e.backend);
    } else {
        kq_render_fillsoftwareslots(&e.backend);
    }
    // Set after either branch, so both back ends share the same choice of square root.
    e.backend.sqrt = kq_eng3d_sqrtoperation();
    e.backend.fastsqrt = kq_eng3d_fastsqrtoperation();
    eng3d_newpools(e, facebudget);
    kq_geom_install();
    // The driver's own install runs last, once the slots, pools and geometry module are ready.
    return hardware ? kq_driver_render3dinstall() : 0;
}

int kq_eng3d_uninstall()
{
    kq_teng3d& e = eng3d_global;
    if (!e.installed) {
        kq_sys_assert("Error, eng3d is not installed!", ENG3D_FILE, __LINE__);
        return 0;
    }
    // The driver shuts down first, while the engine's buffers still exist.
    if (kq_driver_extgetint(ENG3D_CAPHARDWARE) && (e.flags & KQ_ENG3D_FLAG_HARDWARE)) kq_driver_render3duninstall();
    kq_mem_deallocdebug(e.bucket, ENG3D_FILE, __LINE__);
    e.bucket = nullptr;
    kq_render_zbufferuninstall();
    // Only the software back end allocates spans. The pointer is nulled because a later hardware
    // install does not write it, and the next uninstall would free it again.
    if (e.spanbuffer) kq_mem_deallocdebug(e.spanbuffer, ENG3D_FILE, __LINE__);
    e.spanbuffer = nullptr;
    eng3d_freepools(e);
    kq_geom_uninstall();
    e.installed = 0;
    // Clearing the flags also drops the hardware bit. The welding size is not reset, and install
    // does not touch it, so it survives a reinstall.
    e.flags = 0;
    return 0;
}

int kq_eng3d_getflag() { return static_cast<int>(eng3d_global.flags); }

void kq_eng3d_switchtowireframe() { eng3d_setwireframe(true); }
void kq_eng3d_switchtozbuffer() { eng3d_setwireframe(false); }

// Out-of-range bounds are clamped to the screen; a window left empty (a minimum beyond its
// maximum) disables drawing but keeps the bounds as given.
void kq_eng3d_setclipping(int xmin, int xmax, int ymin, int ymax, int far)
{
    kq_teng3d& e = eng3d_global;
    const int width = kq_screen_getsizex(), height = kq_screen_getsizey();
    xmin = std::max(xmin, 0);
    ymin = std::max(ymin, 0);
    if (xmax >= width) xmax = width - 1;
    if (ymax >= height) ymax = height - 1;
    // This test has to sit between the two rounds of clamping. On a screen 640 wide, 700 to 800
    // has become 700 to 639 here and disables drawing; the clamp below then makes it 639 to 639,
    // which would pass as a window one pixel wide.
    if (xmin <= xmax && ymin <= ymax)
        e.flags |= KQ_ENG3D_FLAG_ENABLED;
    else
        e.flags &= ~KQ_ENG3D_FLAG_ENABLED;
    xmax = std::max(xmax, 0);
    ymax = std::max(ymax, 0);
    if (xmin >= width) xmin = width - 1;
    if (ymin >= height) ymin = height - 1;
    // The centre follows the window, so a partial window has its own vanishing point. The
    // inclusive bounds 0 and 639 give 319.
    e.centerx = static_cast<float>((xmin + xmax) >> 1);
    e.centery = static_cast<float>((ymin + ymax) >> 1);
    eng3d_setwindow(e, xmin, xmax, ymin, ymax);
    eng3d_updateprojection(e);
    // Clamped before the shift is derived, so eight steps always suffice. A limit of 100000 gives
    // shift 2, as 65534 is too small and 131068 is enough.
    far = std::clamp(far, 1, KQ_ENG3D_MAXFAR);
    e.bucketshift = eng3d_bucketshift(far);
    eng3d_setfar(e, far);
}

int kq_eng3d_getclippingxmin() { return eng3d_global.clipxmin; }
int kq_eng3d_getclippingxmax() { return eng3d_global.clipxmax; }
int kq_eng3d_getclippingymin() { return eng3d_global.clipymin; }
int kq_eng3d_getclippingymax() { return eng3d_global.clipymax; }
int kq_eng3d_getclippingzmax() { return eng3d_global.farlimit; }

void kq_eng3d_setfov(int angle)
{
    // The projection depends on the clamped angle, so it is recomputed at once.
    eng3d_global.fov = std::clamp(angle, ENG3D_MINFOV, ENG3D_MAXFOV);
    eng3d_updateprojection(eng3d_global);
}

int kq_eng3d_getfov() { return eng3d_global.fov; }

void kq_eng3d_setbackgroundcolor(int r, int g, int b)
{
    eng3d_global.backgroundr = std::clamp(r, 0, 255);
    eng3d_global.backgroundg = std::clamp(g, 0, 255);
    eng3d_global.backgroundb = std::clamp(b, 0, 255);
}

// All three pointers are written without a test, so each has to be valid.
void kq_eng3d_getbackgroundcolor(int* r, int* g, int* b)
{
    *r = eng3d_global.backgroundr;
    *g = eng3d_global.backgroundg;
    *b = eng3d_global.backgroundb;
}

void kq_eng3d_setweldingsize(float size)
{
    // The clamped size is what reaches the system field, as a whole number of 256ths: 1.0 is
    // stored as 256 and the maximum as 65536.
    eng3d_global.weldingsize = std::clamp(size, 0.0f, ENG3D_MAXWELDING);
    kq_field_setnamedkeyint(kq_sys_getfield(), "importer_weldingsize",
                            kq_float_toint(eng3d_global.weldingsize * ENG3D_WELDINGUNIT));
}

float kq_eng3d_getweldingsize() { return eng3d_global.weldingsize; }

int kq_eng3d_updatematerial(kq_tmaterial3d* material, kq_tbitmap* picture, int width, int height)
{
    // The software path works from the material alone; the picture and its size matter only to the
    // driver.
    if (!(eng3d_global.flags & KQ_ENG3D_FLAG_HARDWARE)) return kq_render_updatematerial(material);
    return kq_driver_render3dupdatematerial(material, picture, width, height);
}
