// Counted arrays: a cell count and a heap buffer of fixed-size cells, both kept by the owner and
// handed by address to these functions. The cell size travels with every call. The buffer always
// holds (count OR 31) cells, so it grows and shrinks in steps of 32 cells.
#pragma once

#include <bit>
#include <cstdint>

// Non-zero when the first cell must come after the second.
using kq_tarraycompare = int (*)(void* first, void* second, void* user);

// Cells the buffer of count cells holds.
inline int32_t kq_array_getcapacity(int32_t count)
{
    return count | 31;
}

// Cells a geometric buffer is given for count cells: 31 at least, else the next power of two less
// one.
inline int32_t kq_array_getgeometriccapacity(int32_t count)
{
    if (count <= 31) return 31;
    return static_cast<int32_t>((uint32_t{1} << std::bit_width(static_cast<uint32_t>(count))) - 1);
}

// The same insertion and deletion for arrays that may reach many thousands of cells one at a time
// (stacks and tables of the script compiler): their buffer holds kq_array_getgeometriccapacity
// cells, so that n insertions at the end copy O(n) cells in all. Such an array is changed through
// these two only (and freed with kq_array_freedebug).
void* kq_array_insertblockgeometricdebug(int32_t* count, void** data, int32_t cellsize, int32_t index, int32_t n,
                                         const char* file, int32_t line);
// The same insertion leaving the new cells as the heap gives them, for a caller that writes every
// byte of them before anything reads them (a large block cleared and then filled is written twice).
void* kq_array_insertblockgeometricrawdebug(int32_t* count, void** data, int32_t cellsize, int32_t index, int32_t n,
                                            const char* file, int32_t line);
void kq_array_deleteblockgeometricdebug(int32_t* count, void** data, int32_t cellsize, int32_t index, int32_t n,
                                        const char* file, int32_t line);

void kq_array_createdebug(int32_t* count, void** data, int32_t cellsize, int32_t n, const char* file, int32_t line);
void kq_array_aquiredebug(int32_t n, void** data, int32_t cellsize, const char* file, int32_t line);
void* kq_array_insertblockdebug(int32_t* count, void** data, int32_t cellsize, int32_t index, int32_t n,
                                const char* file, int32_t line);
void* kq_array_insertcelldebug(int32_t* count, void** data, int32_t cellsize, int32_t index, const char* file,
                               int32_t line);
void* kq_array_insertarraydebug(int32_t* count, void** data, int32_t cellsize, int32_t index, int32_t n,
                                const void* source, const char* file, int32_t line);
void kq_array_deleteblockdebug(int32_t* count, void** data, int32_t cellsize, int32_t index, int32_t n,
                               const char* file, int32_t line);
void kq_array_deletecelldebug(int32_t* count, void** data, int32_t cellsize, int32_t index, const char* file,
                              int32_t line);
void kq_array_deletecellenddebug(int32_t* count, void** data, int32_t cellsize, const char* file, int32_t line);
void kq_array_copydebug(int32_t* count, void** data, int32_t cellsize, int32_t n, const void* source,
                        const char* file, int32_t line);
void kq_array_freedebug(int32_t* count, void** data, const char* file, int32_t line);

void kq_array_sort(int32_t n, void* data, int32_t cellsize, kq_tarraycompare compare, void* temp, void* user);
void kq_array_bubblesort(int32_t n, void* data, int32_t cellsize, kq_tarraycompare compare, void* temp, void* user);

void* kq_array_getcell(int32_t count, void* data, int32_t cellsize, int32_t index, int32_t offset);
int32_t kq_array_getcellindex(int32_t count, const void* data, int32_t cellsize, const void* cell);

struct kq_tgel;
// Registers the script functions into the program (into the callback registry when null).
int kq_array_ginstall(kq_tgel* gel);
// The program and the instruction index of the script compare function of the running script sort.
extern kq_tgel* kq_garray_processsor_ptrgel;
extern int kq_garray_processsor_adress;
