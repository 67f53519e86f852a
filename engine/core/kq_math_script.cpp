// Script bindings of the math library, registered in the order of the 3D engine module's lists.
// Bindings whose behaviour differs from the library call (several objects reported, an int result
// in place of a returned pointer, script-only operations) go through small wrappers below.
#include "engine/core/kq_math.h"

#include "engine/core/kq_dsp.h"
#include "engine/script/kq_zad_bind.h"

namespace {

constexpr char kq_bindingsource[] = "kq_eng3d";

// Reports every null object among the arguments; true when none is null.
template <typename... P>
bool kq_math_present(int line, const P*... objects)
{
    bool present = true;
    auto check = [&](const void* object) {
        if (object) return;
        kq_geltools_error(kq_bindingsource, line);
        present = false;
    };
    (check(objects), ...);
    return present;
}

// ---- 3x3 matrices ----

void kq_geng3d_matrixsetidentity(kq_teng3dmatrix* m)
{
    kq_eng3d_matrixsetidentity(m);
}

void kq_geng3d_matrixcopy(const kq_teng3dmatrix* src, kq_teng3dmatrix* dst)
{
    if (kq_math_present(__LINE__, src, dst)) kq_dsp_move(src, dst, sizeof(kq_teng3dmatrix));
}

void kq_geng3d_rotatexmatrix(const kq_teng3dmatrix* src, kq_teng3dmatrix* dst, int angle)
{
    if (kq_math_present(__LINE__, src, dst)) kq_eng3d_rotatexmatrix(src, dst, angle);
}

void kq_geng3d_rotateymatrix(const kq_teng3dmatrix* src, kq_teng3dmatrix* dst, int angle)
{
    if (kq_math_present(__LINE__, src, dst)) kq_eng3d_rotateymatrix(src, dst, angle);
}

void kq_geng3d_rotatezmatrix(const kq_teng3dmatrix* src, kq_teng3dmatrix* dst, int angle)
{
    if (kq_math_present(__LINE__, src, dst)) kq_eng3d_rotatezmatrix(src, dst, angle);
}

void kq_geng3d_mulmatrix(const kq_teng3dmatrix* a, const kq_teng3dmatrix* b, kq_teng3dmatrix* c)
{
    if (kq_math_present(__LINE__, a, b, c)) kq_eng3d_mulmatrix(a, b, c);
}

void kq_geng3d_angletomatrixxzy(kq_teng3dmatrix* m, int ax, int ay, int az)
{
    kq_eng3d_angletomatrixxzy(m, ax, ay, az);
}

void kq_geng3d_angletomatrixyzx(kq_teng3dmatrix* m, int ax, int ay, int az)
{
    kq_eng3d_angletomatrixyzx(m, ax, ay, az);
}

void kq_geng3d_angletomatrixzxy(kq_teng3dmatrix* m, int ax, int ay, int az)
{
    kq_eng3d_angletomatrixzxy(m, ax, ay, az);
}

// ---- Key records ----

void kq_geng3d_quaterngetpos(const kq_teng3dquatern* q, float* x, float* y, float* z)
{
    *x = q->px, *y = q->py, *z = q->pz;
}

void kq_geng3d_mulquatern(kq_teng3dquatern* a, const kq_teng3dquatern* b, kq_teng3dquatern* c)
{
    if (kq_math_present(__LINE__, a, b, c)) kq_eng3d_mulquatern(a, b, c);
}

void kq_geng3d_interpolquatern(const kq_teng3dquatern* a, const kq_teng3dquatern* b,
                               kq_teng3dquatern* c, float t)
{
    if (kq_math_present(__LINE__, a, b, c)) kq_eng3d_interpolquatern(a, b, c, t);
}

void kq_geng3d_interpolquaternposang(kq_teng3dquatern* a, kq_teng3dquatern* b, kq_teng3dquatern* c,
                                     float t)
{
    if (kq_math_present(__LINE__, a, b, c)) kq_eng3d_interpolquaternposang(a, b, c, t);
}

void kq_geng3d_quaterntomatrix(kq_teng3dquatern* q, kq_teng3dmatrix* m)
{
    if (kq_math_present(__LINE__, q, m)) kq_eng3d_quaterntomatrix(q, m);
}

void kq_geng3d_matrixtoquatern(const kq_teng3dmatrix* m, kq_teng3dquatern* q)
{
    if (kq_math_present(__LINE__, m, q)) kq_eng3d_matrixtoquatern(m, q);
}

void kq_geng3d_angletoquatern(kq_teng3dquatern* q, int ax, int ay, int az)
{
    kq_eng3d_angletoquatern(q, ax, ay, az);
}

// ---- 4x4 matrices ----

void kq_geng3d_matrix4setidentity(kq_teng3dmatrix4* m)
{
    kq_eng3d_matrix4setidentity(m);
}

void kq_geng3d_transposmatrix4(kq_teng3dmatrix4* m)
{
    kq_eng3d_transposmatrix4(m);
}

void kq_geng3d_matrix4copy(const kq_teng3dmatrix4* src, kq_teng3dmatrix4* dst)
{
    if (kq_math_present(__LINE__, src, dst)) kq_dsp_move(src, dst, sizeof(kq_teng3dmatrix4));
}

void kq_geng3d_angletomatrix4xzy(kq_teng3dmatrix4* m, int ax, int ay, int az)
{
    kq_eng3d_angletomatrix4xzy(m, ax, ay, az);
}

void kq_geng3d_angletomatrix4yzx(kq_teng3dmatrix4* m, int ax, int ay, int az)
{
    kq_eng3d_angletomatrix4yzx(m, ax, ay, az);
}

void kq_geng3d_angletomatrix4zxy(kq_teng3dmatrix4* m, int ax, int ay, int az)
{
    kq_eng3d_angletomatrix4zxy(m, ax, ay, az);
}

void kq_geng3d_mulmatrix4(const kq_teng3dmatrix4* a, const kq_teng3dmatrix4* b, kq_teng3dmatrix4* c)
{
    if (kq_math_present(__LINE__, a, b)) kq_eng3d_mulmatrix4(a, b, c);
}

void kq_geng3d_quaterntomatrix4(kq_teng3dquatern* q, kq_teng3dmatrix4* m)
{
    kq_eng3d_quaterntomatrix4(q, m);
}

void kq_geng3d_matrix4tomatrix(const kq_teng3dmatrix4* m4, float* x, float* y, float* z,
                               kq_teng3dmatrix* m3)
{
    if (kq_math_present(__LINE__, m4, m3)) kq_eng3d_matrix4tomatrix(m4, x, y, z, m3);
}

void kq_geng3d_matrixtomatrix4(float x, float y, float z, const kq_teng3dmatrix* m3,
                               kq_teng3dmatrix4* m4)
{
    if (kq_math_present(__LINE__, m3, m4)) kq_eng3d_matrixtomatrix4(x, y, z, m3, m4);
}

// ---- Splines ----

// The output is a script buffer of floats, not one variable passed by reference; buffers that are
// missing leave nothing to write.
void kq_geng3d_getspline(int n, const int* positions, const float* values, int total, void* out)
{
    if (positions && values && out)
        kq_eng3d_getspline(n, positions, values, total, static_cast<float*>(out));
}

// ---- Projections ----

void kq_geng3d_projectpointtoplane(float* x, float* y, float* z, float qx, float qy, float qz,
                                   float nx, float ny, float nz)
{
    kq_eng3d_projectpointtoplane(x, y, z, qx, qy, qz, nx, ny, nz);
}

}  // namespace

