// Per-frame object transforms: the sphere test against the view, the morph between two frames, and
// the point and normal transforms, which fill a batch record and leave the vertex work to the
// driver's facade (a platform hook, or the engine's own batch loops).
#include <cstdint>
#include <cstring>

#include "engine/eng3d/kq_eng3d.h"
#include "engine/kernel/kq_driver.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_obj3d_internal.h"
#include "engine/scene/kq_scn3d.h"

namespace {

using obj3d_facadeop = int (*)(kq_tdrivertransform*);

// The work arrays are sized by kq_obj3d_makepointer; points inserted or normals made since would
// make the transforms write past them.
void obj3d_fitwork(kq_tobj3d* object)
{
    if (object->nbpointdst != object->nbpoint || object->nbnormaldst != object->nbnormal)
        kq_obj3d_makepointer(object, object->scene);
}

// The fields every transform shares: the object's camera matrix and position, the engine's view.
kq_tdrivertransform obj3d_record(kq_tobj3d* object, float blend)
{
    kq_tdrivertransform t{};
    t.matrix = &object->matrixdst;
    t.tx = object->posdstx, t.ty = object->posdsty, t.tz = object->posdstz;
    t.centrex = ptr_teng3d->centerx, t.centrey = ptr_teng3d->centery;
    t.mindepth = 1.0f;
    t.factor = ptr_teng3d->projection;
    t.blend = blend;
    return t;
}

// A sprite keeps its orientation: its points are only translated.
void obj3d_transformpoints(kq_tobj3d* object, float blend, obj3d_facadeop rotate, obj3d_facadeop translate)
{
    obj3d_fitwork(object);
    kq_tdrivertransform t = obj3d_record(object, blend);
    t.source = object->pointsrc;
    t.destination = object->pointdst3d;
    t.projected = object->pointdst2d;
    t.count = object->nbpoint;
    ((object->flags & KQ_OBJ3D_SPRITE) != 0 ? translate : rotate)(&t);
}

// A sprite's normals do not turn: they are copied.
void obj3d_transformnormals(kq_tobj3d* object, float blend, obj3d_facadeop rotate)
{
    obj3d_fitwork(object);
    if (object->nbnormal <= 0) return;
    if ((object->flags & KQ_OBJ3D_SPRITE) != 0) {
        std::memcpy(object->normaldst, object->normalsrc, static_cast<size_t>(object->nbnormal) * sizeof(kq_tobj3dpoint));
        return;
    }
    kq_tdrivertransform t = obj3d_record(object, blend);
    t.source = object->normalsrc;
    t.destination = object->normaldst;
    t.count = object->nbnormal;
    rotate(&t);
}

// Whether frame `frame` of cells laid out `stride` apart holds `count` cells.
bool obj3d_framefits(int32_t cells, int32_t frame, int32_t stride, int32_t count)
{
    return static_cast<int64_t>(frame) * stride + count <= cells;
}

// source = frame a + factor (frame b - frame a), frame k starting at cell k x stride.
void obj3d_morpharray(kq_tobj3dpoint* source, kq_tobj3dpoint* frames, int32_t stride, int32_t count, int32_t a,
                      int32_t b, float factor)
{
    kq_tdrivertransform t{};
    t.source = source;
    t.destination = frames + static_cast<ptrdiff_t>(a) * stride;
    t.projected = frames + static_cast<ptrdiff_t>(b) * stride;
    t.count = count;
    t.factor = factor;
    kq_driver_morph3d(&t);
}

// The screen circle of a sphere whose camera-space centre is (x, y) and radius r, seen at `depth`.
struct obj3d_circle {
    float x, y, radius;
};

obj3d_circle obj3d_screencircle(float x, float y, float r, float depth)
{
    const kq_teng3d& e = *ptr_teng3d;
    const float k = 1.0f / ((depth >= 1.0f ? depth : 1.0f) * e.projection);
    return {x * k + e.centerx, y * k + e.centery, (x + r) * k - x * k};
}

} // namespace

void kq_obj3d_rotatepts2d(kq_tobj3d* object)
{
    obj3d_transformpoints(object, 0.0f, kq_driver_rotatepts2d, kq_driver_rotatepts2dfix);
}

void kq_obj3d_rotateblendpts2d(kq_tobj3d* object, float blend)
{
    obj3d_transformpoints(object, blend, kq_driver_rotateblendpts2d, kq_driver_rotateblendpts2dfix);
}

