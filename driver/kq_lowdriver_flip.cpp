// The frame flip: one presented frame is one tick of the engine's clock. The 2D flip converts the
// engine's 2D screen into the graphics unit's frame; both flips then copy that frame into the two
// external frame buffers in turn, show it, update the frame timer and read the input.
#include <algorithm>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"
#include "engine/image/kq_screen.h"
#include "platform/gx.h"
#include "platform/vi.h"

namespace {

constexpr uint32_t LOWDRIVER_FARTHESTZ = 0xFFFFFF;

// Every pixel of the 2D screen into the graphics unit's frame, each as alpha 255 and the top bits
// of its channels with the low bits 0 (red (c >> 8) & 0xF8, green (c >> 3) & 0xFC, blue
// (c << 3) & 0xF8), a row at a time through the host form of the pixel poke.
void lowdriver_pokescreen()
{
    const auto* screen = reinterpret_cast<const uint8_t*>(kq_screen::getbuffer());
    if (!screen) return;
    const int sizex = kq_screen::getsizex();
    const int height = std::min(kq_screen::getsizey(), int{GXHostGetEfbHeight()});
    if (sizex <= 0) return;
    const size_t rowbytes = size_t(sizex) * 2;
    for (int y = 0; y < height; ++y)
        GXHostPokeRGB565(0, static_cast<uint16_t>(y), static_cast<uint32_t>(sizex), screen + y * rowbytes);
}

// What both flips do before the frame is made.
void lowdriver_beginflip()
{
    GXInvalidateVtxCache();
    GXInvalidateTexAll();
}

void lowdriver_commonflip()
{
    kq_tlowdriverglobal& g = *ptr_tlowdriverglobal;
    GXSetZMode(true, GX_ALWAYS, true);
    GXSetZCompLoc(true);
    GXSetColorUpdate(true);
    GXSetCopyClear(GXColor{0, 0, 0, 0}, LOWDRIVER_FARTHESTZ);
    // The mode's second buffer after its first: framebuffer[0] is the mode's buffer 1.
    void* target = g.framebuffer[g.currentscreenbuffer == 0 ? 1 : 0];
    // A stopped driver has given its buffers back (a program's last report may still flush): the
    // graphics unit keeps the copy it was set up for, which has nowhere to go.
    if (target) GXCopyDisp(target, true);
    // The unit makes the copy after the frame's last pixel while the next frame is made here: the
    // video waits for it before it shows the buffer, and the next copy into the buffer follows it.
    // The processor keeps at most a frame ahead of the unit: it goes on once the last frame's copy
    // is made.
    const uint16_t lastcopy = g.copydrawsync;
    g.copydrawsync = kq_lowdriver_senddrawsync();
    GXHostWaitDrawSync(lastcopy);
    VISetNextFrameBuffer(target);
    VIFlush();
    if (g.flag & KQ_LOWDRIVER_FLAG_WAITRETRACE) VIWaitForRetrace();
    g.currentscreenbuffer ^= 1;
    kq_lowdriver::readinput();
}

} // namespace

uint16_t kq_lowdriver_nextdrawsync() { return static_cast<uint16_t>(ptr_tlowdriverglobal->drawsync + 1); }

uint16_t kq_lowdriver_senddrawsync()
{
    const uint16_t token = kq_lowdriver_nextdrawsync();
    GXSetDrawSync(token);
    ptr_tlowdriverglobal->drawsync = token;
    return token;
}

int kq_lowdriver_screenflush2d() { return kq_lowdriver::screenflush2d(); }
int kq_lowdriver_screenflush3d() { return kq_lowdriver::screenflush3d(); }
int kq_lowdriver_readinput() { return kq_lowdriver::readinput(); }

int kq_lowdriver::screenflush2d()
{
    kq_lowdriver_checkresetshutdown();
    lowdriver_beginflip();
    lowdriver_pokescreen();
    lowdriver_commonflip();
    return 0;
}

int kq_lowdriver::screenflush3d()
{
    kq_lowdriver_checkresetshutdown();
    lowdriver_beginflip();
    lowdriver_commonflip();
    return 0;
}

int kq_lowdriver::readinput()
{
    updatetimer();
    readjoystick();
    return 0;
}

// A zeroed buffer of the current screen size, from MEM2. Without memory for it (the heap has
// reported how much was needed) the screen is left without a buffer and -1 is answered.
int kq_lowdriver_screensetmode(int)
{
    kq_tlowmemheap* previous = kq_lowmem::getprimaryheap();
    kq_lowmem::setprimaryheap(ptr_tlowdriverglobal->heapmem2);
    if (void* old = kq_screen::getbuffer()) kq_mem::dealloc(old);
    kq_screen::setbuffer(nullptr);
    const uint64_t width = uint64_t(std::max(kq_screen::getsizex(), 0));
    const uint64_t size = width * uint64_t(std::max(kq_screen::getsizey(), 0)) * 2;
    void* buffer = size > 0 && size <= UINT32_MAX ? kq_mem::clearalloc(static_cast<uint32_t>(size)) : nullptr;
    kq_screen::setbuffer(buffer);
    kq_lowmem::setprimaryheap(previous);
    return buffer ? 0 : -1;
}
