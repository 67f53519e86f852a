// The text editor's File menu (documents, the clipboard file, the engine options) and the dispatch
// of every command outside the Edit menu.
#include <algorithm>

#include "engine/core/kq_console.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_texteditor.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_editor_internal.h"
#include "engine/toolkit/kq_winbox_file.h"

namespace {

constexpr char EDITOR_DOCUMENTS[] = "zad,geh,etx,txt,*";
constexpr char EDITOR_BUFFERS[] = "zad,geh,txt,*";
constexpr char EDITOR_NEWQUESTION[] = "Warning, all current text will be erased, do you want to continue?";
constexpr int EDITOR_ERRORCOLOR = 0x8000;
// The packing of the chunk form on disc.
constexpr int EDITOR_SAVEPACK = 5;

// The extension alone picks the form of a document, for loading and saving alike: etx means the
// chunk form, anything else plain text.
bool editor_isetx(const char* path)
{
    char extension[KQ_WINBOX_TEXTSIZE];
    kq_str_getfileextension(extension, path);
    return kq_str_cmpcase(extension, "etx") == 0;
}

void editor_newdocument(kq_twbeditor& e)
{
    if (kq_winbox_request(EDITOR_NEWQUESTION, -1, -1) != 0) return;
    // Without a name the next Save asks for one, instead of writing the new text over the old
    // file.
    e.filename[0] = 0;
    kq_winbox_texteditordeleteallline(e.doc);
    while (kq_winbox_texteditorgetnbbitmap(e.doc) > 0) kq_winbox_texteditordeletebitmap(e.doc, 0);
    // The emptied document gets one blank line back, so the cursor has a line to stand on; the -1
    // values for colour and picture mean none.
    kq_winbox_texteditorinsertline(e.doc, "", -1, -1, -1);
}

// The document the user chose replaces the current one; a file that does not load leaves the
// current one, with its file name.
void editor_load(kq_twbeditor& e)
{
    if (!kq_winbox_editordocument(e).discard()) return;
    char path[KQ_WINBOX_TEXTSIZE] = "";
    kq_winbox_fileselect("Load document", EDITOR_DOCUMENTS, path, -1, -1);
    if (path[0] == 0) return;
    const bool etx = editor_isetx(path);
    // The new document is built beside the current one, which is freed only after the load has
    // succeeded.
    kq_twbtexteditor* loaded = etx ? kq_winbox_texteditorload(path) : kq_winbox_texteditorloadtxt(path);
    if (!loaded) {
        kq_winbox_showunloaded("Document", path);
        return;
    }
    // Saving in the chunk form packs the document, so this undoes the packing before the text is
    // used.
    if (etx) kq_winbox_texteditorcrunch(loaded, 0);
    kq_winbox_texteditorfree(e.doc);
    e.doc = loaded;
    kq_str_copy(e.filename, path);
    // The counterpart of the encryption in kq_winbox_editorwrite; it works with the password the
    // editor holds now, so that has to be the one the file was saved with.
    kq_winbox_texteditordecrypt(e.doc, e.password);
    e.work.loaded(path);
}

// The document written, and saved once its file holds it.
void editor_store(kq_twbeditor& e, const char* path)
{
    kq_winbox_editorwrite(e, path);
    e.work.heldby(path);
}

// To the remembered name while its file is there; else to a name asked for this save only.
void editor_save(kq_twbeditor& e)
{
    char path[KQ_WINBOX_TEXTSIZE] = "";
    // An empty file counts as missing too: a size of 0 leads to the dialog, like a file that is
    // gone.
    if (e.filename[0] == 0 || kq_file_getsize(e.filename) <= 0)
        kq_winbox_fileselect("Save document", EDITOR_DOCUMENTS, path, -1, -1);
    else
        kq_str_copy(path, e.filename);
    editor_store(e, path);
}

void editor_saveas(kq_twbeditor& e)
{
    char path[KQ_WINBOX_TEXTSIZE] = "";
    kq_winbox_fileselect("Save document", EDITOR_DOCUMENTS, path, -1, -1);
    if (path[0] == 0) return;
    // The name is remembered before the write, so later saves and kq_winbox_editordocument use the
    // new one.
    kq_str_copy(e.filename, path);
    editor_store(e, path);
}

// Bytes into clipboard lines: line feeds end lines, carriage returns are dropped.
void editor_clipbytes(const char* bytes, int size)
{
    // The first line is opened before the loop, as each byte is appended to the last clipboard
    // line. "ab\r\nc" gives the lines "ab" and "c"; "ab\n" gives "ab" and an empty line.
    kq_winbox_editorclip("");
    for (int i = 0; i < size; ++i) {
        if (bytes[i] == '\n') {
            kq_winbox_editorclip("");
        } else if (bytes[i] != '\r') {
            // The pointer is fetched anew for each byte, because adding a line may move the array.
            auto* lines = static_cast<kq_ttexteditorline*>(ptr_twinbox.clipboard);
            kq_str_appendchar(lines[ptr_twinbox.nbclipboard - 1].text, static_cast<unsigned char>(bytes[i]));
        }
    }
}

void editor_loadbuffer()
{
    char path[KQ_WINBOX_TEXTSIZE] = "";
    kq_winbox_fileselect("Load document buffer", EDITOR_BUFFERS, path, -1, -1);
    if (path[0] == 0) return;
    // Cleared before the file is looked at, so choosing an empty or missing file leaves an empty
    // clipboard.
    kq_winbox_editorclearclipboard();
    const int size = kq_file_getsize(path);
    if (size <= 0) return;
    char* bytes = static_cast<char*>(kq_mem_allocdebug(static_cast<uint32_t>(size), __FILE__, __LINE__));
    int handle = -1;
    kq_file_open(path, &handle, 1);
    // A failed open or read counts as 0 bytes, and after a short read just the bytes that arrived
    // are turned into lines.
    const int read = handle >= 0 ? std::max(kq_file_read(handle, bytes, size), 0) : 0;
    if (handle >= 0) kq_file_close(handle);
    editor_clipbytes(bytes, read);
    kq_mem_deallocdebug(bytes, __FILE__, __LINE__);
}

// The clipboard, each line ended by a line feed, replaces the file whole; a failed write keeps
// the old file and says so.
void editor_savebuffer()
{
    char path[KQ_WINBOX_TEXTSIZE] = "";
    kq_winbox_fileselect("Save document buffer", EDITOR_BUFFERS, path, -1, -1);
    if (path[0] == 0) return;
    int handle = -1;
    kq_file_saveopen(path, &handle);
    bool complete = handle >= 0;
    const auto* lines = static_cast<const kq_ttexteditorline*>(ptr_twinbox.clipboard);
    for (int n = 0; complete && n < ptr_twinbox.nbclipboard; ++n) {
        const int length = kq_str_getsize(lines[n].text);
        // The first short write clears the flag and ends the loop, so the rest of the clipboard is
        // not tried.
        complete = kq_file_write(handle, lines[n].text, length) == length && kq_file_write(handle, "\n", 1) == 1;
    }
    // The order of the two tests matters: a file that did not open is not closed, while one that
    // did is closed even after a failed write, with the flag telling whether its content is
    // complete.
    if (handle < 0 || kq_file_saveclose(handle, path, complete) != 0) {
        char report[2 * KQ_WINBOX_TEXTSIZE];
        kq_str_copy(report, "Basic editor could not save ");
        kq_str_append(report, path);
        kq_winbox_printcolorconsol(report, EDITOR_ERRORCOLOR);
    }
}

// What a read-only call refuses.
bool editor_writes(int command)
{
    // A command without a case here counts as writing, so a new one is refused on a read-only
    // editor until it is listed. Loading, saving and both clipboard files fall under the default
    // as well.
    switch (command) {
    case KQ_WINBOX_EDITOPTIONS:
    case KQ_WINBOX_EDITFIND:
    case KQ_WINBOX_EDITFINDNEXT:
    case KQ_WINBOX_EDITGOTOBEGIN:
    case KQ_WINBOX_EDITGOTOEND:
    case KQ_WINBOX_EDITGOTOLINE:
    case KQ_WINBOX_EDITSETPASSWORD:
    case KQ_WINBOX_EDITENCRYPT:
    case KQ_WINBOX_EDITDECRYPT:
    case KQ_WINBOX_EDITPLUGINLOAD:
    case KQ_WINBOX_EDITPLUGINCLOSE:
    case KQ_WINBOX_EDITPLUGINLAUNCH: return false;
    default: return true;
    }
}

} // namespace

