/*
 * Lets a kq_txarray be used through member calls, each passing ptr_txarray to the matching
 * kq_xarray_ function. That pointer starts null and is the only state held. Calls that insert,
 * delete or free also send a fixed label and a line number from here, so they identify this
 * wrapper and not its caller.
 */
#include "engine/core/kq_xarray.h"

namespace {
constexpr const char* kq_xarray_classfile = "kq_xarray_cpp";
}

int kq_xarray::getnbcell()
{
    return kq_xarray_getnbcell(ptr_txarray);
}

int kq_xarray::gettype()
{
    return kq_xarray_gettype(ptr_txarray);
}

void kq_xarray::deleteall()
{
    kq_xarray_deletealldebug(ptr_txarray, kq_xarray_classfile, __LINE__);
}

void* kq_xarray::insertcellfirst()
{
    return kq_xarray_insertcellfirstdebug(ptr_txarray, kq_xarray_classfile, __LINE__);
}

void* kq_xarray::insertcellend()
{
    return kq_xarray_insertcellenddebug(ptr_txarray, kq_xarray_classfile, __LINE__);
}

void kq_xarray::deletecell(int index)
{
    kq_xarray_deletecelldebug(ptr_txarray, index, kq_xarray_classfile, __LINE__);
}

void kq_xarray::deletecurrentcell(void* cell)
{
    kq_xarray_deletecurrentcelldebug(ptr_txarray, cell, kq_xarray_classfile, __LINE__);
}

void kq_xarray::sort(int (*compare)(void*, void*, void*), void* temp, void* user)
{
    kq_xarray_sort(ptr_txarray, compare, temp, user);
}

// For a wrapper made by kq_xarraytemplate::create, freeing the last reference also deletes the
// wrapper, so no member may be touched after this call.
void kq_xarray::free()
{
    kq_xarray_freedebug(ptr_txarray, kq_xarray_classfile, __LINE__);
}

void* kq_xarray::getcell(int index, int offset)
{
    return kq_xarray_getcell(ptr_txarray, index, offset);
}

void* kq_xarray::getcellfirst(int offset)
{
    return kq_xarray_getcellfirst(ptr_txarray, offset);
}

void* kq_xarray::getnextcell(void* cell)
{
    return kq_xarray_getnextcell(ptr_txarray, cell);
}
