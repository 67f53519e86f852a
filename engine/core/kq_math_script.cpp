// Script bindings of the math library, registered in the order of the 3D engine module's list.
// Bindings whose behaviour differs from the library call (several objects reported, an int result
// in place of a returned pointer, script-only operations) go through small wrappers below.
#include "engine/core/kq_math.h"

#include "engine/core/kq_dsp.h"
#include "engine/script/kq_zad_bind.h"

#include <type_traits>

namespace {

constexpr char kq_bindingsource[] = "kq_eng3d";

// Reports a null matrix or record; true when it is there.
bool kq_math_present(const void* object)
{
    if (!object) kq_geltools_error(kq_bindingsource, __LINE__);
    return object != nullptr;
}

template <typename A>
bool kq_math_presentargument(A argument)
{
    if constexpr (std::is_pointer_v<A> && std::is_class_v<std::remove_pointer_t<A>>)
        return kq_math_present(argument);
    else
        return true;
}

// Bindings that report every null matrix or record among their arguments and then do nothing.
template <auto Function>
struct kq_math_checkrecords;
template <typename R, typename... A, R (*Function)(A...)>
struct kq_math_checkrecords<Function> {
    static void call(A... arguments)
    {
        // Every argument is checked, so that each null one is reported, not only the first.
        const int missing = (0 + ... + !kq_math_presentargument(arguments));
        if (missing == 0) Function(arguments...);
    }
};

// Bindings of kind int over library functions that return their matrix or record: the result is
// dropped and the script gets 0.
template <auto Function>
struct kq_math_dropresult;
template <typename R, typename... A, R (*Function)(A...)>
struct kq_math_dropresult<Function> {
    static void call(A... arguments) { Function(arguments...); }
};

// Script-only copy of a whole matrix.
template <typename T>
void kq_math_copy(const T* src, T* dst)
{
    kq_dsp_move(src, dst, sizeof(T));
}

// ---- Key records ----

void kq_geng3d_quaterngetpos(const kq_teng3dquatern* q, float* x, float* y, float* z)
{
    *x = q->px, *y = q->py, *z = q->pz;
}

// ---- 4x4 matrices ----

// A null product matrix is not reported: the product then does nothing.
void kq_geng3d_mulmatrix4(const kq_teng3dmatrix4* a, const kq_teng3dmatrix4* b, kq_teng3dmatrix4* c)
{
    const bool present = kq_math_present(a);
    if (kq_math_present(b) && present) kq_eng3d_mulmatrix4(a, b, c);
}

// The output is a script buffer of floats, not one variable passed by reference; buffers that are
// missing leave nothing to write.
void kq_geng3d_getspline(int n, const int* positions, const float* values, int total, void* out)
{
    if (positions && values && out)
        kq_eng3d_getspline(n, positions, values, total, static_cast<float*>(out));
}

const kq_tzadbinding kq_eng3d_mathbindings[] = {
    // Angles and tables
    KQ_ZAD_BIND(kq_eng3d_getarctan),
    KQ_ZAD_BIND(kq_eng3d_getfcos),
    KQ_ZAD_BIND(kq_eng3d_getfsin),
    KQ_ZAD_BIND(kq_eng3d_getftan),
    KQ_ZAD_BIND(kq_eng3d_getarccos),
    KQ_ZAD_BIND(kq_eng3d_getarcsin),
    KQ_ZAD_BIND(kq_eng3d_fastmodulo),
    KQ_ZAD_BIND(kq_eng3d_sqrt),
    KQ_ZAD_BIND(kq_eng3d_fastsqrt),
    KQ_ZAD_BIND(kq_eng3d_fabsolute),
    KQ_ZAD_BIND(kq_eng3d_iabsolute),
    KQ_ZAD_BIND(kq_eng3d_angtodeg),
    KQ_ZAD_BIND(kq_eng3d_degtoang),
    KQ_ZAD_BIND(kq_eng3d_angtorad),
    KQ_ZAD_BIND(kq_eng3d_radtoang),
    KQ_ZAD_BIND(kq_eng3d_degtorad),
    KQ_ZAD_BIND(kq_eng3d_radtodeg),
    KQ_ZAD_BIND(kq_eng3d_convertanimationtofps),
    KQ_ZAD_BIND(kq_eng3d_convertfpstoanimation),
    // 3x3 matrices
    KQ_ZAD_BIND(kq_eng3d_newmatrix),
    KQ_ZAD_BINDOBJECTAS("kq_eng3d_matrixsetidentity", kq_math_dropresult<kq_eng3d_matrixsetidentity>::call),
    KQ_ZAD_BINDOBJECT(kq_eng3d_freematrix),
    KQ_ZAD_BINDOBJECT(kq_eng3d_matrixgetcell),
    KQ_ZAD_BINDOBJECT(kq_eng3d_matrixsetcell),
    KQ_ZAD_BINDAS("kq_eng3d_matrixcopy", kq_math_checkrecords<kq_math_copy<kq_teng3dmatrix>>::call),
    KQ_ZAD_BINDAS("kq_eng3d_rotatexmatrix", kq_math_checkrecords<kq_eng3d_rotatexmatrix>::call),
    KQ_ZAD_BINDAS("kq_eng3d_rotateymatrix", kq_math_checkrecords<kq_eng3d_rotateymatrix>::call),
    KQ_ZAD_BINDAS("kq_eng3d_rotatezmatrix", kq_math_checkrecords<kq_eng3d_rotatezmatrix>::call),
    KQ_ZAD_BINDOBJECTAS("kq_eng3d_angletomatrixxzy", kq_math_dropresult<kq_eng3d_angletomatrixxzy>::call),
    KQ_ZAD_BINDOBJECTAS("kq_eng3d_angletomatrixyzx", kq_math_dropresult<kq_eng3d_angletomatrixyzx>::call),
    KQ_ZAD_BINDOBJECTAS("kq_eng3d_angletomatrixzxy", kq_math_dropresult<kq_eng3d_angletomatrixzxy>::call),
    KQ_ZAD_BINDOBJECT(kq_eng3d_matrixtoanglexzy),
    KQ_ZAD_BINDOBJECT(kq_eng3d_matrixtoangleyzx),
    KQ_ZAD_BINDOBJECT(kq_eng3d_matrixtoanglezxy),
    KQ_ZAD_BINDOBJECT(kq_eng3d_setmatrixscale),
    KQ_ZAD_BINDOBJECT(kq_eng3d_transform2d),
    KQ_ZAD_BINDOBJECT(kq_eng3d_transform3d),
    KQ_ZAD_BIND(kq_eng3d_convert3dtoscreen2d),
    KQ_ZAD_BIND(kq_eng3d_convert2d),
    KQ_ZAD_BIND(kq_eng3d_invertconvert2d),
    KQ_ZAD_BIND(kq_eng3d_invertcamera2d),
    KQ_ZAD_BIND(kq_eng3d_fitpos),
    KQ_ZAD_BIND(kq_eng3d_prepinterpolang),
    KQ_ZAD_BINDAS("kq_eng3d_mulmatrix", kq_math_checkrecords<kq_eng3d_mulmatrix>::call),
    KQ_ZAD_BINDOBJECT(kq_eng3d_transposmatrix),
    KQ_ZAD_BINDOBJECT(kq_eng3d_invertmatrix),
    // Key records
    KQ_ZAD_BIND(kq_eng3d_quaternnew),
    KQ_ZAD_BINDOBJECT(kq_eng3d_quaternfree),
    KQ_ZAD_BINDOBJECTAS("kq_eng3d_quaterngetpos", kq_geng3d_quaterngetpos),
    KQ_ZAD_BINDOBJECT(kq_eng3d_quaternsetpos),
    KQ_ZAD_BINDOBJECT(kq_eng3d_quaterngetang),
    KQ_ZAD_BINDOBJECT(kq_eng3d_quaternsetang),
    KQ_ZAD_BINDAS("kq_eng3d_mulquatern", kq_math_checkrecords<kq_eng3d_mulquatern>::call),
    KQ_ZAD_BINDAS("kq_eng3d_interpolquatern", kq_math_checkrecords<kq_eng3d_interpolquatern>::call),
    KQ_ZAD_BINDAS("kq_eng3d_interpolquaternposang", kq_math_checkrecords<kq_eng3d_interpolquaternposang>::call),
    KQ_ZAD_BINDAS("kq_eng3d_quaterntomatrix", kq_math_checkrecords<kq_eng3d_quaterntomatrix>::call),
    KQ_ZAD_BINDAS("kq_eng3d_matrixtoquatern", kq_math_checkrecords<kq_eng3d_matrixtoquatern>::call),
    KQ_ZAD_BINDOBJECTAS("kq_eng3d_angletoquatern", kq_math_dropresult<kq_eng3d_angletoquatern>::call),
    // 4x4 matrices
    KQ_ZAD_BIND(kq_eng3d_newmatrix4),
    KQ_ZAD_BINDOBJECTAS("kq_eng3d_matrix4setidentity", kq_math_dropresult<kq_eng3d_matrix4setidentity>::call),
    KQ_ZAD_BINDOBJECT(kq_eng3d_freematrix4),
    KQ_ZAD_BINDOBJECT(kq_eng3d_matrix4getcell),
    KQ_ZAD_BINDOBJECT(kq_eng3d_matrix4setcell),
    KQ_ZAD_BINDAS("kq_eng3d_matrix4copy", kq_math_checkrecords<kq_math_copy<kq_teng3dmatrix4>>::call),
    KQ_ZAD_BINDOBJECT(kq_eng3d_rotatexmatrix4),
    KQ_ZAD_BINDOBJECT(kq_eng3d_rotateymatrix4),
    KQ_ZAD_BINDOBJECT(kq_eng3d_rotatezmatrix4),
    KQ_ZAD_BINDOBJECT(kq_eng3d_translatematrix4),
    KQ_ZAD_BINDOBJECT(kq_eng3d_setmatrix4pos),
    KQ_ZAD_BINDOBJECT(kq_eng3d_getmatrix4pos),
    KQ_ZAD_BINDOBJECTAS("kq_eng3d_angletomatrix4xzy", kq_math_dropresult<kq_eng3d_angletomatrix4xzy>::call),
    KQ_ZAD_BINDOBJECTAS("kq_eng3d_angletomatrix4yzx", kq_math_dropresult<kq_eng3d_angletomatrix4yzx>::call),
    KQ_ZAD_BINDOBJECTAS("kq_eng3d_angletomatrix4zxy", kq_math_dropresult<kq_eng3d_angletomatrix4zxy>::call),
    KQ_ZAD_BINDOBJECT(kq_eng3d_matrix4toanglexzy),
    KQ_ZAD_BINDOBJECT(kq_eng3d_matrix4toangleyzx),
    KQ_ZAD_BINDOBJECT(kq_eng3d_matrix4toanglezxy),
    KQ_ZAD_BINDOBJECT(kq_eng3d_setmatrix4scale),
    KQ_ZAD_BINDOBJECT(kq_eng3d_matrix4transform2d),
    KQ_ZAD_BINDOBJECT(kq_eng3d_matrix4transform3d),
    KQ_ZAD_BINDAS("kq_eng3d_mulmatrix4", kq_geng3d_mulmatrix4),
    KQ_ZAD_BINDOBJECTAS("kq_eng3d_transposmatrix4", kq_math_dropresult<kq_eng3d_transposmatrix4>::call),
    KQ_ZAD_BINDOBJECT(kq_eng3d_invertmatrix4),
    KQ_ZAD_BINDOBJECTAS("kq_eng3d_quaterntomatrix4", kq_math_dropresult<kq_eng3d_quaterntomatrix4>::call),
    KQ_ZAD_BINDOBJECT(kq_eng3d_matrix4toquatern),
    KQ_ZAD_BINDAS("kq_eng3d_matrix4tomatrix", kq_math_checkrecords<kq_eng3d_matrix4tomatrix>::call),
    KQ_ZAD_BINDAS("kq_eng3d_matrixtomatrix4", kq_math_checkrecords<kq_eng3d_matrixtomatrix4>::call),
    // Directions, rotations, splines, gravity and rebound
    KQ_ZAD_BIND(kq_eng3d_getargument),
    KQ_ZAD_BIND(kq_eng3d_getangdelta),
    KQ_ZAD_BIND(kq_eng3d_vectortoangle),
    KQ_ZAD_BIND(kq_eng3d_normaltoangle),
    KQ_ZAD_BIND(kq_eng3d_getangletovector),
    KQ_ZAD_BIND(kq_eng3d_normalizevector),
    KQ_ZAD_BIND(kq_eng3d_rotatepoint3d),
    KQ_ZAD_BINDAS("kq_eng3d_getspline", kq_geng3d_getspline),
    KQ_ZAD_BIND(kq_eng3d_getgravity),
    KQ_ZAD_BIND(kq_eng3d_getrebound),
    // Distances, projections and products
    KQ_ZAD_BIND(kq_eng3d_getdistpoint),
    KQ_ZAD_BIND(kq_eng3d_getdistpointline),
    KQ_ZAD_BIND(kq_eng3d_getdistpointsegment),
    KQ_ZAD_BIND(kq_eng3d_getdistline),
    KQ_ZAD_BIND(kq_eng3d_getdistsegment),
    KQ_ZAD_BIND(kq_eng3d_projectpointtocamera3d),
    KQ_ZAD_BIND(kq_eng3d_projectpointtocamera2d),
    KQ_ZAD_BIND(kq_eng3d_projectpointtosegment),
    KQ_ZAD_BINDAS("kq_eng3d_projectpointtoplane", kq_math_dropresult<kq_eng3d_projectpointtoplane>::call),
    KQ_ZAD_BIND(kq_eng3d_projectlinetoline),
    KQ_ZAD_BIND(kq_eng3d_projectsegmenttosegment),
    KQ_ZAD_BIND(kq_eng3d_projectlinetoplane),
    KQ_ZAD_BIND(kq_eng3d_projectlinetoface),
    KQ_ZAD_BIND(kq_eng3d_getcrossproduct),
    KQ_ZAD_BIND(kq_eng3d_getscalarproduct),
};

}  // namespace

int kq_eng3d_mathginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_eng3d_mathbindings);
    return 0;
}
