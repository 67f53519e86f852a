// What every wrapper class of the scene modules shares: one pointer of state, its block on the
// engine heap under the class header's name, and the record's release hook that deletes it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/kq_mem.h"

#define KQ_SCENECLASS_HEAP(Class, source)                                                              \
    static_assert(sizeof(Class) == sizeof(void*), "a wrapper holds its record's address only");       \
    void* Class::operator new(size_t size)                                                             \
    {                                                                                                  \
        return kq_mem_clearallocdebug(static_cast<uint32_t>(size), source, __LINE__);                 \
    }                                                                                                  \
    void Class::operator delete(void* block) { kq_mem_deallocdebug(block, source, __LINE__); }        \
    void Class::deleteclass(void* wrapper)                                                             \
    {                                                                                                  \
        if (wrapper != nullptr) delete static_cast<Class*>(wrapper);                                   \
    }
