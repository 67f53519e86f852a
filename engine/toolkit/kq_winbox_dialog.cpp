// The standard dialogs of the toolkit.
#include "engine/toolkit/kq_winbox_dialog.h"

#include <algorithm>
#include <climits>
#include <string>

#include "engine/core/kq_console.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_types.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_drawmode.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_select.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

// Font of the console rows in a dialog; its height is also the distance from one row to the next.
constexpr int DIALOG_CONSOLFONT = 1;
// Most console rows shown inside a dialog, however many were written.
constexpr int DIALOG_LASTROWS = 8;
// Offset of the printed rows from the corner of the "Consol" box, on both axes.
constexpr int DIALOG_INSET = 3;
// Top of the range given to each integer input of the system dialog, and the value system_clampint
// stops at.
constexpr int DIALOG_INTMAXIMUM = INT32_MAX;
constexpr int DIALOG_ERRORCOLOR = 0x8000;

// Builds the background picture first, as the window is created from it. The callers treat a null
// result as a dialog that could not open.
kq_twbwindow* dialog_window(const char* title, int sizex, int sizey, int x, int y)
{
    kq_tbitmap* picture = kq_winbox_windowcreatebitmap(title, sizex, sizey, nullptr, kq_winbox_getcolor1(),
                                                       kq_winbox_getcolor2(), kq_winbox_getcolor3());
    return kq_winbox_windowcreate(title, picture, nullptr, 0, x, y);
}

// The name serves as both label and key: the loops ask for the button by this same string, so
// changing it here means changing it in the matching kq_winbox_windowtestressource calls.
void dialog_button(kq_twbwindow* w, const char* name, int x, int y)
{
    kq_winbox_windowcreatebuttonressource(w, name, name, nullptr, x, y, 0, 0, 0);
}

// Runs a hook whose cells the caller filled; false without one.
bool dialog_hook(kq_tpluginhook hook, int* result = nullptr)
{
    // The callback takes its arguments from the shared parameter cells, so a caller must fill them
    // before this runs. Without a hook, result is left as it was and the caller goes on with its
    // built-in dialog.
    kq_tplugincallback* callback = kq_plugin_gethook(hook);
    if (!callback) return false;
    const int answer = kq_plugin_callbackrunintfunction(callback);
    if (result) *result = answer;
    return true;
}

// Fills the cells for the string and password hooks: title, buffer, x and y. The hook gets the
// buffer itself, so nothing has to be read back from a cell afterwards.
void dialog_cells(const char* title, void* value, int x, int y)
{
    kq_plugin_callbacksetvoidparameter(0, const_cast<char*>(title));
    kq_plugin_callbacksetvoidparameter(1, value);
    kq_plugin_callbacksetintparameter(2, x);
    kq_plugin_callbacksetintparameter(3, y);
}

// True when the blocking test gave up because nobody answered (not a close).
bool dialog_unanswered() { return ptr_twinbox.idleframes >= KQ_WINBOX_PATIENCE; }

// ---- System dialog

// What the system dialog's inputs show, refreshed every frame.
struct tsystemfigures {
    // The inputs are created with the addresses of these fields, so the struct has to outlive the
    // window, and writing a field is how a displayed figure is updated.
    char version[KQ_WINBOX_TEXTSIZE], machine[KQ_WINBOX_TEXTSIZE], screen[KQ_WINBOX_TEXTSIZE];
    int32_t total, nbheap, blocks, freeblocks, usedblocks, freebytes, allocated, largest, maxused, minfree;
};

// Memory sizes are unsigned while the inputs take signed integers. A size of 3000000000 would turn
// negative if merely cast; here it becomes 2147483647.
int32_t system_clampint(uint32_t value) { return static_cast<int32_t>(std::min<uint32_t>(value, INT32_MAX)); }

