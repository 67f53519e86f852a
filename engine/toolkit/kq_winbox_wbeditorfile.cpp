// The window resource file: a resource section of "wbeditor_" statements, then the generated C and
// script sections. Reading takes the statements in their fixed order, skipping every other line,
// and stops quietly at the end of the file.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/kq_console.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_str.h"
#include "engine/files/kq_file.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/script/kq_zad_line.h"
#include "engine/toolkit/kq_winbox_wbeditor.h"

namespace {

// The reader and the writer share these words and the table below, so a changed word changes both
// at once, and a file saved under the old one no longer loads past that statement.
constexpr char WBEDITOR_TYPEWORD[] = "wbeditor_resourcetype";
constexpr char WBEDITOR_POSXWORD[] = "wbeditor_resourceposx";
constexpr char WBEDITOR_POSYWORD[] = "wbeditor_resourceposy";
// The statement of each text field, in record order.
constexpr const char* WBEDITOR_FIELDWORDS[KQ_WBEDITOR_NBFIELD] = {
    "wbeditor_resourcename",   "wbeditor_resourcetext",    "wbeditor_resourcebitmap", "wbeditor_resourcesizex",
    "wbeditor_resourcesizey",  "wbeditor_resourcemin",     "wbeditor_resourcemax",    "wbeditor_resourceptrmin",
    "wbeditor_resourceptrmax", "wbeditor_resourcemask",    "wbeditor_resourcecomp",   "wbeditor_resourcelong",
    "wbeditor_resourcechar",   "wbeditor_resourceinertia", "wbeditor_resourcealpha",  "wbeditor_resourcered",
    "wbeditor_resourcegreen",  "wbeditor_resourceblue",    "wbeditor_resourceshortcut"};
constexpr int WBEDITOR_RULEWIDTH = 103;
// A console line in this colour tells of a failed save.
constexpr int WBEDITOR_ERRORCOLOR = 0x8000;

// A control block is 22 statement lines: a count is cut to what the bytes left could hold at one
// byte a line, so a file cut inside a block keeps its count.
constexpr int WBEDITOR_BLOCKLINES = 22;

// Gives one statement line, such as wbeditor_sizex(160) for the value 160.
void wbeditor_number(std::string& out, const char* word, int value)
{
    // The longest 32-bit value, -2147483648, takes 11 characters and the terminator, so 16 bytes
    // hold every number.
    char digits[16];
    kq_str_inttodec(digits, value);
    out += std::string(word) + "(" + digits + ")\n";
}

// An empty text still gets its line, as in wbeditor_menuname(""), because the reader looks for
// every statement in turn and would run to the end of the file over a missing one.
void wbeditor_text(std::string& out, const char* word, const char* text)
{
    out += std::string(word) + "(\"" + text + "\")\n";
}

// A cursor over one open file. The position moves on with each line read, and end is the file's
// size in bytes. Line and value are scratch that the next search overwrites, so a value must be
// copied out before another statement is looked for.
struct twbeditorreader {
    int handle;
    int end;
    int position;
    char line[KQ_WBEDITOR_TEXTSIZE];
    char value[KQ_WBEDITOR_TEXTSIZE];
};

// Skips to the next line whose first field is the word (case ignored) and takes its value; false
// at the end of the file.
bool wbeditor_find(twbeditorreader& r, const char* word)
{
    // The search only goes forward: a line passed over is not seen again, so a statement standing
    // before its turn is lost and the search for it ends at the end of the file.
    for (;;) {
        if (kq_zad_readline(r.handle, r.end, r.line, &r.position) < 0) return false;
        kq_zad_getfield(r.value, r.line, 0);
        if (kq_str_cmpcase(r.value, word) != 0) continue;
        // The value replaces the word in the same buffer; the whole line is still in r.line, so it
        // can be split a second time.
        kq_zad_getfield(r.value, r.line, 1);
        return true;
    }
}

// The number stays as the caller set it when the statement is not found, which is why callers
// start from 0.
bool wbeditor_findnumber(twbeditorreader& r, const char* word, int32_t* number)
{
    if (!wbeditor_find(r, word)) return false;
    *number = kq_str_dectoint(r.value);
    return true;
}

// The copy carries no length, so the target needs room for as much as the reader's value buffer
// can hold.
bool wbeditor_findtext(twbeditorreader& r, const char* word, char* text)
{
    if (!wbeditor_find(r, word)) return false;
    kq_str_copy(text, r.value);
    return true;
}

// A size from an edited file is brought into the editor's range here, so the design gets no size
// outside it from a file; a missing statement leaves the old size.
bool wbeditor_findsize(twbeditorreader& r, const char* word, int32_t* size)
{
    if (!wbeditor_findnumber(r, word, size)) return false;
    *size = std::clamp(*size, KQ_WBEDITOR_MINSIZE, KQ_WBEDITOR_MAXSIZE);
    return true;
}

// Takes one control's statements in the order the save writes them. Where the file ends inside the
// block, the fields already read stay in the record and the rest keep what the caller put there.
bool wbeditor_readcontrol(twbeditorreader& r, kq_twbeditorressource* control)
{
    int32_t type = 0;
    if (!wbeditor_findnumber(r, WBEDITOR_TYPEWORD, &type)) return false;
    // The record's type is unsigned: a -1 in the file becomes 4294967295, which the preview's
    // switch treats as an unknown type.
    control->type = static_cast<uint32_t>(type);
    if (!wbeditor_findnumber(r, WBEDITOR_POSXWORD, &control->x)) return false;
    if (!wbeditor_findnumber(r, WBEDITOR_POSYWORD, &control->y)) return false;
    // These fields and the three numbers above make the 22 lines of a block, so a field added to
    // the table also changes WBEDITOR_BLOCKLINES.
    for (int f = 0; f < KQ_WBEDITOR_NBFIELD; ++f)
        if (!wbeditor_findtext(r, WBEDITOR_FIELDWORDS[f], control->field[f])) return false;
    return true;
}

// The statements after the version; false where the file ended.
bool wbeditor_readdesign(twbeditorreader& r, kq_twbeditordesign* design, int version)
{
    if (!wbeditor_findsize(r, "wbeditor_sizex", &design->sizex)) return false;
    if (!wbeditor_findsize(r, "wbeditor_sizey", &design->sizey)) return false;
    // Older files have no flag statement. Looking for it there would skip every line to the end of
    // the file and lose the names and all the controls.
    if (version >= KQ_WBEDITOR_FLAGVERSION) {
        int32_t flags = 0;
        if (!wbeditor_findnumber(r, "wbeditor_flag", &flags)) return false;
        design->flags = flags;
    } else
        design->flags = 0;
    if (!wbeditor_findtext(r, "wbeditor_windowname", design->windowname)) return false;
    if (!wbeditor_findtext(r, "wbeditor_ptrwindowname", design->ptrwindowname)) return false;
    if (!wbeditor_findtext(r, "wbeditor_menuname", design->menuname)) return false;
    if (!wbeditor_findtext(r, "wbeditor_bitmapname", design->bitmapname)) return false;
    int32_t count = 0;
    if (!wbeditor_findnumber(r, "wbeditor_nbresource", &count)) return false;
    // With 2200 bytes left, a count of 1000000 is cut to 100, so a damaged number cannot ask for
    // memory out of proportion to the file.
    count = std::min(count, (r.end - r.position) / WBEDITOR_BLOCKLINES);
    // A design without controls is complete at this point; a negative count is taken the same way.
    if (count <= 0) return true;
    // The memory comes cleared, so controls that a cut file never reaches are left with type 0 and
    // empty texts.
    design->ressource = static_cast<kq_twbeditorressource*>(kq_lowmem_clearallocdebug(
        static_cast<uint32_t>(sizeof(kq_twbeditorressource) * count), __FILE__, __LINE__));
    // The count is set before the controls are read, so that the block stays described by the
    // design even when reading stops half-way.
    design->nbressource = count;
    for (int i = 0; i < count; ++i)
        if (!wbeditor_readcontrol(r, &design->ressource[i])) return false;
    return true;
}

} // namespace

