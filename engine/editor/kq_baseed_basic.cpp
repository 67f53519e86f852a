// The project's script modules: the list, their flags and fields, editing in the text editor, the
// property window, import and export of their texts and compiled objects, and the password that
// scrambles their texts.
#include "engine/editor/kq_baseed_basic.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/kq_array.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_texteditor.h"
#include "engine/image/kq_bitmap.h"
#include "engine/toolkit/kq_geltools_internal.h"
#include "engine/toolkit/kq_winbox.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_editor.h"
#include "engine/toolkit/kq_winbox_file.h"
#include "engine/toolkit/kq_winbox_progress.h"
#include "engine/toolkit/kq_winbox_select.h"
#include "engine/toolkit/kq_winbox_window.h"

namespace {

// A module waiting for a compile is listed as its name padded to this column, then "(*)".
constexpr int BASEED_MARKCOLUMN = 59;
constexpr char BASEED_NOTFOUND[] = "Warning, file not found!";

bool baseed_hasflag(const kq_tbaseedbasic& basic, uint32_t flag) { return (basic.flags & flag) != 0; }

// An index outside the list is ignored without a message, so the public setters built on this need
// no range check of their own.
void baseed_setflag(int n, uint32_t flag, bool on)
{
    kq_tbaseedbasic* basic = kq_baseed_basicat(n);
    if (basic == nullptr) return;
    if (on) basic->flags |= flag;
    else basic->flags &= ~flag;
}

// Gives exactly 0 or 1 whatever bit the flag occupies; an index outside the list reads the same as
// a cleared flag.
int baseed_getflag(int n, uint32_t flag)
{
    const kq_tbaseedbasic* basic = kq_baseed_basicat(n);
    return basic != nullptr && baseed_hasflag(*basic, flag) ? 1 : 0;
}

// The member pointer selects level, gexname or location, which all share one array size, so a
// single range check serves the three. The result points into the module itself and callers can
// write through it.
char* baseed_field(int n, char (kq_tbaseedbasic::*field)[KQ_BASEED_NAMESIZE])
{
    kq_tbaseedbasic* basic = kq_baseed_basicat(n);
    return basic != nullptr ? basic->*field : nullptr;
}

void baseed_setfield(int n, char (kq_tbaseedbasic::*field)[KQ_BASEED_NAMESIZE], const char* text)
{
    // Null text is stored as an empty string and longer text is cut to fit. The "%s" keeps percent
    // signs in the text from being taken as format codes.
    if (char* at = baseed_field(n, field)) std::snprintf(at, KQ_BASEED_NAMESIZE, "%s", text != nullptr ? text : "");
}

// Where the module's text lives on disk: its location, else its name.
void baseed_textpath(const kq_tbaseedbasic& basic, char (&path)[KQ_BASEED_NAMESIZE])
{
    // Import, export and autosave all take their path from here, so they agree on one file. With
    // an empty location, a module named "menu" is read from and written to "menu".
    std::snprintf(path, sizeof path, "%s", basic.location[0] != 0 ? basic.location : kq_baseed_basicname(basic));
}

void baseed_printwith(kq_tbaseedprinter print, const char* verb, const char* name)
{
    // Prints a line such as "Importing menu...". The string is gone once the call returns, so a
    // printer must not keep the pointer.
    print((std::string(verb) + " " + name + "...").c_str());
}

void baseed_freeobject(kq_tbaseedbasic& basic)
{
    // The pointer and the size are reset together, because export and the property buttons test
    // the pointer to learn whether the module has an object.
    kq_mem_deallocdebug(basic.object, __FILE__, __LINE__);
    basic.object = nullptr;
    basic.objectsize = 0;
}

// Takes ownership of doc. It must not be the document the module already holds, since that one is
// freed first. The module's name lives in its document, so doc has to carry the name before it
// comes here.
void baseed_replacetext(kq_tbaseedbasic& basic, kq_twbtexteditor* doc)
{
    kq_winbox_texteditorfree(basic.text);
    basic.text = doc;
}

// Takes ownership of bytes, which baseed_freeobject later hands to kq_mem_deallocdebug; they must
// come from an allocator that matches it.
void baseed_takeobject(kq_tbaseedbasic& basic, uint8_t* bytes, int size)
{
    baseed_freeobject(basic);
    basic.object = bytes;
    basic.objectsize = static_cast<uint32_t>(size);
}

// The whole file read into the module's object. A missing file, or one that reads short, leaves the
// object the module had.
void baseed_loadobject(kq_tbaseedbasic& basic, const char* name)
{
    // An empty file counts as missing, so it cannot replace a good object with nothing.
    if (kq_file_getsize(name) <= 0) {
        kq_baseed_basicwarn(BASEED_NOTFOUND);
        return;
    }
    int size = 0;
    uint8_t* bytes = kq_geltools_readfile(name, &size);
    if (bytes == nullptr) {
        kq_baseed_basicwarn("Warning, file not read!");
        return;
    }
    baseed_takeobject(basic, bytes, size);
}

void baseed_warnunsaved(const char* name)
{
    kq_baseed_basicwarn((std::string("Warning, file not saved: ") + name).c_str());
}

// The object replaces the file whole: a failed save is reported and keeps the old file.
void baseed_saveobject(const kq_tbaseedbasic& basic, const char* name)
{
    // Starts out negative so that an open which sets no handle is seen as a failure below.
    int handle = -1;
    kq_file_saveopen(name, &handle);
    // Only a write of the full object size counts; a short write is treated like a failed one.
    const bool written = handle >= 0 && kq_file_write(handle, basic.object, static_cast<int>(basic.objectsize)) ==
                                            static_cast<int>(basic.objectsize);
    // An opened handle is closed even after a short write, with the outcome passed along. Without
    // a handle the close is skipped and only the warning is printed.
    if (handle < 0 || kq_file_saveclose(handle, name, written) != 0) baseed_warnunsaved(name);
}

// The module's text as a text file; false (reported) when it could not be written.
bool baseed_savetext(const kq_tbaseedbasic& basic, const char* path)
{
    // The error variable is shared by the file code, so it is cleared first; otherwise an earlier
    // failure would be blamed on this save.
    kq_file_error = 0;
    kq_winbox_texteditorsavetxt(basic.text, path);
    if (kq_file_error == 0) return true;
    baseed_warnunsaved(path);
    return false;
}

// The text of the file replaces the module's when it differs; the module then waits for a compile.
void baseed_importtext(kq_tbaseedbasic& basic, const char* path, kq_tbaseedprinter print)
{
    baseed_printwith(print, "Importing", kq_baseed_basicname(basic));
    if (kq_file_getsize(path) <= 0) {
        kq_baseed_basicwarn(BASEED_NOTFOUND);
        return;
    }
    kq_twbtexteditor* loaded = kq_winbox_texteditorloadtxt(path);
    // The loaded document takes over the module's name. Without this the module would change its
    // name as soon as the document replaced the old one.
    kq_winbox_texteditorsetname(loaded, kq_baseed_basicname(basic));
    // Only a real difference sets the recompile flag, so importing an unchanged file does not by
    // itself cause a compile.
    if (kq_winbox_texteditorcmp(loaded, basic.text) != 0) {
        kq_winbox_texteditorcrunch(loaded, KQ_BASEED_BASICPACK);
        baseed_replacetext(basic, loaded);
        basic.flags |= KQ_BASEED_BASICRECOMPILE;
    } else {
        // The module keeps its own document, packed again after the comparison, and the loaded one
        // is freed because nothing else holds it.
        kq_winbox_texteditorcrunch(basic.text, KQ_BASEED_BASICPACK);
        kq_winbox_texteditorfree(loaded);
    }
}

// Decides what to write from the two path fields. With neither set, the text goes to a file named
// after the module. With only a gexname, just the object is written. With both, text and object
// each go to their own file. A failed save prints a warning and does not stop the other.
void baseed_export(kq_tbaseedbasic& basic)
{
    if (basic.gexname[0] == 0 || basic.location[0] != 0) {
        baseed_printwith(kq_geltools_print, "Exporting", kq_baseed_basicname(basic));
        char path[KQ_BASEED_NAMESIZE];
        baseed_textpath(basic, path);
        baseed_savetext(basic, path);
    }
    if (basic.gexname[0] != 0 && basic.object != nullptr) {
        baseed_printwith(kq_geltools_print, "Exporting", basic.gexname);
        baseed_saveobject(basic, basic.gexname);
    }
}

// The list entry of a module.
void baseed_listentry(const kq_tbaseedbasic& basic, char (&entry)[KQ_WINBOX_SELECTTEXTSIZE])
{
    std::string text = kq_baseed_basicname(basic);
    if (baseed_hasflag(basic, KQ_BASEED_BASICRECOMPILE)) {
        // A 10-character name is padded to 59 so the marks line up in the list. A 70-character
        // name is longer than the column, so it stays whole and the mark follows it directly.
        text.resize(std::max<size_t>(text.size(), BASEED_MARKCOLUMN), ' ');
        text += "(*)";
    }
    std::snprintf(entry, sizeof entry, "%s", text.c_str());
}

// The index given, or for -1 the module the user picks in the sorted list; -1 for none.
int baseed_pick(int n, const char* title)
{
    // Only -1 opens the list. Another index outside the range, such as -2 or nbbasic, shows
    // nothing and ends as -1 in the check below.
    if (n == -1) {
        for (int i = 0; i < ptr_tbaseed.nbbasic; ++i) {
            char entry[KQ_WINBOX_SELECTTEXTSIZE];
            baseed_listentry(ptr_tbaseed.basic[i], entry);
            // Each entry carries its module index as its id, because the selection result is used
            // as an index into the module array, whatever order the list is shown in.
            kq_winbox_addselect(i, entry, 0);
        }
        int32_t id = 0;
        char typed[KQ_WINBOX_SELECTTEXTSIZE] = {};
        n = kq_winbox_select(title, &id, typed, -1, -1, 1);
        // The entries are released after a cancelled choice as well, so that they do not turn up
        // in the next selection list.
        kq_winbox_freeselect();
    }
    return kq_baseed_basicat(n) != nullptr ? n : -1;
}

// The working copy an edit starts from: the autosaved file when there is one, else the module's text.
kq_twbtexteditor* baseed_workingcopy(const kq_tbaseedbasic& basic)
{
    // Either way the caller gets a document separate from basic.text, so an abandoned edit can be
    // freed without touching the module.
    if (baseed_hasflag(basic, KQ_BASEED_BASICAUTOSAVE)) {
        char path[KQ_BASEED_NAMESIZE];
        baseed_textpath(basic, path);
        // A missing or empty file falls through to the copy of the module's text, so autosave can
        // be switched on before the file exists.
        if (kq_file_getsize(path) > 0) return kq_winbox_texteditorloadtxt(path);
    }
    return kq_winbox_texteditorcopy(basic.text);
}

// The edited copy becomes the module's text, mirrored in its file under autosave. A file that
// cannot be written takes the module off autosave, so that the next build does not load the stale
// file over the edit.
void baseed_keepedit(kq_tbaseedbasic& basic, kq_twbtexteditor* copy)
{
    // The copy was decrypted for editing, so it is scrambled again before it is packed and stored.
    // The autosave file is written from this stored document and therefore holds the scrambled
    // text too.
    kq_winbox_texteditorencrypt(copy, ptr_tbaseed.password);
    kq_winbox_texteditorcrunch(copy, KQ_BASEED_BASICPACK);
    // This must come before baseed_replacetext: the name is read from the old document, which that
    // call frees.
    kq_winbox_texteditorsetname(copy, kq_baseed_basicname(basic));
    // Remembers where the user left off; baseed_edit passes the position back to the editor the
    // next time.
    kq_winbox_texteditorgetstartupcursor(&basic.cursorx, &basic.cursory);
    baseed_replacetext(basic, copy);
    basic.flags |= KQ_BASEED_BASICRECOMPILE;
    if (!baseed_hasflag(basic, KQ_BASEED_BASICAUTOSAVE)) return;
    char path[KQ_BASEED_NAMESIZE];
    baseed_textpath(basic, path);
    if (!baseed_savetext(basic, path)) basic.flags &= ~KQ_BASEED_BASICAUTOSAVE;
    // Packs the text once more after the save has worked on the document, so that it ends up
    // packed whether or not the file was written.
    kq_winbox_texteditorcrunch(basic.text, KQ_BASEED_BASICPACK);
}

// True when the user saved the edit.
bool baseed_edit(kq_tbaseedbasic& basic)
{
    kq_twbtexteditor* copy = baseed_workingcopy(basic);
    kq_winbox_texteditorsetstartupcursor(basic.cursorx, basic.cursory);
    // Only the working copy is decrypted; the module's own text stays as it was stored.
    kq_winbox_texteditordecrypt(copy, ptr_tbaseed.password);
    // The editor receives the address of copy and may leave a different document there, so
    // everything after this call has to use copy as it then stands.
    kq_winbox_texteditor("Basic", &copy, -1, -1, -1, -1, 0);
    // A result of 0 means save; any other answer drops the copy and leaves the module's text,
    // flags and cursor alone. The question comes after every edit, changed or not.
    if (kq_winbox_request("Do you want to save your modifications?", -1, -1) != 0) {
        kq_winbox_texteditorfree(copy);
        return false;
    }
    baseed_keepedit(basic, copy);
    return true;
}

// Runs one of the two editor functions, encrypt or decrypt, over every module's text in place,
// using the current project password. The recompile flags are not touched.
void baseed_scrambleall(const char* text, void (*scramble)(kq_twbtexteditor*, const char*))
{
    kq_twinboxprogress* progress = kq_winbox_installprogress(-1, -1);
    kq_winbox_progress(progress, text, 0, 0);
    for (int i = 0; i < ptr_tbaseed.nbbasic; ++i) {
        // Progress runs up to 256: with four modules the steps are 0, 64, 128 and 192, and the
        // call after the loop fills the bar. The division is reached only with at least one module
        // in the list.
        kq_winbox_progress(progress, text, 0, i * 256 / ptr_tbaseed.nbbasic);
        kq_twbtexteditor* doc = ptr_tbaseed.basic[i].text;
        scramble(doc, ptr_tbaseed.password);
        kq_winbox_texteditorcrunch(doc, KQ_BASEED_BASICPACK);
    }
    kq_winbox_progress(progress, text, 0, 256);
    kq_winbox_uninstallprogress(progress);
}

// ---- Property window --------------------------------------------------------------------------------

constexpr char BASEED_PROPERTYTITLE[] = "Zad basic property";
constexpr int BASEED_INPUTWIDTH = 64;

void baseed_checkbox(kq_twbwindow* window, const char* name, int x, int y, uint32_t flag, kq_tbaseedbasic& basic)
{
    // The box toggles the flag bit in place: flags is the unsigned twin of the int the control reads.
    kq_winbox_windowcreatecheckboxressource(window, name, name, x, y, flag, 0, reinterpret_cast<int32_t*>(&basic.flags), 0);
}

// The control is given the buffer itself rather than a copy to collect later, so the buffer has to
// outlive the window.
void baseed_input(kq_twbwindow* window, const char* name, int x, int y, char* text)
{
    kq_winbox_windowcreatecharinputressource(window, name, name, x, y, BASEED_INPUTWIDTH, text, 0);
}

// The name is both the caption and the key that baseed_propertybuttons looks up, so a changed
// caption must be changed there as well.
void baseed_button(kq_twbwindow* window, const char* name, int x, int y)
{
    kq_winbox_windowcreatebuttonressource(window, name, name, nullptr, x, y, 0, 0, 0);
}

// Most controls work directly on the module's fields and flags, so the module array must not grow
// or shrink while the window is open. The name goes through a buffer of the caller's, because it
// belongs to the text document and has to be set through the editor's own call.
kq_twbwindow* baseed_openproperty(kq_tbaseedbasic& basic, char* name)
{
    kq_tbitmap* picture = kq_winbox_windowcreatebitmap(BASEED_PROPERTYTITLE, 300, 79, nullptr, kq_winbox_getcolor1(),
                                                       kq_winbox_getcolor2(), kq_winbox_getcolor3());
    kq_twbwindow* window = kq_winbox_windowcreate(BASEED_PROPERTYTITLE, picture, nullptr, 0, -1, -1);
    if (window == nullptr) return nullptr;
    baseed_input(window, "Name", 2, 2, name);
    baseed_input(window, "Level", 2, 14, basic.level);
    baseed_checkbox(window, "Recompile", 2, 60, KQ_BASEED_BASICRECOMPILE, basic);
    baseed_checkbox(window, "Compile", 2, 50, KQ_BASEED_BASICCOMPILE, basic);
    baseed_button(window, "Edit", 278, 54);
    baseed_button(window, "Remove object code", 222, 67);
    baseed_input(window, "Gex name", 2, 26, basic.gexname);
    baseed_button(window, "Import object code", 64, 67);
    baseed_button(window, "Export object code", 143, 67);
    baseed_input(window, "Location", 2, 38, basic.location);
    baseed_checkbox(window, "Autosave", 2, 70, KQ_BASEED_BASICAUTOSAVE, basic);
    baseed_checkbox(window, "Precompiled header", 64, 50, KQ_BASEED_BASICPRECOMPILEDHEADER, basic);
    return window;
}

void baseed_importobjectcode(kq_tbaseedbasic& basic)
{
    char name[KQ_STR_BUFFERSIZE] = {};
    kq_winbox_fileselect("Load gex", "gex", name, -1, -1);
    // An empty name means that no file was chosen; this and an empty or missing file end the
    // import without a message.
    if (name[0] == 0 || kq_file_getsize(name) <= 0) return;
    // The user picked it as object code: a file that holds no compiled program is refused.
    int size = 0;
    // Unlike baseed_loadobject, which accepts any bytes, this reader returns null for a file
    // without a program, and the module then keeps the object it had.
    uint8_t* bytes = kq_geltools_readprogram(name, &size);
    if (bytes == nullptr) {
        kq_winbox_showunloaded("Script", name);
        return;
    }
    baseed_takeobject(basic, bytes, size);
}

// The module must have an object; baseed_propertybuttons checks that before calling.
void baseed_exportobjectcode(const kq_tbaseedbasic& basic)
{
    char name[KQ_STR_BUFFERSIZE] = {};
    kq_winbox_fileselect("Save gex", "gex", name, -1, -1);
    if (name[0] != 0) baseed_saveobject(basic, name);
}

// The buttons of one pass; true when an edit was saved, which ends the pass.
bool baseed_propertybuttons(kq_twbwindow* window, kq_tbaseedbasic& basic)
{
    // The import comes first, so the object tests below already see what it loaded in this pass.
    if (kq_winbox_windowtestressource(window, "Import object code")) baseed_importobjectcode(basic);
    if (kq_winbox_windowtestressource(window, "Export object code") && basic.object != nullptr)
        baseed_exportobjectcode(basic);
    if (kq_winbox_windowtestressource(window, "Remove object code") && basic.object != nullptr)
        baseed_freeobject(basic);
    // The editor opens only if its button was pressed, and an abandoned edit gives false just as
    // no press does.
    return kq_winbox_windowtestressource(window, "Edit") && baseed_edit(basic);
}

} // namespace

