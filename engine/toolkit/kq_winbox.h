// The window toolkit: its state (colours, skin pictures, menu paging, saved volume and directory,
// clipboard), install and uninstall, the five colours, the font printers and the text input lines.
// The font table lives in engine/image/kq_winbox_font.h and the console ring in
// engine/core/kq_console.h. While the logo slot is empty (before install, after uninstall or after
// an install without a logo) the toolkit is off and its operations do nothing.
#pragma once

#include <cstdint>

#include "engine/image/kq_winbox_font.h"

struct kq_tbitmap;
struct kq_tgel;
class kq_trunningwork;

constexpr int KQ_WINBOX_NBCOLOR = 5;
constexpr int KQ_WINBOX_PATHSIZE = 512;
// Icons of the skin's sheet: 24 x 24 pixels, 20 to a row.
constexpr int KQ_WINBOX_ICONSIZE = 24;
constexpr int KQ_WINBOX_ICONSPERROW = 20;

// A colour as packed RGB565 and as channels of 0..255.
struct kq_twinboxcolor {
    int32_t packed;
    int32_t a, r, g, b;
};

// The skin's picture slots, in the order they are loaded and freed.
enum : int {
    KQ_WINBOX_LOGO,
    KQ_WINBOX_WINBACKGROUND,
    KQ_WINBOX_MAINMENU,
    KQ_WINBOX_SUBMENUSELECT,
    KQ_WINBOX_ICONS,
    KQ_WINBOX_WINBUTTON,
    KQ_WINBOX_WINBORDERLEFT,
    KQ_WINBOX_WINBORDERRIGHT,
    KQ_WINBOX_WINBORDERBOTTOM,
    KQ_WINBOX_BUTTON,
    KQ_WINBOX_HSCROLLER,
    KQ_WINBOX_HCURSOR,
    KQ_WINBOX_VSCROLLER,
    KQ_WINBOX_VCURSOR,
    KQ_WINBOX_COLORPICKER,
    KQ_WINBOX_PROGRESSBAR,
    KQ_WINBOX_CHECKBOX,
    KQ_WINBOX_NBSKIN
};

struct kq_twinboxstate {
    kq_twinboxcolor color[KQ_WINBOX_NBCOLOR];
    kq_tbitmap* skin[KQ_WINBOX_NBSKIN];
    kq_tbitmap* cursor;  // the pointer's picture as install handed it over
    int32_t menupage;
    int32_t menutitlesperpage;
    int32_t consoleview; // first console row shown
    char savedvolume[KQ_WINBOX_PATHSIZE];
    char saveddirectory[KQ_WINBOX_PATHSIZE];
    // The text editor's clipboard (an array of lines) and its first visible column and line.
    int32_t nbclipboard;
    void* clipboard;
    int32_t firstcolumn, firstline;
    int32_t fieldeditdepth;
    // Frames presented by toolkit waits since the last input (see kq_winbox_waitframe).
    int32_t idleframes;
    // The console's rows written (kq_console_getrowswritten) at the user's last input: the rows
    // after it are what answered that input, and the dialogs show those alone.
    uint32_t consolemark;
    // A question posted from outside the modal loops (see kq_winbox_postquestion), and whether one
    // is being asked.
    int (*postedquestion)();
    bool asking;
    // The innermost editor running whose document the quit question names (kq_savedwork.h).
    const kq_trunningwork* runningwork;
};

extern kq_twinboxstate ptr_twinbox;

// 0 on success, -1 without the logo picture (the toolkit then stays off).
int kq_winbox_install();
// Frees what install made and makes the saved volume and directory current again; nothing while off.
void kq_winbox_uninstall();
inline bool kq_winbox_ison() { return ptr_twinbox.skin[KQ_WINBOX_LOGO] != nullptr; }

// The RGB565 value of toolkit colour 0 .. 4.
int kq_winbox_getcolor0();
int kq_winbox_getcolor1();
int kq_winbox_getcolor2();
int kq_winbox_getcolor3();
int kq_winbox_getcolor4();
// Channels of an RGB565 value.
inline int kq_winbox_red(int packed) { return (packed >> 8) & 0xF8; }
inline int kq_winbox_green(int packed) { return (packed >> 3) & 0xFC; }
inline int kq_winbox_blue(int packed) { return (packed << 3) & 0xF8; }

