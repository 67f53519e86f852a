// The wrapper object of a key path.
#include "engine/level/kq_path.h"
#include "engine/scene/kq_sceneclass_internal.h"
#include "engine/scene/kq_scn3d.h"

// Ties a wrapper object to a path record: constructing it registers it with its deleter in the
// record, so that freeing the record also deletes the wrapper.
KQ_SCENECLASS_HEAP(kq_path, "kq_path_hpp")

kq_path::kq_path(kq_tpath* record) : path(record)
{
    kq_path_setparentclass(record, this, kq_path::deleteclass);
}

kq_path* kq_path::newpath() { return new kq_path(kq_path_new()); }

void kq_path::importscn3d(kq_scn3d* scene)
{
    kq_path_importscn3d(path, scene != nullptr ? scene->getbaseclass() : nullptr);
}
