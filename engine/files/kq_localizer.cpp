// Localised text table.
#include "engine/files/kq_localizer.h"

#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_unicode.h"
#include "engine/core/kq_xarray.h"
#include "engine/files/kq_file.h"
#include "engine/script/kq_zad_line.h"

namespace {

// Static storage starts zeroed, so entries is null until the first install; install, uninstall and
// appendline test that null to tell whether the table exists.
kq_tlocalizer localizer_state;

// Field n of a table line narrowed to 8 bits (each unit's low byte), cut to the capacity.
void narrowfield(char* dst, const uint16_t* line, int n, int capacity)
{
    uint16_t field[KQ_UNICODE_BUFFERSIZE];
    char narrow[KQ_STR_BUFFERSIZE];
    kq_zad_unicodegetfield(field, line, n);
    kq_unicode_convertstr(narrow, field);
    // The capacity counts the terminating NUL: a 16-byte id keeps at most 15 characters.
    kq_str_middle(dst, narrow, 0, capacity - 1);
}

}  // namespace

kq_tlocalizer* const ptr_tlocalizer = &localizer_state;

void kq_localizer_install()
{
    // A second install first releases the old arrays and text buffers, whose pointers are
    // overwritten below.
    if (localizer_state.entries) kq_localizer_uninstall();
    kq_tlocalizer& s = localizer_state;
    // A font of an earlier install may be freed by now: nothing is drawn until one is set again.
    s.subtitlefont = nullptr;
    s.flag = 3;
    s.subtitlex = 128.0f;
    s.subtitley = 221.0f;
    for (int32_t& c : s.subtitlecolor) c = 255;
    s.subtitlealign = 1;
    s.subtitlemaxsize = -1;
    s.showntime = 0;
    // The slots' buffers are new: no subtitle of an earlier install is pending in them.
    s.shownslot = s.nextslot = 0;
    s.entries = kq_xarray_newarraydebug(sizeof(kq_tlocalizerentry), __FILE__, __LINE__);
    s.slots = kq_xarray_newarraydebug(sizeof(kq_tlocalizerentry), __FILE__, __LINE__);
    kq_xarray_insertblockdebug(s.slots, 0, KQ_LOCALIZER_NBSLOT, __FILE__, __LINE__);
    for (int i = 0; i < KQ_LOCALIZER_NBSLOT; ++i) {
        auto* slot = static_cast<kq_tlocalizerentry*>(kq_xarray_getcell(s.slots, i, 0));
        // Each slot gets a fixed buffer of its own, freed in uninstall: 1024 bytes hold 512 UTF-16
        // units, terminator included.
        slot->text = static_cast<uint16_t*>(kq_mem_allocdebug(KQ_LOCALIZER_SLOTTEXTSIZE, __FILE__, __LINE__));
    }
}

void kq_localizer_uninstall()
{
    kq_tlocalizer& s = localizer_state;
    if (!s.entries) return;
    kq_localizer_free();
    kq_xarray_freedebug(s.entries, __FILE__, __LINE__);
    for (int i = 0; i < kq_xarray_getnbcell(s.slots); ++i) {
        auto* slot = static_cast<kq_tlocalizerentry*>(kq_xarray_getcell(s.slots, i, 0));
        kq_mem_deallocdebug(slot->text, __FILE__, __LINE__);
    }
    kq_xarray_freedebug(s.slots, __FILE__, __LINE__);
    // Null entries mark the table as not installed, so a repeated uninstall returns at once and
    // the next install does not free twice.
    s.entries = nullptr;
    s.slots = nullptr;
}

// Empties the table but keeps its array and the subtitle slots, so new files can be loaded without
// another install. Text pointers handed out by getunicode are dead afterwards.
void kq_localizer_free()
{
    for (int i = 0; i < kq_xarray_getnbcell(localizer_state.entries); ++i)
        kq_mem_deallocdebug(kq_localizer_getentry(i)->text, __FILE__, __LINE__);
    kq_xarray_deletealldebug(localizer_state.entries, __FILE__, __LINE__);
}

void kq_localizer_appendline(const uint16_t* line)
{
    uint16_t field[KQ_UNICODE_BUFFERSIZE];
    // Field 0 is fetched here for its result alone: -1 means the line gives no entry, and it must
    // be known before a cell is added.
    if (!localizer_state.entries || kq_zad_unicodegetfield(field, line, 0) == -1) return;
    auto* entry = static_cast<kq_tlocalizerentry*>(
        kq_xarray_insertcellenddebug(localizer_state.entries, __FILE__, __LINE__));
    // The count already includes the new cell, so the first entry gets 0 and the third gets 2.
    entry->index = kq_xarray_getnbcell(localizer_state.entries) - 1;
    narrowfield(entry->id, line, 0, KQ_LOCALIZER_IDSIZE);
    narrowfield(entry->sound, line, 1, KQ_LOCALIZER_SOUNDSIZE);
    kq_zad_unicodegetfield(field, line, 2);
    // One unit more for the terminator: a text of 5 units takes 6, which is 12 bytes.
    int units = kq_unicode_getsize(field) + 1;
    entry->text = static_cast<uint16_t*>(
        kq_mem_allocdebug(static_cast<uint32_t>(units) * sizeof(uint16_t), __FILE__, __LINE__));
    for (int i = 0; i < units; ++i) entry->text[i] = field[i];
    kq_zad_unicodegetfield(field, line, 3);
    entry->time = kq_unicode_dectoint(field);
}

// The first two bytes (the byte-order mark) are skipped whatever they hold.
void kq_localizer_load(const char* filename)
{
    int size = kq_file_getsize(filename);
    if (size == 0) return;
    int handle = -1;
    kq_file_open(filename, &handle, 1);
    uint16_t line[KQ_UNICODE_BUFFERSIZE];
    int position = 2;
    while (kq_zad_unicodereadline(handle, size, line, &position) == 0) kq_localizer_appendline(line);
    kq_file_close(handle);
}

int kq_localizer_getnamedid(const char* id)
{
    // Linear search in load order: among duplicate ids the entry loaded first wins, and an unknown
    // id costs a full pass.
    for (int i = 0; i < kq_xarray_getnbcell(localizer_state.entries); ++i)
        if (kq_str_cmpcase(kq_localizer_getentry(i)->id, id) == 0) return i;
    return -1;
}

kq_tlocalizerentry* kq_localizer_getentry(int index)
{
    return static_cast<kq_tlocalizerentry*>(kq_xarray_getcell(localizer_state.entries, index, 0));
}

uint16_t* kq_localizer_getunicode(int index)
{
    kq_tlocalizerentry* entry = kq_localizer_getentry(index);
    // The -1 of an id that getnamedid did not find lies outside the table and so gives null here.
    // A returned text still belongs to its entry.
    return entry ? entry->text : nullptr;
}
