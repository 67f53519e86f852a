// The window editor's design (its control types, their defaults and normalisation) and its modal
// loop: menus, dialogs and the mouse commands that place, move, copy and delete controls.
#include "engine/toolkit/kq_winbox_wbeditor.h"

#include <cstring>
#include <utility>
#include <vector>

#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_toolhook.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_drawmode.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/toolkit/kq_savedwork.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_file.h"
#include "engine/toolkit/kq_winbox_select.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

// Turns a field number into its place in a 32-bit mask. The fields run from 0 to 18, so
// KQ_WBEDITOR_SIZEX, number 3, gives 8; a field number of 32 or more would make the shift
// undefined.
constexpr uint32_t bit(int field) { return 1u << field; }

// A null text marks an unused slot. The field number cannot do that, because a zeroed slot has
// field 0, which is KQ_WBEDITOR_NAME.
struct twbeditordefault {
    int field;
    const char* text;
};

struct twbeditortype {
    const char* name;
    const char* creator;
    uint32_t uses; // fields passed after window, name, text and position (the shortcut always)
    // Five slots fit the longest list, that of the scrollers; shorter lists leave the remaining
    // slots zeroed.
    twbeditordefault defaults[5];
};

constexpr uint32_t WBEDITOR_SIZES = bit(KQ_WBEDITOR_SIZEX) | bit(KQ_WBEDITOR_SIZEY);
constexpr uint32_t WBEDITOR_CHECK = bit(KQ_WBEDITOR_MASK) | bit(KQ_WBEDITOR_COMP) | bit(KQ_WBEDITOR_LONG);
constexpr uint32_t WBEDITOR_SCROLL = bit(KQ_WBEDITOR_PTRMIN) | bit(KQ_WBEDITOR_PTRMAX) | bit(KQ_WBEDITOR_COMP) |
                                     bit(KQ_WBEDITOR_LONG) | bit(KQ_WBEDITOR_INERTIA);
constexpr uint32_t WBEDITOR_COLOR =
    bit(KQ_WBEDITOR_ALPHA) | bit(KQ_WBEDITOR_RED) | bit(KQ_WBEDITOR_GREEN) | bit(KQ_WBEDITOR_BLUE);
constexpr twbeditordefault WBEDITOR_SIZE64[] = {{KQ_WBEDITOR_SIZEX, "64"}, {KQ_WBEDITOR_SIZEY, "64"}};

#define WBEDITOR_BOXTYPE(name, creator)                                                                           \
    {name, creator, WBEDITOR_SIZES, {WBEDITOR_SIZE64[0], WBEDITOR_SIZE64[1]}}
#define WBEDITOR_CHECKTYPE(name, creator)                                                                         \
    {name, creator, WBEDITOR_CHECK, {{KQ_WBEDITOR_MASK, "0"}, {KQ_WBEDITOR_COMP, "0"}, {KQ_WBEDITOR_LONG, "&value"}}}
// The defaults are texts, not values or live addresses: "&valuemin" is copied into the control's
// field as those characters.
#define WBEDITOR_SCROLLTYPE(name, creator)                                                                        \
    {name,                                                                                                        \
     creator,                                                                                                     \
     WBEDITOR_SCROLL,                                                                                             \
     {{KQ_WBEDITOR_PTRMIN, "&valuemin"},                                                                          \
      {KQ_WBEDITOR_PTRMAX, "&valuemax"},                                                                          \
      {KQ_WBEDITOR_COMP, "10 (fast)"},                                                                            \
      {KQ_WBEDITOR_LONG, "&value"},                                                                               \
      {KQ_WBEDITOR_INERTIA, "&inertia"}}}
#define WBEDITOR_INPUTTYPE(name, creator)                                                                         \
    {name,                                                                                                        \
     creator,                                                                                                     \
     bit(KQ_WBEDITOR_SIZEX) | bit(KQ_WBEDITOR_CHAR),                                                              \
     {{KQ_WBEDITOR_SIZEX, "64"}, {KQ_WBEDITOR_CHAR, "name"}}}

