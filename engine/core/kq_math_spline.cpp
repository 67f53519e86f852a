// Cubic splines through keyed values, the gravity formula and the rebound of a velocity.
#include "engine/core/kq_math.h"

#include "engine/core/kq_mem.h"

namespace {

// Stands in for an eliminated right-hand side of exactly 0 in the back substitution, which
// works on that value instead of keeping the pivots.
constexpr float SPLINEEPSILON = 0.000000001f;

float kq_math_nonzero(float value)
{
    return value == 0.0f ? SPLINEEPSILON : value;
}

void kq_math_fill(float* out, int from, int to, float value)
{
    for (int i = from < 0 ? 0 : from; i < to; i++) out[i] = value;
}

}  // namespace

// The array a first holds the right-hand side d, b the second derivatives m; entry 0 of each is
// scratch afterwards.
void kq_eng3d_getsplinecoef(int n, const float* y, float* a, float* b, float* c)
{
    float* d = a;
    float* m = b;
    d[0] = 6.0f * (y[1] - y[0]);
    for (int i = 1; i <= n - 2; i++) d[i] = 3.0f * (y[i - 1] + (y[i + 1] - 2.0f * y[i]));
    d[n - 1] = 6.0f * (y[n - 2] - y[n - 1]);

    m[0] = 0.5f * d[0];
    d[1] = d[1] - 0.25f * d[0];
    m[1] = d[1] / 1.75f;
    float f = 1.0f / 1.75f;
    for (int i = 2; i <= n - 2; i++) {
        float g = -0.5f * f;
        d[i] = d[i] + g * d[i - 1];
        f = 1.0f / (2.0f + 0.5f * g);
        m[i] = f * d[i];
    }
    d[n - 1] = d[n - 1] - f * d[n - 2];
    m[n - 1] = d[n - 1] / (2.0f - 0.5f * f);

    for (int i = n - 2; i >= 1; i--) m[i] = m[i] * (1.0f - 0.5f * (m[i + 1] / kq_math_nonzero(d[i])));
    m[0] = m[0] * (1.0f - m[1] / kq_math_nonzero(d[0]));

    for (int i = 1; i <= n - 1; i++) {
        a[i] = (y[i] - y[i - 1]) + (2.0f * m[i] + m[i - 1]) / 6.0f;
        c[i] = (m[i] - m[i - 1]) / 6.0f;
    }
    for (int i = 1; i <= n - 1; i++) b[i] = 0.5f * m[i];
}

// Each interval starts at s = -1 (the previous key's value) and stops one step before its key;
// the samples from the last key on repeat the last sample computed.
void kq_eng3d_getspline(int n, const int* positions, const float* values, int total, float* out)
{
    if (n < 1) return;
    if (n == 1) return kq_math_fill(out, 0, total, values[0]);
    uint32_t bytes = static_cast<uint32_t>(sizeof(float)) * static_cast<uint32_t>(n);
    float* a = static_cast<float*>(kq_mem_allocdebug(bytes, "kq_eng3d", __LINE__));
    float* b = static_cast<float*>(kq_mem_allocdebug(bytes, "kq_eng3d", __LINE__));
    float* c = static_cast<float*>(kq_mem_allocdebug(bytes, "kq_eng3d", __LINE__));
    kq_eng3d_getsplinecoef(n, values, a, b, c);
    kq_math_fill(out, 0, positions[0], values[0]);
    float last = 0.0f;
    for (int i = 1; i < n; i++) {
        int length = positions[i] - positions[i - 1];
        float step = length != 0 ? 1.0f / static_cast<float>(length) : 0.0f;
        float s = -1.0f;
        for (int k = 0; k < length; k++) {
            last = values[i] + s * (a[i] + s * (b[i] + s * c[i]));
            if (positions[i - 1] + k >= 0) out[positions[i - 1] + k] = last;
            s = s + step;
        }
    }
    kq_math_fill(out, positions[n - 1], total, last);
    kq_mem_deallocdebug(c, "kq_eng3d", __LINE__);
    kq_mem_deallocdebug(b, "kq_eng3d", __LINE__);
    kq_mem_deallocdebug(a, "kq_eng3d", __LINE__);
}

float kq_eng3d_getgravity(float start, float speed, int* counter, float gravity, int step)
{
    int t = *counter;
    *counter = static_cast<int>(static_cast<unsigned>(t) + static_cast<unsigned>(step));
    float tf = static_cast<float>(t);
    return start + tf * (gravity * tf - speed);
}

void kq_eng3d_getrebound(float* x, float* y, float* z, float nx, float ny, float nz)
{
    float k = 2.0f * (*z * nz + (*x * nx + *y * ny));
    *x = *x - nx * k;
    *y = *y - ny * k;
    *z = *z - nz * k;
}
