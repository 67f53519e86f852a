// Pieces shared by the math library's own files; not part of its interface.
#pragma once

#include "engine/core/kq_math.h"

// Inverts the 3x3 matrix of nine cells at src (rows laid out with the given row stride) into
// the nine cells at dst (same stride); returns false, writing nothing, when the determinant
// vanishes against the size of its own terms. src and dst may be the same cells.
bool kq_math_invert3(const float* src, float* dst, int stride);

// The depth divisor of a camera-space point: depth clamped to at least 1, times the projection
// factor.
float kq_math_depthdivisor(float depth);

// Projects a camera-space point: x and y divided by the depth divisor, z unchanged, and the
// divisor itself written to od.
void kq_math_project(float x, float y, float z, float* ox, float* oy, float* oz, float* od);

// The elementary rotations Rx, Ry and Rz of an angle, written over r.
void kq_math_rotatex(kq_teng3dmatrix* r, int angle);
void kq_math_rotatey(kq_teng3dmatrix* r, int angle);
void kq_math_rotatez(kq_teng3dmatrix* r, int angle);
