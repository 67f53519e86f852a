// The project's field and graph lists as (count, data) arrays of pointers in the editor's state,
// shared by the list operations and the project file. Cells are appended and removed one at a time.
#pragma once

#include "engine/core/kq_array.h"
#include "engine/editor/kq_baseed.h"

// The key naming a project field; an actor field with the same value refers to it.
constexpr char KQ_BASEED_FIELDNAMEKEY[] = "baseed_field";

template <typename T> struct kq_tbaseedlist {
    int32_t* count;
    T*** data;

    bool inside(int n) const { return n >= 0 && n < *count; }
    T* at(int n) const { return inside(n) ? (*data)[n] : nullptr; }
    void append(T* item) const
    {
        kq_array_insertcelldebug(count, reinterpret_cast<void**>(data), sizeof(T*), *count, __FILE__, __LINE__);
        (*data)[*count - 1] = item;
    }
    // Stores a non-null item at a valid index; the item it replaces stays its owner's.
    void set(int n, T* item) const
    {
        if (item != nullptr && inside(n)) (*data)[n] = item;
    }
    // Frees item n with release and removes its cell; nothing out of range.
    void erase(int n, void (*release)(T*)) const
    {
        if (!inside(n)) return;
        release((*data)[n]);
        kq_array_deletecelldebug(count, reinterpret_cast<void**>(data), sizeof(T*), n, __FILE__, __LINE__);
    }
    // Frees every item with release, then the array.
    void clear(void (*release)(T*)) const
    {
        for (int i = 0; i < *count; ++i) release((*data)[i]);
        kq_array_freedebug(count, reinterpret_cast<void**>(data), __FILE__, __LINE__);
    }
};

inline kq_tbaseedlist<kq_tfield> kq_baseed_fieldlist() { return {&ptr_tbaseed.nbfield, &ptr_tbaseed.field}; }

inline kq_tbaseedlist<kq_tgrapheditor> kq_baseed_graphlist()
{
    return {&ptr_tbaseed.nbgrapheditor, &ptr_tbaseed.grapheditor};
}
