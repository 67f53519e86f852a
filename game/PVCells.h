// Growable arrays of pointer cells, as the game's tables, requests and sequences keep them: a cell
// array, its count and its capacity, grown by 10 empty cells when an append finds it full and given
// back 10 cells at a time while a removal leaves more than 10 free.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/kq_mem.h"
#include "engine/core/kq_str.h"
#include "game/PVException.h"

constexpr uint32_t PVCELLS_STEP = 10;

template <class T>
void PVCells_Resize(T**& cells, uint32_t& max, uint32_t newmax)
{
    const auto bytes = static_cast<uint32_t>(newmax * sizeof(T*));
    cells = static_cast<T**>(cells == nullptr ? kq_mem_clearallocdebug(bytes, "PVCells", __LINE__)
                                              : kq_mem_reallocdebug(cells, bytes, "PVCells", __LINE__));
    if (newmax > max) std::memset(cells + max, 0, (newmax - max) * sizeof(T*));
    max = newmax;
}

// A table of `count` empty cells for a reader to fill, null when there are none. Its size in bytes
// is reckoned without wrapping: a table the heap cannot give, that size past its 32-bit sizes
// included, throws rather than being allocated short.
template <class T>
T** PVCells_AllocateTable(size_t count, const char* owner)
{
    if (count == 0) return nullptr;
    void* cells = count <= UINT32_MAX / sizeof(T*)
                      ? kq_mem_clearallocdebug(static_cast<uint32_t>(count * sizeof(T*)), owner, __LINE__)
                      : nullptr;
    if (cells == nullptr) throw PVException("Not enough memory for the table read", __FILE__, __LINE__);
    return static_cast<T**>(cells);
}

// A fresh array of 10 empty cells.
template <class T>
void PVCells_Create(T**& cells, uint32_t& count, uint32_t& max)
{
    cells = nullptr;
    count = 0;
    max = 0;
    PVCells_Resize(cells, max, PVCELLS_STEP);
}

template <class T>
void PVCells_Free(T**& cells, uint32_t& count, uint32_t& max)
{
    if (cells != nullptr) kq_mem_deallocdebug(cells, "PVCells", __LINE__);
    cells = nullptr;
    count = 0;
    max = 0;
}

template <class T>
void PVCells_Append(T**& cells, uint32_t& count, uint32_t& max, T* item)
{
    if (count == max) PVCells_Resize(cells, max, max + PVCELLS_STEP);
    cells[count++] = item;
}

template <class T>
void PVCells_Shrink(T**& cells, uint32_t count, uint32_t& max)
{
    while (max - count > PVCELLS_STEP) PVCells_Resize(cells, max, max - PVCELLS_STEP);
}

// Closes the gap of the cell at `index`, keeping the order of the others.
template <class T>
void PVCells_Remove(T**& cells, uint32_t& count, uint32_t& max, uint32_t index)
{
    std::memmove(cells + index, cells + index + 1, (count - index - 1) * sizeof(T*));
    cells[--count] = nullptr;
    PVCells_Shrink(cells, count, max);
}

// Keeps, in order, the cells whose item passes `keep`; the number kept.
template <class T, class Keep>
uint32_t PVCells_Filter(T**& cells, uint32_t& count, uint32_t& max, Keep keep)
{
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (keep(cells[i])) cells[kept++] = cells[i];
    for (uint32_t i = kept; i < count; ++i) cells[i] = nullptr;
    count = kept;
    PVCells_Shrink(cells, count, max);
    return count;
}

// The position of the first item named exactly `name` (case counts), -1 when none is.
template <class T>
int PVCells_FindNamed(T* const* cells, uint32_t count, const char* name)
{
    for (uint32_t i = 0; i < count; ++i)
        if (kq_str_cmp(cells[i]->GetName(), name) == 0) return static_cast<int>(i);
    return -1;
}
