// The paint program's canvas and control window. The canvas is drawn from the part of the picture
// the screen shows, zoomed while drawn: a whole zoomed copy of a 4096 x 4096 picture at zoom 3 would
// be 4 GiB a frame.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/assettools/kq_quill_internal.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

constexpr const char* quill_modenames[] = {"flat",    "gour",       "flatadd",    "gouradd",   "flatsub",
                                           "goursub", "flatbinary", "gourbinary", "flatalpha", "gouralpha"};
constexpr int quill_coordinatefont = 2;
constexpr int quill_white = 65535;

bool quill_channelview() { return (ptr_tquill.options & KQ_QUILL_CHANNELS) != KQ_QUILL_CHANNELS; }

// A 32-bit copy of the picture's rectangle through the channel view: alpha alone shows as grey;
// otherwise each colour channel not shown is 0. A 32-bit pixel's bytes are alpha, red, green, blue.
kq_tbitmap* quill_channelblock(kq_tbitmap* picture, int sx, int sy, int sizex, int sizey)
{
    kq_tbitmap* block = kq_bitmap_create("", sizex, sizey, 32);
    if (!block) return nullptr;
    kq_bitmap_drawbitmapblock(block, 0, 0, sx, sy, sizex, sizey, picture, 0, 255, 255, 255, 255);
    const int channels = ptr_tquill.options & KQ_QUILL_CHANNELS;
    const bool grey = channels == KQ_QUILL_ALPHA;
    const uint8_t keep[3] = {static_cast<uint8_t>(channels & KQ_QUILL_RED ? 255 : 0),
                             static_cast<uint8_t>(channels & KQ_QUILL_GREEN ? 255 : 0),
                             static_cast<uint8_t>(channels & KQ_QUILL_BLUE ? 255 : 0)};
    uint8_t* p = kq_bitmap_getpicture(block);
    for (uint8_t* end = p + 4 * static_cast<size_t>(sizex) * static_cast<size_t>(sizey); p < end; p += 4) {
        if (grey) {
            p[1] = p[2] = p[3] = p[0];
        } else {
            p[1] &= keep[0];
            p[2] &= keep[1];
            p[3] &= keep[2];
        }
    }
    return block;
}

// The view stays on the zoomed picture: at most its size less the screen's, at least 0.
void quill_clampview(int zoomedx, int zoomedy)
{
    ptr_tquill.viewx = std::max(std::min(ptr_tquill.viewx, zoomedx - kq_screen_getsizex()), 0);
    ptr_tquill.viewy = std::max(std::min(ptr_tquill.viewy, zoomedy - kq_screen_getsizey()), 0);
}

// Source pixels first .. first + count - 1 of one axis drawn from screen position `start` at 2^z
// pixels each. A first pixel cut by the screen's edge is drawn apart at its visible width: the
// zoomed draw clips the source at whole pixels only.
struct tquillspan {
    int start, width, first, count;
};

int quill_spans(int start, int first, int count, int z, tquillspan* spans)
{
    if (start >= 0) {
        spans[0] = {start, count << z, first, count};
        return 1;
    }
    const int head = start + (1 << z);
    spans[0] = {0, head, first, 1};
    spans[1] = {head, (count - 1) << z, first + 1, count - 1};
    return count > 1 ? 2 : 1;
}

void quill_drawzoomed(kq_tbitmap* source, int x, int y, int sx, int sy, int countx, int county, int z)
{
    tquillspan columns[2], rows[2];
    const int nbcolumns = quill_spans(x, sx, countx, z, columns);
    const int nbrows = quill_spans(y, sy, county, z, rows);
    for (int j = 0; j < nbrows; ++j)
        for (int i = 0; i < nbcolumns; ++i)
            kq_screen_drawbitmapzoom(columns[i].start, rows[j].start, columns[i].width, rows[j].width,
                                     columns[i].first, rows[j].first, columns[i].count, rows[j].count, source, 0,
                                     255, 255, 255, 255);
}

void quill_drawcanvas()
{
    kq_tbitmap* picture = ptr_tquill.picture;
    const int z = kq_quill_zoomshift();
    const int sizex = kq_bitmap_getsizex(picture);
    const int sizey = kq_bitmap_getsizey(picture);
    quill_clampview(sizex << z, sizey << z);
    kq_screen_clear();
    // The picture pixels under the screen, and where the first of them starts on it.
    const int sx = ptr_tquill.viewx >> z;
    const int sy = ptr_tquill.viewy >> z;
    const int visiblex = std::min(sizex - sx, ((ptr_tquill.viewx + kq_screen_getsizex() - 1) >> z) - sx + 1);
    const int visibley = std::min(sizey - sy, ((ptr_tquill.viewy + kq_screen_getsizey() - 1) >> z) - sy + 1);
    if (visiblex < 1 || visibley < 1) return;
    const int x = (sx << z) - ptr_tquill.viewx;
    const int y = (sy << z) - ptr_tquill.viewy;
    if (!quill_channelview()) {
        quill_drawzoomed(picture, x, y, sx, sy, visiblex, visibley, z);
        return;
    }
    kq_tbitmap* block = quill_channelblock(picture, sx, sy, visiblex, visibley);
    quill_drawzoomed(block, x, y, 0, 0, visiblex, visibley, z);
    kq_bitmap_free(block);
}

