// Engine heap manager: heaps from the platform driver, best-fit blocks within the first heap that
// fits, address-ordered free lists with merging, CRC-protected headers and three checking levels.
#include "engine/core/kq_lowmem.h"

#include <bit>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/core/kq_console.h"
#include "engine/core/kq_dsp.h"
#include "engine/core/kq_lowmem_index.h"
#include "engine/core/kq_mem.h"
#include "engine/core/kq_sys.h"
#include "engine/core/kq_toolhook.h"
#include "engine/kernel/kq_driver.h"

#if KQ_LOWMEM_POISON
#include <sanitizer/asan_interface.h>
#endif

kq_tlowmem ptr_tlowmem;

namespace {

constexpr const char* kOwnFile = "kq_lowmem";
constexpr size_t kMessageSize = 512;

// ---------------------------------------------------------------------------------------------
// Small helpers

bool lowmem_isinit() { return ptr_tlowmem.total != 0; }

int lowmem_mode() { return ptr_tsys->debugmode; }

// File names keep their last 15 characters, in headers and in messages alike.
const char* lowmem_filetail(const char* file)
{
    if (file == nullptr) return "";
    const size_t length = std::strlen(file);
    return length > 15 ? file + length - 15 : file;
}

uint8_t* lowmem_bytes(const void* at) { return static_cast<uint8_t*>(const_cast<void*>(at)); }

uint8_t* lowmem_payload(kq_tlowmemblock* block) { return lowmem_bytes(block) + KQ_LOWMEM_BLOCKHEADER; }

kq_tlowmemblock* lowmem_header(const void* pointer)
{
    return reinterpret_cast<kq_tlowmemblock*>(lowmem_bytes(pointer) - KQ_LOWMEM_BLOCKHEADER);
}

kq_tlowmemblock* lowmem_blockat(void* at) { return static_cast<kq_tlowmemblock*>(at); }

kq_tlowmemblock* lowmem_firstblock(kq_tlowmemheap* heap)
{
    return lowmem_blockat(lowmem_bytes(heap) + KQ_LOWMEM_HEAPHEADER);
}

uint32_t lowmem_offset(const kq_tlowmemheap* heap, const void* at)
{
    return static_cast<uint32_t>(lowmem_bytes(at) - lowmem_bytes(heap));
}

uint8_t* lowmem_blockend(kq_tlowmemblock* block) { return lowmem_bytes(block) + block->size; }

uint32_t lowmem_capacity(const kq_tlowmemblock* block) { return block->size - KQ_LOWMEM_BLOCKHEADER; }

// ---------------------------------------------------------------------------------------------
// AddressSanitizer inside the heap
//
// In the sanitizer builds every byte of a heap but its header is poisoned, except the payload of
// each allocated block up to the size asked for: a write past a block into its padding or the
// next header, or any use of a freed block, is reported like an overflow of a heap block. This
// file is built without the instrumentation there, since the heap works on headers and free space
// all the time; what still checks are the library's memset and memcpy and the CRC, so the ranges
// they touch are opened first. Without the sanitizer these helpers do nothing.

#if KQ_LOWMEM_POISON
void lowmem_poison(const void* at, size_t n) { __asan_poison_memory_region(at, n); }
void lowmem_unpoison(const void* at, size_t n) { __asan_unpoison_memory_region(at, n); }
#else
void lowmem_poison(const void*, size_t) {}
void lowmem_unpoison(const void*, size_t) {}
#endif

void lowmem_openheader(const kq_tlowmemblock* block) { lowmem_unpoison(block, KQ_LOWMEM_BLOCKHEADER); }
void lowmem_closeheader(const kq_tlowmemblock* block) { lowmem_poison(block, KQ_LOWMEM_BLOCKHEADER); }

// An allocated block: the size bytes asked for open, the padding after them closed.
void lowmem_openpayload(kq_tlowmemblock* block, uint32_t size)
{
    lowmem_unpoison(lowmem_payload(block), size);
    lowmem_poison(lowmem_payload(block) + size, lowmem_capacity(block) - size);
}

// A free block: header and payload closed.
void lowmem_closeblock(kq_tlowmemblock* block) { lowmem_poison(block, block->size); }

// A heap about to go back to its owner, who may use the memory for anything.
void lowmem_openheap(kq_tlowmemheap* heap) { lowmem_unpoison(heap, heap->size); }

// ---------------------------------------------------------------------------------------------

// The whole payload gets the fill pattern; it is left open, for its caller to close what is free.
void lowmem_fillpayload(kq_tlowmemblock* block)
{
    lowmem_unpoison(lowmem_payload(block), lowmem_capacity(block));
    std::memset(lowmem_payload(block), KQ_LOWMEM_FILL, lowmem_capacity(block));
}

// Bytes that have just become free space get the fill pattern and are closed; the free space
// beyond them keeps what it held, so the cost follows the bytes freed, not the free block's size.
void lowmem_fillfreed(uint8_t* at, uint32_t count)
{
    lowmem_unpoison(at, count);
    std::memset(at, KQ_LOWMEM_FILL, count);
    lowmem_poison(at, count);
}

// Block size for a request: rounded up to the granule, plus one header. 0 when it cannot be held.
uint32_t lowmem_need(uint32_t size)
{
    const uint64_t need = ((uint64_t{size} + KQ_LOWMEM_GRANULE - 1) & ~uint64_t{KQ_LOWMEM_GRANULE - 1}) +
                          KQ_LOWMEM_BLOCKHEADER;
    return need > UINT32_MAX - KQ_LOWMEM_HEAPHEADER - KQ_LOWMEM_FALLBACKSLACK ? 0 : static_cast<uint32_t>(need);
}

// ---------------------------------------------------------------------------------------------
// Reports

void lowmem_report(kq_tlowmemblock* block, const char* format, ...)
{
    char message[kMessageSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    kq_lowmem_error(message, block);
}

void lowmem_reportmemory(const char* file, int32_t line)
{
    lowmem_report(nullptr, "Not enough memory, file:%s, line:%d", lowmem_filetail(file), line);
}

void lowmem_reportneeded(const char* file, int32_t line, uint64_t needed)
{
    lowmem_report(nullptr, "Not enough memory, file:%s, line:%d, needed:%" PRIu64, lowmem_filetail(file), line,
                  needed);
}

void lowmem_reportcrc(kq_tlowmemblock* block, const char* file, int32_t line)
{
    lowmem_report(block, "Crc check failled, file:%s, line:%d", lowmem_filetail(file), line);
}

void lowmem_reportunknown(const char* what, const void* address)
{
    lowmem_report(nullptr, "Could not %s unknow block: 0x%08" PRIxPTR, what, reinterpret_cast<uintptr_t>(address));
}

// ---------------------------------------------------------------------------------------------
// Headers

uint32_t lowmem_headercrc(const kq_tlowmemblock* block)
{
    lowmem_openheader(block);
    const auto crc = static_cast<uint32_t>(kq_dsp_getcrc64(block));
    lowmem_closeheader(block);
    return crc;
}

void lowmem_seal(kq_tlowmemblock* block) { block->crc = lowmem_headercrc(block); }

static_assert(sizeof ptr_tlowmem.linkupper / sizeof ptr_tlowmem.linkupper[0] == KQ_DSP_CRCLINKWORDS);

// What a change of link word `word` adds to its header's crc. The CRC is linear: the lower and
// the upper half of the change add their own parts, the upper one (the same for most changes
// from or to null) remembered from the last time.
__attribute__((noinline)) uint32_t lowmem_newlinkupper(int word, uint32_t upper)
{
    ptr_tlowmem.linkupper[word] = upper;
    return ptr_tlowmem.linkuppercrc[word] = static_cast<uint32_t>(kq_dsp_getcrc64change(word, uint64_t{upper} << 32));
}

uint32_t lowmem_linkcrc(int word, uint64_t change)
{
    const auto upper = static_cast<uint32_t>(change >> 32);
    const auto crc = static_cast<uint32_t>(kq_dsp_getcrc64change(word, static_cast<uint32_t>(change)));
    if (upper == 0) return crc;
    return crc ^ (ptr_tlowmem.linkupper[word] == upper ? ptr_tlowmem.linkuppercrc[word] : lowmem_newlinkupper(word, upper));
}

// Changes one link of a sealed header and folds the change into its crc, so that the rest of the
// header is not read again.
void lowmem_setlink(kq_tlowmemblock* block, kq_tlowmemblock* kq_tlowmemblock::*link, kq_tlowmemblock* value)
{
    kq_tlowmemblock*& field = block->*link;
    const auto word = static_cast<int>((lowmem_bytes(&field) - lowmem_bytes(block)) / sizeof(uint64_t));
    const uint64_t change = reinterpret_cast<uintptr_t>(field) ^ reinterpret_cast<uintptr_t>(value);
    field = value;
    block->crc ^= lowmem_linkcrc(word, change);
}

bool lowmem_crcok(kq_tlowmemblock* block) { return block->crc == lowmem_headercrc(block); }

// Verifies a header's crc; a mismatch is reported and answers false.
bool lowmem_verify(kq_tlowmemblock* block, const char* file, int32_t line)
{
    if (block == nullptr || lowmem_crcok(block)) return true;
    lowmem_reportcrc(block, file, line);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Header words
//
// A header is sealed right after it changes, and the CRC reads it as eight 8-byte words. Each word
// is therefore written whole, with one store: the CRC then takes it straight from that store
// instead of waiting for several narrower ones to reach the cache.

static_assert(std::endian::native == std::endian::little, "a header word holds its fields low field first");
static_assert(offsetof(kq_tlowmemblock, size) == 32 && offsetof(kq_tlowmemblock, inuse) == 36 &&
              offsetof(kq_tlowmemblock, id) == 40 && offsetof(kq_tlowmemblock, file) == 44 &&
              offsetof(kq_tlowmemblock, line) == 60 && KQ_LOWMEM_CRCSIZE == 64);

void lowmem_putword(kq_tlowmemblock* block, size_t offset, uint64_t word)
{
    std::memcpy(lowmem_bytes(block) + offset, &word, sizeof word);
}

uint64_t lowmem_pair(uint32_t low, uint32_t high) { return low | uint64_t{high} << 32; }

// The 16 bytes of a file field: the last 15 characters of the name, then zeros. Read with loads
// that stay inside the name.
struct lowmem_tname {
    uint64_t low;
    uint64_t high;
};

template <typename T> uint64_t lowmem_load(const char* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

lowmem_tname lowmem_name(const char* file)
{
    const char* tail = lowmem_filetail(file);
    const size_t length = std::strlen(tail);
    if (length > 8) return {lowmem_load<uint64_t>(tail), lowmem_load<uint64_t>(tail + length - 8) >> (8 * (16 - length))};
    if (length >= 4) {
        const uint64_t last = lowmem_load<uint32_t>(tail + length - 4) << (8 * (length - 4));
        return {lowmem_load<uint32_t>(tail) | last, 0};
    }
    uint64_t low = 0;
    for (size_t i = 0; i < length; ++i) low |= uint64_t{static_cast<uint8_t>(tail[i])} << (8 * i);
    return {low, 0};
}

void lowmem_setsize(kq_tlowmemblock* block, uint32_t size, uint32_t inuse)
{
    lowmem_putword(block, offsetof(kq_tlowmemblock, size), lowmem_pair(size, inuse));
}

// The caller's file and line as a header stores them; an allocation that splits a block writes
// them into two headers, from one reading of the name.
struct lowmem_torigin {
    lowmem_tname name;
    int32_t line;
};

lowmem_torigin lowmem_origin(const char* file, int32_t line) { return {lowmem_name(file), line}; }

// A fresh id and the caller's file and line.
void lowmem_setorigin(kq_tlowmemblock* block, const lowmem_torigin& origin)
{
    const lowmem_tname& name = origin.name;
    const int32_t line = origin.line;
    const uint32_t id = ptr_tlowmem.nextid++;
    lowmem_putword(block, offsetof(kq_tlowmemblock, id), lowmem_pair(id, static_cast<uint32_t>(name.low)));
    lowmem_putword(block, offsetof(kq_tlowmemblock, id) + 8, (name.low >> 32) | (name.high << 32));
    lowmem_putword(block, offsetof(kq_tlowmemblock, id) + 16,
                   lowmem_pair(static_cast<uint32_t>(name.high >> 32), static_cast<uint32_t>(line)));
}

// Gives the fill pattern to the bytes of a heap below end that have not had it yet, before a header
// or a payload reaches them: a heap's pages are touched as it is used, not all at its creation.
void lowmem_fillupto(kq_tlowmemheap* heap, uint32_t end)
{
    if (end <= heap->filled) return;
    lowmem_fillfreed(lowmem_bytes(heap) + heap->filled, end - heap->filled);
    heap->filled = end;
}

// Writes the header of a new heap and its single free block; the rest of the heap takes the fill
// pattern as it is reached.
kq_tlowmemheap* lowmem_makeheap(void* memory, uint32_t size, uint32_t flags)
{
    auto* heap = static_cast<kq_tlowmemheap*>(memory);
    kq_tlowmemblock* block = lowmem_firstblock(heap);
    std::memset(memory, KQ_LOWMEM_FILL, KQ_LOWMEM_HEAPHEADER + KQ_LOWMEM_BLOCKHEADER);
    heap->filled = KQ_LOWMEM_HEAPHEADER + KQ_LOWMEM_BLOCKHEADER;
    heap->flags = flags;
    heap->size = size;
    heap->highwater = KQ_LOWMEM_HEAPHEADER + KQ_LOWMEM_BLOCKHEADER;
    heap->usedlist = nullptr;
    heap->freelist = block;
    block->previous = block->next = block->addressprevious = block->addressnext = nullptr;
    lowmem_setsize(block, size - KQ_LOWMEM_HEAPHEADER, 0);
    lowmem_setorigin(block, lowmem_origin(kOwnFile, 0));
    lowmem_seal(block);
    lowmem_closeblock(block);
    return heap;
}

// ---------------------------------------------------------------------------------------------
// Heap table

void lowmem_raisemaxused()
{
    uint32_t sum = 0;
    for (int32_t i = 0; i < ptr_tlowmem.heapcount; ++i) sum += ptr_tlowmem.heaptable[i]->highwater;
    if (sum > ptr_tlowmem.maxused) ptr_tlowmem.maxused = sum;
}

// The sum of the high-water marks grows only here and when a heap enters: the figure it raises
// is summed again only then.
void lowmem_raisehighwater(kq_tlowmemheap* heap, uint32_t offset)
{
    if (offset <= heap->highwater) return;
    heap->highwater = offset;
    lowmem_raisemaxused();
}

// The table of the heaps' indexes holds as many entries as the heap table; it only grows (through
// a new array, so that the driver's resize is asked for the heap table alone).
bool lowmem_growindextable(uint32_t count)
{
    void* table = kq_driver_memalloc(static_cast<int>(sizeof(kq_tlowmemindex*) * count));
    if (table == nullptr) {
        lowmem_reportmemory(kOwnFile, __LINE__);
        return false;
    }
    if (ptr_tlowmem.heapcount)
        std::memcpy(table, ptr_tlowmem.heapindex, sizeof(kq_tlowmemindex*) * static_cast<size_t>(ptr_tlowmem.heapcount));
    kq_driver_memdealloc(ptr_tlowmem.heapindex);
    ptr_tlowmem.heapindex = static_cast<kq_tlowmemindex**>(table);
    return true;
}

// Makes room for one more table entry; the count itself is raised only once the heap exists.
bool lowmem_growtable(const char* file, int32_t line)
{
    const size_t bytes = sizeof(kq_tlowmemheap*) * static_cast<size_t>(ptr_tlowmem.heapcount + 1);
    void* table = kq_driver_memrealloc(ptr_tlowmem.heaptable, static_cast<uint32_t>(bytes));
    if (table == nullptr) {
        lowmem_reportneeded(file, line, bytes);
        return false;
    }
    ptr_tlowmem.heaptable = static_cast<kq_tlowmemheap**>(table);
    return lowmem_growindextable(static_cast<uint32_t>(ptr_tlowmem.heapcount + 1));
}

// ---------------------------------------------------------------------------------------------
// Index of the free blocks
//
// Every free block of a heap is in its heap's index under its size and its offset: a block
// enters the index when it becomes free, and leaves it before its size or its place change.

kq_tlowmemindex* lowmem_index(const kq_tlowmemheap* heap)
{
    int32_t i = 0;
    while (ptr_tlowmem.heaptable[i] != heap) ++i;
    return ptr_tlowmem.heapindex[i];
}

// Where a free block stands in the index: its size and offset, taken before either changes.
struct lowmem_tkey {
    uint32_t size;
    uint32_t offset;
};

lowmem_tkey lowmem_key(const kq_tlowmemheap* heap, const kq_tlowmemblock* block)
{
    return {block->size, lowmem_offset(heap, block)};
}

// A refusal of the driver leaves the block out of the index: its space is lost to allocation,
// but the lists stay sound.
void lowmem_indexrefused(bool entered)
{
    if (!entered) lowmem_reportmemory(kOwnFile, __LINE__);
}

void lowmem_indexfree(kq_tlowmemindex* index, const kq_tlowmemheap* heap, const kq_tlowmemblock* block)
{
    lowmem_indexrefused(kq_lowmemindex_insert(index, block->size, lowmem_offset(heap, block)));
}

void lowmem_indexleave(kq_tlowmemindex* index, lowmem_tkey key) { kq_lowmemindex_erase(index, key.size, key.offset); }

// The free block that stood under key is now block (grown, shrunk or moved).
void lowmem_indexmove(kq_tlowmemindex* index, const kq_tlowmemheap* heap, lowmem_tkey key, const kq_tlowmemblock* block)
{
    lowmem_indexrefused(kq_lowmemindex_resize(index, key.size, key.offset, block->size, lowmem_offset(heap, block)));
}

// Enters a new heap into the table with its index; without memory for the index the heap stays
// out (reported), and its caller gives it back.
bool lowmem_enterheap(kq_tlowmemheap* heap)
{
    kq_tlowmemindex* index = kq_lowmemindex_new();
    if (index == nullptr) {
        lowmem_reportmemory(kOwnFile, __LINE__);
        return false;
    }
    lowmem_indexfree(index, heap, heap->freelist);
    ptr_tlowmem.heapindex[ptr_tlowmem.heapcount] = index;
    ptr_tlowmem.heaptable[ptr_tlowmem.heapcount++] = heap;
    ptr_tlowmem.total += heap->size;
    if (ptr_tlowmem.total > ptr_tlowmem.largesttotal) ptr_tlowmem.largesttotal = ptr_tlowmem.total;
    lowmem_raisemaxused();
    return true;
}

// The first heap in table order whose interior holds the address.
kq_tlowmemheap* lowmem_findheap(const void* address)
{
    const uint8_t* at = lowmem_bytes(address);
    for (int32_t i = 0; i < ptr_tlowmem.heapcount; ++i) {
        const uint8_t* start = lowmem_bytes(ptr_tlowmem.heaptable[i]);
        if (start < at && start + ptr_tlowmem.heaptable[i]->size > at) return ptr_tlowmem.heaptable[i];
    }
    return nullptr;
}

uint32_t lowmem_roundheap(uint64_t size)
{
    const uint64_t rounded = (size + KQ_LOWMEM_GRANULE - 1) & ~uint64_t{KQ_LOWMEM_GRANULE - 1};
    return rounded > UINT32_MAX ? 0 : static_cast<uint32_t>(rounded);
}

void* lowmem_driverheap(uint32_t size) { return size == 0 ? nullptr : kq_driver_memalloc(size); }

// Adds a heap from the driver able to hold a block of need bytes, or reports and answers null.
kq_tlowmemheap* lowmem_grow(uint32_t need, const char* file, int32_t line)
{
    if (!lowmem_growtable(file, line)) return nullptr;
    uint32_t size = ptr_tlowmem.standardheapsize;
    if (size < need + KQ_LOWMEM_HEAPHEADER)
        size = lowmem_roundheap(uint64_t{need} + need / 2 + KQ_LOWMEM_GROWSLACK + KQ_LOWMEM_HEAPHEADER);
    void* memory = lowmem_driverheap(size);
    if (memory == nullptr) {
        size = need + KQ_LOWMEM_FALLBACKSLACK + KQ_LOWMEM_HEAPHEADER;
        memory = lowmem_driverheap(size);
    }
    if (memory == nullptr) {
        lowmem_reportneeded(file, line, uint64_t{need} + KQ_LOWMEM_FALLBACKSLACK + KQ_LOWMEM_HEAPHEADER);
        return nullptr;
    }
    kq_tlowmemheap* heap = lowmem_makeheap(memory, size, 0);
    if (lowmem_enterheap(heap)) return heap;
    lowmem_openheap(heap);
    kq_driver_memdealloc(heap);
    return nullptr;
}

// A heap obtained by growth goes back to the driver as soon as nothing in it is in use.
void lowmem_giveback(kq_tlowmemheap* heap, const char* file, int32_t line)
{
    if (heap == ptr_tlowmem.heaptable[0] || (heap->flags & KQ_LOWMEM_CUSTOMHEAP) || heap->usedlist) return;
    if (ptr_tlowmem.primaryheap == heap) ptr_tlowmem.primaryheap = nullptr;
    ptr_tlowmem.total -= heap->size;
    int32_t index = 0;
    while (ptr_tlowmem.heaptable[index] != heap) ++index;
    kq_lowmemindex_free(ptr_tlowmem.heapindex[index]);
    const size_t following = static_cast<size_t>(ptr_tlowmem.heapcount - index - 1);
    std::memmove(&ptr_tlowmem.heaptable[index], &ptr_tlowmem.heaptable[index + 1], sizeof(kq_tlowmemheap*) * following);
    std::memmove(&ptr_tlowmem.heapindex[index], &ptr_tlowmem.heapindex[index + 1], sizeof(kq_tlowmemindex*) * following);
    --ptr_tlowmem.heapcount;
    lowmem_openheap(heap);
    kq_driver_memdealloc(heap);
    void* table = kq_driver_memrealloc(ptr_tlowmem.heaptable,
                                       static_cast<uint32_t>(sizeof(kq_tlowmemheap*) * ptr_tlowmem.heapcount));
    // A refused shrink leaves the larger table in place, still valid for the smaller count.
    if (table == nullptr) lowmem_reportmemory(file, line);
    else ptr_tlowmem.heaptable = static_cast<kq_tlowmemheap**>(table);
}

// Gives back every heap that is not custom, the indexes and both tables, and clears the state.
void lowmem_release()
{
    for (int32_t i = 0; i < ptr_tlowmem.heapcount; ++i) {
        kq_tlowmemheap* heap = ptr_tlowmem.heaptable[i];
        lowmem_openheap(heap);
        if (!(heap->flags & KQ_LOWMEM_CUSTOMHEAP)) kq_driver_memdealloc(heap);
        kq_lowmemindex_free(ptr_tlowmem.heapindex[i]);
    }
    kq_driver_memdealloc(ptr_tlowmem.heaptable);
    if (ptr_tlowmem.heapindex) kq_driver_memdealloc(ptr_tlowmem.heapindex);
    std::memset(&ptr_tlowmem, 0, sizeof ptr_tlowmem);
}

// ---------------------------------------------------------------------------------------------
// Free list

// Best fit within one heap: the smallest free block that holds need bytes, the lowest address
// among equal sizes.
kq_tlowmemblock* lowmem_bestfit(kq_tlowmemheap* heap, const kq_tlowmemindex* index, uint32_t need)
{
    const uint32_t offset = kq_lowmemindex_bestfit(index, need);
    return offset ? lowmem_blockat(lowmem_bytes(heap) + offset) : nullptr;
}

// The primary heap first, then every heap in table order; the first heap that fits wins.
kq_tlowmemblock* lowmem_search(uint32_t need, kq_tlowmemheap** found)
{
    if (kq_tlowmemheap* primary = ptr_tlowmem.primaryheap) {
        if (kq_tlowmemblock* block = lowmem_bestfit(primary, lowmem_index(primary), need)) {
            *found = primary;
            return block;
        }
    }
    for (int32_t i = 0; i < ptr_tlowmem.heapcount; ++i) {
        if (kq_tlowmemblock* block = lowmem_bestfit(ptr_tlowmem.heaptable[i], ptr_tlowmem.heapindex[i], need)) {
            *found = ptr_tlowmem.heaptable[i];
            return block;
        }
    }
    return nullptr;
}

// Points the list neighbours of a free block (and the list head) at it.
void lowmem_relinkfree(kq_tlowmemheap* heap, kq_tlowmemblock* block)
{
    if (block->previous) lowmem_setlink(block->previous, &kq_tlowmemblock::next, block);
    else heap->freelist = block;
    if (block->next) lowmem_setlink(block->next, &kq_tlowmemblock::previous, block);
}

// Takes a block out of the list whose head is *head (used or free list).
void lowmem_unlink(kq_tlowmemblock** head, kq_tlowmemblock* block)
{
    if (block->previous) lowmem_setlink(block->previous, &kq_tlowmemblock::next, block->next);
    else *head = block->next;
    if (block->next) lowmem_setlink(block->next, &kq_tlowmemblock::previous, block->previous);
}

// The headers a free goes on to read and relink, asked for together so that their cache misses
// overlap instead of following one another.
void lowmem_prefetchneighbours(const kq_tlowmemblock* block)
{
    __builtin_prefetch(block->previous, 1);
    __builtin_prefetch(block->next, 1);
    __builtin_prefetch(block->addressprevious, 1);
    __builtin_prefetch(block->addressnext, 1);
}

// Points the address successor of a block back at it.
void lowmem_relinkaddress(kq_tlowmemblock* block)
{
    if (block->addressnext) lowmem_setlink(block->addressnext, &kq_tlowmemblock::addressprevious, block);
}

// Links block after previous in the free list (previous null: at the head).
void lowmem_linkfreeafter(kq_tlowmemheap* heap, kq_tlowmemblock* previous, kq_tlowmemblock* block)
{
    block->previous = previous;
    block->next = previous ? previous->next : heap->freelist;
    lowmem_relinkfree(heap, block);
}

// The highest free block below block: the nearest free block walking the address chain both ways.
kq_tlowmemblock* lowmem_freebelow(kq_tlowmemblock* block)
{
    kq_tlowmemblock* down = block->addressprevious;
    kq_tlowmemblock* up = block->addressnext;
    while (down || up) {
        if (down) {
            if (!down->inuse) return down;
            down = down->addressprevious;
        }
        if (up) {
            if (!up->inuse) return up->previous;
            up = up->addressnext;
        }
    }
    return nullptr;
}

// Inserts a block just marked free into its heap's free list in address order, merged with the
// free block that ends where it starts and the one that starts where it ends. Only headers whose
// fields change are sealed: a header about to be absorbed is not.
bool lowmem_insertfree(kq_tlowmemheap* heap, kq_tlowmemblock* block, const char* file, int32_t line)
{
    kq_tlowmemindex* index = lowmem_index(heap);
    kq_tlowmemblock* head = heap->freelist;
    if (head && lowmem_mode() != 0 && !(lowmem_verify(head, file, line) && lowmem_verify(head->next, file, line)))
        return false;
    kq_tlowmemblock* below = head && lowmem_bytes(head) < lowmem_bytes(block) ? lowmem_freebelow(block) : nullptr;
    kq_tlowmemblock* next = below ? below->next : head;
    const bool joinbelow = below && lowmem_blockend(below) == lowmem_bytes(block);
    const bool joinabove = next && lowmem_blockend(block) == lowmem_bytes(next);
    const lowmem_tkey absorbed = joinabove ? lowmem_key(heap, next) : lowmem_tkey{};
    const lowmem_tkey grown = joinbelow ? lowmem_key(heap, below) : lowmem_tkey{};
    if (joinabove) {
        lowmem_setsize(block, block->size + next->size, 0);
        block->addressnext = next->addressnext;
        next = next->next;
    }
    if (!joinbelow) {
        block->previous = below;
        block->next = next;
        lowmem_relinkfree(heap, block);
    } else {
        lowmem_setsize(below, below->size + block->size, 0);
        below->addressnext = block->addressnext;
        block = below;
        if (joinabove) {
            block->next = next;
            if (next) lowmem_setlink(next, &kq_tlowmemblock::previous, block);
        }
    }
    if (joinabove || joinbelow) lowmem_relinkaddress(block);
    lowmem_seal(block);
    if (joinbelow && joinabove) lowmem_indexleave(index, absorbed);
    if (joinbelow) lowmem_indexmove(index, heap, grown, block);
    else if (joinabove) lowmem_indexmove(index, heap, absorbed, block);
    else lowmem_indexfree(index, heap, block);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Allocation

void* lowmem_driveralloc(uint32_t size, const char* file, int32_t line)
{
    if (size == 0) return nullptr;
    void* memory = kq_driver_memalloc(size);
    if (memory == nullptr) {
        lowmem_reportneeded(file, line, size);
        return nullptr;
    }
    std::memset(memory, KQ_LOWMEM_FILL, size);
    return memory;
}

// Takes need bytes off a free block: a remainder larger than a header stays free in its place.
void lowmem_take(kq_tlowmemheap* heap, kq_tlowmemblock* block, uint32_t need, const lowmem_torigin& origin)
{
    kq_tlowmemindex* index = lowmem_index(heap);
    const lowmem_tkey chosen = lowmem_key(heap, block);
    if (block->size > need + KQ_LOWMEM_BLOCKHEADER) {
        kq_tlowmemblock* rest = lowmem_blockat(lowmem_bytes(block) + need);
        lowmem_fillupto(heap, chosen.offset + need + KQ_LOWMEM_BLOCKHEADER);
        rest->previous = block->previous;
        rest->next = block->next;
        rest->addressprevious = block;
        rest->addressnext = block->addressnext;
        lowmem_setsize(rest, block->size - need, 0);
        lowmem_setorigin(rest, origin);
        lowmem_seal(rest);
        lowmem_relinkfree(heap, rest);
        lowmem_relinkaddress(rest);
        lowmem_indexmove(index, heap, chosen, rest);
        block->addressnext = rest;
        lowmem_setsize(block, need, block->inuse);
    } else {
        lowmem_fillupto(heap, chosen.offset + chosen.size);
        lowmem_unlink(&heap->freelist, block);
        lowmem_indexleave(index, chosen);
    }
}

void lowmem_watch(kq_tlowmemblock* block)
{
    if (!ptr_tlowmem.watchcallback || block->id != ptr_tlowmem.watchedid) return;
    lowmem_openheader(block);
    ptr_tlowmem.watchcallback(block);
    lowmem_closeheader(block);
}

// Puts a block at the head of its heap's used list with a fresh id and the caller's origin.
void lowmem_pushused(kq_tlowmemheap* heap, kq_tlowmemblock* block, const lowmem_torigin& origin)
{
    lowmem_setsize(block, block->size, 1);
    block->previous = nullptr;
    block->next = heap->usedlist;
    if (block->next) lowmem_setlink(block->next, &kq_tlowmemblock::previous, block);
    heap->usedlist = block;
    lowmem_setorigin(block, origin);
    lowmem_seal(block);
}

// A pointer handed back must be the payload of an allocated block of its heap. The in-use flag is
// checked in every mode (a second free would tear the lists apart), the crc in modes 1 and 2, and
// the used list itself in mode 2. Reports and answers false otherwise.
bool lowmem_checkusedfully(kq_tlowmemheap* heap, kq_tlowmemblock* block, const char* what, const void* reported,
                           const char* file, int32_t line)
{
    if (lowmem_bytes(block) < lowmem_bytes(lowmem_firstblock(heap))) {
        lowmem_reportunknown(what, reported);
        return false;
    }
    const int mode = lowmem_mode();
    kq_tlowmemblock* walk = mode == 2 ? heap->usedlist : block;
    while (walk && walk != block) {
        if (!lowmem_verify(walk, file, line)) return false;
        walk = walk->next;
    }
    if (mode != 0 && walk && !lowmem_verify(block, file, line)) return false;
    if (walk == nullptr || block->inuse != 1) {
        lowmem_reportunknown(what, reported);
        return false;
    }
    return true;
}

// The same; mode 0 checks no crc and walks no list, so a block in use passes it inline.
bool lowmem_checkused(kq_tlowmemheap* heap, kq_tlowmemblock* block, const char* what, const void* reported,
                      const char* file, int32_t line)
{
    if (lowmem_mode() == 0 && lowmem_bytes(block) >= lowmem_bytes(lowmem_firstblock(heap)) && block->inuse == 1)
        return true;
    return lowmem_checkusedfully(heap, block, what, reported, file, line);
}

// ---------------------------------------------------------------------------------------------
// Reallocation in place

// Moves a header to another address of the same heap (the areas may overlap) and relinks it.
kq_tlowmemblock* lowmem_moveheader(kq_tlowmemheap* heap, kq_tlowmemblock* block, uint8_t* to)
{
    kq_tlowmemblock copy;
    lowmem_openheader(block);
    std::memcpy(&copy, block, sizeof copy);
    kq_tlowmemblock* moved = lowmem_blockat(to);
    lowmem_openheader(moved);
    std::memcpy(moved, &copy, sizeof copy);
    lowmem_closeheader(moved);
    lowmem_relinkfree(heap, moved);
    lowmem_relinkaddress(moved);
    return moved;
}

// Shrinks a used block to need bytes, handing the rest to the free space above it.
void lowmem_shrink(kq_tlowmemheap* heap, kq_tlowmemblock* block, uint32_t need, const char* file, int32_t line)
{
    const uint32_t rest = block->size - need;
    kq_tlowmemblock* above = block->addressnext;
    kq_tlowmemindex* index = lowmem_index(heap);
    if (above && !above->inuse) {
        const lowmem_tkey was = lowmem_key(heap, above);
        kq_tlowmemblock* moved = lowmem_moveheader(heap, above, lowmem_bytes(block) + need);
        lowmem_setsize(moved, moved->size + rest, 0);
        lowmem_seal(moved);
        lowmem_indexmove(index, heap, was, moved);
        lowmem_fillfreed(lowmem_payload(moved), rest);
        block->addressnext = moved;
    } else if (rest >= KQ_LOWMEM_MINBLOCK) {
        kq_tlowmemblock* cut = lowmem_blockat(lowmem_bytes(block) + need);
        cut->addressprevious = block;
        cut->addressnext = above;
        lowmem_setsize(cut, rest, 0);
        lowmem_setorigin(cut, lowmem_origin(file, line));
        lowmem_relinkaddress(cut);
        block->addressnext = cut;
        lowmem_linkfreeafter(heap, lowmem_freebelow(cut), cut);
        lowmem_seal(cut);
        lowmem_indexfree(index, heap, cut);
        lowmem_fillpayload(cut);
        lowmem_closeblock(cut);
    } else {
        return;
    }
    lowmem_setsize(block, need, block->inuse);
    lowmem_seal(block);
}

// Grows a used block into the free block above it; false when that block is missing or too small.
bool lowmem_growinplace(kq_tlowmemheap* heap, kq_tlowmemblock* block, uint32_t need)
{
    const uint32_t grow = need - block->size;
    kq_tlowmemblock* above = block->addressnext;
    if (above == nullptr || above->inuse || above->size <= grow) return false;
    kq_tlowmemindex* index = lowmem_index(heap);
    const lowmem_tkey was = lowmem_key(heap, above);
    uint32_t end;
    if (above->size - grow >= KQ_LOWMEM_MINBLOCK) {
        lowmem_fillupto(heap, was.offset + grow + KQ_LOWMEM_BLOCKHEADER);
        kq_tlowmemblock* moved = lowmem_moveheader(heap, above, lowmem_bytes(above) + grow);
        lowmem_unpoison(above, grow);
        std::memset(above, KQ_LOWMEM_FILL, grow);
        lowmem_setsize(moved, moved->size - grow, 0);
        lowmem_seal(moved);
        lowmem_indexmove(index, heap, was, moved);
        block->addressnext = moved;
        lowmem_setsize(block, need, block->inuse);
        end = lowmem_offset(heap, moved) + KQ_LOWMEM_BLOCKHEADER;
    } else {
        lowmem_fillupto(heap, was.offset + was.size);
        lowmem_unlink(&heap->freelist, above);
        lowmem_indexleave(index, was);
        lowmem_setsize(block, block->size + above->size, block->inuse);
        block->addressnext = above->addressnext;
        lowmem_relinkaddress(block);
        end = lowmem_offset(heap, lowmem_blockend(block));
    }
    lowmem_seal(block);
    lowmem_raisehighwater(heap, end);
    lowmem_watch(block);
    return true;
}

// Resizes a used block where it stands; false when it has to move.
bool lowmem_resizeinplace(kq_tlowmemheap* heap, kq_tlowmemblock* block, uint32_t need, const char* file, int32_t line)
{
    if (need < block->size) lowmem_shrink(heap, block, need, file, line);
    return need <= block->size || lowmem_growinplace(heap, block, need);
}

void* lowmem_moveblock(void* pointer, uint32_t size, const char* file, int32_t line)
{
    void* moved = kq_lowmem_allocdebug(size, file, line);
    if (moved == nullptr) return nullptr;
    const uint32_t old = kq_lowmem_getsize(pointer);
    lowmem_unpoison(pointer, old);  // its padding goes along; the block is freed next
    std::memcpy(moved, pointer, old < size ? old : size);
    kq_lowmem_deallocdebug(pointer, file, line);
    return moved;
}

// ---------------------------------------------------------------------------------------------
// Full check

bool lowmem_checklist(kq_tlowmemblock* block, const char* file, int32_t line)
{
    for (; block; block = block->next)
        if (!lowmem_verify(block, file, line)) return false;
    return true;
}

// Walks of the statistics and accessors: the full check in mode 2 before it starts, each visited
// header's crc in mode 1 (exactly).
void lowmem_walkbegin(int32_t line)
{
    if (lowmem_mode() == 2) kq_lowmem_checkalldebug(kOwnFile, line);
}

bool lowmem_walkverify(kq_tlowmemblock* block, int32_t line)
{
    return lowmem_mode() != 1 || lowmem_verify(block, kOwnFile, line);
}

// Figures of one heap, gathered in one walk of its two lists.
struct lowmem_tfigures {
    uint32_t free = 0;
    uint32_t largestfree = 0;
    uint32_t used = 0;
    int32_t nbused = 0;
    int32_t nbfree = 0;
};

void lowmem_addfigures(kq_tlowmemheap* heap, lowmem_tfigures* figures, int32_t line)
{
    for (kq_tlowmemblock* block = heap->freelist; block && lowmem_walkverify(block, line); block = block->next) {
        figures->free += block->size;
        if (block->size > figures->largestfree) figures->largestfree = block->size;
        ++figures->nbfree;
    }
    for (kq_tlowmemblock* block = heap->usedlist; block && lowmem_walkverify(block, line); block = block->next) {
        figures->used += block->size + KQ_LOWMEM_BLOCKHEADER;
        ++figures->nbused;
    }
}

lowmem_tfigures lowmem_allfigures(int32_t line)
{
    lowmem_tfigures figures;
    lowmem_walkbegin(line);
    for (int32_t i = 0; i < ptr_tlowmem.heapcount; ++i) lowmem_addfigures(ptr_tlowmem.heaptable[i], &figures, line);
    return figures;
}

bool lowmem_heapindexok(int32_t index) { return index >= 0 && index < ptr_tlowmem.heapcount; }

lowmem_tfigures lowmem_heapfigures(int32_t index, int32_t line)
{
    lowmem_tfigures figures;
    lowmem_walkbegin(line);
    lowmem_addfigures(ptr_tlowmem.heaptable[index], &figures, line);
    return figures;
}

uint32_t lowmem_usable(uint32_t size) { return size > KQ_LOWMEM_BLOCKHEADER ? size - KQ_LOWMEM_BLOCKHEADER : 0; }

// The n-th block in use: heaps in table order, each used list from its head.
kq_tlowmemblock* lowmem_nthblock(int32_t n, int32_t line)
{
    if (!lowmem_isinit() || n < 0) return nullptr;
    lowmem_walkbegin(line);
    for (int32_t i = 0; i < ptr_tlowmem.heapcount; ++i) {
        for (kq_tlowmemblock* block = ptr_tlowmem.heaptable[i]->usedlist; block; block = block->next) {
            if (!lowmem_walkverify(block, line)) return nullptr;
            if (n-- == 0) return block;
        }
    }
    return nullptr;
}

}  // namespace

// -------------------------------------------------------------------------------------------------
// Life cycle

void kq_lowmem_init(uint32_t size)
{
    std::memset(&ptr_tlowmem, 0, sizeof ptr_tlowmem);
    if (size == 0) return;
    size = (size < KQ_LOWMEM_MINHEAP ? KQ_LOWMEM_MINHEAP : size) & ~(KQ_LOWMEM_GRANULE - 1);
    void* memory = kq_driver_memalloc(size);
    while (memory == nullptr && size > 1024) {
        size = (size - (size >> 3)) & ~(KQ_LOWMEM_GRANULE - 1);
        memory = kq_driver_memalloc(size);
    }
    void* table = memory ? kq_driver_memalloc(sizeof(kq_tlowmemheap*)) : nullptr;
    if (table == nullptr) {
        kq_driver_memdealloc(memory);
        lowmem_reportmemory(kOwnFile, __LINE__);
        return;
    }
    ptr_tlowmem.standardheapsize = size;
    ptr_tlowmem.heaptable = static_cast<kq_tlowmemheap**>(table);
    kq_tlowmemheap* heap = lowmem_makeheap(memory, size, 0);
    if (!lowmem_growindextable(1) || !lowmem_enterheap(heap)) {
        lowmem_openheap(heap);
        kq_driver_memdealloc(heap);
        lowmem_release();
        return;
    }
    kq_mem_install();
}

void kq_lowmem_reset()
{
    kq_mem_uninstall();
    if (lowmem_isinit()) lowmem_release();
    std::memset(&ptr_tlowmem, 0, sizeof ptr_tlowmem);
}

void kq_lowmem_addcustomheap(void* address, uint32_t size)
{
    if (!lowmem_isinit() || address == nullptr || size == 0) return;
    // The caller's area may start anywhere: the heap starts at its first aligned byte.
    const uintptr_t start = reinterpret_cast<uintptr_t>(address);
    const uintptr_t skip = (KQ_LOWMEM_GRANULE - start % KQ_LOWMEM_GRANULE) % KQ_LOWMEM_GRANULE;
    if (size < skip + KQ_LOWMEM_MINHEAP) return;
    const uint32_t usable = static_cast<uint32_t>(size - skip) & ~(KQ_LOWMEM_GRANULE - 1);
    if (!lowmem_growtable(kOwnFile, __LINE__)) return;
    lowmem_enterheap(lowmem_makeheap(lowmem_bytes(address) + skip, usable, KQ_LOWMEM_CUSTOMHEAP));  // custom memory stays the caller's
}

kq_tlowmemheap* kq_lowmem_getprimaryheap() { return ptr_tlowmem.primaryheap; }

void kq_lowmem_setprimaryheap(kq_tlowmemheap* heap)
{
    ptr_tlowmem.primaryheap = heap;
    if (!lowmem_isinit()) {
        kq_lowmem_error("Error found in kq_lowmem_setprimaryheap(), heap not initialized", nullptr);
        return;
    }
    if (heap == nullptr) return;
    for (int32_t i = 0; i < ptr_tlowmem.heapcount; ++i)
        if (ptr_tlowmem.heaptable[i] == heap) return;
    ptr_tlowmem.primaryheap = nullptr;
    kq_lowmem_error("Error found in kq_lowmem_setprimaryheap(), unknow heap used", nullptr);
}

// -------------------------------------------------------------------------------------------------
// Allocation

void* kq_lowmem_allocdebug(uint32_t size, const char* file, int32_t line)
{
    if (!lowmem_isinit()) return lowmem_driveralloc(size, file, line);
    const int mode = lowmem_mode();
    if (mode == 2) kq_lowmem_checkalldebug(file, line);
    if (size == 0) return nullptr;
    const uint32_t need = lowmem_need(size);
    if (need == 0) {
        lowmem_reportneeded(file, line, size);
        return nullptr;
    }
    kq_tlowmemheap* heap = nullptr;
    kq_tlowmemblock* block = lowmem_search(need, &heap);
    if (block == nullptr) {
        heap = lowmem_grow(need, file, line);
        if (heap == nullptr) return nullptr;
        block = heap->freelist;
    }
    if (mode != 0 && !lowmem_verify(block, file, line)) return nullptr;
    const lowmem_torigin origin = lowmem_origin(file, line);
    lowmem_take(heap, block, need, origin);
    if (mode != 0 && !lowmem_verify(heap->usedlist, file, line)) return nullptr;
    lowmem_pushused(heap, block, origin);
    lowmem_raisehighwater(heap, lowmem_offset(heap, lowmem_blockend(block)));
    lowmem_watch(block);
    if (mode != 0) lowmem_fillpayload(block);
    lowmem_openpayload(block, size);
    return lowmem_payload(block);
}

void* kq_lowmem_clearallocdebug(uint32_t size, const char* file, int32_t line)
{
    void* pointer = kq_lowmem_allocdebug(size, file, line);
    if (pointer) std::memset(pointer, 0, size);
    return pointer;
}

void* kq_lowmem_copyallocdebug(const void* source, uint32_t size, const char* file, int32_t line)
{
    void* pointer = kq_lowmem_allocdebug(size, file, line);
    if (pointer) std::memmove(pointer, source, size);
    return pointer;
}

void kq_lowmem_deallocdebug(void* pointer, const char* file, int32_t line)
{
    if (!lowmem_isinit()) {
        kq_driver_memdealloc(pointer);
        return;
    }
    if (lowmem_mode() == 2) kq_lowmem_checkalldebug(file, line);
    if (pointer == nullptr) return;
    kq_tlowmemheap* heap = lowmem_findheap(pointer);
    if (heap == nullptr) {
        lowmem_reportunknown("deallocate", pointer);
        return;
    }
    kq_tlowmemblock* block = lowmem_header(pointer);
    if (!lowmem_checkused(heap, block, "deallocate", block, file, line)) return;
    lowmem_prefetchneighbours(block);
    if (lowmem_mode() != 0) {
        if (!lowmem_verify(block->previous, file, line) || !lowmem_verify(block->next, file, line)) return;
        lowmem_fillpayload(block);
    }
    lowmem_unlink(&heap->usedlist, block);
    lowmem_setsize(block, block->size, 0);
    lowmem_closeblock(block);
    if (!lowmem_insertfree(heap, block, file, line)) return;
    lowmem_giveback(heap, file, line);
}

void* kq_lowmem_reallocdebug(void* pointer, uint32_t size, const char* file, int32_t line)
{
    if (!lowmem_isinit()) {
        void* moved = kq_driver_memrealloc(pointer, size);
        if (moved == nullptr && size != 0) lowmem_reportmemory(file, line);
        return moved;
    }
    if (size == 0) {
        kq_lowmem_deallocdebug(pointer, file, line);
        return nullptr;
    }
    if (pointer == nullptr) return kq_lowmem_allocdebug(size, file, line);
    kq_tlowmemheap* heap = lowmem_findheap(pointer);
    if (heap == nullptr) {
        lowmem_reportunknown("reallocate", pointer);
        return nullptr;
    }
    kq_tlowmemblock* block = lowmem_header(pointer);
    if (!lowmem_checkused(heap, block, "reallocate", pointer, file, line)) return nullptr;
    if (ptr_tmem.flags & KQ_MEM_NOFREELIST) return lowmem_moveblock(pointer, size, file, line);
    const uint32_t need = lowmem_need(size);
    if (need == 0) {
        lowmem_reportneeded(file, line, size);
        return nullptr;
    }
    void* result = lowmem_resizeinplace(heap, block, need, file, line) ? pointer : lowmem_moveblock(pointer, need, file, line);
    if (result) lowmem_openpayload(lowmem_header(result), size);
    return result;
}

void* kq_lowmem_allocaligndebug(uint32_t size, int32_t align, const char* file, int32_t line)
{
    if (align < 1) return nullptr;
    const uint64_t total = uint64_t{size} + static_cast<uint32_t>(align);
    if (total > UINT32_MAX) {
        lowmem_reportneeded(file, line, total);
        return nullptr;
    }
    auto* at = static_cast<uint8_t*>(kq_lowmem_allocdebug(static_cast<uint32_t>(total), file, line));
    if (at == nullptr) return nullptr;
    *at++ = 0;
    while (reinterpret_cast<uintptr_t>(at) % static_cast<uint32_t>(align) != 0) *at++ = 0xFF;
    return at;
}

namespace {
// Steps back from an aligned pointer over its 0xFF markers to the start of its block.
void* lowmem_alignstart(const void* pointer)
{
    const uint8_t* at = lowmem_bytes(pointer) - 1;
    while (*at == 0xFF) --at;
    return lowmem_bytes(at);
}
}  // namespace

void kq_lowmem_deallocaligndebug(void* pointer, const char* file, int32_t line)
{
    if (pointer == nullptr) return;
    if (ptr_tlowmem.heapcount > 0 && lowmem_findheap(pointer) == nullptr) {
        kq_lowmem_error("Could not deallocate unknow block!", nullptr);
        return;
    }
    kq_lowmem_deallocdebug(lowmem_alignstart(pointer), file, line);
}

uint32_t kq_lowmem_getsize(const void* pointer)
{
    if (!lowmem_isinit() || pointer == nullptr) return 0;
    const int mode = lowmem_mode();
    if (mode == 2) kq_lowmem_checkalldebug(kOwnFile, __LINE__);
    if (mode != 0 && lowmem_findheap(pointer) == nullptr) return 0;
    return lowmem_header(pointer)->size - KQ_LOWMEM_BLOCKHEADER;
}

uint32_t kq_lowmem_getsizealign(const void* pointer)
{
    if (pointer == nullptr) return 0;
    const int mode = lowmem_mode();
    if (mode == 2) kq_lowmem_checkalldebug(kOwnFile, __LINE__);
    if (mode != 0 && lowmem_findheap(pointer) == nullptr) return 0;
    return kq_lowmem_getsize(lowmem_alignstart(pointer));
}

void kq_lowmem_checkalldebug(const char* file, int32_t line)
{
    for (int32_t i = 0; i < ptr_tlowmem.heapcount; ++i) {
        kq_tlowmemheap* heap = ptr_tlowmem.heaptable[i];
        if (!lowmem_checklist(heap->freelist, file, line) || !lowmem_checklist(heap->usedlist, file, line)) return;
    }
}

void kq_lowmem_setidcallback(kq_lowmem_watchcallback callback, uint32_t id)
{
    if (!lowmem_isinit()) return;
    ptr_tlowmem.watchcallback = callback;
    ptr_tlowmem.watchedid = id;
}

// -------------------------------------------------------------------------------------------------
// Error report

void kq_lowmem_error(const char* message, kq_tlowmemblock* block)
{
    if (block) lowmem_openheader(block);  // read by the report and the callback; the program ends
    if (ptr_tlowmem.errorcallback) {
        ptr_tlowmem.errorcallback(message, block);
        kq_driver_exit();
        return;
    }
    char text[kMessageSize];
    kq_winbox_printdirectconsol("Kestrune Kq memory manager error:", 0);
    kq_winbox_printdirectconsol(message, 0);
    if (block) {
        char file[sizeof block->file];
        std::memcpy(file, block->file, sizeof file);
        file[sizeof file - 1] = 0;
        std::snprintf(text, sizeof text, "Crash address:0x%08" PRIxPTR " Block id:%u File:%s Line:%d",
                      reinterpret_cast<uintptr_t>(block), block->id, file, block->line);
    } else {
        std::snprintf(text, sizeof text, "Crash address:0x00000000");
    }
    kq_winbox_printdirectconsol(text, 0);
    kq_driver_messagebox(text);
    kq_winbox_printdirectconsol("Memory status:", 0);
    std::snprintf(text, sizeof text, "Heap:    %d", ptr_tlowmem.heapcount);
    kq_winbox_printconsol(text);
    std::snprintf(text, sizeof text, "Total: %u", ptr_tlowmem.total);
    kq_winbox_printdirectconsol(text, 0);
    std::snprintf(text, sizeof text, "Max used: %u", ptr_tlowmem.maxused);
    kq_winbox_printdirectconsol(text, 0);
    if (kq_driver_isconsolemode() == 0) {
        kq_winbox_printdirectconsol("Click to quit program...", 0);
        kq_toolkithooks.console_direct();
    }
    kq_driver_exit();
}

// -------------------------------------------------------------------------------------------------
// Statistics

namespace {
// What the heap-wide figures answer while no heap exists.
constexpr uint32_t kUninitFigure = 8000000;
}  // namespace

int32_t kq_lowmem_getnbheap() { return ptr_tlowmem.heapcount; }

uint32_t kq_lowmem_gettotal() { return lowmem_isinit() ? ptr_tlowmem.total : kUninitFigure; }

uint32_t kq_lowmem_gettotalmax() { return lowmem_isinit() ? ptr_tlowmem.largesttotal : kUninitFigure; }

uint32_t kq_lowmem_getmaxused() { return ptr_tlowmem.maxused; }

uint32_t kq_lowmem_getfree() { return lowmem_isinit() ? lowmem_allfigures(__LINE__).free : kUninitFigure; }

uint32_t kq_lowmem_getlargest()
{
    return lowmem_isinit() ? lowmem_usable(lowmem_allfigures(__LINE__).largestfree) : kUninitFigure;
}

uint32_t kq_lowmem_getused() { return lowmem_isinit() ? lowmem_allfigures(__LINE__).used : 0; }

int32_t kq_lowmem_getnbusedblock() { return lowmem_isinit() ? lowmem_allfigures(__LINE__).nbused : 0; }

int32_t kq_lowmem_getnbfreeblock() { return lowmem_isinit() ? lowmem_allfigures(__LINE__).nbfree : 0; }

uint32_t kq_lowmem_getheapfree(int32_t index)
{
    if (!lowmem_isinit()) return kUninitFigure;
    return lowmem_heapindexok(index) ? lowmem_heapfigures(index, __LINE__).free : 0;
}

uint32_t kq_lowmem_getheaplargest(int32_t index)
{
    if (!lowmem_isinit()) return kUninitFigure;
    return lowmem_heapindexok(index) ? lowmem_usable(lowmem_heapfigures(index, __LINE__).largestfree) : 0;
}

uint32_t kq_lowmem_getheapused(int32_t index)
{
    return lowmem_isinit() && lowmem_heapindexok(index) ? lowmem_heapfigures(index, __LINE__).used : 0;
}

int32_t kq_lowmem_getheapnbusedblock(int32_t index)
{
    return lowmem_isinit() && lowmem_heapindexok(index) ? lowmem_heapfigures(index, __LINE__).nbused : 0;
}

int32_t kq_lowmem_getheapnbfreeblock(int32_t index)
{
    return lowmem_isinit() && lowmem_heapindexok(index) ? lowmem_heapfigures(index, __LINE__).nbfree : 0;
}

// -------------------------------------------------------------------------------------------------
// Blocks in use, for the leak report

// The payload goes whole to its reader (the leak report dumps it), padding included.
void* kq_lowmem_getblock(int32_t n)
{
    kq_tlowmemblock* block = lowmem_nthblock(n, __LINE__);
    if (block == nullptr) return nullptr;
    lowmem_unpoison(lowmem_payload(block), lowmem_capacity(block));
    return lowmem_payload(block);
}

uint32_t kq_lowmem_getblocksize(int32_t n)
{
    kq_tlowmemblock* block = lowmem_nthblock(n, __LINE__);
    return block ? block->size : 0;
}

int32_t kq_lowmem_getblockid(int32_t n)
{
    kq_tlowmemblock* block = lowmem_nthblock(n, __LINE__);
    return block ? static_cast<int32_t>(block->id) : -1;
}

const char* kq_lowmem_getblockfile(int32_t n)
{
    kq_tlowmemblock* block = lowmem_nthblock(n, __LINE__);
    if (block == nullptr) return nullptr;
    lowmem_unpoison(block->file, sizeof block->file);  // the caller reads the name where it stands
    return block->file;
}

int32_t kq_lowmem_getblockline(int32_t n)
{
    kq_tlowmemblock* block = lowmem_nthblock(n, __LINE__);
    return block ? block->line : 0;
}

int32_t kq_lowmem_getfile(char* buffer, int32_t n)
{
    if (!lowmem_isinit()) {
        if (buffer) buffer[0] = 0;
        return -1;
    }
    kq_tlowmemblock* block = lowmem_nthblock(n, __LINE__);
    if (block == nullptr || buffer == nullptr) return -1;
    lowmem_openheader(block);
    std::memcpy(buffer, block->file, sizeof block->file);
    lowmem_closeheader(block);
    return 0;
}

int32_t kq_lowmem_getline(int32_t n)
{
    kq_tlowmemblock* block = lowmem_nthblock(n, __LINE__);
    return block ? block->line : -1;
}

void kq_lowmem_printblock(uint32_t minimum)
{
    if (!lowmem_isinit()) return;
    kq_winbox_printdirectconsol("", 0);
    kq_winbox_printdirectconsol("Kestrune Kq memory manager used blocks:", 0);
    lowmem_walkbegin(__LINE__);
    int32_t number = 0;
    for (int32_t i = 0; i < ptr_tlowmem.heapcount; ++i) {
        for (kq_tlowmemblock* block = ptr_tlowmem.heaptable[i]->usedlist; block; block = block->next, ++number) {
            if (!lowmem_walkverify(block, __LINE__)) return;
            if (block->size < minimum) continue;
            char text[kMessageSize];
            lowmem_openheader(block);
            std::snprintf(text, sizeof text, "Block number:%d id:%u size:%u file:%.15s line:%d", number, block->id,
                          block->size, block->file, block->line);
            lowmem_closeheader(block);
            kq_winbox_printconsol(text);
        }
    }
}

void kq_lowmem_printstatus()
{
    const bool init = lowmem_isinit();
    const uint32_t total = kq_lowmem_gettotal();
    const uint32_t free = kq_lowmem_getfree();
    const struct {
        const char* label;
        long long value;
    } lines[] = {
        {"Nbheap:      ", ptr_tlowmem.heapcount},
        {"Total:       ", total},
        {"Current:     ", static_cast<long long>(total) - free},
        {"Max used:    ", init ? ptr_tlowmem.maxused : 0},
        {"Free:        ", free},
        {"Largest:     ", kq_lowmem_getlargest()},
        {"Used blocks: ", kq_lowmem_getnbusedblock()},
        {"Free blocks: ", kq_lowmem_getnbfreeblock()},
    };
    kq_winbox_printconsol("");
    kq_winbox_printconsol("Memory status");
    kq_winbox_printconsol("-------------");
    for (const auto& line : lines) {
        char text[kMessageSize];
        std::snprintf(text, sizeof text, "%s%lld", line.label, line.value);
        kq_winbox_printconsol(text);
    }
}

void kq_lowmem_getvalidaddress(const void* address, uint32_t* offset, uint32_t* length)
{
    kq_tlowmemheap* heap = nullptr;
    if (lowmem_isinit() && address) {
        if (lowmem_mode() == 2) kq_lowmem_checkalldebug(kOwnFile, __LINE__);
        heap = lowmem_findheap(address);
    }
    if (heap == nullptr) {
        *offset = *length = 0;
        return;
    }
    if (*offset > heap->size) *offset = heap->size;
    if (uint64_t{*offset} + *length > heap->size) *length = heap->size - *offset;
}
