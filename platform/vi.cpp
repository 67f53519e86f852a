#include "platform/vi.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gx.h"
#include "platform/os.h"

namespace {

VIHostState vi_state;
std::string vi_framefolder;
// A frame was presented and no retrace has been waited for since: its retrace is the next one.
bool vi_presented;
// A frame buffer flushed to the screen, and the display copies sent by then (the copy into it among
// them).
struct vi_tflushed {
    const void* buffer;
    uint64_t copies;
};
// The frame on screen, and the one flushed before it.
vi_tflushed vi_shown, vi_before;

// A new mode or a new start may come with new frame buffers, the earlier ones given back: frames
// flushed before are not read again.
void vi_forgetflushed() { vi_shown = vi_before = vi_tflushed{}; }

VIHostPresentHook vi_presenthook;

// The frames kept, inclusive ranges; empty keeps every frame.
struct vi_tframerange {
    uint32_t first;
    uint32_t last;
};
std::vector<vi_tframerange> vi_selection;

// The frame on screen's size: the configured mode's frame-buffer width and height.
bool vi_shownsize(uint32_t* width, uint32_t* height)
{
    if (!vi_state.isconfigured || !vi_state.shownframebuffer) return false;
    *width = vi_state.configured.fbWidth;
    *height = vi_state.configured.xfbHeight;
    return true;
}

// The frame on screen. The graphics unit may still be copying a frame into it: the screen shows the
// copy once made.
const void* vi_copiedshown()
{
    GXHostWaitDisplayCopies();
    return vi_state.shownframebuffer;
}

// The newest frame the graphics unit has finished: the frame on screen once its copy is made, else
// the frame flushed before it, in the other buffer, once that one's copy is made. While the unit
// draws one frame and the processor makes the next, a window shows the frame before rather than
// wait: waiting there would hold the processor until the unit is done with the frame.
const void* vi_newestcopied()
{
    if (vi_shown.buffer == vi_state.shownframebuffer && !GXHostDisplayCopiesMade(vi_shown.copies) &&
        vi_before.buffer && vi_before.buffer != vi_shown.buffer && GXHostDisplayCopiesMade(vi_before.copies))
        return vi_before.buffer;
    return vi_copiedshown();
}

// Each pixel of the external frame buffer `frame`'s rows, at the frame on screen's size, its channels
// widened by shifting, handed to put(red, green, blue) row by row; black while the screen is blanked.
template <typename Put>
void vi_eachpixel(const void* frame, uint32_t width, uint32_t height, Put put)
{
    const auto* xfb = static_cast<const uint8_t*>(frame);
    const uint32_t stride = GXHostXfbStride(width);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* pixel = xfb + size_t{y} * stride * 2;
        for (uint32_t x = 0; x < width; ++x, pixel += 2) {
            const uint32_t c = vi_state.black ? 0 : pixel[0] | (pixel[1] << 8);
            put(y, (c >> 8) & 0xF8, (c >> 3) & 0xFC, (c << 3) & 0xF8);
        }
    }
}

// A frame number of the selection, moving `at` past its digits; false without digits or beyond 32 bits.
bool vi_parseframe(const char*& at, uint32_t& frame)
{
    if (*at < '0' || *at > '9') return false;
    uint64_t value = 0;
    for (; *at >= '0' && *at <= '9'; ++at) {
        value = value * 10 + static_cast<uint64_t>(*at - '0');
        if (value > UINT32_MAX) return false;
    }
    frame = static_cast<uint32_t>(value);
    return true;
}

// "n", "n-m" or "n-" items separated by commas, each range in order.
bool vi_parseselection(const char* at, std::vector<vi_tframerange>& ranges)
{
    for (;;) {
        vi_tframerange range{};
        if (!vi_parseframe(at, range.first)) return false;
        range.last = range.first;
        if (*at == '-') {
            ++at;
            if (*at == ',' || *at == '\0') range.last = UINT32_MAX;
            else if (!vi_parseframe(at, range.last) || range.last < range.first) return false;
        }
        ranges.push_back(range);
        if (*at == '\0') return true;
        if (*at++ != ',') return false;
    }
}

