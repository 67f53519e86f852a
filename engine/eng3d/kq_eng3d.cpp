#include "engine/eng3d/kq_eng3d.h"

namespace {

kq_teng3d eng3d_global;

} // namespace

kq_teng3d* const ptr_teng3d = &eng3d_global;

int kq_eng3d_getflag() { return static_cast<int>(ptr_teng3d->flags); }
int kq_eng3d_getclippingxmin() { return ptr_teng3d->clipxmin; }
int kq_eng3d_getclippingxmax() { return ptr_teng3d->clipxmax; }
int kq_eng3d_getclippingymin() { return ptr_teng3d->clipymin; }
int kq_eng3d_getclippingymax() { return ptr_teng3d->clipymax; }
int kq_eng3d_getclippingzmax() { return ptr_teng3d->farlimit; }
int kq_eng3d_getfov() { return ptr_teng3d->fov; }
