// The paint program's whole-picture operations: new picture, sizes, the picture files, scrolling
// the view, shifting the content around and the media viewer.
#include <algorithm>
#include <cstdint>

#include "engine/assettools/kq_quill_internal.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_file.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_joystick.h"
#include "engine/kernel/kq_keyboard.h"
#include "engine/kernel/kq_mouse.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/sound/kq_videostream.h"
#include "engine/toolkit/kq_savedwork.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_file.h"
#include "engine/toolkit/kq_winbox_select.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

constexpr char quill_loadlist[] = "qlx,qly,tga,bmp,dds,gif,iff,lbm,pcx,txc";
constexpr char quill_savelist[] = "qlx,qly,txc,tga,gif";
// Limits each side typed in quill_asksize; at 32 bits a pixel the largest picture, 8192 by 8192,
// takes 256 MB.
constexpr int quill_maxbitmapsize = 8192;
constexpr int quill_nbcrunchlevel = 11;
constexpr int quill_defaultcrunchlevel = 5;

// What the program's picture was when last loaded or saved.
kq_tsavedwork quill_saved;

// A print of what a save stores: the picture's size, depth, name, palette and pixels.
int32_t quill_print(kq_tbitmap* picture)
{
    // The shape is hashed along with the pixels because the bytes alone don't fix it: a 4 by 2 and
    // a 2 by 4 picture of one colour hold the same data.
    const int32_t header[] = {kq_bitmap_getsizex(picture), kq_bitmap_getsizey(picture), kq_bitmap_getbitpixel(picture)};
    const char* name = kq_bitmap_getname(picture);
    return kq_savedwork_print({{header, sizeof header},
                               {name, kq_str_getsize(name)},
                               {kq_bitmap_getptrpalette(picture), KQ_BITMAP_PALETTESIZE},
                               {kq_bitmap_getpicture(picture), kq_bitmap_getsize(picture)}});
}

// A picture that still bears the name a new one gets, or none, takes its file's: the name the
// engine gives a picture made from a path.
void quill_nameafterfile(kq_tbitmap* picture, const char* path)
{
    const char* name = kq_bitmap_getname(picture);
    // A name given on purpose is kept. An empty name is tested first, then the default one.
    if (name[0] != '\0' && kq_str_cmp(name, KQ_QUILL_NEWNAME) != 0) return;
    char stem[KQ_STR_BUFFERSIZE];
    kq_str_getfilename(stem, path);
    kq_bitmap_setname(picture, stem);
}

// Asks the three values of a new size and depth, each starting from the value given.
void quill_asksize(int32_t* sizex, int32_t* sizey, int32_t* bits)
{
    kq_winbox_modify("Bitmap size x", sizex, 1, quill_maxbitmapsize, -1, -1);
    kq_winbox_modify("Bitmap size y", sizey, 1, quill_maxbitmapsize, -1, -1);
    kq_winbox_modify("Bitmap bit per pixel", bits, 8, 32, -1, -1);
}

// Crops (or resamples) the picture to the size asked, then converts it to the depth asked.
void quill_resize(int32_t bits, bool resample)
{
    // Works in place on the program's picture, so the pointer to it stays as it was. Both sizes
    // start from the present ones and only the depth comes from the caller: 24 for a new picture,
    // the current depth otherwise. Callers record the undo step first, since nothing here does.
    kq_tbitmap* picture = ptr_tquill.picture;
    int32_t sizex = kq_bitmap_getsizex(picture);
    int32_t sizey = kq_bitmap_getsizey(picture);
    quill_asksize(&sizex, &sizey, &bits);
    if (resample)
        kq_bitmap_changesize(picture, sizex, sizey);
    else
        kq_bitmap_setsize(picture, sizex, sizey);
    // Converting comes last, so the crop or resampling above still works at the old depth.
    kq_bitmap_convert(picture, bits);
}

