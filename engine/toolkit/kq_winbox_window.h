// The toolkit's menus, framed windows and window controls.
//
// Menus: titles with entry names, built by name; an entry's code is (title index << 8) + entry
// index + 1, title index << 8 names the title itself and -1 nothing. The same menu serves as the
// screen's top bar, as a window's bar and as a pop-up list.
//
// Windows: a frame (header, borders, bottom) around a content picture that holds the static look of
// its controls, with the screen pixels under the frame kept aside so that moving and killing put
// them back. Positions are screen pixels of the frame's corner; drawing into a window takes content
// pixels. Stacked windows come back right when killed in reverse order of creation.
//
// Controls: named elements of a window bound to the caller's variables, which must outlive the
// window. Creators take 2-pixel units; everything stored is in content pixels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/toolkit/kq_winbox.h"

constexpr int KQ_WINBOX_NAMESIZE = 512;
// Titles are cut to this many characters; it is also the separator's length.
constexpr int KQ_WINBOX_MENUTITLELENGTH = 14;
constexpr char KQ_WINBOX_MENUSEPARATOR[] = "--------------";
// Menu bars are laid out in font 2's cells: a title centred in a slot of seven cells, slots three
// pixels apart.
constexpr int KQ_WINBOX_MENUFONT = 2;
constexpr int KQ_WINBOX_MENUSLOTCELLS = 7;
constexpr int KQ_WINBOX_MENUSLOTGAP = 3;

struct kq_twinboxmenutitle {
    char title[KQ_WINBOX_NAMESIZE];
    int32_t nbentry;
    char** entry; // each name its own allocation of its length + 1
};
static_assert(offsetof(kq_twinboxmenutitle, title) == 0);

struct kq_twinboxmenu {
    int32_t nbtitle;
    kq_twinboxmenutitle* title;
};

// Window flags.
constexpr uint32_t KQ_WINBOX_NOHEADER = 1;
constexpr uint32_t KQ_WINBOX_LOCKPOSX = 2;
constexpr uint32_t KQ_WINBOX_LOCKPOSY = 4;

// Control kinds.
enum : int32_t {
    KQ_WINBOX_RESTEXT,
    KQ_WINBOX_RESCHECKBOX,
    KQ_WINBOX_RESINVCHECKBOX,
    KQ_WINBOX_RESBUTTON,
    KQ_WINBOX_RESINVISIBLEBUTTON,
    KQ_WINBOX_RESINPUT,
    KQ_WINBOX_RESLINE,
    KQ_WINBOX_RESCOLOR,
    KQ_WINBOX_RESBOX,
    KQ_WINBOX_RESBLACKBOX,
    KQ_WINBOX_RESWHITEBOX,
    KQ_WINBOX_RESGROUPBOX,
    KQ_WINBOX_RESHSCROLLER,
    KQ_WINBOX_RESVSCROLLER,
    KQ_WINBOX_RESSIMPLEBUTTON,
    KQ_WINBOX_RESPASSWORD,
    KQ_WINBOX_NBRESKIND
};

struct kq_twbressource {
    int32_t kind;
    int32_t activated; // the last press the event loop tested lay on the control
    char name[KQ_WINBOX_NAMESIZE];
    char text[KQ_WINBOX_NAMESIZE];
    kq_tbitmap* picture; // buttons: the caller's, not owned
    int32_t x, y, sizex, sizey;
    int32_t minimum, maximum;                // integer input: its range; text inputs: 0 and the editable length
    int32_t *minimumpointer, *maximumpointer; // scrollers: the range, read at every use
    uint32_t mask;                           // check boxes: bit mask, 0 in compare mode
    int32_t compare;                         // check boxes: the checked value in compare mode; scrollers: the step
    int32_t* value;
    char* buffer;
    int32_t* inertia; // scrollers: the target position presses set
    int32_t *alpha, *red, *green, *blue;
    int32_t shortcut; // kept, never read by the toolkit
};