// Runs before each display of the system dialog, so the inputs show the figures of the current
// frame.
void system_refresh(tsystemfigures& f)
{
    kq_str_copy(f.version, kq_kestrune_getname());
    kq_str_copy(f.machine, kq_driver_getmachinename());
    // The text is built by appending, so last frame's text has to be emptied first, or it would
    // grow with each frame.
    f.screen[0] = 0;
    kq_str_appenddec(f.screen, kq_screen_getsizex());
    kq_str_append(f.screen, " * ");
    kq_str_appenddec(f.screen, kq_screen_getsizey());
    kq_str_append(f.screen, " * ");
    kq_str_appenddec(f.screen, kq_screen_getbitpixel());
    f.total = system_clampint(kq_lowmem_gettotal());
    f.nbheap = kq_lowmem_getnbheap();
    f.freeblocks = kq_lowmem_getnbfreeblock();
    f.usedblocks = kq_lowmem_getnbusedblock();
    // The total is the sum of the two counts read just above, so the three figures shown agree
    // with each other.
    f.blocks = f.freeblocks + f.usedblocks;
    f.freebytes = system_clampint(kq_lowmem_getfree());
    // The subtraction is done on the unsigned sizes and only its result is clamped; clamping both
    // sides first would give a wrong difference above INT32_MAX.
    f.allocated = system_clampint(kq_lowmem_gettotal() - kq_lowmem_getfree());
    f.largest = system_clampint(kq_lowmem_getlargest());
    f.maxused = system_clampint(kq_lowmem_getmaxused());
    // Measured against kq_lowmem_gettotalmax, not the total used for the other figures, just like
    // the "Maxusedmemory" gauge.
    f.minfree = system_clampint(kq_lowmem_gettotalmax() - kq_lowmem_getmaxused());
}

// The value is passed by address, so the input keeps following the field in tsystemfigures after
// this returns.
void system_int(kq_twbwindow* w, const char* name, const char* label, int x, int y, int width, int32_t* value)
{
    kq_winbox_windowcreateintinputressource(w, name, label, x, y, width, 0, DIALOG_INTMAXIMUM, value, 0);
}

// Lays out the window only. The three black boxes are empty frames that system_gauges fills after
// each display, looking them up by name.
kq_twbwindow* system_open(tsystemfigures& f)
{
    kq_twbwindow* w = dialog_window("Kestrune Kq", 256, 231, -1, -1);
    if (!w) return nullptr;
    kq_winbox_windowcreateinvisiblebuttonressource(w, "Kestrune", "Kestrune", ptr_twinbox.skin[KQ_WINBOX_LOGO], 1, 1,
                                                   256, 62, 0);
    kq_winbox_windowcreatelineressource(w, "line00", "", 2, 64, 254, 0);
    kq_winbox_windowcreatecharinputressource(w, "Version", "Version", 2, 69, 48, f.version, 0);
    kq_winbox_windowcreatecharinputressource(w, "System name", "System name", 2, 81, 48, f.machine, 0);
    kq_winbox_windowcreatecharinputressource(w, "Screen mode", "Screen mode", 2, 93, 48, f.screen, 0);
    kq_winbox_windowcreatelineressource(w, "line01", "", 2, 105, 254, 0);
    system_int(w, "Total memory", "Total memory", 2, 110, 10, &f.total);
    system_int(w, "Nbheap", "", 109, 110, 4, &f.nbheap);
    system_int(w, "Total block", "Total block", 140, 110, 10, &f.blocks);
    system_int(w, "Free block", "Free block", 2, 122, 10, &f.freeblocks);
    kq_winbox_windowcreatetextressource(w, "Heap", "Heap", 112, 122, 0);
    system_int(w, "Allocated block", "Allocated block", 140, 122, 10, &f.usedblocks);
    kq_winbox_windowcreatelineressource(w, "line02", "", 2, 134, 254, 0);
    system_int(w, "Free memory", "Free memory", 2, 139, 10, &f.freebytes);
    system_int(w, "Allocated memory", "Allocated memory", 140, 139, 10, &f.allocated);
    kq_winbox_windowcreateblackboxressource(w, "Freememory", "", 2, 151, 250, 8, 0);
    system_int(w, "Largest block", "Largest block", 2, 164, 10, &f.largest);
    kq_winbox_windowcreateblackboxressource(w, "Largestblock", "", 2, 176, 250, 8, 0);
    system_int(w, "Max used memory", "Max used memory", 2, 189, 10, &f.maxused);
    system_int(w, "Min free memory", "Min free memory", 140, 189, 10, &f.minfree);
    kq_winbox_windowcreateblackboxressource(w, "Maxusedmemory", "", 2, 201, 250, 8, 0);
    kq_winbox_windowcreatelineressource(w, "line03", "", 2, 214, 254, 0);
    kq_winbox_windowcreatebuttonressource(w, "Ok", "  Ok  ", nullptr, 2, 219, 0, 0, 'O');
    kq_winbox_windowcreatebuttonressource(w, "Screen", "Screen", nullptr, 115, 219, 0, 0, 'S');
    kq_winbox_windowcreatebuttonressource(w, "Consol", "Consol", nullptr, 226, 219, 0, 0, 'C');
    return w;
}

