// kqdesktop: the engine desktop on this host. It serves one host folder as the engine's files,
// starts the engine standalone in the folder's "kestrune" directory (beside "workspaces", both made
// when missing), hands it the remaining arguments as its command line and runs the desktop until
// the user quits. On a desktop (a display, the SDL front end built, KQ_HEADLESS unset) it runs in a
// window as the game does: the keyboard, the mouse's buttons and wheel drive the desk, on the real
// clock, and closing the window asks the desktop's quit question (it ends a document shown from the
// command line at once). The keyboard is the desk's alone, and the console's Home Menu, whose
// buttons would end the run without a question, does not open. Otherwise it runs headless: frames go to KQ_FRAMEDIR, the
// pointer and keys come from the desk lines of the KQ_INPUT script. The screen is the host's own,
// 1024 x 768 at first (KQ_SCREEN=<width>x<height> sets another), and in a window it follows the
// window's size.
//
//   kqdesktop <folder> [command line...]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/kq_lowdriver.h"
#include "driver/kq_lowdriver_home.h"
#include "engine/core/kq_sys.h"
#include "engine/editor/kq_kestrune_desktop.h"
#include "engine/editor/kq_tools.h"
#include "engine/files/kq_file.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/kernel/kq_plugin.h"
#include "platform/vi.h"
#include "tools/kq_hostfile.h"

#ifdef KQ_HOST_WINDOW
#include "platform/host_window.h"
#include "platform/os.h"
#endif

