// The 2D screen: the table of display modes the platform driver offers, the mode in use and the
// buffer of 16-bit pixels (RGB565, low byte first, rows without gaps) that the engine draws into
// and the driver presents once a frame. The driver owns the memory: it registers its modes at its
// start, allocates the buffer whenever a mode is set and frees both at its stop. The screen has no
// install of its own: the driver's start and stop fill and empty it.
#pragma once

#include <cstdint>

#include "engine/image/kq_bitmap.h"

struct kq_tgel;

constexpr int KQ_SCREEN_NAMESIZE = 512;

// One display mode of the driver; buffers and driver id are the driver's and opaque here.
struct kq_tscreenmode {
    char drivername[KQ_SCREEN_NAMESIZE]; // compared without regard to the case of A-Z
    int sizex;
    int sizey;
    int bitpixel; // as registered; the drawing code always writes 16-bit pixels
    void* buffer1;
    void* buffer2;
    int driverid;
};

struct kq_tscreenbase {
    int currentmodeindex;
    // Copy of the table entry taken when the mode was set: every query of the screen reads it.
    kq_tscreenmode currentmode;
    int32_t nbmode;
    kq_tscreenmode* mode;
    uint16_t* buffer; // null until the driver has set a mode
};

extern kq_tscreenbase* const ptr_tscreenbase;

int kq_screen_insertmode(int sizex, int sizey, int bitpixel, int driverid, void* buffer1, void* buffer2,
                         const char* drivername);
int kq_screen_freemode();
int kq_screen_getnbmode();
// Fields of table entry n: 0 or null when n is outside the table.
int kq_screen_getmodesizex(int n);
int kq_screen_getmodesizey(int n);
int kq_screen_getmodebitpixel(int n);
void* kq_screen_getmodebuffer1(int n);
void* kq_screen_getmodebuffer2(int n);
const char* kq_screen_getmodedrivername(int n);
// Sets entry index, or with index -1 the mode of that size and depth under the driver name (null
// or empty: entry 0's name), else the nearest mode under that name.
int kq_screen_setmode(int sizex, int sizey, int bitpixel, int index, const char* drivername);
int kq_screen_getsizex();
int kq_screen_getsizey();
int kq_screen_getbitpixel();
// Bytes of the screen buffer.
int kq_screen_getsize();
uint16_t* kq_screen_getbuffer();
// Replaces the buffer pointer; nothing is allocated, freed or cleared.
int kq_screen_setbuffer(void* buffer);
int kq_screen_clear();
// Presents the screen through the driver.
int kq_screen_flush();

// Drawing, on the current buffer at the current mode's size; nothing before a buffer exists.
// Colours (alpha, red, green, blue) are limited to 0..255 and the four channel factors adjusted as
// the draw modes say (kq_drawmode.h); a pixel read back has the low bits of its channels 0.
// An unknown mode draws nothing, except for a single pixel, which then takes the colour as it is.
void kq_screen_drawpixel(int x, int y, int a, int r, int g, int b, int mode, int fa, int fr, int fg, int fb);
// A line of n + 1 points stepping from the first end point, n its larger extent: the second end
// point itself is not reached.
void kq_screen_drawline(float x1, float y1, float x2, float y2, int a, int r, int g, int b, int mode, int fa, int fr,
                        int fg, int fb);
// Negative sizes reach left and up.
void kq_screen_drawbox(int x, int y, int sizex, int sizey, int a, int r, int g, int b, int mode, int fa, int fr, int fg,
                       int fb);
// Black off the screen.
void kq_screen_getpixel(int x, int y, int32_t* r, int32_t* g, int32_t* b);

// Pictures of 8, 16, 24 and 32 bits drawn onto the screen, unpacked first (and left plain). Modes
// 8 and 9 weigh a pixel of an 8- or 32-bit picture by its alpha times the alpha factor, a pixel of a
// 16- or 24-bit picture by the alpha factor alone; the binary modes test the alpha of 8- and 32-bit
// pictures only.
void kq_screen_drawbitmap(int x, int y, kq_tbitmap* picture, int mode, int fa, int fr, int fg, int fb);
// The picture's rectangle at sx, sy of sw by sh, unscaled, with its top-left corner at x, y.
void kq_screen_drawbitmapblock(int x, int y, int sx, int sy, int sw, int sh, kq_tbitmap* picture, int mode, int fa,
                               int fr, int fg, int fb);
// The picture's rectangle at sx, sy of sw by sh scaled to w by h at x, y, nearest pixel. The factors
// act as given within 0..255: 255 scales a channel by 255 / 256.
void kq_screen_drawbitmapzoom(int x, int y, int w, int h, int sx, int sy, int sw, int sh, kq_tbitmap* picture, int mode,
                              int fa, int fr, int fg, int fb);
// The whole picture filled from the screen area at x, y (black off the screen), through the
// picture's pixel writer and its write mask.
void kq_screen_capturebitmap(int x, int y, kq_tbitmap* picture);

int kq_screen_ginstall(kq_tgel* program);

class kq_screen {
public:
    static int setmode(int sizex, int sizey, int bitpixel, int index, const char* drivername)
    {
        return kq_screen_setmode(sizex, sizey, bitpixel, index, drivername);
    }
    static int flush() { return kq_screen_flush(); }
    static int clear() { return kq_screen_clear(); }
    static int insertmode(int sizex, int sizey, int bitpixel, int driverid, void* buffer1, void* buffer2,
                          const char* drivername)
    {
        return kq_screen_insertmode(sizex, sizey, bitpixel, driverid, buffer1, buffer2, drivername);
    }
    static int freemode() { return kq_screen_freemode(); }
    static void* getmodebuffer1(int n) { return kq_screen_getmodebuffer1(n); }
    static void* getmodebuffer2(int n) { return kq_screen_getmodebuffer2(n); }
    static uint16_t* getbuffer() { return kq_screen_getbuffer(); }
    static int setbuffer(void* buffer) { return kq_screen_setbuffer(buffer); }
    static int getsizex() { return kq_screen_getsizex(); }
    static int getsizey() { return kq_screen_getsizey(); }
    static void drawbitmap(int x, int y, kq_bitmap* picture, int mode, int fa, int fr, int fg, int fb)
    {
        kq_screen_drawbitmap(x, y, picture ? picture->getbaseclass() : nullptr, mode, fa, fr, fg, fb);
    }
};
