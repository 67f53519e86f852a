// The wrapper object of a light.
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_sceneclass_internal.h"

KQ_SCENECLASS_HEAP(kq_light, "kq_light_hpp")

kq_light::kq_light(kq_tlight* record) : light(record)
{
    kq_light_setparentclass(record, this, kq_light::deleteclass);
}
