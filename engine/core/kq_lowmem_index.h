// The free blocks of one engine heap ordered by size, then by address, so that an allocation finds
// its best fit without walking the free list. It lives in driver memory, outside the heap: the
// blocks, their headers and every figure of the heap stay as they are.
//
// Free blocks are kept in size classes: one class per granule count below 8 KiB, eight classes per
// doubling above. Each class keeps its blocks as keys (size in the high word, offset in the low
// one) in descending order, so that the best block of a class of one size is its last key, and a
// bitmap tells which classes hold any block. Every allocation and free of the heap runs these
// steps, a few times each: they are inline, for the heap to fold their common parts together.
#pragma once

#include <bit>
#include <cstdint>

#include "engine/core/kq_lowmem.h"

constexpr int KQ_LOWMEMINDEX_GRANULESHIFT = std::countr_zero(KQ_LOWMEM_GRANULE);
constexpr uint32_t KQ_LOWMEMINDEX_EXACTCLASSES = 512;
constexpr int KQ_LOWMEMINDEX_SUBBITS = 3;
// Sizes below 4 GiB: granule counts below 2^(32 - granule shift).
constexpr uint32_t KQ_LOWMEMINDEX_CLASSES =
    KQ_LOWMEMINDEX_EXACTCLASSES +
    ((32 - KQ_LOWMEMINDEX_GRANULESHIFT) - std::countr_zero(KQ_LOWMEMINDEX_EXACTCLASSES)) * (1u << KQ_LOWMEMINDEX_SUBBITS);
constexpr uint32_t KQ_LOWMEMINDEX_WORDS = (KQ_LOWMEMINDEX_CLASSES + 63) / 64;
// Most classes hold a block or two at a time: their keys stay in the class record itself, in the
// same cache line as their count, until they outgrow it.
constexpr uint32_t KQ_LOWMEMINDEX_LOCALKEYS = 2;

struct kq_tlowmemclass {
    uint64_t* keys;  // descending; the local keys or an array from the driver
    uint32_t count;
    uint32_t capacity;
    uint64_t local[KQ_LOWMEMINDEX_LOCALKEYS];
};

struct kq_tlowmemindex {
    uint64_t nonempty[KQ_LOWMEMINDEX_WORDS];
    kq_tlowmemclass classes[KQ_LOWMEMINDEX_CLASSES];
};

// An empty index; null when the driver refuses the memory.
kq_tlowmemindex* kq_lowmemindex_new();
void kq_lowmemindex_free(kq_tlowmemindex* index);
// Room for one more key in a full class: its keys move to a larger array taken from the driver;
// false when the driver refuses the memory.
bool kq_lowmemindex_growclass(kq_tlowmemclass* c);

// ---------------------------------------------------------------------------------------------
// Steps of the operations below

inline uint32_t kq_lowmemindex_sizeclass(uint32_t size)
{
    const uint32_t granules = size >> KQ_LOWMEMINDEX_GRANULESHIFT;
    if (granules < KQ_LOWMEMINDEX_EXACTCLASSES) return granules;
    const int top = std::bit_width(granules) - 1;
    const uint32_t sub = (granules >> (top - KQ_LOWMEMINDEX_SUBBITS)) & ((1u << KQ_LOWMEMINDEX_SUBBITS) - 1);
    const auto octave = static_cast<uint32_t>(top - std::countr_zero(KQ_LOWMEMINDEX_EXACTCLASSES));
    return KQ_LOWMEMINDEX_EXACTCLASSES + (octave << KQ_LOWMEMINDEX_SUBBITS) + sub;
}

inline uint64_t kq_lowmemindex_key(uint32_t size, uint32_t offset) { return (uint64_t{size} << 32) | offset; }

// How many keys of the class lie above key: where key stands, or would stand. The halving step
// is a conditional move, not a branch: which half holds the key cannot be foretold.
inline uint32_t kq_lowmemindex_rank(const kq_tlowmemclass& c, uint64_t key)
{
    if (c.count == 0) return 0;
    uint32_t low = 0, n = c.count;
    while (n > 1) {
        const uint32_t half = n / 2;
        low = c.keys[low + half] > key ? low + half : low;
        n -= half;
    }
    return low + (c.keys[low] > key);
}

// Where key stands in the class; the count when it is not there. The last key, the class's best
// block, is the one an allocation takes: it is tried first.
inline uint32_t kq_lowmemindex_find(const kq_tlowmemclass& c, uint64_t key)
{
    if (c.count && c.keys[c.count - 1] == key) return c.count - 1;
    const uint32_t at = kq_lowmemindex_rank(c, key);
    return at < c.count && c.keys[at] == key ? at : c.count;
}

// Moves count keys one place within an array, down (to below from) or up; most moves are of none
// or one key, so they are done in place rather than handed to the library.
inline void kq_lowmemindex_shift(uint64_t* to, const uint64_t* from, uint32_t count)
{
    if (to < from) {
        for (uint32_t i = 0; i < count; ++i) to[i] = from[i];
    } else {
        for (uint32_t i = count; i-- > 0;) to[i] = from[i];
    }
}

