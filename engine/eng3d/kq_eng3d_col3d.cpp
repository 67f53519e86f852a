// The last collision result: written by the collision tests of worlds, event boxes, levels and
// scenes, read and written by scripts; the engine clears it at install and never reads it.
#include "engine/eng3d/kq_eng3d.h"

namespace {

kq_teng3dcol3dinfo eng3d_col3dinfo;

} // namespace

kq_teng3dcol3dinfo* const ptr_teng3dcol3dinfo = &eng3d_col3dinfo;

int kq_eng3d_getcol3dtype() { return eng3d_col3dinfo.type; }
void kq_eng3d_setcol3dtype(int type) { eng3d_col3dinfo.type = type; }
int kq_eng3d_getcol3dactor() { return eng3d_col3dinfo.actor; }
void kq_eng3d_setcol3dactor(int actor) { eng3d_col3dinfo.actor = actor; }
int kq_eng3d_getcol3deventbox() { return eng3d_col3dinfo.eventbox; }
void kq_eng3d_setcol3deventbox(int eventbox) { eng3d_col3dinfo.eventbox = eventbox; }
int kq_eng3d_getcol3dsector() { return eng3d_col3dinfo.sector; }
void kq_eng3d_setcol3dsector(int sector) { eng3d_col3dinfo.sector = sector; }
int kq_eng3d_getcol3dobj3d() { return eng3d_col3dinfo.obj3d; }
void kq_eng3d_setcol3dobj3d(int obj3d) { eng3d_col3dinfo.obj3d = obj3d; }
int kq_eng3d_getcol3dface() { return eng3d_col3dinfo.face; }
void kq_eng3d_setcol3dface(int face) { eng3d_col3dinfo.face = face; }

int kq_eng3d_getcol3dpos(float* x, float* y, float* z)
{
    *x = eng3d_col3dinfo.posx, *y = eng3d_col3dinfo.posy, *z = eng3d_col3dinfo.posz;
    return 0;
}

void kq_eng3d_setcol3dpos(float x, float y, float z)
{
    eng3d_col3dinfo.posx = x, eng3d_col3dinfo.posy = y, eng3d_col3dinfo.posz = z;
}

int kq_eng3d_getcol3dnorm(float* x, float* y, float* z)
{
    *x = eng3d_col3dinfo.normx, *y = eng3d_col3dinfo.normy, *z = eng3d_col3dinfo.normz;
    return 0;
}

void kq_eng3d_setcol3dnorm(float x, float y, float z)
{
    eng3d_col3dinfo.normx = x, eng3d_col3dinfo.normy = y, eng3d_col3dinfo.normz = z;
}
