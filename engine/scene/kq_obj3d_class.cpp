// The wrapper object of a scene object.
#include "engine/scene/kq_obj3d.h"
#include "engine/scene/kq_sceneclass_internal.h"

KQ_SCENECLASS_HEAP(kq_obj3d, "kq_obj3d_hpp")

kq_obj3d::kq_obj3d(kq_tobj3d* record) : object(record)
{
    kq_obj3d_setparentclass(record, this, kq_obj3d::deleteclass);
}