// ---- System dialog gauges

void system_gauge(kq_twbwindow* w, const char* box, uint32_t used, uint32_t total)
{
    // The box is created 250 wide and 8 high, and the bar is drawn at twice that: up to 500 wide
    // and 16 high. A gauge with half its total used comes out at 125 * 2 = 250.
    const int color = kq_winbox_getcolor4();
    kq_winbox_windowdrawbox(w, kq_winbox_windowgetposxressource(w, box) + 2, kq_winbox_windowgetposyressource(w, box) + 2,
                            kq_winbox_gaugefree(used, total) * 2, 16, 255, kq_winbox_red(color),
                            kq_winbox_green(color), kq_winbox_blue(color), KQ_DRAW_FLAT, 255, 255, 255, 255);
}

// Each bar shows what kq_winbox_gaugefree leaves over after the used part. Passing total minus
// free as used therefore draws the free share, and total minus largest draws the size of the
// largest block. The third bar shows what the peak left of the maximum total.
void system_gauges(kq_twbwindow* w)
{
    const uint32_t total = kq_lowmem_gettotal();
    system_gauge(w, "Freememory", total - kq_lowmem_getfree(), total);
    system_gauge(w, "Largestblock", total - kq_lowmem_getlargest(), total);
    system_gauge(w, "Maxusedmemory", kq_lowmem_getmaxused(), kq_lowmem_gettotalmax());
}

// What ended one opening of the system dialog.
enum tsystemend { SYSTEM_DONE, SYSTEM_SCREEN, SYSTEM_CONSOL };

// Reports only why the dialog ended; killing the window and opening whatever comes next is left to
// kq_winbox_system.
tsystemend system_run(kq_twbwindow* w, tsystemfigures& f)
{
    for (;;) {
        system_refresh(f);
        // The gauges are drawn straight onto the window, so they must come after the display,
        // which would otherwise paint over them.
        kq_winbox_windowdisplay(w);
        system_gauges(w);
        if (kq_winbox_windowtestressource(w, "Ok")) return SYSTEM_DONE;
        if (kq_winbox_windowtestressource(w, "Screen")) return SYSTEM_SCREEN;
        if (kq_winbox_windowtestressource(w, "Consol")) return SYSTEM_CONSOL;
        int32_t x = 0, y = 0;
        // A result of -1 ends the dialog in the same way as Ok.
        if (kq_winbox_windowtest(w, &x, &y) == -1) return SYSTEM_DONE;
    }
}

// ---- Value editors

void dialog_textedit(const char* title, char* buffer, int x, int y, bool password)
{
    // Shared by the string and password dialogs, which reach it only when no hook took over.
    // Without the toolkit or a buffer it returns and changes nothing.
    if (!kq_winbox_ison() || !buffer) return;
    kq_twbwindow* w = dialog_window(title, 264, 26, x, y);
    if (!w) return;
    // The input edits copy, so the caller's buffer stays untouched while the dialog is open;
    // original is what Cancel puts back.
    char original[KQ_WINBOX_TEXTSIZE], copy[KQ_WINBOX_TEXTSIZE];
    kq_str_copy(original, buffer);
    kq_str_copy(copy, buffer);
    if (password) kq_winbox_windowcreatecharpasswordinputressource(w, "Name", "", 2, 2, 64, copy, 0);
    else kq_winbox_windowcreatecharinputressource(w, "Name", "", 2, 2, 64, copy, 0);
    dialog_button(w, "Ok", 2, 14);
    dialog_button(w, "Cancel", 234, 14);
    kq_winbox_dialogrun(w, "Name", [&](kq_twbwindow* window) {
        if (kq_winbox_windowtestressource(window, "Cancel")) kq_str_copy(copy, original);
        return kq_winbox_windowtestressource(window, "Ok") != 0;
    });
    // No size is passed, so the caller's buffer must have room for whatever was typed into copy.
    kq_str_copy(buffer, copy);
    kq_winbox_windowkill(w);
}

