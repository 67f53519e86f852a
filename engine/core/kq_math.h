// The engine's math library: the 8192-step angle and its tables, 3x3 and 4x4 matrices, key
// records with quaternions, directions, splines and geometric queries. The functions keep the
// 3D engine module's names (kq_eng3d_*); single precision throughout, sums in the written order.
#pragma once

#include "engine/core/kq_types.h"
#include "platform/hostsse.h"

// ---- Angle unit and tables --------------------------------------------------------------------

// 8192 steps to a full turn; lookups reduce with KQ_ENG3D_ANGLEMASK.
constexpr int KQ_ENG3D_FULLTURN = 8192;
constexpr int KQ_ENG3D_HALFTURN = 4096;
constexpr int KQ_ENG3D_QUARTERTURN = 2048;
constexpr int KQ_ENG3D_ANGLEMASK = 0x1FFF;
// 2 pi in single precision: the constant of every radian conversion.
constexpr float KQ_ENG3D_TWOPI = 6.2831855f;

constexpr int KQ_ENG3D_TANSIZE = 4096;
constexpr int KQ_ENG3D_ARCSINSIZE = 4097;
constexpr int KQ_ENG3D_ARCTAN1SIZE = 2049;
constexpr int KQ_ENG3D_ARCTAN2SIZE = 961;
constexpr int KQ_ENG3D_ARCTAN3SIZE = 257;

// Filled once at start-up, before any other static initialiser of the program runs; never
// written afterwards.
extern float kq_eng3d_fsin[KQ_ENG3D_FULLTURN];
extern float kq_eng3d_fcos[KQ_ENG3D_FULLTURN];
extern float kq_eng3d_ftan[KQ_ENG3D_TANSIZE];
extern int kq_eng3d_arcsin[KQ_ENG3D_ARCSINSIZE];
extern int kq_eng3d_arccos[KQ_ENG3D_ARCSINSIZE];
extern int kq_eng3d_arctan1[KQ_ENG3D_ARCTAN1SIZE];
extern int kq_eng3d_arctan2[KQ_ENG3D_ARCTAN2SIZE];
extern int kq_eng3d_arctan3[KQ_ENG3D_ARCTAN3SIZE];

// ---- What the math library reads of the 3D engine -------------------------------------------

using kq_eng3d_floatop = float (*)(float);

// A view of the values the math library reads in the 3D engine's record (engine/eng3d): the
// engine keeps them through its clipping, field-of-view and welding setters and fills the two
// square-root slots at its install; the math library only reads them, except that an empty slot
// is filled on first use.
struct kq_teng3dmathstate {
    float& projection;  // 2 tan(fov/2) / clipping window height
    int& clipxmin;      // clipping window, inclusive pixels
    int& clipxmax;
    int& clipymin;
    int& clipymax;
    float& centerx;     // projection centre
    float& centery;
    float& weldingsize; // 0..256
    kq_eng3d_floatop& sqrtslot;
    kq_eng3d_floatop& fastsqrtslot;
};

extern const kq_teng3dmathstate kq_eng3d_mathstate;

// The operations a square-root slot takes: the driver's dispatch when a plug-in registered its
// own root, else the low driver's.
kq_eng3d_floatop kq_eng3d_sqrtoperation();
kq_eng3d_floatop kq_eng3d_fastsqrtoperation();

// ---- Angle functions --------------------------------------------------------------------------

float kq_eng3d_getfsin(int angle);
float kq_eng3d_getfcos(int angle);
float kq_eng3d_getftan(int angle);
int kq_eng3d_getarcsin(float v);
int kq_eng3d_getarccos(float v);
int kq_eng3d_getarctan(float v);
float kq_eng3d_sqrt(float x);
float kq_eng3d_fastsqrt(float x);
float kq_eng3d_fabsolute(float x);
int kq_eng3d_iabsolute(int x);
float kq_eng3d_angtodeg(int angle);
int kq_eng3d_degtoang(float degrees);
int kq_eng3d_radtoang(float radians);

