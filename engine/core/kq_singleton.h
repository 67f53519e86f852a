// The lazily created singleton of the framework's and the game's managers: one object per class,
// allocated zero-filled from the engine heap on first use and constructed there, so that members
// its constructor leaves alone start at 0. Its owner deletes it; the next use makes a fresh one.
#pragma once

#include <new>

#include "engine/core/kq_mem.h"

template <class T>
class kq_singleton {
public:
    virtual ~kq_singleton() = default;

    static T* getsingleton()
    {
        if (s_singleton == nullptr) {
            void* block = kq_mem_clearallocdebug(sizeof(T), "kq_singleton", __LINE__);
            s_singleton = new (block) T();
        }
        return s_singleton;
    }

    // The object when it exists, without making one.
    static T* peeksingleton() { return s_singleton; }

    static void deletesingleton()
    {
        T* object = s_singleton;
        if (object == nullptr) return;
        s_singleton = nullptr;
        object->~T();
        kq_mem_deallocdebug(object, "kq_singleton", __LINE__);
    }

private:
    static inline T* s_singleton = nullptr;
};
