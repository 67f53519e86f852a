// The software rasterizer's z-buffer: one unsigned depth per screen pixel (smaller is nearer), and
// the span test that reduces a row's span to its runs of visible pixels before any colour work.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include <emmintrin.h>

#include "engine/core/kq_mem.h"
#include "engine/image/kq_screen.h"
#include "engine/render/kq_render.h"
#include "engine/render/kq_render_soft.h"

namespace {

constexpr char ZBUFFER_FILE[] = "kq_render_zbuffer.cpp";

// Values the z-buffer was allocated with; a reset fills exactly these, whatever the screen is now.
uint32_t zbuffer_nbvalue = 0;

// Collects the visible columns of a span into runs, column by column.
struct ZbufferRuns {
    int32_t* run;
    int nbrun = 0;
    bool open = false;
    void column(bool visible, int x)
    {
        if (visible) {
            if (!open) run[2 * nbrun] = x;
            run[2 * nbrun + 1] = x;
        } else if (open) {
            ++nbrun;
        }
        open = visible;
    }
    int count() const { return open ? nbrun + 1 : nbrun; }
};

// Bit k set when depth value value[k] passes against stored[k].
unsigned zbuffer_visible4(const uint32_t* value, const uint32_t* stored)
{
    const __m128i bias = _mm_set1_epi32(INT32_MIN);
    const __m128i limit = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(stored)), bias);
    const __m128i passed =
        _mm_cmpgt_epi32(_mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(value)), bias), limit);
    return static_cast<unsigned>(~_mm_movemask_ps(_mm_castsi128_ps(passed))) & 15u;
}

// The depth values of the visible ones of four columns written.
void zbuffer_write4(uint32_t* depth, const uint32_t* value, unsigned mask)
{
    if (mask == 15) {
        std::memcpy(depth, value, 4 * sizeof(uint32_t));
        return;
    }
    for (int k = 0; k < 4; ++k)
        if ((mask >> k) & 1) depth[k] = value[k];
}

// Depth values are made this many at a time, then tested four columns at a time.
constexpr int ZBUFFER_PIECE = 64;

template <bool Write>
int zbuffer_span(int x0, int x1, int y, float z0, float z1)
{
    const int n = x1 - x0 + 1;
    const float d = 512.0f / z0;
    const float step = (512.0f / z1 - d) / static_cast<float>(n);
    uint32_t* depth = kq_render_zbuffer + static_cast<ptrdiff_t>(y) * ptr_teng3d->screenwidth + x0;
    ZbufferRuns runs{ptr_trenderzbufscan};
    kq_trenderdepths depths(d, step);
    alignas(16) uint32_t values[ZBUFFER_PIECE];
    for (int i = 0; i < n; i += ZBUFFER_PIECE) {
        const int count = std::min(ZBUFFER_PIECE, n - i);
        depths.next(count, values);
        int k = 0;
        for (; k + 4 <= count; k += 4) {
            const unsigned mask = zbuffer_visible4(values + k, depth + i + k);
            if constexpr (Write) zbuffer_write4(depth + i + k, values + k, mask);
            if (mask == 15 && runs.open) {
                runs.run[2 * runs.nbrun + 1] = x0 + i + k + 3;
                continue;
            }
            for (int j = 0; j < 4; ++j) runs.column((mask >> j) & 1, x0 + i + k + j);
        }
        for (; k < count; ++k) {
            const bool visible = values[k] <= depth[i + k];
            if constexpr (Write)
                if (visible) depth[i + k] = values[k];
            runs.column(visible, x0 + i + k);
        }
    }
    return runs.count();
}

// The values of n depths whose units (of `unit`) start at `units` and step by `stepunits`: exact
// in float, as each lies within 2^24 units of one power of two.
void depths_lanes(int32_t units, int32_t stepunits, float unit, int n, uint32_t* value)
{
    const __m128 scale = _mm_set1_ps(unit);
    __m128i lanes = _mm_setr_epi32(units, units + stepunits, units + 2 * stepunits, units + 3 * stepunits);
    const __m128i step4 = _mm_set1_epi32(4 * stepunits);
    int k = 0;
    for (; k + 4 <= n; k += 4, lanes = _mm_add_epi32(lanes, step4))
        _mm_storeu_si128(reinterpret_cast<__m128i*>(value + k), _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(lanes), scale)));
    for (; k < n; ++k) value[k] = static_cast<uint32_t>(static_cast<float>(units + k * stepunits) * unit);
}

} // namespace

