// The engine desktop's entry, window, loop and exit. Each pass of the loop is one mouse click: the
// menu bar's poll waits for a button, then the click goes to the window and the tree, then to the
// menu entry it chose.
#include "engine/editor/kq_kestrune_desktop.h"

#include <cstdint>
#include <string>

#include "driver/kq_lowdriver.h"
#include "engine/core/kq_sys.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_kestrune_display.h"
#include "engine/editor/kq_kestrune_menu.h"
#include "engine/editor/kq_kestrune_tree.h"
#include "engine/editor/kq_kestrune_work.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/editor/kq_kestrune_command.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/toolkit/kq_geltools.h"
#include "engine/toolkit/kq_winbox.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

constexpr const char KESTRUNE_WINDOWTITLE[] = "Kestrune Kq";
constexpr const char KESTRUNE_OPTIONFILE[] = "kestrune.fld";
constexpr const char KESTRUNE_QUITQUESTION[] = "Do you want to quit Kestrune?";
// The level view starts below the menu bar, right of the narrow or the wide window.
constexpr int KESTRUNE_VIEWTOP = 19;
constexpr int KESTRUNE_VIEWLEFT[2] = {184, 320};
// The window's controls in the toolkit's two-pixel units, narrow and wide.
constexpr int KESTRUNE_WINDOWUNITS[2] = {85, 153};
constexpr int KESTRUNE_RIGHTCOLUMN[2] = {73, 141};
constexpr int KESTRUNE_TREEUNITS[2] = {68, 136};
constexpr int KESTRUNE_SCROLLSTEP = 10;
constexpr int32_t KESTRUNE_LASTCOLUMN = 504;

// What the desktop keeps beside its state block while it runs: the cells the scrollers write the
// user's position into, their fixed bounds, the screen size the window was built for, whether the
// desk waits for the user on its menu bar (no command runs) and whether the user confirmed leaving.
struct kestrunerun {
    int32_t rowcell = 0, columncell = 0;
    int32_t zero = 0, lastcolumn = KESTRUNE_LASTCOLUMN;
    int screensizex = 0, screensizey = 0;
    bool polling = false;
    bool leaving = false;
};
kestrunerun kestrune_run;

void kestrune_enter()
{
    kq_tkestrunedesktop& desktop = ptr_tkestrune->desktop;
    desktop.menubar = kq_kestrune_buildmenu(kq_kestrune_menubar());
    desktop.redraw = 1;
    desktop.window = nullptr;
    desktop.rowcount = 0;
    for (int node : {KQ_KESTRUNE_PROJECT, KQ_KESTRUNE_BASE, KQ_KESTRUNE_WORLD, KQ_KESTRUNE_SCENE}) desktop.open[node] = 1;
    kestrune_run = {};
    kq_kestrune_scrolltree(0, 0);
}

bool kestrune_screenchanged()
{
    return kq_screen_getsizex() != kestrune_run.screensizex || kq_screen_getsizey() != kestrune_run.screensizey;
}

// The wait for a click ends early when the host's window asks for another size.
int kestrune_interrupted() { return kq_lowdriver_hostscreenpending() != 0 ? 1 : 0; }

void kestrune_pass()
{
    kq_tkestrunedesktop& desktop = ptr_tkestrune->desktop;
    // A host window resized since (a desktop on a host screen): the screen takes its size, on a
    // fresh buffer that the whole desktop is drawn into again.
    if (kq_lowdriver_followhostscreen() != 0) desktop.redraw = 1;
    if (desktop.window == nullptr || kestrune_screenchanged()) kq_kestrune_buildwindow();
    kq_keyboard_setlastkey(0);
    if (desktop.redraw == 1) kq_baseed_update(kq_baseed_getptrbase());
    if (desktop.redraw != 0)
        kq_kestrune_displayall();
    else
        kq_kestrune_display(0);
    desktop.redraw = 0;
    kestrune_run.polling = true;
    const int code = kq_winbox_menuuntil(desktop.menubar, kestrune_interrupted);
    kestrune_run.polling = false;
    // Nobody answers the desktop itself (a headless run whose input has ended): the session is over
    // and the desktop leaves as by its quit command.
    if (ptr_twinbox.idleframes >= KQ_WINBOX_PATIENCE) kestrune_run.leaving = true;
    // The window's close confirmed while the desk waited: the wait gave up, and no click is left.
    if (kestrune_run.leaving) return;
    // A click that chose a menu entry is the menu's: the drop-down may lie over the tree or the
    // level view, which must not act on it too.
    if (kq_kestrune_findmenu(desktop.menubar, kq_kestrune_menubar(), code) == nullptr) kq_kestrune_managedesktop();
    desktop.firstrow = kestrune_run.rowcell;
    desktop.firstcolumn = kestrune_run.columncell;
    // Only a command run asks for a redraw: not a separator, a click off the bar or a child menu
    // closed without a choice.
    if (kq_kestrune_runmenu(desktop.menubar, kq_kestrune_menubar(), code)) desktop.redraw = 1;
    // A document that did not load says why on the console alone: the console is shown.
    if (kq_winbox_showfailures(ptr_twinbox.consolemark) != 0) desktop.redraw = 1;
}