// Without library twins before; the script functions and other modules share them.
float kq_eng3d_angtorad(int angle);
float kq_eng3d_degtorad(float degrees);
float kq_eng3d_radtodeg(float radians);
float kq_eng3d_fastmodulo(float a, float b);
int kq_eng3d_convertanimationtofps(int rate);
int kq_eng3d_convertfpstoanimation(int fps);

// ---- 3x3 matrices -----------------------------------------------------------------------------

// Row order, cell 3*r + c; turns a point taken as a column vector.
struct kq_teng3dmatrix {
    float m[9];
};

kq_teng3dmatrix* kq_eng3d_newmatrix();
void kq_eng3d_freematrix(kq_teng3dmatrix* matrix);
kq_teng3dmatrix* kq_eng3d_matrixsetidentity(kq_teng3dmatrix* m);
float kq_eng3d_matrixgetcell(const kq_teng3dmatrix* m, int cell);
void kq_eng3d_matrixsetcell(kq_teng3dmatrix* m, int cell, float value);
void kq_eng3d_rotatexmatrix(const kq_teng3dmatrix* src, kq_teng3dmatrix* dst, int angle);
void kq_eng3d_rotateymatrix(const kq_teng3dmatrix* src, kq_teng3dmatrix* dst, int angle);
void kq_eng3d_rotatezmatrix(const kq_teng3dmatrix* src, kq_teng3dmatrix* dst, int angle);
// c = b times a; c must differ from a and b.
void kq_eng3d_mulmatrix(const kq_teng3dmatrix* a, const kq_teng3dmatrix* b, kq_teng3dmatrix* c);
kq_teng3dmatrix* kq_eng3d_angletomatrixxzy(kq_teng3dmatrix* m, int ax, int ay, int az);
kq_teng3dmatrix* kq_eng3d_angletomatrixyzx(kq_teng3dmatrix* m, int ax, int ay, int az);
kq_teng3dmatrix* kq_eng3d_angletomatrixzxy(kq_teng3dmatrix* m, int ax, int ay, int az);
void kq_eng3d_matrixtoanglexzy(const kq_teng3dmatrix* m, int* ax, int* ay, int* az);
void kq_eng3d_matrixtoangleyzx(const kq_teng3dmatrix* m, int* ax, int* ay, int* az);
void kq_eng3d_matrixtoanglezxy(const kq_teng3dmatrix* m, int* ax, int* ay, int* az);
// Inline, so that loops of single points run without a call each and vectorise.
inline void kq_eng3d_transform3d(const kq_teng3dmatrix* m, float x, float y, float z, float* ox, float* oy,
                                 float* oz)
{
    if (!m) return;
    const float* c = m->m;
    *ox = (c[0] * x + c[1] * y) + c[2] * z;
    *oy = (c[3] * x + c[4] * y) + c[5] * z;
    *oz = (c[6] * x + c[7] * y) + c[8] * z;
}
void kq_eng3d_transform2d(const kq_teng3dmatrix* m, float x, float y, float z, float* ox, float* oy,
                          float* oz, float* od);
void kq_eng3d_invertmatrix(kq_teng3dmatrix* m);
void kq_eng3d_invertcamera2d(float camx, float camy, float camz, int ax, int ay, int az, float* sx,
                             float* sy, float* depth);
void kq_eng3d_prepinterpolang(int* a, int* b);

// Without library twins before; the script functions share them.
void kq_eng3d_transposmatrix(kq_teng3dmatrix* m);
void kq_eng3d_setmatrixscale(kq_teng3dmatrix* m, float sx, float sy, float sz);
void kq_eng3d_convert3dtoscreen2d(float camx, float camy, float camz, const kq_teng3dmatrix* m,
                                  float* px, float* py, float* pz);
void kq_eng3d_convert2d(float* x, float* y, float z);
void kq_eng3d_invertconvert2d(float* x, float* y, float z);
// The third angle is taken and not used.
void kq_eng3d_fitpos(float x, float y, float z, int ax, int ay, int az, float distance, float* ox,
                     float* oy, float* oz);

// ---- Key records and quaternions --------------------------------------------------------------

