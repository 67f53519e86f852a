/*
 * Makes the cell pools callable from scripts through a table of names and functions that
 * kq_memarray_ginstall registers. The wrappers deliver new pools and cells through out parameters,
 * leaving the return value free for a status where there is one. Some entries bind the pool
 * functions directly.
 */
#include "engine/core/kq_containerscript.h"
#include "engine/core/kq_memarray.h"

namespace {

constexpr char kq_bindingsource[] = "kq_memarray.cpp";

int kq_gmemarray_new(kq_tmemarray** pool, int32_t cellsize, int32_t count)
{
    *pool = nullptr;
    // Only a zero cell size is tested here. A negative size or a count below 1 reaches
    // kq_memarray_new and yields status 0 with a null pool, so the pool itself has to be checked.
    if (KQ_CONTAINER_REFUSED(cellsize == 0)) return -1;
    *pool = kq_memarray_new(cellsize, count);
    return 0;
}

// An exhausted pool shows only as a null cell, since there is no status.
void kq_gmemarray_alloc(kq_tmemarray* pool, void** cell)
{
    *cell = kq_memarray_alloc(pool);
}

void kq_gmemarray_clearalloc(kq_tmemarray* pool, void** cell)
{
    *cell = kq_memarray_clearalloc(pool);
}

int kq_gmemarray_dealloc(kq_tmemarray* pool, void* cell)
{
    // A null pushed on the stack would later be handed out and look like exhaustion.
    if (KQ_CONTAINER_REFUSED(!cell)) return -1;
    kq_memarray_dealloc(pool, cell);
    return 0;
}

void* kq_gmemarray_getparentclass(kq_tmemarray* pool)
{
    return pool ? pool->owner : nullptr;
}

void kq_gmemarray_setparentclass(kq_tmemarray* pool, void* owner, kq_tparenthook hook)
{
    if (!pool) return;
    pool->owner = owner;
    // Owner and hook are only stored: kq_memarray_free neither calls the hook nor releases the
    // owner.
    pool->parenthook = hook;
}

const kq_tzadbinding kq_memarray_bindings[] = {
    KQ_ZAD_BINDOBJECTAS("kq_memarray_ginstall", kq_memarray_ginstall),
    KQ_ZAD_BINDAS("kq_memarray_new", kq_gmemarray_new),
    KQ_ZAD_BINDOBJECTASOR("kq_memarray_reinit", kq_memarray_reinit, -1),
    KQ_ZAD_BINDOBJECTASOR("kq_memarray_free", kq_memarray_free, -1),
    KQ_ZAD_BINDOBJECTASOR("kq_memarray_alloc", kq_gmemarray_alloc, -1),
    KQ_ZAD_BINDOBJECTASOR("kq_memarray_clearalloc", kq_gmemarray_clearalloc, -1),
    KQ_ZAD_BINDOBJECTASOR("kq_memarray_dealloc", kq_gmemarray_dealloc, -1),
    KQ_ZAD_BINDOBJECTASOR("kq_memarray_getnbtotalcell", kq_memarray_getnbtotalcell, -1),
    KQ_ZAD_BINDOBJECTASOR("kq_memarray_getnbusedcell", kq_memarray_getnbusedcell, -1),
    KQ_ZAD_BINDOBJECTASOR("kq_memarray_getnbfreecell", kq_memarray_getnbfreecell, -1),
    KQ_ZAD_BINDAS("kq_memarray_getparentclass", kq_gmemarray_getparentclass),
    KQ_ZAD_BINDAS("kq_memarray_setparentclass", kq_gmemarray_setparentclass),
};

}  // namespace

int kq_memarray_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_memarray_bindings);
    return 0;
}
