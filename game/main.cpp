// The program: the host's part of the console's start (the disc and flash folders, and on a desktop
// a window), then the game with the data linked into it. On a desktop (a display, the SDL front end
// built, KQ_HEADLESS unset) the game plays in a window; otherwise it runs headless. Either way it
// ends by the console's power button (Escape or closing the window; "power" in the input script).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "game/PVLinkedBlobs.h"
#include "game/PVMain.h"
#include "platform/dvd.h"
#include "platform/nand.h"

#ifdef KQ_HOST_WINDOW
#include <string>

#include "platform/host_controls.h"
#include "platform/host_window.h"
#include "platform/os.h"
#endif

namespace {

// The folder of an environment variable when set, else the build tree's.
const char* main_folder(const char* variable, const char* fallback)
{
    const char* folder = std::getenv(variable);
    return folder && *folder ? folder : fallback;
}

#ifdef KQ_HOST_WINDOW

void main_usage()
{
    std::printf("usage: velmora [--help]\n\n"
                "Opens a window when a display is present; KQ_HEADLESS=1, or no display, runs headless\n"
                "(virtual clock, remotes from the KQ_INPUT script, frames to KQ_FRAMEDIR).\n"
                "KQ_DISC and KQ_FLASH name the disc and flash folders (default: the build's data and flash).\n\n");
    hostcontrols_printtable(stdout);
}

void main_closewindow(OSHostExitRequest) { hostwindow_close(); }

// The window, unless the run is headless; interactive runs keep the host's time.
void main_openwindow()
{
    const char* headless = std::getenv("KQ_HEADLESS");
    if (headless && std::strcmp(headless, "0") != 0) return;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return;
    std::string error;
    if (!hostwindow_open("velmora", error)) {
        std::fprintf(stderr, "no window (%s): running headless\n", error.c_str());
        return;
    }
    OSHostSetExitHandler(main_closewindow);
    OSHostSetTime(hostwindow_calendartime());
    OSHostUseRealClock(true);
}

#endif

} // namespace

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv)
{
#ifdef KQ_HOST_WINDOW
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        main_usage();
        return 0;
    }
    main_openwindow();
#endif
    const char* disc = main_folder("KQ_DISC", KQ_DISC_FOLDER);
    std::error_code error;
    if (!std::filesystem::is_directory(disc, error)) {
        std::fprintf(stderr, "cannot use the game data in %s (KQ_DISC): no such folder\n", disc);
        return PVMAIN_NODATA;
    }
    DVDHostSetRoot(disc);
    const char* flash = main_folder("KQ_FLASH", KQ_FLASH_FOLDER);
    if (!NANDHostSetRoot(flash)) {
        std::fprintf(stderr, "cannot use the flash folder %s (KQ_FLASH)\n", flash);
        return EXIT_FAILURE;
    }
    const int end = PVMain(pv_linkeddata());
    if (end == PVMAIN_NODATA)
        std::fprintf(stderr, "cannot use the game data in %s (KQ_DISC): %s\n", disc, PVMainGetProblem());
    else if (end != PVMAIN_ENDED)
        std::fprintf(stderr, "velmora stopped: %s\n", PVMainGetProblem());
    return end;
}
