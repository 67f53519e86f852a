// Tracked allocations, offered to scripts: every block allocated through the list is recorded so
// that all of them can be freed at once. One global list shared by all scripts.
#pragma once

#include <cstdint>

extern int32_t kq_memsecure_nballoc;
extern void** kq_memsecure_listalloc;

void kq_memsecure_init();
void kq_memsecure_reset();
void* kq_memsecure_allocdebug(uint32_t size, const char* file, int32_t line);
void* kq_memsecure_clearallocdebug(uint32_t size, const char* file, int32_t line);
void* kq_memsecure_copyallocdebug(const void* source, uint32_t size, const char* file, int32_t line);
void* kq_memsecure_reallocdebug(void* block, uint32_t size, const char* file, int32_t line);
void kq_memsecure_deallocdebug(void* block, const char* file, int32_t line);
void kq_memsecure_deallocalldebug(const char* file, int32_t line);

struct kq_tgel;
// Registers the script functions into the program (into the callback registry when null).
int kq_memsecure_ginstall(kq_tgel* gel);
