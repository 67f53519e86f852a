// The paint program's brush: colours picked from the picture or a dialog, hard and soft discs,
// areas cut out of the picture and stamped, mirrors, a quarter turn, new sizes and text.
#include <algorithm>
#include <cmath>

#include "engine/assettools/kq_quill_internal.h"
#include "engine/core/kq_math.h"
#include "engine/core/kq_types.h"
#include "engine/image/kq_bitmap.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/toolkit/kq_winbox.h"
#include "engine/toolkit/kq_winbox_dialog.h"

namespace {

constexpr int quill_maxradius = 1024;
constexpr int quill_quarterturn = 2048; // engine angle units: 8192 a turn
constexpr int quill_maxbrushsize = 8192;
constexpr int quill_textmode = 9;
constexpr int quill_smallfont = 0;
constexpr int quill_textfont = 1;

// A new brush in place of the held one.
void quill_replacebrush(kq_tbitmap* brush)
{
    kq_bitmap_free(ptr_tquill.brush);
    ptr_tquill.brush = brush;
}

// A new 32-bit brush of the radius asked, 2r by 2r, its pixels transparent black.
int quill_newdisc()
{
    int32_t radius = 1;
    kq_winbox_modify("Brush radius", &radius, 1, quill_maxradius, -1, -1);
    radius = std::clamp(radius, 1, quill_maxradius);
    quill_replacebrush(kq_bitmap_create("Brush", 2 * radius, 2 * radius, 32));
    return radius;
}

void quill_drawbrushpixel(kq_tbitmap* to, int x, int y, kq_tbitmap* from, int fromx, int fromy)
{
    int32_t a, r, g, b;
    kq_bitmap_getpixel(from, fromx, fromy, &a, &r, &g, &b);
    kq_bitmap_drawpixel(to, x, y, a, r, g, b, ptr_tquill.drawmode, 255, 255, 255, 255);
}

// Every pixel of a copy of the brush written back to its mirrored place, over the brush as it is.
void quill_mirror(bool horizontal)
{
    kq_tbitmap* brush = ptr_tquill.brush;
    if (!brush) return;
    kq_tbitmap* copy = kq_bitmap_copy(brush);
    const int sizex = kq_bitmap_getsizex(copy), sizey = kq_bitmap_getsizey(copy);
    for (int y = 0; y < sizey; ++y)
        for (int x = 0; x < sizex; ++x)
            quill_drawbrushpixel(brush, horizontal ? sizex - 1 - x : x, horizontal ? y : sizey - 1 - y, copy, x, y);
    kq_bitmap_free(copy);
}

// The brush's new width, height and depth asked in turn, then the size set by `resize`.
void quill_resizebrush(kq_tbitmap* (*resize)(kq_tbitmap*, int, int))
{
    kq_tbitmap* brush = ptr_tquill.brush;
    if (!brush) return;
    int32_t sizex = kq_bitmap_getsizex(brush), sizey = kq_bitmap_getsizey(brush), bits = kq_bitmap_getbitpixel(brush);
    kq_winbox_modify("Brush size x", &sizex, 1, quill_maxbrushsize, -1, -1);
    kq_winbox_modify("Brush size y", &sizey, 1, quill_maxbrushsize, -1, -1);
    kq_winbox_modify("Brush bit per pixel", &bits, 8, 32, -1, -1);
    resize(brush, sizex, sizey);
    kq_bitmap_convert(brush, bits);
}

// The text asked, written in the font into a new brush of one cell a character.
void quill_textbrush(int font)
{
    char text[KQ_STR_BUFFERSIZE] = "";
    kq_winbox_stringmodify("Enter text", text, -1, -1);
    quill_replacebrush(kq_bitmap_create("Brush", kq_winbox_getfontsizex(font) * kq_str_getsize(text),
                                        kq_winbox_getfontsizey(font), 32));
    kq_bitmap_drawtext(ptr_tquill.brush, 0, 0, text, font, quill_textmode, ptr_tquill.alpha, ptr_tquill.red,
                       ptr_tquill.green, ptr_tquill.blue);
}

// The rectangle between two clicks, previewed on the screen, cut into a new brush "brush". False
// when a right click ended the choice.
bool quill_cut()
{
    kq_tquillpoint first, second;
    if (!kq_quill_waitclick(&first)) return false;
    kq_quill_waitrelease();
    const auto preview = [&] {
        kq_quill_previewrectangle(static_cast<float>(first.screenx), static_cast<float>(first.screeny),
                                  static_cast<float>(kq_mouse_getposx()), static_cast<float>(kq_mouse_getposy()));
    };
    if (!kq_quill_waitclick(&second, preview)) return false;
    const int x0 = std::min(first.x, second.x), x1 = std::max(first.x, second.x);
    const int y0 = std::min(first.y, second.y), y1 = std::max(first.y, second.y);
    quill_replacebrush(kq_bitmap_create("brush", x1 - x0 + 1, y1 - y0 + 1, 32));
    kq_bitmap_drawbitmapblock(ptr_tquill.brush, 0, 0, x0, y0, x1 - x0 + 1, y1 - y0 + 1, ptr_tquill.picture, 0,
                              ptr_tquill.alpha, ptr_tquill.red, ptr_tquill.green, ptr_tquill.blue);
    return true;
}

// The brush stamped once, centred at the pointer's picture position.
void quill_stamp()
{
    kq_tbitmap* brush = ptr_tquill.brush;
    const int x = kq_quill_getmousex() - (kq_bitmap_getsizex(brush) >> 1);
    const int y = kq_quill_getmousey() - (kq_bitmap_getsizey(brush) >> 1);
    kq_quill_maskeddraw([&](kq_tbitmap* picture) {
        kq_bitmap_drawbitmap(picture, x, y, brush, ptr_tquill.drawmode, ptr_tquill.alpha, ptr_tquill.red,
                             ptr_tquill.green, ptr_tquill.blue);
    });
}

void quill_freebrush() { quill_replacebrush(nullptr); }

} // namespace

