// Typed object arrays: a wrapper over a plain array whose cells are one T each. The wrapper owns
// itself through the array: freeing the array's last reference deletes the wrapper too.
#pragma once

#include <new>
#include <type_traits>

#include "engine/core/kq_mem.h"
#include "engine/core/kq_xarray.h"

template <class T>
class kq_xarraytemplate : public kq_xarray {
    static_assert(std::is_trivially_copyable_v<T>, "cells move byte-wise");

public:
    // A new empty array with its wrapper; release it with free().
    static kq_xarraytemplate* create()
    {
        void* block = kq_mem_clearallocdebug(sizeof(kq_xarraytemplate), "kq_xarraytemplate", __LINE__);
        auto* wrapper = new (block) kq_xarraytemplate();
        wrapper->ptr_txarray = kq_xarray_newarraydebug(static_cast<int32_t>(sizeof(T)), "kq_xarraytemplate", __LINE__);
        kq_xarray_setparentclass(wrapper->ptr_txarray, wrapper, destroy);
        return wrapper;
    }

    T* getcell(int index) { return static_cast<T*>(kq_xarray::getcell(index, 0)); }
    T* getcellfirst() { return static_cast<T*>(kq_xarray::getcellfirst(0)); }
    T* getnextcell(T* cell) { return static_cast<T*>(kq_xarray::getnextcell(cell)); }
    T* insertcellend() { return static_cast<T*>(kq_xarray::insertcellend()); }
    T* insertcellfirst() { return static_cast<T*>(kq_xarray::insertcellfirst()); }

    // Appends a copy of the value.
    void append(const T& value) { *insertcellend() = value; }

private:
    kq_xarraytemplate() = default;

    static void destroy(void* wrapper)
    {
        auto* array = static_cast<kq_xarraytemplate*>(wrapper);
        array->~kq_xarraytemplate();
        kq_mem_deallocdebug(array, "kq_xarraytemplate", __LINE__);
    }
};
