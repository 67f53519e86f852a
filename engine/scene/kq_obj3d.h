// The object record of a 3D scene, its faces and its face corners. Only the fields that the
// engine reads so far are here; the scene module adds the rest in record order.
#pragma once

#include <cstdint>

#include "engine/core/kq_math.h"

// Bits of kq_tobj3d::flags read so far.
enum : uint32_t {
    KQ_OBJ3D_FLAG_HIDDEN = 0x2,
    KQ_OBJ3D_FLAG_DISPLAYED = 0x8000,       // drawn this frame
    KQ_OBJ3D_FLAG_DYNAMICLIGHTSET = 0x10000, // light colours changed this frame
    KQ_OBJ3D_FLAG_DYNAMICUVSET = 0x20000,    // texture coordinates changed this frame
    KQ_OBJ3D_FLAG_STATICGEOM = 0x40000,      // part of the scene's static hardware geometry
    KQ_OBJ3D_FLAG_DYNAMICGEOM = 0x80000,     // part of the scene's dynamic hardware geometry
};

struct kq_tobj3dpoint {
    float x, y, z;
};

// A face's corners are the consecutive corner records first .. first + count - 1.
struct kq_tobj3dface {
    uint16_t nbpointface;    // corner count, at least 3
    int32_t firstpointface;  // index of the first corner record
    uint8_t color[4][4] = {}; // per channel: alpha, red, green, blue
};

struct kq_tobj3dpointface {
    uint32_t point;  // index of the corner's point in the object's point arrays
    uint8_t colorsrc[4] = {}; // baked colour: alpha, red, green, blue
    uint8_t colordst[4] = {}; // lit colour of the current frame, same order
    float u[4] = {};          // texture coordinates per channel; 256 spans the texture once
    float v[4] = {};
};

struct kq_tobj3d {
    float posx, posy, posz;  // pivot: the object's position in its scene
    int32_t nbpoint;
    kq_tobj3dpoint* pointsrc;  // source points, relative to the pivot
    int32_t nbface;
    kq_tobj3dface* face;
    int32_t nbpointface;
    kq_tobj3dpointface* pointface;
    uint32_t flags = 0;
    float posdstx = 0, posdsty = 0, posdstz = 0; // camera-space position of the current frame
    kq_tobj3dpoint* pointdst = nullptr;          // camera-space points of the current frame, nbpoint of them
    kq_teng3dmatrix matrix = {};                 // camera matrix of the current frame
};

// Flags (0 for a null object).
int kq_obj3d_ishided(const kq_tobj3d* object);
int kq_obj3d_isdisplay(const kq_tobj3d* object);
int kq_obj3d_isdynamiclightset(const kq_tobj3d* object);
int kq_obj3d_isdynamicuvset(const kq_tobj3d* object);
int kq_obj3d_isstaticgeom(const kq_tobj3d* object);
int kq_obj3d_isdynamicgeom(const kq_tobj3d* object);
// The camera matrix of the current frame; null for a null object.
kq_teng3dmatrix* kq_obj3d_getmatrix(kq_tobj3d* object);
// The camera-space position of the current frame; the outputs are left alone for a null object.
void kq_obj3d_getposdst(const kq_tobj3d* object, float* x, float* y, float* z);
