// The 2D screen: the table of display modes the platform driver offers, the mode in use and the
// buffer of 16-bit pixels (RGB565, low byte first, rows without gaps) that the engine draws into
// and the driver presents once a frame. The driver owns the memory: it registers its modes at its
// start, allocates the buffer whenever a mode is set and frees both at its stop.
#pragma once

#include <cstdint>

struct kq_tbitmap;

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

// Picture blits: the picture's rectangle at (sourcex, sourcey) of that size, unscaled, with its
// top-left corner at screen (x, y), combined in draw mode 0 to 9 with the factors alpha, red,
// green, blue; only what lies on the screen and in the picture is drawn, a packed picture is
// unpacked for good first. drawbitmap draws the whole picture; null pictures draw nothing.
void kq_screen_drawbitmapblock(int x, int y, int sourcex, int sourcey, int sourcesizex, int sourcesizey,
                               kq_tbitmap* picture, int mode, int fa, int fr, int fg, int fb);
void kq_screen_drawbitmap(int x, int y, kq_tbitmap* picture, int mode, int fa, int fr, int fg, int fb);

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
};
