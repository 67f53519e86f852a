// The cursor the engine's own dialogs draw on the 2D screen, and the two display loops built on it.
#include <algorithm>

#include "driver/kq_lowdriver.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_drawmode.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/kernel/kq_mouse.h"

namespace {

constexpr int ARROW_SIZEX = 8;
constexpr int ARROW_SIZEY = 12;
constexpr int ARROW_NBWORD = ARROW_SIZEX * ARROW_SIZEY;
constexpr uint32_t ARROW_OUTLINE = 1;
constexpr uint32_t ARROW_BODY = 0xFFFFFFFF;
// Without activity for this many milliseconds the per-frame display polls the input itself,
// at most this many times a call.
constexpr int32_t MOUSE_IDLEPOLL = 500;
constexpr int MOUSE_NBPOLL = 70;
constexpr int MOUSE_FULL = 255;
// Frames the modal display shows with no input ahead (nobody at the desk, no input-script line
// still to come) before it stops waiting for a click that cannot come: ten seconds at 60 Hz.
constexpr int MOUSE_PATIENCE = 600;

// The arrow's image, row by row ('.' transparent, 'o' outline, 'w' body), and the screen saved
// under it; each word draws as the RGB565 value of its low 16 bits.
struct kq_tmousearrow {
    uint32_t image[ARROW_NBWORD];
    uint32_t background[ARROW_NBWORD];
};

constexpr char arrow_rows[] = "o......."
                              "oo......"
                              "owo....."
                              "owwo...."
                              "owwwo..."
                              "owwwwo.."
                              "owwwwwo."
                              "owwwwwwo"
                              "owwwwwo."
                              "owooowo."
                              "oo..owwo"
                              ".....oo.";

constexpr kq_tmousearrow arrow_make()
{
    kq_tmousearrow arrow{};
    for (int n = 0; n < ARROW_NBWORD; ++n)
        arrow.image[n] = arrow_rows[n] == 'o' ? ARROW_OUTLINE : arrow_rows[n] == 'w' ? ARROW_BODY : 0;
    return arrow;
}

kq_tmousearrow kq_mouse_arrow = arrow_make();

void arrow_drawword(int x, int y, uint32_t word)
{
    kq_screen_drawpixel(x, y, MOUSE_FULL, (word >> 8) & 0xF8, (word >> 3) & 0xFC, (word << 3) & 0xF8, KQ_DRAW_FLAT,
                        MOUSE_FULL, MOUSE_FULL, MOUSE_FULL, MOUSE_FULL);
}

// The cursor's top-left corner for the pointer at x, y, in the 32-bit arithmetic that wraps.
int cursor_corner(int position, int offset)
{
    return static_cast<int>(static_cast<uint32_t>(position) - static_cast<uint32_t>(offset));
}

// Visits the arrow's pixels that lie left of the screen's right edge and above its bottom edge,
// with the arrow at x, y: visit(screen x, screen y, word index).
template <class Visit> void arrow_visit(int x, int y, Visit visit)
{
    const int64_t sizex = std::min<int64_t>(ARROW_SIZEX, int64_t{kq_screen_getsizex()} - x);
    const int64_t sizey = std::min<int64_t>(ARROW_SIZEY, int64_t{kq_screen_getsizey()} - y);
    for (int j = 0; j < sizey; ++j)
        for (int i = 0; i < sizex; ++i) visit(x + i, y + j, ARROW_SIZEX * j + i);
}

void cursor_drawbitmap(int x, int y, kq_tbitmap* picture, int mode)
{
    kq_screen_drawbitmap(x, y, picture, mode, MOUSE_FULL, MOUSE_FULL, MOUSE_FULL, MOUSE_FULL);
}

bool mouse_moved(int x, int y) { return ptr_tmouse->posx != x || ptr_tmouse->posy != y; }

bool mouse_justpressed()
{
    const kq_tmouse& m = *ptr_tmouse;
    return m.leftbutton == 1 || m.middlebutton == 1 || m.rightbutton == 1;
}

// A key is looked at, so that the caller still receives it.
bool mouse_active(int x, int y)
{
    const int key = kq_keyboard_lookkey();
    const kq_tmouse& m = *ptr_tmouse;
    return mouse_moved(x, y) || m.leftbutton || m.middlebutton || m.rightbutton || key;
}

} // namespace

