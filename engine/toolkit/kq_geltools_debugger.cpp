// The script debugger: the code around the instruction a program stopped at, and the user's
// decision on how its run goes on.
#include <cinttypes>
#include <cstdio>

#include "engine/core/kq_console.h"
#include "engine/core/kq_str.h"
#include "engine/kernel/kq_driver.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/script/kq_zad.h"
#include "engine/toolkit/kq_geltools.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_memory.h"
#include "engine/toolkit/kq_winbox_select.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

// Also passed to the picture, the window and the frame wait, so all three go by the same title.
constexpr char DEBUG_TITLE[] = "Zad debugger";
constexpr int DEBUG_SIZEX = 318, DEBUG_SIZEY = 217;
constexpr int DEBUG_RED = 0xF800;
constexpr int DEBUG_FONT = 1;
constexpr int DEBUG_TEXTINSET = 3;
// Serves twice: as the step of both scrollers, and as the room kept below the last instruction
// listed when the scroll range grows.
constexpr int DEBUG_STEP = 8;
constexpr int DEBUG_HMAXIMUM = 204;
// The window lists from 15 before the current instruction; the console from 20 before to 19 after.
constexpr int DEBUG_WINDOWBEFORE = 15;
// 40 lines are the 20 before, the current one and the 19 after: index 100 lists 80 to 119.
constexpr int DEBUG_CONSOLEBEFORE = 20, DEBUG_CONSOLELINES = 40;
// Widths a line is padded to before its next part is added, so keywords start at column 12 and
// operands at column 22, counted from 0.
constexpr int DEBUG_LOCATIONWIDTH = 11, DEBUG_KEYWORDWIDTH = 21, DEBUG_NOTEWIDTH = 57;

// The values kq_geltools_debugger returns. None is above 0, which leaves 1 free for debug_decision
// to mean that nothing was decided.
constexpr int DEBUG_TRACEINTO = 0, DEBUG_TRACEOVER = -1, DEBUG_RUN = -2, DEBUG_TERMINATE = -3;

// Text already at the width or beyond is left alone, so a long part pushes the later ones right
// instead of being cut.
void debug_pad(char* text, int width)
{
    while (kq_str_getsize(text) < width) kq_str_append(text, " ");
}

// A registered callback replaces the debugger: the program in pointer cell 0, the index in int 1.
bool debug_runhook(kq_tgel* gel, int index, int* result)
{
    kq_tplugincallback* hook = kq_plugin_gethook(kq_hook_geltools_debuggercb);
    if (!hook) return false;
    // Both parameters must be in place before the callback runs, since it gets no other arguments.
    kq_plugin_callbacksetvoidparameter(0, gel);
    kq_plugin_callbacksetintparameter(1, index);
    *result = kq_plugin_callbackrunintfunction(hook);
    return true;
}

// Prints the listing without asking for a decision, then lets the program run on.
int debug_console(kq_tgel* gel, int index)
{
    kq_winbox_printcolorconsol("Breakpoint detected, disassembling:", DEBUG_RED);
    kq_zad_displaystatus();
    for (int i = index - DEBUG_CONSOLEBEFORE; i < index - DEBUG_CONSOLEBEFORE + DEBUG_CONSOLELINES; ++i) {
        char line[KQ_STR_BUFFERSIZE];
        kq_geltools_debuggerline(line, gel, i, true);
        if (i == index) kq_winbox_printcolorconsol(line, KQ_GELTOOLS_DEBUGCURRENT);
        else kq_winbox_printconsol(line);
    }
    return DEBUG_RUN;
}

// The debugger window and what its controls are bound to: they must live as long as it does.
struct tgeltoolsdebug {
    kq_twbwindow* window;
    kq_twinboxmenu* menu;
    kq_tgeltoolsdebugview view;
    int quit, change; // the menu codes (the window owns the menu, and frees it when it refuses it)
    // Variables rather than constants because the scrollers take their addresses as the ends of
    // their ranges.
    int32_t zero, hmaximum;
    int32_t vtarget, htarget;
};

