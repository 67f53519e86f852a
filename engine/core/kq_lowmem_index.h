// The free blocks of one engine heap ordered by size, then by address, so that an allocation finds
// its best fit without walking the free list. It lives in driver memory, outside the heap: the
// blocks, their headers and every figure of the heap stay as they are.
#pragma once

#include <cstdint>

struct kq_tlowmemindex;

// An empty index; null when the driver refuses the memory.
kq_tlowmemindex* kq_lowmemindex_new();
void kq_lowmemindex_free(kq_tlowmemindex* index);
// A free block of size bytes at offset from the heap start enters or leaves the index. Entering
// answers false when the driver refuses the memory for it.
bool kq_lowmemindex_insert(kq_tlowmemindex* index, uint32_t size, uint32_t offset);
void kq_lowmemindex_erase(kq_tlowmemindex* index, uint32_t size, uint32_t offset);
// A free block changes size or place (or both); false when the driver refuses the memory for it.
bool kq_lowmemindex_resize(kq_tlowmemindex* index, uint32_t size, uint32_t offset, uint32_t newsize,
                           uint32_t newoffset);
// The offset of the smallest free block of at least need bytes, the lowest among equal sizes;
// 0 when none is large enough (no block starts at the heap's first byte).
uint32_t kq_lowmemindex_bestfit(const kq_tlowmemindex* index, uint32_t need);
