// The wrapper object of a picture.
#include "engine/core/kq_mem.h"
#include "engine/image/kq_bitmap.h"

namespace {

// Ties a wrapper object to a kq_tbitmap record: load, create and copy obtain a record and hand it
// to wrapnew, which allocates the wrapper, or gives null when there is no record.
constexpr char kq_bitmapclasssource[] = "kq_bitmap_class";

} // namespace

kq_bitmap::kq_bitmap(kq_tbitmap* record) : bitmap(record)
{
    // The record gets the wrapper and an untyped deleter, so code that knows only the record can
    // delete the object.
    kq_bitmap_setparentclass(record, this, kq_bitmap::deleteclass);
}

void* kq_bitmap::operator new(size_t size)
{
    return kq_mem_allocdebug(static_cast<uint32_t>(size), kq_bitmapclasssource, __LINE__);
}

void kq_bitmap::operator delete(void* block) { kq_mem_deallocdebug(block, kq_bitmapclasssource, __LINE__); }

void kq_bitmap::deleteclass(void* wrapper)
{
    if (wrapper != nullptr) delete static_cast<kq_bitmap*>(wrapper);
}

kq_bitmap* kq_bitmap::wrapnew(kq_tbitmap* record) { return record != nullptr ? new kq_bitmap(record) : nullptr; }

kq_bitmap* kq_bitmap::load(const char* path) { return wrapnew(kq_bitmap_load(path)); }

kq_bitmap* kq_bitmap::create(const char* name, int sizex, int sizey, int bits)
{
    return wrapnew(kq_bitmap_create(name, sizex, sizey, bits));
}

kq_bitmap* kq_bitmap::copy() { return wrapnew(kq_bitmap_copy(bitmap)); }
