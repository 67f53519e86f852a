#include "driver/kq_lowdriver.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_keyboard.h"
#include "platform/ax.h"
#include "platform/desk.h"
#include "platform/dvd.h"
#include "platform/hbm.h"
#include "platform/os.h"
#include "platform/pad.h"
#include "platform/sc.h"
#include "platform/vi.h"

namespace {

kq_tlowdriverglobal lowdriver_global;

constexpr int LOWDRIVER_MACHINETYPE = 39;
constexpr int LOWDRIVER_STARTUPWAIT = 98;
// Quantisation registers 2 to 5: unsigned 8-bit, unsigned 16-bit, signed 8-bit, signed 16-bit.
constexpr uint32_t lowdriver_gqr[4] = {0x00040004, 0x00050005, 0x00060006, 0x00070007};

constexpr int LOWDRIVER_ALIGN = 32;
// Extension that loads (1) or frees (0) the Home Menu's data.
constexpr int LOWDRIVER_PRELOADHOME = 81;
constexpr uint32_t LOWDRIVER_NBVOICE = 16;

// A zeroed aligned buffer the console cannot run without. The memory manager reports a shortage
// and ends the program; should it ever answer null, the console stops here naming the buffer.
void* lowdriver_clearalign(uint32_t size, const char* what)
{
    void* block = kq_lowmem::allocalign(size, LOWDRIVER_ALIGN);
    if (!block) OSPanic(__FILE__, __LINE__, "%s allocation error.\n", what);
    std::memset(block, 0, size);
    return block;
}

void lowdriver_freealign(void*& block)
{
    if (block) kq_lowmem::deallocalign(block);
    block = nullptr;
}

// The engine's heaps: MEM1 less what the driver keeps for itself, and the whole MEM2 arena.
void lowdriver_setupheaps()
{
    kq_tlowdriverglobal& g = lowdriver_global;
    uint32_t free = MEMGetAllocatableSizeForExpHeapEx(g.memheaphandle, 4);
    if (free > KQ_LOWDRIVER_PLATFORMRESERVE) {
        uint32_t size = free - KQ_LOWDRIVER_PLATFORMRESERVE;
        g.heapmem1 = MEMAllocFromExpHeapEx(g.memheaphandle, size, 4);
        kq_lowmem::addcustomheap(g.heapmem1, static_cast<int>(size));
    }
    auto* low = static_cast<uint8_t*>(OSGetMEM2ArenaLo());
    auto* high = static_cast<uint8_t*>(OSGetMEM2ArenaHi());
    if (low < high) {
        g.heapmem2 = low;
        kq_lowmem::addcustomheap(low, static_cast<int>(high - low));
        OSSetMEM2ArenaLo(high);
    }
}

// What the frame's size sets in the graphics unit; on a host screen the EFB's size in use too.
void lowdriver_setupframe()
{
    const GXRenderModeObj& mode = lowdriver_global.gxrendermodeobj;
    if (VIHostGetState().hostscreen) GXHostSetEfbSize(mode.fbWidth, mode.efbHeight);
    GXSetViewport(0.0f, 0.0f, mode.fbWidth, mode.xfbHeight, 0.0f, 1.0f);
    GXSetScissor(0, 0, mode.fbWidth, mode.efbHeight);
    GXSetDispCopyYScale(GXGetYScaleFactor(mode.efbHeight, mode.xfbHeight));
    GXSetDispCopySrc(0, 0, mode.fbWidth, mode.efbHeight);
    GXSetDispCopyDst(mode.fbWidth, mode.xfbHeight);
}

void lowdriver_setupgraphics()
{
    kq_tlowdriverglobal& g = lowdriver_global;
    const GXRenderModeObj& mode = g.gxrendermodeobj;
    GXInit(g.fifobuffer, KQ_LOWDRIVER_FIFOSIZE);
    lowdriver_setupframe();
    GXSetCopyFilter(mode.aa, mode.sample_pattern, true, mode.vfilter);
    GXSetDispCopyGamma(0);
    GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    GXCopyDisp(g.framebuffer[1], true);
}

// The host screen's mode where there is one (a desktop program's window), else the TV set's.
const GXRenderModeObj* lowdriver_videomode(bool* startupwait)
{
    const VIHostState& vi = VIHostGetState();
    *startupwait = false;
    return vi.hostscreen ? &vi.screenmode : kq_lowdriver_selectmode(VIGetTvFormat(), VIGetScanMode(), startupwait);
}

// Bytes of each frame buffer: on a host screen enough for its largest size, so that the screen
// follows its window without new buffers.
uint32_t lowdriver_framebufferbytes()
{
    if (!VIHostGetState().hostscreen) return kq_lowdriver_framebuffersize(&lowdriver_global.gxrendermodeobj);
    const GXRenderModeObj largest = GXHostScreenMode(GX_HOST_EFB_MAXWIDTH, GX_HOST_EFB_MAXHEIGHT);
    return kq_lowdriver_framebuffersize(&largest);
}

void lowdriver_insertmode()
{
    const kq_tlowdriverglobal& g = lowdriver_global;
    kq_screen::insertmode(g.gxrendermodeobj.fbWidth, g.gxrendermodeobj.xfbHeight, 16, 0, g.framebuffer[0],
                          g.framebuffer[1], "wii");
}

// The host screen's mode at the size last asked of it, when that differs from the screen's now.
bool lowdriver_hostscreenchange(GXRenderModeObj& mode)
{
    const VIHostState& vi = VIHostGetState();
    const GXRenderModeObj& now = lowdriver_global.gxrendermodeobj;
    if (!vi.hostscreen || !lowdriver_global.framebuffer[0]) return false;
    mode = GXHostScreenMode(vi.requestedwidth, vi.requestedheight);
    return mode.fbWidth != now.fbWidth || mode.xfbHeight != now.xfbHeight;
}

void lowdriver_setupvideo()
{
    kq_tlowdriverglobal& g = lowdriver_global;
    bool startupwait = false;
    const GXRenderModeObj* mode = lowdriver_videomode(&startupwait);
    if (!mode) OSPanic(__FILE__, __LINE__, "Invalid monitor format.\n");
    GXAdjustForOverscan(mode, &g.gxrendermodeobj, 0, 0);

    // The display mode's first buffer is the second one allocated.
    uint32_t size = lowdriver_framebufferbytes();
    g.framebuffer[1] = lowdriver_clearalign(size, "Frame buffer");
    g.framebuffer[0] = lowdriver_clearalign(size, "Frame buffer");
    lowdriver_insertmode();
    lowdriver_setupgraphics();
    for (int i = 0; i < 4; ++i) OSSetGQR(2 + i, lowdriver_gqr[i]);
    OSSetResetCallback(kq_lowdriver_resetcallback);
    OSSetPowerCallback(kq_lowdriver_powercallback);

    VIWaitForRetrace();
    VIConfigure(&g.gxrendermodeobj);
    VISetNextFrameBuffer(g.framebuffer[0]);
    VIFlush();
    VIWaitForRetrace();
    VIWaitForRetrace();
    for (int i = 0; startupwait && i < LOWDRIVER_STARTUPWAIT; ++i) {
        kq_lowdriver_checkresetshutdown();
        VIWaitForRetrace();
    }
    VISetBlack(false);
}

void lowdriver_setupsound()
{
    kq_tlowdriverglobal& g = lowdriver_global;
    kq_lowmem::setprimaryheap(g.heapmem1);
    AIInit(nullptr);
    g.axbuffer = kq_lowmem::allocalign(KQ_LOWDRIVER_AXBUFFERSIZE, LOWDRIVER_ALIGN);
    AXInitSpecifyMem(LOWDRIVER_NBVOICE, g.axbuffer);
    SCSoundMode soundmode = SCGetSoundMode();
    if (soundmode == SC_SOUND_MODE_MONO || soundmode == SC_SOUND_MODE_STEREO || soundmode == SC_SOUND_MODE_SURROUND)
        AXSetMode(AX_MODE_STEREO);
}

} // namespace

