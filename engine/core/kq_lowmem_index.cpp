// Free blocks of one heap in size classes: one class per granule count below 8 KiB, eight classes
// per doubling above. Each class keeps its blocks as keys (size in the high word, offset in the
// low one) in descending order, so that the best block of a class of one size is its last key, and
// a bitmap tells which classes hold any block.
#include "engine/core/kq_lowmem_index.h"

#include <bit>
#include <cstring>

#include "engine/core/kq_lowmem.h"
#include "engine/kernel/kq_driver.h"

namespace {

constexpr int kGranuleShift = std::countr_zero(KQ_LOWMEM_GRANULE);
constexpr uint32_t kExactClasses = 512;
constexpr int kExactBits = std::countr_zero(kExactClasses);
constexpr int kSubBits = 3;
// Sizes below 4 GiB: granule counts below 2^(32 - kGranuleShift).
constexpr uint32_t kClasses = kExactClasses + ((32 - kGranuleShift) - kExactBits) * (1u << kSubBits);
constexpr uint32_t kWords = (kClasses + 63) / 64;
// Most classes hold a block or two at a time: their keys stay in the class record itself, in the
// same cache line as their count, until they outgrow it.
constexpr uint32_t kLocalKeys = 2;

struct tclass {
    uint64_t* keys;  // descending; the local keys or an array from the driver
    uint32_t count;
    uint32_t capacity;
    uint64_t local[kLocalKeys];
};

}  // namespace

struct kq_tlowmemindex {
    uint64_t nonempty[kWords];
    tclass classes[kClasses];
};

namespace {

uint32_t sizeclass(uint32_t size)
{
    const uint32_t granules = size >> kGranuleShift;
    if (granules < kExactClasses) return granules;
    const int top = std::bit_width(granules) - 1;
    const uint32_t sub = (granules >> (top - kSubBits)) & ((1u << kSubBits) - 1);
    return kExactClasses + (static_cast<uint32_t>(top - kExactBits) << kSubBits) + sub;
}

uint64_t makekey(uint32_t size, uint32_t offset) { return (uint64_t{size} << 32) | offset; }

uint32_t keyoffset(uint64_t key) { return static_cast<uint32_t>(key); }

// How many keys of the class lie above key: where key stands, or would stand.
uint32_t rank(const tclass& c, uint64_t key)
{
    uint32_t low = 0, high = c.count;
    while (low < high) {
        const uint32_t middle = (low + high) / 2;
        if (c.keys[middle] > key) low = middle + 1;
        else high = middle;
    }
    return low;
}

// Where key stands in the class; the count when it is not there.
uint32_t find(const tclass& c, uint64_t key)
{
    const uint32_t at = rank(c, key);
    return at < c.count && c.keys[at] == key ? at : c.count;
}

// Moves count keys one place within an array, down (to below from) or up; most moves are of none
// or one key, so they are done in place rather than handed to the library.
void shift(uint64_t* to, const uint64_t* from, uint32_t count)
{
    if (to < from) {
        for (uint32_t i = 0; i < count; ++i) to[i] = from[i];
    } else {
        for (uint32_t i = count; i-- > 0;) to[i] = from[i];
    }
}

void markclass(kq_tlowmemindex* index, uint32_t n, bool nonempty)
{
    const uint64_t bit = uint64_t{1} << (n % 64);
    if (nonempty) index->nonempty[n / 64] |= bit;
    else index->nonempty[n / 64] &= ~bit;
}

// The first class from n on that holds a block; kClasses when none does.
uint32_t nextclass(const kq_tlowmemindex* index, uint32_t n)
{
    if (n >= kClasses) return kClasses;
    uint32_t word = n / 64;
    uint64_t bits = index->nonempty[word] & (~uint64_t{0} << (n % 64));
    while (bits == 0) {
        if (++word == kWords) return kClasses;
        bits = index->nonempty[word];
    }
    return word * 64 + static_cast<uint32_t>(std::countr_zero(bits));
}

// Room for one more key; the keys move to a larger array taken from the driver.
bool reserve(tclass& c)
{
    if (c.count < c.capacity) return true;
    const uint32_t capacity = 4 * c.capacity;
    auto* keys = static_cast<uint64_t*>(kq_driver_memalloc(static_cast<int>(capacity * sizeof(uint64_t))));
    if (keys == nullptr) return false;
    std::memcpy(keys, c.keys, c.count * sizeof(uint64_t));
    if (c.keys != c.local) kq_driver_memdealloc(c.keys);
    c.keys = keys;
    c.capacity = capacity;
    return true;
}

}  // namespace