// ---- Shared steps ---------------------------------------------------------------------------------

const char* kq_baseed_basicname(const kq_tbaseedbasic& basic) { return basic.text != nullptr ? basic.text->name : ""; }

// The one range check for module indices. The pointer is good only until a module is inserted or
// deleted, since both can move the array.
kq_tbaseedbasic* kq_baseed_basicat(int n)
{
    return n >= 0 && n < ptr_tbaseed.nbbasic ? &ptr_tbaseed.basic[n] : nullptr;
}

void kq_baseed_basicwarn(const char* text) { kq_winbox_printcolorconsol(text, kq_bitmap_pixelconvert24to16(255, 0, 0)); }

// The object is loaded first. A module with a gexname but no location stops there, so no text file
// is looked for under its name; this matches what baseed_export writes. A failed object load only
// warns, and the text is still imported when a location is set.
void kq_baseed_basicimportwith(kq_tbaseedbasic& basic, kq_tbaseedprinter print)
{
    if (basic.gexname[0] != 0) {
        baseed_printwith(print, "Importing", basic.gexname);
        baseed_loadobject(basic, basic.gexname);
        if (basic.location[0] == 0) return;
    }
    char path[KQ_BASEED_NAMESIZE];
    baseed_textpath(basic, path);
    baseed_importtext(basic, path, print);
}

