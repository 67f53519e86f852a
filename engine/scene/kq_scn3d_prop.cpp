// The scene's scalar properties: name, flags, key speeds and the animation clock, the camera and
// the status report.
#include <cstdio>

#include "engine/core/kq_console.h"
#include "engine/core/kq_math.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_toolhook.h"
#include "engine/core/kq_types.h"
#include "engine/eng3d/kq_eng3d.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_profile.h"
#include "engine/kernel/kq_progress.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_scn3d_internal.h"

namespace {

// Profile element that kq_scn3d_setcamera fills with the position text; the masked angles go to
// the next constant's element.
constexpr int scn3d_profilepos = 20;
constexpr int scn3d_profileangle = 21;

// The count that puts a track of this speed at the frame; 0 for a stopped track.
int32_t scn3d_frametocount(int frame, int32_t speed)
{
    // A stopped track shows frame 0 at any count, so no count could be worked out for it; the test
    // also keeps the division below from dividing by zero.
    if (speed == 0) return 0;
    // The division truncates, so a frame that is no multiple of the step reads back lower: frame
    // 10 at speed 0x30000 gives 655360 / 196608 = 3, and scn3d_trackframe turns count 3 into frame
    // 9. At 0x8000, frame 10 gives 20 and reads back as 10.
    return static_cast<int32_t>((static_cast<uint32_t>(frame) << 16) / static_cast<uint32_t>(speed));
}

// Keeps the larger of the two, compared as unsigned.
void scn3d_raise(uint32_t* value, int32_t candidate)
{
    if (static_cast<uint32_t>(candidate) > *value) *value = static_cast<uint32_t>(candidate);
}

// The track frame of the count: the product wraps at 32 bits before the shift.
int scn3d_trackframe(int32_t count, int32_t speed)
{
    // Speeds are 16.16 fixed point, 0x10000 being one frame per count: count 3 at 0x8000 is 98304,
    // which shifts down to frame 1. The unsigned product makes the wrap well defined and keeps the
    // result within 0 to 65535.
    return static_cast<int>((static_cast<uint32_t>(count) * static_cast<uint32_t>(speed)) >> 16);
}

}  // namespace

// One status line, the console shown after it.
void scn3d_printvalue(const char* label, const char* value)
{
    // Room for a full object name and its label; snprintf cuts anything longer.
    char line[KQ_OBJ3D_NAMESIZE + 512];
    std::snprintf(line, sizeof line, "%s%s", label, value);
    kq_winbox_printconsol(line);
    kq_toolkithooks.console_showwindow(-1, -1);
}

void scn3d_printnumber(const char* label, int value)
{
    // The longest 32-bit value, -2147483648, takes 12 bytes with its terminator.
    char number[16];
    std::snprintf(number, sizeof number, "%d", value);
    scn3d_printvalue(label, number);
}

char* kq_scn3d_getname(kq_tscn3d* scene) { return scene->name; }
void kq_scn3d_setname(kq_tscn3d* scene, const char* name) { kq_str_copy(scene->name, name); }
int kq_scn3d_getflag(kq_tscn3d* scene) { return static_cast<int>(scene->flags); }
void kq_scn3d_setflag(kq_tscn3d* scene, int flags) { scene->flags = static_cast<uint32_t>(flags); }
// Only the pointer is stored, and the field it replaces is not released here.
void kq_scn3d_setfield(kq_tscn3d* scene, kq_tfield* field) { scene->field = field; }

int kq_scn3d_getcameraspeed(kq_tscn3d* scene) { return scene->cameraspeed; }
int kq_scn3d_getquaternspeed(kq_tscn3d* scene) { return scene->quaternspeed; }
int kq_scn3d_getmorphspeed(kq_tscn3d* scene) { return scene->morphspeed; }
// A new speed leaves the count alone, so the track jumps: at count 100, going from 0x10000 to
// 0x8000 moves it from frame 100 to 50.
void kq_scn3d_setcameraspeed(kq_tscn3d* scene, int speed) { scene->cameraspeed = speed; }
void kq_scn3d_setquaternspeed(kq_tscn3d* scene, int speed) { scene->quaternspeed = speed; }
void kq_scn3d_setmorphspeed(kq_tscn3d* scene, int speed) { scene->morphspeed = speed; }

// The value of the last kq_scn3d_updatenbmaxanim, which has to be called again once keys come or
// go.
int kq_scn3d_getnbmaxanim(kq_tscn3d* scene) { return scene->nbmaxanim; }

// Takes the longest track, not a sum: 30 morph keys, 45 quaternion keys and 40 camera keys give
// 45. With no keys at all it gives 0.
void kq_scn3d_updatenbmaxanim(kq_tscn3d* scene)
{
    if (scene == nullptr) return;
    uint32_t frames = 0;
    for (int i = 0; i < scene->nbobj3d; ++i) {
        scn3d_raise(&frames, scene->obj3d[i].nbmorph);
        scn3d_raise(&frames, scene->obj3d[i].nbquatern);
    }
    if (scene->nbcamera != 0) scn3d_raise(&frames, scene->nbcamera);
    scene->nbmaxanim = static_cast<int32_t>(frames);
}

