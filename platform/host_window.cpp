#include "platform/host_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/host_audio.h"
#include "platform/host_controls.h"
#include "platform/vi.h"

namespace {

constexpr int HOSTWINDOW_ASPECTX = 4;
constexpr int HOSTWINDOW_ASPECTY = 3;
// A host screen is never asked to be smaller than the console's: the desk's dialogs are laid out
// for it. A smaller window shows it scaled down.
constexpr int HOSTWINDOW_SMALLESTX = 640;
constexpr int HOSTWINDOW_SMALLESTY = 480;
// Seconds from 1 January 1970 to 1 January 2000.
constexpr std::time_t HOSTWINDOW_EPOCH2000 = 946684800;

struct hostwindowglobal {
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Texture* texture;
    int texturewidth;
    int textureheight;
    bool shown;       // a frame is in the texture
    uint32_t retrace; // the retrace count at the last frame shown
    OSTime period;    // the retrace period it was shown in
    SDL_Rect windowed; // the window's place before full screen
};

hostwindowglobal hostwindow_global;

// With KQ_WINDOWSTATS set, one line a second on standard error: the frames shown in that second,
// the time from one shown frame to the next, the processor time the program's thread spent in it
// (its own work, waits for the retrace excluded: a frame that takes longer in real time was kept
// off the processor), the time the window took to show each (upload, scaling and presentation),
// and how the sound's queue fared (host_audio.h).
struct hostwindowstats {
    bool on;
    Uint64 since; // the start of the second counted
    Uint64 last;  // the last frame shown
    double lastcpu; // the thread's processor time then, in ms
    std::vector<double> intervals;
    std::vector<double> cpu;
    std::vector<double> showing;
};

hostwindowstats hostwindow_stats;

double hostwindow_ms(Uint64 ticks) { return 1e3 * double(ticks) / double(SDL_GetPerformanceFrequency()); }

double hostwindow_threadms()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return 1e3 * double(now.tv_sec) + 1e-6 * double(now.tv_nsec);
}

// The median and the extremes of a second's times, in ms.
std::string hostwindow_spread(std::vector<double>& times)
{
    if (times.empty()) return "-";
    std::sort(times.begin(), times.end());
    char text[64];
    std::snprintf(text, sizeof text, "%.1f ms median, %.1f-%.1f", times[times.size() / 2], times.front(), times.back());
    return text;
}

void hostwindow_report(Uint64 now)
{
    hostwindowstats& s = hostwindow_stats;
    const hostaudio_tstats sound = hostaudio_takestats();
    const double queuedms = 1e3 / AX_OUTPUT_RATE;
    std::fprintf(stderr,
                 "window: %zu frames in %.2f s; from frame to frame %s; processor time %s; showing a frame %s; sound "
                 "queued %.1f-%.1f ms, ran out %u times, %.1f ms dropped\n",
                 s.showing.size(), hostwindow_ms(now - s.since) / 1e3, hostwindow_spread(s.intervals).c_str(),
                 hostwindow_spread(s.cpu).c_str(), hostwindow_spread(s.showing).c_str(),
                 sound.shortest == UINT32_MAX ? 0.0 : sound.shortest * queuedms, sound.longest * queuedms, sound.empty,
                 double(sound.dropped) * queuedms);
    s.since = now;
    s.intervals.clear();
    s.cpu.clear();
    s.showing.clear();
}

// A frame shown, which the window began showing at `begin`.
void hostwindow_countframe(Uint64 begin)
{
    hostwindowstats& s = hostwindow_stats;
    if (!s.on) return;
    const Uint64 now = SDL_GetPerformanceCounter();
    const double cpu = hostwindow_threadms();
    if (s.last) {
        s.intervals.push_back(hostwindow_ms(begin - s.last));
        s.cpu.push_back(cpu - s.lastcpu);
    }
    s.last = begin;
    s.lastcpu = cpu;
    s.showing.push_back(hostwindow_ms(now - begin));
    if (!s.since) s.since = begin;
    if (hostwindow_ms(now - s.since) >= 1e3) hostwindow_report(now);
}

// The mode of a host screen: the configured one once the driver has set it up.
const GXRenderModeObj& hostwindow_screenmode()
{
    const VIHostState& vi = VIHostGetState();
    return vi.isconfigured ? vi.configured : vi.screenmode;
}

// The largest rectangle of the frame's shape centred in the renderer's output: 4:3 for the TV
// set, the frame's own square pixels for a host screen (which fills a window of its size).
SDL_Rect hostwindow_framerect()
{
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(hostwindow_global.renderer, &width, &height);
    const bool host = VIHostGetState().hostscreen;
    const int64_t aspectx = host ? std::max<int>(hostwindow_screenmode().fbWidth, 1) : HOSTWINDOW_ASPECTX;
    const int64_t aspecty = host ? std::max<int>(hostwindow_screenmode().xfbHeight, 1) : HOSTWINDOW_ASPECTY;
    const int w = static_cast<int>(std::min<int64_t>(width, height * aspectx / aspecty));
    const int h = static_cast<int>(w * aspecty / aspectx);
    return SDL_Rect{(width - w) / 2, (height - h) / 2, w, h};
}

