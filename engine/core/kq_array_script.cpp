/*
 * Exposes counted arrays to scripts through one binding table. Table entries lead either straight
 * to the core array functions or to thin wrappers here, which fix the index or block size, add the
 * script's allocation tag, or read and write one typed value inside a cell. For sorting, a script
 * function stands in for the native compare callback: the wrapper stores its program and address
 * in two globals, and the callback reads them at each comparison.
 */
#include "engine/core/kq_array.h"
#include "engine/core/kq_containerscript.h"
#include "engine/core/kq_sys.h"

// The program and the instruction index of the script compare function of the running sort.
kq_tgel* kq_garray_processsor_ptrgel = nullptr;
// Both globals are overwritten when a script sort starts and keep their last values after it ends.
int kq_garray_processsor_adress = 0;

namespace {

// KQ_CONTAINER_REFUSED picks this constant up by name, so a rename breaks the macro. It is a named
// array because a string literal cannot be a template argument, as the getcelllong entry needs.
constexpr char kq_bindingsource[] = "kq_array";

// Calls the script compare function with the two cell addresses (the user value stays native).
int kq_garray_processsor(void* first, void* second, void*)
{
    kq_zad_pushvoid(first);
    kq_zad_pushvoid(second);
    kq_zad_execute(kq_garray_processsor_ptrgel, kq_garray_processsor_adress, 0, 0.0f, 0);
    // The script's integer goes back unchanged, so script compare functions follow the
    // kq_tarraycompare rule: non-zero puts the first cell after the second.
    return kq_zad_getvariabledresult();
}

void kq_garray_sort(int32_t n, void* data, int32_t cellsize, kq_tgel* program, int32_t address, void* temp,
                    void* user)
{
    // The label is checked before the globals change, so a refused address leaves the cells and
    // the stored compare function as they were.
    if (!kq_zad_checklabel(program, address)) return;
    kq_garray_processsor_ptrgel = program;
    kq_garray_processsor_adress = address;
    kq_array_sort(n, data, cellsize, kq_garray_processsor, temp, user);
}

void kq_garray_bubblesort(int32_t n, void* data, int32_t cellsize, kq_tgel* program, int32_t address, void* temp,
                          void* user)
{
    if (!kq_zad_checklabel(program, address)) return;
    kq_garray_processsor_ptrgel = program;
    kq_garray_processsor_adress = address;
    kq_array_bubblesort(n, data, cellsize, kq_garray_processsor, temp, user);
}

int kq_garray_create(int32_t* count, void** data, int32_t cellsize, int32_t n)
{
    // A zero cell size or count is reported to the script and answered with -1, before count or
    // data is touched.
    if (KQ_CONTAINER_REFUSED(cellsize == 0 || n == 0)) return -1;
    const kq_tscripttag tag = kq_scripttag_get();
    kq_array_createdebug(count, data, cellsize, n, tag.file, tag.line);
    return 0;
}

void* kq_garray_insertcell(int32_t* count, void** data, int32_t cellsize, int32_t index)
{
    return kq_scripttagged<kq_array_insertblockdebug>::call(count, data, cellsize, index, 1);
}

void* kq_garray_insertcellfirst(int32_t* count, void** data, int32_t cellsize)
{
    return kq_scripttagged<kq_array_insertblockdebug>::call(count, data, cellsize, 0, 1);
}

void* kq_garray_insertcellend(int32_t* count, void** data, int32_t cellsize)
{
    // The index equals the old count, one past the last cell: with 5 cells the new one gets index
    // 5.
    return kq_scripttagged<kq_array_insertblockdebug>::call(count, data, cellsize, *count, 1);
}

void kq_garray_deletecell(int32_t* count, void** data, int32_t cellsize, int32_t index)
{
    kq_scripttagged<kq_array_deleteblockdebug>::call(count, data, cellsize, index, 1);
}

void kq_garray_deletecellfirst(int32_t* count, void** data, int32_t cellsize)
{
    kq_scripttagged<kq_array_deleteblockdebug>::call(count, data, cellsize, 0, 1);
}

void kq_garray_deletecellend(int32_t* count, void** data, int32_t cellsize)
{
    kq_scripttagged<kq_array_deleteblockdebug>::call(count, data, cellsize, *count - 1, 1);
}

void* kq_garray_getcellfirst(int32_t count, void* data, int32_t, int32_t offset)
{
    // Cell 0 starts at the buffer itself, so the cell size is not needed; an empty array or a null
    // buffer gives null.
    return count > 0 && data ? static_cast<uint8_t*>(data) + offset : nullptr;
}

void* kq_garray_getcellend(int32_t count, void* data, int32_t cellsize, int32_t offset)
{
    return kq_array_getcell(count, data, cellsize, count - 1, offset);
}

template <typename R, R (*Getter)(const void*, int)>
R kq_garray_getcelltyped(int32_t count, void* data, int32_t cellsize, int32_t index, int32_t offset)
{
    // The lookup gets offset 0 because Getter applies the byte offset itself; passing it to both
    // would count it twice.
    return Getter(kq_array_getcell(count, data, cellsize, index, 0), offset);
}

// V is the type the table entry names for the incoming value, which may differ from the getter's:
// setcellfloat64 takes a double while getcellfloat64 returns a float.
template <typename V, void (*Setter)(void*, int, V)>
void kq_garray_setcelltyped(int32_t count, void* data, int32_t cellsize, int32_t index, int32_t offset, V value)
{
    Setter(kq_array_getcell(count, data, cellsize, index, 0), offset, value);
}

// The inner parentheses keep the comma between the template arguments from splitting the macro
// argument.
#define KQ_GARRAY_GET(name, type, getter) \
    KQ_ZAD_BINDAS(name, (kq_garray_getcelltyped<type, getter>))
#define KQ_GARRAY_SET(name, type, setter) \
    KQ_ZAD_BINDAS(name, (kq_garray_setcelltyped<type, setter>))

// Tagged entries hide the trailing file and line parameters from the script. The getcelllong entry
// is written out because KQ_GARRAY_GET has no argument for KQ_ZADBIND_LONG.
const kq_tzadbinding kq_array_bindings[] = {
    KQ_ZAD_BINDAS("kq_array_ginstall", kq_array_ginstall),
    KQ_ZAD_BINDAS("kq_array_create", kq_garray_create),
    KQ_CONTAINER_BINDTAGGED("kq_array_aquire", kq_array_aquiredebug),
    KQ_ZAD_BINDAS("kq_array_insertcell", kq_garray_insertcell),
    KQ_ZAD_BINDAS("kq_array_insertcellfirst", kq_garray_insertcellfirst),
    KQ_ZAD_BINDAS("kq_array_insertcellend", kq_garray_insertcellend),
    KQ_CONTAINER_BINDTAGGED("kq_array_insertblock", kq_array_insertblockdebug),
    KQ_CONTAINER_BINDTAGGED("kq_array_insertarray", kq_array_insertarraydebug),
    KQ_ZAD_BINDAS("kq_array_deletecell", kq_garray_deletecell),
    KQ_ZAD_BINDAS("kq_array_deletecellfirst", kq_garray_deletecellfirst),
    KQ_ZAD_BINDAS("kq_array_deletecellend", kq_garray_deletecellend),
    KQ_CONTAINER_BINDTAGGED("kq_array_deleteblock", kq_array_deleteblockdebug),
    KQ_CONTAINER_BINDTAGGED("kq_array_copy", kq_array_copydebug),
    KQ_ZAD_BINDAS("kq_array_sort", kq_garray_sort),
    KQ_ZAD_BINDAS("kq_array_bubblesort", kq_garray_bubblesort),
    KQ_CONTAINER_BINDTAGGED("kq_array_free", kq_array_freedebug),
    KQ_ZAD_BINDAS("kq_array_getcell", kq_array_getcell),
    KQ_ZAD_BINDAS("kq_array_getcellfirst", kq_garray_getcellfirst),
    KQ_ZAD_BINDAS("kq_array_getcellend", kq_garray_getcellend),
    KQ_ZAD_BINDAS("kq_array_getcellindex", kq_array_getcellindex),
    KQ_CONTAINER_TYPEDCELLS("kq_array_", KQ_GARRAY_GET, KQ_GARRAY_SET),
    kq_zadbind::make<&kq_garray_getcelltyped<kq_long, kq_sys_getlong>, kq_bindingsource, __LINE__, false, 0,
                     KQ_ZADBIND_LONG>("kq_array_getcelllong"),
    KQ_GARRAY_SET("kq_array_setcelllong", kq_long, kq_sys_setlong),
    KQ_GARRAY_GET("kq_array_getcellvoid", void*, kq_sys_getvoid),
    KQ_GARRAY_SET("kq_array_setcellvoid", void*, kq_sys_setvoid),
};

}  // namespace

int kq_array_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_array_bindings);
    return 0;
}