// A new 24 x 24 16-bit picture "Icon" cut from the icon sheet; null without one.
kq_tbitmap* kq_winbox_createicon(int icon);

// Syntax colouring codes of the printers: the state at a character.
enum : int {
    KQ_WINBOX_SYNTAXNORMAL = -1,
    KQ_WINBOX_SYNTAXCOMMENT = -2,
    KQ_WINBOX_SYNTAXSTRING = -3,
    KQ_WINBOX_SYNTAXLITERAL = -4,
};
// Extended printing effects.
enum : int {
    KQ_WINBOX_UNDERLINE = 1,
    KQ_WINBOX_BOLD = 2,
    KQ_WINBOX_OUTLINE = 4,
    KQ_WINBOX_SHADOW = 8,
    KQ_WINBOX_EMBOSS = 16,
};

// The syntax state reached before the position, from the normal state.
int kq_winbox_getsyntaxcolorfont(const char* text, int position);
// Prints with the top-left corner at x, y in an RGB565 colour, or -1 .. -4 to colour script source.
void kq_winbox_printfont(const char* text, int x, int y, int n, int color);
// With an effect (colour 2 and 3 of -1: toolkit colours 0 and 3) and an optional underline.
void kq_winbox_printfontextended(const char* text, int x, int y, int n, int color, int color2, int color3,
                                 int flags);
// One star per character.
void kq_winbox_printpasswordfont(const char* text, int x, int y, int n, int color);

// Input lines over a buffer of KQ_WINBOX_TEXTSIZE bytes showing visible + 2 characters. The modal
// forms return on Enter, Escape, a left click or once the toolkit's patience has run out.
void kq_winbox_inputfont(char* text, int visible, int x, int y, int background, int n, int color);
void kq_winbox_inputpasswordfont(char* text, int visible, int x, int y, int background, int n, int color);
// One step of a caller's loop, typing at the end: 1 when Enter was pressed.
int kq_winbox_inputfontdynamic(char* text, int visible, int x, int y, int background, int n, int color);
// The modal forms' line: true when a fresh left press of its own ended it, one that came after the
// line opened, so that the window under the pointer answers that press rather than losing it.
bool kq_winbox_inputline(char* text, int visible, int x, int y, int background, int n, int color, bool password);

// Modal loops end even when nobody answers. A loop calls kq_winbox_waitframe once per frame it
// presented, with whether the user did anything (pointer moved, fresh press, key); while input is
// still to come (a person at the desk, input-script lines still ahead) nothing counts. After
// KQ_WINBOX_PATIENCE idle frames the loop is told to give its neutral answer; after twice that the
// program ends with a report naming the window.
constexpr int KQ_WINBOX_PATIENCE = 600;
// 1 while the loop goes on, 0 once it must give up. A posted question is asked first.
int kq_winbox_waitframe(const char* window, int active);
// A question from outside the modal loops (the host's window closed): asked at the next frame a
// toolkit wait presents, in whatever loop waits then (the desk's, an editor's, a dialog's), so that
// it is answered when it is made. It answers 1 when the loop that waits must give up at once (its
// neutral answer), 0 to let it go on. A question posted while one is asked is dropped: it is
// already on the screen.
void kq_winbox_postquestion(int (*question)());
// Presents one frame with the pointer drawn and reads the input: whether the pointer moved, a
// button was freshly pressed or a key came (returned in *key, 0 without one).
int kq_winbox_waitinput(int* key);
// Draws the pointer and presents the frame, reading the pointer: whether it moved or a button was
// freshly pressed (a modal loop that tests its window after this).
int kq_winbox_pointerframe();
// Presents frames until a pointer button is freshly pressed: 1, or 0 once nobody answered.
int kq_winbox_waitclick(const char* window);

// Registers the toolkit's script names in the program (null: as named callbacks of the registry);
// answers what the last registration did: 0 when the program declared that name, else -1.
int kq_winbox_ginstall(kq_tgel* program);

class kq_winbox {
public:
    static int printconsol(const char* text);
};
