// Object arrays: a heap record owning fixed-size cells, of one of two kinds fixed at creation.
//  - plain (kind 0): one contiguous counted-array buffer; cells move on insertion, deletion and growth.
//    Kind 1 is the same with a geometric buffer (kq_array_insertblockgeometricdebug), for tables
//    that may reach many thousands of cells one at a time.
//  - free list (kind 2): cells carved from fixed blocks, linked in array order, never moving, each
//    with its own reference count; released cells are kept for reuse until the array is purged.
// The record counts its holders (0 means one) and tells its owner object when it is finally freed.
#pragma once

#include <cstdint>

#include "engine/core/kq_array.h"
#include "engine/core/kq_list.h"

#include "engine/core/kq_parentclass.h"

constexpr int32_t kq_xarray_typearray = 0;
constexpr int32_t kq_xarray_typegeometricarray = 1;
constexpr int32_t kq_xarray_typefreelist = 2;

struct kq_txarray {
    void* kq_txarray_class;      // owner object, null when none
    kq_tparenthook parenthook;   // called with the owner when the record is finally freed
    int32_t type;
    int32_t nbcell;
    void* data;                  // plain kind: the counted-array buffer
    int32_t cellsize;
    int32_t ref;                 // 0 while exactly one holder exists
    int32_t nbcellperblock;      // free list only
    kq_tlist* freeblocks;        // free list only: blocks with no cell in use
    kq_tlist* usedblocks;
    kq_tlist* freecells;         // most recently released first
    kq_tlist* usedcells;         // in array order
    kq_tlist* endcell;           // the last node of usedcells, so that appending is constant time
};

kq_txarray* kq_xarray_newarraydebug(int32_t cellsize, const char* file, int32_t line);
kq_txarray* kq_xarray_newgeometricarraydebug(int32_t cellsize, const char* file, int32_t line);
kq_txarray* kq_xarray_newfreelistdebug(int32_t cellsize, const char* file, int32_t line);
kq_txarray* kq_xarray_newdynamicfreelistdebug(int32_t cellsize, const char* file, int32_t line);
kq_txarray* kq_xarray_copydebug(const kq_txarray* array, const char* file, int32_t line);
void kq_xarray_freedebug(kq_txarray* array, const char* file, int32_t line);
void kq_xarray_purgedebug(kq_txarray* array, const char* file, int32_t line);
void* kq_xarray_getparentclass(const kq_txarray* array);
void kq_xarray_setparentclass(kq_txarray* array, void* owner, kq_tparenthook hook);

inline int32_t kq_xarray_getnbcell(const kq_txarray* array)
{
    return array ? array->nbcell : 0;
}
int32_t kq_xarray_gettype(const kq_txarray* array);
int32_t kq_xarray_getsize(const kq_txarray* array);
int32_t kq_xarray_incref(kq_txarray* array);
int32_t kq_xarray_getref(const kq_txarray* array);
int32_t kq_xarray_currentcellincref(kq_txarray* array, void* cell);
int32_t kq_xarray_currentcellgetref(const kq_txarray* array, const void* cell);

void* kq_xarray_getptrcell(const kq_txarray* array);
void* kq_xarray_getcell(const kq_txarray* array, int32_t index, int32_t offset);
void* kq_xarray_getcellfirst(const kq_txarray* array, int32_t offset);
void* kq_xarray_getcellend(const kq_txarray* array, int32_t offset);
int32_t kq_xarray_getcellindex(const kq_txarray* array, const void* cell);
void* kq_xarray_getlastcell(const kq_txarray* array, const void* cell);
void* kq_xarray_getnextcell(const kq_txarray* array, const void* cell);
int32_t kq_xarray_getcellint(const kq_txarray* array, int32_t index, int32_t offset);
void kq_xarray_setcellint(kq_txarray* array, int32_t index, int32_t offset, int32_t value);
void* kq_xarray_getcellvoid(const kq_txarray* array, int32_t index, int32_t offset);
void kq_xarray_setcellvoid(kq_txarray* array, int32_t index, int32_t offset, void* value);

void* kq_xarray_insertcelldebug(kq_txarray* array, int32_t index, const char* file, int32_t line);
void* kq_xarray_insertcellfirstdebug(kq_txarray* array, const char* file, int32_t line);
void* kq_xarray_insertcellenddebug(kq_txarray* array, const char* file, int32_t line);
void* kq_xarray_insertblockdebug(kq_txarray* array, int32_t index, int32_t n, const char* file, int32_t line);
// The same block left as the heap gives it in a geometric array (kq_array_insertblockgeometricrawdebug),
// for a caller that writes every byte of the new cells before anything reads them; cleared in the
// other kinds.
void* kq_xarray_insertblockrawdebug(kq_txarray* array, int32_t index, int32_t n, const char* file, int32_t line);
void* kq_xarray_insertlastcurrentcelldebug(kq_txarray* array, void* cell, const char* file, int32_t line);
void* kq_xarray_insertnextcurrentcelldebug(kq_txarray* array, void* cell, const char* file, int32_t line);
// Copies of the source's cells at the index; between cells of different sizes only the bytes both
// have are copied (the rest of a larger cell is zero). The first new cell when both are plain.
void* kq_xarray_insertxarraydebug(kq_txarray* target, int32_t index, const kq_txarray* source, const char* file,
                                  int32_t line);

void kq_xarray_deletecelldebug(kq_txarray* array, int32_t index, const char* file, int32_t line);
void kq_xarray_deletecellenddebug(kq_txarray* array, const char* file, int32_t line);
void kq_xarray_deleteblockdebug(kq_txarray* array, int32_t index, int32_t n, const char* file, int32_t line);
void kq_xarray_deletecurrentcelldebug(kq_txarray* array, void* cell, const char* file, int32_t line);
void kq_xarray_deletealldebug(kq_txarray* array, const char* file, int32_t line);

void kq_xarray_sort(kq_txarray* array, kq_tarraycompare compare, void* temp, void* user);
void kq_xarray_bubblesort(kq_txarray* array, kq_tarraycompare compare, void* temp, void* user);

// Wrapper holding one array; it forwards and never frees the array itself.
class kq_xarray {
public:
    kq_txarray* ptr_txarray = nullptr;

    int getnbcell();
    int gettype();
    void deleteall();
    void* insertcellfirst();
    void* insertcellend();
    void deletecell(int index);
    void deletecurrentcell(void* cell);
    void sort(int (*compare)(void*, void*, void*), void* temp, void* user);
    void free();
    void* getcell(int index, int offset);
    void* getcellfirst(int offset);
    void* getnextcell(void* cell);
};

struct kq_tgel;
// Registers the script functions into the program (into the callback registry when null).
int kq_xarray_ginstall(kq_tgel* gel);
