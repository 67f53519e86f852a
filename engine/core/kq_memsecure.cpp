/*
 * Allocates through the ordinary interface while recording each block's address in one growing
 * list, so that all blocks still held can be released in one call. Resizing and releasing first
 * look the block up by linear search. A released entry is set to null and not reused, so the list
 * gets longer with each allocation or resize until it is dropped. The count and the list pointer
 * are global and change together: a count of 0 means there is no list.
 */
#include "engine/core/kq_memsecure.h"

#include "engine/core/kq_dsp.h"
#include "engine/core/kq_lowmem.h"
#include "engine/core/kq_mem.h"

// Counts list entries, emptied ones included, so it is not the number of live blocks.
int32_t kq_memsecure_nballoc = 0;
void** kq_memsecure_listalloc = nullptr;

namespace {

constexpr const char* kq_memsecure_notallocated = "Memsecure: Block not allocated!";

// Grows the list by one entry (empty) and gives its address.
void** kq_memsecure_grow(const char* file, int32_t line)
{
    const uint32_t bytes = static_cast<uint32_t>(sizeof(void*)) * static_cast<uint32_t>(kq_memsecure_nballoc + 1);
    kq_memsecure_listalloc = static_cast<void**>(kq_memsecure_nballoc == 0
                                                     ? kq_mem_allocdebug(bytes, file, line)
                                                     : kq_mem_reallocdebug(kq_memsecure_listalloc, bytes, file, line));
    // The address holds only until the next growth, which may move the list. With a count of 3,
    // room for 4 pointers is requested and index 3 is returned.
    void** entry = &kq_memsecure_listalloc[kq_memsecure_nballoc++];
    *entry = nullptr;
    return entry;
}

// The entry recording the block; a block that is not recorded ends the program with the report.
void** kq_memsecure_find(void* block)
{
    for (int32_t i = 0; i < kq_memsecure_nballoc; i++) {
        if (kq_memsecure_listalloc[i] == block) return &kq_memsecure_listalloc[i];
    }
    kq_lowmem_error(kq_memsecure_notallocated, nullptr);
    return nullptr;
}

}  // namespace

// Forgets the list without releasing it or the blocks.
void kq_memsecure_init()
{
    kq_memsecure_nballoc = 0;
    kq_memsecure_listalloc = nullptr;
}

// Releases the list but not the recorded blocks, which the release functions here can no longer
// find afterwards.
void kq_memsecure_reset()
{
    if (kq_memsecure_nballoc != 0) kq_mem_deallocdebug(kq_memsecure_listalloc, "kq_memsecure.cpp", __LINE__);
    kq_memsecure_init();
}

// The list grows before the block is taken, so the heap sees the list first.
void* kq_memsecure_allocdebug(uint32_t size, const char* file, int32_t line)
{
    void** entry = kq_memsecure_grow(file, line);
    *entry = kq_mem_allocdebug(size, file, line);
    return *entry;
}

void* kq_memsecure_clearallocdebug(uint32_t size, const char* file, int32_t line)
{
    void** entry = kq_memsecure_grow(file, line);
    *entry = kq_mem_clearallocdebug(size, file, line);
    return *entry;
}

void* kq_memsecure_copyallocdebug(const void* source, uint32_t size, const char* file, int32_t line)
{
    void* block = kq_memsecure_allocdebug(size, file, line);
    // With a null source the block is still recorded and returned, its contents unset.
    if (block && source) kq_dsp_move(source, block, static_cast<int32_t>(size));
    return block;
}

void* kq_memsecure_reallocdebug(void* block, uint32_t size, const char* file, int32_t line)
{
    void** entry = kq_memsecure_find(block);
    if (!entry) return nullptr;
    *entry = nullptr;
    // The old entry is already blank because the block may move. The result gets a new entry at
    // the end, since that growth can move the list and leave the old entry's address stale.
    void* resized = kq_mem_reallocdebug(block, size, file, line);
    *kq_memsecure_grow(file, line) = resized;
    return resized;
}

void kq_memsecure_deallocdebug(void* block, const char* file, int32_t line)
{
    void** entry = kq_memsecure_find(block);
    if (!entry) return;
    // The entry is blanked afterwards so that kq_memsecure_deallocalldebug does not release the
    // block a second time.
    kq_mem_deallocdebug(block, file, line);
    *entry = nullptr;
}

void kq_memsecure_deallocalldebug(const char* file, int32_t line)
{
    // A second call in a row is reported, but a list whose blocks were all released singly still
    // has entries and is accepted.
    if (kq_memsecure_nballoc == 0) {
        kq_lowmem_error(kq_memsecure_notallocated, nullptr);
        return;
    }
    for (int32_t i = 0; i < kq_memsecure_nballoc; i++) kq_mem_deallocdebug(kq_memsecure_listalloc[i], file, line);
    kq_mem_deallocdebug(kq_memsecure_listalloc, file, line);
    // Without this the next allocation would try to resize the list just released.
    kq_memsecure_init();
}