// The first argument is an object: a null one is reported and nothing else happens.
#define KQ_MATH_BINDOBJECTAS(name, function)                                                       \
    kq_zadbind::make<&function, kq_bindingsource, __LINE__, true, 0,                               \
                     kq_zadbind::kind_of<&function>>(name)

namespace {

const kq_tzadbinding kq_eng3d_mathbindings[] = {
    // Angles and tables
    KQ_ZAD_BIND(kq_eng3d_getfsin),
    KQ_ZAD_BIND(kq_eng3d_getfcos),
    KQ_ZAD_BIND(kq_eng3d_getftan),
    KQ_ZAD_BIND(kq_eng3d_getarcsin),
    KQ_ZAD_BIND(kq_eng3d_getarccos),
    KQ_ZAD_BIND(kq_eng3d_getarctan),
    KQ_ZAD_BIND(kq_eng3d_sqrt),
    KQ_ZAD_BIND(kq_eng3d_fastsqrt),
    KQ_ZAD_BIND(kq_eng3d_fabsolute),
    KQ_ZAD_BIND(kq_eng3d_iabsolute),
    KQ_ZAD_BIND(kq_eng3d_angtodeg),
    KQ_ZAD_BIND(kq_eng3d_degtoang),
    KQ_ZAD_BIND(kq_eng3d_radtoang),
    KQ_ZAD_BIND(kq_eng3d_angtorad),
    KQ_ZAD_BIND(kq_eng3d_degtorad),
    KQ_ZAD_BIND(kq_eng3d_radtodeg),
    KQ_ZAD_BIND(kq_eng3d_fastmodulo),
    KQ_ZAD_BIND(kq_eng3d_convertanimationtofps),
    KQ_ZAD_BIND(kq_eng3d_convertfpstoanimation),
    // 3x3 matrices
    KQ_ZAD_BIND(kq_eng3d_newmatrix),
    KQ_ZAD_BINDOBJECT(kq_eng3d_freematrix),
    KQ_MATH_BINDOBJECTAS("kq_eng3d_matrixsetidentity", kq_geng3d_matrixsetidentity),
    KQ_ZAD_BINDOBJECT(kq_eng3d_invertmatrix),
    KQ_ZAD_BINDOBJECT(kq_eng3d_transposmatrix),
    KQ_ZAD_BINDOBJECT(kq_eng3d_matrixgetcell),
    KQ_ZAD_BINDOBJECT(kq_eng3d_matrixsetcell),
    KQ_ZAD_BINDAS("kq_eng3d_matrixcopy", kq_geng3d_matrixcopy),
    KQ_ZAD_BINDOBJECT(kq_eng3d_setmatrixscale),
    KQ_ZAD_BINDAS("kq_eng3d_rotatexmatrix", kq_geng3d_rotatexmatrix),
    KQ_ZAD_BINDAS("kq_eng3d_rotateymatrix", kq_geng3d_rotateymatrix),
    KQ_ZAD_BINDAS("kq_eng3d_rotatezmatrix", kq_geng3d_rotatezmatrix),
    KQ_ZAD_BINDAS("kq_eng3d_mulmatrix", kq_geng3d_mulmatrix),
    KQ_MATH_BINDOBJECTAS("kq_eng3d_angletomatrixxzy", kq_geng3d_angletomatrixxzy),
    KQ_MATH_BINDOBJECTAS("kq_eng3d_angletomatrixyzx", kq_geng3d_angletomatrixyzx),
    KQ_MATH_BINDOBJECTAS("kq_eng3d_angletomatrixzxy", kq_geng3d_angletomatrixzxy),
    KQ_ZAD_BINDOBJECT(kq_eng3d_matrixtoanglexzy),
    KQ_ZAD_BINDOBJECT(kq_eng3d_matrixtoangleyzx),
    KQ_ZAD_BINDOBJECT(kq_eng3d_matrixtoanglezxy),
    KQ_ZAD_BINDOBJECT(kq_eng3d_transform3d),
    KQ_ZAD_BINDOBJECT(kq_eng3d_transform2d),
    KQ_ZAD_BIND(kq_eng3d_convert3dtoscreen2d),
    KQ_ZAD_BIND(kq_eng3d_convert2d),
    KQ_ZAD_BIND(kq_eng3d_invertconvert2d),
    KQ_ZAD_BIND(kq_eng3d_invertcamera2d),
    KQ_ZAD_BIND(kq_eng3d_fitpos),
    KQ_ZAD_BIND(kq_eng3d_prepinterpolang),
    // Key records
    KQ_ZAD_BIND(kq_eng3d_quaternnew),
    KQ_ZAD_BINDOBJECT(kq_eng3d_quaternfree),
    KQ_MATH_BINDOBJECTAS("kq_eng3d_quaterngetpos", kq_geng3d_quaterngetpos),
    KQ_ZAD_BINDOBJECT(kq_eng3d_quaternsetpos),
    KQ_ZAD_BINDOBJECT(kq_eng3d_quaterngetang),
    KQ_ZAD_BINDOBJECT(kq_eng3d_quaternsetang),
    KQ_ZAD_BINDAS("kq_eng3d_mulquatern", kq_geng3d_mulquatern),
    KQ_ZAD_BINDAS("kq_eng3d_interpolquatern", kq_geng3d_interpolquatern),
    KQ_ZAD_BINDAS("kq_eng3d_interpolquaternposang", kq_geng3d_interpolquaternposang),
    KQ_ZAD_BINDAS("kq_eng3d_quaterntomatrix", kq_geng3d_quaterntomatrix),
    KQ_ZAD_BINDAS("kq_eng3d_matrixtoquatern", kq_geng3d_matrixtoquatern),
    KQ_MATH_BINDOBJECTAS("kq_eng3d_angletoquatern", kq_geng3d_angletoquatern),
    // 4x4 matrices
    KQ_ZAD_BIND(kq_eng3d_newmatrix4),
    KQ_ZAD_BINDOBJECT(kq_eng3d_freematrix4),
    KQ_MATH_BINDOBJECTAS("kq_eng3d_matrix4setidentity", kq_geng3d_matrix4setidentity),
    KQ_MATH_BINDOBJECTAS("kq_eng3d_transposmatrix4", kq_geng3d_transposmatrix4),
    KQ_ZAD_BINDOBJECT(kq_eng3d_invertmatrix4),
    KQ_ZAD_BINDOBJECT(kq_eng3d_matrix4getcell),
    KQ_ZAD_BINDOBJECT(kq_eng3d_matrix4setcell),
    KQ_ZAD_BINDAS("kq_eng3d_matrix4copy", kq_geng3d_matrix4copy),
    KQ_ZAD_BINDOBJECT(kq_eng3d_rotatexmatrix4),
    KQ_ZAD_BINDOBJECT(kq_eng3d_rotateymatrix4),
    KQ_ZAD_BINDOBJECT(kq_eng3d_rotatezmatrix4),
    KQ_ZAD_BINDOBJECT(kq_eng3d_translatematrix4),
    KQ_ZAD_BINDOBJECT(kq_eng3d_setmatrix4pos),
    KQ_ZAD_BINDOBJECT(kq_eng3d_getmatrix4pos),
    KQ_MATH_BINDOBJECTAS("kq_eng3d_angletomatrix4xzy", kq_geng3d_angletomatrix4xzy),
    KQ_MATH_BINDOBJECTAS("kq_eng3d_angletomatrix4yzx", kq_geng3d_angletomatrix4yzx),
    KQ_MATH_BINDOBJECTAS("kq_eng3d_angletomatrix4zxy", kq_geng3d_angletomatrix4zxy),
    KQ_ZAD_BINDOBJECT(kq_eng3d_matrix4toanglexzy),
    KQ_ZAD_BINDOBJECT(kq_eng3d_matrix4toangleyzx),
    KQ_ZAD_BINDOBJECT(kq_eng3d_matrix4toanglezxy),
    KQ_ZAD_BINDOBJECT(kq_eng3d_setmatrix4scale),
    KQ_ZAD_BINDOBJECT(kq_eng3d_matrix4transform3d),
    KQ_ZAD_BINDOBJECT(kq_eng3d_matrix4transform2d),
    KQ_ZAD_BINDAS("kq_eng3d_mulmatrix4", kq_geng3d_mulmatrix4),
    KQ_MATH_BINDOBJECTAS("kq_eng3d_quaterntomatrix4", kq_geng3d_quaterntomatrix4),
    KQ_ZAD_BINDOBJECT(kq_eng3d_matrix4toquatern),
    KQ_ZAD_BINDAS("kq_eng3d_matrix4tomatrix", kq_geng3d_matrix4tomatrix),
    KQ_ZAD_BINDAS("kq_eng3d_matrixtomatrix4", kq_geng3d_matrixtomatrix4),
    // Directions and rotations
    KQ_ZAD_BIND(kq_eng3d_getargument),
    KQ_ZAD_BIND(kq_eng3d_vectortoangle),
    KQ_ZAD_BIND(kq_eng3d_getangdelta),
    KQ_ZAD_BIND(kq_eng3d_normaltoangle),
    KQ_ZAD_BIND(kq_eng3d_getangletovector),
    KQ_ZAD_BIND(kq_eng3d_normalizevector),
    KQ_ZAD_BIND(kq_eng3d_rotatepoint3d),
    KQ_ZAD_BIND(kq_eng3d_getcrossproduct),
    KQ_ZAD_BIND(kq_eng3d_getscalarproduct),
    // Splines, gravity and rebound
    KQ_ZAD_BINDAS("kq_eng3d_getspline", kq_geng3d_getspline),
    KQ_ZAD_BIND(kq_eng3d_getgravity),
    KQ_ZAD_BIND(kq_eng3d_getrebound),
    // Distances and projections
    KQ_ZAD_BIND(kq_eng3d_getdistpoint),
    KQ_ZAD_BIND(kq_eng3d_getdistpointline),
    KQ_ZAD_BIND(kq_eng3d_getdistpointsegment),
    KQ_ZAD_BIND(kq_eng3d_getdistline),
    KQ_ZAD_BIND(kq_eng3d_getdistsegment),
    KQ_ZAD_BIND(kq_eng3d_projectpointtocamera3d),
    KQ_ZAD_BIND(kq_eng3d_projectpointtocamera2d),
    KQ_ZAD_BIND(kq_eng3d_projectpointtosegment),
    KQ_ZAD_BINDAS("kq_eng3d_projectpointtoplane", kq_geng3d_projectpointtoplane),
    KQ_ZAD_BIND(kq_eng3d_projectlinetoplane),
    KQ_ZAD_BIND(kq_eng3d_projectlinetoline),
    KQ_ZAD_BIND(kq_eng3d_projectsegmenttosegment),
    KQ_ZAD_BIND(kq_eng3d_projectlinetoface),
};

}  // namespace

int kq_eng3d_mathginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_eng3d_mathbindings);
    return 0;
}
