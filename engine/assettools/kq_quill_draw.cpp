// The paint program's drawing tools (point, line, square, box, curve, circle, ellipse and the three
// fills) and the frame, waits and previews that every modal tool of the program shares. Each tool
// runs until a right click with the left button up; its shapes accumulate in the picture.
#include <cmath>

#include "engine/assettools/kq_quill_internal.h"
#include "engine/core/kq_math.h"
#include "engine/core/kq_types.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/kernel/kq_mouse.h"

namespace {

constexpr int quill_curvekeys = 3;
constexpr int quill_curvesamples = 10;
constexpr int quill_curvesegments = 8;
constexpr int quill_polygonsides = 32;
constexpr int quill_polygonstep = 256; // engine angle units: 8192 a turn

// Plain drawing in the brush colour and draw mode; brush drawing stamps the brush with the brush
// colour as its channel factors.
void quill_plainpixel(int x, int y)
{
    kq_bitmap_drawpixel(ptr_tquill.picture, x, y, ptr_tquill.alpha, ptr_tquill.red, ptr_tquill.green, ptr_tquill.blue,
                        ptr_tquill.drawmode, 255, 255, 255, 255);
}

// One stamp centred at the point, or one pixel without a brush.
void quill_dot(int x, int y)
{
    kq_tbitmap* brush = ptr_tquill.brush;
    if (!brush) {
        quill_plainpixel(x, y);
        return;
    }
    kq_quill_maskeddraw([&](kq_tbitmap* picture) {
        kq_bitmap_drawbitmap(picture, x - (kq_bitmap_getsizex(brush) >> 1), y - (kq_bitmap_getsizey(brush) >> 1), brush,
                             ptr_tquill.drawmode, ptr_tquill.alpha, ptr_tquill.red, ptr_tquill.green, ptr_tquill.blue);
    });
}

using tquillsegment = void (*)(float, float, float, float);

// The curve through a first point, a middle point and an end point: x and y sampled apart by the
// engine's spline at keys 0, 5 and 9; the middle point is sample 5 and the curve ends at sample 8.
void quill_curve(float ax, float ay, float mx, float my, float bx, float by, tquillsegment segment)
{
    static constexpr int positions[quill_curvekeys] = {0, 5, 9};
    const float keysx[quill_curvekeys] = {ax, mx, bx};
    const float keysy[quill_curvekeys] = {ay, my, by};
    float x[quill_curvesamples], y[quill_curvesamples];
    kq_eng3d_getspline(quill_curvekeys, positions, keysx, quill_curvesamples, x);
    kq_eng3d_getspline(quill_curvekeys, positions, keysy, quill_curvesamples, y);
    for (int i = 0; i < quill_curvesegments; ++i) segment(x[i], y[i], x[i + 1], y[i + 1]);
}

// The closed 32-gon of radii rx, ry about the centre, from angle 0 (right of the centre) growing
// downward on the screen.
void quill_polygon(float cx, float cy, float rx, float ry, tquillsegment segment)
{
    const auto corner = [&](int k, float* x, float* y) {
        *x = cx + rx * kq_eng3d_getfcos(k * quill_polygonstep);
        *y = cy + ry * kq_eng3d_getfsin(k * quill_polygonstep);
    };
    for (int k = 0; k < quill_polygonsides; ++k) {
        float x1, y1, x2, y2;
        corner(k, &x1, &y1);
        corner((k + 1) % quill_polygonsides, &x2, &y2);
        segment(x1, y1, x2, y2);
    }
}

void quill_previewsegment(float x1, float y1, float x2, float y2) { kq_quill_previewline(x1, y1, x2, y2); }

// The radii of the figure for an offset from its centre: a circle's radius is the offset's length,
// an ellipse's radii its two sizes.
void quill_radii(bool circle, float dx, float dy, float* rx, float* ry)
{
    if (circle) {
        *rx = *ry = kq_eng3d_sqrt(dx * dx + dy * dy);
    } else {
        *rx = kq_eng3d_fabsolute(dx);
        *ry = kq_eng3d_fabsolute(dy);
    }
}

// The second point of a shape: where a drag from the first is let go, or else the next click,
// the preview shown meanwhile; false when the tool ends. A drag is how most painters draw, and
// two clicks still work as before.
bool quill_secondpoint(const kq_tquillpoint& first, kq_tquillpoint* second, const kq_tquillpreview& preview)
{
    kq_quill_waitrelease(preview);
    const kq_tquillpoint released = kq_quill_pointer();
    if (released.x != first.x || released.y != first.y) {
        *second = released;
        return true;
    }
    return kq_quill_waitclick(second, preview);
}

// Line, square and box: two points (clicks, or a drag), a preview from the first to the pointer,
// then the shape.
template <typename Preview, typename Shape>
void quill_twopointtool(Preview preview, Shape shape)
{
    kq_tquillrun run;
    kq_quill_waitreleasepointer();
    for (;;) {
        kq_tquillpoint first, second;
        kq_quill_waitrelease();
        if (!kq_quill_waitclick(&first)) return;
        if (!quill_secondpoint(first, &second, [&] { preview(first); })) return;
        shape(first, second);
    }
}

// Circle and ellipse: the centre, then the figure for the pointer's offset from it.
void quill_figuretool(bool circle)
{
    kq_tquillrun run;
    kq_quill_waitreleasepointer();
    for (;;) {
        kq_tquillpoint centre, edge;
        kq_quill_waitrelease();
        if (!kq_quill_waitclick(&centre)) return;
        const auto preview = [&] {
            const float sx = static_cast<float>(centre.screenx), sy = static_cast<float>(centre.screeny);
            const float px = static_cast<float>(kq_mouse_getposx()), py = static_cast<float>(kq_mouse_getposy());
            kq_quill_previewline(sx, sy, px, py);
            float rx, ry;
            quill_radii(circle, px - sx, py - sy, &rx, &ry);
            quill_polygon(sx, sy, rx, ry, quill_previewsegment);
        };
        if (!quill_secondpoint(centre, &edge, preview)) return;
        float rx, ry;
        quill_radii(circle, static_cast<float>(edge.x - centre.x), static_cast<float>(edge.y - centre.y), &rx, &ry);
        quill_polygon(static_cast<float>(centre.x), static_cast<float>(centre.y), rx, ry, kq_quill_drawsegment);
    }
}

// Whether a pixel is like the reference colour at the program's precision: the colour distance,
// scaled so that 510 is 100, subtracted from 255 reaches the precision.
class tquillsimilar {
public:
    tquillsimilar(int x, int y)
    {
        kq_bitmap_getpixel(ptr_tquill.picture, x, y, &reference[0], &reference[1], &reference[2], &reference[3]);
    }