kq_tlowdriverglobal* const ptr_tlowdriverglobal = &lowdriver_global;

const GXRenderModeObj* kq_lowdriver_selectmode(uint32_t tvformat, uint32_t scanmode, bool* startupwait)
{
    bool progressive = scanmode == VI_PROGRESSIVE;
    *startupwait = false;
    switch (tvformat) {
    case VI_NTSC: return progressive ? &GXNtsc480ProgSoft : &GXNtsc480IntDf;
    case VI_MPAL: return progressive ? &GXMpal480ProgSoft : &GXMpal480IntDf;
    case VI_PAL: *startupwait = progressive; return &GXPal528IntDf;
    case VI_EURGB60: *startupwait = true; return &GXPal528IntDf;
    default: return nullptr;
    }
}

uint32_t kq_lowdriver_framebuffersize(const GXRenderModeObj* mode)
{
    uint32_t width = (mode->fbWidth + 15u) & ~15u;
    return width * mode->xfbHeight * 2;
}

int kq_lowdriver_hostscreenpending()
{
    GXRenderModeObj mode{};
    return lowdriver_hostscreenchange(mode) ? 1 : 0;
}

// The screen mode table then holds the new size alone, as the console's holds its one mode.
int kq_lowdriver_followhostscreen()
{
    kq_tlowdriverglobal& g = lowdriver_global;
    GXRenderModeObj mode{};
    if (!lowdriver_hostscreenchange(mode)) return 0;
    g.gxrendermodeobj = mode;
    lowdriver_setupframe();
    VIConfigure(&g.gxrendermodeobj);
    kq_screen::freemode();
    lowdriver_insertmode();
    kq_screen::setmode(mode.fbWidth, mode.xfbHeight, 16, 0, "");
    return 1;
}