void kq_quill_brushgetpoint()
{
    kq_quill_waitreleasepointer();
    for (;;) {
        kq_quill_toolframe({});
        if (kq_mouse_getleftbutton()) {
            kq_tbitmap* picture = ptr_tquill.picture;
            const int x = kq_quill_getmousex(), y = kq_quill_getmousey();
            kq_bitmap_getpixel(picture, x, y, &ptr_tquill.alpha, &ptr_tquill.red, &ptr_tquill.green, &ptr_tquill.blue);
            quill_freebrush();
            if (kq_bitmap_getbitpixel(picture) == 8) {
                const int clampedx = std::clamp(x, 0, kq_bitmap_getsizex(picture) - 1);
                const int clampedy = std::clamp(y, 0, kq_bitmap_getsizey(picture) - 1);
                ptr_tquill.oldpalette = ptr_tquill.lastpalette;
                ptr_tquill.lastpalette = ptr_tquill.currentpalette;
                ptr_tquill.currentpalette = static_cast<int32_t>(kq_bitmap_getrawpixel(picture, clampedx, clampedy));
            } else {
                kq_bitmap_setpalette(picture, ptr_tquill.currentpalette, ptr_tquill.alpha, ptr_tquill.red,
                                     ptr_tquill.green, ptr_tquill.blue);
            }
        } else if (kq_quill_toolended()) {
            return;
        }
    }
}

void kq_quill_brushgetcolor()
{
    kq_winbox_selectcolor(&ptr_tquill.alpha, &ptr_tquill.red, &ptr_tquill.green, &ptr_tquill.blue);
    kq_bitmap_setpalette(ptr_tquill.picture, ptr_tquill.currentpalette, ptr_tquill.alpha, ptr_tquill.red,
                         ptr_tquill.green, ptr_tquill.blue);
}