// ---- Colour chooser

constexpr const char* COLOR_SCROLLERS[] = {"alpha0", "red0", "green0", "blue0"};
// Same order as COLOR_SCROLLERS, as tcolorchooser::copy and as the channel array in
// kq_winbox_selectcolor; one index is used for all four.
constexpr const char* COLOR_INPUTS[] = {"Alpha", "Red", "Green", "Blue"};

struct tcolorchooser {
    // Held here and not as plain constants because the scrollers take the addresses of their
    // limits.
    int32_t minimum, maximum;
    // Alpha, red, green and blue as the scrollers and inputs edit them. A pick from the screen
    // writes entries 1 to 3 and leaves alpha alone.
    int32_t copy[4];
};

// The control area, where a press is no pick, in screen pixels from the content's corner.
bool color_oncontrols(kq_twbwindow* w, int px, int py)
{
    // The bounds include both edges. With the content's corner at (100, 50), the area covers x
    // from 500 to 798 and y from 304 to 468.
    const int x = kq_winbox_windowgetposx(w) + kq_winbox_windowgetheadsizex(w);
    const int y = kq_winbox_windowgetposy(w) + kq_winbox_windowgetheadsizey(w);
    return px >= x + 400 && px <= x + 698 && py >= y + 254 && py <= y + 418;
}

} // namespace

// Length of the free part of a gauge, from 0 to 250. With 200 used of 1000 the used part is 50, so
// the result is 200.
int kq_winbox_gaugefree(uint32_t used, uint32_t total)
{
    // Avoids a division by zero; a total of nothing counts as entirely free.
    if (total == 0) return 250;
    const int f = kq_float_toint(250.0f * static_cast<float>(used) / static_cast<float>(total));
    // The clamp keeps the bar within its box when used is larger than total, which would otherwise
    // give a negative length.
    return std::clamp(250 - f, 0, 250);
}

// Shared loop of the value editors. It ends when buttons returns true, when the window test gives
// -1, or at once if the focus cannot be set. It does not tell the caller which of these happened,
// so a Cancel has to restore the edited value inside buttons.
void kq_winbox_dialogrun(kq_twbwindow* window, const char* field, const std::function<bool(kq_twbwindow*)>& buttons)
{
    kq_winbox_windowdisplay(window);
    if (kq_winbox_windowfocusressource(window, field) == -1) return;
    for (;;) {
        // The buttons are looked at before the next display, so a value they change is already on
        // show in that frame.
        if (buttons(window)) return;
        kq_winbox_windowdisplay(window);
        int32_t x = 0, y = 0;
        if (kq_winbox_windowtest(window, &x, &y) == -1) return;
    }
}

// Prints the console rows written after the count in since, at most the last eight, and has to run
// after each display of the window.
void kq_winbox_dialogconsolrows(kq_twbwindow* window, uint32_t since)
{
    const int ch = kq_winbox_getfontsizey(DIALOG_CONSOLFONT);
    const int x = kq_winbox_windowgetposxressource(window, "Consol") + DIALOG_INSET;
    const int y = kq_winbox_windowgetposyressource(window, "Consol") + DIALOG_INSET;
    const int first = KQ_CONSOLE_ROWS - DIALOG_LASTROWS;
    // Points the shared console view at the last eight rows as well.
    ptr_twinbox.consoleview = first;
    // Both counts are unsigned, so the difference stays right even if the running count wraps past
    // its maximum.
    const uint32_t written = kq_console_getrowswritten() - since;
    const int shown = static_cast<int>(std::min<uint32_t>(written, DIALOG_LASTROWS));
    // The newest rows are the last ones of the console. With three rows written, the loop covers
    // the last three and prints them at y, y + ch and y + 2 * ch, so a short text starts at the
    // top of the box.
    for (int row = KQ_CONSOLE_ROWS - shown; row < KQ_CONSOLE_ROWS; ++row) {
        char text[KQ_CONSOLE_COLUMNS + 1];
        int color = 0;
        kq_console_getline(row, text, &color);
        kq_winbox_windowprint(window, text, x, y + (row - (KQ_CONSOLE_ROWS - shown)) * ch, DIALOG_CONSOLFONT, color);
    }
}

