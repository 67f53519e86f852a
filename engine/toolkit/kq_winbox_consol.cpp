// The console views: the console window with its command line, its one-frame snapshot and the
// full-screen console the fatal reports show.
#include "engine/toolkit/kq_winbox_consol.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/kq_console.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_types.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_drawmode.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/toolkit/kq_geltools.h"
#include "engine/toolkit/kq_winbox.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

// Shows the newest rows of the console ring in three ways: a modal window with a command line, the
// same window drawn for one frame, and a framed full-screen page. The three share
// ptr_twinbox.consoleview, the first row shown, and set it to the newest rows as they open. The
// modal path opens the window, loops over display, buttons, command line and pointer until it is
// closed, then kills the window. The failure helpers write a row in the error colour and run that
// same window, after which the console mark moves past what was shown.
constexpr char WINBOX_CONSOLTITLE[] = "Winbox console";
constexpr int WINBOX_CONSOLSIZEX = 298, WINBOX_CONSOLSIZEY = 195;
constexpr int WINBOX_CONSOLFONT = 1;
constexpr int WINBOX_SHOWNROWS = 27;
// Opening a view shows the newest rows: 473 to 499.
constexpr int WINBOX_NEWESTVIEW = KQ_CONSOLE_ROWS - WINBOX_SHOWNROWS;
// The scroller's maximum is exclusive: its target is clamped to maximum - 1, so 474 here lets the
// view reach 473 and no further.
constexpr int WINBOX_VIEWMAXIMUM = WINBOX_NEWESTVIEW + 1;
constexpr int WINBOX_VIEWSTEP = 8;
constexpr int WINBOX_TEXTINSET = 3;
constexpr int WINBOX_COMMANDVISIBLE = 65;
constexpr int WINBOX_WHITE = 0xFFFF;
// The full-screen console: 70 columns, 28 rows of room, over near-black blue.
constexpr uint16_t WINBOX_DIRECTBACKGROUND = 0x0008;
// One row more than the 27 printed, so the frame keeps an empty line under the newest row.
constexpr int WINBOX_DIRECTROWS = 28;
constexpr int WINBOX_NARROWSCREEN = 640;

// The console window and what its controls are bound to: they must live as long as it does.
struct twinboxconsol {
    kq_twbwindow* window;
    // The scroller keeps the addresses of these. The view glides towards target a little at each
    // display, so target has to be set along with the view.
    int32_t minimum, maximum, target;
};

// The window's hook replaces it: x and y in slots 0 and 1. True when it ran.
bool winbox_runhook(kq_tpluginhook hook, int x, int y)
{
    kq_tplugincallback* callback = kq_plugin_gethook(hook);
    if (!callback) return false;
    kq_plugin_callbacksetintparameter(0, x);
    kq_plugin_callbacksetintparameter(1, y);
    kq_plugin_callbackrunintfunction(callback);
    return true;
}

// The console window run over the rows just written: those are seen, and a later look for
// failures starts after them.
void winbox_showconsolrows()
{
    // Modal, so the mark below is read only after the window closes, and rows written by commands
    // typed inside it count as seen too.
    kq_winbox_consol(-1, -1);
    ptr_twinbox.consolemark = kq_console_getrowswritten();
}

// Binds the scroller to c's own members, so c must not be copied or go out of scope before the
// window is killed. Positions are in units of two pixels: the Close button at 272 lands on content
// pixel 544. False when no window came back, and then there is nothing to kill.
bool winbox_openconsol(twinboxconsol& c, int x, int y)
{
    c.minimum = 0;
    c.maximum = WINBOX_VIEWMAXIMUM;
    kq_tbitmap* picture = kq_winbox_windowcreatebitmap(WINBOX_CONSOLTITLE, WINBOX_CONSOLSIZEX, WINBOX_CONSOLSIZEY,
                                                       nullptr, kq_winbox_getcolor1(), kq_winbox_getcolor2(),
                                                       kq_winbox_getcolor3());
    c.window = kq_winbox_windowcreate(WINBOX_CONSOLTITLE, picture, nullptr, 0, x, y);
    if (!c.window) return false;
    kq_twbwindow* w = c.window;
    kq_winbox_windowcreatewhiteboxressource(w, "Consol", "", 2, 2, 280, 170, 0);
    kq_winbox_windowcreatebuttonressource(w, "Clear", "Clear", nullptr, 2, 183, 0, 0, 0);
    kq_winbox_windowcreatebuttonressource(w, "Close", "Close", nullptr, 272, 183, 0, 0, 0);
    // The scroller's value is the shared view itself, so displaying the window is what moves the
    // rows; one press beside the track shifts the target by 8 rows.
    kq_winbox_windowcreatevscrollerressource(w, "Scroller", "", 287, 2, &c.minimum, &c.maximum, WINBOX_VIEWSTEP,
                                             &ptr_twinbox.consoleview, &c.target, 0);
    kq_winbox_windowcreatelineressource(w, "Line00", "", 2, 178, 296, 0);
    return true;
}

