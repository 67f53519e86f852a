// The wrapper object of a font.
#include "engine/core/kq_mem.h"
#include "engine/image/kq_font.h"
#include "engine/scene/kq_world3d.h"

namespace {

// Ties a C++ wrapper object to a font record. The constructor registers the wrapper on the record
// together with the callback that deletes it, and wrapperof reads those two fields back to find
// it. Creating a font and looking one up by name both end in a wrapper built by that constructor,
// unless the record already has an owner.
constexpr char kq_fontclasssource[] = "kq_font_class";

} // namespace

kq_font::kq_font(kq_tfont* record) : font(record) { kq_font_setparentclass(record, this, kq_font::deleteclass); }

void* kq_font::operator new(size_t size)
{
    return kq_mem_allocdebug(static_cast<uint32_t>(size), kq_fontclasssource, __LINE__);
}

void kq_font::operator delete(void* block) { kq_mem_deallocdebug(block, kq_fontclasssource, __LINE__); }

void kq_font::deleteclass(void* wrapper)
{
    // The cast back from void* is needed for the destructor and the class's own operator delete to
    // run.
    if (wrapper != nullptr) delete static_cast<kq_font*>(wrapper);
}

// A font owned by another kind of object (a script may register any owner) has no wrapper to give.
kq_font* kq_font::wrapperof(kq_tfont* record)
{
    if (record == nullptr) return nullptr;
    if (record->parentclass == nullptr) return new kq_font(record);
    // The callback doubles as a type tag: parentclass is cast only when its registered callback is
    // this class's own.
    return record->deleteclass == kq_font::deleteclass ? static_cast<kq_font*>(record->parentclass) : nullptr;
}

kq_font* kq_font::newfont(const char* name, kq_bitmap* picture, kq_world3d* world,
                          const char* materialname, int startchar, int nbchar, int charsizex, int charsizey,
                          float screensizex, float screensizey, int nbcharx, int type)
{
    kq_tfont* record = kq_font_new(name, picture ? picture->getbaseclass() : nullptr,
                                   world ? world->getbaseclass() : nullptr, materialname,
                                   startchar, nbchar, charsizex, charsizey, screensizex, screensizey, nbcharx, type);
    return record ? new kq_font(record) : nullptr;
}

kq_font* kq_font::getnamedfont(const char* name) { return wrapperof(kq_font_getnamedfont(name)); }