void kq_winbox_system()
{
    // The hook is tried first, so it can take over even while the toolkit is off.
    if (dialog_hook(kq_hook_winbox_systemcb) || !kq_winbox_ison()) return;
    for (;;) {
        // Declared before the window and renewed on each round, so the addresses held by the
        // inputs stay valid until the window is killed.
        tsystemfigures figures{};
        kq_twbwindow* w = system_open(figures);
        if (!w) return;
        const tsystemend end = system_run(w, figures);
        // The dialog is closed before the console or the mode list opens, and the next round
        // builds a new one.
        kq_winbox_windowkill(w);
        if (end == SYSTEM_DONE) return;
        if (end == SYSTEM_CONSOL) {
            kq_winbox_consol(-1, -1);
            continue;
        }
        // A negative result means that no mode was chosen; the screen is then left alone and the
        // system dialog comes back.
        const int mode = kq_winbox_screenselect(-1, -1);
        if (mode >= 0)
            kq_screen_setmode(kq_screen_getmodesizex(mode), kq_screen_getmodesizey(mode),
                              kq_screen_getmodebitpixel(mode), mode, "");
    }
}

// Returns 0 for Ok and -1 for Cancel, or whatever a hook answers. In console mode nobody is asked
// and the answer is 0. When the window cannot be opened the question is still printed, but the
// answer is -1.
int kq_winbox_request(const char* text, int x, int y)
{
    kq_plugin_callbacksetvoidparameter(0, const_cast<char*>(text));
    kq_plugin_callbacksetintparameter(1, x);
    kq_plugin_callbacksetintparameter(2, y);
    int result = 0;
    if (dialog_hook(kq_hook_winbox_requestcb, &result)) return result;
    if (kq_driver_isconsolemode()) {
        kq_winbox_printconsol("Ok.");
        return 0;
    }
    // What answered the user's last input (a failed save before its retry question) stays above
    // the question, below a blank line; older lines do not, nor the blank line with nothing above it.
    const bool answered = kq_console_getrowswritten() != ptr_twinbox.consolemark;
    kq_winbox_printconsol("");
    // Without an earlier answer the count is read after the blank line is printed, which keeps
    // that line out of the box. Say the mark is 40 and each print adds one row: at 42 rows, since
    // is 40 and the box shows two old rows, the blank and the question; at 40 rows, since becomes
    // 41 and only the question shows.
    const uint32_t since = answered ? ptr_twinbox.consolemark : kq_console_getrowswritten();
    kq_winbox_printconsol(text ? text : "");
    kq_twbwindow* w = kq_winbox_ison() ? dialog_window("Request", 286, 72, x, y) : nullptr;
    if (!w) return -1;
    kq_winbox_windowcreatewhiteboxressource(w, "Consol", "", 2, 2, 280, 48, 0);
    dialog_button(w, "Cancel", 256, 60);
    kq_winbox_windowcreatelineressource(w, "Line", "", 2, 55, 284, 0);
    dialog_button(w, "Ok", 2, 60);
    // A result of 1 stands for still open; the loop goes on until one of the branches sets 0 or
    // -1.
    for (result = 1; result > 0;) {
        kq_winbox_windowdisplay(w);
        // The rows are printed over the white box, so they follow the display in each frame.
        kq_winbox_dialogconsolrows(w, since);
        int32_t px = 0, py = 0;
        if (kq_winbox_windowtestressource(w, "Ok")) result = 0;
        else if (kq_winbox_windowtestressource(w, "Cancel")) result = -1;
        // A close from the frame is no answer; nobody answering is a Cancel.
        else if (kq_winbox_windowtest(w, &px, &py) == -1 && dialog_unanswered()) result = -1;
    }
    // Printed before the mark is taken, so the answer counts as part of this question.
    kq_winbox_printconsol(result == 0 ? "Ok." : "Cancel.");
    // The answer closes this question: a question asked next does not show it.
    ptr_twinbox.consolemark = kq_console_getrowswritten();
    kq_winbox_windowkill(w);
    return result;
}

