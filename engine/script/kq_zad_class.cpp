// The class wrapper used by the framework and the driver: owned by its class, released with it.
#include "engine/script/kq_zad.h"

kq_zad::kq_zad(kq_tgel* gel) : gel_(gel)
{
    kq_zad_setparentclass(gel, this, deleteclass);
}

void kq_zad::deleteclass(void* wrapper)
{
    delete static_cast<kq_zad*>(wrapper);
}

kq_zad* kq_zad::getnamedclass(const char* name)
{
    kq_tgel* gel = kq_zad_getnamedclass(name);
    if (!gel) return nullptr;
    if (gel->owner) return static_cast<kq_zad*>(gel->owner);
    return new kq_zad(gel);
}
