// Cell pools: a fixed number of fixed-size cells carved from one zeroed block, handed out and taken
// back in constant time through a stack of free cells. Exhaustion returns null.
#pragma once

#include <cstdint>

#include "engine/core/kq_parentclass.h"

struct kq_tmemarray {
    void* owner;                 // set and read by the script bindings only
    kq_tparenthook parenthook;
    void** freestack;            // nbcell entries; the top is entry nbfree - 1
    int32_t nbfree;
    uint8_t* block;              // cell i lies at block + i * cellsize
    int32_t cellsize;
    int32_t nbcell;
};

kq_tmemarray* kq_memarray_new(int32_t cellsize, int32_t count);
void kq_memarray_reinit(kq_tmemarray* pool);
void kq_memarray_free(kq_tmemarray* pool);
void* kq_memarray_alloc(kq_tmemarray* pool);
void* kq_memarray_clearalloc(kq_tmemarray* pool);
void kq_memarray_dealloc(kq_tmemarray* pool, void* cell);
int32_t kq_memarray_getnbtotalcell(const kq_tmemarray* pool);
int32_t kq_memarray_getnbfreecell(const kq_tmemarray* pool);
int32_t kq_memarray_getnbusedcell(const kq_tmemarray* pool);

struct kq_tgel;
// Registers the script functions into the program (into the callback registry when null).
int kq_memarray_ginstall(kq_tgel* gel);