// A qlx file stores the picture packed at the level chosen (the engine's own when cancelled); other
// formats store it as it is. 0 once written.
int quill_store(kq_tbitmap* picture, const char* path)
{
    char extension[KQ_STR_BUFFERSIZE];
    kq_str_getfileextension(extension, path);
    if (kq_str_cmpcase(extension, "qlx") != 0) return kq_bitmap_saveall(picture, path);
    // Offers levels 0 to 10. Each entry carries its level as its value, so the list's answer can
    // be used as the level without a lookup; entry 5 reads "Crunch level 5 (default)".
    for (int level = 0; level < quill_nbcrunchlevel; ++level) {
        char entry[KQ_STR_BUFFERSIZE] = "Crunch level ";
        kq_str_appenddec(entry, level);
        if (level == quill_defaultcrunchlevel) kq_str_append(entry, " (default)");
        kq_winbox_addselect(level, entry, 0);
    }
    const int chosen = kq_winbox_listselect(nullptr, nullptr, -1, -1, 0);
    // The packing is done on a copy, so the picture being edited stays unpacked and the print
    // taken after the save still describes the pixels on the canvas.
    kq_tbitmap* packed = kq_bitmap_copy(picture);
    // Level 0 is a real choice, so only a negative answer falls back to the engine's level.
    kq_bitmap_crunch(packed, chosen >= 0 ? chosen : kq_sys_getpack());
    const int written = kq_bitmap_saveall(packed, path);
    kq_bitmap_free(packed);
    return written;
}

// The program's picture written is its file's content from then on.
void quill_write(kq_tbitmap* picture, const char* path)
{
    // kq_quill_marksaved takes its print from the program's picture whatever was written, so
    // another picture saved through here must not reach it. A failed write doesn't either, and the
    // picture goes on counting as unsaved.
    if (quill_store(picture, path) == 0 && picture == ptr_tquill.picture) kq_quill_marksaved(path);
}

// One frame of a drag loop: the canvas and the pointer; false once nobody answers.
bool quill_dragframe(const char* name)
{
    kq_quill_display();
    return kq_winbox_waitframe(name, kq_winbox_pointerframe()) != 0;
}

// Drag loops start once the press that chose them is over.
bool quill_waitleftup(const char* name)
{
    // Without this wait, the movement made while the button is still down from choosing the tool
    // would already count as dragging.
    while (kq_mouse_getleftbutton() != 0)
        if (!kq_winbox_waitframe(name, kq_winbox_pointerframe())) return false;
    return true;
}

// Moves the working copy's columns (rows) by delta with wrap-around, then copies it back.
void quill_shiftaxis(kq_tbitmap* work, int delta, bool columns)
{
    // Reads from the picture and draws into the working copy, because strips moved within one
    // bitmap could overwrite columns not yet read. The caller keeps delta smaller than the size
    // either way.
    kq_tbitmap* picture = ptr_tquill.picture;
    const int size = columns ? kq_bitmap_getsizex(picture) : kq_bitmap_getsizey(picture);
    const int across = columns ? kq_bitmap_getsizey(picture) : kq_bitmap_getsizex(picture);
    // Source start, destination start and length of the two strips.
    const int moved = delta > 0 ? size - delta : size + delta;
    // With size 10 and delta 3, columns 0 to 6 go to 3 to 9 and columns 7 to 9 wrap to 0 to 2.
    // With delta -3, columns 3 to 9 go to 0 to 6 and columns 0 to 2 wrap to 7 to 9.
    const int strips[2][3] = {{delta > 0 ? 0 : -delta, delta > 0 ? delta : 0, moved},
                              {delta > 0 ? moved : 0, delta > 0 ? 0 : moved, size - moved}};
    for (const auto& s : strips) {
        // A delta of 0 leaves the wrapped strip empty.
        if (s[2] <= 0) continue;
        if (columns)
            kq_bitmap_drawbitmapblock(work, s[1], 0, s[0], 0, s[2], across, picture, 0, 255, 255, 255, 255);
        else
            kq_bitmap_drawbitmapblock(work, 0, s[1], 0, s[0], across, s[2], picture, 0, 255, 255, 255, 255);
    }
    // The next axis, or the next frame, reads the picture again, so it has to hold this result by
    // then.
    kq_bitmap_drawbitmap(picture, 0, 0, work, 0, 255, 255, 255, 255);
}