// The index is the type number kept in each control, so the order is fixed: Button must stay at 3,
// Invisiblebutton at 4 and Simplebutton at 15 to agree with the header's constants, and Color at 8
// for wbeditor_defaultstext. Moving an entry would change the meaning of stored designs.
const twbeditortype wbeditor_types[KQ_WBEDITOR_NBTYPE] = {
    {"Text", "kq_winbox_windowcreatetextressource", 0, {}},
    WBEDITOR_CHECKTYPE("Checkbox", "kq_winbox_windowcreatecheckboxressource"),
    WBEDITOR_CHECKTYPE("Invcheckbox", "kq_winbox_windowcreateinvcheckboxressource"),
    {"Button",
     "kq_winbox_windowcreatebuttonressource",
     bit(KQ_WBEDITOR_BITMAP) | WBEDITOR_SIZES,
     {{KQ_WBEDITOR_BITMAP, "0"}, {KQ_WBEDITOR_SIZEX, "0"}, {KQ_WBEDITOR_SIZEY, "0"}}},
    {"Invisiblebutton",
     "kq_winbox_windowcreateinvisiblebuttonressource",
     bit(KQ_WBEDITOR_BITMAP) | WBEDITOR_SIZES,
     {{KQ_WBEDITOR_BITMAP, "0"}, {KQ_WBEDITOR_SIZEX, "16"}, {KQ_WBEDITOR_SIZEY, "16"}}},
    {"Intinput",
     "kq_winbox_windowcreateintinputressource",
     bit(KQ_WBEDITOR_SIZEX) | bit(KQ_WBEDITOR_MIN) | bit(KQ_WBEDITOR_MAX) | bit(KQ_WBEDITOR_LONG),
     {{KQ_WBEDITOR_SIZEX, "5"}, {KQ_WBEDITOR_MIN, "0"}, {KQ_WBEDITOR_MAX, "65535"}, {KQ_WBEDITOR_LONG, "&value"}}},
    WBEDITOR_INPUTTYPE("Charinput", "kq_winbox_windowcreatecharinputressource"),
    {"Line", "kq_winbox_windowcreatelineressource", bit(KQ_WBEDITOR_SIZEX), {{KQ_WBEDITOR_SIZEX, "64"}}},
    {"Color",
     "kq_winbox_windowcreatecolorressource",
     WBEDITOR_COLOR,
     {{KQ_WBEDITOR_ALPHA, "&alphavalue"},
      {KQ_WBEDITOR_RED, "&redvalue"},
      {KQ_WBEDITOR_GREEN, "&greenvalue"},
      {KQ_WBEDITOR_BLUE, "&bluevalue"}}},
    WBEDITOR_BOXTYPE("Box", "kq_winbox_windowcreateboxressource"),
    WBEDITOR_BOXTYPE("Blackbox", "kq_winbox_windowcreateblackboxressource"),
    WBEDITOR_BOXTYPE("Whitebox", "kq_winbox_windowcreatewhiteboxressource"),
    WBEDITOR_BOXTYPE("Groupbox", "kq_winbox_windowcreategroupboxressource"),
    WBEDITOR_SCROLLTYPE("Hscroller", "kq_winbox_windowcreatehscrollerressource"),
    WBEDITOR_SCROLLTYPE("Vscroller", "kq_winbox_windowcreatevscrollerressource"),
    {"Simplebutton",
     "kq_winbox_windowcreatesimplebuttonressource",
     WBEDITOR_SIZES,
     {{KQ_WBEDITOR_SIZEX, "0"}, {KQ_WBEDITOR_SIZEY, "0"}}},
    WBEDITOR_INPUTTYPE("Charinputpassword", "kq_winbox_windowcreatecharpasswordinputressource"),
};
#undef WBEDITOR_BOXTYPE
#undef WBEDITOR_CHECKTYPE
#undef WBEDITOR_SCROLLTYPE
#undef WBEDITOR_INPUTTYPE

// Types whose empty text becomes "Text".
bool wbeditor_defaultstext(uint32_t type)
{
    // Covers types 0 to 3 and Color, which is 8. An Invisiblebutton, type 4, keeps an empty text.
    return type <= KQ_WBEDITOR_BUTTON || type == 8;
}

const char* wbeditor_default(uint32_t type, int field)
{
    // Indexes the table without a range check, so the caller must have ruled out types of
    // KQ_WBEDITOR_NBTYPE and above, as kq_winbox_wbeditornormalise does.
    for (const twbeditordefault& d : wbeditor_types[type].defaults)
        if (d.text && d.field == field) return d.text;
    // A field without a listed default gives an empty text, and filling with that changes nothing.
    return "";
}

void wbeditor_fill(char* field, const char* text)
{
    // Only an empty field is written, so a text the user typed survives the repeated normalising.
    if (!field[0]) kq_str_copy(field, text);
}

} // namespace

const char* kq_winbox_wbeditortypename(uint32_t type)
{
    return type < KQ_WBEDITOR_NBTYPE ? wbeditor_types[type].name : "";
}

const char* kq_winbox_wbeditorcreatorname(uint32_t type)
{
    return type < KQ_WBEDITOR_NBTYPE ? wbeditor_types[type].creator : nullptr;
}

