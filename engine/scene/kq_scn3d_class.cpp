// The wrapper object of a scene, and the object wrappers it hands out.
#include "engine/core/kq_parentclass.h"
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_scn3d.h"
#include "engine/scene/kq_sceneclass_internal.h"

// Pairs a scene record with a C++ wrapper: the constructor registers the wrapper and its delete
// function with the record, and the lookups turn object records into their own wrappers.
KQ_SCENECLASS_HEAP(kq_scn3d, "kq_scn3d_hpp")

kq_scn3d::kq_scn3d(kq_tscn3d* record) : scene(record)
{
    kq_scn3d_setparentclass(record, this, kq_scn3d::deleteclass);
}

kq_scn3d* kq_scn3d::load(const char* filename)
{
    // A failed load returns null and creates no wrapper.
    kq_tscn3d* record = kq_scn3d_load(filename);
    return record != nullptr ? new kq_scn3d(record) : nullptr;
}

kq_obj3d* kq_scn3d::getindexedobj3d(int index)
{
    return kq_parentclass_wrapperof<kq_obj3d>(kq_scn3d_getindexedobj3d(scene, index), kq_obj3d_getparentclass);
}

kq_obj3d* kq_scn3d::getnamedobj3d(const char* name)
{
    return kq_parentclass_wrapperof<kq_obj3d>(kq_scn3d_getnamedobj3d(scene, name), kq_obj3d_getparentclass);
}