// A depth d of [2^e, 2^(e+1)) is D units of 2^(e - 23), D a whole number of [2^23, 2^24). Adding
// step, S = step / 2^(e - 23) units, rounds D + S to a whole number while the sum stays strictly
// inside that range: unless S lies halfway between two whole numbers, every such sum adds
// R = round(S). The lanes' run lasts while D + kR stays within 2^23 + 1 .. 2^24 - 1.
bool kq_trenderdepths::startlanes()
{
    uint32_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    const int exponent = static_cast<int>(bits >> 23) - 127; // negative depths give 129 and more
    if (exponent < 0 || exponent > 30) {
        serial = true;
        return false;
    }
    constexpr int MANTISSA = 23;
    uint64_t inverse = static_cast<uint64_t>(1023 + MANTISSA - exponent) << 52; // 2^(23 - e)
    double scale;
    std::memcpy(&scale, &inverse, sizeof scale);
    const double scaled = static_cast<double>(step) * scale; // exact
    if (!(std::fabs(scaled) < 8388608.0)) {
        serial = true;
        return false;
    }
    const double truncated = static_cast<double>(static_cast<int32_t>(scaled));
    const double fraction = scaled - truncated; // exact
    if (fraction == 0.5 || fraction == -0.5) {
        serial = true;
        return false;
    }
    const int32_t r = static_cast<int32_t>(truncated) + (fraction > 0.5) - (fraction < -0.5);
    const int32_t whole = static_cast<int32_t>((bits & 0x7FFFFFu) | 0x800000u);
    constexpr int32_t LOW = (1 << MANTISSA) + 1, HIGH = (1 << (MANTISSA + 1)) - 1;
    int32_t steps = 0;
    if (r > 0)
        steps = (HIGH - whole) / r;
    else if (whole >= LOW)
        steps = r < 0 ? (whole - LOW) / -r : INT32_MAX - 1;
    if (steps == 0) return false;
    const uint32_t unitbits = static_cast<uint32_t>(127 + exponent - MANTISSA) << 23;
    std::memcpy(&unit, &unitbits, sizeof unit);
    units = whole;
    stepunits = r;
    left = steps + 1;
    return true;
}

void kq_trenderdepths::next(int n, uint32_t* value)
{
    while (n > 0) {
        if (left == 0 && (serial || !startlanes())) {
            *value++ = kq_render_depthvalue(d);
            d += step;
            --n;
            continue;
        }
        const int count = std::min(n, left);
        depths_lanes(units, stepunits, unit, count, value);
        value += count;
        n -= count;
        left -= count;
        units += count * stepunits;
        if (left == 0) d = static_cast<float>(units - stepunits) * unit + step;
    }
}

void kq_render_zbufferinstall()
{
    kq_render_zbufferuninstall();
    const kq_teng3d& e = *ptr_teng3d;
    if (e.flags & KQ_ENG3D_FLAG_HARDWARE) return;
    const uint32_t nbrun = static_cast<uint32_t>(e.clipxmax - e.clipxmin + 1);
    ptr_trenderzbufscan = static_cast<int32_t*>(kq_mem_allocdebug(nbrun * sizeof(kq_trenderrun), ZBUFFER_FILE, __LINE__));
    zbuffer_nbvalue = static_cast<uint32_t>(kq_screen_getsizex()) * static_cast<uint32_t>(kq_screen_getsizey());
    kq_render_zbuffer =
        static_cast<uint32_t*>(kq_mem_allocdebug(zbuffer_nbvalue * sizeof(uint32_t), ZBUFFER_FILE, __LINE__));
    kq_render_zbufferreset();
}

void kq_render_zbufferuninstall()
{
    if (ptr_trenderzbufscan) kq_mem_deallocdebug(ptr_trenderzbufscan, ZBUFFER_FILE, __LINE__);
    if (kq_render_zbuffer) kq_mem_deallocdebug(kq_render_zbuffer, ZBUFFER_FILE, __LINE__);
    ptr_trenderzbufscan = nullptr;
    kq_render_zbuffer = nullptr;
    zbuffer_nbvalue = 0;
}

void kq_render_zbufferreset()
{
    if (kq_render_zbuffer) std::memset(kq_render_zbuffer, 0xFF, zbuffer_nbvalue * sizeof(uint32_t));
}

int kq_render_zbufferspan(int x0, int x1, int y, float z0, float z1) { return zbuffer_span<true>(x0, x1, y, z0, z1); }

int kq_render_zbufferspanreadonly(int x0, int x1, int y, float z0, float z1)
{
    return zbuffer_span<false>(x0, x1, y, z0, z1);
}