bool kq_winbox_wbeditoruses(uint32_t type, int field)
{
    // Must come before the table lookup, which would otherwise read past the last type.
    if (type >= KQ_WBEDITOR_NBTYPE) return false;
    // These three are not recorded in the type masks, so the mask test alone would report them as
    // unused.
    if (field == KQ_WBEDITOR_NAME || field == KQ_WBEDITOR_TEXTFIELD || field == KQ_WBEDITOR_SHORTCUT) return true;
    return (wbeditor_types[type].uses & bit(field)) != 0;
}

// As an example, a Box changed into a Line keeps its size x but has its size y emptied. A blank
// Line gets the name "Name", size x "64" and shortcut "0", and its text stays empty. A type out of
// range is left untouched.
void kq_winbox_wbeditornormalise(kq_twbeditorressource* control)
{
    const uint32_t type = control->type;
    if (type >= KQ_WBEDITOR_NBTYPE) return;
    for (int f = 0; f < KQ_WBEDITOR_NBFIELD; ++f) {
        char* field = control->field[f];
        // Name, shortcut and text are settled before the general rule below.
        // kq_winbox_wbeditoruses reports them as used, but the type table has no default for them,
        // so an empty name would stay empty.
        if (f == KQ_WBEDITOR_NAME) wbeditor_fill(field, "Name");
        else if (f == KQ_WBEDITOR_SHORTCUT) wbeditor_fill(field, "0");
        else if (f == KQ_WBEDITOR_TEXTFIELD) {
            // The type test sits inside this branch so that the text of any other type falls
            // through to nothing, instead of reaching the line that empties unused fields.
            if (wbeditor_defaultstext(type)) wbeditor_fill(field, "Text");
        } else if (f == KQ_WBEDITOR_BITMAP && type == KQ_WBEDITOR_SIMPLEBUTTON) {
        } else if (kq_winbox_wbeditoruses(type, f)) wbeditor_fill(field, wbeditor_default(type, f));
        else field[0] = 0;
    }
}

void kq_winbox_wbeditorreset(kq_twbeditordesign* design)
{
    // The controls go first, because the clearing below wipes the only pointer to them. The design
    // must therefore be zeroed or valid on entry; an uninitialised one would have a stray pointer
    // freed.
    kq_winbox_wbeditorfreeressources(design);
    std::memset(design, 0, sizeof(*design));
    design->sizex = 256;
    design->sizey = 128;
}

void kq_winbox_wbeditorfreeressources(kq_twbeditordesign* design)
{
    // Pointer and count are cleared together afterwards, so a second call does nothing and the
    // next append starts a new array.
    if (design->ressource) kq_lowmem_deallocdebug(design->ressource, __FILE__, __LINE__);
    design->ressource = nullptr;
    design->nbressource = 0;
}

// The array is exactly as long as the count and grows by one record per call: with three controls
// it is resized for four and the new one gets index 3. Existing indexes stay valid, but a pointer
// or reference to a control taken before the call may not.
int kq_winbox_wbeditoraddressource(kq_twbeditordesign* design, const kq_twbeditorressource* model)
{
    // The model may lie in the array that is about to move.
    kq_twbeditorressource copy{};
    if (model) std::memcpy(&copy, model, sizeof(copy));
    const int index = design->nbressource;
    const uint32_t size = static_cast<uint32_t>(sizeof(kq_twbeditorressource) * (index + 1));
    design->ressource = static_cast<kq_twbeditorressource*>(
        design->ressource ? kq_lowmem_reallocdebug(design->ressource, size, __FILE__, __LINE__)
                          : kq_lowmem_allocdebug(size, __FILE__, __LINE__));
    std::memcpy(&design->ressource[index], &copy, sizeof(copy));
    design->nbressource = index + 1;
    return index;
}

void kq_winbox_wbeditordeleteressource(kq_twbeditordesign* design, int index)
{
    // Lets callers pass the -1 of a hit test that found nothing.
    if (index < 0 || index >= design->nbressource) return;
    // Later controls move down one place: deleting index 1 of 4 moves two records, the old 2 and
    // 3, to 1 and 2. Indexes above the deleted one are stale afterwards, so several deletions must
    // run from the highest index to the lowest.
    std::memmove(&design->ressource[index], &design->ressource[index + 1],
                 sizeof(kq_twbeditorressource) * (design->nbressource - index - 1));
    // Deleting does not shrink the block; the next append resizes it to the new count. Removing
    // the last control frees it, which leaves the null pointer that an append takes as a fresh
    // start.
    if (--design->nbressource == 0) kq_winbox_wbeditorfreeressources(design);
}

