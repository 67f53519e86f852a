/*
 * Hands out pieces of an external address range, taking the smallest free block that fits and
 * joining free neighbours again on release. Each block descriptor sits in two structures at once:
 * the used or the free list, and the chain of range neighbours. Allocation splits a free block and
 * moves its lower part to the used list; deallocation puts the block back at its place by address
 * and merges it. The free list must stay in address order, since both the search for a neighbour
 * and the merging rely on it. The bytes of the range are not touched here.
 */
#include "engine/core/kq_virtualmem.h"

#include <cstring>

#include "engine/core/kq_mem.h"

namespace {

constexpr const char* kq_virtualmem_sourcefile = "kq_virtualmem.cpp";

// Both halves of a split are stamped, the remainder first. The block covering the fresh range has
// id 0, so the first allocation that splits it gives id 1 to the remainder and id 2 to the block
// handed out.
void kq_virtualmem_setorigin(kq_tvirtualmem* allocator, kq_tvirtualmemblock* block, const char* file, int32_t line)
{
    block->id = allocator->nextid++;
    const char* name = file ? file : "";
    const size_t length = std::strlen(name);
    const size_t keep = kq_virtualmem_filesize - 1;
    // Keeps the end of a long name, where the file name proper stands. "kq_virtualmem.cpp" has 17
    // characters, so the copy starts at offset 2 and stores "_virtualmem.cpp", with the terminator
    // at index 15.
    std::memcpy(block->file, name + (length > keep ? length - keep : 0), length > keep ? keep : length);
    block->file[length > keep ? keep : length] = '\0';
    block->line = line;
}

kq_tvirtualmemblock* kq_virtualmem_newblock(kq_tvirtualmem* allocator)
{
    return static_cast<kq_tvirtualmemblock*>(kq_memarray_clearalloc(allocator->descriptors));
}

// Unlinks a block from the list whose head is given (used or free).
void kq_virtualmem_unlink(kq_tvirtualmemblock** head, kq_tvirtualmemblock* block)
{
    // A block without a predecessor is taken to be the head, so the head passed in must be that of
    // the list the block is really on; otherwise the other list would be overwritten.
    if (block->last) block->last->next = block->next;
    else *head = block->next;
    if (block->next) block->next->last = block->last;
    block->last = nullptr;
    block->next = nullptr;
}

// Links a block after the anchor of a list, or at its head when the anchor is null.
void kq_virtualmem_linkafter(kq_tvirtualmemblock** head, kq_tvirtualmemblock* anchor, kq_tvirtualmemblock* block)
{
    block->last = anchor;
    // The successor is read before anchor->next or the head is overwritten below.
    block->next = anchor ? anchor->next : *head;
    if (block->next) block->next->last = block;
    if (anchor) anchor->next = block;
    else *head = block;
}

// Compares pointers without reading the descriptor, so a pointer that is not on the used list is
// turned away unread. The cost grows with the number of used blocks.
bool kq_virtualmem_isused(const kq_tvirtualmem* allocator, const kq_tvirtualmemblock* block)
{
    for (const kq_tvirtualmemblock* used = allocator->used; used; used = used->next) {
        if (used == block) return true;
    }
    return false;
}

// The free block just below the given one: walks the range downwards and upwards at once; a free
// block met above gives its free-list predecessor.
kq_tvirtualmemblock* kq_virtualmem_freebelow(kq_tvirtualmemblock* block)
{
    // Works because the free list is in address order and the given block is not on it yet. With A
    // free, B and C used, then the block, then D free, the first step finds C used and D free, and
    // D's predecessor A is the answer. That predecessor is null when nothing below is free.
    kq_tvirtualmemblock* down = block->addrlast;
    kq_tvirtualmemblock* up = block->addrnext;
    while (down || up) {
        if (down && !down->inuse) return down;
        if (up && !up->inuse) return up->last;
        down = down ? down->addrlast : nullptr;
        up = up ? up->addrnext : nullptr;
    }
    return nullptr;
}

// The free block absorbs its range neighbour above, which must be free and adjacent.
void kq_virtualmem_absorbnext(kq_tvirtualmem* allocator, kq_tvirtualmemblock* block)
{
    // The neighbour leaves the address chain and the free list before its descriptor returns to
    // the pool, so no link to the recycled cell remains.
    kq_tvirtualmemblock* next = block->addrnext;
    block->size += next->size;
    block->addrnext = next->addrnext;
    if (next->addrnext) next->addrnext->addrlast = block;
    kq_virtualmem_unlink(&allocator->free, next);
    kq_memarray_dealloc(allocator->descriptors, next);
}

// A null on either side gives false, so callers can pass a missing neighbour. The addresses must
// be compared because neighbours in the free list may have used blocks between them.
bool kq_virtualmem_adjacent(const kq_tvirtualmemblock* lower, const kq_tvirtualmemblock* upper)
{
    return lower && upper && lower->address + lower->size == upper->address;
}

template <typename Visit>
void kq_virtualmem_each(const kq_tvirtualmemblock* head, Visit visit)
{
    for (const kq_tvirtualmemblock* block = head; block; block = block->next) visit(block);
}

}  // namespace