// The frame now being made (the next one presented) is drawn only when it is kept.
void vi_choosedrawing() { GXHostSkipDrawing(!VIHostIsFrameSelected(vi_state.flushcount)); }

// Every frame presented and kept goes to the frame folder when there is one.
void vi_sinkframe()
{
    if (vi_framefolder.empty() || !VIHostIsFrameSelected(vi_state.flushcount)) return;
    char name[32];
    std::snprintf(name, sizeof name, "/frame%06u.png", vi_state.flushcount);
    if (!VIHostWriteFrame((vi_framefolder + name).c_str()))
        std::fprintf(stderr, "frame sink: cannot write %s%s\n", vi_framefolder.c_str(), name);
}

} // namespace

// A frame folder named at start that cannot be made stops the program there, rather than losing
// every frame of the run.
void VIInit()
{
    vi_state.initialised = true;
    // A program started again in the same process has presented nothing yet.
    vi_presented = false;
    vi_forgetflushed();
    const char* folder = std::getenv("KQ_FRAMEDIR");
    if (folder && !VIHostSetFrameFolder(folder)) {
        std::fprintf(stderr, "frame sink: cannot make the folder %s (KQ_FRAMEDIR)\n", folder);
        std::exit(EXIT_FAILURE);
    }
    const char* frames = std::getenv("KQ_FRAMES");
    if (folder && frames && !VIHostSetFrameSelection(frames)) {
        std::fprintf(stderr, "frame sink: KQ_FRAMES=%s is not a list of frames n, n-m or n- separated by commas\n",
                     frames);
        std::exit(EXIT_FAILURE);
    }
    vi_choosedrawing();
}

VITVFormat VIGetTvFormat() { return vi_state.tvformat; }
VIScanMode VIGetScanMode() { return vi_state.scanmode; }

void VIConfigure(const GXRenderModeObj* mode)
{
    vi_state.configured = *mode;
    vi_state.isconfigured = true;
    vi_forgetflushed();
}

void VISetNextFrameBuffer(void* buffer) { vi_state.nextframebuffer = buffer; }

void VIFlush()
{
    vi_state.shownframebuffer = vi_state.nextframebuffer;
    vi_before = vi_shown;
    vi_shown = {vi_state.shownframebuffer, GXHostDisplayCopiesSent()};
    vi_sinkframe();
    ++vi_state.flushcount;
    vi_presented = true;
    vi_choosedrawing();
    OSHostAdvanceTime(VIHostGetRetracePeriod());
    if (vi_presenthook) vi_presenthook();
}

void VIWaitForRetrace()
{
    OSTime period = VIHostGetRetracePeriod();
    OSTime now = OSGetTime();
    OSTime next = (now / period + 1) * period;
    // On the virtual clock a frame just presented ends on a retrace: waiting for it costs nothing.
    if (!OSHostIsRealClock() && vi_presented && now % period == 0) next = now;
    vi_presented = false;
    OSSleepTicks(next - now);
    ++vi_state.retracecount;
}

void VISetBlack(bool black) { vi_state.black = black; }
uint32_t VIGetRetraceCount() { return vi_state.retracecount; }
uint32_t VIGetNextField() { return (vi_state.retracecount + 1) & 1; }

void VIHostSetTvFormat(VITVFormat format, VIScanMode scanmode)
{
    vi_state.tvformat = format;
    vi_state.scanmode = scanmode;
}

void VIHostSetScreenMode(const GXRenderModeObj* mode)
{
    vi_state.hostscreen = mode != nullptr;
    vi_state.screenmode = mode ? *mode : GXRenderModeObj{};
    vi_state.requestedwidth = vi_state.screenmode.fbWidth;
    vi_state.requestedheight = vi_state.screenmode.xfbHeight;
}