namespace {

// Also handed to kq_winbox_waitframe, which prints it in the report if nobody answers.
constexpr char WBEDITOR_WINDOWNAME[] = "Window editor";
constexpr int WBEDITOR_ESCAPE = 27;
// The file selector's filter of resource files.
constexpr char WBEDITOR_FILTER[] = "rsc";
// The control dialog's text inputs, in field order, 12 units apart from y 15.
constexpr const char* WBEDITOR_FIELDLABELS[KQ_WBEDITOR_NBFIELD] = {
    "Name", "Text", "Bitmap", "Size x", "Size y", "Min", "Max", "Ptrmin", "Ptrmax", "Mask",
    "Comp", "Long", "Char", "Inertia", "Alpha", "Red", "Green", "Blue", "Shortcut"};

// The whole state of one editor run. The menu, dialog and mouse commands all work on it by
// reference, and it must start zeroed because the first reset looks at the design's controls
// pointer.
struct twbeditor {
    kq_twbeditordesign design;
    char filename[KQ_WBEDITOR_TEXTSIZE];
    // Replaced on each wbeditor_display, so a copy of this pointer must not be kept across a
    // frame.
    kq_twbwindow* preview;
    kq_twbeditorscratch scratch;
    kq_twinboxmenu* bar;
    kq_twinboxmenu* popup;
    // A writable buffer for the control dialog's type name input; the control itself stores only
    // the type number.
    char type[KQ_WBEDITOR_TEXTSIZE];
    kq_twrittenwork work; // what the design was when last loaded or saved
};

kq_tworkdocument wbeditor_document(const twbeditor& e)
{
    // The file name is fetched through a callback rather than copied, so a document made earlier
    // still reports the current name after a load or a save. The callback refers to e, so the
    // document must not outlive it.
    return kq_savedwork_document("Resource", [&e]() -> const char* { return e.filename; }, e.work);
}

void wbeditor_display(twbeditor& e)
{
    kq_twbeditorscratch& s = e.scratch;
    // The slot's address is passed because the call replaces the window. The controls are bound to
    // e.scratch, which lives as long as the run, and not to locals that would be gone on return.
    kq_winbox_windoweditordisplay(e.design.nbressource, e.design.ressource, &e.preview, e.design.windowname,
                                  e.design.sizex, e.design.sizey, e.design.menuname, e.design.flags, s.text,
                                  &s.value, &s.alpha, &s.red, &s.green, &s.blue, &s.minimum, &s.maximum,
                                  &s.scrollvalue, &s.inertia);
}

// One frame of a moving loop: the preview drawn and presented with the pointer, the input read.
// False once nobody answered.
bool wbeditor_frame(twbeditor& e)
{
    wbeditor_display(e);
    // The pointer frame is an argument, so it runs before the wait is judged. Only a moved pointer
    // or a fresh press is passed on as activity; a key is not read here.
    return kq_winbox_waitframe(WBEDITOR_WINDOWNAME, kq_winbox_pointerframe()) != 0;
}

// The listed controls follow the pointer, pixels halved into units, until the left button is
// released (a drag) or freshly pressed (a placing).
void wbeditor_follow(twbeditor& e, const std::vector<int>& controls, bool untilrelease)
{
    // The pointer's position on entry is the reference, so the controls keep their offset to it
    // and do not jump to it.
    int px = kq_mouse_getposx(), py = kq_mouse_getposy();
    for (;;) {
        // The result is kept instead of acted on at once, so that the movement of the final frame
        // is still applied before a placing ends.
        const bool going = wbeditor_frame(e);
        const int left = kq_mouse_getleftbutton();
        // A drag ends where the button came up: the pointer's last move does not count.
        if (untilrelease && left == 0) return;
        const int x = kq_mouse_getposx(), y = kq_mouse_getposy();
        for (int i : controls) {
            // Screen pixels become control units at two to one: a move of 6 pixels shifts each
            // listed control by 3 units.
            e.design.ressource[i].x += (x - px) >> 1;
            e.design.ressource[i].y += (y - py) >> 1;
        }
        // The reference moves along each frame, so the next step adds only the new movement;
        // without this the whole distance would be added again on every frame.
        px = x;
        py = y;
        // A button value of 1 is a fresh press. This test follows the move, so the controls have
        // reached the clicked point when a placing ends.
        if (!going || (!untilrelease && left == 1)) return;
    }
}

void wbeditor_followone(twbeditor& e, int control, bool untilrelease)
{
    // A hit test that found no handle gives -1, which would index before the array.
    if (control >= 0) wbeditor_follow(e, std::vector<int>{control}, untilrelease);
}

// The corners may come in any order, since the box selection draws before it has sorted them.
void wbeditor_rectangle(int x0, int y0, int x1, int y1)
{
    const kq_twinboxcolor& c = ptr_twinbox.color[4];
    auto line = [&](int ax, int ay, int bx, int by) {
        kq_screen_drawline(static_cast<float>(ax), static_cast<float>(ay), static_cast<float>(bx),
                           static_cast<float>(by), 255, c.r, c.g, c.b, KQ_DRAW_FLAT, 255, 255, 255, 255);
    };
    line(x0, y0, x1, y0);
    line(x0, y0, x0, y1);
    line(x1, y1, x1, y0);
    line(x1, y1, x0, y1);
}

// A rectangle from the right-click point to the pointer until a left click; the controls whose
// handle lies inside, last to first. Nothing when nobody answered.
std::vector<int> wbeditor_boxselect(twbeditor& e, int x0, int y0)
{
    for (;;) {
        wbeditor_display(e);
        // Has to follow wbeditor_display, which clears the screen, and precede the pointer frame,
        // which presents it.
        wbeditor_rectangle(x0, y0, kq_mouse_getposx(), kq_mouse_getposy());
        // With an empty list the delete, move and copy commands built on this selection change
        // nothing.
        if (!kq_winbox_waitframe(WBEDITOR_WINDOWNAME, kq_winbox_pointerframe())) return {};
        if (kq_mouse_getleftbutton() == 1) break;
    }
    int x1 = kq_mouse_getposx(), y1 = kq_mouse_getposy();
    // The box may have been drawn leftwards or upwards; the test below needs the smaller
    // coordinate first.
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    std::vector<int> selected;
    // Counts down because Select & delet removes the controls in the order listed here.
    for (int i = e.design.nbressource - 1; i >= 0; --i) {
        int rx = 0, ry = 0;
        kq_winbox_wbeditorhandle(e.preview, &e.design.ressource[i], &rx, &ry);
        // The whole handle must fit, with the near edge included and the far edge excluded. In a
        // box from 100 to 120 a handle of 8 pixels passes at 100 to 111, since 111 + 8 is 119, and
        // fails at 112.
        if (x0 <= rx && rx + KQ_WBEDITOR_HANDLESIZE < x1 && y0 <= ry && ry + KQ_WBEDITOR_HANDLESIZE < y1)
            selected.push_back(i);
    }
    return selected;
}

kq_twbwindow* wbeditor_dialogwindow(const char* title, int sizex, int sizey)
{
    kq_tbitmap* picture = kq_winbox_windowcreatebitmap(title, sizex, sizey, nullptr, kq_winbox_getcolor1(),
                                                       kq_winbox_getcolor2(), kq_winbox_getcolor3());
    return kq_winbox_windowcreate(title, picture, nullptr, 0, -1, -1);
}

void wbeditor_propertydialog(twbeditor& e)
{
    // The inputs are bound to the design's own members, so edits land there directly and closing
    // the dialog cannot undo them.
    kq_twbeditordesign& d = e.design;
    kq_twbwindow* w = wbeditor_dialogwindow("Property", 300, 97);
    kq_winbox_windowcreateintinputressource(w, "Size x", "Size x", 2, 2, 4, 16, KQ_WBEDITOR_MAXSIZE, &d.sizex, 0);
    kq_winbox_windowcreateintinputressource(w, "Size y", "Size y", 83, 2, 4, 0, KQ_WBEDITOR_MAXSIZE, &d.sizey, 0);
    // The three checkboxes share one flags word, each with its own mask of 1, 2 or 4: no header
    // together with a locked y position gives 5.
    kq_winbox_windowcreatecheckboxressource(w, "No header", "No header", 2, 14, 1, 0, &d.flags, 0);
    kq_winbox_windowcreatecheckboxressource(w, "Lock posx", "Lock posx", 2, 24, 2, 0, &d.flags, 0);
    kq_winbox_windowcreatecheckboxressource(w, "Lock posy", "Lock posy", 2, 34, 4, 0, &d.flags, 0);
    kq_winbox_windowcreatelineressource(w, "Name", "", 2, 45, 298, 0);
    kq_winbox_windowcreatecharinputressource(w, "Name", "Name", 2, 51, 64, d.windowname, 0);
    kq_winbox_windowcreatecharinputressource(w, "Window", "Window", 2, 63, 64, d.ptrwindowname, 0);
    kq_winbox_windowcreatecharinputressource(w, "Menu", "Menu", 2, 75, 64, d.menuname, 0);
    kq_winbox_windowcreatecharinputressource(w, "Bitmap", "Bitmap", 2, 86, 64, d.bitmapname, 0);
    int32_t x = 0, y = 0;
    do kq_winbox_windowdisplay(w);
    while (kq_winbox_windowtest(w, &x, &y) != -1);
    kq_winbox_windowkill(w);
}

// The inputs hold addresses inside this control's record. While the window is open no control may
// be appended or deleted, as that could move the record from under them.
kq_twbwindow* wbeditor_controlwindow(twbeditor& e, int index)
{
    kq_twbeditorressource& c = e.design.ressource[index];
    // The name is only a copy for display: typing over it does not change the control's type,
    // which the Type button alone sets.
    kq_str_copy(e.type, kq_winbox_wbeditortypename(c.type));
    kq_twbwindow* w = wbeditor_dialogwindow("Resource property", 300, 242);
    kq_winbox_windowcreatebuttonressource(w, "Type", "Type", nullptr, 2, 2, 0, 0, 0);
    kq_winbox_windowcreatecharinputressource(w, "Type name", "Type name", 25, 2, 58, e.type, 0);
    // All nineteen fields are offered whatever the type. The rows run from y 15 for the name to 15
    // + 12 * 18 = 231 for the shortcut, inside the height of 242.
    for (int f = 0; f < KQ_WBEDITOR_NBFIELD; ++f)
        kq_winbox_windowcreatecharinputressource(w, WBEDITOR_FIELDLABELS[f], WBEDITOR_FIELDLABELS[f], 2, 15 + 12 * f,
                                                 64, c.field[f], 0);
    return w;
}

// The dialog edits the record directly; the Type button picks the type from the list (a cancel
// gives type 0), the name chosen left in the type name.
void wbeditor_rundialog(twbeditor& e, kq_twbwindow* w, int index)
{
    int32_t x = 0, y = 0;
    do {
        if (kq_winbox_windowtestressource(w, "Type")) {
            // The names are added in table order, so the index the selection returns can be stored
            // as the type number.
            for (uint32_t t = 0; t < KQ_WBEDITOR_NBTYPE; ++t) kq_winbox_addselect(0, kq_winbox_wbeditortypename(t), 0);
            e.type[0] = 0;
            const int chosen = kq_winbox_select("Select resource type", nullptr, e.type, -1, -1, 0);
            // Only the number changes here. The fields follow once the dialog has closed and the
            // main loop normalises the control, emptying those the new type does not use and
            // filling the rest.
            e.design.ressource[index].type = chosen < 0 ? 0 : static_cast<uint32_t>(chosen);
        }
        kq_winbox_windowdisplay(w);
    } while (kq_winbox_windowtest(w, &x, &y) != -1);
    kq_winbox_windowkill(w);
}

void wbeditor_controldialog(twbeditor& e, int index)
{
    // A property command on empty ground arrives with -1 and opens nothing.
    if (index >= 0) wbeditor_rundialog(e, wbeditor_controlwindow(e, index), index);
}

int wbeditor_hit(twbeditor& e, int x, int y)
{
    // The handles are looked up in the preview, so the answer reflects the window as last
    // displayed.
    return kq_winbox_wbeditorhit(e.preview, &e.design, x, y);
}

// Controls appended as copies of the selected ones (last to first): the copies' indexes.
std::vector<int> wbeditor_copy(twbeditor& e, const std::vector<int>& selected)
{
    std::vector<int> copies;
    // The appended copies leave the selected indexes valid even if the array moves: with four
    // controls and 3 and 1 selected, the copies are 4 and 5. The model points into that same
    // array, which the append allows for.
    for (int i : selected) copies.push_back(kq_winbox_wbeditoraddressource(&e.design, &e.design.ressource[i]));
    return copies;
}

void wbeditor_save(twbeditor& e, const char* name)
{
    kq_winbox_wbeditorsave(&e.design, name);
    e.work.heldby(name);
}

void wbeditor_saveas(twbeditor& e)
{
    char path[KQ_WBEDITOR_TEXTSIZE] = {};
    kq_winbox_fileselect("Save resource", WBEDITOR_FILTER, path, -1, -1);
    // A cancelled selection leaves the path empty; nothing is written and the current file name
    // stays.
    if (!path[0]) return;
    wbeditor_save(e, path);
    kq_str_copy(e.filename, path);
}

void wbeditor_load(twbeditor& e)
{
    // Asked before the file selector opens; a refusal keeps the current design and its name.
    if (!wbeditor_document(e).discard()) return;
    char path[KQ_WBEDITOR_TEXTSIZE] = {};
    kq_winbox_fileselect("Load resource", WBEDITOR_FILTER, path, -1, -1);
    if (!path[0]) return;
    // Read over a copy of the window's items: a file that holds no design leaves the one held.
    kq_twbeditordesign loaded = e.design;
    // The struct copy above shares the held controls. Dropping the pointer here keeps the load
    // from growing that array, and the failure path from freeing it.
    loaded.nbressource = 0;
    loaded.ressource = nullptr;
    if (kq_winbox_wbeditorload(path, &loaded) != 0) {
        // Releases whatever controls were read before the load failed; e.design still owns its
        // own.
        kq_winbox_wbeditorfreeressources(&loaded);
        kq_winbox_showunloaded("Resource", path);
        return;
    }
    // Must precede the assignment, which overwrites the only pointer to the old controls. The new
    // array then belongs to e.design, so loaded is not freed.
    kq_winbox_wbeditorfreeressources(&e.design);
    e.design = loaded;
    kq_str_copy(e.filename, path);
    e.work.loaded(path);
}

void wbeditor_new(twbeditor& e)
{
    if (!wbeditor_document(e).discard()) return;
    kq_winbox_wbeditorreset(&e.design);
    // Without a name the next Save asks for one instead of writing over the previous file.
    e.filename[0] = 0;
}

// The window test's own wait reads the keys of the frames it waits: the key that came with the
// press that ended it counts as this pass's key, else Escape could never reach the loop.
void wbeditor_testmode(twbeditor& e)
{
    int32_t x = 0, y = 0;
    // Forgets a key pressed before the test began, so that an earlier Escape does not end it at
    // once.
    kq_keyboard_setlastkey(0);
    for (;;) {
        // Taken before this pass reads a key of its own, so that both keys are compared with
        // Escape.
        const int waited = kq_keyboard_getlastkey();
        if (kq_keyboard_inkey() == WBEDITOR_ESCAPE || waited == WBEDITOR_ESCAPE) return;
        // Shows the existing preview and does not go through wbeditor_display, which would rebuild
        // the window on each pass and lose what was entered in its controls.
        kq_winbox_windowdisplay(e.preview);
        if (kq_winbox_windowtest(e.preview, &x, &y) == -1) return;
    }
}

// A menu bar command; true once Exit is confirmed.
bool wbeditor_barcommand(twbeditor& e, int c)
{
    // The menu title is part of the lookup because Load appears under both File and Plugin.
    auto is = [&e, c](const char* title, const char* entry) { return c == kq_winbox_getmenu(e.bar, title, entry); };
    if (is("File", "New")) wbeditor_new(e);
    else if (is("File", "Load")) wbeditor_load(e);
    else if (is("File", "Save")) {
        // Save turns into Save as when there is no name yet or the named file's size reads as 0.
        // Otherwise the file is written only if kq_winbox_backup returns non-zero.
        if (!e.filename[0] || kq_file_getsize(e.filename) == 0) wbeditor_saveas(e);
        else if (kq_winbox_backup(e.filename)) {
            wbeditor_save(e, e.filename);
        }
    } else if (is("File", "Save as")) wbeditor_saveas(e);
    else if (is("File", "Property")) wbeditor_propertydialog(e);
    else if (is("File", "Move all")) {
        std::vector<int> all;
        for (int i = e.design.nbressource - 1; i >= 0; --i) all.push_back(i);
        wbeditor_follow(e, all, false);
    } else if (is("File", "Test")) wbeditor_testmode(e);
    else if (is("File", "Exit")) return kq_winbox_request("Do you want to quit window editor?", -1, -1) == 0;
    else if (is("Plugin", "Load")) kq_toolshooks.kestrune_pluginload();
    else if (is("Plugin", "Close")) kq_kestrune_pluginclose();
    else if (is("Plugin", "Launch")) kq_kestrune_pluginlaunch("", nullptr, nullptr, nullptr);
    return false;
}

void wbeditor_popupcommand(twbeditor& e, int p, int x0, int y0)
{
    auto is = [&e, p](const char* entry) { return p == kq_winbox_getmenu(e.popup, "Resource", entry); };
    if (is("Create")) {
        // A null model gives a zeroed record: type 0, which is Text, with all fields empty. The
        // reference below is taken after the append, since an earlier one might point into the old
        // array.
        const int i = kq_winbox_wbeditoraddressource(&e.design, nullptr);
        kq_twbeditorressource& c = e.design.ressource[i];
        c.x = (x0 - kq_winbox_windowgetposx(e.preview) + kq_winbox_windowgetheadsizex(e.preview)) >> 1;
        c.y = (y0 - kq_winbox_windowgetposy(e.preview) + kq_winbox_windowgetheadsizey(e.preview)) >> 1;
        // The dialog opens on empty fields; their defaults appear when the main loop next
        // normalises the design.
        wbeditor_controldialog(e, i);
    } else if (is("Delete")) kq_winbox_wbeditordeleteressource(&e.design, wbeditor_hit(e, x0, y0));
    else if (is("Select & delet")) {
        // With controls 5 and 2 listed, 5 goes first and 2 still means the same control. In the
        // opposite order, index 5 would by then hold the former control 6.
        for (int i : wbeditor_boxselect(e, x0, y0)) kq_winbox_wbeditordeleteressource(&e.design, i);
    } else if (is("Move")) wbeditor_followone(e, wbeditor_hit(e, x0, y0), false);
    else if (is("Select & move")) wbeditor_follow(e, wbeditor_boxselect(e, x0, y0), false);
    else if (is("Copy")) {
        const int hit = wbeditor_hit(e, x0, y0);
        // Leaves before -1 is used as an index for the model.
        if (hit < 0) return;
        const int copy = kq_winbox_wbeditoraddressource(&e.design, &e.design.ressource[hit]);
        // The dialog is built on the copy's record before the placing and run after it. That works
        // because the placing changes only the record's position and appends nothing, so the bound
        // addresses hold.
        kq_twbwindow* dialog = wbeditor_controlwindow(e, copy);
        wbeditor_followone(e, copy, false);
        wbeditor_rundialog(e, dialog, copy);
    } else if (is("Select & copy")) wbeditor_follow(e, wbeditor_copy(e, wbeditor_boxselect(e, x0, y0)), false);
    else if (is("Property")) wbeditor_controldialog(e, wbeditor_hit(e, x0, y0));
}

// The entry texts double as lookup keys in wbeditor_barcommand and wbeditor_popupcommand. A text
// changed here must be changed there too, "Select & delet" included, or the command is no longer
// recognised.
void wbeditor_buildmenus(twbeditor& e)
{
    e.bar = kq_winbox_createmenu();
    for (const char* entry : {"New", "Load", "Save", "Save as", "Property", "Move all", "Test",
                              KQ_WINBOX_MENUSEPARATOR, "Exit"})
        kq_winbox_addmenu(e.bar, "File", entry);
    for (const char* entry : {"Load", "Close", "Launch"}) kq_winbox_addmenu(e.bar, "Plugin", entry);
    e.popup = kq_winbox_createmenu();
    for (const char* entry : {"Create", "Delete", "Select & delet", "Move", "Select & move", "Copy", "Select & copy",
                              "Property"})
        kq_winbox_addmenu(e.popup, "Resource", entry);
}

void wbeditor_end(twbeditor& e)
{
    kq_winbox_wbeditorfreeressources(&e.design);
    kq_winbox_freemenu(e.bar);
    kq_winbox_freemenu(e.popup);
    kq_winbox_windowkill(e.preview);
}

} // namespace