void quill_viewvideo(const char* path, int flags)
{
    // True while a key or button is held, among them the left button whose click on "View" led
    // here. The video starts only after they are let go.
    auto held = [] {
        const int key = kq_keyboard_inkey();
        return key == 27 || key == 32 || key == 13 || kq_keyboard_getkey(27) || kq_keyboard_getkey(32) ||
               kq_keyboard_getkey(13) || kq_joystick_getbutton(0, 0) || kq_joystick_getbutton(0, 1) ||
               kq_mouse_getleftbutton() || kq_mouse_getrightbutton();
    };
    // Each try presents a frame and reads the input again.
    while (held())
        if (!kq_winbox_waitframe("Media viewer", kq_winbox_pointerframe())) break;
    // Also reached when the wait above is broken off.
    kq_quill_showvideo(path, flags);
}

void quill_viewpicture(const char* path)
{
    kq_tbitmap* picture = kq_bitmap_load(path);
    if (!picture) {
        kq_winbox_showunloaded("Picture", path);
        return;
    }
    // Stretched to fill the screen whatever its proportions. This is a separately loaded picture,
    // so the one being edited isn't touched.
    kq_bitmap_changesize(picture, kq_screen_getsizex(), kq_screen_getsizey());
    kq_screen_drawbitmap(0, 0, picture, 0, 255, 255, 255, 255);
    kq_winbox_waitclick("Media viewer");
    kq_bitmap_free(picture);
}

// The controls write through the three pointers, so the caller's variables must live until the
// window is killed. Null when the window can't be created; otherwise the caller kills it.
kq_twbwindow* quill_openviewer(char* path, int32_t* flags, int32_t* kind)
{
    constexpr char title[] = "Media viewer";
    kq_tbitmap* picture = kq_winbox_windowcreatebitmap(title, 204, 71, nullptr, kq_winbox_getcolor1(),
                                                       kq_winbox_getcolor2(), kq_winbox_getcolor3());
    kq_twbwindow* w = kq_winbox_windowcreate(title, picture, nullptr, 0, -1, -1);
    if (!w) return nullptr;
    // "Zoomed" and "Normal" share one variable, so choosing one replaces the other. "View as
    // picture" (0) and "View as video" (1) do the same with kind.
    kq_winbox_windowcreatecheckboxressource(w, "Zoomed", "Zoomed", 5, 15, KQ_VIDEOPLAYER_SCALE, 0, flags, 0);
    kq_winbox_windowcreatecheckboxressource(w, "Normal", "Normal", 5, 5, 0, 0, flags, 0);
    kq_winbox_windowcreatecharinputressource(w, "File", "File", 33, 38, 36, path, 0);
    // kq_quill_viewpict finds the "Select", "View" and "Cancel" buttons by these strings, so a
    // rename must be made in both places.
    kq_winbox_windowcreatebuttonressource(w, "Select", "Select", nullptr, 2, 37, 0, 0, 0);
    kq_winbox_windowcreatecheckboxressource(w, "View as picture", "View as picture", 125, 5, 0, 0, kind, 0);
    kq_winbox_windowcreatecheckboxressource(w, "View as video", "View as video", 125, 15, 1, 0, kind, 0);
    kq_winbox_windowcreategroupboxressource(w, "Groupbox1", "", 2, 2, 197, 21, 0);
    kq_winbox_windowcreatelineressource(w, "Line0", "", 2, 30, 202, 0);
    kq_winbox_windowcreatelineressource(w, "Line1", "", 2, 52, 202, 0);
    kq_winbox_windowcreatebuttonressource(w, "View", "View", nullptr, 2, 59, 0, 0, 0);
    kq_winbox_windowcreatebuttonressource(w, "Cancel", "Cancel", nullptr, 174, 59, 0, 0, 0);
    return w;
}

} // namespace

void kq_quill_forgetsaved() { quill_saved = {}; }

// The print comes from ptr_tquill.picture, so a freshly loaded picture must be put there before
// this is called.
void kq_quill_marksaved(const char* file) { quill_saved.mark(file, quill_print(ptr_tquill.picture)); }

// Compares content rather than keeping a changed flag, which means reading all the pixels on each
// call. Without a window the answer is false and the picture isn't read.
bool kq_quill_isunsaved()
{
    return ptr_tquill.window != nullptr && quill_saved.differs(ptr_tquill.filename, quill_print(ptr_tquill.picture));
}