// Position x, y, z, then the rotation quaternion x, y, z, w: seven packed floats, also stored
// inside other modules' key arrays.
struct kq_teng3dquatern {
    float px, py, pz;
    float qx, qy, qz, qw;
};
static_assert(sizeof(kq_teng3dquatern) == 28, "a key record is seven packed floats");

kq_teng3dquatern* kq_eng3d_quaternnew();
void kq_eng3d_quaternfree(kq_teng3dquatern* q);
void kq_eng3d_quaternsetpos(kq_teng3dquatern* q, float x, float y, float z);
void kq_eng3d_quaterngetang(const kq_teng3dquatern* q, float* x, float* y, float* z, float* w);
void kq_eng3d_quaternsetang(kq_teng3dquatern* q, float x, float y, float z, float w);
kq_teng3dquatern* kq_eng3d_mulquatern(kq_teng3dquatern* a, const kq_teng3dquatern* b,
                                      kq_teng3dquatern* c);
void kq_eng3d_interpolquatern(const kq_teng3dquatern* a, const kq_teng3dquatern* b,
                              kq_teng3dquatern* c, float t);
void kq_eng3d_interpolquaternposang(kq_teng3dquatern* a, kq_teng3dquatern* b, kq_teng3dquatern* c,
                                    float t);
kq_teng3dquatern* kq_eng3d_quaterntomatrix(kq_teng3dquatern* q, kq_teng3dmatrix* m);
void kq_eng3d_matrixtoquatern(const kq_teng3dmatrix* m, kq_teng3dquatern* q);
kq_teng3dquatern* kq_eng3d_angletoquatern(kq_teng3dquatern* q, int ax, int ay, int az);

// ---- Directions and rotations -----------------------------------------------------------------

int kq_eng3d_getargument(float x, float y);
void kq_eng3d_vectortoangle(float x1, float y1, float z1, float x2, float y2, float z2, int* pitch,
                            int* heading);
void kq_eng3d_normaltoangle(float nx, float ny, float nz, int* anglex, int angley, int* anglez);
void kq_eng3d_normalizevector(float* x, float* y, float* z);
void kq_eng3d_rotatepoint3d(float x, float y, float z, int anglex, int angley, int anglez, float* rx,
                            float* ry, float* rz);
void kq_eng3d_getcrossproduct(float x1, float y1, float z1, float x2, float y2, float z2, float x3,
                              float y3, float z3, float* nx, float* ny, float* nz);
float kq_eng3d_getscalarproduct(float x1, float y1, float z1, float x2, float y2, float z2);

// Without library twins before; the script functions share them.
void kq_eng3d_getangdelta(float x1, float y1, float z1, float x2, float y2, float z2, int* pitch,
                          int* heading);
void kq_eng3d_getangletovector(int pitch, int heading, float* x, float* y, float* z);

// ---- 4x4 matrices -----------------------------------------------------------------------------

// Row order, cell 4*r + c; filled as an affine matrix: a 3x3 R in the upper-left, the translation
// in cells 12 to 14 (a row), 0 in cells 3, 7 and 11, 1 in cell 15.
struct kq_teng3dmatrix4 {
    float m[16];
};
// The translation's cells.
constexpr int KQ_MATRIX4_TX = 12, KQ_MATRIX4_TY = 13, KQ_MATRIX4_TZ = 14;

kq_teng3dmatrix4* kq_eng3d_matrix4setidentity(kq_teng3dmatrix4* m);
void kq_eng3d_rotatexmatrix4(const kq_teng3dmatrix4* src, kq_teng3dmatrix4* dst, int angle);
void kq_eng3d_rotateymatrix4(const kq_teng3dmatrix4* src, kq_teng3dmatrix4* dst, int angle);
void kq_eng3d_rotatezmatrix4(const kq_teng3dmatrix4* src, kq_teng3dmatrix4* dst, int angle);
void kq_eng3d_translatematrix4(const kq_teng3dmatrix4* src, kq_teng3dmatrix4* dst, float x, float y,
                               float z);