namespace {

constexpr int KQDESKTOP_HEAPSIZE = 128 * 1024 * 1024;
constexpr char KQDESKTOP_STARTUP[] = "kestrune";
constexpr char KQDESKTOP_WORKSPACES[] = "workspaces";
constexpr int KQDESKTOP_SCREENX = 1024, KQDESKTOP_SCREENY = 768;
// The smallest screen the desk's dialogs are laid out for.
constexpr int KQDESKTOP_SMALLESTX = 640, KQDESKTOP_SMALLESTY = 480;
// The driver's switch of the Home Menu (1 allowed, 0 not).
constexpr int KQDESKTOP_EXT_HOMEALLOWED = 79;

// The screen's first size: KQ_SCREEN's "<width>x<height>", or the default; false for a size that
// is malformed or outside what the desk and the graphics unit can show.
bool kqdesktop_screensize(int* width, int* height)
{
    *width = KQDESKTOP_SCREENX;
    *height = KQDESKTOP_SCREENY;
    const char* size = std::getenv("KQ_SCREEN");
    if (!size) return true;
    char rest = 0;
    return std::sscanf(size, "%dx%d%c", width, height, &rest) == 2 && *width >= KQDESKTOP_SMALLESTX &&
           *width <= GX_HOST_EFB_MAXWIDTH && *height >= KQDESKTOP_SMALLESTY && *height <= GX_HOST_EFB_MAXHEIGHT;
}

std::string kqdesktop_commandline(int argc, char** argv)
{
    std::string line;
    for (int i = 2; i < argc; ++i) line += (line.empty() ? "" : " ") + std::string(argv[i]);
    return line;
}

// The startup directory and its sibling, made when missing; the startup directory made current.
bool kqdesktop_enterfolder()
{
    kq_file_createdirectory(KQDESKTOP_STARTUP);
    kq_file_createdirectory(KQDESKTOP_WORKSPACES);
    return kq_file_setcurrentdirectory(KQDESKTOP_STARTUP) == 0;
}

int kqdesktop_run(const std::string& commandline)
{
    if (!kqdesktop_enterfolder()) {
        std::fprintf(stderr, "kqdesktop: cannot enter the folder's \"%s\" directory\n", KQDESKTOP_STARTUP);
        return 1;
    }
    int result = 0;
    kq_tools_register();
    // A standalone start whose initialisation script answered 0 asks the program to stop.
    if (kq_kestrune_install(KQ_KESTRUNE_STANDALONE) != 0) {
        kq_driver_extsetint(KQDESKTOP_EXT_HOMEALLOWED, 0);
        kq_sys_setcommandline(commandline.c_str());
        result = kq_kestrune_main() < 0 ? 1 : 0;
    }
    kq_plugin::callbackfree();
    kq_kestrune_uninstall();
    return result;
}

#ifdef KQ_HOST_WINDOW

void kqdesktop_closewindow(OSHostExitRequest) { hostwindow_close(); }

// Closing the window presses the power button: the desktop asks before its work is lost, and
// anything else (a document shown from the command line) ends as the console's power button ends it.
void kqdesktop_power()
{
    if (kq_kestrune_requestclose() == 0) kq_lowdriver_powercallback();
}

// The window, unless the run is headless: true when it opened. The desk then follows the keyboard
// alone (Escape stays the editors' key, and no key presses a button of the remote) and the mouse.
bool kqdesktop_openwindow()
{
    const char* headless = std::getenv("KQ_HEADLESS");
    if (headless && std::strcmp(headless, "0") != 0) return false;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
    std::string error;
    if (!hostwindow_open("kqdesktop", error)) {
        std::fprintf(stderr, "no window (%s): running headless\n", error.c_str());
        return false;
    }
    hostwindow_deskkeyboard(true);
    OSHostSetExitHandler(kqdesktop_closewindow);
    // The real clock from the console's time 0, not the host's calendar: the remotes' and the
    // desk's frames are counted from 0 when no input script sets their start, and a calendar
    // start would put every frame past the last one they count, so that only the first key typed
    // would ever reach the desk.
    OSHostUseRealClock(true);
    return true;
}

#endif

void kqdesktop_usage(FILE* out)
{
    std::fprintf(out, "usage: kqdesktop <folder> [command line...]\n"
                      "       kqdesktop --help\n\n"
                      "Runs the engine desktop on the host folder given (its \"%s\" and \"%s\"\n"
                      "directories are made when missing); the remaining arguments are the engine's command line.\n"
                      "With a display it opens a window (closing it asks before leaving, as File \"Exit\" does);\n"
                      "KQ_HEADLESS=1, or no display,\n"
                      "runs headless: frames to KQ_FRAMEDIR, the pointer and keys from the desk lines of the\n"
                      "KQ_INPUT script, and the run ends once that input has nothing more to say.\n"
                      "The screen is %d x %d at first (KQ_SCREEN=<width>x<height> sets another, from %d x %d\n"
                      "to %d x %d); in a window it follows the window's size.\n",
                 KQDESKTOP_STARTUP, KQDESKTOP_WORKSPACES, KQDESKTOP_SCREENX, KQDESKTOP_SCREENY, KQDESKTOP_SMALLESTX,
                 KQDESKTOP_SMALLESTY, int{GX_HOST_EFB_MAXWIDTH}, int{GX_HOST_EFB_MAXHEIGHT});
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        kqdesktop_usage(stdout);
        return 0;
    }
    int width = 0, height = 0;
    if (argc < 2 || !kqdesktop_screensize(&width, &height)) {
        kqdesktop_usage(stderr);
        return 2;
    }
    const GXRenderModeObj screen = GXHostScreenMode(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    VIHostSetScreenMode(&screen);
#ifdef KQ_HOST_WINDOW
    const bool window = kqdesktop_openwindow();
#endif
    kq_driver_setexternplugin(kq_driver_start(-1, nullptr, KQDESKTOP_HEAPSIZE, nullptr, kq_hostfile_alloc,
                                              kq_hostfile_dealloc, kq_hostfile_realloc, nullptr));
#ifdef KQ_HOST_WINDOW
    // Over the driver's own, which its start set.
    if (window) OSSetPowerCallback(kqdesktop_power);
#endif
    int result = 1;
    if (kq_lowdriver_homeinstall(argv[1]) != 0) std::fprintf(stderr, "kqdesktop: cannot serve the folder %s\n", argv[1]);
    else result = kqdesktop_run(kqdesktop_commandline(argc, argv));
    kq_lowdriver_homeuninstall();
    kq_driver_stop(kq_driver_getexternplugin(), nullptr);
    return result;
}