struct kq_twbwindow {
    char title[KQ_WINBOX_NAMESIZE];
    uint32_t flags;
    int32_t x, y;
    int32_t borderwidth, headerheight;
    int32_t contentwidth, contentheight;
    kq_twinboxmenu* menu;
    int32_t nbressource;
    kq_twbressource* ressource;
    kq_tbitmap* picture;
    // The screen under the frame: backgroundsizex x backgroundsizey pixels, sized at creation.
    uint16_t* background;
    int32_t backgroundsizex, backgroundsizey;
};
static_assert(offsetof(kq_twbwindow, title) == 0);

// Menus. Null menus are ignored.
kq_twinboxmenu* kq_winbox_createmenu();
void kq_winbox_freemenu(kq_twinboxmenu* menu);
void kq_winbox_addmenu(kq_twinboxmenu* menu, const char* title, const char* entry);
int kq_winbox_getmenu(kq_twinboxmenu* menu, const char* title, const char* entry);
// The screen's top bar: drawn, and a click on it handled (the entry code or -1).
void kq_winbox_drawmenu(kq_twinboxmenu* menu);
int kq_winbox_menudynamic(kq_twinboxmenu* menu);
int kq_winbox_menu(kq_twinboxmenu* menu);
// The same poll, also ended, answering -1, once `interrupt` answers non-zero (the desktop's screen
// asked for another size).
int kq_winbox_menuuntil(kq_twinboxmenu* menu, int (*interrupt)());
// A title's drop-down at x, y: drawn, or modal with the 1-based entry clicked (0 for none).
void kq_winbox_drawsubmenu(kq_twinboxmenutitle* title, int x, int y);
int kq_winbox_rollsubmenu(kq_twinboxmenutitle* title, int x, int y);
int kq_winbox_rollmenu(kq_twinboxmenu* menu, int code, int x, int y);
int kq_winbox_rollchildmenu(kq_twinboxmenu* menu, int code, kq_twinboxmenu* child, int childcode);
// Bar layout with font 2: titles per page for a bar of that width, and the left edge of slot s.
int kq_winbox_menutitlesperpage(int width);
int kq_winbox_menuslotx(int slot);

// Windows. Every operation ignores a null window.
kq_tbitmap* kq_winbox_windowcreatebitmap(const char* name, int sizex, int sizey, kq_twinboxmenu* menu, int dark,
                                         int fill, int light);
// Owns the picture and the menu from here on, also when it refuses them.
kq_twbwindow* kq_winbox_windowcreate(const char* title, kq_tbitmap* picture, kq_twinboxmenu* menu, int flags, int x,
                                     int y);
void kq_winbox_windowdisplay(kq_twbwindow* window);
// The window's menu titles on its bar, first to last - 1, from the bar's page (none without font 2,
// whose cells lay the bar out).
void kq_winbox_windowgetmenutitles(kq_twbwindow* window, int* first, int* last);
void kq_winbox_windowrefresh(kq_twbwindow* window);
void kq_winbox_windowsetpos(kq_twbwindow* window, int x, int y);
void kq_winbox_windowkill(kq_twbwindow* window);
int kq_winbox_windowgetposx(kq_twbwindow* window);
int kq_winbox_windowgetposy(kq_twbwindow* window);
int kq_winbox_windowgetheadsizex(kq_twbwindow* window);
int kq_winbox_windowgetheadsizey(kq_twbwindow* window);
int kq_winbox_windowgetuserposx(kq_twbwindow* window);
int kq_winbox_windowgetuserposy(kq_twbwindow* window);
// Drawing in content pixels.
void kq_winbox_windowdrawbox(kq_twbwindow* window, int x, int y, int sizex, int sizey, int a, int r, int g, int b,
                             int mode, int fa, int fr, int fg, int fb);
void kq_winbox_windowdrawbitmapblock(kq_twbwindow* window, int x, int y, int sx, int sy, int sizex, int sizey,
                                     kq_tbitmap* picture, int mode);
