// The wrapper object of a material.
#include "engine/core/kq_parentclass.h"
#include "engine/image/kq_bitmap.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_sceneclass_internal.h"

// The class has no destructor of its own: deleteclass frees the wrapper's memory directly.
KQ_SCENECLASS_HEAP(kq_material3d, "kq_material3d_hpp")

kq_material3d::kq_material3d(kq_tmaterial3d* record) : material(record)
{
    // The record keeps both the wrapper and the hook that deletes it, so the wrapper can be
    // released through the record. A wrapper built without this call could not be found again from
    // its material.
    kq_material3d_setparentclass(record, this, kq_material3d::deleteclass);
}

kq_bitmap* kq_material3d::getbitmap()
{
    // The lookup gives a bitmap record; the second argument tells the helper how to read the
    // wrapper registered in it.
    return kq_parentclass_wrapperof<kq_bitmap>(kq_material3d_getbitmap(material), kq_bitmap_getparentclass);
}

kq_bitmap* kq_material3d::getcachedtexture(int type, int side)
{
    return kq_parentclass_wrapperof<kq_bitmap>(kq_material3d_getcachedtexture(material, type, side),
                                               kq_bitmap_getparentclass);
}

// The search uses only the arguments; this wrapper's own material plays no part.
kq_material3d* kq_material3d::arraygetmaterial(int count, kq_tmaterial3d* array, int index)
{
    return kq_parentclass_wrapperof<kq_material3d>(kq_material3d_arraygetmaterial(count, array, index),
                                                   kq_material3d_getparentclass);
}
