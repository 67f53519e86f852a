/*
 * Exposes the virtual memory allocator to scripts through a table of bindings. Several rows lead
 * straight to the allocator; the wrappers here add alignment, refuse a null descriptor, or look up
 * a used block by number and return one of its fields. A script keeps the descriptor written by
 * the allocation as well as the address, because size queries and deallocation work from the
 * descriptor.
 */
#include "engine/core/kq_containerscript.h"
#include "engine/core/kq_str.h"
#include "engine/core/kq_virtualmem.h"

namespace {

constexpr char kq_bindingsource[] = "kq_virtualmem.cpp";

// Takes align more bytes than asked, so that the block still holds size bytes once rounded up.
void* kq_gvirtualmem_allocalign(kq_tvirtualmem* allocator, kq_tvirtualmemblock** descriptor, int32_t size,
                                int32_t align)
{
    if (KQ_CONTAINER_REFUSED(size == 0)) return nullptr;
    const int32_t widened = align > 0 && size <= INT32_MAX - align ? size + align : size;
    void* block = kq_scripttagged<kq_virtualmem_allocdebug>::call(allocator, descriptor, widened);
    auto address = reinterpret_cast<uintptr_t>(block);
    // Rounds up by division, so align need not be a power of two: address 20 with align 16 gives
    // 32. The shift is always less than align, which the widened size covers. The descriptor keeps
    // the unshifted address, and a failed allocation stays null.
    if (address != 0 && align >= 2) address = (address + align - 1) / align * align;
    return reinterpret_cast<void*>(address);
}

// Frees by descriptor and not by address, so the shift made for alignment does not matter and the
// table can use this for both dealloc and deallocalign.
int kq_gvirtualmem_dealloc(kq_tvirtualmem* allocator, kq_tvirtualmemblock* descriptor)
{
    if (KQ_CONTAINER_REFUSED(!descriptor)) return 0;
    kq_virtualmem_deallocdebug(allocator, descriptor, kq_bindingsource, __LINE__);
    return 0;
}

int32_t kq_gvirtualmem_getsize(kq_tvirtualmem*, kq_tvirtualmemblock* descriptor)
{
    // This is the stored size, not the requested one: 10 bytes with align 16 are widened to 26 and
    // rounded to 28.
    return KQ_CONTAINER_REFUSED(!descriptor) ? 0 : descriptor->size;
}

int32_t kq_gvirtualmem_gettotal(kq_tvirtualmem* allocator)
{
    return allocator->size;
}

// Addresses of the range are 32-bit on the console; scripts read the low word.
int32_t kq_gvirtualmem_getmaxused(kq_tvirtualmem* allocator)
{
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(allocator->maxused));
}

// Number 0 is the most recently allocated block, so the same n can mean another block after an
// allocation or release. Ids count up from 0, which leaves -1 free to mean that there is no such
// block.
int32_t kq_gvirtualmem_getid(kq_tvirtualmem* allocator, int32_t n)
{
    const kq_tvirtualmemblock* block = kq_virtualmem_getusedblock(allocator, n);
    return block ? block->id : -1;
}

int32_t kq_gvirtualmem_getline(kq_tvirtualmem* allocator, int32_t n)
{
    const kq_tvirtualmemblock* block = kq_virtualmem_getusedblock(allocator, n);
    return block ? block->line : -1;
}

// The stored name takes up to 16 bytes with its terminator, so the buffer must hold that many. On
// -1 the buffer is left as it was.
int32_t kq_gvirtualmem_getfile(kq_tvirtualmem* allocator, char* buffer, int32_t n)
{
    const kq_tvirtualmemblock* block = kq_virtualmem_getusedblock(allocator, n);
    if (!block || !buffer) return -1;
    kq_str_copy(buffer, block->file);
    return 0;
}

// kq_virtualmem_new uses the plain form of binding, as its first argument is the base of a range
// and not an existing allocator.
const kq_tzadbinding kq_virtualmem_bindings[] = {
    KQ_ZAD_BINDOBJECTAS("kq_virtualmem_ginstall", kq_virtualmem_ginstall),
    KQ_ZAD_BINDAS("kq_virtualmem_new", kq_virtualmem_new),
    KQ_ZAD_BINDOBJECTAS("kq_virtualmem_free", kq_virtualmem_free),
    KQ_CONTAINER_BINDOBJECTTAGGED("kq_virtualmem_alloc", kq_virtualmem_allocdebug),
    KQ_ZAD_BINDOBJECTAS("kq_virtualmem_allocalign", kq_gvirtualmem_allocalign),
    KQ_ZAD_BINDOBJECTAS("kq_virtualmem_dealloc", kq_gvirtualmem_dealloc),
    KQ_ZAD_BINDOBJECTAS("kq_virtualmem_deallocalign", kq_gvirtualmem_dealloc),
    KQ_ZAD_BINDOBJECTAS("kq_virtualmem_getsize", kq_gvirtualmem_getsize),
    KQ_ZAD_BINDOBJECTAS("kq_virtualmem_gettotal", kq_gvirtualmem_gettotal),
    KQ_ZAD_BINDOBJECTAS("kq_virtualmem_getmaxused", kq_gvirtualmem_getmaxused),
    KQ_ZAD_BINDOBJECTAS("kq_virtualmem_getfree", kq_virtualmem_getfree),
    KQ_ZAD_BINDOBJECTAS("kq_virtualmem_getused", kq_virtualmem_getused),
    KQ_ZAD_BINDOBJECTAS("kq_virtualmem_getlargest", kq_virtualmem_getlargest),
    KQ_ZAD_BINDOBJECTAS("kq_virtualmem_getnbusedblock", kq_virtualmem_getnbusedblock),
    KQ_ZAD_BINDOBJECTAS("kq_virtualmem_getnbfreeblock", kq_virtualmem_getnbfreeblock),
    KQ_ZAD_BINDOBJECTAS("kq_virtualmem_getid", kq_gvirtualmem_getid),
    KQ_ZAD_BINDOBJECTAS("kq_virtualmem_getline", kq_gvirtualmem_getline),
    KQ_ZAD_BINDOBJECTAS("kq_virtualmem_getfile", kq_gvirtualmem_getfile),
};

}  // namespace

int kq_virtualmem_ginstall(kq_tgel* gel)
{
    kq_zad_registerbindings(gel, kq_virtualmem_bindings);
    return 0;
}
