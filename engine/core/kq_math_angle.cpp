// Table lookups, inverse trigonometry, square roots and the angle, degree, radian and animation
// rate conversions.
#include "engine/core/kq_math.h"

namespace {

// The arc sine and arc cosine are steep at both ends: there the lookup interpolates with a
// 16-bit fraction between neighbouring entries.
constexpr int ARCFLATFIRST = 464;
constexpr int ARCFLATLAST = 3632;
constexpr int ARCLAST = 4096;

int kq_math_arclookup(const int* table, float v)
{
    if (!(v >= -1.0f)) v = -1.0f;  // not-a-number too: it must not reach the index
    if (v > 1.0f) v = 1.0f;
    float u = 2048.0f * v + 2048.0f;
    int i = kq_float_toint(u);
    if ((i >= ARCFLATFIRST && i <= ARCFLATLAST) || i == ARCLAST) return table[i];
    int fraction = kq_float_toint(65536.0f * u) - i * 65536;
    if (fraction == 0) return table[i];
    return table[i] + ((fraction * (table[i + 1] - table[i])) >> 16);
}

}  // namespace

float kq_eng3d_getfsin(int angle)
{
    return kq_eng3d_fsin[angle & KQ_ENG3D_ANGLEMASK];
}

float kq_eng3d_getfcos(int angle)
{
    return kq_eng3d_fcos[angle & KQ_ENG3D_ANGLEMASK];
}

float kq_eng3d_getftan(int angle)
{
    return kq_eng3d_ftan[(angle + KQ_ENG3D_QUARTERTURN) & (KQ_ENG3D_TANSIZE - 1)];
}

int kq_eng3d_getarcsin(float v)
{
    return kq_math_arclookup(kq_eng3d_arcsin, v);
}

int kq_eng3d_getarccos(float v)
{
    return kq_math_arclookup(kq_eng3d_arccos, v);
}

int kq_eng3d_getarctan(float v)
{
    bool negative = v < 0.0f;
    if (negative) v = -v;
    int angle = 2047;  // also for not-a-number, which fails every comparison
    if (v <= 1.0f)
        angle = kq_eng3d_arctan1[kq_float_toint(2048.0f * v)];
    else if (v <= 16.0f)
        angle = kq_eng3d_arctan2[kq_float_toint(64.0f * (v - 1.0f))];
    else if (v <= 1024.0f)
        angle = kq_eng3d_arctan3[kq_float_toint((v - 16.0f) / 4.0f)];
    return negative ? -angle : angle;
}

float kq_eng3d_fabsolute(float x)
{
    return x < 0.0f ? -x : x;
}

int kq_eng3d_iabsolute(int x)
{
    int sign = x >> 31;
    return static_cast<int>((static_cast<unsigned>(x) ^ static_cast<unsigned>(sign)) -
                            static_cast<unsigned>(sign));
}

float kq_eng3d_angtodeg(int angle)
{
    return 360.0f * static_cast<float>(angle & KQ_ENG3D_ANGLEMASK) / 8192.0f;
}

int kq_eng3d_degtoang(float degrees)
{
    return kq_float_toint(8192.0f * degrees / 360.0f);
}

int kq_eng3d_radtoang(float radians)
{
    return kq_float_toint(8192.0f * radians / KQ_ENG3D_TWOPI);
}

float kq_eng3d_angtorad(int angle)
{
    return KQ_ENG3D_TWOPI * static_cast<float>(angle & KQ_ENG3D_ANGLEMASK) / 8192.0f;
}

float kq_eng3d_degtorad(float degrees)
{
    return KQ_ENG3D_TWOPI * degrees / 360.0f;
}

float kq_eng3d_radtodeg(float radians)
{
    return 360.0f * radians / KQ_ENG3D_TWOPI;
}

// The remainder on a grid of 1/65536 of b, floored; exact while |a/b| < 32768.
float kq_eng3d_fastmodulo(float a, float b)
{
    if (b == 0.0f) return 0.0f;
    int quotient = kq_float_toint(a * (65536.0f / b));
    return (b / 65536.0f) * static_cast<float>(quotient & 0xFFFF);
}

// The rate is 16.16 fixed point per millisecond; both conversions wrap in 32 bits.
int kq_eng3d_convertanimationtofps(int rate)
{
    return static_cast<int>(static_cast<unsigned>(rate) * 1000u) >> 16;
}

int kq_eng3d_convertfpstoanimation(int fps)
{
    return static_cast<int>(static_cast<unsigned>(fps) << 16) / 1000;
}
