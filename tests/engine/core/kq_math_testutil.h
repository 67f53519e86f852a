// Shared checks of the math tests.
#pragma once

#include "engine/core/kq_math.h"
#include "engine/eng3d/kq_eng3d.h"

#include <gtest/gtest.h>

inline void kq_expect_matrix(const kq_teng3dmatrix& actual, const kq_teng3dmatrix& expected,
                             float tolerance = 1e-5f)
{
    for (int i = 0; i < 9; i++) EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "cell " << i;
}

// The 3D engine's record as at program start, whose values the math library reads.
inline void kq_math_resetengine() { *ptr_teng3d = kq_teng3d{}; }

struct Vec {
    float x, y, z;
};

inline void expect_vec(Vec actual, Vec expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline kq_teng3dmatrix kq_identity()
{
    kq_teng3dmatrix m;
    kq_eng3d_matrixsetidentity(&m);
    return m;
}

// src times the elementary rotation, built through the library's own chaining.
inline kq_teng3dmatrix kq_then(const kq_teng3dmatrix& src, char axis, int angle)
{
    kq_teng3dmatrix dst{};
    if (axis == 'x') kq_eng3d_rotatexmatrix(&src, &dst, angle);
    if (axis == 'y') kq_eng3d_rotateymatrix(&src, &dst, angle);
    if (axis == 'z') kq_eng3d_rotatezmatrix(&src, &dst, angle);
    return dst;
}