    bool operator()(int x, int y) const
    {
        int32_t pixel[4];
        kq_bitmap_getpixel(ptr_tquill.picture, x, y, &pixel[0], &pixel[1], &pixel[2], &pixel[3]);
        int sum = 0;
        for (int c = 0; c < 4; ++c) sum += (pixel[c] - reference[c]) * (pixel[c] - reference[c]);
        const float distance = std::sqrt(static_cast<float>(sum));
        const int v = std::clamp(kq_float_toint(distance * 100.0f / 510.0f), 0, 255);
        return 255 - v >= ptr_tquill.precision;
    }

private:
    int32_t reference[4];
};

// Paints the matching run of row y from x0 rightward and from x0 - 1 leftward, each ending at the
// first pixel that does not match or at the picture's edge.
void quill_fillrow(const tquillsimilar& similar, int x0, int y)
{
    const int sizex = kq_bitmap_getsizex(ptr_tquill.picture);
    for (int x = x0; x < sizex && similar(x, y); ++x) quill_plainpixel(x, y);
    for (int x = x0 - 1; x >= 0 && similar(x, y); --x) quill_plainpixel(x, y);
}

void quill_fillcolumn(const tquillsimilar& similar, int x, int y0)
{
    const int sizey = kq_bitmap_getsizey(ptr_tquill.picture);
    for (int y = y0; y < sizey && similar(x, y); ++y) quill_plainpixel(x, y);
    for (int y = y0 - 1; y >= 0 && similar(x, y); --y) quill_plainpixel(x, y);
}

// The fills work in every frame the left button is down, at the pointer's picture position.
void quill_filltool(void (*fill)(int x0, int y0))
{
    kq_tquillrun run;
    kq_quill_waitreleasepointer();
    for (;;) {
        kq_quill_toolframe({});
        if (kq_mouse_getleftbutton()) {
            fill(kq_quill_getmousex(), kq_quill_getmousey());
        } else if (kq_quill_toolended()) {
            return;
        }
    }
}

} // namespace

