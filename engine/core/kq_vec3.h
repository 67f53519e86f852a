// Three-float vectors for the geometric code: sums, differences, scaling, dot and cross products in
// single precision, in the written order.
#pragma once

struct kq_tvec {
    float x, y, z;
};

inline kq_tvec operator+(kq_tvec a, kq_tvec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline kq_tvec operator-(kq_tvec a, kq_tvec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline kq_tvec operator*(float k, kq_tvec a) { return {k * a.x, k * a.y, k * a.z}; }

inline float kq_math_dot(kq_tvec a, kq_tvec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline kq_tvec kq_math_cross(kq_tvec u, kq_tvec v)
{
    return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}

inline kq_tvec kq_math_read(const float* x, const float* y, const float* z) { return {*x, *y, *z}; }

inline void kq_math_write(kq_tvec v, float* x, float* y, float* z) { *x = v.x, *y = v.y, *z = v.z; }
