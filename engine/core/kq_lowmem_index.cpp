// The index of a heap's free blocks: its life cycle and the growth of a class's keys, the steps
// that take memory from the driver.
#include "engine/core/kq_lowmem_index.h"

#include <cstring>

#include "engine/kernel/kq_driver.h"

kq_tlowmemindex* kq_lowmemindex_new()
{
    auto* index = static_cast<kq_tlowmemindex*>(kq_driver_memalloc(sizeof(kq_tlowmemindex)));
    if (index == nullptr) return nullptr;
    std::memset(index, 0, sizeof *index);
    for (kq_tlowmemclass& c : index->classes) {
        c.keys = c.local;
        c.capacity = KQ_LOWMEMINDEX_LOCALKEYS;
    }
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