inline void kq_lowmemindex_markclass(kq_tlowmemindex* index, uint32_t n, bool nonempty)
{
    const uint64_t bit = uint64_t{1} << (n % 64);
    if (nonempty) index->nonempty[n / 64] |= bit;
    else index->nonempty[n / 64] &= ~bit;
}

// The first class from n on that holds a block; the class count when none does.
inline uint32_t kq_lowmemindex_nextclass(const kq_tlowmemindex* index, uint32_t n)
{
    if (n >= KQ_LOWMEMINDEX_CLASSES) return KQ_LOWMEMINDEX_CLASSES;
    uint32_t word = n / 64;
    uint64_t bits = index->nonempty[word] & (~uint64_t{0} << (n % 64));
    while (bits == 0) {
        if (++word == KQ_LOWMEMINDEX_WORDS) return KQ_LOWMEMINDEX_CLASSES;
        bits = index->nonempty[word];
    }
    return word * 64 + static_cast<uint32_t>(std::countr_zero(bits));
}

// ---------------------------------------------------------------------------------------------
// Operations

// A free block of size bytes at offset from the heap start enters or leaves the index. Entering
// answers false when the driver refuses the memory for it.
inline bool kq_lowmemindex_insert(kq_tlowmemindex* index, uint32_t size, uint32_t offset)
{
    const uint32_t n = kq_lowmemindex_sizeclass(size);
    kq_tlowmemclass& c = index->classes[n];
    if (c.count == c.capacity && !kq_lowmemindex_growclass(&c)) return false;
    const uint64_t key = kq_lowmemindex_key(size, offset);
    const uint32_t at = kq_lowmemindex_rank(c, key);
    kq_lowmemindex_shift(c.keys + at + 1, c.keys + at, c.count - at);
    c.keys[at] = key;
    if (c.count++ == 0) kq_lowmemindex_markclass(index, n, true);
    return true;
}

inline void kq_lowmemindex_erase(kq_tlowmemindex* index, uint32_t size, uint32_t offset)
{
    const uint32_t n = kq_lowmemindex_sizeclass(size);
    kq_tlowmemclass& c = index->classes[n];
    const uint32_t at = kq_lowmemindex_find(c, kq_lowmemindex_key(size, offset));
    if (at == c.count) return;
    kq_lowmemindex_shift(c.keys + at, c.keys + at + 1, c.count - at - 1);
    if (--c.count == 0) kq_lowmemindex_markclass(index, n, false);
}

// A free block changes size or place (or both); false when the driver refuses the memory for it.
inline bool kq_lowmemindex_resize(kq_tlowmemindex* index, uint32_t size, uint32_t offset, uint32_t newsize,
                                  uint32_t newoffset)
{
    const uint32_t n = kq_lowmemindex_sizeclass(size);
    if (kq_lowmemindex_sizeclass(newsize) != n) {
        kq_lowmemindex_erase(index, size, offset);
        return kq_lowmemindex_insert(index, newsize, newoffset);
    }
    // Within one class the keys between the old place and the new one move by one.
    kq_tlowmemclass& c = index->classes[n];
    const uint64_t key = kq_lowmemindex_key(size, offset), newkey = kq_lowmemindex_key(newsize, newoffset);
    const uint32_t at = kq_lowmemindex_find(c, key);
    if (at == c.count) return kq_lowmemindex_insert(index, newsize, newoffset);
    uint32_t to = kq_lowmemindex_rank(c, newkey);
    if (key > newkey) --to;
    if (to > at) kq_lowmemindex_shift(c.keys + at, c.keys + at + 1, to - at);
    else kq_lowmemindex_shift(c.keys + to + 1, c.keys + to, at - to);
    c.keys[to] = newkey;
    return true;
}

// The offset of the smallest free block of at least need bytes, the lowest among equal sizes;
// 0 when none is large enough (no block starts at the heap's first byte).
inline uint32_t kq_lowmemindex_bestfit(const kq_tlowmemindex* index, uint32_t need)
{
    // The class of need holds blocks of need bytes alone, or (above the classes of one size each)
    // smaller blocks too.
    uint32_t n = kq_lowmemindex_sizeclass(need);
    const kq_tlowmemclass& own = index->classes[n];
    if (own.count) {
        const uint32_t above =
            n < KQ_LOWMEMINDEX_EXACTCLASSES ? own.count : kq_lowmemindex_rank(own, kq_lowmemindex_key(need, 0) - 1);
        if (above) return static_cast<uint32_t>(own.keys[above - 1]);
    }
    n = kq_lowmemindex_nextclass(index, n + 1);
    if (n == KQ_LOWMEMINDEX_CLASSES) return 0;
    const kq_tlowmemclass& c = index->classes[n];
    return static_cast<uint32_t>(c.keys[c.count - 1]);
}