// Appends the statements in the very order the reader looks for them; moving one here without
// moving it in the reader makes loading stop there.
void kq_winbox_wbeditorressourcesection(const kq_twbeditordesign* design, std::string& out)
{
    const std::string rule = "/* " + std::string(WBEDITOR_RULEWIDTH, '=') + " */\n";
    out += rule + "/* Window editor resource */\n" + rule + "\n";
    char version[16];
    kq_str_inttohex(version, kq_kestrune_getversion());
    out += std::string("wbeditor_start(") + version + ")\n";
    wbeditor_number(out, "wbeditor_sizex", design->sizex);
    wbeditor_number(out, "wbeditor_sizey", design->sizey);
    wbeditor_number(out, "wbeditor_flag", design->flags);
    wbeditor_text(out, "wbeditor_windowname", design->windowname);
    wbeditor_text(out, "wbeditor_ptrwindowname", design->ptrwindowname);
    wbeditor_text(out, "wbeditor_menuname", design->menuname);
    wbeditor_text(out, "wbeditor_bitmapname", design->bitmapname);
    wbeditor_number(out, "wbeditor_nbresource", design->nbressource);
    // Blank lines only part the blocks for the eye; the reader skips them as it does any other
    // line.
    out += '\n';
    for (int i = 0; i < design->nbressource; ++i) {
        const kq_twbeditorressource& c = design->ressource[i];
        wbeditor_number(out, WBEDITOR_TYPEWORD, static_cast<int>(c.type));
        wbeditor_number(out, WBEDITOR_POSXWORD, c.x);
        wbeditor_number(out, WBEDITOR_POSYWORD, c.y);
        for (int f = 0; f < KQ_WBEDITOR_NBFIELD; ++f) wbeditor_text(out, WBEDITOR_FIELDWORDS[f], c.field[f]);
        out += '\n';
    }
    // The reader stops after its last counted control and does not look for this statement.
    out += "wbeditor_end()\n\n";
}

