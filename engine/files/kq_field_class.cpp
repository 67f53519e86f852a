// Wrapper object of a property tree.
#include "engine/core/kq_mem.h"
#include "engine/files/kq_field.h"

namespace {
constexpr const char* kq_field_classfile = "kq_field_cpp";
}

kq_field::kq_field(kq_tfield* field) : ptr_tfield(field)
{
    kq_field_setparentclass(field, this, [](void* object) { kq_field::deleteclass(static_cast<kq_field*>(object)); });
}

void kq_field::deleteclass(kq_field* object) { delete object; }

int kq_field::getnamedkeyint(const char* name, int component)
{
    return kq_field_getnamedkeyint(ptr_tfield, name, component);
}

void kq_field::setnamedkeyint(const char* name, int value) { kq_field_setnamedkeyint(ptr_tfield, name, value); }

void* kq_field::operator new(size_t size)
{
    return kq_mem_allocdebug(static_cast<uint32_t>(size), kq_field_classfile, __LINE__);
}

void kq_field::operator delete(void* pointer) { kq_mem_deallocdebug(pointer, kq_field_classfile, __LINE__); }