bool debug_open(tgeltoolsdebug& d)
{
    d.menu = kq_winbox_createmenu();
    kq_winbox_addmenu(d.menu, "Debug", "Change class");
    kq_winbox_addmenu(d.menu, "Debug", KQ_WINBOX_MENUSEPARATOR);
    kq_winbox_addmenu(d.menu, "Debug", "Quit");
    // Looked up by name once all entries are in the menu; debug_window compares these codes with
    // the events it gets.
    d.quit = kq_winbox_getmenu(d.menu, "Debug", "Quit");
    d.change = kq_winbox_getmenu(d.menu, "Debug", "Change class");
    kq_tbitmap* picture = kq_winbox_windowcreatebitmap(DEBUG_TITLE, DEBUG_SIZEX, DEBUG_SIZEY, d.menu,
                                                       kq_winbox_getcolor1(), kq_winbox_getcolor2(),
                                                       kq_winbox_getcolor3());
    d.window = kq_winbox_windowcreate(DEBUG_TITLE, picture, d.menu, 0, -1, -1);
    if (!d.window) return false;
    kq_twbwindow* w = d.window;
    kq_winbox_windowcreatewhiteboxressource(w, "Disassembly", "", 2, 11, 300, 186, 0);
    // The scroller is given the address of view.maximum, so the range that
    // kq_geltools_debuggerlist extends while drawing is the one it works with.
    kq_winbox_windowcreatevscrollerressource(w, "Vscroller_disassembly", "", 307, 11, &d.zero, &d.view.maximum,
                                             DEBUG_STEP, &d.view.first, &d.vtarget, 0);
    kq_winbox_windowcreatehscrollerressource(w, "Hscroller_disassembly", "", 2, 202, &d.zero, &d.hmaximum, DEBUG_STEP,
                                             &d.view.offset, &d.htarget, 0);
    // The names are the resource names as well as the labels. debug_decision and debug_window test
    // the buttons by these strings, so a change here must be made there too.
    const struct {
        const char* name;
        int x;
    } buttons[] = {{"Run", 2},      {"Trace into", 21}, {"Trace over", 68}, {"Terminate", 115},
                   {"Memory", 158}, {"Consol", 189},    {"Registers", 220}};
    for (const auto& b : buttons) kq_winbox_windowcreatebuttonressource(w, b.name, b.name, nullptr, b.x, 214, 0, 0, 0);
    return true;
}

// What debug_printline needs to place a line, passed through the list's untyped user pointer.
struct tdebugprint {
    kq_twbwindow* window;
    int x, y, height;
};

void debug_printline(int line, const char* text, int color, void* user)
{
    const auto* p = static_cast<const tdebugprint*>(user);
    kq_winbox_windowprint(p->window, text, p->x, p->y + line * p->height, DEBUG_FONT, color);
}

void debug_display(tgeltoolsdebug& d)
{
    kq_twbwindow* w = d.window;
    // The window is drawn first, so that the listing lands on top of its white box.
    kq_winbox_windowdisplay(w);
    tdebugprint print = {w, kq_winbox_windowgetposxressource(w, "Disassembly") + DEBUG_TEXTINSET,
                         kq_winbox_windowgetposyressource(w, "Disassembly") + DEBUG_TEXTINSET,
                         kq_winbox_getfontsizey(DEBUG_FONT)};
    kq_geltools_debuggerlist(&d.view, debug_printline, &print);
}

// The loaded programs by class name; the one chosen is shown.
void debug_changeclass(kq_tgeltoolsdebugview& view)
{
    // The entry number is the class index, so the choice leads straight back to its class.
    for (int i = 0; i < ptr_tgelcontainer->nbclass; ++i)
        kq_winbox_addselect(i, kq_zad_getclassname(ptr_tgelcontainer->classes[i]), 0);
    int32_t id = 0;
    char text[KQ_WINBOX_SELECTTEXTSIZE] = {};
    const int chosen = kq_winbox_select("Select class", &id, text, -1, -1, 0);
    // A result outside the range leaves the view as it was. Only shown changes: gel still names
    // the stopped program.
    if (chosen >= 0 && chosen < ptr_tgelcontainer->nbclass) view.shown = ptr_tgelcontainer->classes[chosen];
}

} // namespace

// Writes a variable as name, type and value. Types 0 and 1 are an int and a float; every other
// type is shown as a pointer.
void kq_geltools_debuggerregister(char* line, int index)
{
    kq_str_copy(line, kq_zad_getvariablename(index));
    switch (kq_zad_getindexedvariabletype(index)) {
    case 0:
        kq_str_append(line, "=(int)");
        kq_str_appenddec(line, kq_zad_getvariableint(index));
        break;
    case 1:
        kq_str_append(line, "=(float)");
        kq_str_appendfloat(line, kq_zad_getvariablefloat(index));
        break;
    default: {
        char pointer[32];
        // Padded to 16 digits: 0x1f is written as 0x000000000000001f, 18 characters that fit the
        // buffer with room to spare.
        std::snprintf(pointer, sizeof pointer, "0x%016" PRIxPTR, reinterpret_cast<uintptr_t>(kq_zad_getvariablevoid(index)));
        kq_str_append(line, "=(longvoid)");
        kq_str_append(line, pointer);
    }
    }
}