void kq_obj3d_rotatepts3d(kq_tobj3d* object)
{
    obj3d_transformpoints(object, 0.0f, kq_driver_rotatepts3d, kq_driver_rotatepts3dfix);
}

void kq_obj3d_rotateblendpts3d(kq_tobj3d* object, float blend)
{
    obj3d_transformpoints(object, blend, kq_driver_rotateblendpts3d, kq_driver_rotateblendpts3dfix);
}

void kq_obj3d_rotatenormpts(kq_tobj3d* object) { obj3d_transformnormals(object, 0.0f, kq_driver_rotatenorm3d); }

void kq_obj3d_rotateblendnormpts(kq_tobj3d* object, float blend)
{
    obj3d_transformnormals(object, blend, kq_driver_rotateblendnorm3d);
}

void kq_obj3d_morph(kq_tscn3d* scene, kq_tobj3d* object)
{
    const int32_t frames = object->nbmorph;
    if (frames <= 0) return;
    const auto speed = static_cast<uint32_t>(scene->morphspeed);
    const float fraction = static_cast<float>(((static_cast<uint32_t>(scene->count) * speed) >> 8) & 255) / 256.0f;
    // The sequence runs 0-1 .. (n-2)-(n-1), then starts again at 0-1.
    int32_t a = 0, b = 0;
    if (frames >= 2) {
        a = static_cast<int32_t>(((object->count * speed) >> 16) % static_cast<uint32_t>(frames - 1));
        b = a + 1;
    }
    const int32_t stride = object->nbpoint;
    if (obj3d_framefits(object->nbmorphpoint, b, stride, stride))
        obj3d_morpharray(object->pointsrc, object->morphpoint, stride, stride, a, b, fraction);
    if (object->nbnormal > 0 && obj3d_framefits(object->nbmorphnormal, b, stride, object->nbnormal))
        obj3d_morpharray(object->normalsrc, object->morphnormal, stride, object->nbnormal, a, b, fraction);
}

int kq_obj3d_checksphere(kq_tscn3d*, kq_tobj3d* object)
{
    const kq_teng3d& e = *ptr_teng3d;
    const float* m = object->matrixdst.m;
    const float cx = object->spherex, cy = object->spherey, cz = object->spherez, r = object->sphere;
    const float x = ((m[0] * cx + m[1] * cy) + m[2] * cz) + object->posdstx;
    const float y = ((m[3] * cx + m[4] * cy) + m[5] * cz) + object->posdsty;
    const float z = ((m[6] * cx + m[7] * cy) + m[8] * cz) + object->posdstz;

    // Culling uses the circle seen at the sphere's mid depth.
    const float middepth = z + r / 2.0f;
    const obj3d_circle middle = obj3d_screencircle(x, y, r, middepth);
    int zlimit = object->zlimit;
    if ((object->flags & KQ_OBJ3D_LOD) != 0) {
        if (zlimit <= KQ_OBJ3D_MINZLIMIT) zlimit = 16384;
        if (middle.radius < 4.0f) return -1;
    }
    if (zlimit > KQ_OBJ3D_MINZLIMIT && middepth > static_cast<float>(zlimit)) return -1;

    object->flags &= ~(KQ_OBJ3D_CROSSX | KQ_OBJ3D_CROSSY | KQ_OBJ3D_CROSSZ);
    if (z + r <= 1.0f) return -1;
    if (z - r <= 1.0f) object->flags |= KQ_OBJ3D_CROSSZ;
    const float far = static_cast<float>(e.farlimit);
    if (z - r >= far) return -1;
    if (z + r >= far) object->flags |= KQ_OBJ3D_CROSSZ;

    const float right = e.fclipxmax - 1.0f, bottom = e.fclipymax - 1.0f;
    if (middle.x + middle.radius < e.fclipxmin || middle.x - middle.radius > right) return -1;
    if (middle.y + middle.radius < e.fclipymin || middle.y - middle.radius > bottom) return -1;

    // The clip flags use the larger circle of the near side, so that whatever may cross an edge is
    // clipped.
    const obj3d_circle near = obj3d_screencircle(x, y, r, z - r);
    if (near.x - near.radius < e.fclipxmin || near.x + near.radius > right) object->flags |= KQ_OBJ3D_CROSSX;
    if (near.y - near.radius < e.fclipymin || near.y + near.radius > bottom) object->flags |= KQ_OBJ3D_CROSSY;
    return 0;
}