// Two horizontal lines for each angle of a quarter turn fill the disc.
void kq_quill_brushcreate()
{
    const int radius = quill_newdisc();
    kq_tbitmap* brush = ptr_tquill.brush;
    const float r = static_cast<float>(radius);
    for (int angle = 0; angle < quill_quarterturn; ++angle) {
        const float c = r * kq_eng3d_getfcos(angle), s = r * kq_eng3d_getfsin(angle);
        for (const float y : {r + s, r - s})
            kq_bitmap_drawline(brush, r + c, y, r - c, y, ptr_tquill.alpha, ptr_tquill.red, ptr_tquill.green,
                               ptr_tquill.blue, 0, 255, 255, 255, 255);
    }
}

// The disc fades from the brush alpha at the centre to 0 at the rim; the lower half's rows are
// written first, then the upper half's.
void kq_quill_brushcreatesmooth()
{
    const int r = quill_newdisc();
    kq_tbitmap* brush = ptr_tquill.brush;
    const float radius = static_cast<float>(r);
    for (const int side : {1, -1})
        for (int angle = 0; angle < quill_quarterturn; ++angle) {
            const int c = kq_float_toint(radius * kq_eng3d_getfcos(angle));
            const int y = r + side * kq_float_toint(radius * kq_eng3d_getfsin(angle));
            for (int x = r - c; x <= r + c; ++x) {
                const float dx = static_cast<float>(x - r), dy = static_cast<float>(y - r);
                const float d = std::sqrt(dx * dx + dy * dy);
                const int k = std::clamp(kq_float_toint(255.0f * (radius - d) / radius), 0, 255);
                kq_bitmap_drawpixel(brush, x, y, (ptr_tquill.alpha * k) >> 8, ptr_tquill.red, ptr_tquill.green,
                                    ptr_tquill.blue, 0, k, 255, 255, 255);
            }
        }
}

// Cut, stamp once, start over without a brush; a right click while waiting to stamp keeps the cut.
void kq_quill_brushmove()
{
    kq_tquillrun run;
    for (;;) {
        quill_freebrush();
        kq_quill_waitrelease();
        if (!quill_cut()) return;
        kq_quill_waitrelease();
        kq_tquillpoint place;
        if (!kq_quill_waitclick(&place)) return;
        quill_stamp();
    }
}

// Cut once, then stamp in every frame the left button is down.
void kq_quill_brushcopy()
{
    kq_tquillrun run;
    quill_freebrush();
    kq_quill_waitrelease();
    if (!quill_cut()) return;
    kq_quill_waitrelease();
    for (;;) {
        kq_quill_toolframe({});
        if (kq_mouse_getleftbutton())
            quill_stamp();
        else if (kq_quill_toolended())
            return;
    }
}

void kq_quill_brushmirrorh() { quill_mirror(true); }

void kq_quill_brushmirrorv() { quill_mirror(false); }

// A quarter turn clockwise on the screen: pixel (x, y) goes to (height - 1 - y, x).
void kq_quill_brushrotate()
{
    kq_tbitmap* brush = ptr_tquill.brush;
    if (!brush) return;
    const int sizex = kq_bitmap_getsizex(brush), sizey = kq_bitmap_getsizey(brush);
    kq_tbitmap* turned = kq_bitmap_create("Brush", sizey, sizex, kq_bitmap_getbitpixel(brush));
    for (int y = 0; y < sizey; ++y)
        for (int x = 0; x < sizex; ++x) quill_drawbrushpixel(turned, sizey - 1 - y, x, brush, x, y);
    quill_replacebrush(turned);
}

void kq_quill_brushsetsize() { quill_resizebrush(kq_bitmap_setsize); }

void kq_quill_brushchangesize() { quill_resizebrush(kq_bitmap_changesize); }

void kq_quill_brushsetsmalltext()
{
    kq_quill_recordundo();
    quill_textbrush(quill_smallfont);
}

void kq_quill_brushsettext() { quill_textbrush(quill_textfont); }
