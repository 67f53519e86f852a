/*
 * Hands out equal cells from one block by popping pointers off a separate stack, and takes them
 * back by pushing. Creation ends in kq_memarray_reinit, which fills the stack, and nbfree serves
 * both as the free count and as the index of the next push. Cells in use are not listed anywhere;
 * their number is nbcell minus nbfree. Each function that takes a pool accepts null.
 */
#include "engine/core/kq_memarray.h"

#include "engine/core/kq_dsp.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"

namespace {
constexpr const char* kq_memarray_file = "kq_memarray.cpp";
}

// A pool needs at least one cell of at least one byte; anything else gives null.
kq_tmemarray* kq_memarray_new(int32_t cellsize, int32_t count)
{
    // The product is formed in 64 bits: 65536 cells of 65536 bytes make 2^32, which is refused
    // here instead of wrapping to a block of 0 bytes below.
    if (cellsize < 1 || count < 1 || static_cast<int64_t>(cellsize) * count > UINT32_MAX) return nullptr;
    auto* pool = static_cast<kq_tmemarray*>(kq_mem_clearallocdebug(sizeof(kq_tmemarray), kq_memarray_file, __LINE__));
    pool->cellsize = cellsize;
    pool->nbcell = count;
    pool->block = static_cast<uint8_t*>(
        kq_mem_clearallocdebug(static_cast<uint32_t>(cellsize) * static_cast<uint32_t>(count), kq_memarray_file, __LINE__));
    pool->freestack = static_cast<void**>(
        kq_mem_allocdebug(static_cast<uint32_t>(sizeof(void*) * count), kq_memarray_file, __LINE__));
    // The stack was allocated without clearing; this writes all its entries and sets nbfree.
    kq_memarray_reinit(pool);
    return pool;
}

// Cells 0 to count - 1 go on the stack in order, so the last cell in memory is handed out first.
void kq_memarray_reinit(kq_tmemarray* pool)
{
    // Cells still held by callers go back on the stack as well, so their pointers must not be used
    // afterwards. Contents are left as they are. With 3 cells of 16 bytes the stack holds offsets
    // 0, 16, 32, and offset 32 is handed out first.
    if (!pool) return;
    for (int32_t i = 0; i < pool->nbcell; i++) pool->freestack[i] = pool->block + static_cast<intptr_t>(i) * pool->cellsize;
    pool->nbfree = pool->nbcell;
}

void kq_memarray_free(kq_tmemarray* pool)
{
    if (!pool) return;
    // The pool structure goes last because it holds the other two pointers.
    kq_mem_deallocdebug(pool->freestack, kq_memarray_file, __LINE__);
    kq_mem_deallocdebug(pool->block, kq_memarray_file, __LINE__);
    kq_mem_deallocdebug(pool, kq_memarray_file, __LINE__);
}

void* kq_memarray_alloc(kq_tmemarray* pool)
{
    if (!pool || pool->nbfree == 0) return nullptr;
    // The cell keeps whatever its previous user left in it; kq_memarray_clearalloc zeroes it.
    return pool->freestack[--pool->nbfree];
}

void* kq_memarray_clearalloc(kq_tmemarray* pool)
{
    void* cell = kq_memarray_alloc(pool);
    if (cell) kq_dsp_fill(cell, 0, pool->cellsize);
    return cell;
}

void kq_memarray_dealloc(kq_tmemarray* pool, void* cell)
{
    if (!pool) return;
    // With all cells on the stack, another push would write past its last entry.
    if (pool->nbfree >= pool->nbcell) {
        kq_lowmem_error("Error found in kq_memarray_dealloc().", nullptr);
        return;
    }
    pool->freestack[pool->nbfree++] = cell;
}

int32_t kq_memarray_getnbtotalcell(const kq_tmemarray* pool)
{
    return pool ? pool->nbcell : 0;
}

int32_t kq_memarray_getnbfreecell(const kq_tmemarray* pool)
{
    return pool ? pool->nbfree : 0;
}

int32_t kq_memarray_getnbusedcell(const kq_tmemarray* pool)
{
    return pool ? pool->nbcell - pool->nbfree : 0;
}
