// The wrapper object of a model.
#include "engine/level/kq_base.h"
#include "engine/level/kq_model.h"
#include "engine/level/kq_skin.h"
#include "engine/scene/kq_sceneclass_internal.h"
#include "engine/scene/kq_scn3d.h"

// Puts an object interface over a model record. The constructor registers the wrapper in the
// record, and the methods turn level and scene objects into their records, then forward to the
// kq_model_ functions. A null level or scene object is passed on as a null record.
KQ_SCENECLASS_HEAP(kq_model, "kq_model_hpp")

namespace {

kq_tbase* model_levelof(kq_base* level) { return level != nullptr ? level->getbaseclass() : nullptr; }

kq_tscn3d* model_sceneof(kq_scn3d* scene) { return scene != nullptr ? scene->getbaseclass() : nullptr; }

} // namespace

kq_model::kq_model(kq_tmodel* record) : model(record)
{
    // The record keeps the deleter beside the pointer, so its holder can delete this object
    // without knowing the type.
    kq_model_setparentclass(record, this, kq_model::deleteclass);
}

kq_model* kq_model::load(kq_base* level, const char* filename)
{
    return kq_parentclass_wrapperof<kq_model>(kq_model_load(model_levelof(level), filename), kq_model_getparentclass);
}

void kq_model::insertskin(kq_base* level, kq_scn3d* scene)
{
    kq_model_insertskin(model_levelof(level), model, model_sceneof(scene));
}

void kq_model::insertanim(kq_scn3d* scene, const char* name) { kq_model_insertanim(model, model_sceneof(scene), name); }

void kq_model::cloneanim(kq_model* other)
{
    // This model is the source, other the receiver.
    kq_model_cloneanim(model, other != nullptr ? other->getbaseclass() : nullptr);
}

kq_skin* kq_model::getskin()
{
    return kq_parentclass_wrapperof<kq_skin>(kq_model_getskin(model), kq_skin_getparentclass);
}