// The rows from the view on, at most 27 and none past the newest, in their colours.
void winbox_printrows(kq_twbwindow* w)
{
    const int ch = kq_winbox_getfontsizey(WINBOX_CONSOLFONT);
    const int x = kq_winbox_windowgetposxressource(w, "Consol") + WINBOX_TEXTINSET;
    const int y = kq_winbox_windowgetposyressource(w, "Consol") + WINBOX_TEXTINSET;
    const int view = ptr_twinbox.consoleview;
    // The second bound stops at the ring's last row: a view of 480 would print rows 480 to 499, 20
    // instead of 27.
    for (int row = view; row < std::min(view + WINBOX_SHOWNROWS, KQ_CONSOLE_ROWS); ++row) {
        char text[KQ_CONSOLE_COLUMNS + 1];
        int color = 0;
        kq_console_getline(row, text, &color);
        kq_winbox_windowprint(w, text, x, y + (row - view) * ch, WINBOX_CONSOLFONT, color);
    }
}

void winbox_displayconsol(kq_twbwindow* w)
{
    // Displayed first, because this draws the window the rows are printed on and lets the scroller
    // step the view they are read from.
    kq_winbox_windowdisplay(w);
    // A negative view would ask the console for rows before its first.
    ptr_twinbox.consoleview = std::max(ptr_twinbox.consoleview, 0);
    winbox_printrows(w);
}

// A line entered: shown after the prompt, logged, and handed to the command shell.
void winbox_runcommand(const char* line)
{
    // Two more than a full command line, for the prompt's two characters.
    char shown[KQ_WINBOX_TEXTSIZE + 2];
    kq_str_copy(shown, "> ");
    kq_str_append(shown, line);
    // Echoed before the command runs, so that its output comes below the line that caused it.
    kq_winbox_printcolorconsol(shown, 0);
    kq_geltools_command(line);
}

// The prompt and one step of the command line under the rows; true when anything was typed.
bool winbox_commandline(kq_twbwindow* w, char* command)
{
    const int cw = kq_winbox_getfontsizex(WINBOX_CONSOLFONT);
    const int ch = kq_winbox_getfontsizey(WINBOX_CONSOLFONT);
    const int x = kq_winbox_windowgetrealposxressource(w, "Consol");
    // The rows start 3 pixels inside the box, so 6 pixels past 27 row heights leaves a gap of 3
    // under the last one.
    const int y = kq_winbox_windowgetrealposyressource(w, "Consol") + WINBOX_SHOWNROWS * ch + 6;
    kq_winbox_printfont(">", x + WINBOX_TEXTINSET, y, WINBOX_CONSOLFONT, 0);
    char before[KQ_WINBOX_TEXTSIZE];
    // The input step edits command in place; comparing with this copy is how a changed line is
    // noticed when Enter was not pressed.
    kq_str_copy(before, command);
    const int entered = kq_winbox_inputfontdynamic(command, WINBOX_COMMANDVISIBLE, x + 2 * cw + 3, y, WINBOX_WHITE,
                                                   WINBOX_CONSOLFONT, 0);
    const bool typed = entered || kq_str_cmp(before, command) != 0;
    // An empty line entered still counts as activity but is neither logged nor run.
    if (entered && command[0] != 0) {
        winbox_runcommand(command);
        command[0] = 0;
    }
    return typed;
}

// One turn per frame. Close and Clear are read from flags that a press has set and that reading
// resets, so each press is answered once. The loop ends on Close, on -1 from the window test, or
// when the frame wait returns false.
void winbox_runconsol(kq_twbwindow* w)
{
    char command[KQ_WINBOX_TEXTSIZE] = {};
    for (;;) {
        winbox_displayconsol(w);
        if (kq_winbox_windowtestressource(w, "Close")) return;
        bool active = false;
        if (kq_winbox_windowtestressource(w, "Clear")) {
            kq_console_cleartext();
            // The command line is skipped in this turn; dropping the last key keeps it from being
            // typed there in the next.
            kq_keyboard_setlastkey(0);
            active = true;
        } else {
            active = winbox_commandline(w, command);
        }
        // The call stands left of the || so that it runs each frame, even when something was
        // typed.
        active = kq_winbox_pointerframe() || active;
        int32_t x = 0, y = 0;
        if (kq_winbox_windowtestdynamic(w, &x, &y) == -1) return;
        if (!kq_winbox_waitframe(WINBOX_CONSOLTITLE, active)) return;
    }
}

void winbox_whitebox(int x, int y, int sizex, int sizey)
{
    kq_screen_drawbox(x, y, sizex, sizey, 255, 255, 255, 255, KQ_DRAW_FLAT, 255, 255, 255, 255);
}

} // namespace

int kq_winbox_showfailures(uint32_t since)
{
    // Unsigned subtraction keeps the count right when the counter wraps, and the cap keeps the
    // first row from going negative. With since 1200 and 1203 rows written, the last three rows,
    // 497 to 499, are searched.
    const uint32_t written = std::min<uint32_t>(kq_console_getrowswritten() - since, KQ_CONSOLE_ROWS);
    for (int row = KQ_CONSOLE_ROWS - static_cast<int>(written); row < KQ_CONSOLE_ROWS; ++row) {
        char text[KQ_CONSOLE_COLUMNS + 1];
        int color = 0;
        kq_console_getline(row, text, &color);
        if (color != KQ_CHUNCKFORM_ERRORCOLOR) continue;
        winbox_showconsolrows();
        return 1;
    }
    return 0;
}