// All three sections are built in memory before the file is opened, so the file takes a single
// write. Returns 0 only when the close reports success.
int kq_winbox_wbeditorsave(const kq_twbeditordesign* design, const char* name)
{
    std::string bytes;
    kq_winbox_wbeditorressourcesection(design, bytes);
    kq_winbox_wbeditorcsection(design, bytes);
    kq_winbox_wbeditorscriptsection(design, bytes);
    int handle = -1;
    kq_file_saveopen(name, &handle);
    // A short write counts as a failure, and the close below is told of it.
    const bool written =
        handle >= 0 && kq_file_write(handle, bytes.data(), static_cast<int>(bytes.size())) ==
                           static_cast<int>(bytes.size());
    // An opened file is closed even after a failed write. Both a failed open and a failed close
    // fall through to the console message.
    if (handle >= 0 && kq_file_saveclose(handle, name, written) == 0) return 0;
    kq_winbox_printcolorconsol((std::string("Window editor could not save ") + name).c_str(), WBEDITOR_ERRORCOLOR);
    return -1;
}

// Returns -1 when the file does not open or has no wbeditor_start, and 0 otherwise, even if the
// design after it is cut short. Statements that were not found leave their part of the design as
// the caller passed it, the flags of an older file apart, which become 0.
int kq_winbox_wbeditorload(const char* name, kq_twbeditordesign* design)
{
    twbeditorreader r{};
    r.end = kq_file_getsize(name);
    r.handle = -1;
    kq_file_open(name, &r.handle, 1);
    if (r.handle < 0) return -1;
    int32_t version = 0;
    const bool found = wbeditor_findnumber(r, "wbeditor_start", &version);
    // The result is dropped on purpose of the rule above: what was read before the end of the file
    // is the design.
    if (found) wbeditor_readdesign(r, design, version);
    kq_file_close(r.handle);
    return found ? 0 : -1;
}
