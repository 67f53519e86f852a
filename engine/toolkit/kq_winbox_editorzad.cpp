// The text editor's Zad menu (functions, the declaration tree, building and running the text as a
// script program) and its Plugin menu.
#include "engine/core/kq_console.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_toolhook.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_texteditor.h"
#include "engine/kernel/kq_kestrune.h"
#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_line.h"
#include "engine/toolkit/kq_geltools.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_editor_internal.h"
#include "engine/toolkit/kq_winbox_file.h"
#include "engine/toolkit/kq_winbox_select.h"

namespace {

constexpr char ZAD_DONE[] = "Operations done.";
constexpr char ZAD_ERRORS[] = "Errors found.";
constexpr int ZAD_PACK = 5;

// Whether the line declares a function; its name then in name.
bool zad_isfunction(const char* line, char* name)
{
    char field[KQ_WINBOX_TEXTSIZE];
    kq_zad_getfield(field, line, 0);
    if (kq_str_cmpcase(field, "function") != 0) return false;
    kq_zad_getfield(name, line, 1);
    return true;
}

// Lists the functions in line order; the chosen one's line takes the cursor.
void zad_gotofunction(kq_twbeditor& e)
{
    const int count = kq_winbox_texteditorgetnbline(e.doc);
    char name[KQ_WINBOX_TEXTSIZE];
    for (int line = 0; line < count; ++line)
        if (zad_isfunction(kq_winbox_editorgetline(e, line), name)) kq_winbox_addselect(0, name, 0);
    int chosen = kq_winbox_select("Select function", nullptr, nullptr, -1, -1, 0);
    for (int line = 0; chosen >= 0 && line < count; ++line)
        if (zad_isfunction(kq_winbox_editorgetline(e, line), name) && chosen-- == 0) kq_winbox_editorsetcursor(e, 0, line);
}

// The declaration tree in a nested pick-mode editor; the picked entry's text is typed at the
// cursor, which the nested call leaves where it was.
void zad_gettree(kq_twbeditor& e)
{
    const int32_t cx = e.cursorx, cy = e.cursory, tx = e.targetx, ty = e.targety;
    const int32_t firstcolumn = ptr_twinbox.firstcolumn, firstline = ptr_twinbox.firstline;
    kq_twinboxtree* tree = kq_winbox_texteditorcreatetreeselect(e.doc);
    char text[KQ_WINBOX_TEXTSIZE] = "";
    if (kq_winbox_treeselect(tree, "Get tree", nullptr, text, -1, -1) != -1)
        for (const char* c = text; *c; ++c) kq_winbox_editorpushkey(e, static_cast<unsigned char>(*c));
    kq_winbox_closetreeselect(tree);
    e.cursorx = cx;
    e.cursory = cy;
    e.targetx = tx;
    e.targety = ty;
    ptr_twinbox.firstcolumn = firstcolumn;
    ptr_twinbox.firstline = firstline;
}

// The document compiled from a memory file into another under fresh temporary names; the source
// memory file is gone afterwards, the program one is the caller's to remove.
void zad_build(kq_twbeditor& e, char* program)
{
    char source[KQ_WINBOX_TEXTSIZE];
    kq_geltools_setflag(0);
    kq_sys_getfiletmp(source);
    kq_sys_getfiletmp(program);
    void* buffer = nullptr;
    int size = 0;
    kq_winbox_texteditorconverttobuffer(e.doc, &buffer, &size);
    kq_filememory_directinstall(source, buffer, size);
    kq_mem_deallocdebug(buffer, __FILE__, __LINE__);
    kq_filememory_directcreate(program);
    kq_geltools_includegel(source);
    kq_geltools_compilegel(program);
    kq_filememory_uninstall(source);
}

bool zad_failed() { return kq_geltools_getnberrorfound() != 0; }

void zad_report(const char* text)
{
    kq_winbox_printconsol(text);
    kq_winbox_consol(-1, -1);
}

void zad_compile(kq_twbeditor& e)
{
    char program[KQ_WINBOX_TEXTSIZE];
    zad_build(e, program);
    kq_filememory_uninstall(program);
    zad_report(zad_failed() ? ZAD_ERRORS : ZAD_DONE);
}

void zad_link(kq_twbeditor& e)
{
    char program[KQ_WINBOX_TEXTSIZE];
    zad_build(e, program);
    if (zad_failed()) {
        zad_report(ZAD_ERRORS);
    } else {
        char path[KQ_WINBOX_TEXTSIZE] = "";
        kq_winbox_fileselect("Save Zad executable", "gez", path, -1, -1);
        if (path[0] != 0) {
            const int pack = kq_sys_getpack();
            kq_sys_setpack(ZAD_PACK);
            kq_geltools_packgez(path, program);
            kq_sys_setpack(pack);
        }
    }
    kq_filememory_uninstall(program);
}

// Runs the program from "main" with every engine binding; a program without one is not run.
void zad_execute(kq_tgel* gel)
{
    kq_geltools_ginstall(gel);
    kq_winbox_printconsol("Executing...");
    const int start = kq_zad_getlabeladress(gel, "main");
    if (start >= 0) kq_zad_execute(gel, start, 0, 0.0f, 0);
}

void zad_run(kq_twbeditor& e)
{
    char program[KQ_WINBOX_TEXTSIZE];
    zad_build(e, program);
    kq_tgel* gel = kq_zad_load(program);
    kq_filememory_uninstall(program);
    const bool failed = zad_failed();
    if (!failed && gel) zad_execute(gel);
    if (gel) kq_zad_freelink(gel);
    zad_report(failed ? ZAD_ERRORS : ZAD_DONE);
}

} // namespace

void kq_winbox_editorzad(kq_twbeditor& e, int command)
{
    switch (command) {
    case KQ_WINBOX_EDITGOTOFUNCTION: zad_gotofunction(e); break;
    case KQ_WINBOX_EDITGETTREE: zad_gettree(e); break;
    case KQ_WINBOX_EDITCOMPILE: zad_compile(e); break;
    case KQ_WINBOX_EDITLINK: zad_link(e); break;
    case KQ_WINBOX_EDITRUN: zad_run(e); break;
    case KQ_WINBOX_EDITPLUGINLOAD: kq_toolshooks.kestrune_pluginload(); break;
    case KQ_WINBOX_EDITPLUGINCLOSE: kq_kestrune_pluginclose(); break;
    case KQ_WINBOX_EDITPLUGINLAUNCH: kq_kestrune_pluginlaunch("", nullptr, nullptr, nullptr); break;
    default: break;
    }
}