// The range starts as one free block, which takes the first of the count descriptors; count
// therefore limits how many blocks, used and free together, can exist at a time.
kq_tvirtualmem* kq_virtualmem_new(void* base, int32_t size, int32_t count)
{
    if (count < 1) return nullptr;
    auto* allocator = static_cast<kq_tvirtualmem*>(
        kq_mem_clearallocdebug(sizeof(kq_tvirtualmem), kq_virtualmem_sourcefile, __LINE__));
    allocator->base = static_cast<uint8_t*>(base);
    allocator->size = size;
    allocator->descriptors = kq_memarray_new(sizeof(kq_tvirtualmemblock), count);
    kq_tvirtualmemblock* whole = kq_virtualmem_newblock(allocator);
    whole->address = allocator->base;
    whole->size = size;
    kq_virtualmem_setorigin(allocator, whole, kq_virtualmem_sourcefile, __LINE__);
    allocator->free = whole;
    return allocator;
}

// The descriptor pool goes first, since its pointer is stored in the allocator. The range itself
// belongs to the caller and is not released.
void kq_virtualmem_free(kq_tvirtualmem* allocator)
{
    if (!allocator) return;
    kq_memarray_free(allocator->descriptors);
    kq_mem_deallocdebug(allocator, kq_virtualmem_sourcefile, __LINE__);
}

void* kq_virtualmem_allocdebug(kq_tvirtualmem* allocator, kq_tvirtualmemblock** descriptor, int32_t size,
                               const char* file, int32_t line)
{
    // Cleared before the checks, so a failed call leaves null in the caller's descriptor.
    if (descriptor) *descriptor = nullptr;
    if (!allocator || size <= 0 || size > INT32_MAX - 3) return nullptr;
    // Rounds up to a multiple of 4: 5 becomes 8 and 8 stays 8. The limit of INT32_MAX - 3 above
    // keeps the addition from overflowing.
    size = (size + 3) & ~3;
    kq_tvirtualmemblock* best = nullptr;
    for (kq_tvirtualmemblock* block = allocator->free; block; block = block->next) {
        // The strict comparison keeps the first of several equal blocks, which is the one at the
        // lowest address.
        if (block->size >= size && (!best || block->size < best->size)) best = block;
    }
    if (!best) return nullptr;
    if (best->size > size) {
        kq_tvirtualmemblock* rest = kq_virtualmem_newblock(allocator);
        // Running out of descriptors fails here before any list has changed. An exact fit skips
        // the split and needs no descriptor, so it can still succeed.
        if (!rest) return nullptr;
        rest->address = best->address + size;
        rest->size = best->size - size;
        kq_virtualmem_setorigin(allocator, rest, file, line);
        // The remainder is linked behind the chosen block while that one is still in the free
        // list, and so inherits its place in address order. A request for 10 bytes from a 100-byte
        // block at offset 0 leaves 88 bytes at offset 12.
        kq_virtualmem_linkafter(&allocator->free, best, rest);
        rest->addrlast = best;
        rest->addrnext = best->addrnext;
        if (best->addrnext) best->addrnext->addrlast = rest;
        best->addrnext = rest;
    }
    kq_virtualmem_unlink(&allocator->free, best);
    best->inuse = 1;
    best->size = size;
    kq_virtualmem_setorigin(allocator, best, file, line);
    kq_virtualmem_linkafter(&allocator->used, nullptr, best);
    if (descriptor) *descriptor = best;
    // Records the start of the block, not its end, and deallocation does not lower it.
    if (best->address > allocator->maxused) allocator->maxused = best->address;
    return best->address;
}

