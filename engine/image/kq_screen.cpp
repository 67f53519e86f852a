/*
 * Keeps the table of display modes and the state of the mode in use, all in the single static
 * screen_base. The driver's modes come in through kq_screen_insertmode; kq_screen_setmode turns a
 * request into one table index, and screen_set copies that entry, switches the driver and resets
 * the mouse clipping. Size queries and clearing work from that copy, not from the table. The pixel
 * buffer is a separate pointer handed in through kq_screen_setbuffer, so a mode can be current
 * while no buffer exists. Modes have to be inserted before a mode can be set.
 */
#include "engine/image/kq_screen.h"

#include <cstring>

#include "engine/core/kq_array.h"
#include "engine/core/kq_str.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_mouse.h"

namespace {

constexpr char kq_screensource[] = "kq_screen";
constexpr int SCREEN_FARTHEST = 2147483647;

kq_tscreenbase screen_base;

const kq_tscreenmode* screen_entry(int n)
{
    return n >= 0 && n < screen_base.nbmode ? &screen_base.mode[n] : nullptr;
}

bool screen_samename(const kq_tscreenmode& mode, const char* name)
{
    return kq_str_cmpcase(mode.drivername, name) == 0;
}

bool screen_samemode(const kq_tscreenmode& a, const kq_tscreenmode& b)
{
    // Buffers are compared as pointers, not by content. Two entries differing only in driver id or
    // a buffer therefore both stay in the table.
    return a.sizex == b.sizex && a.sizey == b.sizey && a.bitpixel == b.bitpixel && a.driverid == b.driverid &&
           a.buffer1 == b.buffer1 && a.buffer2 == b.buffer2 && screen_samename(a, b.drivername);
}

// Among equally near modes: 16 bits beat 15, 15 beat 32, 32 beat 24; any other depth keeps the
// earlier entry.
bool screen_preferdepth(int best, int candidate)
{
    switch (best) {
    case 15: return candidate == 16;
    case 32: return candidate == 15 || candidate == 16;
    case 24: return candidate == 15 || candidate == 16 || candidate == 32;
    default: return false;
    }
}

// The squared distance in 32-bit arithmetic that wraps, as the mode choice has always computed it.
int32_t screen_distance(int wantedx, int wantedy, const kq_tscreenmode& mode)
{
    // Unsigned subtraction keeps overflow defined, and a wanted size below the mode's still
    // squares correctly. Wanted 640x480 against 800x600 gives -160 and -120 modulo 2^32, whose
    // squares add up to 25600 + 14400 = 40000.
    auto dx = static_cast<uint32_t>(wantedx) - static_cast<uint32_t>(mode.sizex);
    auto dy = static_cast<uint32_t>(wantedy) - static_cast<uint32_t>(mode.sizey);
    return static_cast<int32_t>(dx * dx + dy * dy);
}

int screen_exact(int sizex, int sizey, int bitpixel, const char* name)
{
    // The first match wins, so of entries equal in size, depth and name the one inserted earliest
    // is taken.
    for (int i = 0; i < screen_base.nbmode; ++i) {
        const kq_tscreenmode& mode = screen_base.mode[i];
        if (mode.sizex == sizex && mode.sizey == sizey && mode.bitpixel == bitpixel && screen_samename(mode, name))
            return i;
    }
    return -1;
}

// The wanted depth plays no part here; without a mode of that name entry 0 is taken.
int screen_nearest(int sizex, int sizey, const char* name)
{
    int32_t bestdistance = SCREEN_FARTHEST;
    int bestindex = 0;
    int bestdepth = 0;
    for (int i = 0; i < screen_base.nbmode; ++i) {
        const kq_tscreenmode& mode = screen_base.mode[i];
        if (!screen_samename(mode, name)) continue;
        int32_t distance = screen_distance(sizex, sizey, mode);
        // With 800x600 wanted and entries 800x600x32 and then 800x600x16, both distances are 0 and
        // the depth rule moves the choice to the second.
        if (distance < bestdistance || (distance == bestdistance && screen_preferdepth(bestdepth, mode.bitpixel))) {
            bestdistance = distance;
            bestindex = i;
            bestdepth = mode.bitpixel;
        }
    }
    return bestindex;
}

void screen_set(int index)
{
    // The copy is made first, so size queries during the driver call already give the new mode,
    // while currentmodeindex still holds the previous one. The index is not checked here; the
    // caller must pass one inside the table.
    screen_base.currentmode = screen_base.mode[index];
    kq_driver_screensetmode(index);
    screen_base.currentmodeindex = index;
    kq_mouse_resetclipping();
}

} // namespace

