// Script functions of the sound module.
#include <algorithm>

#include "engine/core/kq_str.h"
#include "engine/files/kq_chunckform.h"
#include "engine/files/kq_file.h"
#include "engine/kernel/kq_plugin.h"
#include "engine/script/kq_zad_bind.h"
#include "engine/sound/kq_sound.h"

namespace {

// Exposes the sound module to scripts through one table of names and functions, which
// kq_sound_ginstall registers in a gel. Many entries bind a module function directly; the
// kq_gsound_ wrappers stand in where a script call needs something more, such as a file check, an
// error report, a limit on a value or plain access to a field. Extension plug-ins go through a
// shared insert and delete pair that differs only in the callback name it is given. The code here
// holds no state of its own: sounds, cache and music stay with the module.
constexpr char kq_bindingsource[] = "kq_sound";
constexpr char SCRIPT_EXTENSIONLOAD[] = "kq_sound_extensionload";
constexpr char SCRIPT_EXTENSIONSAVE[] = "kq_sound_extensionsave";

// A path to a file that is not there is reported, as a null record is.
bool script_fileexists(const char* path, int line)
{
    // A size of 0 counts as not there, so an empty file is reported like a missing one. The line
    // comes from the caller, so that the report points at the wrapper that was called and not at
    // this helper.
    if (kq_file_getsize(path) != 0) return true;
    kq_geltools_error(kq_bindingsource, line);
    return false;
}

kq_tsound* kq_gsound_loadwav(const char* path)
{
    // The check comes first, so a missing file yields a null sound together with a report, and the
    // loader is not entered.
    return script_fileexists(path, __LINE__) ? kq_sound_loadwav(path) : nullptr;
}

int kq_gsound_initmusic(const char* path, int volume, int value)
{
    // Music already streaming goes on when the path is missing, because the reset of the old music
    // happens inside kq_sound_initmusic, which is not reached.
    if (!script_fileexists(path, __LINE__)) return -1;
    kq_sound_initmusic(path, volume, value);
    // 0 means that the file was there, not that music runs: kq_sound_initmusic returns nothing and
    // leaves early when sound is disabled or the WAV has no data.
    return 0;
}

void kq_gsound_save(kq_tsound* sound, const char* path)
{
    kq_chunckform_savereported(sound, path, kq_sound_savechunck, "kq_sound_save");
}

// Plug-ins that load and save other extensions: the function, already checked to be a registered
// one, is added under the extension name, or the first callback of that name running it removed.
int script_insertextension(const char* name, kq_tpluginfunction function)
{
    // A null function is skipped quietly, and the script gets 0 either way.
    if (function) kq_plugin_callbackinsert(name, function);
    return 0;
}

int script_deleteextension(const char* name, kq_tpluginfunction function)
{
    char found[KQ_PLUGIN_NAMESIZE];
    kq_tpluginfunction registered = nullptr;
    // Walks the registered callbacks by index until a null one ends the list; each call fills in
    // the name and function compared below.
    for (int i = 0; kq_tplugincallback* callback = kq_plugin_callbackgetindexedfunction(i, found, &registered); ++i) {
        // Both must match, as one function may serve loading and saving. With it at index 0 for
        // load and index 1 for save, deleting the save extension passes over 0 and removes 1.
        if (registered != function || !kq_plugin_equalcase(found, name)) continue;
        kq_plugin_callbackdelete(callback);
        // Stop here: the callback just deleted must not be used again, and the indexes after it
        // may have shifted. One call therefore removes one registration at most.
        break;
    }
    // The result is 0 whether or not a callback matched.
    return 0;
}

int kq_gsound_insertloadextension(kq_tpluginfunction function) { return script_insertextension(SCRIPT_EXTENSIONLOAD, function); }
int kq_gsound_insertsaveextension(kq_tpluginfunction function) { return script_insertextension(SCRIPT_EXTENSIONSAVE, function); }
int kq_gsound_deleteloadextension(kq_tpluginfunction function) { return script_deleteextension(SCRIPT_EXTENSIONLOAD, function); }
int kq_gsound_deletesaveextension(kq_tpluginfunction function) { return script_deleteextension(SCRIPT_EXTENSIONSAVE, function); }

// The record is its name: the name is its first field.
char* kq_gsound_getname(kq_tsound* sound) { return sound->name; }
void kq_gsound_setname(kq_tsound* sound, const char* name) { kq_str_copy(sound->name, name); }
// Changes the rate alone and leaves the samples as they are, so the sound gets faster or slower.
// The rate stays at least 1: 0 or -5 is stored as 1, 22050 as given.
void kq_gsound_setfreq(kq_tsound* sound, int frequency) { sound->frequency = std::max(frequency, 1); }
// The value can change after a play, since kq_sound_playvoice2d first asks kq_sound_crunch for
// KQ_SOUND_PLAIN.
int kq_gsound_getcrunch(kq_tsound* sound) { return sound->codectype; }
int kq_gsound_getcrunchsize(kq_tsound* sound) { return sound->packedsize; }

// The AS forms give a wrapper the script name in quotes; the others use the function's own name.
// Keep the record accessors above in an OBJECT form: they read through the pointer without testing
// it for null.
const kq_tzadbinding kq_sound_bindings[] = {
    KQ_ZAD_BINDOBJECT(kq_sound_ginstall),
    // Records and files.
    KQ_ZAD_BINDOBJECT(kq_sound_getparentclass),
    KQ_ZAD_BINDOBJECT(kq_sound_setparentclass),
    KQ_ZAD_BIND(kq_sound_load),
    KQ_ZAD_BIND(kq_sound_loadchunck),
    KQ_ZAD_BIND(kq_sound_loadall),
    KQ_ZAD_BINDAS("kq_sound_loadwav", kq_gsound_loadwav),
    KQ_ZAD_BINDOBJECTAS("kq_sound_save", kq_gsound_save),
    KQ_ZAD_BINDOBJECT(kq_sound_savechunck),
    KQ_ZAD_BINDOBJECT(kq_sound_saveall),
    KQ_ZAD_BINDOBJECT(kq_sound_savewav),
    KQ_ZAD_BINDAS("kq_sound_insertloadextension", kq_gsound_insertloadextension),
    KQ_ZAD_BINDAS("kq_sound_insertsaveextension", kq_gsound_insertsaveextension),
    KQ_ZAD_BINDAS("kq_sound_deleteloadextension", kq_gsound_deleteloadextension),
    KQ_ZAD_BINDAS("kq_sound_deletesaveextension", kq_gsound_deletesaveextension),
    KQ_ZAD_BINDOBJECT(kq_sound_free),
    KQ_ZAD_BIND(kq_sound_create),
    KQ_ZAD_BINDOBJECT(kq_sound_copy),
    KQ_ZAD_BINDOBJECTAS("kq_sound_getname", kq_gsound_getname),
    KQ_ZAD_BINDOBJECTAS("kq_sound_setname", kq_gsound_setname),
    KQ_ZAD_BINDOBJECT(kq_sound_getsize),
    KQ_ZAD_BINDOBJECT(kq_sound_getbuffer),
    KQ_ZAD_BINDOBJECT(kq_sound_getfreq),
    KQ_ZAD_BINDOBJECTAS("kq_sound_setfreq", kq_gsound_setfreq),
    KQ_ZAD_BINDOBJECT(kq_sound_getstereo),
    KQ_ZAD_BINDOBJECT(kq_sound_crunch),
    KQ_ZAD_BINDOBJECTAS("kq_sound_getcrunch", kq_gsound_getcrunch),
    KQ_ZAD_BINDOBJECTAS("kq_sound_getcrunchsize", kq_gsound_getcrunchsize),
    // Editing.
    KQ_ZAD_BINDOBJECT(kq_sound_convert),
    KQ_ZAD_BINDOBJECT(kq_sound_getnbsample),
    KQ_ZAD_BINDOBJECT(kq_sound_insertsample),
    KQ_ZAD_BINDOBJECT(kq_sound_deletesample),
    KQ_ZAD_BINDOBJECT(kq_sound_getsample),
    KQ_ZAD_BINDOBJECT(kq_sound_setsample),
    KQ_ZAD_BINDOBJECT(kq_sound_clear),
    KQ_ZAD_BINDOBJECT(kq_sound_generatesinus),
    KQ_ZAD_BINDOBJECT(kq_sound_generatesquare),
    KQ_ZAD_BINDOBJECT(kq_sound_copysound),
    KQ_ZAD_BINDOBJECT(kq_sound_appendsound),
    KQ_ZAD_BINDOBJECT(kq_sound_changevolume),
    KQ_ZAD_BINDOBJECT(kq_sound_mixsound),
    KQ_ZAD_BINDOBJECT(kq_sound_normalize),
    KQ_ZAD_BINDOBJECT(kq_sound_smooth),
    KQ_ZAD_BINDOBJECT(kq_sound_smoothmore),
    KQ_ZAD_BINDOBJECT(kq_sound_removesilence),
    // Playing.
    KQ_ZAD_BIND(kq_sound_init),
    KQ_ZAD_BIND(kq_sound_reset),
    KQ_ZAD_BIND(kq_sound_getstreamblocksize),
    KQ_ZAD_BIND(kq_sound_setstreamblocksize),
    KQ_ZAD_BIND(kq_sound_getglobalvolume),
    KQ_ZAD_BIND(kq_sound_setglobalvolume),
    KQ_ZAD_BIND(kq_sound_play2d),
    KQ_ZAD_BIND(kq_sound_play3d),
    KQ_ZAD_BINDOBJECT(kq_sound_playvoice2d),
    KQ_ZAD_BINDOBJECT(kq_sound_playvoice3d),
    KQ_ZAD_BIND(kq_sound_pause),
    KQ_ZAD_BIND(kq_sound_resume),
    KQ_ZAD_BIND(kq_sound_pauseall),
    KQ_ZAD_BIND(kq_sound_resumeall),
    KQ_ZAD_BIND(kq_sound_getcachesize),
    KQ_ZAD_BIND(kq_sound_setcachesize),
    KQ_ZAD_BIND(kq_sound_cache),
    KQ_ZAD_BIND(kq_sound_uncache),
    KQ_ZAD_BIND(kq_sound_uncacheall),
    KQ_ZAD_BIND(kq_sound_stop),
    KQ_ZAD_BIND(kq_sound_stopall),
    KQ_ZAD_BIND(kq_sound_update2d),
    KQ_ZAD_BIND(kq_sound_update3d),
    KQ_ZAD_BIND(kq_sound_mixer),
    KQ_ZAD_BIND(kq_sound_getstate),
    KQ_ZAD_BIND(kq_sound_getpos),
    KQ_ZAD_BIND(kq_sound_getvolume),
    KQ_ZAD_BIND(kq_sound_getpitch),
    KQ_ZAD_BIND(kq_sound_getpanning),
    // Streamed music.
    KQ_ZAD_BINDAS("kq_sound_initmusic", kq_gsound_initmusic),
    KQ_ZAD_BIND(kq_sound_updatemusic),
    KQ_ZAD_BIND(kq_sound_resetmusic),
    // The sound editor and its file commands, filled by a program that carries the editor.
    KQ_ZAD_SLOT("kq_sound_editor", kq_tsound*(kq_tsound*)),
    KQ_ZAD_SLOT("kq_sound_editorload", kq_tsound*()),
    KQ_ZAD_SLOTOBJECT("kq_sound_editorsave", void(kq_tsound*)),
    KQ_ZAD_SLOTOBJECT("kq_sound_editorsaveas", void(kq_tsound*)),
};

} // namespace

int kq_sound_ginstall(kq_tgel* gel)
{
    // The table has static storage, so its entries outlive any gel they are registered in.
    kq_zad_registerbindings(gel, kq_sound_bindings);
    return 0;
}