void kq_virtualmem_deallocdebug(kq_tvirtualmem* allocator, kq_tvirtualmemblock* descriptor, const char*, int32_t)
{
    if (!allocator || !descriptor || !kq_virtualmem_isused(allocator, descriptor)) return;
    kq_virtualmem_unlink(&allocator->used, descriptor);
    descriptor->inuse = 0;
    kq_tvirtualmemblock* below = nullptr;
    // When no free block starts below this one, the anchor stays null and the block becomes the
    // new head of the free list.
    if (allocator->free && allocator->free->address < descriptor->address) below = kq_virtualmem_freebelow(descriptor);
    kq_virtualmem_linkafter(&allocator->free, below, descriptor);
    kq_tvirtualmemblock* merged = descriptor;
    // Merging downwards first lets the second test work on the joined block. A block of 8 bytes
    // released between free ones of 16 and 32 grows to 24 and then to 56, leaving one descriptor
    // of three.
    if (kq_virtualmem_adjacent(below, descriptor)) {
        kq_virtualmem_absorbnext(allocator, below);
        merged = below;
    }
    if (kq_virtualmem_adjacent(merged, merged->next)) kq_virtualmem_absorbnext(allocator, merged);
}

int32_t kq_virtualmem_getfree(const kq_tvirtualmem* allocator)
{
    int32_t total = 0;
    if (allocator) kq_virtualmem_each(allocator->free, [&](const kq_tvirtualmemblock* block) { total += block->size; });
    return total;
}

int32_t kq_virtualmem_getused(const kq_tvirtualmem* allocator)
{
    int32_t total = 0;
    if (allocator) kq_virtualmem_each(allocator->used, [&](const kq_tvirtualmemblock* block) { total += block->size; });
    return total;
}

// This bounds a single request, while kq_virtualmem_getfree adds up pieces that may lie apart:
// free blocks of 16 and 32 bytes total 48, but a request for 40 fails.
int32_t kq_virtualmem_getlargest(const kq_tvirtualmem* allocator)
{
    int32_t largest = 0;
    if (allocator) {
        kq_virtualmem_each(allocator->free, [&](const kq_tvirtualmemblock* block) {
            if (block->size > largest) largest = block->size;
        });
    }
    return largest;
}

int32_t kq_virtualmem_getnbusedblock(const kq_tvirtualmem* allocator)
{
    int32_t count = 0;
    if (allocator) kq_virtualmem_each(allocator->used, [&](const kq_tvirtualmemblock*) { count++; });
    return count;
}

int32_t kq_virtualmem_getnbfreeblock(const kq_tvirtualmem* allocator)
{
    int32_t count = 0;
    if (allocator) kq_virtualmem_each(allocator->free, [&](const kq_tvirtualmemblock*) { count++; });
    return count;
}

kq_tvirtualmemblock* kq_virtualmem_getusedblock(const kq_tvirtualmem* allocator, int32_t n)
{
    if (!allocator || n < 0) return nullptr;
    kq_tvirtualmemblock* block = allocator->used;
    for (int32_t i = 0; i < n && block; i++) block = block->next;
    return block;
}
