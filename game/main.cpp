// The program: until the game is built, it starts the driver, brings the engine up in the game's
// embedded start, reports what is installed and takes both down again. On a desktop (a display,
// the SDL front end built, KQ_HEADLESS unset) it opens a window first and shows the engine's logo
// and the report on the start screen until the console's power button (Escape, or closing the
// window) ends the run.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_filevirtual.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_drawmode.h"
#include "engine/image/kq_font.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_kestrune.h"
#include "platform/vi.h"

#ifdef KQ_HOST_WINDOW
#include "platform/host_controls.h"
#include "platform/host_window.h"
#endif

namespace {

constexpr int MAIN_HEAPSIZE = 0x400000;
constexpr const char* MAIN_RESOURCEPACK = "main_resources.dsk";
constexpr const char* MAIN_LOGO = "winbox/logokestrune.qlx";
constexpr int MAIN_MARGIN = 32;
// The resource pack's monospaced glyph sheet: characters 32 to 127, 16 cells of 8 x 12 a row.
constexpr const char* MAIN_FONT = "winbox/font_kestrunemonospaced.qlx";
constexpr int MAIN_FONTFIRST = 32;
constexpr int MAIN_FONTCOUNT = 96;
constexpr int MAIN_FONTCELLX = 8;
constexpr int MAIN_FONTCELLY = 12;
constexpr int MAIN_FONTCOLUMNS = 16;

// The report's lines, also drawn on the start screen.
constexpr int MAIN_NBLINE = 9;
char main_lines[MAIN_NBLINE][128];
int main_nbline;

void main_print(const char* format, auto... values)
{
    char* line = main_lines[main_nbline < MAIN_NBLINE ? main_nbline++ : MAIN_NBLINE - 1];
    std::snprintf(line, sizeof main_lines[0], format, values...);
    kq_driver_printconsol(line);
}

void main_report()
{
    const kq_tlowdriverglobal& driver = *ptr_tlowdriverglobal;
    const GXRenderModeObj& mode = driver.gxrendermodeobj;
    main_print("engine: %s, version %d", kq_kestrune_getname(), kq_kestrune_getversion());
    main_print("resource pack: %d bytes", kq_kestrune_getfilebuffersize());
    main_print("options: %d keys, debug mode %d", kq_field_getnbkey(kq_sys_getfield()), kq_sys_getdebugmode());
    main_print("screen: %dx%d at %d bits", kq_screen_getsizex(), kq_screen_getsizey(), kq_screen_getbitpixel());
    main_print("machine: %s (type %d)", kq_driver_getmachinename(), kq_driver_getmachinetype());
    main_print("video: %ux%u, TV format %u", mode.fbWidth, mode.xfbHeight, static_cast<unsigned>(VIGetTvFormat()));
    main_print("frame timer: %d ms", kq_driver_gettimer());
    main_print("engine heaps: %d, %u bytes, %u free", kq_lowmem_getnbheap(), kq_lowmem_gettotal(), kq_lowmem_getfree());
    main_print("platform heap: %u bytes free", MEMGetTotalFreeSizeForExpHeap(driver.memheaphandle));
}

#ifdef KQ_HOST_WINDOW

void main_usage()
{
    std::printf("usage: velmora [--help]\n\n"
                "Opens a window when a display is present; KQ_HEADLESS=1, or no display, runs headless\n"
                "(virtual clock, remotes from the KQ_INPUT script, frames to KQ_FRAMEDIR).\n\n");
    hostcontrols_printtable(stdout);
}

void main_closewindow(OSHostExitRequest) { hostwindow_close(); }

// The window, unless the run is headless; interactive runs keep the host's time.
bool main_openwindow()
{
    const char* headless = std::getenv("KQ_HEADLESS");
    if (headless && std::strcmp(headless, "0") != 0) return false;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
    std::string error;
    if (!hostwindow_open("velmora", error)) {
        std::fprintf(stderr, "no window (%s): running headless\n", error.c_str());
        return false;
    }
    OSHostSetExitHandler(main_closewindow);
    OSHostSetTime(hostwindow_calendartime());
    OSHostUseRealClock(true);
    return true;
}

#endif

// The start screen's pictures come from the engine's resource pack, which the engine's install
// mounts only while it starts: mounted again for the moment of loading them.
void main_loadstart(kq_tfont** font, kq_tbitmap** logo)
{
    kq_filememory_directinstall(MAIN_RESOURCEPACK, kq_kestrune_getfilebufferpointer(), kq_kestrune_getfilebuffersize());
    kq_filevirtual_insert(MAIN_RESOURCEPACK, 0);
    *font = kq_font_new("start", kq_bitmap_load(MAIN_FONT), nullptr, nullptr, MAIN_FONTFIRST, MAIN_FONTCOUNT,
                        MAIN_FONTCELLX, MAIN_FONTCELLY, MAIN_FONTCELLX, MAIN_FONTCELLY, MAIN_FONTCOLUMNS,
                        KQ_FONT_FIXED2D);
    *logo = kq_bitmap_load(MAIN_LOGO);
    kq_filevirtual_delete(kq_filevirtual_getnamedfilevirtual(MAIN_RESOURCEPACK));
    kq_filememory_uninstall(MAIN_RESOURCEPACK);
}

// The start screen: the engine's logo and the report, presented until the power button ends the
// program (the driver's own shutdown path, at a flip).
[[noreturn]] void main_showstart()
{
    kq_tfont* font = nullptr;
    kq_tbitmap* logo = nullptr;
    main_loadstart(&font, &logo);
    const int top = logo ? MAIN_MARGIN + logo->sizey + MAIN_MARGIN : MAIN_MARGIN;
    for (;;) {
        kq_screen_clear();
        if (logo)
            kq_screen_drawbitmap((kq_screen_getsizex() - logo->sizex) / 2, MAIN_MARGIN, logo, KQ_DRAW_FLATALPHA, 255,
                                 255, 255, 255);
        for (int i = 0; i < main_nbline; ++i)
            kq_font_strprint(font, main_lines[i], MAIN_MARGIN, top + 2.0f * MAIN_FONTCELLY * i, 255, 255, 255, 255);
        kq_screen_flush();
    }
}

} // namespace

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv)
{
    bool windowed = false;
#ifdef KQ_HOST_WINDOW
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        main_usage();
        return 0;
    }
    windowed = main_openwindow();
#endif
    kq_driver_setexternplugin(
        kq_driver_start(-1, nullptr, MAIN_HEAPSIZE, nullptr, nullptr, nullptr, nullptr, nullptr));
    kq_kestrune_install(KQ_KESTRUNE_EMBEDDED);
    main_report();
    if (windowed) main_showstart();
    kq_plugin::callbackfree();
    kq_kestrune_uninstall();
    kq_driver_stop(kq_driver_getexternplugin(), nullptr);
    return 0;
}
