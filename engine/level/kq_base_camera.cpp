// The level's camera: where the world is seen from each frame.
#include "engine/core/kq_math.h"
#include "engine/level/kq_base.h"

// Keeps a level's viewpoint in its record as a position, three integer angles and a sector number.
// The getters answer zeros for a null level. Following a point takes the angles and finds the
// position, while aiming at a target takes the position and finds the angles.
void kq_base_getcamerapos(kq_tbase* base, float* x, float* y, float* z)
{
    *x = base != nullptr ? base->cameraposx : 0.0f;
    *y = base != nullptr ? base->cameraposy : 0.0f;
    *z = base != nullptr ? base->cameraposz : 0.0f;
}

void kq_base_setcamerapos(kq_tbase* base, float x, float y, float z)
{
    if (base == nullptr) return;
    base->cameraposx = x;
    base->cameraposy = y;
    base->cameraposz = z;
}

void kq_base_getcameraang(kq_tbase* base, int* ax, int* ay, int* az)
{
    *ax = base != nullptr ? base->cameraangx : 0;
    *ay = base != nullptr ? base->cameraangy : 0;
    *az = base != nullptr ? base->cameraangz : 0;
}

void kq_base_setcameraang(kq_tbase* base, int ax, int ay, int az)
{
    base->cameraangx = ax;
    base->cameraangy = ay;
    base->cameraangz = az;
}

int kq_base_getcamerasector(kq_tbase* base) { return base != nullptr ? base->camerasector : 0; }

// x, y and z go in as the followed point and come back as the camera's position, so reload them
// before each call.
void kq_base_setcamerafollow(kq_tbase* base, float* x, float* y, float* z, int ax, int ay, int az, float height,
                             float distance)
{
    kq_base_setcameraang(base, ax, ay, az);
    const float a = distance * kq_eng3d_getfsin(ay);
    const float b = -distance * kq_eng3d_getfcos(ay);
    const float cosx = kq_eng3d_getfcos(ax);
    // The camera sits at distance from the point raised by height. With ax and ay 0, the point at
    // the origin, height 2 and distance 10, b is -10 and the camera lands at (0, 2, 10).
    kq_base_setcamerapos(base, *x - a * cosx, *y + height + distance * kq_eng3d_getfsin(ax), *z - b * cosx);
    kq_base_getcamerapos(base, x, y, z);
}

void kq_base_movecamera(kq_tbase* base, float dx, float dy, float dz)
{
    if (base == nullptr) return;
    const float sa = kq_eng3d_getfsin(base->cameraangx), ca = kq_eng3d_getfcos(base->cameraangx);
    const float sb = kq_eng3d_getfsin(base->cameraangy), cb = kq_eng3d_getfcos(base->cameraangy);
    const float sc = kq_eng3d_getfsin(base->cameraangz), cc = kq_eng3d_getfcos(base->cameraangz);
    // The step is turned by the camera's angles, then subtracted: with all angles 0, a dz of 5
    // lowers z by 5.
    base->cameraposx -= dx * cb * cc + dy * (sa * sb * cc + ca * sc) + dz * (sa * sc - ca * sb * cc);
    base->cameraposy -= -dx * cb * sc + dy * (ca * cc - sa * sb * sc) + dz * (sa * cc + ca * sb * sc);
    base->cameraposz -= dx * sb - dy * sa * cb + dz * ca * cb;
}

void kq_base_setcameratarget(kq_tbase* base, float x, float y, float z, float tx, float ty, float tz, int* ax,
                             int* ay, int az)
{
    if (base == nullptr) return;
    kq_base_setcamerapos(base, x, y, z);
    // Two points cannot fix the turn about the line of sight, so az comes from the caller.
    kq_eng3d_vectortoangle(x, y, z, tx, ty, tz, &base->cameraangx, &base->cameraangy);
    base->cameraangz = az;
    *ax = base->cameraangx;
    *ay = base->cameraangy;
}