// ---- The list -------------------------------------------------------------------------------------

void kq_baseed_insertbasic()
{
    // The array call takes an untyped pointer by address and may move the array, so the list
    // pointer goes through a local and is written back afterwards.
    void* data = ptr_tbaseed.basic;
    auto* basic = static_cast<kq_tbaseedbasic*>(kq_array_insertcelldebug(
        &ptr_tbaseed.nbbasic, &data, sizeof(kq_tbaseedbasic), ptr_tbaseed.nbbasic, __FILE__, __LINE__));
    ptr_tbaseed.basic = static_cast<kq_tbaseedbasic*>(data);
    // The document has to exist before the name can be set, because a module has no name field of
    // its own.
    basic->text = kq_winbox_texteditornew();
    kq_winbox_texteditorsetname(basic->text, "New basic");
}

void kq_baseed_newbasic()
{
    kq_baseed_insertbasic();
    // The new module was appended, so it is the last one; its property window opens at once for
    // the user to name it.
    kq_baseed_basicproperty(ptr_tbaseed.nbbasic - 1);
}

void kq_baseed_deletebasic(int n)
{
    n = baseed_pick(n, "Select basic to delete");
    if (n < 0) return;
    kq_tbaseedbasic& basic = ptr_tbaseed.basic[n];
    // The text and the object are separate allocations that the removal of the cell knows nothing
    // about, so they are released first.
    kq_winbox_texteditorfree(basic.text);
    baseed_freeobject(basic);
    void* data = ptr_tbaseed.basic;
    // From here on the reference to the module is no longer valid, and any index or pointer held
    // from before must be looked up again.
    kq_array_deletecelldebug(&ptr_tbaseed.nbbasic, &data, sizeof(kq_tbaseedbasic), n, __FILE__, __LINE__);
    ptr_tbaseed.basic = static_cast<kq_tbaseedbasic*>(data);
}

