// The class wrapper used by the framework and the driver: built on the engine heap, owned by its
// class and released with it.
#include <new>

#include "engine/script/kq_zad.h"
#include "engine/script/kq_zad_internal.h"

kq_zad::kq_zad(kq_tgel* gel) : gel_(gel)
{
    kq_zad_setparentclass(gel, this, deleteclass);
}

void kq_zad::deleteclass(void* wrapper)
{
    if (!wrapper) return;
    static_cast<kq_zad*>(wrapper)->~kq_zad();
    kq_zad_memfree(wrapper);
}

kq_zad* kq_zad::getnamedclass(const char* name)
{
    kq_tgel* gel = kq_zad_getnamedclass(name);
    if (!gel) return nullptr;
    if (gel->owner) return static_cast<kq_zad*>(gel->owner);
    return new (kq_zad_memalloc(sizeof(kq_zad))) kq_zad(gel);
}
