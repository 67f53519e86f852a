// The software rasterizer's z-buffer: one unsigned depth per screen pixel (smaller is nearer), and
// the span test that reduces a row's span to its runs of visible pixels before any colour work.
#include <algorithm>
#include <climits>
#include <cstring>

#include "engine/core/kq_mem.h"
#include "engine/image/kq_screen.h"
#include "engine/render/kq_render.h"
#include "engine/render/kq_render_soft.h"
#include "platform/hostsse.h"

namespace {

constexpr char ZBUFFER_FILE[] = "kq_render_zbuffer.cpp";

// Values the z-buffer was allocated with; a reset fills exactly these, whatever the screen is now.
uint32_t zbuffer_nbvalue = 0;

// Collects a span's visible columns into runs from their visibility, 64 columns a word: each
// change of visibility from one column to the next starts a run (the even ones) or ends one a
// column before (the odd ones), so the runs are written without a branch per column.
struct ZbufferRuns {
    int32_t* run;
    int nbchange = 0;
    uint64_t before = 0; // the visibility of the column before the next word
    // Columns first .. first + 63 of `visible` (bit k for column first + k; bits past the span clear).
    void word(uint64_t visible, int first)
    {
        for (uint64_t change = visible ^ ((visible << 1) | before); change != 0; change &= change - 1, ++nbchange)
            run[nbchange] = first + __builtin_ctzll(change) - (nbchange & 1);
        before = visible >> 63;
    }
    // The number of runs of a span ending at column last.
    int count(int last)
    {
        if (nbchange & 1) run[nbchange++] = last;
        return nbchange / 2;
    }
};

// Bit k set when depth d[k] passes against stored[k], whose depth value goes to value[k]: converted
// by truncation in lanes when all four lie within 0 .. 2^31 (where that equals
// kq_render_depthvalue), else one by one.
unsigned zbuffer_visible4(const float* d, const uint32_t* stored, uint32_t* value)
{
    const __m128 v = _mm_loadu_ps(d);
    const __m128 inside = _mm_and_ps(_mm_cmpge_ps(v, _mm_setzero_ps()), _mm_cmplt_ps(v, _mm_set1_ps(2147483648.0f)));
    if (_mm_movemask_ps(inside) != 15) {
        unsigned mask = 0;
        for (int k = 0; k < 4; ++k) {
            value[k] = kq_render_depthvalue(d[k]);
            mask |= static_cast<unsigned>(value[k] <= stored[k]) << k;
        }
        return mask;
    }
    const __m128i converted = _mm_cvttps_epi32(v);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(value), converted);
    const __m128i bias = _mm_set1_epi32(INT32_MIN);
    const __m128i limit = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(stored)), bias);
    const __m128i passed = _mm_cmpgt_epi32(_mm_xor_si128(converted, bias), limit);
    return static_cast<unsigned>(~_mm_movemask_ps(_mm_castsi128_ps(passed))) & 15u;
}

// The depth values of the visible ones of four columns written.
void zbuffer_write4(uint32_t* depth, const uint32_t* value, unsigned mask)
{
    const __m128i lanes = _mm_setr_epi32(1, 2, 4, 8);
    const __m128i chosen = _mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(static_cast<int>(mask)), lanes), lanes);
    auto* at = reinterpret_cast<__m128i*>(depth);
    const __m128i written = _mm_loadu_si128(reinterpret_cast<const __m128i*>(value));
    _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(chosen, written), _mm_andnot_si128(chosen, _mm_loadu_si128(at))));
}

// Whether every column of a span passes the test without its depths summed: the sums d + k step
// stay within k * 2^-24 of the largest of them from their exact values, so none exceeds `bound`
// (four times that, and one more); when no stored value lies below it, every value passes.
bool zbuffer_allvisible(const uint32_t* stored, int n, float d, float step)
{
    const double first = d, last = first + static_cast<double>(step) * (n - 1);
    const double largest = std::max(std::fabs(first), std::fabs(last));
    const double bound = std::max(first, last) + largest * n * 0x1p-22 + 1.0;
    if (!(bound < 4294967295.0)) return false; // far, infinite or not a number
    const uint32_t limit = bound < 0 ? 0 : static_cast<uint32_t>(bound);
    const __m128i bias = _mm_set1_epi32(INT32_MIN);
    const __m128i top = _mm_set1_epi32(static_cast<int32_t>(limit ^ 0x80000000u));
    __m128i below = _mm_setzero_si128();
    int k = 0;
    for (; k + 4 <= n; k += 4)
        below = _mm_or_si128(below, _mm_cmpgt_epi32(top, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(stored + k)), bias)));
    if (_mm_movemask_epi8(below) != 0) return false;
    for (; k < n; ++k)
        if (stored[k] < limit) return false;
    return true;
}

constexpr int ZBUFFER_WORD = 64;

template <bool Write>
int zbuffer_span(int x0, int x1, int y, float z0, float z1)
{
    const int n = x1 - x0 + 1;
    float d = 512.0f / z0;
    const float step = (512.0f / z1 - d) / static_cast<float>(n);
    uint32_t* depth = kq_render_zbuffer + static_cast<ptrdiff_t>(y) * ptr_teng3d->screenwidth + x0;
    ZbufferRuns runs{ptr_trenderzbufscan};
    if (!Write && zbuffer_allvisible(depth, n, d, step)) {
        runs.run[0] = x0;
        runs.run[1] = x1;
        return 1;
    }
    for (int base = 0; base < n; base += ZBUFFER_WORD) {
        const int count = std::min(ZBUFFER_WORD, n - base);
        uint32_t* stored = depth + base;
        uint64_t visible = 0;
        int i = 0;
        // The depths are still summed one by one, as below: only their test and writing are in lanes.
        for (; i + 4 <= count; i += 4) {
            float four[4];
            for (float& f : four) {
                f = d;
                d += step;
            }
            uint32_t values[4];
            const unsigned mask = zbuffer_visible4(four, stored + i, values);
            if constexpr (Write) zbuffer_write4(stored + i, values, mask);
            visible |= static_cast<uint64_t>(mask) << i;
        }
        for (; i < count; ++i, d += step) {
            const uint32_t value = kq_render_depthvalue(d);
            const bool passes = value <= stored[i];
            if constexpr (Write)
                if (passes) stored[i] = value;
            visible |= static_cast<uint64_t>(passes) << i;
        }
        runs.word(visible, x0 + base);
    }
    return runs.count(x1);
}

} // namespace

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