void kq_baseed_replacebasic(int n)
{
    n = baseed_pick(n, "Select basic to replace");
    if (n < 0) return;
    char path[KQ_STR_BUFFERSIZE] = {};
    kq_winbox_fileselect("Select basic", "*", path, -1, -1);
    // Cancelling the file choice leaves the module exactly as it was.
    if (path[0] == 0) return;
    kq_tbaseedbasic& basic = ptr_tbaseed.basic[n];
    kq_twbtexteditor* loaded = kq_winbox_texteditorloadtxt(path);
    // The module keeps its name, not the file's. The name must be copied now, because the old
    // document that holds it is freed in the next step.
    kq_winbox_texteditorsetname(loaded, kq_baseed_basicname(basic));
    baseed_replacetext(basic, loaded);
    // Set without comparing the texts, unlike an import, so even an identical file makes the
    // module wait for a compile.
    basic.flags |= KQ_BASEED_BASICRECOMPILE;
}

void kq_baseed_editbasic(int n)
{
    n = baseed_pick(n, "Select basic to edit");
    if (n >= 0) baseed_edit(ptr_tbaseed.basic[n]);
}

// Shows the window until it is closed. Each pass draws it, applies a changed name or else handles
// the buttons, then waits for input. Fields and flags are edited in place, so closing the window
// has nothing to store and nothing to undo.
void kq_baseed_basicproperty(int n)
{
    n = baseed_pick(n, "Select basic to edit");
    if (n < 0) return;
    kq_tbaseedbasic& basic = ptr_tbaseed.basic[n];
    char name[KQ_BASEED_NAMESIZE];
    kq_str_copy(name, kq_baseed_basicname(basic));
    kq_twbwindow* window = baseed_openproperty(basic, name);
    if (window == nullptr) return;
    for (;;) {
        kq_winbox_windowdisplay(window);
        // A pass that renames the module does not look at the buttons. After a saved edit the
        // window is redrawn before the next input is read, so it shows the new state.
        if (std::strcmp(name, kq_baseed_basicname(basic)) != 0) kq_winbox_texteditorsetname(basic.text, name);
        else if (baseed_propertybuttons(window, basic)) continue;
        // The buffer is filled again from the document, so that if the stored name differs from
        // the typed one, the next pass does not rename the module again.
        kq_str_copy(name, kq_baseed_basicname(basic));
        int32_t x = 0, y = 0;
        if (kq_winbox_windowtest(window, &x, &y) == -1) break;
    }
    kq_winbox_windowkill(window);
}

