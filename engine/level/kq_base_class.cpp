// The wrapper object of a level, and the element wrappers it hands out.
#include "engine/image/kq_bitmap.h"
#include "engine/level/kq_base.h"
#include "engine/scene/kq_light.h"
#include "engine/scene/kq_material3d.h"
#include "engine/scene/kq_sceneclass_internal.h"
#include "engine/scene/kq_world3d.h"

// Gives a level record an object interface by forwarding each call to the matching kq_base
// function. Wrapper arguments are unwrapped to their records on the way in, and a null wrapper is
// passed on as a null record. Records found on the way out go to kq_parentclass_wrapperof together
// with the element type's getparentclass function, which yields the wrapper to return. The level's
// own record is tied to its wrapper in the constructor.
KQ_SCENECLASS_HEAP(kq_base, "kq_base_hpp")

kq_base::kq_base(kq_tbase* record) : ptr_tbase(record)
{
    // Links the record back to this object and hands it deleteclass, so the record knows both its
    // wrapper and the function that goes with it.
    kq_base_setparentclass(record, this, kq_base::deleteclass);
}

kq_base* kq_base::newbase() { return new kq_base(kq_base_new()); }

kq_base* kq_base::load(const char* filename)
{
    kq_tbase* record = kq_base_load(filename);
    // A failed load builds no wrapper and returns null, so callers must test the result before
    // using it.
    return record != nullptr ? new kq_base(record) : nullptr;
}

kq_world3d* kq_base::getworld3d()
{
    return kq_parentclass_wrapperof<kq_world3d>(kq_base_getworld3d(ptr_tbase), kq_world3d_getparentclass);
}

void kq_base::insertworld3d(kq_world3d* world)
{
    kq_base_insertworld3d(ptr_tbase, world != nullptr ? world->getbaseclass() : nullptr);
}

kq_model* kq_base::getnamedmodel(const char* name)
{
    return kq_parentclass_wrapperof<kq_model>(kq_base_getnamedmodel(ptr_tbase, name), kq_model_getparentclass);
}

int kq_base::getmodelindex(kq_model* model)
{
    return kq_base_getmodelindex(ptr_tbase, model != nullptr ? model->getbaseclass() : nullptr);
}

kq_actor* kq_base::getnamedactor(const char* name)
{
    return kq_parentclass_wrapperof<kq_actor>(kq_base_getnamedactor(ptr_tbase, name), kq_actor_getparentclass);
}

int kq_base::getactorindex(kq_actor* actor)
{
    return kq_base_getactorindex(ptr_tbase, actor != nullptr ? actor->getbaseclass() : nullptr);
}

kq_light* kq_base::getindexedlight(int index)
{
    // The index is not checked here; its range is the concern of the record function.
    return kq_parentclass_wrapperof<kq_light>(kq_base_getindexedlight(ptr_tbase, index), kq_light_getparentclass);
}

kq_light* kq_base::getnamedlight(const char* name)
{
    return kq_parentclass_wrapperof<kq_light>(kq_base_getnamedlight(ptr_tbase, name), kq_light_getparentclass);
}

void kq_base::insertbitmap(kq_bitmap* picture)
{
    kq_base_insertbitmap(ptr_tbase, picture != nullptr ? picture->getbaseclass() : nullptr);
}

int kq_base::getbitmapindex(kq_bitmap* picture)
{
    return kq_base_getbitmapindex(ptr_tbase, picture != nullptr ? picture->getbaseclass() : nullptr);
}

kq_bitmap* kq_base::getnamedbitmap(const char* name)
{
    return kq_parentclass_wrapperof<kq_bitmap>(kq_base_getnamedbitmap(ptr_tbase, name), kq_bitmap_getparentclass);
}

kq_material3d* kq_base::getindexedbitmapmaterial3d(int index)
{
    return kq_parentclass_wrapperof<kq_material3d>(kq_base_getindexedbitmapmaterial3d(ptr_tbase, index),
                                                   kq_material3d_getparentclass);
}
