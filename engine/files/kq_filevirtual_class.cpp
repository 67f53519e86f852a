/*
 * Ties one wrapper object to one mounted pack. The wrapper and its deleter are stored in the
 * pack's parent class slot, so a lookup by name finds the same object again, and _delete only
 * unmounts the pack, leaving deleteclass to run through the stored deleter.
 */
#include <new>

#include "engine/core/kq_mem.h"
#include "engine/files/kq_filevirtual.h"

namespace {

constexpr char kq_filevirtualheader[] = "kq_filevirtual.h";

void filevirtual_deleter(void* wrapper)
{
    kq_filevirtual::deleteclass(static_cast<kq_filevirtual*>(wrapper));
}

kq_filevirtual* filevirtual_wrap(kq_tfilevirtual* record)
{
    void* block = kq_mem_clearallocdebug(sizeof(kq_filevirtual), kq_filevirtualheader, __LINE__);
    auto* wrapper = new (block) kq_filevirtual{record};
    kq_filevirtual_setparentclass(record, wrapper, filevirtual_deleter);
    return wrapper;
}

} // namespace

kq_filevirtual* kq_filevirtual::insert(char* name, int offset)
{
    kq_tfilevirtual* record = kq_filevirtual_insert(name, offset);
    return record != nullptr ? filevirtual_wrap(record) : nullptr;
}

kq_filevirtual* kq_filevirtual::getnamedfilevirtual(char* name)
{
    kq_tfilevirtual* record = kq_filevirtual_getnamedfilevirtual(name);
    if (record == nullptr) return nullptr;
    void* owner = kq_filevirtual_getparentclass(record);
    return owner != nullptr ? static_cast<kq_filevirtual*>(owner) : filevirtual_wrap(record);
}

void kq_filevirtual::_delete()
{
    kq_filevirtual_delete(record);
}

void kq_filevirtual::deleteclass(kq_filevirtual* wrapper)
{
    // The object was built with placement new in a kq_mem block, so it is destroyed by hand and
    // its block goes back to kq_mem, not to operator delete.
    wrapper->~kq_filevirtual();
    kq_mem_deallocdebug(wrapper, kq_filevirtualheader, __LINE__);
}
