// Opening a document by its file extension: pictures shown, videos played, sounds edited, scenes,
// worlds and levels tried in the test views, a project loaded for the desktop, texts edited and
// scripts run from "main".
#include "engine/editor/kq_kestrune_command.h"

#include "engine/assettools/kq_quill.h"
#include "engine/assettools/kq_sound_editor.h"
#include "engine/core/kq_console.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/editor/kq_baseed.h"
#include "engine/editor/kq_baseed_scn3d.h"
#include "engine/files/kq_file.h"
#include "engine/files/kq_texteditor.h"
#include "engine/image/kq_bitmap.h"
#include "engine/image/kq_screen.h"
#include "engine/kernel/kq_driver.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_world3d.h"
#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_line.h"
#include "engine/sound/kq_sound.h"
#include "engine/toolkit/kq_geltools.h"
#include "engine/toolkit/kq_winbox.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_editor.h"

namespace {

using commandopen = int (*)(const char* path);

// A document named on the command line that does not load: the console says so (the desktop's
// entry shows it), and the desktop opens.
int command_unloaded(const char* what, const char* path)
{
    kq_winbox_printunloaded(what, path);
    return 0;
}

int command_picture(const char* path)
{
    kq_tbitmap* picture = kq_bitmap_loadall(path);
    if (picture == nullptr) return command_unloaded("Picture", path);
    // Cut at the right and bottom edges, or extended with black.
    picture = kq_bitmap_setsize(picture, kq_screen_getsizex(), kq_screen_getsizey());
    kq_screen_drawbitmap(0, 0, picture, 0, 255, 255, 255, 255);
    // The toolkit's wait shows the pointer until a click as the cursor's own modal display does,
    // but presents a frame per read: a headless run's clock moves on, and a run whose input has
    // nothing more to say gives up instead of waiting for ever.
    kq_winbox_waitclick(path);
    kq_bitmap_free(picture);
    return 1;
}

int command_video(const char* path)
{
    kq_quill_showvideo(path, 5);
    return 1;
}

int command_sound(const char* path)
{
    kq_tsound* sound = kq_sound_loadall(path);
    if (sound == nullptr) return command_unloaded("Sound", path);
    kq_sound_free(kq_sound_editor(sound));
    return 1;
}

int command_scene(const char* path)
{
    kq_tscn3d* scene = kq_scn3d_load(path);
    if (scene == nullptr) return command_unloaded("Scene", path);
    kq_baseed_testscn3d(scene);
    kq_scn3d_free(scene);
    return 1;
}

int command_world(const char* path)
{
    kq_tworld3d* world = kq_world3d_load(path, nullptr);
    if (world == nullptr) return command_unloaded("World", path);
    kq_baseed_testworld3d(world);
    kq_world3d_free(world);
    return 1;
}

int command_level(const char* path)
{
    kq_tbase* level = kq_base_load(path);
    if (level == nullptr) return command_unloaded("Level", path);
    kq_baseed_test(level);
    kq_base_free(level);
    return 1;
}

// The project's own selector asks for the file; the desktop then opens on an empty command line.
int command_project(const char*)
{
    kq_baseed_setptrbase(kq_baseed_loadprojectfile(kq_baseed_getptrbase()));
    kq_sys_setcommandline("");
    return 0;
}

int command_text(const char* path)
{
    kq_twbtexteditor* document = kq_winbox_texteditorloadtxt(path);
    kq_winbox_texteditor("Text file", &document, -1, -1, -1, -1, 0);
    kq_winbox_texteditorfree(document);
    return 1;
}

// Outside console mode the script is loaded from its own directory, now the current one, under
// its name up to the first dot and its extension.
int command_script(const char* path)
{
    char name[KQ_STR_BUFFERSIZE];
    if (kq_driver_isconsolemode() != 0) {
        kq_str_copy(name, path);
    } else {
        char extension[KQ_STR_BUFFERSIZE];
        kq_str_getfilename(name, path);
        kq_str_getfileextension(extension, path);
        kq_str_append(name, ".");
        kq_str_append(name, extension);
    }
    kq_tgel* program = kq_geltools_loadgel(name);
    if (program == nullptr) {
        kq_winbox_printconsol("Errors found!");
        kq_winbox_showunloaded("Script", name);
        return 1;
    }
    kq_winbox_printconsol("Executing...");
    kq_zad_execute(program, kq_zad_getlabeladress(program, "main"), 0, 0.0f, 0);
    kq_zad_freelink(program);
    const int errors = kq_geltools_getnberrorfound();
    if (errors == 0) {
        kq_winbox_printconsol("Operations done.");
        return 1;
    }
    char line[KQ_STR_BUFFERSIZE] = "Errors found:";
    kq_str_appenddec(line, errors);
    kq_winbox_printconsol(line);
    kq_winbox_consol(-1, -1);
    return 1;
}

struct commandkind {
    const char* extension;
    commandopen open;
    bool movesdirectory; // the document's directory becomes the current one first
};

constexpr commandkind COMMAND_KINDS[] = {
    {"qly", command_picture, true}, {"qlx", command_picture, true}, {"iff", command_picture, true},
    {"lbm", command_picture, true}, {"gif", command_picture, true}, {"tga", command_picture, true},
    {"dds", command_picture, true}, {"vid", command_video, true},   {"snd", command_sound, true},
    {"wav", command_sound, true},   {"scn", command_scene, true},   {"wld", command_world, true},
    {"bse", command_level, true},   {"prj", command_project, true}, {"txt", command_text, false},
    {"asc", command_text, false},   {"htm", command_text, false},   {"xml", command_text, false},
    {"c", command_text, false},     {"h", command_text, false},     {"cpp", command_text, false},
    {"hpp", command_text, false},   {"py", command_text, false},    {"ms", command_text, false},
    {"zad", command_script, true},  {"gex", command_script, true},  {"gez", command_script, true},
};

const char* command_lastname(const char* path)
{
    const char* last = path;
    for (const char* c = path; *c != 0; ++c)
        if (*c == '/' || *c == '\\' || *c == ':') last = c + 1;
    return last;
}

const commandkind* command_kindof(const char* path)
{
    char extension[KQ_STR_BUFFERSIZE];
    kq_str_getfileextension(extension, path);
    for (const commandkind& kind : COMMAND_KINDS)
        if (kq_str_cmpcase(kind.extension, extension) == 0) return &kind;
    return nullptr;
}

} // namespace

int kq_kestrune_command(const char* text)
{
    if (text == nullptr || text[0] == 0) return 0;
    char path[KQ_STR_BUFFERSIZE] = {};
    kq_zad_getfield(path, text, 0);
    kq_winbox_printconsol(path);
    if (kq_file_getsize(path) <= 0) return 0;
    const commandkind* kind = command_kindof(path);
    if (kind == nullptr) return 0;
    const bool script = kind->open == command_script;
    if (!kind->movesdirectory || (script && kq_driver_isconsolemode() != 0)) return kind->open(path);
    // From the document's own directory, where it finds what it names by relative names, the
    // document itself is its last name.
    char directory[KQ_STR_BUFFERSIZE];
    kq_str_getfiledirectory(directory, path);
    if (directory[0] != 0) kq_file_setcurrentdirectory(directory);
    return kind->open(command_lastname(path));
}

int kq_kestrune_opencommand(const char* name)
{
    ptr_twinbox.consolemark = kq_console_getrowswritten();
    const int opened = kq_kestrune_command(name);
    kq_winbox_showfailures(ptr_twinbox.consolemark);
    return opened;
}