void kq_winbox_windowdrawbitmap(kq_twbwindow* window, int x, int y, kq_tbitmap* picture, int mode);
void kq_winbox_windowdrawpixel(kq_twbwindow* window, int x, int y, int a, int r, int g, int b, int mode, int fa,
                               int fr, int fg, int fb);
void kq_winbox_windowdrawline(kq_twbwindow* window, float x1, float y1, float x2, float y2, int a, int r, int g,
                              int b, int mode, int fa, int fr, int fg, int fb);
void kq_winbox_windowgetpixel(kq_twbwindow* window, int x, int y, int32_t* r, int32_t* g, int32_t* b);
void kq_winbox_windowprint(kq_twbwindow* window, const char* text, int x, int y, int n, int color);
void kq_winbox_windowprintpassword(kq_twbwindow* window, const char* text, int x, int y, int n, int color);
void kq_winbox_windowinput(kq_twbwindow* window, char* text, int visible, int x, int y, int background, int n,
                           int color);
void kq_winbox_windowinputpassword(kq_twbwindow* window, char* text, int visible, int x, int y, int background,
                                   int n, int color);
// Either line at content pixel (x, y), answering as kq_winbox_inputline does.
bool kq_winbox_windowinputline(kq_twbwindow* window, char* text, int visible, int x, int y, int background, int n,
                               int color, bool password);

// The window event loop: a pointer press turned into a window action. -1 when the toolkit is
// off, the window was closed or nobody answered; 0 with (-2, -2) after a drag; the menu bar's
// (title << 8) + entry with (-1, -1); 0 with the content pixel of a press on the content, its
// controls activated; otherwise 0 with (-1, -1). The blocking test waits for a press; the one-pass
// test looks once, leaves integer inputs unclamped and lets scrollers follow their target.
int kq_winbox_windowtest(kq_twbwindow* window, int32_t* x, int32_t* y);
int kq_winbox_windowtestdynamic(kq_twbwindow* window, int32_t* x, int32_t* y);
// The named text control takes the keys typed from now on, as a press on it gives them: its line
// opens and the control is activated, so that what is typed as a dialog opens lands in its field.
// A press that ends the typing is answered as the blocking test answers it, and so is the result
// (-1 for a close); 0 when a key ended it, or for no text control of that name.
int kq_winbox_windowfocusressource(kq_twbwindow* window, const char* name);

// Controls. A creator whose window or arguments are refused adds nothing.
void kq_winbox_windowcreatetextressource(kq_twbwindow* window, const char* name, const char* text, int x, int y,
                                         int shortcut);
void kq_winbox_windowcreatecheckboxressource(kq_twbwindow* window, const char* name, const char* text, int x, int y,
                                             uint32_t mask, int compare, int32_t* value, int shortcut);
void kq_winbox_windowcreateinvcheckboxressource(kq_twbwindow* window, const char* name, const char* text, int x,
                                                int y, uint32_t mask, int compare, int32_t* value, int shortcut);
void kq_winbox_windowcreatebuttonressource(kq_twbwindow* window, const char* name, const char* text,
                                           kq_tbitmap* picture, int x, int y, int sizex, int sizey, int shortcut);
void kq_winbox_windowcreateinvisiblebuttonressource(kq_twbwindow* window, const char* name, const char* text,
                                                    kq_tbitmap* picture, int x, int y, int sizex, int sizey,
                                                    int shortcut);
void kq_winbox_windowcreateintinputressource(kq_twbwindow* window, const char* name, const char* text, int x, int y,
                                             int width, int minimum, int maximum, int32_t* value, int shortcut);
void kq_winbox_windowcreatecharinputressource(kq_twbwindow* window, const char* name, const char* text, int x, int y,
                                              int width, char* buffer, int shortcut);
void kq_winbox_windowcreatecharpasswordinputressource(kq_twbwindow* window, const char* name, const char* text,
                                                      int x, int y, int width, char* buffer, int shortcut);
void kq_winbox_windowcreatelineressource(kq_twbwindow* window, const char* name, const char* text, int x, int y,
                                         int length, int shortcut);
