// Wrapper object of a property tree.
#include "engine/core/kq_mem.h"
#include "engine/files/kq_field.h"

// Wraps a property tree in an object whose key calls forward to the tree, and registers
// deleteclass with the tree as the callback that destroys the wrapper.
kq_field::kq_field(kq_tfield* tree) : field(tree)
{
    kq_field_setparentclass(tree, this, [](void* object) { kq_field::deleteclass(static_cast<kq_field*>(object)); });
}

void kq_field::deleteclass(kq_field* object)
{
    if (object == nullptr) return;
    // The destructor is called by hand because the block goes back through kq_mem_deallocdebug and
    // not through delete.
    object->~kq_field();
    kq_mem_deallocdebug(object, "kq_field.h", __LINE__);
}

int kq_field::getnamedkeyint(const char* name, int component) { return kq_field_getnamedkeyint(field, name, component); }

void kq_field::setnamedkeyint(const char* name, int value) { kq_field_setnamedkeyint(field, name, value); }
