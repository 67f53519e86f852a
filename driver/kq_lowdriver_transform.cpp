// Batch point transforms: the console has no unit of its own for them, so the record goes back
// unchanged to the 3D engine's transforms.
#include "driver/kq_lowdriver.h"
#include "engine/eng3d/kq_eng3d.h"

namespace {

// The transform is a template argument rather than a run-time pointer, so each entry point below
// gets its own instance, bound to one engine function when compiled. A new transform must have
// this exact signature, taking the record and returning nothing.
template <void (*Transform)(kq_tdrivertransform*)>
int lowdriver_forward(kq_tdrivertransform* transform)
{
    // The engine function returns nothing, so no failure can be seen here and the 0 below is the
    // answer whatever the record holds.
    Transform(transform);
    return 0;
}

} // namespace

// These wrappers give the void engine transforms the int result of a driver entry point; each must
// name its own counterpart, since all share one signature and the compiler would accept a
// mismatch.
int kq_lowdriver_rotatepts2d(kq_tdrivertransform* t) { return lowdriver_forward<kq_eng3d::rotatepts2d>(t); }
int kq_lowdriver_rotateblendpts2d(kq_tdrivertransform* t) { return lowdriver_forward<kq_eng3d::rotateblendpts2d>(t); }
int kq_lowdriver_rotatepts2dfix(kq_tdrivertransform* t) { return lowdriver_forward<kq_eng3d::rotatepts2dfix>(t); }
int kq_lowdriver_rotateblendpts2dfix(kq_tdrivertransform* t) { return lowdriver_forward<kq_eng3d::rotateblendpts2dfix>(t); }
int kq_lowdriver_rotatepts3d(kq_tdrivertransform* t) { return lowdriver_forward<kq_eng3d::rotatepts3d>(t); }
int kq_lowdriver_rotatepts3dfix(kq_tdrivertransform* t) { return lowdriver_forward<kq_eng3d::rotatepts3dfix>(t); }
int kq_lowdriver_rotateblendpts3d(kq_tdrivertransform* t) { return lowdriver_forward<kq_eng3d::rotateblendpts3d>(t); }
int kq_lowdriver_rotateblendpts3dfix(kq_tdrivertransform* t) { return lowdriver_forward<kq_eng3d::rotateblendpts3dfix>(t); }
int kq_lowdriver_rotatenorm3d(kq_tdrivertransform* t) { return lowdriver_forward<kq_eng3d::rotatenorm3d>(t); }
int kq_lowdriver_rotateblendnorm3d(kq_tdrivertransform* t) { return lowdriver_forward<kq_eng3d::rotateblendnorm3d>(t); }
int kq_lowdriver_morph3d(kq_tdrivertransform* t) { return lowdriver_forward<kq_eng3d::morph3d>(t); }
