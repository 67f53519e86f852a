// Batch vertex transforms: whole point arrays turned into camera space, projected onto the screen,
// blended with the previous result, normals turned, key frames morphed. Every object point passes
// here every frame: single precision with the sums in their written order, the matrix and the
// constants loaded once, one division per projected point. Four points at a time go through the
// same operations in lanes, so the results are the same bit for bit.
#include <cstdint>

#include <xmmintrin.h>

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

// Four points as their x, y and z lanes.
struct tpointlanes {
    __m128 x, y, z;
};

// Points k .. k + 3 of an array: three loads of x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3 sorted into
// lanes, and back.
inline tpointlanes eng3d_load4(const kq_tobj3dpoint* p)
{
    const float* f = &p->x;
    const __m128 a = _mm_loadu_ps(f), b = _mm_loadu_ps(f + 4), c = _mm_loadu_ps(f + 8);
    const __m128 b2c1 = _mm_shuffle_ps(b, c, _MM_SHUFFLE(1, 1, 2, 2));
    const __m128 a1b0 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(0, 0, 1, 1)), b3c2 = _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 2, 3, 3));
    const __m128 a2b1 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 1, 2, 2));
    return {_mm_shuffle_ps(a, b2c1, _MM_SHUFFLE(2, 0, 3, 0)), _mm_shuffle_ps(a1b0, b3c2, _MM_SHUFFLE(2, 0, 2, 0)),
            _mm_shuffle_ps(a2b1, c, _MM_SHUFFLE(3, 0, 2, 0))};
}

inline void eng3d_store4(kq_tobj3dpoint* p, const tpointlanes& l)
{
    float* f = &p->x;
    const __m128 x0y0 = _mm_shuffle_ps(l.x, l.y, _MM_SHUFFLE(0, 0, 0, 0)), z0x1 = _mm_shuffle_ps(l.z, l.x, _MM_SHUFFLE(1, 1, 0, 0));
    const __m128 y1z1 = _mm_shuffle_ps(l.y, l.z, _MM_SHUFFLE(1, 1, 1, 1)), x2y2 = _mm_shuffle_ps(l.x, l.y, _MM_SHUFFLE(2, 2, 2, 2));
    const __m128 z2x3 = _mm_shuffle_ps(l.z, l.x, _MM_SHUFFLE(3, 3, 2, 2)), y3z3 = _mm_shuffle_ps(l.y, l.z, _MM_SHUFFLE(3, 3, 3, 3));
    _mm_storeu_ps(f, _mm_shuffle_ps(x0y0, z0x1, _MM_SHUFFLE(2, 0, 2, 0)));
    _mm_storeu_ps(f + 4, _mm_shuffle_ps(y1z1, x2y2, _MM_SHUFFLE(2, 0, 2, 0)));
    _mm_storeu_ps(f + 8, _mm_shuffle_ps(z2x3, y3z3, _MM_SHUFFLE(2, 0, 2, 0)));
}

// eng3d_rotate, the translation, eng3d_mix and eng3d_project in lanes.
inline __m128 eng3d_row4(const float* m, const tpointlanes& s)
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(m[0]), s.x), _mm_mul_ps(_mm_set1_ps(m[1]), s.y)),
                      _mm_mul_ps(_mm_set1_ps(m[2]), s.z));
}

inline __m128 eng3d_mix4(__m128 a, __m128 b, __m128 f) { return _mm_add_ps(a, _mm_mul_ps(f, _mm_sub_ps(b, a))); }

inline tpointlanes eng3d_project4(const tpointlanes& p, const ttransformconstants& c)
{
    const __m128 one = _mm_set1_ps(1.0f), far = _mm_cmpge_ps(p.z, one);
    const __m128 depth = _mm_or_ps(_mm_and_ps(far, p.z), _mm_andnot_ps(far, one));
    const __m128 k = _mm_div_ps(one, _mm_mul_ps(depth, _mm_set1_ps(c.projection)));
    return {_mm_add_ps(_mm_mul_ps(p.x, k), _mm_set1_ps(c.centrex)), _mm_add_ps(_mm_mul_ps(p.y, k), _mm_set1_ps(c.centrey)),
            p.z};
}

template <ttransformsteps Steps>
inline void eng3d_transform4(const ttransformconstants& c, const kq_tobj3dpoint* source, kq_tobj3dpoint* destination,
                             kq_tobj3dpoint* projected)
{
    tpointlanes p = eng3d_load4(source);
    if constexpr (Steps.rotate) p = {eng3d_row4(c.m, p), eng3d_row4(c.m + 3, p), eng3d_row4(c.m + 6, p)};
    if constexpr (Steps.translate)
        p = {_mm_add_ps(p.x, _mm_set1_ps(c.tx)), _mm_add_ps(p.y, _mm_set1_ps(c.ty)), _mm_add_ps(p.z, _mm_set1_ps(c.tz))};
    if constexpr (Steps.blend) {
        const tpointlanes d = eng3d_load4(destination);
        const __m128 f = _mm_set1_ps(c.blend);
        p = {eng3d_mix4(d.x, p.x, f), eng3d_mix4(d.y, p.y, f), eng3d_mix4(d.z, p.z, f)};
    }
    eng3d_store4(destination, p);
    if constexpr (Steps.project) eng3d_store4(projected, eng3d_project4(p, c));
}

// Whether the arrays allow four points at a time: each output either is its input or lies clear
// of every array it is read from.
template <bool Project>
bool eng3d_lanesallowed(const kq_tdrivertransform* t)
{
    const uintptr_t size = static_cast<uintptr_t>(t->count) * sizeof(kq_tobj3dpoint);
    const auto clear = [size](const kq_tobj3dpoint* a, const kq_tobj3dpoint* b) {
        const auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
        return x == y || x + size <= y || y + size <= x;
    };
    if (!clear(t->destination, t->source)) return false;
    return !Project || (clear(t->projected, t->source) && clear(t->projected, t->destination));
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
    int i = 0;
    if (eng3d_lanesallowed<Steps.project>(t))
        for (; i + 4 <= count; i += 4) eng3d_transform4<Steps>(c, source + i, destination + i, projected + i);
    for (; i < count; ++i) {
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