// True means the save may go ahead: either the backup was made or the user accepted saving without
// one. In console mode kq_winbox_request answers 0, so a failed backup does not stop the save
// there. The name must not be null, as it is joined into a std::string.
bool kq_winbox_backup(const char* name)
{
    if (kq_file_backup(name) == 0) return true;
    kq_winbox_printcolorconsol((std::string("Backup not made: ") + name + ".bak").c_str(), DIALOG_ERRORCOLOR);
    return kq_winbox_request("No backup made, do you want to save anyway?", -1, -1) == 0;
}

int kq_winbox_screenselect(int x, int y)
{
    // One entry per mode, in mode order, because kq_winbox_system uses the result of the selection
    // as a mode index.
    for (int i = 0; i < kq_screen_getnbmode(); ++i) {
        // Emptied for each mode, since all parts are appended.
        char text[KQ_WINBOX_SELECTTEXTSIZE] = {};
        kq_str_appenddec(text, kq_screen_getmodesizex(i));
        kq_str_append(text, " * ");
        kq_str_appenddec(text, kq_screen_getmodesizey(i));
        kq_str_append(text, " * ");
        kq_str_appenddec(text, kq_screen_getmodebitpixel(i));
        kq_str_append(text, " ");
        // The driver's name is optional: it is left off when there is none, or when the two sizes
        // together reach the size of an entry.
        const char* driver = kq_screen_getmodedrivername(i);
        if (driver && kq_str_getsize(text) + kq_str_getsize(driver) < KQ_WINBOX_SELECTTEXTSIZE)
            kq_str_append(text, driver);
        kq_winbox_addselect(0, text, 0);
    }
    return kq_winbox_select("Select video mode", nullptr, nullptr, x, y, 1);
}

// A hook is offered the value first and gets 0 in its place when value is null; its answer comes
// back in cell 1. The built-in dialog needs both the toolkit and a value.
void kq_winbox_modify(const char* title, int32_t* value, int minimum, int maximum, int x, int y)
{
    kq_plugin_callbacksetvoidparameter(0, const_cast<char*>(title));
    kq_plugin_callbacksetintparameter(1, value ? *value : 0);
    kq_plugin_callbacksetintparameter(2, minimum);
    kq_plugin_callbacksetintparameter(3, maximum);
    kq_plugin_callbacksetintparameter(4, x);
    kq_plugin_callbacksetintparameter(5, y);
    if (dialog_hook(kq_hook_winbox_modifycb)) {
        if (value) *value = kq_plugin_callbackgetintparameter(1);
        return;
    }
    if (!kq_winbox_ison() || !value) return;
    kq_twbwindow* w = dialog_window(title ? title : "", 136, 26, x, y);
    if (!w) return;
    // The input works on copy, so *value keeps the old number until the dialog ends and Cancel can
    // take it from there.
    int32_t copy = *value;
    kq_winbox_windowcreateintinputressource(w, "Value", "", 2, 2, 32, minimum, maximum, &copy, 0);
    dialog_button(w, "Ok", 3, 14);
    dialog_button(w, "Cancel", 106, 14);
    kq_winbox_dialogrun(w, "Value", [&](kq_twbwindow* window) {
        if (kq_winbox_windowtestressource(window, "Cancel")) {
            // Makes the assignment after the loop write back the old number, because that
            // assignment runs however the loop ended.
            copy = *value;
            return true;
        }
        return kq_winbox_windowtestressource(window, "Ok") != 0;
    });
    *value = copy;
    kq_winbox_windowkill(w);
}