int kq_baseed_getnbbasic() { return ptr_tbaseed.nbbasic; }

// Null means either an index outside the list or a module without a text. The document still
// belongs to the module and must not be freed by the caller.
kq_twbtexteditor* kq_baseed_getindexedbasic(int n)
{
    const kq_tbaseedbasic* basic = kq_baseed_basicat(n);
    return basic != nullptr ? basic->text : nullptr;
}

// The first match in list order wins, so of two modules with the same name only the earlier one
// can be reached this way.
kq_twbtexteditor* kq_baseed_getnamedbasic(const char* name)
{
    for (int i = 0; i < ptr_tbaseed.nbbasic; ++i)
        if (kq_str_cmpcase(kq_baseed_basicname(ptr_tbaseed.basic[i]), name) == 0) return ptr_tbaseed.basic[i].text;
    return nullptr;
}

// Packs doc and stores the pointer itself, not a copy. With an index outside the list doc is left
// unpacked and remains the caller's.
void kq_baseed_setindexedbasic(int n, kq_twbtexteditor* doc)
{
    kq_tbaseedbasic* basic = kq_baseed_basicat(n);
    if (basic == nullptr) return;
    kq_winbox_texteditorcrunch(doc, KQ_BASEED_BASICPACK);
    basic->text = doc;
}