// c = b times a over all 16 cells; c must differ from a and b.
void kq_eng3d_mulmatrix4(const kq_teng3dmatrix4* a, const kq_teng3dmatrix4* b, kq_teng3dmatrix4* c);
kq_teng3dmatrix4* kq_eng3d_angletomatrix4xzy(kq_teng3dmatrix4* m, int ax, int ay, int az);
kq_teng3dmatrix4* kq_eng3d_angletomatrix4yzx(kq_teng3dmatrix4* m, int ax, int ay, int az);
kq_teng3dmatrix4* kq_eng3d_angletomatrix4zxy(kq_teng3dmatrix4* m, int ax, int ay, int az);
void kq_eng3d_matrix4toanglexzy(const kq_teng3dmatrix4* m, int* ax, int* ay, int* az);
void kq_eng3d_matrix4toangleyzx(const kq_teng3dmatrix4* m, int* ax, int* ay, int* az);
void kq_eng3d_matrix4toanglezxy(const kq_teng3dmatrix4* m, int* ax, int* ay, int* az);
void kq_eng3d_setmatrix4scale(kq_teng3dmatrix4* m, float sx, float sy, float sz);
kq_teng3dmatrix4* kq_eng3d_transposmatrix4(kq_teng3dmatrix4* m);
void kq_eng3d_invertmatrix4(kq_teng3dmatrix4* m);
kq_teng3dquatern* kq_eng3d_quaterntomatrix4(kq_teng3dquatern* q, kq_teng3dmatrix4* m);
void kq_eng3d_matrix4toquatern(const kq_teng3dmatrix4* m, kq_teng3dquatern* q);
void kq_eng3d_matrix4tomatrix(const kq_teng3dmatrix4* m4, float* x, float* y, float* z,
                              kq_teng3dmatrix* m3);
void kq_eng3d_matrixtomatrix4(float x, float y, float z, const kq_teng3dmatrix* m3,
                              kq_teng3dmatrix4* m4);

// Without library twins before; the script functions share them. A new matrix is all zeros.
kq_teng3dmatrix4* kq_eng3d_newmatrix4();
void kq_eng3d_freematrix4(kq_teng3dmatrix4* matrix);
float kq_eng3d_matrix4getcell(const kq_teng3dmatrix4* m, int cell);
void kq_eng3d_matrix4setcell(kq_teng3dmatrix4* m, int cell, float value);
void kq_eng3d_setmatrix4pos(kq_teng3dmatrix4* m, float x, float y, float z);
void kq_eng3d_getmatrix4pos(const kq_teng3dmatrix4* m, float* x, float* y, float* z);
// Turned by the rows of R, then moved: output k is T[k] + ((R[k][0] x + R[k][1] y) + R[k][2] z).
// Inline, as the 3x3 form: called once a point, the call would cost as much as the work. The
// matrix is read whole in four vector loads before any output is written (the outputs may lie
// anywhere, even in the matrix, so the compiler reloads it for every point): each row times the
// point in one multiply, the three rows' products regrouped so that lane k holds output k's three
// products, then the same sums in the same order as one output at a time (the same bits).
inline void kq_eng3d_matrix4transform3d(const kq_teng3dmatrix4* m, float x, float y, float z, float* ox,
                                        float* oy, float* oz)
{
    if (!m) return;
    const float* c = m->m;
    const __m128 point = _mm_movelh_ps(_mm_unpacklo_ps(_mm_set_ss(x), _mm_set_ss(y)), _mm_set_ss(z));
    const __m128 row0 = _mm_mul_ps(_mm_loadu_ps(c), point), row1 = _mm_mul_ps(_mm_loadu_ps(c + 4), point);
    const __m128 row2 = _mm_mul_ps(_mm_loadu_ps(c + 8), point);
    const __m128 low = _mm_unpacklo_ps(row0, row1), high = _mm_unpackhi_ps(row0, row1);
    const __m128 xs = _mm_movelh_ps(low, row2);
    const __m128 ys = _mm_shuffle_ps(low, row2, _MM_SHUFFLE(1, 1, 3, 2));
    const __m128 zs = _mm_shuffle_ps(high, row2, _MM_SHUFFLE(2, 2, 1, 0));
    const __m128 out = _mm_add_ps(_mm_loadu_ps(c + KQ_MATRIX4_TX), _mm_add_ps(_mm_add_ps(xs, ys), zs));
    _mm_store_ss(ox, out);
    _mm_store_ss(oy, _mm_shuffle_ps(out, out, _MM_SHUFFLE(1, 1, 1, 1)));
    _mm_store_ss(oz, _mm_movehl_ps(out, out));
}
void kq_eng3d_matrix4transform2d(const kq_teng3dmatrix4* m, float x, float y, float z, float* ox,
                                 float* oy, float* oz, float* od);

