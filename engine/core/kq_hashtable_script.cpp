/*
 * Exposes the bucket tables to scripts: small wrappers adapt creation and entry access, and the
 * binding table maps script names to them or directly to the kq_hashtable functions. Scripts do
 * not receive an entry itself; they reach its pointer and its nested table by key and position.
 */
#include "engine/core/kq_containerscript.h"
#include "engine/core/kq_hashtable.h"

namespace {

constexpr char kq_bindingsource[] = "kq_hashtable";

void* kq_ghashtable_getparentclass(kq_thashtable* table)
{
    return table->owner;
}

kq_thashtable* kq_ghashtable_new8()
{
    // The tag supplies the file and line passed to the new table's two allocations, in place of
    // this source position.
    const kq_tscripttag tag = kq_scripttag_get();
    return kq_hashtable_newdebug(kq_hashtable_key8, tag.file, tag.line);
}

kq_thashtable* kq_ghashtable_new16()
{
    const kq_tscripttag tag = kq_scripttag_get();
    return kq_hashtable_newdebug(kq_hashtable_key16, tag.file, tag.line);
}

void* kq_ghashtable_getpointer(kq_thashtable* table, int32_t key, int32_t position)
{
    const kq_thashtablecell* cell = kq_hashtable_getcell(table, key, position);
    // Null can mean an absent entry or a stored null; comparing the position with
    // kq_hashtable_getnbcell tells them apart.
    return cell ? cell->pointer : nullptr;
}

void kq_ghashtable_setpointer(kq_thashtable* table, int32_t key, int32_t position, void* value)
{
    kq_thashtablecell* cell = kq_hashtable_getcell(table, key, position);
    // Overwrites an existing entry only: an absent one is not created, and the old pointer is
    // dropped without being freed.
    if (cell) cell->pointer = value;
}

kq_thashtable* kq_ghashtable_gethashtable(kq_thashtable* table, int32_t key, int32_t position)
{
    const kq_thashtablecell* cell = kq_hashtable_getcell(table, key, position);
    // The nested table still belongs to its entry and is freed with it.
    return cell ? cell->hashtable : nullptr;
}

const kq_tzadbinding kq_hashtable_bindings[] = {
    KQ_ZAD_BINDOBJECTAS("kq_hashtable_ginstall", kq_hashtable_ginstall),
    KQ_ZAD_BINDOBJECTAS("kq_hashtable_getparentclass", kq_ghashtable_getparentclass),
    KQ_ZAD_BINDOBJECTAS("kq_hashtable_setparentclass", kq_hashtable_setparentclass),
    KQ_ZAD_BINDAS("kq_hashtable_new8", kq_ghashtable_new8),
    KQ_ZAD_BINDAS("kq_hashtable_new16", kq_ghashtable_new16),
    KQ_ZAD_BINDOBJECTAS("kq_hashtable_free", kq_hashtable_free),
    KQ_ZAD_BINDOBJECTAS("kq_hashtable_getnbcell", kq_hashtable_getnbcell),
    KQ_CONTAINER_BINDOBJECTTAGGED("kq_hashtable_insertcell", kq_hashtable_insertcelldebug),
    KQ_ZAD_BINDOBJECTAS("kq_hashtable_deletecell", kq_hashtable_deletecell),
    KQ_ZAD_BINDOBJECTAS("kq_hashtable_deleteallcell", kq_hashtable_deleteallcell),
    KQ_ZAD_BINDOBJECTAS("kq_hashtable_getpointer", kq_ghashtable_getpointer),
    KQ_ZAD_BINDOBJECTAS("kq_hashtable_setpointer", kq_ghashtable_setpointer),
    KQ_CONTAINER_BINDOBJECTTAGGED("kq_hashtable_inserthashtable", kq_hashtable_inserthashtabledebug),
    KQ_ZAD_BINDOBJECTAS("kq_hashtable_deletehashtable", kq_hashtable_deletehashtable),
    KQ_ZAD_BINDOBJECTAS("kq_hashtable_gethashtable", kq_ghashtable_gethashtable),
};

}  // namespace

int kq_hashtable_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_hashtable_bindings);
    return 0;
}