void kq_winbox_printunloaded(const char* what, const char* path)
{
    char line[2 * KQ_WINBOX_TEXTSIZE];
    // A longer path is cut to the buffer, and the line still ends in a terminator.
    std::snprintf(line, sizeof line, "%s not loaded: %s", what, path);
    kq_winbox_printcolorconsol(line, KQ_CHUNCKFORM_ERRORCOLOR);
}

bool kq_winbox_printdamaged(const char* what, const char* path)
{
    // An empty file counts as missing here, as its size is not above 0.
    if (kq_file_getsize(path) <= 0) return false;
    kq_winbox_printunloaded(what, path);
    return true;
}

void kq_winbox_showunloaded(const char* what, const char* path)
{
    kq_winbox_printunloaded(what, path);
    winbox_showconsolrows();
}

void kq_winbox_consol(int x, int y)
{
    // The hook is asked before the skin check, so a plugin's console runs without the skin as
    // well.
    if (winbox_runhook(kq_hook_winbox_consolcb, x, y)) return;
    if (!kq_winbox_ison() || kq_driver_isconsolemode()) return;
    twinboxconsol c{};
    // Target and view start equal so that the window opens at rest. With the target left at 0, the
    // first display would already pull the view from 473 to 353.
    c.target = WINBOX_NEWESTVIEW;
    ptr_twinbox.consoleview = WINBOX_NEWESTVIEW;
    if (!winbox_openconsol(c, x, y)) return;
    winbox_runconsol(c.window);
    // Killed before c leaves scope, as the scroller points into it.
    kq_winbox_windowkill(c.window);
}

void kq_winbox_showconsol(int x, int y)
{
    if (winbox_runhook(kq_hook_winbox_showconsolcb, x, y)) return;
    if (!kq_winbox_ison()) return;
    // The view moves to the newest rows before the window is drawn, so that the scroller's thumb
    // stands where the rows shown are.
    twinboxconsol c{};
    ptr_twinbox.consoleview = WINBOX_NEWESTVIEW;
    c.target = WINBOX_NEWESTVIEW;
    if (!winbox_openconsol(c, x, y)) return;
    kq_winbox_windowdisplay(c.window);
    winbox_printrows(c.window);
    kq_screen_flush();
    kq_winbox_windowkill(c.window);
}

void kq_winbox_showdirectconsol()
{
    uint16_t* screen = kq_screen_getbuffer();
    const int width = kq_screen_getsizex(), height = kq_screen_getsizey();
    // Only a 16-bit screen is filled; at other depths the page is drawn over what is there. The
    // pixel count is 64-bit so that the product cannot overflow.
    if (screen && kq_screen_getbitpixel() == 16)
        for (int64_t at = 0; at < int64_t{width} * height; ++at) kq_le_set16(screen + at, WINBOX_DIRECTBACKGROUND);
    const bool narrow = width < WINBOX_NARROWSCREEN;
    const int font = narrow ? 0 : 1;
    const int m = narrow ? 2 : 4;
    const int cw = kq_winbox_getfontsizex(font), ch = kq_winbox_getfontsizey(font);
    const int textwidth = KQ_CONSOLE_COLUMNS * cw, textheight = WINBOX_DIRECTROWS * ch;
    // Centred, unless less than a margin would be left on each side: then the text starts at m and
    // the left frame line at pixel 0. With 8-pixel characters the text is 560 wide, and a
    // 640-pixel screen gives 40.
    const int x0 = width - textwidth < 2 * m ? m : (width - textwidth) / 2;
    const int y0 = std::max((height - textheight) / 2, m);
    winbox_whitebox(x0 - m, y0 - m, 1, textheight + 2 * m);
    winbox_whitebox(x0 + textwidth + m, y0 - m, 1, textheight + 2 * m);
    winbox_whitebox(x0 - m, y0 - m, textwidth + 2 * m, 1);
    winbox_whitebox(x0 - m, y0 + textheight + m, textwidth + 2 * m, 1);
    ptr_twinbox.consoleview = WINBOX_NEWESTVIEW;
    for (int row = WINBOX_NEWESTVIEW; row < KQ_CONSOLE_ROWS; ++row) {
        char text[KQ_CONSOLE_COLUMNS + 1];
        int color = 0;
        kq_console_getline(row, text, &color);
        // The row's own colour is read but not used: a row logged in black would vanish on the
        // dark fill.
        kq_winbox_printfont(text, x0, y0 + (row - WINBOX_NEWESTVIEW) * ch, font, kq_winbox_getcolor4());
    }
    kq_screen_flush();
}

void kq_winbox_directconsol()
{
    kq_winbox_showdirectconsol();
    kq_winbox_waitclick("console");
}