// Works like kq_winbox_modify, but the input is a text field, so the number exists twice: as text
// on show and as current.
void kq_winbox_floatmodify(const char* title, float* value, float minimum, float maximum, int x, int y)
{
    kq_plugin_callbacksetvoidparameter(0, const_cast<char*>(title));
    kq_plugin_callbacksetfloatparameter(1, value ? *value : 0.0f);
    kq_plugin_callbacksetfloatparameter(2, minimum);
    kq_plugin_callbacksetfloatparameter(3, maximum);
    kq_plugin_callbacksetintparameter(4, x);
    kq_plugin_callbacksetintparameter(5, y);
    if (dialog_hook(kq_hook_winbox_floatmodifycb)) {
        if (value) *value = kq_plugin_callbackgetfloatparameter(1);
        return;
    }
    if (!kq_winbox_ison() || !value) return;
    kq_twbwindow* w = dialog_window("Float modifier", 136, 26, x, y);
    if (!w) return;
    float current = *value;
    char text[KQ_WINBOX_TEXTSIZE];
    // Has to be done before the input is created, so that the field opens with the present value.
    kq_str_floattodec(text, current);
    dialog_button(w, "Ok", 3, 14);
    dialog_button(w, "Cancel", 106, 14);
    kq_winbox_windowcreatecharinputressource(w, "Value", "", 2, 1, 32, text, 0);
    kq_winbox_dialogrun(w, "Value", [&](kq_twbwindow* window) {
        if (kq_winbox_windowtestressource(window, "Cancel")) {
            current = *value;
            return true;
        }
        if (kq_winbox_windowtestressource(window, "Ok")) return true;
        // The text becomes a number only when the field reports a change, so Ok keeps the number
        // last taken here.
        if (kq_winbox_windowtestressource(window, "Value")) {
            // std::clamp needs a lower bound that is not above the upper one. With a minimum of 5
            // and a maximum of 2, both bounds become 2 and so does the result.
            current = std::clamp(kq_str_dectofloat(text), std::min(minimum, maximum), maximum);
            // Writes the number back as text, so the field shows the limited value and not what
            // was typed.
            kq_str_floattodec(text, current);
        }
        return false;
    });
    *value = current;
    kq_winbox_windowkill(w);
}

// The hook comes first. The built-in editor turns a null title into an empty one, while the hook
// gets the title as it was passed.
void kq_winbox_stringmodify(const char* title, char* buffer, int x, int y)
{
    dialog_cells(title, buffer, x, y);
    if (!dialog_hook(kq_hook_winbox_stringmodifycb)) dialog_textedit(title ? title : "", buffer, x, y, false);
}

// Differs from kq_winbox_stringmodify in its hook and in the password input that the last argument
// selects.
void kq_winbox_passwordmodify(const char* title, char* buffer, int x, int y)
{
    dialog_cells(title, buffer, x, y);
    if (!dialog_hook(kq_hook_winbox_passwordmodifycb)) dialog_textedit(title ? title : "", buffer, x, y, true);
}

// Edits the number as 32 separate bits, one check box each. A hook gets the number in cell 1 and
// leaves its answer there.
void kq_winbox_idmodify(const char* title, int32_t* id, int x, int y)
{
    kq_plugin_callbacksetvoidparameter(0, const_cast<char*>(title));
    kq_plugin_callbacksetintparameter(1, id ? *id : 0);
    kq_plugin_callbacksetintparameter(2, x);
    kq_plugin_callbacksetintparameter(3, y);
    if (dialog_hook(kq_hook_winbox_idmodifycb)) {
        if (id) *id = kq_plugin_callbackgetintparameter(1);
        return;
    }
    if (!kq_winbox_ison() || !id) return;
    kq_twbwindow* w = dialog_window(title ? title : "", 130, 101, x, y);
    if (!w) return;
    // All the check boxes share this one number, each changing only the bit in its mask.
    int32_t copy = *id;
    for (int b = 0; b < 32; ++b) {
        // Two digits and the closing zero. Box 13 is labelled "13", sits in column 1 and row 3, at
        // x 34 and y 32, and has the mask 8192.
        const char label[3] = {static_cast<char>('0' + b / 10), static_cast<char>('0' + b % 10), 0};
        // The shift is done on an unsigned 1 so that bit 31 is a valid mask as well.
        kq_winbox_windowcreatecheckboxressource(w, label, label, 2 + 32 * (b % 4), 2 + 10 * (b / 4), 1u << b, 0,
                                                &copy, 0);
    }
    kq_winbox_windowcreatelineressource(w, "Name", "", 2, 83, 128, 0);
    dialog_button(w, "Ok", 1, 89);
    dialog_button(w, "None", 22, 89);
    dialog_button(w, "All", 45, 89);
    dialog_button(w, "Invert", 64, 89);
    dialog_button(w, "Cancel", 100, 89);
    // None, All and Invert act on the whole number while the window stays open. All uses -1
    // because that has each of the 32 bits set.
    kq_winbox_dialogrun(w, nullptr, [&](kq_twbwindow* window) {
        if (kq_winbox_windowtestressource(window, "None")) copy = 0;
        if (kq_winbox_windowtestressource(window, "All")) copy = -1;
        if (kq_winbox_windowtestressource(window, "Invert")) copy = ~copy;
        if (kq_winbox_windowtestressource(window, "Cancel")) copy = *id;
        return kq_winbox_windowtestressource(window, "Ok") != 0;
    });
    *id = copy;
    kq_winbox_windowkill(w);
}