int kq_mouse_setarrow(int x, int y)
{
    const kq_tmouse& m = *ptr_tmouse;
    const int cx = cursor_corner(x, m.cursoroffsetx);
    const int cy = cursor_corner(y, m.cursoroffsety);
    if (m.cursorbitmap) {
        kq_screen_capturebitmap(cx, cy, m.capturebitmap);
        cursor_drawbitmap(cx, cy, m.cursorbitmap, m.cursordrawtype);
        return 0;
    }
    arrow_visit(cx, cy, [](int px, int py, int n) {
        int32_t r, g, b;
        kq_screen_getpixel(px, py, &r, &g, &b);
        kq_mouse_arrow.background[n] = static_cast<uint32_t>(kq_bitmap_pixelconvert24to16(r, g, b));
        if (kq_mouse_arrow.image[n]) arrow_drawword(px, py, kq_mouse_arrow.image[n]);
    });
    return 0;
}

int kq_mouse_resetarrow(int x, int y)
{
    const kq_tmouse& m = *ptr_tmouse;
    const int cx = cursor_corner(x, m.cursoroffsetx);
    const int cy = cursor_corner(y, m.cursoroffsety);
    if (m.cursorbitmap) {
        cursor_drawbitmap(cx, cy, m.capturebitmap, KQ_DRAW_FLAT);
        return 0;
    }
    arrow_visit(cx, cy, [](int px, int py, int n) { arrow_drawword(px, py, kq_mouse_arrow.background[n]); });
    return 0;
}

int kq_mouse_display()
{
    int unanswered = 0;
    do {
        const int x = ptr_tmouse->posx;
        const int y = ptr_tmouse->posy;
        kq_mouse_setarrow(x, y);
        ptr_tmouse->idletime = 0;
        // Every look at the input presents the frame: the flip is what reads the pointer here, and a
        // headless run's clock and input script advance only with presented frames.
        do {
            kq_screen_flush();
            if (kq_lowdriver_isinputahead()) {
                unanswered = 0;
            } else if (++unanswered >= MOUSE_PATIENCE) {
                kq_mouse_resetarrow(x, y);
                return -1;
            }
        } while (!mouse_moved(x, y) && !mouse_justpressed());
        kq_mouse_resetarrow(x, y);
    } while (!mouse_justpressed());
    return 0;
}

int kq_mouse_displaydynamic()
{
    kq_tmouse& m = *ptr_tmouse;
    const int x = m.posx;
    const int y = m.posy;
    kq_mouse_setarrow(x, y);
    kq_screen_flush();
    kq_mouse_resetarrow(x, y);
    if (mouse_active(x, y)) {
        m.idletime = 0;
    } else if (m.idletime < MOUSE_IDLEPOLL) {
        m.idletime += kq_driver_gettimer();
    } else {
        // The idle time stays: the next call polls again until activity resets it.
        for (int poll = 0; poll < MOUSE_NBPOLL; ++poll) {
            kq_driver_readinput();
            if (mouse_active(x, y)) break;
        }
    }
    return 0;
}

int kq_mouse_setcursorbitmap(kq_tbitmap* picture, int drawtype)
{
    kq_tmouse& m = *ptr_tmouse;
    kq_bitmap_crunch(picture, 0);
    m.cursorbitmap = picture;
    m.cursordrawtype = drawtype;
    kq_bitmap_free(m.capturebitmap);
    m.capturebitmap = picture ? kq_bitmap_create("Capture", picture->sizex, picture->sizey, 16) : nullptr;
    return 0;
}