void VIHostRequestScreenSize(uint16_t width, uint16_t height)
{
    vi_state.requestedwidth = width;
    vi_state.requestedheight = height;
}

const VIHostState& VIHostGetState() { return vi_state; }

bool VIHostReadFrame(std::vector<uint8_t>& rgb, uint32_t* width, uint32_t* height)
{
    if (!vi_shownsize(width, height)) return false;
    rgb.resize(size_t{*width} * *height * 3);
    uint8_t* out = rgb.data();
    vi_eachpixel(vi_copiedshown(), *width, *height, [&](uint32_t, uint32_t r, uint32_t g, uint32_t b) {
        out[0] = static_cast<uint8_t>(r);
        out[1] = static_cast<uint8_t>(g);
        out[2] = static_cast<uint8_t>(b);
        out += 3;
    });
    return true;
}

bool VIHostGetFrameSize(uint32_t* width, uint32_t* height) { return vi_shownsize(width, height); }

bool VIHostReadFrameXRGB(uint8_t* pixels, uint32_t pitch)
{
    uint32_t width = 0, height = 0;
    if (!vi_shownsize(&width, &height)) return false;
    uint32_t row = 0;
    uint8_t* out = pixels;
    vi_eachpixel(vi_newestcopied(), width, height, [&](uint32_t y, uint32_t r, uint32_t g, uint32_t b) {
        if (y != row) out = pixels + size_t{row = y} * pitch;
        const uint32_t xrgb = r << 16 | g << 8 | b;
        std::memcpy(out, &xrgb, 4);
        out += 4;
    });
    return true;
}

// Retraces of the 50 Hz PAL set; every other format runs at 60 Hz.
OSTime VIHostGetRetracePeriod() { return vi_state.tvformat == VI_PAL ? OS_TIMER_CLOCK / 50 : OS_TIMER_CLOCK / 60; }

VIHostPresentHook VIHostSetPresentHook(VIHostPresentHook hook)
{
    VIHostPresentHook previous = vi_presenthook;
    vi_presenthook = hook;
    return previous;
}

bool VIHostWriteFrame(const char* path)
{
    // Kept from frame to frame: a run with a frame folder writes every frame it presents, and a
    // buffer of a frame's size made afresh each time is mapped, cleared and unmapped each time.
    static std::vector<uint8_t> rgb;
    uint32_t width = 0, height = 0;
    if (!path || !VIHostReadFrame(rgb, &width, &height)) return false;

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    // Written for speed, not size (no filtering, light compression): a headless run writes every
    // frame it presents, and the default's search for the smallest file takes three to four times as
    // long (a 640 x 480 frame 7-10 ms against 2-3.5, the desktop's 1024 x 768 23 against 6).
    image.flags = PNG_IMAGE_FLAG_FAST;
    const std::string aside = std::string(path) + ".tmp";
    bool written = png_image_write_to_file(&image, aside.c_str(), 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    if (written && std::rename(aside.c_str(), path) == 0) return true;
    std::remove(aside.c_str());
    return false;
}

bool VIHostSetFrameFolder(const char* folder)
{
    vi_framefolder = folder ? folder : "";
    if (vi_framefolder.empty()) return true;
    std::error_code error;
    std::filesystem::create_directories(vi_framefolder, error);
    if (std::filesystem::is_directory(vi_framefolder, error)) return true;
    vi_framefolder.clear();
    return false;
}

bool VIHostSetFrameSelection(const char* list)
{
    std::vector<vi_tframerange> ranges;
    const bool valid = !list || *list == '\0' || vi_parseselection(list, ranges);
    vi_selection = valid ? std::move(ranges) : std::vector<vi_tframerange>{};
    vi_choosedrawing();
    return valid;
}

bool VIHostIsFrameSelected(uint32_t frame)
{
    if (vi_selection.empty()) return true;
    return std::any_of(vi_selection.begin(), vi_selection.end(),
                       [frame](const vi_tframerange& r) { return frame >= r.first && frame <= r.last; });
}
