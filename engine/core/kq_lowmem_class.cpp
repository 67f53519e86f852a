// Class face of the heap manager: blocks are tagged with this class's own file name.
#include "engine/core/kq_lowmem.h"

namespace {
// At 13 characters the name fits whole in the 15 that a block header keeps.
constexpr const char* kClassFile = "kq_lowmem_cpp";
}

// __LINE__ expands here, so the block records this line and not the caller's.
void* kq_lowmem::alloc(unsigned int size) { return kq_lowmem_allocdebug(size, kClassFile, __LINE__); }

void kq_lowmem::dealloc(void* pointer) { kq_lowmem_deallocdebug(pointer, kClassFile, __LINE__); }

void* kq_lowmem::allocalign(unsigned int size, int align)
{
    return kq_lowmem_allocaligndebug(size, align, kClassFile, __LINE__);
}

void kq_lowmem::deallocalign(void* pointer) { kq_lowmem_deallocaligndebug(pointer, kClassFile, __LINE__); }

void kq_lowmem::addcustomheap(void* address, int size)
{
    // The cast would turn -1 into 4294967295, so negative sizes are dropped along with zero.
    if (size > 0) kq_lowmem_addcustomheap(address, static_cast<uint32_t>(size));
}

kq_tlowmemheap* kq_lowmem::getprimaryheap() { return kq_lowmem_getprimaryheap(); }

void kq_lowmem::setprimaryheap(void* heap) { kq_lowmem_setprimaryheap(static_cast<kq_tlowmemheap*>(heap)); }

void kq_lowmem::setidcallback(void* callback, int id)
{
    // The pointer must really be a kq_lowmem_watchcallback; the cast cannot check it.
    kq_lowmem_setidcallback(reinterpret_cast<kq_lowmem_watchcallback>(callback), static_cast<uint32_t>(id));
}
