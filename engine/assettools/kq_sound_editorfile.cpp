// The sound editor's file commands: choosing and loading a sound, saving it to the editor's path
// with a backup of the old file, and saving it under a chosen path; native ".snd" files are packed
// at a chosen codec level first.
#include "engine/assettools/kq_quill.h"
#include "engine/assettools/kq_sound_editor_internal.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_sys.h"
#include "engine/files/kq_file.h"
#include "engine/sound/kq_sound.h"
#include "engine/toolkit/kq_winbox_consol.h"
#include "engine/toolkit/kq_winbox_dialog.h"
#include "engine/toolkit/kq_winbox_file.h"
#include "engine/toolkit/kq_winbox_select.h"

namespace {

constexpr char editorfile_extensions[] = "snd,wav";

// The codec levels offered, in level order.
constexpr const char* editorfile_levels[] = {
    "Crunch level 0 (no compression)", "Crunch level 1 (8 bits log)", "Crunch level 2 (4 bits adpcm)",
    "Crunch level 3 (2 bits adpcm)",   "Crunch level 4 (4 bits log)", "Crunch level 5 (2 bits log)",
};

// A native sound file is packed at the chosen level; a cancelled choice takes the engine's save
// compression option.
void editorfile_chooselevel(kq_tsound* sound, const char* path)
{
    char extension[KQ_STR_BUFFERSIZE];
    kq_str_getfileextension(extension, path);
    if (kq_str_cmpcase(extension, "snd") != 0) return;
    for (const char* text : editorfile_levels) kq_winbox_addselect(0, text, 0);
    const int chosen = kq_winbox_listselect(nullptr, nullptr, -1, -1, 0);
    kq_sound_crunch(sound, chosen != -1 ? chosen : kq_sys_getpack());
}

void editorfile_write(kq_tsound* sound, const char* path)
{
    editorfile_chooselevel(sound, path);
    if (kq_sound_saveall(sound, path) == 0) kq_sound_editorsaved(sound);
}

// The file selector over the sound extensions and those the plug-ins add; empty when cancelled.
void editorfile_choose(char* path, const char* title, const char* callback)
{
    char list[KQ_STR_BUFFERSIZE];
    kq_quill_extensionlist(list, editorfile_extensions, callback);
    path[0] = '\0';
    kq_winbox_fileselect(title, list, path, -1, -1);
}

} // namespace

kq_tsound* kq_sound_editorread(const char* path)
{
    kq_tsound* sound = kq_sound_loadall(path);
    if (!sound) kq_winbox_showunloaded("Sound", path);
    return sound;
}

kq_tsound* kq_sound_editorload()
{
    char path[KQ_STR_BUFFERSIZE];
    editorfile_choose(path, "Load sound", "kq_sound_extensionload");
    if (path[0] == '\0') return nullptr;
    // The path is the loaded sound's: a file that does not load leaves the path of the sound held.
    kq_tsound* sound = kq_sound_editorread(path);
    if (sound) kq_str_copy(ptr_tglobalsound.editorpath, path);
    return sound;
}

void kq_sound_editorsave(kq_tsound* sound)
{
    if (!sound) return;
    const char* path = ptr_tglobalsound.editorpath;
    if (path[0] == '\0' || kq_file_getsize(path) == 0) {
        kq_sound_editorsaveas(sound);
        return;
    }
    if (kq_winbox_backup(path)) editorfile_write(sound, path);
}

void kq_sound_editorsaveas(kq_tsound* sound)
{
    if (!sound) return;
    char path[KQ_STR_BUFFERSIZE];
    editorfile_choose(path, "Save sound", "kq_sound_extensionsave");
    if (path[0] == '\0') return;
    kq_str_copy(ptr_tglobalsound.editorpath, path);
    // A file chosen over another keeps the other as a backup, as a save over the same file does.
    if (kq_winbox_backup(path)) editorfile_write(sound, path);
}
