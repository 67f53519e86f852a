// Batch vertex transforms: whole point arrays turned into camera space, projected onto the screen,
// blended with the previous result, normals turned, key frames morphed. Every object point passes
// here every frame: single precision with the sums in their written order, the matrix and the
// constants loaded once, one division per projected point.
#include "engine/eng3d/kq_eng3d.h"
#include "engine/scene/kq_obj3d.h"

namespace {

struct ttransformconstants {
    float m[9];
    float tx, ty, tz;
    float blend;
    float centrex, centrey;
    float projection;
};

// What one of the ten rotate operations does to each point.
struct ttransformsteps {
    bool rotate;    // R(s): the matrix rows times the point
    bool translate; // + t
    bool blend;     // d + blend (new - d)
    bool project;   // projected = the point on the screen
};

inline kq_tobj3dpoint eng3d_rotate(const float* m, kq_tobj3dpoint s)
{
    return {(m[0] * s.x + m[1] * s.y) + m[2] * s.z, (m[3] * s.x + m[4] * s.y) + m[5] * s.z,
            (m[6] * s.x + m[7] * s.y) + m[8] * s.z};
}

inline kq_tobj3dpoint eng3d_mix(kq_tobj3dpoint a, kq_tobj3dpoint b, float f)
{
    return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)};
}

// A depth below 1.0, or one that does not compare, projects as 1.0; the depth kept is the true one.
inline kq_tobj3dpoint eng3d_project(kq_tobj3dpoint p, const ttransformconstants& c)
{
    const float depth = p.z >= 1.0f ? p.z : 1.0f;
    const float k = 1.0f / (depth * c.projection);
    return {p.x * k + c.centrex, p.y * k + c.centrey, p.z};
}

template <ttransformsteps Steps>
void eng3d_transformpoints(const kq_tdrivertransform* t)
{
    const int count = t->count;
    if (count < 1) return;
    ttransformconstants c{{}, t->tx, t->ty, t->tz, t->blend, t->centrex, t->centrey, ptr_teng3d->projection};
    if constexpr (Steps.rotate)
        for (int i = 0; i < 9; ++i) c.m[i] = t->matrix->m[i];
    const kq_tobj3dpoint* source = t->source;
    kq_tobj3dpoint* destination = t->destination;
    kq_tobj3dpoint* projected = t->projected;
    for (int i = 0; i < count; ++i) {
        kq_tobj3dpoint p = source[i];
        if constexpr (Steps.rotate) p = eng3d_rotate(c.m, p);
        if constexpr (Steps.translate) p = {p.x + c.tx, p.y + c.ty, p.z + c.tz};
        if constexpr (Steps.blend) p = eng3d_mix(destination[i], p, c.blend);
        destination[i] = p;
        if constexpr (Steps.project) projected[i] = eng3d_project(p, c);
    }
}

} // namespace

void kq_eng3d_rotatepts3d(kq_tdrivertransform* t) { eng3d_transformpoints<ttransformsteps{true, true, false, false}>(t); }
void kq_eng3d_rotatepts3dfix(kq_tdrivertransform* t) { eng3d_transformpoints<ttransformsteps{false, true, false, false}>(t); }
void kq_eng3d_rotateblendpts3d(kq_tdrivertransform* t) { eng3d_transformpoints<ttransformsteps{true, true, true, false}>(t); }
void kq_eng3d_rotateblendpts3dfix(kq_tdrivertransform* t) { eng3d_transformpoints<ttransformsteps{false, true, true, false}>(t); }
void kq_eng3d_rotatepts2d(kq_tdrivertransform* t) { eng3d_transformpoints<ttransformsteps{true, true, false, true}>(t); }
void kq_eng3d_rotatepts2dfix(kq_tdrivertransform* t) { eng3d_transformpoints<ttransformsteps{false, true, false, true}>(t); }
void kq_eng3d_rotateblendpts2d(kq_tdrivertransform* t) { eng3d_transformpoints<ttransformsteps{true, true, true, true}>(t); }
void kq_eng3d_rotateblendpts2dfix(kq_tdrivertransform* t) { eng3d_transformpoints<ttransformsteps{false, true, true, true}>(t); }
void kq_eng3d_rotatenorm3d(kq_tdrivertransform* t) { eng3d_transformpoints<ttransformsteps{true, false, false, false}>(t); }
void kq_eng3d_rotateblendnorm3d(kq_tdrivertransform* t) { eng3d_transformpoints<ttransformsteps{true, false, true, false}>(t); }

void kq_eng3d_morph3d(kq_tdrivertransform* t)
{
    const int count = t->count;
    const float factor = t->factor;
    kq_tobj3dpoint* out = t->source;
    const kq_tobj3dpoint* first = t->destination;
    const kq_tobj3dpoint* second = t->projected;
    for (int i = 0; i < count; ++i) out[i] = eng3d_mix(first[i], second[i], factor);
}