int kq_scn3d_getcount(kq_tscn3d* scene) { return scene->count; }
void kq_scn3d_setcount(kq_tscn3d* scene, int count) { scene->count = count; }
// The count is a 16.16 clock that wraps, as the frames it gives do.
void kq_scn3d_addcount(kq_tscn3d* scene, int delta) { scene->count = kq_wrap_add(scene->count, delta); }


// The three tracks read one shared count, each through its own speed: at count 60 a speed of
// 0x10000 gives frame 60 and one of 0x8000 gives 30.
int kq_scn3d_getcameracount(kq_tscn3d* scene) { return scn3d_trackframe(scene->count, scene->cameraspeed); }
int kq_scn3d_getquaterncount(kq_tscn3d* scene) { return scn3d_trackframe(scene->count, scene->quaternspeed); }
int kq_scn3d_getmorphcount(kq_tscn3d* scene) { return scn3d_trackframe(scene->count, scene->morphspeed); }

// Moves the shared clock, so the quaternion and morph tracks move with the camera. With a camera
// speed of 0 the count becomes 0 and every track returns to frame 0.
void kq_scn3d_setcameracount(kq_tscn3d* scene, int frame)
{
    scene->count = scn3d_frametocount(frame, scene->cameraspeed);
}

void kq_scn3d_setquaterncount(kq_tscn3d* scene, int frame)
{
    scene->count = scn3d_frametocount(frame, scene->quaternspeed);
}

void kq_scn3d_setmorphcount(kq_tscn3d* scene, int frame)
{
    scene->count = scn3d_frametocount(frame, scene->morphspeed);
}

void kq_scn3d_getcamera(kq_tscn3d* scene, float* x, float* y, float* z)
{
    *x = scene->cameraposx;
    *y = scene->cameraposy;
    *z = scene->cameraposz;
}

// Of the angles the scene keeps only the matrix built here, which is why kq_scn3d_getcamera can
// give back the position alone.
void kq_scn3d_setcamera(kq_tscn3d* scene, float x, float y, float z, int anglex, int angley, int anglez)
{
    scene->cameraposx = x;
    scene->cameraposy = y;
    scene->cameraposz = z;
    // The angles index the sine and cosine tables, so they are masked before the lookups; an angle
    // past the mask or below zero wraps round.
    anglex &= KQ_ENG3D_ANGLEMASK;
    angley &= KQ_ENG3D_ANGLEMASK;
    anglez &= KQ_ENG3D_ANGLEMASK;
    const float sx = kq_eng3d_fsin[anglex], cx = kq_eng3d_fcos[anglex];
    const float sy = kq_eng3d_fsin[angley], cy = kq_eng3d_fcos[angley];
    const float sz = kq_eng3d_fsin[anglez], cz = kq_eng3d_fcos[anglez];
    // With all three angles at 0 the diagonal is -1, 1, -1 and the rest is zero.
    float* m = scene->cameramatrix.m;
    // The products keep this grouping: the world's camera groups them otherwise, and single
    // precision tells the two apart.
    m[0] = -cy * cz;
    m[1] = sz;
    m[2] = -sy * cz;
    m[3] = sy * sx + cx * (cy * sz);
    m[4] = cz * cx;
    m[5] = cx * (sy * sz) - cy * sx;
    m[6] = sx * (-cy * sz) + sy * cx;
    m[7] = -cz * sx;
    m[8] = -cy * cx - sx * (sy * sz);
    // With static geometry on, the driver is given the position and the masked angles, not the
    // matrix.
    if ((ptr_teng3d->flags & KQ_ENG3D_FLAG_STATICGEOM) != 0)
        kq_driver_render3dsetstaticcamera(x, y, z, anglex, angley, anglez);
    char text[64];
    std::snprintf(text, sizeof text, "px=%d py=%d pz=%d", kq_float_toint(x), kq_float_toint(y),
                  kq_float_toint(z));
    kq_profile_setelementstring(scn3d_profilepos, text);
    std::snprintf(text, sizeof text, "ax=%d ay=%d az=%d", anglex, angley, anglez);
    kq_profile_setelementstring(scn3d_profileangle, text);
}

void kq_scn3d_printstatus(kq_tscn3d* scene)
{
    if (scene == nullptr) {
        kq_winbox_printconsol("No scn3d in memory");
        kq_toolkithooks.console_showwindow(-1, -1);
        return;
    }
    kq_winbox_printconsol("");
    kq_winbox_printconsol("Scn3d status");
    kq_winbox_printconsol("------------");
    scn3d_printvalue("Scn3d name:", scene->name);
    scn3d_printnumber("Nb textures:", scene->nbmaterial);
    int faces = 0, triangles = 0, points = 0;
    for (int i = 0; i < scene->nbobj3d; ++i) {
        kq_tobj3d* object = &scene->obj3d[i];
        faces += object->nbface;
        // A face may have more than three corners, so the triangles are counted apart from the
        // faces.
        triangles += kq_obj3d_getnbtriangle(object);
        points += object->nbpoint;
    }
    scn3d_printnumber("Total objects:", scene->nbobj3d);
    scn3d_printnumber("Total faces:", faces);
    scn3d_printnumber("Total triangles:", triangles);
    scn3d_printnumber("Total vertexs:", points);
}
