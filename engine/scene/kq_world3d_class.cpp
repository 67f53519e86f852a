// The wrapper object of a world, and the material wrappers it hands out.
#include "engine/core/kq_parentclass.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_sceneclass_internal.h"
#include "engine/scene/kq_world3d.h"

// Puts an object interface over a world record: calls are forwarded to the record functions, with
// material wrappers and records exchanged on the way.
KQ_SCENECLASS_HEAP(kq_world3d, "kq_world3d_hpp")

kq_world3d::kq_world3d(kq_tworld3d* record) : world(record)
{
    // The record receives this wrapper together with the function that deletes it.
    kq_world3d_setparentclass(record, this, kq_world3d::deleteclass);
}

kq_world3d* kq_world3d::createemptyworld3d() { return new kq_world3d(kq_world3d_createemptyworld3d()); }

kq_material3d* kq_world3d::getnamedmaterial3d(const char* name)
{
    return kq_parentclass_wrapperof<kq_material3d>(kq_world3d_getnamedmaterial3d(world, name),
                                                   kq_material3d_getparentclass);
}

int kq_world3d::getmaterial3dindex(kq_material3d* material)
{
    // The material is unwrapped to its record first, so it must not be null.
    return kq_world3d_getmaterial3dindex(world, material->getbaseclass());
}