void kq_quill_drawsegment(float x1, float y1, float x2, float y2)
{
    kq_quill_maskeddraw([&](kq_tbitmap* picture) {
        if (ptr_tquill.brush)
            kq_bitmap_drawbitmapline(picture, x1, y1, x2, y2, ptr_tquill.brush, ptr_tquill.drawmode, ptr_tquill.alpha,
                                     ptr_tquill.red, ptr_tquill.green, ptr_tquill.blue);
        else
            kq_bitmap_drawline(picture, x1, y1, x2, y2, ptr_tquill.alpha, ptr_tquill.red, ptr_tquill.green,
                               ptr_tquill.blue, ptr_tquill.drawmode, 255, 255, 255, 255);
    });
}

// The rows reachable through the clicked column, each filled out to its first unlike pixels.
void kq_quill_fillarea(int x0, int y0)
{
    const tquillsimilar similar(x0, y0);
    const int sizey = kq_bitmap_getsizey(ptr_tquill.picture);
    for (int y = y0; y < sizey && similar(x0, y); ++y) quill_fillrow(similar, x0, y);
    for (int y = y0 - 1; y >= 0 && similar(x0, y); --y) quill_fillrow(similar, x0, y);
}

int kq_quill_channelmask()
{
    const int options = ptr_tquill.options;
    return (options & KQ_QUILL_ALPHA ? 1 : 0) | (options & KQ_QUILL_RED ? 2 : 0) | (options & KQ_QUILL_GREEN ? 4 : 0) |
           (options & KQ_QUILL_BLUE ? 8 : 0);
}

void kq_quill_maskeddraw(const std::function<void(kq_tbitmap*)>& draw)
{
    kq_tbitmap* picture = ptr_tquill.picture;
    if ((kq_bitmap_getglobalflag() & 15) == 15) {
        draw(picture);
        return;
    }
    kq_tbitmap* drawn = kq_bitmap_copy(picture);
    draw(drawn);
    kq_bitmap_crunch(picture, 0);
    const int sizex = kq_bitmap_getsizex(picture), sizey = kq_bitmap_getsizey(picture);
    for (int y = 0; y < sizey; ++y)
        for (int x = 0; x < sizex; ++x) {
            if (kq_bitmap_getrawpixel(drawn, x, y) == kq_bitmap_getrawpixel(picture, x, y)) continue;
            int32_t a, r, g, b;
            kq_bitmap_getpixel(drawn, x, y, &a, &r, &g, &b);
            kq_bitmap_drawpixel(picture, x, y, a, r, g, b, 0, 255, 255, 255, 255);
        }
    kq_bitmap_free(drawn);
}

kq_tquillrun::kq_tquillrun() : savedmask(kq_bitmap_getglobalflag())
{
    kq_quill_recordundo();
    kq_bitmap_setglobalflag(kq_quill_channelmask());
}

kq_tquillrun::~kq_tquillrun() { kq_bitmap_setglobalflag(savedmask); }

kq_tquillpoint kq_quill_pointer()
{
    return {kq_mouse_getposx(), kq_mouse_getposy(), kq_quill_getmousex(), kq_quill_getmousey()};
}

void kq_quill_toolframe(const kq_tquillpreview& preview)
{
    kq_quill_display();
    if (preview) preview();
    kq_mouse_displaydynamic();
}

void kq_quill_waitreleasepointer()
{
    while (kq_mouse_getleftbutton()) kq_mouse_displaydynamic();
}

void kq_quill_waitrelease(const kq_tquillpreview& preview)
{
    while (kq_mouse_getleftbutton()) kq_quill_toolframe(preview);
}

bool kq_quill_toolended()
{
    if (!kq_mouse_getleftbutton() && kq_mouse_getrightbutton() == 1) return true;
    return kq_keyboard_inkey() == KQ_QUILL_ESCAPE;
}

bool kq_quill_waitclick(kq_tquillpoint* point, const kq_tquillpreview& preview)
{
    for (;;) {
        kq_quill_toolframe(preview);
        if (kq_mouse_getleftbutton()) {
            *point = kq_quill_pointer();
            return true;
        }
        if (kq_quill_toolended()) return false;
    }
}

void kq_quill_rectangle(float ax, float ay, float bx, float by, const std::function<void(float, float, float, float)>& edge)
{
    const float x0 = std::min(ax, bx), x1 = std::max(ax, bx);
    const float y0 = std::min(ay, by), y1 = std::max(ay, by);
    edge(x0, y0, x0, y1);
    edge(x0, y1, x1, y1);
    edge(x1, y1, x1, y0);
    edge(x1, y0, x0, y0);
}

