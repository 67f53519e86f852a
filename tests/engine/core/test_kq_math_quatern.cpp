/*
 * Checks the key records, which hold a position and a rotation: conversion to and from 3x3
 * matrices, building from angles, the product, the two blends and the accessors. Rotations are
 * compared by component or through the matrix they produce. Several tests also preload the fields
 * a call should leave alone and check them afterwards.
 */
#include "engine/core/kq_math.h"

#include "tests/engine/core/kq_math_testutil.h"

#include <gtest/gtest.h>

namespace {

struct Rotation {
    float x, y, z, w;
};

void expect_rotation(const kq_teng3dquatern& q, Rotation r, float tolerance = 1e-5f)
{
    EXPECT_NEAR(q.qx, r.x, tolerance);
    EXPECT_NEAR(q.qy, r.y, tolerance);
    EXPECT_NEAR(q.qz, r.z, tolerance);
    EXPECT_NEAR(q.qw, r.w, tolerance);
}

kq_teng3dmatrix matrix_of(kq_teng3dquatern q)
{
    kq_teng3dmatrix m;
    kq_eng3d_quaterntomatrix(&q, &m);
    return m;
}

}  // namespace

TEST(MathQuatern, ZeroAndUnitRotationsGiveTheIdentity)
{
    // A rotation of all zeros has no direction, yet it converts to the identity, just as the unit
    // rotation does.
    kq_expect_matrix(matrix_of(kq_teng3dquatern{}), kq_identity(), 0);
    kq_expect_matrix(matrix_of({1, 2, 3, 0, 0, 0, 1}), kq_identity(), 0);
}

