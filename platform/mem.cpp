/*
 * Lays a first-fit heap inside memory the caller owns: a small heap record, then blocks that each
 * start with their own header and are linked in address order. Allocation walks that list, splits
 * off an aligned gap in front and an unused rest behind, and marks the block used. Freeing and
 * resizing step back from the data pointer to the header and merge free neighbours. All sizes and
 * addresses stay multiples of 16, so every header is aligned.
 */
#include "platform/mem.h"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace {

constexpr uintptr_t MEM_GRAIN = 16;

// One block of the heap, free or used; blocks follow each other in address order.
struct alignas(MEM_GRAIN) memblock {
    memblock* prev;
    memblock* next;
    uint32_t size; // usable bytes after the header
    uint32_t used;
};

constexpr uintptr_t MEM_HEADER = sizeof(memblock);
// The smallest piece worth splitting off: a header and 16 usable bytes, which is 48 bytes with
// 64-bit pointers.
constexpr uintptr_t MEM_MINSPLIT = MEM_HEADER + MEM_GRAIN;

// The mask works only for an alignment that is a power of two.
uintptr_t mem_alignup(uintptr_t value, uintptr_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

uintptr_t mem_data(const memblock* block) { return reinterpret_cast<uintptr_t>(block) + MEM_HEADER; }
uintptr_t mem_end(const memblock* block) { return mem_data(block) + block->size; }
memblock* mem_header(const void* data)
{
    return reinterpret_cast<memblock*>(reinterpret_cast<uintptr_t>(data) - MEM_HEADER);
}

// The sign is dropped and the rest raised to a power of two, as mem_alignup needs: 0 gives 16, 24
// gives 32, -64 gives 64.
uintptr_t mem_grainalignment(int alignment)
{
    auto wanted = static_cast<uintptr_t>(alignment < 0 ? -alignment : alignment);
    return std::max(MEM_GRAIN, std::bit_ceil(wanted));
}

// Where an allocation with this alignment would put its data inside the free block: at the block's
// data, or far enough on that the gap in front can stand as a free block of its own.
uintptr_t mem_placedata(const memblock* block, uintptr_t alignment)
{
    // With 64-bit pointers, data at 0x1030 and alignment 64 first give 0x1040; that gap of 16 is
    // under 48, so the data goes to 0x1080.
    uintptr_t data = mem_data(block);
    uintptr_t placed = mem_alignup(data, alignment);
    while (placed != data && placed - data < MEM_MINSPLIT) placed += alignment;
    return placed;
}

// A new block starting at address `at` inside `block`, taking everything from there to its end.
memblock* mem_splitat(memblock* block, uintptr_t at)
{
    auto* tail = reinterpret_cast<memblock*>(at);
    tail->prev = block;
    tail->next = block->next;
    // The tail's size is taken from the block's old end, so it must be computed before the block
    // is shortened below.
    tail->size = static_cast<uint32_t>(mem_end(block) - at - MEM_HEADER);
    tail->used = 0;
    if (block->next) block->next->prev = tail;
    block->next = tail;
    block->size = static_cast<uint32_t>(at - mem_data(block));
    return tail;
}

// The follower's header becomes usable space too. Callers check first that there is a follower and
// that it is free.
void mem_absorbnext(memblock* block)
{
    memblock* next = block->next;
    block->size += static_cast<uint32_t>(MEM_HEADER + next->size);
    block->next = next->next;
    if (block->next) block->next->prev = block;
}

// Cuts the block to `size` usable bytes when the rest can form a block, merged with a free follower.
void mem_trim(memblock* block, uint32_t size)
{
    // Needs `size` no larger than the block, as the subtraction is unsigned. A rest too small to
    // split stays with the block, which then keeps more than was asked.
    if (block->size - size < MEM_MINSPLIT) return;
    memblock* tail = mem_splitat(block, mem_data(block) + size);
    if (tail->next && !tail->next->used) mem_absorbnext(tail);
}

uint32_t mem_roundsize(uint32_t size)
{
    return static_cast<uint32_t>(mem_alignup(std::max<uint32_t>(size, 1), MEM_GRAIN));
}

} // namespace