// ---- Flags and fields -----------------------------------------------------------------------------

void kq_baseed_basicsetflagcompile(int n) { baseed_setflag(n, KQ_BASEED_BASICCOMPILE, true); }
void kq_baseed_basicresetflagcompile(int n) { baseed_setflag(n, KQ_BASEED_BASICCOMPILE, false); }
int kq_baseed_basicgetflagcompile(int n) { return baseed_getflag(n, KQ_BASEED_BASICCOMPILE); }
// A module with this flag gets the "(*)" mark in the selection lists.
void kq_baseed_basicsetflagrecompile(int n) { baseed_setflag(n, KQ_BASEED_BASICRECOMPILE, true); }
void kq_baseed_basicresetflagrecompile(int n) { baseed_setflag(n, KQ_BASEED_BASICRECOMPILE, false); }
int kq_baseed_basicgetflagrecompile(int n) { return baseed_getflag(n, KQ_BASEED_BASICRECOMPILE); }
int kq_baseed_basicgetflagprecompiledheader(int n) { return baseed_getflag(n, KQ_BASEED_BASICPRECOMPILEDHEADER); }

// Any value other than 0 sets the flag, so one call does what the other flags split into a set and
// a reset.
void kq_baseed_basicsetflagprecompiledheader(int n, int value)
{
    baseed_setflag(n, KQ_BASEED_BASICPRECOMPILEDHEADER, value != 0);
}