TEST(MathQuatern, MatrixToQuaternPicksItsBranchAndKeepsThePosition)
{
    struct Case { kq_teng3dmatrix m; Rotation r; };
    // The first matrix has trace 3. The others are half turns about x, y and z with trace -1, so
    // in each a different component is the largest and comes out as exactly 1.
    const Case cases[] = {
        {{{1, 0, 0, 0, 1, 0, 0, 0, 1}}, {0, 0, 0, 1}},
        {{{1, 0, 0, 0, -1, 0, 0, 0, -1}}, {1, 0, 0, 0}},
        {{{-1, 0, 0, 0, 1, 0, 0, 0, -1}}, {0, 1, 0, 0}},
        {{{-1, 0, 0, 0, -1, 0, 0, 0, 1}}, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        kq_teng3dquatern q = {7, 8, 9, 5, 5, 5, 5};
        kq_eng3d_matrixtoquatern(&c.m, &q);
        expect_rotation(q, c.r, 0);
        EXPECT_EQ(q.px, 7);
        EXPECT_EQ(q.py, 8);
        EXPECT_EQ(q.pz, 9);
    }
}

TEST(MathQuatern, MatrixRoundTripGivesTheInverseRotationInEveryBranch)
{
    // Small turns keep the trace positive; near half turns make x, y or z the largest cell.
    const int angles[][3] = {{300, -200, 100}, {3800, 0, 0}, {0, 3800, 0}, {0, 0, 3800}};
    for (const auto& a : angles) {
        kq_teng3dquatern q{}, back{};
        kq_eng3d_angletoquatern(&q, a[0], a[1], a[2]);
        kq_teng3dmatrix m = matrix_of(q);
        kq_eng3d_matrixtoquatern(&m, &back);
        // A quaternion and its negative describe the same turn, so the expected values take the
        // sign that makes both w agree. The negated x, y and z are the inverse rotation. An angle
        // of 3800 is about 167 degrees, which makes the trace negative.
        float sign = back.qw * q.qw >= 0 ? 1.0f : -1.0f;
        expect_rotation(back, {-q.qx * sign, -q.qy * sign, -q.qz * sign, q.qw * sign}, 1e-4f);
    }
}

TEST(MathQuatern, ProductMatrixIsTheSecondTimesTheFirst)
{
    kq_teng3dquatern a{}, b{}, c = {1, 2, 3, 0, 0, 0, 0};
    kq_eng3d_angletoquatern(&a, 1024, 0, 0);
    kq_eng3d_angletoquatern(&b, 0, 1024, 0);
    // The return value is the first factor, not the result.
    EXPECT_EQ(kq_eng3d_mulquatern(&a, &b, &c), &a);
    EXPECT_EQ(c.px, 1);  // the position is not touched
    kq_teng3dmatrix rx = kq_then(kq_identity(), 'x', 1024), ry = kq_then(kq_identity(), 'y', 1024);
    kq_teng3dmatrix expected;
    kq_eng3d_mulmatrix(&rx, &ry, &expected);
    kq_expect_matrix(matrix_of(c), expected);
    kq_teng3dquatern before = c;
    // With a factor missing, the result keeps its earlier value.
    kq_eng3d_mulquatern(&a, nullptr, &c);
    EXPECT_EQ(c.qw, before.qw);
}

TEST(MathQuatern, EulerQuaternTurnsLikeZThenYThenX)
{
    kq_teng3dquatern q{};
    kq_eng3d_angletoquatern(&q, 600, -1000, 1400);
    // The calls nest from the inside out, so z is applied first and x last.
    kq_teng3dmatrix expected = kq_then(kq_then(kq_then(kq_identity(), 'z', 1400), 'y', -1000), 'x', 600);
    kq_expect_matrix(matrix_of(q), expected, 2e-5f);

    kq_eng3d_angletoquatern(&q, 0, 0, 0);
    expect_rotation(q, {0, 0, 0, 1}, 0);
    kq_eng3d_angletoquatern(&q, 1, 0, 0);  // an odd angle loses its half step
    expect_rotation(q, {0, 0, 0, 1}, 0);
}

TEST(MathQuatern, BlendIsComponentwiseAndNotNormalised)
{
    kq_teng3dquatern a = {0, 0, 0, 0, 0, 0, 1}, b = {10, 20, 30, 1, 0, 0, 0}, c{};
    kq_eng3d_interpolquatern(&a, &b, &c, 0.5f);
    EXPECT_EQ(c.px, 5);
    EXPECT_EQ(c.pz, 15);
    // The blend of two unit rotations has length 0.707 here, so a caller that needs a unit
    // rotation must normalise it.
    expect_rotation(c, {0.5f, 0, 0, 0.5f}, 0);
}

TEST(MathQuatern, AngleBlendTakesTheShortWayAndRewritesBothKeys)
{
    kq_teng3dquatern a = {0, 0, 0, 100, -3.7f, 0, 11}, b = {4, 8, 12, 8100, 4100.9f, 0, 22};
    kq_teng3dquatern c = {0, 0, 0, 0, 0, 0, 99};
    // Here qx, qy and qz are angles. From 100 to 8100 is more than half a turn, so the first key
    // is raised to 8292 and a quarter of the way gives 8292 - 48 = 8244. For qy, -3.7 and 4100.9
    // are first cut to -3 and 4100; they lie 4103 apart, so -3 becomes 8189. The field qw of the
    // result is not written.
    kq_eng3d_interpolquaternposang(&a, &b, &c, 0.25f);
    EXPECT_EQ(a.qx, 8292);
    EXPECT_EQ(b.qx, 8100);
    EXPECT_EQ(c.qx, 8244);
    EXPECT_EQ(a.qy, 8189);
    EXPECT_EQ(b.qy, 4100);
    EXPECT_FLOAT_EQ(c.qy, 8189 + 0.25f * (4100 - 8189));
    EXPECT_EQ(c.px, 1);
    EXPECT_EQ(c.pz, 3);
    EXPECT_EQ(c.qw, 99);
}

TEST(MathQuatern, PositionAndRotationAccessors)
{
    kq_teng3dquatern q{};
    kq_eng3d_quaternsetpos(&q, 1, 2, 3);
    kq_eng3d_quaternsetang(&q, 4, 5, 6, 7);
    float x = 0, y = 0, z = 0, w = 0;
    kq_eng3d_quaterngetang(&q, &x, &y, &z, &w);
    EXPECT_EQ(q.px + q.py + q.pz, 6);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(w, 7);
    // A null record leaves the outputs as they were.
    kq_eng3d_quaterngetang(nullptr, &x, &y, &z, &w);
    EXPECT_EQ(x, 4);
}