kq_tlowmemindex* kq_lowmemindex_new()
{
    auto* index = static_cast<kq_tlowmemindex*>(kq_driver_memalloc(sizeof(kq_tlowmemindex)));
    if (index == nullptr) return nullptr;
    std::memset(index, 0, sizeof *index);
    for (tclass& c : index->classes) {
        c.keys = c.local;
        c.capacity = kLocalKeys;
    }
    return index;
}

void kq_lowmemindex_free(kq_tlowmemindex* index)
{
    if (index == nullptr) return;
    for (tclass& c : index->classes)
        if (c.keys != c.local) kq_driver_memdealloc(c.keys);
    kq_driver_memdealloc(index);
}

bool kq_lowmemindex_insert(kq_tlowmemindex* index, uint32_t size, uint32_t offset)
{
    const uint32_t n = sizeclass(size);
    tclass& c = index->classes[n];
    if (!reserve(c)) return false;
    const uint64_t key = makekey(size, offset);
    const uint32_t at = rank(c, key);
    shift(c.keys + at + 1, c.keys + at, c.count - at);
    c.keys[at] = key;
    if (c.count++ == 0) markclass(index, n, true);
    return true;
}

void kq_lowmemindex_erase(kq_tlowmemindex* index, uint32_t size, uint32_t offset)
{
    const uint32_t n = sizeclass(size);
    tclass& c = index->classes[n];
    const uint32_t at = find(c, makekey(size, offset));
    if (at == c.count) return;
    shift(c.keys + at, c.keys + at + 1, c.count - at - 1);
    if (--c.count == 0) markclass(index, n, false);
}

bool kq_lowmemindex_resize(kq_tlowmemindex* index, uint32_t size, uint32_t offset, uint32_t newsize,
                           uint32_t newoffset)
{
    const uint32_t n = sizeclass(size);
    if (sizeclass(newsize) != n) {
        kq_lowmemindex_erase(index, size, offset);
        return kq_lowmemindex_insert(index, newsize, newoffset);
    }
    // Within one class the keys between the old place and the new one move by one.
    tclass& c = index->classes[n];
    const uint64_t key = makekey(size, offset), newkey = makekey(newsize, newoffset);
    const uint32_t at = find(c, key);
    if (at == c.count) return kq_lowmemindex_insert(index, newsize, newoffset);
    uint32_t to = rank(c, newkey);
    if (key > newkey) --to;
    if (to > at) shift(c.keys + at, c.keys + at + 1, to - at);
    else shift(c.keys + to + 1, c.keys + to, at - to);
    c.keys[to] = newkey;
    return true;
}

uint32_t kq_lowmemindex_bestfit(const kq_tlowmemindex* index, uint32_t need)
{
    // The class of need holds blocks of need bytes alone, or (above the classes of one size each)
    // smaller blocks too.
    uint32_t n = sizeclass(need);
    const tclass& own = index->classes[n];
    if (own.count) {
        const uint32_t above = n < kExactClasses ? own.count : rank(own, makekey(need, 0) - 1);
        if (above) return keyoffset(own.keys[above - 1]);
    }
    n = nextclass(index, n + 1);
    if (n == kClasses) return 0;
    const tclass& c = index->classes[n];
    return keyoffset(c.keys[c.count - 1]);
}