// ---- Splines, gravity and rebound -------------------------------------------------------------

// Coefficients of the cubic through n >= 2 values at unit spacing with zero end slopes: for
// i = 1..n-1, S_i(s) = y[i] + a[i] s + b[i] s^2 + c[i] s^3 for s in -1..0.
void kq_eng3d_getsplinecoef(int n, const float* y, float* a, float* b, float* c);
// Samples the spline through n keys (positions non-decreasing) into out[0..max(total, last
// position) - 1].
void kq_eng3d_getspline(int n, const int* positions, const float* values, int total, float* out);
// start - speed t + gravity t^2 at the counter's value t; the counter then advances by step.
float kq_eng3d_getgravity(float start, float speed, int* counter, float gravity, int step);
// Mirrors the vector in the plane of normal n (a true reflection for a unit normal only).
void kq_eng3d_getrebound(float* x, float* y, float* z, float nx, float ny, float nz);

// ---- Distances and projections ----------------------------------------------------------------

struct kq_tobj3d;

float kq_eng3d_getdistpoint(float x1, float y1, float z1, float x2, float y2, float z2);
float kq_eng3d_getdistpointsegment(float px, float py, float pz, float ax, float ay, float az,
                                   float bx, float by, float bz);
float kq_eng3d_getdistline(float p1x, float p1y, float p1z, float p2x, float p2y, float p2z,
                           float q1x, float q1y, float q1z, float q2x, float q2y, float q2z);
float kq_eng3d_getdistsegment(float p1x, float p1y, float p1z, float p2x, float p2y, float p2z,
                              float q1x, float q1y, float q1z, float q2x, float q2y, float q2z);
void kq_eng3d_projectpointtocamera3d(float cx, float cy, float cz, const kq_teng3dmatrix* matrix,
                                     float* x, float* y, float* z);
void kq_eng3d_projectpointtocamera2d(float cx, float cy, float cz, const kq_teng3dmatrix* matrix,
                                     float* x, float* y, float* z);
float kq_eng3d_projectpointtosegment(float* x, float* y, float* z, float ax, float ay, float az,
                                     float bx, float by, float bz);
float kq_eng3d_projectpointtoplane(float* x, float* y, float* z, float qx, float qy, float qz,
                                   float nx, float ny, float nz);
float kq_eng3d_projectlinetoplane(float ax, float ay, float az, float* bx, float* by, float* bz,
                                  float qx, float qy, float qz, float nx, float ny, float nz);
void kq_eng3d_projectlinetoline(float p1x, float p1y, float p1z, float* p2x, float* p2y, float* p2z,
                                float q1x, float q1y, float q1z, float* q2x, float* q2y,
                                float* q2z);
void kq_eng3d_projectsegmenttosegment(float p1x, float p1y, float p1z, float* p2x, float* p2y,
                                      float* p2z, float q1x, float q1y, float q1z, float* q2x,
                                      float* q2y, float* q2z);
int kq_eng3d_projectlinetoface(float ax, float ay, float az, float bx, float by, float bz, float* x,
                               float* y, float* z, const kq_tobj3d* object, int reserved);

// Without a library twin before; the script function shares it.
float kq_eng3d_getdistpointline(float px, float py, float pz, float ax, float ay, float az,
                                float bx, float by, float bz);

// ---- Script functions -------------------------------------------------------------------------

struct kq_tgel;

// Registers the math library's script functions into the program; the 3D engine module's
// installer kq_eng3d_ginstall calls it among its own registrations.
int kq_eng3d_mathginstall(kq_tgel* gel);