void quill_drawbar()
{
    const float px = static_cast<float>(kq_mouse_getposx());
    const float py = static_cast<float>(kq_mouse_getposy());
    const float sizex = static_cast<float>(kq_screen_getsizex());
    const float sizey = static_cast<float>(kq_screen_getsizey());
    kq_screen_drawline(0, py, sizex, py, 255, ptr_tquill.red, ptr_tquill.green, ptr_tquill.blue, 0, 255, 255, 255,
                       255);
    kq_screen_drawline(px, 0, px, sizey, 255, ptr_tquill.red, ptr_tquill.green, ptr_tquill.blue, 0, 255, 255, 255,
                       255);
}

// The brush follows the pointer, centred on it, at the canvas's zoom.
void quill_drawbrush()
{
    kq_tbitmap* brush = ptr_tquill.brush;
    const int z = kq_quill_zoomshift();
    const int sizex = kq_bitmap_getsizex(brush) << z;
    const int sizey = kq_bitmap_getsizey(brush) << z;
    kq_screen_drawbitmapzoom(kq_mouse_getposx() - sizex / 2, kq_mouse_getposy() - sizey / 2, sizex, sizey, 0, 0,
                             kq_bitmap_getsizex(brush), kq_bitmap_getsizey(brush), brush, 0, 255, 255, 255, 255);
}

void quill_drawcoordinate()
{
    char text[KQ_STR_BUFFERSIZE] = "X=";
    kq_str_appenddec(text, kq_quill_getmousex());
    kq_str_append(text, " Y=");
    kq_str_appenddec(text, kq_quill_getmousey());
    const int cellx = kq_winbox_getfontsizex(quill_coordinatefont);
    const int celly = kq_winbox_getfontsizey(quill_coordinatefont);
    const int y = kq_mouse_getposy() > kq_screen_getsizey() / 2 ? 0 : kq_screen_getsizey() - celly;
    kq_screen_drawbox(0, y, kq_str_getsize(text) * cellx, celly, 255, 0, 0, 0, 0, 255, 255, 255, 255);
    kq_winbox_printfont(text, 0, y, quill_coordinatefont, quill_white);
}

// The picture shrunk or grown into a square at a box of the window, 2 pixels inside its frame.
void quill_drawpreview(kq_tbitmap* picture, const char* box, int size)
{
    const int x = kq_winbox_windowgetrealposxressource(ptr_tquill.window, box) + 2;
    const int y = kq_winbox_windowgetrealposyressource(ptr_tquill.window, box) + 2;
    kq_screen_drawbitmapzoom(x, y, size, size, 0, 0, kq_bitmap_getsizex(picture), kq_bitmap_getsizey(picture),
                             picture, 0, 255, 255, 255, 255);
}

// The 256 cells in their colours; the current one white with its colour inside.
void quill_drawpalette()
{
    constexpr int columns = 64;
    char first[KQ_STR_BUFFERSIZE];
    kq_quill_palettecellname(first, 0);
    const int x0 = kq_winbox_windowgetrealposxressource(ptr_tquill.window, first);
    const int y0 = kq_winbox_windowgetrealposyressource(ptr_tquill.window, first);
    for (int n = 0; n < KQ_QUILL_NBPALETTE; ++n) {
        int32_t a = 0, r = 0, g = 0, b = 0;
        kq_bitmap_getpalette(ptr_tquill.picture, n, &a, &r, &g, &b);
        const int x = x0 + 8 * (n % columns);
        const int y = y0 + 8 * (n / columns);
        if (n == ptr_tquill.currentpalette) {
            kq_screen_drawbox(x, y, 8, 8, 255, 255, 255, 255, 0, 255, 255, 255, 255);
            kq_screen_drawbox(x + 2, y + 2, 4, 4, 255, r, g, b, 0, 255, 255, 255, 255);
        } else {
            kq_screen_drawbox(x, y, 8, 8, 255, r, g, b, 0, 255, 255, 255, 255);
        }
    }
}

} // namespace

const char* kq_quill_getdrawmodename(int mode)
{
    return mode >= 0 && mode < static_cast<int>(std::size(quill_modenames)) ? quill_modenames[mode] : nullptr;
}

void kq_quill_display()
{
    if (!ptr_tquill.picture) return;
    const int mask = kq_bitmap_getglobalflag();
    kq_bitmap_setglobalflag(15);
    quill_drawcanvas();
    if (ptr_tquill.options & KQ_QUILL_DRAWBAR) quill_drawbar();
    if (ptr_tquill.brush) quill_drawbrush();
    if (ptr_tquill.options & KQ_QUILL_COORDINATE) quill_drawcoordinate();
    kq_bitmap_setglobalflag(mask);
}

void kq_quill_displaywindow()
{
    kq_tbitmap* picture = ptr_tquill.picture;
    if (!picture) return;
    kq_str_copy(ptr_tquill.name, kq_bitmap_getname(picture));
    ptr_tquill.sizex = kq_bitmap_getsizex(picture);
    ptr_tquill.sizey = kq_bitmap_getsizey(picture);
    ptr_tquill.bitpixel = kq_bitmap_getbitpixel(picture);
    if (const char* name = kq_quill_getdrawmodename(ptr_tquill.drawmode)) kq_str_copy(ptr_tquill.render, name);
    kq_quill_display();
    if (!ptr_tquill.window) return;
    // The window keeps the canvas just drawn as what lies behind it: dragged, it uncovers that, not
    // the canvas it was first shown over.
    kq_winbox_windowrefresh(ptr_tquill.window);
    kq_winbox_windowdisplay(ptr_tquill.window);
    quill_drawpreview(picture, "Picture", 256);
    if (ptr_tquill.brush) quill_drawpreview(ptr_tquill.brush, "Brush", 128);
    quill_drawpalette();
}
