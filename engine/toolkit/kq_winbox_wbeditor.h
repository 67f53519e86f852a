// The window editor: one toolkit window and its controls laid out with the mouse, shown live as a
// real window, tried out, and kept in a resource file that also carries generated C and script
// source building the same window.
#pragma once

#include <cstdint>
#include <span>
#include <string>

struct kq_twbwindow;

constexpr int KQ_WBEDITOR_TEXTSIZE = 512;
constexpr uint32_t KQ_WBEDITOR_NBTYPE = 17;
// Editor types whose meaning the editor itself relies on.
constexpr uint32_t KQ_WBEDITOR_TEXT = 0;
constexpr uint32_t KQ_WBEDITOR_BUTTON = 3;
constexpr uint32_t KQ_WBEDITOR_INVISIBLEBUTTON = 4;
constexpr uint32_t KQ_WBEDITOR_SIMPLEBUTTON = 15;

// The nineteen source texts of a control, in record (and file) order.
enum : int {
    KQ_WBEDITOR_NAME,
    KQ_WBEDITOR_TEXTFIELD,
    KQ_WBEDITOR_BITMAP,
    KQ_WBEDITOR_SIZEX,
    KQ_WBEDITOR_SIZEY,
    KQ_WBEDITOR_MIN,
    KQ_WBEDITOR_MAX,
    KQ_WBEDITOR_PTRMIN,
    KQ_WBEDITOR_PTRMAX,
    KQ_WBEDITOR_MASK,
    KQ_WBEDITOR_COMP,
    KQ_WBEDITOR_LONG,
    KQ_WBEDITOR_CHAR,
    KQ_WBEDITOR_INERTIA,
    KQ_WBEDITOR_ALPHA,
    KQ_WBEDITOR_RED,
    KQ_WBEDITOR_GREEN,
    KQ_WBEDITOR_BLUE,
    KQ_WBEDITOR_SHORTCUT,
    KQ_WBEDITOR_NBFIELD
};

// One control of a design. A type above 16 can only come from an edited file: it uses no field.
struct kq_twbeditorressource {
    uint32_t type;
    int32_t x, y; // control units, relative to the content area
    char field[KQ_WBEDITOR_NBFIELD][KQ_WBEDITOR_TEXTSIZE];
};

// A design: the window's items and its controls in creation order (a heap array grown by sizeof).
struct kq_twbeditordesign {
    char windowname[KQ_WBEDITOR_TEXTSIZE];
    char ptrwindowname[KQ_WBEDITOR_TEXTSIZE];
    char menuname[KQ_WBEDITOR_TEXTSIZE]; // empty: the window has no menu
    char bitmapname[KQ_WBEDITOR_TEXTSIZE];
    int32_t sizex, sizey;
    int32_t flags; // the window flags: 1 no header, 2 and 4 position locks
    int32_t nbressource;
    kq_twbeditorressource* ressource;
};

// A control's handle: a square of this many pixels at its screen position.
constexpr int KQ_WBEDITOR_HANDLESIZE = 8;
// Design sizes as the window dialog bounds them; sizes read from a file are raised to the minimum.
constexpr int KQ_WBEDITOR_MINSIZE = 8;
constexpr int KQ_WBEDITOR_MAXSIZE = 1024;
// Files older than this version have no flags statement.
constexpr int KQ_WBEDITOR_FLAGVERSION = 4688;

// The start values: empty texts, 256 x 128, flags 0, no controls.
void kq_winbox_wbeditorreset(kq_twbeditordesign* design);
// Frees the controls; the count becomes 0.
void kq_winbox_wbeditorfreeressources(kq_twbeditordesign* design);
// Appends a control (a copy of model, or a zeroed record for null): its index.
int kq_winbox_wbeditoraddressource(kq_twbeditordesign* design, const kq_twbeditorressource* model);
void kq_winbox_wbeditordeleteressource(kq_twbeditordesign* design, int index);

// The type's entry of the type list; "" above 16.
const char* kq_winbox_wbeditortypename(uint32_t type);
// The creator's name; null above 16.
const char* kq_winbox_wbeditorcreatorname(uint32_t type);
// Whether the type passes the field to its creator (name and text always go).
bool kq_winbox_wbeditoruses(uint32_t type, int field);
// Empty used fields take their defaults, unused ones are emptied (the text is never emptied and a
// simple button's bitmap is left alone).
void kq_winbox_wbeditornormalise(kq_twbeditorressource* control);

// The whole file (resource, C and script sections) written over the name through a whole-file
// save: 0, or -1 with the old file left whole and a console line naming the file.
int kq_winbox_wbeditorsave(const kq_twbeditordesign* design, const char* name);
// Reads the resource section into the design, whose controls the caller has freed; stops quietly
// at the end of the file. -1 when the file cannot be opened or holds no "wbeditor_start", else 0.
int kq_winbox_wbeditorload(const char* name, kq_twbeditordesign* design);
// The resource section, then the two generated sections, appended line by line.
void kq_winbox_wbeditorressourcesection(const kq_twbeditordesign* design, std::string& out);
void kq_winbox_wbeditorcsection(const kq_twbeditordesign* design, std::string& out);
void kq_winbox_wbeditorscriptsection(const kq_twbeditordesign* design, std::string& out);
// The names the generated source gives the window flags, the flagless value first; the standard
// script header defines them, so that the script section compiles as generated.
struct kq_twbeditorflagname {
    uint32_t value;
    const char* name;
};
std::span<const kq_twbeditorflagname> kq_winbox_wbeditorflagnames();

// The preview's scratch bindings: every call of the preview resets them.
struct kq_twbeditorscratch {
    char text[KQ_WBEDITOR_TEXTSIZE];
    int32_t value;
    int32_t alpha, red, green, blue;
    int32_t minimum, maximum, scrollvalue, inertia;
};

// Kills the window in the slot, clears the screen, builds the design as a real window centred on
// the screen, draws it and every control's handle; the caller presents.
void kq_winbox_windoweditordisplay(int count, kq_twbeditorressource* controls, kq_twbwindow** window,
                                   const char* title, int sizex, int sizey, const char* menuname, int flags,
                                   char* text, int32_t* value, int32_t* alpha, int32_t* red, int32_t* green,
                                   int32_t* blue, int32_t* minimum, int32_t* maximum, int32_t* scrollvalue,
                                   int32_t* inertia);
// The handle of a control: the screen position of the window's first control of that name
// (case ignored), (0, 0) without one.
void kq_winbox_wbeditorhandle(kq_twbwindow* window, const kq_twbeditorressource* control, int* x, int* y);
// The last control whose handle square holds the point, or -1.
int kq_winbox_wbeditorhit(kq_twbwindow* window, const kq_twbeditordesign* design, int x, int y);

// The editor's modal loop; returns once Exit is confirmed.
void kq_winbox_windoweditor();