// A host screen follows its window: the window's size is asked of it, within what it can be.
void hostwindow_requestscreen()
{
    if (!VIHostGetState().hostscreen) return;
    int width = 0, height = 0;
    SDL_GetWindowSize(hostwindow_global.window, &width, &height);
    width = std::clamp<int>(width, HOSTWINDOW_SMALLESTX, GX_HOST_EFB_MAXWIDTH);
    height = std::clamp<int>(height, HOSTWINDOW_SMALLESTY, GX_HOST_EFB_MAXHEIGHT);
    VIHostRequestScreenSize(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
}

// The frame's rectangle in the window's own units, which the mouse events use (they differ from
// the renderer's pixels on high-density screens).
void hostwindow_updateview()
{
    hostwindowglobal& g = hostwindow_global;
    int outputwidth = 0, outputheight = 0, windowwidth = 0, windowheight = 0;
    SDL_GetRendererOutputSize(g.renderer, &outputwidth, &outputheight);
    SDL_GetWindowSize(g.window, &windowwidth, &windowheight);
    if (outputwidth <= 0 || outputheight <= 0) return;
    const SDL_Rect r = hostwindow_framerect();
    hostcontrols_setview({r.x * windowwidth / outputwidth, r.y * windowheight / outputheight,
                          r.w * windowwidth / outputwidth, r.h * windowheight / outputheight});
}

// The frame on screen into the texture, which follows the frame's size (and with it the frame's
// place in the window, on a host screen). Four bytes a pixel, written in place: the renderers take
// them as they are, where three-byte pixels cost a conversion on every upload.
void hostwindow_upload()
{
    hostwindowglobal& g = hostwindow_global;
    uint32_t width = 0, height = 0;
    if (!VIHostGetFrameSize(&width, &height)) return;
    if (!g.texture || g.texturewidth != int(width) || g.textureheight != int(height)) {
        if (g.texture) SDL_DestroyTexture(g.texture);
        g.texture =
            SDL_CreateTexture(g.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, int(width), int(height));
        g.texturewidth = int(width);
        g.textureheight = int(height);
        hostwindow_updateview();
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (!g.texture || SDL_LockTexture(g.texture, nullptr, &pixels, &pitch) != 0) return;
    if (VIHostReadFrameXRGB(static_cast<uint8_t*>(pixels), uint32_t(pitch))) g.shown = true;
    SDL_UnlockTexture(g.texture);
}

void hostwindow_draw()
{
    hostwindowglobal& g = hostwindow_global;
    SDL_SetRenderDrawColor(g.renderer, 0, 0, 0, 255);
    SDL_RenderClear(g.renderer);
    if (g.shown) {
        const SDL_Rect r = hostwindow_framerect();
        SDL_RenderCopy(g.renderer, g.texture, nullptr, &r);
    }
}

// Leaving full screen puts the window back where it was and at its size: without a window manager
// to remember them, the window would keep the screen's size.
void hostwindow_togglefullscreen()
{
    hostwindowglobal& g = hostwindow_global;
    SDL_Rect& windowed = g.windowed;
    if (!(SDL_GetWindowFlags(g.window) & SDL_WINDOW_FULLSCREEN_DESKTOP)) {
        SDL_GetWindowPosition(g.window, &windowed.x, &windowed.y);
        SDL_GetWindowSize(g.window, &windowed.w, &windowed.h);
        SDL_SetWindowFullscreen(g.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    SDL_SetWindowFullscreen(g.window, 0);
    SDL_SetWindowSize(g.window, windowed.w, windowed.h);
    SDL_SetWindowPosition(g.window, windowed.x, windowed.y);
    hostwindow_updateview();
}

// The window's events since the last frame; the controls see every one.
void hostwindow_pumpevents()
{
    hostcontrols_endframe();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) OSHostPressPower();
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            hostwindow_updateview();
            hostwindow_requestscreen();
        }
        switch (hostcontrols_handle(event)) {
        case HOSTCONTROLS_POWER: OSHostPressPower(); break;
        case HOSTCONTROLS_FULLSCREEN: hostwindow_togglefullscreen(); break;
        default: break;
        }
    }
}

// The retrace period `time` falls in, counted from the clock's start.
OSTime hostwindow_period(OSTime time) { return time / VIHostGetRetracePeriod(); }

// A frame presented within the same retrace period as the previous one shown waits for the next
// retrace, unless a retrace was waited for since (the driver may wait for it itself, after
// presenting). A frame presented later has missed its retrace and is shown at once: waiting for
// the next would cost a whole period for a frame only a little late, and halve the rate as soon
// as frames take about a period to make.
void hostwindow_pace()
{
    hostwindowglobal& g = hostwindow_global;
    if (OSHostIsRealClock() && g.shown && VIGetRetraceCount() == g.retrace &&
        hostwindow_period(OSGetTime()) == g.period)
        VIWaitForRetrace();
    g.retrace = VIGetRetraceCount();
    g.period = hostwindow_period(OSGetTime());
}

void hostwindow_present()
{
    hostwindow_pace();
    const Uint64 begin = SDL_GetPerformanceCounter();
    // A frame left out of the frame selection is neither drawn nor copied: the window keeps the last
    // frame that was.
    if (VIHostIsFrameSelected(VIHostGetState().flushcount - 1)) hostwindow_upload();
    hostwindow_draw();
    SDL_RenderPresent(hostwindow_global.renderer);
    hostwindow_countframe(begin);
    hostaudio_notequeue();
    AXHostMixNow();
    hostwindow_pumpevents();
}

// Where no display answers, SDL falls back to a video driver that shows nothing (offscreen,
// dummy): a window there is one nobody sees, run on the real clock. Unless such a driver was asked
// for by name (SDL_VIDEODRIVER), that is no window.
bool hostwindow_driverunseen(std::string& error)
{
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool unseen = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (!unseen || std::getenv("SDL_VIDEODRIVER")) return false;
    const char* display = std::getenv("DISPLAY");
    error = std::string("no display answers (DISPLAY=") + (display ? display : "") + "); only SDL's " + driver +
            " driver, which shows nothing";
    return true;
}

} // namespace