// Only the flag changes here. The file is first written when the next edit is saved, but an edit
// already starts from the file if one exists.
void kq_baseed_basicsetflagautosave(int n) { baseed_setflag(n, KQ_BASEED_BASICAUTOSAVE, true); }
void kq_baseed_basicresetflagautosave(int n) { baseed_setflag(n, KQ_BASEED_BASICAUTOSAVE, false); }
int kq_baseed_basicgetflagautosave(int n) { return baseed_getflag(n, KQ_BASEED_BASICAUTOSAVE); }

char* kq_baseed_basicgetlevel(int n) { return baseed_field(n, &kq_tbaseedbasic::level); }
void kq_baseed_basicsetlevel(int n, const char* text) { baseed_setfield(n, &kq_tbaseedbasic::level, text); }
char* kq_baseed_basicgetgexname(int n) { return baseed_field(n, &kq_tbaseedbasic::gexname); }
// A name that is not empty makes import and export handle the object, and limits them to it while
// the location is empty.
void kq_baseed_basicsetgexname(int n, const char* text) { baseed_setfield(n, &kq_tbaseedbasic::gexname, text); }
char* kq_baseed_basicgetlocation(int n) { return baseed_field(n, &kq_tbaseedbasic::location); }
void kq_baseed_basicsetlocation(int n, const char* text) { baseed_setfield(n, &kq_tbaseedbasic::location, text); }