namespace {

void debug_registers()
{
    for (int i = 0; i < kq_zad_getnbvariable(); ++i) {
        char line[KQ_STR_BUFFERSIZE];
        kq_geltools_debuggerregister(line, i);
        kq_winbox_addselect(i, line, 0);
    }
    int32_t id = 0;
    char text[KQ_WINBOX_SELECTTEXTSIZE] = {};
    // The list is only for looking at, so the choice is dropped.
    kq_winbox_select("View registers", &id, text, -1, -1, 0);
}

// A button's decision, or 1 when none of the deciding buttons was pressed.
int debug_decision(kq_twbwindow* w)
{
    const struct {
        const char* name;
        int result;
    } deciding[] = {{"Run", DEBUG_RUN}, {"Trace into", DEBUG_TRACEINTO}, {"Trace over", DEBUG_TRACEOVER},
                    {"Terminate", DEBUG_TERMINATE}};
    for (const auto& b : deciding)
        if (kq_winbox_windowtestressource(w, b.name)) return b.result;
    return 1;
}

int debug_window(kq_tgel* gel, int index)
{
    kq_winbox_printcolorconsol("Breakpoint detected, calling debugger.", DEBUG_RED);
    tgeltoolsdebug d{};
    // The view starts 15 lines above the stop: index 100 lists from 85, index 4 from -11.
    d.view = {gel, gel, index, index - DEBUG_WINDOWBEFORE, KQ_GELTOOLS_DEBUGLINES, 0};
    d.hmaximum = DEBUG_HMAXIMUM;
    d.vtarget = d.view.first;
    const bool open = debug_open(d);
    // The answer when no button decides: the window did not open, was quit, or its frame wait
    // ended.
    int result = DEBUG_RUN;
    int event = 0;
    // open never changes, so once entered the loop ends only through one of its breaks.
    while (open) {
        debug_display(d);
        // The event comes from the previous pass, so a menu choice takes effect after the window
        // has been drawn once more.
        if (event == d.quit) break;
        if (event == d.change) debug_changeclass(d.view);
        if ((result = debug_decision(d.window)) != 1) break;
        // debug_decision has just put 1 here, which is no valid answer; the breaks further down
        // must return a run.
        result = DEBUG_RUN;
        if (kq_winbox_windowtestressource(d.window, "Memory")) kq_winbox_memoryedit(nullptr);
        if (kq_winbox_windowtestressource(d.window, "Consol")) kq_winbox_consol(-1, -1);
        if (kq_winbox_windowtestressource(d.window, "Registers")) debug_registers();
        const bool active = kq_winbox_pointerframe();
        int32_t x = 0, y = 0;
        if ((event = kq_winbox_windowtestdynamic(d.window, &x, &y)) == -1) break;
        if (!kq_winbox_waitframe(DEBUG_TITLE, active)) break;
    }
    kq_winbox_windowkill(d.window);
    return result;
}

} // namespace

// Builds the line for any index and returns whether it lies inside the program. The list needs
// both: it draws outside lines too, but does not let them extend the range.
bool kq_geltools_debuggerline(char* text, kq_tgel* gel, int index, bool console)
{
    char location[KQ_STR_BUFFERSIZE], keyword[KQ_STR_BUFFERSIZE], operands[KQ_STR_BUFFERSIZE], note[KQ_STR_BUFFERSIZE];
    const bool inside = kq_zad_disassemble(gel, index, location, keyword, operands, note) == 0;
    kq_str_copy(text, location);
    debug_pad(text, DEBUG_LOCATIONWIDTH);
    kq_str_append(text, " ");
    kq_str_append(text, keyword);
    debug_pad(text, DEBUG_KEYWORDWIDTH);
    kq_str_append(text, " ");
    kq_str_append(text, operands);
    if (note[0] != 0) {
        // Notes line up in a column on the console only; in the window they follow the operands
        // directly.
        if (console) debug_pad(text, DEBUG_NOTEWIDTH);
        kq_str_append(text, " ;");
        kq_str_append(text, note);
    }
    return inside;
}

void kq_geltools_debuggerlist(kq_tgeltoolsdebugview* view, void (*emit)(int line, const char* text, int color, void* user),
                              void* user)
{
    for (int line = 0; line < KQ_GELTOOLS_DEBUGLINES; ++line) {
        const int index = view->first + line;
        char text[KQ_STR_BUFFERSIZE], shown[KQ_STR_BUFFERSIZE];
        if (kq_geltools_debuggerline(text, view->shown, index, false) && index + DEBUG_STEP > view->maximum)
            view->maximum = index + DEBUG_STEP;
        kq_str_middle(shown, text, view->offset, KQ_GELTOOLS_DEBUGCOLUMNS);
        // Marked only while the stopped program is shown, since the same index in another class is
        // not where the run stopped.
        const bool current = index == view->index && view->shown == view->gel;
        emit(line, shown, current ? KQ_GELTOOLS_DEBUGCURRENT : 0, user);
    }
}

// A registered callback comes first and its answer is final; then console mode, and the window
// only when neither applies.
int kq_geltools_debugger(kq_tgel* gel, int index)
{
    int result = DEBUG_RUN;
    if (debug_runhook(gel, index, &result)) return result;
    if (kq_driver_isconsolemode() == 1) return debug_console(gel, index);
    return debug_window(gel, index);
}