bool hostwindow_open(const char* title, std::string& error)
{
    hostwindowglobal& g = hostwindow_global;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        error = SDL_GetError();
        return false;
    }
    if (hostwindow_driverunseen(error)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
        return false;
    }
    // Whole pixels at whole scales: the console's picture as it is.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    const VIHostState& vi = VIHostGetState();
    const int width = vi.hostscreen || vi.isconfigured ? hostwindow_screenmode().fbWidth : 640;
    const int height =
        vi.hostscreen ? hostwindow_screenmode().xfbHeight : width * HOSTWINDOW_ASPECTY / HOSTWINDOW_ASPECTX;
    g.window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    g.renderer = g.window ? SDL_CreateRenderer(g.window, -1, 0) : nullptr;
    if (!g.renderer) {
        error = SDL_GetError();
        hostwindow_close();
        return false;
    }
    hostcontrols_open();
    hostwindow_updateview();
    std::string sounderror;
    if (!hostaudio_open(sounderror)) std::fprintf(stderr, "no sound (no audio device opens): %s\n", sounderror.c_str());
    hostwindow_stats = hostwindowstats{};
    hostwindow_stats.on = std::getenv("KQ_WINDOWSTATS") != nullptr;
    VIHostSetPresentHook(hostwindow_present);
    return true;
}

void hostwindow_close()
{
    hostwindowglobal& g = hostwindow_global;
    VIHostSetPresentHook(nullptr);
    hostaudio_close();
    hostcontrols_close();
    if (g.texture) SDL_DestroyTexture(g.texture);
    if (g.renderer) SDL_DestroyRenderer(g.renderer);
    if (g.window) SDL_DestroyWindow(g.window);
    g = hostwindowglobal{};
    hostwindow_stats = hostwindowstats{};
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

bool hostwindow_alert(const char* title, const char* text, std::string& error)
{
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, hostwindow_global.window) == 0) return true;
    error = SDL_GetError();
    return false;
}

void hostwindow_deskkeyboard(bool desk) { hostcontrols_deskkeyboard(desk); }

void hostwindow_setsize(int width, int height)
{
    SDL_SetWindowSize(hostwindow_global.window, width, height);
    hostwindow_updateview();
}

bool hostwindow_readback(std::vector<uint8_t>& rgb, int* width, int* height)
{
    hostwindowglobal& g = hostwindow_global;
    if (!g.shown) return false;
    hostwindow_draw();
    const SDL_Rect r = hostwindow_framerect();
    rgb.resize(size_t(r.w) * r.h * 3);
    if (SDL_RenderReadPixels(g.renderer, &r, SDL_PIXELFORMAT_RGB24, rgb.data(), r.w * 3) != 0) return false;
    *width = r.w;
    *height = r.h;
    return true;
}

OSTime hostwindow_calendartime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The local wall-clock time read as if it were UTC gives its seconds since the epoch.
    const std::time_t localseconds = timegm(&local);
    return OSTime{localseconds - HOSTWINDOW_EPOCH2000} * OS_TIMER_CLOCK;
}
