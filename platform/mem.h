// MEM stand-in: expanded heaps laid over a memory block (the driver puts one over the MEM1 arena).
// Blocks are first-fit, aligned to at least 16 bytes, merged with free neighbours when freed.
#pragma once

#include <cstdint>

struct MEMHeap;
using MEMHeapHandle = MEMHeap*;

// The heap's bookkeeping lives inside the block; null when the block is too small to hold it.
MEMHeapHandle MEMCreateExpHeapEx(void* start, uint32_t size, uint16_t option);
// Gives the whole block back; the heap handle is invalid afterwards.
void MEMDestroyExpHeap(MEMHeapHandle heap);
// Null when no free block is large enough.
void* MEMAllocFromExpHeapEx(MEMHeapHandle heap, uint32_t size, int alignment);
void MEMFreeToExpHeap(MEMHeapHandle heap, void* block);
// Resizes in place; the block's new usable size, or 0 when it cannot grow where it stands.
uint32_t MEMResizeForMBlockExpHeap(MEMHeapHandle heap, void* block, uint32_t size);
uint32_t MEMGetSizeForMBlockExpHeap(const void* block);
// The largest block an allocation with this alignment would get now.
uint32_t MEMGetAllocatableSizeForExpHeapEx(MEMHeapHandle heap, int alignment);
uint32_t MEMGetTotalFreeSizeForExpHeap(MEMHeapHandle heap);