kq_tscreenbase* const ptr_tscreenbase = &screen_base;

int kq_screen_insertmode(int sizex, int sizey, int bitpixel, int driverid, void* buffer1, void* buffer2,
                         const char* drivername)
{
    kq_tscreenmode mode{};
    kq_str_copy(mode.drivername, drivername);
    mode.sizex = sizex;
    mode.sizey = sizey;
    mode.bitpixel = bitpixel;
    mode.buffer1 = buffer1;
    mode.buffer2 = buffer2;
    mode.driverid = driverid;
    // A mode already in the table is dropped, with the same 0 as an insertion, so a driver may
    // register its modes again without doubling them.
    for (int i = 0; i < screen_base.nbmode; ++i) {
        if (screen_samemode(screen_base.mode[i], mode)) return 0;
    }
    // The current count as the position appends the entry, so indices handed out earlier keep
    // their meaning.
    void* cell = kq_array_insertcelldebug(&screen_base.nbmode, reinterpret_cast<void**>(&screen_base.mode),
                                          sizeof(kq_tscreenmode), screen_base.nbmode, kq_screensource, __LINE__);
    std::memcpy(cell, &mode, sizeof mode);
    return 0;
}

int kq_screen_freemode()
{
    // Only the table goes; currentmode, its index and the buffer pointer stay as they were.
    kq_array_freedebug(&screen_base.nbmode, reinterpret_cast<void**>(&screen_base.mode), kq_screensource, __LINE__);
    return 0;
}

int kq_screen_getnbmode() { return screen_base.nbmode; }

int kq_screen_getmodesizex(int n)
{
    const kq_tscreenmode* mode = screen_entry(n);
    return mode ? mode->sizex : 0;
}

int kq_screen_getmodesizey(int n)
{
    const kq_tscreenmode* mode = screen_entry(n);
    return mode ? mode->sizey : 0;
}

int kq_screen_getmodebitpixel(int n)
{
    const kq_tscreenmode* mode = screen_entry(n);
    return mode ? mode->bitpixel : 0;
}

void* kq_screen_getmodebuffer1(int n)
{
    const kq_tscreenmode* mode = screen_entry(n);
    return mode ? mode->buffer1 : nullptr;
}

void* kq_screen_getmodebuffer2(int n)
{
    const kq_tscreenmode* mode = screen_entry(n);
    return mode ? mode->buffer2 : nullptr;
}

const char* kq_screen_getmodedrivername(int n)
{
    const kq_tscreenmode* mode = screen_entry(n);
    // Points into the table entry itself, so it must not be kept past kq_screen_freemode.
    return mode ? mode->drivername : nullptr;
}

int kq_screen_setmode(int sizex, int sizey, int bitpixel, int index, const char* drivername)
{
    // Without modes the current state is left alone; the next line would otherwise read entry 0 of
    // an empty table.
    if (screen_base.nbmode == 0) return 0;
    const char* name = drivername && drivername[0] ? drivername : screen_base.mode[0].drivername;
    // A valid index is used directly, whatever size, depth and name say. With 3 modes, index 2 is
    // taken as it is, while 5 becomes -1 and starts the search.
    if (index < -1 || index >= screen_base.nbmode) index = -1;
    if (index == -1) index = screen_exact(sizex, sizey, bitpixel, name);
    if (index == -1) index = screen_nearest(sizex, sizey, name);
    screen_set(index);
    return 0;
}

int kq_screen_getsizex() { return screen_base.currentmode.sizex; }
int kq_screen_getsizey() { return screen_base.currentmode.sizey; }
int kq_screen_getbitpixel() { return screen_base.currentmode.bitpixel; }
// Two bytes a pixel whatever bitpixel says: 640x480 gives 614400 even for a mode registered with
// 32 bits.
int kq_screen_getsize() { return screen_base.currentmode.sizex * screen_base.currentmode.sizey * 2; }
uint16_t* kq_screen_getbuffer() { return screen_base.buffer; }

int kq_screen_setbuffer(void* buffer)
{
    screen_base.buffer = static_cast<uint16_t*>(buffer);
    return 0;
}

int kq_screen_clear()
{
    // The buffer must hold at least kq_screen_getsize() bytes of the current mode, since its real
    // length is not known here.
    if (screen_base.buffer) std::memset(screen_base.buffer, 0, static_cast<size_t>(kq_screen_getsize()));
    return 0;
}

int kq_screen_flush() { return kq_driver_screenflush2d(); }
