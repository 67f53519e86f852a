// The program: the host's part of the console's start (the disc and flash folders, and on a desktop
// a window), then the game with the data linked into it. On a desktop (a display, the SDL front end
// built, KQ_HEADLESS unset) the game plays in a window; otherwise it runs headless. Either way it
// ends by the console's power button (Escape or closing the window; "power" in the input script).
#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <typeinfo>

#include "engine/toolkit/kq_toolkit.h"
#include "framework/wg_minigame.h"
#include "game/PVLinkedBlobs.h"
#include "game/PVMain.h"
#include "game/PVState.h"
#include "game/PVStateMachine.h"
#include "platform/dvd.h"
#include "platform/nand.h"
#include "platform/os.h"
#include "platform/vi.h"

#ifdef KQ_HOST_WINDOW
#include "platform/host_controls.h"
#include "platform/host_window.h"
#endif

namespace {

// The folder of an environment variable when set, else the build tree's.
const char* main_folder(const char* variable, const char* fallback)
{
    const char* folder = std::getenv(variable);
    return folder && *folder ? folder : fallback;
}

// The screen a headless run last presented: its mini game and that game's state, by class.
const std::type_info* main_lastgame;
const std::type_info* main_laststate;

void main_notescreen()
{
    if (!g_pMiniGame) return;
    main_lastgame = &typeid(*g_pMiniGame);
    const auto* machine = dynamic_cast<const PVStateMachine*>(g_pMiniGame);
    main_laststate = machine && machine->m_pCurrentState ? &typeid(*machine->m_pCurrentState) : nullptr;
}

std::string main_classname(const std::type_info& type)
{
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const std::string readable = status == 0 && name ? name : type.name();
    std::free(name);
    return readable;
}

void main_reportend(int status)
{
    std::string screen = main_lastgame ? main_classname(*main_lastgame) : "none";
    if (main_laststate) screen += " / " + main_classname(*main_laststate);
    std::fprintf(stderr, "velmora: headless run ended: %u frames presented, last screen %s, exit status %d\n",
                 VIHostGetState().flushcount, screen.c_str(), status);
}

void main_headlessend(OSHostExitRequest request)
{
    main_reportend(request == OS_EXIT_RESTART ? OS_HOST_RESTARTSTATUS : 0);
}

// A headless run says so, how to see it, and how it ended.
void main_startheadless()
{
    std::fprintf(stderr, "velmora: headless run (no display, or KQ_HEADLESS=1): remotes from the KQ_INPUT script; "
                         "KQ_FRAMEDIR=<folder> keeps the frames as PNG files\n");
    VIHostSetPresentHook(main_notescreen);
    OSHostSetExitHandler(main_headlessend);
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

// The window, unless the run is headless; interactive runs keep the host's time. False when the
// run stays headless.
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

// Data the game cannot use ends the run with one line on standard error; a run in a window shows
// it in a message box too, since a person who started the program from a file manager or a menu
// sees no error output.
void main_nodata([[maybe_unused]] bool windowed, const std::string& disc, const char* problem)
{
    const std::string line = "cannot use the game data in " + disc + " (KQ_DISC): " + problem;
    std::fprintf(stderr, "%s\n", line.c_str());
#ifdef KQ_HOST_WINDOW
    if (!windowed) return;
    hostwindow_close();
    std::string error;
    if (!hostwindow_alert("velmora cannot start", line.c_str(), error))
        std::fprintf(stderr, "no message box (%s)\n", error.c_str());
#endif
}

} // namespace

int main([[maybe_unused]] int argc, [[maybe_unused]] char** argv)
{
#ifdef KQ_HOST_WINDOW
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        main_usage();
        return 0;
    }
    const bool windowed = main_openwindow();
#else
    const bool windowed = false;
#endif
    const char* disc = main_folder("KQ_DISC", KQ_DISC_FOLDER);
    std::error_code error;
    if (!std::filesystem::is_directory(disc, error)) {
        main_nodata(windowed, disc, "no such folder");
        return PVMAIN_NODATA;
    }
    DVDHostSetRoot(disc);
    const char* flash = main_folder("KQ_FLASH", KQ_FLASH_FOLDER);
    if (!NANDHostSetRoot(flash)) {
        std::fprintf(stderr, "cannot use the flash folder %s (KQ_FLASH)\n", flash);
        return EXIT_FAILURE;
    }
    if (!windowed) main_startheadless();
    // The game carries the window toolkit and the script tools; the engine installs them.
    kq_toolkit_register();
    const int status = PVMain(pv_linkeddata());
    if (status == PVMAIN_NODATA)
        main_nodata(windowed, disc, PVMainGetProblem());
    else if (status != PVMAIN_ENDED)
        std::fprintf(stderr, "velmora stopped: %s\n", PVMainGetProblem());
    // A run that found no data to play has said so: it has no screen to report.
    if (!windowed && status != PVMAIN_NODATA) main_reportend(status);
    return status;
}
