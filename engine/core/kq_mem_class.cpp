// Class face of the allocation interface: blocks are tagged with this class's own file name.
#include "engine/core/kq_mem.h"

namespace {
constexpr const char* kClassFile = "kq_mem_cpp";
}

void kq_mem::nofreelist() { kq_mem_nofreelist(); }

void* kq_mem::alloc(unsigned int size) { return kq_mem_allocdebug(size, kClassFile, __LINE__); }

void* kq_mem::clearalloc(unsigned int size) { return kq_mem_clearallocdebug(size, kClassFile, __LINE__); }

void* kq_mem::realloc(void* pointer, unsigned int size) { return kq_mem_reallocdebug(pointer, size, kClassFile, __LINE__); }

void kq_mem::dealloc(void* pointer) { kq_mem_deallocdebug(pointer, kClassFile, __LINE__); }
