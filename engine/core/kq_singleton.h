// The lazily created singleton of the framework's and the game's managers: one object per class,
// allocated zero-filled from the engine heap on first use and constructed there, so that members
// its constructor leaves alone start at 0. Its owner deletes it; the next use makes a fresh one.
// A constructor that throws gives its block back, and the next use tries again.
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
            try {
                // The global placement form: a class with its own operator new hides the placement one.
                s_singleton = ::new (block) T();
            } catch (...) {
                kq_mem_deallocdebug(block, "kq_singleton", __LINE__);
                throw;
            }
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

protected:
    // An object made directly rather than by getsingleton (the program's own, or a class derived
    // from T) names itself the instance, and clears it again when it goes first.
    static void setsingleton(T* object) { s_singleton = object; }

private:
    static inline T* s_singleton = nullptr;
};
