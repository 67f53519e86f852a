// Virtual memory: a best-fit allocator over an external address range (the sound mixer's sample
// memory). Its block descriptors live out of band in a cell pool, never in the range itself.
#pragma once

#include <cstdint>

#include "engine/core/kq_memarray.h"

constexpr int32_t kq_virtualmem_filesize = 16;

// One block of the range, used or free; on exactly one of the two lists.
struct kq_tvirtualmemblock {
    kq_tvirtualmemblock* last;       // neighbours in the used or free list
    kq_tvirtualmemblock* next;
    kq_tvirtualmemblock* addrlast;   // neighbours in the range, null at its ends
    kq_tvirtualmemblock* addrnext;
    int32_t inuse;
    uint8_t* address;
    int32_t size;
    int32_t id;
    char file[kq_virtualmem_filesize];  // the last 15 characters of the caller's file name
    int32_t line;
};

struct kq_tvirtualmem {
    uint8_t* base;
    int32_t size;
    uint8_t* maxused;                // highest start address allocated so far, null before the first
    int32_t nextid;
    kq_tvirtualmemblock* used;       // most recently allocated first
    kq_tvirtualmemblock* free;       // ascending addresses
    kq_tmemarray* descriptors;
};

kq_tvirtualmem* kq_virtualmem_new(void* base, int32_t size, int32_t count);
void kq_virtualmem_free(kq_tvirtualmem* allocator);
void* kq_virtualmem_allocdebug(kq_tvirtualmem* allocator, kq_tvirtualmemblock** descriptor, int32_t size,
                               const char* file, int32_t line);
void kq_virtualmem_deallocdebug(kq_tvirtualmem* allocator, kq_tvirtualmemblock* descriptor, const char* file,
                                int32_t line);

// Statistics read by the script bindings.
int32_t kq_virtualmem_getfree(const kq_tvirtualmem* allocator);
int32_t kq_virtualmem_getused(const kq_tvirtualmem* allocator);
int32_t kq_virtualmem_getlargest(const kq_tvirtualmem* allocator);
int32_t kq_virtualmem_getnbusedblock(const kq_tvirtualmem* allocator);
int32_t kq_virtualmem_getnbfreeblock(const kq_tvirtualmem* allocator);
// The n-th used descriptor in used-list order, or null.
kq_tvirtualmemblock* kq_virtualmem_getusedblock(const kq_tvirtualmem* allocator, int32_t n);

struct kq_tgel;
// Registers the script functions into the program (into the callback registry when null).
int kq_virtualmem_ginstall(kq_tgel* gel);