// The document itself is scrambled and packed for the file, then turned back, so a return added
// between these steps would leave the editor with scrambled or packed text. No result is given;
// editor_store follows up with heldby().
void kq_winbox_editorwrite(kq_twbeditor& e, const char* path)
{
    if (path[0] == 0) return;
    kq_winbox_texteditorencrypt(e.doc, e.password);
    if (editor_isetx(path)) {
        kq_winbox_texteditorcrunch(e.doc, EDITOR_SAVEPACK);
        kq_winbox_texteditorsave(e.doc, path);
        kq_winbox_texteditorcrunch(e.doc, 0);
    } else {
        kq_winbox_texteditorsavetxt(e.doc, path);
    }
    kq_winbox_texteditordecrypt(e.doc, e.password);
}

// The callback holds a reference to the editor and reads the name when it is called, so it sees a
// name changed by Save as; the editor must outlive the returned object.
kq_tworkdocument kq_winbox_editordocument(const kq_twbeditor& e)
{
    return kq_savedwork_document("Text", [&e]() -> const char* { return e.filename; }, e.work);
}

// File commands are done here, searches and Gotos go to kq_winbox_editorfind, the program and
// plugin commands to kq_winbox_editorzad, and the rest to kq_winbox_editorformat, which ignores
// codes it does not know. The read-only test comes first, so it holds for each of these ways.
void kq_winbox_editorcommand(kq_twbeditor& e, int command)
{
    if (editor_writes(command) && kq_winbox_editorreadonly(e)) return;
    switch (command) {
    case KQ_WINBOX_EDITNEW: editor_newdocument(e); break;
    case KQ_WINBOX_EDITSETNAME: kq_winbox_stringmodify("Text name", kq_winbox_texteditorgetname(e.doc), -1, -1); break;
    case KQ_WINBOX_EDITLOAD: editor_load(e); break;
    case KQ_WINBOX_EDITSAVE: editor_save(e); break;
    case KQ_WINBOX_EDITSAVEAS: editor_saveas(e); break;
    case KQ_WINBOX_EDITLOADBUFFER: editor_loadbuffer(); break;
    case KQ_WINBOX_EDITSAVEBUFFER: editor_savebuffer(); break;
    case KQ_WINBOX_EDITOPTIONS: kq_kestrune_option(); break;
    case KQ_WINBOX_EDITFIND:
    case KQ_WINBOX_EDITFINDNEXT:
    case KQ_WINBOX_EDITREPLACE:
    case KQ_WINBOX_EDITREPLACENEXT:
    case KQ_WINBOX_EDITGOTOBEGIN:
    case KQ_WINBOX_EDITGOTOEND:
    case KQ_WINBOX_EDITGOTOLINE: kq_winbox_editorfind(e, command); break;
    case KQ_WINBOX_EDITGOTOFUNCTION:
    case KQ_WINBOX_EDITGETTREE:
    case KQ_WINBOX_EDITCOMPILE:
    case KQ_WINBOX_EDITLINK:
    case KQ_WINBOX_EDITRUN:
    case KQ_WINBOX_EDITPLUGINLOAD:
    case KQ_WINBOX_EDITPLUGINCLOSE:
    case KQ_WINBOX_EDITPLUGINLAUNCH: kq_winbox_editorzad(e, command); break;
    default: kq_winbox_editorformat(e, command);
    }
}
