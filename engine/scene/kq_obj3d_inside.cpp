// Normals on demand at a face corner and of a whole face, and the tests whether a point or segment
// lies inside the solid an object's faces enclose.
//
// Faces left with fewer than three corners have no plane: they add no normal and no inside test.
#include "engine/core/kq_math.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_obj3d_internal.h"

namespace {

// What a degenerate face or corner answers.
constexpr kq_tobj3dpoint OBJ3D_NONORMAL = {0.0f, -0.9999f, 0.0f};

void obj3d_writepoint(float* x, float* y, float* z, const kq_tobj3dpoint& p)
{
    *x = p.x, *y = p.y, *z = p.z;
}

// The sum of the unit normals of the fan triangles next to every corner of the face that uses the
// point, and their number added to *count.
void obj3d_addpointfans(const kq_tobj3d* object, const kq_tobj3dface& face, uint32_t point, kq_tobj3dpoint* sum,
                        int* count)
{
    const kq_tobj3dpoint a = obj3d_cornerpoint(object, object->pointsrc, face, 0);
    for (int m = 0; m < face.nbpointface; ++m) {
        if (object->pointface[face.firstpointface + m].point != point) continue;
        *count += obj3d_cornerfans(face.nbpointface, m, [&](int t) {
            const kq_tobj3dpoint n = obj3d_unitnormal(a, obj3d_cornerpoint(object, object->pointsrc, face, t - 1),
                                                      obj3d_cornerpoint(object, object->pointsrc, face, t));
            sum->x += n.x, sum->y += n.y, sum->z += n.z;
        });
    }
}

kq_tobj3dpoint obj3d_cornernormal(const kq_tobj3d* object, int f, int k)
{
    const kq_tobj3dface& face = object->face[f];
    const uint32_t point = object->pointface[face.firstpointface + k].point;
    if (point < static_cast<uint32_t>(object->nbnormal)) return object->normalsrc[point];
    kq_tobj3dpoint sum = {0.0f, 0.0f, 0.0f};
    int count = 0;
    // Lit and mapped objects share their vertices: the normal is smoothed over every face.
    const bool shared = (object->flags & KQ_OBJ3D_SHAREDVERTEXMASK) != 0;
    for (int g = shared ? 0 : f; g <= (shared ? object->nbface - 1 : f); ++g)
        if (obj3d_usableface(object, object->face[g])) obj3d_addpointfans(object, object->face[g], point, &sum, &count);
    return obj3d_meannormal(sum, count, OBJ3D_NONORMAL);
}

bool obj3d_validcorner(const kq_tobj3d* object, int face, int corner)
{
    return obj3d_validface(object, face) && corner >= 0 && corner < object->face[face].nbpointface &&
           obj3d_validcorners(object, object->face[face]);
}

struct tsegment {
    kq_tobj3dpoint p0, p1;
};

// The inside test on the given points (the source points with the pivot, or the frame's camera
// points as they are) around the sphere centre in the same space.
int obj3d_inside(const kq_tobj3d* object, const kq_tobj3dpoint* points, int32_t nbpoints, bool pivot,
                 const kq_tobj3dpoint& centre, int samples, const tsegment& s)
{
    if (kq_eng3d_getdistpointsegment(centre.x, centre.y, centre.z, s.p0.x, s.p0.y, s.p0.z, s.p1.x, s.p1.y, s.p1.z) >
        object->sphere)
        return 0;
    bool inside0 = true, inside1 = true, insidesamples = true;
    const float step = samples > 0 ? 1.0f / static_cast<float>(samples + 1) : 0.0f;
    const kq_tobj3dpoint delta = {step * (s.p1.x - s.p0.x), step * (s.p1.y - s.p0.y), step * (s.p1.z - s.p0.z)};
    for (int f = 0; f < object->nbface; ++f) {
        const kq_tobj3dface& face = object->face[f];
        if (!obj3d_usableface(object, face) || points == nullptr) continue;
        bool reachable = true;
        for (int k = 0; k < 3; ++k)
            reachable &= object->pointface[face.firstpointface + k].point < static_cast<uint32_t>(nbpoints);
        if (!reachable) continue;
        const kq_tobj3dpoint a = obj3d_cornerpoint(object, points, face, 0, pivot);
        const kq_tobj3dpoint b = obj3d_cornerpoint(object, points, face, 1, pivot);
        const kq_tobj3dpoint c = obj3d_cornerpoint(object, points, face, 2, pivot);
        kq_tobj3dpoint n;
        kq_eng3d_getcrossproduct(a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z, &n.x, &n.y, &n.z);
        auto infront = [&](const kq_tobj3dpoint& q) {
            return n.x * (q.x - a.x) + n.y * (q.y - a.y) + n.z * (q.z - a.z) > 0.0f;
        };
        if (infront(s.p1)) inside1 = false;
        if (samples != -1 && infront(s.p0)) inside0 = false;
        kq_tobj3dpoint q = s.p0;
        for (int j = 1; j <= samples && insidesamples; ++j) {
            q = {q.x + delta.x, q.y + delta.y, q.z + delta.z};
            if (infront(q)) insidesamples = false;
        }
    }
    if (samples < 1) insidesamples = inside1;
    if (samples == -1) inside0 = inside1;
    return inside0 || insidesamples || inside1 ? 1 : 0;
}

}  // namespace

void kq_obj3d_getnormalfacepoint(kq_tobj3d* object, int face, int corner, float* x, float* y, float* z)
{
    obj3d_writepoint(x, y, z,
                     obj3d_validcorner(object, face, corner) ? obj3d_cornernormal(object, face, corner) : kq_tobj3dpoint{});
}

void kq_obj3d_getnormalface(kq_tobj3d* object, int face, float* x, float* y, float* z)
{
    kq_tobj3dpoint sum = {0.0f, 0.0f, 0.0f};
    const int count = obj3d_validcorner(object, face, 0) ? object->face[face].nbpointface : 0;
    for (int k = 0; k < count; ++k) {
        const kq_tobj3dpoint n = obj3d_cornernormal(object, face, k);
        sum.x += n.x, sum.y += n.y, sum.z += n.z;
    }
    obj3d_writepoint(x, y, z, obj3d_meannormal(sum, count, OBJ3D_NONORMAL));
}

int kq_obj3d_testcol3dinsidesrc(kq_tobj3d* object, int samples, float x0, float y0, float z0, float x1, float y1,
                                float z1)
{
    if (object == nullptr) return 0;
    const kq_tobj3dpoint centre = {object->posx + object->spherex, object->posy + object->spherey,
                                   object->posz + object->spherez};
    return obj3d_inside(object, object->pointsrc, object->nbpoint, true, centre, samples, {{x0, y0, z0}, {x1, y1, z1}});
}

int kq_obj3d_testcol3dinsidedst(kq_tobj3d* object, int samples, float x0, float y0, float z0, float x1, float y1,
                                float z1)
{
    if (object == nullptr) return 0;
    const kq_tobj3dpoint centre = {object->spheredstx, object->spheredsty, object->spheredstz};
    return obj3d_inside(object, object->pointdst3d, object->nbpointdst, false, centre, samples,
                        {{x0, y0, z0}, {x1, y1, z1}});
}
