#include "engine/scene/kq_obj3d.h"

namespace {

int obj3d_flag(const kq_tobj3d* object, uint32_t flag) { return object && (object->flags & flag) ? 1 : 0; }

} // namespace

int kq_obj3d_ishided(const kq_tobj3d* object) { return obj3d_flag(object, KQ_OBJ3D_FLAG_HIDDEN); }
int kq_obj3d_isdisplay(const kq_tobj3d* object) { return obj3d_flag(object, KQ_OBJ3D_FLAG_DISPLAYED); }
int kq_obj3d_isdynamiclightset(const kq_tobj3d* object) { return obj3d_flag(object, KQ_OBJ3D_FLAG_DYNAMICLIGHTSET); }
int kq_obj3d_isdynamicuvset(const kq_tobj3d* object) { return obj3d_flag(object, KQ_OBJ3D_FLAG_DYNAMICUVSET); }
int kq_obj3d_isstaticgeom(const kq_tobj3d* object) { return obj3d_flag(object, KQ_OBJ3D_FLAG_STATICGEOM); }
int kq_obj3d_isdynamicgeom(const kq_tobj3d* object) { return obj3d_flag(object, KQ_OBJ3D_FLAG_DYNAMICGEOM); }

kq_teng3dmatrix* kq_obj3d_getmatrix(kq_tobj3d* object) { return object ? &object->matrix : nullptr; }

void kq_obj3d_getposdst(const kq_tobj3d* object, float* x, float* y, float* z)
{
    if (!object) return;
    *x = object->posdstx;
    *y = object->posdsty;
    *z = object->posdstz;
}
