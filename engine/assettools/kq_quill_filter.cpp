// The paint program's area filters. Each is a modal tool: an area between two clicks (one pixel
// clicked twice: the whole picture) is filtered, then the next, until a right click. Every new
// pixel goes through the picture writer, so the draw mode and the channel boxes apply.
#include <algorithm>
#include <cmath>

#include "engine/assettools/kq_quill_internal.h"
#include "engine/core/kq_types.h"
#include "engine/image/kq_bitmap.h"
#include "engine/kernel/kq_mouse.h"

namespace {

struct tquillpixel {
    int32_t a, r, g, b;
};

tquillpixel quill_read(kq_tbitmap* picture, int x, int y)
{
    tquillpixel p{};
    kq_bitmap_getpixel(picture, x, y, &p.a, &p.r, &p.g, &p.b);
    return p;
}

// A filter's rule: the new pixel at (x, y) read from the source, or false to leave it.
using tquillrule = bool (*)(kq_tbitmap* source, int x, int y, tquillpixel* result);

// The kernel 1 1 1 / 1 8 1 / 1 1 1 over 16.
bool quill_smooth(kq_tbitmap* source, int x, int y, tquillpixel* result)
{
    int32_t sum[4] = {};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const tquillpixel p = quill_read(source, x + dx, y + dy);
            const int weight = dx == 0 && dy == 0 ? 8 : 1;
            sum[0] += weight * p.a;
            sum[1] += weight * p.r;
            sum[2] += weight * p.g;
            sum[3] += weight * p.b;
        }
    *result = {sum[0] >> 4, sum[1] >> 4, sum[2] >> 4, sum[3] >> 4};
    return true;
}

// Grey by the colour's length: 3 * 255^2, white, gives 255.
bool quill_monochrome(kq_tbitmap* source, int x, int y, tquillpixel* result)
{
    const tquillpixel p = quill_read(source, x, y);
    const float length = std::sqrt(static_cast<float>(p.r * p.r + p.g * p.g + p.b * p.b));
    const int32_t grey = kq_float_toint(255.0f * length / std::sqrt(195075.0f));
    *result = {p.a, grey, grey, grey};
    return true;
}

bool quill_addcolor(kq_tbitmap* source, int x, int y, tquillpixel* result)
{
    const tquillpixel p = quill_read(source, x, y);
    *result = {p.a, std::min(p.r + ptr_tquill.red, 255), std::min(p.g + ptr_tquill.green, 255),
               std::min(p.b + ptr_tquill.blue, 255)};
    return true;
}

// The colour picked for "Replace color", red, green and blue.
tquillpixel quill_picked;

bool quill_replacecolor(kq_tbitmap* source, int x, int y, tquillpixel* result)
{
    const tquillpixel p = quill_read(source, x, y);
    if (p.r != quill_picked.r || p.g != quill_picked.g || p.b != quill_picked.b) return false;
    *result = {ptr_tquill.alpha, ptr_tquill.red, ptr_tquill.green, ptr_tquill.blue};
    return true;
}

bool quill_rgbtoalpha(kq_tbitmap* source, int x, int y, tquillpixel* result)
{
    const tquillpixel p = quill_read(source, x, y);
    *result = {(p.r + p.g + p.b) / 3, p.r, p.g, p.b};
    return true;
}

bool quill_alphatorgb(kq_tbitmap* source, int x, int y, tquillpixel* result)
{
    const tquillpixel p = quill_read(source, x, y);
    *result = {p.a, p.a, p.a, p.a};
    return true;
}

// The area's pixels, row by row, through the rule. Smooth reads a copy taken before the area so
// that no result feeds its neighbours.
void quill_applyrule(tquillrule rule, int left, int top, int right, int bottom)
{
    kq_tbitmap* picture = ptr_tquill.picture;
    kq_tbitmap* source = rule == quill_smooth ? kq_bitmap_copy(picture) : picture;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            tquillpixel p;
            if (rule(source, x, y, &p))
                kq_bitmap_drawpixel(picture, x, y, p.a, p.r, p.g, p.b, ptr_tquill.drawmode, 255, 255, 255, 255);
        }
    if (source != picture) kq_bitmap_free(source);
}

// The colour of the pixel clicked; false when a right click ends the filter.
bool quill_pickcolour()
{
    kq_tquillpoint point;
    kq_quill_waitreleasepointer();
    if (!kq_quill_waitclick(&point)) return false;
    quill_picked = quill_read(ptr_tquill.picture, point.x, point.y);
    return true;
}

// Two corners, the second with the rectangle's outline; false when a right click ends the filter.
bool quill_area(int* left, int* top, int* right, int* bottom)
{
    kq_tquillpoint first, second;
    kq_quill_waitreleasepointer();
    if (!kq_quill_waitclick(&first)) return false;
    kq_quill_waitreleasepointer();
    const auto outline = [&] {
        kq_quill_previewrectangle(static_cast<float>(first.screenx), static_cast<float>(first.screeny),
                                  static_cast<float>(kq_mouse_getposx()), static_cast<float>(kq_mouse_getposy()));
    };
    if (!kq_quill_waitclick(&second, outline)) return false;
    if (first.x == second.x && first.y == second.y) {
        *left = *top = 0;
        *right = kq_bitmap_getsizex(ptr_tquill.picture) - 1;
        *bottom = kq_bitmap_getsizey(ptr_tquill.picture) - 1;
        return true;
    }
    *left = std::min(first.x, second.x);
    *right = std::max(first.x, second.x);
    *top = std::min(first.y, second.y);
    *bottom = std::max(first.y, second.y);
    return true;
}

void quill_filter(tquillrule rule)
{
    kq_tquillrun run;
    for (;;) {
        if (rule == quill_replacecolor && !quill_pickcolour()) return;
        int left, top, right, bottom;
        if (!quill_area(&left, &top, &right, &bottom)) return;
        quill_applyrule(rule, left, top, right, bottom);
    }
}

} // namespace

void kq_quill_filterarea(kq_tquillfilter filter, int left, int top, int right, int bottom)
{
    static constexpr tquillrule rules[] = {quill_smooth,       quill_monochrome, quill_addcolor,
                                           quill_replacecolor, quill_rgbtoalpha, quill_alphatorgb};
    quill_applyrule(rules[static_cast<int>(filter)], left, top, right, bottom);
}

void kq_quill_filtersmooth() { quill_filter(quill_smooth); }

void kq_quill_filtermonochrome() { quill_filter(quill_monochrome); }

void kq_quill_filteraddcolor() { quill_filter(quill_addcolor); }

void kq_quill_filterreplacecolor() { quill_filter(quill_replacecolor); }

void kq_quill_filterrgbtoalpha() { quill_filter(quill_rgbtoalpha); }

void kq_quill_filteralphatorgb() { quill_filter(quill_alphatorgb); }
