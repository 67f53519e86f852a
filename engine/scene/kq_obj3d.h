// The object record of a 3D scene, its faces and its face corners. Only the fields that the
// engine reads so far are here; the scene module adds the rest in record order.
#pragma once

#include <cstdint>

struct kq_tobj3dpoint {
    float x, y, z;
};

// A face's corners are the consecutive corner records first .. first + count - 1.
struct kq_tobj3dface {
    uint16_t nbpointface;    // corner count, at least 3
    int32_t firstpointface;  // index of the first corner record
};

struct kq_tobj3dpointface {
    uint32_t point;  // index of the corner's point in the object's point arrays
};

struct kq_tobj3d {
    float posx, posy, posz;  // pivot: the object's position in its scene
    int32_t nbpoint;
    kq_tobj3dpoint* pointsrc;  // source points, relative to the pivot
    int32_t nbface;
    kq_tobj3dface* face;
    int32_t nbpointface;
    kq_tobj3dpointface* pointface;
};
