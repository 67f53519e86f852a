// The index of a heap's free blocks: its life cycle, the growth of a class's keys (the steps that
// take memory from the driver) and the search of the marks of the free blocks' starts.
#include "engine/core/kq_lowmem_index.h"

#include <cstring>

#include "engine/kernel/kq_driver.h"

kq_tlowmemindex* kq_lowmemindex_new(uint32_t heapsize)
{
    uint32_t words[KQ_LOWMEMINDEX_LEVELS];
    int levels = 0;
    size_t total = 0;
    for (uint32_t bits = heapsize >> KQ_LOWMEMINDEX_GRANULESHIFT; levels == 0 || words[levels - 1] > 1;
         bits = words[levels++]) {
        words[levels] = (bits + 63) / 64;
        total += words[levels];
    }
    const size_t bytes = sizeof(kq_tlowmemindex) + total * sizeof(uint64_t);
    auto* index = static_cast<kq_tlowmemindex*>(kq_driver_memalloc(static_cast<int>(bytes)));
    if (index == nullptr) return nullptr;
    std::memset(index, 0, bytes);
    for (kq_tlowmemclass& c : index->classes) {
        c.keys = c.local;
        c.capacity = KQ_LOWMEMINDEX_LOCALKEYS;
    }
    index->levels = levels;
    uint64_t* level = reinterpret_cast<uint64_t*>(index + 1);
    for (int k = 0; k < levels; level += words[k++]) index->starts[k] = level;
    return index;
}

void kq_lowmemindex_free(kq_tlowmemindex* index)
{
    if (index == nullptr) return;
    for (kq_tlowmemclass& c : index->classes)
        if (c.keys != c.local) kq_driver_memdealloc(c.keys);
    kq_driver_memdealloc(index);
}

bool kq_lowmemindex_growclass(kq_tlowmemclass* c)
{
    const uint32_t capacity = 4 * c->capacity;
    auto* keys = static_cast<uint64_t*>(kq_driver_memalloc(static_cast<int>(capacity * sizeof(uint64_t))));
    if (keys == nullptr) return false;
    std::memcpy(keys, c->keys, c->count * sizeof(uint64_t));
    if (c->keys != c->local) kq_driver_memdealloc(c->keys);
    c->keys = keys;
    c->capacity = capacity;
    return true;
}

uint32_t kq_lowmemindex_below(const kq_tlowmemindex* index, uint32_t offset)
{
    // Up the levels to the first word that holds a mark below the position, then down through the
    // highest mark of each word.
    uint32_t bit = offset >> KQ_LOWMEMINDEX_GRANULESHIFT;
    int k = 0;
    for (;; ++k, bit /= 64) {
        if (k == index->levels) return 0;
        const uint64_t below = index->starts[k][bit / 64] & ((uint64_t{1} << (bit % 64)) - 1);
        if (below) {
            bit = (bit & ~63u) + 63 - static_cast<uint32_t>(std::countl_zero(below));
            break;
        }
    }
    while (k-- > 0) bit = bit * 64 + 63 - static_cast<uint32_t>(std::countl_zero(index->starts[k][bit]));
    return bit << KQ_LOWMEMINDEX_GRANULESHIFT;
}
