// The editor's lists in alphabetical order, and the project's texture-cache settings. The desktop
// and the selectors show objects in array order, so the order set here is the order the user sees.
#include <cstring>
#include <iterator>
#include <string>

#include "engine/core/kq_array.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_xarray.h"
#include "engine/editor/kq_baseed.h"
#include "engine/files/kq_field.h"
#include "engine/files/kq_grapheditor.h"
#include "engine/files/kq_texteditor.h"
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_actor.h"
#include "engine/level/kq_base.h"
#include "engine/level/kq_base_internal.h"
#include "engine/level/kq_eventbox.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_path.h"
#include "engine/level/kq_pathfind.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_material3d.h"

namespace {

constexpr int BASEED_KEYSIZE = KQ_BASEED_NAMESIZE;

// The mask key of each cache directory slot, by slot.
constexpr const char* baseed_cachemasks[] = {
    "cachedtexturepalettedmask", "cachedtextures3t1mask",  "cachedtextures3t5mask",  "cachedtexture16bitmask",
    "cachedtexture12bitmask",    "cachedtexture15bitmask", "cachedtexture24bitmask", "cachedtexture32bitmask",
};

// At most 511 bytes of the text (none for null) in a 512-byte buffer.
void baseed_copyname(char* name, const char* text)
{
    std::memset(name, 0, BASEED_KEYSIZE);
    if (text != nullptr) std::strncpy(name, text, BASEED_KEYSIZE - 1);
}

// A key as the sorts see it: the name in lower case.
void baseed_key(char* key, const char* text)
{
    baseed_copyname(key, text);
    kq_str_lcase(key);
}

// 1 when a goes after b.
int baseed_keyafter(const char* a, const char* b)
{
    char keya[BASEED_KEYSIZE];
    char keyb[BASEED_KEYSIZE];
    baseed_key(keya, a);
    baseed_key(keyb, b);
    for (int i = 0; i < BASEED_KEYSIZE; ++i) {
        const auto ca = static_cast<unsigned char>(keya[i]);
        const auto cb = static_cast<unsigned char>(keyb[i]);
        if (ca == 0) return 0;
        if (cb == 0) return 1;
        if (ca != cb) return ca > cb ? 1 : 0;
    }
    return 0;
}

// The cell's own name for records that begin with it, the pointed record's for pointer cells.
template <typename Cell> const char* baseed_cellname(void* cell) { return static_cast<Cell*>(cell)->name; }
template <typename Record> Record* baseed_pointed(void* cell) { return *static_cast<Record**>(cell); }

// A projected shadow as its list shows it: the sector's name, ":" and the object's.
std::string baseed_shadowkey(void* cell)
{
    const auto* shadow = static_cast<const kq_tshadow*>(cell);
    return std::string(shadow->sectorname, strnlen(shadow->sectorname, sizeof shadow->sectorname)) + ":" +
           std::string(shadow->objectname, strnlen(shadow->objectname, sizeof shadow->objectname));
}

const char* baseed_fieldname(void* cell)
{
    const char* name = kq_field_getnamedkeyvalue(baseed_pointed<kq_tfield>(cell), "baseed_field");
    return name != nullptr ? name : "No name";
}

template <typename Cell> bool baseed_sorted(int32_t count, Cell* cells, kq_tarraycompare compare)
{
    for (int32_t i = 1; i < count; ++i)
        if (compare(&cells[i - 1], &cells[i], nullptr) != 0) return false;
    return true;
}

template <typename Cell> void baseed_sort(int32_t count, Cell* cells, kq_tarraycompare compare)
{
    alignas(Cell) unsigned char temp[sizeof(Cell)];
    kq_array_sort(count, cells, static_cast<int32_t>(sizeof(Cell)), compare, temp, nullptr);
}

// Sorting moves the cells, so their wrappers go first, as they do when the level's arrays change;
// a list already in order keeps them.
template <typename Cell> void baseed_sortwrapped(int32_t count, Cell* cells, kq_tarraycompare compare)
{
    if (baseed_sorted(count, cells, compare)) return;
    kq_base_releasewrappers(cells, count);
    baseed_sort(count, cells, compare);
}

// Actors refer to their model by index: each keeps its model's name across the sort.
void baseed_sortmodels(kq_tbase* base)
{
    if (baseed_sorted(base->nbmodel, base->model, kq_baseed_updatemodelcb)) return;
    char* names = nullptr;
    if (base->nbactor > 0)
        names = static_cast<char*>(
            kq_mem_allocdebug(static_cast<uint32_t>(base->nbactor) * BASEED_KEYSIZE, __FILE__, __LINE__));
    for (int i = 0; i < base->nbactor; ++i)
        baseed_copyname(names + i * BASEED_KEYSIZE, kq_actor_getmodelname(base, &base->actor[i]));
    baseed_sortwrapped(base->nbmodel, base->model, kq_baseed_updatemodelcb);
    for (int i = 0; i < base->nbactor; ++i)
        kq_actor_setmodelname(base, &base->actor[i], names + i * BASEED_KEYSIZE);
    if (names != nullptr) kq_mem_deallocdebug(names, __FILE__, __LINE__);
}

void baseed_applytexturecache(kq_tfield* field)
{
    if (kq_field_getnamedkeyint(field, "cachedtexturememory", -1) == 0)
        kq_material3d_setcachedtexturememory(0);
    else if (!kq_material3d_iscachedtexturememory())
        kq_material3d_setcachedtexturememory(1);
    const char* directory = kq_field_getnamedkeyvalue(field, "cachedtexturedir");
    if (directory == nullptr) return;
    kq_material3d_setcachedtexturedirectory(directory);
    for (int slot = 0; slot < static_cast<int>(std::size(baseed_cachemasks)); ++slot)
        kq_material3d_setcachedtexturedirectorymask(slot, kq_field_getnamedkeyint(field, baseed_cachemasks[slot], -1));
}

} // namespace

