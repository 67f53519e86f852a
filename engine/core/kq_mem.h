// Allocation interface: what every module, the framework and the game allocate through. Each call
// names its origin (file and line), which the heap keeps in the block header for its reports.
#pragma once

#include <cstdint>

constexpr uint32_t KQ_MEM_NOFREELIST = 1;

struct kq_txarray;

// The layer's state: the no-free-list flag survives install and uninstall.
struct kq_tmem {
    uint32_t flags;
    kq_txarray* arrays[4];  // reserved object-array slots of the layer
};

extern kq_tmem ptr_tmem;

void kq_mem_install();
void kq_mem_uninstall();
void kq_mem_nofreelist();

// An allocation's origin as the heap keeps it.
struct kq_tmemorigin {
    const char* file;
    int32_t line;
};

// While an origin is set (file not null), the allocations of this interface carry it instead of
// their callers' own: a script binding sets the running script's class and line around a function
// that allocates without taking an origin, so that leak reports name the script. Returns the
// origin it replaces, for the caller to put back.
kq_tmemorigin kq_mem_setorigin(kq_tmemorigin origin);

void* kq_mem_allocdebug(uint32_t size, const char* file, int32_t line);
void* kq_mem_clearallocdebug(uint32_t size, const char* file, int32_t line);
void* kq_mem_reallocdebug(void* pointer, uint32_t size, const char* file, int32_t line);
void kq_mem_deallocdebug(void* pointer, const char* file, int32_t line);
void* kq_mem_copyallocdebug(const void* source, uint32_t size, const char* file, int32_t line);

// Registers the allocation interface's script functions into a program.
struct kq_tgel;
int kq_mem_ginstall(kq_tgel* gel);

// Class face of the allocation interface; allocations name this class's own file.
class kq_mem {
public:
    static void nofreelist();
    static void* alloc(unsigned int size);
    static void* clearalloc(unsigned int size);
    static void* realloc(void* pointer, unsigned int size);
    static void dealloc(void* pointer);
};
