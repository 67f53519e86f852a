// A brute-force segment test against a scene's faces, written independently of the engine's
// collision queries (double precision, every triangle of every face), for tests and benchmarks to
// check the engine's octree walks against.
#pragma once

#include <cstdint>

struct kq_tscn3d;

struct KqSegmentHit {
    bool hit = false;
    int32_t obj3d = -1, face = -1;
    double x = 0, y = 0, z = 0;     // the first crossing
    double nx = 0, ny = 0, nz = 0;  // the crossed triangle's unit normal, (B - A) x (C - B)
};

// The first crossing, along the segment from s to e, of a fan triangle of the faces the mask
// selects, on the source points moved by the pivots. Mask 0: objects not hidden, faces not blended;
// another mask: objects whose collision id shares a bit with it, all their faces, and single-sided
// faces only crossed from their front.
KqSegmentHit kq_reference_firstcrossing(const kq_tscn3d* scene, uint32_t mask, const double s[3], const double e[3]);