int kq_baseed_updatebasiccb(void* first, void* second, void*)
{
    return baseed_keyafter(kq_winbox_texteditorgetname(static_cast<kq_tbaseedbasic*>(first)->text),
                           kq_winbox_texteditorgetname(static_cast<kq_tbaseedbasic*>(second)->text));
}

int kq_baseed_updatefieldcb(void* first, void* second, void*)
{
    return baseed_keyafter(baseed_fieldname(first), baseed_fieldname(second));
}

int kq_baseed_updategrapheditorcb(void* first, void* second, void*)
{
    return baseed_keyafter(kq_grapheditor_getname(baseed_pointed<kq_tgrapheditor>(first)),
                           kq_grapheditor_getname(baseed_pointed<kq_tgrapheditor>(second)));
}

int kq_baseed_updatemodelcb(void* first, void* second, void*)
{
    return baseed_keyafter(baseed_cellname<kq_tmodel>(first), baseed_cellname<kq_tmodel>(second));
}

int kq_baseed_updateactorcb(void* first, void* second, void*)
{
    return baseed_keyafter(baseed_cellname<kq_tactor>(first), baseed_cellname<kq_tactor>(second));
}

int kq_baseed_updatelightcb(void* first, void* second, void*)
{
    return baseed_keyafter(baseed_cellname<kq_tlight>(first), baseed_cellname<kq_tlight>(second));
}

int kq_baseed_updatebaseshadowcb(void* first, void* second, void*)
{
    return baseed_keyafter(baseed_shadowkey(first).c_str(), baseed_shadowkey(second).c_str());
}

int kq_baseed_updatebitmapcb(void* first, void* second, void*)
{
    return baseed_keyafter(kq_bitmap_getname(kq_material3d_getbitmap(baseed_pointed<kq_tmaterial3d>(first))),
                           kq_bitmap_getname(kq_material3d_getbitmap(baseed_pointed<kq_tmaterial3d>(second))));
}

int kq_baseed_updatepathcb(void* first, void* second, void*)
{
    return baseed_keyafter(kq_path_getname(baseed_pointed<kq_tpath>(first)),
                           kq_path_getname(baseed_pointed<kq_tpath>(second)));
}

int kq_baseed_updatepathfindcb(void* first, void* second, void*)
{
    return baseed_keyafter(kq_pathfind_getname(baseed_pointed<kq_tpathfind>(first)),
                           kq_pathfind_getname(baseed_pointed<kq_tpathfind>(second)));
}

int kq_baseed_updateeventboxcb(void* first, void* second, void*)
{
    return baseed_keyafter(kq_eventbox_getname(baseed_pointed<kq_teventbox>(first)),
                           kq_eventbox_getname(baseed_pointed<kq_teventbox>(second)));
}

void kq_baseed_update(kq_tbase* base)
{
    baseed_sort(ptr_tbaseed.nbbasic, ptr_tbaseed.basic, kq_baseed_updatebasiccb);
    baseed_sort(ptr_tbaseed.nbfield, ptr_tbaseed.field, kq_baseed_updatefieldcb);
    baseed_sort(ptr_tbaseed.nbgrapheditor, ptr_tbaseed.grapheditor, kq_baseed_updategrapheditorcb);
    baseed_applytexturecache(ptr_tbaseed.projectfield);
    // A running (or installing) level's passes walk its cells: only a level at rest is reordered.
    if (base == nullptr || kq_base_isinstalled(base) || base == main_tbase) return;
    baseed_sortmodels(base);
    baseed_sortwrapped(base->nbactor, base->actor, kq_baseed_updateactorcb);
    baseed_sortwrapped(base->nblight, base->light, kq_baseed_updatelightcb);
    baseed_sort(base->nbshadow, base->shadow, kq_baseed_updatebaseshadowcb);
    baseed_sort(base->nbbitmap, base->bitmap, kq_baseed_updatebitmapcb);
    baseed_sort(base->nbpath, base->path, kq_baseed_updatepathcb);
    baseed_sort(base->nbpathfind, base->pathfind, kq_baseed_updatepathfindcb);
    if (base->eventbox != nullptr) {
        kq_teventbox* temp = nullptr;
        kq_xarray_sort(base->eventbox, kq_baseed_updateeventboxcb, &temp, nullptr);
    }
}
