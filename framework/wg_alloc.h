// Framework and game objects made with new live on the engine heap, zero-filled, so that every
// member a constructor leaves alone starts at 0, and the heap's leak report covers them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/kq_mem.h"

class WGHeapObject {
public:
    static void* operator new(std::size_t size)
    {
        return kq_mem_clearallocdebug(static_cast<uint32_t>(size), "WGApp", __LINE__);
    }
    static void operator delete(void* block) { kq_mem_deallocdebug(block, "WGApp", __LINE__); }
};