void kq_winbox_windoweditor()
{
    // Zeroed so that the first reset finds no controls to free and the preview slot starts out
    // null.
    twbeditor e{};
    e.work.write = [&e](const char* name) { kq_winbox_wbeditorsave(&e.design, name); };
    // Kept as a named local declared after e: locals are destroyed in reverse order, so running
    // goes first, then the document, then the state its callback refers to.
    const kq_tworkdocument document = wbeditor_document(e);
    const kq_trunningwork running(document);
    kq_winbox_wbeditorreset(&e.design);
    wbeditor_buildmenus(e);
    for (;;) {
        // Done on each pass and before the display, because a load, a new control or a dialog may
        // have left fields empty or filled for another type. A field the user clears therefore
        // gets its default back here.
        for (int i = 0; i < e.design.nbressource; ++i) kq_winbox_wbeditornormalise(&e.design.ressource[i]);
        wbeditor_display(e);
        if (wbeditor_barcommand(e, kq_winbox_menu(e.bar))) break;
        // A fresh press on a handle drags that control until release. The hit test relies on the
        // preview built earlier in this pass; a press elsewhere moves nothing.
        if (kq_mouse_getleftbutton() == 1)
            wbeditor_followone(e, wbeditor_hit(e, kq_mouse_getposx(), kq_mouse_getposy()), true);
        if (kq_mouse_getrightbutton() == 1) {
            // The point is stored before the popup opens, since choosing an entry moves the
            // pointer; the commands act on what was under the right click.
            const int x0 = kq_mouse_getposx(), y0 = kq_mouse_getposy();
            wbeditor_popupcommand(e, kq_winbox_rollmenu(e.popup, 0, x0, y0), x0, y0);
        }
    }
    wbeditor_end(e);
}
