// Engine heap manager: carves heaps taken from the platform driver into blocks whose headers carry
// their origin (file and line) and a CRC, so that corruption and leaks are reported by source line.
// In the AddressSanitizer builds only the bytes asked for of each allocated block are addressable:
// headers, padding and free space are poisoned, so overruns inside a heap are reported.
#pragma once

#include <cstddef>
#include <cstdint>

// Block header in front of every payload. Its links are native pointers, so its size is a named
// constant (never a literal) and it is padded so that every payload starts 16-byte aligned.
struct alignas(16) kq_tlowmemblock {
    kq_tlowmemblock* previous;         // previous block in its list (used or free)
    kq_tlowmemblock* next;             // next block in that list
    kq_tlowmemblock* addressprevious;  // block just below in the heap
    kq_tlowmemblock* addressnext;      // block just above in the heap
    uint32_t size;                     // whole block, header included
    uint32_t inuse;                    // 1 allocated, 0 free
    uint32_t id;
    char file[16];                     // last 15 characters of the caller's file name
    int32_t line;
    uint32_t crc;                      // CRC of every field above
};

// Heap header at the start of every heap; the first block header follows it.
struct alignas(16) kq_tlowmemheap {
    uint32_t flags;                    // KQ_LOWMEM_CUSTOMHEAP
    uint32_t size;                     // whole heap, this header included
    uint32_t highwater;                // end offset of the highest area used so far
    // The heap holds the fill pattern from its creation, but the pattern is written lazily: bytes
    // from this offset up have never been handed out nor held a header, and stand for the pattern.
    uint32_t filled;
    kq_tlowmemblock* usedlist;         // most recent allocation first
    kq_tlowmemblock* freelist;         // ascending addresses
};

constexpr uint32_t KQ_LOWMEM_BLOCKHEADER = sizeof(kq_tlowmemblock);
constexpr uint32_t KQ_LOWMEM_HEAPHEADER = sizeof(kq_tlowmemheap);
constexpr uint32_t KQ_LOWMEM_CRCSIZE = offsetof(kq_tlowmemblock, crc);
// Payload granule: block sizes are multiples of it, so every payload keeps its alignment.
constexpr uint32_t KQ_LOWMEM_GRANULE = 16;
// Smallest block worth cutting off: a header and one granule.
constexpr uint32_t KQ_LOWMEM_MINBLOCK = KQ_LOWMEM_BLOCKHEADER + KQ_LOWMEM_GRANULE;
// Smallest heap that holds one such block.
constexpr uint32_t KQ_LOWMEM_MINHEAP = KQ_LOWMEM_HEAPHEADER + KQ_LOWMEM_MINBLOCK;
constexpr uint32_t KQ_LOWMEM_CUSTOMHEAP = 1;
constexpr uint8_t KQ_LOWMEM_FILL = 0x88;
// Extra room of a grown heap beyond need + need/2, and of the fallback heap beyond need.
constexpr uint32_t KQ_LOWMEM_GROWSLACK = 65536;
constexpr uint32_t KQ_LOWMEM_FALLBACKSLACK = 4096;

static_assert(KQ_LOWMEM_BLOCKHEADER % KQ_LOWMEM_GRANULE == 0);
static_assert(KQ_LOWMEM_HEAPHEADER % KQ_LOWMEM_GRANULE == 0);
static_assert(KQ_LOWMEM_GRANULE >= alignof(std::max_align_t));

struct kq_tlowmemindex;

using kq_lowmem_errorcallback = void (*)(const char* message, kq_tlowmemblock* block);
using kq_lowmem_watchcallback = void (*)(kq_tlowmemblock* block);

// The manager's state; total 0 means uninitialised.
struct kq_tlowmem {
    uint32_t total;
    uint32_t largesttotal;
    uint32_t maxused;
    uint32_t nextid;
    kq_lowmem_errorcallback errorcallback;
    uint32_t watchedid;
    kq_lowmem_watchcallback watchcallback;
    uint32_t standardheapsize;
    int32_t heapcount;
    kq_tlowmemheap** heaptable;
    kq_tlowmemheap* primaryheap;
    // Beside each heap of the table, the index of its free blocks by size (in driver memory).
    kq_tlowmemindex** heapindex;
    // For each link of a header, the last upper half a link change held and what it adds to the
    // header's crc: pointers into one heap share their upper half, so a link set from or to null
    // folds into the crc from tables as a change between two pointers does (0: none yet).
    uint32_t linkupper[4];
    uint32_t linkuppercrc[4];
};

