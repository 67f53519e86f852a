// What the editor's files share: one editor call's state and the operations on it.
#pragma once

#include <cstdint>

#include "engine/toolkit/kq_savedwork.h"
#include "engine/toolkit/kq_winbox_editor.h"
#include "engine/toolkit/kq_winbox_window.h"

constexpr int KQ_WINBOX_EDITORFONT = 1;
// The most characters a line holds.
constexpr int KQ_WINBOX_EDITORLINEMAX = KQ_WINBOX_TEXTSIZE - 1;
// In the key queue: the next two codes are the cursor's new column and line.
constexpr int32_t KQ_WINBOX_EDITORCURSORMARK = 0x10000;

// The engine's key codes the editor acts on.
enum : int {
    KQ_WINBOX_KEYINSERT = 1,
    KQ_WINBOX_KEYHOME = 2,
    KQ_WINBOX_KEYEND = 3,
    KQ_WINBOX_KEYDELETE = 4,
    KQ_WINBOX_KEYBACKSPACE = 8,
    KQ_WINBOX_KEYTAB = 9,
    KQ_WINBOX_KEYENTER = 13,
    KQ_WINBOX_KEYUP = 17,
    KQ_WINBOX_KEYDOWN = 18,
    KQ_WINBOX_KEYLEFT = 19,
    KQ_WINBOX_KEYRIGHT = 20,
    KQ_WINBOX_KEYPAGEUP = 22,
    KQ_WINBOX_KEYPAGEDOWN = 23,
    KQ_WINBOX_KEYESCAPE = 27,
    KQ_WINBOX_KEYF1 = 128,
};

// The menu's commands, in menu order.
enum : int {
    KQ_WINBOX_EDITNEW,
    KQ_WINBOX_EDITSETNAME,
    KQ_WINBOX_EDITLOAD,
    KQ_WINBOX_EDITSAVE,
    KQ_WINBOX_EDITSAVEAS,
    KQ_WINBOX_EDITLOADBUFFER,
    KQ_WINBOX_EDITSAVEBUFFER,
    KQ_WINBOX_EDITOPTIONS,
    KQ_WINBOX_EDITEXIT,
    KQ_WINBOX_EDITBLOCK,
    KQ_WINBOX_EDITCUT,
    KQ_WINBOX_EDITCOPY,
    KQ_WINBOX_EDITPASTE,
    KQ_WINBOX_EDITDELETELINE,
    KQ_WINBOX_EDITSELECTALL,
    KQ_WINBOX_EDITFIND,
    KQ_WINBOX_EDITFINDNEXT,
    KQ_WINBOX_EDITREPLACE,
    KQ_WINBOX_EDITREPLACENEXT,
    KQ_WINBOX_EDITGOTOBEGIN,
    KQ_WINBOX_EDITGOTOEND,
    KQ_WINBOX_EDITGOTOLINE,
    KQ_WINBOX_EDITINDENT,
    KQ_WINBOX_EDITUNINDENT,
    KQ_WINBOX_EDITUPPERCASE,
    KQ_WINBOX_EDITLOWERCASE,
    KQ_WINBOX_EDITCOLOR,
    KQ_WINBOX_EDITRESETCOLOR,
    KQ_WINBOX_EDITSETBITMAP,
    KQ_WINBOX_EDITRESETBITMAP,
    KQ_WINBOX_EDITSETPASSWORD,
    KQ_WINBOX_EDITENCRYPT,
    KQ_WINBOX_EDITDECRYPT,
    KQ_WINBOX_EDITBITMAPINSERT,
    KQ_WINBOX_EDITBITMAPDELETE,
    KQ_WINBOX_EDITBITMAPEDIT,
    KQ_WINBOX_EDITGOTOFUNCTION,
    KQ_WINBOX_EDITGETTREE,
    KQ_WINBOX_EDITCOMPILE,
    KQ_WINBOX_EDITLINK,
    KQ_WINBOX_EDITRUN,
    KQ_WINBOX_EDITPLUGINLOAD,
    KQ_WINBOX_EDITPLUGINCLOSE,
    KQ_WINBOX_EDITPLUGINLAUNCH,
};

