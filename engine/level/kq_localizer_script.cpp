// Script bindings of the localised text table and its subtitles. An index outside the table makes a
// getter answer null or 0 and a setter do nothing.
#include "engine/level/kq_localizer_subtitle.h"

#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_toolhook.h"
#include "engine/core/kq_unicode.h"
#include "engine/core/kq_xarray.h"
#include "engine/files/kq_localizer.h"
#include "engine/script/kq_zad_bind.h"

namespace {

// Gives scripts access to the localised text table and its subtitles. Small wrappers named
// kq_glocalizer_ read or write the shared state behind ptr_tlocalizer, and the binding table
// publishes them under kq_localizer_ names beside engine functions bound directly. Wrappers that
// take an index look the entry up with kq_localizer_getentry and act only when it gives one.
// Replacing an entry's text is the one wrapper that allocates and frees memory.
constexpr char kq_bindingsource[] = "kq_localizer";

// The help writer lives in the toolkit, above the level: its binding installer is reached through
// the toolkit's hook, and answers 0 in a program that carries no toolkit.
int kq_glocalizer_ginstall(kq_tgel* program) { return kq_toolkithooks.help_ginstall(program); }

// The state's own buffer is handed out, not a copy, so a later kq_glocalizer_setprefix changes the
// text the caller already holds.
char* kq_glocalizer_getprefix() { return ptr_tlocalizer->prefix; }
void kq_glocalizer_setprefix(const char* text) { kq_str_copy(ptr_tlocalizer->prefix, text); }
int kq_glocalizer_getflag() { return ptr_tlocalizer->flag; }
void kq_glocalizer_setflag(int flag) { ptr_tlocalizer->flag = flag; }
int kq_glocalizer_getnbid() { return kq_xarray_getnbcell(ptr_tlocalizer->entries); }

char* kq_glocalizer_getidname(int index)
{
    kq_tlocalizerentry* entry = kq_localizer_getentry(index);
    return entry ? entry->id : nullptr;
}

void kq_glocalizer_setidname(int index, const char* text)
{
    // The copy starts at character 0 and its limit is one below the size constant, which leaves
    // room for the terminator.
    if (kq_tlocalizerentry* entry = kq_localizer_getentry(index)) kq_str_middle(entry->id, text, 0, KQ_LOCALIZER_IDSIZE - 1);
}

char* kq_glocalizer_getsound(int index)
{
    kq_tlocalizerentry* entry = kq_localizer_getentry(index);
    // As with the name, the pointer leads into the entry itself, so kq_glocalizer_setsound changes
    // what it shows.
    return entry ? entry->sound : nullptr;
}

void kq_glocalizer_setsound(int index, const char* text)
{
    if (kq_tlocalizerentry* entry = kq_localizer_getentry(index)) kq_str_middle(entry->sound, text, 0, KQ_LOCALIZER_SOUNDSIZE - 1);
}

// The entry's text becomes a heap copy of the UTF-16 text, tagged with the calling script.
int kq_glocalizer_setunicode(int index, const uint16_t* text)
{
    // A null text is reported and refused before the entry is looked up, so the present text
    // stays.
    if (!text) {
        kq_geltools_error(kq_bindingsource, __LINE__);
        return 0;
    }
    kq_tlocalizerentry* entry = kq_localizer_getentry(index);
    // An index outside the table ends with the same 0 as a successful call, so the answer does not
    // tell a script whether the text was set.
    if (!entry) return 0;
    char origin[KQ_STR_BUFFERSIZE] = "";
    int line = 0;
    // The class and line of the running script tag both the allocation and the release below, so
    // memory reports point at the script and not at this function.
    kq_zad_getcurrentclass(origin, nullptr, nullptr, &line);
    kq_str_append(origin, ".zad");
    // The count includes the terminator: a text of 5 units gives 6, so 12 bytes are allocated.
    int units = kq_unicode_getsize(text) + 1;
    auto* copy = static_cast<uint16_t*>(kq_mem_allocdebug(static_cast<uint32_t>(units) * sizeof(uint16_t), origin, line));
    for (int i = 0; i < units - 1; ++i) copy[i] = text[i];
    copy[units - 1] = 0;
    // The old text is released only after the copy is complete, so a script may pass the entry's
    // own present text. The entry then owns the copy, and the caller keeps its own buffer.
    kq_mem_deallocdebug(entry->text, origin, line);
    entry->text = copy;
    return 0;
}

int kq_glocalizer_gettime(int index)
{
    kq_tlocalizerentry* entry = kq_localizer_getentry(index);
    return entry ? entry->time : 0;
}

void kq_glocalizer_settime(int index, int milliseconds)
{
    // This is the time a subtitle takes when it is queued with a duration of 0.
    if (kq_tlocalizerentry* entry = kq_localizer_getentry(index)) entry->time = milliseconds;
}

// The first row binds the name kq_localizer_ginstall to the toolkit's help installer, not to the
// function of that name at the end. The BINDAS rows are needed wherever the script name differs
// from the wrapper's.
const kq_tzadbinding kq_localizer_bindings[] = {
    KQ_ZAD_BINDOBJECTAS("kq_localizer_ginstall", kq_glocalizer_ginstall),
    KQ_ZAD_BIND(kq_localizer_install),
    KQ_ZAD_BIND(kq_localizer_uninstall),
    KQ_ZAD_BINDAS("kq_localizer_getprefix", kq_glocalizer_getprefix),
    KQ_ZAD_BINDAS("kq_localizer_setprefix", kq_glocalizer_setprefix),
    KQ_ZAD_BIND(kq_localizer_load),
    KQ_ZAD_BIND(kq_localizer_free),
    KQ_ZAD_BINDAS("kq_localizer_getflag", kq_glocalizer_getflag),
    KQ_ZAD_BINDAS("kq_localizer_setflag", kq_glocalizer_setflag),
    KQ_ZAD_BINDAS("kq_localizer_getnbid", kq_glocalizer_getnbid),
    KQ_ZAD_BINDAS("kq_localizer_getidname", kq_glocalizer_getidname),
    KQ_ZAD_BINDAS("kq_localizer_setidname", kq_glocalizer_setidname),
    KQ_ZAD_BIND(kq_localizer_getnamedid),
    KQ_ZAD_BINDAS("kq_localizer_getsound", kq_glocalizer_getsound),
    KQ_ZAD_BINDAS("kq_localizer_setsound", kq_glocalizer_setsound),
    KQ_ZAD_BIND(kq_localizer_getunicode),
    KQ_ZAD_BINDAS("kq_localizer_setunicode", kq_glocalizer_setunicode),
    KQ_ZAD_BINDAS("kq_localizer_gettime", kq_glocalizer_gettime),
    KQ_ZAD_BINDAS("kq_localizer_settime", kq_glocalizer_settime),
    KQ_ZAD_BIND(kq_localizer_displaysubtitle),
    KQ_ZAD_BIND(kq_localizer_getsubtitlefont),
    KQ_ZAD_BIND(kq_localizer_setsubtitlefont),
    KQ_ZAD_BIND(kq_localizer_getsubtitlepos),
    KQ_ZAD_BIND(kq_localizer_setsubtitlepos),
    KQ_ZAD_BIND(kq_localizer_getsubtitlecolor),
    KQ_ZAD_BIND(kq_localizer_setsubtitlecolor),
    KQ_ZAD_BIND(kq_localizer_getsubtitlealign),
    KQ_ZAD_BIND(kq_localizer_setsubtitlealign),
    KQ_ZAD_BIND(kq_localizer_getsubtitlemaxsize),
    KQ_ZAD_BIND(kq_localizer_setsubtitlemaxsize),
    KQ_ZAD_BINDOBJECT(kq_localizer_newsubtitle),
    KQ_ZAD_BIND(kq_localizer_getcurrentsubtitle),
    KQ_ZAD_BIND(kq_localizer_deletecurrentsubtitle),
    KQ_ZAD_BIND(kq_localizer_deleteallactivesubtitle),
};

}  // namespace

int kq_localizer_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_localizer_bindings);
    return 0;
}