void kq_lowdriver_install()
{
    kq_tlowdriverglobal& g = lowdriver_global;
    g = kq_tlowdriverglobal{};
    DVDInit();
    VIInit();
    PADInit();
    WPADEnableMotor(true);

    g.mem1arenalo = OSGetMEM1ArenaLo();
    g.mem2arenalo = OSGetMEM2ArenaLo();
    void* high = OSGetMEM1ArenaHi();
    auto size = static_cast<uint32_t>(static_cast<uint8_t*>(high) - static_cast<uint8_t*>(g.mem1arenalo));
    g.memheaphandle = MEMCreateExpHeapEx(g.mem1arenalo, size, 0);
    if (!g.memheaphandle) OSPanic(__FILE__, __LINE__, "MEM1 heap allocation error.\n");
    OSSetMEM1ArenaLo(high);
}

int kq_lowdriver_start(int startargument, void* user)
{
    return kq_lowdriver::start(startargument, user);
}

int kq_lowdriver::start(int, void*)
{
    kq_tlowdriverglobal& g = lowdriver_global;
    g.timerspeed = 30;
    g.ftimerspeed = 30.0f;
    for (int key = 0; key < KQ_KEYBOARD_NBKEY; ++key) kq_keyboard::settranslation(key, key);
    g.enableresetshutdown = 1;
    g.nbsavebannericon = 8;

    g.fifobuffer = lowdriver_clearalign(KQ_LOWDRIVER_FIFOSIZE, "FIFO buffer");
    lowdriver_setupheaps();
    WPADRegisterAllocator(kq_lowdriver::wpadalloc, kq_lowdriver::wpadfree);
    KPADInit();
    lowdriver_setupvideo();
    lowdriver_setupsound();
    // From here on the engine allocates from MEM2.
    kq_lowmem::setprimaryheap(g.heapmem2);
    return 0;
}

void* kq_lowdriver::wpadalloc(uint32_t size)
{
    kq_tlowmemheap* previous = kq_lowmem::getprimaryheap();
    kq_lowmem::setprimaryheap(lowdriver_global.heapmem2);
    void* block = kq_lowmem::alloc(size);
    kq_lowmem::setprimaryheap(previous);
    return block;
}

uint8_t kq_lowdriver::wpadfree(void* block)
{
    kq_lowmem::dealloc(block);
    return 1;
}

int kq_lowdriver_stop(void* user)
{
    return kq_lowdriver::stop(user);
}

int kq_lowdriver::stop(void*)
{
    kq_tlowdriverglobal& g = lowdriver_global;
    kq_driver_extsetint(LOWDRIVER_PRELOADHOME, 0);
    AXQuit();
    KPADReset();
    lowdriver_freealign(g.axbuffer);
    // The graphics unit may still be copying the last frame into its buffer.
    GXDrawDone();
    lowdriver_freealign(g.framebuffer[0]);
    lowdriver_freealign(g.framebuffer[1]);
    kq_screen::freemode();
    // A host screen's EFB goes back to the console's size for whatever runs next.
    if (GXHostGetEfbWidth() != GX_EFB_WIDTH || GXHostGetEfbHeight() != GX_EFB_HEIGHT)
        GXHostSetEfbSize(GX_EFB_WIDTH, GX_EFB_HEIGHT);
    if (void* screen = kq_screen::getbuffer()) {
        kq_mem::dealloc(screen);
        kq_screen::setbuffer(nullptr);
    }
    lowdriver_freealign(g.fifobuffer);
    return 0;
}