// One editor call. The controls are bound to its fields, so it lives as long as the window.
struct kq_twbeditor {
    kq_twbtexteditor* doc;
    kq_twbwindow* window;
    kq_twinboxmenu* menu;
    int32_t columns, rows, flags;
    int32_t cursorx, cursory;   // column and line
    int32_t targetx, targety;   // where the scrollers glide to
    int32_t vminimum, vmaximum, hminimum, hmaximum;
    int32_t insert;             // 1 insert, 0 overwrite
    int32_t anchorx, anchory;   // the block's other end; line -1: no block
    int32_t blink;              // cursor blink phase, 0 .. 31
    int32_t nbqueue;
    void* queue;                // int32 codes handled before the keyboard
    int32_t left, top;          // screen pixel of the text area's first cell
    int32_t result;
    bool done;
    bool placed;                // a command placed the cursor this frame: pick mode leaves it there
    char status[KQ_WINBOX_TEXTSIZE];
    char filename[KQ_WINBOX_TEXTSIZE];
    char password[KQ_WINBOX_TEXTSIZE];
    char find[KQ_WINBOX_TEXTSIZE], replace[KQ_WINBOX_TEXTSIZE];
    int32_t wordonly, matchcase;
    int32_t alpha, red, green, blue; // the colour dialog's last choice
    kq_twrittenwork work;            // what the document was when last loaded or saved
};

inline bool kq_winbox_editorreadonly(const kq_twbeditor& e) { return (e.flags & KQ_WINBOX_EDITORREADONLY) != 0; }
inline bool kq_winbox_editorpick(const kq_twbeditor& e) { return (e.flags & KQ_WINBOX_EDITORPICK) != 0; }

// Lines, through the document's operations: the text ("" for a bad index) and its length.
const char* kq_winbox_editorgetline(const kq_twbeditor& e, int line);
int kq_winbox_editorgetlinesize(const kq_twbeditor& e, int line);
// Moves the cursor, its scroller targets with it.
void kq_winbox_editorsetcursor(kq_twbeditor& e, int column, int line);
void kq_winbox_editorpushkey(kq_twbeditor& e, int32_t code);

// The block: whether one is marked and not empty, and its ends in reading order.
bool kq_winbox_editorhasblock(const kq_twbeditor& e);
void kq_winbox_editorgetblock(const kq_twbeditor& e, int* startx, int* starty, int* endx, int* endy);

// The next key: from the queue (cursor marks applied), else the keyboard; 0 without one.
int kq_winbox_editortakekey(kq_twbeditor& e);
// Keys 1 .. 27 of the key map and the printable characters; false for any other code.
bool kq_winbox_editorkey(kq_twbeditor& e, int key);
// The Edit menu.
void kq_winbox_editorblock(kq_twbeditor& e);
void kq_winbox_editorcut(kq_twbeditor& e, bool remove);
void kq_winbox_editorpaste(kq_twbeditor& e);
void kq_winbox_editordeleteline(kq_twbeditor& e);
void kq_winbox_editorselectall(kq_twbeditor& e);
// The clipboard: emptied, and a line appended.
void kq_winbox_editorclearclipboard();
void kq_winbox_editorclip(const char* text);

// The commands of the File, Find, Format, Bitmap, Zad and Plugin menus; those that change the
// document do nothing in a read-only call.
void kq_winbox_editorcommand(kq_twbeditor& e, int command);
// The document written to a file in the file's format ("etx" packed, any other plain text); the file
// holds the scrambled text, the document stays plain.
void kq_winbox_editorwrite(kq_twbeditor& e, const char* path);
// The document as work its file keeps ("Text not saved: notes.txt").
kq_tworkdocument kq_winbox_editordocument(const kq_twbeditor& e);
// Find and Replace with their dialogs, their next-occurrence forms, and the three Gotos.
void kq_winbox_editorfind(kq_twbeditor& e, int command);
// The Format menu (line formats, pictures of lines, scrambling) and the Bitmap menu.
void kq_winbox_editorformat(kq_twbeditor& e, int command);
// The Zad menu (functions, the declaration tree, compile, link, run) and the Plugin menu.
void kq_winbox_editorzad(kq_twbeditor& e, int command);

// The visible lines with their pictures, the cursor line and the block.
void kq_winbox_editordrawlines(kq_twbeditor& e);