extern kq_tlowmem ptr_tlowmem;

void kq_lowmem_init(uint32_t size);
void kq_lowmem_reset();
void kq_lowmem_addcustomheap(void* address, uint32_t size);
kq_tlowmemheap* kq_lowmem_getprimaryheap();
void kq_lowmem_setprimaryheap(kq_tlowmemheap* heap);

void* kq_lowmem_allocdebug(uint32_t size, const char* file, int32_t line);
void* kq_lowmem_clearallocdebug(uint32_t size, const char* file, int32_t line);
void* kq_lowmem_copyallocdebug(const void* source, uint32_t size, const char* file, int32_t line);
void* kq_lowmem_reallocdebug(void* pointer, uint32_t size, const char* file, int32_t line);
void kq_lowmem_deallocdebug(void* pointer, const char* file, int32_t line);
void* kq_lowmem_allocaligndebug(uint32_t size, int32_t align, const char* file, int32_t line);
void kq_lowmem_deallocaligndebug(void* pointer, const char* file, int32_t line);
uint32_t kq_lowmem_getsize(const void* pointer);
uint32_t kq_lowmem_getsizealign(const void* pointer);
void kq_lowmem_checkalldebug(const char* file, int32_t line);
void kq_lowmem_setidcallback(kq_lowmem_watchcallback callback, uint32_t id);
void kq_lowmem_error(const char* message, kq_tlowmemblock* block);

// Heap statistics and the accessors of the blocks in use, numbered heap by heap, most recent first.
int32_t kq_lowmem_getnbheap();
uint32_t kq_lowmem_gettotal();
uint32_t kq_lowmem_gettotalmax();
uint32_t kq_lowmem_getmaxused();
uint32_t kq_lowmem_getfree();
uint32_t kq_lowmem_getlargest();
uint32_t kq_lowmem_getused();
int32_t kq_lowmem_getnbusedblock();
int32_t kq_lowmem_getnbfreeblock();
uint32_t kq_lowmem_getheapfree(int32_t index);
uint32_t kq_lowmem_getheaplargest(int32_t index);
uint32_t kq_lowmem_getheapused(int32_t index);
int32_t kq_lowmem_getheapnbusedblock(int32_t index);
int32_t kq_lowmem_getheapnbfreeblock(int32_t index);
void* kq_lowmem_getblock(int32_t n);
uint32_t kq_lowmem_getblocksize(int32_t n);
int32_t kq_lowmem_getblockid(int32_t n);
const char* kq_lowmem_getblockfile(int32_t n);
int32_t kq_lowmem_getblockline(int32_t n);
int32_t kq_lowmem_getfile(char* buffer, int32_t n);
int32_t kq_lowmem_getline(int32_t n);
void kq_lowmem_printblock(uint32_t minimum);
void kq_lowmem_printstatus();
void kq_lowmem_getvalidaddress(const void* address, uint32_t* offset, uint32_t* length);
// The heap map over the bottom 274 rows of the 2D screen: a column per equal share of all heap
// bytes, its bar 255 pixels high times the share of them written since they were last filled.
void kq_lowmem_drawheap();

// Registers the heap manager's script functions into a program.
struct kq_tgel;
int kq_lowmem_ginstall(kq_tgel* gel);

// Class face of the heap manager; allocations name this class's own file.
class kq_lowmem {
public:
    static void* alloc(unsigned int size);
    static void dealloc(void* pointer);
    static void* allocalign(unsigned int size, int align);
    static void deallocalign(void* pointer);
    static void addcustomheap(void* address, int size);
    static kq_tlowmemheap* getprimaryheap();
    static void setprimaryheap(void* heap);
    static void setidcallback(void* callback, int id);
};
