/*
 * Makes the object array functions callable from scripts by listing them under script names in one
 * table, which kq_xarray_ginstall hands to the registry. Functions that want a file and line are
 * bound through tagged adapters, which supply the script tag in their place. Small functions here
 * cover what a direct binding cannot: a fixed first or last position, a guard against null
 * arguments, and typed reads and writes inside a cell.
 */
#include "engine/core/kq_containerscript.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_xarray.h"

namespace {

// A named array is needed because this is passed to kq_zadbind::make as a template argument, where
// a string literal cannot be used directly.
constexpr char kq_bindingsource[] = "kq_xarray";

void* kq_gxarray_insertcellfirst(kq_txarray* array)
{
    return kq_scripttagged<kq_xarray_insertcelldebug>::call(array, 0);
}

// The count is the index just past the last cell: with three cells the new one goes in at 3. A
// null array counts as 0.
void* kq_gxarray_insertcellend(kq_txarray* array)
{
    return kq_scripttagged<kq_xarray_insertcelldebug>::call(array, kq_xarray_getnbcell(array));
}

void kq_gxarray_deletecell(kq_txarray* array, int32_t index)
{
    kq_scripttagged<kq_xarray_deleteblockdebug>::call(array, index, 1);
}

void kq_gxarray_deletecellfirst(kq_txarray* array)
{
    kq_scripttagged<kq_xarray_deleteblockdebug>::call(array, 0, 1);
}

// The last index is the count less one, so three cells give 2. An empty or null array gives -1,
// which is passed on as it is.
void kq_gxarray_deletecellend(kq_txarray* array)
{
    kq_scripttagged<kq_xarray_deleteblockdebug>::call(array, kq_xarray_getnbcell(array) - 1, 1);
}

// The guard must run before the array and cell are used, so the tag is read by hand here instead
// of through kq_scripttagged.
void kq_gxarray_deletecurrentcell(kq_txarray* array, void* cell)
{
    if (KQ_CONTAINER_REFUSED(!array || !cell)) return;
    const kq_tscripttag tag = kq_scripttag_get();
    kq_xarray_deletecurrentcelldebug(array, cell, tag.file, tag.line);
}

void* kq_gxarray_getlastcell(kq_txarray* array, void* cell)
{
    return KQ_CONTAINER_REFUSED(!array || !cell) ? nullptr : kq_xarray_getlastcell(array, cell);
}

void* kq_gxarray_getnextcell(kq_txarray* array, void* cell)
{
    return KQ_CONTAINER_REFUSED(!array || !cell) ? nullptr : kq_xarray_getnextcell(array, cell);
}

int32_t kq_gxarray_currentcellincref(kq_txarray* array, void* cell)
{
    return KQ_CONTAINER_REFUSED(!array || !cell) ? 0 : kq_xarray_currentcellincref(array, cell);
}

int32_t kq_gxarray_currentcellgetref(kq_txarray* array, void* cell)
{
    return KQ_CONTAINER_REFUSED(!array || !cell) ? 0 : kq_xarray_currentcellgetref(array, cell);
}

// The cell is fetched at offset 0 and the offset goes to Getter separately, so the accessor
// receives the start of the cell and applies the offset once. Passing the offset to both would
// count it twice: 8 would read at byte 16.
template <typename R, R (*Getter)(const void*, int)>
R kq_gxarray_getcelltyped(kq_txarray* array, int32_t index, int32_t offset)
{
    return Getter(kq_xarray_getcell(array, index, 0), offset);
}

template <typename V, void (*Setter)(void*, int, V)>
void kq_gxarray_setcelltyped(kq_txarray* array, int32_t index, int32_t offset, V value)
{
    Setter(kq_xarray_getcell(array, index, 0), offset, value);
}

// The inner parentheses keep the comma between the template arguments from splitting them into two
// macro arguments.
#define KQ_GXARRAY_GET(name, type, getter) \
    KQ_ZAD_BINDAS(name, (kq_gxarray_getcelltyped<type, getter>))
#define KQ_GXARRAY_SET(name, type, setter) \
    KQ_ZAD_BINDAS(name, (kq_gxarray_setcelltyped<type, setter>))

// A script name need not lead to the core function of the same name: kq_xarray_deletecell reaches
// kq_gxarray_deletecell, which deletes a block of one. A function whose last parameters are file
// and line needs a tagged macro. Geometric arrays and raw block insertion have no entry here, so
// this table gives scripts no way to ask for uncleared cells.
const kq_tzadbinding kq_xarray_bindings[] = {
    KQ_ZAD_BINDAS("kq_xarray_ginstall", kq_xarray_ginstall),
    KQ_ZAD_BINDAS("kq_xarray_getparentclass", kq_xarray_getparentclass),
    KQ_ZAD_BINDAS("kq_xarray_setparentclass", kq_xarray_setparentclass),
    KQ_CONTAINER_BINDTAGGED("kq_xarray_newarray", kq_xarray_newarraydebug),
    KQ_CONTAINER_BINDTAGGED("kq_xarray_newfreelist", kq_xarray_newfreelistdebug),
    KQ_CONTAINER_BINDTAGGED("kq_xarray_newdynamicfreelist", kq_xarray_newdynamicfreelistdebug),
    KQ_ZAD_BINDAS("kq_xarray_getnbcell", kq_xarray_getnbcell),
    KQ_ZAD_BINDAS("kq_xarray_getptrcell", kq_xarray_getptrcell),
    KQ_ZAD_BINDAS("kq_xarray_getsize", kq_xarray_getsize),
    KQ_ZAD_BINDOBJECTAS("kq_xarray_gettype", kq_xarray_gettype),
    KQ_ZAD_BINDOBJECTAS("kq_xarray_incref", kq_xarray_incref),
    KQ_ZAD_BINDOBJECTAS("kq_xarray_getref", kq_xarray_getref),
    KQ_CONTAINER_BINDOBJECTTAGGED("kq_xarray_purge", kq_xarray_purgedebug),
    KQ_CONTAINER_BINDOBJECTTAGGED("kq_xarray_deleteall", kq_xarray_deletealldebug),
    KQ_CONTAINER_BINDTAGGED("kq_xarray_insertblock", kq_xarray_insertblockdebug),
    KQ_CONTAINER_BINDTAGGED("kq_xarray_insertcell", kq_xarray_insertcelldebug),
    KQ_ZAD_BINDAS("kq_xarray_insertcellfirst", kq_gxarray_insertcellfirst),
    KQ_ZAD_BINDAS("kq_xarray_insertcellend", kq_gxarray_insertcellend),
    KQ_CONTAINER_BINDOBJECTTAGGED("kq_xarray_insertlastcurrentcell", kq_xarray_insertlastcurrentcelldebug),
    KQ_CONTAINER_BINDOBJECTTAGGED("kq_xarray_insertnextcurrentcell", kq_xarray_insertnextcurrentcelldebug),
    KQ_CONTAINER_BINDTAGGED("kq_xarray_insertxarray", kq_xarray_insertxarraydebug),
    KQ_CONTAINER_BINDTAGGED("kq_xarray_deleteblock", kq_xarray_deleteblockdebug),
    KQ_ZAD_BINDAS("kq_xarray_deletecell", kq_gxarray_deletecell),
    KQ_ZAD_BINDAS("kq_xarray_deletecellfirst", kq_gxarray_deletecellfirst),
    KQ_ZAD_BINDAS("kq_xarray_deletecellend", kq_gxarray_deletecellend),
    KQ_ZAD_BINDAS("kq_xarray_deletecurrentcell", kq_gxarray_deletecurrentcell),
    KQ_CONTAINER_BINDTAGGED("kq_xarray_copy", kq_xarray_copydebug),
    KQ_ZAD_BIND(kq_xarray_sort),
    KQ_ZAD_BIND(kq_xarray_bubblesort),
    KQ_CONTAINER_BINDTAGGED("kq_xarray_free", kq_xarray_freedebug),
    KQ_ZAD_BINDAS("kq_xarray_getcell", kq_xarray_getcell),
    KQ_ZAD_BINDAS("kq_xarray_getcellfirst", kq_xarray_getcellfirst),
    KQ_ZAD_BINDAS("kq_xarray_getcellend", kq_xarray_getcellend),
    KQ_ZAD_BINDOBJECTAS("kq_xarray_getcellindex", kq_xarray_getcellindex),
    KQ_ZAD_BINDAS("kq_xarray_getlastcell", kq_gxarray_getlastcell),
    KQ_ZAD_BINDAS("kq_xarray_getnextcell", kq_gxarray_getnextcell),
    KQ_ZAD_BINDAS("kq_xarray_currentcellincref", kq_gxarray_currentcellincref),
    KQ_ZAD_BINDAS("kq_xarray_currentcellgetref", kq_gxarray_currentcellgetref),
    KQ_CONTAINER_TYPEDCELLS("kq_xarray_", KQ_GXARRAY_GET, KQ_GXARRAY_SET),
    kq_zadbind::make<&kq_gxarray_getcelltyped<kq_long, kq_sys_getlong>, kq_bindingsource, __LINE__, true, 0,
                     KQ_ZADBIND_LONG>("kq_xarray_getcelllong"),
    KQ_ZAD_BINDOBJECTAS("kq_xarray_setcelllong", (kq_gxarray_setcelltyped<kq_long, kq_sys_setlong>)),
    KQ_GXARRAY_GET("kq_xarray_getcellvoid", void*, kq_sys_getvoid),
    KQ_GXARRAY_SET("kq_xarray_setcellvoid", void*, kq_sys_setvoid),
};

}  // namespace

int kq_xarray_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_xarray_bindings);
    return 0;
}