void kq_quill_previewline(float x1, float y1, float x2, float y2)
{
    kq_screen_drawline(x1, y1, x2, y2, 255, ptr_tquill.red, ptr_tquill.green, ptr_tquill.blue, 0, 255, 255, 255, 255);
}

void kq_quill_previewrectangle(float ax, float ay, float bx, float by)
{
    kq_quill_rectangle(ax, ay, bx, by, kq_quill_previewline);
}

void kq_quill_drawpoint()
{
    kq_tquillrun run;
    kq_quill_waitreleasepointer();
    int lastx = 0, lasty = 0;
    for (;;) {
        kq_quill_toolframe({});
        const int left = kq_mouse_getleftbutton();
        if (left == 1) {
            lastx = kq_quill_getmousex();
            lasty = kq_quill_getmousey();
            quill_dot(lastx, lasty);
        } else if (left == 2) {
            const int x = kq_quill_getmousex(), y = kq_quill_getmousey();
            kq_quill_drawsegment(static_cast<float>(lastx), static_cast<float>(lasty), static_cast<float>(x),
                          static_cast<float>(y));
            lastx = x;
            lasty = y;
        } else if (kq_quill_toolended()) {
            return;
        }
    }
}

namespace {

void quill_previewfrom(const kq_tquillpoint& first)
{
    kq_quill_previewline(static_cast<float>(first.screenx), static_cast<float>(first.screeny),
                         static_cast<float>(kq_mouse_getposx()), static_cast<float>(kq_mouse_getposy()));
}

void quill_previewbox(const kq_tquillpoint& first)
{
    kq_quill_previewrectangle(static_cast<float>(first.screenx), static_cast<float>(first.screeny),
                              static_cast<float>(kq_mouse_getposx()), static_cast<float>(kq_mouse_getposy()));
}

} // namespace

void kq_quill_drawline()
{
    quill_twopointtool(quill_previewfrom, [](const kq_tquillpoint& a, const kq_tquillpoint& b) {
        kq_quill_drawsegment(static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(b.x),
                      static_cast<float>(b.y));
    });
}

void kq_quill_drawsquare()
{
    quill_twopointtool(quill_previewbox, [](const kq_tquillpoint& a, const kq_tquillpoint& b) {
        kq_quill_rectangle(static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(b.x),
                           static_cast<float>(b.y), kq_quill_drawsegment);
    });
}

void kq_quill_drawbox()
{
    quill_twopointtool(quill_previewbox, [](const kq_tquillpoint& a, const kq_tquillpoint& b) {
        const int x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
        const int y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
        kq_quill_maskeddraw([&](kq_tbitmap* picture) {
            kq_bitmap_drawbox(picture, x0, y0, x1 - x0 + 1, y1 - y0 + 1, ptr_tquill.alpha, ptr_tquill.red,
                              ptr_tquill.green, ptr_tquill.blue, ptr_tquill.drawmode, 255, 255, 255, 255);
        });
    });
}

void kq_quill_drawcurve()
{
    kq_tquillrun run;
    kq_quill_waitreleasepointer();
    for (;;) {
        kq_tquillpoint a, b, c;
        kq_quill_waitrelease();
        if (!kq_quill_waitclick(&a)) return;
        kq_quill_waitrelease();
        if (!kq_quill_waitclick(&b, [&] { quill_previewfrom(a); })) return;
        kq_quill_waitrelease();
        const auto preview = [&] {
            quill_curve(static_cast<float>(a.screenx), static_cast<float>(a.screeny),
                        static_cast<float>(kq_mouse_getposx()), static_cast<float>(kq_mouse_getposy()),
                        static_cast<float>(b.screenx), static_cast<float>(b.screeny), quill_previewsegment);
        };
        if (!kq_quill_waitclick(&c, preview)) return;
        quill_curve(static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(c.x), static_cast<float>(c.y),
                    static_cast<float>(b.x), static_cast<float>(b.y), kq_quill_drawsegment);
    }
}

void kq_quill_drawcircle() { quill_figuretool(true); }

void kq_quill_drawelipse() { quill_figuretool(false); }

void kq_quill_drawfill() { quill_filltool(kq_quill_fillarea); }

void kq_quill_drawfillh()
{
    quill_filltool([](int x0, int y0) { quill_fillrow(tquillsimilar(x0, y0), x0, y0); });
}

void kq_quill_drawfillv()
{
    quill_filltool([](int x0, int y0) { quill_fillcolumn(tquillsimilar(x0, y0), x0, y0); });
}