// Starts from the built-in extensions and adds what each plugin callback of the given name
// reports: "qlx,qly" and a plugin answering "abc" give "qlx,qly,abc". The callers pass a list of
// KQ_STR_BUFFERSIZE bytes.
void kq_quill_extensionlist(char* list, const char* base, const char* callback)
{
    kq_str_copy(list, base);
    char name[KQ_STR_BUFFERSIZE];
    kq_tpluginfunction function = nullptr;
    kq_tplugincallback* entry = kq_plugin_callbackgetindexedfunction(0, name, &function);
    const int count = kq_plugin_callbackgetnbfunction();
    // The walk ends at the count or at a null entry, whichever comes first, so having no callbacks
    // leaves the base list alone.
    for (int i = 0; i < count && entry; ++i) {
        if (kq_str_cmpcase(name, callback) == 0) {
            // Emptied for each callback, so one plugin's answer can't be taken for the next one's.
            char extension[KQ_STR_BUFFERSIZE] = "";
            kq_plugin_callbacksetvoidparameter(0, nullptr);
            // The callback answers by writing into this buffer, so the parameter is set before the
            // call.
            kq_plugin_callbacksetvoidparameter(1, extension);
            kq_plugin_callbackrunvoidfunction(entry);
            // Ends the text within the buffer however much of it the plugin filled, before the
            // append reads it.
            extension[KQ_STR_MAXLENGTH] = '\0';
            kq_str_append(list, ",");
            kq_str_append(list, extension);
        }
        // Runs for entries of other names too, since it also refills the name that the next turn
        // compares.
        entry = kq_plugin_callbackgetnextfunction(entry, name, &function);
    }
}

void kq_quill_newpicture()
{
    // Must come before the old picture is freed below.
    kq_quill_recordundo();
    // With no file name, the next kq_quill_save asks for one instead of writing over the previous
    // picture's file.
    ptr_tquill.filename[0] = '\0';
    kq_bitmap_free(ptr_tquill.picture);
    ptr_tquill.picture = kq_quill_newscreenpicture();
    quill_resize(24, false);
}

void kq_quill_setsize()
{
    kq_quill_recordundo();
    quill_resize(kq_bitmap_getbitpixel(ptr_tquill.picture), false);
}

void kq_quill_changesize()
{
    kq_quill_recordundo();
    quill_resize(kq_bitmap_getbitpixel(ptr_tquill.picture), true);
}

void kq_quill_pickpicture(char* path)
{
    char list[KQ_STR_BUFFERSIZE];
    kq_quill_extensionlist(list, quill_loadlist, "kq_bitmap_extensionload");
    // An empty path is how callers recognise a cancelled choice, so nothing left in the buffer may
    // show through.
    path[0] = '\0';
    kq_winbox_fileselect("Load picture", list, path, -1, -1);
}

// Returns the picture without installing it: putting it in place of the program's picture and
// marking it saved are left to the caller. After a failed load the old file name still stands.
kq_tbitmap* kq_quill_readpicture(const char* path)
{
    kq_tbitmap* picture = kq_bitmap_loadall(path);
    if (picture == nullptr) {
        kq_winbox_showunloaded("Picture", path);
        return nullptr;
    }
    kq_str_copy(ptr_tquill.filename, path);
    // The name is part of the print, so it has to be settled before the picture is marked saved.
    quill_nameafterfile(picture, path);
    return picture;
}

// Null means either cancelled or unreadable; only the second has shown a message.
kq_tbitmap* kq_quill_load()
{
    char path[KQ_STR_BUFFERSIZE];
    kq_quill_pickpicture(path);
    return path[0] != '\0' ? kq_quill_readpicture(path) : nullptr;
}

void kq_quill_saveas(kq_tbitmap* picture)
{
    if (!picture) return;
    char list[KQ_STR_BUFFERSIZE];
    kq_quill_extensionlist(list, quill_savelist, "kq_bitmap_extensionsave");
    char path[KQ_STR_BUFFERSIZE] = "";
    kq_winbox_fileselect("Save picture", list, path, -1, -1);
    // Cancelling leaves the current file name as it was.
    if (path[0] == '\0') return;
    kq_str_copy(ptr_tquill.filename, path);
    // Done before the write so that the file stores the new name.
    quill_nameafterfile(picture, path);
    // A file chosen over another keeps the other as a backup, as a save over the same file does.
    if (kq_winbox_backup(path)) quill_write(picture, path);
}