// Takes the four channels by address and hands the same addresses to a hook, so a hook has nothing
// to return. Null channels are checked only after the hook was offered the call.
void kq_winbox_selectcolor(int32_t* alpha, int32_t* red, int32_t* green, int32_t* blue)
{
    int32_t* channel[4] = {alpha, red, green, blue};
    for (int i = 0; i < 4; ++i) kq_plugin_callbacksetvoidparameter(static_cast<unsigned>(i), channel[i]);
    if (dialog_hook(kq_hook_winbox_selectcolorcb) || !kq_winbox_ison()) return;
    if (!alpha || !red || !green || !blue) return;
    kq_tbitmap* skin = ptr_twinbox.skin[KQ_WINBOX_COLORPICKER];
    if (!skin) return;
    // The picture is enlarged from a copy, so the shared skin keeps its size for the next opening.
    kq_tbitmap* picture =
        kq_bitmap_changesize(kq_bitmap_copy(skin), 2 * kq_bitmap_getsizex(skin), 2 * kq_bitmap_getsizey(skin));
    kq_twbwindow* w = kq_winbox_windowcreate("Select color", picture, nullptr, 0, -1, -1);
    if (!w) return;
    // The controls hold addresses inside this struct, so it must live until the window is killed.
    // It starts from the caller's present colour.
    tcolorchooser c{0, 256, {*alpha, *red, *green, *blue}};
    for (int i = 0; i < 4; ++i) {
        // The four rows lie at 135, 155, 175 and 195; a scroller and an input in the same row edit
        // the same entry of copy.
        const int row = 135 + 20 * i;
        kq_winbox_windowcreatehscrollerressource(w, COLOR_SCROLLERS[i], "", 215, row, &c.minimum, &c.maximum, 5,
                                                 channel[i], &c.copy[i], 0);
        kq_winbox_windowcreateintinputressource(w, COLOR_INPUTS[i], COLOR_INPUTS[i], 300, row, 3, 0, 255, &c.copy[i],
                                                0);
    }
    kq_mouse_setleftbutton(2);
    for (;;) {
        kq_winbox_windowdisplay(w);
        // Drawn after the display, using the caller's own channels and not the edited copy.
        kq_winbox_windowdrawbox(w, 368, 262, 28, 22, 255, *red, *green, *blue, KQ_DRAW_FLAT, 255, 255, 255, 255);
        // The pick reads the pixel from the screen, so it works on anything displayed outside the
        // control area, even beyond the window. Presses on the controls are kept out, or using a
        // scroller would also pick the colour beneath the pointer.
        const int px = kq_mouse_getposx(), py = kq_mouse_getposy();
        if (kq_mouse_getleftbutton() != 0 && !color_oncontrols(w, px, py))
            kq_screen_getpixel(px, py, &c.copy[1], &c.copy[2], &c.copy[3]);
        // This loop paces itself: the result taken here, before the window test, is passed to
        // kq_winbox_waitframe, and the dialog ends when that returns false or the test gives -1.
        const bool active = kq_winbox_pointerframe();
        int32_t x = 0, y = 0;
        if (kq_winbox_windowtestdynamic(w, &x, &y) == -1) break;
        if (!kq_winbox_waitframe("Select color", active)) break;
    }
    kq_winbox_windowkill(w);
}