// On the console uninstall halts the machine. Here the process goes on (the program returns from
// main), so the platform heap is taken down and both arenas are given back instead.
void kq_lowdriver_uninstall()
{
    kq_tlowdriverglobal& g = lowdriver_global;
    if (!g.memheaphandle) return;
    if (g.dvddir.listing) DVDCloseDir(&g.dvddir);
    // A Home Menu the program ended from (a restart or a return to the console's menu) goes too:
    // on the console the machine restarts, here the process goes on to install the driver again.
    if (g.hbmenabled) {
        HBMDelete();
        HBMDeleteSound();
    }
    MEMDestroyExpHeap(g.memheaphandle);
    OSSetMEM1ArenaLo(g.mem1arenalo);
    OSSetMEM2ArenaLo(g.mem2arenalo);
    g = kq_tlowdriverglobal{};
}

int kq_lowdriver_ginstall(kq_tgel*) { return 0; }

kq_texternplugin* kq_lowdriver_getexternplugin() { return lowdriver_global.externplugin; }

int kq_lowdriver_setexternplugin(kq_texternplugin* table)
{
    lowdriver_global.externplugin = table;
    return 0;
}

void* kq_lowdriver_memalloc(int size)
{
    if (size <= 0) return nullptr;
    return MEMAllocFromExpHeapEx(lowdriver_global.memheaphandle, static_cast<uint32_t>(size), 4);
}

int kq_lowdriver_memdealloc(void* block)
{
    if (block) MEMFreeToExpHeap(lowdriver_global.memheaphandle, block);
    return 0;
}

void* kq_lowdriver_memrealloc(void* block, int size)
{
    if (size <= 0) {
        kq_lowdriver_memdealloc(block);
        return nullptr;
    }
    if (!block) return kq_lowdriver_memalloc(size);
    MEMHeapHandle heap = lowdriver_global.memheaphandle;
    if (MEMResizeForMBlockExpHeap(heap, block, static_cast<uint32_t>(size))) return block;
    void* moved = kq_lowdriver_memalloc(size);
    if (!moved) return nullptr;
    uint32_t oldsize = MEMGetSizeForMBlockExpHeap(block);
    std::memcpy(moved, block, oldsize < static_cast<uint32_t>(size) ? oldsize : static_cast<uint32_t>(size));
    MEMFreeToExpHeap(heap, block);
    return moved;
}

int kq_lowdriver_getmachinetype() { return LOWDRIVER_MACHINETYPE; }
const char* kq_lowdriver_getmachinename() { return "ppc_wii_revolution"; }
int kq_lowdriver_isconsolemode() { return 0; }

int kq_lowdriver_gethardwareserial(char* serial)
{
    if (serial) serial[0] = 0;
    return 0;
}

int kq_lowdriver_getdate(int* date, int* time)
{
    if (date) *date = 0;
    if (time) *time = 0;
    return 0;
}

int kq_lowdriver_getexecutablefilename(char* name)
{
    if (name) std::memcpy(name, lowdriver_global.executablefilename, KQ_LOWDRIVER_NAMESIZE);
    return 0;
}

int kq_lowdriver_printconsol(const char* text)
{
    OSReport("%s", text ? text : "");
    OSReport("\n");
    return 0;
}

int kq_lowdriver_inputconsol(const char*, char* text)
{
    if (text) text[0] = 0;
    return 0;
}

int kq_lowdriver_messagebox(const char* text)
{
    return kq_driver::printconsol(text);
}

// The desk's next key (0 without one).
int kq_lowdriver_inkey() { return DESKGetKey(); }

int kq_lowdriver_isinputahead() { return DESKIsInputAhead() ? 1 : 0; }
float kq_lowdriver_getznearlimit() { return 16.0f; }
float kq_lowdriver_getzfarlimit() { return 8388607.0f; }

int kq_lowdriver_installkeyboard()
{
    kq_keyboard::cleartable();
    lowdriver_global.virtualkeyboardbenable = 1;
    return 0;
}

int kq_lowdriver_uninstallkeyboard()
{
    lowdriver_global.virtualkeyboardbenable = 0;
    while (kq_driver::inkey()) {}
    return 0;
}

float kq_lowdriver_sqrt(float value)
{
    return value > 0.0f ? std::sqrt(value) : 0.0f;
}

// The halved exponent: a first guess good to a few per cent.
float kq_lowdriver_fastsqrt(float value)
{
    if (!(value > 0.0f)) return 0.0f;
    return std::bit_cast<float>((std::bit_cast<uint32_t>(value) >> 1) + 0x1FC00000u);
}

int kq_lowdriver_threadcreate(void (*function)(void*), void* argument)
{
    if (function) function(argument);
    return 0;
}

int kq_lowdriver_exception()
{
    std::fflush(nullptr);
    std::abort();
}

int kq_lowdriver_exit()
{
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}

int kq_lowdriver_dspfill(void*, int, int) { return 0; }
int kq_lowdriver_dspmove(const void*, void*, int) { return 0; }