// Both outputs are written in every case, as 0 for an index outside the list, so neither pointer
// may be null.
void kq_baseed_basicgetpos(int n, int32_t* x, int32_t* y)
{
    const kq_tbaseedbasic* basic = kq_baseed_basicat(n);
    *x = basic != nullptr ? basic->cursorx : 0;
    *y = basic != nullptr ? basic->cursory : 0;
}

void kq_baseed_basicsetpos(int n, int x, int y)
{
    if (kq_tbaseedbasic* basic = kq_baseed_basicat(n)) {
        basic->cursorx = x;
        basic->cursory = y;
    }
}

// The module still owns the object, so the pointer is good only until the object is replaced or
// freed. An index outside the list gives size 0 and null.
void kq_baseed_basicgetobject(int n, uint32_t* size, void** data)
{
    const kq_tbaseedbasic* basic = kq_baseed_basicat(n);
    *size = basic != nullptr ? basic->objectsize : 0;
    *data = basic != nullptr ? basic->object : nullptr;
}

// Stores the pointer without copying the data, which is later released through
// kq_mem_deallocdebug. With an index outside the list the data stays with the caller.
void kq_baseed_basicsetobject(int n, uint32_t size, void* data)
{
    if (kq_tbaseedbasic* basic = kq_baseed_basicat(n)) {
        basic->objectsize = size;
        basic->object = data;
    }
}

void kq_baseed_basicfreeobject(int n)
{
    if (kq_tbaseedbasic* basic = kq_baseed_basicat(n)) baseed_freeobject(*basic);
}

// ---- Password, import, export ---------------------------------------------------------------------

void kq_baseed_basicsetpassword(const char* text)
{
    // Null asks the user, who edits the stored password in place. The module texts are not
    // scrambled anew here: to change the password of scrambled texts, decrypt them all under the
    // old one first and encrypt them again afterwards.
    if (text != nullptr) std::snprintf(ptr_tbaseed.password, sizeof ptr_tbaseed.password, "%s", text);
    else kq_winbox_passwordmodify("Set basic password", ptr_tbaseed.password, -1, -1);
}

void kq_baseed_basicencryptall() { baseed_scrambleall("Encrypting basic...", kq_winbox_texteditorencrypt); }

void kq_baseed_basicdecryptall() { baseed_scrambleall("Decrypting basic...", kq_winbox_texteditordecrypt); }

void kq_baseed_basicimport(int n)
{
    n = baseed_pick(n, "Select basic to import");
    if (n >= 0) kq_baseed_basicimportwith(ptr_tbaseed.basic[n], kq_winbox_printconsol);
}

void kq_baseed_basicexport(int n)
{
    n = baseed_pick(n, "Select basic to export");
    if (n >= 0) baseed_export(ptr_tbaseed.basic[n]);
}

void kq_baseed_basicimportall()
{
    kq_geltools_print("");
    kq_geltools_print("Importing all basic...");
    // A module whose file is missing only prints its warning, so the others are still imported.
    for (int i = 0; i < ptr_tbaseed.nbbasic; ++i) kq_baseed_basicimportwith(ptr_tbaseed.basic[i], kq_geltools_print);
}

void kq_baseed_basicexportall()
{
    kq_geltools_print("");
    kq_geltools_print("Exporting all basic...");
    for (int i = 0; i < ptr_tbaseed.nbbasic; ++i) baseed_export(ptr_tbaseed.basic[i]);
}