// Saves the engine options where the engine started; the save's result.
int kestrune_saveoptions()
{
    kq_file_setcurrentdirectory(ptr_tkestrune->startupdirectory);
    kq_tfield* options = kq_sys_getfield();
    return options != nullptr ? kq_chunckform_savefile(options, KESTRUNE_OPTIONFILE, kq_field_savechunck) : -1;
}

// Takes the desktop down and saves the engine options; the save's result.
int kestrune_leave()
{
    kq_tkestrunedesktop& desktop = ptr_tkestrune->desktop;
    kq_baseed_exit();
    kq_winbox_windowkill(desktop.window);
    desktop.window = nullptr;
    kq_winbox_freemenu(desktop.menubar);
    desktop.menubar = nullptr;
    return kestrune_saveoptions();
}

// The quit question, naming first the work that would be lost; true for "Ok".
bool kestrune_confirmquit()
{
    const std::string question = kq_kestrune_unsavedwork(KQ_KESTRUNE_WORKALL) + KESTRUNE_QUITQUESTION;
    return kq_winbox_request(question.c_str(), -1, -1) == 0;
}

// The host's window closed: the quit question at once, over whatever waits (the desk, an editor, a
// dialog). Confirmed while the desk waits, the wait gives up and the loop leaves as by File "Exit".
// Inside a command, which would not return to the loop before its editor or dialog ended, the
// options are saved and the program ends there, as the console's power button ends it (what the
// command holds stays untouched until then).
int kestrune_answerclose()
{
    if (!kestrune_confirmquit()) return 0;
    kestrune_run.leaving = true;
    if (kestrune_run.polling) return 1;
    kestrune_saveoptions();
    kq_lowdriver_shutdown();
}

} // namespace

void kq_kestrune_exitrequest()
{
    if (kestrune_confirmquit()) kestrune_run.leaving = true;
}

int kq_kestrune_requestclose()
{
    // The bar exists only while the desktop's loop runs.
    if (ptr_tkestrune->desktop.menubar == nullptr) return 0;
    kq_winbox_postquestion(kestrune_answerclose);
    return 1;
}

void kq_kestrune_buildwindow()
{
    kq_tkestrunedesktop& desktop = ptr_tkestrune->desktop;
    kq_winbox_windowkill(desktop.window);
    kestrune_run.screensizex = kq_screen_getsizex();
    kestrune_run.screensizey = kq_screen_getsizey();
    const int wide = desktop.wide != 0 ? 1 : 0;
    ptr_tbaseed.viewtop = KESTRUNE_VIEWTOP;
    ptr_tbaseed.viewleft = KESTRUNE_VIEWLEFT[wide];

    // The scrollers start where the tree is shown: their cells hold the position they move the tree
    // to, and one left from another visit would scroll it there over the next drawings.
    kestrune_run.rowcell = desktop.firstrow;
    kestrune_run.columncell = desktop.firstcolumn;
    const int half = kestrune_run.screensizey >> 1;
    const int right = KESTRUNE_RIGHTCOLUMN[wide];
    kq_tbitmap* picture = kq_winbox_windowcreatebitmap(KESTRUNE_WINDOWTITLE, KESTRUNE_WINDOWUNITS[wide], half - 24,
                                                       nullptr, kq_winbox_getcolor1(), kq_winbox_getcolor2(),
                                                       kq_winbox_getcolor3());
    kq_twbwindow* window = kq_winbox_windowcreate(KESTRUNE_WINDOWTITLE, picture, nullptr,
                                                  KQ_WINBOX_LOCKPOSX | KQ_WINBOX_LOCKPOSY, 0, KESTRUNE_VIEWTOP);
    desktop.window = window;
    kq_winbox_windowcreatebuttonressource(window, "Zoom", wide ? "<" : ">", nullptr, right, 1, 0, 0, 0);
    kq_winbox_windowcreatevscrollerressource(window, "Vscroller", "", right, 14, &kestrune_run.zero, &desktop.rowcount,
                                             KESTRUNE_SCROLLSTEP, &desktop.firstrow, &kestrune_run.rowcell, 0);
    kq_winbox_windowcreatehscrollerressource(window, "Hscroller", "", 1, half - 36, &kestrune_run.zero,
                                             &kestrune_run.lastcolumn, KESTRUNE_SCROLLSTEP, &desktop.firstcolumn,
                                             &kestrune_run.columncell, 0);
    kq_winbox_windowcreatewhiteboxressource(window, "Tree", "", 1, 1, KESTRUNE_TREEUNITS[wide], half - 40, 0);
}

void kq_kestrune_scrolltree(int firstrow, int firstcolumn)
{
    ptr_tkestrune->desktop.firstrow = kestrune_run.rowcell = firstrow;
    ptr_tkestrune->desktop.firstcolumn = kestrune_run.columncell = firstcolumn;
}

int kq_kestrune_main()
{
    kq_screen_clear();
    if (kq_driver_isconsolemode() != 0) return kq_geltools_main();
    const int opened = kq_kestrune_opencommand(kq_sys_getcommandline());
    if (opened != 0) return opened;
    // Opening a project clears the command line: read it again.
    const char* line = kq_sys_getcommandline();
    if (line != nullptr && line[0] != 0) return kq_geltools_command(line);
    kestrune_enter();
    // Without the toolkit the bar's poll would not wait: there is no desktop to run.
    while (!kestrune_run.leaving && kq_winbox_ison()) kestrune_pass();
    return kestrune_leave();
}