struct alignas(MEM_GRAIN) MEMHeap {
    memblock* first;
};

MEMHeapHandle MEMCreateExpHeapEx(void* start, uint32_t size, uint16_t)
{
    if (!start) return nullptr;
    uintptr_t low = mem_alignup(reinterpret_cast<uintptr_t>(start), MEM_GRAIN);
    // The end is rounded down as the start was rounded up, so a tiny unaligned range can give high
    // < low; testing that first keeps the subtraction from wrapping.
    uintptr_t high = (reinterpret_cast<uintptr_t>(start) + size) & ~(MEM_GRAIN - 1);
    if (high < low || high - low < sizeof(MEMHeap) + MEM_MINSPLIT) return nullptr;
    auto* heap = reinterpret_cast<MEMHeap*>(low);
    auto* block = reinterpret_cast<memblock*>(low + sizeof(MEMHeap));
    block->prev = nullptr;
    block->next = nullptr;
    block->size = static_cast<uint32_t>(high - mem_data(block));
    block->used = 0;
    // This stays the first block for the heap's life: splits add blocks behind it and merges keep
    // the earlier header.
    heap->first = block;
    return heap;
}

void MEMDestroyExpHeap(MEMHeapHandle heap)
{
    if (heap) heap->first = nullptr;
}

void* MEMAllocFromExpHeapEx(MEMHeapHandle heap, uint32_t size, int alignment)
{
    if (!heap) return nullptr;
    uint32_t wanted = mem_roundsize(size);
    uintptr_t grain = mem_grainalignment(alignment);
    for (memblock* block = heap->first; block; block = block->next) {
        if (block->used) continue;
        uintptr_t data = mem_placedata(block, grain);
        if (data + wanted > mem_end(block)) continue;
        // The gap in front stays in the list as a free block; the allocation goes on with the new
        // one.
        if (data != mem_data(block)) block = mem_splitat(block, data - MEM_HEADER);
        mem_trim(block, wanted);
        block->used = 1;
        return reinterpret_cast<void*>(data);
    }
    return nullptr;
}

void MEMFreeToExpHeap(MEMHeapHandle heap, void* data)
{
    if (!heap || !data) return;
    memblock* block = mem_header(data);
    block->used = 0;
    // The follower is merged first, so that the block before, when free, takes both in one step.
    if (block->next && !block->next->used) mem_absorbnext(block);
    if (block->prev && !block->prev->used) mem_absorbnext(block->prev);
}

uint32_t MEMResizeForMBlockExpHeap(MEMHeapHandle heap, void* data, uint32_t size)
{
    if (!heap || !data) return 0;
    memblock* block = mem_header(data);
    uint32_t wanted = mem_roundsize(size);
    if (wanted > block->size) {
        memblock* next = block->next;
        // Refused before anything changes, so the block keeps its size and contents.
        if (!next || next->used || block->size + MEM_HEADER + next->size < wanted) return 0;
        mem_absorbnext(block);
    }
    mem_trim(block, wanted);
    return block->size;
}

uint32_t MEMGetSizeForMBlockExpHeap(const void* data)
{
    return data ? mem_header(data)->size : 0;
}

uint32_t MEMGetAllocatableSizeForExpHeapEx(MEMHeapHandle heap, int alignment)
{
    if (!heap) return 0;
    uintptr_t grain = mem_grainalignment(alignment);
    uintptr_t largest = 0;
    for (const memblock* block = heap->first; block; block = block->next) {
        if (block->used) continue;
        uintptr_t data = mem_placedata(block, grain);
        // An aligned position can lie past the block's end, where the unsigned difference would
        // wrap to a huge size.
        if (data < mem_end(block)) largest = std::max(largest, mem_end(block) - data);
    }
    return static_cast<uint32_t>(largest);
}

// Headers are not counted, and the sum may be spread over several blocks, so one allocation of
// this size can fail.
uint32_t MEMGetTotalFreeSizeForExpHeap(MEMHeapHandle heap)
{
    if (!heap) return 0;
    uint32_t total = 0;
    for (const memblock* block = heap->first; block; block = block->next)
        if (!block->used) total += block->size;
    return total;
}