void kq_winbox_windowcreatecolorressource(kq_twbwindow* window, const char* name, const char* text, int x, int y,
                                          int32_t* alpha, int32_t* red, int32_t* green, int32_t* blue, int shortcut);
void kq_winbox_windowcreateboxressource(kq_twbwindow* window, const char* name, const char* text, int x, int y,
                                        int sizex, int sizey, int shortcut);
void kq_winbox_windowcreateblackboxressource(kq_twbwindow* window, const char* name, const char* text, int x, int y,
                                             int sizex, int sizey, int shortcut);
void kq_winbox_windowcreatewhiteboxressource(kq_twbwindow* window, const char* name, const char* text, int x, int y,
                                             int sizex, int sizey, int shortcut);
void kq_winbox_windowcreategroupboxressource(kq_twbwindow* window, const char* name, const char* text, int x, int y,
                                             int sizex, int sizey, int shortcut);
void kq_winbox_windowcreatehscrollerressource(kq_twbwindow* window, const char* name, const char* text, int x, int y,
                                              int32_t* minimum, int32_t* maximum, int step, int32_t* value,
                                              int32_t* inertia, int shortcut);
void kq_winbox_windowcreatevscrollerressource(kq_twbwindow* window, const char* name, const char* text, int x, int y,
                                              int32_t* minimum, int32_t* maximum, int step, int32_t* value,
                                              int32_t* inertia, int shortcut);
void kq_winbox_windowcreatesimplebuttonressource(kq_twbwindow* window, const char* name, const char* text, int x,
                                                 int y, int sizex, int sizey, int shortcut);
// Queries by name (case ignored, the first match); 0 for a null window or an unknown name.
int kq_winbox_windowgetposxressource(kq_twbwindow* window, const char* name);
int kq_winbox_windowgetposyressource(kq_twbwindow* window, const char* name);
int kq_winbox_windowgetsizexressource(kq_twbwindow* window, const char* name);
int kq_winbox_windowgetsizeyressource(kq_twbwindow* window, const char* name);
int kq_winbox_windowgetrealposxressource(kq_twbwindow* window, const char* name);
int kq_winbox_windowgetrealposyressource(kq_twbwindow* window, const char* name);
// The activated flag, cleared as it is read.
int kq_winbox_windowtestressource(kq_twbwindow* window, const char* name);

// What the window event loop runs. The live parts of every control, drawn by window display: the
// colour swatches into the content picture before it is shown, so that a swatch shows the colour
// bound at this display, the others over it on the screen.
void kq_winbox_windowpaintswatches(kq_twbwindow* window);
void kq_winbox_windowdrawressources(kq_twbwindow* window);
// The controls' answer to the press at content pixel (x, y): each control under a fresh left press
// (the button read anew for each) is activated and reacts, the others are deactivated. The blocking
// form clamps integer inputs, sets scrollers at once, follows a held scroller thumb and displays
// the window after each reaction; the other leaves scrollers to follow their target at display.
// 1 when an input line was ended by a press of its own: the pass stops there, leaving that press
// for the window test to answer where it lies (a click on "Ok" after typing is the click on "Ok").
int kq_winbox_windowpressressources(kq_twbwindow* window, int x, int y, int blocking);
// The named text control's line opened and the control activated, as a press on it does: 1 when
// the line was ended by a press of its own, which the window answers next; 0 else, or for no text
// control of that name.
int kq_winbox_windoweditressource(kq_twbwindow* window, const char* name);
// One frame's typing into the named text control of a window whose loop goes on meanwhile (its
// line is not opened): the frame's key goes in at the end, Backspace takes the last character, and
// the text is drawn with its cursor over the displayed window. 1 when the key was Enter; 0 else, or
// for no text control of that name.
int kq_winbox_windowtyperessource(kq_twbwindow* window, const char* name);
// A held left button on a scroller's track at content pixel (x, y) sets its target there: 1 when it
// did.
int kq_winbox_ressourcetrack(kq_twbressource* control, int x, int y);
