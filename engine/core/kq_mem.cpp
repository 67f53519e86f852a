// Allocation interface: forwards to the heap manager with the caller's origin.
#include "engine/core/kq_mem.h"

#include <cstring>

#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_xarray.h"

kq_tmem ptr_tmem;

namespace {

// A single slot, not a stack: nested users keep the outer origin only if each puts back the value
// kq_mem_setorigin returned.
kq_tmemorigin mem_origin = {};

// The caller's origin, or the one set in its place.
kq_tmemorigin mem_originof(const char* file, int32_t line)
{
    return mem_origin.file != nullptr ? mem_origin : kq_tmemorigin{file, line};
}

}  // namespace

kq_tmemorigin kq_mem_setorigin(kq_tmemorigin origin)
{
    const kq_tmemorigin previous = mem_origin;
    mem_origin = origin;
    return previous;
}

// Nulls the slots without releasing what they point to, so it belongs before they are filled.
void kq_mem_install() { std::memset(ptr_tmem.arrays, 0, sizeof ptr_tmem.arrays); }

// Empty arrays are released; arrays still holding cells stay for their users.
void kq_mem_uninstall()
{
    // Taken by reference so that the null reaches the slot itself; a second uninstall then skips
    // an array already released.
    for (kq_txarray*& array : ptr_tmem.arrays) {
        if (array && kq_xarray_getnbcell(array) == 0) {
            kq_xarray_freedebug(array, "kq_mem", __LINE__);
            array = nullptr;
        }
    }
}

void kq_mem_nofreelist() { ptr_tmem.flags |= KQ_MEM_NOFREELIST; }

void* kq_mem_allocdebug(uint32_t size, const char* file, int32_t line)
{
    const kq_tmemorigin origin = mem_originof(file, line);
    return kq_lowmem_allocdebug(size, origin.file, origin.line);
}

void* kq_mem_clearallocdebug(uint32_t size, const char* file, int32_t line)
{
    const kq_tmemorigin origin = mem_originof(file, line);
    return kq_lowmem_clearallocdebug(size, origin.file, origin.line);
}

void* kq_mem_reallocdebug(void* pointer, uint32_t size, const char* file, int32_t line)
{
    const kq_tmemorigin origin = mem_originof(file, line);
    return kq_lowmem_reallocdebug(pointer, size, origin.file, origin.line);
}

void kq_mem_deallocdebug(void* pointer, const char* file, int32_t line)
{
    // The caller's own file and line go through here even while an origin is set; the override
    // covers allocations and reallocations only.
    kq_lowmem_deallocdebug(pointer, file, line);
}

void* kq_mem_copyallocdebug(const void* source, uint32_t size, const char* file, int32_t line)
{
    const kq_tmemorigin origin = mem_originof(file, line);
    return kq_lowmem_copyallocdebug(source, size, origin.file, origin.line);
}