void kq_quill_save(kq_tbitmap* picture)
{
    if (!picture) return;
    // A file that has vanished or is empty counts as no file, and the user is asked where to save.
    if (ptr_tquill.filename[0] == '\0' || kq_file_getsize(ptr_tquill.filename) <= 0) {
        kq_quill_saveas(picture);
        return;
    }
    // When the backup step answers false nothing is written, and the picture isn't marked saved.
    if (kq_winbox_backup(ptr_tquill.filename)) quill_write(picture, ptr_tquill.filename);
}

// Moves only the view, so no undo step is recorded.
void kq_quill_shiftview()
{
    constexpr char name[] = "Shift view";
    if (!quill_waitleftup(name)) return;
    while (quill_dragframe(name)) {
        if (kq_mouse_getleftbutton() != 0) {
            // Subtracting makes the content follow the hand: dragging 5 to the right takes viewx
            // from 20 to 15.
            ptr_tquill.viewx -= kq_mouse_getdeltax();
            ptr_tquill.viewy -= kq_mouse_getdeltay();
        } else if (kq_mouse_getrightbutton() == 1) {
            return;
        }
    }
}

void kq_quill_shiftpicturestep(kq_tbitmap* work, int dx, int dy)
{
    // The row pass works on the picture already shifted by columns, so a diagonal movement needs
    // no case of its own.
    if (dx != 0) quill_shiftaxis(work, dx, true);
    if (dy != 0) quill_shiftaxis(work, dy, false);
}

// For a size of 100, a movement of 250 becomes 99 and -250 becomes -99; a size of 1 allows only 0.
// The size must be at least 1, or the bounds given to std::clamp would cross.
int kq_quill_clampshift(int delta, int size) { return std::clamp(delta, -(size - 1), size - 1); }

void kq_quill_shiftpicture()
{
    constexpr char name[] = "Shift picture";
    // Recorded once, before the loop, so undoing takes back the whole run and not one frame of it.
    kq_quill_recordundo();
    if (!quill_waitleftup(name)) return;
    // One copy serves the entire run, as shifting changes neither size nor depth.
    kq_tbitmap* work = kq_bitmap_copy(ptr_tquill.picture);
    if (!work) return;
    while (quill_dragframe(name)) {
        if (kq_mouse_getleftbutton() != 0) {
            const int dx = kq_quill_clampshift(kq_mouse_getdeltax(), kq_bitmap_getsizex(ptr_tquill.picture));
            const int dy = kq_quill_clampshift(kq_mouse_getdeltay(), kq_bitmap_getsizey(ptr_tquill.picture));
            // Puts the limited movement back into the mouse state, so that a later reader of it
            // gets the distance the picture really moved.
            kq_mouse_setdeltax(dx);
            kq_mouse_setdeltay(dy);
            kq_quill_shiftpicturestep(work, dx, dy);
        } else if (kq_mouse_getrightbutton() == 1) {
            // Leaves the loop instead of returning, so the working copy is freed below.
            break;
        }
    }
    kq_bitmap_free(work);
}

void kq_quill_viewpict()
{
    char path[KQ_STR_BUFFERSIZE] = "";
    int32_t flags = 0;
    int32_t kind = 0;
    kq_twbwindow* w = quill_openviewer(path, &flags, &kind);
    if (!w) return;
    for (;;) {
        // The tests act on what the previous turn's kq_winbox_windowtest gathered; the window is
        // then drawn and tested again for the next turn.
        if (kq_winbox_windowtestressource(w, "Select"))
            kq_winbox_fileselect("Select bitmap file", "vid,qlx,qly,tga,iff,pcx,bmp,dds,*", path, -1, -1);
        // "View" does nothing until a file is named, by "Select" or by typing. The window stays
        // open after a viewing, so several files can be looked at in turn.
        if (kq_winbox_windowtestressource(w, "View") && path[0] != '\0') {
            if (kind == 1)
                quill_viewvideo(path, flags);
            else
                quill_viewpicture(path);
        }
        if (kq_winbox_windowtestressource(w, "Cancel")) break;
        kq_winbox_windowdisplay(w);
        int32_t x = 0, y = 0;
        if (kq_winbox_windowtest(w, &x, &y) == -1) break;
    }
    kq_winbox_windowkill(w);
}
