// The wrapper object of a skin, and the scene wrappers it hands out.
#include "engine/core/kq_parentclass.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_sceneclass_internal.h"
#include "engine/scene/kq_scn3d.h"

KQ_SCENECLASS_HEAP(kq_skin, "kq_skin_hpp")

kq_skin::kq_skin(kq_tskin* record) : skin(record)
{
    kq_skin_setparentclass(record, this, kq_skin::deleteclass);
}

kq_scn3d* kq_skin::getscn3d(int level)
{
    return kq_parentclass_wrapperof<kq_scn3d>(kq_skin_getscn3d(skin, level), kq_scn3d_getparentclass);
}
